// The Checks page driven headless: its steppers filled from the stored offsets and saved at OK,
// the voucher radios following "Print voucher" and the middle position leaving with one voucher,
// the fit refusal at its stepper with nothing stored, the wording of the locale and the subunit in
// the cents box, and the sample cheque's preview from its button, which leaves the books as they
// were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "business/context/settings_records.h"
#include "layout/document_composers.h"
#include "options/cheque_settings.h"
#include "options/sample_documents.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/folder_snapshot.h"
#include "ui/controls/controls.h"
#include "ui/controls/up_down.h"
#include "windows/options/options_sheet.h"
#include "windows/preview/document_preview.h"

namespace {

// Control IDs of the page under test. The offset ones name steppers, whose text is reached one
// higher: 10004 is the date's stepper and 10005 its field.
constexpr int kChequeDateTop = 10004, kChequeNotesTop = 10049, kChequeAmountLeft = 10035;
constexpr int kChequeVoucher = 10086, kChequeOne = 10089, kChequeTwo = 10090, kChequeTop = 10093, kChequeMiddle = 10094;

// Tests drive the modal sheet through Sheet() and then read the record afresh through Stored(), so
// they check what was written rather than what the page still holds.
class ChequePageTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    for (const char* name : {"LC_ALL", "LANG"}) {
      const char* value = getenv(name);
      // The value is copied into a string because a later setenv may invalidate the pointer from
      // getenv. An unset variable is remembered as empty and comes back as an empty one.
      m_locale.emplace_back(name, value ? value : "");
    }
    LRegisterDocumentComposers();
  }
  void TearDown() override {
    // The composers are registered globally, so they are taken out before the base fixture closes.
    LSetDocumentComposers(nullptr);
    for (const auto& [name, value] : m_locale) setenv(name.c_str(), value.c_str(), 1);
    LSalesWindowTest::TearDown();
  }
  // Runs the sheet at the cheque page; step works the page, then the sheet ends with OK or Cancel.
  bool Sheet(const std::function<void(LOptionsSheet*, LTablePage*)>& step, bool ok) {
    // The script is set up before ShowOptionsSheet, which runs the sheet modally and returns only
    // once it has closed.
    ScriptModal<LOptionsSheet>(
        [&](LOptionsSheet* sheet) {
          auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsCheques));
          // A failed ASSERT returns from this callback alone: step is skipped, and the test body
          // goes on after Sheet().
          ASSERT_TRUE(page);
          ASSERT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), page);
          step(sheet, page);
        },
        [ok](LOptionsSheet* sheet) {
          if (ok) {
            LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
            LHeadlessDriver::Settle();
          }
          // An accepted OK has already closed the sheet. After a refused OK, or when ok is false,
          // Cancel closes it so that the modal run can end.
          if (sheet->IsOpen()) sheet->SendCommandNow(kLCmdCancel, 0);
        });
    return ShowOptionsSheet(m_profile, nullptr, kOptionsCheques);
  }
  std::string Stored(const char* field) {
    LDataRecord check;
    (void)LReadMiscRecord(m_profile, "Check", check);
    LShortString text;
    // The default stands for a field that is absent, which lets a test assert that nothing was
    // saved.
    check.GetString(field, "<none>", text);
    return text.c_str();
  }
  static void SetStepper(LWindow* page, int id, const char* text) {
    LSetControlText(page, id + 1, text);  // the stepper's field answers to its ID + 1
    LHeadlessDriver::Settle();
  }
  std::vector<std::pair<std::string, std::string>> m_locale;
};

TEST_F(ChequePageTest, OffsetsAreShownInTheirSteppersAndSavedAtOK) {
  // Offsets are stored as text with six decimals and shown without trailing zeros: "1.250000"
  // appears as "1.25", and 4.75 typed below is stored as "4.750000".
  ASSERT_TRUE(LChangeMiscRecord(m_profile, "Check", [](LDataRecord& r) { r.SetString("DateTop", "1.250000"); }));
  EXPECT_TRUE(Sheet(
      [&](LOptionsSheet*, LTablePage* page) {
        EXPECT_EQ(LTestText(page, kChequeDateTop + 1), "1.25");
        EXPECT_EQ(LTestText(page, kChequeAmountLeft + 1), "6.5");
        SetStepper(page, kChequeAmountLeft, "4.75");
        LCheckBoxSetState(page, page->ControlOf("notes"), false);
      },
      true));
  EXPECT_EQ(Stored("AmountLeft"), "4.750000");
  EXPECT_EQ(Stored("NotesEnabled"), "0");
  EXPECT_EQ(Stored("DateTop"), "1.250000");
}

