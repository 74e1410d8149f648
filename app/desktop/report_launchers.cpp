// The report launchers: the table of rows, the launch, the other three commands and their
// registration, then the command bar's drop-down menus.
#include "app/desktop/report_launchers.h"

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/profile.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "reports/report_selection.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"

namespace {

const char* const kUnpaidSort[] = {"Customer", "Balance", "Due Date", "Days Overdue", "Last Invoice", nullptr};
const char* const kCustomersSort[] = {"Name", "Address", "Balance", "Due Date", "Last Invoice", "Phone", nullptr};
const char* const kCustomerSalesSort[] = {"Customer", "Total Invoice Amount", "Total Payment Amount", nullptr};
const char* const kInvoicesSort[] = {"Date", "Invoice", "Customer", "Salesperson", "Status", "Shipping", "Tax",
                                     "Amount", nullptr};
const char* const kPayablesSort[] = {"Date", "Due Date", "Ref", "Supplier", "Payment Ref", "Amount", nullptr};
const char* const kPayablePaymentsSort[] = {"Date", "Supplier", "Ref", "Method", "Amount", nullptr};
const char* const kTaxBasis[] = {"Accrual (Paid & Unpaid)", "Cash (Paid)", nullptr};
const char* const kOrdersSort[] = {"Date", "Order", "Customer", "Salesperson", "Status", "Amount", nullptr};
const char* const kQuotesSort[] = {"Date", "Quote", "Customer", "Salesperson", "Status", "Amount", nullptr};
const char* const kPaymentsSort[] = {"Date", "Customer", "Invoice", "Method", "Amount", nullptr};
const char* const kSalespeopleSort[] = {"Salesperson", "Percent", "Sales", nullptr};
const char* const kItemSalesSort[] = {"Item", "Description", "Qty", "Value", "Sold Value", nullptr};
const char* const kItemsPerCustomerSort[] = {"Item", "Description", "Qty", nullptr};
const char* const kInventorySort[] = {"Item", "Description", "Qty", "Selling price", "Purchase price", nullptr};
const char* const kAgingSort[] = {"Customer", "Current", "1 - 31", "32 - 60", "61 - 90", "90+", "Total", nullptr};

constexpr const char kSortTitle[] = "Select Report Value to Sort By";
constexpr const char kPeriodCustomersTitle[] = "Select Period and Customers for the Report";
constexpr const char kPeriodSortTitle[] = "Select Period with Sort for the Report";
constexpr const char kPeriodTitle[] = "Select Period for the Report";
constexpr const char kAccountPeriodTitle[] = "Select Account and Period";

const std::vector<LReportLauncherRow> kRows = {
    {4001, "unpaid accounts", kLNoTableCheck, kSortTitle, false, kUnpaidSort, 0, false, false},
    {4016, "customers", kLNoTableCheck, kSortTitle, false, kCustomersSort, 2, false, false},
    {4017, "customer sales", kLCheckInvoices, kPeriodCustomersTitle, false, kCustomerSalesSort, 1, false, true},
    {3305, "account enquiry", kLCheckAccounts, kAccountPeriodTitle, false, nullptr, 0, true, false},
    {3306, "cash flow statement", kLNoTableCheck, kPeriodTitle, true, nullptr, 0, true, false},
    {3307, "trial balance", kLNoTableCheck, kPeriodTitle, true, nullptr, 0, true, false},
    {4002, "invoices", kLNoTableCheck, kPeriodCustomersTitle, false, kInvoicesSort, 7, false, true},
    {4011, "accounts payable", kLNoTableCheck, kPeriodSortTitle, false, kPayablesSort, 0, false, false},
    {4014, "payments of accounts payable", kLNoTableCheck, kPeriodSortTitle, false, kPayablePaymentsSort, 4, false,
     false},
    {4015, "tax report", kLNoTableCheck, kPeriodTitle, false, kTaxBasis, 0, false, false},
    {4013, "income statement analysis", kLNoTableCheck, "Select Periods for the Report", false, nullptr, 0, true,
     false},
    {4052, "budget report", kLCheckBudgets, "Select Budget", false, nullptr, 0, true, false},
    {4012, "reconciliation report", kLNoTableCheck, kAccountPeriodTitle, false, nullptr, 0, true, false},
    {4007, "orders", kLNoTableCheck, kPeriodCustomersTitle, false, kOrdersSort, 5, false, true},
    {4033, "quotes", kLNoTableCheck, kPeriodCustomersTitle, false, kQuotesSort, 5, false, true},
    {4003, "sales invoice payments", kLNoTableCheck, kPeriodCustomersTitle, false, kPaymentsSort, 4, false, true},
    {4004, "salespeople", kLNoTableCheck, kPeriodSortTitle, false, kSalespeopleSort, 2, false, false},
    {4005, "item sales", kLNoTableCheck, kPeriodSortTitle, false, kItemSalesSort, 2, false, false},
    {4018, "items per customer", kLNoTableCheck, "Report Items per Customer", false, kItemsPerCustomerSort, 0, false,
     false},
    {4008, "inventory", kLNoTableCheck, kSortTitle, false, kInventorySort, 2, false, false},
    {4051, "accounts receivable aging", kLCheckInvoices, "Accounts Receivable Aging Report", false, kAgingSort, 6,
     false, true},
};

LReportWindows g_reportWindows;
LNewRecordWindows g_newRecordWindows;

bool TableFolder(const LProfile& profile, const char* table, LShortString& out) {
  return LJoinPathIfFits(out, profile.DataFolder(), table);
}

void ActReport(MainDialog& window, int command) { (void)LRunReportLauncher(&window, window.Business(), command); }

void ActBrowseTransactionFile(MainDialog& window, int) {
  if (g_newRecordWindows.browseTransactionFile) g_newRecordWindows.browseTransactionFile(&window, window.Business());
}

void ActNewCustomer(MainDialog& window, int) {
  if (!g_newRecordWindows.newCustomer) return;
  g_newRecordWindows.newCustomer(&window, window.Business());
  window.UpdateTaskVisibility();
  window.ShowRelatedProductOffers();
}

void ActNewItem(MainDialog& window, int) {
  if (!g_newRecordWindows.newItem) return;
  g_newRecordWindows.newItem(&window, window.Business());
  window.UpdateTaskVisibility();
  window.RefreshToDoList();
}

// The drop-down tables (rows of command and title; 3208 takes the menu bar's title).
struct DropDownRow {
  int command;
  const char* title;
};
const DropDownRow kReportsDropDown[] = {
    {4001, "Unpaid Accounts Report"}, {4002, "&Invoices"},          {4003, "Sales &Payment Report"},
    {3301, "&Balance Sheet"},         {3302, "I&ncome Statement"},  {4010, "&Consolidated Reports..."},
    {4009, "&Other reports..."},      {0, nullptr}};
const DropDownRow kViewDropDown[] = {
    {4000, "Chart of &Accounts"},  {3001, "&Invoices"},        {3033, "&Quotes"},
    {3032, "Sales &Orders"},       {3035, "Purchase Orders"},  {3009, "Accounts Payable"},
    {3010, "Payments of Accounts Payable"}, {3002, "&Customers"}, {3007, "&Suppliers"},
    {3003, "&Payments"},           {3037, "Refunds"},          {3004, "I&tems"},
    {3005, "&Recurring Invoices"}, {3036, "Recurrin&g Orders"}, {3034, "Credit Notes"},
    {3006, "Salespeople"},         {3201, "&Journal"},         {3208, nullptr},
    {3019, "Mileage List"},        {3018, "Vehicle List"},     {3024, "Budget"},
    {0, nullptr}};
const DropDownRow kSalesViewDropDown[] = {
    {3001, "&Invoices"}, {3033, "&Quotes"}, {3032, "Sales &Orders"}, {3002, "&Customers"},
    {3003, "&Payments"}, {3037, "Refunds"}, {3004, "I&tems"},        {3005, "&Recurring Invoices"},
    {3036, "Recurrin&g Orders"}, {3006, "Salespeople"}, {0, nullptr}};
const DropDownRow kPurchasesViewDropDown[] = {
    {3035, "Purchase Orders"}, {3009, "Accounts Payable"}, {3010, "Payments of Accounts Payable"},
    {3208, nullptr},           {3007, "&Suppliers"},       {3004, "I&tems"},
    {0, nullptr}};

// The title of the cheques item in the menu bar ("C&hecks..." or "C&heques..."), as the user sees
// it there.
std::string ChequesTitle() {
  if (LCocoaMenu* bar = LMainMenu::Get().m_menu)
    if (LCocoaMenuItem* item = LCocoaMenuImpl::FindFirstItem(bar, 3208)) return item->Title();
  return "C&hecks...";
}

}  // namespace

