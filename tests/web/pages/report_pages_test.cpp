// The report and document downloads through the real server: the report forms' choices handed
// over through the session to the endpoints, which answer PDF files that pdfinfo, pdffonts, qpdf
// and pdftotext read (pages in points, fonts embedded, the figures there) or CSV files; the dates
// of the period choices; consolidated statements over two businesses at their rates; the document
// PDFs, the print log and the hand-overs of the label, log and statement pages; the record and
// statement e-mails delivered to a real SMTP server on loopback; and forged or hostile input that
// writes or sends nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/journal_entries.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/store/data_record.h"
#include "layout/document_composers.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/temp_folder.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "web/actions/document_downloads.h"
#include "web/actions/report_actions.h"
#include "web/pages/document_pages.h"
#include "web/pages/invoice_edit.h"
#include "windows/output/document_output.h"

namespace {

// SetUp only fills the books and registers pages. The server is left to each test, which first
// records the invoices, entries or settings it needs and then calls StartServer. A test that reads
// no page, such as the one of the period choices, leaves the server out.
class ReportPagesTest : public PurchasePagesTest {
 protected:
  // The base SetUp has to run first, because profile and pages, used right after it, are inherited
  // from there.
  void SetUp() override {
    PurchasePagesTest::SetUp();
    LRegisterInvoiceEditPages(pages);
    // The two accounts are added before the settings below name them: 1200 becomes default account
    // 1 and 4110 default account 2.
    LTestAddAccount(profile.DataFolder(), "4110", "Sales", 4, 0, false);
    LTestAddAccount(profile.DataFolder(), "1200", "Accounts Receivable", 1, 0, false);
    SetMisc(kMiscOptions, "DefAccount1Number", "1200");
    SetMisc(kMiscOptions, "DefAccount2Number", "4110");
    // The names hold '&' and '=', the characters that separate fields in a form. They must come
    // through as "Acme &amp; Co" in a page, as Acme+%26+Co in a posted form and unchanged in a PDF
    // or CSV file, so a missed encoding on the way breaks a check.
    for (const char* name : {"Acme & Co", "Bob=Builder"}) AddCustomer(name);
  }
  void AddCustomer(const char* name) {
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), name);
    customer.SetString("Email", "billing@example.com");
    ASSERT_TRUE(customer.Commit());
  }
  // The file of a download reply, kept in the test's folder under name.
  std::string Keep(const std::string& reply, const std::string& name) {
    // Only the body is written, so the tools that read the file see no HTTP head.
    const std::string path = Folder() + "/" + name;
    LTestWriteFile(path, BodyOf(reply));
    // With the variable set, each kept download is also copied to that folder for a person to look
    // at. The result of the copy is ignored and cannot fail a test.
    if (const char* shots = getenv("QM_SCREENSHOT_DIR")) LTestRun({"/bin/cp", path, std::string(shots) + "/" + name});
    return path;
  }
  // The exit status is dropped and the caller judges the printed text alone. Where the status
  // matters, as with qpdf --check, LTestRun is called directly.
  static std::string Run(const std::vector<std::string>& argv) {
    std::string out;
    LTestRun(argv, &out);
    return out;
  }
  // Checks a PDF reply the way a reader of it would: attachment name, a sound file on pages
  // measured in points, every font embedded; its text.
  std::string PdfText(const std::string& reply, const std::string& name) {
    // The function returns a value, so it can use only EXPECT: after a failure it goes on and
    // still returns what text it finds, and the caller's own checks then fail too.
    EXPECT_TRUE(HasHeader(reply, "Content-Type: application/pdf")) << reply.substr(0, 400);
    // The search stops at the blank line after the headers, so a file name inside the PDF cannot
    // satisfy it.
    EXPECT_TRUE(Has(reply.substr(0, reply.find("\r\n\r\n")), "filename=\"" + name + "\"")) << reply.substr(0, 400);
    const std::string path = Keep(reply, name);
    std::string out;
    // qpdf ends with 0 only when it found neither errors nor warnings.
    EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", path}, &out), 0) << out;
    const std::string info = Run({"/usr/bin/pdfinfo", path});
    // A4 or Letter in points: text drawn for paper, not shrunk onto a 150-dots page.
    EXPECT_TRUE(Has(info, "595 x 842") || Has(info, "612 x 792") || Has(info, "842 x 595") || Has(info, "792 x 612"))
        << info;
    // pdffonts pads its yes and no answers to the width of the column, so a "no" is followed by
    // two spaces. That is the text looked for.
    const std::string fonts = Run({"/usr/bin/pdffonts", path});
    EXPECT_FALSE(Has(fonts, " no  ")) << "a font is not embedded\n" << fonts;
    // The last "-" sends the text to standard output, where Run collects it; -layout keeps the
    // words of a table row on one line.
    return Run({"/usr/bin/pdftotext", "-layout", path, "-"});
  }
  // Returns the number of the recorded invoice, which the tests pass on as key or id. The price is
  // decimal text such as "123.45", unlike the minor units that Journal takes.
  std::string Invoice(const char* customer, const char* price, const char* date) {
    return LTestRecordInvoice(profile, customer, price, date);
  }
  // Records a two-line general journal entry of amount (minor units) in books: debit, then credit.
  static void Journal(LProfile& books, const char* date, const char* memo, const char* debit, const char* credit,
                      int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = "GJ1";
    values.userName = "clerk";
    values.memo.AssignText(memo);
    // A debit is positive and a credit negative, so the two lines sum to zero. With amount 12345
    // the debit account gets 12345 and the credit account -12345, which a report shows as 123.45.
    values.lines = {{debit, amount}, {credit, -amount}};
    LJournalEntryResult result;
    const LOperationOutcome outcome = RecordJournalEntry(books, values, LAnswers(), result);
    // The message names the data folder because the consolidated test calls this for two
    // businesses in one loop.
    ASSERT_TRUE(outcome.IsSaved()) << books.DataFolder() << ": " << outcome.message.c_str();
  }
  // In spite of its name this returns the head of a reply, the status line and headers before the
  // blank line. File names and the Location of a redirect are looked for here, so that the body
  // cannot match by chance. A reply without a blank line comes back whole.
  static std::string Pdf(const std::string& reply) { return reply.substr(0, reply.find("\r\n\r\n")); }
  // A download, waited for longer than a page: a loaded machine draws a report slowly.
  std::string Download(const std::string& path, const std::string& cookie, int timeoutMs = 60000) {
    // The cookie argument is a complete header line with its own line end, as LogOn returns it. So
    // one more line end after it closes the request, and a bare cookie value would not do here.
    return LTestExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + cookie + "\r\n",
                         timeoutMs);
  }
  // mkdir -p succeeds on an existing folder, so each caller may ask for the path again. Files kept
  // under an equal name share one path.
  std::string Folder() {
    const std::string path = LTestHome() + "/downloads";
    LTestRun({"mkdir", "-p", path});
    return path;
  }
};

// ---- The report forms and endpoints ----

