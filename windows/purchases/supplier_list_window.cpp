// The supplier list window: its tool bar and list, the fill from the Suppliers look-up table, the
// supplier window for adding and editing, the deletion, Find and Find Next, e-mail, the CSV export
// and import, select mode.
#include "windows/purchases/supplier_list_window.h"

#include <strings.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "contacts/suppliers.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"
#include "net/mail/mail_app.h"
#include "output/document_job.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/output/supplier_statement_commands.h"
#include "windows/preview/preview_launchers.h"
#include "windows/purchases/supplier_window.h"

namespace {

// Shows the suppliers as a sortable list and turns commands into work on the selected rows. Fill
// copies the supplier summaries into m_rows and adds one list row per summary; commands then get
// from a selected name back to its record key through KeyOfName, so m_rows and the list must be
// filled together. OnCommand routes the commands, IsCommandEnabled decides which of them apply to
// the current selection, and adding, editing, deleting and importing end in another Fill. The
// statement period question sits in a function-local static that stays empty until
// LSetSupplierStatementPeriodAsk sets it.
std::function<bool(LWindow*, LSupplierStatementJob&)>& StatementPeriodAsk() {
  static std::function<bool(LWindow*, LSupplierStatementJob&)> ask;
  return ask;
}

namespace SupplierListIds = LSupplierListIds;

// The order must match the kCol enum and the texts array in Fill: SortKey and the selection
// look-ups address columns by these positions. The row with the null title ends the table.
const LVColDynamicGlobal kSupplierListColumns[] = {{"Supplier", 20, 0, true},
                                       {"Accounts Payable", 20, 1, false},
                                       {"Due Date", 14, 0, false, true},
                                       {"Phone", 18, 0, true},
                                       {nullptr, 0, 0, false}};

// Kept apart from the other tools because OnCreate puts it in front of them in select mode and
// leaves it out otherwise.
const LToolBarItemRow kSelectTool = {0, SupplierListIds::kCmdSelect, 387, "Select", "Select", "Select this supplier"};
const LToolBarItemRow kSupplierListTools[] = {
    {0, SupplierListIds::kCmdAdd, 388, "Add", "Add", "Add a new supplier"},
    {0, SupplierListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected supplier"},
    {0, SupplierListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details for selected supplier"},
    {0, SupplierListIds::kCmdEmail, 354, "Email", "Email", "Email selected supplier"},
    {0, SupplierListIds::kCmdStatement, 371, "Statement", "Statement", "Create a statement for the selected supplier"},
};

// The context menu looks its shortcut captions up in this same table, so a key changed here
// changes in the menu as well.
const LShortcutRow kSupplierListKeys[] = {
    {kLKeyOption | kLKeyReturn, 0, 0, SupplierListIds::kCmdEdit}, {kLKeyCommand | 'E', 0, 0, SupplierListIds::kCmdEmail},
    {kLKeyCommand | 'N', 0, 0, SupplierListIds::kCmdAdd},        {kLKeyCommand | kLKeyDelete, 0, 0, SupplierListIds::kCmdDelete},
    {kLKeyCommand | 'S', 0, 0, SupplierListIds::kCmdStatement},  {kLKeyReturn, 0, 0, SupplierListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, SupplierListIds::kCmdFind},       {kLKeyCommand | 'G', 0, 0, SupplierListIds::kCmdFindNext},
};
constexpr int kKeyCount = static_cast<int>(sizeof kSupplierListKeys / sizeof kSupplierListKeys[0]);

const char kSortSettings[] = "SupplierListSortSettings";
// Find looks at the name and the due date; -1 ends the list.
const int kSupplierFindColumns[] = {SupplierListIds::kColName, SupplierListIds::kColDueDate, -1};

// The column widths are not kept between runs.
const int kSupplierToolCommands[] = {SupplierListIds::kCmdDelete, SupplierListIds::kCmdEdit, SupplierListIds::kCmdSelect, SupplierListIds::kCmdEmail, SupplierListIds::kCmdStatement, 0};
// Filled by position, so a value added or moved here must follow the field order of
// LRecordListKind. The window passes this table to its base class, which is how the base knows the
// list's control, commands, columns and messages.
const LRecordListKind kSupplierList = {
    "SupplierList", 128, 128, "Suppliers", "SupplierList", "supplierslist", SupplierListIds::kList,
    SupplierListIds::kCmdSelection, SupplierListIds::kCmdDoubleClick, SupplierListIds::kCmdMenu, nullptr,
    kSortSettings, "Please select a vendor", kSupplierFindColumns,
    {"Find Supplier", "No Supplier Found", "No more suppliers matching '%s' could be found."}, nullptr, kSupplierListColumns, kSupplierToolCommands,
    {SupplierListIds::kCmdAdd, SupplierListIds::kCmdEdit, SupplierListIds::kCmdDelete, SupplierListIds::kCmdFind,
     SupplierListIds::kCmdFindNext, SupplierListIds::kCmdSelect}};

}  // namespace

// Gives amounts and dates a number to sort by, because their texts would sort wrongly: "1,000.00"
// comes before "20.00" as text. Returning false says the column has no numeric key, which is the
// case for the name and the telephone.
bool LSupplierListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  // A text that does not read as money counts as 0 and still returns true, so the whole column is
  // compared by number.
  if (column == SupplierListIds::kColBalance) return m_profile.ParseMoneyChecked(text, key) || (*key = 0, true);
  // The key only has to keep dates in order; it is not a day count. Factor 32 exceeds any day and
  // 13 any month, so the parts cannot overlap: 2024-03-15 gives (2024 * 13 + 3) * 32 + 15 = 842095
  // and 2024-04-01 gives 842113.
  if (column == SupplierListIds::kColDueDate) {
    // Stored dates (YYYY-MM-DD) as days; no date sorts first.
    int y = 0, m = 0, d = 0;
    *key = sscanf(text, "%d-%d-%d", &y, &m, &d) == 3 ? (y * 13 + m) * 32 + d : 0;
    return true;
  }
  return false;
}

// The base class is constructed before m_sorter, so nothing in the base constructor may use
// ListSorter().
LSupplierListWindow::LSupplierListWindow(LProfile& profile, bool selectMode)
    : LRecordListWindow(profile, kSupplierList, selectMode), m_sorter(profile) {}

// Builds from the outside in: the frame with its tools and keys, then the list, then its rows. The
// command states come last because they depend on the row and selection counts.
void LSupplierListWindow::OnCreate() {
  std::vector<LToolBarItemRow> tools;
  if (m_selectMode) tools.push_back(kSelectTool);
  tools.insert(tools.end(), std::begin(kSupplierListTools), std::end(kSupplierListTools));
  CreateFrame(tools.data(), static_cast<int>(tools.size()), kSupplierListKeys, kKeyCount);
  // The Statement button has two parts: the button itself sends kCmdStatement, which uses the
  // supplier's preferred method, and its drop-down sends kCmdStatementMenu, which lets the user
  // choose.
  m_toolBar.SetDropDownCommand(SupplierListIds::kCmdStatement, SupplierListIds::kCmdStatementMenu);
  CreateList();
  Fill();
  // Without a supplier store there is no folder to watch. A change in the folder calls Fill
  // without a name, which keeps the current selection.
  if (m_business.m_suppliers)
    m_refresh.Watch(this, SupplierListIds::kList, SupplierListIds::kColName, {m_business.m_suppliers->Folder()}, [this] { Fill(); });
  UpdateCommandStates();
}

// Rebuilds the list from scratch. The name to reselect is worked out first, because deleting the
// rows also loses the selection.
void LSupplierListWindow::Fill(const char* select) {
  const std::string selected = SelectionToKeep(select, SupplierListIds::kColName);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, SupplierListIds::kList);
  // KeyOfName searches this copy, so it has to be replaced in the same pass as the visible rows.
  m_rows = *ListSupplierSummaries(m_business);
  LDataRecord record;
  LShortString balance, phone;
  for (const LSupplierSummary& supplier : m_rows) {
    balance.Clear();
    m_business.FormatMoney(supplier.balance, balance, " ");
    // The telephone is not in the look-up table: it is read from the record.
    phone.Clear();
    // The phone was cleared just before, so a supplier whose record does not load gets an empty
    // cell and not the number of the row above.
    if (m_business.m_suppliers && record.Load(m_business.m_suppliers->Folder(), supplier.key.c_str()))
      record.GetString("Phone", "", phone);
    record.Reset();
    // The due date goes in as stored, since SortKey expects the YYYY-MM-DD form. The order of the
    // texts is that of the kCol enum.
    const char* texts[] = {supplier.name.c_str(), balance.c_str(), supplier.oldestDue.c_str(), phone.c_str()};
    LListViewAddRowTexts(this, SupplierListIds::kList, texts, 4);
  }
  // Sorting waits until the rows are complete; the remembered name is handed over so that it ends
  // up selected again.
  Resort(selected);
}

