// The document list window: the filter row made from the kind row, the kept filters, the fill and
// its footer, find, select mode and the commands every list shares.
#include "ui/window/document_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "foundation/store/record_file.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

// Runs a list of business documents from a kind row, while the subclass supplies the rows and its
// own commands. OnCreate makes the filter controls first and the list after them, then fills once.
// Later a filter change arrives in OnCommand, which stores the filters (the keyword is not stored)
// and calls Refill. RefillSelecting then empties the list, lets FillRows count into m_rows and
// m_total, sorts, restores the selection and updates the footer. In select mode TakeSelection
// leaves the chosen number in m_result, which outlasts the modal run. The order of the names here
// fixes the type values 0, 1 and 2.
const char* const kLDocumentListTypes[] = {"Recorded", "Draft", "All", nullptr};

LDocumentListWindow::LDocumentListWindow(LProfile& profile, const LDocumentListKind& kind, bool select, int type,
                                         bool typeFixed)
    : m_business(profile), m_kind(kind), m_select(select), m_type(type), m_typeFixed(typeFixed) {}

LDocumentListWindow::~LDocumentListWindow() = default;

// The result of DoModal is not needed: a choice made in select mode is read from m_result through
// SelectedNumber.
void LDocumentListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, m_kind.placement, m_kind.width, 30, m_kind.minWidth, 15);
}

// The controls get empty rectangles because OnResize places them. Each pull-down gets its change
// command only after its opening item is selected, so that selection cannot post a command and
// start a fill while the list does not exist yet.
void LDocumentListWindow::CreateFilters() {
  const LDocumentListControls& ids = m_kind.ids;
  const LDocumentListCommands& commands = m_kind.commands;
  const LPixelRect none;
  LStoredListFilter stored;
  // Without a prefix nothing is read and stored keeps its default values.
  if (m_kind.filterPrefix) LReadStoredListFilter(m_business, m_kind.filterPrefix, stored);
  if (ids.period) {
    LCreateStaticText(this, ids.periodLabel, "Period:", none);
    LCreatePullDown(this, ids.period, none);
    LPullDownAddItems(this, ids.period, kLListFilterPeriods);
    LCreateStaticText(this, ids.startLabel, "Start:", none);
    LCreateDatePicker(this, ids.start, 0, 0, 10, 0);
    LCreateStaticText(this, ids.endLabel, "End:", none);
    LCreateDatePicker(this, ids.end, 0, 0, 10, 0);
  }
  if (m_kind.partyLabel) {
    LCreateStaticText(this, ids.partyLabel, m_kind.partyLabel, none);
    LCreatePullDown(this, ids.party, none);
    // Handed to the pull-down at once: one by one, each addition hands it every name again.
    LPullDownAddItems(this, ids.party, "All", PartyNames());
    const std::string wanted = OpeningParty();
    // Item 0 is "All", so a name counts only when it is found after it. An empty name, or a kept
    // one that is no longer listed, opens on "All".
    const int found = wanted.empty() ? -1 : LPullDownFindItem(this, ids.party, wanted.c_str());
    LPullDownSelect(this, ids.party, found > 0 ? found : 0);
    LPullDownSetChangeCommand(this, ids.party, commands.party);
  }
  if (m_kind.keywordLabel) {
    LCreateStaticText(this, ids.keywordLabel, m_kind.keywordLabel, none);
    LCreateTextInput(this, ids.keyword, "", none);
    LSetTextChangeCommand(this, ids.keyword, commands.keyword);
  }
  if (m_kind.typeLabel) {
    LCreateStaticText(this, ids.typeLabel, m_kind.typeLabel, none);
    LCreatePullDown(this, ids.type, none);
    LPullDownAddItems(this, ids.type, kLDocumentListTypes);
    // The constructor's type is the fallback. Unless it is fixed, a kept name replaces it: "Draft"
    // gives 1, and a text equal to none of the three names leaves m_type in force.
    int type = m_type;
    if (!m_typeFixed) {
      LDataRecord options;
      LShortString kept;
      const std::string field = std::string(m_kind.filterPrefix) + "FilterType";
      if (LReadMiscRecord(m_business, kMiscOptions, options)) options.GetString(field.c_str(), "", kept);
      for (int i = 0; kLDocumentListTypes[i]; ++i)
        if (kept == kLDocumentListTypes[i]) type = i;
    }
    // Only a type from the constructor can be out of range here; 3 would select item 2 and -1 item
    // 0.
    LPullDownSelect(this, ids.type, std::clamp(type, 0, 2));
    LPullDownSetChangeCommand(this, ids.type, commands.type);
  }
  if (!ids.period) return;
  // A kept period is taken only from 0 to 7. Any other value opens on item 0, which Dated treats
  // as no period at all.
  LPullDownSelect(this, ids.period, stored.period >= 0 && stored.period <= 7 ? stored.period : 0);
  LPullDownSetChangeCommand(this, ids.period, commands.period);
  LDatePickerSetChangeCommand(this, ids.start, commands.startDate);
  LDatePickerSetChangeCommand(this, ids.end, commands.endDate);
}

