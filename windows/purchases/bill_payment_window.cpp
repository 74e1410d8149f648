// The bill payment window: its layout, the stored payment or the preset supplier and bills it
// opens with, the supplier's bills with what the payment applies to each, an amount typed for one
// bill, and Record through SaveBillPayment.
#include "windows/purchases/bill_payment_window.h"

#include <strings.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/field_checks.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

// The editor lives in a function static, built on the first call, so it can be set at any point of
// start-up. All windows share this one; until it is set it is empty, which ApplyToSelectedBill
// tests before choosing its dialog.
LBillAllocationEditor& AllocationEditor() {
  static LBillAllocationEditor editor;
  return editor;
}

}  // namespace

// Takes effect for the next Apply in any window, open ones included. Passing an empty function
// brings the text prompt back.
void LSetBillAllocationEditor(LBillAllocationEditor editor) { AllocationEditor() = std::move(editor); }

namespace {

namespace P = LBillPaymentIds;

// The order must match kColBill to kColApplied: RefreshBills adds its cells in this order, and
// RowBill and ApplyToSelectedBill read them back by those indexes. The row with the null title
// ends the table.
const LVColDynamicGlobal kBillPaymentWindowColumns[] = {{"Bill #", 10, 1, false}, {"Date", 10, 1, false, true},  {"Date Due", 10, 1, false, true},
                                       {"Total", 10, 1, false},  {"Due", 10, 1, false},   {"Applied", 10, 1, true},
                                       {nullptr, 0, 0, false}};

}  // namespace

// The key is held by reference, so the caller's string must outlive the window and sees it cleared
// here. Supplier and bills are copied, and null counts as empty.
LBillPaymentDlg::LBillPaymentDlg(LProfile& profile, LShortString& key, const char* supplier, const char* bills)
    : m_profile(profile), m_key(key), m_presetSupplier(supplier ? supplier : ""), m_presetBills(bills ? bills : "") {
  SetHelpTopic("billpayment");
}

bool LBillPaymentDlg::Run(LWindow* owner) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Enter Payments of Accounts Payable", 420, 308,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         LCreateLayoutStaticText(w, P::kPaymentGroup, "Payment");
                         LCreateLayoutStaticText(w, P::kDateLabel, "Date:");
                         LCreateLayoutDatePicker(w, P::kDate, 0);
                         LCreateLayoutStaticText(w, P::kSupplierLabel, "Supplier:");
                         LCreateLayoutPullDown(w, P::kSupplier);
                         LCreateLayoutButton(w, P::kSupplierList, "...");
                         LCreateLayoutButton(w, P::kEditSupplier, "Edit");
                         LCreateLayoutStaticText(w, P::kAccountLabel, "Account paid from:");
                         LCreateLayoutPullDown(w, P::kAccount);
                         LCreateLayoutStaticText(w, P::kMethodLabel, "Method:");
                         LCreateLayoutPullDown(w, P::kMethod);
                         LCreateLayoutStaticText(w, P::kAmountLabel, "Amount:");
                         LCreateLayoutTextInput(w, P::kAmount, LEditFlagsOf({}, kLEditAlignRight));
                         LCreateLayoutStaticText(w, P::kReferenceLabel, "Reference number:");
                         LCreateLayoutTextInput(w, P::kReference, LEditFlags());
                         LCreateLayoutStaticText(w, P::kChequeLabel, "Check no.:");
                         LCreateLayoutTextInput(w, P::kCheque, LEditFlags());
                         LCreateLayoutStaticText(w, P::kMemoLabel, "Journal memo:");
                         LCreateLayoutMultilineEdit(w, P::kMemo);
                         LCreateLayoutStaticText(w, P::kBillsGroup, "Bills");
                         LCreateLayoutStaticText(w, P::kUnappliedLabel, "Unapplied amount remaining:");
                         LCreateLayoutStaticText(w, P::kUnapplied, "");
                         LCreateLayoutListView(w, P::kBills, LListFlags{{true}});
                         LCreateLayoutButton(w, P::kApply, "Apply Payment to the Bill");
                         // Each row pairs a label with its control; -1 stands where there is no
                         // label, as for the two headings, the list and the Apply button. The
                         // supplier row also carries its two buttons.
                         LLayOutFieldRows(w, {{-1, P::kPaymentGroup},
                                              {P::kDateLabel, P::kDate},
                                              {P::kSupplierLabel, P::kSupplier, kLChoiceRowLines, 0, P::kSupplierList,
                                               P::kEditSupplier},
                                              {P::kAccountLabel, P::kAccount, kLChoiceRowLines},
                                              {P::kMethodLabel, P::kMethod, kLChoiceRowLines},
                                              {P::kAmountLabel, P::kAmount},
                                              {P::kReferenceLabel, P::kReference},
                                              {P::kChequeLabel, P::kCheque},
                                              {P::kMemoLabel, P::kMemo, 2.5f},
                                              {-1, P::kBillsGroup},
                                              {P::kUnappliedLabel, P::kUnapplied},
                                              {-1, P::kBills, 8.0f, 100},
                                              {-1, P::kApply}});
                         if (withStandardButtons) {
                           LCreateLayoutSeparator(w, kLSeparatorId);
                           LCreateLayoutButton(w, kLCmdHelp, "?");
                           LCreateLayoutButton(w, kLCmdCancel, "Cancel");
                           // Recording runs under the OK command, so the button ends in OnOK.
                           // SetRecordAction later rewrites this caption.
                           LCreateButton(w, kLCmdOK, "Record", {}, 0, -300, 100, 21, true);
                           LSetDefaultButton(w, kLCmdOK);
                         }
                       },
                       true);
  CreateFromTemplate(t);
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

