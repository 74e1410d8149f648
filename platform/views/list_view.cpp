// The row model, the list view, then the manager: columns and widths, rows and cells, searches,
// selection iteration, sorting, check boxes and colours, cell kinds and handlers, row drags.
#include "platform/views/list_view.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "foundation/formats/date_form.h"
#include "foundation/os/fresh_memory.h"
#include "foundation/settings/settings_store.h"
#include "platform/backend/backend.h"
#include "platform/backend/list_peer.h"
#include "platform/views/combo_box.h"
#include "platform/views/drag_drop.h"
#include "platform/views/popup_button.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

namespace {
constexpr double kCheckboxColumnWidth = 20;

// The buffer must have room for 260 bytes, at most 259 of text and the terminator. The cut counts
// bytes, not characters; GetItemLongText gives a text in full.
void CopyCutListView(char* buffer, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), 259);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// An empty text has length 0 and so begins any cell.
bool BeginsWith(const char* cell, const char* text, bool ignoreCase) {
  size_t n = std::strlen(text);
  if (std::strlen(cell) < n) return false;
  return ignoreCase ? strncasecmp(cell, text, n) == 0 : std::strncmp(cell, text, n) == 0;
}
bool ListViewContains(const char* cell, const char* text, bool ignoreCase) {
  return ignoreCase ? strcasestr(cell, text) != nullptr : std::strstr(cell, text) != nullptr;
}
}  // namespace

// ---- Row model ----

static_assert(sizeof(LCocoaListViewRowModel) % alignof(uint64_t) == 0, "cells follow the row aligned");

// One allocation holds the row, then its cells, then the texts packed one after another with their
// terminators. A cell keeps the offset of its text, not a pointer: "ab", null, "c" give offsets 0
// and 3, and the middle cell is not marked as existing. Texts beyond the column count are dropped.
LCocoaListViewRowModel* LCocoaListViewRowModel::Create(int columnCount, const char* const* texts, int count) {
  columnCount = std::max(columnCount, 0);
  count = std::clamp(count, 0, columnCount);
  size_t textBytes = 0;
  for (int i = 0; i < count; ++i)
    if (texts[i]) textBytes += std::strlen(texts[i]) + 1;
  size_t cellBytes = sizeof(Cell) * static_cast<size_t>(columnCount);
  void* block = ::operator new(sizeof(LCocoaListViewRowModel) + cellBytes + textBytes);
  auto* row = new (block) LCocoaListViewRowModel(columnCount);
  Cell* cells = reinterpret_cast<Cell*>(reinterpret_cast<char*>(row) + sizeof(LCocoaListViewRowModel));
  for (int i = 0; i < columnCount; ++i) new (&cells[i]) Cell();
  row->m_cells = cells;
  char* packed = reinterpret_cast<char*>(cells) + cellBytes;
  row->m_texts = packed;
  uint32_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (!texts[i]) continue;
    size_t n = std::strlen(texts[i]) + 1;
    std::memcpy(packed + at, texts[i], n);
    cells[i].text = at;
    cells[i].exists = true;
    at += static_cast<uint32_t>(n);
  }
  return row;
}

namespace {
// Memory for many rows, in huge pages where the system grants them (LOsTakeLargeBlock), filled in
// at once: one call, not a fault for each page. Without MADV_POPULATE_WRITE, each page is filled
// as it is first written.
void* ListViewFilledMemory(size_t bytes) {
  void* memory = LOsTakeLargeBlock(bytes);
  if (!memory) LOsLargeBlockFailed();
#ifdef MADV_POPULATE_WRITE
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Only whole pages inside the block are filled: the start is rounded up and the end down. With
  // pages of 4096 bytes, a block from 4100 to 12300 has 8192 to 12288 filled. The result of
  // madvise is ignored, since a page not filled now is filled when first written.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
  if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
  return memory;
}

// The rows' memory PrepareBlock made ready, until the next rows made together take it.
struct ListViewPreparedRows {
  // Guards the pointer and the size, which must change together.
  std::mutex lock;
  void* memory = nullptr;
  size_t bytes = 0;
};
ListViewPreparedRows& ListViewPrepared() {
  // Allocated once and never deleted, so rows that go while the process is ending can still hand
  // their memory back.
  static ListViewPreparedRows* prepared = new ListViewPreparedRows;
  return *prepared;
}

// Puts memory of bytes (null: none) where the prepared memory was; answers what was there.
void* ListViewSwapPreparedRows(void* memory, size_t* bytes) {
  ListViewPreparedRows& prepared = ListViewPrepared();
  std::lock_guard<std::mutex> hold(prepared.lock);
  // Only the exchange happens under the lock. Whatever comes out belongs to the caller, who frees
  // it or uses it.
  std::swap(memory, prepared.memory);
  std::swap(*bytes, prepared.bytes);
  return memory;
}

// Whether prepared memory of has bytes serves rows of bytes: no less, and not twice as much.
bool ListViewPreparedServes(size_t has, size_t bytes) { return bytes > 0 && has >= bytes && has / 2 <= bytes; }

// Memory of at least *bytes for rows made together (*bytes gets its size): the prepared memory
// when it serves, else filled in now. The prepared memory is gone either way; 0 bytes only drops it.
void* ListViewTakePreparedRows(size_t* bytes) {
  size_t has = 0;
  void* memory = ListViewSwapPreparedRows(nullptr, &has);
  // For 100 bytes wanted, a prepared block of 100 to 201 bytes serves, because has / 2 is an
  // integer division. The caller learns the block's full size, which is needed when the memory is
  // given back.
  if (memory && ListViewPreparedServes(has, *bytes)) {
    *bytes = has;
    return memory;
  }
  if (memory) LOsFreeLargeBlock(memory, has);
  return *bytes > 0 ? ListViewFilledMemory(*bytes) : nullptr;
}

// The memory of rows made together whose last row went: kept as the prepared memory when there is
// none or less (a list filled again, or opened again, finds its pages in place).
void ListViewGiveRows(void* memory, size_t bytes) {
  {
    ListViewPreparedRows& prepared = ListViewPrepared();
    std::lock_guard<std::mutex> hold(prepared.lock);
    // After the exchange the local variables hold the smaller block, or null when none was kept,
    // and that one is freed once the lock is released. A block no larger than the kept one is
    // freed itself.
    if (prepared.bytes < bytes) {
      std::swap(memory, prepared.memory);
      std::swap(bytes, prepared.bytes);
    }
  }
  if (memory) LOsFreeLargeBlock(memory, bytes);
}
}  // namespace

// Gets memory ready ahead of CreateFromSource. A prepared block that already serves the count is
// kept, so repeating the call costs little.
void LCocoaListViewRowModel::PrepareBlock(uint64_t count) {
  size_t bytes = sizeof(LCocoaListViewRowModel) * count;
  {
    ListViewPreparedRows& prepared = ListViewPrepared();
    std::lock_guard<std::mutex> hold(prepared.lock);
    if (prepared.memory && ListViewPreparedServes(prepared.bytes, bytes)) return;
  }
  // The filling runs without the lock, so other threads are not held up by it. The exchange takes
  // out whatever is prepared by then, and the line below frees it. A count of 0 puts null in its
  // place, which just drops the prepared memory.
  void* memory = ListViewSwapPreparedRows(count > 0 ? ListViewFilledMemory(bytes) : nullptr, &bytes);
  if (memory) LOsFreeLargeBlock(memory, bytes);
}

// Rows of a source made together: their memory, one allocation whose fresh pages are filled in
// before the rows are made (one call, not a fault for each page), and how many rows are left.
struct LCocoaListViewRowModel::Block {
  // Rows of the block not yet deleted. The delete that takes this from 1 to 0 gives the memory
  // back.
  std::atomic<size_t> live{0};
  void* memory = nullptr;
  // The size of the memory as it was taken, which can be more than the rows need when a larger
  // prepared block served.
  size_t bytes = 0;
};

std::vector<LCocoaListViewRowModel*> LCocoaListViewRowModel::CreateFromSource(int columnCount, LListRowSource* source,
                                                                              uint64_t first, uint64_t count) {
  std::vector<LCocoaListViewRowModel*> rows;
  rows.reserve(count);
  // A few rows are made one by one.
  constexpr uint64_t kBlockRows = 512;
  if (count < kBlockRows) {
    // Asking for 0 bytes frees any memory still prepared, as rows made singly do not use it.
    size_t none = 0;
    (void)ListViewTakePreparedRows(&none);
    for (uint64_t row = first; row < first + count; ++row) rows.push_back(CreateFromSource(columnCount, source, row));
    return rows;
  }
  size_t bytes = sizeof(LCocoaListViewRowModel) * count;
  void* memory = ListViewTakePreparedRows(&bytes);
  auto* block = new Block;
  block->memory = memory;
  block->bytes = bytes;
  // Set to the full count before the first row exists, so the number cannot reach 0 while rows are
  // still being made.
  block->live = count;
  auto* at = static_cast<LCocoaListViewRowModel*>(memory);
  for (uint64_t i = 0; i < count; ++i) {
    // Built in place, side by side in the block. The row starts without cells or texts of its own;
    // both come from the source when first needed.
    auto* row = new (&at[i]) LCocoaListViewRowModel(std::max(columnCount, 0));
    row->m_source = source;
    row->m_sourceRow = first + i;
    row->m_block = block;
    rows.push_back(row);
  }
  return rows;
}