// The order matters. The filters must exist before the fill, because a fill reads them, and the
// list before its columns, sorter and commands are attached. A subclass can step in at three
// points: CreateMoreControls before the list is made, ListCreated before the first fill and Opened
// after it.
void LDocumentListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle(Title().c_str());
  CreateTools();
  CreateFilters();
  CreateMoreControls();
  const int list = m_kind.ids.list;
  LCreateListView(this, list, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, list, Columns(), m_kind.columnSettings);
  LListViewSorterAttach(&ListSorter(), this, list);
  LListViewSetSelectionCommand(this, list, m_kind.commands.selection);
  LListViewSetDoubleClickCommand(this, list, m_kind.commands.doubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, list)) manager->SetRightClickCommand(m_kind.commands.menu);
  if (Selecting()) LSetButtonText(this, kLCmdOK, "Select");
  ListCreated();
  // The pickers must show the kept period before the fill, since FirstDay and LastDay read the
  // days from them.
  if (m_kind.ids.period)
    LShowListFilterPeriod(this, m_business, m_kind.filterPrefix, m_kind.ids.period, m_kind.ids.start, m_kind.ids.end);
  // False leaves the kept type alone, because opening the window is no choice of a type.
  if (m_kind.storesFilterAtOpening) StoreFilter(false);
  Refill();
  Opened();
}

// The refresh stops first, since its callback would refill a list that is being taken down. The
// column settings are saved while the list still exists, before the base class tears the window
// down.
void LDocumentListWindow::OnDestroy() {
  m_refresh.Stop();
  LListViewSaveAndDetach(this, m_kind.ids.list, m_kind.columnSettings);
  LToolbarWindow::OnDestroy();
}

void LDocumentListWindow::OnHelp() {
  // A kind without a help topic for select mode shows its ordinary one there too.
  LOpenHelpTopic(Selecting() && m_kind.selectHelpTopic ? m_kind.selectHelpTopic : m_kind.helpTopic);
}

std::vector<LListFilterItem> LDocumentListWindow::FilterItems() const {
  const LDocumentListControls& ids = m_kind.ids;
  std::vector<LListFilterItem> items;
  if (ids.period) items = {{ids.periodLabel, ids.period}, {ids.startLabel, ids.start}, {ids.endLabel, ids.end}};
  // The filters after the dates go to a second row when the window is too narrow for one.
  bool wraps = ids.period != 0;
  // std::exchange returns the old value and leaves false behind, so only the first filter after
  // the dates carries the wrap mark. With a period, a party and a type, the party item gets true
  // and the type item false; without a period no item gets it.
  if (m_kind.partyLabel) items.push_back({ids.partyLabel, ids.party, std::exchange(wraps, false)});
  if (m_kind.keywordLabel) items.push_back({ids.keywordLabel, ids.keyword, std::exchange(wraps, false)});
  if (m_kind.typeLabel) items.push_back({ids.typeLabel, ids.type, std::exchange(wraps, false)});
  return items;
}

