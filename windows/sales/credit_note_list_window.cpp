// The credit note list window: the filter bar, the rows read from the credit note tables, and the
// commands that open, delete, apply, undo, find and output credit notes.
#include "windows/sales/credit_note_list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/credit_notes.h"
#include "business/documents/customer_balance.h"
#include "business/documents/working_drafts.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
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
#include "windows/output/list_pdfs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_window.h"

namespace {

namespace CreditNoteListIds = LCreditNoteListIds;

// The cells that FillFromTable passes to LListViewAddRow must come in this order, and so must the
// kCol numbers, which sorting, finding and IsCommandEnabled use. The row with a null title ends
// the table.
const LVColDynamicGlobal kCreditNoteListColumns[] = {
    {"Date", 13, 0, false, true},       {"Credit Note", 10, 0, false}, {"Invoice", 8, 0, false},
    {"Customer", 14, 0, true},    {"Salesperson", 10, 0, true},  {"Amount", 12, 1, false},
    {"Unapplied", 12, 1, false},  {nullptr, 0, 0, false}};

// Select has to stay the first row: CreateTools leaves it out by starting one row later. The row
// with command 0 separates the editing tools from the output tools.
const LToolBarItemRow kCreditNoteListTools[] = {
    {0, CreditNoteListIds::kCmdSelect, 387, "Select", "Select", "Select this credit note"},
    {0, CreditNoteListIds::kCmdNew, 388, "New", "New", "Add a new credit note"},
    {0, CreditNoteListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected credit note(s)"},
    {0, CreditNoteListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this credit note"},
    {0, CreditNoteListIds::kCmdApply, 399, "Apply", "Apply", "Apply the credit to invoices from the selected credit note."},
    {0, CreditNoteListIds::kCmdUndo, 367, "Undo Credit", "Undo Credit", "Undo the credit applied to invoices from the selected credit note."},
    {6, 0, 0, "", "", ""},
    {0, CreditNoteListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected credit note"},
    {0, CreditNoteListIds::kCmdPrint, 355, "Print", "Print", "Print selected credit note"},
    {0, CreditNoteListIds::kCmdEmail, 354, "Email", "Email", "Email selected credit note"},
    {0, CreditNoteListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected credit note"},
    {0, CreditNoteListIds::kCmdSavePdf, 334, "Save", "Save", "Save credit note as a PDF file"},
};
// CreateTools passes the row count as a plain 1, so another row here needs that call changed too.
const LToolBarItemRow kPickTools[] = {
    {0, CreditNoteListIds::kCmdSelect, 387, "Select", "Select", "Select this credit note"},
};

// Return selects and Option-Return edits. The same table supplies the shortcuts for the tool bar,
// the window menu and the pop-up menu, so a key changed here changes in all of them.
const LShortcutRow kCreditNoteListKeys[] = {
    {kLKeyCommand | 'E', 0, 0, CreditNoteListIds::kCmdEmail},         {kLKeyCommand | 'N', 0, 0, CreditNoteListIds::kCmdNew},
    {kLKeyCommand | 'P', 0, 0, CreditNoteListIds::kCmdPrint},         {kLKeyOption | kLKeyReturn, 0, 0, CreditNoteListIds::kCmdEdit},
    {kLKeyCommand | kLKeyDelete, 0, 0, CreditNoteListIds::kCmdDelete}, {kLKeyReturn, 0, 0, CreditNoteListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, CreditNoteListIds::kCmdFind},          {kLKeyCommand | 'G', 0, 0, CreditNoteListIds::kCmdFindNext},
};
constexpr int kCreditNoteListKeyCount = static_cast<int>(sizeof kCreditNoteListKeys / sizeof kCreditNoteListKeys[0]);
// Select, Find and Find Next have the same keys here as in the full table; PopUpMenu relies on
// that, as it takes its keys from the full table in every mode.
const LShortcutRow kPickKeys[] = {
    {kLKeyReturn, 0, 0, CreditNoteListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, CreditNoteListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CreditNoteListIds::kCmdFindNext},
};
constexpr int kPickKeyCount = static_cast<int>(sizeof kPickKeys / sizeof kPickKeys[0]);

// A row of -1 with a title opens the menu and one of -1 without a title closes it; 0 makes a
// separator. UpdateCommandStates therefore enables the rows with a command above 0 and passes over
// the rest.
const LMenuTableRow kCreditNoteListWindowMenu[] = {
    {-1, "&Credit Note", -1},
    {CreditNoteListIds::kCmdNew, "&New Credit Note", -1},
    {CreditNoteListIds::kCmdDelete, "Delete Credit Note(s)", -1},
    {CreditNoteListIds::kCmdEdit, "Edit Credit Note", -1},
    {CreditNoteListIds::kCmdApply, "Apply Credit Note", -1},
    {CreditNoteListIds::kCmdUndo, "Undo Credit Note", -1},
    {0, nullptr, -1},
    {CreditNoteListIds::kCmdFind, "Find Credit Note", -1},
    {CreditNoteListIds::kCmdFindNext, "Find Next Credit Note", -1},
    {0, nullptr, -1},
    {CreditNoteListIds::kCmdPrint, "&Print Credit Note", -1},
    {CreditNoteListIds::kCmdPreview, "Print Preview", -1},
    {CreditNoteListIds::kCmdEmail, "&Email Credit Note", -1},
    {CreditNoteListIds::kCmdFax, "&Fax Credit Note", -1},
    {CreditNoteListIds::kCmdSavePdf, "Save as PDF", -1},
    {-1, nullptr, -1},
};
const LMenuTableRow kPickMenu[] = {
    {-1, "&Credit Note", -1},
    {CreditNoteListIds::kCmdSelect, "&Select Credit Note", -1},
    {0, nullptr, -1},
    {CreditNoteListIds::kCmdFind, "Find Credit Note", -1},
    {CreditNoteListIds::kCmdFindNext, "Find Next Credit Note", -1},
    {-1, nullptr, -1},
};

// The columns searched by Find, ended by -1. The two money columns are not among them.
const int kCreditNoteListFindColumns[] = {CreditNoteListIds::kColDate, CreditNoteListIds::kColNumber, CreditNoteListIds::kColInvoice, CreditNoteListIds::kColCustomer, CreditNoteListIds::kColSalesPerson, -1};

// Filled by position, so each entry must stay in the order of the members of LDocumentListKind; a
// 0 keeps the place of a control or command that this list does not have. In the footer texts the
// count has to come before the total, since the formats are %d and then %s.
const LDocumentListKind kCreditNoteList = {
    "Credit Notes", "CreditNoteList", 148, 148, "creditnoteslist", nullptr, "CreditNoteListColumnWidths",
    "CreditNoteList", "Customer", "Customer:", nullptr, "Display Credit Notes:",
    {CreditNoteListIds::kList, CreditNoteListIds::kPeriodLabel, CreditNoteListIds::kPeriod,
     CreditNoteListIds::kStartLabel, CreditNoteListIds::kStart, CreditNoteListIds::kEndLabel, CreditNoteListIds::kEnd,
     CreditNoteListIds::kCustomerLabel, CreditNoteListIds::kCustomer, 0, 0, CreditNoteListIds::kTypeLabel,
     CreditNoteListIds::kType},
    {CreditNoteListIds::kCmdSelect, CreditNoteListIds::kCmdDoubleClick, CreditNoteListIds::kCmdFind,
     CreditNoteListIds::kCmdFindNext, CreditNoteListIds::kCmdMenu, CreditNoteListIds::kCmdSelection,
     CreditNoteListIds::kCmdRefill, CreditNoteListIds::kCmdPeriod, CreditNoteListIds::kCmdStartDate,
     CreditNoteListIds::kCmdEndDate, CreditNoteListIds::kCmdCustomer, 0, CreditNoteListIds::kCmdType},
    CreditNoteListIds::kColNumber, CreditNoteListIds::kColAmount, kCreditNoteListFindColumns,
    {"Find Credit Note", "No Credit Note Found", "No more credit notes matching '%s' could be found."},
    "%d Credit Notes. Total %s", "Selected %d Credit Notes. Total %s", "Please select a credit note", true, false, false};

}  // namespace

// The base class is initialized first and reads mode before it is moved into m_mode; code in the
// body must use m_mode. Either select or pickOnly makes the base class a selecting list.
LCreditNoteListWindow::LCreditNoteListWindow(LProfile& profile, LCreditNoteListMode mode)
    : LDocumentListWindow(profile, kCreditNoteList, mode.select || mode.pickOnly, mode.initialType, mode.typeFixed),
      m_mode(std::move(mode)),
      m_sorter(&profile.m_regional, profile.m_dateOrder, CreditNoteListIds::kColDate) {
  // Credit note and invoice numbers are sorted as amounts so that 9 comes before 10, which text
  // order would reverse.
  for (int column : {CreditNoteListIds::kColNumber, CreditNoteListIds::kColInvoice, CreditNoteListIds::kColAmount, CreditNoteListIds::kColUnapplied}) m_sorter.AddAmountColumn(column);
  m_sorter.AddDateColumn(CreditNoteListIds::kColDate);
}

LCreditNoteListWindow::~LCreditNoteListWindow() = default;

const LVColDynamicGlobal* LCreditNoteListWindow::Columns() const { return kCreditNoteListColumns; }

// Pick-only mode gets the short tables for keys, tools and menu together, so no shortcut remains
// for a command that the mode refuses. Select mode has the full set with the Select button in
// front.
void LCreditNoteListWindow::CreateTools() {
  // The two tool bars have different buttons, so each has its own identifier, and it is set before
  // the bar is created.
  m_toolBar.SetIdentifier(Selecting() ? "CreditNoteListWithSelect" : "CreditNoteListWithoutSelect", "");
  if (IsPickOnly()) {
    SetShortcutTable(kPickKeys, kPickKeyCount);
    CreateToolBar(kPickTools, 1, kPickKeys, kPickKeyCount);
    SetWindowMenu(kPickMenu, LCountOf(kPickMenu), kPickKeys, kPickKeyCount);
  } else {
    SetShortcutTable(kCreditNoteListKeys, kCreditNoteListKeyCount);
    // Outside select mode the Select button is left out.
    const int skip = m_mode.select ? 0 : 1;
    // The start moves on and the count shrinks by the same skip; changing one without the other
    // would run past the table or lose its last tool.
    CreateToolBar(kCreditNoteListTools + skip, LCountOf(kCreditNoteListTools) - skip, kCreditNoteListKeys, kCreditNoteListKeyCount);
    SetWindowMenu(kCreditNoteListWindowMenu, LCountOf(kCreditNoteListWindowMenu), kCreditNoteListKeys, kCreditNoteListKeyCount);
  }
}

// A customer fixed by the caller wins over the one the base class would open with.
std::string LCreditNoteListWindow::OpeningParty() {
  return !m_mode.fixedCustomer.empty() ? m_mode.fixedCustomer : LDocumentListWindow::OpeningParty();
}

// Type 0 shows recorded credit notes, 1 shows drafts and any other value shows both, recorded ones
// first. A table that the profile does not have is passed over.
void LCreditNoteListWindow::FillRows() {
  const int type = TypeShown();
  if (type != 1 && m_business.m_creditNotes) FillFromTable(m_business.m_creditNotes->Folder());
  if (type != 0 && m_business.m_draftCreditNotes) FillFromTable(m_business.m_draftCreditNotes->Folder());
}

// Adds the rows of one table. FillRows may call it twice for one filling, so it adds to m_rows and
// m_total and must not reset them. Both ways of reading below end in the same show, which applies
// the filters.
void LCreditNoteListWindow::FillFromTable(const char* folder) {
  const bool dated = Dated();
  const LTime first = FirstDay(), last = LastDay();
  // The fixed customer again takes precedence over the filter bar; an empty name means all
  // customers.
  const std::string customer = !m_mode.fixedCustomer.empty() ? m_mode.fixedCustomer : SelectedParty();
  LShortString amount, left;
  // The tests on the note's own fields come first, so the unapplied credit is worked out just for
  // notes that pass them.
  const auto show = [&](const std::string& key, LCreditNoteRecord& note) {
    // A form's working draft is no draft a user sees.
    if (LIsWorkingDraft(note)) return;
    LDocumentListRow shown;
    LReadDocumentListRow(note, shown);
    if (!customer.empty() && customer != shown.customer.c_str()) return;
    if (dated) {
      const LTime day = LListFilterDayOf(shown.date.c_str());
      // Both ends count: a note dated on the first or the last day is shown.
      if (day < first || day > last) return;
    }
    const int64_t unapplied = CreditNoteUnapplied(m_business, note);
    // A fully applied note has 0 left and is dropped here, as is one with a negative remainder.
    if (m_mode.onlyWithCredit && unapplied <= 0) return;
    LLongString invoices;
    note.GetInvoiceNumbers(invoices);
    m_business.FormatMoney(shown.total, amount, " ");
    m_business.FormatMoney(unapplied, left, " ");
    // The arguments follow the order of kCreditNoteListColumns, and the null pointer ends them;
    // without it the call would read on past the last cell.
    LListViewAddRow(this, CreditNoteListIds::kList, shown.date.c_str(), key.c_str(), invoices.c_str(), shown.customer.c_str(),
                          shown.salesPerson.c_str(), amount.c_str(), left.c_str(), nullptr);
    ++m_rows;
    // The sum is of the notes' totals, not of what is left unapplied.
    m_total += shown.total;
  };
  if (!customer.empty()) {
    // One customer's notes, found by the look-up table, are read alone.
    std::vector<std::string> keys;
    ListCustomerDocumentKeys(folder, customer.c_str(), keys);
    // Sorted as text, the same order as the reading of the whole table below, so "10" comes before
    // "9" until the sorter takes over.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      if (!m_mode.excluded.empty() && key == m_mode.excluded) continue;
      LCreditNoteRecord note;
      // A key whose record cannot be loaded is left out without a message.
      if (note.Load(folder, key.c_str())) show(key, note);
    }
    return;
  }
  // Every note from the figures the table's look-up table keeps (the records without one), in
  // the keys' byte order.
  const auto figures = LReadListFigures(folder, nullptr, nullptr);
  // Pointers are sorted and the entries stay where they are. They point into figures, which must
  // therefore be held until the loop below is done.
  std::vector<const LDocumentFigures*> order;
  order.reserve(figures->size());
  for (const LDocumentFigures& entry : *figures) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const LDocumentFigures* a, const LDocumentFigures* b) { return a->key < b->key; });
  LCreditNoteRecord note;
  for (const LDocumentFigures* entry : order) {
    if (!m_mode.excluded.empty() && entry->key == m_mode.excluded) continue;
    // One record serves for all notes, so it is emptied each time; otherwise a field missing from
    // this note could keep the value of the one before.
    note.Reset();
    if (!LParseRecordText(entry->text, &note)) continue;
    // The record was parsed from text and not loaded by its key, so the key has to be given to it
    // before show works with it.
    note.SetKeys(entry->key.c_str(), entry->key.c_str());
    // A note of an older book has its spread over the invoices made and kept at its first
    // showing, which takes the record itself.
    if (!note.HasField("InvoiceAmounts")) {
      note.Reset();
      if (!note.Load(folder, entry->key.c_str())) continue;
    }
    show(entry->key, note);
  }
}

// The one rule for tools, menu items and RunCommand. Select and Find are settled by the base class
// before the pick-only test, because they are the commands which that mode keeps.
bool LCreditNoteListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CreditNoteListIds::kList);
  // Reads the money back from the text of the selected row, so FormatMoney's output must stay
  // readable by ParseMoney. Callers test for a single selected row first.
  auto cell = [&](int column) { return m_business.ParseMoney(SelectedCell(column).c_str()); };
  if (command == CreditNoteListIds::kCmdSelect || command == CreditNoteListIds::kCmdFind ||
      command == CreditNoteListIds::kCmdFindNext)
    return LDocumentListWindow::IsCommandEnabled(command);
  if (IsPickOnly()) return false;
  switch (command) {
    case CreditNoteListIds::kCmdNew: return true;
    case CreditNoteListIds::kCmdDelete:
    case CreditNoteListIds::kCmdPrint:
    case CreditNoteListIds::kCmdEmail:
    case CreditNoteListIds::kCmdFax:
    case CreditNoteListIds::kCmdSavePdf: return selected > 0;
    case CreditNoteListIds::kCmdEdit:
    case CreditNoteListIds::kCmdPreview: return selected == 1;
    // Not offered in select mode, where the list itself is open to choose a note. A draft with
    // credit left can pass this test; Apply then explains why it cannot be used.
    case CreditNoteListIds::kCmdApply: return !m_mode.select && selected == 1 && cell(CreditNoteListIds::kColUnapplied) > 0;
    // Something has been applied when less is left than the full amount: 100.00 with 40.00 left
    // enables Undo, 100.00 with 100.00 left does not. With 40.00 left, Apply is enabled too.
    case CreditNoteListIds::kCmdUndo: return selected == 1 && cell(CreditNoteListIds::kColUnapplied) < cell(CreditNoteListIds::kColAmount);
    default: return true;
  }
}

