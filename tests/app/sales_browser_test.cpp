// The sales pages served by the real `quillmere -service`, played by headless Chromium (through
// playwright-core): a clerk adds a customer and an item, finds an invoice recorded by the set-up
// with what is due, pays part of it and filters the list; another site's page fails to delete the
// invoice; a viewer sees the list without its controls and is refused a change. Afterwards the
// books keep the ledger invariants and the independent journal tool agrees with the accounts.
// Screenshots of each page are kept.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "business/context/new_business.h"
#include "business/context/profile.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_recording.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class SalesBrowserTest : public LServiceBrowserTest {};

TEST_F(SalesBrowserTest, ChromiumAddsACustomerAndAnItemPaysAnInvoiceAndAViewerIsRefused) {
  AddWebUser("user@example.com", kLPrivUser);
  AddWebUser("viewer@example.com", kLPrivViewer);

  // The business as the program sets it up, with one invoice recorded through the operation.
  LInstallBusinessSetUp();
  std::string number;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] : {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1},
                                              {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(shared.c_str(), account, description, type);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.useNextNumber = true;
    values.skipWarnings = true;
    LInvoiceLine line;
    line.quantity = "2";
    line.description = "Consulting";
    line.unitPrice = "75.00";
    line.taxName = "None";
    values.lines.push_back(line);
    LInvoiceResult result;
    LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    number = result.number.c_str();
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("sales.mjs", base, {number});
  for (const std::string& expected : {
           std::string("\"afterLogon\":\"/main\""),
           std::string("\"customerForm\":\"Quillmere - Add New Customer\""),
           std::string("\"customerListed\":1"),
           std::string("\"itemRow\":\"BOLT Steel bolt, 10 mm"),
           std::string("$2.50 $1.00 40"),
           std::string("\"rowBefore\":\"") + Today() + " " + number,
           std::string("$150.00 $150.00 Not Paid"),
           std::string("\"offered\":\"150.00\""),
           std::string("\"chequeNumberDisabled\":true"),
           std::string("\"afterPay\":\"/invoicelist?type=all\""),
           std::string("$150.00 $110.00 Partially Paid"),
           std::string("\"monthRow\":\"") + Today() + " " + number,
           std::string("\"crossSiteStatus\":403"),
           std::string("\"viewerAfterLogon\":\"/main\""),
           std::string("\"viewerDeleteLinks\":0"),
           std::string("\"viewerAddButtons\":0"),
           std::string("\"viewerSaveDisabled\":true"),
           std::string("\"viewerPost\":403"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), number.c_str()));
  EXPECT_EQ(invoice.GetAmountPaid(&profile), 4000);
  LDataRecord record;
  ASSERT_TRUE(record.Load(profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(record.GetInt64("Balance", 0), 11000);
  ASSERT_TRUE(record.Load(profile.m_customers->Folder(), "Brook & Sons"));
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_TRUE(record.Load(items.c_str(), "BOLT"));
  LLongString description;
  record.GetLongString("Description", "", description);
  EXPECT_STREQ(description.c_str(), "Steel bolt, 10 mm");
  record.Reset();

  ExpectBooksAgree(profile);
}

}  // namespace
