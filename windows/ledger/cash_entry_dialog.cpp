// The cash transaction dialog: building and filling it (a new payment or receipt, a recorded
// cheque), the payee and the cash account, the allocation grid with its totals, the templates,
// Record through RecordCashTransaction with the cheque printed after it, and the openers.
#include "windows/ledger/cash_entry_dialog.h"

#include <strings.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_transaction.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "ledger/cheque_operations.h"
#include "ledger/cheque_output.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/field_checks.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/window_services.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/template_dialogs.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

namespace C = LCashEntryIds;

// Column indexes here are the ones the cell handlers compare against. Column 0, with the blank
// title, holds the delete button. The null title ends the array, so a new column goes before it
// and also needs an entry in kOrder and an argument in ShowGrid.
const LVColDynamicGlobal kCashEntryDialogColumns[] = {{"", 2, 2, false},       {"Account", 20, 0, true}, {"Amount", 15, 1, false},
                                       {"Tax", 10, 0, false},   {"CR/DR", 10, 0, false},  {nullptr, 0, 0, false}};
const LVExtCol kCellKinds[] = {{C::kColDelete, kLCellButton},  {C::kColAccount, kLCellPullDown},
                               {C::kColAmount, kLCellEditable}, {C::kColTax, kLCellPullDown},
                               {C::kColSide, kLCellPullDown},   {-1, 0}};

std::string DateText(LTime day) {
  LShortString text;
  LFormatDate(day, text);
  return text.c_str();
}

const char* IntroText(bool payment) {
  return payment ? "For a payment or purchase transaction enter the details of the transaction and then allocate the "
                   "amount to one or more accounts."
                 : "For a receipt or deposit transaction enter the details of the transaction and then allocate the "
                   "amount to one or more accounts.";
}

// The text broken into lines at blanks so that each line fits the pixel width (labels do not wrap
// by themselves).
std::string WrappedText(LWindow* w, const char* text, int width) {
  // Greedy filling: each word joins the current line if the result still fits, else the line is
  // closed and the word starts the next. If "aa bb" fits and "aa bb cc" does not, the result is
  // "aa bb\ncc". A single word wider than the limit stays whole on its own line, because a break
  // is made only when the line already has text.
  std::string out, line;
  std::string rest = text;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string word = rest.substr(0, blank);
    rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && LMeasureLabelText(w, longer.c_str()) > width) {
      out += line + "\n";
      line = word;
    } else {
      line = longer;
    }
  }
  return out + line;
}

// Builds the opening as a value so that the cheque constructor can pass it in its initializer
// list. A dialog opened on a cheque is a payment, has the cheque method preselected and closes
// after one recording.
LCashEntryOpening ChequeOpening() {
  LCashEntryOpening opening;
  opening.payment = true;
  opening.preselectCheque = true;
  opening.closeAfterRecording = true;
  return opening;
}

}  // namespace

LCashEntryDlg::LCashEntryDlg(LProfile& profile, const LCashEntryOpening& opening)
    : LAccountLinesDialog({opening.payment ? "PaymentEntryDlg" : "CashEntryDlg", 108, 43, 108, 40, C::kGrid, 30}),
      m_profile(profile),
      m_opening(opening),
      m_cheque(LUsesChequeWord()),
      m_grid(profile, opening.payment ? LGridKind::kCashPayment : LGridKind::kCashReceipt) {
  // Receipts never track tax here: m_tracking stays false, which hides the Tax column and leaves
  // no room for tax lines in the layout.
  m_tracking = opening.payment && LTracksTaxPaid(profile);
}

LCashEntryDlg::LCashEntryDlg(LProfile& profile, const char* checkNumber)
    : LAccountLinesDialog({"PaymentEntryDlg", 108, 43, 108, 40, C::kGrid, 30}),
      m_profile(profile),
      m_opening(ChequeOpening()),
      m_editedCheque(checkNumber ? checkNumber : ""),
      m_cheque(LUsesChequeWord()), m_grid(profile, LGridKind::kCashPayment) {
  // The cheque number also serves as the transaction reference, so OnCreate takes the branch that
  // shows it and skips the automatic one. A null or empty number leaves m_editedCheque empty, and
  // the dialog then behaves as a new payment.
  m_opening.reference = m_editedCheque;
  m_tracking = LTracksTaxPaid(profile);
}

LTemplateTable LCashEntryDlg::Templates() const {
  return m_opening.payment ? LTemplateTable::kPayments : LTemplateTable::kReceipts;
}

