// The chart of accounts window and its dialogs driven headless: the rows grouped by type with
// their balances, the sorts by name and balance, delete (a used account kept and named), restore,
// an account added in the new account dialog, a renumber through the properties dialog (refused
// for a number in use, and moving every ledger line of the old number), and the account transfer
// dialog's refusal and posting.
#include "windows/ledger/account_list_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/text_prompts.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/account_transfer_dialog.h"

namespace {

namespace Chart = LAccountListIds;
namespace AccountPropertiesIds = LAccountPropertiesIds;
namespace N = LNewAccountIds;
namespace AccountTransferIds = LAccountTransferIds;

class AccountWindowsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    // The third argument is the account type: 1 puts the account under Assets and 3 puts the next
    // one under Equity. Amounts are in cents, so the 25000 posted below shows as $250.00. Account
    // 6500 gets no posting, which is what lets a test delete it.
    AddAccount("1100", "Checking", 1, 0, true);
    AddAccount("3010", "Capital", 3);
    AddAccount("6500", "Unused Expense", 5);
    // 250.00 into the bank from capital.
    Post("2026-11-02", "GJ1", "1100", "3010", 25000);
  }

  // Runs the chart while step works it, then closes it.
  void Chart(const std::function<void(LAccountListWindow*)>& step) {
    // The step is queued before Run, because Run returns only when the window has closed. The
    // second function closes it, so a step need not do so itself.
    ScriptModal<LAccountListWindow>(step, [](LAccountListWindow* w) { w->EndDialog(kLCmdCancel); });
    LAccountListWindow window(m_profile);
    window.Run(nullptr);
  }
  // Sets the selection of every row, not just the matching one, so an earlier selection is dropped
  // and an unknown number leaves nothing selected. The std::string makes the comparison one of
  // characters instead of pointers.
  static void SelectNumber(LWindow* w, const char* number) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, Chart::kList); ++row)
      LListViewSetRowSelected(w, Chart::kList, row, number == std::string(LListViewGetItemText(w, Chart::kList, row, 0, text)));
    LHeadlessDriver::Settle();
  }
  std::string Account(const char* number, const char* field) { return LSalesWindowTest::Field("Accounts", number, field); }
};

TEST_F(AccountWindowsTest, TheChartGroupsAccountsByTypeWithTheirBalancesAndSortsByNameAndBalance) {
  // The method and the namespace alias share the name Chart. A name before :: is looked up without
  // regard to functions, so Chart::kList still means the control's id.
  Chart([](LAccountListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Chart of Accounts");
    const std::vector<std::string> numbers = LTestListColumn(w, Chart::kList, Chart::kColNumber);
    const std::vector<std::string> names = LTestListColumn(w, Chart::kList, Chart::kColName);
    // Assets first under their group row, accounts by number.
    ASSERT_GE(numbers.size(), 4u);
    // A group row has a name but no number, and that is how the search for Equity below tells it
    // from an account.
    EXPECT_EQ(numbers[0], "");
    EXPECT_EQ(names[0], "Assets");
    EXPECT_EQ(numbers[1], "1100");
    EXPECT_EQ(LTestListColumn(w, Chart::kList, Chart::kColBalance)[1], "$250.00");
    // Zero stands for "not found", which works because row 0 is the Assets group and can never be
    // Equity.
    size_t equity = 0;
    for (size_t i = 0; i < names.size(); ++i)
      if (numbers[i].empty() && names[i] == "Equity") equity = i;
    ASSERT_GT(equity, 0u);
    // Credits count as negative: the 250.00 that came from capital shows with a minus, while the
    // bank's side is positive.
    EXPECT_EQ(LTestListColumn(w, Chart::kList, Chart::kColBalance)[equity], "-$250.00");
    // By name: the five groups first, then the accounts by name.
    LListViewSortByColumn(w, Chart::kList, Chart::kColName, true);
    const std::vector<std::string> byName = LTestListColumn(w, Chart::kList, Chart::kColName);
    // Compares the names of the first four groups only. The accounts start at offset 5, after the
    // fifth group row.
    const std::vector<std::string> groups(byName.begin(), byName.begin() + 4);
    EXPECT_EQ(groups, (std::vector<std::string>{"Assets", "Liabilities", "Equity", "Income"}));
    std::vector<std::string> accounts(byName.begin() + 5, byName.end());
    std::vector<std::string> sorted = accounts;
    // The expected order ignores letter case, so the list must do the same or the two vectors
    // differ.
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(accounts, sorted);
    // Group rows never stay selected.
    LListViewSetRowSelected(w, Chart::kList, 0, true);
    // Row 0 is the Assets group under this sort too. Once the window has handled the selection
    // command nothing is selected, and so Edit is disabled.
    w->SendCommandNow(Chart::kCmdSelection, 0);
    EXPECT_EQ(LListViewGetSelectedCount(w, Chart::kList), 0);
    EXPECT_FALSE(w->IsCommandEnabled(Chart::kCmdEdit));
  });
}

