// Layout elements and builders: the metrics, the table kinds, the switch, the flow and the stacks,
// then the builder operations of LGUILayoutTableTemplate and the standard button row.
#include "ui/layout/layout_builders.h"

#include <algorithm>

#include "platform/views/view.h"
#include "ui/controls/button_row.h"
#include "ui/window/window.h"

// ---- Metrics ----

int LLayoutCharWidths(LWindow* window, float f) {
  // Adding 0.5 before the cast rounds to the nearest pixel: 1.25 characters of 7 pixels are 8.75
  // and give 9.
  return window ? static_cast<int>(f * window->m_charWidthPixels + 0.5f) : 0;
}

int LLayoutCharHeights(LWindow* window, float f) {
  return window ? static_cast<int>(f * window->m_charHeightPixels + 0.5f) : 0;
}

// Ids without a control are skipped. When nothing has a width the result is 0 without the extra
// half character, so a form without labels gets no label column.
int LLabelColumnWidth(LWindow* window, const int* labelIds, int count) {
  int widest = 0;
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!LFindControlOf(window, labelIds[i])) continue;
    text = LControlText(window, labelIds[i]);
    // A radio button or check box as a row's label needs its mark beside its text.
    widest = std::max({widest, LMeasureLabelText(window, text.c_str()), LGetCheckBoxWidth(window, labelIds[i])});
  }
  // A label draws its text a few points inside its frame; half a character covers it.
  return widest ? widest + LLayoutCharWidths(window, 0.5f) : 0;
}

// Both ends are included, and nothing happens when last is below first.
void LShowControlRange(LWindow* window, int first, int last, bool show) {
  for (int id = first; id <= last && id >= first; ++id) {
    LShowControl(window, id, show);
    if (id == last) break;  // no overflow past INT_MAX
  }
}

// ---- Cells ----

bool LGUILayoutControlElement::AnyControlVisible(LWindow* window) {
  // A view without a superview counts as not visible, as does one inside a hidden parent.
  // LGUILayoutPageStack relies on this answer to find the page that is showing.
  LCocoaView* view = window ? LFindControl(window->m_view, m_id) : nullptr;
  return view && view->HasSuperview() && !view->IsHiddenOrHasHiddenAncestor();
}

void LGUILayoutTextLineCell::Arrange(LWindow* window, int x, int y, int w, int h) {
  // The height given is ignored: the control stays one text line high, one unit below the cell's
  // top, however tall its row becomes.
  LSetControlRect(window, m_id, {x, y + 1, w, LLayoutCharHeights(window, 1.23f)});
}

namespace {
// The spacer is owned by whatever table it is added to. The pointer stays usable, which
// AddButtonRow needs to set its filler's width afterwards.
LGUILayoutSpacer* NewSpacer(int minWidth, int minHeight, int hStretch, int vStretch) {
  auto* s = new LGUILayoutSpacer;
  s->m_geometry.minWidth = minWidth;
  s->m_geometry.minHeight = minHeight;
  s->m_geometry.hStretch = hStretch;
  s->m_geometry.vStretch = vStretch;
  return s;
}

// Alignment 0 places at the start, 1 in the middle and 2 at the end. The vertical stretch is 0, so
// these cells do not ask for spare height.
LGUILayoutControlElement* NewCell(int id, int minWidth, int minHeight, int hStretch, int hAlign,
                               int vAlign) {
  auto* c = new LGUILayoutControlElement(id, minWidth, minHeight, hStretch, 0);
  c->m_geometry.hAlign = hAlign;
  c->m_geometry.vAlign = vAlign;
  return c;
}

// Takes item into an empty place; an element offered for a taken place is deleted.
void TakeInto(LGUILayoutElement*& place, LGUILayoutElement* item) {
  if (!item) return;
  if (place) {
    delete item;
    return;
  }
  // The parent now measures the element. Left as top-level, a switch or split pane would start its
  // own measure loop when arranged.
  item->m_topLevel = false;
  place = item;
}

// The measure loop of a top-level element: step down the width classes until the element fits
// or its breakpoint stops moving, then spread the width.
void MeasureTopLevel(LGUILayoutElement* e, LWindow* window, int width) {
  double c = e->WidthClassFor(window, width);
  for (;;) {
    double bp = e->MeasureForClass(c);
    // The second test ends the loop: c must fall on each further pass. If a pass at 0.3 returns
    // 0.3 there is no narrower form, and the element is laid out even though it is too wide.
    if (e->m_geometry.minWidth <= width || bp >= c) break;
    c = bp;
  }
  e->Distribute(width);
}
}  // namespace

// ---- Tables ----

LGUILayoutHorizontalTemplate<LWindow>* LGUILayoutRowTable::BeginRow() {
  if (!m_row) {
    LGUILayoutTable::BeginRow();
    m_row = LGUILayoutTable::EndRow();  // linked at once; later elements go into it
  }
  // There is only one row, so calling this again returns the same row instead of starting another.
  return m_row;
}

LGUILayoutElement* LGUILayoutRowTable::Add(LGUILayoutElement* item) {
  BeginRow();
  // A null item becomes an empty spacer, so the caller gets an element back in either case.
  if (!item) item = new LGUILayoutSpacer;
  m_row->Append(item);
  item->m_topLevel = false;
  return item;
}

LGUILayoutElement* LGUILayoutRowTable::CloneInto(LGUILayoutRowTable* copy) {
  CopyTable(copy);
  // Without this the copy would not know its row, and the next Add would start a second one.
  copy->m_row = copy->FirstRow();
  return copy;
}

LGUILayoutElement* LGUILayoutRowTable::Clone() {
  return CloneInto(new LGUILayoutRowTable(Window()));
}

// Opens and closes a row around the item, which stacks the elements from top to bottom.
LGUILayoutElement* LGUILayoutColumnTable::Add(LGUILayoutElement* item) {
  LGUILayoutTable::BeginRow();
  LGUILayoutElement* added = LGUILayoutTable::Add(item);
  LGUILayoutTable::EndRow();
  return added;
}

