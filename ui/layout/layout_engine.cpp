// The layout engine: the element base, rows, then the table's building operations, measuring,
// distribution of width, arrangement and the tree operations. Instantiated for LWindow.
#include "ui/layout/layout_engine.h"

#include <algorithm>

#include "ui/window/window.h"

namespace {
int AddSaturated(int a, int b) {
  if (a == kLLayoutUnbounded || b == kLLayoutUnbounded) return kLLayoutUnbounded;
  int64_t s = static_cast<int64_t>(a) + b;
  return s >= kLLayoutUnbounded ? kLLayoutUnbounded : static_cast<int>(s);
}

// Calls f(row index, element, column index) for every element of every row, in order.
template <class Row, class F>
void ForEachCell(const LList<Row>& rows, F f) {
  int r = 0;
  for (Row* row = rows.First(); row; row = row->next, ++r) {
    int k = 0;
    for (LGUILayoutElement* e = row->m_elements.First(); e; e = e->next) {
      f(r, e, k);
      k += e->m_geometry.colSpan;
    }
  }
}

// Spreads extra = size - minimum over the lines by their cumulative stretch.
void Spread(const std::vector<int>& pos, const std::vector<int>& cum, int minimum, int stretch,
            int size, std::vector<int>& out) {
  out = pos;
  if (size > minimum && stretch > 0) {
    int64_t extra = size - minimum;
    for (size_t i = 0; i < pos.size(); ++i)
      out[i] = pos[i] + static_cast<int>(extra * cum[i] / stretch);
  }
}

int PlaceLayoutEngine(int start, int end, int limit, int align, int* size) {
  int avail = end - start;
  if (limit < avail) {
    *size = limit;
    if (align == 2) return end - limit;
    if (align == 1) return start + ((avail - limit) >> 1);
    return start;
  }
  *size = avail;
  return start;
}
}  // namespace

// ---- Element base ----

double LGUILayoutElement::WidthClassFor(LWindow* window, int width) {
  int u = window ? static_cast<int>(static_cast<double>(window->m_charWidthPixels) + 0.5) : 0;
  if (u == 0) return 0.3;
  int n = width / u;
  if (n < 31) return 0.3;
  if (n <= 60) return 0.6;
  if (n <= 100) return 1.0;
  if (n <= 125) return 1.25;
  return 1.5;
}

LGUILayoutElement* LGUILayoutElement::CopyBase(LGUILayoutElement* copy) const {
  copy->m_geometry = m_geometry;
  copy->m_breakpoint = m_breakpoint;
  copy->m_topLevel = m_topLevel;
  copy->m_visible = m_visible;
  return copy;
}

// ---- Rows ----

template <class W>
void LGUILayoutHorizontalTemplate<W>::Append(LGUILayoutElement* item) {
  m_elements.PushBack(item);
}

template <class W>
void LGUILayoutHorizontalTemplate<W>::Show(W* window, bool show) {
  for (LGUILayoutElement* e = m_elements.First(); e; e = e->next) e->Show(window, show);
}

template <class W>
LGUILayoutElement* LGUILayoutHorizontalTemplate<W>::AnyVisible(W* window) {
  for (LGUILayoutElement* e = m_elements.First(); e; e = e->next)
    if (e->AnyControlVisible(window)) return e;
  return nullptr;
}

template <class W>
void LGUILayoutHorizontalTemplate<W>::Measure() {
  for (LGUILayoutElement* e = m_elements.First(); e; e = e->next)
    if (e->m_visible) e->Measure();
}

template <class W>
void LGUILayoutHorizontalTemplate<W>::MeasureForClass(double widthClass) {
  for (LGUILayoutElement* e = m_elements.First(); e; e = e->next)
    if (e->m_visible) e->MeasureForClass(widthClass);
}

template <class W>
LGUILayoutHorizontalTemplate<W>* LGUILayoutHorizontalTemplate<W>::Clone() {
  auto* copy = new LGUILayoutHorizontalTemplate(m_window);
  for (LGUILayoutElement* e = m_elements.First(); e; e = e->next) copy->Append(e->Clone());
  return copy;
}

// ---- Table: building ----

template <class W>
LGUILayoutTableTemplate<W>::LGUILayoutTableTemplate() {
  m_geometry.hStretch = 100;
  m_geometry.vStretch = 100;
  m_geometry.hAlign = 1;
  m_geometry.vAlign = 1;
}

template <class W>
LGUILayoutTableTemplate<W>::~LGUILayoutTableTemplate() {
  m_columns.clear();
  ClearRows();
}

