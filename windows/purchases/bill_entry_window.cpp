// The bill entry window: building and filling it (a new bill, a recorded bill, a purchase order's
// bill), the supplier and its open purchase orders, the accounts payable account, the allocation
// lines with their cells and the figures they give, and Record through RecordBill.
#include "windows/purchases/bill_entry_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "contacts/suppliers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "ledger/allocation_grid.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/field_checks.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/purchases/purchase_order_link_dialog.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

// Moves a supplier's bill between the window's controls, the allocation lines in m_lines and the
// LBillEntryValues handed to RecordBill. GatherValues reads controls and lines into such values
// and ShowValues writes them back; loading a bill and linking purchase orders pass through these
// two. An edit of a line changes m_lines first, then ShowLines rebuilds the list from it and
// Recalculate refreshes the totals and m_outOfBalance, which gives a new line its amount and side.
// Accounts are read from the store again at each use, so none is cached between events. The new
// account runner is shared by all these windows and may be unset.
LBillNewAccountRunner& NewAccountRunner() {
  static LBillNewAccountRunner runner;
  return runner;
}

}  // namespace

// The runner stays in force for later windows too. With an empty runner, picking the create item
// in the payable list just falls back to the default account.
void LSetBillNewAccountRunner(LBillNewAccountRunner runner) { NewAccountRunner() = runner; }

namespace {

namespace B = LBillEntryIds;

// The index of a row here is the column number used by the cell events, and ShowLines passes its
// texts in this same order. The null title ends the table.
const LVColDynamicGlobal kBillEntryColumns[] = {{"", 2, 2, false},       {"Number", 11, 0, false}, {"Name", 11, 0, true},
                                       {"Amount", 15, 1, false}, {"Tax", 10, 2, false},   {"CR/DR", 10, 2, false},
                                       {nullptr, 0, 0, false}};
// The pull-down cells get their choices from FillList and report to OnItemChosen, while the typed
// amount ends in OnEndEdit. The -1 ends the table.
const LVExtCol kCellKinds[] = {{B::kColDelete, kLCellButton}, {B::kColNumber, kLCellPullDown},
                               {B::kColName, kLCellPullDown},  {B::kColAmount, kLCellEditable},
                               {B::kColTax, kLCellPullDown},   {B::kColSide, kLCellPullDown},
                               {-1, 0}};

// An account of the business as the window offers it.
struct Account {
  std::string number, description;
  int type = 0;
  bool taxIncluded = false;
  bool deleted = false, header = false;
  int64_t balance = 0;
};

// Returns deleted and header accounts as well, since a recorded bill may still name one and
// ShowValues must find its description. Code that offers accounts for choice has to filter them
// itself. Without a data store or an Accounts table the list is empty.
std::vector<Account> ReadAccounts(const LProfile& profile) {
  std::vector<Account> out;
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return out;
  LShortString text;
  for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
    const LDataRecord& r = scan.Record();
    Account a;
    a.number = r.Key();
    r.GetString("Description", "", text);
    a.description = text.c_str();
    a.type = r.GetInt("Type", 0);
    // A record without TaxIncluded takes the answer from its type: true for type 5, false for the
    // others.
    a.taxIncluded = r.GetBool("TaxIncluded", a.type == 5);
    a.deleted = r.GetBool("Deleted", false);
    a.header = r.GetBool("Header", false);
    a.balance = r.GetInt64("TotalBalance", 0);
    out.push_back(std::move(a));
  }
  return out;
}

// The result points into the caller's vector, so that vector must outlive it; passing the
// temporary from ReadAccounts directly would leave a dangling pointer. The comparison is exact,
// and null means no such number.
const Account* FindAccountNumbered(const std::vector<Account>& accounts, const char* number) {
  for (const Account& a : accounts)
    if (a.number == number) return &a;
  return nullptr;
}

// Where accounts share a description, the first in table order is the one found. The pointer lives
// as long as the vector, as with the lookup by number.
const Account* FindAccountNamed(const std::vector<Account>& accounts, const char* description) {
  for (const Account& a : accounts)
    if (a.description == description) return &a;
  return nullptr;
}

std::string DateText(LTime day) {
  LShortString text;
  LFormatDate(day, text);
  return text.c_str();
}

// The day is taken at noon, so the hour gained or lost at a daylight saving change still leaves a
// time on the same day.
LTime DayOf(const char* date) {
  LTime day = 0;
  LParseDateTime(&day, date, "12:00:00");
  return day;
}

// False for an empty name, a missing supplier table, an unknown name or a record that does not
// load, so callers need a single test. The name is dereferenced and must not be null.
bool BillEntrySupplierRecord(const LProfile& profile, const char* name, LDataRecord& record) {
  LShortString key;
  return profile.m_suppliers && *name && FindSupplierKey(profile, name, key) &&
         record.Load(profile.m_suppliers->Folder(), key.c_str());
}

}  // namespace

// Null texts count as empty. A number given means a recorded bill: OnCreate loads it, and OnOK
// closes the window after recording instead of getting ready for another bill.
LBillEntryWindow::LBillEntryWindow(LProfile& profile, const char* number, const char* orderSupplier,
                                   const char* orderNumber, int64_t orderAmount)
    : LAccountLinesDialog({"AccPayableEntryDlg", 100, 43, 98, 40, B::kLines, 30}),
      m_profile(profile),
      m_number(number ? number : ""), m_closeAfterRecord(number && *number),
      m_orderSupplier(orderSupplier ? orderSupplier : ""), m_orderNumber(orderNumber ? orderNumber : ""),
      m_orderAmount(orderAmount) {
  SetHelpTopic("accpayables");
  m_tracking = LTracksTaxPaid(profile);
}

