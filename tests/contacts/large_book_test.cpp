// A generated book of 10,000 invoices with payments, refunds and credit notes, whose customer
// figures are the ones recording keeps; every recomputation must give them back.
#include <map>
#include <string>
#include <vector>

#include "business/documents/document_deletion.h"
#include "business/documents/invoice_payment_list.h"
#include "contacts/customer_balances.h"
#include "contacts/customers.h"
#include "foundation/formats/date_time.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

// Builds a pseudo-random set of records and, alongside it, keeps the figures each customer should
// end up with. SetUp writes every record straight to its table through Write and adds the same
// amounts to m_books, so the expected values never pass through the code under test. The test then
// recomputes all customers in one call and checks two of them again through the per-customer
// functions. Customer records are written last, from the finished m_books.
struct LCustomerBook {
  int64_t opening = 0;
  int64_t balance = 0;
  int64_t outstanding = 0;  // unpaid part of its invoices
  size_t openInvoices = 0;
  std::string oldestDue;    // earliest due date of an invoice not paid in full
};

class LargeBookTest : public LContactsTest {
 protected:
  void SetUp() override {
    LContactsTest::SetUp();
    uint64_t seed = 12345;
    auto next = [&seed](uint64_t range) {
      // The fixed seed gives the same book on every run. The low bits of such a generator repeat
      // quickly, so the result is taken from the high ones.
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      return (seed >> 33) % range;
    };
    for (int c = 0; c < kCustomers; ++c) {
      LCustomerBook& book = m_books[Name(c)];
      book.opening = static_cast<int64_t>(next(50000));
      book.balance = book.opening;
    }
    for (int i = 0; i < 10000; ++i) {
      const std::string customer = Name(static_cast<int>(next(kCustomers)));
      const int64_t total = 100 + static_cast<int64_t>(next(100000));
      // About a third are paid in full, a third not at all and the rest in part: a total of 500
      // gives 500, 0 or something from 0 to 499.
      const int64_t paid = next(3) == 0 ? total : next(2) ? 0 : static_cast<int64_t>(next(total));
      char date[32];
      // Days stop at 28, so every month has the date.
      snprintf(date, sizeof date, "2025-%02d-%02d", 1 + static_cast<int>(next(12)), 1 + static_cast<int>(next(28)));
      Write("Invoices", std::to_string(10000 + i).c_str(),
            "Customer=" + customer + "&Date=" + date + "&Total=" + std::to_string(total) +
                "&AmountPaid=" + std::to_string(paid) + "&AmountRefunded=0");
      LCustomerBook& book = m_books[customer];
      // The balance takes the whole total whatever AmountPaid says; only payment records lower it.
      // A total of 500 with 200 paid adds 500 here and 300 to outstanding.
      book.balance += total;
      if (paid < total) {
        book.outstanding += total - paid;
        ++book.openInvoices;
        LTime time = 0;
        LParseDateTime(&time, date, "01:00:00");
        LShortString due;
        LFormatDate(time + 30 * 86400, due);
        // Comparing as text finds the earliest date only while the format puts year, month and day
        // in that order, zero-padded.
        if (book.oldestDue.empty() || due.c_str() < book.oldestDue) book.oldestDue = due.c_str();
      }
    }
    for (int i = 0; i < 2000; ++i) {
      const std::string customer = Name(static_cast<int>(next(kCustomers)));
      const int64_t amount = 1 + static_cast<int64_t>(next(20000));
      const bool refund = next(10) == 0;
      Write("Payments", std::to_string(i + 1).c_str(),
            "Customer=" + customer + "&Amount=" + std::to_string(amount) + (refund ? "&IsRefund=1" : ""));
      // These payments name no invoice, so outstanding and oldestDue stay as they are.
      m_books[customer].balance += refund ? amount : -amount;
    }
    for (int i = 0; i < 500; ++i) {
      const std::string customer = Name(static_cast<int>(next(kCustomers)));
      const int64_t total = 1 + static_cast<int64_t>(next(5000));
      Write("CreditNotes", std::to_string(i + 1).c_str(), "Customer=" + customer + "&Total=" + std::to_string(total));
      m_books[customer].balance -= total;
    }
    // Balance starts at 0 and OldestDue is left out, so matching figures can only come from the
    // recomputation.
    for (const auto& [name, book] : m_books)
      Write("Customers", name.c_str(), "OpeningBalance=" + std::to_string(book.opening) + "&Balance=0");
  }
  static std::string Name(int c) { return "Customer" + std::to_string(c); }

  static constexpr int kCustomers = 40;
  std::map<std::string, LCustomerBook> m_books;
};

TEST_F(LargeBookTest, RecomputedBalancesOldestDueAndOutstandingListsAgreeWithTheBook) {
  LStringList names;
  for (const auto& entry : m_books) names.Add(entry.first.c_str());
  LCancellingWaiter waiter;
  ASSERT_EQ(RecalculateCustomerBalances(waiter, m_profile, names), 0);
  for (const auto& [name, book] : m_books) {
    EXPECT_EQ(Number("Customers", name.c_str(), "Balance"), book.balance) << name;
    EXPECT_EQ(Text("Customers", name.c_str(), "OldestDue"), book.oldestDue) << name;
  }
  // The per-customer look-ups, for a few customers.
  for (const char* name : {"Customer0", "Customer17"}) {
    const LCustomerBook& book = m_books[name];
    // The function's result leaves out the opening balance, so it is added here.
    EXPECT_EQ(book.opening + CalculateCustomerBalance(m_profile, name, true), book.balance) << name;
    LShortString oldest;
    CalculateCustomerOldestDue(&m_profile, name, oldest);
    EXPECT_EQ(std::string(oldest.c_str()), book.oldestDue) << name;
    LInvoicePaymentList list(&m_profile);
    list.Load(name);
    int64_t outstanding = 0;
    for (const LInvoicePaymentEntry* entry = list.First(); entry; entry = entry->next)
      outstanding += entry->total - entry->paid;
    // An invoice paid in full must not be listed, or the count would be too high although the sum
    // still agreed.
    EXPECT_EQ(list.Count(), book.openInvoices) << name;
    EXPECT_EQ(outstanding, book.outstanding) << name;
  }
}

}  // namespace