void LGUILayoutGroupBoxTable::BeginForWindow(LWindow* window) {
  // Only insets that are still 0 get a default, so values set earlier are kept.
  if (!m_sideInset) m_sideInset = LLayoutCharWidths(window, 1.75f);
  if (!m_topInset) m_topInset = LLayoutCharHeights(window, 1.29f);
  if (!m_bottomInset) m_bottomInset = LLayoutCharHeights(window, 0.82f);
  LGUILayoutTable::BeginForWindow(window);
  BeginRow();
  LGUILayoutTable::Add(NewSpacer(0, m_topInset, 100, 0));
  EndRow();
}

// A row opens with a side inset here and gets another in EndRow, so it holds two more cells than
// the caller adds and the caller's first cell is in the second column.
LGUILayoutHorizontalTemplate<LWindow>* LGUILayoutGroupBoxTable::BeginRow() {
  auto* row = LGUILayoutTable::BeginRow();  // ends an open row through EndRow below
  LGUILayoutTable::Add(NewSpacer(m_sideInset, 0, 0, 100));
  return row;
}

LGUILayoutHorizontalTemplate<LWindow>* LGUILayoutGroupBoxTable::EndRow() {
  // BeginRow of the base also ends up here; without an open row there is nothing to close, and no
  // stray inset must be added.
  if (!HasOpenRow()) return nullptr;
  LGUILayoutTable::Add(NewSpacer(m_sideInset, 0, 0, 100));
  return LGUILayoutTable::EndRow();
}

void LGUILayoutGroupBoxTable::Finish(LWindow* window) {
  // Adds the bottom inset as a row of its own, so it has to come after the content rows and be
  // called once.
  BeginRow();
  LGUILayoutTable::Add(NewSpacer(0, m_bottomInset, 100, 0));
  EndRow();
}

void LGUILayoutGroupBoxTable::Arrange(LWindow* window, int x, int y, int width, int height) {
  // The frame control is not a cell of the table. It gets the table's whole rectangle here, and
  // the insets keep the content inside it.
  LSetControlRect(window, m_frameId, {x, y, width, height});
  LGUILayoutTable::Arrange(window, x, y, width, height);
}

void LGUILayoutGroupBoxTable::Show(LWindow* window, bool show) {
  LShowControl(window, m_frameId, show);
  LGUILayoutTable::Show(window, show);
}

void LGUILayoutGroupBoxTable::CollectControlIds(std::vector<int>& list) {
  // The frame has to be listed by hand because the base method only knows the cells.
  list.push_back(m_frameId);
  LGUILayoutTable::CollectControlIds(list);
}

LGUILayoutElement* LGUILayoutGroupBoxTable::Clone() {
  // The insets are copied along with the rows, so the copy keeps the same spacing and a later
  // BeginForWindow would not replace them.
  auto* copy = new LGUILayoutGroupBoxTable(m_frameId);
  copy->m_sideInset = m_sideInset;
  copy->m_topInset = m_topInset;
  copy->m_bottomInset = m_bottomInset;
  return CopyTable(copy);
}

void LGUILayoutFramedTable::Arrange(LWindow* window, int x, int y, int width, int height) {
  LSetControlRect(window, m_frameId, {x, y, width, height});
  LGUILayoutTable::Arrange(window, x, y, width, height);
}

// ---- Switch ----

LGUILayoutDensitySwitch::LGUILayoutDensitySwitch(double threshold) : m_threshold(threshold) {
  // These values hold until the first measurement, which takes over the stretch of the active
  // form.
  m_geometry.hStretch = m_geometry.vStretch = 100;
  m_geometry.hAlign = m_geometry.vAlign = 1;
}

LGUILayoutDensitySwitch::~LGUILayoutDensitySwitch() {
  delete m_wide;
  delete m_narrow;
}

// The switch owns what it is given. An element offered for a form that is already set is deleted,
// so the caller must not use it afterwards.
void LGUILayoutDensitySwitch::SetWide(LGUILayoutElement* item) { TakeInto(m_wide, item); }
void LGUILayoutDensitySwitch::SetNarrow(LGUILayoutElement* item) { TakeInto(m_narrow, item); }

LGUILayoutRowTable* LGUILayoutDensitySwitch::AddWideTable(LWindow* window) {
  auto* t = new LGUILayoutRowTable(window);
  // Has to be asked before SetWide fills the place. If the place was taken, SetWide has deleted
  // the new table and null is returned instead of a dangling pointer.
  bool free = m_wide == nullptr;
  SetWide(t);
  return free ? t : nullptr;
}

LGUILayoutRowTable* LGUILayoutDensitySwitch::AddNarrowTable(LWindow* window) {
  auto* t = new LGUILayoutRowTable(window);
  bool free = m_narrow == nullptr;
  SetNarrow(t);
  return free ? t : nullptr;
}

// Chooses the form for width class c and takes over its size and stretch. It does nothing until
// both forms are set; an invisible active form leaves the switch without size.
double LGUILayoutDensitySwitch::MeasureForClass(double c) {
  if (!m_wide || !m_narrow) return m_breakpoint;
  m_isNarrow = m_threshold >= c;
  LGUILayoutElement* a = Active();
  double bp = a->MeasureForClass(c);
  if (a->m_visible) {
    m_geometry.minWidth = a->m_geometry.minWidth;
    m_geometry.minHeight = a->m_geometry.minHeight;
    m_geometry.hStretch = a->m_geometry.hStretch;
    m_geometry.vStretch = a->m_geometry.vStretch;
  } else {
    m_geometry.minWidth = m_geometry.minHeight = m_geometry.hStretch = m_geometry.vStretch = 0;
  }
  // In the wide form the child's next step counts only between the threshold and c. With threshold
  // 0.3 and c 0.8, a child's 0.5 is passed on, but 0.2 becomes 0.3, where the next pass turns
  // narrow.
  if (m_isNarrow)
    m_breakpoint = std::min(c, bp);
  else
    m_breakpoint = (bp > m_threshold && bp < c) ? bp : m_threshold;
  m_measured = true;
  return m_breakpoint;
}

