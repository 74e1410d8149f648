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
#include "windows/output/list_pdfs.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_window.h"

namespace {

namespace CreditNoteListIds = LCreditNoteListIds;

const char kCreditNoteListColumnSettings[] = "CreditNoteListColumnWidths";
const char kCreditNoteListFilterPrefix[] = "CreditNoteList";

const LVColDynamicGlobal kCreditNoteListColumns[] = {
    {"Date", 13, 0, false},       {"Credit Note", 10, 0, false}, {"Invoice", 8, 0, false},
    {"Customer", 14, 0, true},    {"Salesperson", 10, 0, true},  {"Amount", 12, 1, false},
    {"Unapplied", 12, 1, false},  {nullptr, 0, 0, false}};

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
const LToolBarItemRow kPickTools[] = {
    {0, CreditNoteListIds::kCmdSelect, 387, "Select", "Select", "Select this credit note"},
};

const LShortcutRow kCreditNoteListKeys[] = {
    {kLKeyCommand | 'E', 0, 0, CreditNoteListIds::kCmdEmail},         {kLKeyCommand | 'N', 0, 0, CreditNoteListIds::kCmdNew},
    {kLKeyCommand | 'P', 0, 0, CreditNoteListIds::kCmdPrint},         {kLKeyOption | kLKeyReturn, 0, 0, CreditNoteListIds::kCmdEdit},
    {kLKeyCommand | kLKeyDelete, 0, 0, CreditNoteListIds::kCmdDelete}, {kLKeyReturn, 0, 0, CreditNoteListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, CreditNoteListIds::kCmdFind},          {kLKeyCommand | 'G', 0, 0, CreditNoteListIds::kCmdFindNext},
};
constexpr int kCreditNoteListKeyCount = static_cast<int>(sizeof kCreditNoteListKeys / sizeof kCreditNoteListKeys[0]);
const LShortcutRow kPickKeys[] = {
    {kLKeyReturn, 0, 0, CreditNoteListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, CreditNoteListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CreditNoteListIds::kCmdFindNext},
};
constexpr int kPickKeyCount = static_cast<int>(sizeof kPickKeys / sizeof kPickKeys[0]);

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
constexpr int kCreditNoteListWindowMenuRows = static_cast<int>(sizeof kCreditNoteListWindowMenu / sizeof kCreditNoteListWindowMenu[0]);
const LMenuTableRow kPickMenu[] = {
    {-1, "&Credit Note", -1},
    {CreditNoteListIds::kCmdSelect, "&Select Credit Note", -1},
    {0, nullptr, -1},
    {CreditNoteListIds::kCmdFind, "Find Credit Note", -1},
    {CreditNoteListIds::kCmdFindNext, "Find Next Credit Note", -1},
    {-1, nullptr, -1},
};
constexpr int kPickMenuRows = static_cast<int>(sizeof kPickMenu / sizeof kPickMenu[0]);

const char* const kCreditNoteListTypes[] = {"Recorded", "Draft", "All", nullptr};
const int kCreditNoteListFindColumns[] = {CreditNoteListIds::kColDate, CreditNoteListIds::kColNumber, CreditNoteListIds::kColInvoice, CreditNoteListIds::kColCustomer, CreditNoteListIds::kColSalesPerson, -1};

}  // namespace

LCreditNoteListWindow::LCreditNoteListWindow(LProfile& profile, LCreditNoteListMode mode)
    : m_business(profile), m_mode(std::move(mode)), m_sorter(&profile.m_regional, profile.m_dateOrder, CreditNoteListIds::kColDate) {
  for (int column : {CreditNoteListIds::kColNumber, CreditNoteListIds::kColInvoice, CreditNoteListIds::kColAmount, CreditNoteListIds::kColUnapplied}) m_sorter.AddAmountColumn(column);
  m_sorter.AddDateColumn(CreditNoteListIds::kColDate);
}

LCreditNoteListWindow::~LCreditNoteListWindow() = default;

void LCreditNoteListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "CreditNoteList", 148, 30, 148, 15);
}

void LCreditNoteListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Credit Notes");
  m_toolBar.SetIdentifier(IsSelecting() ? "CreditNoteListWithSelect" : "CreditNoteListWithoutSelect", "");
  if (IsPickOnly()) {
    SetShortcutTable(kPickKeys, kPickKeyCount);
    CreateToolBar(kPickTools, 1, kPickKeys, kPickKeyCount);
    SetWindowMenu(kPickMenu, kPickMenuRows, kPickKeys, kPickKeyCount);
  } else {
    SetShortcutTable(kCreditNoteListKeys, kCreditNoteListKeyCount);
    // Outside select mode the Select button is left out.
    const int skip = m_mode.select ? 0 : 1;
    CreateToolBar(kCreditNoteListTools + skip, static_cast<int>(sizeof kCreditNoteListTools / sizeof kCreditNoteListTools[0]) - skip, kCreditNoteListKeys, kCreditNoteListKeyCount);
    SetWindowMenu(kCreditNoteListWindowMenu, kCreditNoteListWindowMenuRows, kCreditNoteListKeys, kCreditNoteListKeyCount);
  }
  LStoredListFilter stored;
  LReadStoredListFilter(m_business, kCreditNoteListFilterPrefix, stored);
  const std::string wanted = !m_mode.fixedCustomer.empty() ? m_mode.fixedCustomer : stored.customer.c_str();
  LCreateListFilterBar(this, m_business,
                       {CreditNoteListIds::kPeriodLabel, CreditNoteListIds::kPeriod, CreditNoteListIds::kStartLabel, CreditNoteListIds::kStart, CreditNoteListIds::kEndLabel, CreditNoteListIds::kEnd,
                        CreditNoteListIds::kCustomerLabel, CreditNoteListIds::kCustomer, CreditNoteListIds::kCmdPeriod, CreditNoteListIds::kCmdStartDate, CreditNoteListIds::kCmdEndDate,
                        CreditNoteListIds::kCmdCustomer},
                       stored.period, wanted.c_str());
  const LPixelRect none;
  LCreateStaticText(this, CreditNoteListIds::kTypeLabel, "Display Credit Notes:", none);
  LCreatePullDown(this, CreditNoteListIds::kType, none);
  LPullDownAddItems(this, CreditNoteListIds::kType, kCreditNoteListTypes);

  LCreateListView(this, CreditNoteListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, CreditNoteListIds::kList, kCreditNoteListColumns, kCreditNoteListColumnSettings);
  LListViewSorterAttach(&m_sorter, this, CreditNoteListIds::kList);
  LListViewSetSelectionCommand(this, CreditNoteListIds::kList, CreditNoteListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, CreditNoteListIds::kList, CreditNoteListIds::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, CreditNoteListIds::kList)) manager->SetRightClickCommand(CreditNoteListIds::kCmdMenu);
  if (IsSelecting()) LSetButtonText(this, kLCmdOK, "Select");

  int type = m_mode.initialType;
  if (!m_mode.typeFixed) {
    LDataRecord options;
    LShortString kept;
    if (LReadMiscRecord(m_business, kMiscOptions, options)) options.GetString("CreditNoteListFilterType", "", kept);
    for (int i = 0; kCreditNoteListTypes[i]; ++i)
      if (kept == kCreditNoteListTypes[i]) type = i;
  }
  LPullDownSelect(this, CreditNoteListIds::kType, std::clamp(type, 0, 2));
  LPullDownSetChangeCommand(this, CreditNoteListIds::kType, CreditNoteListIds::kCmdType);
  LShowListFilterPeriod(this, m_business, kCreditNoteListFilterPrefix, CreditNoteListIds::kPeriod, CreditNoteListIds::kStart, CreditNoteListIds::kEnd);
  Refill();
}

void LCreditNoteListWindow::OnDestroy() {
  LListViewSaveAndDetach(this, CreditNoteListIds::kList, kCreditNoteListColumnSettings);
  LToolbarWindow::OnDestroy();
}

void LCreditNoteListWindow::OnHelp() { LOpenHelpTopic("creditnoteslist"); }

void LCreditNoteListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  // The customer and kind filters take a second row when the window is too narrow for one.
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  LLayOutListFilterRow(this, x, y, w, h,
                       {{CreditNoteListIds::kPeriodLabel, CreditNoteListIds::kPeriod}, {CreditNoteListIds::kStartLabel, CreditNoteListIds::kStart}, {CreditNoteListIds::kEndLabel, CreditNoteListIds::kEnd},
                        {CreditNoteListIds::kCustomerLabel, CreditNoteListIds::kCustomer, true}, {CreditNoteListIds::kTypeLabel, CreditNoteListIds::kType}},
                       CreditNoteListIds::kList, kCreditNoteListColumns);
}

int LCreditNoteListWindow::TypeShown() {
  if (m_mode.typeFixed) return m_mode.initialType;
  return std::clamp(LPullDownGetSelection(this, CreditNoteListIds::kType), 0, 2);
}

void LCreditNoteListWindow::Refill() {
  const int kept = LListViewGetSelectedRow(this, CreditNoteListIds::kList);
  LListViewDeleteAllRows(this, CreditNoteListIds::kList);
  m_rows = 0;
  m_total = 0;
  const int type = TypeShown();
  LListViewBeginUpdates(this, CreditNoteListIds::kList);
  if (type != 1 && m_business.m_creditNotes) FillFromTable(m_business.m_creditNotes->Folder());
  if (type != 0 && m_business.m_draftCreditNotes) FillFromTable(m_business.m_draftCreditNotes->Folder());
  LListViewEndUpdates(this, CreditNoteListIds::kList);
  if (kept >= 0 && kept < LListViewGetRowCount(this, CreditNoteListIds::kList)) {
    LListViewSelectRow(this, CreditNoteListIds::kList, kept);
    LListViewScrollToRow(this, CreditNoteListIds::kList, kept);
  }
  LFocusControl(this, CreditNoteListIds::kList);
  ShowStatus();
  UpdateCommandStates();
}