void LCreditNoteListWindow::UpdateCommandStates() {
  // Nothing can be judged before the list exists, since the rules read its selection and cells.
  if (!m_view || !LFindListView(this, CreditNoteListIds::kList)) return;
  EnableTools(kCreditNoteListTools, LCountOf(kCreditNoteListTools));
  // The two menus are arrays of different lengths, which one conditional expression cannot yield,
  // so both are copied into vectors.
  for (const LMenuTableRow& row : IsPickOnly() ? std::vector<LMenuTableRow>(std::begin(kPickMenu), std::end(kPickMenu))
                                               : std::vector<LMenuTableRow>(std::begin(kCreditNoteListWindowMenu), std::end(kCreditNoteListWindowMenu)))
    if (row.command > 0) EnableWindowMenuItem(row.command, IsCommandEnabled(row.command));
  LDocumentListWindow::UpdateCommandStates();
  // Set after the base class has done its own states, so that this has the last word: a fixed
  // customer cannot be changed in the filter bar.
  LEnableControl(this, CreditNoteListIds::kCustomer, m_mode.fixedCustomer.empty());
}

// Built anew at each opening from the mode and the selection. Commands on notes are left out, not
// greyed, when nothing is selected or the list is for choosing.
void LCreditNoteListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) {
    AddMenuItem(menu, command, title, kCreditNoteListKeys, kCreditNoteListKeyCount);
  };
  const bool any = LListViewGetSelectedCount(this, CreditNoteListIds::kList) > 0;
  if (Selecting()) {
    add(CreditNoteListIds::kCmdSelect, "Select Credit Note");
  } else {
    add(CreditNoteListIds::kCmdNew, "New Credit Note");
    if (any) {
      add(CreditNoteListIds::kCmdDelete, "Delete Credit Note(s)");
      add(CreditNoteListIds::kCmdEdit, "Edit Credit Note");
    }
  }
  menu.AddSeparator();
  add(CreditNoteListIds::kCmdFind, "Find Credit Note");
  add(CreditNoteListIds::kCmdFindNext, "Find Next Credit Note");
  if (!Selecting() && any) {
    menu.AddSeparator();
    add(CreditNoteListIds::kCmdPrint, "Print Credit Note");
    add(CreditNoteListIds::kCmdPreview, "Print Preview");
    add(CreditNoteListIds::kCmdEmail, "Email Credit Note");
    add(CreditNoteListIds::kCmdFax, "Fax Credit Note");
    add(CreditNoteListIds::kCmdSavePdf, "Save as PDF");
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LCreditNoteListWindow::NewCreditNote() {
  LCreditNoteWindowOpening opening;
  // In select mode the user is already choosing a credit note for some purpose, so the new note's
  // window does not ask about applying it.
  opening.suppressApplyQuestion = m_mode.select;
  LShortString number;
  const bool saved = ShowCreditNoteWindow(this, m_business, opening, &number);
  // Has to come before SelectNumber, because the new note has no row until the list is read again.
  Refill();
  if (!saved || number.IsEmpty()) return;
  SelectNumber(number.c_str());
  // The selection has changed since the refill, so the footer is written again.
  ShowFooter();
}

void LCreditNoteListWindow::EditCreditNote() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LCreditNoteWindowOpening opening;
  // The text belongs to numbers, which stays in scope until the window has returned.
  opening.number = numbers.front().c_str();
  if (ShowCreditNoteWindow(this, m_business, opening)) Refill();
}

