// The budget windows driven headless: the list's Add runs the wizard, which creates the budget and
// opens the editor on it; the editor's rows come from the chart, Edit Values and a committed cell
// set amounts, Adjust Row Value refuses what is no percentage, OK saves; the list shows the
// budget, edits it again and deletes it after its question.
#include "windows/ledger/budget_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/wizard.h"

namespace {

namespace BudgetWindowIds = LBudgetWindowIds;
namespace W = LBudgetWizardIds;
namespace BudgetList = LBudgetListIds;

// Two tests over a small chart drive the budget windows through nested scripts: each step is
// queued inside the window before it, ahead of the command that opens the next one. The first test
// goes from list to wizard to editor to values dialog and checks the figures on the way back out,
// then in the store. The second creates its budget directly and works the editor alone. Both find
// their account through RowOf and keep the index for later column checks. Screen amounts are
// formatted dollars, stored ones whole minor units.
class BudgetWindowsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    // Both tests put their amounts on 6200 and look its row up by that number.
    AddAccount("4100", "Consulting", 4);
    AddAccount("6200", "Travel", 5);
  }
  // The editor's row of an account number.
  static int RowOf(LWindow* w, const char* number) {
    // Matches the number anywhere in the text of column 0 and takes the first hit, so the number
    // must not turn up in an earlier row's name. Gives -1 when nothing matches; callers assert on
    // that before they use the result as a vector index.
    const std::vector<std::string> accounts = LTestListColumn(w, BudgetWindowIds::kList, 0);
    for (size_t i = 0; i < accounts.size(); ++i)
      if (accounts[i].find(number) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(BudgetWindowsTest, TheWizardCreatesABudgetTheEditorFillsAndTheListDeletesIt) {
  // This script takes a second function that ends the list with EndDialog once the step is
  // through. ShowBudgetList below has to come after it, since the window runs inside that call.
  ScriptModal<LBudgetListWindow>(
      [this](LBudgetListWindow* list) {
        EXPECT_EQ(list->m_platformWindow->Title(), "Budgets");
        EXPECT_FALSE(list->IsCommandEnabled(BudgetList::kCmdFind));
        // Queued before kCmdAdd is sent further down. That command comes back only when the wizard
        // and the editor behind it are done, which is why the list's columns can be checked right
        // after it.
        ScriptModal<LWizard>([this](LWizard* w) {
          LWindow* page = w->PageAt(0);
          LTime start = 0;
          LParseDate(&start, "2026-01-01");
          // A start on 1 January 2026 makes the twelve months run from January to December 2026,
          // which the month labels and the budget's default name are checked against.
          LDatePickerSetTime(page, W::kDate, start);
          // The editor opens on the new budget once the wizard finishes.
          ScriptModal<LDialogBase>([this](LDialogBase* e) {
            EXPECT_EQ(e->m_platformWindow->Title(), "Edit Budget");
            const int row = RowOf(e, "6200");
            ASSERT_GE(row, 0);
            LListViewSelectRow(e, BudgetWindowIds::kList, row);
            LHeadlessDriver::Settle();
            e->SendCommandNow(BudgetWindowIds::kCmdSelection, 0);
            ScriptModal<LDialogBase>([](LDialogBase* v) {
              EXPECT_EQ(LTestText(v, BudgetWindowIds::kMonthLabel), "Jan 2026");
              EXPECT_EQ(LTestText(v, BudgetWindowIds::kMonthLabel + 11), "Dec 2026");
              // The month inputs have consecutive ids: kMonthInput is January and kMonthInput + 1
              // February. 100 and 50.50 give the row total of 150.50 in column 1.
              LSetControlText(v, BudgetWindowIds::kMonthInput, "100");
              LSetControlText(v, BudgetWindowIds::kMonthInput + 1, "50.50");
              v->SendCommandNow(kLCmdOK, 0);
            });
            e->SendCommandNow(BudgetWindowIds::kEditValues, 0);
            EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 1)[row], "$150.50 ");
            // A cell committed in the list: March.
            auto* cells = dynamic_cast<LListViewExtColumnHandler*>(e);
            // The editor is only known as an LDialogBase here, so its cell editing is reached
            // through the handler interface; a null cast ends the step.
            ASSERT_TRUE(cells);
            // Column 1 is the total and the months start at column 2, so March is column 4. The
            // total follows the commit: 150.50 + 25.00 = 175.50.
            cells->OnEndEdit(BudgetWindowIds::kList, row, 4, "25", nullptr);
            EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 4)[row], "$25.00 ");
            EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 1)[row], "$175.50 ");
            e->SendCommandNow(kLCmdOK, 0);
            EXPECT_FALSE(e->IsOpen()) << e->BubbleTipText();
          });
          w->OnFinish();
        });
        list->SendCommandNow(BudgetList::kCmdAdd, 0);
        EXPECT_EQ(LTestListColumn(list, BudgetList::kList, 0), (std::vector<std::string>{"10000"}));
        EXPECT_EQ(LTestListColumn(list, BudgetList::kList, 1), (std::vector<std::string>{"Budget Jan 2026 - Dec 2026"}));
        LShortString folder;
        ASSERT_TRUE(LOpenTable(folder, Data(), "Budgets", "ID"));
        LDataRecord budget;
        ASSERT_TRUE(budget.Load(folder.c_str(), "10000"));
        // Read from the table and not from the window, so it shows that OK stored the amounts:
        // 10000 + 5050 + 2500 = 17550.
        EXPECT_EQ(GetBudgetAccountTotal(budget, "6200"), 17550);
        // Deleted after its question.
        LListViewSelectRow(list, BudgetList::kList, 0);
        LHeadlessDriver::Settle();
        // The answer has to be waiting before Delete is sent, because the question comes up inside
        // that command.
        m_backend->ScriptAlertAnswer(0);
        list->SendCommandNow(BudgetList::kCmdDelete, 0);
        EXPECT_EQ(LListViewGetRowCount(list, BudgetList::kList), 0);
      },
      [](LBudgetListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBudgetList(nullptr, m_profile);
  // The stored record is checked as well as the list, whose row count alone would not show that
  // the budget left the table.
  EXPECT_EQ(Field("Budgets", "10000", "Count"), "<none>");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Delete Budget");
}