// Works in stages that must keep their order: create the controls, fill the lists, set the opening
// values or load the cheque, and only then attach the change commands and compute totals, balance
// and button states. Payee, method and cheque controls exist for payments only, which is why later
// code tests m_opening.payment before reading them.
void LCashEntryDlg::OnCreate() {
  SetHelpTopic(m_opening.payment ? "cashtxn" : "recmoney");
  const bool payment = m_opening.payment;
  if (m_platformWindow) m_platformWindow->SetTitle(payment ? "Payments and Purchases" : "Receipts and Deposits");
  // Controls are created with an empty rectangle; LayOut gives them their places once the client
  // size is known.
  const LPixelRect none;
  LCreateStaticText(this, C::kIntro, IntroText(payment), none);
  LCreateStaticText(this, C::kDateLabel, "Transaction date:", none);
  LCreateDatePicker(this, C::kDate, 0, 0, 10, 0);
  if (payment) {
    LCreateStaticText(this, C::kPayeeLabel, "Pay to:", none);
    LCreateComboBox(this, C::kPayee, 0, 0, 10);
    LCreateButton(this, C::kSupplierList, "...", none);
    LCreateButton(this, C::kEditSupplier, "Edit", none);
  }
  LCreateStaticText(this, C::kAccountLabel, payment ? "Account paid from:" : "Deposit account:", none);
  LCreatePullDown(this, C::kAccount, none);
  LCreateStaticText(this, C::kBalanceLabel, "Account Balance:", none);
  LCreateTextInputWithFlags(this, C::kBalance, LEditFlagsOf({kLEditReadOnly}), none);
  if (payment) {
    LCreateStaticText(this, C::kMethodLabel, "Method:", none);
    LCreatePullDown(this, C::kMethod, none);
  }
  LCreateStaticText(this, C::kAmountLabel, "Amount:", none);
  LCreateTextInput(this, C::kAmount, "", none);
  LCreateStaticText(this, C::kReferenceNumberLabel, "Reference number:", none);
  LCreateTextInput(this, C::kReferenceNumber, "", none);
  LCreateStaticText(this, C::kReferenceLabel, "Transaction reference:", none);
  LCreateTextInput(this, C::kReference, "", none);
  if (payment) {
    LCreateStaticText(this, C::kChequeLabel, m_cheque ? "Cheque no.:" : "Check no.:", none);
    LCreateTextInputWithFlags(this, C::kCheque, LEditFlagsOf({kLEditNumbersOnly}), none);
  }
  LCreateStaticText(this, C::kMemoLabel, "Journal memo:", none);
  LCreateEditView(this, C::kMemo, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), {0, 0, 200, 40});
  LCreateStaticText(this, C::kAllocationLabel, "Account Allocation", none);
  LCreateListView(this, C::kGrid, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, C::kGrid, kCashEntryDialogColumns, nullptr, this, kCellKinds);
  // Moves the delete button, column 0, to the right end of the display. The handlers still get the
  // original indexes.
  static const int kOrder[] = {1, 2, 3, 4, 0};
  LListViewRearrangeColumns(this, C::kGrid, 5, kOrder);
  LListViewSetAlternatingRows(this, C::kGrid);
  LListViewSetSelectionCommand(this, C::kGrid, C::kCmdSelection);
  // Hides the Tax column instead of leaving it out, so the column indexes are the same with and
  // without tax tracking.
  LListViewShowColumn(this, C::kGrid, C::kColTax, m_tracking);
  if (LCocoaListViewManager* manager = LFindListManager(this, C::kGrid)) manager->SetRightClickCommand(C::kCmdGridMenu);
  LCreateStaticText(this, C::kTotals, "", none);
  LCreateButton(this, C::kTemplate, "Use Template...", none);
  LCreateButton(this, C::kAdd, "Add", none);
  LCreateButton(this, C::kRemove, "Remove", none);
  // Cancel before Record, in the order Tab takes them and as they stand.
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  if (payment) {
    LCreateButton(this, kLCmdOK, "Record", {}, 0, 0, 10, 21, true);
    LSetButtonDownCommand(this, kLCmdOK, C::kCmdRecordMenu);
  } else {
    LCreatePushButton(this, kLCmdOK, "Record", 0, 0, 96, 21);
  }
  LSetDefaultButton(this, kLCmdOK);
  LCreateHelpButton(this, 0, 0);
  // Measured on the longest caption the button can take. LayOut reserves this width from the
  // start, so switching from "Record" to the printing caption needs no new layout.
  m_recordWidth = LMeasureLabelText(this, m_cheque ? "Record and print cheque" : "Record and print check") +
                  LLayoutCharWidths(this, 4);

  if (payment) {
    LCompanyDetails company;
    LReadCompanyDetails(m_profile, company);
    for (LCsvFieldTokenizer t(company.paymentMethods.c_str()); !t.AtEnd(); t.Next())
      LPullDownAddItem(this, C::kMethod, t.Field());
    // Looks for the spelling in use, "Cheque" or "Check", only when the opening asks for it. If
    // the company's list of methods lacks that word the search gives -1 and the first method is
    // selected.
    const int word = m_opening.preselectCheque ? LPullDownFindItem(this, C::kMethod, m_cheque ? "Cheque" : "Check") : -1;
    LPullDownSelect(this, C::kMethod, word >= 0 ? word : 0);
    LPullDownSetChangeCommand(this, C::kMethod, C::kCmdSelection);
    FillPayees();
  }
  FillAccounts();
  LDatePickerSetTime(this, C::kDate, time(nullptr));
  LDatePickerRestrictToDate(this, C::kDate);

  // Read before the two branches because both the next cheque number and the reference prefix come
  // from it. The result is ignored: values that are absent fall back to 1, "PMT" or "REC" in the
  // calls below.
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  if (!m_editedCheque.IsEmpty()) {
    LoadCheque();
  } else {
    if (!m_opening.date.IsEmpty()) {
      LTime day = 0;
      LParseDateTime(&day, m_opening.date.c_str(), "12:00:00");
      // The picker already shows today, so an opening date that does not parse leaves today's date
      // standing.
      if (day > 0) LDatePickerSetTime(this, C::kDate, day);
    }
    LSetControlText(this, C::kCheque, std::to_string(options.GetInt64("RefNumberCheck", 1)).c_str());
    LShortString amount;
    m_profile.FormatMoney(m_opening.amount, amount);
    LSetControlText(this, C::kAmount, amount.c_str());
    LLongString memo;
    memo.AssignText(!m_opening.memo.IsEmpty() ? m_opening.memo.c_str() : payment ? "Payment" : "Receipt");
    LSetControlTextLong(this, C::kMemo, memo);
    SelectLastAccount();
  }
  // Without a given reference the box shows the prefix followed by the literal [AUTO], for example
  // PMT[AUTO]. That text goes to RecordCashTransaction as it is, so code that needs the reference
  // really recorded must take it from the result, as OnRecord does.
  if (!m_opening.reference.IsEmpty()) {
    LSetControlText(this, C::kReference, m_opening.reference.c_str());
  } else {
    LShortString prefix;
    options.GetString(payment ? "RefPrefixPayment" : "RefPrefixReceipt", payment ? "PMT" : "REC", prefix);
    LShortString reference;
    LFormatShortText(reference, "%s[AUTO]", prefix.c_str());
    LSetControlText(this, C::kReference, reference.c_str());
  }
  static const LToolTipRow kTips[] = {
      {C::kSupplierList, "Open the supplier list window."},
      {C::kEditSupplier, "Edit the supplier record."},
      {C::kReferenceNumber, "Enter an optional reference number. This is usually provided by the supplier."},
      {C::kReference, "This required number is used as the transaction reference recorded to the journal."},
      {C::kMemo, "Enter the transaction description."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);
  LSetControlToolTipWithShortcut(this, C::kAmount,
                                 payment ? "Enter the total amount paid from the above account."
                                         : "Enter the total amount deposited to the above account.",
                                 nullptr, 0);
  // The amount box starts with the focus, as if it had just gained it.
  LFocusControl(this, C::kAmount);
  m_amountOnFocus = LControlTextTrimmed(this, C::kAmount);
  m_amountFocus = true;
  // Attached only now that the fields hold their opening values, so the filling above sends no
  // commands to this dialog. The direct calls below do the first update once.
  LSetTextChangeCommand(this, C::kAmount, C::kCmdAmountChanged);
  LSetFocusLostCommand(this, C::kAmount, C::kCmdAmountLeft);
  LSetAmountInput(this, C::kAmount, m_profile.m_regional);
  LSetFocusCommand(this, C::kAmount, C::kCmdAmountEntered);
  LPullDownSetChangeCommand(this, C::kAccount, C::kCmdAccountChanged);
  UpdateTemplateButton();
  UpdateTotals();
  // Shows the opening balance. If item 0 is still selected because there is no account to choose,
  // this call opens the new-account dialog straight away.
  OnAccountChanged();
  if (payment) {
    LComboBoxSetChangeCommand(this, C::kPayee, C::kCmdPayeeChanged);
    LSetTextChangeCommand(this, C::kPayee, C::kCmdPayeeChanged);
    UpdateEditSupplierButton();
  }
  UpdateCommandStates();
}

