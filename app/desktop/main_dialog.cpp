// The accounting application's main window: the menu and shortcut tables, construction and
// creation with the start-up tasks, the timers, the close question, the actions it carries, and
// the desktop application's loop.
#include "app/desktop/main_dialog.h"

#include "app/desktop/options_commands.h"
#include "app/desktop/report_launchers.h"
#include "windows/options/web_access_wizard.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <pwd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/auto_statements_dialog.h"
#include "app/desktop/backup_commands.h"
#include "app/desktop/businesses.h"
#include "app/desktop/command_dispatcher.h"
#include "app/desktop/customer_statements_dialog.h"
#include "app/desktop/help_links.h"
#include "app/desktop/prior_version_import.h"
#include "app/desktop/quick_start_wizard.h"
#include "app/desktop/report_window_commands.h"
#include "app/desktop/routing_error_box.h"
#include "app/desktop/single_instance.h"
#include "app/install/process_utils.h"
#include "app/service/launch_agent.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "app/service/web_access_setup.h"
#include "business/context/salesperson_migration.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/cheque_records.h"
#include "foundation/store/table_scan.h"
#include "ui/window/choice_dialog.h"
#include "business/documents/recurring_tasks.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/closed_to_date.h"
#include "business/setup/quick_start.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "ledger/bank_import.h"
#include "ledger/transaction_import_command.h"
#include "maker/maker_query.h"
#include "maker/programs.h"
#include "maker/version_check.h"
#include "net/web_links.h"
#include "output/document_job.h"
#include "output/template_gallery.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/desktop_backend.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/window_services.h"
#include "web/users/web_accounts.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/account_list_window.h"
#include "windows/ledger/account_transfer_dialog.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/budget_windows.h"
#include "windows/ledger/cash_entry_dialog.h"
#include "windows/ledger/cheque_list_window.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/ledger/journal_list_window.h"
#include "windows/ledger/mileage_windows.h"
#include "windows/ledger/payment_allocation_dialog.h"
#include "windows/ledger/reconcile_window.h"
#include "windows/maker/maker_windows.h"
#include "windows/preview/recurring_lists.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/purchase_order_window.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"
#include "windows/reports/consolidated_reports_dialog.h"
#include "windows/reports/custom_reports_window.h"
#include "windows/reports/report_option_dialogs.h"
#include "windows/reports/report_selection_dialog.h"
#include "windows/reports/vat_return_dialogs.h"
#include "windows/sales/cash_sale_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/customer_list_output.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/item_window.h"
#include "windows/sales/payment_list_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/sales_document_window.h"
#include "windows/sales/salesperson_windows.h"

// ---- The tables ----

const LMenuTableRow kLMainMenuTable[] = {
    {-1, "&Accounts", -1},
    {2002, "&Web Access", -1},
    {0, nullptr, -1},
    {4031, "&Back Up Data...", -1},
    {4032, "&Restore Data...", -1},
    {0, nullptr, -1},
    {4037, "Closed-to-date...", -1},
    {1031, "Multiple &Businesses...", -1},
    {1036, "Import Data From Tessivane", -1},
    {1040, "Import Transactions...", -1},
    {-1, "Launch", -1},
    {4201, "Tessivane", -1},
    {4202, "Marrowfen", -1},
    {4203, "Pellmorrow", -1},
    {4207, "Ostlegate", -1},
    {4208, "Cindrel", -1},
    {-1, nullptr, -1},
    {-1, nullptr, -1},
    {-1, "&Sales", -1},
    {1001, "&New Invoice...", -1},
    {1002, "Apply Customer's Pa&yment...", -1},
    {3001, "Open Invoices &List...", -1},
    {0, nullptr, -1},
    {1033, "New &Quote...", -1},
    {3033, "Open Q&uotes List", -1},
    {1032, "New Sales Or&der...", -1},
    {3032, "Open Sales Orders Li&st", -1},
    {1034, "New &Credit Note...", -1},
    {3034, "Open C&redit Notes List...", -1},
    {-1, nullptr, -1},
    {-1, "&Purchases", -1},
    {1035, "New Purchase Order...", -1},
    {3035, "Open Purchase Orders Li&st", -1},
    {1037, "Enter Accounts Payable", -1},
    {1038, "Enter Payments of Accounts Payable", -1},
    {3009, "View Accounts Payable", -1},
    {3010, "View Accounts Payable Payments", -1},
    {-1, nullptr, -1},
    {-1, "Tran&sactions", -1},
    {3202, "&Payment Transaction...", -1},
    {3203, "&Receive a Payment...", -1},
    {3204, "Manual &Journal Entry...", -1},
    {3205, "R&econcile Account...", -1},
    {3206, "Recalculate Customers' Balances", -1},
    {-1, nullptr, -1},
    {-1, "&Reports", -1},
    {4001, "&Unpaid Accounts...", -1},
    {4002, "&Invoices...", -1},
    {4003, "&Payments...", -1},
    {3301, "&Balance Sheet...", -1},
    {3302, "I&ncome Statement...", -1},
    {4010, "&Consolidated Reports...", -1},
    {4009, "&Other reports...", -1},
    {-1, nullptr, -1},
    {-1, "View", -1},
    {4000, "Chart of &Accounts...", -1},
    {3001, "&Invoices...", -1},
    {3033, "&Quotes...", -1},
    {3032, "Sales &Orders...", -1},
    {3035, "Purchase &Orders...", -1},
    {3009, "Accounts Payable...", -1},
    {3010, "Payments of Accounts Payable...", -1},
    {3002, "&Customers...", -1},
    {3007, "&Suppliers...", -1},
    {3003, "&Payments...", -1},
    {3037, "Refunds", -1},
    {3004, "I&tems...", -1},
    {3005, "&Recurring Invoices...", -1},
    {3036, "Recurrin&g Orders...", -1},
    {3034, "Credit &Notes...", -1},
    {3006, "&Salespeople...", -1},
    {3201, "&Journal...", -1},
    {3208, "C&hecks...", -1},
    {3019, "Mileage...", -1},
    {3018, "Vehicles...", -1},
    {3024, "Budget...", -1},
    {-1, nullptr, -1},
    {-1, "Tools", -1},
    {4021, "Run &Recurring Invoices", -1},
    {4036, "Run Recurring &Orders", -1},
    {4022, "Run Automatic &Statements...", -1},
    {-1, nullptr, -1},
};
// The rows work like brackets: a title with command -1 opens a menu and a row of -1 without a
// title closes it. After Cindrel two closing rows follow each other, the first for Launch and the
// second for Accounts. A 0 row is a separator.
const int kLMainMenuRowCount = static_cast<int>(std::size(kLMainMenuTable));
static_assert(std::size(kLMainMenuTable) == 82, "the main menu table has 82 rows");

// Sixteen entries combine kLKeyCommand with a character. The last two leave it out and put a key
// number in the top byte instead; they run the recurring invoices (4021) and the automatic
// statements (4022).
const LShortcutRow kLMainShortcuts[] = {
    {kLKeyCommand | 'N', 0, 0, 1001}, {kLKeyCommand | ',', 0, 0, kLCmdPreferences},
    {kLKeyCommand | 'I', 0, 0, 3001}, {kLKeyCommand | 'P', 0, 0, 3003},
    {kLKeyCommand | 'C', 0, 0, 3002}, {kLKeyCommand | 'T', 0, 0, 3004},
    {kLKeyCommand | 'Y', 0, 0, 1002}, {kLKeyCommand | 'R', 0, 0, 3005},
    {kLKeyCommand | 'S', 0, 0, 3032}, {kLKeyCommand | 'D', 0, 0, 1032},
    {kLKeyCommand | 'W', 0, 0, kLCmdCloseMain}, {kLKeyCommand | 'U', 0, 0, 3033},
    {kLKeyCommand | 'A', 0, 0, 4000}, {kLKeyCommand | 'J', 0, 0, 3204},
    {kLKeyCommand | 'E', 0, 0, 3205}, {kLKeyCommand | 'V', 0, 0, 3201},
    {0x60u << 24, 0, 0, 4021}, {0x61u << 24, 0, 0, 4022},
};
const int kLMainShortcutCount = static_cast<int>(std::size(kLMainShortcuts));
static_assert(std::size(kLMainShortcuts) == 18, "the main shortcut table has 18 entries");