// A destroying delete receives the row before its destructor has run, so the block can still be
// read from it. It must be read first: once the destructor has run, the row's fields are gone. A
// row without a block was allocated by itself and is freed by itself.
void LCocoaListViewRowModel::operator delete(LCocoaListViewRowModel* row, std::destroying_delete_t) {
  Block* block = row->m_block;
  row->~LCocoaListViewRowModel();
  if (!block) {
    ::operator delete(row);
  } else if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Reached by the last row alone. The acquire-release count makes whatever other threads did
    // with their rows visible before the memory is reused or freed.
    ListViewGiveRows(block->memory, block->bytes);
    delete block;
  }
}

LCocoaListViewRowModel* LCocoaListViewRowModel::CreateFromSource(int columnCount, LListRowSource* source,
                                                                 uint64_t sourceRow) {
  // Taken with the global operator new, to match the global operator delete that rows without a
  // block get. The source pointer is not owned; the manager's m_sources keeps the source alive.
  void* block = ::operator new(sizeof(LCocoaListViewRowModel));
  auto* row = new (block) LCocoaListViewRowModel(std::max(columnCount, 0));
  row->m_source = source;
  row->m_sourceRow = sourceRow;
  return row;
}

LCocoaListViewRowModel::Cell* LCocoaListViewRowModel::Cells() {
  // The cells of a source row are made on first need. They start out existing, with the source's
  // row number as data, which is what CellExists and DataForColumn answer before there are cells,
  // so making them changes no answer.
  if (m_cells) return m_cells;
  m_cells = new Cell[m_columnCount > 0 ? m_columnCount : 1];
  // Tells the destructor that these cells are an allocation of their own. Cells made by Create lie
  // inside the row's block and must not be deleted separately.
  m_cellsApart = true;
  for (int i = 0; i < m_columnCount; ++i) {
    m_cells[i].exists = true;
    m_cells[i].data = m_sourceRow;
  }
  return m_cells;
}

void LListRowSource::CellText(uint64_t row, int dataColumn, std::string& text) {
  // Builds the texts of the whole row to answer for one cell. A column outside them gives an empty
  // text.
  std::vector<std::string> texts;
  RowTexts(row, texts);
  text = dataColumn >= 0 && static_cast<size_t>(dataColumn) < texts.size() ? texts[dataColumn] : std::string();
}

LCocoaListViewRowModel::~LCocoaListViewRowModel() {
  // Texts and cells packed behind the row by Create go with its block; just the separately
  // allocated ones are deleted here.
  delete[] m_ownTexts;
  if (m_cellsApart) delete[] m_cells;
}

// Turns a source row into one that holds its own texts. Clearing m_source is what marks the texts
// as made: GetColumnText does not come here again, and PeekColumnText reads the stored texts from
// then on. m_sourceRow stays, since Cells() may still need it as the cells' data.
void LCocoaListViewRowModel::MakeTexts() {
  LListRowSource* source = m_source;
  m_source = nullptr;
  std::vector<std::string> texts;
  source->RowTexts(m_sourceRow, texts);
  // Texts beyond the column count are dropped, and a source may give fewer texts than there are
  // columns.
  const int count = std::min(static_cast<int>(texts.size()), m_columnCount);
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) bytes += texts[i].size() + 1;
  char* packed = new char[bytes ? bytes : 1];
  Cell* cells = Cells();
  uint32_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::memcpy(packed + at, texts[i].c_str(), texts[i].size() + 1);
    cells[i].text = at;
    at += static_cast<uint32_t>(texts[i].size() + 1);
  }
  delete[] m_ownTexts;
  m_ownTexts = packed;
  m_texts = packed;
}

const char* LCocoaListViewRowModel::GetColumnText(int dataColumn) {
  // The first read of a source row builds the texts of all its columns; PeekColumnText reads one
  // cell without that. The pointer returned leads into the packed texts, which a later SetText on
  // the row may free.
  if (m_source) MakeTexts();
  const Cell* cell = CellOf(dataColumn);
  return cell && cell->text != kNoText ? m_texts + cell->text : "";
}

const char* LCocoaListViewRowModel::PeekColumnText(int dataColumn, std::string& scratch) {
  // The result points into the row when its texts are made, otherwise into scratch, where it lasts
  // until scratch is used again. The row is left as it was.
  if (!m_source) return GetColumnText(dataColumn);
  scratch.clear();
  if (dataColumn >= 0 && dataColumn < m_columnCount) m_source->CellText(m_sourceRow, dataColumn, scratch);
  return scratch.c_str();
}

bool LCocoaListViewRowModel::CellExists(int dataColumn) const {
  // A row of a source whose cells are not made yet has every cell.
  return dataColumn >= 0 && dataColumn < m_columnCount && (!m_cells || m_cells[dataColumn].exists);
}

void LCocoaListViewRowModel::SetText(const char* text, int dataColumn) {
  Cell* cell = CellOf(dataColumn);
  if (!cell) return;
  // The source's texts must be taken over first. With m_source still set, the next GetColumnText
  // would build them and replace the text set here.
  if (m_source) MakeTexts();
  cell->exists = true;
  // The texts are packed again, the new one in its place; the old block goes after the copy,
  // since text may point into it.
  Cell* cells = Cells();
  // A null text leaves the cell existing but without a text, and it then reads as empty.
  size_t bytes = text ? std::strlen(text) + 1 : 0;
  for (int i = 0; i < m_columnCount; ++i)
    if (i != dataColumn && cells[i].text != kNoText) bytes += std::strlen(m_texts + cells[i].text) + 1;
  char* packed = new char[bytes ? bytes : 1];
  // Offsets are counted anew, because a longer or shorter text moves those behind it. Setting
  // column 0 of "ab", "c" to "xyz" gives offsets 0 and 4 in 6 bytes.
  uint32_t at = 0;
  for (int i = 0; i < m_columnCount; ++i) {
    const char* t = i == dataColumn ? text : cells[i].text != kNoText ? m_texts + cells[i].text : nullptr;
    if (!t) {
      cells[i].text = kNoText;
      continue;
    }
    size_t n = std::strlen(t) + 1;
    std::memcpy(packed + at, t, n);
    cells[i].text = at;
    at += static_cast<uint32_t>(n);
  }
  delete[] m_ownTexts;
  m_ownTexts = packed;
  m_texts = packed;
}

void LCocoaListViewRowModel::SetImage(int image, int dataColumn) {
  if (Cell* cell = CellOf(dataColumn)) {
    cell->exists = true;
    cell->image = image;
    cell->canShowImage = true;
  }
}

int LCocoaListViewRowModel::ImageForColumn(int dataColumn) const {
  // -1 stands for no image, and is also the answer for a source row whose cells are not made.
  return CellExists(dataColumn) && m_cells ? m_cells[dataColumn].image : -1;
}

void LCocoaListViewRowModel::SetData(uint64_t data, int dataColumn) {
  if (Cell* cell = CellOf(dataColumn)) {
    cell->exists = true;
    cell->data = data;
  }
}

uint64_t LCocoaListViewRowModel::DataForColumn(int dataColumn) const {
  if (!CellExists(dataColumn)) return 0;
  return m_cells ? m_cells[dataColumn].data : m_sourceRow;
}

// ---- View ----

LCocoaListViewManager* LCocoaListViewImpl::ListManager() const {
  // The cast holds because LCocoaListViewManager installs itself as the view's manager in its
  // constructor.
  return static_cast<LCocoaListViewManager*>(Manager());
}

void LCocoaListViewImpl::SetDefaultSettingsAndFlags(const LListFlags& flags) {
  // Flag 5 is inverted: when set, it forbids an empty selection. The manager's constructor reads
  // the view's editable flag for its first column, so these flags have to be applied before the
  // manager is made.
  allowsEmptySelection = !flags.flags[5];
  singleRowSelection = flags.flags[4];
  editable = flags.flags[3];
  sortableHeader = flags.flags[0];
  if (LListPeer* peer = ListPeer()) peer->SetMultipleSelection(!singleRowSelection);
}

void LCocoaListViewImpl::SetDefaultText(const char* text) {
  m_defaultText = text ? text : "";
  if (ListPeer()) ListPeer()->SetEmptyText(m_defaultText.c_str());
}

