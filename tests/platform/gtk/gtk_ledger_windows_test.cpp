// The chart of accounts, its account dialogs, the linked accounts and transfer dialogs, the budget
// windows and the mileage windows as real GTK windows under Xvfb, each opened from its command's
// function and filled with keys only; screenshots of each kept in QM_SCREENSHOT_DIR (at GDK_SCALE
// 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/account_list_window.h"
#include "windows/ledger/account_transfer_dialog.h"
#include "windows/ledger/budget_windows.h"
#include "windows/ledger/linked_accounts_dialog.h"
#include "windows/ledger/mileage_windows.h"

namespace {

// A chart of every default account, 500.00 in each of the two bank accounts.
const std::vector<std::pair<std::string, std::string>> kChart = {
    {"Accounts/1110.dat", "Description=Checking%20Account&Type=1&Cash=1&TotalBalance=50000&IsAccountUsed=1"},
    {"Accounts/1120.dat", "Description=Savings%20Account&Type=1&Cash=1&TotalBalance=50000&IsAccountUsed=1"},
    {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1&Classification=1"},
    {"Accounts/2210.dat", "Description=Accounts%20Payable&Type=2&Classification=1"},
    {"Accounts/2390.dat", "Description=Other%20Taxes%20Payable&Type=2&Classification=1"},
    {"Accounts/2410.dat", "Description=Sales%20Tax%20Collected&Type=2&Classification=1"},
    {"Accounts/3010.dat", "Description=Issued%20Capital&Type=3&TotalBalance=-100000&IsAccountUsed=1"},
    {"Accounts/4110.dat", "Description=General%20Sales&Type=4"},
    {"Accounts/4210.dat", "Description=Freight%20Collected&Type=4"},
    {"Accounts/6110.dat", "Description=General%20Products%20Purchased&Type=5"},
    {"Accounts/6190.dat", "Description=Freight%20Paid&Type=5"},
    {"Misc/Options.dat", "DefAccount1Number=1110&DefAccount2Number=1210&DefAccount3Number=4110&DefAccount4Number=4210"
                         "&DefAccount5Number=2410&DefAccount6Number=2390&DefAccount7Number=2210&DefAccount8Number=6190"
                         "&DefAccount9Number=6110"},
};

// Each test queues its key steps first and then calls a Show function, which does not return until
// its window is closed. The steps therefore have to be waiting before that call, and every path
// through them has to end in a closed window. What was saved is read from the business's records
// afterwards.
class GtkLedgerWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check a
    // business would still be opened for a test that is not going to run.
    if (IsSkipped()) return;
    OpenBusiness("gtk-ledger", kChart);
  }
  std::string Field(const char* table, const char* key, const char* field) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, m_folder.c_str(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return "<none>";
    LShortString text;
    record.GetString(field, "<absent>", text);
    return text.c_str();
  }
  // Ends the window with Escape, and with Cancel when the key did not.
  void Close(LWindow* w) {
    // A failed Escape is recorded as a failure, and EndDialog then closes the window anyway, so
    // that the blocked Show call returns and the test ends instead of hanging.
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  }
};