void LGUILayoutDensitySwitch::Distribute(int width) {
  LGUILayoutElement* a = Active();
  // Without an earlier measurement it is not settled which form is active.
  if (!m_measured || !a || !a->m_visible) return;
  a->Distribute(width);
  // The height is read again because it can depend on the width, as in a flow that wraps into more
  // lines.
  m_geometry.minHeight = a->m_geometry.minHeight;
}

void LGUILayoutDensitySwitch::Arrange(LWindow* window, int x, int y, int width, int height) {
  // Nobody measures a top-level switch before this, so it does so itself; a nested one was
  // measured by its parent.
  if (m_topLevel) MeasureTopLevel(this, window, width);
  LGUILayoutElement* a = Active();
  if (a && a->m_visible) a->Arrange(window, x, y, width, height);
}

void LGUILayoutDensitySwitch::Show(LWindow* window, bool show) {
  // Only the active form is touched. Both forms may hold the same control, as
  // AddDensitySwitchedControl builds them, and hiding the inactive one would hide that control
  // too.
  if (LGUILayoutElement* a = Active()) a->Show(window, show);
}

bool LGUILayoutDensitySwitch::AnyControlVisible(LWindow* window) {
  LGUILayoutElement* a = Active();
  return a && a->AnyControlVisible(window);
}

LGUILayoutElement* LGUILayoutDensitySwitch::FindById(int id) {
  // Looks only in the active form, so the element found is the one that determines the present
  // layout.
  LGUILayoutElement* a = Active();
  if (!a) return nullptr;
  return a->ControlId() == id ? a : a->FindById(id);
}

void LGUILayoutDensitySwitch::CollectById(int id, std::vector<LGUILayoutElement*>& list) {
  // Collects from both forms, so a change made through the list also reaches the form that is not
  // active. The same id can therefore appear twice.
  if (m_narrow) m_narrow->CollectById(id, list);
  if (m_wide) m_wide->CollectById(id, list);
}

void LGUILayoutDensitySwitch::CollectControlIds(std::vector<int>& list) {
  if (m_narrow) m_narrow->CollectControlIds(list);
  if (m_wide) m_wide->CollectControlIds(list);
}

LGUILayoutElement* LGUILayoutDensitySwitch::Clone() {
  auto* copy = new LGUILayoutDensitySwitch(m_threshold);
  CopyBase(copy);
  if (m_wide) copy->SetWide(m_wide->Clone());
  if (m_narrow) copy->SetNarrow(m_narrow->Clone());
  return copy;
}

// ---- Child lists: the flow and the stacks ----

LGUILayoutChildList::LGUILayoutChildList() {
  m_geometry.hStretch = m_geometry.vStretch = 100;
  m_geometry.hAlign = m_geometry.vAlign = 1;
}

LGUILayoutChildList::~LGUILayoutChildList() {
  // The list owns its children, so an element must not be added to two lists.
  for (LGUILayoutElement* c : m_children) delete c;
}

void LGUILayoutChildList::AddChild(LGUILayoutElement* item) {
  if (!item) return;
  item->m_topLevel = false;
  m_children.push_back(item);
}

void LGUILayoutChildList::Show(LWindow* window, bool show) {
  for (LGUILayoutElement* e : m_children) e->Show(window, show);
}

bool LGUILayoutChildList::AnyControlVisible(LWindow* window) {
  for (LGUILayoutElement* e : m_children)
    if (e->AnyControlVisible(window)) return true;
  return false;
}

LGUILayoutElement* LGUILayoutChildList::FindById(int id) {
  for (LGUILayoutElement* e : m_children) {
    // A child itself is tried before its contents, and the first match in child order wins.
    if (e->ControlId() == id) return e;
    if (LGUILayoutElement* found = e->FindById(id)) return found;
  }
  return nullptr;
}

void LGUILayoutChildList::CollectById(int id, std::vector<LGUILayoutElement*>& list) {
  for (LGUILayoutElement* e : m_children) e->CollectById(id, list);
}

void LGUILayoutChildList::CollectControlIds(std::vector<int>& list) {
  for (LGUILayoutElement* e : m_children) e->CollectControlIds(list);
}

LGUILayoutElement* LGUILayoutChildList::CopyChildren(LGUILayoutChildList* copy) const {
  CopyBase(copy);
  for (LGUILayoutElement* e : m_children) copy->AddChild(e->Clone());
  return copy;
}

LGUILayoutControlElement* LGUILayoutFlow::AddControl(int id, const LGUILayoutGeometry& geometry) {
  auto* cell = new LGUILayoutControlElement(id, geometry);
  AddChild(cell);
  return cell;
}

// The largest minimum width and height of the visible children.
double LGUILayoutChildList::MeasureForClass(double c) {
  int w = 0, h = 0;
  for (LGUILayoutElement* e : m_children) {
    if (!e->m_visible) continue;
    // The breakpoint a child returns is not passed up; the list reports its own unchanged, so
    // children do not make the outer loop try a narrower class.
    e->MeasureForClass(c);
    // The widest child sets the minimum: a flow can put the children on separate lines and a stack
    // lays them over one another.
    w = std::max(w, e->m_geometry.minWidth);
    h = std::max(h, e->m_geometry.minHeight);
  }
  m_geometry.minWidth = w;
  m_geometry.minHeight = h;
  return m_breakpoint;
}