LRectangle LCocoaListViewImpl::GetCellBounds(int row, int displayColumn) {
  LRectangle r;
  // A pending reload is carried out first, so that the row number and the row count refer to the
  // same rows.
  if (LCocoaOutlineViewManager* m = Manager()) m->ReloadAndRestoreSelectionsNow(true);
  if (row < 0 || row >= NumberOfRows() || displayColumn < 0 ||
      displayColumn >= static_cast<int>(Columns().size()))
    return r;
  double h = ListPeer() ? ListPeer()->RowHeight() : 17;
  double x = 0;
  // Hidden columns before the asked one take no room. With widths 100 and 50 and rows 17 high, row
  // 2 of column 1 gets left 100, top 34, right 150 and bottom 51.
  for (int i = 0; i < displayColumn; ++i)
    if (!Columns()[i].hidden) x += Columns()[i].width;
  r.left = static_cast<int32_t>(x);
  r.top = static_cast<int32_t>(row * h);
  r.right = static_cast<int32_t>(x + Columns()[displayColumn].width);
  r.bottom = static_cast<int32_t>((row + 1) * h);
  return r;
}

void LCocoaListViewImpl::SetColumnEditable(int displayColumn, bool isEditable) {
  if (displayColumn < 0 || displayColumn >= static_cast<int>(Columns().size())) return;
  Columns()[displayColumn].editable = isEditable;
  // Making one column editable also turns on editing for the list. Taking it away leaves the
  // list's flag alone, as other columns may still be editable.
  if (isEditable) editable = true;
  ColumnsChanged();
}

// ---- Manager: columns ----

LCocoaListViewManager::LCocoaListViewManager(LCocoaListViewImpl* view, const LVColDynamicGlobal* columns,
                                             const char* settingsName, LViewWindow* window)
    : LCocoaOutlineViewManager(view, window) {
  m_dateForm = LDetectSystemDateForm();
  // Column widths are given in characters; without a window a character counts as 8 points.
  double charWidth = window ? window->m_charWidthPoints : 8;
  // A date column is never narrower than a date with the cell's padding: its digits are wider
  // than the average character its width is counted in.
  double dateWidth = 0;
  // The column table ends at the first entry without a title. One measured date serves all date
  // columns, so the loop stops once it has a width.
  for (int n = 0; columns && columns[n].title && dateWidth == 0; ++n) {
    if (!columns[n].date) continue;
    std::string sample;
    // Day and month both have two digits here, which gives a sample of full length in the system's
    // date form.
    LFormatDateInForm(2000, 12, 28, m_dateForm, sample);
    double w = 0, h = 0;
    if (LBackend* backend = LGetBackend(); backend && backend->TextMetrics())
      backend->TextMetrics()->MeasureSystemText(sample.c_str(), &w, &h);
    dateWidth = std::ceil(w) + 16;
  }
  m_dateMinWidth = dateWidth;
  for (int n = 0; columns && columns[n].title; ++n) {
    const LVColDynamicGlobal& wanted = columns[n];
    LOutlineColumn c;
    char id[300];
    // Title and position make the identifier, as "Name_0". AdjustColumns finds its columns again
    // by the title part.
    std::snprintf(id, sizeof id, "%s_%d", wanted.title, n);
    c.identifier = id;
    c.title = wanted.title;
    c.dataColumn = n;
    c.alignment = static_cast<int>(wanted.alignment);
    c.minWidth = wanted.width * charWidth;
    if (wanted.date) c.minWidth = std::max(c.minWidth, dateWidth);
    c.width = c.minWidth;
    if (settingsName && *settingsName) {
      char key[32];
      // Setting names count from 1, so data column 0 has "ColumnWidth1".
      std::snprintf(key, sizeof key, "ColumnWidth%d", n + 1);
      LShortString value;
      if (LGetSetting(settingsName, key, "", &value) && value.c_str()[0]) {
        double w = std::strtod(value.c_str(), nullptr);
        // Text that is no number reads as 0 and is refused like infinite or huge values; the
        // minimum width then stays. A saved width may be below the minimum, except that a date
        // column is kept wide enough for a date.
        if (std::isfinite(w) && w > 0 && w < 100000) c.width = std::max(w, wanted.date ? dateWidth : 0.0);
      }
    }
    c.stretches = wanted.stretches;
    c.editable = view->editable && n == 0;
    view->Columns().push_back(c);
    m_columnIds.push_back(c.identifier);
    m_dateColumns.push_back(wanted.date);
  }
  // The list starts out sorted by data column 0, ascending, provided it has columns.
  m_hasSort = !m_columnIds.empty();
  m_sortColumn = 0;
  m_sortAscending = true;
  view->SetManager(this);
  // Comes after the loop because it can reorder only columns that are already in the view.
  RestoreColumnOrder(settingsName);
  view->ColumnsChanged();
}

void LCocoaListViewManager::RestoreColumnOrder(const char* settingsName) {
  if (!m_view || !settingsName || !*settingsName) return;
  LShortString value;
  if (!LGetSetting(settingsName, "ColumnOrder", "", &value) || !value.c_str()[0]) return;
  // The setting lists data columns between commas, as SaveColumnWidths writes it. With columns 0,
  // 1, 2 and the value "2,0" the order becomes 2, 0, 1: columns not listed follow in their present
  // order.
  auto& columns = m_view->Columns();
  std::vector<LOutlineColumn> ordered;
  std::vector<bool> taken(columns.size(), false);
  // The check-box column (no data column) keeps its place at the front.
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].dataColumn < 0) {
      ordered.push_back(columns[i]);
      taken[i] = true;
    }
  for (const char* p = value.c_str(); *p;) {
    char* end = nullptr;
    const long data = std::strtol(p, &end, 10);
    // Stops at text that is no number; the columns read up to there keep their new places.
    if (end == p) break;
    // The taken marks make a repeated number add nothing, and an unknown number matches no column.
    // Each column therefore lands in the new order exactly once, and none is lost.
    for (size_t i = 0; i < columns.size(); ++i)
      if (!taken[i] && columns[i].dataColumn == data) {
        ordered.push_back(columns[i]);
        taken[i] = true;
      }
    p = *end == ',' ? end + 1 : end;
  }
  for (size_t i = 0; i < columns.size(); ++i)
    if (!taken[i]) ordered.push_back(columns[i]);
  columns = std::move(ordered);
}

// Releases the rows held for a drag and clears the shared dragged-view pointer if it is this
// list's, so that it does not outlive the list.
LCocoaListViewManager::~LCocoaListViewManager() { ResetDraggingSession(); }

int LCocoaListViewManager::DataColumnOfDisplay(int displayColumn) {
  // Display positions change when columns are moved, while a data column is the fixed index of a
  // row's cell. Callers take a negative answer as no data, which covers positions out of range as
  // well as the check-box column.
  if (!m_view || displayColumn < 0 || displayColumn >= static_cast<int>(m_view->Columns().size()))
    return -1;
  return m_view->Columns()[displayColumn].dataColumn;
}

void LCocoaListViewManager::AdjustColumns(const LVColDynamicGlobal* columns) {
  if (!m_view) return;
  double total = 20;
  std::vector<LOutlineColumn*> stretching;
  for (int n = 0; columns && columns[n].title; ++n) {
    // The underscore ends the title, so "Name" does not match a column titled "Names". The first
    // column that fits is taken.
    std::string stem = std::string(columns[n].title) + "_";
    for (LOutlineColumn& c : m_view->Columns()) {
      if (c.identifier.compare(0, stem.size(), stem) != 0) continue;
      // Minimum widths are counted here at 8 points a character less 12, so a width of 20
      // characters gives 148. A date column does not go below the date width measured in the
      // constructor.
      c.minWidth = std::max(columns[n].date ? m_dateMinWidth : 0.0, columns[n].width * 8.0 - 12);
      if (columns[n].stretches)
        stretching.push_back(&c);
      else
        total += std::max(c.width, c.minWidth) + 12;
      break;
    }
  }
  if (!stretching.empty()) {
    // The columns that stretch share what the others leave. In a view 600 wide with one fixed
    // column of 100, total is 20 + 112 = 132, and two stretching columns get 468 / 2 - 12 = 222
    // each, or their minimum if that is more.
    double share = (m_view->Frame().width - total) / stretching.size() - 12;
    for (LOutlineColumn* c : stretching) c->width = std::max(c->minWidth, share);
  }
  m_view->ColumnsChanged();
  ReloadAndRestoreSelections();
}

