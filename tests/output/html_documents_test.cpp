// HTML invoices and receipts of records on disk: their blocks and plain-text twins, the
// watermarks, hostile text in every field read back by python3's html.parser and by Chromium
// (through playwright-core), the web logo copy, and documents that are not there.
#include "output/html_documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/layout/layout_fixture.h"

namespace {

// What python3's html.parser reads in a page.
struct ParsedPage {
  // Repeated tags stay as separate entries, so Count can tell one occurrence from several.
  std::vector<std::string> tags;
  std::vector<std::string> events;
  // Holds one output line; a later TEXT line would replace an earlier one, and the same goes for
  // unclosed.
  std::string text;
  std::string unclosed;
};

// Runs the script on a saved page and sorts its output lines by their prefix. A failed run is
// recorded but does not stop the caller, which then gets whatever was printed, possibly an empty
// page. Zero counts taken from such a page mean nothing, and the recorded failure is what tells.
ParsedPage Parse(const std::string& path) {
  std::string out;
  EXPECT_EQ(0, LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/html_tags.py", path}, &out))
      << out;
  ParsedPage page;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    // A last line without a newline still counts: end becomes the size, at then moves one past it,
    // and the loop stops.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    // With start position 0, rfind can match just at the beginning of the line, so this is a
    // prefix test. The number given to substr is the length of the prefix with its space: "TAG p"
    // leaves "p".
    if (line.rfind("TAG ", 0) == 0) page.tags.push_back(line.substr(4));
    if (line.rfind("EVENT ", 0) == 0) page.events.push_back(line.substr(6));
    if (line.rfind("TEXT ", 0) == 0) page.text = line.substr(5);
    if (line.rfind("UNCLOSED ", 0) == 0) page.unclosed = line.substr(9);
    at = end + 1;
  }
  return page;
}

size_t Count(const std::vector<std::string>& tags, const std::string& tag) {
  size_t n = 0;
  // The comparison binds tighter than the addition, so each exact match adds 1. The match is
  // case-sensitive.
  for (const std::string& t : tags) n += t == tag;
  return n;
}

// Asserts that each text occurs in order.
void ExpectInOrder(const std::string& haystack, const std::vector<std::string>& texts) {
  // Marks the end of the previous match. The search resumes there, so a text listed twice has to
  // occur twice, and other text may stand between two matches.
  size_t at = 0;
  for (const std::string& t : texts) {
    size_t found = haystack.find(t, at);
    // A fatal assertion returns from this helper but not from the test that called it, so the
    // checks after the call still run.
    ASSERT_NE(std::string::npos, found) << "\"" << t << "\" after " << at << " in\n" << haystack;
    at = found + t.size();
  }
}

// Builds documents from records in a business on disk. The tests write settings and records first,
// then call Build, which returns the HTML and leaves the plain text in m_text.
class HtmlDocumentsTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    // The base SetUp has to come first, because it prepares the data store used here. If the table
    // does not open, the fatal failure keeps the test body from running.
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    // A red value of 200 is C8 in hexadecimal, which is why the first test looks for color:#C80000
    // ahead of the company name.
    SetMisc("InvoiceStyle", {{"Colors", "2"}, {"Color1Red", "200"}, {"Color2Blue", "160"}, {"CompanyNameColor", "1"},
                             {"OtherTextColor", "2"}});
  }
  // Takes the record number as the tests wrote it and does not fail by itself when the document is
  // missing. Pass found to learn that; otherwise it shows through the content checks alone.
  std::string Build(bool receipt, const char* number, const char* closing = "", bool forWeb = false,
                    bool* found = nullptr) {
    LLongString html, text;
    bool was = BuildDocumentHtml(receipt ? LDocumentOutputKind::kReceipt : LDocumentOutputKind::kInvoice, m_profile,
                                 number, closing, html, text, forWeb);
    if (found) *found = was;
    // Copied out because the local string ends with this call. The next Build replaces it, so
    // check m_text before building again.
    m_text = text.c_str();
    return html.c_str();
  }
  // Returns the full path, ready for Parse or for the browser script. Use a different name for
  // each page that has to stay on disk.
  std::string Save(const std::string& html, const std::string& name) {
    const std::string path = PathOf(name);
    LTestWriteFile(path, html);
    return path;
  }
  LShortString m_payments;
  std::string m_text;
};