// Hands the task to the main loop instead of running it at once. RestartItemSync relies on this:
// the synchronisation thread posts its error texts here, and the code that shows them then runs on
// the main thread.
void LWindowMainQueue::Post(std::function<void()> task) { LRunLater(nullptr, std::move(task)); }

namespace {

MainDialog* g_mainDialog = nullptr;

// Decides between the two spellings: GB or ZA, for instance, gives true and the menu row 3208
// becomes "C&heques...", while a country outside the list, such as US, keeps "C&hecks...".
bool CountryWritesCheques() {
  LShortString country;
  LGetLocaleCountryCode(country);
  return LCsvListContains("GB,AU,IE,NZ,IN,ZA", country.c_str());
}

// For reading alone; a record that will be changed and committed comes from BoundMiscRecord. False
// means it could not be read, and the callers here then go on with a default, such as the empty
// company name in UpdateTitle.
bool MiscRecord(const LProfile& profile, const char* name, LDataRecord& record) {
  LFileStoreDataStore store(profile.DataFolder());
  return LReadMiscRecord(store, name, record);
}

// The Misc record name of the business, bound for saving; table holds its folder and must
// outlive the record. False when the Misc table cannot be opened.
bool BoundMiscRecord(const LProfile& profile, const char* name, LShortString& table, LDataRecord& record) {
  if (!LOpenMiscTable(profile, table)) return false;
  record.Get(table.c_str(), name);
  return true;
}

// The account's own name and whether it administers the machine (uid 0, or a member of "sudo",
// "wheel" or "admin"), from the account database, never from the environment.
bool AccountOfProcess(std::string& name, bool* administrator) {
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  // getpwuid_r answers 0 with found left null when the user id has no entry, so both are tested.
  // The entry's strings lie in buffer, which is why the name is copied before the return.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found) return false;
  name = found->pw_name ? found->pw_name : "";
  *administrator = getuid() == 0;
  gid_t groups[256];
  int count = 256;
  // getgrouplist gives -1 when the account is in more groups than the array holds; the loop is
  // then skipped and the answer rests on the uid alone. For uid 0 the groups are not read.
  if (!*administrator && getgrouplist(found->pw_name, found->pw_gid, groups, &count) >= 0) {
    for (int i = 0; i < count && !*administrator; ++i) {
      struct group g, *hit = nullptr;
      char groupBuffer[4096];
      if (getgrgid_r(groups[i], &g, groupBuffer, sizeof groupBuffer, &hit) == 0 && hit && hit->gr_name)
        *administrator = strcmp(hit->gr_name, "sudo") == 0 || strcmp(hit->gr_name, "wheel") == 0 ||
                         strcmp(hit->gr_name, "admin") == 0;
    }
  }
  return true;
}

// Moves one regular file into the Misc folder: a rename, or across volumes a copy that is synced
// before the source goes. A name already in Misc is left where it is.
void MoveRecordFile(const char* source, const char* target) {
  struct stat st;
  // lstat also finds a symbolic link whose target is gone, so such a name counts as taken and
  // rename, which would replace it silently, is not reached.
  if (lstat(target, &st) == 0) return;
  // A rename that worked needs nothing more, and one that failed for a reason other than EXDEV
  // (two file systems) leaves the source in place. The copy below is for EXDEV, and the source is
  // removed only if the copy succeeded.
  if (rename(source, target) == 0 || errno != EXDEV) return;
  if (LCopyFile(source, target)) (void)unlink(source);
}

// ---- Actions registered with the dispatcher ----

void ActChangeBusiness(MainDialog& w, int) { w.ChangeBusiness(); }
void ActWebAccess(MainDialog& w, int) { w.ShowWebAccess(); }
void ActRecurringInvoices(MainDialog& w, int) { w.RunRecurring(false); }
void ActRecurringOrders(MainDialog& w, int) { w.RunRecurring(true); }
void ActRecalculate(MainDialog& w, int) { w.RecalculateAccounts(); }
void ActClosedToDate(MainDialog& w, int) { w.EditClosedToDate(); }
void ActBringBack(MainDialog& w, int) { w.BringToFront(); }
// Replaces the synchronisation thread with a new one, despite the name; waking the running one is
// done in OnEngineNotification.
void ActWakeSync(MainDialog& w, int) { w.RestartItemSync(); }
void ActBackUp(MainDialog& w, int) { w.BackUpData(); }
void ActRestore(MainDialog& w, int) { w.RestoreData(); }
void ActNewInvoice(MainDialog& w, int) { (void)ShowInvoiceWindow(&w, w.Business(), "", "", kLInvoiceWindowPlain); }
// A new sales order or quote; the time of it is kept whatever the user did in the window.
void ActNewSalesDocument(MainDialog& w, int command) {
  const bool order = command == 1032;
  if (order)
    (void)OpenSalesOrderWindow(&w, w.Business(), "", "", false, false);
  else
    (void)OpenQuoteWindow(&w, w.Business(), "", "", false, false);
  (void)LSetCurrentUserSetting("Setting", order ? "LastOrderNewDate" : "LastQuoteNewDate",
                               std::to_string(static_cast<long long>(time(nullptr))).c_str());
}
void ActSalesDocumentList(MainDialog& w, int command) {
  if (command == 3032)
    ShowSalesOrderList(&w, w.Business());
  else
    ShowQuoteList(&w, w.Business());
}
void ActRecurringList(MainDialog& w, int command) {
  if (command == 3036)
    ShowRecurringList(w.Business(), LDocumentKind::kOrder, &w);
  else
    ShowRecurringList(w.Business(), LDocumentKind::kInvoice, &w);
}
void ActSalespeople(MainDialog& w, int) { ShowSalesPersonList(&w, w.Business()); }
void ActCashSale(MainDialog& w, int) { (void)ShowCashSaleWindow(&w, w.Business()); }
// 3037 is the Refunds row of the View menu and 3003 the Payments row; one list serves both, told
// apart by the last argument.
void ActPaymentList(MainDialog& w, int command) { ShowPaymentList(&w, w.Business(), command == 3037); }
void ActItems(MainDialog& w, int) { ShowItemList(&w, w.Business()); }
void ActSuppliers(MainDialog& w, int) { ShowSupplierList(&w, w.Business()); }
void ActNewSupplier(MainDialog& w, int) { ShowNewSupplierWindow(&w, w.Business()); }
void ActNewBill(MainDialog& w, int) { ShowNewBillWindow(&w, w.Business()); }
void ActPayBills(MainDialog& w, int) { w.PayBills(); }
void ActEnterPayment(MainDialog& w, int) { w.EnterPayment(); }
void ActEnterReceipt(MainDialog& w, int) { w.EnterReceipt(); }
void ActSetUpWebAccess(MainDialog& w, int) { w.SetUpWebAccess(); }
void ActLaunchRelatedProgram(MainDialog& w, int command) { w.LaunchRelatedProgram(command); }
void ActPurchaseOrders(MainDialog& w, int) { ShowPurchaseOrderList(&w, w.Business()); }
void ActNewPurchaseOrder(MainDialog& w, int) { ShowNewPurchaseOrderWindow(&w, w.Business()); }
void ActBillList(MainDialog& w, int command) {
  ShowBillList(&w, w.Business(), command == 3010   ? LBillListKind::kBillPayments
                                 : command == 3020 ? LBillListKind::kUnpaidBills
                                                   : LBillListKind::kBills);
}
void ActInvoices(MainDialog& w, int) { ShowInvoiceList(&w, w.Business()); }
void ActNewCreditNote(MainDialog& w, int) { (void)ShowCreditNoteWindow(&w, w.Business(), LCreditNoteWindowOpening{}); }
void ActCreditNotes(MainDialog& w, int) { ShowCreditNoteList(&w, w.Business()); }
void ActCustomers(MainDialog& w, int) { ShowCustomerList(&w, w.Business()); }
void ActCustomerPayment(MainDialog& w, int) {
  LShortString key;
  (void)RunCustomerPaymentDlg(&w, w.Business(), key, "", "", false);
}
// Make a payment (3202) and receive money (3203): the cash transaction dialog, open for one
// transaction after another.
void ActCashTransaction(MainDialog& w, int command) {
  LCashEntryOpening opening;
  // Besides the two menu commands, EnterPayment and EnterReceipt call this directly with 3202 and
  // 3203 to get the same dialog.
  opening.payment = command != 3203;
  (void)OpenCashTransactionDialog(&w, w.Business(), opening);
}
void ActChequeList(MainDialog& w, int) { ShowChequeList(&w, w.Business()); }
void ActJournalEntry(MainDialog& w, int) { (void)OpenJournalEntryDialog(&w, w.Business(), "", "", "General"); }
void ActJournalList(MainDialog& w, int) { ShowJournalList(&w, w.Business()); }
void ActImportSibling(MainDialog& w, int) { w.ImportFromTessivaneCommand(); }
// Reconcile Account (3205, and 3216 its alias) asks for the account in the window; 3212 and 3213
// open it on the first and the second cash account.
void ActReconcile(MainDialog& w, int command) {
  std::string account;
  if (command == 3212 || command == 3213) {
    std::vector<std::string> cash;
    LListCashAccounts(w.Business(), cash);
    // 3212 takes index 0 and 3213 index 1. With a single cash account, 3213 finds no entry 1,
    // account stays empty and the window opens as for 3205, without an account chosen.
    const size_t index = command == 3213 ? 1 : 0;
    if (index < cash.size()) account = cash[index];
  }
  (void)OpenReconcileWindow(&w, w.Business(), account.c_str());
}
void ActShowTab(MainDialog& w, int command) { w.ShowHomeTab(command); }
void ActVatReturns(MainDialog& w, int) { (void)OpenMTDForVATDialog(&w, w.Business()); }
void ActConsolidatedReports(MainDialog& w, int) { (void)ShowConsolidatedReportsDialog(&w, w.Business()); }
void ActCustomReports(MainDialog& w, int) { ShowCustomReportsWindow(&w, w.Business()); }
void ActChartOfAccountsMainDialog(MainDialog& w, int) { ShowChartOfAccounts(&w, w.Business()); }
void ActAccountTransfer(MainDialog& w, int) { (void)ShowAccountTransferDialog(&w, w.Business()); }
void ActBudgets(MainDialog& w, int) { ShowBudgetList(&w, w.Business()); }
void ActVehicles(MainDialog& w, int) { ShowVehicleList(&w, w.Business()); }
void ActMileage(MainDialog& w, int) { ShowMileageList(&w, w.Business()); }

}  // namespace