// The order matters: the pull-downs are filled before the form fields select in them, and the
// fields are filled before RefreshBills, which reads the payment back from the controls.
void LBillPaymentDlg::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Enter Payments of Accounts Payable");
  LListViewSetColumns(this, P::kBills, kBillPaymentWindowColumns, nullptr);
  LListViewSetSelectionCommand(this, P::kBills, P::kCmdSelection);
  LListViewSetDoubleClickCommand(this, P::kBills, P::kApply);
  // Leaving the amount runs OnAmountEdited; entering it (set below) remembers the text. Comparing
  // the two lets a visit that changes nothing pass without spreading the payment again.
  LSetFocusLostCommand(this, P::kAmount, P::kCmdAmountEdited);
  LSetAmountInput(this, P::kAmount, m_profile.m_regional);
  LSetFocusCommand(this, P::kAmount, P::kCmdAmountEntered);
  LSetButtonDownCommand(this, kLCmdOK, P::kCmdRecordMenu);
  LCompanyDetails company;
  LReadCompanyDetails(m_profile, company);
  // The methods are one comma list in the company details. Their order here matters, since the
  // method used last is remembered as an index into this pull-down.
  for (LCsvFieldTokenizer t(company.paymentMethods.c_str()); !t.AtEnd(); t.Next())
    LPullDownAddItem(this, P::kMethod, t.Field());
  FillSuppliers();
  LFillCashAccountPullDown(this, P::kAccount, m_profile);

  LBillPaymentValues shown;
  LDataRecord stored;
  LShortString payments;
  // The tests run left to right: the table must be opened before its path in payments can be used
  // to load the record. If any of them fails, the window opens for a new payment and the key is
  // cleared.
  const bool editing = !m_key.IsEmpty() && m_profile.m_dataStore &&
                       m_profile.m_dataStore->OpenTable(payments, "BillPayments") &&
                       stored.Load(payments.c_str(), m_key.c_str());
  if (editing) {
    LPaymentListRow row;
    LReadPaymentListRow(stored, row);
    shown.date = row.date;
    shown.supplier = row.supplier;
    shown.method = row.billMethod;
    shown.reference = row.reference;
    shown.account = row.depositAccount;
    m_profile.FormatMoney(row.amount, shown.amount);
    stored.GetLongString("Notes", "", shown.memo);
    // What the payment applies to its bills, as typed shares, so the list shows them again.
    LLongString numbers, amounts;
    GetBillPaymentLists(m_profile, stored, numbers, amounts);
    // The two lists run in parallel, the first amount belonging to the first bill, and the loop
    // ends with the shorter one. Numbers "12,15" with amounts "5000,2500" give bill 12 a share of
    // 5000 and bill 15 one of 2500, each formatted as money text.
    LCsvFieldTokenizer n(numbers.c_str()), a(amounts.c_str());
    for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
      LBillPaymentShare share;
      share.bill = n.Field();
      m_profile.FormatMoney(LParseInt64(a.Field()), share.amount);
      m_shares.push_back(share);
    }
  } else {
    m_key.Clear();
    LFormatDate(time(nullptr), shown.date);
    m_profile.FormatMoney(0, shown.amount);
    // OnOK stores this index, which is -1 when no method was selected, and the list of methods may
    // have become shorter since. The range check leaves the method unset in both cases.
    const int index = LGetSettingInt("BillPayments", "LastOption", 0);
    if (index >= 0 && index < LPullDownGetCount(this, P::kMethod)) {
      std::string method = LPullDownItemText(this, P::kMethod, index);
      shown.method = method;
    }
    LLastCashAccounts last;
    LReadLastCashAccounts(m_profile, last);
    shown.account = last.receipt;
    shown.supplier = m_presetSupplier;
  }
  LFillFormFields(this, m_profile, BillPaymentFormFields(), shown);
  // If filling the fields selected no method, the first one is taken, so a method is missing only
  // when the company has none.
  if (LPullDownGetSelection(this, P::kMethod) < 0 && LPullDownGetCount(this, P::kMethod) > 0)
    LPullDownSelect(this, P::kMethod, 0);
  // Sets the text OnAmountEdited compares with before the field has ever had the focus. Without it
  // an untouched amount would count as edited.
  m_amountOnFocus = shown.amount.c_str();
  if (editing) {
    RefreshBills();
  } else if (!m_presetBills.IsEmpty()) {
    // Opened for chosen bills: the amount is what they still owe, and they alone are paid.
    RefreshBills();
    // The refresh just above has put the supplier's bills into m_preview; only now can their dues
    // be added up. With chosen bills owing 30.00 and 20.00 and another owing 15.00, the amount
    // becomes 50.00.
    int64_t owed = 0;
    for (const LBillPaymentPreview::Row& row : m_preview.rows)
      if (LCsvListContains(m_presetBills.c_str(), row.bill.c_str())) owed += row.due;
    SetAmount(owed);
    // Their references and memos become the payment's.
    std::string references, memo;
    for (LCsvFieldTokenizer t(m_presetBills.c_str()); !t.AtEnd(); t.Next()) {
      LBillRecord bill;
      // A chosen bill that cannot be found adds neither reference nor memo; the others still do.
      if (!FindBill(m_profile, bill, t.Field())) continue;
      LShortString reference;
      LLongString notes;
      bill.GetString("ReferenceText", "", reference);
      bill.GetLongString("Notes", "", notes);
      // Empty references are left out, so no stray commas appear: "A1", "" and "B7" become
      // "A1,B7".
      if (!reference.IsEmpty()) references += (references.empty() ? "" : ",") + std::string(reference.c_str());
      memo += notes.c_str();
    }
    if (!references.empty()) LSetControlText(this, P::kReference, references.c_str());
    if (!memo.empty()) LSetControlTextLong(this, P::kMemo, LLongString(memo.c_str()));
    // The second refresh spreads the amount set above, which the first could not yet see.
    RefreshBills();
  } else {
    OnSupplierChanged();
  }
  if (!editing) ShowNextCheque();
  static const LToolTipRow kTips[] = {
      {P::kDate, "Enter the date of the payment of accounts payable."},
      {P::kSupplierList, "Open the supplier list window"},
      {P::kEditSupplier, "Edit the supplier record."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);
  LDataRecord settings;
  (void)LReadMiscRecord(m_profile, "BillPayment", settings);
  SetRecordAction(static_cast<int>(settings.GetInt64("PreferredRecordAction", 0)));
  UpdateCommandStates();
}