// The client rectangle is read after the base class has handled the new size, and the filter row
// and the list are placed in that rectangle, not in the raw width and height.
void LDocumentListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  LLayOutListFilterRow(this, x, y, w, h, FilterItems(), m_kind.ids.list, Columns());
}

// The names are copied into strings of their own, because the list they come from ends with this
// call.
std::vector<std::string> LDocumentListWindow::PartyNames() {
  LStringListTemplate<char> names;
  ListCustomerNames(m_business, names, false);
  std::vector<std::string> texts;
  texts.reserve(names.Count());
  for (uint64_t i = 0; i < names.Count(); ++i) texts.emplace_back(names[i]);
  return texts;
}

std::string LDocumentListWindow::OpeningParty() {
  LStoredListFilter stored;
  LReadStoredListFilter(m_business, m_kind.filterPrefix, stored);
  // Any party field other than "Supplier" opens with the kept customer.
  return strcmp(m_kind.party, "Supplier") == 0 ? stored.supplier.c_str() : stored.customer.c_str();
}

// Reads the pull-down at each call, so the answer follows the user; no selection (a negative
// index) counts as 0. A fixed type, or a kind without the pull-down, answers with m_type
// unclamped, so that must be 0 to 2 to serve as an index into kLDocumentListTypes.
int LDocumentListWindow::TypeShown() {
  if (m_typeFixed || !m_kind.typeLabel) return m_type;
  return std::clamp(LPullDownGetSelection(this, m_kind.ids.type), 0, 2);
}

bool LDocumentListWindow::Dated() { return m_kind.ids.period && LPullDownGetSelection(this, m_kind.ids.period) > 0; }

int64_t LDocumentListWindow::FirstDay() { return Dated() ? LListFilterPickerDay(this, m_kind.ids.start) : 0; }

int64_t LDocumentListWindow::LastDay() { return Dated() ? LListFilterPickerDay(this, m_kind.ids.end) : 0; }

// Item 0 is "All" and a negative index is no selection. Both give the empty name, which
// TakesFigures reads as no party filter.
std::string LDocumentListWindow::SelectedParty() {
  if (!m_kind.partyLabel || LPullDownGetSelection(this, m_kind.ids.party) <= 0) return {};
  std::string name = LPullDownSelectedText(this, m_kind.ids.party);
  return name;
}

std::string LDocumentListWindow::Keyword() {
  if (!m_kind.keywordLabel) return {};
  std::string typed = LControlText(this, m_kind.ids.keyword);
  LShortString keyword;
  LTrimmedCopy(typed.c_str(), keyword);
  return keyword.c_str();
}

// Null bounds ask for the whole table. With a period whole months are read, so a period from the
// 10th to the 20th can still bring a row of the 5th; TakesFigures has to drop it.
std::shared_ptr<const LFigureList> LDocumentListWindow::ReadFigures(const char* folder) {
  if (!Dated()) return LReadListFigures(folder, nullptr, nullptr);
  LShortString start, end;
  LFormatDate(FirstDay(), start);
  LFormatDate(LastDay(), end);
  return LReadListFigures(folder, start.c_str(), end.c_str());
}

LDocumentListWindow::Filters LDocumentListWindow::CurrentFilters() {
  Filters filters;
  filters.dated = Dated();
  filters.first = FirstDay();
  filters.last = LastDay();
  filters.party = SelectedParty();
  return filters;
}

// Each test reads its field into the same value buffer and overwrites the last one, so the buffer
// holds nothing a caller can rely on afterwards.
bool LDocumentListWindow::TakesFigures(const Filters& filters, const LDocumentFigures& entry, bool drafts,
                                       LLongString& value) const {
  // A form's working draft is no draft a user sees.
  if (drafts && LRecordTextField(entry.text, kLWorkingDraftField, value) && !value.IsEmpty()) return false;
  if (filters.dated) {
    (void)LRecordTextField(entry.text, "Date", value);
    // Both ends belong to the period: when first and last are the same day, that day's documents
    // pass. A day of 0 is refused by itself, so a row that yields no day is never listed while a
    // period is set.
    const int64_t day = LListFilterDayOf(value.c_str());
    if (day == 0 || day < filters.first || day > filters.last) return false;
  }
  if (!filters.party.empty()) {
    (void)LRecordTextField(entry.text, m_kind.party, value);
    if (filters.party != value.c_str()) return false;
  }
  return true;
}