// Breaks the visible children into lines from left to right. With width 100, gap 10 and children
// of 40, 40 and 30, the first two take 90; the third would make 130 and starts a second line.
void LGUILayoutFlow::Distribute(int width) {
  m_lines.clear();
  Line line;
  bool any = false;
  for (size_t i = 0; i < m_children.size(); ++i) {
    LGUILayoutElement* e = m_children[i];
    if (!e->m_visible) continue;
    // Comes before the sums, because a child's minimum size may change once it knows the width.
    e->Distribute(width);
    int candidate = line.width + e->m_geometry.minWidth + (any ? m_hGap : 0);
    // A child wider than the whole flow still gets a line of its own; testing any keeps an empty
    // line from being stored ahead of it.
    if (any && candidate > width) {
      m_lines.push_back(line);
      line = Line();
      line.first = i;
      candidate = e->m_geometry.minWidth;
    } else if (!any) {
      line.first = i;
    }
    any = true;
    line.width = candidate;
    line.height = std::max(line.height, e->m_geometry.minHeight);
    line.stretch += e->m_geometry.hStretch;
    // The smallest stretch counts for the line, so one child that does not stretch keeps the whole
    // line at its natural height.
    line.minVStretch = std::min(line.minVStretch, e->m_geometry.vStretch);
  }
  if (any) m_lines.push_back(line);
  int height = 0, widest = 0;
  for (const Line& l : m_lines) {
    height += l.height;
    widest = std::max(widest, l.width);
  }
  if (!m_lines.empty()) height += static_cast<int>(m_lines.size() - 1) * m_vGap;
  // Replaces the estimate of the measure pass with the real height of the lines and the gaps
  // between them; there is no gap after the last.
  m_geometry.minHeight = height;
  m_geometry.minWidth = widest;
}

void LGUILayoutFlow::Arrange(LWindow* window, int x, int y, int width, int height) {
  int y2 = y;
  for (size_t n = 0; n < m_lines.size(); ++n) {
    const Line& line = m_lines[n];
    // A line runs up to the first child of the next one. Hidden children can lie in that span and
    // are skipped in the loop.
    size_t end = n + 1 < m_lines.size() ? m_lines[n + 1].first : m_children.size();
    int h = line.height;
    // The spare height is scaled by the line's stretch against the flow's: a line of 50 in a flow
    // of 100 grows by 20 when 40 are spare.
    if (line.minVStretch > 0 && line.minVStretch != kLLayoutUnbounded && m_geometry.vStretch > 0)
      h += static_cast<int>(static_cast<float>(line.minVStretch) / m_geometry.vStretch *
                            std::max(0, height - m_geometry.minHeight));
    int extra = std::max(0, width - line.width);
    int x2 = x;
    for (size_t i = line.first; i < end; ++i) {
      LGUILayoutElement* e = m_children[i];
      if (!e->m_visible) continue;
      int w = e->m_geometry.minWidth;
      // The spare width is divided by stretch: 100 and 50 share 30 as 20 and 10. The cast drops
      // fractions, so a few pixels can remain at the right.
      if (e->m_geometry.hStretch > 0 && line.stretch > 0)
        w += static_cast<int>(static_cast<float>(e->m_geometry.hStretch) / line.stretch * extra);
      // A child without vertical stretch keeps its own height and is then placed in the line by
      // its alignment: 2 bottom, 1 middle, otherwise top.
      int ch = e->m_geometry.vStretch ? h : e->m_geometry.minHeight;
      int cy = y2;
      if (ch < h) cy += e->m_geometry.vAlign == 2 ? h - ch : e->m_geometry.vAlign == 1 ? (h - ch) / 2 : 0;
      e->Arrange(window, x2, cy, w, ch);
      x2 += w + m_hGap;
    }
    y2 += h + m_vGap;
  }
}

LGUILayoutElement* LGUILayoutFlow::Clone() {
  return CopyChildren(new LGUILayoutFlow(m_hGap, m_vGap));
}

// ---- Stacks ----

void LGUILayoutOverlay::Distribute(int width) {
  int h = 0;
  for (LGUILayoutElement* e : m_children) {
    if (!e->m_visible) continue;
    e->Distribute(width);
    h = std::max(h, e->m_geometry.minHeight);
  }
  // The children share one place, so the tallest visible one decides the height.
  m_geometry.minHeight = h;
}

void LGUILayoutOverlay::Arrange(LWindow* window, int x, int y, int width, int height) {
  for (LGUILayoutElement* e : m_children)
    if (e->m_visible) e->Arrange(window, x, y, width, height);
}

LGUILayoutElement* LGUILayoutOverlay::Clone() {
  LGUILayoutOverlay* copy = NewEmpty();
  // Children are copied in the same order, so the selected index means the same page in the copy.
  copy->m_selected = m_selected;
  return CopyChildren(copy);
}

void LGUILayoutPageStack::Arrange(LWindow* window, int x, int y, int width, int height) {
  int visible = 0, first = -1;
  for (size_t i = 0; i < m_children.size(); ++i) {
    LGUILayoutElement* e = m_children[i];
    if (!e->m_visible) continue;
    // All pages are arranged, including those whose controls are hidden, so a page already has its
    // place when it is shown later.
    e->Arrange(window, x, y, width, height);
    if (e->AnyControlVisible(window)) {
      if (first < 0) first = static_cast<int>(i);
      ++visible;
    }
  }
  // The first page with a visible control becomes the selected one. If none shows, the earlier
  // selection is kept for a later Show.
  if (first >= 0) m_selected = first;
  // With several pages showing, the others are hidden. With one or none, visibility is left alone,
  // so arranging a hidden stack does not reveal it.
  if (visible > 1)
    for (size_t i = 0; i < m_children.size(); ++i)
      m_children[i]->Show(window, static_cast<int>(i) == m_selected);
}

void LGUILayoutPageStack::Show(LWindow* window, bool show) {
  // The showing page is noted before anything changes. Hiding the stack while page 2 shows stores
  // 2; showing it again finds no visible page and brings back 2.
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->AnyControlVisible(window)) {
      m_selected = static_cast<int>(i);
      break;
    }
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->Show(window, show && static_cast<int>(i) == m_selected);
}

// ---- Builders ----

using Table = LGUILayoutTableTemplate<LWindow>;

namespace {

// Adds element to the table (to its open row) and returns it, for the builders that hand back
// the element they add.
template <class Element>
Element* AddAndReturn(Table& table, Element* element) {
  table.Add(element);
  return element;
}

}  // namespace