// Tries an exact match over all rows before one that ignores case. With "Acme" listed before
// "ACME", a search for "ACME" must find the second row, which a single pass ignoring case would
// miss. An empty result means the name is not in m_rows, and callers have to check for it.
std::string LSupplierListWindow::KeyOfName(const std::string& name) const {
  for (const LSupplierSummary& supplier : m_rows)
    if (supplier.name == name) return supplier.key;
  for (const LSupplierSummary& supplier : m_rows)
    if (strcasecmp(supplier.name.c_str(), name.c_str()) == 0) return supplier.key;
  return "";
}

// The one place that ties commands to the selection; the context menu and the statement methods
// ask it too. Delete and Export work on several rows, while Edit, Select, Email and the statement
// commands need exactly one. Commands not named here, such as Add and Import, are enabled whatever
// is selected.
bool LSupplierListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, SupplierListIds::kList);
  const int rows = LListViewGetRowCount(this, SupplierListIds::kList);
  switch (command) {
    case SupplierListIds::kCmdDelete:
    case SupplierListIds::kCmdExport: return selected > 0;
    case SupplierListIds::kCmdEdit:
    case SupplierListIds::kCmdSelect:
    case SupplierListIds::kCmdEmail: return selected == 1;
    case SupplierListIds::kCmdFind: return rows > 0;
    // Find Next also needs an earlier search to continue.
    case SupplierListIds::kCmdFindNext: return rows > 0 && Searched();
    case SupplierListIds::kCmdStatement:
    case SupplierListIds::kCmdStatementMenu:
    case SupplierListIds::kCmdPrintStatement:
    case SupplierListIds::kCmdPreviewStatement:
    case SupplierListIds::kCmdEmailStatement:
    case SupplierListIds::kCmdFaxStatement:
    case SupplierListIds::kCmdSaveStatementPdf: return selected == 1;
    default: return true;
  }
}

