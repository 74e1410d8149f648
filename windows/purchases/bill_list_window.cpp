// The bill and bill payment list windows: the filter bar, the rows from the tables' look-up tables,
// and the commands that open, delete, pay and find.
#include "windows/purchases/bill_list_window.h"

#include <strings.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/bill_list_rows.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/purchase_records.h"
#include "business/records/document_record.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_payment_window.h"

namespace {

namespace BillListIds = LBillListIds;

const LVColDynamicGlobal kBillColumns[] = {
    {"Date", 12, 0, false, true},     {"Due Date", 12, 0, false, true}, {"Reference", 12, 0, true}, {"PO Reference", 13, 0, true},
    {"Payable", 12, 0, true},   {"Supplier", 16, 0, true},  {"Amount", 12, 1, false},   {"Due", 12, 1, false},
    {"Status", 12, 1, false},   {nullptr, 0, 0, false}};
const LVColDynamicGlobal kPaymentColumns[] = {
    {"ID", 5, 0, false},        {"Date", 12, 0, false, true},    {"Reference", 14, 0, true}, {"Payable", 16, 0, true},
    {"Supplier", 14, 0, true},  {"Method", 12, 2, false},  {"Amount", 12, 1, false},   {nullptr, 0, 0, false}};

const LToolBarItemRow kBillTools[] = {
    {0, BillListIds::kCmdNew, 388, "New", "New", "Enter a new Accounts Payable"},
    {0, BillListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected Accounts Payable"},
    {0, BillListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this Accounts Payable"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, BillListIds::kCmdPay, 375, "Payment", "Payment", "Enter a payment of the Accounts Payable"},
};
const LToolBarItemRow kPaymentTools[] = {
    {0, BillListIds::kCmdNew, 388, "New", "New", "Create a new payment"},
    {0, BillListIds::kCmdDelete, 390, "Delete", "Delete", "Reverse and delete this payment"},
    {0, BillListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this payment details"},
};

const LShortcutRow kBillKeys[] = {
    {kLKeyCommand | 'N', 0, 0, BillListIds::kCmdNew},      {kLKeyCommand | kLKeyDelete, 0, 0, BillListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, BillListIds::kCmdEdit}, {kLKeyCommand | 'F', 0, 0, BillListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, BillListIds::kCmdFindNext},
};
const LShortcutRow kPaymentKeys[] = {
    {kLKeyCommand | 'N', 0, 0, BillListIds::kCmdNew},      {kLKeyCommand | kLKeyDelete, 0, 0, BillListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, BillListIds::kCmdEdit}, {kLKeyCommand | 'F', 0, 0, BillListIds::kCmdPaymentFind},
    {kLKeyCommand | 'G', 0, 0, BillListIds::kCmdPaymentFindNext},
};

const char* const kBillStatus[] = {"Not Paid", "Paid", "Partially Paid", "Past Due"};

const int kBillSearch[] = {BillListIds::kColDate, BillListIds::kColDueDate, BillListIds::kColSupplier, BillListIds::kColReference, BillListIds::kColNumber, -1};
const int kPaymentSearch[] = {BillListIds::kColPaymentDate, BillListIds::kColPaymentReference, BillListIds::kColPaymentMethod,
                              BillListIds::kColPaymentAmount, -1};

const LDocumentListKind kBillList = {
    "Accounts Payable", "BillList", 134, 133, "billslist", nullptr, nullptr, "BillList", "Supplier", "Supplier:",
    nullptr, nullptr,
    {BillListIds::kBillList, BillListIds::kPeriodLabel, BillListIds::kPeriod, BillListIds::kStartLabel,
     BillListIds::kStart, BillListIds::kEndLabel, BillListIds::kEnd, BillListIds::kSupplierLabel, BillListIds::kSupplier,
     0, 0, 0, 0},
    {0, BillListIds::kCmdDoubleClick, BillListIds::kCmdFind, BillListIds::kCmdFindNext, BillListIds::kCmdMenu,
     BillListIds::kCmdSelection, BillListIds::kCmdRefill, BillListIds::kCmdPeriod, BillListIds::kCmdStartDate,
     BillListIds::kCmdEndDate, BillListIds::kCmdSupplierFilter, 0, 0},
    BillListIds::kColNumber, BillListIds::kColAmount, kBillSearch,
    {"Find Accounts Payable", "No Accounts Payable Found", "No more accounts payable matching '%s' could be found."},
    "%d Bills. Total %s", "Selected %d Bills. Total %s", nullptr, false, false, true};
// The payment list shows no totals; its double click is Edit.
const LDocumentListKind kBillPaymentList = {
    "Payments", "BillPaymentList", 134, 133, "billpaymentslist", nullptr, nullptr, "BillPaymentList", "Supplier",
    "Supplier:", nullptr, nullptr,
    {BillListIds::kPaymentList, BillListIds::kPeriodLabel, BillListIds::kPeriod, BillListIds::kStartLabel,
     BillListIds::kStart, BillListIds::kEndLabel, BillListIds::kEnd, BillListIds::kSupplierLabel, BillListIds::kSupplier,
     0, 0, 0, 0},
    {0, BillListIds::kCmdEdit, BillListIds::kCmdPaymentFind, BillListIds::kCmdPaymentFindNext, BillListIds::kCmdMenu,
     BillListIds::kCmdPaymentSelection, BillListIds::kCmdRefill, BillListIds::kCmdPeriod, BillListIds::kCmdStartDate,
     BillListIds::kCmdEndDate, BillListIds::kCmdSupplierFilter, 0, 0},
    BillListIds::kColPaymentId, BillListIds::kColPaymentAmount, kPaymentSearch,
    {"Find Payment", "No Payment Found", "No more payment matching '%s' could be found."},
    nullptr, nullptr, nullptr, false, false, true};

// Digits read in order, with the sign of a '-' or '(' before them.
int64_t DigitsOf(const char* text) {
  int64_t value = 0;
  bool negative = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '-' || *p == '(') negative = true;
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

// The fields of a record's text either list reads as it is filled: the amount (a payment's Amount,
// all a payment needs, a bill's Total) and the rest of a bill's figures.
enum FillField : int { kFillAmount, kFillSupplier, kFillDueDate, kFillAmountPaid, kFillIsDraft };
const std::string_view kPaymentFillFields[] = {"Amount"};
const std::string_view kBillFillFields[] = {"Total", "Supplier", "DueDate", "AmountPaid", "IsDraft"};

// The fields the columns before the amounts show, by column; null for the key.
const char* const kBillTextFields[6] = {"Date", "DueDate", "ReferenceText", "LinkedPONumbers", nullptr, "Supplier"};
const char* const kPaymentTextFields[6] = {nullptr, "Date", "PayRefNumber", "BillNumber", "Supplier", "BillPaymentMethod"};
// The payments' BillNumber column, read whole as a long text; the other fields are short texts.
constexpr int kPaymentLongColumn = 3;

// A row of either list: its record's key and text, as the list figures hold them, and the amounts
// and status worked out as the list was filled; the texts are made when the row is shown.
struct BillListShownRow {
  const LDocumentFigures* entry = nullptr;
  int64_t amount = 0;
  int64_t owed = 0;
  int status = 0;
  std::string dueDate;  // worked out from the date and terms of a bill saved without a DueDate
};

// The rows of a list, handed to it by number: a book of thousands of bills makes the texts of the
// rows on the screen, reading each field from the record text where it stands.
class BillListRowTexts : public LListRowSource {
 public:
  BillListRowTexts(const LProfile& business, bool payments, std::shared_ptr<const LBillListTexts> texts)
      : m_business(business), m_payments(payments), m_texts(std::move(texts)) {}
  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    texts.clear();
    if (row >= rows.size()) return;
    for (int column = 0; column < (m_payments ? 7 : 9); ++column) CellText(row, column, texts.emplace_back());
  }
  void CellText(uint64_t row, int column, std::string& text) override {
    text.clear();
    if (row >= rows.size() || column < 0) return;
    const BillListShownRow& r = rows[row];
    if (!m_payments && column == BillListIds::kColDueDate && !r.dueDate.empty()) {
      text = r.dueDate;
      return;
    }
    if (column < 6) {
      const char* field = (m_payments ? kPaymentTextFields : kBillTextFields)[column];
      if (!field) {
        text = r.entry->key;
        return;
      }
      std::string_view written;
      const bool found = LRecordTextWrittenField(r.entry->text, field, &written);
      const std::string_view value = LRecordTextValue(written, found, m_decoded);
      if (m_payments && column == kPaymentLongColumn) {
        text = value;
        return;
      }
      m_short = value;
      text = m_short.c_str();
    } else if (column == 6 || (column == 7 && r.owed > 0)) {
      LShortString money;
      m_business.FormatMoney(column == 6 ? r.amount : r.owed, money, " ");
      text = money.c_str();
    } else if (column == 8 && !m_payments) {
      text = r.status >= 0 && r.status <= 3 ? kBillStatus[r.status] : "Unknown";
    }
  }
  std::vector<BillListShownRow> rows;

 private:
  const LProfile& m_business;
  bool m_payments;
  std::shared_ptr<const LBillListTexts> m_texts;  // what the rows point into
  LLongString m_decoded;
  LShortString m_short;
};

}  // namespace

bool LBillListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  const bool amount = m_payments ? column == BillListIds::kColPaymentAmount : column == BillListIds::kColAmount || column == BillListIds::kColDue;
  const bool number = m_payments ? column == BillListIds::kColPaymentId : column == BillListIds::kColNumber;
  if (amount) {
    if (!m_profile.ParseMoneyChecked(text, key)) *key = 0;
    return true;
  }
  if (number) {
    *key = DigitsOf(text);
    return true;
  }
  return false;
}

LBillListWindow::LBillListWindow(LProfile& profile, LBillListKind kind)
    : LDocumentListWindow(profile, kind == LBillListKind::kBillPayments ? kBillPaymentList : kBillList, false, 0, false),
      m_listKind(kind),
      m_sorter(profile, kind == LBillListKind::kBillPayments) {}

int LBillListWindow::ListId() const { return m_kind.ids.list; }

const LVColDynamicGlobal* LBillListWindow::Columns() const { return Payments() ? kPaymentColumns : kBillColumns; }

void LBillListWindow::CreateTools() {
  if (Payments()) {
    SetShortcutTable(kPaymentKeys, LCountOf(kPaymentKeys));
    CreateToolBar(kPaymentTools, LCountOf(kPaymentTools), kPaymentKeys, LCountOf(kPaymentKeys));
  } else {
    m_toolBar.SetIdentifier("BillListWithoutSelect", "");
    SetShortcutTable(kBillKeys, LCountOf(kBillKeys));
    CreateToolBar(kBillTools, LCountOf(kBillTools), kBillKeys, LCountOf(kBillKeys));
  }
}

std::vector<std::string> LBillListWindow::PartyNames() {
  std::vector<std::string> names;
  for (const auto kept = ListSupplierSummaries(m_business); const LSupplierSummary& s : *kept) names.push_back(s.name);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

void LBillListWindow::Opened() {
  LShortString watched;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(watched, Payments() ? "BillPayments" : "Bills"))
    WatchTables({watched.c_str()});
  UpdateCommandStates();
}

void LBillListWindow::FillRows() {
  const int list = ListId();
  LShortString folder;
  if (!m_business.m_dataStore || !m_business.m_dataStore->OpenTable(folder, Payments() ? "BillPayments" : "Bills"))
    return;
  const std::string supplier = SelectedParty();
  const bool all = !Dated();
  LTime first = 0, last = 0;
  LShortString day;
  LFormatDate(LDatePickerGetTime(this, BillListIds::kStart), day);
  LParseDateTime(&first, day.c_str(), "00:00:00");
  LFormatDate(LDatePickerGetTime(this, BillListIds::kEnd), day);
  LParseDateTime(&last, day.c_str(), "00:00:00");
  const LTime now = time(nullptr);
  auto texts = LReadBillListTexts(folder.c_str());
  auto shown = std::make_shared<BillListRowTexts>(m_business, Payments(), texts);
  shown->rows.reserve(texts->entries.size());
  // Each text is read in one pass for the fields below; a text that is no record is passed over.
  const std::string_view* names = Payments() ? kPaymentFillFields : kBillFillFields;
  const size_t count = Payments() ? std::size(kPaymentFillFields) : std::size(kBillFillFields);
  std::string_view written[std::size(kBillFillFields)];
  bool found[std::size(kBillFillFields)];
  LLongString decoded;
  LShortString field, dueDate;
  LBillPaymentsApplied applied(m_business);
  // Bills of a day fall due together: each due date is read once.
  std::unordered_map<std::string, LTime> dueTimes;
  // The filters' fields are kept with the texts, read at the first list filtered.
  const std::vector<LBillListFilterFields>* filters = !supplier.empty() || !all ? &texts->Filters() : nullptr;
  for (size_t i = 0; i < texts->entries.size(); ++i) {
    const LDocumentFigures* entry = texts->entries[i];
    if (filters) {
      const LBillListFilterFields& filter = (*filters)[i];
      if (!filter.readable || (!supplier.empty() && supplier != filter.supplier.c_str())) continue;
      if (!all && (filter.day < first || filter.day > last)) continue;
    }
    if (!LRecordTextWrittenFields(entry->text, names, count, written, found)) continue;
    // A number as the record's getters read it: 0 when missing or empty.
    const auto number = [&](int at) { return LRecordValueInt64(LRecordTextValue(written[at], found[at], decoded), 0); };
    BillListShownRow row;
    row.entry = entry;
    row.amount = number(kFillAmount);
    if (Payments()) {
      shown->rows.push_back(row);
      continue;
    }
    const int64_t total = row.amount;
    int64_t paid = 0;
    if (found[kFillAmountPaid]) {
      paid = number(kFillAmountPaid);
    } else {
      field = LRecordTextValue(written[kFillSupplier], found[kFillSupplier], decoded);
      paid = applied.PaidTo(field.c_str(), entry->key.c_str());
    }
    dueDate = LRecordTextValue(written[kFillDueDate], found[kFillDueDate], decoded);
    LTime dueTime = 0;
    if (dueDate.IsEmpty()) {
      // Saved without a due date (rare: an older version's or another program's bill): it falls
      // due by the bill's date and terms, as the bill's status and the payment window read it.
      LDataRecord bill;
      LShortString dated;
      if (bill.Load(folder.c_str(), entry->key.c_str())) bill.GetString("Date", "", dated);
      if (!dated.IsEmpty()) {
        dueTime = GetBillDueDate(bill, now);
        LShortString shownDue;
        LFormatDate(dueTime, shownDue);
        row.dueDate = shownDue.c_str();
      }
    } else {
      auto due = dueTimes.find(dueDate.c_str());
      if (due == dueTimes.end()) due = dueTimes.emplace(dueDate.c_str(), LBillDueTime(dueDate.c_str())).first;
      dueTime = due->second;
    }
    row.status = LBillPaymentStatusOf(total, paid, dueTime, now);
    if (m_listKind == LBillListKind::kUnpaidBills && row.status == 1) continue;
    // A draft owes nothing yet; IsDraft is read as a flag: its number not 0.
    const bool draft = LRecordValueInt(LRecordTextValue(written[kFillIsDraft], found[kFillIsDraft], decoded), 0) != 0;
    row.owed = draft ? 0 : LBillAmountDueOf(total, paid);
    shown->rows.push_back(row);
    ++m_rows;
    m_total += total;
  }
  LListViewAddSourceRows(this, list, shown, shown->rows.size());
}

std::string LBillListWindow::FooterText() {
  const std::vector<std::string> amounts = LListViewSelectedColumnTexts(this, ListId(), BillListIds::kColAmount);
  if (amounts.size() <= 1) return LDocumentListWindow::FooterText();
  int64_t sum = 0;
  for (const std::string& a : amounts) {
    int64_t value = 0;
    if (m_business.ParseMoneyChecked(a.c_str(), &value)) sum += value;
  }
  LShortString total;
  m_business.FormatMoney(sum, total);
  char text[300];
  snprintf(text, sizeof text, m_kind.selectedFooter, static_cast<int>(amounts.size()), total.c_str());
  return text;
}

bool LBillListWindow::CanPay() {
  const std::vector<std::string> suppliers = LListViewSelectedColumnTexts(this, ListId(), BillListIds::kColSupplier);
  const std::vector<std::string> statuses = LListViewSelectedColumnTexts(this, ListId(), BillListIds::kColStatus);
  if (suppliers.empty()) return false;
  for (size_t i = 0; i < suppliers.size(); ++i)
    if (suppliers[i] != suppliers[0] || statuses[i] == "Paid") return false;
  return true;
}

bool LBillListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, ListId());
  if (command == BillListIds::kCmdNew) return true;
  if (command == BillListIds::kCmdDelete) return selected > 0;
  if (command == BillListIds::kCmdEdit) return selected == 1;
  if (!Payments() && command == BillListIds::kCmdPay) return CanPay();
  return LDocumentListWindow::IsCommandEnabled(command);
}

void LBillListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, ListId())) return;
  for (int command : {int(BillListIds::kCmdDelete), int(BillListIds::kCmdEdit)}) m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  if (!Payments()) m_toolBar.EnableCommand(BillListIds::kCmdPay, IsCommandEnabled(BillListIds::kCmdPay));
  LDocumentListWindow::UpdateCommandStates();
  ShowFooter();
}

void LBillListWindow::PopUpMenu() {
  const int find = m_kind.commands.find, findNext = m_kind.commands.findNext;
  std::vector<MenuRow> rows;
  if (Payments()) {
    rows = {{BillListIds::kCmdNew, "&New Payment"},    {BillListIds::kCmdDelete, "Delete Payment"}, {BillListIds::kCmdEdit, "Edit Payment"},
            {0, nullptr},                    {find, "Find Payment"},            {findNext, "Find Next Payment"}};
  } else {
    rows = {{BillListIds::kCmdNew, "Enter new Accounts Payable"}};
    if (LListViewGetSelectedCount(this, ListId()) > 0)
      rows.insert(rows.end(), {{BillListIds::kCmdDelete, "Delete Accounts Payable(s)"},
                               {BillListIds::kCmdEdit, "Edit Accounts Payable"},
                               {0, nullptr},
                               {BillListIds::kCmdPay, "Enter a payment of the Accounts Payable"}});
    rows.insert(rows.end(), {{0, nullptr}, {find, "Find Accounts Payable"}, {findNext, "Find Next Accounts Payable"}});
  }
  PopUpMenuRows(rows);
}