// The tests go from cheap to dear: first the figures already in memory, then the stored record,
// which has to be read. An empty keyword matches on the customer test at once, because an empty
// string is found in any text, but a row whose figures cannot be parsed is refused before that.
bool LDocumentListWindow::TakesKeyword(const std::string& keyword, const char* folder, const LDocumentFigures& entry,
                                       const char* const* fields, LDocumentRecord& stored) const {
  LDataRecord figures;
  if (!LParseRecordText(entry.text, &figures)) return false;
  LShortString text;
  figures.GetString("Customer", "", text);
  if (strcasestr(text.c_str(), keyword.c_str()) || strstr(entry.key.c_str(), keyword.c_str())) return true;
  for (const char* const* field = fields; *field; ++field) {
    figures.GetString(*field, "", text);
    if (strstr(text.c_str(), keyword.c_str())) return true;
  }
  // When the record cannot be read, the row counts as not matching.
  if (!LReadKeptRecord(folder, entry.key.c_str(), &stored)) return false;
  LLongString description;
  for (int line = 0; line < stored.GetStoredItemCount(); ++line) {
    stored.GetItemCode(line, text);
    if (strstr(text.c_str(), keyword.c_str())) return true;
    stored.GetItemDescription(line, description);
    if (strstr(description.c_str(), keyword.c_str())) return true;
  }
  return false;
}

void LDocumentListWindow::SortRows() { LListViewSorterResort(this, m_kind.ids.list); }

void LDocumentListWindow::Refill() { RefillSelecting(nullptr); }

// Null asks for the earlier selection back, by number or by row index as the kind says. A number
// given by the caller takes its place; when it is empty or not listed, no row is selected here and
// the old index is not used instead.
void LDocumentListWindow::RefillSelecting(const char* number) {
  const int list = m_kind.ids.list;
  // The row index and the selected number must be read before the rows are deleted.
  const int kept = LListViewGetSelectedRow(this, list);
  std::string key = number ? number : "";
  if (!number && m_kind.keepsSelectedKey) {
    const std::vector<std::string> keys = SelectedNumbers();
    if (!keys.empty()) key = keys.front();
  }
  m_refresh.Filled();
  LListViewDeleteAllRows(this, list);
  // FillRows adds to these two, so without the reset each refill would count the earlier rows
  // again.
  m_rows = 0;
  m_total = 0;
  LListViewBeginUpdates(this, list);
  FillRows();
  LListViewEndUpdates(this, list);
  // Sorting comes before selecting, because the kept index and the scroll position refer to the
  // rows in their final order.
  SortRows();
  // A number is looked up again, wherever its row now stands. An index is used only while it
  // exists: if row 4 was selected and four rows are left (0 to 3), nothing is selected.
  if (!key.empty()) {
    (void)SelectNumber(key.c_str());
  } else if (!number && !m_kind.keepsSelectedKey && kept >= 0 && kept < LListViewGetRowCount(this, list)) {
    LListViewSelectRow(this, list, kept);
    LListViewScrollToRow(this, list, kept);
  }
  if (m_kind.focusAfterFill) LFocusControl(this, list);
  // Comes after the selection is restored, because FooterText words its text by the number of
  // selected rows.
  ShowFooter();
  UpdateCommandStates();
}

// One selected row still shows the whole list's count and total; the selection is summed from two
// rows on. That sum is parsed back from the amount column's cell texts, while the full total is
// the m_total that FillRows counted.
std::string LDocumentListWindow::FooterText() {
  LShortString sum;
  // The kind's footer formats must take an int and then a string, as in "%d Invoices. Total %s".
  // snprintf cuts a longer text at 299 characters.
  char text[300];
  const int list = m_kind.ids.list;
  const int selected = LListViewGetSelectedCount(this, list);
  if (selected > 1) {
    int64_t total = 0;
    for (int row : LListViewSelectedRows(this, list))
      total += m_business.ParseMoney(LListViewItemText(this, list, row, m_kind.amountColumn).c_str());
    m_business.FormatMoney(total, sum, "");
    snprintf(text, sizeof text, m_kind.selectedFooter, selected, sum.c_str());
  } else {
    m_business.FormatMoney(m_total, sum, "");
    snprintf(text, sizeof text, m_kind.footer, m_rows, sum.c_str());
  }
  return text;
}