TEST_F(AccountWindowsTest, DeleteKeepsAUsedAccountAndRestoreBringsBackAMarkedOne) {
  Chart([this](LAccountListWindow* w) {
    SelectNumber(w, "1100");
    // Answers are queued before the command that raises the alert, since the command is not
    // finished until its alert has been answered.
    m_backend->ScriptAlertAnswer(0);  // "Can't delete ..."
    w->SendCommandNow(Chart::kCmdDelete, 0);
    ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
    EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText,
              "Can't delete the account '1100'.\nThis account has been used in a transaction.");
    // No posting uses 6500, so this time the alert asks for confirmation. The shown alerts add up
    // over the test, which makes this one index 1.
    SelectNumber(w, "6500");
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    w->SendCommandNow(Chart::kCmdDelete, 0);
    EXPECT_EQ(m_backend->ShownAlerts()[1].title, "Confirm delete");
    const std::vector<std::string> numbers = LTestListColumn(w, Chart::kList, Chart::kColNumber);
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), "6500"), numbers.end());
    // Shown again with the deleted ones, and restored.
    EXPECT_TRUE(LIsControlEnabled(w, Chart::kShowDeleted));
    // Setting the box and sending its command are two steps, and the test does both, as a click
    // would. The deleted account has to be listed again before it can be selected and restored.
    LCheckBoxSetState(w, Chart::kShowDeleted, true);
    w->SendCommandNow(Chart::kShowDeleted, 0);
    SelectNumber(w, "6500");
    EXPECT_TRUE(w->IsCommandEnabled(Chart::kCmdRestore));
    w->SendCommandNow(Chart::kCmdRestore, 0);
  });
  // Restoring writes a 0 over the deletion mark. The used account has no such field at all, which
  // shows that its refused delete wrote nothing.
  EXPECT_EQ(Account("6500", "Deleted"), "0");
  EXPECT_EQ(Account("1100", "Deleted"), "<absent>");
}

TEST_F(AccountWindowsTest, TheNewAccountDialogAddsAnAccountAndRefusesANumberOfTheWrongLength) {
  LShortString created;
  ScriptModal<LDialogBase>([this](LDialogBase* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "New Account Dialog");
    LSetControlText(d, N::kName, "Petty Cash Box");
    LCheckBoxSetState(d, N::kAsset, true);
    d->SendCommandNow(N::kAsset, 0);
    LPullDownSelect(d, N::kAssetType, 1);  // Bank Account
    d->SendCommandNow(N::kCmdSubType, 0);
    // Choosing the sub-type fills in only the first two digits of the number. Add is pressed with
    // just those, so the refusal points at the number and the dialog stays open for a second try.
    EXPECT_EQ(LTestText(d, N::kNumber), "11");
    EXPECT_TRUE(LCheckBoxGetState(d, N::kCash));
    EXPECT_FALSE(LIsControlEnabled(d, N::kClassification));
    d->SendCommandNow(N::kAdd, 0);
    EXPECT_EQ(d->BubbleTipTarget(), N::kNumber);
    LSetControlText(d, N::kNumber, "1195");
    LSetControlText(d, N::kOpening, "50.00");
    m_backend->ScriptAlertAnswer(0);  // "New account successfully created!"
    d->SendCommandNow(N::kAdd, 0);
  });
  RunAddNewAccountDialog(nullptr, m_profile, &created);
  // The caller gets the new account's name back here, whereas the properties dialog hands back the
  // number.
  EXPECT_STREQ(created.c_str(), "Petty Cash Box");
  EXPECT_EQ(Account("1195", "Cash"), "1");
  EXPECT_EQ(Account("1195", "OpeningBalance"), "5000");
  EXPECT_EQ(Account("1195", "IsAccountUsed"), "1");
}