// The order matters: controls exist before they are filled, the tax settings are read before lines
// and layout use them, and the amount field's commands are connected after its first value is in.
// The totals and button states come last, when the lines are complete.
void LBillEntryWindow::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Accounts Payable");
  const LPixelRect none;
  LCreateStaticText(this, B::kDateLabel, "Date:", none);
  LCreateDatePicker(this, B::kDate, 0, 0, 10, 0);
  LCreateStaticText(this, B::kDueDateLabel, "Due Date:", none);
  LCreateDatePicker(this, B::kDueDate, 0, 0, 10, 0);
  LCreateStaticText(this, B::kSupplierLabel, "Supplier:", none);
  LCreateComboBox(this, B::kSupplier, 0, 0, 10);
  LCreateButton(this, B::kSupplierList, "...", none);
  LCreateButton(this, B::kEditSupplier, "Edit", none);
  LCreateStaticText(this, B::kAddressLabel, "Supplier address:", none);
  const LEditFlags multiline = LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller});
  LCreateEditView(this, B::kAddress, multiline, {0, 0, 200, 60});
  LCreateStaticText(this, B::kPayableLabel, "Accounts Payable:", none);
  LCreatePullDown(this, B::kPayable, none);
  LCreateStaticText(this, B::kBalanceLabel, "Account Balance:", none);
  LCreateTextInputWithFlags(this, B::kBalance, LEditFlagsOf({kLEditReadOnly}), none);
  LCreateStaticText(this, B::kAmountLabel, "Amount:", none);
  LCreateTextInput(this, B::kAmount, "", none);
  LCreateStaticText(this, B::kReferenceLabel, "Reference number:", none);
  LCreateTextInput(this, B::kReference, "", none);
  LCreateStaticText(this, B::kMemoLabel, "Memo:", none);
  LCreateEditView(this, B::kMemo, multiline, {0, 0, 200, 40});
  LCreateStaticText(this, B::kAllocationLabel, "Account Allocation", none);
  LCreateListView(this, B::kLines, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, B::kLines, kBillEntryColumns, nullptr, this, kCellKinds);
  static const int kOrder[] = {1, 2, 3, 4, 5, 0};
  LListViewRearrangeColumns(this, B::kLines, 6, kOrder);
  LListViewSetAlternatingRows(this, B::kLines);
  LListViewSetSelectionCommand(this, B::kLines, B::kCmdSelection);
  if (LCocoaListViewManager* manager = LFindListManager(this, B::kLines)) manager->SetRightClickCommand(B::kCmdMenu);
  LCreateStaticText(this, B::kTotals, "", none);
  LCreateButton(this, B::kAdd, "Add", none);
  LCreateButton(this, B::kRemove, "Remove", none);
  // Cancel before Record, in the order Tab takes them and as they stand.
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateButton(this, kLCmdOK, "Record", {}, 0, 0, 10, 21, true);
  LSetDefaultButton(this, kLCmdOK);
  LCreateHelpButton(this, 0, 0);
  static const LToolTipRow kTips[] = {
      {B::kDate, "Enter the date of the accounts payable."},
      {B::kSupplierList, "Open the supplier list window"},
      {B::kEditSupplier, "Edit the supplier record."},
      {B::kAmount, "Enter the total amount due."},
      {B::kMemo, "Enter the transaction description."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);

  LDataRecord tax;
  (void)LReadMiscRecord(m_profile, kMiscTax, tax);
  // Used as the highest valid rate number: rates run from 1 to m_rateCount, and a missing or
  // negative TaxSystem gives 0, which means no rate is applied.
  m_rateCount = std::max(0, tax.GetInt("TaxSystem", 0));
  m_defaultRate = tax.GetInt("DefaultRate", 0);
  // The column is hidden rather than left out of the table, so the other column numbers hold with
  // and without tax tracking.
  LListViewShowColumn(this, B::kLines, B::kColTax, m_tracking);
  // Nothing is selected yet; LoadBill or SelectDefaultPayableAccount does that below.
  FillPayableAccounts(nullptr);
  FillSupplierNames();
  LPullDownSetChangeCommand(this, B::kPayable, B::kCmdPayableChanged);
  LDatePickerSetChangeCommand(this, B::kDate, B::kCmdDateChanged);
  if (!m_number.IsEmpty()) {
    LoadBill();
  } else {
    const LTime now = time(nullptr);
    LDatePickerSetTime(this, B::kDate, now);
    // 2592000 seconds are 30 days of 86400, the same figure that stands in for a missing
    // PaymentTermsDays. A known supplier's terms replace it later.
    LDatePickerSetTime(this, B::kDueDate, now + 2592000);
    SetAmount(m_orderAmount);
    LSetControlText(this, B::kMemo, "Purchases");
    SelectDefaultPayableAccount();
  }
  LSetTextChangeCommand(this, B::kAmount, B::kCmdAmountChanged);
  LSetFocusLostCommand(this, B::kAmount, B::kCmdAmountLeft);
  LSetAmountInput(this, B::kAmount, m_profile.m_regional);
  LSetFocusCommand(this, B::kAmount, B::kCmdAmountEntered);
  // Called by hand to show the balance of the account selected above. An account should be
  // selected by now, because a selection of 0 or less makes this call start the new account
  // runner.
  OnPayableAccountChanged();
  LComboBoxSetChangeCommand(this, B::kSupplier, B::kCmdSupplierChanged);
  LFocusControl(this, B::kAmount);
  if (!m_orderNumber.IsEmpty()) {
    // Made from a purchase order: its supplier, and the order linked at once.
    LComboBoxSetText(this, B::kSupplier, m_orderSupplier.c_str());
    // Marks the supplier as already handled, so a change command with the same name returns early
    // in OnSupplierChanged and does not offer to link open orders again.
    m_lastSupplier = m_orderSupplier;
    LDataRecord supplier;
    if (BillEntrySupplierRecord(m_profile, m_orderSupplier.c_str(), supplier)) {
      LLongString address;
      LBuildAddressBlock(supplier, kLBillingAddressFields, address);
      LSetControlTextLong(this, B::kAddress, address);
    }
    // Must come before GatherValues, which copies m_linkedOrders into the values;
    // AddLinkedOrderLines gets the order from there.
    m_linkedOrders.push_back(m_orderNumber.c_str());
    LBillEntryValues values;
    GatherValues(values);
    AddLinkedOrderLines(m_profile, values);
    ShowValues(values);
  } else {
    OnSupplierChanged();
  }
  Recalculate();
  UpdateCommandStates();
}