const std::vector<LReportLauncherRow>& LReportLauncherRows() { return kRows; }

const LReportLauncherRow* LFindReportLauncher(int command) {
  for (const LReportLauncherRow& row : kRows)
    if (row.command == command) return &row;
  return nullptr;
}

void LSetReportWindows(const LReportWindows& windows) { g_reportWindows = windows; }
void LSetNewRecordWindows(const LNewRecordWindows& windows) { g_newRecordWindows = windows; }
const LNewRecordWindows& LCurrentNewRecordWindows() { return g_newRecordWindows; }

bool LReportTableIsEmpty(const LProfile& profile, LReportTableCheck check) {
  const char* table = check == kLCheckInvoices ? "Invoices"
                      : check == kLCheckAccounts ? "Accounts"
                      : check == kLCheckBudgets  ? "Budgets"
                                                 : nullptr;
  if (!table) return false;
  LShortString folder;
  return !TableFolder(profile, table, folder) || HasNoRecords(folder.c_str());
}

bool LRunReportLauncher(LWindow* owner, LProfile& profile, int command) {
  const LReportLauncherRow* row = LFindReportLauncher(command);
  if (!row) return false;
  if (LReportTableIsEmpty(profile, row->check)) {
    LShowInfoMessage(owner, kLNoReportInformationText, "Reports");
    return true;
  }
  if (!g_reportWindows.runDialog || !g_reportWindows.showReport) return true;
  LReportLauncherChoice choice;
  for (const char* const* title = row->sortColumns; title && *title; ++title) choice.sortColumns.push_back(*title);
  if (command == 4015)
    choice.taxSelection = -1;
  choice.sortIndex = row->sortStart;
  if (!g_reportWindows.runDialog(owner, profile, *row, choice)) return true;
  if (command == 4052) {
    // The budget may have gone while the dialog was up: no report and no message then.
    LShortString folder;
    LDataRecord budget;
    if (choice.budgetKey.IsEmpty() || !TableFolder(profile, "Budgets", folder) ||
        !LDataRecord::ReadFile(folder.c_str(), choice.budgetKey.c_str(), &budget))
      return true;
  }
  g_reportWindows.showReport(owner, profile, *row, choice);
  return true;
}