// Rebuilds the pull-down and selects the former supplier again by name, because an index would
// point to another supplier once names were added or removed.
void LBillPaymentDlg::FillSuppliers() {
  std::string selected;
  if (LPullDownGetSelection(this, P::kSupplier) >= 0) selected = LPullDownSelectedText(this, P::kSupplier);
  LPullDownDeleteAll(this, P::kSupplier);
  std::vector<std::string> names;
  // The result is held in kept for the whole loop, and the names are copied out of it before they
  // are sorted.
  for (const auto kept = ListSupplierSummaries(m_profile); const LSupplierSummary& s : *kept) names.push_back(s.name);
  // Sorting ignores case, and the stable sort leaves names that differ only in case in the order
  // they were listed.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& name : names) LPullDownAddItem(this, P::kSupplier, name.c_str());
  if (selected[0]) LPullDownSelectText(this, P::kSupplier, selected.c_str());
}

// Both spellings count, in any case. With no method selected the text is empty and the answer is
// false. The answer enables the number field and decides whether OnOK keeps the number.
bool LBillPaymentDlg::IsCheque() {
  std::string method;
  if (LPullDownGetSelection(this, P::kMethod) >= 0) method = LPullDownSelectedText(this, P::kMethod);
  return strcasecmp(method.c_str(), "Check") == 0 || strcasecmp(method.c_str(), "Cheque") == 0;
}

