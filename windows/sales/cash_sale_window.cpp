// The quick cash sale window and its "Pay by Cash" and "Pay by Check" dialogs.
#include "windows/sales/cash_sale_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/os/login_name.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/invoice_window.h"

namespace {

namespace C = LCashSaleIds;

const char kTitle[] = "Non- Invoiced Cash Sale";

// The payment dialog of a cash (by cheque false) or cheque sale: it shows the amount due, takes
// the cash given or the cheque number, and records the sale from its OK so that a refusal of its
// own field keeps it open.
class LPayDialog : public LDialogBase {
 public:
  // The sale window and the values are held by reference: OnOK writes the typed entry into values
  // and records through sale, so both must outlive the dialog. LCashSaleWindow::OnOK keeps them on
  // its stack for the whole modal run.
  LPayDialog(LProfile& profile, LCashSaleWindow& sale, LCashSaleValues& values, bool cheque)
      : m_business(profile), m_sale(sale), m_values(values), m_cheque(cheque) {}

  // False when the user goes back. True means that OK closed the dialog, which is not yet a
  // recorded sale: the caller must look at Outcome(). The cash form is 16 units taller than the
  // cheque form because it has four rows where the other has three.
  bool Run(LWindow* owner) {
    LDialogTemplate t;
    // The lambda captures nothing and reaches the dialog through the window it is handed. The cast
    // holds because this template is used for an LPayDialog alone.
    LDialogTemplate::Set(&t, m_cheque ? "Pay by Check" : "Pay by Cash", 240, m_cheque ? 78 : 94,
                         [](LWindow* w, int, int, bool withStandardButtons) {
                           auto* self = static_cast<LPayDialog*>(w);
                           const LEditFlags readOnly = LEditFlagsOf({kLEditReadOnly}, kLEditAlignRight);
                           if (self->m_cheque) {
                             LCreateLayoutStaticText(w, 103, "Check number:");
                             // The two forms share control numbers: 102 is the cheque number here
                             // but the amount due in the cash form, and 106 is a print box here
                             // but the cash field there. One branch may therefore run per dialog,
                             // and every other method has to choose its control by m_cheque.
                             LCreateLayoutTextInput(w, C::kCheckNumber, LEditFlags());
                             LCreateLayoutStaticText(w, 105, "Amount due:");
                             LCreateLayoutTextInput(w, C::kCheckDue, readOnly);
                             LCreateLayoutCheckBox(w, C::kPrintCheck, "Print receipt");
                             // Each pair is a caption and its field; -1 stands where the print box
                             // has no separate caption.
                             LLayOutFieldRows(w, {{103, C::kCheckNumber}, {105, C::kCheckDue}, {-1, C::kPrintCheck}});
                           } else {
                             LCreateLayoutStaticText(w, 103, "Amount due:");
                             LCreateLayoutTextInput(w, C::kDue, readOnly);
                             LCreateLayoutStaticText(w, 105, "Change due:");
                             LCreateLayoutTextInput(w, C::kChange, readOnly);
                             LCreateLayoutStaticText(w, 107, "Cash:");
                             LCreateLayoutTextInput(w, C::kCash, LEditFlagsOf({}, kLEditAlignRight));
                             LCreateLayoutCheckBox(w, C::kPrintCash, "Print receipt");
                             LLayOutFieldRows(w, {{103, C::kDue}, {105, C::kChange}, {107, C::kCash}, {-1, C::kPrintCash}});
                           }
                           if (withStandardButtons) LCreateStandardButtons(w);
                         },
                         true);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  // Fills in what the template cannot know. The amount due is the sale window's last calculated
  // total, so that window must have recalculated before the dialog opens.
  void OnCreate() override {
    LSetButtonText(this, kLCmdOK, "Receive");
    LSetButtonText(this, kLCmdCancel, "Back");
    LShortString due;
    m_profile().FormatMoney(m_sale.Total(), due);
    LSetControlText(this, m_cheque ? C::kCheckDue : C::kDue, due.c_str());
    LCheckBoxSetState(this, m_cheque ? C::kPrintCheck : C::kPrintCash, true);
    if (!m_cheque) {
      LSetTextChangeCommand(this, C::kCash, C::kCmdCashTyped);
      // Typing is what triggers ShowChange later, so one call here gives the change field its
      // first value.
      ShowChange();
    }
    LFocusControl(this, m_cheque ? C::kCheckNumber : C::kCash);
  }

  void OnCommand(int command, int extraDetail) override {
    // In the cheque form this command number has no meaning and goes on to the base class. The
    // sale window uses 1001 as well, for changed lines, but commands of the two windows are
    // handled apart.
    if (command == C::kCmdCashTyped && !m_cheque) {
      ShowChange();
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  void OnHelp() override { LOpenHelpTopic(m_cheque ? "qpaycheck" : "qpaycash"); }

  // Puts the entry into the shared values and records the sale while the dialog is still open.
  // False keeps the dialog up for another try, which happens for a refusal of its own field; every
  // other outcome closes it and is left to the sale window.
  bool OnOK() override {
    // Kept in a member because the sale window asks for it through Printing() after the dialog has
    // closed.
    m_print = LCheckBoxGetState(this, m_cheque ? C::kPrintCheck : C::kPrintCash);
    std::string text = LControlText(this, m_cheque ? C::kCheckNumber : C::kCash);
    m_values.method = m_cheque ? LCashSaleMethod::kCheck : LCashSaleMethod::kCash;
    // One of the two entries is set; the other stays as GatherValues cleared it.
    if (m_cheque) m_values.checkNumber = text;
    else m_values.cashGiven = text;
    m_outcome = m_sale.Record(m_values);
    const int own = m_cheque ? C::kCheckNumber : C::kCash;
    // The own field is 102 or 106, while the sale window numbers its fields from 150 up, so a
    // refusal of the deposit account (160) cannot be taken for one of this dialog's field.
    if (m_outcome.IsRefused() && m_outcome.control == own) {
      LFocusControl(this, own);
      LShowBubbleTip(this, own, m_outcome.message.c_str(), 2, m_outcome.title.IsEmpty() ? nullptr : m_outcome.title.c_str());
      return false;
    }
    // Recorded, or refused at a control of the sale window: the window shows that.
    return true;
  }

  bool Printing() const { return m_print; }
  const LOperationOutcome& Outcome() const { return m_outcome; }

 private:
  // A method despite its name, so that the calls read m_profile().; the reference itself is
  // m_business.
  LProfile& m_profile() { return m_business; }
  // The change is the cash typed less the total: for a total of 18.50, typing 20.00 shows 1.50. A
  // smaller amount gives a negative figure, and nothing is refused here; that is left to
  // recording.
  void ShowChange() {
    std::string text = LControlText(this, C::kCash);
    const int64_t cash = m_profile().ParseMoney(text.c_str());
    LShortString change;
    m_profile().FormatMoney(cash - m_sale.Total(), change);
    LSetControlText(this, C::kChange, change.c_str());
  }

  LProfile& m_business;
  LCashSaleWindow& m_sale;
  // The caller's values, not a copy: after a refusal the next OK overwrites the entry in the same
  // object.
  LCashSaleValues& m_values;
  bool m_cheque;
  bool m_print = true;
  // Holds the result of the latest OK. Before the first OK it is a default outcome, which the sale
  // window does not read because Run returned false.
  LOperationOutcome m_outcome;
};

}  // namespace

LCashSaleWindow::LCashSaleWindow(LProfile& profile) : m_profile(profile) {
  SetHelpTopic("qinvoice");
}

// Defined here and not in the header, where LItemLinesEditor is merely declared: destroying the
// unique_ptr needs the complete type.
LCashSaleWindow::~LCashSaleWindow() = default;

bool LCashSaleWindow::Run(LWindow* owner) {
  // The placement is shared with the bank reconciliation window.
  return DoModal(owner ? owner->m_view : nullptr, "ReconcileWindow", 108, 35, 108, 30);
}

// Creates the controls without places, as OnResize gives them their rectangles. The order of
// creation matters at the end: the totals, the method and the command states need the editor, the
// totals panel and the OK button to exist.
void LCashSaleWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle(kTitle);
  const LPixelRect none;
  LCreateStaticText(this, C::kDepositLabel, "Deposit Account:", none);
  LCreatePullDown(this, C::kDeposit, none);
  LFillCashAccountPullDown(this, C::kDeposit, m_profile);
  LSelectCashAccount(this, C::kDeposit, m_profile, nullptr);
  LPullDownSetChangeCommand(this, C::kDeposit, C::kCmdDepositChanged);
  LCreateStaticText(this, C::kSalespersonLabel, "Salesperson:", none);
  LCreateComboBox(this, C::kSalesperson, 0, 0, 10);
  std::vector<std::string> people;
  // A profile without a salespeople table leaves the list empty. The names are the record keys.
  if (m_profile.m_salesPeople)
    for (LDataTableScan scan(m_profile.m_salesPeople->Folder()); scan.Record().IsBound(); scan.Next())
      people.push_back(scan.Record().Key());
  // Byte order, so capitals come before small letters: "Zoe" stands before "adam".
  std::sort(people.begin(), people.end());
  for (const std::string& name : people) LComboBoxAddItem(this, C::kSalesperson, name.c_str());
  const LEditFlags multiline = LEditFlagsOf({kLEditViewResizes, kLEditViewBorder, kLEditViewVScroller});
  LCreateStaticText(this, C::kNotesLabel, "Comments", none);
  LCreateEditView(this, C::kNotes, multiline, none);
  LSetControlPrompt(this, C::kNotes, "[Enter receipt notes]");
  LCreateStaticText(this, C::kInternalNotesLabel, "Private Comments", none);
  LCreateEditView(this, C::kInternalNotes, multiline, none);
  LSetControlPrompt(this, C::kInternalNotes, "[Enter internal notes]");
  m_totals.Create(this, C::kTotals, {0, 0, 10, 10});
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  const bool hideDiscount = LGetMiscInt(options, kMiscOptions, "DontShowDiscountColumn", 1, 0, 1) != 0;
  // The editor is given kCmdLinesChanged as its change command; OnCommand answers it by
  // recalculating the total and enabling or disabling OK.
  m_editor = std::make_unique<LItemLinesEditor>(&m_profile, "cash sale", hideDiscount, true, C::kCmdLinesChanged, false);
  m_editor->CreateAt(this, 400, 200);
  LCreateSeparator(this, C::kSeparator, none);
  // Cancel before Record Cash, in the order Tab takes them and as they stand.
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateButton(this, kLCmdOK, "Record Cash", {}, 0, 0, 10, 21, true);
  // The button has two commands: OK records in the current way, while this one opens the menu that
  // changes the way.
  LSetButtonDownCommand(this, kLCmdOK, C::kCmdRecordMenu);
  LSetDefaultButton(this, kLCmdOK);
  LCreateHelpButton(this, 0, 0);
  RecalculateTotals();
  // Also clears m_recordsInvoice, so the window opens ready to record a payment, with the caption
  // that matches m_method.
  SetMethod(m_method);
  UpdateCommandStates();
}

void LCashSaleWindow::OnDestroy() {
  // The editor's controls go before the base class takes the window down. The object itself stays
  // until the destructor, so the checks of m_editor still pass after this.
  if (m_editor) m_editor->Destroy();
  LResizableDialog::OnDestroy();
}

// Any method other than kCheck becomes kCash, so the rest of the window has two cases to tell
// apart. Choosing a method also leaves the invoice mode.
void LCashSaleWindow::SetMethod(LCashSaleMethod method) {
  m_method = method == LCashSaleMethod::kCheck ? LCashSaleMethod::kCheck : LCashSaleMethod::kCash;
  m_recordsInvoice = false;
  LSetButtonText(this, kLCmdOK, m_method == LCashSaleMethod::kCheck ? "Record Check" : "Record Cash");
}

// m_method is left as it was; OnOK tests m_recordsInvoice first, so the method has no effect until
// SetMethod clears the flag.
void LCashSaleWindow::SetRecordsInvoice() {
  m_recordsInvoice = true;
  LSetButtonText(this, kLCmdOK, "Record Invoice");
}

// Reads the controls afresh for both the running total and the recording, so the two work from the
// same values.
void LCashSaleWindow::GatherValues(LCashSaleValues& values) {
  // Starting from an empty object drops a cheque number or cash amount that an earlier try left in
  // it.
  values = LCashSaleValues();
  if (m_editor) m_editor->GetLines(values.lines);
  std::string text = LComboBoxText(this, C::kSalesperson);
  LTrimmedCopy(text.c_str(), values.salesPerson);
  LGetControlTextLong(this, C::kNotes, &values.notes);
  LGetControlTextLong(this, C::kInternalNotes, &values.internalNotes);
  std::string account;
  // Without a selection the account stays empty, and it is for the recording to accept or refuse
  // that.
  if (LPullDownGetSelection(this, C::kDeposit) >= 0) account = LPullDownSelectedText(this, C::kDeposit);
  values.depositAccount = account;
  values.method = m_method;
  values.userName = LOsAccountLoginName();
}

// Updates m_total, which the payment dialog shows as the amount due, and the panel. When
// CashSaleTotal gives no total, m_total keeps its previous value and that is shown again; its
// message is not displayed, since this runs while lines are still being typed.
void LCashSaleWindow::RecalculateTotals() {
  LCashSaleValues values;
  GatherValues(values);
  LOperationOutcome outcome;
  int64_t total = 0;
  m_totals.ClearLines();
  LShortString amount;
  if (CashSaleTotal(m_profile, values, &total, outcome)) m_total = total;
  m_profile.FormatMoney(m_total, amount, " ");
  m_totals.m_totalCaption = "Total: ";
  m_totals.m_totalValue = amount;
  m_totals.UpdateContentSize();
}

void LCashSaleWindow::ShowRecordMenu() {
  // OK is disabled while there are no lines, and the menu, being other ways to press it, follows
  // the same rule.
  if (!LIsControlEnabled(this, kLCmdOK)) return;
  LFocusControl(this, kLCmdOK);
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(C::kCmdRecordCash, "Record Cash");
  menu.AddItem(C::kCmdRecordCheck, "Record Check");
  menu.AddItem(C::kCmdRecordInvoice, "Record Invoice");
  // Exactly one of the three is ticked: the invoice flag excludes both payments, and SetMethod
  // lets m_method be nothing but cash or cheque.
  menu.CheckItem(C::kCmdRecordCash, !m_recordsInvoice && m_method != LCashSaleMethod::kCheck);
  menu.CheckItem(C::kCmdRecordCheck, !m_recordsInvoice && m_method == LCashSaleMethod::kCheck);
  menu.CheckItem(C::kCmdRecordInvoice, m_recordsInvoice);
  LMenu::PopUpUnderControl(this, &menu, kLCmdOK);
}

void LCashSaleWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case C::kCmdRecordMenu: ShowRecordMenu(); return;
    case C::kCmdLinesChanged:
      RecalculateTotals();
      UpdateCommandStates();
      return;
    case C::kCmdRecordCash:
    case C::kCmdRecordCheck:
      // The choice is stored before OK is sent on, because OnOK reads it to decide what to record.
      // It also stays for the next press of the button if the user backs out.
      SetMethod(command == C::kCmdRecordCheck ? LCashSaleMethod::kCheck : LCashSaleMethod::kCash);
      LResizableDialog::OnCommand(kLCmdOK, 0);
      return;
    case C::kCmdRecordInvoice:
      SetRecordsInvoice();
      LResizableDialog::OnCommand(kLCmdOK, 0);
      return;
    // Nothing depends on the account until GatherValues reads it, so the change is simply taken as
    // handled.
    case C::kCmdDepositChanged: return;
    default: LResizableDialog::OnCommand(command, extraDetail);
  }
}

