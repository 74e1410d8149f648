// Credit notes and customer payments served by the real `quillmere -service`, played by headless
// Chromium (through playwright-core): a credit note made from an invoice is applied to it and what
// is left goes to a second invoice when the invoice page asks; a payment spreads over three
// invoices and is then reversed from its list. Afterwards the books keep the ledger invariants,
// the independent journal tool agrees with the accounts, and every customer's Balance and every
// invoice's AmountPaid equal what the stored documents add up to. Screenshots are kept.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "business/setup/new_business.h"
#include "foundation/files/csv.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class CreditsBrowserTest : public LServiceBrowserTest {};

// Adds amount to sums[number] for every pair of the parallel comma lists.
void AddShares(const LLongString& numbers, const LLongString& amounts, std::map<std::string, int64_t>& sums) {
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) sums[n.Field()] += strtoll(a.Field(), nullptr, 10);
}

TEST_F(CreditsBrowserTest, ChromiumAppliesACreditNoteToTwoInvoicesAndSpreadsAndReversesAPayment) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  std::string first;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] : {std::tuple{"1110", "Bank", 1, true},
                                                     {"1210", "Accounts Receivable", 1, false},
                                                     {"4110", "Sales", 4, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    for (const char* name : {"Acme", "Brook"}) {
      LDataRecord customer;
      customer.Bind(profile.m_customers->Folder(), name);
      customer.SetInt64("Balance", 0);
      ASSERT_TRUE(customer.Commit());
    }
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "SVC");
    item.SetString("Description", "Support");
    item.SetString("Value", "3000");
    item.SetString("TaxRate", "1");
    ASSERT_TRUE(item.Commit());
    first = LTestRecordInvoice(profile, "Acme", "60.00", Today().c_str());
    for (auto [price, date] : {std::pair{"20.00", "2026-02-01"}, {"30.00", "2026-03-01"}, {"40.00", "2026-04-01"}})
      LTestRecordInvoice(profile, "Brook", price, date);
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("credits.mjs", base, {first});
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"creditForm\":\"Quillmere - Add New Credit Note\""),
           std::string("\"takenCustomer\":\"Acme\""),
           std::string("\"takenLine\":\"Consulting\""),
           std::string("\"creditAfterRecord\":\"") + Today(),
           std::string(" ") + first + " Acme ",
           std::string("$100.00 $40.00"),
           std::string("Customer has extra credit note(s) totaling amount $40.00."),
           std::string("$100.00 $10.00"),
           std::string("\"paymentForm\":\"Quillmere - Payment\""),
           std::string("\"offeredBalance\":\"$90.00\""),
           std::string("Brook Cash $80.00"),
           std::string("$20.00 Paid"),
           std::string("$30.00 Paid"),
           std::string("$40.00 $10.00 Partially Paid"),
           std::string("\"deleteQuestion\":\"Are you sure you want to delete the selected item?\""),
           std::string("\"paymentRowsAfterDelete\":0"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  const size_t after = seen.find("\"brookInvoicesAfter\"");
  ASSERT_NE(after, std::string::npos);
  // No invoice is still paid: each is open again, and past its due date (its row ends in its menu).
  const std::string rest = seen.substr(after);
  EXPECT_EQ(rest.find(" Paid Actions\""), std::string::npos) << "no invoice is still paid: " << seen;
  size_t open = 0;
  for (size_t at = rest.find("Not Paid (Overdue) Actions\""); at != std::string::npos;
       at = rest.find("Not Paid (Overdue) Actions\"", at + 1))
    ++open;
  EXPECT_EQ(open, 3u) << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // Every customer's figures against what its documents add up to.
  std::map<std::string, int64_t> owed, applied;
  LShortString payments;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(payments, "Payments"));
  for (const char* table : {profile.m_invoices->Folder(), profile.m_creditNotes->Folder(), payments.c_str()}) {
    LDataTableScan scan(table);
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const LDataRecord& record = scan.Record();
      LShortString customer;
      LLongString numbers, amounts;
      record.GetString("Customer", "", customer);
      const int64_t sign = table == profile.m_invoices->Folder() ? 1 : record.GetBool("IsRefund", false) ? 1 : -1;
      owed[customer.c_str()] += sign * record.GetInt64(table == payments.c_str() ? "Amount" : "Total", 0);
      if (table == profile.m_invoices->Folder()) continue;
      record.GetLongString(table == payments.c_str() ? "InvoiceNumber" : "InvoiceNumbers", "", numbers);
      record.GetLongString("InvoiceAmounts", "", amounts);
      AddShares(numbers, amounts, applied);
    }
  }
  EXPECT_EQ(owed["Acme"], 6000 + 3000 - 10000);
  EXPECT_EQ(owed["Brook"], 9000);
  LDataTableScan customers(profile.m_customers->Folder());
  for (bool more = customers.Record().IsBound(); more; more = customers.Next())
    EXPECT_EQ(customers.Record().GetInt64("Balance", 0), owed[customers.Record().Key()]) << customers.Record().Key();
  LDataTableScan invoices(profile.m_invoices->Folder());
  size_t count = 0;
  for (bool more = invoices.Record().IsBound(); more; more = invoices.Next(), ++count) {
    LInvoiceRecord invoice;
    ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), invoices.Record().Key()));
    EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), applied[invoice.Key()]) << invoice.Key();
  }
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(applied[first], 6000);

  ExpectBooksAgree(profile);
}

}  // namespace