// Fills the table that MainDialog::OnCommand dispatches through and sets the hooks by which other
// modules open windows they do not know themselves. LRunDesktopWindows calls it before the window
// is made, because OnCreate already asks for the states of the commands.
void LRegisterMainDialogCommands() {
  LRegisterOptionsCommands();
  (void)LRegisterMainCommand(1031, &ActChangeBusiness);
  (void)LRegisterMainCommand(2002, &ActWebAccess);
  (void)LRegisterMainCommand(4021, &ActRecurringInvoices);
  (void)LRegisterMainCommand(4036, &ActRecurringOrders);
  (void)LRegisterMainCommand(3206, &ActRecalculate);
  (void)LRegisterMainCommand(4037, &ActClosedToDate);
  LRegisterCustomerStatementsCommand();
  LRegisterAutoStatementsCommand();
  (void)LRegisterMainCommand(6001, &ActBringBack);
  (void)LRegisterMainCommand(5555, &ActWakeSync);
  (void)LRegisterMainCommand(4031, &ActBackUp);
  (void)LRegisterMainCommand(4032, &ActRestore);
  (void)LRegisterMainCommand(1001, &ActNewInvoice);  // 1041 is the same command
  (void)LRegisterMainCommand(1036, &ActImportSibling);
  (void)LRegisterMainCommand(3006, &ActSalespeople);
  (void)LRegisterMainCommand(1032, &ActNewSalesDocument);
  (void)LRegisterMainCommand(1033, &ActNewSalesDocument);
  (void)LRegisterMainCommand(3032, &ActSalesDocumentList);
  (void)LRegisterMainCommand(3033, &ActSalesDocumentList);
  (void)LRegisterMainCommand(3005, &ActRecurringList);
  (void)LRegisterMainCommand(3036, &ActRecurringList);
  (void)LRegisterMainCommand(3004, &ActItems);
  (void)LRegisterMainCommand(3001, &ActInvoices);
  (void)LRegisterMainCommand(1034, &ActNewCreditNote);
  (void)LRegisterMainCommand(3034, &ActCreditNotes);
  (void)LRegisterMainCommand(3002, &ActCustomers);
  (void)LRegisterMainCommand(1002, &ActCustomerPayment);
  (void)LRegisterMainCommand(1039, &ActCashSale);
  (void)LRegisterMainCommand(3003, &ActPaymentList);
  (void)LRegisterMainCommand(3037, &ActPaymentList);
  (void)LRegisterMainCommand(3007, &ActSuppliers);
  (void)LRegisterMainCommand(3023, &ActNewSupplier);
  (void)LRegisterMainCommand(1037, &ActNewBill);
  (void)LRegisterMainCommand(1038, &ActPayBills);
  (void)LRegisterMainCommand(3035, &ActPurchaseOrders);
  (void)LRegisterMainCommand(1035, &ActNewPurchaseOrder);
  for (int command : {3202, 3203}) (void)LRegisterMainCommand(command, &ActCashTransaction);
  (void)LRegisterMainCommand(3208, &ActChequeList);
  (void)LRegisterMainCommand(3209, &ActEnterPayment);
  (void)LRegisterMainCommand(3211, &ActEnterReceipt);
  (void)LRegisterMainCommand(4050, &ActSetUpWebAccess);
  for (const LRelatedProgramCommand& row : kLRelatedProgramCommands)
    (void)LRegisterMainCommand(row.command, &ActLaunchRelatedProgram);
  LSetTransactionImportOffer(&LOfferImportedTransaction);
  LSetCashDialogRunner(&RunCashDialogForBankWindow);
  // The purchase windows' dialogs that live with the ledger and customer windows.
  LSetBillNewAccountRunner(&RunAddNewAccountDialog);
  // The caller hands over the cells of a list row as text, in the order number, date, due date,
  // total and due. A shorter row is allowed: with three cells, total and due are empty strings.
  LSetBillAllocationEditor([](LWindow* owner, const LProfile& profile, const std::vector<std::string>& cells,
                              int64_t& applied) {
    LPaymentAllocationDocument document;
    document.bill = true;
    document.number = cells.size() > 0 ? cells[0].c_str() : "";
    document.date = cells.size() > 1 ? cells[1].c_str() : "";
    document.dueDate = cells.size() > 2 ? cells[2].c_str() : "";
    document.total = cells.size() > 3 ? cells[3].c_str() : "";
    document.due = cells.size() > 4 ? cells[4].c_str() : "";
    return RunEditPaymentAllocationDialog(owner, profile, document, applied);
  });
  // The period question is written for LStatementJob, so the supplier's job is copied into one,
  // asked about and copied back. On a refusal the function returns before the copying back and the
  // job keeps its old period.
  LSetSupplierStatementPeriodAsk([](LWindow* owner, LSupplierStatementJob& job) {
    LStatementJob asked;
    asked.business = job.business;
    asked.periodFlag = job.periodFlag;
    asked.periodStart = job.periodStart;
    asked.periodEnd = job.periodEnd;
    if (!AskStatementPeriod(owner, asked)) return false;
    job.periodFlag = asked.periodFlag;
    job.periodStart = asked.periodStart;
    job.periodEnd = asked.periodEnd;
    return true;
  });
  for (int command : {3009, 3010, 3020}) (void)LRegisterMainCommand(command, &ActBillList);
  (void)LRegisterMainCommand(3204, &ActJournalEntry);
  (void)LRegisterMainCommand(3201, &ActJournalList);
  for (int tab = 1300; tab <= 1305; ++tab) (void)LRegisterMainCommand(tab, &ActShowTab);
  for (int command : {3205, 3212, 3213}) (void)LRegisterMainCommand(command, &ActReconcile);
  (void)LRegisterMainCommand(1003, &ActVatReturns);
  (void)LRegisterMainCommand(4010, &ActConsolidatedReports);
  (void)LRegisterMainCommand(4053, &ActCustomReports);
  // The consolidated statements ask for their date and period in the report option dialogs; the
  // report selection opens the consolidated reports dialog and the Custom Reports window.
  LConsolidatedReportAsks asks;
  asks.askDate = &AskReportDate;
  asks.askPeriod = &AskReportPeriod;
  LSetConsolidatedReportAsks(asks);
  LSelectionWindows selection;
  selection.consolidatedReports = [](LWindow* parent, LProfile& business) {
    (void)ShowConsolidatedReportsDialog(parent, business);
  };
  selection.customReports = &ShowCustomReportsWindow;
  LSetSelectionWindows(selection);
  // The item list's inventory report: the report selection's, offered sorted by quantity.
  LSetInventoryReportCommand([](LWindow* owner, LProfile& business) {
    constexpr int kInventoryReport = 16;
    // Column and direction are set before the question, so the option dialog gets them as its
    // starting choice, and the report is shown with whatever choice holds afterwards. If the
    // question is not confirmed, no report opens.
    LReportChoice choice;
    choice.sortColumn = 2;
    choice.ascending = true;
    if (AskSelectedReportOptions(owner, business, kInventoryReport, nullptr, choice))
      ShowSelectedReport(owner, business, kInventoryReport, choice);
  });
  (void)LRegisterMainCommand(4000, &ActChartOfAccountsMainDialog);
  (void)LRegisterMainCommand(3214, &ActAccountTransfer);
  (void)LRegisterMainCommand(3024, &ActBudgets);
  (void)LRegisterMainCommand(3018, &ActVehicles);
  (void)LRegisterMainCommand(3019, &ActMileage);
  LRegisterHelpCommands();
  LRecurringDocumentWindows recurring;
  recurring.newInvoice = [](LWindow* owner, LProfile& profile) { (void)ShowNewRecurringInvoiceWindow(owner, profile); };
  recurring.editInvoice = [](LWindow* owner, LProfile& profile, const char* number) {
    (void)ShowRecurringInvoiceWindow(owner, profile, number, false);
  };
  recurring.newOrder = [](LWindow* owner, LProfile& profile) { (void)NewRecurringOrderWindow(owner, profile); };
  recurring.editOrder = [](LWindow* owner, LProfile& profile, const char* number) {
    (void)OpenRecurringOrderWindow(owner, profile, number, false);
  };
  LSetRecurringDocumentWindows(recurring);
  // Starts from the set already installed and changes three members, so windows registered
  // elsewhere stay in it; an empty struct would drop them.
  LNewRecordWindows windows = LCurrentNewRecordWindows();
  windows.newCustomer = &ShowNewCustomerWindow;
  windows.newItem = &ShowNewItemWindow;
  windows.browseTransactionFile = &RunBrowseTransactionFile;
  LSetNewRecordWindows(windows);
  LRegisterReportWindowCommands();
  LRegisterReportLauncherCommands();
}