TEST_F(GtkLedgerWindowsTest, TheChartOpensItsNewAccountAndPropertiesDialogsFromKeys) {
  namespace L = LAccountListIds;
  namespace N = LNewAccountIds;
  WhenShown("Chart of Accounts", [&](LWindow* chart) {
    // The 11 accounts of kChart plus one group row for each of the 5 account types they use: 11 +
    // 5 = 16.
    EXPECT_EQ(LListViewGetRowCount(chart, L::kList), 16);
    Settle();
    ScreenshotOf(XidOf(chart->m_platformWindow), "gtk-chart-of-accounts");
    // The step for the dialog is queued before ctrl+n opens it. The chart pointer is captured by
    // value because it is a parameter of the outer callback, which may have returned by the time
    // the inner one runs.
    WhenShown("New Account Dialog", [&, chart](LWindow* dialog) {
      FocusForTyping(dialog, N::kName);
      Type("Cash Drawer");
      ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-new-account");
      Close(dialog);
    });
    Key("ctrl+n");
    // Takes up the chart again after the new account dialog was cancelled.
    WhenShown("Chart of Accounts", [&, chart](LWindow*) {
      // Down reaches the Assets group row, which hands the selection to its first account; Return
      // opens its properties.
      FocusForTyping(chart, L::kList);
      Key("Down");
      Settle();
      EXPECT_EQ(LListViewGetSelectedRow(chart, L::kList), 1);
      // With another row selected, Return would not open account 1110 and the later steps would
      // wait for the wrong window, so the chart is closed here and the test goes on to its final
      // checks.
      if (LListViewGetSelectedRow(chart, L::kList) != 1) {
        Close(chart);
        return;
      }
      WhenShown("Account Properties", [&, chart](LWindow* properties) {
        FocusForTyping(properties, LAccountPropertiesIds::kName);
        // Selects the old name, "Checking Account", so that the typed one replaces it instead of
        // being added to it.
        Key("ctrl+a");
        Type("Main Checking");
        ScreenshotOf(XidOf(properties->m_platformWindow), "gtk-account-properties");
        Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !properties->IsOpen(); }));
        if (properties->IsOpen()) properties->EndDialog(kLCmdCancel);
        // The last step: closing the chart lets ShowChartOfAccounts return.
        WhenShown("Chart of Accounts", [&, chart](LWindow*) { Close(chart); });
      });
      Key("Return");
    });
  });
  ShowChartOfAccounts(nullptr, m_business);
  // Return in the properties dialog saved the new name, while the type kept its value from kChart.
  EXPECT_EQ(Field("Accounts", "1110", "Description"), "Main Checking");
  EXPECT_EQ(Field("Accounts", "1110", "Type"), "1");
}

TEST_F(GtkLedgerWindowsTest, TheLinkedAccountsAndTransferDialogsTakeTheirValuesFromKeys) {
  namespace A = LAccountTransferIds;
  // Queued before the dialog is shown, so it runs while ShowLinkedAccountsDialog is waiting. A
  // failed ASSERT leaves only this callback, not the test.
  LRunLater(nullptr, [&] {
    LWindow* linked = ShownModal("Linked Accounts");
    ASSERT_TRUE(linked);
    Settle();
    ScreenshotOf(XidOf(linked->m_platformWindow), "gtk-linked-accounts");
    FocusForTyping(linked, LLinkedAccountsIds::kFreightPaidNumber);
    Key("ctrl+a");
    Type("6110");
    // Leaves the field, so the typed number is taken as a finished entry before Escape cancels the
    // dialog.
    Key("Tab");
    Settle();
    Close(linked);
  });
  // False because the dialog was cancelled, even though a number had been changed.
  EXPECT_FALSE(ShowLinkedAccountsDialog(nullptr, m_business));
  LRunLater(nullptr, [&] {
    LWindow* transfer = ShownModal("Account Transfer");
    ASSERT_TRUE(transfer);
    // From the first cash account to the second, as the dialog opens.
    char from[260] = {}, to[260] = {};
    // Each call gets a buffer of its own, since both texts must still be there when they are
    // compared.
    EXPECT_STRNE(LPullDownGetSelectedText(transfer, A::kFrom, from), LPullDownGetSelectedText(transfer, A::kTo, to));
    FocusForTyping(transfer, A::kAmount);
    Key("ctrl+a");
    Type("125.00");
    ScreenshotOf(XidOf(transfer->m_platformWindow), "gtk-account-transfer");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !transfer->IsOpen(); }));
    if (transfer->IsOpen()) transfer->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(ShowAccountTransferDialog(nullptr, m_business));
  const std::string savings = Field("Accounts", "1120", "TotalBalance");
  // Balances are kept in hundredths: 50000 with 125.00 moved is 50000 + 12500 = 62500 or 50000 -
  // 12500 = 37500, and either direction is accepted.
  EXPECT_TRUE(savings == "62500" || savings == "37500") << savings;
}