// Only shows the number held in the options, 1 when none is stored; nothing here advances it.
void LBillPaymentDlg::ShowNextCheque() {
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  char text[32];
  snprintf(text, sizeof text, "%d", options.GetInt("RefNumberCheck", 1));
  LSetControlText(this, P::kCheque, text);
}

// Starts from fresh values, so nothing from an earlier call remains. An empty number means a new
// payment. The shares come from m_shares because no control holds them in full, and the chosen
// bills count only while the payment is new.
void LBillPaymentDlg::GatherValues(LBillPaymentValues& values) {
  values = LBillPaymentValues();
  LGatherFormFields(this, m_profile, BillPaymentFormFields(), values);
  values.number = m_key;
  values.shares = m_shares;
  values.presetBills = m_key.IsEmpty() ? m_presetBills : LShortString();
  values.userName = LOsAccountLoginName();
  // The account pull-down's first item makes no account.
  if (LPullDownGetSelection(this, P::kAccount) <= 0) values.account.Clear();
}

// Also moves the remembered text along, so that an amount set by the window itself is not taken
// for one the user typed.
void LBillPaymentDlg::SetAmount(int64_t amount) {
  LShortString text;
  m_profile.FormatMoney(amount, text);
  LSetControlText(this, P::kAmount, text.c_str());
  m_amountOnFocus = text.c_str();
}

// Typed shares and chosen bills belong to the supplier shown before, so they are dropped before
// RefreshBills gathers the values. The amount becomes the new supplier's balance; if the
// supplier's record cannot be loaded, the amount stays as it was.
void LBillPaymentDlg::OnSupplierChanged() {
  m_shares.clear();
  m_presetBills.Clear();
  std::string name;
  if (LPullDownGetSelection(this, P::kSupplier) >= 0) name = LPullDownSelectedText(this, P::kSupplier);
  LShortString key;
  LDataRecord supplier;
  if (name[0] && FindSupplierKey(m_profile, name.c_str(), key) && m_profile.m_suppliers &&
      supplier.Load(m_profile.m_suppliers->Folder(), key.c_str())) {
    SetAmount(supplier.GetInt64("Balance", 0));
    supplier.Reset();
  }
  RefreshBills();
  // One bill: its memo and reference are the payment's, unless some were typed.
  std::string reference = LControlTextTrimmed(this, P::kReference);
  LLongString memo;
  LGetControlTextLong(this, P::kMemo, &memo);
  // This has to follow RefreshBills, since the number of bills is read from the new preview. Text
  // in either field is enough to leave both alone.
  if (!reference[0] && memo.IsEmpty() && m_preview.rows.size() == 1) {
    LBillRecord bill;
    if (FindBill(m_profile, bill, m_preview.rows[0].bill.c_str())) {
      LShortString text;
      LLongString notes;
      bill.GetString("ReferenceText", "", text);
      bill.GetLongString("Notes", "", notes);
      LSetControlText(this, P::kReference, text.c_str());
      LSetControlTextLong(this, P::kMemo, notes);
    }
  }
}

