// Cheques: amounts in words worked by hand, amounts that have no words refused before a page is
// begun, the texts at their settings' positions, two- and three-part sheets with bill and
// reference stubs, an unknown cheque, and the canvas raster against the PDF's.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "business/ledger/printed_numbers.h"
#include "layout/check_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Checks cheque printing from the amount's words up to the finished sheet. One test calls the
// words formatter directly with amounts in the currency's smallest unit; the others run on a
// fixture that stores the same cheques, bills, bill payment and purchase orders before each test.
// A test writes its settings first, then names a cheque by number in a job, draws it, and compares
// the result code, the placed words read back from the PDF, or a raster of it. An amount that is
// refused must leave neither a file nor a page.
TEST(CheckWordsTest, AmountsWorkedByHand) {
  // The total counts smallest units and digits says how many places form the fraction: 12005 with
  // 3 digits is 12 and 5/1000, while 1234 with 0 digits has no fraction. With spell set the
  // fraction is put into words; a null subunit then reads "Cent" and an empty one "cents", so null
  // and empty must stay distinct. The last row is the largest amount that passes at two digits,
  // 999,999,999,999.99.
  struct Case {
    int64_t total;
    int digits;
    const char* currency;
    bool spell;
    const char* subunit;
    const char* words;
  } cases[] = {
      {5, 2, "Dollars", false, nullptr, "Zero and 5/100 Dollars only****"},
      {10005, 2, "Dollars", false, nullptr, "One Hundred and 5/100 Dollars only****"},
      {123456789, 2, "Dollars", false, nullptr,
       "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven and 89/100 Dollars only****"},
      {1200, 2, "Dollars", false, nullptr, "Twelve Dollars only****"},
      {0, 2, "Dollars", false, nullptr, "Zero Dollars only****"},
      {1234, 0, "Yen", false, nullptr, "One Thousand Two Hundred Thirty Four Yen only****"},
      {12005, 3, "Dinars", false, nullptr, "Twelve and 5/1000 Dinars only****"},
      {1205, 2, "Dollars", true, nullptr, "Twelve Dollars and Five Cent only****"},
      {1205, 2, "Pounds", true, "Penny", "Twelve Pounds and Five Penny only****"},
      {1205, 2, "Dollars", true, "", "Twelve Dollars and Five cents only****"},
      {1200, 2, "", false, nullptr, "Twelve  only****"},
      {kLNumberInWordsLimit * 100 - 1, 2, "Dollars", false, nullptr,
       "Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine "
       "Hundred Ninety Nine and 99/100 Dollars only****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    LLongString words;
    EXPECT_EQ(LCheckResult::kDrawn, FormatCheckAmountInWords(c.total, c.digits, c.currency, c.spell, c.subunit, words));
    EXPECT_STREQ(c.words, words.c_str());
  }
  // INT64_MIN has no positive counterpart in 64 bits, so the sign has to be tested before any
  // negation. At two digits kLNumberInWordsLimit * 100 is one cent above the last amount the table
  // before accepts.
  struct Refusal {
    int64_t total;
    LCheckResult result;
  } refused[] = {{-1, LCheckResult::kNegative},
                 {INT64_MIN, LCheckResult::kNegative},
                 {kLNumberInWordsLimit * 100, LCheckResult::kTooLarge},
                 {INT64_MAX, LCheckResult::kTooLarge}};
  for (const Refusal& r : refused) {
    SCOPED_TRACE(r.total);
    LLongString words;
    EXPECT_EQ(r.result, FormatCheckAmountInWords(r.total, 2, "Dollars", false, nullptr, words));
    // A refusal hands back no partial words, yet its result still has a text to show.
    EXPECT_TRUE(words.IsEmpty());
    EXPECT_STRNE("", DescribeCheckResult(r.result));
  }
}

class CheckPageTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    // Fills m_billPayments, which SetRecord needs for BP1 below. A fatal failure here ends SetUp,
    // and gtest then skips the test body.
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_billPayments, "BillPayments"));
    // Letter paper: a third of the sheet is 264 points, half of it 396.
    SetMisc("Options", {{"PaperSize", "1"}});
    // The key is S1 and cheque 1001 writes the payee in lower case, so the address is found only
    // by comparing Name without regard to case.
    SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", "Timber Mills Ltd"}, {"Address", "Sawmill Lane"},
                                                      {"City", "York"}, {"AdditionalInfo", "Account 77"}});
    // The total equals PO-1 plus PO-2, 4000 + 6005 = 10005 cents. BillPaymentRef leads to BP1,
    // from there to the bills and on to those orders.
    Cheque("1001", "J-55", 10005, {{"Customer", "timber mills ltd"}, {"Notes", "Spring order"},
                                   {"BillPaymentRef", "BP1"}});
    // Without a BillPaymentRef the stub falls back on the reference number. No supplier has this
    // name, so the only address is the cheque's own.
    Cheque("1002", "J-56", 2500, {{"Customer", "Walk-in Joe"}, {"Address", "1 Quay"}, {"ReferenceNumber", "REF-8"}});
    Cheque("1003", "J-57", -100, {{"Customer", "Walk-in Joe"}});
    // One comma is followed by a space and the other is not, so the numbers must be trimmed before
    // they match a record. B-404 has no record.
    SetRecord(m_billPayments, "BP1", {{"Supplier", "Timber Mills Ltd"}, {"BillNumber", "B-1, B-2,B-404"}});
    SetRecord(m_profile.m_bills->Folder(), "B-1", {{"LinkedPONumbers", "PO-1,PO-2"}, {"ReferenceText", "unused"}});
    SetRecord(m_profile.m_bills->Folder(), "B-2", {{"ReferenceText", "Ref 9"}, {"AmountPaid", "300"}});
    SetRecord(m_profile.m_pOrders->Folder(), "PO-1", {{"Total", "4000"}});
    SetRecord(m_profile.m_pOrders->Folder(), "PO-2", {{"Total", "6005"}});
  }
  // Key and number play different parts: a job finds the cheque by CheckNumber, but the sheet
  // prints the key, so J-55 shows as 1001.
  void Cheque(const char* key, const char* number, int64_t total, const LTestFields& more) {
    LTestFields fields = {{"CheckNumber", number}, {"Date", "2026-03-09"}, {"Total", std::to_string(total)}};
    fields.insert(fields.end(), more.begin(), more.end());
    SetRecord(m_profile.m_checks->Folder(), key, fields);
  }
  LCheckJob Job(const char* number) {
    LCheckJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // Writes the cheque to a PDF and returns its placed words. Where another result than kDrawn is
  // expected, it checks that no file is left and returns an empty list. The checks are EXPECT
  // because gtest's ASSERT macros do not compile in a function that returns a value.
  std::vector<LTestWord> Words(const char* number, LCheckResult expected = LCheckResult::kDrawn) {
    const std::string path = PathOf(std::string("check-") + number + ".pdf");
    EXPECT_EQ(expected, WriteCheckPdfFile(Job(number), path.c_str()));
    if (expected != LCheckResult::kDrawn) {
      EXPECT_FALSE(LTestExists(path));
      return {};
    }
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    EXPECT_EQ(1, LTestPdfPages(path));
    LTestKeepFile(path, std::string("check-") + number + ".pdf");
    return LTestPdfWords(path);
  }
  // The nth word of that text (points: 72 dpi), or null.
  static const LTestWord* Word(const std::vector<LTestWord>& words, const std::string& text, int nth = 0) {
    for (const LTestWord& w : words) {
      // The count goes down only on a matching word, since && stops early: with nth 1 the first
      // match is passed over and the second returned. The pointer leads into the caller's vector,
      // which must outlive it.
      if (w.text == text && nth-- == 0) return &w;
    }
    return nullptr;
  }
  static int Count(const std::vector<LTestWord>& words, const std::string& text) {
    int n = 0;
    for (const LTestWord& w : words) n += w.text == text;
    return n;
  }
  LShortString m_billPayments;
};