TEST_F(BudgetWindowsTest, AdjustRowValueRefusesWhatIsNoPercentageAndRaisesTheRowFromTheFirstMonth) {
  LBudgetCreateValues values;
  values.startDate = "2026-01-01";
  LShortString key;
  // Fills key, which OpenBudgetWindow needs at the end; the wizard takes no part in this test.
  ASSERT_TRUE(CreateBudget(m_profile, values, key).IsSaved());
  ScriptModal<LDialogBase>([this](LDialogBase* e) {
    const int row = RowOf(e, "6200");
    ASSERT_GE(row, 0);
    LListViewSelectRow(e, BudgetWindowIds::kList, row);
    LHeadlessDriver::Settle();
    auto* cells = dynamic_cast<LListViewExtColumnHandler*>(e);
    ASSERT_TRUE(cells);
    // Columns 2 and 3 are the first two months. 3.33 is used because ten percent of it is no whole
    // number of minor units, so the rounding shows.
    cells->OnEndEdit(BudgetWindowIds::kList, row, 2, "3.33", nullptr);
    cells->OnEndEdit(BudgetWindowIds::kList, row, 3, "10", nullptr);
    ScriptModal<LDialogBase>([](LDialogBase* a) {
      EXPECT_EQ(a->m_platformWindow->Title(), "Adjust Row Value");
      LSetControlText(a, BudgetWindowIds::kPercent, "-5");
      a->SendCommandNow(kLCmdOK, 0);
      // A refusal leaves the same dialog open for the second try. The amounts checked below are
      // the original ones raised by 10 %, so the refused -5 changed nothing.
      EXPECT_TRUE(a->IsOpen());
      EXPECT_EQ(a->BubbleTipText(), "Please enter a valid percent value.");
      LSetControlText(a, BudgetWindowIds::kPercent, "10");
      a->SendCommandNow(kLCmdOK, 0);
      EXPECT_FALSE(a->IsOpen());
    });
    e->SendCommandNow(BudgetWindowIds::kAdjust, 0);
    // 333 minor units raised by 10 % is 366 (366.3 cut), 1000 is 1100.
    EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 2)[row], "$3.66 ");
    EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 3)[row], "$11.00 ");
    // The total is the sum of the cut months: 366 + 1100 = 1466.
    EXPECT_EQ(LTestListColumn(e, BudgetWindowIds::kList, 1)[row], "$14.66 ");
  });
  // True is expected although the step does not send OK to the editor.
  EXPECT_TRUE(OpenBudgetWindow(nullptr, m_profile, key.c_str()));
}

}  // namespace