TEST_F(ReportPagesTest, TheInvoicesReportGoesFromItsFormThroughTheSessionToAPdfAndACsv) {
  // Two customers with different prices inside the same month let the test tell from the file
  // alone whose invoices were read.
  Invoice("Acme & Co", "123.45", "2026-03-10");
  Invoice("Bob=Builder", "50.00", "2026-03-11");
  StartServer();
  const std::string user = LogOn("user@example.com");

  const std::string menu = BodyOf(Get("/reports", user));
  EXPECT_EQ(UsersFixture::Count(menu, "<tr"), 27) << "the heading and 26 entries\n" << menu;
  EXPECT_TRUE(Has(menu, "reportperiod?withcustomerlist=1&report=3\">Invoices Report<")) << menu;
  EXPECT_TRUE(Has(menu, "data-onclick=\"generateReport(19, 1)\">(CSV)<"));
  EXPECT_TRUE(Has(menu, "Tax Rates Report"));

  const std::string form = BodyOf(Get("/reportperiod?withcustomerlist=1&report=3", user));
  // The box of Acme, in the table's order.
  const size_t label = form.find(">Acme &amp; Co</label>");
  ASSERT_NE(label, std::string::npos) << form;
  // The search goes back from Acme's name to the label tag in front of it and skips the 11
  // characters of "<label for=". The next four are the id of the box, such as 2000. The order of
  // the table is not assumed.
  const std::string acme = form.substr(form.rfind("<label for=", label) + 11, 4);
  // Rows are two ids apart, the box at an even id and the name one above it: 2000 with 2001, then
  // 2002 with 2003. With two customers the box that is not Acme's must be Bob's.
  const std::string bob = acme == "2000" ? "2002" : "2000";
  EXPECT_TRUE(Has(form, "name='rowscount' id='rowscount' value='2'"));
  const std::string dates = "&1002=2026-03-01&1003=2026-03-31&rowscount=2&report=3&withcustomerlist=1";
  // The dates are valid and no box is ticked, so only the choice of customer can be refused.
  EXPECT_TRUE(Has(Submit(user, "/reportperiod", "1009=" + dates, "Generate"), "Please select a customer."));
  // Each of these forms ticks box 2000, so the customer check passes and the dates decide: an end
  // before the start, an empty end, and February 30.
  struct Case {
    std::string fields;
    const char* message;
  } refused[] = {
      {"2000=1&rowscount=2&report=3&withcustomerlist=1&1002=2026-03-31&1003=2026-03-01",
       "End date needs to be after start date."},
      {"2000=1&rowscount=2&report=3&withcustomerlist=1&1002=2026-03-01&1003=", "Invalid dates for the selected period."},
      {"2000=1&rowscount=2&report=3&withcustomerlist=1&1002=2026-02-30&1003=2026-03-01",
       "Invalid dates for the selected period."},
  };
  for (const Case& c : refused) EXPECT_TRUE(Has(Submit(user, "/reportperiod", c.fields, "Generate"), c.message)) << c.fields;

  // Acme alone, by its box; the name posted beside it is not what the report reads.
  const std::string handed =
      Submit(user, "/reportperiod", acme + "=1&" + std::to_string(std::stoi(acme) + 1) + "=Bob" + dates + "&3000=",
             "Generate");
  // The answer to Generate is no file but an order to go to the download page. The choices stay in
  // the session, where /generatereportperiod reads them, so the address carries none of them.
  EXPECT_TRUE(Has(handed, "[\"go\", \"reportredirect?download=generatereportperiod&redirect=reports")) << handed;
  const std::string redirect = Get("/reportredirect?download=generatereportperiod&redirect=reports&downloadTime=1&"
                                   "redirectTime=8000", user);
  // The page's script fetches the file and goes back once it is handed over; a link fetches it at
  // once, a button stays.
  EXPECT_FALSE(Has(redirect, "http-equiv")) << redirect;
  // The request's downloadTime of 1 appears as a wait of 1000 milliseconds, while
  // redirectTime=8000 is used as it stands, as the check of Redirect below shows.
  EXPECT_TRUE(Has(redirect, "var download = 'generatereportperiod'; if (download) setTimeout(function() "
                            "{FetchDownload(download);}, 1000)"))
      << redirect;
  EXPECT_TRUE(Has(redirect, "<a id=downloadnow href=\"generatereportperiod\">"));
  EXPECT_TRUE(Has(redirect, "redirectTimer = setTimeout(Redirect, 8000)"));
  EXPECT_TRUE(Has(redirect, "id=staybutton") && Has(redirect, "clearTimeout(redirectTimer)"));
  const std::string pdf = PdfText(Download("/generatereportperiod", user), "invoices.pdf");
  EXPECT_TRUE(Has(pdf, "Acme & Co") && Has(pdf, "123.45")) << pdf;
  EXPECT_FALSE(Has(pdf, "Bob=Builder")) << pdf;
  // The download repeats from the same session value.
  EXPECT_TRUE(HasHeader(Download("/generatereportperiod", user), "Content-Type: application/pdf"));

  // This post replaces the choices held in the session. Both boxes are ticked, and 3000=1 asks for
  // CSV where the empty 3000 before gave a PDF.
  Submit(user, "/reportperiod", acme + "=1&" + bob + "=1" + dates + "&3000=1", "Generate");
  const std::string csv = Download("/generatereportperiod", user);
  EXPECT_TRUE(Has(Pdf(csv), "filename=\"invoices.csv\"")) << Pdf(csv);
  EXPECT_TRUE(Has(BodyOf(csv), "\"Acme & Co\"") && Has(BodyOf(csv), "\"Bob=Builder\"")) << BodyOf(csv);
  // LibreOffice reads the file as a sheet of the same rows.
  const std::string csvPath = Keep(csv, "invoices.csv");
  std::string out;
  // The check is made only when soffice ran successfully, so a machine without it still passes.
  // The conversion writes invoices.pdf over the one kept earlier; that one held Acme alone, so
  // finding Bob=Builder shows that the text comes from the sheet.
  if (LTestRun({"/usr/bin/soffice", "--headless", "--convert-to", "pdf", "--outdir", Folder(), csvPath}, &out) == 0) {
    EXPECT_TRUE(Has(Run({"/usr/bin/pdftotext", Folder() + "/invoices.pdf", "-"}), "Bob=Builder"));
  }

  // A period without invoices, an unknown report: the message page, not a file.
  Submit(user, "/reportperiod", "2000=1&rowscount=2&report=3&withcustomerlist=1&1002=2025-01-01&1003=2025-01-31",
         "Generate");
  // The invoices are of March 2026 and the period is January 2025. The shortage shows at the
  // download, where the report is drawn, and not when the form is posted.
  EXPECT_TRUE(Has(BodyOf(Download("/generatereportperiod", user)), "There are currently no information available"));
  Submit(user, "/reportperiod", "1002=2026-03-01&1003=2026-03-31&report=99", "Generate");
  EXPECT_TRUE(Has(BodyOf(Download("/generatereportperiod", user)), "This report is not known."));
}

