// The Custom Reports window and its dialogs driven headless over a real business: a business
// without forms, a new form evaluated for a period, the period choices and their refusal, the
// report text edited and saved, fields added and edited through the field dialog with its
// refusals and value dialogs, a field in error, the form renamed, exported and imported, the text
// saved as a PDF and read back; and the form files a user may meet: cut off, nested past the
// reader's depth, and holding more than 10,000 fields, each refused or reported in words.
#include "windows/reports/custom_reports_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/settings/settings_store.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/window.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/reports/forms/forms_fixture.h"
#include "tests/support/ipp_printer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/print_panel.h"
#include "ui/window/progress_window.h"
#include "windows/reports/report_field_dialogs.h"

namespace {

namespace R = LCustomReportIds;
namespace F = LFieldDialogIds;

// Finds the window by way of the platform's modal window and its content view, because
// ShowCustomReportsWindow and the dialogs create or run their windows without handing a pointer to
// the test. Returns nullptr when no window is modal.
LWindow* CustomReportsModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

// Reads through LLongString, as a report text has no set length that a 260 character buffer could
// be trusted to hold. A failed read gives "", the same as an empty control.
std::string CustomReportsText(LWindow* w, int id) {
  LLongString text;
  return LGetControlTextLong(w, id, &text) ? text.c_str() : "";
}

// Gives "" when the list has no selection, which is how the tests see that no form is loaded.
std::string Selected(LWindow* w, int id) {
  char text[260] = {};
  return LPullDownGetSelectedText(w, id, text) ? text : "";
}

// Keeps the order of the rows, so the index of a name found in column 0 is also the row to select
// and the index of that field's shown value in column 2.
std::vector<std::string> FieldColumn(LWindow* w, int column) {
  std::vector<std::string> out;
  char text[260];
  for (int row = 0; row < LListViewGetRowCount(w, R::kFields); ++row)
    out.push_back(LListViewGetItemText(w, R::kFields, row, column, text));
  return out;
}

// Runs the windows in their real modal loops. A test queues what it will do as a step or an answer
// first and then gives the command that opens the window, so the step runs inside the modal loop;
// a step may queue further steps for the dialogs it opens itself.
class CustomReportsWindowTest : public LFormsTest {
 protected:
  // The backend goes in after the base fixture has made the business and before a test opens a
  // window. A modal window for which no step was queued fails the test with its title.
  void SetUp() override {
    LFormsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
  }
  // Settles while the backend is still installed, then uninstalls it before deleting it, so that
  // the installed pointer does not outlive the object. The base fixture goes last, mirroring
  // SetUp.
  void TearDown() override {
    LHeadlessDriver::Settle();
    LSetProgressTaskRunner(nullptr);
    LInstallBackend(nullptr);
    delete m_backend;
    LFormsTest::TearDown();
  }
  // Queues a step for the next modal window, which must be a T, and returns at once. The step is
  // copied into the lambda: the std::function made from a caller's lambda is a temporary that is
  // gone before the modal window runs. What the lambda itself captures by reference has to live
  // until then.
  template <class T>
  void ScriptModal(const std::function<void(T*)>& step) {
    m_backend->ScriptModalStep([step] {
      // A window of another type gives a null pointer here, and the ASSERT then leaves this lambda
      // before the step can use it.
      T* w = dynamic_cast<T*>(CustomReportsModal());
      ASSERT_TRUE(w) << "the modal window is not the one expected";
      LHeadlessDriver::Settle();
      step(w);
      // Ends the modal loop for a step that left its window open, for example after a refused OK.
      // A step whose OK was accepted has closed the window already, and a second command must not
      // follow.
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }
  // The step is queued before the window is shown. Because the window is modal, the code after
  // RunWindow finds it closed and can check what was left in the files.
  void RunWindow(const std::function<void(TemplateReportWindow*)>& step) {
    ScriptModal<TemplateReportWindow>(step);
    ShowCustomReportsWindow(nullptr, m_profile);
  }
  // Sends the command directly and then settles, so the next line of a test checks the state after
  // the command's work.
  static void Do(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  // Selecting an item from code and telling the window about it are two steps here: the command
  // stands for the notice a user's choice would send. The item has to be selected first, since the
  // handler reads the selection.
  static void Choose(LWindow* w, int id, int index, int command) {
    LPullDownSelect(w, id, index);
    Do(w, command);
  }
  // Joins the title and the explanation of the latest alert with "|", so that one comparison
  // checks both, as in "Confirm Delete|Are you sure...". Gives "" when no alert was shown.
  std::string LastAlert() const {
    if (m_backend->ShownAlerts().empty()) return "";
    const auto& a = m_backend->ShownAlerts().back();
    return a.messageText + "|" + a.informativeText;
  }

  // Owned by the fixture: made in SetUp, deleted in TearDown once it is no longer installed.
  LHeadlessBackend* m_backend = nullptr;
};

// Follows one form from its creation to its saved file in a single window, so each part starts
// from the form, period and mode that the part before it left.
TEST_F(CustomReportsWindowTest, ABusinessWithoutFormsGetsOneOnNewAndItsReportIsEvaluatedForThePeriod) {
  Post("2024-03-10", "C1", "1110", "4110", 12345);
  m_backend->ScriptAlertAnswer(1);  // "No" to a first form
  RunWindow([&](TemplateReportWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Custom Reports");
    EXPECT_EQ(LastAlert(), "Create New Report Form|Valid report forms not found. Would you like to create a new report form?");
    // With the first form declined there is nothing to rename, edit, preview or delete, so those
    // controls are disabled; New and Import stay enabled as the ways to get a form.
    EXPECT_EQ(Selected(w, R::kForm), "");
    for (int id : {R::kRename, R::kAddField, R::kEditMode, R::kPeriod}) EXPECT_FALSE(LIsControlEnabled(w, id)) << id;
    EXPECT_FALSE(w->m_toolBar.IsCommandEnabled(R::kCmdDelete));
    EXPECT_FALSE(w->m_toolBar.IsCommandEnabled(R::kCmdPreview));
    EXPECT_TRUE(w->m_toolBar.IsCommandEnabled(R::kCmdNew));
    EXPECT_TRUE(w->m_toolBar.IsCommandEnabled(R::kCmdImport));

    // New makes the form without a further question and loads it, which fills the field list and
    // the text and enables the controls checked as disabled above.
    Do(w, R::kCmdNew);
    EXPECT_EQ(Selected(w, R::kForm), "Form1");
    EXPECT_TRUE(LIsControlEnabled(w, R::kAddField));
    EXPECT_TRUE(w->m_toolBar.IsCommandEnabled(R::kCmdPreview));
    EXPECT_FALSE(FieldColumn(w, 0).empty());
    EXPECT_FALSE(CustomReportsText(w, R::kText).empty());

    // A period of the list: the form's period changes, the pickers show it and are disabled.
    Choose(w, R::kPeriod, 2, R::kCmdPeriodChosen);  // This Month
    EXPECT_FALSE(LIsControlEnabled(w, R::kStart));
    LShortString start;
    // "This Month" depends on the day the test runs, so the form's start is compared with the
    // picker's and not with a fixed date. The form gives its dates as text like "2024-03-31",
    // hence LFormatDate on the picker's time.
    ASSERT_TRUE(w->Form().GetFieldValue("PERIODSTART", start));
    LShortString shown;
    LFormatDate(LDatePickerGetTime(w, R::kStart), shown);
    EXPECT_STREQ(shown.c_str(), start.c_str());
    Choose(w, R::kPeriod, 0, R::kCmdPeriodChosen);  // Select Period
    EXPECT_TRUE(LIsControlEnabled(w, R::kStart));
    // An end before the start is refused at the end picker; the form keeps its period.
    LDatePickerSetTime(w, R::kStart, At("2024-03-31", "12:00:00"));
    // Both pickers are set before the one command is sent, so the window judges the pair 31 March
    // to 1 March as a whole.
    LDatePickerSetTime(w, R::kEnd, At("2024-03-01", "12:00:00"));
    Do(w, R::kCmdDateChanged);
    EXPECT_EQ(w->BubbleTipText(), "End date must not be before start date.");
    EXPECT_EQ(w->BubbleTipTarget(), R::kEnd);
    LShortString kept;
    ASSERT_TRUE(w->Form().GetFieldValue("PERIODSTART", kept));
    // The start is still that of "This Month" from above, which shows that the refused dates did
    // not reach the form.
    EXPECT_STREQ(kept.c_str(), start.c_str());
    // March 2024 by the pickers.
    LDatePickerSetTime(w, R::kStart, At("2024-03-01", "12:00:00"));
    LDatePickerSetTime(w, R::kEnd, At("2024-03-31", "12:00:00"));
    Do(w, R::kCmdDateChanged);
    ASSERT_TRUE(w->Form().GetFieldValue("PERIODEND", kept));
    EXPECT_STREQ(kept.c_str(), "2024-03-31");

    // Edit mode: the report text, editable, saved after each change; leaving shows the output.
    Do(w, R::kEditMode);
    // The same button enters and leaves edit mode, so its caption tells the state: "Save Form"
    // while editing, "Edit Form" otherwise.
    EXPECT_TRUE(w->InEditMode());
    char button[260];
    EXPECT_STREQ(LGetButtonText(w, R::kEditMode, button), "Save Form");
    EXPECT_FALSE(w->m_toolBar.IsCommandEnabled(R::kCmdEdit));
    LSetControlTextLong(w, R::kText, LLongString("Takings from [PERIODSTART] to [PERIODEND]"));
    Do(w, R::kCmdTextChanged);
    // A form that is not modified right after a change to its text means that the change was saved
    // along with the command, without waiting for edit mode to end.
    EXPECT_FALSE(w->Form().IsModified());
    Do(w, R::kEditMode);
    EXPECT_STREQ(LGetButtonText(w, R::kEditMode, button), "Edit Form");
    // The placeholders are replaced by dates in the display format, 03/01/2024, although the same
    // fields read through GetFieldValue come as 2024-03-31.
    EXPECT_EQ(CustomReportsText(w, R::kText), "Takings from 03/01/2024 to 03/31/2024");
  });
  // Loads the form into a fresh object, so the check sees what was stored. It must hold the text
  // with its placeholders, not the evaluated output shown after edit mode.
  LTemplateReport saved(m_profile);
  ASSERT_TRUE(saved.Load("Form1"));
  EXPECT_EQ(saved.Text(), "Takings from [PERIODSTART] to [PERIODEND]");
}

// Works on a form prepared in code and saved before the window opens. The nested steps go up to
// three windows deep: the Custom Reports window, the field dialog and a value dialog.
TEST_F(CustomReportsWindowTest, FieldsAreAddedAndEditedThroughTheFieldDialogWithItsRefusals) {
  Post("2024-03-10", "C1", "1110", "4110", 12345);
  // The period is set to March 2024 so that it holds the posting of 10 March; the balance checked
  // further down depends on it. "Broken" refers to a field "Missing" that the form does not have,
  // which puts the field in error on purpose.
  LTemplateReport form(m_profile);
  LShortString name;
  ASSERT_TRUE(form.CreateDefaultForm(name, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.SetPeriod(At("2024-03-01", "00:00:00"), At("2024-03-31", "23:59:59")));
  ASSERT_TRUE(form.AddField("Broken", "Missing + 1", "", kFieldExpression));
  ASSERT_TRUE(form.SetText("Bank [Bank] broken [Broken]"));
  ASSERT_TRUE(form.Save());
  RunWindow([&](TemplateReportWindow* w) {
    // A field naming a missing field shows "[error]"; its place in the text is empty.
    const std::vector<std::string> names = FieldColumn(w, 0);
    const auto broken = std::find(names.begin(), names.end(), "Broken");
    ASSERT_NE(broken, names.end());
    // The distance from the start of the names is the row number, used here for the value column
    // and below to select the row.
    EXPECT_EQ(FieldColumn(w, 2)[broken - names.begin()], "[error]");
    EXPECT_NE(CustomReportsText(w, R::kText).find("broken "), std::string::npos);
    // Its dialog shows the error above the inputs in dark red.
    LListViewSelectRow(w, R::kFields, static_cast<int>(broken - names.begin()));
    ScriptModal<TemplateReportFieldDlg>([&](TemplateReportFieldDlg* d) {
      // The prompt is compared with the error kept in the open window's form, so the wording of
      // the error is not fixed by this test. The step gives no OK, and the dialog is cancelled
      // when the step ends.
      EXPECT_EQ(CustomReportsText(d, F::kPrompt), w->Form().FindField("Broken")->error.c_str());
      auto* label = static_cast<LCocoaTextStaticImpl*>(LFindControlOf(d, F::kPrompt));
      ASSERT_TRUE(label && label->HasTextColor());
      // The red part is a 16-bit value scaled to the range 0 to 1: 0xBE00 is 48640, and 48640 /
      // 65535 is about 0.742. The tolerance allows for rounding in the conversion.
      EXPECT_NEAR(label->TextColor()[0], 0xBE00 / 65535.0, 0.01);
      EXPECT_EQ(label->TextColor()[1], 0);
    });
    Do(w, R::kEditField);

    // Adding: the name and value checks, each a tip at its input.
    ScriptModal<TemplateReportFieldDlg>([&](TemplateReportFieldDlg* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Add New Field");
      EXPECT_EQ(Selected(d, F::kType), "Account Balance");
      EXPECT_TRUE(LIsControlEnabled(d, F::kEditValue));
      // Each row breaks one rule and names the input at which the tip must stand. The rows about
      // names carry the value "1", so the tip has to come from the name. The long name has 21
      // letters, A to U, one more than allowed; "Total_1" begins correctly and fails on the
      // underscore.
      const struct {
        const char* name;
        const char* value;
        int at;
        const char* tip;
      } cases[] = {
          {"", "1", F::kName, "Field name cannot be empty. Please enter a field name."},
          {"Broken", "1", F::kName, "Entered field name is already in use. Please enter a new name."},
          {"ABCDEFGHIJKLMNOPQRSTU", "1", F::kName, "Field name must not exceed 20 characters. Please enter a shorter name."},
          {"1Total", "1", F::kName,
           "Field name must begin with alphabetic character (A-Z, a-z, no spaces), e.g., Field13, XYZ, etc."},
          {"Total_1", "1", F::kName,
           "Field name must only contain alpha-numeric characters (A-Z, a-z, 0-9, no spaces), e.g., Field13, XYZ, etc."},
          {"Cash", " ", F::kValue, "Field value cannot be empty. Please enter the field value."},
          {"Cash", "9999:PERIODSTART:PERIODEND", F::kValue, "Invalid account. Please re-enter account details."},
      };
      for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LSetControlText(d, F::kName, c.name);
        LSetControlText(d, F::kValue, c.value);
        Do(d, kLCmdOK);
        // A refusal keeps the dialog open, which lets the next row use the same dialog.
        EXPECT_TRUE(d->IsOpen());
        EXPECT_EQ(d->BubbleTipText(), c.tip);
        EXPECT_EQ(d->BubbleTipTarget(), c.at);
      }
      // The account value dialog builds the value: 1110, balance for the defined period.
      LSetControlText(d, F::kValue, "1110:2024-01-01:2024-12-31");
      // Queued from within the field dialog's step, before kEditValue opens the account dialog. It
      // reads the value just put into the field dialog's input.
      ScriptModal<TemplateReportFieldEditAccountDlg>([&](TemplateReportFieldEditAccountDlg* a) {
        EXPECT_EQ(a->m_platformWindow->Title(), "Edit Account Value");
        EXPECT_EQ(Selected(a, F::kAccount), "1110 - Bank");
        EXPECT_EQ(Selected(a, F::kPeriod), "Balance for the defined period");
        Do(a, kLCmdOK);
      });
      Do(d, F::kEditValue);
      // The typed dates do not survive: the dialog opened on "Balance for the defined period" and
      // its OK wrote that choice, turning 1110:2024-01-01:2024-12-31 into
      // 1110:PERIODSTART:PERIODEND. The balance now follows the form's period.
      EXPECT_EQ(CustomReportsText(d, F::kValue), "1110:PERIODSTART:PERIODEND");
      LSetControlText(d, F::kName, "Cash");
      Do(d, kLCmdOK);
      // This OK is accepted and closes the dialog, so the field is added and no cancel follows the
      // step.
      EXPECT_FALSE(d->IsOpen());
    });
    Do(w, R::kAddField);
    const std::vector<std::string> after = FieldColumn(w, 0);
    const auto cash = std::find(after.begin(), after.end(), "Cash");
    ASSERT_NE(cash, after.end());
    // The posting debits 1110 with 12345 in hundredths, inside the form's March period, which
    // shows as $123.45.
    EXPECT_EQ(FieldColumn(w, 2)[cash - after.begin()], "$123.45");
    // Unlike a change to the text, an added field stays unsaved in the form; the New command at
    // the end of this test depends on that.
    EXPECT_TRUE(w->Form().IsModified());

    // Editing keeps the name without the name checks; the type change empties the value.
    LListViewSelectRow(w, R::kFields, static_cast<int>(cash - after.begin()));
    ScriptModal<TemplateReportFieldDlg>([&](TemplateReportFieldDlg* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Edit Field");
      EXPECT_EQ(CustomReportsText(d, F::kName), "Cash");
      Choose(d, F::kType, 4, F::kCmdTypeChanged);  // True/False Value
      EXPECT_EQ(CustomReportsText(d, F::kValue), "");
      LSetControlText(d, F::kValue, "0:Approved");
      // The value is read in two parts at the colon: "0" selects False and "Approved" is the word
      // shown for it. An OK without changes has to write the same value back.
      ScriptModal<TemplateReportFieldEditBoolDlg>([&](TemplateReportFieldEditBoolDlg* b) {
        EXPECT_EQ(Selected(b, F::kList), "False");
        EXPECT_EQ(CustomReportsText(b, F::kStateName), "Approved");
        Do(b, kLCmdOK);
      });
      Do(d, F::kEditValue);
      EXPECT_EQ(CustomReportsText(d, F::kValue), "0:Approved");
      Do(d, kLCmdOK);
    });
    Do(w, R::kEditField);
    EXPECT_EQ(w->Form().FindField("Cash")->type, kFieldTrueFalse);

    // Loading another form first saves the changed one.
    Do(w, R::kCmdNew);
    // New is given while Form1 has unsaved changes. No alert answer is queued, because the change
    // is saved without a question.
    EXPECT_EQ(Selected(w, R::kForm), "Form2");
  });
  // Read back from the file, the field proves that the save took place before Form2 replaced Form1
  // in the window.
  LTemplateReport saved(m_profile);
  ASSERT_TRUE(saved.Load("Form1"));
  ASSERT_NE(saved.FindField("Cash"), nullptr);
  EXPECT_STREQ(saved.FindField("Cash")->value.c_str(), "0:Approved");
}

// Form1 is changed and Form2 is left as created, so the second form serves as the measure for the
// first.
TEST_F(CustomReportsWindowTest, DeletingFieldsAndFormsAsksFirstAndTheCloseBoxOffersToSave) {
  LTemplateReport form(m_profile);
  LShortString first, second;
  ASSERT_TRUE(form.CreateDefaultForm(first, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.CreateDefaultForm(second, At("2024-06-01", "12:00:00")));
  RunWindow([&](TemplateReportWindow* w) {
    // The form is picked by name, and the command loads it, so it does not matter which of the two
    // the window opened with.
    LPullDownSelectText(w, R::kForm, "Form1");
    Do(w, R::kCmdFormChosen);
    const int rows = LListViewGetRowCount(w, R::kFields);
    // Rows 0 and 1 are selected below, so the list must have at least two.
    ASSERT_GE(rows, 2);
    // Two fields selected; "Cancel" keeps them, "Delete" removes both.
    LListViewSetRowSelected(w, R::kFields, 0, true);
    LListViewSetRowSelected(w, R::kFields, 1, true);
    Do(w, R::kCmdFieldSelected);
    // Editing needs a single field, while deleting takes several at once.
    EXPECT_FALSE(LIsControlEnabled(w, R::kEditField));
    EXPECT_TRUE(LIsControlEnabled(w, R::kDeleteField));
    // Answers are button numbers counted from 0: 1 is "Cancel" here and 0 is "Delete" further
    // down. An answer has to be queued before the command that brings up the alert.
    m_backend->ScriptAlertAnswer(1);
    Do(w, R::kDeleteField);
    EXPECT_EQ(LastAlert(), "Confirm Delete|Are you sure you want to delete the selected fields?");
    EXPECT_EQ(LListViewGetRowCount(w, R::kFields), rows);
    // The rows are selected again, so the second attempt does not depend on the selection
    // surviving the cancelled one.
    LListViewSetRowSelected(w, R::kFields, 0, true);
    LListViewSetRowSelected(w, R::kFields, 1, true);
    m_backend->ScriptAlertAnswer(0);
    Do(w, R::kDeleteField);
    EXPECT_EQ(LListViewGetRowCount(w, R::kFields), rows - 2);
    EXPECT_TRUE(w->Form().IsModified());
    // The close box asks; "Save" keeps the changed fields.
    m_backend->ScriptAlertAnswer(0);
    // The answer to the question is queued before the click, and "Save" then closes the window, so
    // nothing is left for ScriptModal to cancel.
    LHeadlessDriver::ClickCloseBox(w->m_platformWindow);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LastAlert(), "Save Form|The form has been modified. Would you like to save the changes?");
  });
  LTemplateReport saved(m_profile);
  ASSERT_TRUE(saved.Load("Form1"));
  LTemplateReport untouched(m_profile);
  ASSERT_TRUE(untouched.Load("Form2"));
  // Both forms started with the same default fields, so Form1 must hold exactly two fewer than
  // Form2.
  EXPECT_EQ(saved.Fields().size() + 2, untouched.Fields().size());

  // Deleting a form asks first; the next form is loaded.
  RunWindow([&](TemplateReportWindow* w) {
    // A new window over the same business: it sees what the first one saved.
    LPullDownSelectText(w, R::kForm, "Form2");
    Do(w, R::kCmdFormChosen);
    m_backend->ScriptAlertAnswer(0);
    Do(w, R::kCmdDelete);
    EXPECT_EQ(LastAlert(), "Confirm Delete|Are you sure you want to permanently delete the report form 'Form2'?");
    EXPECT_EQ(Selected(w, R::kForm), "Form1");
    // One form is left in the list, the one that took the place of the deleted form.
    EXPECT_EQ(LPullDownGetCount(w, R::kForm), 1);
  });
  // Loading by name fails once the form's file is gone, even for an object that had loaded the
  // form before.
  EXPECT_FALSE(untouched.Load("Form2"));
}

// Opens the value dialogs directly, without the Custom Reports window. The form passed to them has
// nothing loaded into it; the value is given to the constructor and the result read with Value()
// after DoModal.
TEST_F(CustomReportsWindowTest, TheValueDialogsBuildAndReadTheirValues) {
  LTemplateReport form(m_profile);
  // Each comparison operator must come back as it went in. Four of them begin with "<" or ">", so
  // reading ">=" as ">" would show up here as a changed value.
  const struct {
    const char* value;
    const char* built;
  } comparisons[] = {{"F1:==:F2:1:0", "F1:==:F2:1:0"}, {"F1:!=:F2:1:0", "F1:!=:F2:1:0"}, {"F1:>:F2:1:0", "F1:>:F2:1:0"},
                     {"F1:<:F2:1:0", "F1:<:F2:1:0"},   {"F1:>=:F2:1:0", "F1:>=:F2:1:0"}, {"F1:<=:F2:1:0", "F1:<=:F2:1:0"}};
  for (const auto& c : comparisons) {
    TemplateReportFieldEditComparisonDlg dialog(form, c.value);
    ScriptModal<TemplateReportFieldEditComparisonDlg>([&](TemplateReportFieldEditComparisonDlg* d) { Do(d, kLCmdOK); });
    // DoModal returns true when OK was accepted and false when the dialog was cancelled; the value
    // is checked after the dialog has closed.
    ASSERT_TRUE(dialog.DoModal(nullptr, TemplateReportFieldEditComparisonDlg::Template())) << c.value;
    EXPECT_EQ(dialog.Value(), c.built);
  }
  // An empty right side is refused at its input.
  TemplateReportFieldEditComparisonDlg empty(form, "F1:>:");
  // The step fills the left side, which leaves the empty right side to be refused. The dialog is
  // still open when the step ends, so it is cancelled and DoModal returns false.
  ScriptModal<TemplateReportFieldEditComparisonDlg>([&](TemplateReportFieldEditComparisonDlg* d) {
    LSetControlText(d, F::kLeft, "F1");
    Do(d, kLCmdOK);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->BubbleTipTarget(), F::kRight);
  });
  EXPECT_FALSE(empty.DoModal(nullptr, TemplateReportFieldEditComparisonDlg::Template()));
  // A rounding interval typed by hand that the list lacks opens with the defaults.
  TemplateReportFieldEditRoundingDlg rounding(form, "U:0.30:Field1");
  ScriptModal<TemplateReportFieldEditRoundingDlg>([&](TemplateReportFieldEditRoundingDlg* d) {
    // "U:0.30:Field1" is not kept in part: since 0.30 is not in the list, the way of rounding
    // falls back to the default along with the interval.
    EXPECT_EQ(Selected(d, F::kList), "Round to the nearest interval, middle value rounds up");
    EXPECT_EQ(Selected(d, F::kSecondList), "1.00");
    LSetControlText(d, F::kRoundExpression, " Field1 ");
    Do(d, kLCmdOK);
  });
  ASSERT_TRUE(rounding.DoModal(nullptr, TemplateReportFieldEditRoundingDlg::Template()));
  // The defaults are written as "u" and "1.00", and the spaces typed around " Field1 " are gone.
  EXPECT_EQ(rounding.Value(), "u:1.00:Field1");
  // The true/false dialog: choosing a state writes its word.
  TemplateReportFieldEditBoolDlg yesNo(form, "");
  ScriptModal<TemplateReportFieldEditBoolDlg>([&](TemplateReportFieldEditBoolDlg* d) {
    // An empty value opens on the true state with the word "Yes". Choosing item 0 replaces the
    // word with "No", and the value built from the two is "0:No".
    EXPECT_EQ(CustomReportsText(d, F::kStateName), "Yes");
    Choose(d, F::kList, 0, 1101);
    EXPECT_EQ(CustomReportsText(d, F::kStateName), "No");
    Do(d, kLCmdOK);
  });
  ASSERT_TRUE(yesNo.DoModal(nullptr, TemplateReportFieldEditBoolDlg::Template()));
  EXPECT_EQ(yesNo.Value(), "0:No");
}

// The steps build on each other: the form renamed here is the one exported, its file is the one
// imported, and the PDF is made in the same window.
TEST_F(CustomReportsWindowTest, RenameExportImportAndThePdfOfTheReport) {
  LTemplateReport form(m_profile);
  LShortString name;
  ASSERT_TRUE(form.CreateDefaultForm(name, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.SetText("Quarterly figures for the harbour"));
  ASSERT_TRUE(form.Save());
  const std::string out = PathOf("export");
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  const std::string pdf = PathOf("report.pdf");
  RunWindow([&](TemplateReportWindow* w) {
    // Names that cannot name a form file are refused at the input.
    ScriptModal<TemplateReportFormRenameDlg>([&](TemplateReportFormRenameDlg* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Rename Report Form");
      // The second name has 26 characters, one over the limit. A slash would separate folders in a
      // path and a leading dot marks a hidden file. "Form1" is the form's own present name, which
      // is refused as well.
      const struct {
        const char* name;
        const char* tip;
      } cases[] = {
          {"  ", "Report form name cannot be empty. Please enter a report form name."},
          {"A name of twenty-six chars", "Report form name must not exceed 25 characters. Please enter a shorter name."},
          {"Harbour/Quay", "Illegal symbols present in the report form name. Please enter a new name."},
          {".hidden", "Illegal symbols present in the report form name. Please enter a new name."},
          {"Form1", "Entered report form name is already in use. Please enter a new name."},
      };
      for (const auto& c : cases) {
        // The dialog stays open after each refusal, so the valid name after the loop is entered in
        // the same dialog.
        LSetControlText(d, F::kFormName, c.name);
        Do(d, kLCmdOK);
        EXPECT_EQ(d->BubbleTipText(), c.tip) << c.name;
      }
      LSetControlText(d, F::kFormName, "Harbour");
      Do(d, kLCmdOK);
    });
    Do(w, R::kRename);
    EXPECT_EQ(Selected(w, R::kForm), "Harbour");

    // Queues the panel's outcome: true accepts it with the given path. The export takes a folder
    // and names the file after the form, Harbour.qmf; the import and the PDF take the path of a
    // file.
    m_backend->ScriptFilePanel(true, out);
    Do(w, R::kCmdExport);
    EXPECT_TRUE(LFileExists((out + "/Harbour.qmf").c_str()));
    // Importing it back: the name is taken, so it comes in as the next numbered name.
    m_backend->ScriptFilePanel(true, out + "/Harbour.qmf");
    Do(w, R::kCmdImport);
    EXPECT_EQ(Selected(w, R::kForm), "Harbour1");
    // A file that is not a form is refused in words.
    LTestWriteFile(out + "/junk.qmf", "not a form at all");
    m_backend->ScriptFilePanel(true, out + "/junk.qmf");
    // The refusal comes as an alert, so its answer is queued before the import is started.
    m_backend->ScriptAlertAnswer(0);
    Do(w, R::kCmdImport);
    EXPECT_EQ(LastAlert(),
              "Import Error|Failed to import the report form. Selected file has invalid report form format.");

    m_backend->ScriptFilePanel(true, pdf);
    Do(w, R::kCmdSavePdf);
  });
  std::string text;
  // The "-" makes pdftotext write to standard output, where the text is picked up. Reading the
  // words back shows that the PDF holds the report as text and not as a picture.
  ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", pdf, "-"}, &text), 0);
  EXPECT_NE(text.find("Quarterly figures for the harbour"), std::string::npos) << text;
}

// Sends through a mail server started by the test on this machine, and judges the message that the
// server received, not the window's state.
TEST_F(CustomReportsWindowTest, TheReportGoesByEmailAsAPdfToARealServer) {
  LTemplateReport form(m_profile);
  LShortString name;
  ASSERT_TRUE(form.CreateDefaultForm(name, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.SetText("Quarterly figures for the harbour"));
  ASSERT_TRUE(form.Save());
  const std::string folder = PathOf("smtp");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // The first pair is written with its type so that the type of the list can be deduced; the plain
  // braces after it take that type. The pairs hold bare pointers, so the host string has to
  // outlive the loop.
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  RunWindow([&](TemplateReportWindow* w) {
    // LWindow matches a modal window of whatever kind, so the title is what identifies the dialog
    // here.
    ScriptModal<LWindow>([](LWindow* ask) {
      EXPECT_EQ(ask->m_platformWindow->Title(), "Email Address");
      LSetControlText(ask, 103, "boss@harbour.example");
      Do(ask, kLCmdOK);
    });
    Do(w, R::kCmdEmail);
  });
  // The server receives the message on its own, so the test waits for it before reading the file;
  // the commands seen by the server explain a failure.
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), folder},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("to: boss@harbour.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  // The search starts at "pdftext:", so the words must come from the attached PDF and not from the
  // message around it. If that marker is missing, the search starts at npos and fails too.
  EXPECT_NE(read.find("Quarterly figures for the harbour", read.find("pdftext:")), std::string::npos) << read;
}

// A fax leaves as mail: the number and the gateway together make the address, 441132000000 at
// fax.example. The route through the local mail server is the same as for email.
TEST_F(CustomReportsWindowTest, TheReportGoesByFaxAsAPdfToTheNumbersAddressAtTheGateway) {
  LTemplateReport form(m_profile);
  LShortString name;
  ASSERT_TRUE(form.CreateDefaultForm(name, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.SetText("Quarterly figures for the harbour"));
  ASSERT_TRUE(form.Save());
  const std::string folder = PathOf("smtp-fax");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  // These two are kept for the user and not in the business's folder, so the test deletes them at
  // its end to keep them from later tests.
  ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example"));
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "ReportFax", "441619990000"));
  RunWindow([&](TemplateReportWindow* w) {
    // Not remembered: the number stored stays.
    ScriptModal<LWindow>([](LWindow* ask) {
      EXPECT_EQ(ask->m_platformWindow->Title(), "Fax Number");
      char text[260];
      // The stored number is offered first. The step then types a different one, so a number
      // remembered against the user's choice would show in the setting.
      EXPECT_STREQ(LGetControlText(ask, 103, text, sizeof text), "441619990000");
      LSetControlText(ask, 103, "441132000000");
      LCheckBoxSetState(ask, 104, false);
      Do(ask, kLCmdOK);
    });
    Do(w, R::kCmdFax);
  });
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  // The envelope has the sender on the first line and the recipient on the second. Comparing it
  // whole also rules out a second recipient.
  EXPECT_EQ(server.Envelope(1), "office@harbour.example\n441132000000@fax.example\n");
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), folder},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("to: 441132000000@fax.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  EXPECT_NE(read.find("Quarterly figures for the harbour", read.find("pdftext:")), std::string::npos) << read;
  LShortString remembered;
  (void)LGetSetting("Settings", "ReportFax", "", &remembered);
  // The number used once has not replaced the stored one.
  EXPECT_STREQ(remembered.c_str(), "441619990000");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "ReportFax");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
}

TEST_F(CustomReportsWindowTest, TheReportPrintsOnARealPrinterAndThePaperSizeIsKeptNormalised) {
  // Skips before a form or folder is made, as the printer needs programs and rights that a machine
  // may lack.
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  LTemplateReport form(m_profile);
  LShortString name;
  ASSERT_TRUE(form.CreateDefaultForm(name, At("2024-06-01", "12:00:00")));
  ASSERT_TRUE(form.SetText("Quarterly figures for the harbour"));
  ASSERT_TRUE(form.Save());
  PutOptions({{"PaperSize", "7"}});  // no paper of the business: printed as A4 and written back as 0
  const std::string folder = PathOf("printer");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LTestIppPrinter printer;
  ASSERT_TRUE(printer.Start(folder));
  LInstallPrintPanel();  // as the desktop does at start-up
  // The answer sends the job to the test's own printer by its URI. It is queued before the print
  // command, as with the other panels.
  LPrintPanelAnswer answer;
  answer.destination = printer.Uri();
  answer.paperName = "iso_a4_210x297mm";
  m_backend->ScriptPrintPanel(true, answer);
  RunWindow([&](TemplateReportWindow* w) { Do(w, R::kCmdPrint); });
  ASSERT_EQ(m_backend->ShownPrintPanels().size(), 1u);
  const auto jobs = printer.KeptDocuments();
  // One document must have reached the printer. If none did, the latest alert is printed with the
  // failure, as it may say why.
  ASSERT_EQ(jobs.size(), 1u) << LastAlert();
  std::string text;
  ASSERT_EQ(LTestRun({"pdftotext", jobs[0], "-"}, &text), 0);
  EXPECT_NE(text.find("Quarterly figures for the harbour"), std::string::npos) << text;
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, Data(), "Misc", "ID"));
  LDataRecord options;
  ASSERT_TRUE(options.Load(misc.c_str(), "Options"));
  // The -1 is returned for a missing entry, so the check passes only if 0 was really written in
  // place of 7.
  EXPECT_EQ(options.GetInt("PaperSize", -1), 0);
}

