// Whole invoices drawn into PDF files and onto canvas pages, read back by real PDF readers
// (poppler's pdftotext and pdfinfo, qpdf, mutool) and compared with pdftoppm's raster.

#include "layout/invoice_page.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/layout/layout_fixture.h"
#include "tests/support/image_peers.h"

namespace {

// The tests write settings and invoice records to disk, draw them with DrawPdf, and judge the
// resulting PDF by what outside readers report: its soundness, page count, text and word boxes.
// Nothing is passed from a test to the drawing code except the business, the number and the
// resolution, so every SetMisc and WriteInvoice must come before the DrawPdf that depends on it.
// Both writers keep the fields a record already has, so settings made in one round of a loop last
// into the next unless they are written again.
class InvoicePageTest : public LLayoutTest {};

TEST_F(InvoicePageTest, ASimpleInvoiceReads) {
  WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds LS1 4AA"}, {"Date", "2026-01-05"},
                        {"Total", "12345"}, {"PaymentTerms", "0"}},
               {{"Oak shelf", 2, 4500}, {"Brackets", 4, 836}});
  std::string pdf = DrawPdf("1001");
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_EQ(1, LTestPdfPages(pdf));
  LTestKeepFile(pdf, "invoice-simple.pdf");
}

}  // namespace

