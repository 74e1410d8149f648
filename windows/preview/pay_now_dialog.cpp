// The pay-now dialog, placed from its table of controls (points from the content's top left).

#include "windows/preview/pay_now_dialog.h"

#include "business/context/profile.h"
#include "ui/controls/controls.h"
#include "ui/controls/form_fields.h"
#include "ui/window/window.h"

namespace {

// Shows the amount due in a locked field and takes cash or cheque as the answer. LAskPayNow builds
// the dialog on its own stack and runs it modally; Layout creates the controls and OnCreate fills
// them from a default LPayNowValues. The caller's values are written in OnOK alone, so a cancelled
// dialog leaves them as they were.
enum : int {
  kAmountLabel = 101,
  kAmount = 102,
  kCash = 103,
  kCheque = 104,
  kChequeLabel = 105,
  kChequeNumber = 106,
  kMethodGroup = 107,
};

// Adding 0.5 before the cast rounds to the nearest pixel for the non-negative numbers used here:
// at scale 1.25, x 18 gives 22.5 and becomes 23.
LPixelRect PayNowDialogPx(LWindow* w, int x, int y, int width, int height) {
  const double s = w->GetBackingScaleFactor();
  return {int(x * s + 0.5), int(y * s + 0.5), int(width * s + 0.5), int(height * s + 0.5)};
}

class PayNowDlg : public LDialogBase {
 public:
  PayNowDlg(const LProfile& profile, int64_t due, LPayNowValues* values)
      : m_business(profile), m_due(due), m_values(values) {}

  static void Layout(LWindow* w, int, int, bool) {
    LCreateStaticText(w, kAmountLabel, "Amount Due:", PayNowDialogPx(w, 18, 16, 150, 21));
    LCreateTextInput(w, kAmount, "", PayNowDialogPx(w, 176, 14, 286, 22));
    LCreateGroupBox(w, kMethodGroup, "Payment method", PayNowDialogPx(w, 18, 46, 444, 98));
    LCreateRadioButton(w, kCash, "Cash", PayNowDialogPx(w, 32, 68, 200, 21));
    LCreateRadioButton(w, kCheque, "Check", PayNowDialogPx(w, 32, 92, 200, 21));
    LCreateStaticText(w, kChequeLabel, "Check Number:", PayNowDialogPx(w, 32, 118, 136, 21));
    LCreateTextInput(w, kChequeNumber, "", PayNowDialogPx(w, 176, 116, 272, 22));
    LCreateSeparator(w, kLSeparatorId, PayNowDialogPx(w, 18, 154, 444, 2));
    LCreateCancelButton(w, 248, 170, 100);
    // 362 + 100 = 462, the same right edge as the amount field (176 + 286) and the group box (18 +
    // 444).
    LCreateOKButton(w, 362, 170, 100);
  }
  void OnCreate() override {
    LPayNowValues shown;
    m_business.FormatMoney(m_due, shown.amount);
    LFillFormFields(this, m_business, PayNowFormFields(), shown);
    LEnableControl(this, kAmount, false);  // the payment is for what is due, no more and no less
    // Must follow the fill: the number field's state is read from the radio button that
    // LFillFormFields has just set.
    UpdateCommandStates();
  }
  void UpdateCommandStates() override {
    LEnableControl(this, kChequeNumber, LRadioButtonGetState(this, kCheque));
  }
  bool OnOK() override {
    // Zero passes; returning false keeps the dialog open.
    if (m_due < 0) {
      LShowBubbleTip(this, kAmount, "Please check your invoice and enter a non-negative amount.");
      return false;
    }
    LGatherFormFields(this, m_business, PayNowFormFields(), *m_values);
    if (!m_values->cheque) m_values->chequeNumber.Clear();  // a cash payment has no number
    return true;
  }

 private:
  const LProfile& m_business;
  int64_t m_due;
  LPayNowValues* m_values;
};

}  // namespace

bool LAskPayNow(LWindow* owner, const LProfile& profile, int64_t due, LPayNowValues& values) {
  PayNowDlg dialog(profile, due, &values);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Choose Payment Method", 480, 207, &PayNowDlg::Layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t);
}
