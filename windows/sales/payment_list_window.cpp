// The payment and refund list window: the filter bar, the rows from the payments' look-up table,
// and the commands that open, reverse, find and output receipts.
#include "windows/sales/payment_list_window.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/customer_payments.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/period_bounds.h"
#include "business/records/record_rows.h"
#include "contacts/customers.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/output/list_outputs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_payment_window.h"

namespace {

namespace PaymentListIds = LPaymentListIds;

// Both modes restore and save their sort order under this one name, so a sort chosen in the refund
// list is also the one the payment list opens with.
const char kPaymentListSortSettings[] = "PaymentListSortSettings";

// A column's place here is its number everywhere else: the cases of CellText, the 1 and 4 in
// SortKey and the entries of kPaymentListFindColumns. Inserting or moving a column means changing
// those too. The row with a null title ends the table.
const LVColDynamicGlobal kPaymentListPaymentColumns[] = {
    {"Date", 13, 0, false, true},  {"Receipt", 10, 0, false}, {"Customer", 20, 0, true},      {"Method", 12, 2, false},
    {"Amount", 12, 1, false}, {"Invoice", 12, 1, false}, {"Payment Ref ", 20, 1, true}, {nullptr, 0, 0, false}};
// Column for column the same as the payment table apart from the last title, which is why one
// CellText, one sorter and one find table serve both modes.
const LVColDynamicGlobal kPaymentListRefundColumns[] = {
    {"Date", 13, 0, false, true},  {"Receipt", 10, 0, false}, {"Customer", 20, 0, true},    {"Method", 12, 2, false},
    {"Amount", 12, 1, false}, {"Invoice", 12, 1, false}, {"Refund Ref", 20, 1, true}, {nullptr, 0, 0, false}};

const LToolBarItemRow kPaymentTools[] = {
    {0, PaymentListIds::kCmdNew, 388, "New", "New", "Create a new payment"},
    {0, PaymentListIds::kCmdDelete, 390, "Delete", "Delete", "Reverse and delete the selected payment"},
    {0, PaymentListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details for the selected payment"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, PaymentListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected receipt"},
    {0, PaymentListIds::kCmdPrint, 355, "Print", "Print", "Print selected receipt"},
    {0, PaymentListIds::kCmdEmail, 354, "Email", "Email", "Email selected receipt"},
    {0, PaymentListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected receipt"},
    {0, PaymentListIds::kCmdSavePdf, 334, "Save", "Save", "Save receipt as a PDF file"},
};
const LToolBarItemRow kRefundTools[] = {
    {0, PaymentListIds::kCmdNew, 388, "New", "New", "Create a new refund"},
    {0, PaymentListIds::kCmdDelete, 390, "Delete", "Delete", "Reverse and delete selected refund"},
    {0, PaymentListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details for the selected refund"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, PaymentListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected receipt"},
    {0, PaymentListIds::kCmdPrint, 355, "Print", "Print", "Print selected receipt"},
    {0, PaymentListIds::kCmdEmail, 354, "Email", "Email", "Email selected receipt"},
    {0, PaymentListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected receipt"},
    {0, PaymentListIds::kCmdSavePdf, 334, "Save", "Save", "Save receipt as a PDF file"},
};
// Counted from the payment tools but passed for the refund tools as well, so the two tables must
// keep the same number of rows, nine now. A row added to one needs a partner in the other.
constexpr int kToolCount = static_cast<int>(sizeof kPaymentTools / sizeof kPaymentTools[0]);

// Used three times by CreateTools: as the window's shortcuts, and with the tool bar and the menu.
// Delete works with and without Command; Edit is on Option-Return because Command-E is taken by
// Email.
const LShortcutRow kPaymentListKeys[] = {
    {kLKeyCommand | 'N', 0, 0, PaymentListIds::kCmdNew},           {kLKeyCommand | kLKeyDelete, 0, 0, PaymentListIds::kCmdDelete},
    {kLKeyDelete, 0, 0, PaymentListIds::kCmdDelete},                {kLKeyCommand | kLKeyShift | 'P', 0, 0, PaymentListIds::kCmdPreview},
    {kLKeyCommand | 'P', 0, 0, PaymentListIds::kCmdPrint},         {kLKeyCommand | 'E', 0, 0, PaymentListIds::kCmdEmail},
    {kLKeyOption | kLKeyReturn, 0, 0, PaymentListIds::kCmdEdit},
    {kLKeyCommand | 'F', 0, 0, PaymentListIds::kCmdFind},          {kLKeyCommand | 'G', 0, 0, PaymentListIds::kCmdFindNext},
};
constexpr int kPaymentListKeyCount = static_cast<int>(sizeof kPaymentListKeys / sizeof kPaymentListKeys[0]);

// The window's menu of each mode: the context menu's commands with the receipt outputs.
const LMenuTableRow kPaymentMenu[] = {
    {-1, "&Payment", -1},
    {PaymentListIds::kCmdNew, "&New Payment", -1},
    {PaymentListIds::kCmdDelete, "&Delete Payment", -1},
    {PaymentListIds::kCmdEdit, "&Edit Payment", -1},
    {PaymentListIds::kCmdRefund, "&Refund", -1},
    {0, nullptr, -1},
    {PaymentListIds::kCmdFind, "&Find Payment", -1},
    {PaymentListIds::kCmdFindNext, "Find Ne&xt Payment", -1},
    {0, nullptr, -1},
    {PaymentListIds::kCmdPrint, "&Print Receipt", -1},
    {PaymentListIds::kCmdPreview, "Print Pre&view", -1},
    {PaymentListIds::kCmdEmail, "E&mail Receipt", -1},
    {PaymentListIds::kCmdFax, "F&ax Receipt", -1},
    {PaymentListIds::kCmdSavePdf, "&Save as PDF", -1},
    {-1, nullptr, -1},
};
// The payment menu in refund words, without the Refund command: a refund cannot itself be
// refunded, and IsCommandEnabled says the same for this mode.
const LMenuTableRow kRefundMenu[] = {
    {-1, "&Refund", -1},
    {PaymentListIds::kCmdNew, "&New Refund", -1},
    {PaymentListIds::kCmdDelete, "&Delete Refund", -1},
    {PaymentListIds::kCmdEdit, "&Edit Refund", -1},
    {0, nullptr, -1},
    {PaymentListIds::kCmdFind, "&Find Refund", -1},
    {PaymentListIds::kCmdFindNext, "Find Ne&xt Refund", -1},
    {0, nullptr, -1},
    {PaymentListIds::kCmdPrint, "&Print Receipt", -1},
    {PaymentListIds::kCmdPreview, "Print Pre&view", -1},
    {PaymentListIds::kCmdEmail, "E&mail Receipt", -1},
    {PaymentListIds::kCmdFax, "F&ax Receipt", -1},
    {PaymentListIds::kCmdSavePdf, "&Save as PDF", -1},
    {-1, nullptr, -1},
};

// Date, receipt, customer, invoice and reference; the method (3) and the amount (4) are not
// searched. -1 ends the table.
const int kPaymentListFindColumns[] = {0, 1, 2, 5, 6, -1};

// The payment and the refund list: the same rows and filters, their own words. Neither shows totals.
const LDocumentListKind kPaymentList = {
    "Payments", "PaymentList", 120, 119, "paymentslist", nullptr, "PaymentListColumnWidths", "PaymentList", "Customer",
    "Customer:", nullptr, nullptr,
    {PaymentListIds::kList, PaymentListIds::kPeriodLabel, PaymentListIds::kPeriod, PaymentListIds::kStartLabel,
     PaymentListIds::kStart, PaymentListIds::kEndLabel, PaymentListIds::kEnd, PaymentListIds::kCustomerLabel,
     PaymentListIds::kCustomer, 0, 0, 0, 0},
    {0, PaymentListIds::kCmdEdit, PaymentListIds::kCmdFind, PaymentListIds::kCmdFindNext, PaymentListIds::kCmdMenu,
     PaymentListIds::kCmdSelection, PaymentListIds::kCmdRefill, PaymentListIds::kCmdPeriod, PaymentListIds::kCmdStartDate,
     PaymentListIds::kCmdEndDate, PaymentListIds::kCmdCustomerFilter, 0, 0},
    1, 4, kPaymentListFindColumns,
    {"Find Payment", "No Payment Found", "No more payments matching '%s' could be found."},
    nullptr, nullptr, nullptr, false, true, false};
// Takes its control IDs and commands from kPaymentList, which therefore has to stay defined above
// it. The settings names are the same as well, so both lists share one stored filter and one set
// of column widths.
const LDocumentListKind kRefundList = {
    "Refunds", "PaymentList", 120, 119, "refundslist", nullptr, "PaymentListColumnWidths", "PaymentList", "Customer",
    "Customer:", nullptr, nullptr, kPaymentList.ids, kPaymentList.commands, 1, 4, kPaymentListFindColumns,
    {"Find Refund", "No Refund Found", "No more refunds matching '%s' could be found."},
    nullptr, nullptr, nullptr, false, true, false};

// The invoices a payment names, as its row shows them.
std::string InvoicesOf(LProfile& profile, const LPaymentSummary& p, const char* folder) {
  // The summary usually spares the record: only a payment whose summary lacks its invoice numbers
  // is loaded, one record for each cell read. Sorting or searching by invoice can therefore load
  // many records.
  if (p.invoicesStored) return p.invoices;
  LDataRecord record;
  LLongString numbers;
  // A record that cannot be loaded is no error here; its cell just shows no invoices.
  if (record.Load(folder, p.key.c_str())) GetPaymentInvoiceNumbers(&record, numbers, &profile);
  return numbers.c_str();
}

// The rows of the list over the payments' summaries, each row one summary: the texts of a row are
// made when the list first reads them, and a sort or a search reads its one cell alone, so a book
// of 20,000 payments makes the texts of the rows on the screen.
class PaymentListRowTexts : public LListRowSource {
 public:
  // The summaries must not be null, since Summaries() dereferences them. The business is held by
  // reference and has to outlive the rows.
  PaymentListRowTexts(LProfile& business, std::shared_ptr<const LPaymentSummaries> summaries,
                      const char* folder)
      : m_business(business), m_summaries(std::move(summaries)), m_folder(folder) {}
  // Every summary, the rows chosen among them by Add.
  const LPaymentSummaries& Summaries() const { return *m_summaries; }
  // Keeps the address, not a copy, so the argument must be an element of Summaries() itself. A
  // loop that copied each summary before adding it would leave pointers to dead objects.
  void Add(const LPaymentSummary& payment) { m_rows.push_back(&payment); }
  // The number of rows chosen, not of summaries. FillRows hands it to the list once, so every Add
  // has to come before that.
  uint64_t Count() const { return m_rows.size(); }

  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    // Seven cells, one for each titled column of either column table.
    texts.resize(7);
    for (int column = 0; column < 7; ++column) CellText(row, column, texts[column]);
  }
  void CellText(uint64_t row, int column, std::string& text) override {
    // Cleared first because the caller may reuse the string: a row past the end or an unknown
    // column then gives an empty text instead of the previous cell's.
    text.clear();
    if (row >= m_rows.size()) return;
    const LPaymentSummary& p = *m_rows[row];
    switch (column) {
      case 0: text = p.date.c_str(); break;
      case 1: text = p.key.c_str(); break;
      case 2: text = p.customer.c_str(); break;
      case 3: text = p.method.c_str(); break;
      case 4: {
        LShortString amount;
        // SortKey later reads the amount back from this text, so a change of the format here has
        // to keep the digits and the minus sign or parenthesis it looks for.
        m_business.FormatMoney(p.amount, amount, " ");
        text = amount.c_str();
        break;
      }
      case 5: text = InvoicesOf(m_business, p, m_folder.c_str()).c_str(); break;
      case 6: text = p.reference.c_str(); break;
      default: break;
    }
  }

 private:
  LProfile& m_business;
  // This share keeps the summaries alive for as long as the list holds the rows, even after a
  // later fill has taken newer ones.
  std::shared_ptr<const LPaymentSummaries> m_summaries;
  // A copy, because the invoice cells are read long after the folder string of FillRows is gone.
  std::string m_folder;
  // Pointers into *m_summaries, in the order they were added; valid only together with that
  // member.
  std::vector<const LPaymentSummary*> m_rows;
};

}  // namespace

// Turns the shown text of the receipt and amount columns into a number by collecting its digits
// and ignoring symbols, separators and the decimal point. "$1,234.50" gives 123450 and "(5.00)"
// gives -500. Dropping the point keeps the order as long as the amounts show the same number of
// decimals. For other columns it returns false and leaves the key unset.
bool LPaymentListSorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column != 1 && column != 4) return false;
  // Amounts as money, receipt numbers as whole numbers: both read their digits in order.
  int64_t value = 0;
  // A minus or an opening parenthesis anywhere in the text makes the key negative, since money
  // formats differ in where they put the sign.
  bool negative = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '-' || *p == '(') negative = true;
    // The limit keeps the multiplication from overflowing: once the value reaches INT64_MAX / 10,
    // further digits are ignored. The largest value let through is one below that, and times ten
    // plus 9 still fits.
    if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
  }
  *key = negative ? -value : value;
  return true;
}