TEST_F(ReportPagesTest, EveryReportOfTheParameterFormsDownloadsUnderItsStemOrSaysThereIsNothing) {
  // This invoice and the entry below have the same figure, 123.45, so one text can be looked for
  // both in reports that read invoices and in those that read the ledger.
  Invoice("Acme & Co", "123.45", "2026-03-10");
  // A cash sale in the journal for the ledger's statements.
  Journal(profile, "2026-03-12", "Cash sale", "1110", "4110", 12345);
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string period = "1002=2026-03-01&1003=2026-03-31&";
  // Both customers are ticked, at 2000 and 2002, for the reports whose form has the customer list.
  // The other rows use the period alone or add their own account, customer or second period.
  const std::string customers = "2000=1&2002=1&rowscount=2&withcustomerlist=1&" + period;
  struct Case {
    int report;
    // A chosen account or customer is posted as an index, a dollar sign and the text:
    // 0%241110+Bank is "0$1110 Bank" once decoded.
    std::string fields;
    const char* stem;
    const char* shows;  // a text of the books' invoice or journal entry that the report shows; null: none
  } cases[] = {
      {2, customers, "orders", nullptr},
      {3, customers, "invoices", "123.45"},
      {4, customers, "quotes", nullptr},
      {5, customers, "payments", nullptr},
      {6, period, "salesperson", nullptr},
      {7, period, "itemsales", "123.45"},
      {10, period, "income_statement", "123.45"},
      {12, period + "withaccounts=1&1004=0%241110+Bank", "account", "123.45"},
      {13, period, "cashflow", nullptr},
      {14, period, "trial-balance", "123.45"},
      {15, period + "withaccounts=1&1004=0%241110+Bank", "reconciliation_report", nullptr},
      {16, period, "sales_tax", nullptr},
      {17, period + "withcustomers=1&1005=0%24Acme+%26+Co", "items_per_customer", "Consulting"},
      {18, period, "account_payables", nullptr},
      {20, customers, "customer_sales", "123.45"},
      {21, period, "account_payable_payments", nullptr},
      {22, period + "secondperiod=1&1007=2026-02-01&1008=2026-02-28", "income_statement_analysis", "123.45"},
      {24, period, "vehicle_summary", nullptr},
      {25, period, "trip_detail", nullptr},
      {26, period, "customer_mileage", nullptr},
      {27, "2000=1&2002=1&rowscount=2&withcustomeronly=1", "aging_report", "123.45"},
  };
  // Each report is asked for twice, as PDF and as CSV, and both must have the same stem in their
  // names. Every round posts the form again, because the endpoint reads the session's last
  // choices.
  for (const Case& c : cases) {
    for (const char* type : {"pdf", "csv"}) {
      const bool csv = std::string(type) == "csv";
      const std::string fields = c.fields + "&report=" + std::to_string(c.report) + (csv ? "&3000=1" : "&3000=");
      ASSERT_TRUE(Has(Submit(user, "/reportperiod", fields, "Generate"), "generatereportperiod")) << fields;
      const std::string reply = Download("/generatereportperiod", user);
      const std::string name = std::string(c.stem) + "." + type;
      // No file is accepted only for a row whose expected text is null, and then the page has to
      // say that there is nothing to report. A row with a text fails here instead of being
      // skipped.
      if (!Has(Pdf(reply), "filename=\"" + name + "\"")) {
        EXPECT_EQ(c.shows, nullptr) << name << " was not downloaded\n" << reply.substr(0, 600);
        EXPECT_TRUE(Has(BodyOf(reply), "There are currently no information available for this report."))
            << c.report << "\n" << reply.substr(0, 600);
        continue;
      }
      if (csv) {
        EXPECT_TRUE(HasHeader(reply, "Content-Type: application/csv")) << name;
        if (c.shows) {
          EXPECT_TRUE(Has(BodyOf(reply), c.shows)) << name << "\n" << BodyOf(reply);
        }
      } else {
        // PdfText also checks the soundness, page size and fonts, so this call matters even for a
        // report with no text to look for.
        const std::string text = PdfText(reply, name);
        if (c.shows) {
          EXPECT_TRUE(Has(text, c.shows)) << name << "\n" << text;
        }
      }
    }
  }
  // The four reports of the menu, straight from it: a file, or back to the menu when empty.
  struct Menu {
    int report;
    const char* stem;
    const char* shows;
  } menu[] = {{1, "unpaid", "Acme & Co"}, {8, "inventory", nullptr}, {11, "chart", "Bank"}, {19, "customers", "Bob=Builder"}};
  for (const Menu& m : menu) {
    for (int csv : {0, 1}) {
      const std::string reply =
          Download("/generatereport?report=" + std::to_string(m.report) + "&csv=" + std::to_string(csv), user);
      const std::string name = std::string(m.stem) + (csv ? ".csv" : ".pdf");
      if (!m.shows && Has(Pdf(reply), "Location: reports")) continue;
      ASSERT_TRUE(Has(Pdf(reply), "filename=\"" + name + "\"")) << reply.substr(0, 600);
      EXPECT_TRUE(Has(csv ? BodyOf(reply) : PdfText(reply, name), m.shows)) << name;
    }
  }
  // A customer list far longer than the business's customers reads only its rows.
  Submit(user, "/reportperiod", "2000=1&2002=1&rowscount=1000000&withcustomerlist=1&" + period + "report=3", "Generate");
  EXPECT_TRUE(Has(Pdf(Download("/generatereportperiod", user)), "filename=\"invoices.pdf\""));
  // The reports that take no parameters, asked through the period endpoint, a budget report
  // without its budget, and forged numbers.
  for (int report : {1, 8, 9, 11, 19, 23, 28, 29, -3, 2147483647}) {
    // The reply to the form is not looked at. What counts is that the endpoint itself turns the
    // number down, whatever the form let through; 2147483647 is the largest 32-bit int.
    Submit(user, "/reportperiod", period + "report=" + std::to_string(report), "Generate");
    const std::string reply = Download("/generatereportperiod", user);
    EXPECT_FALSE(Has(Pdf(reply), "filename=")) << report;
    EXPECT_TRUE(Has(BodyOf(reply), "class=question")) << report << "\n" << reply.substr(0, 600);
  }
  // A session that was handed no report: the message page of each endpoint, never a file.
  const std::string fresh = LogOn("user@example.com");
  // The session is new though the account is the same one, so the reports chosen above must not be
  // found through the user's name.
  for (const char* path : {"/generatereportperiod", "/generatereportdate", "/generateconsreport"}) {
    const std::string reply = Get(path, fresh);
    EXPECT_FALSE(Has(Pdf(reply), "filename=")) << path;
    EXPECT_TRUE(Has(BodyOf(reply), "class=question")) << path << "\n" << reply.substr(0, 600);
  }
}