// Rebuilds the list from what the controls and m_shares hold now, so each change of amount,
// supplier or share must be in place before the call. The old preview is dropped first; without a
// supplier, or when the preview does not succeed, the list stays empty and the unapplied amount
// blank.
void LBillPaymentDlg::RefreshBills() {
  LBillPaymentValues values;
  GatherValues(values);
  m_preview = LBillPaymentPreview();
  LListViewDeleteAllRows(this, P::kBills);
  if (values.supplier.IsEmpty() || !PreviewBillPayment(m_profile, values, m_preview).IsSaved()) {
    LSetControlText(this, P::kUnapplied, "");
    return;
  }
  // The bills' dates from the bills' look-up table.
  std::map<std::string, std::pair<std::string, std::string>> dates;
  LShortString bills;
  // Taken once, so that all due dates are worked out from the same moment.
  const LTime now = time(nullptr);
  if (m_profile.m_dataStore && m_profile.m_dataStore->OpenTable(bills, "Bills"))
    (void)LForEachSupplierBillSummary(bills.c_str(), values.supplier.c_str(), [&](const char* key, const LDataRecord& b) {
      LShortString date, due;
      b.GetString("Date", "", date);
      LFormatDate(GetBillDueDate(b, now), due);
      dates[key] = {date.c_str(), due.c_str()};
    });
  LShortString total, owed, applied;
  for (const LBillPaymentPreview::Row& row : m_preview.rows) {
    total.Clear();
    owed.Clear();
    applied.Clear();
    m_profile.FormatMoney(row.total, total);
    m_profile.FormatMoney(row.due, owed);
    m_profile.FormatMoney(row.applied, applied);
    // A bill missing from the map gets an empty pair here, so its row still appears, with blank
    // dates.
    const auto& day = dates[row.bill.c_str()];
    // The bill number goes into the first column because RowBill takes it from there to find the
    // bill again. The null ends the cells.
    LListViewAddRow(this, P::kBills, row.bill.c_str(), day.first.c_str(), day.second.c_str(), total.c_str(),
                          owed.c_str(), applied.c_str(), nullptr);
  }
  LShortString unapplied;
  m_profile.FormatMoney(m_preview.unapplied, unapplied);
  LSetControlText(this, P::kUnapplied, unapplied.c_str());
}

// Any row outside the list gives "", including the -1 of an empty selection, and ApplyToBill stops
// on that.
std::string LBillPaymentDlg::RowBill(int row) {
  if (row < 0 || row >= LListViewGetRowCount(this, P::kBills)) return "";
  return LListViewItemText(this, P::kBills, row, P::kColBill);
}

// An amount that can be read is written back formatted. One that cannot stays as typed but is
// remembered, so it is not handled again until it changes. The bills are refreshed in both cases.
void LBillPaymentDlg::OnAmountEdited() {
  std::string text = LControlTextTrimmed(this, P::kAmount);
  if (m_amountOnFocus == text) return;
  int64_t amount = 0;
  if (LParseTypedAmount(m_profile, text.c_str(), &amount)) SetAmount(amount);
  else m_amountOnFocus = text;
  RefreshBills();
}

// Checks everything before touching m_shares, so a refusal leaves the earlier shares in force.
// Zero is accepted and kept as a share like any other amount.
bool LBillPaymentDlg::ApplyToBill(int row, const char* text) {
  const std::string bill = RowBill(row);
  if (bill.empty()) return false;
  int64_t amount = 0, paid = 0;
  std::string typed = LControlTextTrimmed(this, P::kAmount);
  (void)LParseTypedAmount(m_profile, typed.c_str(), &paid);
  if (!LParseTypedAmount(m_profile, text, &amount) || amount < 0) {
    LShowErrorBox(this, "You cannot apply a negative bill payment to a bill.", "Invalid Amount");
    return false;
  }
  // The upper limits are the bill's total and the payment's amount. With a total of 100.00 and a
  // payment of 80.00, 120.00 fails the first test, 90.00 passes it but fails the second, and 80.00
  // is taken. If the preview lacks the bill, the total stays 0 and any positive amount is refused.
  int64_t total = 0;
  for (const LBillPaymentPreview::Row& r : m_preview.rows)
    if (bill == r.bill.c_str()) total = r.total;
  if (total < amount) {
    LShowErrorBox(this, "You cannot apply an amount to a bill which is greater than its original amount.",
                  "Bill Payment Amount Too Large");
    return false;
  }
  if (paid < amount) {
    LShowErrorBox(this, "You cannot apply an amount to a bill which is greater than the total billpayment received.",
                  "Bill Payment Amount Too Large");
    return false;
  }
  // A later share of the same bill replaces the earlier one; the last typed keeps priority.
  for (auto it = m_shares.begin(); it != m_shares.end(); ++it)
    if (bill == it->bill.c_str()) {
      // Erasing invalidates the iterator, so the loop must be left at once. The new share then
      // goes to the end, which keeps m_shares in the order of typing.
      m_shares.erase(it);
      break;
    }
  LBillPaymentShare share;
  share.bill = bill.c_str();
  m_profile.FormatMoney(amount, share.amount);
  m_shares.push_back(share);
  RefreshBills();
  return true;
}