template <class W>
void LGUILayoutTableTemplate<W>::BeginForWindow(W* window) {
  m_window = window;
  ClearRows();
  m_rowCount = m_columnCount = 0;
  m_measured = false;
}

template <class W>
void LGUILayoutTableTemplate<W>::ClearRows() {
  bool openInList = false;
  for (const auto& row : m_rows) openInList = openInList || &row == m_openRow;
  m_rows.RemoveAll();
  if (!openInList) delete m_openRow;
  m_openRow = nullptr;
}

template <class W>
LGUILayoutHorizontalTemplate<W>* LGUILayoutTableTemplate<W>::BeginRow() {
  EndRow();
  m_openRow = new LGUILayoutHorizontalTemplate<W>(m_window);
  return m_openRow;
}

template <class W>
LGUILayoutHorizontalTemplate<W>* LGUILayoutTableTemplate<W>::EndRow() {
  auto* row = m_openRow;
  if (!row) return nullptr;
  m_rows.PushBack(row);
  m_openRow = nullptr;
  return row;
}

template <class W>
LGUILayoutElement* LGUILayoutTableTemplate<W>::Add(LGUILayoutElement* item) {
  if (!m_openRow) BeginRow();
  if (!item) item = new LGUILayoutSpacer;
  m_openRow->Append(item);
  item->m_topLevel = false;
  return item;
}

// ---- Table: measuring ----

template <class W>
double LGUILayoutTableTemplate<W>::MeasureForClass(double v) {
  EndRow();
  if (m_collapsible) m_collapsed = v <= m_collapseThreshold;
  for (auto* row = m_rows.First(); row; row = row->next) row->MeasureForClass(v);

  double w = v;
  ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int) {
    double t = e->m_breakpoint;
    if (t < v) w = (w == v) ? t : std::max(w, t);
  });
  if (m_collapsible && !m_collapsed) w = (w == v) ? m_collapseThreshold : std::max(w, m_collapseThreshold);

  // Counts.
  int R = 0, C = 0, r = 0;
  for (auto* row = m_rows.First(); row; row = row->next, ++r) {
    int s = 0, m = 0;
    bool any = false;
    for (LGUILayoutElement* e = row->m_elements.First(); e; e = e->next) {
      s += e->m_geometry.colSpan;
      m = std::max(m, e->m_geometry.rowSpan);
      any = true;
    }
    C = std::max(C, s);
    R = any ? std::max(R, r + m) : R + 1;
  }
  m_rowCount = R;
  m_columnCount = C;
  if (static_cast<int>(m_columns.size()) < C) m_columns.resize(C);

  LGUILayoutGeometry& g = m_geometry;
  if (m_collapsed) {
    m_colPos.clear();
    m_colStretchSum.clear();
    m_colPosForWidth.clear();
    m_rowPos.clear();
    m_rowStretchSum.clear();
    m_rowPosForHeight.clear();
    int minW = 0, minH = 0, maxW = 0;
    ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int k) {
      if (!e->m_visible || !ColumnVisible(k)) return;
      minW = std::max(minW, e->m_geometry.minWidth);
      minH += e->m_geometry.minHeight;
      int l = e->WidthLimit();
      maxW = (maxW == kLLayoutUnbounded || l == kLLayoutUnbounded) ? kLLayoutUnbounded : std::max(maxW, l);
    });
    g.minWidth = minW;
    g.minHeight = minH;
    g.hStretch = 100;
    g.vStretch = 0;
    g.maxWidth = maxW;
    m_breakpoint = w;
    m_measured = true;
    return w;
  }

  // Per-line statistics.
  std::vector<int> colStretch(C, kLLayoutUnbounded), colMax(C, 0);
  std::vector<int> rowStretch(R, kLLayoutUnbounded), rowMax(R, 0);
  ForEachCell(m_rows, [&](int r2, LGUILayoutElement* e, int k) {
    if (!ColumnVisible(k)) {
      colStretch[k] = 0;
      return;
    }
    if (!e->m_visible) return;
    rowStretch[r2] = std::min(rowStretch[r2], e->m_geometry.vStretch);
    colStretch[k] = std::min(colStretch[k], e->m_geometry.hStretch);
    rowMax[r2] = std::max(rowMax[r2], e->HeightLimit());
    colMax[k] = std::max(colMax[k], e->WidthLimit());
  });
  auto sums = [](const std::vector<int>& stretch, const std::vector<int>& maxima, int* stretchSum,
                 int* maxSum) {
    *stretchSum = 0;
    *maxSum = 0;
    for (size_t i = 0; i < stretch.size(); ++i) {
      if (stretch[i] == kLLayoutUnbounded) continue;
      *stretchSum += stretch[i];
      *maxSum = AddSaturated(*maxSum, maxima[i]);
    }
  };
  sums(rowStretch, rowMax, &g.vStretch, &g.maxHeight);
  sums(colStretch, colMax, &g.hStretch, &g.maxWidth);

  // Positions: single-span elements size their lines first, spanning ones widen their last line
  // that stretches (their last line when none does), so that the room a spanning element needs
  // goes where the extra room of a wider window goes too, not to a margin.
  auto widened = [&](int first, int end) {
    for (int i = end - 1; i >= first; --i)
      if (colStretch[i] > 0 && colStretch[i] != kLLayoutUnbounded) return i + 1;
    return end;
  };
  m_colPos.assign(C + 1, 0);
  m_colStretchSum.assign(C + 1, 0);
  m_rowPos.assign(R + 1, 0);
  m_rowStretchSum.assign(R + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    ForEachCell(m_rows, [&](int r2, LGUILayoutElement* e, int k) {
      if (!e->m_visible || !ColumnVisible(k)) return;
      int e2 = k + e->m_geometry.colSpan, f = r2 + e->m_geometry.rowSpan;
      if (e2 <= C && (pass == 1 || e->m_geometry.colSpan == 1)) {
        int grow = m_colPos[k] - m_colPos[e2] + e->m_geometry.minWidth;
        if (grow > 0)
          for (int i = e->m_geometry.colSpan > 1 ? widened(k, e2) : e2; i <= C; ++i) m_colPos[i] += grow;
      }
      if (f <= R && (pass == 1 || e->m_geometry.rowSpan == 1)) {
        int grow = m_rowPos[r2] - m_rowPos[f] + e->m_geometry.minHeight;
        if (grow > 0)
          for (int i = f; i <= R; ++i) m_rowPos[i] += grow;
      }
    });
  }
  for (int k = 0; k < C; ++k)
    m_colStretchSum[k + 1] = m_colStretchSum[k] + (colStretch[k] == kLLayoutUnbounded ? 0 : colStretch[k]);
  for (int i = 0; i < R; ++i)
    m_rowStretchSum[i + 1] = m_rowStretchSum[i] + (rowStretch[i] == kLLayoutUnbounded ? 0 : rowStretch[i]);
  g.minWidth = m_colPos[C];
  g.minHeight = m_rowPos[R];
  m_breakpoint = w;
  m_measured = true;
  return w;
}