// Download names as curl reads them: one Content-Disposition line, no quote, line end or path of
// the name in its plain form, the exact name in filename*.
TEST_F(ReportPagesTest, HostileDownloadNamesReachCurlAsOneSafeHeaderLine) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Takes the bare cookie out of the header line: 8 characters of "Cookie: " in front and 2 of the
  // line end behind, 10 in all. curl puts its own line end after the header.
  const std::string cookie = user.substr(8, user.size() - 10);
  // In turn: a quote and a line break followed by a second header, a path going up, a backslash
  // and quote followed by a second filename, the right-to-left override that makes "fdp.exe" read
  // as "exe.pdf", and a zero byte.
  for (const char* name : {"a%22%0D%0ASet-Cookie%3A+x%3D1", "..%2F..%2Fetc%2Fpasswd", "a%5C%22b%3B+filename%3Devil.exe",
                           "%E2%80%AEfdp.exe", "x%00y"}) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/generatepdf?type=1&key=" + number +
                            "&name=" + name;
    const std::string folder = Folder();
    std::string head;
    // -D - prints the headers to standard output and -o puts the body in a file, so head holds
    // nothing of the PDF.
    ASSERT_EQ(LTestRun({"/usr/bin/curl", "-s", "-D", "-", "-o", folder + "/curl.out", "-H", "Cookie: " + cookie, url},
                       &head),
              0)
        << url;
    EXPECT_TRUE(Has(head, "HTTP/1.1 200")) << head;
    EXPECT_EQ(UsersFixture::Count(head, "Content-Disposition:"), 1) << head;
    EXPECT_FALSE(Has(head, "\r\nSet-Cookie: x=1")) << head;
    const size_t at = head.find("Content-Disposition:");
    ASSERT_NE(at, std::string::npos) << head;
    // The line is cut out without its line end, so the pattern below sees exactly what a client
    // takes as the value of this one header.
    const std::string line = head.substr(at, head.find("\r\n", at) - at);
    // The plain name is one quoted string without quotes, backslashes or control bytes; the exact
    // one is percent-encoded.
    static const std::regex kSafe("Content-Disposition: attachment; filename=\"[^\"\\\\\\x01-\\x1f]*\"; "
                                  "filename\\*=UTF-8''[A-Za-z0-9%!._~-]*");
    // regex_match must use up the whole line, so nothing can follow the encoded name. A search
    // would accept a sound start with something appended.
    EXPECT_TRUE(std::regex_match(line, kSafe)) << line;
    std::string check;
    // A strange name must not change the document: the body is still a sound PDF.
    EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", folder + "/curl.out"}, &check), 0) << check;
  }
}

TEST_F(ReportPagesTest, TheBalanceSheetTheMenuReportsAndTheDateRequestsAnswerAsTheFormsExpect) {
  // 20000 minor units are the 200.00 looked for in the balance sheet, and GJ1, which Journal sets
  // as the reference, is looked for in the journal view.
  Journal(profile, "2026-03-01", "Opening cash", "1110", "3999", 20000);
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  EXPECT_TRUE(Has(Submit(viewer, "/reportdate", "1002=2026-03-31&report=9", "Generate"), "generatereportdate"))
      << "reports are open to viewers";
  const std::string balance = PdfText(Download("/generatereportdate", viewer), "balance.pdf");
  EXPECT_TRUE(Has(balance, "Bank") && Has(balance, "200.00")) << balance;
  EXPECT_TRUE(Has(Submit(user, "/reportdate", "1002=2026-13-01&report=9", "Generate"), "Please enter a valid date."));
  // The journal view's report: the lines and their totals, turned for the wide columns.
  const std::string journal = PdfText(Download("/jvrprt?type=all&start=2026-03-01&end=2026-03-31", user), "Journal.pdf");
  EXPECT_TRUE(Has(journal, "Journal View") && Has(journal, "GJ1") && Has(journal, "Grand Total:")) << journal;
  EXPECT_TRUE(Has(BodyOf(Get("/jvrprt?start=..%2F..", user)), "Please enter valid dates"));

  // Report 5, which has a parameter form, gets an empty count and no csv field. Report 19 counts
  // 2, the customers Acme and Bob.
  EXPECT_EQ(BodyOf(Get("/getreportitemcount?rep=5&csv=1", user)), " id=5&count=");
  EXPECT_TRUE(Has(BodyOf(Get("/getreportitemcount?rep=19&csv=1", user)), " id=19&count=2&csv=1"))
      << BodyOf(Get("/getreportitemcount?rep=19&csv=1", user));
  EXPECT_TRUE(Has(Pdf(Download("/generatereport?report=11&csv=1", user)), "filename=\"chart.csv\""));
  EXPECT_TRUE(Has(Pdf(Download("/generatereport?report=19", user)), "filename=\"customers.pdf\""));
  // Asked for directly, a report that needs its form leads back to the menu.
  EXPECT_TRUE(Has(Download("/generatereport?report=5", user), "Location: reports"));

  EXPECT_TRUE(Has(BodyOf(Get("/cbrpselchange?rps=2&index=2", user)), " index=2&start=")) << "the group echoed";
  // The index is echoed only as a number: 2 came back as 2 above, and the script tag comes back as
  // 0. Choice 0 has no dates, so both are empty.
  EXPECT_EQ(BodyOf(Get("/cbrpselchange?rps=0&index=%3Cscript%3E", user)), " index=0&start=&end=");
  EXPECT_EQ(BodyOf(Get("/cbdtselchange?rps=0", user)), " date=");
  // A choice outside the list gives an empty date, the same as choice 0.
  EXPECT_EQ(BodyOf(Get("/cbdtfselchange?rps=42", user)), " date=");
  EXPECT_EQ(BodyOf(Get("/cbrpselchangeforcustomers?rps=9", user)), " start=&end=");
}

TEST_F(ReportPagesTest, ThePeriodChoicesGiveTheirCalendarDates) {
  // The times are set at noon, so an hour gained or lost by daylight saving leaves the day as it
  // is.
  auto at = [](int y, int m, int d) {
    LTime t = 0;
    LMakeTime(&t, y, m, d, 12, 0, 0);
    return t;
  };
  // Choice 2 is the current month and 3 the one before, which from January 2024 goes back to
  // December 2023. Choice 4 is the current quarter, April to June for May 20, and 5 the one
  // before, October to December 2023 for February 1. Choices 0 and 12 give no dates.
  struct Case {
    int index;
    LTime now;
    const char* start;
    const char* end;
  } periods[] = {
      {2, at(2024, 3, 15), "2024-03-01", "2024-03-31"}, {3, at(2024, 1, 10), "2023-12-01", "2023-12-31"},
      {4, at(2024, 5, 20), "2024-04-01", "2024-06-30"}, {5, at(2024, 2, 1), "2023-10-01", "2023-12-31"},
      {8, at(2024, 7, 10), "2023-12-31", "2024-12-30"},  // no fiscal fields: ends on December 30
      {0, at(2024, 7, 10), "", ""},                      {12, at(2024, 7, 10), "", ""},
  };
  for (const Case& c : periods) {
    std::string start, end;
    // The time is passed in rather than read from the clock, so the expected dates hold on any
    // day. The profile is needed for choices that depend on the fiscal year.
    LReportPeriodDates(profile, c.index, c.now, start, end);
    EXPECT_EQ(start + " " + end, std::string(c.start) + " " + c.end) << c.index;
  }
  // Choice 3 is the last day of the month before: from March 10 this is February 29 in the leap
  // year 2024 and February 28 in 2023.
  EXPECT_EQ(LAsAtDateText(3, at(2024, 3, 10)), "2024-02-29");
  EXPECT_EQ(LAsAtDateText(3, at(2023, 3, 10)), "2023-02-28");
  EXPECT_EQ(LAsAtDateText(4, at(2024, 3, 10)), "2023-12-31");
  EXPECT_EQ(LAsAtDateText(0, at(2024, 3, 10)), "");
  // The fiscal fields are set only after the table has run, because its row for choice 8 expects
  // the dates of a business without them.
  SetMisc(kMiscCompany, "FiscalYearEnd", "6");
  SetMisc(kMiscCompany, "FiscalYearEndDay", "30");
  // With a year ending on June 30, July 10, 2024 lies in the year from 2024-07-01 to 2025-06-30,
  // so choice 8 ends on 2025-06-30. Choice 9 is the year before it.
  EXPECT_EQ(LPeriodEndDateText(profile, 8, at(2024, 7, 10)), "2025-06-30");
  EXPECT_EQ(LPeriodEndDateText(profile, 9, at(2024, 7, 10)), "2024-06-30");
  std::string start, end;
  LReportPeriodDates(profile, 9, at(2024, 7, 10), start, end);
  // The start is the day after the previous year end: June 30, 2023 gives 2023-07-01.
  EXPECT_EQ(start + " " + end, "2023-07-01 2024-06-30");
}