// Builds the menu anew at each opening, so the enabled states match the selection of that moment.
void LSupplierListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  const struct {
    int command;
    const char* title;
  } rows[] = {{SupplierListIds::kCmdSelect, "&Select Supplier"},       {SupplierListIds::kCmdAdd, "&Add New Supplier"},
              {SupplierListIds::kCmdDelete, "&Delete this Supplier"},  {SupplierListIds::kCmdEdit, "&Edit this Supplier"},
              {0, nullptr},                              {SupplierListIds::kCmdFind, "Find Supplier"},
              {SupplierListIds::kCmdFindNext, "Find Next Supplier"},   {0, nullptr},
              {SupplierListIds::kCmdEmail, "E&mail Supplier"},         {0, nullptr},
              {SupplierListIds::kCmdExport, "Export Data for Mail Merge"}, {SupplierListIds::kCmdImport, "&Import suppliers from CSV"}};
  for (const auto& row : rows) {
    // Choosing a supplier makes sense only when another window is waiting for the name.
    if (row.command == SupplierListIds::kCmdSelect && !m_selectMode) continue;
    // A row with command 0 stands for a separator.
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItemWithShortcut(row.command, row.title, FindMenuShortcut(row.command, kSupplierListKeys, kKeyCount).value);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  menu.AddSeparator();
  static const LMenuTableRow kStatementRows[] = {
      {-1, "Statement", 0},
      {SupplierListIds::kCmdPrintStatement, "Print St&atement", 0},
      {SupplierListIds::kCmdPreviewStatement, "Previe&w Statement", 0},
      {SupplierListIds::kCmdEmailStatement, "Email Stateme&nt", 0},
      {SupplierListIds::kCmdFaxStatement, "Fa&x Statement", 0},
      {SupplierListIds::kCmdSaveStatementPdf, "Save Statement as PD&F", 0},
      {-1, nullptr, 0},
  };
  int index = 0;
  menu.AddTableItems(kStatementRows, &index, static_cast<int>(sizeof kStatementRows / sizeof kStatementRows[0]), kSupplierListKeys,
                     kKeyCount);
  // Relies on the five statement commands having consecutive IDs, 2003 to 2007. A new one outside
  // that range would not have its state set here.
  for (int command = SupplierListIds::kCmdPrintStatement; command <= SupplierListIds::kCmdSaveStatementPdf; ++command)
    menu.EnableItem(command, IsCommandEnabled(command));
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LSupplierListWindow::PopUpStatementMenu() {
  // The items below are added without states of their own, so the check for exactly one selected
  // supplier is made once, before the menu opens.
  if (!IsCommandEnabled(SupplierListIds::kCmdStatementMenu)) return;
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(SupplierListIds::kCmdPrintStatement, "Print");
  menu.AddItem(SupplierListIds::kCmdPreviewStatement, "Print Preview");
  menu.AddItem(SupplierListIds::kCmdEmailStatement, "Email");
  menu.AddItem(SupplierListIds::kCmdFaxStatement, "Fax");
  menu.AddItem(SupplierListIds::kCmdSaveStatementPdf, "Save as PDF");
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Bundles the business, the window, the selected name and the period question, then hands them to
// the command for the chosen output. The selection is checked again here because a command can
// arrive by more than one route.
void LSupplierListWindow::Statement(int command) {
  if (!IsCommandEnabled(command)) return;
  LSupplierStatementCommand statement;
  statement.business = &m_business;
  statement.owner = this;
  statement.selected = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
  // Read for each statement, so a question set while the window is open applies from the next
  // statement on.
  statement.askPeriod = StatementPeriodAsk();
  switch (command) {
    case SupplierListIds::kCmdPrintStatement: (void)PrintSupplierStatementCommand(statement); break;
    case SupplierListIds::kCmdPreviewStatement: {
      LSupplierStatementJob job;
      // The preview is the one output that needs the job prepared here first; when that returns
      // false no preview opens.
      if (PrepareSupplierStatementJob(statement, job))
        (void)ShowSupplierStatementPrintPreview(this, job, false, "Supplier Statement", false, false);
      break;
    }
    case SupplierListIds::kCmdEmailStatement: (void)EmailSupplierStatementCommand(statement); break;
    case SupplierListIds::kCmdFaxStatement: (void)FaxSupplierStatementCommand(statement); break;
    case SupplierListIds::kCmdSaveStatementPdf: (void)SaveSupplierStatementPdfCommand(statement); break;
    default: break;
  }
}

// Commands handled here leave the switch with break and so reach UpdateCommandStates; the others
// go to the base class and return at once.
void LSupplierListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case SupplierListIds::kCmdRefill: Fill(); break;
    case SupplierListIds::kCmdEmail: EmailSupplier(); break;
    case SupplierListIds::kCmdExport: Export(); break;
    case SupplierListIds::kCmdImport: {
      LSupplierCsvImportTarget target(m_business);
      (void)RunCsvImportWizard(this, target, kSupplierCsvRequired);
      // The wizard's result is ignored, so the list is filled again whichever way it ended.
      Fill();
      break;
    }
    case SupplierListIds::kCmdStatement: {
      // The supplier's preferred way: 3 fax, 2 e-mail, anything else print.
      const std::vector<std::string> names = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
      LDataRecord supplier;
      const std::string key = names.size() == 1 ? KeyOfName(names[0]) : std::string();
      // Leaves without a message when there is not exactly one selected supplier or its record
      // does not load. A record without PreferredMethod reads as 0 below and is printed.
      if (key.empty() || !m_business.m_suppliers || !supplier.Load(m_business.m_suppliers->Folder(), key.c_str())) break;
      const int method = supplier.GetInt("PreferredMethod", 0);
      supplier.Reset();
      Statement(method == 3 ? SupplierListIds::kCmdFaxStatement : method == 2 ? SupplierListIds::kCmdEmailStatement : SupplierListIds::kCmdPrintStatement);
      break;
    }
    case SupplierListIds::kCmdStatementMenu: PopUpStatementMenu(); break;
    case SupplierListIds::kCmdPrintStatement:
    case SupplierListIds::kCmdPreviewStatement:
    case SupplierListIds::kCmdEmailStatement:
    case SupplierListIds::kCmdFaxStatement:
    case SupplierListIds::kCmdSaveStatementPdf: Statement(command); break;
    default: LRecordListWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// An empty key is how ShowSupplierSheet is told to start a new supplier. It returns the saved
// name, and Fill gets that name so the right row is selected even after a rename.
void LSupplierListWindow::Edit(bool adding) {
  LShortString key, name;
  if (!adding) {
    const std::vector<std::string> names = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
    if (names.size() != 1) return;
    key = KeyOfName(names[0]).c_str();
    if (key.IsEmpty()) return;
  }
  if (ShowSupplierSheet(this, m_business, key, &name)) Fill(name.c_str());
}

// Asks once for the whole selection, then takes the suppliers one by one. m_rows is left alone
// until the closing Fill, so KeyOfName still works after earlier deletions in the loop.
void LSupplierListWindow::DeleteSelected() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected supplier(s)?", "Delete Suppliers",
                             "Delete", "Cancel"))
    return;
  for (const std::string& name : names) {
    const std::string key = KeyOfName(name);
    if (key.empty()) continue;
    // A supplier in use is reported and skipped, and the loop goes on: with A, B and C selected
    // and B in use, A and C are still deleted.
    if (IsSupplierUsed(m_business, name.c_str())) {
      LLongString message;
      message.AppendFormat("You cannot delete the supplier '%s' because it has transactions associated with it.",
                           name.c_str());
      LMessageBox box(m_view, message.c_str(), "Delete Supplier");
      box.m_style = kLAlertWarning;
      box.Show();
      continue;
    }
    const LOperationOutcome outcome = DeleteSupplier(m_business, key.c_str());
    // A failure or refusal ends the loop, unlike a supplier in use. Suppliers deleted before it
    // stay deleted, so Fill has to run after the break as well.
    if (outcome.kind == LOutcomeKind::kFailed || outcome.IsRefused()) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  Fill();
}