void LRegisterReportLauncherCommands() {
  const bool reports = g_reportWindows.runDialog && g_reportWindows.showReport;
  for (const LReportLauncherRow& row : kRows) (void)LRegisterMainCommand(row.command, reports ? &ActReport : nullptr);
  (void)LRegisterMainCommand(1040, g_newRecordWindows.browseTransactionFile ? &ActBrowseTransactionFile : nullptr);
  (void)LRegisterMainCommand(3021, g_newRecordWindows.newCustomer ? &ActNewCustomer : nullptr);
  (void)LRegisterMainCommand(3022, g_newRecordWindows.newItem ? &ActNewItem : nullptr);
}

LMenu* BuildCommandBarDropDownMenu(int command, LWindow* owner) {
  const DropDownRow* rows = command == 103    ? kReportsDropDown
                            : command == 3000 ? kViewDropDown
                            : command == 5001 ? kSalesViewDropDown
                            : command == 5002 ? kPurchasesViewDropDown
                                              : nullptr;
  if (!rows) return nullptr;
  if (!owner) owner = LMainWindow::Current();
  auto* menu = new LMenu;
  LMenu::Create(menu, owner, "");
  const std::string cheques = ChequesTitle();
  for (; rows->command; ++rows) {
    LCocoaMenuItem* item = menu->AddItem(rows->command, rows->title ? rows->title : cheques.c_str());
    (void)item;
    menu->EnableItem(rows->command, LIsMainCommandEnabled(rows->command));
  }
  return menu;
}