void LCashEntryDlg::OnDestroy() { LResizableDialog::OnDestroy(); }

void LCashEntryDlg::LoadCheque() {
  if (!LoadChequeForEdit(m_profile, m_editedCheque.c_str(), m_edited)) return;
  LSetControlText(this, C::kCheque, m_edited.chequeNumber.c_str());
  LTime day = 0;
  LParseDateTime(&day, m_edited.date.c_str(), "12:00:00");
  if (day > 0) LDatePickerSetTime(this, C::kDate, day);
  LComboBoxSetText(this, C::kPayee, m_edited.payee.c_str());
  LSetControlTextLong(this, C::kMemo, m_edited.memo);
  LSetControlText(this, C::kAmount, m_edited.amount.c_str());
  LSetControlText(this, C::kReferenceNumber, m_edited.referenceNumber.c_str());
  // Compared with 0, not -1, because item 0 is the entry that creates an account: a match there is
  // no account to pay from. SelectLastAccount and UseTemplate test the same way.
  if (LPullDownFindItem(this, C::kAccount, m_edited.account.c_str()) > 0)
    LPullDownSelectText(this, C::kAccount, m_edited.account.c_str());
  else
    SelectLastAccount();
  // OnCreate looked only for the spelling in use, so a list written the other way may still stand
  // on its first item. Both spellings are tried here, since the method box is disabled for a
  // recorded cheque and the user could not correct it.
  if (LPullDownGetSelection(this, C::kMethod) == 0) {
    const int check = LPullDownFindItem(this, C::kMethod, "Check");
    const int cheque = LPullDownFindItem(this, C::kMethod, "Cheque");
    if (check >= 0 || cheque >= 0) LPullDownSelect(this, C::kMethod, check >= 0 ? check : cheque);
  }
  m_grid.Clear();
  for (const LCashRow& row : m_edited.rows) m_grid.AppendStoredRow(row.account.c_str(), row.amount, row.tax.c_str());
  ShowGrid();
}

void LCashEntryDlg::FillAccounts() { LFillCashAccountPullDown(this, C::kAccount, m_profile); }

void LCashEntryDlg::FillPayees() {
  // Saved first because emptying the combo box may take the typed text with it; it is put back
  // once the names are in, even if it matches no supplier.
  const std::string typed = PayeeText();
  LComboBoxDeleteAll(this, C::kPayee);
  std::vector<std::string> names;
  // The init statement holds the returned handle for the whole loop, so the summaries it gives
  // access to stay valid while s refers to them.
  for (const auto kept = ListSupplierSummaries(m_profile); const LSupplierSummary& s : *kept) names.push_back(s.name);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& name : names) LComboBoxAddItem(this, C::kPayee, name.c_str());
  if (!typed.empty()) LComboBoxSetText(this, C::kPayee, typed.c_str());
}

// Tries the opening's account, else the one last used for this direction, and falls back to index
// 1, the first real account. With a count of 1 the list has only the create entry and the
// selection is left alone.
void LCashEntryDlg::SelectLastAccount() {
  LShortString text = m_opening.account;
  if (text.IsEmpty()) {
    LLastCashAccounts last;
    LReadLastCashAccounts(m_profile, last);
    text = m_opening.payment ? last.payment : last.receipt;
  }
  if (LPullDownFindItem(this, C::kAccount, text.c_str()) > 0)
    LPullDownSelectText(this, C::kAccount, text.c_str());
  else if (LPullDownGetCount(this, C::kAccount) > 1)
    LPullDownSelect(this, C::kAccount, 1);
}

void LCashEntryDlg::ShowBalance(const char* description) {
  LShortString accounts, number;
  LDataRecord account;
  // Each step needs the one before it: the table path, then the number found by description, then
  // the record. If one fails, the balance box keeps what it showed.
  if (!m_profile.m_dataStore || !m_profile.m_dataStore->OpenTable(accounts, "Accounts") ||
      !FindAccountInTable(accounts.c_str(), description, number) || !account.Load(accounts.c_str(), number.c_str()))
    return;
  LShortString text;
  m_profile.FormatMoney(account.GetInt64("TotalBalance", 0), text);
  LSetControlText(this, C::kBalance, text.c_str());
}