void LDocumentListWindow::ShowFooter() {
  // This also keeps a kind without a footer format from passing null to snprintf.
  if (!m_kind.footer) return;
  m_footer = FooterText();
  m_statusBar.SetText(m_footer.c_str(), 0);
}

void LDocumentListWindow::StoreFilter(bool withType) {
  // The type is kept when the user chose one, never a caller's fixed one.
  const bool typeKept = withType && m_kind.typeLabel && !m_typeFixed;
  const std::string field = std::string(m_kind.filterPrefix) + "FilterType";
  const char* type = kLDocumentListTypes[TypeShown()];
  LStoreListFilter(this, m_business, m_kind.filterPrefix, m_kind.ids.period, m_kind.ids.start, m_kind.ids.end,
                   m_kind.partyLabel ? m_kind.ids.party : -1,
                   [&](LDataRecord& options) {
                     // The type is kept by name, "Draft" and not 1, because CreateFilters compares
                     // names when it reads the field back.
                     if (typeKept) options.SetString(field.c_str(), type);
                   },
                   m_kind.party);
}

// The pickers are brought to the new period first, since both the storing and the fill work from
// them.
void LDocumentListWindow::OnPeriodChanged() {
  LShowListFilterPeriod(this, m_business, m_kind.filterPrefix, m_kind.ids.period, m_kind.ids.start, m_kind.ids.end);
  StoreFilter(false);
  Refill();
}

// start tells which picker changed. The period and the pickers are settled before StoreFilter and
// Refill use them.
void LDocumentListWindow::OnDateChanged(bool start) {
  LFollowListFilterDate(this, m_kind.ids.period, m_kind.ids.start, m_kind.ids.end, start);
  StoreFilter(false);
  Refill();
}

std::vector<std::string> LDocumentListWindow::SelectedNumbers() {
  return LListViewSelectedColumnTexts(this, m_kind.ids.list, m_kind.numberColumn);
}

std::string LDocumentListWindow::SelectedCell(int column) {
  const int row = LListViewGetSelectedRow(this, m_kind.ids.list);
  std::string text;
  if (row >= 0) text = LListViewItemText(this, m_kind.ids.list, row, column);
  return text;
}

// When the number is not listed, the selection and the scroll position stay as they were.
bool LDocumentListWindow::SelectNumber(const char* number) {
  const int list = m_kind.ids.list;
  const int row = LListViewFindRow(this, list, m_kind.numberColumn, number, 0);
  if (row < 0) return false;
  LListViewSelectRow(this, list, row);
  LListViewScrollToRow(this, list, row);
  return true;
}

// Null folders are skipped, so a caller may pass a table its kind does not have. The callback
// holds this window's pointer, which is why OnDestroy stops the refresh before anything else.
void LDocumentListWindow::WatchTables(const std::vector<const char*>& folders) {
  std::vector<std::string> tables;
  for (const char* folder : folders)
    if (folder) tables.emplace_back(folder);
  m_refresh.Watch(this, m_kind.ids.list, m_kind.numberColumn, tables, [this] { Refill(); });
}

// Commands not named here count as enabled, and a kind overrides this for its own. Since 0 stands
// for a command the kind lacks, asking about 0 could match one of them; EnableTools and
// PopUpMenuRows skip such rows before asking.
bool LDocumentListWindow::IsCommandEnabled(int command) {
  const LDocumentListCommands& commands = m_kind.commands;
  const int rows = LListViewGetRowCount(this, m_kind.ids.list);
  if (command == commands.select) return Selecting() && LListViewGetSelectedCount(this, m_kind.ids.list) == 1;
  if (command == commands.find) return rows > 0;
  if (command == commands.findNext) return rows > 0 && m_search.text[0] != 0;
  return true;
}

