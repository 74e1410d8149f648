// The sales pages served by the real `quillmere -service`, played by headless Chromium (through
// playwright-core): a clerk adds a customer and an item, finds an invoice recorded by the set-up
// with what is due, pays part of it and filters the list; another site's page fails to delete the
// invoice; a viewer sees the list without its controls and is refused a change. Afterwards the
// books keep the ledger invariants and the independent journal tool agrees with the accounts.
// Screenshots of each page are kept.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "business/context/new_business.h"
#include "business/context/profile.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_recording.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/program_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class SalesBrowserTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    LShortString folder;
    ASSERT_TRUE(LGetSharedFolder(folder));
    shared = folder.c_str();
    LTestRemoveTree(shared + "/WebAccounts");
    LTestSetBusinessName(shared, "Main Books");
  }
  void TearDown() override {
    if (m_service.pid > 0) {
      m_service.Signal(SIGTERM);
      m_service.Wait();
    }
    LProgramTest::TearDown();
  }
  static std::string Today() {
    LShortString today;
    LFormatDate(time(nullptr), today);
    return today.c_str();
  }

  // The web accounts user@ (a clerk) and viewer@ on "Main Books", each of which opens it at logon.
  void MakeAccounts() {
    LTestMakeAccount("user@example.com", kLPrivUser, {"Main Books"});
    LTestMakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"});
    LShortString accounts;
    ASSERT_TRUE(LOpenWebAccountsTable(accounts));
    for (const char* key : {"user@example.com", "viewer@example.com"}) {
      LDataRecord account;
      ASSERT_TRUE(account.Load(accounts.c_str(), key));
      account.SetString("LastUsedProfiles", "Main Books");
      ASSERT_TRUE(account.Commit());
    }
  }
  // The business as the program sets it up, with the accounts an invoice and its payment post to.
  void MakeBooks(LProfile& profile) {
    LInstallBusinessSetUp();
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] : {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1},
                                              {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(shared.c_str(), account, description, type);
  }
  // `quillmere -service` with web access on a free port; the address it answers at.
  std::string StartService() {
    const uint16_t port = LTestFreePort();
    Set("WebServer", "Enabled", "1");
    Set("WebServer", "Port", std::to_string(port));
    Set("Service", "Delay", "0");
    Start(m_service, {"-service"});
    EXPECT_TRUE(m_service.ReadUntil("Web access answers")) << m_service.text;
    EXPECT_TRUE(m_service.ReadUntil("\n")) << m_service.text;
    return "http://127.0.0.1:" + std::to_string(port);
  }
  void StopService() {
    m_service.Signal(SIGTERM);
    m_service.Wait();
  }
  // Runs a script of tests/browser with the service's address, the screenshot folder and args;
  // what it printed.
  std::string RunBrowser(const char* script, const std::string& base, const std::vector<std::string>& args) {
    const char* keep = getenv("QM_SCREENSHOT_DIR");
    std::vector<std::string> argv = {"node", std::string(QM_SOURCE_DIR) + "/tests/browser/" + script, base,
                                     keep && *keep ? keep : Folder()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string seen;
    EXPECT_EQ(LTestRun(argv, &seen), 0) << seen;
    EXPECT_EQ(seen.find("\"error\""), std::string::npos) << seen;
    return seen;
  }
  // After the service stopped: the ledger invariants hold and the independent journal tool's
  // balances equal the accounts'.
  void ExpectBooksAgree(LProfile& profile) {
    EXPECT_GT(LExpectLedgerInvariants(shared.c_str()), 0u);
    std::map<std::string, int64_t> oracle, books;
    ASSERT_TRUE(LTestJournalBalances(shared, Folder() + "/books.journal", oracle));
    LShortString chart;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(chart, "Accounts"));
    LDataTableScan scan(chart.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const int64_t moved = scan.Record().GetInt64("TotalBalance", 0) - scan.Record().GetInt64("OpeningBalance", 0);
      if (moved != 0) books[scan.Record().Key()] = moved;
    }
    EXPECT_EQ(oracle, books);
    EXPECT_FALSE(books.empty());
  }

  LTestChild m_service;
  std::string shared;
};

TEST_F(SalesBrowserTest, ChromiumAddsACustomerAndAnItemPaysAnInvoiceAndAViewerIsRefused) {
  MakeAccounts();
  // One invoice recorded through the operation.
  std::string number;
  {
    LProfile profile;
    MakeBooks(profile);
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

  const std::string seen = RunBrowser("sales.mjs", StartService(), {number});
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

// A clerk enters an invoice on the edit page for a customer the books do not have yet: two item
// rows typed by code, the totals from the server, "Record and Pay"; part of it is paid on the pay
// page, and the list shows the invoice with what is still due. The invoice, its new customer and
// the books afterwards hold the same.
TEST_F(SalesBrowserTest, ChromiumEntersAnInvoiceForANewCustomerRecordsAndPaysPartOfIt) {
  MakeAccounts();
  {
    LProfile profile;
    MakeBooks(profile);
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    for (auto [code, description, value, stock] :
         {std::tuple{"BOLT", "Steel bolt", "250", "40"}, {"LABOUR", "An hour of fitting", "4500", "0"}}) {
      LDataRecord item;
      item.Bind(items.c_str(), code);
      item.SetString("Description", description);
      item.SetString("Value", value);
      item.SetString("TaxRate", "1");  // "None"
      item.SetString("ManageInventory", strcmp(stock, "0") ? "1" : "0");
      item.SetString("Quantity", stock);
      ASSERT_TRUE(item.Commit());
    }
  }
  const std::string seen = RunBrowser("invoice_entry.mjs", StartService(), {});
  for (const std::string& expected : {
           std::string("\"afterLogon\":\"/main\""),
           std::string("\"rows\":\"BOLT|Steel bolt|$2.50|$10.00;LABOUR|An hour of fitting|$45.00|$45.00\""),
           std::string("\"total\":\"Total:$55.00\""),
           std::string("\"payPage\":\"/invoicepay\""),
           std::string("\"offered\":\"55.00\""),
           std::string("\"listRow\":\"") + Today(),
           std::string("Cedar Lane Cafe $55.00 $35.00 Partially Paid"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(profile.m_customers->Folder(), "Cedar Lane Cafe"));
  EXPECT_EQ(customer.GetInt64("Balance", 0), 3500);
  LInvoiceRecord invoice;
  {
    LDataTableScan scan(profile.m_invoices->Folder());
    ASSERT_TRUE(scan.Record().IsBound());
    ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), scan.Record().Key()));
    EXPECT_FALSE(scan.Next()) << "one invoice";
  }
  EXPECT_EQ(invoice.GetInt64("Total", 0), 5500);
  EXPECT_EQ(invoice.GetAmountPaid(&profile), 2000);
  LShortString text;
  invoice.GetString("Item1Code", "", text);
  EXPECT_STREQ(text.c_str(), "BOLT");
  invoice.GetString("Item2Code", "", text);
  EXPECT_STREQ(text.c_str(), "LABOUR");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord bolt;
  ASSERT_TRUE(bolt.Load(items.c_str(), "BOLT"));
  EXPECT_EQ(bolt.GetDoubleOr("Quantity", 0), 36);
  bolt.Reset();
  invoice.Reset();
  customer.Reset();
  ExpectBooksAgree(profile);
}

}  // namespace