// Works from both ends: the form rows go down from the top, the buttons and totals are placed up
// from the bottom, and the list takes the height between them.
void LBillEntryWindow::LayOut(int width, int height) {
  const int m = LLayoutCharWidths(this, 1.75f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.4f), s = LLayoutCharWidths(this, 1);
  // The captions' column as wide as its longest caption, the fields beside it, as in the other
  // entry windows; the fields no wider than fifty characters.
  int labelWidth = 0;
  for (int label : {int(B::kDateLabel), int(B::kDueDateLabel), int(B::kSupplierLabel), int(B::kAddressLabel),
                    int(B::kPayableLabel), int(B::kBalanceLabel), int(B::kAmountLabel), int(B::kReferenceLabel),
                    int(B::kMemoLabel)}) {
    char text[260] = {};
    LGetStaticText(this, label, text);
    // The two character widths added are the gap between the longest caption and the fields.
    labelWidth = std::max(labelWidth, LMeasureLabelText(this, text) + 2 * s);
  }
  const int fieldLeft = m + labelWidth, fieldWidth = std::min(width - m - fieldLeft, LLayoutCharWidths(this, 50));
  LAccountLinesForm form(this, m, m, labelWidth, fieldLeft, fieldWidth, line, g);
  form.Row(B::kDateLabel, B::kDate, 1);
  form.Row(B::kDueDateLabel, B::kDueDate, 1);
  form.NameRow(B::kSupplierLabel, B::kSupplier, B::kSupplierList, B::kEditSupplier, LLayoutCharWidths(this, 5), s);
  form.Row(B::kAddressLabel, B::kAddress, 3);
  form.Row(B::kPayableLabel, B::kPayable, 1);
  form.Row(B::kBalanceLabel, B::kBalance, 1);
  form.Row(B::kAmountLabel, B::kAmount, 1);
  form.Row(B::kReferenceLabel, B::kReference, 1);
  form.Row(B::kMemoLabel, B::kMemo, 2);
  form.Line(B::kAllocationLabel);
  const int y = form.y;
  const int buttonsTop = height - m - line;
  // One row for each rate, five at most, to match the limit in Recalculate, plus one for the out
  // of balance line. Three rates give 4 rows and seven give 6; without tracking there is 1.
  const int taxRows = m_tracking ? std::min(m_rateCount, 5) : 0;
  const int totalsHeight = (1 + taxRows) * line;
  const int totalsTop = buttonsTop - g - totalsHeight;
  // The list keeps a height of two lines even when the space left between form and totals is
  // smaller or negative.
  LListViewSetRect(this, B::kLines, kBillEntryColumns, {m, y, width - 2 * m, std::max(2 * line, totalsTop - g - y)});
  LSetControlRect(this, B::kTotals, {width / 2, totalsTop, width / 2 - m, totalsHeight});
  const int cancelWidth = std::max(LMeasureLabelText(this, "Cancel") + 4 * s, LLayoutCharWidths(this, 12));
  LSetControlRect(this, B::kAdd, {m, buttonsTop, cancelWidth, line});
  LSetControlRect(this, B::kRemove, {m + cancelWidth + s, buttonsTop, cancelWidth, line});
  LSetControlRect(this, kLCmdHelp, {width - m - line, buttonsTop, line, line});
  LSetControlRect(this, kLCmdOK, {width - m - line - s - cancelWidth, buttonsTop, cancelWidth, line});
  LSetControlRect(this, kLCmdCancel, {width - m - line - 2 * s - 2 * cancelWidth, buttonsTop, cancelWidth, line});
}

// The create item is added first and so has index 0. That is why the rest of the window takes a
// selection of 0 or less to mean that no account is chosen.
void LBillEntryWindow::FillPayableAccounts(const char* select) {
  LPullDownDeleteAll(this, B::kPayable);
  LPullDownAddItem(this, B::kPayable, kCreateAccountChoice);
  for (const Account& a : ReadAccounts(m_profile))
    if (a.type == 2 && !a.deleted) LPullDownAddItem(this, B::kPayable, a.description.c_str());
  if (select && *select) LPullDownSelectText(this, B::kPayable, select);
}

// The text in the field is saved and put back around the refill, so refreshing the names does not
// lose what the user typed, even if it matches no supplier.
void LBillEntryWindow::FillSupplierNames() {
  const std::string typed = LComboBoxText(this, B::kSupplier);
  LComboBoxDeleteAll(this, B::kSupplier);
  std::vector<std::string> names;
  // The result is held in kept for the whole loop, so what it points to is not released while the
  // names are copied.
  for (const auto kept = ListSupplierSummaries(m_profile); const LSupplierSummary& s : *kept) names.push_back(s.name);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& name : names) LComboBoxAddItem(this, B::kSupplier, name.c_str());
  if (!typed.empty()) LComboBoxSetText(this, B::kSupplier, typed.c_str());
}