template <class W>
void LGUILayoutTableTemplate<W>::PositionsForWidth(int width, std::vector<int>& out) const {
  Spread(m_colPos, m_colStretchSum, m_geometry.minWidth, m_geometry.hStretch, width, out);
}

template <class W>
void LGUILayoutTableTemplate<W>::Distribute(int width) {
  if (!m_measured || m_collapsed) return;
  PositionsForWidth(width, m_colPosForWidth);
  const std::vector<int>& pos = m_colPosForWidth;
  std::fill(m_rowPos.begin(), m_rowPos.end(), 0);
  int R = m_rowCount;
  ForEachCell(m_rows, [&](int r, LGUILayoutElement* e, int k) {
    if (!e->m_visible || !ColumnVisible(k)) return;
    int end = std::min(k + e->m_geometry.colSpan, m_columnCount);
    e->Distribute(pos[end] - pos[k]);
    int f = r + e->m_geometry.rowSpan;
    if (f > R) return;
    int grow = m_rowPos[r] - m_rowPos[f] + e->m_geometry.minHeight;
    if (grow > 0)
      for (int i = f; i <= R; ++i) m_rowPos[i] += grow;
  });
  m_geometry.minHeight = m_rowPos.empty() ? 0 : m_rowPos[R];
}

// ---- Table: arranging ----