TEST_F(ReportPagesTest, TheDownloadPageAdmitsOnlyPagesOfThisSite) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string hostile =
      BodyOf(Get("/reportredirect?download=http%3A%2F%2Fevil.example%2Fx&redirect=javascript%3Aalert(1)&"
                 "downloadTime=1&redirectTime=0",
                 user));
  // Neither address may appear anywhere in the page, not even as text or in an attribute.
  EXPECT_FALSE(Has(hostile, "evil.example") || Has(hostile, "javascript:alert")) << hostile;
  EXPECT_FALSE(Has(hostile, "http-equiv='refresh'"));
  // The refused target is replaced by the reports page, and a redirectTime of 0 by a wait of 8000
  // milliseconds.
  EXPECT_TRUE(Has(hostile, "window.location = 'reports'") && Has(hostile, "setTimeout(Redirect, 8000)")) << hostile;
  // Without an admitted download there is nothing to link to, so the button's link is left out.
  EXPECT_FALSE(Has(hostile, "id=downloadnow"));
  // This one starts with a page of the site and then tries to leave its quotes: decoded it ends in
  // '><script>. A check of the beginning alone would not stop it.
  const std::string quoted = BodyOf(Get("/reportredirect?download=generatepdf%3Fsession%3D1%27%3E%3Cscript%3E&"
                                        "redirect=checklist&redirectTime=4000",
                                        user));
  EXPECT_FALSE(Has(quoted, "<script>")) << quoted;
}

// ---- Consolidated statements ----

TEST_F(ReportPagesTest, AConsolidatedBalanceSheetSumsTheTickedBusinessesAtTheirRates) {
  const std::string second = AddBusiness("Second", "Second Books");
  const std::string third = AddBusiness("Third", "Third Books");
  // The account may open two of the three businesses. Third exists so that the page has something
  // to leave out.
  MakeAccount("both@example.com", kLPrivUser, {"Main Books", "Second Books"}, "Main Books");
  for (const std::string& data : {std::string(profile.DataFolder()), second}) {
    LTestAddAccount(data.c_str(), "1110", "Bank", 1, 0, true);
    LTestAddAccount(data.c_str(), "3100", "Capital", 3, 0, false);
    LProfile books;
    ASSERT_TRUE(books.Open(data == profile.DataFolder() ? "" : data.c_str()));
    // 10100 minor units are 101.00. Both businesses get the same amount, so only the rates make a
    // difference to the sum.
    Journal(books, "2026-03-01", "Opening capital", "1110", "3100", 10100);
  }
  // The count starts at zero so that the test can tell a form that stored rates from one that was
  // refused.
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Count", "0"));
  StartServer();
  const std::string user = LogOn("both@example.com");
  const std::string page = BodyOf(Get("/consolreport", user));
  EXPECT_TRUE(Has(page, "Main Books") && Has(page, "Second Books")) << page;
  EXPECT_FALSE(Has(page, "Third Books")) << "a business the account may not open is not offered";
  EXPECT_FALSE(Has(page, second)) << "no server path in the page";
  EXPECT_TRUE(Has(page, "name=2000 value=1 checked")) << page;

  // A business takes three fields, the box, the currency and the rate, and the next one starts
  // four ids later: 2000, 2001 and 2002 are USD at 1, and 2004, 2005 and 2006 are EUR at 1.5.
  const std::string rows = "2000=1&2001=USD&2002=1&2004=1&2005=EUR&2006=1.5&rowscount=2&1005=0%24Balance+Sheet&"
                           "1012=2026-03-31";
  EXPECT_TRUE(Has(Submit(user, "/consolreport", "rowscount=2&1012=2026-03-31", "Generate"),
                  "Please select one or more businesses"));
  // The box is ticked here, so the rate decides: "1e999x" starts like a number but is far too
  // large and has a letter at its end.
  EXPECT_TRUE(Has(Submit(user, "/consolreport", "2000=1&2001=USD&2002=1e999x&rowscount=2&1012=2026-03-31", "Generate"),
                  "positive number"));
  EXPECT_EQ(LGetSharedSettingInt("CurrencyRates", "Count", 0), 0) << "a refused form stores no rate";
  EXPECT_TRUE(Has(Submit(user, "/consolreport", rows + "&3000=1", "Generate"), "generateconsreport"));
  const std::string csv = BodyOf(Download("/generateconsreport", user));
  // 101.00 at 1 and 101.00 at 1.5.
  EXPECT_TRUE(Has(csv, "252.50")) << csv;
  // USD and EUR were both posted, so the accepted form leaves at least two rates behind.
  EXPECT_GE(LGetSharedSettingInt("CurrencyRates", "Count", 0), 2);
  LDataRecord company;
  // The record is read straight from the second business's folder, not through a page, to see that
  // the currency posted for it was written there.
  LFileStoreDataStore store(second.c_str());
  ASSERT_TRUE(LReadMiscRecord(store, kMiscCompany, company));
  LShortString currency;
  company.GetString("DefaultCurrency", "", currency);
  EXPECT_STREQ(currency.c_str(), "EUR");
  // The same rows without field 3000 give a PDF, and its sum has to agree with that of the CSV.
  EXPECT_TRUE(Has(Submit(user, "/consolreport", rows, "Generate"), "generateconsreport"));
  const std::string pdf = PdfText(Download("/generateconsreport", user), "balance.pdf");
  EXPECT_TRUE(Has(pdf, "252.50")) << pdf;
  (void)third;
}

// ---- Document downloads and pages ----

TEST_F(ReportPagesTest, DocumentsDownloadAsPdfUnderSafeNamesFromTheSessionsBusiness) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string invoice =
      PdfText(Download("/generatepdf?type=1&key=" + number + "&name=Invoice-" + number, user), "Invoice-" + number + ".pdf");
  EXPECT_TRUE(Has(invoice, "75.25") && Has(invoice, "Acme & Co")) << invoice;
  const std::string slip = PdfText(Download("/packingslipsaveaspdf?id=" + number, user), "PackingSlip-" + number + ".pdf");
  EXPECT_TRUE(Has(slip, "Consulting")) << slip;

  // A hostile name: one header line, no quote or line break of it in the plain name.
  const std::string named = Download("/generatepdf?type=1&key=" + number + "&name=a%22%0D%0ASet-Cookie%3A+x%3D1%5C", user);
  const std::string head = Pdf(named);
  EXPECT_FALSE(Has(head, "\r\nSet-Cookie: x=1")) << head;
  // Two results are accepted: the quote, line break and backslash replaced by underscores, or
  // dropped. In both, the words Set-Cookie stay as harmless text inside the quoted name.
  EXPECT_TRUE(Has(head, "filename=\"a__Set-Cookie: x=1_.pdf\"") || Has(head, "filename=\"aSet-Cookie: x=1.pdf\""))
      << head;
  // Unknown types and documents: the message page, never an empty file.
  for (const std::string& path : std::vector<std::string>{"/generatepdf?type=7&key=" + number, "/generatepdf?type=1&key=NOPE",
                                                          "/packingslipsaveaspdf?id=..%2F..%2Fetc", "/generatepdf?type=1"}) {
    // The four requests are an unknown type, an unknown number, a path as the id, and no key at
    // all.
    const std::string reply = Get(path, user);
    EXPECT_FALSE(HasHeader(reply, "Content-Type: application/pdf")) << path;
    EXPECT_TRUE(Has(BodyOf(reply), "class=question")) << path << "\n" << reply;
  }
}