template <>
Table* Table::AddMarginFrame(LWindow* window, int left, int top, int right, int bottom) {
  // Builds three rows: the top margin, then left margin, inner table and right margin, then the
  // bottom margin. The inner table belongs to this one, and the caller fills it.
  BeginForWindow(window);
  BeginRow();
  Add(NewSpacer(0, top, 100, 0));
  BeginRow();
  Add(NewSpacer(left, 0, 0, 100));
  auto* inner = new Table;
  Add(inner);
  inner->BeginForWindow(window);
  Add(NewSpacer(right, 0, 0, 100));
  BeginRow();
  Add(NewSpacer(0, bottom, 100, 0));
  Finish(window);
  // The inner table is finished while still empty; AddButtonRow, for one, opens its rows
  // afterwards.
  inner->Finish(window);
  return inner;
}

template <>
LGUILayoutSpacer* Table::AddGapRow() {
  // The gap takes a complete row, which is closed again, so the caller has to begin a new row for
  // what follows.
  BeginRow();
  auto* s = NewSpacer(0, LLayoutCharHeights(m_window, 0.59f), 100, 0);
  Add(s);
  EndRow();
  return s;
}

template <>
LGUILayoutSpacer* Table::AddGapCell() {
  // Character measures need a window; without one the gap is a fixed 10 by 10.
  auto* s = m_window ? NewSpacer(LLayoutCharWidths(m_window, 1.25f), LLayoutCharHeights(m_window, 0.59f), 0, 0)
                     : NewSpacer(10, 10, 0, 0);
  return AddAndReturn(*this, s);
}

template <>
LGUILayoutSpacer* Table::AddSpacer(int width, int height) {
  return AddAndReturn(*this, NewSpacer(width, height, 0, 0));
}

template <>
LGUILayoutSpacer* Table::AddVerticalFiller(int height, int vStretch) {
  return AddAndReturn(*this, NewSpacer(0, height, 100, vStretch));
}

template <>
LGUILayoutSpacer* Table::AddSideMargin(int width, int vStretch) {
  return AddAndReturn(*this, NewSpacer(width, 0, 0, vStretch));
}

template <>
LGUILayoutControlElement* Table::AddControlRow(int id, int minWidth, int minHeight, int hStretch, int vStretch) {
  // The control gets a closed row of its own and is centred when it does not fill its cell.
  BeginRow();
  auto* cell = new LGUILayoutControlElement(id, minWidth, minHeight, hStretch, vStretch);
  cell->m_geometry.hAlign = cell->m_geometry.vAlign = 1;
  Add(cell);
  EndRow();
  return cell;
}

template <>
LGUILayoutRowTable* Table::AddRowGroup(LWindow* window) {
  return AddAndReturn(*this, new LGUILayoutRowTable(window));
}

template <>
LGUILayoutNestedTable* Table::AddNestedTable(LWindow* window, double threshold) {
  return AddAndReturn(*this, new LGUILayoutNestedTable(window, threshold));
}

template <>
LGUILayoutNestedTable* Table::AddLabelControlRow(LWindow* window, int labelId, int labelWidth, int controlId,
                                                    int controlHeight, double threshold) {
  // Label, gap and control form one nested table in the open row, so they do not share columns
  // with the rows around them. The label keeps its width, and the control starts from 0 and takes
  // the rest.
  LGUILayoutNestedTable* row = AddNestedTable(window, threshold);
  row->Add(NewCell(labelId, labelWidth, LLayoutCharHeights(window, 1.23f), 0, 0, 1));
  row->AddGapCell();
  row->Add(NewCell(controlId, 0, controlHeight, 100, 1, 1));
  return row;
}

template <>
void Table::AddCellsWithGaps(LGUILayoutElement* const* cells, int count, LLayoutGaps gaps) {
  if (!m_window) return;
  const bool hGap = (gaps & kLLayoutHorizontalGap) != 0, vGap = (gaps & kLLayoutVerticalGap) != 0;
  // Stops at the first null, so cells after it are neither added nor owned by the table. Gaps go
  // between neighbours only, not before the first or after the last.
  for (int i = 0; i < count && cells[i]; ++i) {
    if (i > 0 && (hGap || vGap))
      Add(NewSpacer(hGap ? LLayoutCharWidths(m_window, 1.25f) : 0, vGap ? LLayoutCharHeights(m_window, 0.59f) : 0,
                    0, 0));
    Add(cells[i]);
  }
}

template <>
void Table::AddControlPair(int firstId, const LGUILayoutGeometry& first, int secondId,
                           const LGUILayoutGeometry& second, LLayoutGaps gaps) {
  // Checked before the cells are created: AddCellsWithGaps also returns without a window and would
  // leave them without an owner.
  if (!m_window) return;
  // The second cell holds its control to one text line even in a taller row; AddControlPairPlain
  // uses ordinary cells for both.
  LGUILayoutElement* cells[2] = {new LGUILayoutControlElement(firstId, first), new LGUILayoutTextLineCell(secondId, second)};
  AddCellsWithGaps(cells, 2, gaps);
}

template <>
void Table::AddControlPairPlain(int firstId, const LGUILayoutGeometry& first, int secondId,
                                const LGUILayoutGeometry& second, LLayoutGaps gaps) {
  if (!m_window) return;
  LGUILayoutElement* cells[2] = {new LGUILayoutControlElement(firstId, first), new LGUILayoutControlElement(secondId, second)};
  AddCellsWithGaps(cells, 2, gaps);
}

template <>
LGUILayoutGroupBoxTable* Table::AddGroupBox(int frameId) {
  // The box takes a row of its own. It is not begun here, so its insets and top row appear only
  // when its BeginForWindow is called.
  BeginRow();
  auto* t = new LGUILayoutGroupBoxTable(frameId);
  Add(t);
  EndRow();
  return t;
}

template <>
LGUILayoutFramedTable* Table::AddFramedTable(int frameId) {
  return AddAndReturn(*this, new LGUILayoutFramedTable(m_window, frameId));
}

template <>
LGUILayoutColumnTable* Table::AddColumnTable(LWindow* window) {
  return AddAndReturn(*this, new LGUILayoutColumnTable(window));
}