void LCreditNoteListWindow::FillFromTable(const char* folder) {
  const bool dated = LPullDownGetSelection(this, CreditNoteListIds::kPeriod) > 0;
  const LTime first = dated ? LListFilterPickerDay(this, CreditNoteListIds::kStart) : 0, last = dated ? LListFilterPickerDay(this, CreditNoteListIds::kEnd) : 0;
  char customer[260] = {};
  if (!m_mode.fixedCustomer.empty())
    snprintf(customer, sizeof customer, "%s", m_mode.fixedCustomer.c_str());
  else if (LPullDownGetSelection(this, CreditNoteListIds::kCustomer) > 0)
    LPullDownGetSelectedText(this, CreditNoteListIds::kCustomer, customer);
  LShortString amount, left;
  const auto show = [&](const std::string& key, LCreditNoteRecord& note) {
    // A form's working draft is no draft a user sees.
    if (LIsWorkingDraft(note)) return;
    LDocumentListRow shown;
    LReadDocumentListRow(note, shown);
    if (customer[0] && strcmp(shown.customer.c_str(), customer) != 0) return;
    if (dated) {
      const LTime day = LListFilterDayOf(shown.date.c_str());
      if (day < first || day > last) return;
    }
    const int64_t unapplied = CreditNoteUnapplied(m_business, note);
    if (m_mode.onlyWithCredit && unapplied <= 0) return;
    LLongString invoices;
    note.GetInvoiceNumbers(invoices);
    m_business.FormatMoney(shown.total, amount, " ");
    m_business.FormatMoney(unapplied, left, " ");
    (void)LListViewAddRow(this, CreditNoteListIds::kList, shown.date.c_str(), key.c_str(), invoices.c_str(), shown.customer.c_str(),
                          shown.salesPerson.c_str(), amount.c_str(), left.c_str(), nullptr);
    ++m_rows;
    m_total += shown.total;
  };
  if (customer[0]) {
    // One customer's notes, found by the look-up table, are read alone.
    std::vector<std::string> keys;
    ListCustomerDocumentKeys(folder, customer, keys);
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      if (!m_mode.excluded.empty() && key == m_mode.excluded) continue;
      LCreditNoteRecord note;
      if (note.Load(folder, key.c_str())) show(key, note);
    }
    return;
  }
  // Every note from the figures the table's look-up table keeps (the records without one), in
  // the keys' byte order.
  const auto figures = LReadListFigures(folder, nullptr, nullptr);
  std::vector<const LDocumentFigures*> order;
  order.reserve(figures->size());
  for (const LDocumentFigures& entry : *figures) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const LDocumentFigures* a, const LDocumentFigures* b) { return a->key < b->key; });
  LCreditNoteRecord note;
  for (const LDocumentFigures* entry : order) {
    if (!m_mode.excluded.empty() && entry->key == m_mode.excluded) continue;
    note.Reset();
    if (!LParseRecordText(entry->text, &note)) continue;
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

void LCreditNoteListWindow::ShowStatus() {
  LShortString sum;
  char text[300];
  const int selected = LListViewGetSelectedCount(this, CreditNoteListIds::kList);
  if (selected > 1) {
    int64_t total = 0;
    char cell[260];
    for (int row = 0; row < LListViewGetRowCount(this, CreditNoteListIds::kList); ++row)
      if (LListViewIsRowSelected(this, CreditNoteListIds::kList, row))
        total += m_business.ParseMoney(LListViewGetItemText(this, CreditNoteListIds::kList, row, CreditNoteListIds::kColAmount, cell));
    m_business.FormatMoney(total, sum, "");
    snprintf(text, sizeof text, "Selected %d Credit Notes. Total %s", selected, sum.c_str());
  } else {
    m_business.FormatMoney(m_total, sum, "");
    snprintf(text, sizeof text, "%d Credit Notes. Total %s", m_rows, sum.c_str());
  }
  m_status = text;
  m_statusBar.SetText(text, 0);
}

void LCreditNoteListWindow::StoreFilter(int command) {
  const bool typeKept = command == CreditNoteListIds::kCmdType && !m_mode.typeFixed;
  const char* type = kCreditNoteListTypes[TypeShown()];
  LStoreListFilter(this, m_business, kCreditNoteListFilterPrefix, CreditNoteListIds::kPeriod, CreditNoteListIds::kStart, CreditNoteListIds::kEnd, CreditNoteListIds::kCustomer,
                   [&](LDataRecord& options) {
                     if (typeKept) options.SetString("CreditNoteListFilterType", type);
                   });
}

void LCreditNoteListWindow::OnPeriodChanged() {
  LShowListFilterPeriod(this, m_business, kCreditNoteListFilterPrefix, CreditNoteListIds::kPeriod, CreditNoteListIds::kStart, CreditNoteListIds::kEnd);
  StoreFilter(CreditNoteListIds::kCmdPeriod);
  Refill();
}

void LCreditNoteListWindow::OnDateChanged(bool start) {
  LFollowListFilterDate(this, CreditNoteListIds::kPeriod, CreditNoteListIds::kStart, CreditNoteListIds::kEnd, start);
  StoreFilter(CreditNoteListIds::kCmdStartDate);
  Refill();
}

std::vector<std::string> LCreditNoteListWindow::SelectedNumbers() {
  return LListViewSelectedColumnTexts(this, CreditNoteListIds::kList, CreditNoteListIds::kColNumber);
}

bool LCreditNoteListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CreditNoteListIds::kList);
  const int rows = LListViewGetRowCount(this, CreditNoteListIds::kList);
  auto cell = [&](int column) {
    char text[260] = {};
    const int row = LListViewGetSelectedRow(this, CreditNoteListIds::kList);
    if (row >= 0) LListViewGetItemText(this, CreditNoteListIds::kList, row, column, text);
    return m_business.ParseMoney(text);
  };
  switch (command) {
    case CreditNoteListIds::kCmdSelect: return IsSelecting() && selected == 1;
    case CreditNoteListIds::kCmdFind: return rows > 0;
    case CreditNoteListIds::kCmdFindNext: return rows > 0 && m_search.text[0] != 0;
    default: break;
  }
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
    case CreditNoteListIds::kCmdApply: return !m_mode.select && selected == 1 && cell(CreditNoteListIds::kColUnapplied) > 0;
    case CreditNoteListIds::kCmdUndo: return selected == 1 && cell(CreditNoteListIds::kColUnapplied) < cell(CreditNoteListIds::kColAmount);
    default: return true;
  }
}

void LCreditNoteListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, CreditNoteListIds::kList)) return;
  for (const LToolBarItemRow& row : kCreditNoteListTools)
    if (row.commandId) m_toolBar.EnableCommand(row.commandId, IsCommandEnabled(row.commandId));
  for (const LMenuTableRow& row : IsPickOnly() ? std::vector<LMenuTableRow>(std::begin(kPickMenu), std::end(kPickMenu))
                                               : std::vector<LMenuTableRow>(std::begin(kCreditNoteListWindowMenu), std::end(kCreditNoteListWindowMenu)))
    if (row.command > 0) EnableWindowMenuItem(row.command, IsCommandEnabled(row.command));
  const bool dated = LPullDownGetSelection(this, CreditNoteListIds::kPeriod) > 0;
  LEnableControl(this, CreditNoteListIds::kStart, dated);
  LEnableControl(this, CreditNoteListIds::kEnd, dated);
  LEnableControl(this, CreditNoteListIds::kType, !m_mode.typeFixed);
  LEnableControl(this, CreditNoteListIds::kCustomer, m_mode.fixedCustomer.empty());
}

void LCreditNoteListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) {
    menu.AddItemWithShortcut(command, title, FindMenuShortcut(command, kCreditNoteListKeys, kCreditNoteListKeyCount).value);
    menu.EnableItem(command, IsCommandEnabled(command));
  };
  const bool any = LListViewGetSelectedCount(this, CreditNoteListIds::kList) > 0;
  if (IsSelecting()) {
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
  if (!IsSelecting() && any) {
    menu.AddSeparator();
    add(CreditNoteListIds::kCmdPrint, "Print Credit Note");
    add(CreditNoteListIds::kCmdPreview, "Print Preview");
    add(CreditNoteListIds::kCmdEmail, "Email Credit Note");
    add(CreditNoteListIds::kCmdFax, "Fax Credit Note");
    add(CreditNoteListIds::kCmdSavePdf, "Save as PDF");
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

bool LCreditNoteListWindow::TakeSelection() {
  if (!IsSelecting() || LListViewGetSelectedCount(this, CreditNoteListIds::kList) != 1) return false;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return false;
  m_result = numbers.front();
  return true;
}

bool LCreditNoteListWindow::OnOK() {
  if (!IsSelecting()) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, CreditNoteListIds::kList, "Please select a credit note", 2, nullptr);
  return false;
}

void LCreditNoteListWindow::NewCreditNote() {
  LCreditNoteWindowOpening opening;
  opening.suppressApplyQuestion = m_mode.select;
  LShortString number;
  const bool saved = ShowCreditNoteWindow(this, m_business, opening, &number);
  Refill();
  if (!saved || number.IsEmpty()) return;
  char cell[260];
  for (int row = 0; row < LListViewGetRowCount(this, CreditNoteListIds::kList); ++row)
    if (strcmp(LListViewGetItemText(this, CreditNoteListIds::kList, row, CreditNoteListIds::kColNumber, cell), number.c_str()) == 0) {
      LListViewSelectRow(this, CreditNoteListIds::kList, row);
      LListViewScrollToRow(this, CreditNoteListIds::kList, row);
      break;
    }
  ShowStatus();
}

void LCreditNoteListWindow::EditCreditNote() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LCreditNoteWindowOpening opening;
  opening.number = numbers.front().c_str();
  if (ShowCreditNoteWindow(this, m_business, opening)) Refill();
}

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
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  Refill();
}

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
  if (CreditNoteUnapplied(m_business, note) <= 0) {
    LShowInfoMessage(this,
                     "This credit note has already been fully applied. Please select a different credit note or "
                     "unapply this credit note to continue.",
                     "Cannot Apply Credit Note");
    return;
  }
  note.Reset();
  (void)OpenApplyCreditNoteWindow(this, m_business, number, "");
  Refill();
}