TEST_F(AccountWindowsTest, ARenumberToANumberInUseIsRefusedAndAnotherMovesEveryLedgerLine) {
  // To 6500, which exists: refused at the number, nothing moves.
  ScriptModal<LDialogBase>([this](LDialogBase* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Account Properties");
    EXPECT_EQ(LTestText(d, AccountPropertiesIds::kName), "Checking");
    // A cash account is not classified for the cash flow statement.
    EXPECT_TRUE(LCheckBoxGetState(d, AccountPropertiesIds::kCash));
    EXPECT_FALSE(LIsControlEnabled(d, AccountPropertiesIds::kClassification));
    LSetControlText(d, AccountPropertiesIds::kNumber, "6500");
    // The question about changing the number is answered with yes, and the number in use is still
    // refused.
    m_backend->ScriptAlertAnswer(0);  // "Change"
    d->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->BubbleTipTarget(), AccountPropertiesIds::kNumber);
    EXPECT_EQ(d->BubbleTipText(), "An account with this number already exists. Please select another account number.");
  });
  // The run returns false because nothing was saved, and the balance under the old number is
  // unchanged.
  EXPECT_FALSE(RunAccountPropertiesDialog(nullptr, m_profile, "1100", nullptr));
  EXPECT_EQ(Account("1100", "TotalBalance"), "25000");
  // To 1101: the ledger line and the balance go with it.
  ScriptModal<LDialogBase>([this](LDialogBase* d) {
    LSetControlText(d, AccountPropertiesIds::kNumber, "1101");
    m_backend->ScriptAlertAnswer(0);
    d->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(d->IsOpen()) << d->BubbleTipText();
  });
  LShortString saved;
  EXPECT_TRUE(RunAccountPropertiesDialog(nullptr, m_profile, "1100", &saved));
  EXPECT_STREQ(saved.c_str(), "1101");
  // The old record is gone, not left beside the new one, and the balance has moved over whole.
  EXPECT_EQ(Account("1100", "Description"), "<none>");
  EXPECT_EQ(Account("1101", "TotalBalance"), "25000");
  LLedgerTransaction moved;
  // Reads the transaction back from the ledger by its date and reference. Its first line was
  // posted to 1100, and a renumber that changed only the account record would leave that number
  // there.
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, moved, "2026-11-02", "GJ1"));
  EXPECT_STREQ(moved.m_lines.First()->account.c_str(), "1101");
}

TEST_F(AccountWindowsTest, TheTransferDialogShowsBalancesRefusesTooMuchAndRecordsATransfer) {
  // Added before the dialog opens, so that the account can be picked as the target.
  AddAccount("1120", "Savings", 1, 0, true);
  ScriptModal<LDialogBase>([](LDialogBase* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Account Transfer");
    LPullDownSelectText(d, AccountTransferIds::kFrom, "Checking");
    d->SendCommandNow(AccountTransferIds::kCmdFromChanged, 0);
    EXPECT_EQ(LTestText(d, AccountTransferIds::kFromBalance), "$250.00");
    LPullDownSelectText(d, AccountTransferIds::kTo, "Savings");
    d->SendCommandNow(AccountTransferIds::kCmdToChanged, 0);
    // 300.00 is more than the 250.00 on the account. The refusal leaves the dialog open, and the
    // same dialog then accepts 100.
    LSetControlText(d, AccountTransferIds::kAmount, "300");
    d->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->BubbleTipText(), "This account does not have an adequate balance.");
    LSetControlText(d, AccountTransferIds::kAmount, "100");
    d->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(d->IsOpen()) << d->BubbleTipText();
  });
  EXPECT_TRUE(ShowAccountTransferDialog(nullptr, m_profile));
  // 25000 less 10000 cents leaves 15000, and the 10000 arrive on the other account.
  EXPECT_EQ(Account("1100", "TotalBalance"), "15000");
  EXPECT_EQ(Account("1120", "TotalBalance"), "10000");
}

}  // namespace

namespace {

TEST_F(AccountWindowsTest, FindLooksAtNumbersBeforeNamesAndSaysWhenNothingMoreMatches) {
  // Gives the search text a second place to match: inside a name, under a number that does not
  // contain it.
  AddAccount("6610", "Motor 1100 Costs", 5);
  Chart([this](LAccountListWindow* w) {
    // "1100" is in an account's number and in another's name: the number wins.
    ScriptModal<LTextPromptDialog>([](LTextPromptDialog* prompt) {
      LSetControlText(prompt, LTextPromptDialog::kInputId, "1100");
      prompt->SendCommandNow(kLCmdOK, 0);
    });
    w->SendCommandNow(Chart::kCmdFind, 0);
    char text[260];
    EXPECT_STREQ(LListViewGetSelectedText(w, Chart::kList, text), "1100");
    // Next: the name that holds it, then nothing more.
    w->SendCommandNow(Chart::kCmdFindNext, 0);
    EXPECT_STREQ(LListViewGetSelectedText(w, Chart::kList, text), "6610");
    // The third search finds nothing further and raises an alert, so its answer has to be ready
    // before the command is sent.
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(Chart::kCmdFindNext, 0);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Search Complete");
  });
}

}  // namespace