// Item 0 is a command, not an account, so the selection must be moved off it before a balance can
// be shown. The list is refilled after the new-account dialog even if it was cancelled, which also
// resets the selection to be made.
void LCashEntryDlg::OnAccountChanged() {
  if (LPullDownGetSelection(this, C::kAccount) == 0) {
    // "-- Create a new account --": the new account, when one was made and is a cash account,
    // else the last account.
    LShortString created;
    RunAddNewAccountDialog(this, m_profile, &created);
    FillAccounts();
    if (!created.IsEmpty() && LPullDownFindItem(this, C::kAccount, created.c_str()) > 0)
      LPullDownSelectText(this, C::kAccount, created.c_str());
    else
      SelectLastAccount();
  }
  // Still no account, for example when the user made none and the list has no other entry, so
  // there is no balance to show.
  if (LPullDownGetSelection(this, C::kAccount) <= 0) return;
  LShortString trimmed;
  LTrimmedCopy(LPullDownSelectedText(this, C::kAccount).c_str(), trimmed);
  ShowBalance(trimmed.c_str());
}

// Receipts have no payee box, so they give an empty text without touching the control. Callers can
// therefore use this for both directions.
std::string LCashEntryDlg::PayeeText() {
  if (!m_opening.payment) return "";
  LShortString trimmed;
  LTrimmedCopy(LComboBoxText(this, C::kPayee).c_str(), trimmed);
  return trimmed.c_str();
}

void LCashEntryDlg::UpdateEditSupplierButton() {
  const std::string payee = PayeeText();
  LShortString key;
  // The payee may be free text; the button works only when it names a stored supplier. The key
  // found here is dropped, and EditSupplier looks it up again because the text can change in
  // between.
  LEnableControl(this, C::kEditSupplier, !payee.empty() && FindSupplierKey(m_profile, payee.c_str(), key));
}

// The result of the parse is ignored on purpose: this runs at each change of the amount text, when
// a half-typed number must not raise a message. RecordCashTransaction gets the text itself, not
// this value.
int64_t LCashEntryDlg::AmountShown() {
  int64_t amount = 0;
  (void)LParseTypedAmount(m_profile, LControlTextTrimmed(this, C::kAmount).c_str(), &amount);
  return amount;
}

void LCashEntryDlg::OnAmountLeft() {
  const std::string text = LControlTextTrimmed(this, C::kAmount);
  if (m_amountFocus && m_amountOnFocus != text) {
    int64_t amount = 0;
    // Only readable text is rewritten in the money format. Anything else stays as typed, so the
    // user can see and correct it.
    if (LParseTypedAmount(m_profile, text.c_str(), &amount)) {
      LShortString shown;
      m_profile.FormatMoney(amount, shown);
      LSetControlText(this, C::kAmount, shown.c_str());
    }
    // The focus goes on where the user sent it (Tab leaves at its first press); the amount
    // shows in the money format.
    m_amountFocus = false;
    m_amountOnFocus = text;
  } else {
    m_amountFocus = true;
  }
  UpdateTotals();
}

bool LCashEntryDlg::ChequeMethod() {
  if (!m_opening.payment) return false;
  return LIsChequeMethod(LPullDownSelectedText(this, C::kMethod).c_str());
}

// Rebuilds the list from m_grid, which holds the real rows; the list is only their picture. The
// selection is restored by position, not by row: after deleting selected row 1 of 3, the former
// row 2 is selected, and after deleting the last row nothing is.
void LCashEntryDlg::ShowGrid() {
  const int selected = LListViewGetSelectedRow(this, C::kGrid);
  LListViewDeleteAllRows(this, C::kGrid);
  LShortString amount;
  for (const LGridRow& row : m_grid.Rows()) {
    amount.Clear();
    m_profile.FormatMoney(row.amount, amount);
    LListViewAddRow(this, C::kGrid, "", row.account.c_str(), amount.c_str(), row.tax.c_str(), row.side.c_str(),
                          nullptr);
  }
  if (selected >= 0 && selected < LListViewGetRowCount(this, C::kGrid)) LListViewSelectRow(this, C::kGrid, selected);
}

void LCashEntryDlg::UpdateTotals() {
  // The amount and payee are handed to the grid first, because the remaining amount and the tax
  // lines are computed from what it was last told. Code that changes either box has to come
  // through here, or the totals describe old input.
  m_grid.SetTotal(AmountShown());
  m_grid.SetPayee(PayeeText().c_str());
  m_remaining = m_grid.Totals().remaining;
  std::vector<std::pair<LShortString, LShortString>> taxes;
  m_grid.TaxRows(taxes);
  std::string shown;
  for (const auto& [caption, amount] : taxes) shown += std::string(caption.c_str()) + "  " + amount.c_str() + "\n";
  LShortString balance;
  m_grid.BalanceText(balance);
  shown += balance.c_str();
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  LSetControlText(this, C::kTotals, shown.c_str());
}

// One button has two roles, chosen by whether the grid has rows. OnTemplateButton makes the same
// test, so the two must change together or the caption would not match the action. With an empty
// grid and no saved templates the button is disabled.
void LCashEntryDlg::UpdateTemplateButton() {
  if (!m_grid.Rows().empty()) {
    LSetButtonText(this, C::kTemplate, "Save As Template...");
    LSetControlToolTipWithShortcut(this, C::kTemplate, "Press to save accounts information as template", nullptr, 0);
    LEnableControl(this, C::kTemplate, true);
  } else {
    LSetButtonText(this, C::kTemplate, "Use Template...");
    LSetControlToolTipWithShortcut(this, C::kTemplate, "Press to select template from a list of previously saved",
                                   nullptr, 0);
    LEnableControl(this, C::kTemplate, !LIsTemplateTableEmpty(m_profile, Templates()));
  }
}

void LCashEntryDlg::OnTemplateButton() {
  if (!m_grid.Rows().empty())
    SaveAsTemplate();
  else
    UseTemplate();
}

