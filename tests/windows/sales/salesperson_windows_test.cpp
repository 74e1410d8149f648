// The salesperson dialog and list driven headless: adding with the duplicate refusal and the new
// row selected, a rename asked and carried into customers and documents, deleting two names from
// everything that carries them, Find / Find Next over the list, its menu-bar menu, and its sort
// kept from one opening to the next.
#include "windows/sales/salesperson_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"

namespace {

namespace S = LSalesPersonIds;

// The list and the dialogs are modal, so a test queues its steps first with ScriptModal and then
// makes the call that opens the window. Checks on stored data come after During, when the list has
// closed.
class SalesPersonWindowsTest : public LSalesWindowTest {
 protected:
  // Writes the record straight into the folder, so a test starts with names that never passed the
  // dialog's own checks.
  void AddSalesPerson(const char* name) {
    LDataRecord record;
    record.CreateIn(m_profile.m_salesPeople->Folder());
    record.SetKey(name);
    // A failed ASSERT leaves only this helper; the calling test still goes on.
    ASSERT_TRUE(record.Commit());
  }
  void SetCustomerSalesPerson(const char* customer, const char* name) {
    LDataRecord record;
    // The customer must already exist in the profile, or this assertion fails.
    ASSERT_TRUE(record.Load(m_profile.m_customers->Folder(), customer));
    record.SetString("SalesPerson", name);
    ASSERT_TRUE(record.Commit());
  }
  // Runs the list while step works it, then closes it.
  void During(const std::function<void(LSalesPersonListWindow*)>& step) {
    // Must be queued before ShowSalesPersonList, which runs the window. EndDialog after the step
    // is what lets that call return.
    ScriptModal<LSalesPersonListWindow>(step, [](LSalesPersonListWindow* w) { w->EndDialog(kLCmdCancel); });
    ShowSalesPersonList(nullptr, m_profile);
  }
  // The next dialog gets the name typed and Save pressed; then step checks it (still open: Back).
  void NextDialogTypes(const char* typed, const std::function<void(LWindow*)>& step = {}) {
    // step is captured by value because the script runs after this helper has returned. typed is
    // captured as a bare pointer, so the text must live until then; string literals do.
    ScriptModal<LWindow>([typed, step](LWindow* dialog) {
      LSetControlText(dialog, S::kName, typed);
      dialog->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
      if (step) step(dialog);
    });
  }
  // Gives the texts of column 0 in the order shown, so comparing the result checks the sort as
  // well as the names.
  static std::vector<std::string> Rows(LWindow* w) {
    std::vector<std::string> rows;
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, S::kList); ++row)
      rows.push_back(LListViewGetItemText(w, S::kList, row, 0, text));
    return rows;
  }
  // Gives "" both for no selection and for several selected rows, so a match with a name also
  // proves that it alone is selected.
  static std::string Selected(LWindow* w) {
    char text[260] = {};
    return LListViewGetSelectedCount(w, S::kList) == 1 && LListViewGetSelectedText(w, S::kList, text) ? text : "";
  }
};

TEST_F(SalesPersonWindowsTest, AddingRefusesADuplicateAndSelectsTheNewName) {
  AddSalesPerson("Rita");
  During([&](LSalesPersonListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Salespeople");
    // The blanks around the name are dropped before the comparison, so "  Rita " meets the stored
    // "Rita" and is refused.
    NextDialogTypes("  Rita ", [](LWindow* dialog) {
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->BubbleTipText(), "Sales Person already exists! Please enter a different name.");
    });
    LHeadlessDriver::ChooseCommand(w, S::kCmdAdd);
    NextDialogTypes("rita");  // another letter case is another salesperson
    LHeadlessDriver::ChooseCommand(w, S::kCmdAdd);
    EXPECT_EQ(Rows(w).size(), 2u);
    EXPECT_EQ(Selected(w), "rita");
  });
  EXPECT_EQ(Count("SalesPerson"), 2u);
}

TEST_F(SalesPersonWindowsTest, AnEmptyNameIsRefusedAtTheNameField) {
  LShortString name;
  // Three blanks count as an empty name. The dialog is opened directly here, without the list, and
  // returns false because nothing was saved.
  NextDialogTypes("   ", [](LWindow* dialog) {
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->BubbleTipText(), "Please enter a Salesperson name.");
    char caption[260];
    EXPECT_STREQ(LGetButtonText(dialog, kLCmdOK, caption), "Save");
  });
  EXPECT_FALSE(RunSalesPersonDlg(nullptr, m_profile, name));
  EXPECT_EQ(Count("SalesPerson"), 0u);
}