// ---- Construction ----

MainDialog::MainDialog() {
  m_chequeWording = CountryWritesCheques();
  g_mainDialog = this;
}

MainDialog::~MainDialog() {
  // Another window may have taken the pointer since; clearing it then would make Current() lose
  // that one.
  if (g_mainDialog == this) g_mainDialog = nullptr;
  // The thread's notice function holds this window and posts to m_queue, so the thread has to be
  // over before the members are destroyed.
  if (m_itemSync) m_itemSync->StopAndWait();
}

MainDialog* MainDialog::Current() { return g_mainDialog; }

// Runs before the window is created and decides whether it will be: on false LRunDesktopWindows
// goes without the window and returns 1. That happens when the first argument was a survey launch
// and has been dealt with.
bool MainDialog::PrepareStart() {
  LCheckServiceAgentAtStartup();
  // The version check comes before the window; it never ends the start. This system has no
  // operating-system table for the check's fresh-install rule, so that flag is only cleared.
  const LProgramArguments& args = LGetProgramArguments();
  const char* first = args.count >= 2 ? args.items[1] : "";
  StartupVersionCheck(first);
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "OSCheckRequired");
  bool surveyed = false;
  if (HandleSurveyLaunch(first, &surveyed)) return false;
  return true;
}

// OnCommand tries this when the dispatcher did not take the command. A return inside the switch
// means done; a break passes the command on to the notice client, which answers whether it was one
// of its own. Before OnCreate has made the client, the answer is false.
bool MainDialog::HandleMakerCommand(int command) {
  switch (command) {
    case kLCmdCheckVersion:
      CheckForUpdatesCommand(this);
      return true;
    case kLCmdNewsletterPage:
      (void)OpenNewsletterPage();
      return true;
    case kLCmdFacebookPage:
    case kLCmdTwitterPage:
      (void)OpenFollowPage(command);
      return true;
    case kLCmdRelatedPrograms:
      OpenLauncherDialog(m_view, "Business");
      return true;
    case kLCmdOptionalPrograms:
      ShowOptionalExtras(m_view, false);
      return true;
    case kLCmdShowNotice:
      // A bar that shows something else gets the notice a minute later.
      if (m_infoBar.IsShown()) {
        // Case 12 of OnTimer queues the same command again, so while the bar stays busy the notice
        // comes back to this test once a minute.
        SetTimer(12, 60000);
        return true;
      }
      break;
    default:
      break;
  }
  if (!m_notices) return false;
  return m_notices->OnCommand(
      command,
      [this](const LPushNotificationData& n) {
        // The second button depends on the first: without a first action it is not shown. An
        // absent button gets a null label and the command -1, so a notice without actions has just
        // its text and the close command.
        const bool first = n.button[0].action != kLNoticeNone;
        const bool second = first && n.button[1].action != kLNoticeNone;
        m_infoBar.Show(n.body.c_str(), first ? n.button[0].label.c_str() : nullptr, first ? kLCmdNoticeButton1 : -1,
                       second ? n.button[1].label.c_str() : nullptr, second ? kLCmdNoticeButton2 : -1, nullptr, -1,
                       kLCmdNoticeClose);
      },
      [](const std::string& address) { LOpenURL(address.c_str()); });
}

void MainDialog::EndOfRun() {
  LDesktopMakerPresenter presenter;
  LRunRecord run;
  run.start = m_runStart;
  run.systemQuit = m_systemQuit;
  const LProgramArguments& args = LGetProgramArguments();
  if (args.count >= 2) run.firstArgument = args.items[1];
  EndOfRunCounters(run, time(nullptr), presenter);
}

// Brings the *.dat files lying loose in a business folder into its Misc folder. It can be run at
// every start: files already moved are no longer found by the scan, and a name that Misc has is
// not overwritten.
void MainDialog::MoveMiscRecords(const char* folder) {
  LShortString misc;
  if (!folder || !LJoinPathIfFits(misc, folder, "Misc")) return;
  if (mkdir(misc.c_str(), 0700) != 0 && errno != EEXIST) return;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(folder, "*.dat"); more; more = scan.FindNext()) {
    LShortString source, target;
    // A path too long for the fixed text is skipped rather than cut, since a shortened path would
    // name another file.
    if (!LJoinPathIfFits(source, folder, scan.GetName()) || !LJoinPathIfFits(target, misc.c_str(), scan.GetName()))
      continue;
    struct stat st;
    // lstat does not follow links, so a symbolic link or a folder named *.dat stays where it is.
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    MoveRecordFile(source.c_str(), target.c_str());
  }
}

void MainDialog::MoveMiscRecordsAllBusinesses() {
  for (const LBusinessEntry& b : LListBusinesses()) MoveMiscRecords(b.folder.c_str());
}

// The tests come in a fixed order: no account entry refuses, an administrator passes, and so does
// everyone while the options cannot be read or AllowAdministratorsAndUsers is 0. Only then does
// the list decide: with "till1,till2" the account till2 may run the program and till3 may not.
bool MainDialog::IsUserAllowed(const LProfile& profile) {
  std::string name;
  bool administrator = false;
  if (!AccountOfProcess(name, &administrator)) return false;
  if (administrator) return true;
  LDataRecord options;
  if (!MiscRecord(profile, kMiscOptions, options)) return true;
  if (options.GetInt("AllowAdministratorsAndUsers", 0) == 0) return true;
  LLongString allowed;
  options.GetLongString("AllowedUsersList", "", allowed);
  return LCsvListContains(allowed.c_str(), name.c_str());
}