// Collects the dialog's state through GatherValues, the same way as recording does, but posts
// nothing. The cash account is stored by number, left empty when the lookup fails, and UseTemplate
// turns the number back into a description.
void LCashEntryDlg::SaveAsTemplate() {
  LShortString name;
  if (!RunNameTemplateDialog(this, m_profile, Templates(), name)) return;
  LCashTransactionValues values;
  GatherValues(values);
  LTransactionTemplate entry;
  LShortString accounts;
  if (m_profile.m_dataStore && m_profile.m_dataStore->OpenTable(accounts, "Accounts"))
    (void)FindAccountInTable(accounts.c_str(), values.account.c_str(), entry.baseAccount);
  entry.baseAmount = AmountShown();
  entry.description.AssignText(values.memo.View().substr(0, 259));
  for (const LCashRow& row : values.rows) {
    LTemplateRow r;
    r.account = row.account;
    // Receipts store no tax in their templates, whatever the grid row carries.
    r.tax = m_opening.payment ? row.tax : LShortString();
    r.amount = row.amount;
    entry.rows.push_back(r);
  }
  if (!SaveTransactionTemplate(m_profile, Templates(), name.c_str(), entry))
    LShowErrorMessage(this, "The template could not be saved.");
  UpdateTemplateButton();
}

void LCashEntryDlg::UseTemplate() {
  LShortString name;
  if (!RunSelectTemplateDialog(this, m_profile, Templates(), name)) return;
  LTransactionTemplate entry;
  if (!LoadTransactionTemplate(m_profile, Templates(), name.c_str(), entry)) return;
  LShortString description;
  GetAccountDescription(m_profile, entry.baseAccount.c_str(), description);
  // An account that is gone or is no longer in the cash list leaves the present choice in place;
  // the amount, memo and rows of the template are still applied.
  if (!description.IsEmpty() && LPullDownFindItem(this, C::kAccount, description.c_str()) > 0) {
    LPullDownSelectText(this, C::kAccount, description.c_str());
    ShowBalance(description.c_str());
  }
  LShortString amount;
  m_profile.FormatMoney(entry.baseAmount, amount);
  LSetControlText(this, C::kAmount, amount.c_str());
  LSetControlTextLong(this, C::kMemo, entry.description);
  // Stored rows replace the grid's contents and are not added to them. The button is updated after
  // that because it now has rows to offer for saving, and the totals come last because they read
  // the new amount and rows.
  m_grid.Clear();
  for (const LTemplateRow& row : entry.rows) m_grid.AppendStoredRow(row.account.c_str(), row.amount, row.tax.c_str());
  ShowGrid();
  UpdateTemplateButton();
  UpdateTotals();
}

// Fills the drop-down of the cell being opened, so the choices reflect the grid at that moment.
// Columns without a list add nothing. The chosen title comes back to OnItemChosen as text.
void LCashEntryDlg::FillList(int, int column, int) {
  LStringList items;
  if (column == C::kColAccount) {
    m_grid.AccountChoices(items);
  } else if (column == C::kColTax) {
    m_grid.TaxChoices(items);
  } else if (column == C::kColSide) {
    items.Add("DR");
    items.Add("CR");
  }
  for (uint64_t i = 0; i < items.Count(); ++i) LListViewDropDownAddItem(this, items[i]);
}

void LCashEntryDlg::OnItemChosen(int, int row, int column, int, const char* title) {
  if (row < 0 || static_cast<size_t>(row) >= m_grid.Rows().size() || !title) return;
  // Brings the grid up to date before the choice is applied, so that amounts or taxes it derives
  // rest on what the boxes show now.
  m_grid.SetTotal(AmountShown());
  m_grid.SetPayee(PayeeText().c_str());
  const auto index = static_cast<size_t>(row);
  if (column == C::kColAccount) {
    // "-- Create a new account --" keeps the row's account and opens the new-account dialog once
    // the cell's list has closed; the new account is offered the next time the list opens.
    if (m_grid.ChooseAccount(index, title) == LAllocationGrid::LChoice::kCreateAccount)
      LRunLater(nullptr, [this, alive = std::weak_ptr<bool>(m_alive)] {
        // Runs after this handler has returned, when the dialog may already be destroyed. The weak
        // pointer to m_alive is tested first, because calling IsOpen on a destroyed dialog would
        // itself be invalid.
        if (!alive.expired() && IsOpen()) RunAddNewAccountDialog(this, m_profile, nullptr);
      });
  } else if (column == C::kColTax) {
    m_grid.ChooseTax(index, title);
  } else if (column == C::kColSide) {
    m_grid.ChooseSide(index, title);
  }
  // Redrawn even when the create entry was picked, which puts the row's own account back in the
  // cell in place of that entry's text.
  ShowGrid();
  UpdateTotals();
}

void LCashEntryDlg::OnEndEdit(int, int row, int column, const char* text, LCocoaView*) {
  if (column != C::kColAmount || row < 0) return;
  (void)m_grid.EditAmount(static_cast<size_t>(row), text ? text : "");
  // The result of the edit is ignored because this redraw settles it: the cell shows the amount
  // the grid holds, in the money format, whether or not the typed text was accepted.
  ShowGrid();
  UpdateTotals();
}

void LCashEntryDlg::OnCellClick(int row, int column) {
  if (column != C::kColDelete || row < 0) return;
  // A click on the delete button removes the row without a question, unlike the Remove button.
  m_grid.RemoveRow(static_cast<size_t>(row));
  ShowGrid();
  UpdateTemplateButton();
  UpdateTotals();
}

void LCashEntryDlg::DeleteSelectedRows(bool ask) {
  const std::vector<int> rows = LListViewRowsToDelete(this, C::kGrid, ask);
  if (rows.empty()) return;
  // Goes from the last index to the first, as each removal moves later rows up. With rows 1 and 3
  // selected, removing 1 first would turn row 3 into row 2 and the second removal would hit the
  // wrong one.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_grid.RemoveRow(static_cast<size_t>(*it));
  // Emptied before ShowGrid so that it finds no selected row. Otherwise the selection would carry
  // over by position to a row the user never chose.
  LListViewDeleteAllRows(this, C::kGrid);
  ShowGrid();
  UpdateTotals();
  UpdateTemplateButton();
}

