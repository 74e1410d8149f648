// The Account Transfer dialog: its layout, the fill, the balances and Record.
#include "windows/ledger/account_transfer_dialog.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/ledger/account_transfer.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/ledger/dialog_rows.h"
#include "windows/ledger/ledger_dialog_runs.h"

namespace {

namespace AccountTransferIds = LAccountTransferIds;

// Collects two accounts, an amount and a date as text and hands them to RecordAccountTransfer,
// which does the posting. Run builds the template and enters the modal loop; OnCreate fills both
// pull-downs from one list of descriptions, and a changed choice comes back through OnCommand to
// refresh the balance beside it. The controls hold the input: ShowBalance and OnOK read it from
// them at the moment it is needed. The profile is held by reference and has to outlive the dialog.
class LAccountTransferDlg : public LDialogBase {
 public:
  explicit LAccountTransferDlg(LProfile& profile) : m_profile(profile) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Account Transfer", 608, 191, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  // Static because the template takes it as a plain function pointer, so it reaches the dialog
  // through w alone. The controls are created first, since the row layout at the end refers to
  // them by ID.
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, AccountTransferIds::kFromLabel, "Transfer from account:");
    LCreateLayoutPullDown(w, AccountTransferIds::kFrom);
    LCreateLayoutStaticText(w, AccountTransferIds::kFromBalanceLabel, "Balance:");
    LCreateLayoutStaticText(w, AccountTransferIds::kFromBalance, "");
    LCreateLayoutStaticText(w, AccountTransferIds::kToLabel, "Transfer to account:");
    LCreateLayoutPullDown(w, AccountTransferIds::kTo);
    LCreateLayoutStaticText(w, AccountTransferIds::kToBalanceLabel, "Balance:");
    LCreateLayoutStaticText(w, AccountTransferIds::kToBalance, "");
    LCreateLayoutStaticText(w, AccountTransferIds::kAmountLabel, "Amount to transfer:");
    LCreateLayoutTextInput(w, AccountTransferIds::kAmount, LEditFlagsOf({}, kLEditAlignRight));
    LCreateLayoutStaticText(w, AccountTransferIds::kDateLabel, "Date:");
    LCreateLayoutDatePicker(w, AccountTransferIds::kDate, 0);
    // Both account rows use the same widths (26, 7, 12); change them together to keep the two rows
    // alike.
    LLayOutDialogRows(w, {{AccountTransferIds::kFromLabel, {{AccountTransferIds::kFrom, 26, true}, {AccountTransferIds::kFromBalanceLabel, 7}, {AccountTransferIds::kFromBalance, 12}}},
                          {AccountTransferIds::kToLabel, {{AccountTransferIds::kTo, 26, true}, {AccountTransferIds::kToBalanceLabel, 7}, {AccountTransferIds::kToBalance, 12}}},
                          {AccountTransferIds::kAmountLabel, {{AccountTransferIds::kAmount, 14}, {-1, 1, true}}},
                          {AccountTransferIds::kDateLabel, {{AccountTransferIds::kDate, 14}, {-1, 1, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("accounttransfer");
    LPullDownSetChangeCommand(this, AccountTransferIds::kFrom, AccountTransferIds::kCmdFromChanged);
    LPullDownSetChangeCommand(this, AccountTransferIds::kTo, AccountTransferIds::kCmdToChanged);
    // Both pull-downs get the same items in the same order, so an index means the same account in
    // either.
    for (const std::string& description : LTransferAccountDescriptions(m_profile)) {
      LPullDownAddItem(this, AccountTransferIds::kFrom, description.c_str());
      LPullDownAddItem(this, AccountTransferIds::kTo, description.c_str());
    }
    // From the first cash account to the second (when there is one), each balance shown.
    if (LPullDownGetCount(this, AccountTransferIds::kFrom) > 0) {
      LPullDownSelect(this, AccountTransferIds::kFrom, 0);
      // With one account the count is 1 and both sides land on index 0; with two or more the
      // target starts on index 1.
      LPullDownSelect(this, AccountTransferIds::kTo, LPullDownGetCount(this, AccountTransferIds::kTo) > 1 ? 1 : 0);
    }
    ShowBalance(AccountTransferIds::kFrom, AccountTransferIds::kFromBalance);
    ShowBalance(AccountTransferIds::kTo, AccountTransferIds::kToBalance);
    LShortString zero;
    // The starting amount goes through the profile's own money format, the same one the balances
    // use.
    m_profile.FormatMoney(0, zero);
    LSetControlText(this, AccountTransferIds::kAmount, zero.c_str());
    LDatePickerSetTime(this, AccountTransferIds::kDate, time(nullptr));
    LDatePickerRestrictToDate(this, AccountTransferIds::kDate);
    // Only the caption changes; the button keeps the kLCmdOK command.
    LSetButtonText(this, kLCmdOK, "Record");
  }


  void OnCommand(int command, int extraDetail) override {
    if (command == AccountTransferIds::kCmdFromChanged) return ShowBalance(AccountTransferIds::kFrom, AccountTransferIds::kFromBalance);
    if (command == AccountTransferIds::kCmdToChanged) return ShowBalance(AccountTransferIds::kTo, AccountTransferIds::kToBalance);
    LDialogBase::OnCommand(command, extraDetail);
  }

  // The input is read once, before the operation starts. The lambda takes the answers as a
  // parameter, so a repeated run would work on the same values with other answers. The amount is
  // passed on as typed, with no parsing here.
  bool OnOK() override {
    LAccountTransferValues values;
    values.from = LPullDownSelectedText(this, AccountTransferIds::kFrom);
    values.to = LPullDownSelectedText(this, AccountTransferIds::kTo);
    values.amount = LControlText(this, AccountTransferIds::kAmount);
    LFormatDate(LDatePickerGetTime(this, AccountTransferIds::kDate), values.date);
    values.userName = LOsAccountLoginName();
    LShortString reference;
    return LRunOperation(this, [&](const LAnswers& answers) {
      return RecordAccountTransfer(m_profile, values, answers, reference, static_cast<int64_t>(time(nullptr)));
    });
  }

 private:
  // Looks the balance up by the description text chosen. With no text, or when the lookup fails,
  // the label is left as it is.
  void ShowBalance(int choice, int shown) {
    const std::string text = LPullDownSelectedText(this, choice);
    if (text.empty()) return;
    int64_t balance = 0;
    if (!LTransferAccountBalance(m_profile, text.c_str(), &balance)) return;
    LShortString money;
    m_profile.FormatMoney(balance, money);
    LSetControlText(this, shown, money.c_str());
  }

  LProfile& m_profile;
};

}  // namespace

// The dialog lives on the stack for the length of the modal run, so the profile reference need
// only hold until this call returns.
bool ShowAccountTransferDialog(LWindow* owner, LProfile& profile) {
  LAccountTransferDlg dialog(profile);
  return dialog.Run(owner);
}