// A form whose file holds more unknown chunks than a form keeps is shown but never saved over;
// typing in its text says so once, not at every key.
TEST_F(CustomReportsWindowTest, AFormThatCannotBeKeptWholeIsNeverSavedAndSaysSoOnce) {
  // The form part itself is in order and can be shown. The payload of the chunk after it already
  // has kLMaxUnknownChunkBytes bytes, and the chunk as a whole has to count as more than that.
  const std::string file = LFormFile(LFormChunk(16, 0, LFormText(17, "Big") + LFormText(19, "Old text")) +
                                     LFormChunk(901, 6, std::string(kLMaxUnknownChunkBytes, 'x')));
  WriteForm("Big", file);
  // The box at opening, the one at the first save, then "Don't" at the close box's question.
  for (int answer : {0, 0, 1}) m_backend->ScriptAlertAnswer(answer);
  RunWindow([&](TemplateReportWindow* w) {
    EXPECT_NE(LastAlert().find("cannot be saved"), std::string::npos) << LastAlert();
    // Counted after the box at opening, so what follows measures the alerts that typing brings up.
    const size_t before = m_backend->ShownAlerts().size();
    Do(w, R::kEditMode);
    // Two changes, each of which would normally save: the first brings up the box, the second must
    // stay silent.
    for (const char* typed : {"New text", "New text, longer"}) {
      LSetControlTextLong(w, R::kText, LLongString(typed));
      Do(w, R::kCmdTextChanged);
    }
    Do(w, R::kEditMode);
    // Checked after edit mode has been left as well, so leaving it must not repeat the box either.
    // The third queued answer is used after this step, when the window is cancelled with its text
    // still unsaved.
    ASSERT_EQ(m_backend->ShownAlerts().size(), before + 1);
    // rfind with position 0 tests whether the alert begins with these words; the rest of the
    // message is left open.
    EXPECT_EQ(LastAlert().rfind("Save Form|The report form cannot be saved", 0), 0u) << LastAlert();
  });
  // Compared byte for byte with what was written. A save would have lost the chunk that the form
  // could not keep.
  EXPECT_EQ(LTestReadFile(FormPath("Big")), file);
}