void LBillPaymentDlg::ApplyToSelectedBill() {
  const int row = LListViewGetSelectedRow(this, P::kBills);
  if (row < 0) return;
  std::string text = LListViewItemText(this, P::kBills, row, P::kColApplied);
  if (const LBillAllocationEditor& editor = AllocationEditor()) {
    // The Edit payment allocation dialog over the row's bill.
    std::vector<std::string> cells;
    // The editor relies on this order of cells; the applied amount is passed separately because it
    // is also the result.
    for (int column : {P::kColBill, P::kColDate, P::kColDueDate, P::kColTotal, P::kColDue}) {
      cells.emplace_back(LListViewItemText(this, P::kBills, row, column));
    }
    int64_t applied = 0;
    (void)LParseTypedAmount(m_profile, text.c_str(), &applied);
    if (!editor(this, m_profile, cells, applied)) return;
    LShortString typed;
    // The number is turned back into text because ApplyToBill parses text; that way the dialog and
    // the prompt pass the same checks.
    m_profile.FormatMoney(applied, typed);
    (void)ApplyToBill(row, typed.c_str());
    return;
  }
  if (!LPromptForText(&text, "Edit Bill", m_view, "Applied:", "billpayment", nullptr, "Save")) return;
  (void)ApplyToBill(row, text.c_str());
}

void LBillPaymentDlg::PickSupplier() {
  LShortString name;
  const bool chosen = ChooseSupplier(this, m_profile, name);
  // The names are read again even when nothing was chosen, so that changes made to the suppliers
  // meanwhile show up.
  FillSuppliers();
  if (!chosen) return;
  LPullDownSelectText(this, P::kSupplier, name.c_str());
  OnSupplierChanged();
}

void LBillPaymentDlg::EditSupplier() {
  std::string name;
  if (LPullDownGetSelection(this, P::kSupplier) < 0) return;
  name = LPullDownSelectedText(this, P::kSupplier);
  LShortString key, saved;
  if (!FindSupplierKey(m_profile, name.c_str(), key) || !ShowSupplierSheet(this, m_profile, key, &saved)) return;
  // With the name unchanged apart from case, the amount and the typed shares stay. A new name
  // needs the refilled list before it can be selected, and OnSupplierChanged then starts the
  // payment afresh.
  if (strcasecmp(saved.c_str(), name.c_str()) == 0) return;
  FillSuppliers();
  LPullDownSelectText(this, P::kSupplier, saved.c_str());
  OnSupplierChanged();
}

// Any value other than 1, such as an unexpected one from the stored settings, becomes 0, the plain
// Record.
void LBillPaymentDlg::SetRecordAction(int action) {
  m_action = action == 1 ? 1 : 0;
  LSetControlText(this, kLCmdOK, m_action == 1 ? "Record and Print" : "Record");
}