void LBillListWindow::OnDoubleClick(bool) { Edit(); }

bool LBillListWindow::RunCommand(int command) {
  switch (command) {
    case BillListIds::kCmdNew: New(); return true;
    case BillListIds::kCmdDelete: DeleteSelected(); return true;
    case BillListIds::kCmdEdit: Edit(); return true;
    case BillListIds::kCmdPay:
      if (!Payments()) Pay();
      return true;
    default: return false;
  }
}

void LBillListWindow::New() {
  if (Payments()) {
    LShortString key;
    (void)RunBillPaymentDlg(this, m_business, key, "", "");
  } else {
    ShowNewBillWindow(this, m_business);
  }
  Refill();
}

void LBillListWindow::Edit() {
  const std::vector<std::string> keys = SelectedNumbers();
  if (keys.size() != 1 || keys[0].empty()) return;
  if (Payments()) {
    LShortString key(keys[0].c_str());
    (void)RunBillPaymentDlg(this, m_business, key, "", "");
    RefillSelecting(keys[0].c_str());
  } else if (ShowBillWindow(this, m_business, keys[0].c_str())) {
    RefillSelecting(keys[0].c_str());
  }
}

void LBillListWindow::DeleteSelected() {
  const std::vector<std::string> keys = SelectedNumbers();
  if (keys.empty()) return;
  if (Payments()) {
    if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to reverse and delete the selected payment(s)",
                               "Delete Payments", "Delete", "Cancel"))
      return;
    for (const std::string& key : keys) {
      const LOperationOutcome outcome = DeleteBillPayment(m_business, key.c_str());
      if (outcome.kind == LOutcomeKind::kFailed) {
        LShowErrorMessage(this, outcome.message.c_str());
        break;
      }
    }
    Refill();
    return;
  }
  LLongString question;
  const bool one = keys.size() == 1;
  if (one)
    question.Append("Are you sure you want to delete the selected accounts payable ?");
  else
    question.AppendFormat("Are you sure you want to delete the selected %d accounts payable?", static_cast<int>(keys.size()));
  if (!ConfirmWithTwoButtons(m_view, question.c_str(), one ? "Delete" : "Delete accounts payable", "Delete", "Cancel"))
    return;
  LStringList numbers;
  for (const std::string& key : keys) numbers.Add(key.c_str());
  LCallbackProgressTask task("Deleting accounts payable(s)", [&](LWaitHandler* waiter) {
    return DeleteSelectedBills(*waiter, &m_business, numbers) == kAccountJobDone ? 0 : 1;
  });
  if (!LProgressTask::Run(&task, m_view)) {
    LBlockingWaitHandler waiter;
    (void)DeleteSelectedBills(waiter, &m_business, numbers);
  }
  Refill();
}

void LBillListWindow::Pay() {
  if (!CanPay()) return;
  const std::vector<std::string> keys = LListViewSelectedColumnTexts(this, ListId(), BillListIds::kColNumber);
  std::string bills;
  for (const std::string& key : keys)
    if (!key.empty()) bills += (bills.empty() ? "" : ",") + key;
  const std::vector<std::string> suppliers = LListViewSelectedColumnTexts(this, ListId(), BillListIds::kColSupplier);
  LShortString key;
  (void)RunBillPaymentDlg(this, m_business, key, suppliers.empty() ? "" : suppliers.back().c_str(), bills.c_str());
  Refill();
}

void ShowBillList(LWindow* owner, LProfile& profile, LBillListKind kind) {
  LBillListWindow window(profile, kind);
  window.Run(owner);
}