template <class W>
void LGUILayoutTableTemplate<W>::Arrange(LWindow* window, int x, int y, int width, int height) {
  if (m_topLevel) {
    double c = WidthClassFor(window, width);
    for (;;) {
      double bp = MeasureForClass(c);
      if (m_geometry.minWidth <= width || bp >= c) break;
      c = bp;
    }
    Distribute(width);
  }
  if (m_collapsed) {
    int y2 = y;
    ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int k) {
      if (!e->m_visible || !ColumnVisible(k)) return;
      int w2;
      int x2 = PlaceLayoutEngine(x, x + width, e->WidthLimit(), e->m_geometry.hAlign, &w2);
      e->Arrange(window, x2, y2, w2, e->m_geometry.minHeight);
      y2 += e->m_geometry.minHeight;
    });
    return;
  }
  PositionsForWidth(width, m_colPosForWidth);
  Spread(m_rowPos, m_rowStretchSum, m_geometry.minHeight, m_geometry.vStretch, height,
         m_rowPosForHeight);
  const std::vector<int>& cols = m_colPosForWidth;
  const std::vector<int>& rows = m_rowPosForHeight;
  ForEachCell(m_rows, [&](int r, LGUILayoutElement* e, int k) {
    if (!e->m_visible) return;
    int ce = std::min(k + e->m_geometry.colSpan, m_columnCount);
    int re = std::min(r + e->m_geometry.rowSpan, m_rowCount);
    int w2, h2;
    int x2 = PlaceLayoutEngine(x + cols[k], x + cols[ce], e->WidthLimit(), e->m_geometry.hAlign, &w2);
    int y2 = PlaceLayoutEngine(y + rows[r], y + rows[re], e->HeightLimit(), e->m_geometry.vAlign, &h2);
    m_lastCellWidth = w2;
    m_lastCellHeight = h2;
    e->Arrange(window, x2, y2, w2, h2);
  });
  // Columns switched on or off since the last arrangement: every element in them follows.
  std::vector<char> changed(m_columns.size(), 0);
  for (size_t k = 0; k < m_columns.size(); ++k) changed[k] = m_columns[k].visibilityChanged;
  ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int k) {
    if (e->m_visible && k < static_cast<int>(changed.size()) && changed[k])
      e->Show(window, m_columns[k].visible);
  });
  for (size_t k = 0; k < m_columns.size(); ++k)
    if (changed[k]) m_columns[k].visibilityChanged = false;
}

// ---- Table: tree operations ----

template <class W>
void LGUILayoutTableTemplate<W>::Show(LWindow* window, bool show) {
  ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int k) {
    if (e->m_visible) e->Show(window, ColumnVisible(k) ? show : false);
  });
}

template <class W>
bool LGUILayoutTableTemplate<W>::AnyControlVisible(LWindow* window) {
  for (auto* row = m_rows.First(); row; row = row->next)
    if (row->AnyVisible(window)) return true;
  return false;
}

template <class W>
LGUILayoutElement* LGUILayoutTableTemplate<W>::FindById(int id) {
  for (auto* row = m_rows.First(); row; row = row->next)
    for (LGUILayoutElement* e = row->m_elements.First(); e; e = e->next) {
      if (e->ControlId() == id) return e;
      if (LGUILayoutElement* found = e->FindById(id)) return found;
    }
  return nullptr;
}

template <class W>
void LGUILayoutTableTemplate<W>::CollectById(int id, std::vector<LGUILayoutElement*>& list) {
  ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int) { e->CollectById(id, list); });
}

template <class W>
void LGUILayoutTableTemplate<W>::CollectControlIds(std::vector<int>& list) {
  ForEachCell(m_rows, [&](int, LGUILayoutElement* e, int) { e->CollectControlIds(list); });
}

template <class W>
LGUILayoutElement* LGUILayoutTableTemplate<W>::CopyTable(LGUILayoutTableTemplate* copy) const {
  CopyBase(copy);
  copy->m_window = m_window;
  copy->m_collapsible = m_collapsible;
  copy->m_collapseThreshold = m_collapseThreshold;
  LGUILayoutHorizontalTemplate<W>* last = nullptr;
  for (auto* row = m_rows.First(); row; row = row->next) {
    auto* rowCopy = row->Clone();
    copy->m_rows.InsertAfter(last, rowCopy);
    last = rowCopy;
    if (row == m_openRow) copy->m_openRow = rowCopy;
  }
  copy->m_columns = m_columns;
  for (auto& c : copy->m_columns) c.reserved = 0;
  return copy;
}

template <class W>
LGUILayoutElement* LGUILayoutTableTemplate<W>::Clone() {
  return CopyTable(new LGUILayoutTableTemplate);
}

template <class W>
int LGUILayoutTableTemplate<W>::MaxCellsInRow() const {
  int most = 0;
  auto count = [&](LGUILayoutHorizontalTemplate<W>* row) {
    int n = 0;
    for (LGUILayoutElement* e = row->m_elements.First(); e; e = e->next) ++n;
    most = std::max(most, n);
  };
  for (auto* row = m_rows.First(); row; row = row->next) count(row);
  if (m_openRow) count(m_openRow);  // an open row is not yet in the list
  return most;
}

template class LGUILayoutHorizontalTemplate<LWindow>;
template class LGUILayoutTableTemplate<LWindow>;
template class LGUILayoutRootTableTemplate<LWindow>;