// One confirmation covers the whole selection, and the notes are then deleted one by one, not as a
// unit.
void LCreditNoteListWindow::DeleteCreditNotes() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const int n = static_cast<int>(numbers.size());
  LShortString text;
  if (n == 1)
    text = "Are you sure you want to delete the selected credit note?";
  else
    LFormatShortText(text, "Are you sure you want to delete the selected %d credit notes?", n);
  if (!ConfirmWithTwoButtons(m_view, text.c_str(), n == 1 ? "Delete Credit Note" : "Delete Credit Notes", "Delete",
                             "Cancel"))
    return;
  for (const std::string& number : numbers) {
    const LOperationOutcome outcome = DeleteCreditNote(m_business, number.c_str());
    // The first failure is shown and ends the run. Notes deleted before it stay deleted, so the
    // list is read again in this case too.
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  Refill();
}

// Checks the stored record before opening the window, because the enabling rule goes by the cells,
// which may be older than the record and do not tell a draft from a recorded note.
void LCreditNoteListWindow::Apply() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (m_mode.select || numbers.size() != 1) return;
  const char* number = numbers.front().c_str();
  if (m_business.m_draftCreditNotes && LRecordExists(m_business.m_draftCreditNotes->Folder(), number)) {
    LShowInfoMessage(this, "You cannot apply a draft credit note to an invoice. Please use a recorded credit note.",
                     "Cannot Apply Credit Note");
    return;
  }
  LCreditNoteRecord note;
  if (!m_business.m_creditNotes || !note.Load(m_business.m_creditNotes->Folder(), number)) return;
  // Worked out from the record just loaded, so credit used up since the list was filled is noticed
  // here.
  if (CreditNoteUnapplied(m_business, note) <= 0) {
    LShowInfoMessage(this,
                     "This credit note has already been fully applied. Please select a different credit note or "
                     "unapply this credit note to continue.",
                     "Cannot Apply Credit Note");
    return;
  }
  note.Reset();
  (void)OpenApplyCreditNoteWindow(this, m_business, number, "");
  // Read again whatever the window returned, so the Invoice and Unapplied columns show the present
  // state.
  Refill();
}