// Uses the default account if the list offers it, else the first real account at index 1. With no
// payables account at all, nothing is selected.
void LBillEntryWindow::SelectDefaultPayableAccount() {
  LShortString description;
  GetDefaultAccountDescription(m_profile, 7, description);
  // Above 0 rules out both a text that is not found and the create item at index 0.
  if (!description.IsEmpty() && LPullDownFindItem(this, B::kPayable, description.c_str()) > 0)
    LPullDownSelectText(this, B::kPayable, description.c_str());
  else if (LPullDownGetCount(this, B::kPayable) > 1)
    LPullDownSelect(this, B::kPayable, 1);
}

void LBillEntryWindow::OnPayableAccountChanged() {
  if (LPullDownGetSelection(this, B::kPayable) <= 0) {
    // "-- Create a new account --": the New Account Dialog; the account made there when it is a
    // payables account, else the default one.
    LShortString created;
    if (NewAccountRunner()) NewAccountRunner()(this, m_profile, &created);
    // The list is rebuilt even if no account was made. A created account that is not of type 2
    // does not appear in it, so the test below then selects the default.
    FillPayableAccounts(created.IsEmpty() ? nullptr : created.c_str());
    if (LPullDownGetSelection(this, B::kPayable) <= 0) SelectDefaultPayableAccount();
  }
  const std::string description = LPullDownSelectedText(this, B::kPayable);
  const std::vector<Account> accounts = ReadAccounts(m_profile);
  LShortString text;
  // If the description matches no account, text stays empty and the balance field is cleared
  // rather than left with the previous account's figure.
  if (const Account* a = FindAccountNamed(accounts, description.c_str())) m_profile.FormatMoney(a->balance, text);
  LSetControlText(this, B::kBalance, text.c_str());
}

// An unknown number returns early and leaves the fields as they were created. The linked orders
// must be read before the record is reset, and the amount is read back from the control, so
// ShowValues has to run first.
void LBillEntryWindow::LoadBill() {
  LBillRecord bill;
  if (!FindBill(m_profile, bill, m_number.c_str())) return;
  LBillEntryValues values;
  ReadBillEntryValues(m_profile, bill, m_tracking, 500, values);
  LShortString linked;
  bill.GetString("LinkedPONumbers", "", linked);
  bill.Reset();
  // The stored list goes in as one element. GatherValues splits each element as comma-separated
  // fields, so "12,15" still gives the two orders 12 and 15.
  if (!linked.IsEmpty()) m_linkedOrders.push_back(linked.c_str());
  ShowValues(values);
  m_orderAmount = ReadAmount();
}

// An empty date, supplier, address or payable account leaves its control alone, whereas amount,
// reference and memo are overwritten even with an empty text. The lines are replaced as a whole.
void LBillEntryWindow::ShowValues(const LBillEntryValues& values) {
  if (!values.date.IsEmpty()) LDatePickerSetTime(this, B::kDate, DayOf(values.date.c_str()));
  if (!values.dueDate.IsEmpty()) LDatePickerSetTime(this, B::kDueDate, DayOf(values.dueDate.c_str()));
  if (!values.supplier.IsEmpty()) LComboBoxSetText(this, B::kSupplier, values.supplier.c_str());
  if (!values.supplierAddress.IsEmpty()) LSetControlTextLong(this, B::kAddress, values.supplierAddress);
  if (!values.payableAccount.IsEmpty()) LPullDownSelectText(this, B::kPayable, values.payableAccount.c_str());
  LSetControlText(this, B::kAmount, values.amount.c_str());
  LSetControlText(this, B::kReference, values.reference.c_str());
  LSetControlTextLong(this, B::kMemo, values.memo);
  const std::vector<Account> accounts = ReadAccounts(m_profile);
  m_lines.clear();
  for (const LBillAllocationLine& l : values.lines) {
    Line line;
    line.number = l.account;
    // An account number no longer in the table keeps its number and shows an empty name.
    if (const Account* a = FindAccountNumbered(accounts, l.account.c_str())) line.name = a->description.c_str();
    int64_t amount = 0;
    (void)LParseTypedAmount(m_profile, l.amount.c_str(), &amount);
    // Amounts in m_lines carry no sign; the side is held in credit alone. A text that parses to
    // -1250 is kept as 1250.
    line.amount = amount < 0 ? -amount : amount;
    line.credit = l.credit;
    line.tax = l.taxName;
    m_lines.push_back(line);
  }
  ShowLines();
}

// Starts from fresh values, so nothing of an earlier call remains. With the create item selected,
// payableAccount stays empty. Amounts go out as formatted text, which is parsed again on the way
// back.
void LBillEntryWindow::GatherValues(LBillEntryValues& values) {
  values = LBillEntryValues();
  values.number = m_number;
  values.supplier = LComboBoxText(this, B::kSupplier).c_str();
  values.supplierAddress.AssignText(LControlTextLong(this, B::kAddress));
  values.date = DateText(LDatePickerGetTime(this, B::kDate)).c_str();
  values.dueDate = DateText(LDatePickerGetTime(this, B::kDueDate)).c_str();
  if (LPullDownGetSelection(this, B::kPayable) > 0) values.payableAccount = LPullDownSelectedText(this, B::kPayable).c_str();
  values.amount = LControlTextTrimmed(this, B::kAmount).c_str();
  values.reference = LControlTextTrimmed(this, B::kReference).c_str();
  values.memo.AssignText(LControlTextLong(this, B::kMemo));
  for (const Line& line : m_lines) {
    LBillAllocationLine l;
    l.account = line.number;
    m_profile.FormatMoney(line.amount, l.amount);
    // Without tax tracking the line's tax name is withheld, although the line itself may still
    // hold "None" or another name.
    l.taxName = m_tracking ? line.tax : LShortString();
    l.credit = line.credit;
    values.lines.push_back(l);
  }
  for (const std::string& order : m_linkedOrders)
    for (LCsvFieldTokenizer t(order.c_str()); !t.AtEnd(); t.Next()) values.linkedOrders.push_back(t.Field());
  values.userName = LOsAccountLoginName();
}