namespace {

// The match is case-sensitive and takes any substring, so "PAID" and "Paid" are told apart, but
// "Pine board 3" is also found inside "Pine board 30".
bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Names count from 1 and prices from 1000 minor units: n = 3 gives "Pine board 1" at 1000 up to
// "Pine board 3" at 1002. The differing names let a test ask for the last line and so show that no
// page cut the list short.
std::vector<LLayoutTest::Line> InvoicePageLines(int n) {
  std::vector<LLayoutTest::Line> lines;
  for (int i = 0; i < n; ++i) lines.push_back({"Pine board " + std::to_string(i + 1), 1, 1000 + i});
  return lines;
}

TEST_F(InvoicePageTest, InvoicesWorkedByHand) {
  // 900 numbered words make a single description of 7090 characters, more than one page holds.
  // Finding both word0 and word899 shows that the start and the end survived the split.
  std::string longText;
  for (int i = 0; i < 900; ++i) longText += "word" + std::to_string(i) + " ";
  // Amounts are in minor units, so a Total of 5000 is looked for as $50.00. The dates keep the
  // outcome independent of the day the test runs: 2020-01-01 is long past due, with 01/31/2020
  // expected as its due date, and 2099-01-01 is still to come. Each case needs a number of its
  // own, because WriteInvoice would otherwise add its fields to the earlier case's record.
  const struct {
    const char* what;
    const char* number;
    const char* table;  // null: the recorded invoices
    LTestFields fields;
    LTestFields invoiceSettings;
    std::vector<Line> lines;
    int pages;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  } cases[] = {
      {"paid in full, printed before", "2001", nullptr,
       {{"Total", "5000"}, {"AmountPaid", "5000"}, {"InvoiceWasPrinted", "1"}, {"Date", "2020-01-01"}},
       {{"CopyWatermark", "1"}}, InvoicePageLines(1), 1, {"PAID", "Paid", "$50.00"}, {"COPY", "OVERDUE", "Balance Due", "Page 1"}},
      {"unpaid past its due date", "2002", nullptr, {{"Total", "5000"}, {"Date", "2020-01-01"}}, {}, InvoicePageLines(1), 1,
       {"OVERDUE", "Balance Due", "Due Date:", "01/31/2020"}, {"PAID", "COPY"}},
      {"terms of 1 are never overdue", "2003", nullptr, {{"Total", "5000"}, {"Date", "2020-01-01"}, {"PaymentTerms", "1"}},
       {}, InvoicePageLines(1), 1, {"Invoice No.:"}, {"OVERDUE", "Due Date:"}},
      {"overdue off, copy on, printed", "2004", nullptr,
       {{"Total", "5000"}, {"Date", "2020-01-01"}, {"InvoiceWasPrinted", "1"}},
       {{"OverdueWatermark", "0"}, {"CopyWatermark", "1"}}, InvoicePageLines(1), 1, {"COPY"}, {"OVERDUE"}},
      {"printed by its log only", "2005", nullptr,
       {{"Total", "5000"}, {"Date", "2099-01-01"}, {"InvLog", "2026-01-05 printed\r\n"}}, {{"CopyWatermark", "1"}},
       InvoicePageLines(1), 1, {"COPY"}, {"OVERDUE"}},
      {"a recurring invoice shows neither word", "RCR7", "InvoicesRecurring",
       {{"Total", "5000"}, {"Date", "2020-01-01"}}, {}, InvoicePageLines(1), 1, {"RCR7"}, {"OVERDUE", "PAID"}},
      {"nothing to pay is never overdue", "2006", nullptr, {{"Total", "0"}, {"Date", "2020-01-01"}}, {}, {}, 1,
       {"Total"}, {"OVERDUE", "PAID"}},
      {"a draft", "DFT5", "InvoicesDrafts", {{"Total", "5000"}, {"Date", "2099-01-01"}}, {}, InvoicePageLines(1), 1,
       {"[Draft]"}, {"DFT5"}},
      {"two pages", "1001", nullptr, {{"Total", "99999"}, {"Date", "2099-01-01"}}, {}, InvoicePageLines(30), 2,
       {"Invoice #1001, Page 1", "Invoice #1001, Page 2", "Pine board 30", "$999.99"}, {}},
      {"a description split across pages", "2007", nullptr, {{"Total", "777"}, {"Date", "2099-01-01"}}, {},
       {{longText, 1, 777}}, 5, {"word0", "word899", "Invoice #2007, Page 5"}, {}},
      {"ship-to equal to bill-to is left out", "2008", nullptr,
       {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road"}, {"Date", "2099-01-01"}}, {}, InvoicePageLines(1), 1,
       {"Bill To:", "Ann Baker"}, {"Ship To:"}},
      {"a ship-to address of its own", "2009", nullptr,
       {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road"}, {"ShippingAddressRequired", "1"},
        {"ShippingAddress", "Unit 9, Dock Street"}, {"Date", "2099-01-01"}},
       {{"ShippingAddressTitle", "Deliver To:"}}, InvoicePageLines(1), 1, {"Deliver To:", "Dock Street", "Bill To:"}, {}},
      {"hidden labels", "2010", nullptr, {{"Customer", "Ann Baker"}, {"Date", "2099-01-01"}},
       {{"HideBillShipLabels", "1"}, {"Title", "Tax Invoice"}}, InvoicePageLines(1), 1, {"Ann Baker", "Tax Invoice"}, {"Bill To:"}},
      {"custom fields top and bottom", "2011", nullptr,
       {{"Date", "2099-01-01"}, {"CustomFieldsTopCount", "3"}, {"CustomFieldsTopName1", "Job:"},
        {"CustomFieldsTopValue1", "Roof"}, {"CustomFieldsTopName3", "Site:"}, {"CustomFieldsTopValue3", "Quay 4"},
        {"CustomFieldsBottomCount", "2"}, {"CustomFieldsBottomName1", "Bank:"},
        {"CustomFieldsBottomValue1", "12-34-56"}, {"Notes", "Thank you, %CUSTOMER%!"}, {"Customer", "Ann Baker"},
        {"CommonFootNotes", "Registered in England"}},
       {{"InvoiceCommentsReplaceText", "1"}}, InvoicePageLines(1), 1,
       {"Job:", "Roof", "Site:", "Quay 4", "Bank: 12-34-56", "Thank you, Ann Baker!", "Registered in England"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMisc("Invoice", c.invoiceSettings);
    const char* table = c.table;
    // Declared outside the if because table points into its characters until WriteInvoice has
    // returned.
    std::string folder;
    if (table) {
      // The case names only the table; WriteInvoice needs the folder's path. A null table goes
      // through unchanged and selects the folder of recorded invoices.
      folder = m_business + "/" + table;
      table = folder.c_str();
    }
    WriteInvoice(c.number, c.fields, c.lines, table);
    bool found = false;
    // Only the number is handed over, even for the draft and the recurring invoice, so found also
    // checks that the drawing code reaches those tables from the number alone. Each case
    // overwrites case.pdf, which is why copies to keep are taken before the round ends.
    std::string pdf = DrawPdf(c.number, 72, "case.pdf", &found);
    EXPECT_TRUE(found);
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    EXPECT_EQ(c.pages, LTestPdfPages(pdf));
    std::string text = LTestPdfText(pdf);
    for (const char* s : c.shown) EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    for (const char* s : c.hidden) EXPECT_FALSE(Has(text, s)) << s << "\n" << text;
    if (std::string(c.number) == "2007") {
      // The amounts of the split row stand on its first part only.
      EXPECT_EQ(1u, CountOf(text, "$7.77 ")) << text;
      LTestKeepFile(pdf, "invoice-split-description.pdf");
    }
    if (std::string(c.number) == "1001") LTestKeepFile(pdf, "invoice-two-pages.pdf");
    if (std::string(c.number) == "2011") LTestKeepFile(pdf, "invoice-custom-fields.pdf");
    // Puts back every setting that a case above may change, since SetMisc merges into the stored
    // record. Without this, the hidden labels of case 2010 would carry over into 2011. A case that
    // uses a new setting needs it added here too.
    SetMisc("Invoice", {{"CopyWatermark", "0"}, {"OverdueWatermark", "1"}, {"HideBillShipLabels", "0"},
                        {"Title", "Invoice"}, {"ShippingAddressTitle", "Ship To:"}, {"InvoiceCommentsReplaceText", "0"}});
  }
}

TEST_F(InvoicePageTest, AnInvoiceNotFoundIsAnEmptyPage) {
  // Starts as true so that the check below passes only if the drawing reported the invoice as
  // missing.
  bool found = true;
  std::string pdf = DrawPdf("404", 72, "missing.pdf", &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(1, LTestPdfPages(pdf));
  EXPECT_TRUE(Has(LTestPdfText(pdf), "Invoice No.:"));
}

// Every file of the business as it is (look-up caches, dot-files, left out).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Only the file's own name is tested for the dot, so an ordinary file inside a dot-folder is
    // still recorded.
    if (!entry.is_regular_file() || name[0] == '.') continue;
    files[entry.path().string()] = LTestReadFile(entry.path().string());
  }
  return files;
}

// Drawing writes nothing but the repaired logo path: a logo whose folder moved is found under the
// Shared folder's Images, and a style without colours is not saved with the default ones.
TEST_F(InvoicePageTest, DrawingWritesOnlyTheRepairedLogoPath) {
  std::string images = m_shared + "/Images";
  mkdir(images.c_str(), 0700);
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:black", "png:" + images + "/moved-logo.png"}));
  // The folder does not exist, but the file name matches the picture just made under Images, which
  // is what the repair has to go by.
  SetMisc("Company", {{"LogoJpeg", "/no/longer/here/moved-logo.png"}});
  SetMisc("InvoiceStyle", {{"BorderStyle", "2"}});
  WriteInvoice("4040", {{"Customer", "Ann Baker"}, {"Total", "1000"}, {"Date", "2020-01-01"}}, {{"Chair", 1, 1000}});
  // Taken after all the set-up writes, so that any difference found later comes from the drawing.
  std::map<std::string, std::string> before = Snapshot(m_business);
  DrawPdf("4040");
  std::map<std::string, std::string> after = Snapshot(m_business);
  std::string company = m_business + "/Misc/Company.dat";
  // Has to come before the loop and stop the test: after[path] would quietly insert an empty entry
  // for a file that had vanished, and the loop never looks at files that are new.
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [path, bytes] : before) {
    if (path == company) continue;
    EXPECT_EQ(bytes, after[path]) << path << " was written";
  }
  LDataRecord record;
  record.Get(m_misc, "Company");
  LShortString logo;
  record.GetString("LogoJpeg", "", logo);
  EXPECT_EQ(std::string(logo.c_str()), images + "/moved-logo.png");
  // The name was stored by the fixture's SetUp, so finding it again shows that the repair changed
  // the logo path without dropping the record's other fields.
  LShortString name;
  record.GetString("Name", "", name);
  EXPECT_STREQ(name.c_str(), "Harbour Lane Supplies");
  LTestRemoveTree(images);
}

TEST_F(InvoicePageTest, EveryHeadingAndBorderStyleDraws) {
  WriteInvoice("3001", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road"}, {"Total", "1000"},
                        {"Date", "2099-01-01"}, {"Notes", "Deliver after noon"}},
               InvoicePageLines(3));
  for (int s = 1; s <= 10; ++s) {
    SCOPED_TRACE(s);
    // The header and footer borders run from 1 to 8 and then wrap, so rounds 9 and 10 use 1 and 2
    // again. The inline header border is on in odd rounds, and the table header colour is 2 in
    // rounds 3, 6 and 9. Every key is written in every round, so nothing needs resetting in
    // between.
    SetMisc("InvoiceStyle", {{"GlobalHeaderStyle", std::to_string(s)}, {"BorderStyle", std::to_string(s)},
                             {"HeaderBorderStyle", std::to_string(s > 8 ? s - 8 : s)},
                             {"FooterBorderStyle", std::to_string(s > 8 ? s - 8 : s)},
                             {"HeaderBorderStyleInline", s % 2 ? "1" : "0"}, {"Colors", "2"}, {"Color1Red", "30"},
                             {"Color1Green", "90"}, {"Color1Blue", "160"}, {"Color2Red", "200"},
                             {"ItemTableHeaderColor", s % 3 ? "0" : "2"}, {"ShadeAlternateLines", "1"},
                             {"OtherTextColor", "77"}, {"HeaderTextColor", "1"}});
    std::string pdf = DrawPdf("3001", 72, "styled.pdf");
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    std::string text = LTestPdfText(pdf);
    for (const char* word : {"Invoice", "Harbour Lane Supplies", "Ann Baker", "Pine board 3", "Total", "Deliver after noon"}) {
      EXPECT_TRUE(Has(text, word)) << word;
    }
    if (s == 8) LTestKeepFile(pdf, "invoice-style-8.pdf");
  }
}

TEST_F(InvoicePageTest, PlacedCompanyAndAddresses) {
  // The margins are inches: at 72 units per inch, 1.0 is 72, 4.0 is 288 and 6.0 is 432, the
  // figures used in the checks below. At this resolution a unit equals a PDF point, so the word
  // boxes can be compared without conversion.
  SetMisc("Options", {{"CompanyInfoPositioningEnabled", "1"}, {"CompanyInfoMarginLeft", "1.0"},
                      {"CompanyInfoMarginTop", "4.0"}, {"AddressPositioningEnabled", "1"},
                      {"CustomerAddressMarginLeft", "1.0"}, {"CustomerAddressMarginTop", "6.0"}});
  WriteInvoice("3002", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road"}, {"Date", "2099-01-01"}}, InvoicePageLines(1));
  std::string pdf = DrawPdf("3002");
  auto words = LTestPdfWords(pdf);
  // At 72 per inch, with the block's 0.09 inch padding (6 units).
  LTestWord harbour = LTestFindWord(words, "Harbour");
  // The padding is 0.09 x 72 = 6.48, cut to 6, so the word should start at 78, give or take 1.5.
  EXPECT_NEAR(72 + 6, harbour.xMin, 1.5);
  EXPECT_NEAR(288 + 6 + 4, harbour.yMin, 5);  // the glyphs start a little below the line top
  LTestWord ann = LTestFindWord(words, "Ann");
  EXPECT_NEAR(72 + 6, ann.xMin, 1.5);
  EXPECT_GT(ann.yMin, 432);
  // The item table starts below the placed address.
  EXPECT_GT(LTestFindWord(words, "Description").yMin, ann.yMax);
}

TEST_F(InvoicePageTest, TextKeepsItsSizeAtAnyResolution) {
  WriteInvoice("3003", {{"Date", "2099-01-01"}, {"Total", "1000"}}, InvoicePageLines(2));
  // Returns the height of the first word that is exactly "Invoice". The boxes are in PDF points
  // whatever the device's resolution, so the heights from two resolutions compare directly.
  auto height = [&](float dpi) {
    for (const auto& w : LTestPdfWords(DrawPdf("3003", dpi, "dpi.pdf"))) {
      if (w.text == "Invoice") return w.yMax - w.yMin;
    }
    // Written as 0.0 because both returns must have the same type for the lambda's return type to
    // be deduced.
    return 0.0;
  };
  double at72 = height(72);
  double at150 = height(150);
  // Also guards the comparison below: if the word were missing from both files, two heights of 0
  // would agree with each other.
  EXPECT_GT(at72, 20);
  EXPECT_NEAR(at72, at150, at72 * 0.05);
}

}  // namespace