// A null customer becomes an empty one, which the other methods read as "not tied to a customer".
// The mode is fixed here for the window's life and picks the words, the columns and the rows.
LPaymentListWindow::LPaymentListWindow(LProfile& profile, const char* customer, bool refund)
    : LDocumentListWindow(profile, refund ? kRefundList : kPaymentList, false, 0, false),
      m_customer(customer ? customer : ""),
      m_refund(refund) {}

// Only a payment list tied to a customer is titled by the name, as in "Smith Payments"; a refund
// list keeps its plain title even then.
std::string LPaymentListWindow::Title() const {
  if (!m_refund && !m_customer.IsEmpty()) return std::string(m_customer.c_str()) + " Payments";
  return m_kind.title;
}

const LVColDynamicGlobal* LPaymentListWindow::Columns() const {
  return m_refund ? kPaymentListRefundColumns : kPaymentListPaymentColumns;
}

// Besides the keys, the tool bar and the menu of the mode, this starts the slow read of the
// summaries on another thread, to be collected by the first FillRows.
void LPaymentListWindow::CreateTools() {
  SetShortcutTable(kPaymentListKeys, kPaymentListKeyCount);
  CreateToolBar(m_refund ? kRefundTools : kPaymentTools, kToolCount, kPaymentListKeys, kPaymentListKeyCount);
  if (m_refund)
    SetWindowMenu(kRefundMenu, LCountOf(kRefundMenu), kPaymentListKeys, kPaymentListKeyCount);
  else
    SetWindowMenu(kPaymentMenu, LCountOf(kPaymentMenu), kPaymentListKeys, kPaymentListKeyCount);
  // The period is taken from the stored filter, since this runs ahead of the filter bar that will
  // show it.
  LStoredListFilter stored;
  LReadStoredListFilter(m_business, m_kind.filterPrefix, stored);
  LShortString folder;
  // The summaries of every payment, which a list over every date reads, begun while the filter
  // bar lists the customers.
  const bool everyDate = stored.period < 1 || stored.period > 7;
  // Periods 1 to 7 have dates, and FillRows then reads just their months; anything else, 0 for
  // example, means every date and is worth reading ahead. If nothing is started the future stays
  // invalid and FillRows does the reading itself.
  if (everyDate && m_business.m_dataStore && m_business.m_dataStore->OpenTable(folder, "Payments"))
    m_openingSummaries = std::async(std::launch::async, [read = std::string(folder.c_str())] {
      // The thread works on its own copy of the folder path and touches neither the window nor the
      // local string, which is gone when CreateTools returns.
      return LPaymentSummariesOf(read.c_str());
    });
}

