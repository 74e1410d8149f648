// The Edit payment allocation dialog: its layout, filling, the applied amount's formatting, Save
// and Back.
#include "windows/ledger/payment_allocation_dialog.h"

#include "business/context/profile.h"
#include "ledger/amount_field.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

namespace PaymentAllocationIds = LPaymentAllocationIds;

// Rounds to the nearest pixel, since the cast alone would cut the fraction off: 21 points at a
// scale of 1.5 give 31.5, plus 0.5 is 32.
int PaymentAllocationDialogPx(LWindow* w, int points) { return static_cast<int>(points * w->GetBackingScaleFactor() + 0.5); }

// The values go in through the constructor, OnCreate puts them in the controls and OnOK hands the
// typed text to m_amount. The caller reads the result through Amount() once the modal run has
// ended.
class LEditPaymentAllocationDlg : public LDialogBase {
 public:
  LEditPaymentAllocationDlg(const LProfile& profile, const LPaymentAllocationDocument& document, int64_t applied)
      : m_document(document), m_amount(profile, applied), m_field(profile) {}

  // Static because the dialog template takes it as a plain function pointer, so it reaches the
  // controls through w alone.
  static void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
    struct Row {
      int label, control;
      const char* caption;
    } rows[] = {{PaymentAllocationIds::kNumberLabel, PaymentAllocationIds::kNumber, "Invoice No.:"}, {PaymentAllocationIds::kDateLabel, PaymentAllocationIds::kDate, "Date:"},
                {PaymentAllocationIds::kDueDateLabel, PaymentAllocationIds::kDueDate, "Date due:"},  {PaymentAllocationIds::kTotalLabel, PaymentAllocationIds::kTotal, "Total:"},
                {PaymentAllocationIds::kDueLabel, PaymentAllocationIds::kDue, "Due:"},               {PaymentAllocationIds::kAppliedLabel, PaymentAllocationIds::kApplied, "Applied:"}};
    // The tops run 14, 46, 78, 110, 142 and 174 below y. A seventh row would start at 14 + 6 * 32
    // = 206, right on the separator, whose place is fixed and does not follow the rows.
    int top = y + 14;
    for (const Row& row : rows) {
      LCreateStaticText(w, row.label, row.caption, {PaymentAllocationDialogPx(w, x + 18), PaymentAllocationDialogPx(w, top + 2), PaymentAllocationDialogPx(w, 214), PaymentAllocationDialogPx(w, 21)});
      const LPixelRect field = {PaymentAllocationDialogPx(w, x + 240), PaymentAllocationDialogPx(w, top), PaymentAllocationDialogPx(w, 222), PaymentAllocationDialogPx(w, 21)};
      if (row.control == PaymentAllocationIds::kApplied)
        LCreateTextInput(w, row.control, "", field);
      else
        LCreateTextInputWithFlags(w, row.control, LEditFlagsOf({kLEditReadOnly}), field);
      top += 32;
    }
    LCreateSeparator(w, kLSeparatorId, {PaymentAllocationDialogPx(w, x + 18), PaymentAllocationDialogPx(w, y + 206), PaymentAllocationDialogPx(w, 444), 1});
    // The fields, the separator and the OK button share one right edge: 240 + 222, 18 + 444 and
    // 362 + 100 all give 462.
    if (!withStandardButtons) return;
    LCreateHelpButton(w, x + 18, y + 222);
    LCreateCancelButton(w, x + 248, y + 222, 100);
    LCreateOKButton(w, x + 362, y + 222, 100);
  }

  void OnCreate() override {
    SetHelpTopic("editinvoicepmt");
    LSetControlText(this, PaymentAllocationIds::kNumber, m_document.number.c_str());
    LSetControlText(this, PaymentAllocationIds::kDate, m_document.date.c_str());
    LSetControlText(this, PaymentAllocationIds::kDueDate, m_document.dueDate.c_str());
    LSetControlText(this, PaymentAllocationIds::kTotal, m_document.total.c_str());
    LSetControlText(this, PaymentAllocationIds::kDue, m_document.due.c_str());
    LShortString applied;
    m_amount.Text(applied);
    LSetControlText(this, PaymentAllocationIds::kApplied, applied.c_str());
    // For a bill this title replaces the one from the template, including a title passed in by the
    // caller.
    if (m_document.bill) {
      if (m_platformWindow) m_platformWindow->SetTitle("Edit Bill");
      LSetControlText(this, PaymentAllocationIds::kNumberLabel, "Bill No.:");
    }
    // Both focus commands are connected before the field is focused below, so that first focus can
    // be reported too.
    LSetFocusLostCommand(this, PaymentAllocationIds::kApplied, PaymentAllocationIds::kCmdAppliedLeft);
    LSetFocusCommand(this, PaymentAllocationIds::kApplied, PaymentAllocationIds::kCmdAppliedEntered);
    LSetButtonText(this, kLCmdOK, "Save");
    LSetButtonText(this, kLCmdCancel, "Back");
    LFocusControl(this, PaymentAllocationIds::kApplied);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == PaymentAllocationIds::kCmdAppliedEntered) {
      m_field.OnFocus(LControlText(this, PaymentAllocationIds::kApplied).c_str());
      return;
    }
    if (command == PaymentAllocationIds::kCmdAppliedLeft) {
      LShortString formatted;
      // The control is rewritten only when OnEditEnd returns true; otherwise the typed text stays
      // as it is.
      if (m_field.OnEditEnd(LControlText(this, PaymentAllocationIds::kApplied).c_str(), formatted))
        LSetControlText(this, PaymentAllocationIds::kApplied, formatted.c_str());
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  // Returns true whatever Save made of the text, so the dialog closes either way and Accepted()
  // tells the caller whether there is an amount to use.
  bool OnOK() override {
    m_amount.Save(LControlText(this, PaymentAllocationIds::kApplied).c_str());
    return true;
  }

  const LPaymentAllocationAmount& Amount() const { return m_amount; }

 private:
  // A reference, not a copy: the document must outlive the dialog, as it does while
  // RunEditPaymentAllocationDialog runs.
  const LPaymentAllocationDocument& m_document;
  LPaymentAllocationAmount m_amount;
  LAmountField m_field;
};

}  // namespace

// applied is written only after Save with an accepted amount; in the other cases it keeps the
// value it came with.
bool RunEditPaymentAllocationDialog(LWindow* owner, const LProfile& profile, const LPaymentAllocationDocument& document,
                                    int64_t& applied, const char* title) {
  LEditPaymentAllocationDlg dialog(profile, document, applied);
  LDialogTemplate t;
  // A null and an empty title both fall back to the default.
  LDialogTemplate::Set(&t, title && *title ? title : "Edit Accounts", 480, 259, &LEditPaymentAllocationDlg::Layout,
                       false);
  const bool saved = dialog.DoModal(owner ? owner->m_view : nullptr, t) && dialog.Amount().Accepted();
  if (saved) applied = dialog.Amount().Applied();
  return saved;
}