void LCashEntryDlg::ShowRecordMenu() {
  LFocusControl(this, kLCmdOK);
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(C::kCmdRecord, "Record");
  menu.AddItem(C::kCmdRecordAndPrint, m_cheque ? "Record and print cheque" : "Record and print check");
  // m_print is 0 or 1 and is used as an offset, so the ID of the print command must be exactly one
  // above kCmdRecord for the tick to land on the right item.
  menu.CheckItem(C::kCmdRecord + m_print, true);
  menu.EnableItem(C::kCmdRecordAndPrint, ChequeMethod());
  LMenu::PopUpUnderControl(this, &menu, kLCmdOK);
}

void LCashEntryDlg::PickSupplier() {
  LShortString name;
  const bool chosen = ChooseSupplier(this, m_profile, name);
  // Refilled in any case, since suppliers may have been added or renamed in the list window.
  // FillPayees puts the typed text back, so the chosen name has to be set after it.
  FillPayees();
  LComboBoxSetText(this, C::kPayee, chosen ? name.c_str() : "");
  UpdateEditSupplierButton();
  UpdateTotals();
}

void LCashEntryDlg::EditSupplier() {
  const std::string payee = PayeeText();
  LShortString key, name;
  if (payee.empty() || !FindSupplierKey(m_profile, payee.c_str(), key)) return;
  if (!ShowSupplierSheet(this, m_profile, key, &name)) return;
  FillPayees();
  // Follows a rename made in the supplier sheet. A name that differs only in letter case leaves
  // the box as the user typed it.
  if (!name.IsEmpty() && strcasecmp(name.c_str(), payee.c_str()) != 0) LComboBoxSetText(this, C::kPayee, name.c_str());
  UpdateTotals();
}