void LDocumentListWindow::EnableTools(const LToolBarItemRow* rows, int count) {
  for (int i = 0; i < count; ++i)
    if (rows[i].commandId) m_toolBar.EnableCommand(rows[i].commandId, IsCommandEnabled(rows[i].commandId));
}

void LDocumentListWindow::UpdateCommandStates() {
  // The list is made after the shared filters, so once it is found those controls exist too.
  // Before that, or without a view, there is nothing to update.
  if (!m_view || !LFindListView(this, m_kind.ids.list)) return;
  if (m_kind.ids.period) {
    const bool dated = Dated();
    LEnableControl(this, m_kind.ids.start, dated);
    LEnableControl(this, m_kind.ids.end, dated);
  }
  if (m_kind.typeLabel) LEnableControl(this, m_kind.ids.type, !m_typeFixed);
}

void LDocumentListWindow::AddMenuItem(LMenu& menu, int command, const char* title, const LShortcutRow* keys,
                                      int keyCount) {
  menu.AddItemWithShortcut(command, title, FindMenuShortcut(command, keys, keyCount).value);
  menu.EnableItem(command, IsCommandEnabled(command));
}

void LDocumentListWindow::PopUpMenuRows(const std::vector<MenuRow>& rows) {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  bool any = false;
  for (const MenuRow& row : rows) {
    if (!row.command) {
      // The rows 0, A, 0, B give A, separator, B. Once an item is in, separators are added as they
      // come, including doubled ones or one at the end.
      if (any) menu.AddSeparator();
      continue;
    }
    any = true;
    menu.AddItem(row.command, row.title);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// m_result changes only on success, which takes exactly one selected row with a number that is not
// empty.
bool LDocumentListWindow::TakeSelection() {
  if (!Selecting() || LListViewGetSelectedCount(this, m_kind.ids.list) != 1) return false;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty() || numbers.front().empty()) return false;
  m_result = numbers.front();
  return true;
}

// Outside select mode OK has nothing to check. In select mode it is refused, with a tip at the
// list, until one document can be taken.
bool LDocumentListWindow::OnOK() {
  if (!Selecting()) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, m_kind.ids.list, m_kind.selectPrompt, 2, nullptr);
  return false;
}

void LDocumentListWindow::OnCommand(int command, int extraDetail) {
  const LDocumentListCommands& commands = m_kind.commands;
  // Command 0 must leave before the comparisons, because the commands a kind lacks are 0 as well
  // and would match it.
  if (command == 0) {
    LToolbarWindow::OnCommand(command, extraDetail);
    return;
  }
  if (command == commands.select || command == commands.doubleClick) {
    if (!Selecting()) {
      OnDoubleClick(command == commands.select);
    } else if (TakeSelection()) {
      // Closes through Cancel, which is no loss: m_result is already set, and that is what tells
      // the caller a document was chosen. The return keeps the code below from working on a window
      // that has just been closed.
      SendCommandNow(kLCmdCancel, 0);
      return;
    }
  } else if (command == commands.find || command == commands.findNext) {
    // The command can arrive whatever its button shows, so the rows and the search text are
    // checked again here.
    if (IsCommandEnabled(command))
      LFindInList(this, m_kind.ids.list, m_kind.findColumns, command == commands.findNext, m_search, m_kind.search);
  } else if (command == commands.menu) {
    PopUpMenu();
  } else if (command == commands.selection) {
    ShowFooter();
  } else if (command == commands.refill || command == commands.keyword) {
    Refill();
  } else if (command == commands.party || command == commands.type) {
    // Choosing a party leaves the kept type as it is; only a choice of type stores one.
    StoreFilter(command == commands.type);
    Refill();
  } else if (command == commands.period) {
    OnPeriodChanged();
  } else if (command == commands.startDate || command == commands.endDate) {
    OnDateChanged(command == commands.startDate);
  } else if (!RunCommand(command)) {
    LToolbarWindow::OnCommand(command, extraDetail);
    return;
  }
  UpdateCommandStates();
}