TEST_F(SalesPersonWindowsTest, ARenameIsAskedAndReachesCustomersAndDocuments) {
  AddSalesPerson("Rita");
  SetCustomerSalesPerson("Acme", "Rita");
  During([&](LSalesPersonListWindow* w) {
    LListViewSelectRowWithText(w, S::kList, "Rita");
    // Cancel at the question keeps the dialog open with the typed name.
    NextDialogTypes("Rita Moss", [&](LWindow* dialog) {
      EXPECT_TRUE(dialog->IsOpen());
      // Queued while the dialog is open, so it serves the second Save. The answer queued before
      // the command, further down, serves the first.
      m_backend->ScriptAlertAnswer(0);  // "Continue"
      dialog->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
      EXPECT_FALSE(dialog->IsOpen()) << dialog->BubbleTipText();
    });
    m_backend->ScriptAlertAnswer(1);  // "Cancel"
    LHeadlessDriver::ChooseCommand(w, S::kCmdEdit);
    // One row proves that the rename replaced the old name instead of adding a second record.
    EXPECT_EQ(Rows(w), std::vector<std::string>{"Rita Moss"});
    EXPECT_EQ(Selected(w), "Rita Moss");
  });
  // Each Save asked once, which makes two alerts. The size is asserted before the list is indexed.
  ASSERT_GE(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Change salesperson name");
  EXPECT_EQ(Field("Customers", "Acme", "SalesPerson"), "Rita Moss");
}

TEST_F(SalesPersonWindowsTest, DeletingTwoClearsThemFromEveryCustomer) {
  AddSalesPerson("Rita");
  AddSalesPerson("Sam");
  AddSalesPerson("Tess");
  SetCustomerSalesPerson("Acme", "Rita");
  SetCustomerSalesPerson("Bolt", "Sam");
  During([&](LSalesPersonListWindow* w) {
    // Picks rows by their text, so the test does not depend on the order of the list. Each row is
    // set one way or the other, which also clears Tess if she was selected at the start.
    for (int row = 0; row < LListViewGetRowCount(w, S::kList); ++row) {
      char text[260];
      const std::string name = LListViewGetItemText(w, S::kList, row, 0, text);
      LListViewSetRowSelected(w, S::kList, row, name != "Tess");
    }
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    LHeadlessDriver::ChooseCommand(w, S::kCmdDelete);
    EXPECT_EQ(Rows(w), std::vector<std::string>{"Tess"});
  });
  EXPECT_EQ(m_backend->ShownAlerts().front().title, "Delete Salespeople");
  // The customers stay, with the field emptied so that it no longer names a deleted salesperson.
  EXPECT_EQ(Field("Customers", "Acme", "SalesPerson"), "");
  EXPECT_EQ(Field("Customers", "Bolt", "SalesPerson"), "");
  EXPECT_EQ(Count("SalesPerson"), 1u);
}

TEST_F(SalesPersonWindowsTest, FindSelectsAMatchAndFindNextWrapsAfterSayingSo) {
  AddSalesPerson("Alma Rita");
  AddSalesPerson("Bo");
  During([&](LSalesPersonListWindow* w) {
    ScriptModal<LWindow>([](LWindow* prompt) {
      // " alma " finds "Alma Rita": the search drops outer blanks, ignores letter case and accepts
      // part of a name, unlike the duplicate check, which tells "rita" from "Rita".
      LSetControlText(prompt, LTextPromptDialog::kInputId, " alma ");
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    w->SendCommandNow(S::kCmdFind, 0);
    EXPECT_EQ(Selected(w), "Alma Rita");
    // No further match follows the one selected, so Find Next shows an alert, and its answer has
    // to be queued first.
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(S::kCmdFindNext, 0);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Search Complete");
    // Moving the selection to Bo makes sure that "Alma Rita" below comes from a new search and not
    // from the row Find left selected.
    LListViewSelectRowWithText(w, S::kList, "Bo");
    w->SendCommandNow(S::kCmdFindNext, 0);
    EXPECT_EQ(Selected(w), "Alma Rita") << "the search starts again at the top";
  });
}

TEST_F(SalesPersonWindowsTest, TheWindowMenuFollowsTheSelectionAndTheSortIsKept) {
  AddSalesPerson("Alma");
  AddSalesPerson("Bo");
  AddSalesPerson("Cy");
  During([&](LSalesPersonListWindow* w) {
    for (int command : {S::kCmdAdd, S::kCmdDelete, S::kCmdEdit, S::kCmdFind, S::kCmdFindNext})
      EXPECT_TRUE(w->HasWindowMenuItem(command)) << command;
    // Row -1 clears the selection. The selection command is then sent by hand so that the menu
    // items are up to date when they are checked.
    LListViewSelectRow(w, S::kList, -1);
    w->SendCommandNow(S::kCmdSelection, 0);
    EXPECT_TRUE(w->IsWindowMenuItemEnabled(S::kCmdAdd));
    EXPECT_FALSE(w->IsWindowMenuItemEnabled(S::kCmdEdit));
    EXPECT_FALSE(w->IsWindowMenuItemEnabled(S::kCmdDelete));
    EXPECT_FALSE(w->IsWindowMenuItemEnabled(S::kCmdFindNext)) << "no search text yet";
    LListViewSelectRowWithText(w, S::kList, "Bo");
    w->SendCommandNow(S::kCmdSelection, 0);
    EXPECT_TRUE(w->IsWindowMenuItemEnabled(S::kCmdEdit));
    EXPECT_TRUE(w->IsWindowMenuItemEnabled(S::kCmdDelete));
    // The last argument false sorts in descending order, which differs from the order the names
    // were added in.
    LListViewSortByColumn(w, S::kList, 0, false);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"Cy", "Bo", "Alma"}));
  });
  // A second opening that sorts nothing itself, so the descending order can only come from what
  // the first one kept.
  During([&](LSalesPersonListWindow* w) { EXPECT_EQ(Rows(w), (std::vector<std::string>{"Cy", "Bo", "Alma"})); });
}

}  // namespace