// Rebuilds the rows in the order of m_lines. The cell events use a row number directly as an index
// into m_lines, so a list showing another order would change the wrong line.
void LBillEntryWindow::ShowLines() {
  LListViewDeleteAllRows(this, B::kLines);
  LShortString amount;
  for (const Line& line : m_lines) {
    amount.Clear();
    m_profile.FormatMoney(line.amount, amount);
    LListViewAddRow(this, B::kLines, "", line.number.c_str(), line.name.c_str(), amount.c_str(),
                          line.tax.c_str(), line.credit ? "CR" : "DR", nullptr);
  }
}

// The parse result is ignored and the amount starts at 0, so callers get a number and not an
// error.
int64_t LBillEntryWindow::ReadAmount() {
  int64_t amount = 0;
  (void)LParseTypedAmount(m_profile, LControlTextTrimmed(this, B::kAmount).c_str(), &amount);
  return amount;
}

void LBillEntryWindow::SetAmount(int64_t amount) {
  LShortString text;
  m_profile.FormatMoney(amount, text);
  LSetControlText(this, B::kAmount, text.c_str());
}

// Works from the present controls and m_lines, so it must be called after a change to either and
// before m_outOfBalance is relied on. If the calculation fails, the totals are cleared and
// m_outOfBalance keeps its former value.
void LBillEntryWindow::Recalculate() {
  LBillEntryValues values;
  GatherValues(values);
  LBillAllocation allocation;
  std::string shown;
  if (CalculateBillAllocation(m_profile, values, allocation)) {
    m_outOfBalance = allocation.outOfBalance;
    LTaxSettings taxes;
    LReadTaxSettings(m_profile, taxes);
    LShortString amount;
    // The taxes count from 1 and the rates from 0: taxes[2] is shown with the name of rates[1].
    // Rates that come to zero get no row, and the limit of 5 fits the height LayOut reserves.
    for (size_t k = 1; k < allocation.taxes.size() && k <= 5; ++k) {
      if (allocation.taxes[k] == 0 || k > taxes.rates.size()) continue;
      amount.Clear();
      m_profile.FormatMoney(allocation.taxes[k], amount);
      shown += std::string(taxes.rates[k - 1].name.c_str()) + ":  " + amount.c_str() + "\n";
    }
    if (m_outOfBalance != 0) {
      amount.Clear();
      m_profile.FormatMoney(m_outOfBalance, amount);
      shown += std::string("Out of Balance:  ") + amount.c_str();
    }
  }
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  LSetControlText(this, B::kTotals, shown.c_str());
}

// A supplier that is not on file counts as taxable, and so does one whose Tax is 0 or absent. Any
// other Tax value makes it exempt.
bool LBillEntryWindow::SupplierTaxable() {
  LShortString trimmed;
  LTrimmedCopy(LComboBoxText(this, B::kSupplier).c_str(), trimmed);
  LDataRecord supplier;
  return !BillEntrySupplierRecord(m_profile, trimmed.c_str(), supplier) || supplier.GetInt("Tax", 0) == 0;
}

bool LBillEntryWindow::AccountTaxIncluded(const char* number) {
  const std::vector<Account> accounts = ReadAccounts(m_profile);
  const Account* a = FindAccountNumbered(accounts, number);
  return a && a->taxIncluded;
}

// Gives 0 for "None" and -1 for a name not found. Callers calculate with rates from 1 to
// m_rateCount, so both leave an amount as it is.
int LBillEntryWindow::LineRate(const char* tax) const {
  if (strcmp(tax, "Default") == 0) return m_defaultRate;
  if (strcmp(tax, "None") == 0) return 0;
  LTaxSettings taxes;
  LReadTaxSettings(m_profile, taxes);
  const int k = FindTaxIndexByName(taxes, tax);
  return k > 0 ? k : -1;
}

// Adds a line that closes the present gap. The account is the last one used for purchases, found
// by description, else the default one; if neither exists, the line is added without an account.
void LBillEntryWindow::AddAllocationLine() {
  const std::vector<Account> accounts = ReadAccounts(m_profile);
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  LShortString last;
  options.GetString("LastAccountPurchases", "General Products Purchased", last);
  const Account* account = FindAccountNamed(accounts, last.c_str());
  if (!account) {
    LShortString number;
    GetDefaultAccount(options, m_profile, 7, number);
    account = FindAccountNumbered(accounts, number.c_str());
  }
  // Brings m_outOfBalance up to date before it becomes the new line's amount.
  Recalculate();
  Line line;
  if (account) {
    line.number = account->number.c_str();
    line.name = account->description.c_str();
  }
  int64_t amount = m_outOfBalance;
  if (amount != 0) {
    // A positive gap becomes a debit and a negative one a credit without its sign: -2500 gives a
    // CR line of 2500.
    line.credit = amount < 0;
    if (amount < 0) amount = -amount;
  } else {
    // With nothing to balance, the account's type decides: types 2, 3 and 4 start as credit,
    // others and a missing account as debit.
    line.credit = account && (account->type == 2 || account->type == 3 || account->type == 4);
  }
  line.tax = "None";
  if (m_tracking && account && account->taxIncluded && SupplierTaxable() && m_rateCount >= 1) {
    line.tax = "Default";
    LDataRecord tax;
    (void)LReadMiscRecord(m_profile, kMiscTax, tax);
    int64_t taken = 0;
    // The gap is taken as including tax, and the line must hold the net amount. If the tax within
    // 11000 comes to 1000, the line gets 10000. A failed calculation or an invalid default rate
    // leaves the full amount.
    if (amount != 0 && m_defaultRate >= 1 && m_defaultRate <= m_rateCount &&
        CalculateTaxForRate(tax, m_defaultRate, amount, true, &taken) == kTaxOk)
      amount -= taken;
  }
  line.amount = amount;
  m_lines.push_back(line);
  ShowLines();
  // ShowLines has just rebuilt the rows, so the selection must be made after it; the new line is
  // the last row.
  LListViewSelectRow(this, B::kLines, static_cast<int>(m_lines.size()) - 1);
  Recalculate();
}