namespace {

// The command bar's drop-downs pop the Reports and View menus; the menu last popped is kept until
// the next one replaces it, as the bar expects of its source.
LMenu* CommandBarDropDownMenu(int command) {
  static LMenu* shown = nullptr;
  delete shown;
  shown = BuildCommandBarDropDownMenu(command);
  return shown;
}

// The share menu's hide and show commands switch the home page's share icons.
void SwitchShareIcons(LMainWindow* window, bool shown) {
  // The hook is typed for any main window, so this cast holds only while MainDialog is the class
  // that is running.
  LHomePage& home = static_cast<MainDialog*>(window)->HomePage();
  if (!home.IsCreated()) return;
  if (shown)
    home.Bar().ShowShareIcons();
  else
    home.Bar().HideShareIcons();
}

}  // namespace

// The business is settled before the permission check, the status text and the home page, which
// all read it. The stock synchronisation and the web server are left to timers, so that they start
// from the loop and not in the middle of the creation.
void MainDialog::OnCreate() {
  SetCommandBarMenuSource(CommandBarDropDownMenu);
  LSetShareIconSwitch(SwitchShareIcons);
  // Data updates of older installations, each marked done only once it ran.
  LRunStyleUpdateOncePerUser();
  if (!RunTaxPaidRepairAtStartup(m_business)) LLogErrorFormat("Start-up: the tax paid on bills could not be repaired");
  // The business chosen last, when it is still a business.
  LShortString working;
  LGetSetting("MultipleBusiness", "WorkingFolder", "", &working);
  if (!working.IsEmpty() && strcmp(working.c_str(), m_business.DataFolder()) != 0 &&
      !m_business.Open(working.c_str())) {
    LLogWarningFormat("Start-up: the business chosen last (%s) is not a business folder; the default business opens",
                      working.c_str());
    if (!m_business.Open("")) LLogErrorFormat("Start-up: the default business could not be opened");
  }
  if (!IsUserAllowed(m_business)) {
    LShowErrorBox(this,
                  "Your user account has not been authorized to run Quillmere Accounting Software.\n\nPlease ask the "
                  "Administrator to add you using the Option dialog.\nIf you are an administrator please run "
                  "Quillmere as Administrator to change the option.",
                  "Access Denied");
    // The close is queued because the window is still being created; the rest of this function
    // runs first and the command is handled from the loop.
    QueueCommand(kLCmdCloseAgain);
  }
  MoveMiscRecordsAllBusinesses();
  std::vector<LMenuTableRow> rows(kLMainMenuTable, kLMainMenuTable + kLMainMenuRowCount);
  if (m_chequeWording)
    for (LMenuTableRow& row : rows)
      if (row.command == 3208) row.title = "C&heques...";
  SetShortcutTable(kLMainShortcuts, kLMainShortcutCount);
  SetMenuBar(rows.data(), static_cast<int>(rows.size()), kLMainShortcuts, kLMainShortcutCount);
  // Status bar: the version, and the business as a link to Multiple Businesses.
  m_statusBar.SetText("Quillmere v 13.00", 0);
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  // Right edge of the first part at 60 % of the width: 800 pixels give 480. OnSize sets the edge
  // anew at each change of size, there from 55 %.
  int edges[2] = {width * 60 / 100, -1};
  m_statusBar.SetParts(2, edges);
  m_statusBar.SetPartLink(1, 1031);
  UpdateTitle();
  {
    LShortString country;
    LGetLocaleCountryCode(country);
    if (!m_home.Create(this, &m_business, strcmp(country.c_str(), "GB") == 0, kLMainShortcuts, kLMainShortcutCount))
      LLogErrorFormat("Start-up: the home page could not be built");
    // Create leaves the placing of the page to its caller. This call and the two after it return
    // at once if the page was not built.
    LayoutHomePage();
    UpdateTaskVisibility();
    RefreshToDoList();
    UpdateCommandStates();  // the page's buttons, links and tiles take their commands' states
  }
  Register(this, 30);
  // Timer 4 leads to RestartItemSync; m_itemSync is empty until that has run.
  SetTimer(4, 100);
  if (!MigrateSalesPersonList(m_business)) LLogWarningFormat("Start-up: the salespeople could not be moved");
  // Second-instance scripts ask about the business this window has open.
  LSetCommandLineBusinessHook([]() -> const char* {
    // The hook carries no capture, so it asks for the window at each call and answers null when
    // there is none.
    MainDialog* window = Current();
    return window ? window->Business().DataFolder() : nullptr;
  });
  // Set before Connect, so that a notification arriving right after the connection already finds
  // its handler. A service that is not running is no reason for a warning; one that runs and does
  // not take the connection is.
  m_proxy.SetOwnerHandler(this);
  if (IsAgentRunning(500) && !m_proxy.Connect()) LLogWarningFormat("Start-up: the service did not take the connection");
  SetTimer(2, 100);
  // The run's counters start now; the notices thread looks for the maker's notice of this run.
  m_runStart = time(nullptr);
  LoadUsageCounts();
  // The callback only queues a command, as it may come from the notices thread; HandleMakerCommand
  // then shows the notice on the main thread.
  m_notices = std::make_unique<LPushNotificationClient>([] { return true; }, [this] { QueueCommand(kLCmdShowNotice); });
  m_notices->StartIfDue();
}

void MainDialog::OnInitialUpdate() {
  LOfferPriorVersionImport(m_view);
  // Asked after the import offer, because a business that the import has filled may need no
  // wizard. The wizard itself waits for timer 3, and without a runner, which LRunDesktopWindows
  // installs, it is not started at all.
  if (LHasQuickStartRunner() && !IsBusinessSetUp(m_business)) SetTimer(3, 100);
}

void MainDialog::OnDestroy() {
  m_home.SaveState();
  LSetCommandLineBusinessHook(nullptr);
  // Before the threads are stopped: timer 4 would otherwise be able to make a new synchronisation
  // thread afterwards.
  KillAllTimers();
  // The handler goes first, so no notification reaches the window while the proxy is being
  // stopped.
  m_proxy.SetOwnerHandler(nullptr);
  m_proxy.StopAndWait();
  if (m_itemSync) m_itemSync->StopAndWait();
  if (m_notices) m_notices->StopAndWait();
}

// No question is asked when m_systemQuit is set or when no service runs that could go on working.
// True lets the window close; after "Continue in Background" the answer is still false, and the
// rest is left to ContinueInBackground.
bool MainDialog::CanClose() {
  if (m_systemQuit || !IsAgentRunning(1000)) return true;
  int answer = LShowThreeButtonBox(m_view,
                                   "Do you want Quillmere Accounting Software to continue working in the background?",
                                   "Confirm Exit", "Continue in Background", "Close Program", "Cancel");
  if (answer == 3) return true;  // Close Program
  if (answer == 1) ContinueInBackground();
  return false;
}

void MainDialog::OnCommand(int command, int extraDetail) {
  if (LDispatchMainCommand(*this, command)) {
    // An action may have filled or emptied a table that other commands depend on, so the states
    // are taken again after each one.
    UpdateCommandStates();
    return;
  }
  if (HandleMakerCommand(command)) return;
  LMainWindow::OnCommand(command, extraDetail);
}

void MainDialog::UpdateCommandStates() {
  for (int command : LMainTableCommands()) EnableMenuCommand(command, LIsMainCommandEnabled(command));
  EnableMenuCommand(kLCmdPreferences, LIsMainCommandAvailable(kLCmdPreferences));
  // The maker's commands exist while the addresses they need are set.
  LLongString site;
  EnableMenuCommand(kLCmdCheckVersion, !LVersionsFileAddress().empty());
  EnableMenuCommand(kLCmdNewsletterPage, LGetWebLinkSetting(kLMakerWebSite, site));
  const bool pages = LGetWebLinkSetting(kLMakerWebSite, site) || LGetWebLinkSetting(kLMakerAltWebSite, site);
  EnableMenuCommand(kLCmdRelatedPrograms, pages);
  EnableMenuCommand(kLCmdOptionalPrograms, pages && CountInstallableRelatedPrograms() > 0);
  LUpdateHelpMenuStates(this);
  m_home.SetCommandStates(LIsMainCommandEnabled);
}

void MainDialog::OnSize(int x, int y, int width, int height) {
  int edges[2] = {width * 55 / 100, -1};
  if (m_statusBar.IsAttached()) m_statusBar.SetParts(2, edges);
  UpdateTitle();
  LToolbarWindow::OnSize(x, y, width, height);
  m_home.Layout(x, y, width, height);
}