// The job asks for "j-55" while the record holds "J-55", so the lookup must ignore case.
// CompanyInfoEnabled puts the company name on the cheque itself, and the payee is printed as the
// cheque spells it, not as the supplier's record does.
TEST_F(CheckPageTest, TheChequeStandsAtItsPositions) {
  SetMisc("Check", {{"CompanyInfoEnabled", "1"}});
  const std::vector<LTestWord> words = Words("j-55");
  struct Place {
    const char* word;
    double left, top;  // inches
  } places[] = {{"1001", 6.5, 0.5}, {"03/09/2026", 6.5, 0.8}, {"One", 1.6, 1.3}, {"***$100.05", 6.5, 1.4},
                {"Spring", 1.3, 2.0}, {"Harbour", 1.6, 0.5}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.word);
    const LTestWord* w = Word(words, p.word);
    ASSERT_NE(nullptr, w);
    // Inches become points here: 6.5 inches is 468.
    EXPECT_NEAR(p.left * 72, w->xMin, 2);
    EXPECT_NEAR(p.top * 72, w->yMin, 4);
  }
  // The payee twice (at its place and atop the address), then the supplier's address and extra line.
  EXPECT_EQ(2, Count(words, "timber"));
  for (const char* word : {"Sawmill", "York", "77", "5/100", "only****"}) EXPECT_NE(nullptr, Word(words, word)) << word;
  // Without vouchers no stub is drawn.
  EXPECT_EQ(nullptr, Word(words, "PO-1"));
}