void LCreditNoteListWindow::UndoCredit() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1 || !IsCommandEnabled(CreditNoteListIds::kCmdUndo)) return;
  const char* number = numbers.front().c_str();
  if (!m_business.m_creditNotes || !LRecordExists(m_business.m_creditNotes->Folder(), number)) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to undo the credit applied from the selected credit note?",
                             "Undo Credit Note", "Undo Credit", "Cancel"))
    return;
  const LOperationOutcome outcome = UndoCreditNoteApplications(m_business, number);
  if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
  Refill();
}

void LCreditNoteListWindow::Find(bool next) {
  static const LListSearchTexts kTexts = {"Find Credit Note", "No Credit Note Found",
                                          "No more credit notes matching '%s' could be found."};
  LFindInList(this, CreditNoteListIds::kList, kCreditNoteListFindColumns, next, m_search, kTexts);
}

void LCreditNoteListWindow::SavePdfs() {
  static const LListPdfKind kKind = {
      LDocumentOutputKind::kCreditNote, "%s Credit Note", "CreditNote", " Credit Note",
      "One of the selected credit notes already exists in that folder. Do you wish to overwrite it?",
      "Overwrite Credit Note"};
  LSaveListedPdfs(this, m_business, kKind, SelectedNumbers());
}

void LCreditNoteListWindow::OnCommand(int command, int extraDetail) {
  const std::vector<std::string> numbers = SelectedNumbers();
  LDocumentJob job;
  job.business = &m_business;
  LShortString error;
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
    case CreditNoteListIds::kCmdDoubleClick:
    case CreditNoteListIds::kCmdSelect:
      if (!IsSelecting()) {
        if (command == CreditNoteListIds::kCmdDoubleClick) EditCreditNote();
      } else if (TakeSelection()) {
        SendCommandNow(kLCmdCancel, 0);
        return;
      }
      break;
    case CreditNoteListIds::kCmdFind: Find(false); break;
    case CreditNoteListIds::kCmdFindNext: Find(true); break;
    case CreditNoteListIds::kCmdApply:
      if (enabled) Apply();
      break;
    case CreditNoteListIds::kCmdUndo: UndoCredit(); break;
    case CreditNoteListIds::kCmdPrint:
      if (!enabled) break;
      for (const std::string& number : numbers) {
        job.number = number.c_str();
        if (!PrintDocument(LDocumentOutputKind::kCreditNote, m_business, this, job)) break;
      }
      break;
    case CreditNoteListIds::kCmdEmail:
      if (enabled) {
        LEmailRecipient to;
        to.alwaysAsk = true;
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
        (void)ShowCreditNotePrintPreview(this, job, false, "Credit Note", false, false);
      }
      break;
    case CreditNoteListIds::kCmdMenu: PopUpMenu(); break;
    case CreditNoteListIds::kCmdSelection: ShowStatus(); break;
    case CreditNoteListIds::kCmdRefill: Refill(); break;
    case CreditNoteListIds::kCmdCustomer:
    case CreditNoteListIds::kCmdType:
      StoreFilter(command);
      Refill();
      break;
    case CreditNoteListIds::kCmdPeriod: OnPeriodChanged(); break;
    case CreditNoteListIds::kCmdStartDate: OnDateChanged(true); break;
    case CreditNoteListIds::kCmdEndDate: OnDateChanged(false); break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void ShowCreditNoteList(LWindow* owner, LProfile& profile) {
  LCreditNoteListWindow window(profile, LCreditNoteListMode{});
  window.Run(owner);
}

std::string SelectCreditNoteFromList(LWindow* owner, LProfile& profile, const LCreditNoteListMode& mode) {
  LCreditNoteListMode picking = mode;
  picking.select = picking.select || !picking.pickOnly;
  LCreditNoteListWindow window(profile, picking);
  window.Run(owner);
  return window.SelectedNumber();
}
