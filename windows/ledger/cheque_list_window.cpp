// The cheque list window: its menu, tool bar and keys, the filters and rows, then the commands
// (new, edit, void, find, print, preview, e-mail, fax, save as PDF) and the opener.
#include "windows/ledger/cheque_list_window.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/cheque_records.h"
#include "contacts/suppliers.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "ledger/cheque_list.h"
#include "ledger/cheque_operations.h"
#include "ledger/cheque_output.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/ledger/cash_entry_dialog.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_choice_dialogs.h"

namespace {

namespace CheckListIds = LCheckListIds;

// Entries stand in the order of the kCol enum, because a column number is an index here: index 6
// is kColAmount, and index 7, with the blank title, is kColKey. The null title closes the table,
// so a new column goes before it and into the enum at the same place.
const LVColDynamicGlobal kCheckColumns[] = {
    {"Check", 8, 0, false},      {"Date", 11, 0, false, true},     {"Transaction", 12, 0, false}, {"Reference", 11, 0, false},
    {"Supplier", 15, 0, true},   {"Status", 11, 0, false},   {"Amount", 12, 1, false},      {"", 0, 0, false},
    {nullptr, 0, 0, false}};

// The word "check" occurs just in the last text of a row, the tool tip, so Wording rewords that
// field alone. A caption that used the word would need the same treatment there.
const LToolBarItemRow kCheckTools[] = {
    {0, CheckListIds::kCmdNew, 388, "New", "New", "Add a new check"},
    {0, CheckListIds::kCmdVoid, 390, "Void", "Void", "Void selected check(s)"},
    {0, CheckListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this check"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, CheckListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected Check"},
    {0, CheckListIds::kCmdPrint, 355, "Print", "Print", "Print selected check"},
    {0, CheckListIds::kCmdEmail, 354, "Email", "Email", "Email selected check"},
    {0, CheckListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected Check"},
    {0, CheckListIds::kCmdSavePdf, 334, "Save", "Save", "Save Check as a PDF file"},
};
constexpr int kToolCount = static_cast<int>(sizeof kCheckTools / sizeof kCheckTools[0]);

// The same table feeds the shortcuts, the tool bar, the window menu and the pop-up menu, so a key
// changed here changes in all four. Plain Return has a command of its own, apart from
// Option-Return, which edits.
const LShortcutRow kKeys[] = {
    {kLKeyCommand | 'E', 0, 0, CheckListIds::kCmdEmail},      {kLKeyCommand | 'N', 0, 0, CheckListIds::kCmdNew},
    {kLKeyCommand | 'P', 0, 0, CheckListIds::kCmdPrint},      {kLKeyOption | kLKeyReturn, 0, 0, CheckListIds::kCmdEdit},
    {kLKeyCommand | kLKeyDelete, 0, 0, CheckListIds::kCmdVoid}, {kLKeyReturn, 0, 0, CheckListIds::kCmdReturn},
    {kLKeyCommand | 'F', 0, 0, CheckListIds::kCmdFind},       {kLKeyCommand | 'G', 0, 0, CheckListIds::kCmdFindNext},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

// A row with command -1 and a title opens the menu, -1 without a title ends it, and 0 is a
// separator. UpdateCommandStates relies on this when it takes only commands above 0 for real
// items.
const LMenuTableRow kCheckMenu[] = {
    {-1, "&Check", -1},
    {CheckListIds::kCmdNew, "&New Check", -1},
    {CheckListIds::kCmdVoid, "Void Check(s)", -1},
    {CheckListIds::kCmdEdit, "Edit Check", -1},
    {0, nullptr, -1},
    {CheckListIds::kCmdFind, "Find Check", -1},
    {CheckListIds::kCmdFindNext, "Find Next Check", -1},
    {0, nullptr, -1},
    {CheckListIds::kCmdPrint, "&Print Check", -1},
    {CheckListIds::kCmdPreview, "Print Preview", -1},
    {CheckListIds::kCmdEmail, "&Email Check", -1},
    {CheckListIds::kCmdFax, "Fax Check", -1},
    {CheckListIds::kCmdSavePdf, "Save as PDF", -1},
    {-1, nullptr, -1},
};
// Counts the opening and closing rows too. Wording copies the table row for row, so this count,
// like kToolCount, also fits the reworded copy.
constexpr int kMenuRows = static_cast<int>(sizeof kCheckMenu / sizeof kCheckMenu[0]);

// A text of the check tables in the words of a country that writes cheques: "check" becomes
// "cheque", "Check" "Cheque".
std::string ChequeWording(const char* text) {
  // The match is on five letters anywhere, not on whole words: "Void selected check(s)" becomes
  // "Void selected cheque(s)" and "&Check" becomes "&Cheque". A table text that used "check" in
  // another sense would be changed as well. Capitals throughout ("CHECK") are left alone.
  std::string worded;
  for (const char* at = text; *at;) {
    if (strncmp(at, "check", 5) == 0 || strncmp(at, "Check", 5) == 0) {
      worded += *at == 'C' ? "Cheque" : "cheque";
      at += 5;
    } else {
      worded += *at++;
    }
  }
  return worded;
}

// The columns that Find looks through, ended by -1; status and amount are not among them. Both
// list kinds point at this one array.
const int kFindColumns[] = {CheckListIds::kColNumber, CheckListIds::kColDate, CheckListIds::kColTransaction, CheckListIds::kColReference, CheckListIds::kColSupplier, -1};

// The list in the words of the country: checks, or cheques. The rows are told apart by the hidden
// last column; the model keeps the filters and counts the footer.
const LDocumentListKind kCheckList = {
    "Check List", "CheckList", 134, 133, "checklist", nullptr, nullptr, nullptr, "Supplier", "Supplier:", nullptr,
    nullptr,
    {CheckListIds::kList, 0, 0, 0, 0, 0, 0, CheckListIds::kSupplierLabel, CheckListIds::kSupplier, 0, 0, 0, 0},
    {CheckListIds::kCmdReturn, CheckListIds::kCmdDoubleClick, CheckListIds::kCmdFind, CheckListIds::kCmdFindNext,
     CheckListIds::kCmdMenu, CheckListIds::kCmdSelection, 0, 0, 0, 0, CheckListIds::kCmdSupplierFilter, 0, 0},
    CheckListIds::kColKey, CheckListIds::kColAmount, kFindColumns,
    {"Find Check", "No Check Found", "No more checks matching '%s' could be found."},
    "", nullptr, nullptr, false, false, true};
// Takes its control IDs and commands from kCheckList, so it must stay below it: objects of one
// file are initialised from top to bottom. The names "CheckList" and "checklist" are the same in
// both kinds; just the words the user reads differ.
const LDocumentListKind kChequeList = {
    "Cheque List", "CheckList", 134, 133, "checklist", nullptr, nullptr, nullptr, "Supplier", "Supplier:", nullptr,
    nullptr, kCheckList.ids, kCheckList.commands, CheckListIds::kColKey, CheckListIds::kColAmount, kFindColumns,
    {"Find Cheque", "No Cheque Found", "No more cheques matching '%s' could be found."},
    "", nullptr, nullptr, false, false, true};

std::string Today() {
  LShortString today;
  LFormatDate(time(nullptr), today);
  return today.c_str();
}

// The payee's supplier record, bound for saving; false when the payee is no supplier.
bool PayeeSupplier(const LProfile& profile, const char* checkNumber, LDataRecord& supplier) {
  // Goes from the cheque to its payee's name (the cheque's "Customer" field), from the name to the
  // supplier's key, and from the key to the record. It also gives false when the cheque is not
  // found or the business has no supplier table, so callers must test the result before they use
  // or commit the record.
  LDataRecord cheque;
  LShortString payee, key;
  if (!FindCheckByNumber(profile, checkNumber, cheque) || !profile.m_suppliers) return false;
  cheque.GetString("Customer", "", payee);
  return FindSupplierKey(profile, payee.c_str(), key) && supplier.Load(profile.m_suppliers->Folder(), key.c_str());
}

}  // namespace

// The wording is chosen once, here, and kept in m_cheque. The model does not exist yet;
// CreateTools makes it, so whatever may run earlier has to test m_model first.
LCheckListWindow::LCheckListWindow(LWindow*, LProfile& profile, bool flag1, bool flag2)
    : LDocumentListWindow(profile, LUsesChequeWord() ? kChequeList : kCheckList, false, 0, false),
      m_flag1(flag1), m_flag2(flag2), m_cheque(LUsesChequeWord()),
      m_sorter(&profile.m_regional, profile.m_dateOrder, CheckListIds::kColNumber) {
  // These columns hold numbers, which would sort wrongly as text: "10" would come before "9".
  for (int column : {CheckListIds::kColNumber, CheckListIds::kColTransaction, CheckListIds::kColReference, CheckListIds::kColAmount})
    m_sorter.AddAmountColumn(column);
  m_sorter.AddDateColumn(CheckListIds::kColDate);
  m_wording = std::make_unique<Wording>(m_cheque);
}

LCheckListWindow::~LCheckListWindow() = default;

// The check tables as they are, or copies of them that say cheque.
struct LCheckListWindow::Wording {
  // The tables are copied in either wording, so the rest of the window reads the same three
  // vectors and need not ask which word is in use.
  explicit Wording(bool cheque)
      : tools(std::begin(kCheckTools), std::end(kCheckTools)),
        menu(std::begin(kCheckMenu), std::end(kCheckMenu)),
        columns(std::begin(kCheckColumns), std::end(kCheckColumns)) {
    // Without the cheque wording the copies go on pointing at the literals of the tables, which
    // live as long as the program.
    if (!cheque) return;
    // Takes the pointer by reference and turns it to a reworded string kept in texts. Null titles,
    // those of separators and closing rows, must stay null, since the tables are read by them.
    auto worded = [this](const char*& text) {
      if (!text) return;
      texts.push_back(ChequeWording(text));
      text = texts.back().c_str();
    };
    for (LToolBarItemRow& row : tools) worded(row.toolTip);
    for (LMenuTableRow& row : menu) worded(row.title);
    for (LVColDynamicGlobal& column : columns) worded(column.title);
  }
  // A deque, because push_back leaves the strings already in it where they are. In a vector,
  // growth would move them, and the pointers taken with c_str() for earlier rows could dangle.
  std::deque<std::string> texts;  // the cheque texts the copies point at
  std::vector<LToolBarItemRow> tools;
  std::vector<LMenuTableRow> menu;
  std::vector<LVColDynamicGlobal> columns;
};

// An output set with SetCheckOutput goes first and stays the caller's. Otherwise the window makes
// its own at the first need and keeps it for later calls.
LCheckOutput& LCheckListWindow::Output() {
  if (m_output) return *m_output;
  if (!m_ownOutput) m_ownOutput = std::make_unique<LCheckPdfOutput>();
  return *m_ownOutput;
}

const LVColDynamicGlobal* LCheckListWindow::Columns() const { return m_wording->columns.data(); }

// PartyNames, OpeningParty and CreateMoreControls use m_model without testing it, so this has to
// run before them.
void LCheckListWindow::CreateTools() {
  m_statusBar.SetText("Quillmere", 0);
  SetShortcutTable(kKeys, kKeyCount);
  CreateToolBar(m_wording->tools.data(), kToolCount, kKeys, kKeyCount);
  SetWindowMenu(m_wording->menu.data(), kMenuRows, kKeys, kKeyCount);
  // The model, whose filters the controls show, reads the rows as it is made.
  m_model = std::make_unique<LCheckListModel>(m_business);
  // Tells the first FillRows that the rows have just been read, which saves a second read of the
  // table while the window opens.
  m_modelFresh = true;
}

// Leaves out the first item, which stands for no supplier filter: of three items the last two are
// returned. The test for an empty list is needed because begin() + 1 would then lie past the end.
std::vector<std::string> LCheckListWindow::PartyNames() {
  const std::vector<std::string>& items = m_model->SupplierItems();
  return std::vector<std::string>(items.empty() ? items.end() : items.begin() + 1, items.end());
}

// Filter 0 means no supplier and gives an empty text, and so does an index beyond the items.
std::string LCheckListWindow::OpeningParty() {
  const std::vector<std::string>& items = m_model->SupplierItems();
  const int at = m_model->SupplierFilter();
  return at > 0 && at < static_cast<int>(items.size()) ? items[at] : std::string();
}

void LCheckListWindow::CreateMoreControls() {
  LCreateStaticText(this, CheckListIds::kDisplayLabel, m_cheque ? "Display Cheques:" : "Display Checks:", LPixelRect());
  LCreatePullDown(this, CheckListIds::kDisplay, LPixelRect());
  // Items are added in the model's order, so the index selected in the pull-down is itself the
  // filter value. DisplayFilter sets it below, and SetDisplayFilter gets it back in RunCommand.
  for (const char* item : LCheckListModel::kDisplayItems) LPullDownAddItem(this, CheckListIds::kDisplay, item);
  LPullDownSelect(this, CheckListIds::kDisplay, m_model->DisplayFilter());
  LPullDownSetChangeCommand(this, CheckListIds::kDisplay, CheckListIds::kCmdDisplayFilter);
}

std::vector<LListFilterItem> LCheckListWindow::FilterItems() const {
  return {{CheckListIds::kSupplierLabel, CheckListIds::kSupplier}, {CheckListIds::kDisplayLabel, CheckListIds::kDisplay}};
}

// The key column must exist, since rows are told apart by it, but it would show the cheque number
// a second time.
void LCheckListWindow::ListCreated() { LListViewShowColumn(this, CheckListIds::kList, CheckListIds::kColKey, false); }

void LCheckListWindow::Opened() {
  if (m_business.m_checks) WatchTables({m_business.m_checks->Folder()});
  UpdateCommandStates();
}

// The base class's flag is ignored, as this list has no type filter. The selected index goes to
// the model as it is, which works while the pull-down and SupplierItems keep the same order.
void LCheckListWindow::StoreFilter(bool) {
  if (!m_model->SetSupplierFilter(LPullDownGetSelection(this, CheckListIds::kSupplier)))
    LShowErrorMessage(this, "The filter could not be saved.");
}

namespace {

// The list's rows as the model took them: each cell is the row's text (the amount formatted from
// its total), read when the list first shows or sorts it.
class CheckListRowTexts : public LListRowSource {
 public:
  // Shares ownership of the rows, so they stay valid for the list after the model has moved on to
  // newer ones. The business is held by reference and must outlive the list.
  CheckListRowTexts(const LProfile& business, std::shared_ptr<const LCheckListShownRows> rows)
      : m_business(business), m_rows(std::move(rows)) {}
  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    texts.clear();
    if (row >= m_rows->rows.size()) return;
    const LCheckListRow& r = *m_rows->rows[row];
    std::string amount;
    Amount(r, amount);
    // The order must match the kCol enum and the cells array in CellText. The number stands first
    // and again last, as the hidden key.
    texts = {r.number, r.date, r.transaction, r.reference, r.supplier, r.status, amount, r.number};
  }
  void CellText(uint64_t row, int column, std::string& text) override {
    text.clear();
    if (row >= m_rows->rows.size()) return;
    const LCheckListRow& r = *m_rows->rows[row];
    // The amount is answered before the array is built, so the null pointer in its place, index 6,
    // is never followed.
    if (column == CheckListIds::kColAmount) return Amount(r, text);
    const std::string* const cells[] = {&r.number,   &r.date,   &r.transaction, &r.reference,
                                        &r.supplier, &r.status, nullptr,        &r.number};
    // A column outside 0 to 7 leaves the text empty, as a row past the end does above.
    if (column >= 0 && column < 8) text = *cells[column];
  }

 private:
  void Amount(const LCheckListRow& r, std::string& text) const {
    LShortString amount;
    m_business.FormatMoney(r.total, amount, " ");
    text = amount.c_str();
  }
  const LProfile& m_business;
  std::shared_ptr<const LCheckListShownRows> m_rows;
};

}  // namespace

void LCheckListWindow::FillRows() {
  // The first fill shows the rows the model read as it was made.
  if (!std::exchange(m_modelFresh, false)) m_model->Refresh();
  // Keeps hold of the very rows the list is given. SelectedRows needs them to tell whether the
  // model has changed since, and to find the key behind a row.
  m_shown = m_model->SharedRows();
  auto rows = std::make_shared<CheckListRowTexts>(m_business, m_shown);
  // Hands over just the source and the row count; no cell text is made here, so a long list opens
  // without formatting each amount.
  LListViewAddSourceRows(this, CheckListIds::kList, rows, m_shown->rows.size());
}

std::vector<size_t> LCheckListWindow::SelectedRows() {
  // Each row's data word is its place in the rows it was shown from: the model's rows while the
  // model holds those; rows the model has refreshed since are found by their key.
  std::vector<size_t> out;
  // Compares the pointers, not the contents: another pointer means the model has taken new rows
  // since the list was filled, and places in the old rows no longer count.
  const bool current = m_shown == m_model->SharedRows();
  for (int row : LListViewSelectedRows(this, CheckListIds::kList)) {
    const uint64_t at = LListViewGetRowData(this, CheckListIds::kList, row);
    if (current) {
      if (at < m_model->Count()) out.push_back(at);
      continue;
    }
    if (!m_shown || at >= m_shown->rows.size()) continue;
    // Suppose the cheque at place 3 was selected and a refresh put a new one ahead of it: its
    // number is now found at place 4, and 4 is returned. A cheque no longer in the model is
    // dropped, so the result may be shorter than the selection.
    const std::string& key = m_shown->rows[at]->number;
    for (size_t i = 0; i < m_model->Count(); ++i)
      if (m_model->Row(i).number == key) {
        out.push_back(i);
        break;
      }
  }
  return out;
}

// Reads the Transaction column, whose text the edit, print, e-mail, fax and PDF operations take to
// name a cheque. Rows with a blank there are left out, so callers test for an empty result even
// when rows are selected.
std::vector<std::string> LCheckListWindow::SelectedTransactions() {
  std::vector<std::string> out;
  for (const std::string& text : LListViewSelectedColumnTexts(this, CheckListIds::kList, CheckListIds::kColTransaction))
    if (!text.empty()) out.push_back(text);
  return out;
}

std::string LCheckListWindow::FooterText() {
  LShortString text;
  const std::vector<size_t> selected = SelectedRows();
  // A single selected row is treated like none: the model gets an empty selection unless two or
  // more rows are selected.
  m_model->StatusText(selected.size() > 1 ? selected : std::vector<size_t>{}, text);
  return text.c_str();
}

bool LCheckListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CheckListIds::kList);
  switch (command) {
    // Whether the selected cheques can be voided is the model's decision, not a matter of their
    // count. The model is tested because the question may come before CreateTools has made it.
    case CheckListIds::kCmdVoid: return m_model && m_model->CanVoid(SelectedRows());
    case CheckListIds::kCmdEdit:
    case CheckListIds::kCmdPreview: return selected == 1;
    case CheckListIds::kCmdPrint:
    case CheckListIds::kCmdEmail:
    case CheckListIds::kCmdFax:
    case CheckListIds::kCmdSavePdf: return selected > 0;
    default: return LDocumentListWindow::IsCommandEnabled(command);
  }
}

