// The account line dialog: its layout, filling, the number and description following each other,
// the amount's formatting, and OK through LAccountLineModel.
#include "windows/ledger/account_line_dialog.h"

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ledger/account_line.h"
#include "ledger/amount_field.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/field_checks.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

namespace AccountLineIds = LAccountLineIds;

int AccountLineDialogPx(LWindow* w, int points) { return static_cast<int>(points * w->GetBackingScaleFactor() + 0.5); }

class LAddAccountLineDlg : public LDialogBase {
 public:
  LAddAccountLineDlg(const LProfile& profile, LAccountLine& line, bool taxes, bool keepTitle)
      : m_business(profile), m_line(line), m_model(profile, taxes), m_amountField(profile), m_taxes(taxes),
        m_keepTitle(keepTitle) {}

  static void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
    struct Row {
      int label, control;
      const char* caption;
    } rows[] = {{AccountLineIds::kNumberLabel, AccountLineIds::kNumber, "Account Number:"},
                {AccountLineIds::kDescriptionLabel, AccountLineIds::kDescription, "Account Description:"},
                {AccountLineIds::kAmountLabel, AccountLineIds::kAmount, "Amount:"},
                {AccountLineIds::kTaxLabel, AccountLineIds::kTax, "Tax:"},
                {AccountLineIds::kSideLabel, AccountLineIds::kSide, "DR/CR:"}};
    int top = y + 14;
    for (const Row& row : rows) {
      LCreateStaticText(w, row.label, row.caption, {AccountLineDialogPx(w, x + 18), AccountLineDialogPx(w, top + 2), AccountLineDialogPx(w, 214), AccountLineDialogPx(w, 21)});
      const LPixelRect field = {AccountLineDialogPx(w, x + 240), AccountLineDialogPx(w, top), AccountLineDialogPx(w, 222), AccountLineDialogPx(w, 24)};
      if (row.control == AccountLineIds::kNumber || row.control == AccountLineIds::kSide) {
        LCreateComboBox(w, row.control, 0, 0, 10);
        LSetControlRect(w, row.control, field);
      } else if (row.control == AccountLineIds::kAmount) {
        LCreateTextInput(w, row.control, "", field);
      } else {
        LCreatePullDown(w, row.control, field);
      }
      top += 30;
    }
    LCreateSeparator(w, kLSeparatorId, {AccountLineDialogPx(w, x + 18), AccountLineDialogPx(w, y + 170), AccountLineDialogPx(w, 444), 1});
    if (!withStandardButtons) return;
    LCreateHelpButton(w, x + 18, y + 186);
    LCreateCancelButton(w, x + 248, y + 186, 100);
    LCreateOKButton(w, x + 362, y + 186, 100);
  }

  void OnCreate() override {
    SetHelpTopic("addaccounttxn");
    if (!m_keepTitle && m_platformWindow) m_platformWindow->SetTitle("Add Account");
    LComboBoxAddItem(this, AccountLineIds::kSide, "DR");
    LComboBoxAddItem(this, AccountLineIds::kSide, "CR");
    LShortString accounts, description;
    if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(accounts, "Accounts"))
      for (LDataTableScan scan(accounts.c_str()); scan.Record().IsBound(); scan.Next()) {
        if (scan.Record().GetBool("Deleted", false)) continue;
        scan.Record().GetString("Description", "", description);
        LComboBoxAddItem(this, AccountLineIds::kNumber, scan.Record().Key());
        LPullDownAddItem(this, AccountLineIds::kDescription, description.c_str());
      }
    LComboBoxSetText(this, AccountLineIds::kNumber, m_line.number.c_str());
    LShortString amount;
    m_business.FormatMoney(m_line.amount, amount);
    LSetControlText(this, AccountLineIds::kAmount, amount.c_str());
    SyncDescription();
    if (!m_line.taxName.IsEmpty()) LPullDownSelectText(this, AccountLineIds::kTax, m_line.taxName.c_str());
    if (!m_line.side.IsEmpty()) LComboBoxSetText(this, AccountLineIds::kSide, m_line.side.c_str());
    // A choice from the list, typing and the end of editing all post the number's command.
    LComboBoxSetChangeCommand(this, AccountLineIds::kNumber, AccountLineIds::kNumber);
    LSetTextChangeCommand(this, AccountLineIds::kNumber, AccountLineIds::kNumber);
    LSetFocusLostCommand(this, AccountLineIds::kNumber, AccountLineIds::kNumber);
    LPullDownSetChangeCommand(this, AccountLineIds::kDescription, AccountLineIds::kDescription);
    LSetFocusLostCommand(this, AccountLineIds::kAmount, AccountLineIds::kCmdAmountLeft);
    LSetAmountInput(this, AccountLineIds::kAmount, m_business.m_regional);
    LSetFocusCommand(this, AccountLineIds::kAmount, AccountLineIds::kCmdAmountEntered);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      // The number and the description follow each other at once; the model reads the accounts.
      case AccountLineIds::kNumber: SyncDescription(); return;
      case AccountLineIds::kDescription: SyncNumber(); return;
      case AccountLineIds::kCmdAmountEntered:
        m_amountField.OnFocus(LControlText(this, AccountLineIds::kAmount).c_str());
        return;
      case AccountLineIds::kCmdAmountLeft: {
        LShortString formatted;
        if (m_amountField.OnEditEnd(LControlText(this, AccountLineIds::kAmount).c_str(), formatted))
          LSetControlText(this, AccountLineIds::kAmount, formatted.c_str());
        return;
      }
      default: LDialogBase::OnCommand(command, extraDetail);
    }
  }

  bool OnOK() override {
    std::string number;
    std::string description;
    std::string amount;
    std::string side;
    std::string tax;
    number = LComboBoxText(this, AccountLineIds::kNumber);
    if (LPullDownGetSelection(this, AccountLineIds::kDescription) >= 0) description = LPullDownSelectedText(this, AccountLineIds::kDescription);
    amount = LControlText(this, AccountLineIds::kAmount);
    side = LComboBoxText(this, AccountLineIds::kSide);
    int64_t value = 0;
    const LOperationOutcome outcome = m_model.Accept(number.c_str(), description.c_str(), amount.c_str(), side.c_str(), &value);
    if (!outcome.IsSaved()) {
      LShowBubbleTip(this, outcome.control, outcome.message.c_str());
      return false;
    }
    if (LPullDownGetCount(this, AccountLineIds::kTax) > 0) tax = LPullDownSelectedText(this, AccountLineIds::kTax);
    m_line.number = number;
    m_line.description = description;
    m_line.amount = value;
    m_line.taxName = tax;
    m_line.side = side;
    return true;
  }


 private:
  void SyncDescription() {
    std::string number = LComboBoxText(this, AccountLineIds::kNumber);
    LShortString description;
    if (m_model.DescriptionOf(number.c_str(), description) &&
        !(description == LPullDownSelectedText(this, AccountLineIds::kDescription).c_str()))
      LPullDownSelectText(this, AccountLineIds::kDescription, description.c_str());
    LShortString side;
    m_model.DefaultSide(number.c_str(), LControlText(this, AccountLineIds::kAmount).c_str(), side);
    if (!side.IsEmpty()) LComboBoxSetText(this, AccountLineIds::kSide, side.c_str());
    LStringList taxes;
    m_model.TaxChoices(number.c_str(), taxes);
    LPullDownDeleteAll(this, AccountLineIds::kTax);
    for (uint64_t i = 0; i < taxes.Count(); ++i) LPullDownAddItem(this, AccountLineIds::kTax, taxes[i]);
    if (taxes.Count() > 0) LPullDownSelect(this, AccountLineIds::kTax, 0);
    LEnableControl(this, AccountLineIds::kTax, m_taxes);
  }
  void SyncNumber() {
    std::string selected = LPullDownSelectedText(this, AccountLineIds::kDescription);
    LShortString found;
    if (m_model.NumberOf(selected.c_str(), found) && !(found == LComboBoxText(this, AccountLineIds::kNumber).c_str()))
      LComboBoxSetText(this, AccountLineIds::kNumber, found.c_str());
    SyncDescription();
  }

  const LProfile& m_business;
  LAccountLine& m_line;
  LAccountLineModel m_model;
  LAmountField m_amountField;
  bool m_taxes, m_keepTitle;
};

}  // namespace

bool RunAccountLineDialog(LWindow* owner, const LProfile& profile, LAccountLine& line, bool taxes, bool keepTitle) {
  LAddAccountLineDlg dialog(profile, line, taxes, keepTitle);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Edit Account", 480, 223, &LAddAccountLineDlg::Layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t);
}