void LCashSaleWindow::UpdateCommandStates() {
  // May be called before the window has a view or after it has lost it.
  if (!m_view) return;
  if (m_editor) m_editor->UpdateCommandStates();
  LEnableControl(this, kLCmdOK, m_editor && m_editor->GetLineCount() > 0);
}

// Asks before item lines are thrown away. Without lines there is no question, even if notes were
// typed. A recorded payment number or m_recorded means that the sale is kept, so closing after OK
// does not ask either.
bool LCashSaleWindow::CanClose() {
  if (!m_editor || m_editor->GetLineCount() == 0 || !m_result.payment.IsEmpty() || m_recorded) return true;
  return ConfirmWithTwoButtons(m_view, "Do you want to discard this transaction?", "Discard Transaction", "Discard",
                               "Cancel");
}

// Runs the operation again after each question, with the answer added, until it ends in something
// else. With one question, the first run returns kQuestion and the second the final outcome. The
// answers live for one call, so another press of OK asks anew.
LOperationOutcome LCashSaleWindow::Record(LCashSaleValues& values) {
  LAnswers answers;
  LOperationOutcome outcome;
  // Bounds the exchange to four runs. A question still standing then is returned as such, and OnOK
  // treats it as not recorded.
  for (int round = 0; round < 4; ++round) {
    outcome = RecordCashSale(m_profile, values, answers, m_result);
    if (outcome.kind != LOutcomeKind::kQuestion) break;
    answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                    outcome.yesButton.c_str(), outcome.noButton.c_str()));
  }
  return outcome;
}