TEST_F(CustomReportsWindowTest, DamagedFormFilesAreRefusedOrReportedInWords) {
  // Both fields are built first so that the second can be found again in the finished file:
  // cutting 20 bytes after its start leaves the first field whole and breaks off inside the
  // second.
  const std::string first = LFormFieldChunk("A", "1", "", 1), second = LFormFieldChunk("B", "2", "", 1);
  const std::string whole = LFormFile(LFormChunk(16, 0, LFormText(17, "Cut") + first + second));
  WriteForm("Cut", whole.substr(0, whole.find(second) + 20));
  std::string nested = LFormFieldChunk("A", "1", "", 1);
  // Built from the inside out: each round wraps the result of the last, so the one field ends up
  // under 40 unknown chunks.
  for (int i = 0; i < 40; ++i) nested = LFormChunk(900, 0, nested);
  WriteForm("Deep", LFormFile(LFormChunk(16, 0, LFormText(17, "Deep") + nested)));
  std::string fields;
  // The "<=" makes one field more than the limit: with a limit of 10,000 these are F0 to F10000,
  // which is 10,001 fields.
  for (size_t i = 0; i <= kLMaxFormFields; ++i) fields += LFormFieldChunk("F" + std::to_string(i), "1", "", 1);
  WriteForm("Many", LFormFile(LFormChunk(16, 0, LFormText(17, "Many") + fields)));
  WriteForm("Header", whole.substr(0, 11));  // not a form file: never listed

  // The first form listed is loaded as the window opens: an answer for its box too.
  for (int i = 0; i < 4; ++i) m_backend->ScriptAlertAnswer(0);
  // Four answers are queued for three forms: one for the form loaded at opening and one for each
  // form chosen in the loop.
  RunWindow([&](TemplateReportWindow* w) {
    std::vector<std::string> listed;
    char text[260];
    for (int i = 0; i < LPullDownGetCount(w, R::kForm); ++i) listed.push_back(LPullDownGetItemText(w, R::kForm, i, text));
    // Sorted before comparing, so the test does not depend on the order of the list. "Header" must
    // be missing from it.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Cut", "Deep", "Many"}));
    // A field nested in unknown containers is not shown, and the user is told so.
    for (const char* form : {"Deep", "Cut", "Many"}) {
      SCOPED_TRACE(form);
      const size_t before = m_backend->ShownAlerts().size();
      LPullDownSelectText(w, R::kForm, form);
      Do(w, R::kCmdFormChosen);
      // One more alert for each choice. The form that was loaded at opening reports its damage
      // again when it is chosen again.
      ASSERT_EQ(m_backend->ShownAlerts().size(), before + 1);
      EXPECT_EQ(LastAlert().rfind(std::string("Error Loading Report Form|Part of the report form \"") + form +
                                      "\" could not be read: ",
                                  0),
                0u)
          << LastAlert();
      if (strcmp(form, "Deep") == 0) {
        // The only field lies at the innermost level, past the reader's depth, so the list stays
        // empty.
        EXPECT_EQ(LListViewGetRowCount(w, R::kFields), 0);
        EXPECT_NE(LastAlert().find("parts that this version does not know"), std::string::npos) << LastAlert();
      }
    }
    // The limit holds: no row past it, and no field can be added to a full form.
    EXPECT_EQ(static_cast<size_t>(LListViewGetRowCount(w, R::kFields)), kLMaxFormFields);
    // "Many" comes last in the loop and is therefore still loaded here, with its field count
    // exactly at the limit.
    EXPECT_FALSE(w->Form().AddField("More", "1", "", kFieldCurrency));
  });
}

}  // namespace
