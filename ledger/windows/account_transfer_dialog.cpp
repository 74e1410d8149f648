// The Account Transfer dialog: its layout, the fill, the balances and Record.
#include "ledger/windows/account_transfer_dialog.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/ledger/account_transfer.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "ledger/windows/dialog_rows.h"
#include "ledger/windows/ledger_dialog_runs.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

namespace A = LAccountTransferIds;

// Takes two accounts, an amount and a date from the user and hands them to RecordAccountTransfer
// when Record is pressed. The pull-downs report a new choice as a command, which OnCommand turns
// into a fresh balance text beside them. The dialog keeps just a reference to the profile, so the
// profile has to outlive the modal run.
class LAccountTransferDlg : public LDialogBase {
 public:
  explicit LAccountTransferDlg(LProfile& profile) : m_profile(profile) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Account Transfer", 608, 191, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  // Static because the template takes a plain function: there are no dialog members to use here,
  // and the controls are made on the window passed in.
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, A::kFromLabel, "Transfer from account:");
    LCreateLayoutPullDown(w, A::kFrom);
    LCreateLayoutStaticText(w, A::kFromBalanceLabel, "Balance:");
    LCreateLayoutStaticText(w, A::kFromBalance, "");
    LCreateLayoutStaticText(w, A::kToLabel, "Transfer to account:");
    LCreateLayoutPullDown(w, A::kTo);
    LCreateLayoutStaticText(w, A::kToBalanceLabel, "Balance:");
    LCreateLayoutStaticText(w, A::kToBalance, "");
    LCreateLayoutStaticText(w, A::kAmountLabel, "Amount to transfer:");
    LEditFlags right;
    right.alignment = 2;
    LCreateLayoutTextInput(w, A::kAmount, right);
    LCreateLayoutStaticText(w, A::kDateLabel, "Date:");
    LCreateLayoutDatePicker(w, A::kDate, 0);
    LLayOutDialogRows(w, {{A::kFromLabel, {{A::kFrom, 26, true}, {A::kFromBalanceLabel, 7}, {A::kFromBalance, 12}}},
                          {A::kToLabel, {{A::kTo, 26, true}, {A::kToBalanceLabel, 7}, {A::kToBalance, 12}}},
                          {A::kAmountLabel, {{A::kAmount, 14}, {-1, 1, true}}},
                          {A::kDateLabel, {{A::kDate, 14}, {-1, 1, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    LPullDownSetChangeCommand(this, A::kFrom, A::kCmdFromChanged);
    LPullDownSetChangeCommand(this, A::kTo, A::kCmdToChanged);
    // Both pull-downs get the same descriptions in the same order, so one index means the same
    // account in either.
    for (const std::string& description : LTransferAccountDescriptions(m_profile)) {
      LPullDownAddItem(this, A::kFrom, description.c_str());
      LPullDownAddItem(this, A::kTo, description.c_str());
    }
    // From the first cash account to the second (when there is one), each balance shown.
    if (LPullDownGetCount(this, A::kFrom) > 0) {
      LPullDownSelect(this, A::kFrom, 0);
      // With three accounts, "from" shows index 0 and "to" index 1. With a single account the
      // count is not above 1, so both show index 0.
      LPullDownSelect(this, A::kTo, LPullDownGetCount(this, A::kTo) > 1 ? 1 : 0);
    }
    // The balances are asked for directly here. Without accounts nothing is selected, and
    // ShowBalance leaves the empty texts from Layout.
    ShowBalance(A::kFrom, A::kFromBalance);
    ShowBalance(A::kTo, A::kToBalance);
    LShortString zero;
    m_profile.FormatMoney(0, zero);
    LSetControlText(this, A::kAmount, zero.c_str());
    LDatePickerSetTime(this, A::kDate, time(nullptr));
    LDatePickerRestrictToDate(this, A::kDate);
    LSetButtonText(this, kLCmdOK, "Record");
  }

  void OnHelp() override { LOpenHelpTopic("accounttransfer"); }

  void OnCommand(int command, int extraDetail) override {
    if (command == A::kCmdFromChanged) return ShowBalance(A::kFrom, A::kFromBalance);
    if (command == A::kCmdToChanged) return ShowBalance(A::kTo, A::kToBalance);
    LDialogBase::OnCommand(command, extraDetail);
  }

  bool OnOK() override {
    LAccountTransferValues values;
    char text[260] = {};
    // One buffer serves the three reads in turn, so the order counts: each assignment takes its
    // text before the next read overwrites it.
    values.from = LPullDownGetSelectedText(this, A::kFrom, text);
    values.to = LPullDownGetSelectedText(this, A::kTo, text);
    values.amount = LGetControlText(this, A::kAmount, text, sizeof text);
    LFormatDate(LDatePickerGetTime(this, A::kDate), values.date);
    values.userName = LOsLoginName();
    LShortString reference;
    // The controls are read once, before the operation. The lambda takes the answers as its
    // argument, so a call with other answers still works on the same values, with the time taken
    // anew.
    return LRunOperation(this, [&](const LAnswers& answers) {
      return RecordAccountTransfer(m_profile, values, answers, reference, static_cast<int64_t>(time(nullptr)));
    });
  }

 private:
  // choice is the pull-down to read and shown the text to write. An empty selection ends the
  // method before the account is looked up.
  void ShowBalance(int choice, int shown) {
    char text[260] = {};
    if (!*LPullDownGetSelectedText(this, choice, text)) return;
    int64_t balance = 0;
    if (!LTransferAccountBalance(m_profile, text, &balance)) return;
    LShortString money;
    m_profile.FormatMoney(balance, money);
    LSetControlText(this, shown, money.c_str());
  }

  LProfile& m_profile;
};

}  // namespace

bool ShowAccountTransferDialog(LWindow* owner, LProfile& profile) {
  LAccountTransferDlg dialog(profile);
  return dialog.Run(owner);
}