// Handled commands end by updating the command states; those of the base class return before that.
void LCashEntryDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case C::kTemplate: OnTemplateButton(); break;
    case C::kSupplierList: PickSupplier(); break;
    case C::kEditSupplier: EditSupplier(); break;
    case C::kAdd: {
      m_grid.SetTotal(AmountShown());
      m_grid.SetPayee(PayeeText().c_str());
      const size_t row = m_grid.AddRow();
      ShowGrid();
      // ShowGrid restores the earlier selection, so the new row is selected afterwards.
      LListViewSelectRow(this, C::kGrid, static_cast<int>(row));
      UpdateTemplateButton();
      UpdateTotals();
      break;
    }
    // The Remove button asks before deleting; the grid's context menu, further down, deletes
    // without asking.
    case C::kRemove: DeleteSelectedRows(true); break;
    case C::kCmdRecordMenu: ShowRecordMenu(); break;
    case C::kCmdAmountChanged: UpdateTotals(); break;
    case C::kCmdGridMenu: {
      LMenu menu;
      LMenu::Create(&menu, this, "");
      menu.AddItem(C::kCmdDeleteRows, "Delete");
      menu.EnableItem(C::kCmdDeleteRows, LListViewGetSelectedCount(this, C::kGrid) > 0);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case C::kCmdSelection: break;
    case C::kCmdAmountLeft: OnAmountLeft(); break;
    case C::kCmdAmountEntered: {
      // Remembers the text at the moment of entry, so that OnAmountLeft can tell a real change
      // from a mere visit to the box.
      m_amountOnFocus = LControlTextTrimmed(this, C::kAmount);
      m_amountFocus = true;
      UpdateTotals();
      break;
    }
    case C::kCmdDeleteRows: DeleteSelectedRows(false); break;
    case C::kCmdAccountChanged: OnAccountChanged(); break;
    case C::kCmdPayeeChanged:
      UpdateEditSupplierButton();
      UpdateTotals();
      break;
    case C::kCmdRecord:
    case C::kCmdRecordAndPrint:
      // A choice from the menu is both remembered and carried out. The caption shows it, and later
      // presses of the button repeat it through OnOK. The dialog is ended here only when OnRecord
      // says so, because this path does not go through OnOK.
      m_print = command == C::kCmdRecordAndPrint ? 1 : 0;
      LSetButtonText(this, kLCmdOK,
                     m_print ? (m_cheque ? "Record and print cheque" : "Record and print check") : "Record");
      if (OnRecord(m_print == 1)) EndDialog(kLCmdOK);
      break;
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LCashEntryDlg::UpdateCommandStates() {
  // Can be called before the window is built, when there are no controls to enable.
  if (!m_view || !LFindListView(this, C::kGrid)) return;
  // The number can be typed only for a new payment made by cheque. For a recorded cheque both the
  // number and the method are fixed.
  LEnableControl(this, C::kCheque, m_editedCheque.IsEmpty() && ChequeMethod());
  LEnableControl(this, C::kMethod, m_editedCheque.IsEmpty());
  LEnableControl(this, C::kRemove, LListViewGetSelectedCount(this, C::kGrid) > 0);
  UpdateTemplateButton();
}

// The fields are laid from the top down and the buttons and totals from the bottom up; the grid
// takes what is left between them. With a width of 600 and a margin of 20, the labels get 280, the
// fields start at 300 and are 280 wide.
void LCashEntryDlg::LayOut(int width, int height) {
  const int m = LLayoutCharWidths(this, 2), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.59f), s = LLayoutCharWidths(this, 1);
  const int labelWidth = width / 2 - m, fieldLeft = width / 2, fieldWidth = width - m - fieldLeft;
  const int introTop = LLayoutCharHeights(this, 0.94f);
  // Wrapped afresh on each layout, as the line breaks depend on the present width. The rectangle
  // below has room for two lines.
  LSetControlText(this, C::kIntro, WrappedText(this, IntroText(m_opening.payment), width - 2 * m).c_str());
  LSetControlRect(this, C::kIntro, {m, introTop, width - 2 * m, 2 * line});
  LAccountLinesForm form(this, introTop + 2 * line + g, m, labelWidth, fieldLeft, fieldWidth, line, g);
  form.Row(C::kDateLabel, C::kDate, 1);
  if (m_opening.payment)
    form.NameRow(C::kPayeeLabel, C::kPayee, C::kSupplierList, C::kEditSupplier, LLayoutCharWidths(this, 5), s);
  form.Row(C::kAccountLabel, C::kAccount, 1);
  form.Row(C::kBalanceLabel, C::kBalance, 1);
  if (m_opening.payment) form.Row(C::kMethodLabel, C::kMethod, 1);
  form.Row(C::kAmountLabel, C::kAmount, 1);
  form.Row(C::kReferenceNumberLabel, C::kReferenceNumber, 1);
  // The transaction reference shares its half with the cheque number.
  const int quarter = (fieldWidth - 2 * s) / 4;
  // The label may need more than its quarter, and the reference box gives up the difference. With
  // fieldWidth 280 and s 8 a quarter is 66; if the label needs 78, the reference gets 280 - 16 -
  // 78 - 66 = 120, and the gaps between the three stay at 8.
  const int chequeLabel = std::max(quarter, LMeasureLabelText(this, m_cheque ? "Cheque no.:" : "Check no.:") + s);
  const int referenceWidth = m_opening.payment ? fieldWidth - 2 * s - chequeLabel - quarter : fieldWidth;
  // Placed before the reference row is added, while form.y still stands at the line they share.
  LSetControlRect(this, C::kChequeLabel, {fieldLeft + referenceWidth + s, form.y + 2, chequeLabel, line});
  LSetControlRect(this, C::kCheque, {width - m - quarter, form.y, quarter, line});
  form.Row(C::kReferenceLabel, C::kReference, 1, referenceWidth);
  form.Row(C::kMemoLabel, C::kMemo, 2);
  form.Line(C::kAllocationLabel);
  const int y = form.y;
  const int buttonsTop = height - m - line;
  // At most five tax lines get room: with seven rates the totals are six lines high, the sixth
  // being the balance. Without tax tracking there is just the balance line.
  const int taxRows = m_tracking ? static_cast<int>(std::min<size_t>(m_grid.Totals().rateCount, 5)) : 0;
  const int totalsHeight = (1 + taxRows) * line;
  const int totalsTop = buttonsTop - g - totalsHeight;
  // Never less than two lines high, so in a very low window the grid runs into the totals instead
  // of getting a negative height.
  LListViewSetRect(this, C::kGrid, kCashEntryDialogColumns, {m, y, width - 2 * m, std::max(2 * line, totalsTop - g - y)});
  LSetControlRect(this, C::kTotals, {width / 2, totalsTop, width / 2 - m, totalsHeight});
  const int buttonWidth = std::max(LMeasureLabelText(this, "Cancel") + 4 * s, LLayoutCharWidths(this, 12));
  const int templateWidth = std::max(LMeasureLabelText(this, "Save As Template...") + 4 * s, buttonWidth);
  LSetControlRect(this, C::kTemplate, {m, buttonsTop, templateWidth, line});
  LSetControlRect(this, C::kAdd, {m + templateWidth + s, buttonsTop, buttonWidth, line});
  LSetControlRect(this, C::kRemove, {m + templateWidth + buttonWidth + 2 * s, buttonsTop, buttonWidth, line});
  const int recordWidth = m_opening.payment ? std::max(m_recordWidth, buttonWidth) : buttonWidth;
  LSetControlRect(this, kLCmdHelp, {width - m - line, buttonsTop, line, line});
  LSetControlRect(this, kLCmdOK, {width - m - line - s - recordWidth, buttonsTop, recordWidth, line});
  LSetControlRect(this, kLCmdCancel,
                  {width - m - line - 2 * s - recordWidth - buttonWidth, buttonsTop, buttonWidth, line});
}

// Turns the controls into the values to record, mostly as raw text, and checks nothing. Recording,
// saving a template and the question on closing all use it, so a field added to the dialog has to
// be read here.
void LCashEntryDlg::GatherValues(LCashTransactionValues& values) {
  values = LCashTransactionValues();
  values.payment = m_opening.payment;
  values.date = DateText(LDatePickerGetTime(this, C::kDate)).c_str();
  // The create entry at index 0 is passed on as an empty account, so its caption can never be
  // recorded as an account name.
  const std::string account = LPullDownGetSelection(this, C::kAccount) > 0 ? LPullDownSelectedText(this, C::kAccount) : "";
  LTrimmedCopy(account.c_str(), values.account);
  if (m_opening.payment) {
    values.method = LPullDownSelectedText(this, C::kMethod).c_str();
    values.payee = PayeeText().c_str();
  }
  values.amount = LControlTextTrimmed(this, C::kAmount).c_str();
  values.referenceNumber = LControlTextTrimmed(this, C::kReferenceNumber).c_str();
  values.reference = LControlTextTrimmed(this, C::kReference).c_str();
  if (m_opening.payment) values.chequeNumber = LControlTextTrimmed(this, C::kCheque).c_str();
  values.memo.AssignText(LControlTextLong(this, C::kMemo));
  values.memo.AssignText(values.memo.View().substr(0, 259));
  // The rows are taken after the grid has the current amount, since it may have been typed since
  // the last update.
  m_grid.SetTotal(AmountShown());
  values.rows = m_grid.ToCashRows();
  values.userName = LOsAccountLoginName();
  // Set only when a recorded cheque was really loaded. The number comes from the loaded record and
  // not from the box, and the state read at opening goes back with it unchanged.
  if (!m_editedCheque.IsEmpty() && !m_edited.editedCheque.IsEmpty()) {
    values.editedCheque = m_edited.editedCheque;
    values.chequeNumber = m_edited.chequeNumber;
    values.opened = m_edited.opened;
  }
}