void MainDialog::LayoutHomePage() {
  if (!m_home.IsCreated()) return;
  int x = 0, y = 0, width = 0, height = 0;
  GetClientRect(&x, &y, &width, &height);
  m_home.Layout(x, y, width, height);
}

void MainDialog::UpdateTaskVisibility() {
  if (!m_home.IsCreated()) return;
  m_home.UpdateTaskVisibility();
}

void MainDialog::RefreshToDoList() {
  if (!m_home.IsCreated()) return;
  m_home.RefreshToDoList();
  // 86400000 ms is 24 x 60 x 60 x 1000, one day. The timer calls this function again, so the list
  // follows the date in a window that stays open for days, and each refresh starts the day's wait
  // from the beginning.
  SetTimer(1, 86400000);
}

void MainDialog::ShowHomeTab(int command) {
  m_home.ShowHomeTab(command);
  SetTimer(1, 86400000);
}

// Writes the second part of the status bar, not the window's title. If the company record cannot
// be read, the name is empty and nothing follows "Company Profile:".
void MainDialog::UpdateTitle() {
  LDataRecord company;
  LShortString name;
  if (MiscRecord(m_business, kMiscCompany, company)) company.GetString("Name", "", name);
  LShortString text;
  LFormatShortText(text, "Company Profile: %s", name.c_str());
  if (m_statusBar.IsAttached()) m_statusBar.SetText(text.c_str(), 1);
}

void MainDialog::ShowOptions() { (void)LDispatchMainCommand(*this, 1042); }

int MainDialog::HandleCommandLine(const std::vector<std::string>& arguments, LLongString& reply) {
  // Only the second-instance commands run here; the desktop's own switches were read at entry.
  if (arguments.size() < 2 || strncmp(arguments[1].c_str(), "--", 2) != 0) return 0;
  return LHandleForwardedCommandLine(arguments, reply);
}


void MainDialog::OnEngineNotification(uint32_t ident, const void*, uint32_t) {
  // m_itemSync is empty until RestartItemSync has run once. A wake for a thread that is not
  // running only sets its signal.
  if (ident == 5044 && m_itemSync) m_itemSync->Wake();
  if (ident == kLServiceWebSettingChanged) (void)m_proxy.SendCommand(kLServiceRestartWebServer, nullptr, 0);
  if (ident == kLServicePublicPortDone) (void)LShowRoutingErrorOnce(m_view);
}

void MainDialog::OnSyncResult(bool success, const char* message) {
  if (success) return;
  // The notification of a failed synchronisation, shown for 10 seconds; the program log keeps it
  // too.
  LLogErrorFormat("Synchronization Error: %s", message ? message : "");
  PostUserNotification(message ? message : "", "Synchronization Error", 10);
}

void MainDialog::OnMessage(int eventNumber, int64_t, int64_t) {
  if (eventNumber == 30) SetTimer(9, 500);
}

// Each number is one deferred job, and a number without a case is ignored. Some are set from
// several places, such as 11, which follows the set-up and a change of business, so a new job must
// take a free number.
void MainDialog::OnTimer(int timerId) {
  switch (timerId) {
    case 1:
      RefreshToDoList();
      return;
    case 2:
      (void)SetWebServerEnabled(IsWebServerEnabled());
      return;
    case 4:
      RestartItemSync();
      return;
    case 9:
      LRestartServiceWebServer();
      return;
    case 12:
      // Stopped before the command is queued, because HandleMakerCommand sets it again if the bar
      // is still in use.
      KillTimer(12);
      QueueCommand(kLCmdShowNotice);
      return;
    case 3:
      // A business that was never set up is offered the sibling's data once, before the wizard.
      if (OfferSiblingImportOnce()) {
        // Taking over the sibling's data replaces the wizard, but not the recalculation of the
        // accounts, which timer 11 does.
        UpdateTitle();
        SetTimer(11, 100);
        return;
      }
      if (RunQuickStartWizard(m_business, m_view)) {
        // The chart built by hand: the chart of accounts, then the linked accounts it still lacks.
        LDataRecord company;
        if (MiscRecord(m_business, kMiscCompany, company) && company.GetInt("ManualCreateAccounts", 0) == 1)
          ShowChartOfAccounts(this, m_business);
      }
      UpdateTitle();
      SetTimer(11, 100);
      return;
    // Recalculates a business's accounts once: AccountsUpdated in the company record is the mark,
    // and a value other than 0 ends the job here.
    case 11: {
      // Declared before the record, so that it is destroyed after it; the bound record needs the
      // folder text.
      LShortString misc;
      LDataRecord company;
      if (!BoundMiscRecord(m_business, kMiscCompany, misc, company) || company.GetInt("AccountsUpdated", 0) != 0) return;
      LRecalculateAccountsArgs args;
      args.business = &m_business;
      LRecalculateAccountsTask task(&args);
      // A cancelled run leaves the mark unset, and the next timer 11 for this business tries
      // again.
      if (RunTask(task) != kAccountJobDone) return;
      company.SetString("AccountsUpdated", "1");
      if (!company.Commit()) LLogErrorFormat("The chart of accounts update could not be marked done");
      return;
    }
    default:
      return;
  }
}

// ---- Actions ----

int MainDialog::RunTask(LProgressTask& task) {
  // Put in result as a sign before Run is called. If it is still there afterwards, Run did no work
  // and the job is done below in this thread. No task may therefore use -1000 as a result of its
  // own.
  constexpr int kNotRun = -1000;
  // Kept because Work may leave result alone; the task must then return the value it was built
  // with, not the sign.
  const int preset = task.result;
  task.result = kNotRun;
  bool ran = LProgressTask::Run(&task, m_view);
  if (task.result == kNotRun) {
    // No progress window in this process: the job runs here, the window waiting for it.
    task.result = preset;
    ran = task.Work();
  }
  if (!ran) LLogWarningFormat("%s: the task did not run", task.Title());
  return task.result;
}

// Both tasks use result 2 for nothing due. That is the one outcome told from here, since the user
// would otherwise see no effect.
void MainDialog::RunRecurring(bool orders) {
  if (orders) {
    LRunRecurringOrdersTask task("Run Recurring Orders", &m_business);
    if (RunTask(task) == 2)
      LShowInfoMessage(this, "No recurring orders are due to be recorded.", "Recurring Orders");
  } else {
    LRunRecurringInvoicesTask task("Run Recurring Invoices", &m_business);
    if (RunTask(task) == 2)
      LShowInfoMessage(this, "No recurring invoices are due to be recorded.", "Recurring Invoices");
  }
}

void MainDialog::RecalculateAccounts() {
  LRecalculateAccountsArgs args;
  args.business = &m_business;
  LRecalculateAccountsTask task(&args);
  // The progress window shows only while the work lasts, which on small books is too short to
  // see: the user is told how it ended.
  const int result = RunTask(task);
  LShowInfoMessage(this,
                   result == 0 ? "The balances of the accounts have been recalculated from the ledger."
                               : "The recalculation of the balances was cancelled.",
                   "Recalculate Customers' Balances");
}

// Makes a new object each time, because the folder is fixed when ItemSyncThread is constructed and
// the business may have changed. Whether it then runs is decided by LRestartItemSyncThread: for a
// business without the stock client the object exists but its thread is not started.
void MainDialog::RestartItemSync() {
  if (m_itemSync) m_itemSync->StopAndWait();
  m_itemSync = std::make_unique<ItemSyncThread>(m_business.DataFolder(), [this](const char* text) {
    // Called on the synchronisation thread, with a text that lives only for the current turn of
    // its loop; the posted task runs later and needs its own copy.
    std::string copy(text ? text : "");
    m_queue.Post([this, copy] { OnSyncResult(false, copy.c_str()); });
  });
  LRestartItemSyncThread(*m_itemSync, m_business.DataFolder());
}

void MainDialog::ChangeBusiness() {
  // A copy, because the text behind DataFolder() may change when the dialog opens another
  // business.
  std::string before = m_business.DataFolder();
  (void)RunMultipleBusinessDialog(m_view, m_business);
  if (!m_business.IsOpen() && !m_business.Open("")) LLogErrorFormat("Multiple businesses: no business is open");
  if (before != m_business.DataFolder())
    (void)LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", m_business.DataFolder());
  ShowChangedBusiness();
}

void MainDialog::ShowChangedBusiness() {
  RefreshToDoList();
  UpdateTitle();
  UpdateTaskVisibility();
  RestartItemSync();
  // Timer 11 checks the new business for its AccountsUpdated mark and recalculates its accounts if
  // it is missing.
  SetTimer(11, 100);
}