TEST_F(GtkLedgerWindowsTest, ABudgetMadeByTheWizardIsSavedFromTheEditor) {
  WhenShown("Budgets", [&](LWindow* list) {
    WhenShown("Create New Budget Wizard", [&, list](LWindow* wizard) {
      Settle();
      ScreenshotOf(XidOf(wizard->m_platformWindow), "gtk-budget-wizard");
      // Queued before Return is sent to the wizard, because that key brings up the editor.
      WhenShown("Edit Budget", [&, list](LWindow* editor) {
        Settle();
        ScreenshotOf(XidOf(editor->m_platformWindow), "gtk-budget-editor");
        Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !editor->IsOpen(); }));
        if (editor->IsOpen()) editor->EndDialog(kLCmdCancel);
        WhenShown("Budgets", [&, list](LWindow*) {
          // kChart holds no budgets, so the one row is the budget just saved.
          EXPECT_EQ(LListViewGetRowCount(list, LBudgetListIds::kList), 1);
          ScreenshotOf(XidOf(list->m_platformWindow), "gtk-budget-list");
          Close(list);
        });
      });
      Key("Return");
    });
    Key("ctrl+n");
  });
  ShowBudgetList(nullptr, m_business);
  EXPECT_NE(Field("Budgets", "10000", "Count"), "<none>");
}

TEST_F(GtkLedgerWindowsTest, AVehicleAndATripAreKeptFromKeys) {
  namespace D = LMileageDialogIds;
  WhenShown("Vehicle List", [&](LWindow* list) {
    WhenShown("New Vehicle", [&, list](LWindow* dialog) {
      FocusForTyping(dialog, D::kVehicleName);
      Type("Blue Van");
      // Moves on to the description, as the check on the stored vehicle confirms.
      Key("Tab");
      Type("Delivery van");
      ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-vehicle");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
      if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
      WhenShown("Vehicle List", [&, list](LWindow*) {
        ScreenshotOf(XidOf(list->m_platformWindow), "gtk-vehicle-list");
        Close(list);
      });
    });
    Key("ctrl+n");
  });
  ShowVehicleList(nullptr, m_business);
  // Vehicles are stored under their names, so the typed name is the key.
  EXPECT_EQ(Field("Vehicles", "Blue Van", "Description"), "Delivery van");
  WhenShown("Vehicle Mileage List", [&](LWindow* list) {
    WhenShown("Add Vehicle Mileage", [&, list](LWindow* dialog) {
      // The vehicle's combo box has the focus when the dialog opens.
      Settle();
      // Nothing is focused by the test here, so the keys must wait until the dialog is the window
      // that receives them.
      ASSERT_TRUE(WaitFor([&] { return dialog->m_platformWindow->IsKeyWindow(); }));
      Type("Blue Van");
      char vehicle[260] = {};
      // Proves that the typing reached the combo box. The name is that of the vehicle saved in the
      // first half of the test.
      EXPECT_STREQ(LComboBoxGetText(dialog, D::kVehicle, vehicle), "Blue Van");
      FocusForTyping(dialog, D::kOdometerStart);
      Type("1200");
      Key("Tab");
      Type("1340");
      FocusForTyping(dialog, D::kNotes);
      Type("Site visit");
      FocusForTyping(dialog, D::kJobCode);
      Type("J-1");
      ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-trip");
      Key("Return");
      // If the dialog stays open, its bubble tip text is added to the failure message.
      EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); })) << dialog->BubbleTipText();
      if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
      WhenShown("Vehicle Mileage List", [&, list](LWindow*) {
        ScreenshotOf(XidOf(list->m_platformWindow), "gtk-trip-list");
        Close(list);
      });
    });
    Key("ctrl+n");
  });
  ShowMileageList(nullptr, m_business);
  // The total was not typed: it comes from the two readings, 1340 - 1200 = 140, in the first
  // trip's record.
  EXPECT_EQ(Field("Mileage", "1", "OdometerTotal"), "140");
}

}  // namespace