template <>
LGUILayoutDensitySwitch* Table::AddSwitch(double threshold) {
  return AddAndReturn(*this, new LGUILayoutDensitySwitch(threshold));
}

template <>
LGUILayoutDensitySwitch* Table::AddDensitySwitchedControl(int id, const LGUILayoutGeometry& wide, const LGUILayoutGeometry& narrow,
                                          double threshold) {
  LGUILayoutDensitySwitch* s = AddSwitch(threshold);
  // Both forms refer to the same control and differ only in geometry; the width class decides
  // which of the two places it.
  s->SetWide(new LGUILayoutControlElement(id, wide));
  s->SetNarrow(new LGUILayoutControlElement(id, narrow));
  return s;
}

template <>
LGUILayoutFlow* Table::AddFlow(int hGap, int vGap) {
  return AddAndReturn(*this, new LGUILayoutFlow(hGap, vGap));
}

// Adds a row with the requested buttons in two forms, and a switch picks one by width class. OK is
// the last button in both.
template <>
void Table::AddButtonRow(LLayoutButtons buttons, int extraId) {
  const bool withOK = (buttons & kLLayoutButtonOK) != 0, withCancel = (buttons & kLLayoutButtonCancel) != 0,
             withHelp = (buttons & kLLayoutButtonHelp) != 0;
  LWindow* window = m_window;
  BeginRow();
  auto* a = new Table;
  a->SetWindow(window);
  // The button area spans all columns counted so far, so it does not widen the first one. Add it
  // after the other rows, since cells added later are not counted; an empty table gives at least
  // 1.
  a->m_geometry.colSpan = std::max(MaxCellsInRow(), 1);
  Add(a);
  int margin = LLayoutCharWidths(window, 2), vmargin = LLayoutCharHeights(window, 0.94f);
  Table* inner = a->AddMarginFrame(window, margin, vmargin, margin, vmargin);
  inner->BeginRow();
  // The narrow form is used for width classes up to and including 0.3.
  LGUILayoutDensitySwitch* sw = inner->AddSwitch(0.3);
  bool extra = extraId >= 1;
  int b = LLayoutCharHeights(window, 1.23f), w = LLayoutCharWidths(window, 12), g = LLayoutCharWidths(window, 1.25f);

  // Wide: Help at the left, a filler, then extra, Cancel and OK at the right, at least the
  // budget of 60 characters wide.
  LGUILayoutRowTable* wide = sw->AddWideTable(window);
  // The budget is what remains for the filler. At 7 pixels a character, 420 less two margins of 14
  // is 392; Cancel and OK of 84 and a gap of 9 leave 215.
  int budget = LLayoutCharWidths(window, 60) - 2 * margin;
  if (withHelp) {
    wide->Add(NewCell(kLCmdHelp, b, b, 0, 1, 1));
    budget -= b;
  }
  LGUILayoutSpacer* filler = NewSpacer(0, 0, 100, 0);
  wide->Add(filler);
  // The lambda lowers the budget by reference as it adds, so its calls must come before the
  // filler's width is set.
  auto wideButton = [&](int id, bool gapFollows) {
    wide->Add(NewCell(id, w, b, 0, 1, 1));
    budget -= w;
    if (gapFollows) {
      wide->Add(NewSpacer(g, 0, 0, 0));
      budget -= g;
    }
  };
  if (extra) wideButton(extraId, withOK || withCancel);
  if (withCancel) wideButton(kLCmdCancel, withOK);
  if (withOK) wideButton(kLCmdOK, false);
  // With many or wide buttons the budget can fall below 0, and the filler then only stretches.
  filler->m_geometry.minWidth = std::max(budget, 0);

  // Narrow: the buttons share the width in equal parts, each at least as wide as its label.
  LGUILayoutRowTable* narrow = sw->AddNarrowTable(window);
  int n = (withHelp ? 1 : 0) + (extra ? 1 : 0) + (withCancel ? 1 : 0) + (withOK ? 1 : 0);
  // The stretch per button: 25, 33, 50 or 100 for four, three, two or one. Help is counted in n
  // although its own cell does not stretch.
  int p = n == 4 ? 25 : n == 3 ? 33 : n == 2 ? 50 : 100;
  if (withHelp) {
    narrow->Add(NewCell(kLCmdHelp, b, b, 0, 0, 1));
    // Help and this spacer together are as wide as one button of the wide form.
    if (n > 1) narrow->Add(NewSpacer(w - b, 0, 0, 0));
  }
  auto narrowButton = [&](int id, bool gapFollows) {
    // Uses the button's own needed width instead of the fixed 12 characters, so this form can
    // become narrower without cutting a label.
    narrow->Add(NewCell(id, LGetButtonControlWidth(window, id), b, p, 1, 1));
    if (gapFollows) narrow->Add(NewSpacer(g, 0, 0, 0));
  };
  if (extra) narrowButton(extraId, withOK || withCancel);
  if (withCancel) narrowButton(kLCmdCancel, withOK);
  if (withOK) narrowButton(kLCmdOK, false);

  a->Finish(window);
  EndRow();
}

// ---- Wrapper and density range ----

void LGUILayoutWrapper::SetChild(LGUILayoutElement* child) { TakeInto(m_child, child); }

// A missing or invisible child leaves the wrapper without size, even when a dimension is marked to
// be kept. Otherwise a kept dimension retains the wrapper's own minimum.
void LGUILayoutWrapper::TakeChildSize() {
  if (!m_child || !m_child->m_visible) {
    m_geometry.minWidth = m_geometry.minHeight = 0;
    return;
  }
  if (!m_keepWidth) m_geometry.minWidth = m_child->m_geometry.minWidth;
  if (!m_keepHeight) m_geometry.minHeight = m_child->m_geometry.minHeight;
}

void LGUILayoutWrapper::Measure() {
  if (m_child && m_child->m_visible) {
    m_child->Measure();
    m_breakpoint = m_child->m_breakpoint;
  }
  TakeChildSize();
}

