// Two real processes on one business: one records invoices for a customer while this one renames
// the customer. Afterwards no document names a customer that does not exist, and the renamed
// customer's Balance equals its documents.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "business/records/customer_renames.h"
#include "contacts/customer_rename.h"
#include "contacts/customers.h"
#include "tests/contacts/contacts_fixture.h"

extern char** environ;

namespace {

class CustomerRenameProcessesTest : public LContactsTest {
 protected:
  pid_t StartRecorder(const char* customer, int count) {
    const std::string helper = LTestHelperPath("customer_invoice_recorder");
    const std::string countText = std::to_string(count);
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(m_business.c_str()),
                    const_cast<char*>(customer), const_cast<char*>(countText.c_str()), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

TEST_F(CustomerRenameProcessesTest, AnInvoiceRecordedDuringTheRenameNeverNamesAGoneCustomer) {
  // A book large enough that the rename's scans overlap the recording.
  Write("Customers", "Acme", "Balance=0");
  Write("Customers", "Other", "Balance=0");
  for (int i = 0; i < 600; ++i) {
    const std::string key = "H" + std::to_string(i);
    Write(i % 2 ? "Quotes" : "Payments", key.c_str(), i % 3 ? "Customer=Other&Amount=0" : "Customer=Acme&Amount=0");
  }
  const char* names[] = {"Acme", "Acme Two", "Acme Three"};
  const pid_t recorder = StartRecorder("Acme", 60);
  ASSERT_GT(recorder, 0);
  LTestWriteFile(m_business + "/go", "");
  for (int round = 0; round < 2; ++round) {
    LOperationOutcome outcome = RenameCustomer(nullptr, m_profile, names[round], names[round + 1]);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }
  ASSERT_EQ(Wait(recorder), 0);

  // Every document names a customer that exists; the customer's Balance is its documents' sum.
  for (size_t t = 0; t < kCustomerReferenceTableCount; ++t) {
    for (const auto& [key, text] : Snapshot(kCustomerReferenceTables[t])) {
      const std::string customer = Text(kCustomerReferenceTables[t], key.c_str(), "Customer");
      EXPECT_TRUE(LRecordExists(m_profile.m_customers->Folder(), customer.c_str())) << kCustomerReferenceTables[t] << "/" << key << ": " << customer;
    }
  }
  EXPECT_FALSE(LRecordExists(m_profile.m_customers->Folder(), "Acme"));
  EXPECT_FALSE(LRecordExists(m_profile.m_customers->Folder(), "Acme Two"));
  EXPECT_EQ(Snapshot("Invoices").size(), 60u);
  EXPECT_EQ(Number("Customers", "Acme Three", "Balance"), CalculateCustomerBalance(m_profile, "Acme Three", true));
  EXPECT_EQ(Number("Customers", "Acme Three", "Balance"), 60 * 100 + 59 * 60 / 2);
  EXPECT_TRUE(Snapshot("InvoicesDrafts").empty());
}

}  // namespace