// The customer the window was opened for wins over the one the base class would open with.
std::string LPaymentListWindow::OpeningParty() {
  return m_customer.IsEmpty() ? LDocumentListWindow::OpeningParty() : m_customer.c_str();
}

// The counterpart of the save in OnDestroy; it needs the list control, so it runs once that has
// been created.
void LPaymentListWindow::ListCreated() { LListViewRestoreSort(this, PaymentListIds::kList, kPaymentListSortSettings); }

void LPaymentListWindow::Opened() {
  LShortString payments;
  // The look-up is repeated here because the table's path is needed for the watch; without a store
  // or a table nothing is watched.
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(payments, "Payments")) WatchTables({payments.c_str()});
  UpdateCommandStates();
}

void LPaymentListWindow::OnDestroy() {
  // Saved before the base class takes its turn, while the list can still be asked for its sort.
  LListViewSaveSort(this, PaymentListIds::kList, m_sorter, kPaymentListSortSettings);
  LDocumentListWindow::OnDestroy();
}

// Gets the summaries from the cheapest source that has them (the period's months, the whole
// look-up table, then the records), keeps those that pass the mode, customer and date tests, and
// hands them to the list as a row source without making any texts.
void LPaymentListWindow::FillRows() {
  LShortString folder;
  // Without a store or a Payments table the list simply gets no rows.
  if (!m_business.m_dataStore || !m_business.m_dataStore->OpenTable(folder, "Payments")) return;
  // The window's own customer goes before the filter's choice; an empty name lets every customer
  // through.
  const std::string customer = m_customer.IsEmpty() ? SelectedParty() : m_customer.c_str();
  const bool all = !Dated();
  const LTime start = LDatePickerGetTime(this, PaymentListIds::kStart), end = LDatePickerGetTime(this, PaymentListIds::kEnd);
  LTime first = 0, last = 0;
  LShortString firstDay, lastDay;
  std::shared_ptr<const LPaymentSummaries> summaries;
  if (!all) {
    // Writing each picked date as a day and reading it back at 00:00:00 strips the time of day. A
    // start picked as the 3rd at 14:30 becomes the 3rd at midnight, so payments of the 3rd itself
    // are not lost.
    LFormatDate(start, firstDay);
    LParseDateTime(&first, firstDay.c_str(), "00:00:00");
    LFormatDate(end, lastDay);
    LParseDateTime(&last, lastDay.c_str(), "00:00:00");
    // A period reads only its months of the look-up table.
    summaries = LPaymentSummariesInMonths(folder.c_str(), firstDay.c_str(), lastDay.c_str());
  }
  // The reading begun at the opening, waited for whatever the period: what it read is kept, so the
  // summaries below are taken from it unless the payments changed since.
  if (m_openingSummaries.valid()) (void)m_openingSummaries.get();
  // Reached with null both for every date and when the months could not be had. In the second case
  // more is read than needed, and the date test below still narrows it.
  if (!summaries) summaries = LPaymentSummariesOf(folder.c_str());
  // Without its look-up table the list reads the records.
  if (!summaries) summaries = LPaymentSummariesOfRecords(folder.c_str());
  // The summaries are moved into the row source, so the local pointer is empty from here on and
  // the loop has to go through rows->Summaries().
  auto rows = std::make_shared<PaymentListRowTexts>(m_business, std::move(summaries), folder.c_str());
  for (const LPaymentSummary& p : rows->Summaries()) {
    // Payments and refunds share one table; this flag alone tells them apart, so each list shows
    // what the other leaves out.
    if (p.refund != m_refund) continue;
    if (!customer.empty() && p.customer != customer) continue;
    // Needed even after reading by months, because those come whole: a period from the 10th to the
    // 20th of March reads all of March, and the 9th and the 21st are dropped here. Both end days
    // are included.
    if (!all && (p.day < first || p.day > last)) continue;
    rows->Add(p);
  }
  // Passed as a shared pointer because the list asks for the texts after this method has returned.
  LListViewAddSourceRows(this, PaymentListIds::kList, rows, rows->Count());
}