void LCocoaListViewManager::SaveColumnWidths(const char* settingsName) {
  if (!m_view || !settingsName || !*settingsName) return;
  std::string order;
  for (const LOutlineColumn& c : m_view->Columns()) {
    // The check-box column has no data column and is not saved. A hidden column keeps its place in
    // the order, but its width is not written, so the width stored earlier stays.
    if (c.dataColumn < 0) continue;
    order += (order.empty() ? "" : ",") + std::to_string(c.dataColumn);
    if (c.hidden) continue;
    char key[32], value[64];
    std::snprintf(key, sizeof key, "ColumnWidth%d", c.dataColumn + 1);
    std::snprintf(value, sizeof value, "%.16f", c.width);
    (void)LSetSettingForUser(LSettingsUser::kCurrent, settingsName, key, value);
  }
  (void)LSetSettingForUser(LSettingsUser::kCurrent, settingsName, "ColumnOrder", order.c_str());
}

void LCocoaListViewManager::LoadColumnWidths(const char* settingsName) {
  if (!m_view || !settingsName || !*settingsName) return;
  for (LOutlineColumn& c : m_view->Columns()) {
    if (c.dataColumn < 0 || c.hidden) continue;
    char key[32];
    std::snprintf(key, sizeof key, "ColumnWidth%d", c.dataColumn + 1);
    LShortString value;
    // A column without a usable saved width goes back to its minimum width, not to the one it has
    // now.
    double w = c.minWidth;
    if (LGetSetting(settingsName, key, "", &value) && value.c_str()[0]) {
      double read = std::strtod(value.c_str(), nullptr);
      if (std::isfinite(read) && read > 0 && read < 100000) w = read;
    }
    c.width = w;
  }
  RestoreColumnOrder(settingsName);
  m_view->ColumnsChanged();
  ReloadAndRestoreSelections();
}

void LCocoaListViewManager::ResizeColumns(int count, int stretchDisplayColumn, double minWidthPixels) {
  if (!m_view || !m_view->Window()) return;
  auto& columns = m_view->Columns();
  if (stretchDisplayColumn < 0 || stretchDisplayColumn >= static_cast<int>(columns.size())) return;
  // The stretch column gets what the other leading columns leave, each counted with 12 extra. In a
  // view 500 wide beside columns of 100 and 80, 500 - 112 - 92 = 296 remains and the width becomes
  // 284.
  double remaining = m_view->Frame().width;
  for (int i = 0; i < count && i < static_cast<int>(columns.size()); ++i)
    if (i != stretchDisplayColumn) remaining -= columns[i].width + 12;
  // The minimum comes in device pixels while column widths are in points, so it is divided by the
  // window's scale: 400 pixels at scale 2 count as 200.
  double scale = m_window && m_window->m_platformWindow ? m_window->m_platformWindow->BackingScaleFactor() : 1;
  columns[stretchDisplayColumn].width = std::max(remaining, minWidthPixels / scale) - 12;
  m_view->ColumnsChanged();
  ReloadAndRestoreSelections();
}

void LCocoaListViewManager::RearrangeColumns(int count, const int* order) {
  if (!m_view || !m_view->Window() || !order) return;
  auto& columns = m_view->Columns();
  // The check-box column stays in front, so the data columns are placed from position 1 when there
  // is one.
  int first = m_hasCheckboxColumn ? 1 : 0;
  for (int i = 0; i < count && i < DataColumnCount(); ++i) {
    // The position is looked up anew in each round, since earlier moves shift the columns. For
    // columns 0, 1, 2 and the order 2, 0, 1, the first round moves column 2 to the front and the
    // other two are then already in place.
    int from = m_view->DisplayColumnOfData(order[i]);
    int to = first + i;
    if (from < 0 || to >= static_cast<int>(columns.size()) || from == to) continue;
    LOutlineColumn moved = columns[from];
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, moved);
  }
  m_view->ColumnsChanged();
  ReloadAndRestoreSelections();
}

int LCocoaListViewManager::GetColumnWidth(int column) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  return d < 0 ? 0 : static_cast<int>(m_view->Columns()[d].width);
}

void LCocoaListViewManager::SetColumnWidth(double width, int column) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  // A width that is negative or not finite is refused. The value is not raised to the column's
  // minimum width.
  if (d < 0 || !std::isfinite(width) || width < 0) return;
  m_view->Columns()[d].width = width;
  m_view->ColumnsChanged();
}

void LCocoaListViewManager::ShowHideColumn(int column, bool hide) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  if (d < 0) return;
  m_view->Columns()[d].hidden = hide;
  m_view->ColumnsChanged();
  ReloadAndRestoreSelections();
}

bool LCocoaListViewManager::IsColumnHidden(int column) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  return d >= 0 && m_view->Columns()[d].hidden;
}

void LCocoaListViewManager::SetColumnHeaderTitle(const char* title, int column) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  if (d < 0) return;
  m_view->Columns()[d].title = title ? title : "";
  m_view->ColumnsChanged();
}

void LCocoaListViewManager::ShowHeader(bool show) {
  if (m_view) m_view->SetHeaderVisible(show);
}

void LCocoaListViewManager::SetHasCheckboxColumn(bool has) {
  bool had = m_hasCheckboxColumn;
  m_hasCheckboxColumn = has;
  if (!has || had || !m_view) return;
  LOutlineColumn c;
  c.identifier = kLCheckboxColumnId;
  // Equal minimum and maximum keep the check boxes at one fixed width.
  c.width = c.minWidth = c.maxWidth = kCheckboxColumnWidth;
  c.resizable = false;
  // Going in at the front moves the data columns one display position on. Code that is given data
  // columns must therefore go through DisplayColumnOfData before it touches the view's columns.
  m_view->Columns().insert(m_view->Columns().begin(), c);
  m_view->hasCheckboxes = true;
  m_view->ColumnsChanged();
}

void LCocoaListViewManager::SetCheckboxColumnTitle(const char* title) {
  if (!m_view) return;
  int d = m_view->DisplayColumnOfIdentifier(kLCheckboxColumnId);
  if (d < 0) return;
  m_view->Columns()[d].title = title ? title : "";
  m_view->ColumnsChanged();
}

// ---- Rows and cells ----

LCocoaListViewRowModel* LCocoaListViewManager::RowAtIndex(int row) {
  // The cast relies on the rows added by this manager being LCocoaListViewRowModel objects.
  return static_cast<LCocoaListViewRowModel*>(TreeNodeOfRow(row));
}

int LCocoaListViewManager::AddRow(const char* const* texts, int count, int image, uint64_t data,
                                  bool withData) {
  // Texts beyond the data columns are ignored. The data, when given, is stored in each cell that
  // has a place in texts, not just in the first.
  int n = std::min(count, DataColumnCount());
  LCocoaListViewRowModel* row = LCocoaListViewRowModel::Create(DataColumnCount(), texts, n);
  for (int i = 0; i < n; ++i) {
    if (!texts[i]) row->SetData(0, i);  // a null text still makes the cell
    if (withData) row->SetData(data, i);
  }
  // An image number outside the list's images is dropped, and the row is added without one.
  if (image >= 0 && image < static_cast<int>(images.size())) row->SetImage(image, 0);
  AssignRow(row, nullptr, -1);
  // The reload is queued, not run, so a caller adding many rows does not reload after each. The
  // index returned is the row's place among the root's children right after it was added.
  QueueReloadAndRestoreSelections(nullptr);
  return static_cast<int>(Root()->Children().size()) - 1;
}

void LCocoaListViewManager::AddSourceRows(const std::shared_ptr<LListRowSource>& source, uint64_t first,
                                          uint64_t count) {
  if (!source) return;
  // Sources whose rows have all gone are let go.
  if (Root()->Children().empty()) m_sources.clear();
  // Rows keep a plain pointer to their source, so the shared pointer held here is what keeps that
  // pointer valid. A source given again for another range of rows is held once.
  if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
  AppendRows(LCocoaListViewRowModel::CreateFromSource(DataColumnCount(), source.get(), first, count));
  QueueReloadAndRestoreSelections(nullptr);
}

int LCocoaListViewManager::InsertRow(const char* text, int index, int image, uint64_t data) {
  // An index outside the present rows appends instead, and the real position is returned.
  if (index < 0 || index >= static_cast<int>(Root()->Children().size()))
    return AddRow(&text, 1, image, data, true);
  LCocoaListViewRowModel* row = LCocoaListViewRowModel::Create(DataColumnCount(), &text, 1);
  row->SetData(data, 0);
  if (image >= 0 && image < static_cast<int>(images.size())) row->SetImage(image, 0);
  // The selected rows are noted before the insertion moves them, and as nodes, so they can be
  // found at their new positions. When a reload is already queued, no selection is read or handed
  // on.
  bool pending = ReloadQueued();
  LRowArray selected;
  if (!pending) selected = SelectedNodes();
  AssignRow(row, nullptr, index);
  QueueReloadAndRestoreSelections(pending ? nullptr : &selected);
  return index;
}