// Position 0 is the top part, 1 the middle and 2 the bottom, and the stubs take the parts left
// over. The expected tops add 36 points, half an inch, to the top of each part: the last third of
// the sheet starts at 528, so its text stands at 564.
TEST_F(CheckPageTest, StubsOfTwoAndThreePartSheets) {
  struct Case {
    const char* threePart;
    const char* position;
    double chequeTop;  // points: where the cheque number stands
    std::vector<double> stubTops;
  } cases[] = {
      {"1", "0", 36, {264 + 36, 528 + 36}},
      {"1", "1", 264 + 36, {36, 528 + 36}},
      {"1", "2", 528 + 36, {36, 264 + 36}},
      {"0", "1", 36, {396 + 36}},  // a two-part sheet has no middle
      {"0", "2", 396 + 36, {36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.threePart) + "/" + c.position);
    SetMisc("Check", {{"VoucherPrintingEnabled", "1"}, {"ThreePartCheck", c.threePart}, {"CheckPosition", c.position}});
    const std::vector<LTestWord> words = Words("J-55");
    const LTestWord* number = Word(words, "1001");
    ASSERT_NE(nullptr, number);
    EXPECT_NEAR(c.chequeTop, number->yMin, 4);
    // Each stub lists PO-1 once and the cheque never does, so this count is the number of stubs.
    ASSERT_EQ(static_cast<int>(c.stubTops.size()), Count(words, "PO-1"));
    for (size_t i = 0; i < c.stubTops.size(); ++i) {
      // The stub's company name at one inch, at the stub's top.
      const LTestWord* company = Word(words, "Harbour", static_cast<int>(i));
      ASSERT_NE(nullptr, company);
      EXPECT_NEAR(72, company->xMin, 2);
      EXPECT_NEAR(c.stubTops[i], company->yMin, 4);
    }
  }
  // The bills stub lists the linked orders' totals, not the bill's reference; a bill with a
  // reference only shows it with its amount paid; an unknown bill adds nothing.
  const std::vector<LTestWord> words = Words("J-55");
  // The settings are still those of the last case. The cheque prints its amount as "***$100.05",
  // so the bare "$100.05" can only come from the stub; it is the cheque's total, as the rows with
  // B-2's $3.00 would add up to $103.05.
  for (const char* word : {"PO-1", "$40.00", "PO-2", "$60.05", "Ref", "$3.00", "$100.05"}) {
    EXPECT_NE(nullptr, Word(words, word)) << word;
  }
  EXPECT_EQ(nullptr, Word(words, "unused"));
  EXPECT_EQ(nullptr, Word(words, "B-404"));
}

TEST_F(CheckPageTest, ReferenceStubsAndSettingsSwitches) {
  SetMisc("Check", {{"VoucherPrintingEnabled", "1"}, {"ThreePartCheck", "0"}, {"CurrencySymbolEnabled", "0"},
                    {"AddressEnabled", "0"}, {"NotesEnabled", "0"}, {"CurrencyNameEnabled", "0"}});
  const std::vector<LTestWord> words = Words("J-56");
  // Words are compared whole, so "***25.00" is the cheque's amount and "25.00" the stub's, both
  // without the symbol.
  for (const char* word : {"REF-8", "***25.00", "25.00", "Twenty", "only****"}) {
    EXPECT_NE(nullptr, Word(words, word)) << word;
  }
  EXPECT_EQ(nullptr, Word(words, "Dollars"));
  EXPECT_EQ(nullptr, Word(words, "Quay"));
  // The payee at its place and on the stub only: the address block is off.
  EXPECT_EQ(2, Count(words, "Walk-in"));
}

TEST_F(CheckPageTest, AmountsWithoutWordsAndUnknownChequesPrintNothing) {
  Cheque("1004", "J-58", kLNumberInWordsLimit * 100, {});
  Words("J-57", LCheckResult::kNegative);
  Words("J-58", LCheckResult::kTooLarge);
  // The file writer leaves nothing behind for an unknown cheque, although the draw call below
  // still produces a page for one.
  Words("NOPE", LCheckResult::kNotFound);
  // The page of an unknown cheque is still drawn, from an empty record; a refused one is never begun.
  LBitmapPageDevice canvas(612, 792, 72.0);
  EXPECT_EQ(LCheckResult::kNotFound, DrawCheckPage(&canvas, Job("NOPE")));
  EXPECT_EQ(1, canvas.PageCount());
  // The canvas keeps its pages between calls, so a count that stays at 1 shows that the refusal
  // came before a page was opened.
  EXPECT_EQ(LCheckResult::kNegative, DrawCheckPage(&canvas, Job("J-57")));
  EXPECT_EQ(1, canvas.PageCount());
}

TEST_F(CheckPageTest, CanvasMatchesThePdfRaster) {
  SetMisc("Check", {{"VoucherPrintingEnabled", "1"}, {"CompanyInfoEnabled", "1"}});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string pdf = PathOf("check-" + std::to_string(scale) + ".pdf");
    {
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_EQ(LCheckResult::kDrawn, DrawCheckPages(&device, Job("J-55")));
      // The file must be complete before it is rasterised below.
      ASSERT_TRUE(device.Close());
    }
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    ASSERT_EQ(LCheckResult::kDrawn, DrawCheckPage(&canvas, Job("J-55")));
    ASSERT_EQ(1, canvas.PageCount());
    double ink = 0;
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.08);
    // Two blank pages would also agree, so some ink is required.
    EXPECT_GT(ink, 0.005);
  }
}

}  // namespace
