// A window's fill and gather by a field table in a headless window: one row per binding kind, its
// control set from the values as the window shows them and read back as the user left it, in a
// business whose decimal symbol is a comma.
#include "ui/controls/form_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "platform/views/edit_flags.h"
#include "tests/support/form_sheet.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"

namespace {

// The entry with a null title ends the table, since the call that receives it is given no count.
const LVColDynamicGlobal kRegionColumns[] = {{"Region", 14, 0, false}, {nullptr, 0, 0, false}};

// Puts a comma before an item once the joined text is no longer empty, so {"North", "West"} gives
// "North,West" and an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

// Opens one window that holds a control for each row of the test, under the same IDs that
// LTestSheetFields() binds. The rows run one after another on this one window, so a control keeps
// its state until the next fill or user change.
class FormFieldsTest : public HeadlessTest {
 public:
  void SetUp() override {
    HeadlessTest::SetUp();
    // With these symbols the stored price "1234,5" is shown as "$1.234,50 ", and a typed "2,5"
    // means two and a half. Each fill and gather is handed this profile, so both directions use
    // the same symbols.
    profile.m_regional.m_decimalSymbol = ",";
    profile.m_regional.m_thousandsSymbol = ".";
    window.Open();
    const LEditFlags plain;
    LCreateTextInput(&window, kLTestName, "", {10, 10, 130, 34});
    LCreateComboBox(&window, kLTestCode, 10, 40, 120);
    LCreateTextInput(&window, kLTestPrice, "", {10, 70, 130, 94});
    LCreateDatePicker(&window, kLTestDate, 10, 100, 160, 0);
    LCreatePullDown(&window, kLTestTerms, {10, 130, 130, 154});
    // The order of adding fixes the places the test relies on: COD is place 0 and Pay in Days
    // place 1.
    for (const char* t : {"COD", "Pay in Days"}) LPullDownAddItem(&window, kLTestTerms, t);
    LCreateUpDownInput(&window, kLTestDays, plain, 10, 160, 80);
    LCreatePullDown(&window, kLTestAccount, {10, 190, 130, 214});
    // Bank, Cash and Till take places 0, 1 and 2. This field is stored by its text, so the row
    // that fills "Till" expects place 2, and choosing place 1 reads back as "Cash".
    for (const char* t : {"Bank", "Cash", "Till"}) LPullDownAddItem(&window, kLTestAccount, t);
    LCreateCheckBox(&window, kLTestActive, "Active", {10, 220, 130, 244});
    LCreateEditView(&window, kLTestNotes, plain, {10, 250, 210, 310});
    // Called before the first button so that the three created next belong to one group. Their IDs
    // run on from kLTestTier, and the test reaches each button as kLTestTier + k.
    LStartRadioGroup(&window);
    for (int k = 0; k < 3; ++k)
      LCreateRadioButton(&window, kLTestTier + k, k == 0 ? "Gold" : k == 1 ? "Silver" : "Bronze",
                         {220, 10 + 30 * k, 330, 34 + 30 * k});
    LCreateListView(&window, kLTestRegions, LListFlags{}, {220, 100, 400, 220});
    // The columns are set before the rows are added. The region names are what the binding
    // matches, while the check box column holds the state it reads and writes.
    LListViewSetColumns(&window, kLTestRegions, kRegionColumns, nullptr);
    LListViewAddCheckboxColumn(&window, kLTestRegions);
    for (const char* region : {"North", "South", "West"}) LListViewAddRow(&window, kLTestRegions, region, nullptr);
    LHeadlessDriver::Settle();
  }
  void TearDown() override {
    // A window that has no view is left alone. The window goes before the base fixture is torn
    // down, because its controls live in the headless backend.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // Combo boxes and other controls are read through different calls, so the ID is first tried as a
  // combo box. The returned std::string takes the characters over before the local buffer ends.
  std::string Text(int id) {
    char buffer[260] = {};
    if (LFindComboBox(&window, id)) return LComboBoxGetText(&window, id, buffer);
    return LGetControlText(&window, id, buffer, sizeof buffer);
  }
  LProfile profile;
  RecordingWindow window;
};

TEST_F(FormFieldsTest, EveryBindingKindFillsItsControlAndGathersWhatTheUserLeft) {
  using S = LTestSheet;
  // The lambdas capture nothing and get the sheet or the fixture as an argument. A new binding
  // kind needs a row here and its shown text at the same place in shownWanted.
  const struct {
    const char* kind;
    std::function<void(S&)> value;                          // the values filled
    std::function<std::string(FormFieldsTest&)> shown;       // what the control shows
    std::function<void(FormFieldsTest&)> user;               // the user's change
    // Both are called with the gathered sheet; the wanted texts in this table are constants and
    // ignore it.
    std::function<std::string(const S&)> gathered, want;     // the member read back, and its text
  } rows[] = {
      {"text keeps its blanks", [](S& s) { s.name = " Acme "; }, [](FormFieldsTest& t) { return t.Text(kLTestName); },
       [](FormFieldsTest& t) { LSetControlText(&t.window, kLTestName, "  Bea\t"); },
       [](const S& s) { return std::string(s.name.c_str()); }, [](const S&) { return std::string("  Bea\t"); }},
      {"trimmed text drops blanks and tabs", [](S& s) { s.code = "W1"; },
       [](FormFieldsTest& t) { return t.Text(kLTestCode); },
       [](FormFieldsTest& t) { LComboBoxSetText(&t.window, kLTestCode, "\t W2  "); },
       [](const S& s) { return std::string(s.code.c_str()); }, [](const S&) { return std::string("W2"); }},
      {"money shows formatted and reads as typed", [](S& s) { s.price = "1234,5"; },
       [](FormFieldsTest& t) { return t.Text(kLTestPrice); },
       [](FormFieldsTest& t) { LSetControlText(&t.window, kLTestPrice, "12,5x"); },
       [](const S& s) { return std::string(s.price.c_str()); }, [](const S&) { return std::string("12,5x"); }},
      {"a date in the picker", [](S& s) { s.date = "2026-03-07"; },
       [](FormFieldsTest& t) { return std::to_string(LDatePickerGetTime(&t.window, kLTestDate) / 86400); },
       [](FormFieldsTest& t) { LDatePickerSetTime(&t.window, kLTestDate, 1772841600 + 86400 * 3 + 3600); },
       [](const S& s) { return std::string(s.date.c_str()); }, [](const S&) { return std::string("2026-03-10"); }},
      {"a choice by place", [](S& s) { s.terms = 7; },
       [](FormFieldsTest& t) { return std::to_string(LPullDownGetSelection(&t.window, kLTestTerms)); },
       [](FormFieldsTest& t) { LPullDownSelect(&t.window, kLTestTerms, 1); },
       [](const S& s) { return std::to_string(s.terms); }, [](const S&) { return std::string("2"); }},
      {"a quantity in the up-down", [](S& s) { s.days = 45; },
       [](FormFieldsTest& t) { return std::to_string(LUpDownGetValue(&t.window, kLTestDays)); },
       [](FormFieldsTest& t) { LUpDownSetValue(&t.window, kLTestDays, 14); },
       [](const S& s) { return std::to_string(s.days); }, [](const S&) { return std::string("14"); }},
      {"a choice by its text", [](S& s) { s.account = "Till"; },
       [](FormFieldsTest& t) { return std::to_string(LPullDownGetSelection(&t.window, kLTestAccount)); },
       [](FormFieldsTest& t) { LPullDownSelect(&t.window, kLTestAccount, 1); },
       [](const S& s) { return std::string(s.account.c_str()); }, [](const S&) { return std::string("Cash"); }},
      {"a check box", [](S& s) { s.active = true; },
       [](FormFieldsTest& t) { return std::string(LCheckBoxGetState(&t.window, kLTestActive) ? "on" : "off"); },
       [](FormFieldsTest& t) { LCheckBoxSetState(&t.window, kLTestActive, false); },
       [](const S& s) { return std::string(s.active ? "1" : "0"); }, [](const S&) { return std::string("0"); }},
      // Lines are stored with CR LF, as a web page posts them, and shown with LF.
      {"lines of any length", [](S& s) { s.notes.AssignText(std::string(400, 'n') + "\r\nend"); },
       [](FormFieldsTest& t) {
         // A long string is used because the 260 characters of Text() could not hold this one.
         LLongString text;
         (void)LGetControlTextLong(&t.window, kLTestNotes, &text);
         // The fill gives 400 + 1 + 3 = 404 characters: the CR LF of the stored text counts as a
         // single LF in the control.
         return std::to_string(text.Length());
       },
       [](FormFieldsTest& t) {
         LLongString text;
         // The gathered text is compared from character 298 on, which leaves the last two of the
         // 300 x's, the line break and "more". The LF set here must come back as CR LF.
         text.AssignText(std::string(300, 'x') + "\nmore");
         LSetControlTextLong(&t.window, kLTestNotes, text);
       },
       [](const S& s) { return std::string(s.notes.View().substr(298)); }, [](const S&) { return std::string("xx\r\nmore"); }},
      {"a radio group by place", [](S& s) { s.tier = 3; },
       [](FormFieldsTest& t) {
         // One digit for each button in the order of the IDs, so tier 3 shows as "001".
         std::string on;
         for (int k = 0; k < 3; ++k) on += LRadioButtonGetState(&t.window, kLTestTier + k) ? "1" : "0";
         return on;
       },
       [](FormFieldsTest& t) { EXPECT_TRUE(LHeadlessDriver::ClickControl(&t.window, kLTestTier)); },
       [](const S& s) { return std::to_string(s.tier); }, [](const S&) { return std::string("1"); }},
      {"a list of check boxes by the rows' texts", [](S& s) { s.regions = {"West", "Gone"}; },
       [](FormFieldsTest& t) {
         std::string ticked;
         // One digit for each row: "West" ticks the third, and "Gone", which matches no row, ticks
         // nothing. The user then ticks North while West stays on, so the gathered list is
         // "North,West" in the order of the rows.
         for (int row = 0; row < 3; ++row) ticked += LListViewIsRowChecked(&t.window, kLTestRegions, row) ? "1" : "0";
         return ticked;
       },
       [](FormFieldsTest& t) { LListViewSetRowChecked(&t.window, kLTestRegions, 0, true); },
       [](const S& s) { return Joined(s.regions); }, [](const S&) { return std::string("North,West"); }},
  };
  // Entries pair with the rows by index and must keep their order. 20519 is the number of days
  // from 1970-01-01 to 2026-03-07; the user's change adds three days and an hour, and the hour is
  // dropped on reading. The terms value 7 shows as place 1, yet place 1 reads back as 2, so a
  // value filled need not be the value gathered.
  const std::string shownWanted[] = {" Acme ", "W1", "$1.234,50 ", "20519", "1", "45", "2", "on", "404", "001", "001"};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].kind);
    S filled;
    rows[i].value(filled);
    LFillFormFields(&window, profile, LTestSheetFields(), filled);
    // An empty entry would leave out the check of the shown text for its row.
    if (!shownWanted[i].empty()) {
      EXPECT_EQ(rows[i].shown(*this), shownWanted[i]);
    }
    rows[i].user(*this);
    // A second sheet, so that the member compared can only have come from the control and not from
    // the values filled above.
    S gathered;
    LGatherFormFields(&window, profile, LTestSheetFields(), gathered);
    EXPECT_EQ(rows[i].gathered(gathered), rows[i].want(gathered));
  }
  // A text the choice's list lacks leaves the selection as the window made it; a number of days
  // typed into a plain text input reads in the business's symbols.
  LPullDownSelect(&window, kLTestAccount, 0);
  // Place 0 was selected just before, so a selection still at 0 after this fill shows that the
  // unknown text changed nothing.
  S unknown;
  unknown.account = "Gone";
  LFillFormFields(&window, profile, LTestSheetFields(), unknown);
  EXPECT_EQ(LPullDownGetSelection(&window, kLTestAccount), 0);
  // A radio group with no button chosen reads as the table's fallback, and a place outside the
  // group leaves the buttons as they are.
  for (int k = 0; k < 3; ++k) LRadioButtonSetState(&window, kLTestTier + k, false);
  S none;
  LGatherFormFields(&window, profile, LTestSheetFields(), none);
  EXPECT_EQ(none.tier, 3);
  // Asked directly, without the field table, the same group with no button on gives "-1"; the 3
  // above comes from the table.
  EXPECT_EQ(LGatherBoundControl(&window, profile, LFormBinding::kRadio, kLTestTier, true, {0, 1, 2}), "-1");
  // The middle button is switched on first, so that the fill with place 5 has a state it could
  // disturb.
  LRadioButtonSetState(&window, kLTestTier + 1, true);
  LFillBoundControl(&window, profile, LFormBinding::kRadio, kLTestTier, true, "5", {0, 1, 2});
  EXPECT_TRUE(LRadioButtonGetState(&window, kLTestTier + 1));
  // The name input still holds what the fill from `unknown` left in it, a sheet on which only the
  // account was set.
  EXPECT_EQ(LGatherBoundControl(&window, profile, LFormBinding::kQuantity, kLTestName, false), "0");
  LSetControlText(&window, kLTestName, "2,5");
  // The comma typed by the user becomes a point in the value handed back.
  EXPECT_EQ(LGatherBoundControl(&window, profile, LFormBinding::kQuantity, kLTestName, false), "2.5");
}

}  // namespace