void LCocoaListViewManager::SetItemText(const char* text, int row, int column) {
  LCocoaListViewRowModel* model = RowAtIndex(row);
  if (!model || column < 0 || column >= DataColumnCount()) return;
  model->SetText(text, column);
  // The data of the row's first cell is copied into the cell being set, so a lookup by data in
  // this column finds the row as well.
  if (column != 0)
    if (model->CellExists(0)) model->SetData(model->DataForColumn(0), column);
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  // When this very cell is being edited, its editor takes over the new text; otherwise it would go
  // on showing the old one.
  if (m_view && m_view->IsEditingCell() && m_view->EditRow() == row && m_view->EditColumn() == d)
    m_view->SetEditText(text);
  if (m_view) m_view->ReloadRow(row);
}

char* LCocoaListViewManager::GetItemText(char* buffer, int row, int column) {
  // Ended first, so the caller gets a valid empty text on the early return too. The buffer needs
  // room for 260 bytes, as CopyCutListView fills it.
  buffer[0] = 0;
  if (row < 0 || column < 0 || column >= DataColumnCount()) return buffer;
  std::string text;
  GetItemLongText(&text, row, column);
  CopyCutListView(buffer, text);
  return buffer;
}

void LCocoaListViewManager::GetItemLongText(std::string* out, int row, int column) {
  out->clear();
  if (row < 0 || column < 0 || column >= DataColumnCount()) return;
  // While the cell is being edited, the text typed so far is the answer, not the stored one.
  if (GetItemEditString(out, row, m_view ? m_view->DisplayColumnOfData(column) : -1)) return;
  if (LCocoaListViewRowModel* model = RowAtIndex(row)) *out = model->GetColumnText(column);
}

bool LCocoaListViewManager::GetItemEditString(std::string* out, int row, int displayColumn) {
  if (!m_view || !m_view->IsEditingCell() || row < 0 || row >= m_view->NumberOfRows()) return false;
  // On false the caller's text is untouched, so GetItemLongText can go on to the stored text.
  if (m_view->EditRow() != row || m_view->EditColumn() != displayColumn) return false;
  *out = m_view->EditText();
  return true;
}

void LCocoaListViewManager::SetItemImage(int image, int row, int column) {
  LCocoaListViewRowModel* model = RowAtIndex(row);
  if (!model || image < 0 || image >= static_cast<int>(images.size())) return;
  model->SetImage(image, column);
  if (m_view) m_view->ReloadRow(row);
}

int LCocoaListViewManager::GetItemImage(int row, int column) {
  LCocoaListViewRowModel* model = RowAtIndex(row);
  return model ? model->ImageForColumn(column) : -1;
}

void LCocoaListViewManager::SetItemData(uint64_t data, int row, int column) {
  if (LCocoaListViewRowModel* model = RowAtIndex(row)) model->SetData(data, column);
}

uint64_t LCocoaListViewManager::GetItemData(int row, int column) {
  LCocoaListViewRowModel* model = RowAtIndex(row);
  return model ? model->DataForColumn(column) : 0;
}

int LCocoaListViewManager::FindRowWithText(const char* text, int column, int startRow) {
  // A start of -1 is accepted here and means the first row; the other searches want 0 or more.
  if (startRow < -1 || !text) return -1;
  // A row whose texts are not made yet gives the searched cell alone.
  std::string scratch;
  return SearchForTreeNode(std::max(startRow, 0), [&](LCocoaOutlineViewRowModel* node) {
    auto* row = static_cast<LCocoaListViewRowModel*>(node);
    return row->CellExists(column) && std::strcmp(row->PeekColumnText(column, scratch), text) == 0;
  });
}

int LCocoaListViewManager::FindRowWithTextPartialMatch(const char* text, int column, int startRow,
                                                       bool ignoreCase) {
  if (startRow < 0 || !text) return -1;
  std::string scratch;
  return SearchForTreeNode(startRow, [&](LCocoaOutlineViewRowModel* node) {
    auto* row = static_cast<LCocoaListViewRowModel*>(node);
    return row->CellExists(column) && BeginsWith(row->PeekColumnText(column, scratch), text, ignoreCase);
  });
}

int LCocoaListViewManager::FindRowWithTextInColumns(const char* text, const int* columns, int startRow,
                                                    CellMatch match, bool ignoreCase) {
  if (startRow < 0 || !text || !columns) return -1;
  return SearchForTreeNode(startRow, [&](LCocoaOutlineViewRowModel* node) {
    // The list of columns ends at the first negative number, so it must have one. A row matches as
    // soon as one of the listed cells does.
    for (const int* c = columns; *c >= 0; ++c) {
      auto* row = static_cast<LCocoaListViewRowModel*>(node);
      if (!row->CellExists(*c)) continue;
      // Several cells of the row may be read, so a source row builds its texts here once instead
      // of being asked cell by cell.
      const char* cell = row->GetColumnText(*c);
      bool hit = match == CellMatch::kPrefix     ? BeginsWith(cell, text, ignoreCase)
                 : match == CellMatch::kContains ? ListViewContains(cell, text, ignoreCase)
                 : (ignoreCase ? strcasecmp(cell, text) == 0 : std::strcmp(cell, text) == 0);
      if (hit) return true;
    }
    return false;
  });
}

int LCocoaListViewManager::FindRowWithData(uint64_t data, int column, int startRow) {
  if (startRow < 0) return -1;
  // Reading the data does not make a source row's cells. Until they are made, the row is found by
  // its number in the source, whatever the column.
  return SearchForTreeNode(startRow, [&](LCocoaOutlineViewRowModel* node) {
    auto* row = static_cast<LCocoaListViewRowModel*>(node);
    return row->CellExists(column) && row->DataForColumn(column) == data;
  });
}

void LCocoaListViewManager::DeleteRowUsingIterator(int position, LRowArray* selectedRows) {
  if (!m_view || position < 0) return;
  // An edit is tied to a row number, which the deletion may shift, so it is ended first.
  EndRowEditing();
  LCocoaOutlineViewRowModel* node = nullptr;
  // The position counts in the given array, or among the root's children without one. The array is
  // not shortened when a row goes, so positions stay usable throughout an iteration.
  if (selectedRows) {
    if (position < static_cast<int>(selectedRows->size())) node = (*selectedRows)[position];
  } else if (position < static_cast<int>(Root()->Children().size())) {
    node = Root()->Children()[position];
  }
  // A row deleted earlier in the iteration is still in the array and is alive through the array's
  // reference, but has no parent any more; it is passed over.
  if (!node || !node->Parent()) return;
  bool saved = ignoreSelectionChange;
  // During an iteration the selection changes caused by the deletion are to be ignored. The former
  // value is put back at the end, so a caller that had set the flag keeps it.
  if (selectedRows) ignoreSelectionChange = true;
  // The other selected rows stay selected; restoring by node carries each to its new row.
  LRowArray keep = SelectedNodes();
  keep.erase(std::remove(keep.begin(), keep.end(), node), keep.end());
  node->RemoveFromParent();
  TreeChanged();
  ReloadAndRestoreGivenSelections(&keep);
  if (selectedRows) ignoreSelectionChange = saved;
}

// ---- Selection iteration ----

LRowArray* LCocoaListViewManager::CreateSelectedRowsArray() {
  LRowArray nodes = SelectedNodes();
  // Null means that nothing is selected; EndSelectedRowsIteration accepts it too.
  if (nodes.empty()) return nullptr;
  // The references keep the rows alive while the caller deletes them from the list.
  // EndSelectedRowsIteration gives them back and deletes the array, so each array must go through
  // it once.
  for (LCocoaOutlineViewRowModel* node : nodes) node->Retain();
  return new LRowArray(std::move(nodes));
}

void LCocoaListViewManager::EndSelectedRowsIteration(LRowArray* rows) {
  // A selection change noted during the iteration is reported here once, and only if rows are
  // selected now and they differ from those the iteration began with.
  if (receivedSelectionChange) {
    receivedSelectionChange = false;
    LRowArray now = SelectedNodes();
    if (rows && !rows->empty() && !now.empty() && now != *rows && m_view)
      m_view->SendCommand(selectionChangeCommand, m_window);
  }
  if (!rows) return;
  // Released after the comparison above, which goes by pointer: the address of a freed row could
  // be reused by another.
  for (LCocoaOutlineViewRowModel* node : *rows) node->Release();
  delete rows;
}

// ---- Sorting ----

void LCocoaListViewManager::SetLvSorter(LListViewSorter* sorter) {
  // The old sorter is detached before the new one is attached, so setting the same sorter again
  // leaves it attached.
  if (m_sorter) m_sorter->SetList(nullptr);
  m_sorter = sorter;
  if (sorter) sorter->SetList(this);
  // The header also stays sortable without a sorter, because SortChildren then compares texts with
  // LCompareNatural.
  if (m_view) m_view->sortableHeader = true;
}