bool LCashEntryDlg::OnOK() { return OnRecord(m_print == 1); }

// Closes without a question when nothing was entered or a recorded cheque is open. A dialog opened
// with 50.00 that still shows 50.00 and has no allocated amount closes silently; another non-zero
// amount, or one row with an amount, asks first.
bool LCashEntryDlg::CanClose() {
  LCashTransactionValues values;
  GatherValues(values);
  // What the user entered: an amount other than the one the dialog opened with, or allocations.
  const int64_t amount = m_profile.ParseMoney(values.amount.c_str());
  bool filled = amount != 0 && amount != m_opening.amount;
  for (const LCashRow& row : values.rows) filled = filled || row.amount != 0;
  if (!filled || !values.editedCheque.IsEmpty()) return true;
  return ConfirmWithTwoButtons(m_view, "Do you want to discard this transaction?", "Discard Transaction", "Discard",
                               "Cancel");
}

// The result means "close the dialog", not "recorded". False is returned both when nothing was
// saved and when the transaction was saved but the dialog stays open for the next one. Callers
// that need to know what was posted must look at Recorded().
bool LCashEntryDlg::OnRecord(bool print) {
  LCashTransactionValues values;
  GatherValues(values);
  LCashTransactionResult result;
  const LOperationOutcome outcome = LRecordAccountLines(this, C::kGrid, 4, [&](LAnswers& answers) {
    return RecordCashTransaction(m_profile, values, answers, result);
  });
  if (!outcome.IsSaved()) return false;
  // Takes the reference from the result, because the box may still hold the [AUTO] form.
  // References and dates are added in pairs, so the last of each belongs to the same transaction,
  // as RunCashDialogForBankWindow expects.
  m_recorded.push_back(result.reference.c_str());
  m_recordedDates.push_back(values.date.c_str());
  if (m_opening.closeAfterRecording || !m_editedCheque.IsEmpty()) {
    // The print choice outlives a change of method, so a payment that produced no cheque is
    // skipped here. m_output replaces the PDF output when it is set. The result of printing is
    // ignored: the transaction is already recorded and stays so.
    if (print && !result.cheque.IsEmpty()) {
      LCheckPdfOutput printer;
      (void)PrintCheck(m_profile, result.reference.c_str(), m_output ? *m_output : printer);
    }
    return true;
  }
  LShowInfoMessage(this, "Transaction was successfully recorded.", "Success");
  // Prepares the dialog for the next entry by clearing the rows, the date and the amount. The cash
  // account, method, memo and reference text are kept, so a series of similar entries needs little
  // typing.
  m_grid.Clear();
  ShowGrid();
  LDatePickerSetTime(this, C::kDate, time(nullptr));
  LShortString zero;
  m_profile.FormatMoney(0, zero);
  LSetControlText(this, C::kAmount, zero.c_str());
  // Matches the zero just written, so leaving the box does not count as a change.
  m_amountOnFocus = zero.c_str();
  UpdateTemplateButton();
  UpdateTotals();
  // Called for its balance: the recording has just changed the account's total.
  OnAccountChanged();
  if (m_opening.payment) FillPayees();
  if (ChequeMethod()) {
    LDataRecord options;
    (void)LReadMiscRecord(m_profile, kMiscOptions, options);
    // Read again from the settings, because the number shown was used by the transaction just
    // recorded.
    LSetControlText(this, C::kCheque, std::to_string(options.GetInt64("RefNumberCheck", 1)).c_str());
  }
  if (print && !result.cheque.IsEmpty()) {
    LCheckPdfOutput printer;
    (void)PrintCheck(m_profile, result.reference.c_str(), m_output ? *m_output : printer);
  }
  return false;
}

bool OpenCashTransactionDialog(LWindow* owner, LProfile& profile, const LCashEntryOpening& opening,
                               std::vector<std::string>* recorded, std::vector<std::string>* dates) {
  LCashEntryDlg dialog(profile, opening);
  const bool ended = dialog.Run(owner);
  // Copied out while the dialog still exists. A dialog that stays open after recording can be
  // closed with Cancel and still have posted several transactions, so callers should judge by
  // these lists and not by the return value.
  if (recorded) *recorded = dialog.Recorded();
  if (dates) *dates = dialog.RecordedDates();
  return ended;
}

bool RunCashDialogForBankWindow(LWindow* owner, LProfile& profile, const LCashTransactionValues& presets,
                                LLedgerTransaction& recorded) {
  LCashEntryOpening opening;
  opening.payment = presets.payment;
  opening.date = presets.date;
  opening.reference = presets.reference;
  opening.account = presets.account;
  opening.memo = presets.memo;
  opening.closeAfterRecording = true;
  std::vector<std::string> references, dates;
  // Both conditions are needed before back() is used, which is undefined on an empty vector. The
  // recorded transaction is then found by the date and the reference it was posted under.
  if (!OpenCashTransactionDialog(owner, profile, opening, &references, &dates) || references.empty()) return false;
  return ReadLedgerTransaction(profile, recorded, dates.back().c_str(), references.back().c_str());
}

bool EditChequeInCashDialog(LWindow* owner, LProfile& profile, const char* checkNumber) {
  LCashEntryDlg dialog(profile, checkNumber);
  return dialog.Run(owner);
}

void LOfferImportedTransaction(LProfile& profile, const LCashTransactionValues& preset,
                               std::vector<std::string>& recorded) {
  LCashEntryOpening opening;
  opening.payment = preset.payment;
  opening.date = preset.date;
  opening.reference = preset.reference;
  opening.account = preset.account;
  opening.memo = preset.memo;
  (void)LParseTypedAmount(profile, preset.amount.c_str(), &opening.amount);
  // Left empty when the user records nothing. That is how the caller learns the outcome, since the
  // dialog's own result is ignored below.
  recorded.clear();
  (void)OpenCashTransactionDialog(nullptr, profile, opening, &recorded);
}