// Tests its own enabling, which is why RunCommand calls it without looking at enabled.
void LCreditNoteListWindow::UndoCredit() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1 || !IsCommandEnabled(CreditNoteListIds::kCmdUndo)) return;
  const char* number = numbers.front().c_str();
  // The number must be in the table of recorded notes; for a draft nothing happens, not even the
  // question.
  if (!m_business.m_creditNotes || !LRecordExists(m_business.m_creditNotes->Folder(), number)) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to undo the credit applied from the selected credit note?",
                             "Undo Credit Note", "Undo Credit", "Cancel"))
    return;
  const LOperationOutcome outcome = UndoCreditNoteApplications(m_business, number);
  if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
  Refill();
}

void LCreditNoteListWindow::SavePdfs() {
  static const LListPdfKind kKind = {
      LDocumentOutputKind::kCreditNote, "%s Credit Note", "CreditNote", " Credit Note",
      "One of the selected credit notes already exists in that folder. Do you wish to overwrite it?",
      "Overwrite Credit Note"};
  LSaveListedPdfs(this, m_business, kKind, SelectedNumbers());
}

// A Return is ignored here because the shortcut tables already bind that key to Select; a real
// double click opens the note.
void LCreditNoteListWindow::OnDoubleClick(bool returnKey) {
  if (!returnKey) EditCreditNote();
}