void LCheckListWindow::UpdateCommandStates() {
  // May be called while the window is still being built, before the view, the list or the model is
  // there; Opened calls it again once they are.
  if (!m_view || !LFindListView(this, CheckListIds::kList) || !m_model) return;
  ShowFooter();
  EnableTools(kCheckTools, kToolCount);
  // Walks the unworded table, which is enough, since rewording changes titles and never commands.
  for (const LMenuTableRow& row : kCheckMenu)
    if (row.command > 0) EnableWindowMenuItem(row.command, IsCommandEnabled(row.command));
}

void LCheckListWindow::VoidSelected() {
  const std::vector<size_t> selected = SelectedRows();
  // Tested again here because RunCommand calls this without looking at the enabled state.
  if (selected.empty() || !m_model->CanVoid(selected)) return;
  const LOperationOutcome question = m_model->VoidQuestion(selected);
  if (!AskWithTwoButtons(m_view, question.message.c_str(), question.title.c_str(), "Void", "Cancel")) return;
  const LOperationOutcome outcome = m_model->VoidSelected(selected, Today().c_str(), LOsAccountLoginName());
  if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
  // Refills after a failure too, so the list shows what the store now holds; a refusal at the
  // question leaves before this.
  Refill();
}

void LCheckListWindow::EditSelected() {
  if (LListViewGetSelectedCount(this, CheckListIds::kList) != 1) return;
  const std::vector<std::string> transactions = SelectedTransactions();
  if (transactions.empty()) return;
  (void)EditChequeInCashDialog(this, m_business, transactions.front().c_str());
  Refill();
}