TEST_F(ReportPagesTest, ThePrintViewLogsEachPrintAndTheLogAndLabelPagesHandOverTheirDownloads) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // cfm=1 adds the message that the invoice was recorded. The requests below leave it out.
  const std::string view = BodyOf(Get("/invoiceprintview?type=recorded&key=" + number + "&cfm=1", user));
  EXPECT_TRUE(Has(view, "Invoice " + number + " has been successfully recorded.")) << view;
  EXPECT_TRUE(Has(view, "id=NewInvoiceButton") && Has(view, "75.25")) << view;
  // A viewer sees the same invoice without the button for a new one.
  EXPECT_FALSE(Has(BodyOf(Get("/invoiceprintview?key=" + number, viewer)), "id=NewInvoiceButton"));
  EXPECT_TRUE(Has(BodyOf(Get("/invoiceprintview?key=" + number + "&profile=%2Fetc", user)), "another business"));

  // The record is looked up again at each call, because the server changes the stored invoice
  // between the calls and a record held here would show the old log.
  auto log = [&] {
    LInvoiceRecord record;
    EXPECT_TRUE(FindInvoiceByNumber(&profile, &record, number.c_str()));
    LLongString text;
    record.GetLongString("InvLog", "", text);
    return std::string(text.c_str());
  };
  // The browser's own time, 2026-03-11 09:05:01, is what the log line must begin with.
  EXPECT_EQ(Status(PostAs(user, "/invoiceprintlog", "id=" + number + "&currentDateTimeBrowser=2026-03-11+09%3A05%3A01")),
            "200");
  EXPECT_TRUE(Has(log(), "2026-03-11 09:05:01 Invoice " + number + " was printed by user@example.com.\r\n")) << log();
  PostAs(user, "/invoiceprintlog", "id=" + number + "&currentDateTimeBrowser=2026-03-11+09%3A05%3A01%0D%0AForged");
  EXPECT_FALSE(Has(log(), "Forged")) << "a time not in the stated form is the server's";
  // The print with the forged time still counts: only its time was replaced, so there are two
  // lines now. The refused requests below must leave it at two.
  EXPECT_EQ(UsersFixture::Count(log(), "was printed by"), 2);
  EXPECT_EQ(Status(PostAs(viewer, "/invoiceprintlog", "id=" + number)), "403");
  // Even a user who may log a print cannot do it with a GET, so following a link adds nothing to
  // the log.
  EXPECT_EQ(Status(Get("/invoiceprintlog?id=" + number, user)), "403");
  EXPECT_EQ(UsersFixture::Count(log(), "was printed by"), 2);

  // The log page saves the invoice's own log, whatever the browser posts.
  EXPECT_TRUE(Has(BodyOf(Get("/invoicelog?type=recorded&id=" + number, user)), "was printed by"));
  // Field 8000 carries a text of the browser's own. The file is compared with the stored log as a
  // whole, so a single byte taken from that field would show.
  EXPECT_TRUE(Has(Submit(user, "/invoicelog", "id=" + number + "&8000=forged", "Save log"), "generatelog"));
  const std::string saved = Download("/generatelog", user);
  EXPECT_TRUE(Has(Pdf(saved), "filename=\"" + number + ".log\"")) << Pdf(saved);
  EXPECT_EQ(BodyOf(saved), log());

  // The label's instructions reach the label once.
  EXPECT_TRUE(Has(Submit(user, "/shiplabelinstructions", "id=" + number + "&type=recorded&103=Fragile+%26+upright",
                         "  OK  "),
                  "shiplabelsaveaspdf"));
  // The instructions wait in the session until this first download, which uses them up. The second
  // request below is therefore told that the label was made already, whereas a report can be
  // fetched again.
  const std::string label = PdfText(Download("/shiplabelsaveaspdf", user), number + " Shipping Label.pdf");
  EXPECT_TRUE(Has(label, "Fragile & upright")) << label;
  EXPECT_TRUE(Has(BodyOf(Get("/shiplabelsaveaspdf", user)), "made already"));

  // The statement of a customer whose name holds '&'.
  EXPECT_TRUE(Has(Submit(user, "/customstatement", "id=Acme+%26+Co&rbg3=302&1002=2026-03-31&1003=2026-03-01", "Generate"),
                  "End date needs to be after start date."));
  EXPECT_TRUE(Has(Submit(user, "/customstatement", "id=Acme+%26+Co&rbg3=302&1002=2026-03-01&1003=2026-03-31", "Generate"),
                  "generateStatement"));
  const std::string statement = PdfText(Download("/generateStatement", user), "statement.pdf");
  EXPECT_TRUE(Has(statement, "Acme & Co") && Has(statement, "75.25")) << statement;
}

TEST_F(ReportPagesTest, TheStatementOfACustomerWithTenThousandInvoicesIsOneSoundPdf) {
  AddCustomer("Big Buyer");
  const std::string invoices = std::string(profile.DataFolder()) + "/Invoices";
  LTestRun({"mkdir", "-p", invoices});
  // The invoices are written as files with no ledger entries behind them. They are numbered 20000
  // to 29999 and their days run from 1 to 28 and start over: i = 8 gives 2026-03-09 with the added
  // zero, i = 9 gives 2026-03-10, and i = 28 is the 1st again. All lie in the period asked for
  // below.
  for (int i = 0; i < 10000; ++i)
    LTestWriteFile(invoices + "/" + std::to_string(20000 + i) + ".dat",
                   "Customer=Big%20Buyer&Date=2026-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28) +
                       "&Total=" + std::to_string(1000 + i) + "&AmountPaid=0&CustomerPO=PO" + std::to_string(i));
  StartServer();
  const std::string user = LogOn("user@example.com");
  EXPECT_TRUE(Has(Submit(user, "/customstatement", "id=Big+Buyer&rbg3=302&1002=2026-03-01&1003=2026-03-31", "Generate"),
                  "generateStatement"));
  // A long statement takes its time under the sanitizers: the client waits for it.
  const std::string reply = Download("/generateStatement", user, 300000);
  const std::string text = PdfText(reply, "statement.pdf");
  // The first and the last number show that neither end of the list was cut off. The message
  // prints only the start of a very long text.
  EXPECT_TRUE(Has(text, "Big Buyer") && Has(text, "29999") && Has(text, "20000")) << text.substr(0, 2000);
  // PdfText has kept the file under this name, so it is read again here for its number of pages.
  const std::string info = Run({"/usr/bin/pdfinfo", Folder() + "/statement.pdf"});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  // The 6 skips the word "Pages:", and atoi passes over the blanks after it. More than 100 pages
  // for 10000 invoices means fewer than 100 on a page on average.
  EXPECT_GT(atoi(info.c_str() + pages + 6), 100) << info;
}