void MainDialog::BackUpData() {
  // Only a backup that was made silences the reminder: a failed or cancelled one leaves the time
  // of the last backup as it was.
  if (!LRunBackupCommand(m_view)) return;
  char now[32];
  snprintf(now, sizeof now, "%lld", static_cast<long long>(time(nullptr)));
  if (!LSetCurrentUserSetting("Setting", "LastBackup", now))
    LLogErrorFormat("Backup: the time of the backup could not be noted");
  // Shown even when the time could not be noted, since the backup itself was made.
  LShowInfoMessage(this, "Backup finished successfully", "Backup");
}

void MainDialog::RestoreData() {
  (void)LRunRestoreCommand(m_view, &IsBusinessFolder);
  // The Shared data folder may hold other books now: the business is opened again, at its own
  // folder while that is still a business, else the default one.
  std::string folder = m_business.DataFolder();
  if (folder.empty() || !m_business.Open(folder.c_str())) {
    if (!m_business.Open("")) LLogErrorFormat("Restore: the default business could not be opened");
  }
  UpdateTitle();
  UpdateTaskVisibility();
  RefreshToDoList();
  RefreshCombinedTaxRates();
  RestartItemSync();
}

namespace {
bool HasWebAccount() {
  LShortString table;
  if (!LOpenWebAccountsTable(table)) return false;
  LDirectoryScanner scan;
  return scan.FindFirstIn(table.c_str(), "*.dat");
}
}  // namespace

void MainDialog::SetUpWebAccess() {
  if (RunWebAccessWizard(Business(), m_view)) OpenWebAccessInBrowser();
}

void MainDialog::OpenWebAccessInBrowser() {
  // SetUpWebAccess comes here without a check of the switch, so the server is turned on if need
  // be. ShowWebAccess has already done so by the time it calls.
  if (!IsWebServerEnabled()) {
    (void)SetWebServerEnabled(true);
    (void)LSetCurrentUserSetting("WebAccess", "SetUp", "1");
    SetTimer(9, 500);
  }
  LShortString address;
  // The loopback address, so the browser reaches the server on this computer whatever the network
  // is; the port is the one configured.
  LFormatShortText(address, "http://127.0.0.1:%d/", static_cast<int>(GetWebServerPort()));
  LOpenURL(address.c_str());
}

void MainDialog::ShowWebAccess() {
  // Two conditions are settled in turn before the browser opens: the server is on and an account
  // exists. A refusal or a failed start ends the function here.
  if (!IsWebServerEnabled()) {
    if (!QueryWithTwoButtons(m_view,
                             "The web access feature has not yet been enabled. Do you want to turn it on now to access "
                             "Quillmere Accounting Software over the internet or your network ?",
                             "Web Access", "Turn On", "No"))
      return;
    (void)LSetCurrentUserSetting("WebAccess", "SetUp", "1");
    RefreshToDoList();
    if (!SetWebServerEnabled(true)) {
      LShowErrorBox(this, "Web access could not be turned on: the background service did not start.", "Web Access");
      return;
    }
  }
  // Asked twice: the wizard may also be finished without an account having been made, and then the
  // browser stays closed.
  if (HasWebAccount()) {
    OpenWebAccessInBrowser();
    return;
  }
  // Without an account the set-up wizard makes the first one.
  if (RunWebAccessWizard(Business(), m_view) && HasWebAccount()) OpenWebAccessInBrowser();
}

namespace {

// Edits the closed-to date of one business: OnCreate fills the switch and the date from the stored
// values, and OnOK saves both through SetClosedToDate. It holds a reference to the profile, so the
// profile must outlive the dialog, as m_business does in EditClosedToDate.
class ClosedToDateDlg : public LDialogBase {
 public:
  explicit ClosedToDateDlg(LProfile& profile) : m_business(profile) {}
  static void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
    double s = w->GetBackingScaleFactor();
    // Scales a design unit to pixels, rounded to the nearest: at a scale of 1.25, 18 becomes 22.5
    // + 0.5 = 23.
    auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
    LCreateCheckBox(w, kClosedToDateSwitchControl, "Enable closed-to-date",
                    {px(x + 18), px(y + 14), px(444), px(21)});
    LCreateStaticText(w, 105, "Closed-to-date:", {px(x + 42), px(y + 42), px(259), px(21)});
    LCreateDatePickerAt(w, kClosedToDateDateControl, 0, {double(x + 302), double(y + 40), 160, 24});
    LCreateSeparator(w, kLSeparatorId, {px(x + 18), px(y + 72), px(444), 1});
    if (withStandardButtons) LCreateStandardButtons(w);
  }
  void OnCreate() override {
    bool enabled = false;
    LShortString date;
    ReadClosedToDate(m_business, &enabled, date);
    LCheckBoxSetState(this, kClosedToDateSwitchControl, enabled);
    LTime when = time(nullptr);
    if (!date.IsEmpty()) LParseDate(&when, date.c_str());
    LDatePickerSetTime(this, kClosedToDateDateControl, when);
    LDatePickerRestrictToDate(this, kClosedToDateDateControl);
  }
  void UpdateCommandStates() override {
    LEnableControl(this, kClosedToDateDateControl, LCheckBoxGetState(this, kClosedToDateSwitchControl));
  }
  bool OnOK() override {
    LShortString date;
    LFormatDate(LDatePickerGetTime(this, kClosedToDateDateControl), date);
    LOperationOutcome outcome = SetClosedToDate(m_business, LCheckBoxGetState(this, kClosedToDateSwitchControl),
                                                date.c_str(), time(nullptr));
    if (outcome.IsSaved()) return true;
    // The tip points at the control the outcome names, or at the date if it names none, and false
    // keeps the dialog open for a correction.
    LShowBubbleTip(this, outcome.control ? outcome.control : kClosedToDateDateControl, outcome.message.c_str());
    return false;
  }

 private:
  LProfile& m_business;
};

}  // namespace

void MainDialog::EditClosedToDate() {
  ClosedToDateDlg dialog(m_business);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Closed-To-Date", 480, 125, &ClosedToDateDlg::Layout, false);
  dialog.DoModal(m_view, t);
}

// Works out the stored percentages of combined taxes again from the taxes they name. With GST at 5
// and PST at 7, the text "*GST+PST" is read as compound, because of the star, with the parts GST
// and PST, and the tax is written with 5 and 7. All changes are saved by one Commit at the end;
// with nothing to change the answer is true without one.
bool LRefreshCombinedTaxRates(const LProfile& profile) {
  LShortString misc;
  LDataRecord tax;
  if (!BoundMiscRecord(profile, kMiscTax, misc, tax)) return false;
  bool changed = false;
  const int count = ReadTaxSystem(tax);
  for (int n = 1; n <= count; ++n) {
    LShortString combined;
    ReadTaxCombined(tax, n, combined);
    // A tax without such a text is a plain rate and keeps its figures.
    if (combined.IsEmpty()) continue;
    std::string text = combined.c_str();
    const bool compound = !text.empty() && text[0] == '*';
    if (compound) text.erase(0, 1);
    const size_t plus = text.find('+');
    // Without a plus, find gives npos: substr(0, npos) is then the whole text, and the second part
    // is set empty and counts as 0 %.
    const std::string first = text.substr(0, plus), second = plus == std::string::npos ? "" : text.substr(plus + 1);
    // A component that names no rate counts as 0 %.
    auto percent = [&tax](const std::string& name) {
      // Indexes start at 1, so 0 stands for not found. Of the rate found, the first percentage is
      // used.
      const int k = name.empty() ? 0 : FindTaxIndexByName(tax, name.c_str());
      LTaxRate rate;
      return k > 0 && ReadTaxRate(tax, k, &rate) == kTaxOk ? rate.first : 0.0;
    };
    WriteTaxRate(tax, n, compound, percent(first), percent(second));
    changed = true;
  }
  return !changed || tax.Commit();
}

void MainDialog::RefreshCombinedTaxRates() {
  if (m_view && !LRefreshCombinedTaxRates(m_business))
    LLogErrorFormat("The combined tax rates could not be brought up to date");
}