TEST_F(HtmlDocumentsTest, AnInvoiceShowsItsBlocksAndItsPlainTextTwin) {
  // InvoiceCommentsReplaceText is what lets %CUSTOMER% in the notes become Ann Baker; the
  // remittance block expected at the end of the page comes from RemittanceSlip.
  SetMisc("Invoice", {{"RemittanceSlip", "1"}, {"InvoiceCommentsReplaceText", "1"}});
  // Amounts are in cents. Two boards at 2500 make 5000, shipping of 1000 and tax of 500 bring the
  // total to 6500, and the 2000 paid leaves the balance of $45.00 expected below.
  WriteInvoice("1001",
               {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"}, {"Date", "2026-03-02"},
                {"PaymentTerms", "0"}, {"SalesPerson", "Jo"}, {"ShippingAddress", "Dock 4"}, {"ShippingCosts", "1000"},
                {"TaxAmountCount", "1"}, {"TaxAmount1", "500"}, {"TaxAmountName1", "VAT"}, {"Total", "6500"},
                {"AmountPaid", "2000"}, {"Notes", "Thanks, %CUSTOMER%."}, {"CustomFieldsBottomCount", "1"},
                {"CustomFieldsBottomName1", "Ref"}, {"CustomFieldsBottomValue1", "R-9"}},
               {{"Oak board\r\nplaned", 2, 2500, "OAK-2"}});
  // The line break in the closing text survives as markup in the HTML. The plain text gets a lone
  // carriage return for it, unlike the address lines, which end in a carriage return and a line
  // feed.
  const std::string html = Build(false, "1001", "Pay soon<br>please");
  // The totals labels stand together ahead of their amounts, so they are listed as two runs.
  // "Total" appears first as a column title and again as a label, and the search needs both in
  // that order.
  ExpectInOrder(html, {"<html><body style=\"font-family: Helvetica; font-size: 12px;\">\r\n", "color:#C80000",
                       "Harbour Lane Supplies", "VAT GB 123 4567 89", "12 Harbour Lane<br>Portsmouth PO1 2AB",
                       ">Invoice<", "Date:", "Invoice No.:", "Salesperson:", "03/02/2026", "1001", "Jo",
                       "Bill To:", "Ann Baker", "3 Mill Road<br>Leeds", "Ship To:", "Dock 4", "Qty", "Item",
                       "Description", "Unit Price", "Total", "OAK-2", "Oak board<br>planed", "$25.00", "$50.00",
                       "Subtotal", "Shipping", "VAT", "Total", "Paid", "Balance Due", "$50.00", "$10.00", "$5.00",
                       "$65.00", "$45.00", "Thanks, Ann Baker.", "<b>Pay soon<br>please</b>", "Ref", "R-9",
                       "REMITTANCE", "Amount Enclosed:", "$45.00", "</body></html>"});
  // The search is case-sensitive, so the "Paid" label in the totals does not trip it. The invoice
  // is partly paid and must not carry the paid watermark.
  EXPECT_EQ(std::string::npos, html.find("PAID"));
  EXPECT_EQ(std::string::npos, html.find("<img"));
  // One unbroken string, so no extra line may slip in between. The item line puts its amounts
  // first and its description below, and money texts keep the trailing space they have in table
  // cells.
  ExpectInOrder(m_text, {"Harbour Lane Supplies\r\nVAT GB 123 4567 89\r\n12 Harbour Lane\r\nPortsmouth PO1 2AB\r\n"
                         "Tel. 023 9200 0000\r\n\r\nInvoice\r\nDate: 03/02/2026\r\nInvoice No.: 1001\r\n"
                         "Salesperson: Jo\r\n\r\nBill To:\r\nAnn Baker\r\n3 Mill Road\r\nLeeds\r\n\r\n"
                         "2\tOAK-2\t$25.00 \t$50.00 \r\nOak board\r\nplaned\r\n\r\n"
                         "Subtotal: $50.00\r\nShipping: $10.00\r\nVAT: $5.00\r\nTotal: $65.00\r\nPaid: $20.00\r\n"
                         "Balance Due: $45.00\r\n\r\nPay soon\rplease"});
  EXPECT_EQ(std::string::npos, m_text.find("<br>"));
  const ParsedPage page = Parse(Save(html, "invoice.html"));
  EXPECT_EQ("", page.unclosed);
  EXPECT_EQ(0u, Count(page.tags, "script"));
}