// Reads the address from the supplier's record, as m_rows is used here only to find the key.
void LSupplierListWindow::EmailSupplier() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
  if (names.size() != 1) return;
  const std::string key = KeyOfName(names[0]);
  LDataRecord record;
  if (key.empty() || !m_business.m_suppliers || !record.Load(m_business.m_suppliers->Folder(), key.c_str())) return;
  LShortString email;
  record.GetString("Email", "", email);
  record.Reset();
  if (email.IsEmpty()) {
    LShowErrorBox(this,
                  "This supplier has not had an email address set. Please click Edit and enter the email address "
                  "for this supplier.",
                  "No Email Address");
    return;
  }
  LBlockingWaitHandler waiter;
  if (LSendEmailWithMailApp(&waiter, email.c_str(), "<title>", "<message>", nullptr, 0, false) != 0)
    LShowErrorBox(this, "Maybe the default mail client is not properly installed.", "Could not perform this operation.");
}

// Exports the selected suppliers, not the whole list. The file is asked for before anything is
// gathered, so closing that panel leaves nothing behind.
void LSupplierListWindow::Export() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, SupplierListIds::kList, SupplierListIds::kColName);
  if (names.empty()) {
    LShowBubbleTip(this, SupplierListIds::kList, "Please select the customers to export", 1, nullptr);
    return;
  }
  std::string path;
  if (!LAskExportFilePath(m_view, &path, "Export to CSV", ".csv")) return;
  std::vector<std::string> keys;
  for (const std::string& name : names) {
    const std::string key = KeyOfName(name);
    // A name that no longer has a key is left out, and the rest are still exported.
    if (!key.empty()) keys.push_back(key);
  }
  LShortString error;
  if (!ExportSuppliersToCsv(m_business, keys, path.c_str(), error)) {
    // An export that fails without a text of its own is reported with the general message.
    LShowErrorMessage(this, error.IsEmpty() ? kCsvExportOpenError : error.c_str());
    return;
  }
  LShowInfoMessage(this, kSupplierCsvExported, kCsvExportTitle);
}

// Replaces the question for all supplier lists of the program; there is no lock, so it must be
// called on the main thread like the windows themselves.
void LSetSupplierStatementPeriodAsk(std::function<bool(LWindow* owner, LSupplierStatementJob& job)> ask) {
  StatementPeriodAsk() = std::move(ask);
}

// The window object outlives Run, so the chosen name can be read after it closed. The caller's
// name is left untouched when nothing was chosen.
bool ChooseSupplier(LWindow* owner, LProfile& profile, LShortString& name) {
  LSupplierListWindow window(profile, true);
  window.Run(owner);
  if (window.ChosenName().IsEmpty()) return false;
  name = window.ChosenName();
  return true;
}

void ShowSupplierList(LWindow* owner, LProfile& profile) {
  LSupplierListWindow window(profile, false);
  window.Run(owner);
}