// The single place that decides what may run: the tool bar, the window menu, the pop-up menu and
// several of the commands all ask it.
bool LPaymentListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, PaymentListIds::kList);
  switch (command) {
    case PaymentListIds::kCmdNew: return true;
    // Edit and Preview work on the first selected number, so they need exactly one row; this is
    // also what guarantees them a row to take.
    case PaymentListIds::kCmdEdit:
    case PaymentListIds::kCmdPreview: return selected == 1;
    case PaymentListIds::kCmdRefund: return !m_refund && selected == 1;
    // These accept several rows at once.
    case PaymentListIds::kCmdDelete:
    case PaymentListIds::kCmdPrint:
    case PaymentListIds::kCmdEmail:
    case PaymentListIds::kCmdFax:
    case PaymentListIds::kCmdSavePdf: return selected > 0;
    default: return LDocumentListWindow::IsCommandEnabled(command);
  }
}

void LPaymentListWindow::UpdateCommandStates() {
  // Can be called while there is no view or list yet, and the selection could not be counted then.
  if (!m_view || !LFindListView(this, PaymentListIds::kList)) return;
  // New has no entry because it is always enabled, and Refund and Find because the tool bar has no
  // buttons for them.
  for (int command : {PaymentListIds::kCmdDelete, PaymentListIds::kCmdEdit, PaymentListIds::kCmdPreview, PaymentListIds::kCmdPrint,
                      PaymentListIds::kCmdEmail, PaymentListIds::kCmdFax, PaymentListIds::kCmdSavePdf})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  for (int command : {PaymentListIds::kCmdNew, PaymentListIds::kCmdDelete, PaymentListIds::kCmdEdit, PaymentListIds::kCmdRefund, PaymentListIds::kCmdFind, PaymentListIds::kCmdFindNext,
                      PaymentListIds::kCmdPrint, PaymentListIds::kCmdPreview, PaymentListIds::kCmdEmail, PaymentListIds::kCmdFax,
                      PaymentListIds::kCmdSavePdf})
    EnableWindowMenuItem(command, IsCommandEnabled(command));
  LDocumentListWindow::UpdateCommandStates();
  // A window tied to one customer locks the filter, as FillRows would ignore a choice made in it.
  // Set after the base class has updated its own states so that this one stands.
  LEnableControl(this, PaymentListIds::kCustomer, m_customer.IsEmpty());
}

void LPaymentListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  // Adds an item and sets its state together, so the pop-up cannot disagree with the tool bar and
  // the menu.
  auto add = [&](int command, const char* title) {
    menu.AddItem(command, title);
    menu.EnableItem(command, IsCommandEnabled(command));
  };
  add(PaymentListIds::kCmdNew, m_refund ? "New Refund" : "New Payment");
  add(PaymentListIds::kCmdDelete, m_refund ? "Delete Refund" : "Delete Payment");
  add(PaymentListIds::kCmdEdit, m_refund ? "Edit Refund" : "Edit Payment");
  if (!m_refund) add(PaymentListIds::kCmdRefund, "Refund");
  menu.AddSeparator();
  add(PaymentListIds::kCmdFind, m_refund ? "Find Refund" : "Find Payment");
  add(PaymentListIds::kCmdFindNext, m_refund ? "Find Next Refund" : "Find Next Payment");
  // The receipt outputs appear only when something is selected; with several rows Print Preview is
  // listed but disabled.
  if (LListViewGetSelectedCount(this, PaymentListIds::kList) > 0) {
    menu.AddSeparator();
    add(PaymentListIds::kCmdPrint, "Print Receipt");
    add(PaymentListIds::kCmdPreview, "Print Preview");
    add(PaymentListIds::kCmdEmail, "Email Receipt");
    add(PaymentListIds::kCmdFax, "Fax Receipt");
    add(PaymentListIds::kCmdSavePdf, "Save as PDF");
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// An empty or null key opens a new payment. The refund flag is separate from the window's mode
// because the payment list also opens the dialog as a refund of the selected payment.
void LPaymentListWindow::OpenPayment(const char* key, bool refund) {
  // A copy the dialog can work on; callers pass text from a temporary list. The same string then
  // names the row to select, and a cancelled dialog leaves the list as it is.
  LShortString number(key ? key : "");
  if (RunCustomerPaymentDlg(this, m_business, number, m_customer.c_str(), "", refund)) RefillSelecting(number.c_str());
}

// The numbers are taken once, before the question, so what is deleted is what was selected when
// the command was given.
void LPaymentListWindow::DeleteSelected() {
  const std::vector<std::string> keys = SelectedNumbers();
  if (keys.empty()) return;
  const bool yes = m_refund ? ConfirmWithTwoButtons(m_view,
                                                    "Are you sure you want to reverse and delete the selected "
                                                    "refund(s) ? ",
                                                    "Delete Refunds", "Delete", "Cancel")
                            : ConfirmWithTwoButtons(m_view,
                                                    "Are you sure you want to reverse and delete the selected "
                                                    "payment(s)?",
                                                    "Delete Payments", "Delete", "Cancel");
  if (!yes) return;
  for (const std::string& key : keys) {
    const LOperationOutcome outcome = ReverseAndDeletePayment(m_business, key.c_str(), m_refund);
    // A failure ends the run but undoes nothing. With three selected and the second failing, the
    // first is already gone and the third has not been touched.
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  // Also runs after a failure, so the list shows what was really deleted.
  Refill();
}

// One receipt goes through the save panel, where its file can be named; several go into one chosen
// folder under names made here. Both ways start from the folder used last and remember the new
// one.
void LPaymentListWindow::SaveAsPdf() {
  const std::vector<std::string> keys = SelectedNumbers();
  if (keys.empty()) return;
  LShortString folder;
  LGetSetting("Payment", "SaveFolder", "", &folder);
  // The first time, with no folder remembered, the user's Documents folder is offered.
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  LCompanyDetails company;
  LReadCompanyDetails(m_business, company);
  std::string name = std::string(company.name.c_str()) + " Receipt";
  LDocumentJob job;
  job.business = &m_business;
  if (keys.size() == 1) {
    job.number = keys.front().c_str();
    if (SaveDocumentAsPdf(LDocumentOutputKind::kReceipt, this, job, name.c_str(), folder))
      (void)LSetCurrentUserSetting("Payment", "SaveFolder", folder.c_str());
    return;
  }
  std::string chosen = folder.c_str();
  if (!LChooseFolder(m_view, &chosen, "Locate Save Folder", true, nullptr, folder.c_str())) return;
  // Asked at the first file that already exists, and the answer holds for the rest. If receipts
  // 101 and 103 exist and 102 does not, Cancel at 101 skips 101 and 103 but still saves 102.
  int answer = -1;  // -1 not asked, 1 overwrite, 0 skip existing
  for (const std::string& key : keys) {
    LShortString safe;
    // A number that gives no usable file name is passed over, and the others are still saved.
    if (!LMakeSafeFileName((name + " " + key).c_str(), safe)) continue;
    // Built only to test for an existing file, as in "Shop Receipt 101.pdf". The test is right
    // only while SaveDocumentPdfToFolder forms the same name from the name and number it is given.
    const std::string path = std::string(chosen) + "/" + safe.c_str() + ".pdf";
    if (access(path.c_str(), F_OK) == 0) {
      if (answer < 0)
        answer = ConfirmWithTwoButtons(m_view,
                                       "One of the selected payments already exists in that folder. Do you wish to "
                                       "overwrite it?",
                                       "Overwrite Payment", "Overwrite", "Cancel")
                     ? 1
                     : 0;
      if (answer == 0) continue;
    }
    job.number = key.c_str();
    // A failed save ends the loop, yet the chosen folder is still remembered below.
    if (!SaveDocumentPdfToFolder(LDocumentOutputKind::kReceipt, this, job, name.c_str(), chosen.c_str())) break;
  }
  (void)LSetCurrentUserSetting("Payment", "SaveFolder", chosen.c_str());
}

// One receipt: its customer's address, the details prompt when it is not a valid one. Several:
// the e-mail-to-many dialog first, then every receipt is tried.
void LPaymentListWindow::Email() {
  LListEmail email;
  // The one step that is about receipts; the choice of recipients and the run through the numbers
  // belong to LEmailListed.
  email.send = [&](const char* number, const LEmailRecipient& to, LShortString& error) {
    return EmailReceiptToCustomer(m_business, number, to, this, error);
  };
  email.asksForOne = false;
  email.asksWhenOneForAll = true;
  email.showsSingleFailure = false;
  email.stopsAtFailure = false;
  LEmailListed(this, SelectedNumbers(), email);
}

// Sends the first of the selected receipts.
void LPaymentListWindow::Fax() {
  const std::vector<std::string> keys = SelectedNumbers();
  if (keys.empty() || keys.front().empty()) return;
  LShortString error;
  (void)FaxReceiptToCustomer(m_business, keys.front().c_str(), this, error);
}

void LPaymentListWindow::Edit() {
  // Checked here because editing can be asked for without exactly one row selected, and front()
  // needs a row to exist.
  if (IsCommandEnabled(PaymentListIds::kCmdEdit)) OpenPayment(SelectedNumbers().front().c_str(), m_refund);
}

// The caller must have checked that one row is selected; RunCommand does so through
// IsCommandEnabled.
void LPaymentListWindow::Preview() {
  LShortString folder;
  LDataRecord record, receipt;
  const std::string key = SelectedNumbers().front();
  // The record is loaded for its IsRefund flag, which words the preview by what the payment is
  // rather than by the list's mode. One that can no longer be loaded shows no preview.
  if (!m_business.m_dataStore->OpenTable(folder, "Payments") || !record.Load(folder.c_str(), key.c_str())) return;
  (void)LReadMiscRecord(m_business, "Receipt", receipt);
  LDocumentJob job;
  job.business = &m_business;
  // Taken from the business's receipt settings; full size when the setting is absent.
  job.envelope = receipt.GetBool("SmallReceipt", false);
  job.number = key.c_str();
  (void)ShowDocumentPrintPreview(LDocumentOutputKind::kReceipt, this, job, false,
                                 record.GetBool("IsRefund", false) ? "Refund" : "Payment", false, false);
}

// True means the command belongs to this window, even if it was disabled and did nothing; false
// leaves it to the caller. Edit is not among the cases: the list kind names its command, and
// Edit() carries it out.
bool LPaymentListWindow::RunCommand(int command) {
  switch (command) {
    case PaymentListIds::kCmdNew: OpenPayment("", m_refund); return true;
    case PaymentListIds::kCmdRefund:
      // Always opens as a refund, whatever the window's mode; the check restricts it to the
      // payment list with one row selected.
      if (IsCommandEnabled(command)) OpenPayment(SelectedNumbers().front().c_str(), true);
      return true;
    case PaymentListIds::kCmdDelete: DeleteSelected(); return true;
    case PaymentListIds::kCmdPrint:
      for (const std::string& key : SelectedNumbers()) {
        if (key.empty()) break;
        LDocumentJob job;
        job.business = &m_business;
        job.number = key.c_str();
        // A print that does not succeed stops the remaining receipts, so one problem is not
        // repeated for every selected row.
        if (!PrintDocument(LDocumentOutputKind::kReceipt, m_business, this, job)) break;
      }
      return true;
    case PaymentListIds::kCmdPreview:
      if (IsCommandEnabled(command)) Preview();
      return true;
    case PaymentListIds::kCmdSavePdf: SaveAsPdf(); return true;
    case PaymentListIds::kCmdEmail: Email(); return true;
    case PaymentListIds::kCmdFax: Fax(); return true;
    default: return false;
  }
}

// The window lives on the stack, so Run has to last until it is closed. The empty customer gives
// the list of all customers with the filter free to use.
void ShowPaymentList(LWindow* owner, LProfile& profile, bool refund) {
  LPaymentListWindow window(profile, "", refund);
  window.Run(owner);
}