// True means that the command belongs to this list, even if it was disabled and nothing was done;
// false leaves it to the caller.
bool LCreditNoteListWindow::RunCommand(int command) {
  const std::vector<std::string> numbers = SelectedNumbers();
  LDocumentJob job;
  job.business = &m_business;
  LShortString error;
  // Worked out once for all cases. For email, fax and preview it also guarantees a selected row,
  // which numbers.front() needs.
  const bool enabled = IsCommandEnabled(command);
  switch (command) {
    case CreditNoteListIds::kCmdNew:
      if (enabled) NewCreditNote();
      break;
    case CreditNoteListIds::kCmdEdit:
      if (enabled) EditCreditNote();
      break;
    case CreditNoteListIds::kCmdDelete:
      if (enabled) DeleteCreditNotes();
      break;
    case CreditNoteListIds::kCmdApply:
      if (enabled) Apply();
      break;
    case CreditNoteListIds::kCmdUndo: UndoCredit(); break;
    case CreditNoteListIds::kCmdPrint:
      // Printing and saving take the whole selection, while email and fax below send the first
      // selected note.
      if (enabled) LPrintListed(LDocumentOutputKind::kCreditNote, m_business, this, numbers);
      break;
    case CreditNoteListIds::kCmdEmail:
      if (enabled) {
        LEmailRecipient to;
        to.alwaysAsk = true;
        // A message is shown when the call gives a text for it; false with an empty error passes
        // silently.
        if (!EmailCreditNoteToCustomer(m_business, numbers.front().c_str(), to, this, error) && !error.IsEmpty())
          LShowErrorBox(this, error.c_str(), "Failed to Send Email.");
      }
      break;
    case CreditNoteListIds::kCmdFax:
      if (enabled && !FaxCreditNoteToCustomer(m_business, numbers.front().c_str(), this, error) && !error.IsEmpty())
        LShowErrorBox(this, error.c_str(), "Fax Error");
      break;
    case CreditNoteListIds::kCmdSavePdf:
      if (enabled) SavePdfs();
      break;
    case CreditNoteListIds::kCmdPreview:
      if (enabled) {
        job.number = numbers.front().c_str();
        (void)ShowDocumentPrintPreview(LDocumentOutputKind::kCreditNote, this, job, false, "Credit Note", false, false);
      }
      break;
    default: return false;
  }
  return true;
}

void ShowCreditNoteList(LWindow* owner, LProfile& profile) {
  LCreditNoteListWindow window(profile, LCreditNoteListMode{});
  window.Run(owner);
}

// Runs the list for choosing and returns the number chosen, taken from the window object after it
// has closed and before it goes out of scope.
std::string SelectCreditNoteFromList(LWindow* owner, LProfile& profile, const LCreditNoteListMode& mode) {
  LCreditNoteListMode picking = mode;
  // Makes sure that the list is opened for choosing: a mode with neither flag gets select, while
  // one with pickOnly stays as the caller set it.
  picking.select = picking.select || !picking.pickOnly;
  LCreditNoteListWindow window(profile, picking);
  window.Run(owner);
  return window.SelectedNumber();
}