TEST_F(HtmlDocumentsTest, OneWatermarkAtMost) {
  struct Case {
    const char* what;
    LTestFields invoice;
    LTestFields settings;
    const char* watermark;  // null: none
  };
  // A 2020 date with 30 due days is in the past whenever the test runs, so being overdue does not
  // depend on the clock.
  const LTestFields old = {{"Date", "2020-01-01"}, {"PaymentTerms", "2"}, {"DueDays", "30"}, {"Total", "100"}};
  // Puts the extra fields after the common ones. The printed copy case names PaymentTerms a second
  // time and counts on the later value being the one stored.
  auto with = [&](LTestFields more) {
    LTestFields all = old;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Case> cases = {
      {"paid in full", with({{"AmountPaid", "100"}}), {}, "PAID"},
      {"paid, watermark off", with({{"AmountPaid", "100"}}), {{"PaidWatermark", "0"}}, nullptr},
      {"overdue beats a copy", with({{"AmountPaid", "0"}, {"InvoiceWasPrinted", "1"}}), {{"CopyWatermark", "1"}},
       "OVERDUE"},
      {"a printed copy when not overdue", with({{"AmountPaid", "0"}, {"InvoiceWasPrinted", "1"}, {"PaymentTerms", "1"}}),
       {{"CopyWatermark", "1"}}, "COPY"},
      {"overdue off", with({{"AmountPaid", "0"}}), {{"OverdueWatermark", "0"}}, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new number for each case, W1 to W5, keeps fields stored by one case out of the next.
    const std::string number = "W" + std::to_string(++n);
    WriteInvoice(number.c_str(), c.invoice, {{"Peg", 1, 100}});
    // Settings outlive a case, so the three switches go back to a known state before the case
    // changes its own. The copy case with an overdue invoice needs OverdueWatermark to stay on
    // while it sets CopyWatermark.
    SetMisc("Invoice", {{"PaidWatermark", "1"}, {"OverdueWatermark", "1"}, {"CopyWatermark", "0"}});
    if (!c.settings.empty()) SetMisc("Invoice", c.settings);
    const std::string html = Build(false, number.c_str());
    int marks = 0;
    // Including the closing paragraph tag keeps the words from matching elsewhere in the page.
    // Adding up the three kinds catches a second watermark beside the expected one.
    for (const char* w : {"PAID</p>", "OVERDUE</p>", "COPY</p>"}) marks += html.find(w) != std::string::npos;
    EXPECT_EQ(c.watermark ? 1 : 0, marks) << c.what;
    if (c.watermark) {
      EXPECT_NE(std::string::npos, html.find(std::string(c.watermark) + "</p>")) << c.what;
    }
    // A paid invoice ends its totals with the paid label and the amount paid.
    if (c.watermark && std::string(c.watermark) == "PAID") {
      EXPECT_NE(std::string::npos, m_text.find("Paid: $1.00")) << m_text;
    }
  }
}

// Text a hostile user typed into every field.
const char* const kHostile[] = {
    "<script>window.__pwned=true</script>",
    "<img src=x onerror=\"window.__pwned=true\">",
    "\"'></td></tr></table><b>bold</b>",
    "&amp; &lt;raw&gt;",
};

// Adds records whose texts are full of markup: invoice H-1 for the invoice page, and payment P-1
// with its customer and invoice H-2 for the receipt page.
class HostileHtmlTest : public HtmlDocumentsTest {
 protected:
  void SetUp() override {
    HtmlDocumentsTest::SetUp();
    WriteHostile();
  }
  // Kept apart from SetUp because the browser test overwrites the same settings with ordinary ones
  // and then calls this again to bring the typed markup back.
  void WriteHostile() {
    const std::string all = std::string(kHostile[0]) + " " + kHostile[1] + " " + kHostile[2] + " " + kHostile[3];
    m_all = all;
    SetMisc("Company", {{"Name", all}, {"Number", all}, {"Address", all}, {"Contact", all}});
    SetMisc("Invoice", {{"Title", all}, {"BillingAddressTitle", all}, {"TotalTitle", all}, {"RemittanceSlip", "1"},
                        {"DescriptionColumnTitle", all}});
    SetMisc("Receipt", {{"Title", all}});
    WriteInvoice("H-1",
                 {{"Customer", all}, {"Address", all}, {"ShippingAddress", all}, {"SalesPerson", all}, {"Notes", all},
                  {"ShipBy", all}, {"CustomerPO", all}, {"OrderNumber", all}, {"TaxAmountCount", "1"},
                  {"TaxAmount1", "5"}, {"TaxAmountName1", all}, {"Total", "105"}, {"CustomFieldsTopCount", "1"},
                  {"CustomFieldsTopName1", all}, {"CustomFieldsTopValue1", all}, {"CustomFieldsBottomCount", "1"},
                  {"CustomFieldsBottomName1", all}, {"CustomFieldsBottomValue1", all}},
                 {{all, 1, 100, all}});
    // The customer's name stays plain because it links the payment to this record, which supplies
    // the receipt's address. The markup goes into the address.
    SetRecord(m_profile.m_customers->Folder(), "Ann", {{"Address", all}});
    // The item of 95 and the tax of 5 make the 100 that payment P-1 pays, so the receipt has an
    // invoice description and a tax name to show.
    WriteInvoice("H-2", {{"Customer", "Ann"}, {"Total", "100"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "5"},
                         {"TaxAmountName1", all}},
                 {{all, 1, 95, "P"}});
    SetRecord(m_payments, "P-1", {{"Customer", "Ann"}, {"Amount", "100"}, {"PaymentMethod", all},
                                  {"InvoiceNumber", "H-2"}, {"InvoiceAmounts", "100"}});
  }
  std::string m_all;
};

TEST_F(HostileHtmlTest, RecordTextNeverBecomesMarkup) {
  for (bool receipt : {false, true}) {
    SCOPED_TRACE(receipt ? "receipt" : "invoice");
    const std::string html = Build(receipt, receipt ? "P-1" : "H-1", m_all.c_str());
    // This covers the typed entities too. Their ampersands must be escaped, so a typed &amp;
    // cannot stand unchanged in the source, or the reader would see a bare ampersand.
    for (const char* raw : kHostile) EXPECT_EQ(std::string::npos, html.find(raw)) << raw;
    EXPECT_EQ(std::string::npos, html.find("<script"));
    // Holds because these pages are not built for the web; a web page with a logo has an image tag
    // of its own.
    EXPECT_EQ(std::string::npos, html.find("<img"));
    // Shows that the text is present in escaped form. The absence checks alone would also pass if
    // the builder dropped the field.
    EXPECT_NE(std::string::npos, html.find("&lt;script&gt;window.__pwned=true&lt;/script&gt;"));
    const ParsedPage page = Parse(Save(html, receipt ? "hostile-receipt.html" : "hostile-invoice.html"));
    EXPECT_EQ(0u, Count(page.tags, "script"));
    EXPECT_EQ(0u, Count(page.tags, "img"));
    EXPECT_TRUE(page.events.empty());
    // The third text would close the cell, row and table around it if it went out raw, so the
    // balance of the tags is checked as well.
    EXPECT_EQ("", page.unclosed);
    // The reader sees every text as typed, also the entities typed as text.
    for (const char* raw : kHostile) EXPECT_NE(std::string::npos, page.text.find(raw)) << raw;
    // The plain text holds the texts as typed and no markup of ours.
    for (const char* raw : kHostile) EXPECT_NE(std::string::npos, m_text.find(raw)) << raw;
    // None of the typed texts contains a line break tag, so one found here could come just from
    // the builder.
    EXPECT_EQ(std::string::npos, m_text.find("<br>"));
  }
}

TEST_F(HostileHtmlTest, ChromiumShowsTheTextsAsTypedAndRunsNothing) {
  const char* shots = getenv("QM_SCREENSHOT_DIR");
  const std::string dir = shots && *shots ? shots : std::string(QM_HELPER_DIR) + "/../screenshots";
  // The result is ignored, since the folder may already be there. Only the last level is made, so
  // its parent has to exist.
  mkdir(dir.c_str(), 0700);
  // An ordinary invoice first, under ordinary settings.
  SetMisc("Company", {{"Name", "Harbour Lane Supplies"}, {"Number", "VAT GB 123 4567 89"},
                      {"Address", "12 Harbour Lane\r\nPortsmouth PO1 2AB"}, {"Contact", "Tel. 023 9200 0000"}});
  // SetUp has already filled these titles with markup, so each one has to be set back before the
  // ordinary invoice is built.
  SetMisc("Invoice", {{"Title", "Invoice"}, {"BillingAddressTitle", "Bill To:"}, {"TotalTitle", "Total"},
                      {"DescriptionColumnTitle", "Description"}});
  WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"}, {"Date", "2026-03-02"},
                        {"PaymentTerms", "0"}, {"ShippingCosts", "500"}, {"Total", "5500"}, {"TaxAmountCount", "1"},
                        {"TaxAmount1", "0"}, {"Notes", "Thank you for your order."}},
               {{"Oak board", 2, 2500, "OAK-2"}});
  // After the script come the text to look for and then pairs of a page and its screenshot file,
  // so add must push exactly two arguments in that order.
  std::vector<std::string> args = {"node", std::string(QM_SOURCE_DIR) + "/tests/browser/html_documents.mjs", m_all};
  // Builds and saves at once, so a page shows the settings in force at the time of the call. The
  // ordinary invoice therefore has to be added before WriteHostile.
  auto add = [&](bool receipt, const char* number, const char* closing, const std::string& name) {
    args.push_back(Save(Build(receipt, number, closing), name + ".html"));
    args.push_back(dir + "/" + name + ".png");
  };
  add(false, "1001", "Please pay within 30 days.", "html-invoice");
  WriteHostile();
  add(false, "H-1", m_all.c_str(), "html-invoice-hostile");
  add(true, "P-1", m_all.c_str(), "html-receipt-hostile");
  std::string out;
  EXPECT_EQ(0, LTestRun(args, &out)) << out;
  // The output is searched in addition to the exit code, so a reported failure counts even if the
  // script ends with 0.
  EXPECT_EQ(std::string::npos, out.find("FAIL")) << out;
}