// The choices added here come back to OnItemChosen as plain text, so the two must agree on
// wording. Numbers are sorted as text, which puts "1000" before "200".
void LBillEntryWindow::FillList(int, int column, int) {
  if (column == B::kColNumber || column == B::kColName) {
    std::vector<std::string> texts;
    for (const Account& a : ReadAccounts(m_profile))
      if (!a.deleted && !a.header) texts.push_back(column == B::kColNumber ? a.number : a.description);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    LListViewDropDownAddItem(this, kCreateAccountChoice);
    for (const std::string& text : texts) LListViewDropDownAddItem(this, text.c_str());
  } else if (column == B::kColTax) {
    LTaxSettings taxes;
    LReadTaxSettings(m_profile, taxes);
    for (const std::string& text : LTaxChoiceTexts(taxes)) LListViewDropDownAddItem(this, text.c_str());
  } else if (column == B::kColSide) {
    LListViewDropDownAddItem(this, "DR");
    LListViewDropDownAddItem(this, "CR");
  }
}

// Applies a choice from a cell's list to one line. The row is checked against m_lines, and the
// reference stays valid because nothing here adds or removes lines.
void LBillEntryWindow::OnItemChosen(int, int row, int column, int, const char* title) {
  if (row < 0 || static_cast<size_t>(row) >= m_lines.size() || !title) return;
  Line& line = m_lines[static_cast<size_t>(row)];
  LDataRecord tax;
  (void)LReadMiscRecord(m_profile, kMiscTax, tax);
  // Adds the rate's tax to a net amount. A rate outside 1 to m_rateCount returns the amount
  // unchanged, and after a failed calculation out is set back, whatever that call left in it.
  auto gross = [&](int rate, int64_t amount) {
    int64_t out = amount;
    if (rate >= 1 && rate <= m_rateCount && CalculateGrossFromNet(tax, rate, amount, &out) != kTaxOk) out = amount;
    return out;
  };
  // The reverse step: the tax contained in a gross amount is taken out. It has the same fallback
  // to the unchanged amount.
  auto net = [&](int rate, int64_t amount) {
    int64_t taken = 0;
    if (rate >= 1 && rate <= m_rateCount && CalculateTaxForRate(tax, rate, amount, true, &taken) == kTaxOk)
      return amount - taken;
    return amount;
  };
  if (column == B::kColNumber || column == B::kColName) {
    // A new account needs the new account dialog, which this build does not have: the cell stays.
    if (strcmp(title, kCreateAccountChoice) == 0) return;
    const std::vector<Account> accounts = ReadAccounts(m_profile);
    const Account* a = column == B::kColName ? FindAccountNamed(accounts, title) : FindAccountNumbered(accounts, title);
    // Picking a name sets the number from the account found, or empties it. Picking a number keeps
    // that text even when no account matches, and then the name is empty.
    line.number = column == B::kColNumber ? LShortString(title) : LShortString(a ? a->number.c_str() : "");
    line.name = a ? a->description.c_str() : (column == B::kColName ? title : "");
    const int sign = a && (a->type == 2 || a->type == 3 || a->type == 4) ? -1 : 1;
    if (m_tracking && !line.number.IsEmpty()) {
      // Compares whether the new account and the supplier call for tax with whether the line has
      // any. Turning tax on takes it out of the amount and turning it off adds it back, so with a
      // tax of 1000 the line goes from 11000 to 10000 and back to 11000.
      const bool should = SupplierTaxable() && a && a->taxIncluded;
      const bool carries = !(line.tax == "None");
      if (should && !carries) {
        if (m_rateCount < 1) {
          line.tax = "None";
        } else {
          line.tax = "Default";
          if (line.amount != 0) line.amount = net(m_defaultRate, line.amount);
        }
      } else if (!should && carries) {
        // The old tax name is still needed for the rate, so this must come before it is set to
        // "None".
        line.amount = gross(LineRate(line.tax.c_str()), line.amount);
        line.tax = "None";
      }
    }
    // A line that already has an amount keeps its side. An empty one is set to the side that would
    // close the gap: debit for a positive gap, credit for a negative one, and with no gap credit
    // just for account types 2, 3 and 4.
    if (line.amount == 0) line.credit = !(m_outOfBalance > 0 || (m_outOfBalance == 0 && sign == 1));
  } else if (column == B::kColTax) {
    // Goes from the old net to the gross amount and on to the net under the new rate, so the gross
    // stays the same apart from rounding. A line of 10000 with 1000 tax becomes 11000 under
    // "None". Choosing the same tax again skips the calculation and its rounding.
    if (!(line.tax == title)) line.amount = net(LineRate(title), gross(LineRate(line.tax.c_str()), line.amount));
    line.tax = title;
  } else if (column == B::kColSide) {
    line.credit = strcmp(title, "CR") == 0;
  }
  ShowLines();
  Recalculate();
}