TEST_F(ReportPagesTest, TheEmailFormRefusesControlBytesAndViewers) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // The link puts the document into the session and leads to the form, whose own address then
  // carries nothing. The forged profile in it does not keep the form from opening.
  EXPECT_TRUE(Has(Get("/recordemailfromlist?type=1&email=billing%40example.com&customer=Acme+%26+Co&key=" + number +
                          "&typelist=recorded&profile=%2Fetc",
                      user),
                  "Location: recordemailinfo"));
  const std::string form = BodyOf(Get("/recordemailinfo", user));
  EXPECT_TRUE(Has(form, "value='billing@example.com'") && Has(form, "Save this email for Acme &amp; Co")) << form;
  // The first two put a line break into the recipients, one with a further header and one behind a
  // comma, where a list may go on. The last has no '@'.
  for (const char* recipient : {"a%40example.com%0D%0ABcc%3A+b%40example.com", "a%40example.com%2C%0Ab%40example.com",
                                "nobody"})
    EXPECT_TRUE(Has(Submit(user, "/recordemailinfo", std::string("101=") + recipient, "  OK  "),
                    "Email address is not valid."))
        << recipient;
  EXPECT_EQ(Status(Submit(viewer, "/recordemailinfo", "101=a%40example.com", "  OK  ")), "403");
  // A comma and a blank between two addresses are allowed, and a line break in the same place is
  // not.
  EXPECT_TRUE(LIsSendableEmailList("a@example.com, b@example.com"));
  EXPECT_FALSE(LIsSendableEmailList("a@example.com,\r\nb@example.com"));
  // The hour may have one digit. Refused are a date without a time, a day that does not exist,
  // hour 24, text after the time, and nothing at all.
  EXPECT_TRUE(LIsBrowserDateTime("2026-03-11 9:05:01"));
  for (const char* bad : {"2026-03-11", "2026-02-30 09:05:01", "2026-03-11 24:00:00", "2026-03-11 09:05:01 x", ""})
    EXPECT_FALSE(LIsBrowserDateTime(bad)) << bad;
}

TEST_F(ReportPagesTest, TheEmailFormFromTheInvoiceListFillsTheCustomersAddressAndNamesTheInvoice) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  LDataRecord customer;
  customer.Get(profile.m_customers->Folder(), "Acme & Co");
  // The address is changed from the one AddCustomer gave, so the form can have it only from the
  // stored customer: the link carries neither an address nor a name.
  customer.SetString("Email", "accounts@acme.example");
  ASSERT_TRUE(customer.Commit());
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The invoice list's row link hands over the number alone.
  EXPECT_TRUE(Has(Get("/recordemailfromlist?type=1&key=" + number + "&typelist=recorded", user),
                  "Location: recordemailinfo"));
  const std::string form = BodyOf(Get("/recordemailinfo", user));
  EXPECT_TRUE(Has(form, "value='accounts@acme.example'")) << form;
  EXPECT_TRUE(Has(form, "Save this email for Acme &amp; Co")) << form;
  EXPECT_TRUE(Has(form, "Invoice " + number)) << form;
}

// ---- The record and statement e-mails, to a real SMTP server on loopback ----

const char* const kMailKeys[] = {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "ReplyToEmail", "UseSSL"};

// Here SetUp also starts the server and logs on, so the tests record their invoices while it runs.
// The order matters: the mail server is started first, because its port goes into the settings
// that are written before the web server starts.
class DocumentEmailTest : public ReportPagesTest {
 protected:
  void SetUp() override {
    ReportPagesTest::SetUp();
    // The composers are set for the whole program, so TearDown takes them away again for the tests
    // that follow.
    LRegisterDocumentComposers();
    // A folder of the test's own: the home folder outlives the tests of the program.
    m_mail = LTestHome() + "/smtp-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Messages left by an earlier run would be counted as deliveries of this one.
    LTestRun({"rm", "-rf", m_mail});
    LTestRun({"mkdir", "-p", m_mail});
    // The mail server turns down this one recipient, which gives the tests a real refusal to
    // report. Other addresses are accepted.
    ASSERT_TRUE(m_smtp.Start(m_mail, {"--refuse", "refused@example.com"}));
    const std::string host = "127.0.0.1:" + std::to_string(m_smtp.Port());
    // These are the five keys of kMailKeys. TearDown deletes by that list, so a key added here has
    // to be added there too, or it stays for later tests.
    const std::pair<const char*, const char*> values[] = {{"DefaultsSet", "1"},
                                                          {"UseSMTPHost", "1"},
                                                          {"MailSMTPHost", host.c_str()},
                                                          {"UseSSL", "0"},
                                                          {"ReplyToEmail", "office@harbour.example"}};
    for (const auto& v : values) ASSERT_TRUE(LSetCurrentUserSetting("Email", v.first, v.second));
    StartServer();
    user = LogOn("user@example.com");
    viewer = LogOn("viewer@example.com");
  }
  void TearDown() override {
    // The settings belong to the current user and would outlast the test, so they are removed even
    // though a failed SetUp may have written only some of them.
    for (const char* key : kMailKeys) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    LSetDocumentComposers(nullptr);
    ReportPagesTest::TearDown();
  }
  // Message n as python's email package reads it strictly, its attachment through pdftotext.
  std::string Delivered(int n) {
    // Messages are counted from 1. Waiting up to ten seconds for the n-th keeps the reading below
    // from starting on a file that is not there yet.
    EXPECT_TRUE(m_smtp.WaitForMessages(n, 10000));
    const std::string folder = m_mail + "-read-" + std::to_string(n);
    LTestRun({"mkdir", "-p", folder});
    std::string out;
    // The script prints the message as lines such as "to: ", "subject: ", "text: ", "attachment: "
    // and "pdftext: ", which the tests look for.
    EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                        m_smtp.MessagePath(n), folder},
                       &out),
              0)
        << out;
    return out;
  }
  // Hands the document over from its list row, as the list's e-mail link does.
  void FromList(const std::string& number, const char* type = "1") {
    // The session then holds the document, so the form posted afterwards needs only the recipient
    // and the note. The tests call this before each send.
    EXPECT_TRUE(Has(Get(std::string("/recordemailfromlist?type=") + type +
                            "&email=billing%40example.com&customer=Acme+%26+Co&key=" + number + "&typelist=recorded",
                        user),
                    "Location: recordemailinfo"));
  }
  // The customer is loaded from the store at each call, so a change the server made in the
  // meantime is seen.
  std::string CustomerEmail(const char* name) {
    LDataRecord customer;
    EXPECT_TRUE(customer.Load(profile.m_customers->Folder(), name));
    LShortString email;
    customer.GetString("Email", "", email);
    return email.c_str();
  }
  // Writes past the pages and their checks, which is how a test gets an address into the store
  // that a form might refuse.
  void SetCustomerEmail(const char* name, const char* email) {
    LDataRecord customer;
    ASSERT_TRUE(customer.Load(profile.m_customers->Folder(), name));
    customer.SetString("Email", email);
    ASSERT_TRUE(customer.Commit());
  }
  std::string InvLog(const std::string& number) {
    LInvoiceRecord record;
    EXPECT_TRUE(FindInvoiceByNumber(&profile, &record, number.c_str()));
    LLongString text;
    record.GetLongString("InvLog", "", text);
    return text.c_str();
  }

  // user and viewer are the header lines LogOn returns, ready for Get, Submit and Download.
  LTestSmtpServer m_smtp;
  std::string m_mail, user, viewer;
};