void LCocoaListViewManager::SortRowsUsingColumn(int column) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  if (d < 0) return;
  SortDescriptorsDidChange(column, m_view->Columns()[d].sortAscendingPrototype);
}

void LCocoaListViewManager::SortRowsUsingColumn(int column, bool ascending) {
  int d = m_view ? m_view->DisplayColumnOfData(column) : -1;
  if (d < 0) return;
  // The direction is kept in the column, so the overload without a direction repeats it next time.
  m_view->Columns()[d].sortAscendingPrototype = ascending;
  bool saved = ignoreSelectionChange;
  ignoreSelectionChange = true;
  SortDescriptorsDidChange(column, ascending);
  ignoreSelectionChange = saved;
}

// Puts the children in order by one of three ways: whole-number keys when the sorter can give
// them, the sorter's own Compare when it cannot, and LCompareNatural when there is no sorter.
void LCocoaListViewManager::SortChildren(LRowArray& children) {
  int column = GetSortColumn();
  bool ascending = IsSortAscending();
  if (column < 0 || column >= DataColumnCount()) return;
  // The sorter hears the column and the direction before it is asked for keys or comparisons.
  if (m_sorter) m_sorter->BeforeSort(column, ascending);
  int64_t probe;
  // A trial call whose key is thrown away; it just tells whether the sorter gives keys for this
  // column.
  if (m_sorter && m_sorter->SortKey(column, "", &probe)) {
    // Each cell is read into its key once, as it is read (a row of a source whose texts are not
    // made yet gives its cell alone); the keys are then ordered.
    std::vector<std::pair<int64_t, LCocoaOutlineViewRowModel*>> keyed;
    keyed.reserve(children.size());
    std::string scratch;
    for (LCocoaOutlineViewRowModel* child : children) {
      auto* row = static_cast<LCocoaListViewRowModel*>(child);
      int64_t key = 0;
      // A source that can give the key directly spares the row from producing a text at all.
      if (row->SourceSortKey(column, *m_sorter, &key)) {
        keyed.emplace_back(key, child);
        continue;
      }
      const char* text = row->HasTextsToMake() ? row->PeekColumnText(column, scratch) : row->GetColumnText(column);
      (void)m_sorter->RowSortKey(column, text, row->DataForColumn(column), &key);
      keyed.emplace_back(key, child);
    }
    // Rows handed in their order already (a list filled in the order it shows) stay as they are.
    const auto before = [ascending](const auto& a, const auto& b) { return ascending ? a.first < b.first : a.first > b.first; };
    if (std::is_sorted(keyed.begin(), keyed.end(), before)) return;
    // Equal keys keep their present order, and they do so in both directions, because descending
    // compares with > instead of reversing an ascending result.
    std::stable_sort(keyed.begin(), keyed.end(), before);
    for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
    return;
  }
  // Each row's cell of the column, read once; a row of a source whose texts are not made yet
  // gives its cell alone (so sorting a long list does not make every row's texts).
  std::vector<std::string> peeked;
  std::vector<const char*> texts(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    auto* row = static_cast<LCocoaListViewRowModel*>(children[i]);
    if (!row->HasTextsToMake()) {
      texts[i] = row->GetColumnText(column);
      continue;
    }
    if (peeked.empty()) peeked.reserve(children.size());
    std::string text;
    (void)row->PeekColumnText(column, text);
    peeked.push_back(std::move(text));
    // Null marks a text waiting in peeked. Its pointer is taken once that vector is complete,
    // since a string that moves may take its characters along to a new address.
    texts[i] = nullptr;
  }
  // The strings in peeked are in the order of the null places: if rows 1 and 3 have none, they get
  // peeked[0] and peeked[1].
  for (size_t i = 0, p = 0; i < children.size(); ++i)
    if (!texts[i]) texts[i] = peeked[p++].c_str();
  std::vector<size_t> order(children.size());
  // Indexes are sorted instead of rows, so that a row and its text stay paired and nothing is read
  // twice.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  LListViewSorter* sorter = m_sorter;
  const auto before = [&](size_t a, size_t b) {
    if (!sorter) {
      int c = LCompareNatural(texts[a], texts[b]);
      return ascending ? c < 0 : c > 0;
    }
    // The sorter gets the texts as arguments but the cells' data through these two fields, so both
    // must be set before each Compare. The direction is not applied here, as the sorter learned it
    // in BeforeSort.
    sorter->m_data1 = static_cast<LCocoaListViewRowModel*>(children[a])->DataForColumn(column);
    sorter->m_data2 = static_cast<LCocoaListViewRowModel*>(children[b])->DataForColumn(column);
    return sorter->Compare(texts[a], texts[b]) < 0;
  };
  // Rows handed in their order already stay as they are.
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::stable_sort(order.begin(), order.end(), before);
  LRowArray sorted(children.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = children[order[i]];
  children.swap(sorted);
}

// ---- Check boxes and colours ----

void LCocoaListViewManager::ChangeCheckState(int row, bool check) {
  if (!m_hasCheckboxColumn) return;
  // A pending reload is finished first, so the row number means the row now shown. Unlike a click
  // on the check box, this sends no command.
  ReloadAndRestoreSelectionsNow(true);
  if (LCocoaOutlineViewRowModel* model = TreeNodeOfRow(row)) {
    model->checkboxState = check;
    if (m_view) m_view->ReloadRow(row);
  }
}

bool LCocoaListViewManager::IsRowChecked(int row) {
  if (!m_hasCheckboxColumn) return false;
  LCocoaOutlineViewRowModel* model = TreeNodeOfRow(row);
  return model && model->checkboxState;
}

void LCocoaListViewManager::HandleCheckboxClick(int row) {
  LCocoaOutlineViewRowModel* model = TreeNodeOfRow(row);
  // A row can go without a check box even when the list has the column; a click there changes
  // nothing.
  if (!model || !model->showCheckBox || !m_hasCheckboxColumn) return;
  model->checkboxState = !model->checkboxState;
  if (m_view) {
    m_view->ReloadRow(row);
    // Sent after the state has changed, so the receiver reads the new one.
    m_view->SendCommand(checkStateChangeCommand, m_window);
  }
}

LRowColor LRowColorOf(const LRGBColor& color) {
  // The high byte of each channel counts: 0x8000 gives 128 / 255, about 0.502.
  return {(color.red >> 8) / 255.0, (color.green >> 8) / 255.0, (color.blue >> 8) / 255.0};
}

namespace {
LRowColor ColorOf(const LGuiColor& color) { return LRowColorOf(color.rgb); }
}  // namespace

void LCocoaListViewManager::SetBackgroundColor(int row, const LGuiColor& color) {
  LCocoaOutlineViewRowModel* model = row < 0 ? nullptr : TreeNodeOfRow(row);
  if (!model) return;
  // The colour is kept in the row, not by row number, so it moves with the row when the list is
  // sorted.
  model->backgroundColor = ColorOf(color);
  model->hasBackgroundColor = true;
  ReloadAndRestoreSelections();
}

void LCocoaListViewManager::SetBackgroundColors(const std::vector<std::pair<int, LGuiColor>>& rows) {
  bool any = false;
  for (const auto& [row, color] : rows) {
    LCocoaOutlineViewRowModel* model = row < 0 ? nullptr : TreeNodeOfRow(row);
    if (!model) continue;
    model->backgroundColor = ColorOf(color);
    model->hasBackgroundColor = true;
    any = true;
  }
  // One reload serves all the rows, where SetBackgroundColor reloads for each call. Rows that do
  // not exist are skipped, and without a single hit there is no reload.
  if (any) ReloadAndRestoreSelections();
}

void LCocoaListViewManager::SetTextColor(int row, const LGuiColor& color) {
  LCocoaOutlineViewRowModel* model = row < 0 ? nullptr : TreeNodeOfRow(row);
  if (!model) return;
  model->textColor = ColorOf(color);
  model->hasTextColor = true;
  ReloadAndRestoreSelections();
}

void LCocoaListViewManager::ResetTextColor(int row) {
  if (LCocoaOutlineViewRowModel* model = TreeNodeOfRow(row)) {
    // Clearing the flag is enough; the old colour value stays behind it.
    model->hasTextColor = false;
    ReloadAndRestoreSelections();
  }
}

bool LCocoaListViewManager::IsTextColorSet(int row) {
  LCocoaOutlineViewRowModel* model = TreeNodeOfRow(row);
  return model && model->hasTextColor;
}

// ---- Cells as the view shows them ----

const char* LCocoaListViewManager::CellText(int row, int displayColumn) {
  int column = DataColumnOfDisplay(displayColumn);
  LCocoaOutlineViewRowModel* node = column < 0 ? nullptr : TreeNodeOfRow(row);
  const char* text = node ? node->GetColumnText(column) : "";
  if (column < 0 || static_cast<size_t>(column) >= m_dateColumns.size() || !m_dateColumns[column]) return text;
  // The stored text is left as it is and only the shown one is put into the system's date form, so
  // GetItemText still gives the stored form. The result lives in m_shownCell until the next date
  // cell is read.
  LFormatStoredDateInForm(text, m_dateForm, m_shownCell);
  return m_shownCell.c_str();
}

cairo_surface_t* LCocoaListViewManager::CellImage(int row, int displayColumn) {
  int column = DataColumnOfDisplay(displayColumn);
  auto* node = column < 0 ? nullptr : static_cast<LCocoaListViewRowModel*>(TreeNodeOfRow(row));
  int image = node ? node->ImageForColumn(column) : -1;
  // An image number is kept in the row apart from the list of images, so it is checked against the
  // list again before use.
  return image >= 0 && image < static_cast<int>(images.size()) ? images[image]->GetSurface() : nullptr;
}

// ---- Cell kinds and handlers ----

void LCocoaListViewManager::SetExtColumns(const LVExtCol* table) {
  if (!m_view || !table) return;
  auto& columns = m_view->Columns();
  bool anyEditable = false;
  // The table ends at the first entry whose column does not exist, as a negative one.
  for (const LVExtCol* e = table; e->column >= 0 && e->column < static_cast<int>(columns.size()); ++e) {
    columns[e->column].kind = e->type;
    columns[e->column].editable = e->type == kLCellEditable;
    anyEditable = anyEditable || e->type == kLCellEditable;
  }
  // The list's own flag follows this table alone: without an editable entry, editing is off for
  // the whole list, whatever was set before.
  m_view->editable = anyEditable;
  m_view->ColumnsChanged();
}

void LCocoaListViewManager::SetDropDownColumns(const LVDropDownCol* table) {
  if (!m_view || !table) return;
  auto& columns = m_view->Columns();
  for (const LVDropDownCol* e = table; e->column >= 0 && e->column < static_cast<int>(columns.size()); ++e)
    columns[e->column].kind = kLCellPullDown;
  m_view->ColumnsChanged();
}

int LCocoaListViewManager::ColumnKind(int dataColumn) {
  int d = m_view ? m_view->DisplayColumnOfData(dataColumn) : -1;
  return d < 0 ? 0 : m_view->Columns()[d].kind;
}

void LCocoaListViewManager::ShowExtControlForRow(int row, int column, bool click) {
  if (!m_view || column < 0 || column >= DataColumnCount()) return;
  // A pending reload runs first, so that the row number given to the editor or the handler matches
  // the rows shown.
  ReloadAndRestoreSelectionsNow(false);
  int kind = ColumnKind(column);
  if (kind == kLCellButton) {
    // A button cell reacts to a click alone, while the editable cell below starts its edit however
    // it was reached.
    if (extendedColumnsHandler && click) extendedColumnsHandler->OnCellClick(row, column);
  } else if (kind == kLCellEditable) {
    m_view->EditItem(row, m_view->DisplayColumnOfData(column));
    if (extendedColumnsHandler) extendedColumnsHandler->OnBeginEdit(ListId(), column, row);
  }
}

void LCocoaListViewManager::HandleBeginEditing(int row, int displayColumn, const char* text) {
  if (editHandler) editHandler->OnBeginLabelEdit(ListId());
  int column = DataColumnOfDisplay(displayColumn);
  if (extendedColumnsHandler && text && row >= 0 && column >= 0) {
    extendedColumnsHandler->OnBeginEdit(ListId(), column, row);
    // The handler gets the cell's present text as a first change, right after the start of the
    // edit, so it knows the text before anything is typed.
    extendedColumnsHandler->OnTextChange(ListId(), row, column, text);
  }
}

void LCocoaListViewManager::HandleEditChanging(int row, int displayColumn, const char* text) {
  int column = DataColumnOfDisplay(displayColumn);
  if (extendedColumnsHandler && text && row >= 0 && column >= 0)
    extendedColumnsHandler->OnTextChange(ListId(), row, column, text);
}

void LCocoaListViewManager::TextFieldReceivedFocus(int row, int displayColumn, const char* text) {
  HandleEditChanging(row, displayColumn, text);
}

void LCocoaListViewManager::HandleEndEditing(int row, int displayColumn, const char* text) {
  // A handler may drop the last reference to this manager. The one held here keeps the members
  // readable until the end of the method.
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  // A null text reaches no handler, but the window and the row are still drawn again.
  if (text) {
    if (editHandler) editHandler->OnEndLabelEdit(ListId(), text);
    int column = DataColumnOfDisplay(displayColumn);
    if (extendedColumnsHandler && row >= 0 && column >= 0)
      extendedColumnsHandler->OnEndEdit(ListId(), row, column, text, m_window ? m_window->m_view : nullptr);
  }
  if (m_window) m_window->Redraw();
  // Checked after the handlers have run, since they may have detached the view.
  if (m_view) m_view->ReloadRow(row);
}

bool LCocoaListViewManager::OpenPullDownCell(int row, int column) {
  if (!m_view || ColumnKind(column) != kLCellPullDown || !TreeNodeOfRow(row)) return false;
  // The pull-down takes the keyboard focus, which ends an edit in another cell.
  EndRowEditing();
  ClosePullDownCell();
  // True says that the cell is a pull-down, not that a list was opened: without a handler nothing
  // is opened and the caller counts 0 entries.
  if (!dropDownColumnsHandler) return true;
  // Copied before the handler runs, because changing the row there could free the text.
  std::string title = TreeNodeOfRow(row)->GetColumnText(column);
  m_openedPDL = LRef<LCocoaPullDownListImpl>::Adopt(new LCocoaPullDownListImpl({0, 0, 0, 0}, m_window, false));
  // The opened list and its cell are recorded before FillList, so the handler can already work on
  // them.
  m_openedRow = row;
  m_openedColumn = column;
  dropDownColumnsHandler->FillList(ListId(), column, row);
  // The handler may have closed the cell again, so the list is checked once more.
  if (m_openedPDL) m_openedPDL->SelectWithTitle(title.c_str());
  return true;
}

void LCocoaListViewManager::ChoosePullDownItem(int index) {
  if (!m_openedPDL || !dropDownColumnsHandler) return;
  // A reference of its own keeps the list alive after ClosePullDownCell drops the member.
  LRef<LCocoaPullDownListImpl> pdl = m_openedPDL;
  if (index < 0 || index >= pdl->GetItemCount()) return;
  pdl->SelectAtIndex(index);
  // Title, row and column are copied because closing the cell resets them. The cell is closed
  // before the handler is called, so the handler finds no list open and may open another.
  std::string title = pdl->GetItemTitleAtIndex(index);
  int row = m_openedRow, column = m_openedColumn;
  ClosePullDownCell();
  dropDownColumnsHandler->OnItemChosen(ListId(), row, column, index, title.c_str());
}

void LCocoaListViewManager::ClosePullDownCell() {
  m_openedPDL = LRef<LCocoaPullDownListImpl>();
  m_openedRow = m_openedColumn = -1;
}

bool LCocoaListViewManager::OpenComboBoxCell(int row, int column) {
  if (!m_view || ColumnKind(column) != kLCellComboBox || !TreeNodeOfRow(row)) return false;
  EndRowEditing();
  CloseComboBoxCell();
  if (!extendedColumnsHandler) return true;
  m_openedComboBox = LRef<LCocoaComboBoxImpl>::Adopt(new LCocoaComboBoxImpl({0, 0, 0, 0}, m_window));
  // The reference made here ends with this statement. Later code reaches the manager through the
  // combo box's Manager().
  LRef<LCocoaComboBoxManager>::Adopt(new LCocoaComboBoxManager(m_openedComboBox.get(), m_window));
  m_openedComboBox->SetText(TreeNodeOfRow(row)->GetColumnText(column));
  m_openedRow = row;
  m_openedColumn = column;
  extendedColumnsHandler->FillList(ListId(), column, row);
  return true;
}

void LCocoaListViewManager::CloseComboBoxCell() {
  m_openedComboBox = LRef<LCocoaComboBoxImpl>();
  // The row and column fields are shared with the pull-down cell, so they are reset only when no
  // pull-down is open.
  if (!m_openedPDL) m_openedRow = m_openedColumn = -1;
}

int LCocoaListViewManager::CellListOpened(int row, int displayColumn) {
  int column = DataColumnOfDisplay(displayColumn);
  // Start of the display's round: the count is asked here, then the entries and the chosen one,
  // and CellListClosed ends it. A cell that is neither a pull-down nor a combo box has 0 entries.
  if (OpenPullDownCell(row, column)) return m_openedPDL ? m_openedPDL->GetItemCount() : 0;
  if (OpenComboBoxCell(row, column))
    return m_openedComboBox && m_openedComboBox->Manager() ? m_openedComboBox->Manager()->NumberOfItems() : 0;
  return 0;
}

const char* LCocoaListViewManager::CellListEntry(int index) {
  if (m_openedPDL)
    m_entry = m_openedPDL->GetItemTitleAtIndex(index);
  else if (m_openedComboBox && m_openedComboBox->Manager())
    m_entry = m_openedComboBox->Manager()->ObjectValueAtPosition(index);
  else
    m_entry.clear();
  // The pointer is good until the next call, which writes m_entry again.
  return m_entry.c_str();
}

int LCocoaListViewManager::CellListChosenEntry() {
  if (m_openedPDL) return m_openedPDL->GetSelectedItem();
  if (m_openedComboBox && m_openedComboBox->Manager())
    return m_openedComboBox->Manager()->GetItemWithText(m_openedComboBox->Text().c_str());
  // -1 stands for no chosen entry.
  return -1;
}

void LCocoaListViewManager::CellListClosed(int index) {
  if (m_openedPDL) {
    // A negative index means closed without a choice. The index matters for pull-downs alone; a
    // combo box's value comes through CellTextEntered.
    if (index >= 0)
      ChoosePullDownItem(index);
    else
      ClosePullDownCell();
  }
  CloseComboBoxCell();
}

void LCocoaListViewManager::CellTextEntered(int row, int displayColumn, const char* text) {
  // A combo-box cell's value reaches the handlers as the end of an edit of the cell.
  if (ColumnKind(DataColumnOfDisplay(displayColumn)) == kLCellComboBox) HandleEndEditing(row, displayColumn, text);
}

void LCocoaListViewManager::CellButtonClicked(int row, int displayColumn) {
  ClickButtonCell(row, DataColumnOfDisplay(displayColumn));
}

void LCocoaListViewManager::ClickButtonCell(int row, int column) {
  // The row must still exist when the click arrives, and clicks on cells of other kinds are
  // ignored.
  if (ColumnKind(column) != kLCellButton || row < 0 || !TreeNodeOfRow(row)) return;
  if (extendedColumnsHandler) extendedColumnsHandler->OnCellClick(row, column);
}

// ---- Row drags ----

namespace {
// The list the current row drag started from.
LCocoaListViewImpl* g_listViewDraggedView = nullptr;
}  // namespace

LCocoaListViewImpl* LCocoaListViewManager::DraggedView() { return g_listViewDraggedView; }

void LCocoaListViewManager::ResetDraggingSession() {
  StopDragAutoScroll();
  // Gives back the references DragBegan took. With no drag under way the list is empty, so this
  // can be called at any time.
  for (LCocoaOutlineViewRowModel* node : m_draggedNodes) node->Release();
  m_draggedNodes.clear();
  // The pointer is shared by all lists, so it is cleared only when it names this list's drag. The
  // test must come before m_dragView is reset.
  if (g_listViewDraggedView && g_listViewDraggedView == m_dragView) g_listViewDraggedView = nullptr;
  m_dragView = nullptr;
  m_dragging = false;
}

void LCocoaListViewManager::DetachView() {
  // The drag is ended while the view is still attached, before the base class lets go of it.
  ResetDraggingSession();
  LCocoaOutlineViewManager::DetachView();
}

bool LCocoaListViewManager::ListPointToWindowPoints(double x, double y, double* wx, double* wy) {
  *wx = *wy = 0;
  if (!m_view || !m_window || !m_window->m_view) return false;
  double ox = x, oy = y;
  // The peer first turns a point of the row area into one of the view. Without a peer the two are
  // taken as the same.
  if (LListPeer* peer = m_view->ListPeer()) peer->RowAreaPointToView(x, y, &ox, &oy);
  // Adds up the frame origins on the way to the window's view: from (1, 1) in a list at (10, 20)
  // inside a container at (5, 5) this makes (16, 26).
  for (LCocoaView* v = m_view; v && v != m_window->m_view; v = v->Superview()) {
    ox += v->Frame().x;
    oy += v->Frame().y;
  }
  *wx = ox;
  *wy = oy;
  return true;
}

void LCocoaListViewManager::ListPointToWindowPixels(double x, double y, int* px, int* py) {
  double ox, oy;
  *px = *py = 0;
  // The result stays (0, 0) when the list is in no window. Otherwise points are scaled and rounded
  // to the nearest pixel: 10.3 at scale 2 gives 21.
  if (!ListPointToWindowPoints(x, y, &ox, &oy)) return;
  double scale = m_window->m_platformWindow ? m_window->m_platformWindow->BackingScaleFactor() : 1;
  *px = static_cast<int>(std::floor(ox * scale + 0.5));
  *py = static_cast<int>(std::floor(oy * scale + 0.5));
}

void LCocoaListViewManager::DragBegan(const int* rows, int count) {
  if ((!lvDragHandler && !dragSource) || !m_view || count <= 0) return;
  // Anything left from an earlier drag is released before new rows are collected.
  ResetDraggingSession();
  std::vector<int> selection;
  for (int i = 0; i < count; ++i)
    if (LCocoaOutlineViewRowModel* node = TreeNodeOfRow(rows[i])) {
      // Retained, so a row deleted during the drag can still be read until ResetDraggingSession.
      node->Retain();
      m_draggedNodes.push_back(node);
      selection.push_back(rows[i]);
    }
  if (m_draggedNodes.empty()) return;
  m_dragging = true;
  g_listViewDraggedView = m_dragView = ListView();
  // Exactly the dragged rows are selected, and before the handler hears of the drag: it reads
  // them as the selection, and the press's own selection change may still be on its way from
  // the display when a fast drag begins.
  m_view->SelectRowIndexes(selection, false);
  if (lvDragHandler) lvDragHandler->OnDragStart(ListId());
  // The handler may have ended the drag, by detaching the view for example, so the flag is read
  // again.
  if (dragSource && m_dragging) BeginRowsDrag();
}

void LCocoaListViewManager::BeginRowsDrag() {
  // The rows travel as their cell texts: one line a row, the shown columns' texts between tabs.
  std::string text;
  for (LCocoaOutlineViewRowModel* node : m_draggedNodes) {
    bool first = true;
    for (const LOutlineColumn& column : m_view->Columns()) {
      // The check-box column has no text and is left out. The others come in display order, so two
      // rows of two cells read "a\tb\nc\td\n".
      if (column.dataColumn < 0) continue;
      if (!first) text += '\t';
      first = false;
      text += node->GetColumnText(column.dataColumn);
    }
    text += '\n';
  }
  auto data = std::make_unique<LDragSourceDataProvider>(text.data(), text.size());
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  // The callback holds a reference to the manager, so the manager lives until the drag has ended
  // even if its window goes earlier.
  auto ended = [this, keepAlive](bool) {
    // Copied before the reset. This way of ending reports (-1, -1) as the place and makes no
    // OnDrop call.
    LListViewDragHandler* handler = lvDragHandler;
    ResetDraggingSession();
    if (handler) handler->OnDragEnd(ListId(), -1, -1);
  };
  if (dragSource->BeginListDrag(m_view, m_view->ListPeer(), kLListViewRowPasteboardType, std::move(data), ended))
    StopDragAutoScroll();  // the rows are over other views now
}

void LCocoaListViewManager::DragMoved(double x, double y) {
  if (!m_dragging || !lvDragHandler) return;
  int px, py;
  ListPointToWindowPixels(x, y, &px, &py);
  // The handler gets window pixels, while the scrolling below works with the list's own points.
  lvDragHandler->OnDragMove(ListId(), px, py);
  FollowDragPointer(x, y);
}

void LCocoaListViewManager::DragEnded(double x, double y) {
  if (!m_dragging) return;
  StopDragAutoScroll();
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  int count = VisibleRowCount();
  double h = m_view && m_view->ListPeer() ? m_view->ListPeer()->RowHeight() : 17;
  int target;
  // The target is the row under the pointer, or the row count when it is below the last one. With
  // rows 17 high, y = 40 gives 2. The range is tested before the cast, because converting a double
  // that does not fit an int is undefined.
  if (y < 0)
    target = 0;
  else if (!std::isfinite(y) || y / h >= count)
    target = count;
  else
    target = static_cast<int>(y / h);
  int px, py;
  // The pixels and the handler are taken before the reset, and the calls come after it. While the
  // handler runs, this list therefore no longer counts as dragged, and the handler may start anew
  // or remove the list.
  ListPointToWindowPixels(x, y, &px, &py);
  LListViewDragHandler* handler = lvDragHandler;
  ResetDraggingSession();
  if (handler) {
    // The drop comes before the end of the drag, so the handler can still rely on what it prepared
    // in OnDragStart.
    handler->OnDrop(ListId(), target);
    handler->OnDragEnd(ListId(), px, py);
  }
}