double LGUILayoutWrapper::MeasureForClass(double density) {
  // Without a visible child the last breakpoint is returned unchanged.
  if (m_child && m_child->m_visible) m_breakpoint = m_child->MeasureForClass(density);
  TakeChildSize();
  return m_breakpoint;
}

void LGUILayoutWrapper::Distribute(int width) {
  if (!m_child || !m_child->m_visible) return;
  m_child->Distribute(width);
  m_geometry.minHeight = m_child->m_geometry.minHeight;
}

void LGUILayoutWrapper::Arrange(LWindow* window, int x, int y, int width, int height) {
  if (!m_child || !m_child->m_visible) return;
  const LGUILayoutGeometry& g = m_child->m_geometry;
  // A child that does not stretch keeps its natural size, placed by its alignment.
  auto place = [](int start, int room, int natural, bool stretch, int align, int* size) {
    // For a room of 100 and a natural size of 40, alignment 1 moves the start by 30, 2 moves it by
    // 60, and 0 leaves it.
    if (stretch || natural == room) {
      *size = room;
      return start;
    }
    *size = natural;
    return align == 1 ? start + (room - natural) / 2 : align == 2 ? start + room - natural : start;
  };
  int w = 0, h = 0;
  const int cx = place(x, width, g.minWidth, g.hStretch != 0, g.hAlign, &w);
  const int cy = place(y, height, g.minHeight, g.vStretch != 0, g.vAlign, &h);
  m_child->Arrange(window, cx, cy, w, h);
}

void LGUILayoutWrapper::Show(LWindow* window, bool show) {
  if (m_child) m_child->Show(window, show);
}

bool LGUILayoutWrapper::AnyControlVisible(LWindow* window) { return m_child && m_child->AnyControlVisible(window); }

LGUILayoutElement* LGUILayoutWrapper::FindById(int id) {
  if (!m_child) return nullptr;
  return m_child->ControlId() == id ? m_child : m_child->FindById(id);
}

void LGUILayoutWrapper::CollectById(int id, std::vector<LGUILayoutElement*>& list) {
  if (m_child) m_child->CollectById(id, list);
}

void LGUILayoutWrapper::CollectControlIds(std::vector<int>& list) {
  if (m_child) m_child->CollectControlIds(list);
}

// Copies the wrapper's settings and a clone of its child into an object the caller created, so a
// derived wrapper can pass one of its own type.
LGUILayoutElement* LGUILayoutWrapper::CloneInto(LGUILayoutWrapper* copy) const {
  CopyBase(copy);
  copy->m_keepWidth = m_keepWidth;
  copy->m_keepHeight = m_keepHeight;
  if (m_child) copy->SetChild(m_child->Clone());
  return copy;
}

LGUILayoutElement* LGUILayoutWrapper::Clone() { return CloneInto(new LGUILayoutWrapper); }

double LGUILayoutDensityRange::MeasureForClass(double density) {
  if (m_upper <= m_lower) return m_breakpoint;
  // The upper end belongs to the range and the lower does not: from 0.3 to 0.6, class 0.6 is
  // inside and 0.3 is outside. Neighbouring ranges can thus meet without both being active.
  m_inRange = m_lower < density && density <= m_upper;
  if (m_inRange) {
    const double next = LGUILayoutWrapper::MeasureForClass(density);
    if (m_child) {
      m_geometry.hStretch = m_child->m_geometry.hStretch;
      m_geometry.vStretch = m_child->m_geometry.vStretch;
    }
    // The next step never goes below the lower end. If the child asks for 0.1 and the range ends
    // at 0.3, the result is 0.3, where the child drops out.
    m_breakpoint = std::max(m_lower, next);
  } else {
    // Outside its range the element needs no room and uses its own stretch instead of the child's.
    m_geometry.minWidth = m_geometry.minHeight = 0;
    m_geometry.hStretch = m_ownHStretch;
    m_geometry.vStretch = m_ownVStretch;
    // Above the range the next class of interest is its upper end, where the child comes in. At or
    // below the lower end the same class is returned, which asks for no further step.
    m_breakpoint = density > m_upper ? m_upper : density;
  }
  return m_breakpoint;
}

void LGUILayoutDensityRange::Distribute(int width) {
  if (m_inRange) LGUILayoutWrapper::Distribute(width);
}

void LGUILayoutDensityRange::Arrange(LWindow* window, int x, int y, int width, int height) {
  // Has to come before the range test, since a child outside the range must be hidden too. Without
  // the flag, visibility is left to others.
  if (m_drivesVisibility && m_child) m_child->Show(window, m_inRange);
  if (m_inRange) LGUILayoutWrapper::Arrange(window, x, y, width, height);
}

void LGUILayoutDensityRange::Show(LWindow* window, bool show) {
  // Passed on only inside the range, so showing a parent does not bring up a child that has no
  // room.
  if (m_inRange) LGUILayoutWrapper::Show(window, show);
}

LGUILayoutElement* LGUILayoutDensityRange::Clone() {
  // The constructor takes the upper end before the lower.
  return CloneInto(new LGUILayoutDensityRange(m_upper, m_lower, m_drivesVisibility, m_ownHStretch, m_ownVStretch));
}

// ---- Split pane ----

LGUILayoutSplitPane::LGUILayoutSplitPane(double threshold) : m_threshold(threshold) {
  m_geometry.hStretch = m_geometry.vStretch = 100;
  // The inner table is a member that the pane measures and arranges itself, so it must not act as
  // top-level.
  m_inner.m_topLevel = false;
}

LGUILayoutSplitPane::~LGUILayoutSplitPane() {
  // The panes are unlinked from the inner rows first; otherwise the rows and the deletes below
  // would both free them.
  ReleaseInner();
  delete m_first;
  delete m_second;
  delete m_third;
}

void LGUILayoutSplitPane::Take(LGUILayoutElement*& place, LGUILayoutElement* element) {
  // The layout is built anew after each change, so the parts may be set in any order.
  TakeInto(place, element);
  Build();
}