// Choosing an item only changes the button's action and caption; the payment is recorded when the
// button itself is pressed.
void LBillPaymentDlg::ShowRecordMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(P::kCmdRecord, "Record");
  menu.AddItem(P::kCmdRecordAndPrint, "Record and Print");
  menu.CheckItem(m_action == 1 ? P::kCmdRecordAndPrint : P::kCmdRecord, true);
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Commands handled here end in UpdateCommandStates, which is all a changed selection needs. Those
// left to the base class return before it.
void LBillPaymentDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case P::kSupplierList: PickSupplier(); break;
    case P::kEditSupplier: EditSupplier(); break;
    case P::kApply: ApplyToSelectedBill(); break;
    case P::kCmdRecordMenu: ShowRecordMenu(); break;
    case P::kCmdAmountEdited: OnAmountEdited(); break;
    case P::kCmdAmountEntered: {
      m_amountOnFocus = LControlTextTrimmed(this, P::kAmount);
      break;
    }
    case P::kCmdSupplierChanged: OnSupplierChanged(); break;
    case P::kCmdAccountChanged: break;
    case P::kCmdRecord: SetRecordAction(0); break;
    case P::kCmdRecordAndPrint: SetRecordAction(1); break;
    case P::kCmdSelection: break;
    default: LDialogBase::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LBillPaymentDlg::UpdateCommandStates() {
  // Without the view or the list there is nothing to enable yet, so a call that comes too early
  // does nothing.
  if (!m_view || !LFindListView(this, P::kBills)) return;
  LEnableControl(this, P::kBills, LListViewGetRowCount(this, P::kBills) > 0);
  LEnableControl(this, P::kApply, LListViewGetSelectedCount(this, P::kBills) > 0);
  LEnableControl(this, P::kEditSupplier, LPullDownGetSelection(this, P::kSupplier) >= 0);
  LEnableControl(this, P::kCheque, IsCheque());
}

void LBillPaymentDlg::ShowRefusal(const LOperationOutcome& outcome) {
  // The tip points at the control the outcome names. If it names none, or one this window does not
  // have, the tip goes to the amount.
  const int control = outcome.control > 0 && LFindControl(m_view, outcome.control) ? outcome.control : P::kAmount;
  LShowBubbleTip(this, control, outcome.message.c_str(), 2, outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
}

// Returns false in every case, even after a successful recording, which is what keeps the window
// open.
bool LBillPaymentDlg::OnOK() {
  // The button can be reached by the keyboard while the amount still has the focus, so the typed
  // text is taken over here before the values are gathered.
  OnAmountEdited();
  LBillPaymentValues values;
  GatherValues(values);
  // The number field is filled in for every new payment and merely disabled for other methods, so
  // its text must not go along with them.
  if (!IsCheque()) values.chequeNumber.Clear();
  (void)LSetCurrentUserSetting("BillPayments", "LastOption",
                               std::to_string(LPullDownGetSelection(this, P::kMethod)).c_str());
  LAnswers answers;
  LOperationOutcome outcome;
  // Each question is put to the user, its answer is added to answers, and the save is tried again
  // with all answers so far. A save that asks two questions takes three calls. If the last of the
  // four rounds still ends in a question, the switch below returns with nothing reported as
  // recorded.
  for (int round = 0; round < 4; ++round) {
    outcome = SaveBillPayment(m_profile, values, answers);
    if (outcome.kind != LOutcomeKind::kQuestion) break;
    answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                    outcome.yesButton.c_str(), outcome.noButton.c_str()));
  }
  switch (outcome.kind) {
    case LOutcomeKind::kSaved: break;
    case LOutcomeKind::kRefused: ShowRefusal(outcome); return false;
    case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    default: return false;
  }
  // Stays set until the window closes, so RunBillPaymentDlg reports the recording even when the
  // user leaves with Cancel.
  m_recorded = true;
  (void)LChangeMiscRecord(m_profile, "BillPayment", [&](LDataRecord& settings) {
    settings.SetInt("PreferredRecordAction", m_action);
  });
  LShowInfoMessage(this, "Payment was successfully recorded.", "Payment Successful");
  // Ready for the next payment of the same supplier.
  m_key.Clear();
  // Reference and memo are emptied before OnSupplierChanged, which fills them from a single
  // remaining bill only when both are blank. That call also drops the shares just recorded and
  // sets the amount to the new balance.
  LSetControlText(this, P::kReference, "");
  LSetControlTextLong(this, P::kMemo, LLongString());
  OnSupplierChanged();
  ShowNextCheque();
  UpdateCommandStates();
  return false;
}

bool RunBillPaymentDlg(LWindow* owner, LProfile& profile, LShortString& key, const char* supplier, const char* bills) {
  LBillPaymentDlg dialog(profile, key, supplier, bills);
  (void)dialog.Run(owner);
  // The result of Run is ignored, because how the window was closed does not tell whether a
  // payment was recorded.
  return dialog.m_recorded;
}