void LCheckListWindow::PrintSelected() {
  // The result of each print is passed over, so one cheque that fails does not keep the rest from
  // being printed.
  for (const std::string& transaction : SelectedTransactions()) (void)PrintCheck(m_business, transaction.c_str(), Output());
  Refill();
}

void LCheckListWindow::EmailSelected() {
  const std::vector<std::string> transactions = SelectedTransactions();
  if (transactions.empty()) return;
  // One cheque gets its own address dialog, filled in with the supplier's address, and a comment.
  // Two or more get one dialog first, which settles how addresses are found for the lot.
  if (transactions.size() < 2) {
    LDataRecord supplier;
    const bool known = PayeeSupplier(m_business, transactions.front().c_str(), supplier);
    LShortString address;
    if (known) supplier.GetString("Email", "", address);
    bool remember = true;
    LLongString comment;
    if (LAskEmailAddress(this, &address, &remember, &comment, "Save as supplier email")) {
      // The address is saved before the sending, so it is kept even when the e-mail fails. A payee
      // who is no supplier has no record to save it in.
      if (remember && known) {
        supplier.SetString("Email", address.c_str());
        (void)supplier.Commit();
      }
      if (!EmailCheck(m_business, transactions.front().c_str(), address.c_str(), comment.c_str(), Output()) &&
          AskWithTwoButtons(m_view, "Open email settings now?", "Email Sending Failed", "Open", "Cancel"))
        LRunEmailSettingsDlg(this);
    }
    Refill();
    return;
  }
  LEmailToManyDialog many;
  if (many.Run(m_view)) {
    for (const std::string& transaction : transactions) {
      LShortString address;
      LDataRecord supplier;
      const bool known = PayeeSupplier(m_business, transaction.c_str(), supplier);
      if (many.oneAddressForAll)
        address = many.address;
      else if (known)
        supplier.GetString("Email", "", address);
      // Reached with the supplier's own address, which may be empty or badly formed. The cheque is
      // then passed over unless the dialog chose to be prompted, and cancelling a prompt passes
      // over that one cheque, not the rest.
      if (!many.oneAddressForAll && !LIsValidEmailList(address.c_str())) {
        if (many.skipWhenMissing || !many.promptWhenMissing) continue;
        bool remember = true;
        LLongString comment;
        if (!LAskEmailAddress(this, &address, &remember, &comment, "Save as supplier email")) continue;
        if (remember && known) {
          supplier.SetString("Email", address.c_str());
          (void)supplier.Commit();
        }
      }
      const bool sent = EmailCheck(m_business, transaction.c_str(), address.c_str(), "", Output());
      // With one address for all, a failure ends the run, as the remaining cheques would go to the
      // same place. With separate addresses the next one may still succeed, so the loop goes on.
      if (!sent && many.oneAddressForAll) break;
    }
  }
  Refill();
}