namespace {

// True when the business's table holds a record.
bool TableHasRecords(const LProfile& business, const char* name) {
  LShortString table;
  return LJoinPathIfFits(table, business.DataFolder(), name) && !IsTableEmpty(table.c_str());
}

// The first cheque of the Checks table (in scan order) that is not printed yet, if any.
bool HasUnprintedCheque(const LProfile& business) {
  LShortString table;
  if (!LJoinPathIfFits(table, business.DataFolder(), LCheckList::kTableName)) return false;
  // The scan is at its end when its record is no longer bound. A record without a Status field
  // reads as 0 and so counts as not printed.
  for (LDataTableScan scan(table.c_str()); scan.Record().IsBound(); (void)scan.Next())
    if (scan.Record().GetInt("Status", 0) == 0) return true;
  return false;
}

// Which of two entries to open, when the balances make both possible: kEnterDue, kEnterOther or
// -1 when the user chose neither.
enum { kEnterDue = 5000, kEnterOther = 5001 };
int ChooseEntry(LCocoaView* owner, const char* due, const char* other) {
  // The dialog gets no count, so the row with command 0 has to close the array.
  const LChoiceRow rows[] = {{kEnterDue, due, nullptr}, {kEnterOther, other, nullptr}, {0, nullptr, nullptr}};
  LChoiceDialog dialog(owner, "Enter payments", "Which payment would you like to enter ?", "", rows, kEnterDue);
  return dialog.DoModal();
}

}  // namespace

void MainDialog::PayBills() {
  LShortString key;
  (void)RunBillPaymentDlg(this, Business(), key, "", "");
  // Looked at after the dialog has closed, whether or not a bill was paid in it: cheques left from
  // earlier lead to the question too.
  if (!HasUnprintedCheque(Business())) return;
  const bool cheque = LUsesChequeWord();
  const LChoiceRow rows[] = {{3208, "View Check List", nullptr}, {0, nullptr, nullptr}};
  LChoiceDialog dialog(m_view, cheque ? "View Cheque List" : "View Check List",
                       cheque ? "Would you like to view all unprinted cheques now?"
                              : "Would you like to view all unprinted checks now?",
                       "", rows, 3208);
  if (dialog.DoModal() == 3208) (void)LDispatchMainCommand(*this, 3208);
}

void MainDialog::EnterPayment() {
  // The question comes only if the suppliers' balances do not add up to 0; a negative sum counts
  // as well. Otherwise the cash dialog opens at once. Closing the question gives neither value,
  // and both tests below fail.
  const int choice = SumSupplierBalances(Business()) != 0
                         ? ChooseEntry(m_view, "Enter payments of accounts payable", "Enter direct payments")
                         : kEnterOther;
  if (choice == kEnterDue) PayBills();
  if (choice == kEnterOther) ActCashTransaction(*this, 3202);
}

void MainDialog::EnterReceipt() {
  // The same choice on the customers' side: with open balances the user picks between the invoice
  // payment (1002) and the cash receipt (3203).
  const int choice = SumCustomerBalances(Business()) != 0
                         ? ChooseEntry(m_view, "Apply a payment for invoice previously entered", "Enter any other payment")
                         : kEnterOther;
  if (choice == kEnterDue) ActCustomerPayment(*this, 1002);
  if (choice == kEnterOther) ActCashTransaction(*this, 3203);
}

void MainDialog::LaunchRelatedProgram(int command) {
  for (const LRelatedProgramCommand& row : kLRelatedProgramCommands)
    if (row.command == command && !LOpenURL(LMakerProgramPageForKey(row.key, "ref=co").c_str()))
      LShowErrorBox(this, "The program's page could not be opened: no web browser answered.", row.key);
}

void MainDialog::ShowRelatedProductOffers() {
  if (LGetSettingInt("Settings", "Runs", 0) <= 0) return;
  LShortString shown;
  // The invoicing program is offered once a business that invoices has run a few times, and only
  // to one that buys nothing through the program.
  LGetSetting("InfoBar", "ShownTessivane", "", &shown);
  // More than 4 runs means from the fifth on. An empty mark and "0" both mean not offered yet, and
  // drafts alone are enough to show that the business invoices.
  if (LGetSettingInt("Settings", "Runs", 0) > 4 && (shown.IsEmpty() || strcmp(shown.c_str(), "0") == 0) &&
      !IsMakerProgramInstalled("Tessivane") &&
      (TableHasRecords(m_business, "Invoices") || TableHasRecords(m_business, "InvoicesDrafts"))) {
    bool buys = false;
    for (const char* table : {"POrders", "POrdersDrafts", "Bills", "BillsDrafts", LCheckList::kTableName})
      buys = buys || TableHasRecords(m_business, table);
    // The bar depends on this, but the mark below does not: a business that buys is marked as well
    // and is not examined again.
    if (!buys)
      m_infoBar.Show("For a dedicated invoicing program", "Try Tessivane Now", 4201, "No Thanks", -1, nullptr, -1, 0);
    (void)LSetCurrentUserSetting("InfoBar", "ShownTessivane", "1");
  }
  LGetSetting("InfoBar", "Shown10Items", "", &shown);
  if (shown.IsEmpty() || strcmp(shown.c_str(), "0") == 0) {
    LDirectoryScanner scan;
    int items = 0;
    LShortString table;
    if (LJoinPathIfFits(table, m_business.DataFolder(), "Items"))
      for (bool more = scan.FindFirstIn(table.c_str(), "*.dat"); more && items < 10; more = scan.FindNext()) ++items;
    // Here the mark is set only with the offer, so a business with 9 items is counted again at the
    // next call.
    if (items >= 10) {
      m_infoBar.Show("To integrate Quillmere with stock management software", "Try Pellmorrow Stock Management Now",
                     4203, "No Thanks", -1, nullptr, -1, 0);
      (void)LSetCurrentUserSetting("InfoBar", "Shown10Items", "1");
    }
  }
}

// ---- The desktop application ----

int LRunDesktopWindows(LSingleInstanceListener& listener, int signalFd) {
  // Declared outside the inner block, so the window is destroyed while the backend is still
  // installed.
  LGtkBackend backend;
  if (!backend.Usable()) {
    fprintf(stderr, "quillmere: the desktop application needs a display (DISPLAY is not set or cannot be opened); "
                    "\"quillmere -service\" runs web access without one.\n");
    return 1;
  }
  LInstallBackend(&backend);
  LRegisterMainDialogCommands();
  // Has to come before the window exists, as OnInitialUpdate asks for a runner.
  LSetQuickStartRunner(&LRunQuickStartWizardPages);
  int status = 0;
  {
    MainDialog window;
    window.SetSingleInstanceListener(&listener);
    // A termination signal or a log-out closes the window on the main thread.
    std::thread signals;
    if (signalFd >= 0) {
      signals = std::thread([signalFd] {
        struct pollfd entry = {signalFd, POLLIN, 0};
        while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
        }
        struct signalfd_siginfo info;
        if (read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return;
        // Runs on the main thread, since windows belong to it. The window is looked up when the
        // task runs, because it may be gone by then.
        LRunLater(nullptr, [] {
          if (LMainWindow* w = LMainWindow::Current()) w->CloseForTermination();
        });
      });
    }
    LSetForwardedCommandHook([] {
      if (LMainWindow* w = LMainWindow::Current()) w->BringToFront();
    });
    // If PrepareStart says no, CreateMainWindow is not called. Otherwise the loop returns once the
    // window has shut down, and EndOfRun is reached only after such a run.
    if (window.PrepareStart() && window.CreateMainWindow(true)) {
      (void)LRunLoopWaitUntil([&] { return window.HasShutDown(); }, false, 0);
      window.EndOfRun();
    } else {
      status = 1;
    }
    LSetForwardedCommandHook(nullptr);
    if (!window.HasShutDown()) window.ShutDown();
    // Tasks still queued may refer to the window, so they run while it exists.
    LPumpPendingEvents();
    // The thread may still be waiting in poll. SIGTERM sent to it is read from the descriptor like
    // any other, which requires that the signal is blocked in that thread and included in
    // signalFd; unblocked, it would act on the process instead.
    if (signals.joinable()) {
      // The signal thread ends with its own signal.
      pthread_kill(signals.native_handle(), SIGTERM);
      signals.join();
    }
  }
  // Runs the task that the thread posted for that last signal; the window is destroyed by now, and
  // the backend must still be there.
  LPumpPendingEvents();
  LInstallBackend(nullptr);
  return status;
}