void LGUILayoutSplitPane::SetFirstPane(LGUILayoutElement* pane) { Take(m_first, pane); }
void LGUILayoutSplitPane::SetSecondPane(LGUILayoutElement* pane) { Take(m_second, pane); }
void LGUILayoutSplitPane::SetThirdElement(LGUILayoutElement* element) { Take(m_third, element); }

// The inner table's rows only borrow the panes: they are unlinked before the rows go.
void LGUILayoutSplitPane::ReleaseInner() {
  auto release = [](LGUILayoutTable& table) {
    for (auto* row = table.FirstRow(); row; row = row->next)
      while (row->m_elements.RemoveAfter(nullptr)) {
      }
  };
  // The column is emptied while its pointer is still valid, then unlinked from the inner table,
  // and only then deleted. The emptied rows go last, with nothing left in them to free.
  if (m_column) release(*m_column);
  release(m_inner);
  delete m_column;
  m_column = nullptr;
  m_inner.ClearRows();
}

void LGUILayoutSplitPane::Build() {
  // Until both panes are present there is no layout, and the methods that measure and arrange
  // return early on the same test.
  if (!m_first || !m_second) return;
  ReleaseInner();
  m_inner.BeginRow();
  m_inner.Add(m_first);
  if (m_third) {
    // The third element sits above the second pane, and both share the inner table's second
    // column.
    m_column = new LGUILayoutColumnTable(nullptr);
    m_column->Add(m_third);
    m_column->Add(m_second);
    m_inner.Add(m_column);
  } else {
    m_inner.Add(m_second);
  }
  m_inner.EndRow();
  for (LGUILayoutElement* e : {m_first, m_second, m_third}) {
    if (e) e->m_topLevel = false;
  }
}

void LGUILayoutSplitPane::ApplyColumns() {
  std::vector<LGUILayoutTableColumnAttributes>& columns = m_inner.Columns();
  if (columns.size() < 2) columns.resize(2);
  // Expanded, both columns show. Collapsed, only one does: the second if m_secondWanted is set,
  // else the first.
  const bool show[2] = {!m_collapsed || !m_secondWanted, !m_collapsed || m_secondWanted};
  for (int k = 0; k < 2; ++k) {
    // The change is flagged only when the state really differs, so repeated calls with the same
    // state mark nothing.
    if (columns[k].visible != show[k]) {
      columns[k].visible = show[k];
      columns[k].visibilityChanged = true;
    }
  }
}

double LGUILayoutSplitPane::MeasureForClass(double density) {
  if (!m_first || !m_second) return m_breakpoint;
  m_collapsed = m_threshold >= density;
  ApplyColumns();
  // The third element takes its room only in the collapsed form with the second pane: measured
  // as it will be arranged.
  if (m_third) m_third->m_visible = m_collapsed && m_secondWanted;
  m_inner.MeasureForClass(density);
  m_geometry.minWidth = m_inner.m_geometry.minWidth;
  m_geometry.minHeight = m_inner.m_geometry.minHeight;
  m_geometry.hStretch = m_inner.m_geometry.hStretch;
  m_geometry.vStretch = m_inner.m_geometry.vStretch;
  // Expanded, the next class to try is the threshold, where the pane collapses. Collapsed,
  // returning the same class ends the measure loop, as there is no narrower form.
  m_breakpoint = m_collapsed ? density : m_threshold;
  m_measured = true;
  return m_breakpoint;
}

void LGUILayoutSplitPane::Distribute(int width) {
  if (!m_measured) return;
  m_inner.Distribute(width);
  m_geometry.minHeight = m_inner.m_geometry.minHeight;
}

void LGUILayoutSplitPane::Arrange(LWindow* window, int x, int y, int width, int height) {
  if (!m_first || !m_second) return;
  if (m_topLevel) MeasureTopLevel(this, window, width);
  // Applied again so that a change of m_secondWanted since the measurement takes effect.
  ApplyColumns();
  if (m_third) {
    const bool third = m_collapsed && m_secondWanted;
    m_third->m_visible = third;
    // The element's controls must follow its state explicitly, because an invisible element is not
    // reached by arranging.
    m_third->Show(window, third);
  }
  m_inner.Arrange(window, x, y, width, height);
}

void LGUILayoutSplitPane::Show(LWindow* window, bool show) {
  for (LGUILayoutElement* e : {m_first, m_second, m_third}) {
    if (e) e->Show(window, show);
  }
}

bool LGUILayoutSplitPane::AnyControlVisible(LWindow* window) {
  // Only the two panes count; the third element alone does not make the split pane visible.
  return (m_first && m_first->AnyControlVisible(window)) || (m_second && m_second->AnyControlVisible(window));
}

LGUILayoutElement* LGUILayoutSplitPane::FindById(int id) {
  for (LGUILayoutElement* e : {m_first, m_second, m_third}) {
    if (!e) continue;
    if (e->ControlId() == id) return e;
    if (LGUILayoutElement* found = e->FindById(id)) return found;
  }
  return nullptr;
}

void LGUILayoutSplitPane::CollectById(int id, std::vector<LGUILayoutElement*>& list) {
  for (LGUILayoutElement* e : {m_first, m_second, m_third}) {
    if (e) e->CollectById(id, list);
  }
}

void LGUILayoutSplitPane::CollectControlIds(std::vector<int>& list) {
  for (LGUILayoutElement* e : {m_first, m_second, m_third}) {
    if (e) e->CollectControlIds(list);
  }
}

LGUILayoutElement* LGUILayoutSplitPane::Clone() {
  auto* copy = new LGUILayoutSplitPane(m_threshold);
  CopyBase(copy);
  // The setters rebuild the inner table around the cloned parts, so its rows are not copied. With
  // a third element, the last call replaces the two-pane layout by the one with the column.
  if (m_first) copy->SetFirstPane(m_first->Clone());
  if (m_second) copy->SetSecondPane(m_second->Clone());
  if (m_third) copy->SetThirdElement(m_third->Clone());
  return copy;
}