void LCheckListWindow::FaxSelected() {
  const std::vector<std::string> transactions = SelectedTransactions();
  if (transactions.empty()) return;
  LShortString number;
  bool remember = true;
  if (LAskFaxNumber(this, &number, &remember, "Save as customer fax number"))
    (void)FaxCheck(m_business, transactions.front().c_str(), number.c_str(), Output());
  Refill();
}

void LCheckListWindow::SaveSelectedAsPdf() {
  const std::vector<std::string> transactions = SelectedTransactions();
  if (transactions.empty()) return;
  std::string folder;
  LShortString stored;
  (void)LGetSetting("Check", "SaveFolder", "", &stored);
  folder = stored.c_str();
  // A single cheque gets a save panel where its file name can be changed. Several get a folder
  // only, and each file takes the name CheckPdfFileName gives it.
  if (transactions.size() == 1) {
    LShortString name;
    if (!CheckPdfFileName(m_business, transactions.front().c_str(), name)) return;
    std::string path = name.c_str();
    if (!LAskSaveFilePath(m_view, &path, "Save As PDF", &folder, "PDF File\0*.pdf\0\0", "pdf")) return;
    // The cheque is marked printed only after its file was written.
    if (Output().SavePdf(m_business, transactions.front().c_str(), path.c_str()))
      (void)MarkCheckPrinted(m_business, transactions.front().c_str());
    else
      LShowErrorMessage(this, "The PDF file could not be written.");
    LShortString kept;
    LGetFolderPath(kept, path.c_str());
    (void)LSetCurrentUserSetting("Check", "SaveFolder", kept.c_str());
    Refill();
    return;
  }
  if (!LChooseFolder(m_view, &folder, "Locate Save Folder", true, "Choose", "")) return;
  // The overwrite question is put once at most. Say A and B exist in the folder and C does not: at
  // A the user is asked; after "Cancel", A and B are skipped and C is written; after "Overwrite",
  // all three are written.
  bool overwriteAll = false, asked = false;
  for (const std::string& transaction : transactions) {
    LShortString name;
    if (!CheckPdfFileName(m_business, transaction.c_str(), name)) continue;
    LShortString joined;
    LJoinPath(joined, folder.c_str(), name.c_str());
    const std::string path = joined.c_str();
    struct stat info = {};
    if (!overwriteAll && stat(path.c_str(), &info) == 0) {
      // An earlier question was declined, or overwriteAll would be set and this test not reached.
      if (asked) continue;
      asked = true;
      const std::string question = std::string("One of the selected ") + (m_cheque ? "cheques" : "checks") +
                                   " already exists in that folder. Do you wish to overwrite it?";
      if (!AskWithTwoButtons(m_view, question.c_str(), m_cheque ? "Overwrite Cheque" : "Overwrite Check", "Overwrite",
                             "Cancel"))
        continue;
      overwriteAll = true;
    }
    if (Output().SavePdf(m_business, transaction.c_str(), path.c_str()))
      (void)MarkCheckPrinted(m_business, transaction.c_str());
  }
  (void)LSetCurrentUserSetting("Check", "SaveFolder", folder.c_str());
  Refill();
}

void LCheckListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  const std::string word = Word();
  auto add = [&](int command, const std::string& title) { AddMenuItem(menu, command, title.c_str(), kKeys, kKeyCount); };
  add(CheckListIds::kCmdNew, "New " + word);
  // Without a selection the menu offers just New, Find and Find Next; the commands that act on
  // cheques are left out rather than greyed.
  const bool any = LListViewGetSelectedCount(this, CheckListIds::kList) > 0;
  if (any) {
    add(CheckListIds::kCmdVoid, "Void " + word + "(s)");
    add(CheckListIds::kCmdEdit, "Edit " + word);
  }
  menu.AddSeparator();
  add(CheckListIds::kCmdFind, "Find " + word);
  add(CheckListIds::kCmdFindNext, "Find Next " + word);
  if (any) {
    menu.AddSeparator();
    add(CheckListIds::kCmdPrint, "Print " + word);
    add(CheckListIds::kCmdPreview, "Print Preview");
    add(CheckListIds::kCmdEmail, "Email " + word);
    add(CheckListIds::kCmdFax, "Fax " + word);
    add(CheckListIds::kCmdSavePdf, "Save as PDF");
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LCheckListWindow::OnDoubleClick(bool returnKey) {
  // Return alone does nothing here; editing from the keyboard is Option-Return in kKeys.
  if (!returnKey) EditSelected();
}

bool LCheckListWindow::RunCommand(int command) {
  // Shortcut keys can bring a command here whatever its button shows, so the outputs test this
  // first. Void and Edit make their own tests, and New and the display filter need no selection.
  const bool enabled = IsCommandEnabled(command);
  switch (command) {
    case CheckListIds::kCmdNew: {
      LCashEntryOpening opening;
      // Nothing else is preset, so the dialog opens for a new payment. It stays open after each
      // recording, so several cheques may have been added by the time the list is refilled.
      opening.preselectCheque = true;
      (void)OpenCashTransactionDialog(this, m_business, opening);
      Refill();
      break;
    }
    case CheckListIds::kCmdVoid: VoidSelected(); break;
    case CheckListIds::kCmdEdit: EditSelected(); break;
    case CheckListIds::kCmdPrint:
      if (enabled) PrintSelected();
      break;
    case CheckListIds::kCmdEmail:
      if (enabled) EmailSelected();
      break;
    case CheckListIds::kCmdFax:
      if (enabled) FaxSelected();
      break;
    case CheckListIds::kCmdPreview:
      if (enabled) {
        const std::vector<std::string> transactions = SelectedTransactions();
        // A true result from the preview counts as output made, and marks the cheque printed.
        if (!transactions.empty() && ShowCheckPrintPreview(m_business, transactions.front().c_str(), this, false))
          (void)MarkCheckPrinted(m_business, transactions.front().c_str());
        Refill();
      }
      break;
    case CheckListIds::kCmdSavePdf:
      if (enabled) SaveSelectedAsPdf();
      break;
    case CheckListIds::kCmdDisplayFilter:
      if (!m_model->SetDisplayFilter(LPullDownGetSelection(this, CheckListIds::kDisplay)))
        LShowErrorMessage(this, "The filter could not be saved.");
      Refill();
      break;
    // False tells the caller that the command is not one of this list's own.
    default: return false;
  }
  return true;
}

void ShowChequeList(LWindow* owner, LProfile& profile) {
  // The window lives on the stack, so it exists just as long as Run does.
  LCheckListWindow window(owner, profile, false, false);
  window.Run(owner);
}