TEST_F(HtmlDocumentsTest, AReceiptListsEveryInvoicePaidAndSumsTheirTaxesByName) {
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}, {"City", "Leeds"}});
  WriteInvoice("1051", {{"Customer", "Ann Baker"}, {"Total", "5500"}, {"TaxAmountCount", "2"}, {"TaxAmount1", "500"},
                        {"TaxAmountName1", "VAT"}, {"TaxAmount2", "0"}, {"TaxAmountName2", "Zero"}},
               {{"Oak board", 2, 2500, "OAK-2"}});
  WriteInvoice("1052", {{"Customer", "Ann Baker"}, {"Total", "1100"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "100"},
                        {"TaxAmountName1", "VAT"}},
               {{"Pegs", 40, 25, "PEG"}});
  // Invoice numbers and amounts are matched by position: 1051 with 5500, 9999 with 1 and 1052 with
  // 1100. No invoice 9999 is on file, and the receipt has to leave it out without disturbing its
  // neighbours.
  SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "6600"}, {"Date", "2026-03-09"},
                               {"PaymentMethod", "Cheque"}, {"InvoiceNumber", "1051,9999,1052"},
                               {"InvoiceAmounts", "5500,1,1100"}});
  const std::string html = Build(true, "R7");
  // The two VAT amounts, 500 and 100, add up to $6.00. The invoice totals of 5500 and 1100 make
  // $66.00, which leaves $60.00 as the subtotal.
  ExpectInOrder(html, {">Receipt<", "Date:", "Receipt No.:", "Payment Method:", "Payment Amount:", "03/09/2026",
                       "R7", "Cheque", "$66.00", "Ann Baker", "3 Mill Road<br>Leeds", "Invoice Number: 1051<br>Oak board",
                       "Invoice Number: 1052<br>Pegs", "Subtotal", "VAT", "Total", "Paid Today", "$60.00", "$6.00",
                       "$66.00", "$66.00"});
  EXPECT_EQ(std::string::npos, html.find("9999"));
  // VAT stands directly between Subtotal and Total, so the tax named Zero, with an amount of 0,
  // must not get a line.
  ExpectInOrder(m_text, {"Receipt\r\nDate: 03/09/2026\r\nReceipt No.: R7\r\nPayment Method: Cheque\r\n"
                         "Payment Amount: $66.00\r\n\r\nAnn Baker\r\n3 Mill Road\r\nLeeds\r\n\r\n",
                         "Subtotal: $60.00\r\nVAT: $6.00\r\nTotal: $66.00\r\nPaid Today: $66.00\r\n\r\n"});
}