void LBillEntryWindow::OnEndEdit(int, int row, int column, const char* text, LCocoaView*) {
  if (column != B::kColAmount || row < 0 || static_cast<size_t>(row) >= m_lines.size()) return;
  int64_t amount = 0;
  (void)LParseTypedAmount(m_profile, text ? text : "", &amount);
  m_lines[static_cast<size_t>(row)].amount = amount < 0 ? -amount : amount;
  if (amount < 0) m_lines[static_cast<size_t>(row)].credit = !m_lines[static_cast<size_t>(row)].credit;
  ShowLines();
  Recalculate();
}

// Returns without a redraw unless the click erased a line, which takes a click in the delete
// column.
void LBillEntryWindow::OnCellClick(int row, int column) {
  if (!LEraseClickedRow(row, column, B::kColDelete, m_lines)) return;
  ShowLines();
  Recalculate();
}

// The Remove button passes true to have the user asked first; the context menu's Delete passes
// false.
void LBillEntryWindow::DeleteLines(bool ask) {
  if (!LEraseChosenRows(this, B::kLines, ask, m_lines)) return;
  ShowLines();
  Recalculate();
}

// Does its work once for a name: address, due date and the offer to link orders. A text that
// matches no supplier just disables Edit and leaves address and due date alone.
void LBillEntryWindow::OnSupplierChanged() {
  LShortString typed;
  LTrimmedCopy(LComboBoxText(this, B::kSupplier).c_str(), typed);
  if (typed == m_lastSupplier) {
    LEnableControl(this, B::kEditSupplier, !typed.IsEmpty());
    return;
  }
  // Stored before the lookup and the link question, so another call with the same name, such as
  // the one at the end of PickSupplier, returns early instead of asking twice.
  m_lastSupplier = typed;
  LDataRecord supplier;
  if (!BillEntrySupplierRecord(m_profile, typed.c_str(), supplier)) {
    LEnableControl(this, B::kEditSupplier, false);
    return;
  }
  LLongString address;
  LBuildAddressBlock(supplier, kLBillingAddressFields, address);
  LSetControlTextLong(this, B::kAddress, address);
  // Terms of 2, also assumed when absent, set the due date by days from the bill's date, 30 if
  // none are given; 14 days add 1209600 seconds. The LL keeps the product in 64 bits, where an int
  // would overflow above 24855 days.
  if (supplier.GetInt("PaymentTerms", 2) == 2)
    LDatePickerSetTime(this, B::kDueDate,
                       LDatePickerGetTime(this, B::kDate) + 86400LL * supplier.GetInt("PaymentTermsDays", 30));
  // The record is let go before the dialogs of LinkOpenOrders open.
  supplier.Reset();
  LinkOpenOrders(typed.c_str());
  LEnableControl(this, B::kEditSupplier, true);
}

// Collects the supplier's orders whose Status is not 1 and that are not billed yet, and ends
// quietly if there are none. The supplier's name must match the order's exactly. The scan is
// finished before the user is asked anything.
void LBillEntryWindow::LinkOpenOrders(const char* supplier) {
  if (!m_profile.m_pOrders) return;
  std::vector<std::string> open;
  LShortString name;
  for (LDataTableScan scan(m_profile.m_pOrders->Folder()); scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetString("Supplier", "", name);
    if (name == supplier && scan.Record().GetInt("Status", 0) != 1 && !IsPurchaseOrderBilled(m_profile, scan.Record().Key()))
      open.push_back(scan.Record().Key());
  }
  if (open.empty()) return;
  if (!AskWithTwoButtons(m_view,
                         "This supplier has one or more open purchase orders. Do you want to link those with this "
                         "accounts payable item?",
                         "Link Purchase Order", "Link", "No"))
    return;
  // The orders to link are chosen in the order list; their lines may then be corrected to what
  // was delivered. Cancelling the link dialog still links the orders chosen.
  const std::string chosen = ChooseOpenPurchaseOrders(this, m_profile, supplier);
  if (chosen.empty()) return;
  std::vector<std::string> numbers;
  for (LCsvFieldTokenizer field(chosen.c_str()); !field.AtEnd(); field.Next())
    if (*field.Field()) numbers.emplace_back(field.Field());
  if (numbers.empty()) return;
  // Replaces earlier links rather than adding to them. If the user declines or chooses nothing,
  // the function has already returned and the earlier links and lines stay.
  m_linkedOrders = numbers;
  RunPurchaseOrderLinkDialog(this, m_profile, supplier, numbers);
  LBillEntryValues values;
  GatherValues(values);
  // The other fields keep what the user entered, but the lines gathered from the window are
  // dropped, so the orders' lines take their place instead of being added to them.
  values.lines.clear();
  m_lines.clear();
  AddLinkedOrderLines(m_profile, values);
  ShowValues(values);
}

// A supplier that is not on file leaves the due date as it stands.
void LBillEntryWindow::OnBillDateChanged() {
  LShortString typed;
  LTrimmedCopy(LComboBoxText(this, B::kSupplier).c_str(), typed);
  LDataRecord supplier;
  if (BillEntrySupplierRecord(m_profile, typed.c_str(), supplier))
    LDatePickerSetTime(this, B::kDueDate,
                       LDatePickerGetTime(this, B::kDate) + 86400LL * supplier.GetInt("PaymentTermsDays", 30));
}

