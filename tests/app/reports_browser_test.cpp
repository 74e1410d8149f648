// The report and document pages served by the real `quillmere -service`, played by headless
// Chromium (through playwright-core): the invoices report from its form, the balance sheet, the
// menu's direct CSV, the consolidated balance sheet over the default business and one under
// MultiBus, the print view and its log, the saved log and a statement, and a viewer's report.
// Every file the browser downloaded is then read the way its user would: PDFs by pdfinfo,
// pdffonts, qpdf and pdftotext (the figures there), CSV files as text. Screenshots are kept.
#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/journal_entries.h"
#include "foundation/store/data_record.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/temp_folder.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class ReportsBrowserTest : public LServiceBrowserTest {
 protected:
  static std::string Run(const std::vector<std::string>& argv) {
    std::string out;
    LTestRun(argv, &out);
    return out;
  }
  static void AddOpening(const char* data, int64_t amount) {
    LProfile books;
    ASSERT_TRUE(books.Open(data));
    LJournalEntryValues values;
    values.date = Today().c_str();
    values.journal = "General";
    values.reference = "GJ1";
    values.userName = "clerk";
    values.memo.AssignText("Opening cash");
    values.lines = {{"1110", amount}, {"3100", -amount}};
    LJournalEntryResult result;
    const LOperationOutcome outcome = RecordJournalEntry(books, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }
};

TEST_F(ReportsBrowserTest, ChromiumTakesReportsAndDocumentsAsFilesTheirReadersAccept) {
  const std::string second = shared + "/MultiBus/Second";
  LTestRun({"mkdir", "-p", second});
  LTestSetBusinessName(second, "Second Books");
  LTestMakeAccount("user@example.com", kLPrivUser, {"Main Books", "Second Books"});
  AddWebUser("viewer@example.com", kLPrivViewer);
  {
    LShortString accounts;
    ASSERT_TRUE(LOpenWebAccountsTable(accounts));
    LDataRecord account;
    ASSERT_TRUE(account.Load(accounts.c_str(), "user@example.com"));
    account.SetString("LastUsedProfiles", "Main Books");
    ASSERT_TRUE(account.Commit());
  }
  std::string invoice;
  for (const std::string& data : {shared, second})
    for (auto [number, description, type] : {std::tuple{"1110", "Bank", 1}, {"3100", "Owner's Equity", 3},
                                            {"4110", "Sales", 4}})
      LTestAddAccount(data.c_str(), number, description, type, 0, type == 1);
  AddOpening("", 100000);
  AddOpening(second.c_str(), 25000);
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LTestAddAccount(shared.c_str(), "1200", "Accounts Receivable", 1, 0, false);
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    options.SetString("DefAccount1Number", "1200");
    options.SetString("DefAccount2Number", "4110");
    ASSERT_TRUE(options.Commit());
    for (const char* name : {"Acme", "Bob"}) {
      LDataRecord customer;
      customer.Bind(profile.m_customers->Folder(), name);
      customer.SetString("Email", "billing@example.com");
      ASSERT_TRUE(customer.Commit());
    }
    invoice = RecordAcmeInvoice(profile, "3", "Survey of the grounds", "412.50");
    ASSERT_FALSE(invoice.empty());
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  const std::string shots = keep && *keep ? keep : Folder();
  const std::string seen = RunBrowser("reports.mjs", base, {invoice});
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"menu\":[\"Balance Sheet\",\"Chart Of Accounts\",\"Income Statement\""),
           std::string("\"Aging Report\",\"Budget Reports\"]"),
           std::string("\"invoicesReport\":\"invoices.pdf\""),
           std::string("\"backToMenu\":\"/reports\""),
           std::string("\"balanceSheet\":\"balance.csv\""),
           std::string("\"customersCsv\":\"customers.csv\""),
           std::string("\"chart\":\"chart.pdf\""),
           std::string("\"consolidated\":\"balance.pdf\""),
           std::string("has been successfully recorded."),
           std::string("\"printLog\":200"),
           std::string("was printed by user@example.com."),
           std::string("\"savedLog\":\"" + invoice + ".log\""),
           std::string("\"datesOffWhenAutomatic\":true"),
           std::string("\"datesOnWhenEntered\":true"),
           std::string("\"statement\":\"statement.pdf\""),
           std::string("\"viewerTrial\":\"trial-balance.pdf\""),
           std::string("\"beforeTheWayBack\":\"invoices.pdf\""),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  EXPECT_EQ(seen.find("\"error\""), std::string::npos) << seen;
  for (const char* page : {"menu", "invoices-form", "balance-form", "consolidated", "statement", "invoice-log"})
    EXPECT_NE(seen.find(std::string("\"") + page + "Width\":390"), std::string::npos) << page << " is wider than a phone";
  StopService();

  // The files as their readers see them.
  struct PdfCase {
    const char* name;
    std::vector<std::string> texts;
  } pdfs[] = {
      {"invoices.pdf", {"Invoices Report", "Acme", "1,237.50"}},
      {"chart.pdf", {"Bank", "Owner's Equity"}},
      {"balance.pdf", {"Bank", "1,500.00"}},  // 1,000.00 here and 250.00 at 2
      {"statement.pdf", {"Acme", "1,237.50"}},
      {"trial-balance.pdf", {"Trial Balance", "1,000.00"}},
  };
  for (const PdfCase& c : pdfs) {
    const std::string path = shots + "/" + c.name;
    std::string out;
    EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", path}, &out), 0) << c.name << "\n" << out;
    const std::string fonts = Run({"/usr/bin/pdffonts", path});
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << c.name << " has a font that is not embedded\n" << fonts;
    const std::string info = Run({"/usr/bin/pdfinfo", path});
    // Paper measured in points (A4 or Letter, either way up): drawn as for paper, not on 150 dots.
    const size_t size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << c.name << "\n" << info;
    const double width = atof(info.c_str() + size + 10);
    EXPECT_TRUE(width > 590 && width < 845) << c.name << "\n" << info;
    const std::string text = Run({"/usr/bin/pdftotext", "-layout", path, "-"});
    for (const std::string& part : c.texts) EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << part << "\n" << text;
    LTestRun({"/usr/bin/pdftoppm", "-r", "60", "-png", "-f", "1", "-l", "1", path, path});
  }
  EXPECT_NE(LTestReadFile(shots + "/customers.csv").find("\"Acme\""), std::string::npos);
  EXPECT_NE(LTestReadFile(shots + "/balance.csv").find("Bank\""), std::string::npos);
  EXPECT_NE(LTestReadFile(shots + "/" + invoice + ".log").find("was printed by user@example.com."), std::string::npos);
}

}  // namespace