TEST_F(ChequePageTest, VoucherChoicesFollowPrintVoucherAndATopThatDoesNotFitIsRefusedAtItsStepper) {
  // The paper is fixed at Letter, 11 inches high, because the limit tested below is half its
  // height.
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [](LDataRecord& r) { r.SetInt("PaperSize", 1); }));
  ASSERT_TRUE(LChangeMiscRecord(m_profile, "Check", [](LDataRecord& r) {
    r.SetInt("ThreePartCheck", 0);
    r.SetInt("CheckPosition", 1);  // the middle, which one voucher does not have
  }));
  EXPECT_TRUE(Sheet(
      [&](LOptionsSheet* sheet, LTablePage* page) {
        // The stored middle position is already shown as the top when the page opens, before any
        // click.
        EXPECT_TRUE(LRadioButtonGetState(page, kChequeTop));
        EXPECT_FALSE(LIsControlEnabled(page, kChequeOne));
        LCheckBoxSetState(page, kChequeVoucher, true);
        // Setting the state does not stand for a click here; the command is sent as well so that
        // the page updates the radios that depend on the box.
        page->SendCommandNow(kChequeVoucher, 0);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(LIsControlEnabled(page, kChequeOne));
        EXPECT_FALSE(LIsControlEnabled(page, kChequeMiddle));
        LRadioButtonSetState(page, kChequeTwo, true);
        // Both radios of a pair are set by hand, so exactly one is on when the command reaches the
        // page.
        LRadioButtonSetState(page, kChequeOne, false);
        page->SendCommandNow(kChequeTwo, 0);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(LIsControlEnabled(page, kChequeMiddle));
        LRadioButtonSetState(page, kChequeMiddle, true);
        LRadioButtonSetState(page, kChequeTop, false);
        // Back to one voucher: the middle goes to the top.
        LRadioButtonSetState(page, kChequeOne, true);
        LRadioButtonSetState(page, kChequeTwo, false);
        page->SendCommandNow(kChequeOne, 0);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(LRadioButtonGetState(page, kChequeTop));
        EXPECT_FALSE(LRadioButtonGetState(page, kChequeMiddle));
        // Half of Letter is 5.5 inches.
        SetStepper(page, kChequeNotesTop, "5.60");
        // OK is pressed inside the step because the refusal has to be examined while the sheet is
        // open. Sheet() presses it again afterwards, with the corrected offset.
        LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(sheet->IsOpen());
        EXPECT_EQ(page->BubbleTipTarget(), kChequeNotesTop);
        EXPECT_EQ(page->BubbleTipText(), kLChequeOffsetTooLarge);
        // One offset that does not fit holds back the whole page: the voucher tick, valid in
        // itself, is not stored either.
        EXPECT_EQ(Stored("VoucherPrintingEnabled"), "<none>");
        // Exactly half the page is accepted, so the limit is inclusive: 5.50 passes where 5.60 was
        // refused.
        SetStepper(page, kChequeNotesTop, "5.50");
      },
      true));
  EXPECT_EQ(Stored("VoucherPrintingEnabled"), "1");
  EXPECT_EQ(Stored("NotesTop"), "5.500000");
  EXPECT_EQ(Stored("ThreePartCheck"), "0");
}

TEST_F(ChequePageTest, TheLocaleAndTheCurrencyNameTheTexts) {
  struct Case {
    const char* lang;
    // An empty string is a different case from null: with "$", a missing field gives "Cent" and an
    // empty one gives "cents".
    const char* subunit;  // null: no field
    const char* symbol;
    const char* title, *box, *cents;
    // An empty subunit disables the box with "€" but leaves it enabled with "$".
    bool centsEnabled;
  } cases[] = {
      {"en_GB.UTF-8", "Penny", "£", "Cheques", "Display Cheque Fields", "Spell Penny in words", true},
      {"en_US.UTF-8", nullptr, "$", "Checks", "Display Check Fields", "Spell Cent in words", true},
      {"de_DE.UTF-8", "", "€", "Checks", "Display Check Fields", "Spell cents in words", false},
      {"en_US.UTF-8", "", "$", "Checks", "Display Check Fields", "Spell cents in words", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // LC_ALL takes precedence over LANG, so setting it alone is enough. It must be set before the
    // sheet opens and the page makes its texts.
    setenv("LC_ALL", c.lang, 1);
    ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [&](LDataRecord& r) {
      if (c.subunit) {
        r.SetString("CurrencySubunit", c.subunit);
      } else {
        // The rows share one profile, so without this the second row would still find "Penny" from
        // the first.
        r.DeleteField("CurrencySubunit");
      }
      r.SetString("CurrencySymbol", c.symbol);
    }));
    Sheet(
        [&](LOptionsSheet*, LTablePage* page) {
          EXPECT_STREQ(page->Title(), c.title);
          EXPECT_EQ(LTestText(page, 10074), c.box);
          EXPECT_EQ(LTestText(page, 10082), c.cents);
          EXPECT_EQ(LIsControlEnabled(page, 10082), c.centsEnabled);
          EXPECT_EQ(LTestText(page, 10096), std::string(c.title) == "Cheques" ? "Preview Cheque" : "Preview Check");
        },
        false);
  }
}

TEST_F(ChequePageTest, PreviewCheckShowsTheSampleChequeWithThePagesOffsetsAndLeavesTheBooksAsTheyWere) {
  // With the question switched off, the button leads straight to the preview and no alert needs an
  // answer.
  ASSERT_TRUE(LSetAsksBeforePreview(m_profile, false));
  const std::set<std::string> caches = {".changes", ".lookup", "Records.lock"};
  std::string changed;
  std::string number;
  Sheet(
      [&](LOptionsSheet*, LTablePage* page) {
        SetStepper(page, kChequeDateTop, "2.00");
        // This is scripted before the button's command below, which opens the preview.
        ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow* preview) {
          EXPECT_STREQ(preview->DocumentKind(), "Check");
          EXPECT_EQ(preview->PageCount(), 1);
          // The page saved itself before the preview.
          EXPECT_EQ(Stored("DateTop"), "2.000000");
        });
        // Only the button's work is measured; the typing above falls outside the comparison.
        changed = LTestFilesChangedBy(
            m_business,
            [&] {
              page->SendCommandNow(10096, 0);
              LHeadlessDriver::Settle();
            },
            caches);
      },
      false);
  // The list need not be empty, since the page saves its own settings before the preview. Only the
  // document folders must not appear in it.
  EXPECT_EQ(changed.find("Checks/"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("Bills/"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("BillPayments/"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("POrdersDrafts/"), std::string::npos) << changed;
  const LQZTempRecordStorage* samples = m_profile.FindSampleTable("Checks");
  // Either outcome passes: no sample table was made, or it was emptied again after the preview.
  EXPECT_TRUE(!samples || samples->Count() == 0);
}

}  // namespace