// Formats the amount again just when the text differs from the one noted as the field was entered,
// so passing through leaves it untouched. A text that cannot be read as an amount stays as typed.
void LBillEntryWindow::OnAmountLeft() {
  const std::string text = LControlTextTrimmed(this, B::kAmount);
  if (m_amountOnFocus != text) {
    int64_t amount = 0;
    if (LParseTypedAmount(m_profile, text.c_str(), &amount)) SetAmount(amount);
  }
  Recalculate();
}

// The names are refilled even after a cancel, since suppliers may have been changed while the list
// was open.
void LBillEntryWindow::PickSupplier() {
  LShortString name;
  const bool chosen = ChooseSupplier(this, m_profile, name);
  FillSupplierNames();
  if (!chosen) return;
  LComboBoxSetText(this, B::kSupplier, name.c_str());
  OnSupplierChanged();
}

// Needs a supplier on file and does nothing for an empty or unknown name. The sheet hands back the
// name as saved, so a renamed supplier is shown under its new name.
void LBillEntryWindow::EditSupplier() {
  LShortString typed, key, name;
  LTrimmedCopy(LComboBoxText(this, B::kSupplier).c_str(), typed);
  if (typed.IsEmpty() || !FindSupplierKey(m_profile, typed.c_str(), key)) return;
  if (!ShowSupplierSheet(this, m_profile, key, &name)) return;
  FillSupplierNames();
  if (strcasecmp(name.c_str(), typed.c_str()) != 0) LComboBoxSetText(this, B::kSupplier, name.c_str());
}

// Commands handled here end in UpdateCommandStates, so Remove follows the selection after each of
// them. Unknown commands go to the base class and return without it.
void LBillEntryWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case B::kSupplierList: PickSupplier(); break;
    case B::kEditSupplier: EditSupplier(); break;
    case B::kAdd: AddAllocationLine(); break;
    case B::kRemove: DeleteLines(true); break;
    case B::kCmdAmountChanged: Recalculate(); break;
    case B::kCmdMenu: {
      LMenu menu;
      LMenu::Create(&menu, this, "");
      menu.AddItem(B::kCmdDeleteLines, "Delete");
      menu.EnableItem(B::kCmdDeleteLines, LListViewGetSelectedCount(this, B::kLines) > 0);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case B::kCmdAmountLeft: OnAmountLeft(); break;
    case B::kCmdAmountEntered: {
      m_amountOnFocus = LControlTextTrimmed(this, B::kAmount);
      Recalculate();
      break;
    }
    case B::kCmdDeleteLines: DeleteLines(false); break;
    case B::kCmdPayableChanged: OnPayableAccountChanged(); break;
    case B::kCmdSupplierChanged: OnSupplierChanged(); break;
    case B::kCmdDateChanged: OnBillDateChanged(); break;
    // Needs no work of its own; leaving the switch is enough to reach UpdateCommandStates, which
    // enables or disables Remove.
    case B::kCmdSelection: break;
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LBillEntryWindow::UpdateCommandStates() {
  // Does nothing while the window has no view or no list.
  if (!m_view || !LFindListView(this, B::kLines)) return;
  LEnableControl(this, B::kRemove, LListViewGetSelectedCount(this, B::kLines) > 0);
}

// Returns true to finish a recorded bill's window. It returns false when recording did not
// succeed, which keeps the entries, and also after a new bill was recorded, so the window stays
// for the next one.
bool LBillEntryWindow::OnOK() {
  LBillEntryValues values;
  GatherValues(values);
  // The last line's account is the next new line's.
  if (!m_lines.empty()) {
    LShortString misc;
    LDataRecord options;
    if (LOpenMiscTable(m_profile, misc)) {
      options.Get(misc.c_str(), kMiscOptions);
      // Stores the description and not the number, because AddAllocationLine looks the account up
      // by description. This happens before the recording and stands even if the bill is then
      // refused.
      options.SetString("LastAccountPurchases", m_lines.back().name.c_str());
      (void)options.Commit();
    }
  }
  const LOperationOutcome outcome = LRecordAccountLines(
      this, B::kLines, 4, [&](LAnswers& answers) { return RecordBill(m_profile, values, answers); });
  if (!outcome.IsSaved()) return false;
  // Cleared once the bill is saved, so the next bill does not carry the same orders.
  m_linkedOrders.clear();
  if (m_closeAfterRecord) {
    m_number = values.number;
    return true;
  }
  // A new bill: the window is ready for the next one.
  LShowInfoMessage(this, "Transaction was successfully recorded.", "Success");
  m_lines.clear();
  ShowLines();
  LDatePickerSetTime(this, B::kDate, time(nullptr));
  SetAmount(0);
  m_number.Clear();
  FillSupplierNames();
  // Reads the accounts again, so the balance shown takes in the bill just recorded.
  OnPayableAccountChanged();
  Recalculate();
  return false;
}

// The result is dropped because OnOK returns false after each new bill; it would not tell whether
// any were recorded.
void ShowNewBillWindow(LWindow* owner, LProfile& profile) {
  LBillEntryWindow window(profile, "");
  (void)window.Run(owner);
}

bool ShowBillWindow(LWindow* owner, LProfile& profile, const char* number) {
  LBillEntryWindow window(profile, number);
  return window.Run(owner);
}

// The empty number makes this a new bill, and a non-empty order number makes OnCreate fill in the
// supplier and the order's lines at once.
bool OpenBillFromPurchaseOrder(LWindow* owner, LProfile& profile, const char* supplier, const char* orderNumber,
                               int64_t amount) {
  LBillEntryWindow window(profile, "", supplier, orderNumber, amount);
  return window.Run(owner);
}