// False keeps the window open with its lines. True is returned once an invoice or a payment has
// been recorded, the two cases CanClose lets through without asking.
bool LCashSaleWindow::OnOK() {
  LCashSaleValues values;
  GatherValues(values);
  if (m_recordsInvoice) {
    if (!m_editor || m_editor->GetLineCount() == 0) {
      LShowBubbleTip(m_editor.get(), kItemLinesList,
                     "A blank invoice cannot be saved. Fill in at least one line in the list.", 2, "Blank Invoice");
      return false;
    }
    // The invoice window checks and records them as any new invoice of the cash-sale customer.
    LInvoiceValues invoice;
    invoice.customer = kCashSaleCustomer;
    invoice.salesPerson = values.salesPerson;
    invoice.depositAccount = values.depositAccount;
    invoice.lines = values.lines;
    invoice.notes = values.notes;
    invoice.internalNotes = values.internalNotes;
    // When the invoice window closes without recording, the sale window stays as it was and the
    // lines can still be recorded another way.
    if (!ShowInvoiceWindowFilled(this, m_profile, invoice)) return false;
    // This path fills no payment into m_result, so without the flag CanClose would ask whether to
    // discard a sale that has become an invoice.
    m_recorded = true;
    return true;
  }
  LPayDialog dialog(m_profile, *this, values, m_method == LCashSaleMethod::kCheck);
  if (!dialog.Run(this)) return false;
  const LOperationOutcome& outcome = dialog.Outcome();
  // The dialog closed by OK, but that includes refusals at this window's controls, failures and
  // unsettled questions; kSaved alone goes on to the receipt.
  switch (outcome.kind) {
    case LOutcomeKind::kSaved: break;
    case LOutcomeKind::kRefused: {
      // A refusal naming a control of this window is shown there, for example 160 at the deposit
      // account. With no control named, or one that is not found, kLCmdOK stands in, and the tip
      // then goes to the item lines.
      const int control = outcome.control > 0 && LFindControl(m_view, outcome.control) ? outcome.control : kLCmdOK;
      if (control == kLCmdOK && m_editor) {
        LShowBubbleTip(m_editor.get(), kItemLinesList, outcome.message.c_str(), 2,
                       outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
      } else {
        LFocusControl(this, control);
        LShowBubbleTip(this, control, outcome.message.c_str(), 2, outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
      }
      return false;
    }
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    default: return false;
  }
  // The sale is recorded by now, so whatever comes of the preview does not change the result.
  if (dialog.Printing()) {
    LDataRecord receipt;
    (void)LReadMiscRecord(m_profile, "Receipt", receipt);
    LDocumentJob job;
    job.business = &m_profile;
    job.envelope = receipt.GetBool("SmallReceipt", false);
    // Filled in by Record, which the dialog called on this window.
    job.number = m_result.payment;
    (void)ShowDocumentPrintPreview(LDocumentOutputKind::kReceipt, this, job, false, "Payment", false, false);
  }
  return true;
}

void LCashSaleWindow::OnResize(int width, int height) {
  LResizableDialog::OnResize(width, height);
  if (!m_editor) return;
  const int u = LLayoutCharWidths(this, 1), m = 2 * u, line = LLayoutCharHeights(this, 1.23f);
  const int t = LLayoutCharHeights(this, 0.94f), g = LLayoutCharHeights(this, 0.59f), s = LLayoutCharWidths(this, 1.25f);
  const int panel = LLayoutCharWidths(this, 37);
  const int gridHeight = std::max(g + 4 * line, height - (8 * line + 6 * g + 2 * t + 1));
  m_editor->SetRect(m, t, width - 2 * m, gridHeight);
  const int buttonsTop = height - t - g - line;
  const int separatorTop = buttonsTop - g - 1;
  LSetControlRect(this, C::kSeparator, {m, separatorTop, width - 2 * m, 1});
  LSetControlRect(this, kLCmdHelp, {width - m - line, buttonsTop, line, line});
  const int cancelWidth = LMeasureLabelText(this, "Cancel") + 4 * u;
  // Fixed, not measured like Cancel, because the caption changes between "Record Cash", "Record
  // Check" and "Record Invoice" without a new layout.
  const int okWidth = 22 * u;
  LSetControlRect(this, kLCmdOK, {width - m - line - s - okWidth, buttonsTop, okWidth, line});
  LSetControlRect(this, kLCmdCancel, {width - m - line - 2 * s - okWidth - cancelWidth, buttonsTop, cancelWidth, line});
  const int panelTop = t + gridHeight + g;
  LSetControlRect(this, C::kTotals, {width - m - panel, panelTop, panel, std::max(line, separatorTop - g - panelTop)});
  // The panel's rectangle has just changed, so its content is fitted again.
  m_totals.UpdateContentSize();
  // At the left, upward from above the separator: the notes, their captions, the salesperson and
  // the deposit account.
  const int column = std::max(10 * u, (width - panel - 2 * m - 2 * s) / 2);
  const int notesTop = separatorTop - g - 4 * line;
  LSetControlRect(this, C::kNotes, {m, notesTop, column, 4 * line});
  LSetControlRect(this, C::kInternalNotes, {m + column + s, notesTop, column, 4 * line});
  const int captionsTop = notesTop - g - line;
  LSetControlRect(this, C::kNotesLabel, {m, captionsTop, column, line});
  LSetControlRect(this, C::kInternalNotesLabel, {m + column + s, captionsTop, column, line});
  // The wider caption sets the width for both, so the two fields start at the same place.
  const int captionWidth = std::max(LMeasureLabelText(this, "Deposit Account:"), LMeasureLabelText(this, "Salesperson:")) + u;
  // The fields end twelve character widths beyond the first notes column, whatever the captions
  // measure, unless that would leave them narrower than ten units.
  const int listWidth = std::max(10 * u, column + LLayoutCharWidths(this, 12) - captionWidth);
  const int salesTop = captionsTop - g - line, depositTop = salesTop - g - line;
  LSetControlRect(this, C::kSalespersonLabel, {m, salesTop + 2, captionWidth, line});
  LSetControlRect(this, C::kSalesperson, {m + captionWidth, salesTop, listWidth, line});
  LSetControlRect(this, C::kDepositLabel, {m, depositTop + 2, captionWidth, line});
  LSetControlRect(this, C::kDeposit, {m + captionWidth, depositTop, listWidth, line});
}

bool ShowCashSaleWindow(LWindow* owner, LProfile& profile) {
  LCashSaleWindow window(profile);
  return window.Run(owner);
}