TEST_F(HtmlDocumentsTest, DocumentsThatAreNotThereGiveTheOpeningLineOnly) {
  // Starts as true so that the first false is known to come from Build.
  bool found = true;
  const std::string opening = "<html><body style=\"font-family: Helvetica; font-size: 12px;\">\r\n";
  EXPECT_EQ(opening, Build(false, "404", "", false, &found));
  EXPECT_FALSE(found);
  EXPECT_EQ("", m_text);
  EXPECT_EQ(opening, Build(true, "404", "", false, &found));
  EXPECT_FALSE(found);
  // Read as a path from the payments folder, this number would lead to the company settings. It
  // must count as a payment that does not exist.
  EXPECT_EQ(opening, Build(true, "../Misc/Company", "", false, &found));
  EXPECT_FALSE(found);
}

TEST_F(HtmlDocumentsTest, TheWebLogoIsCopiedUnderItsBusinessesOwnName) {
  // The upper-case extension is deliberate: the name of the copy is expected to end in lower-case
  // .png.
  const std::string logo = PathOf("Logo.PNG");
  LTestWriteFile(logo, "picture bytes");
  SetMisc("Company", {{"LogoJpeg", logo}});
  WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Total", "100"}}, {{"Peg", 1, 100}});
  // The same invoice without the web flag has no image, even though a logo is set.
  EXPECT_EQ(std::string::npos, Build(false, "1001", "", false).find("<img"));
  const std::string html = Build(false, "1001", "", true);
  LShortString name;
  // Asked again for the same business and logo path, the function has to give the name the page
  // was built with; the checks below depend on that.
  LWebLogoName(m_profile, logo.c_str(), name);
  EXPECT_EQ(0u, std::string(name.c_str()).find("invoicelogo-"));
  EXPECT_EQ(".png", std::string(name.c_str()).substr(name.Length() - 4));
  // The source is a bare file name, so the browser looks for the picture beside the page. The copy
  // is expected in the shared Web folder.
  EXPECT_NE(std::string::npos, html.find("<img height=\"75\" alt=\"\" src=\"" + std::string(name.c_str()) + "\">"));
  EXPECT_NE(std::string::npos, html.find("colspan=\"3\""));
  EXPECT_EQ("picture bytes", LTestReadFile(m_shared + "/Web/" + name.c_str()));
  // Another business names its copy apart; an odd extension is not carried over.
  LProfile other;
  const std::string otherFolder = m_multiBus + "/" + m_name + "-other";
  mkdir(otherFolder.c_str(), 0700);
  ASSERT_TRUE(other.Open(otherFolder.c_str()));
  LShortString otherName;
  // The quote in this extension would end the src attribute if it were carried into the name, so
  // .img takes its place.
  LWebLogoName(other, "/x/logo.svg\"onload=x", otherName);
  EXPECT_NE(std::string(name.c_str()), otherName.c_str());
  EXPECT_EQ(".img", std::string(otherName.c_str()).substr(otherName.Length() - 4));
  // This second business folder was made by the test itself, so the test removes it.
  LTestRemoveTree(otherFolder);
}

}  // namespace