TEST_F(DocumentEmailTest, ARecordedInvoiceGoesWithItsPdfIsLoggedAndItsAddressSavedOnlyOnRequest) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  FromList(number);
  // The address has blanks around it and the note has line breaks at both ends; the message must
  // show both trimmed. 104=1 is the box that saves the address.
  const std::string sent = Submit(user, "/recordemailinfo", "101=+ann%40example.com+&104=1&102=%0D%0A+Thanks+for+the+order.%0D%0A",
                                  "  OK  ");
  EXPECT_TRUE(Has(sent, "invoicelist?type=recorded") && !Has(sent, "errorTag")) << sent;
  const std::string message = Delivered(1);
  EXPECT_TRUE(Has(message, "to: ann@example.com\n")) << message;
  EXPECT_TRUE(Has(message, "subject: Invoice #" + number)) << message;
  EXPECT_TRUE(Has(message, "text: Thanks for the order. This message contains Invoice #" + number)) << message;
  EXPECT_TRUE(Has(message, "attachment: ") && Has(message, "-Invoice-" + number + ".pdf")) << message;
  EXPECT_TRUE(Has(message, "pdftext: ") && Has(message, "75.25") && Has(message, "Acme & Co")) << message;
  // The envelope is what the mail server was told to deliver to, which the "to:" line of the
  // message does not prove.
  EXPECT_TRUE(Has(m_smtp.Envelope(1), "ann@example.com")) << m_smtp.Envelope(1);
  EXPECT_TRUE(Has(InvLog(number), "Invoice " + number + " was sent to ann@example.com")) << InvLog(number);
  EXPECT_EQ(CustomerEmail("Acme & Co"), "ann@example.com");

  // Without the check box the customer's address stays; two addresses are one send.
  FromList(number);
  EXPECT_FALSE(Has(Submit(user, "/recordemailinfo", "101=a%40example.com%2C+b%40example.com", "  OK  "), "errorTag"));
  EXPECT_TRUE(Has(Delivered(2), "to: a@example.com, b@example.com")) << Delivered(2);
  EXPECT_EQ(CustomerEmail("Acme & Co"), "ann@example.com");

  // A refusal of the server is the page's error with its reason, logged as a failure, not as sent.
  FromList(number);
  const std::string refused = Submit(user, "/recordemailinfo", "101=refused%40example.com", "  OK  ");
  EXPECT_TRUE(Has(refused, "An error occurred while sending email.") && Has(refused, "550")) << refused;
  EXPECT_TRUE(Has(InvLog(number), "email sending failed to refused@example.com")) << InvLog(number);
  EXPECT_FALSE(Has(InvLog(number), "was sent to refused@example.com"));
  // The refused send added no message to the two before it.
  EXPECT_EQ(m_smtp.MessageCount(), 2);
}

TEST_F(DocumentEmailTest, HostileRecipientsAViewerAndAMissingDocumentSendAndSaveNothing) {
  const std::string number = Invoice("Acme & Co", "75.25", "2026-03-10");
  // The log is kept as it was before any attempt and compared whole at the end, so a line about a
  // failed send would be noticed as well.
  const std::string log = InvLog(number);
  FromList(number);
  for (const char* recipient : {"a%40example.com%0D%0ABcc%3A+b%40example.com", "a%40example.com%0D%0A%0D%0ABody",
                                "a%40example.com%0Ab%40example.com"})
    EXPECT_TRUE(Has(Submit(user, "/recordemailinfo", std::string("101=") + recipient + "&104=1", "  OK  "),
                    "Email address is not valid."))
        << recipient;
  EXPECT_EQ(Status(Submit(viewer, "/recordemailinfo", "101=a%40example.com&104=1", "  OK  ")), "403");
  // A viewer's session holding a hand-over of its own is refused as well.
  EXPECT_TRUE(Has(Get("/recordemailfromlist?type=1&key=" + number, viewer), "Location: recordemailinfo"));
  EXPECT_EQ(Status(Submit(viewer, "/recordemailinfo", "101=a%40example.com", "  OK  ")), "403");
  // The form's answer without its token.
  EXPECT_NE(Status(Post("/recordemailinfo", "101=a%40example.com&104=1&submit=++OK++", user)), "200");
  // The link accepts a number that does not exist; the invoice is looked for when the form is
  // sent, and its error is shown there.
  FromList("NO-SUCH-1");
  EXPECT_TRUE(Has(Submit(user, "/recordemailinfo", "101=a%40example.com&104=1", "  OK  "), "was not found"));
  EXPECT_EQ(m_smtp.MessageCount(), 0);
  // 104=1 was posted with the forged recipients, without the token and for the missing document,
  // so one that slipped through would have replaced this address.
  EXPECT_EQ(CustomerEmail("Acme & Co"), "billing@example.com");
  EXPECT_EQ(InvLog(number), log);
}

TEST_F(DocumentEmailTest, TheStatementGoesToTheCustomersStoredAddressOnlyFromAUserWhoMayChangeData) {
  Invoice("Acme & Co", "75.25", "2026-03-10");
  const std::string fields = "id=Acme+%26+Co&rbg3=302&1002=2026-03-01&1003=2026-03-31";
  // The same form as for the download, but with the button "Send Email". No address is posted, so
  // the recipient can come only from the customer's record.
  const std::string sent = Submit(user, "/customstatement", fields, "Send Email");
  EXPECT_TRUE(Has(sent, "customerlist") && !Has(sent, "errorTag")) << sent;
  const std::string message = Delivered(1);
  EXPECT_TRUE(Has(message, "to: billing@example.com")) << message;
  EXPECT_TRUE(Has(message, "Statement for Acme & Co")) << message;
  EXPECT_TRUE(Has(message, "attachment: ") && Has(message, "Statement-Acme")) << message;
  EXPECT_TRUE(Has(message, "pdftext: ") && Has(message, "75.25")) << message;

  // A stored address the check refuses, one the server refuses, a viewer: the page's error, nothing sent.
  struct Case {
    const char* stored;
    // Holds the word user or viewer, not a cookie; the loop picks the session by it.
    const char* cookie;
    const char* error;
  } cases[] = {{"", "user", "Email could not be sent to Acme & Co."},
               {"a@example.com\r\nBcc: b@example.com", "user", "Email could not be sent to Acme & Co."},
               {"refused@example.com", "user", "An error occurred while sending email."},
               {"billing@example.com", "viewer", "A viewer cannot send statements."}};
  for (const Case& c : cases) {
    // The address is stored anew for each case, so no case depends on the one before it. The
    // viewer's case has a good address, which leaves the rights as the only reason to refuse.
    SetCustomerEmail("Acme & Co", c.stored);
    const std::string reply = Submit(std::string(c.cookie) == "user" ? user : viewer, "/customstatement", fields,
                                     "Send Email");
    EXPECT_TRUE(Has(reply, c.error)) << c.stored << "\n" << reply;
  }
  // The one message is the statement sent at the start.
  EXPECT_EQ(m_smtp.MessageCount(), 1);
}

}  // namespace
