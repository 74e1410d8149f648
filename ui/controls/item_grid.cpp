// The grouped item grid: construction and binding, content, selection and search, layout and
// painting, then the mouse, keys and type-ahead.
#include "ui/controls/item_grid.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "platform/backend/peer_types.h"
#include "platform/views/associated_data.h"
#include "platform/views/mouse_dispatch.h"
#include "foundation/text/unicode.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {
// Shows items as pictures with captions in a scrolling grid, split into groups, and lets the mouse
// and keys select them. Items are addressed by one running index across the groups, which
// m_current and the search use as well. Layout does both the measuring and the painting: with a
// null context it only stores rectangles in the items and returns the content height, and HitTest
// and the selection band read those rectangles. Selection changes end in SelectionChanged, which
// lays out again and tells the owner. Free functions reach a grid through its control ID.
const char kLItemGridKey = 0;
constexpr double kItemGridSystemFontSize = 13;
}  // namespace

LItemGrid::LItemGrid(LWindow* window, int32_t options, int32_t reserved)
    : m_owner(window), m_options(options) {
  // One group with default values exists from the start, so items that carry its key can be added
  // without a call of AddGroup.
  m_groups.push_back(Group{});
}

// LDestroyItemGrid detaches before it deletes, so Detach has to bear being run a second time here.
LItemGrid::~LItemGrid() { Detach(); }

double LItemGrid::Scale() const {
  double s = m_owner ? m_owner->GetBackingScaleFactor() : 1.0;
  return s < 1 ? 1 : s;
}

// Fonts are made in pixels for the current scale: at scale 2 the items get 13 * 0.9 * 2 = 23.4 and
// the captions 28.6. m_madeScale records that scale for FollowScale to compare with.
void LItemGrid::MakeFonts() {
  double s = Scale();
  m_madeScale = s;
  m_itemFont.CreateFont("", false, false, 0, static_cast<float>(kItemGridSystemFontSize * 0.9 * s));
  m_captionFont.CreateFont("", true, false, 0, static_cast<float>(kItemGridSystemFontSize * 1.1 * s));
  LDrawTextFormat format;
  float w = 0, h = 0;
  // Two measured lines give the most height a caption may take; Layout cuts taller ones down to
  // it.
  LMeasureText(m_itemFont, "Y\ny", 0, 0, 0, 0, format, &w, &h);
  m_twoLineHeight = static_cast<int>(std::ceil(h));
  if (m_twoLineHeight <= 0 && m_owner) m_twoLineHeight = LRoundHalfUp(1.5 * m_owner->m_charHeightPixels);
}

void LItemGrid::AttachWindow(LWindow* window, int id) {
  m_owner = window;
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v || !v->IsScrollView()) return;
  auto* scroll = static_cast<LCustomCocoaScrollView*>(v);
  auto* document = static_cast<LCocoaPaintControlImpl*>(scroll->DocumentView());
  // The ID must belong to a scroll view that already has this grid as its paint control; with
  // another one there, only m_owner has changed.
  if (!document || LGetPaintControlOfView(scroll) != this) return;
  BindToScrollView(window, scroll, document);
  Attach(window, document);
  // The scroll view keeps a plain pointer to the grid under the address of kLItemGridKey, whose
  // value plays no part. It owns nothing, so Detach has to take the pointer away before the grid
  // goes.
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(this), scroll, &kLItemGridKey);
  // Fonts come before the layout, which measures captions with m_itemFont and limits them by
  // m_twoLineHeight.
  MakeFonts();
  Relayout();
}

void LItemGrid::Detach() {
  KillAllTimers();
  // Cleared ahead of Unbind, while m_scrollView is still at hand. From here on LFindItemGrid no
  // longer finds this grid.
  if (m_scrollView) LAssociatedData::SetDataDirect(nullptr, m_scrollView, &kLItemGridKey);
  Unbind();
  // The view may have been given to another paint control in the meantime, and that one is left in
  // place.
  if (m_paintView && m_paintView->PaintControl() == this) m_paintView->SetPaintControl(nullptr);
  m_paintView = nullptr;
  LMouseHandler::Detach();
}

LItemGrid* LFindItemGrid(LWindow* window, int id) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  return v ? reinterpret_cast<LItemGrid*>(LAssociatedData::GetDataForObject(v, &kLItemGridKey)) : nullptr;
}

// ---- Content ----

void LItemGrid::AddGroup(int key, const char* caption) {
  Group g;
  g.key = key;
  g.caption = caption ? caption : "";
  m_groups.push_back(std::move(g));
}

// Puts the item at the end of the first group with the key and returns its running index, or -1
// when no group has the key. The scroll size is not updated here; the caller has to run Relayout.
int LItemGrid::AddItem(int image, const char* text, uint64_t data, int groupKey) {
  int index = 0;
  for (Group& g : m_groups) {
    // The matching group's own items are counted in as well, so index is the place just behind its
    // last item.
    index += static_cast<int>(g.items.size());
    if (g.key != groupKey) continue;
    Item item;
    item.image = image;
    item.text = text ? text : "";
    if (item.text.size() > 259) item.text.resize(259);
    item.data = data;
    g.items.push_back(std::move(item));
    // Items behind the new one move up by one, and m_current has to follow its item. With groups
    // of 3 and 2 items and item 4 current, an item added to the first group gets index 3 and
    // m_current becomes 5.
    if (m_current >= index) ++m_current;
    return index;
  }
  return -1;
}

// The returned number is what an item's image field refers to; the grid owns the picture.
int LItemGrid::AddImage(std::unique_ptr<LGuiCocoaImage> image) {
  m_images.push_back(std::move(image));
  return static_cast<int>(m_images.size()) - 1;
}

void LItemGrid::SetImagesFromIcons(const int* ids, int count) {
  m_images.clear();
  for (int i = 0; ids && i < count; ++i) {
    auto image = std::make_unique<LGuiCocoaImage>();
    // The icon file of the number first, then any picture of that name; missing ones are skipped.
    if (image->LoadResource(std::to_string(ids[i]).c_str())) m_images.push_back(std::move(image));
  }
  ClearSelection();
}

// The cell only ever grows here: a picture 64 wide at scale 2 asks for 64 + 20 = 84 pixels, and a
// wider cell stays as it is.
void LItemGrid::SetItemWidth(int width) {
  m_imageWidth = width;
  m_cellWidth = std::max(m_cellWidth, static_cast<int>(width + 10 * Scale()));
}

void LItemGrid::SetItemHeight(int height) {
  m_imageHeight = height;
  // Room for the picture, two caption lines and 16 units of space: 64 + 30 + 16 = 110 at scale 1
  // with two lines of 30. m_twoLineHeight must be known by now, so MakeFonts has to run first.
  m_cellHeight = std::max(m_cellHeight, static_cast<int>(height + m_twoLineHeight + 16 * Scale()));
}

void LItemGrid::OnBackingScaleChanged(double oldScale, double newScale) {
  if (oldScale <= 0 || newScale <= 0) return;
  // The caption height is measured anew with the new fonts, while the picture and cell sizes below
  // are multiplied and rounded: going from scale 2 to 1, 85 becomes 43.
  MakeFonts();
  double f = newScale / oldScale;
  auto scaled = [f](int v) { return static_cast<int>(v * f + 0.5); };
  m_imageWidth = scaled(m_imageWidth);
  m_imageHeight = scaled(m_imageHeight);
  m_cellWidth = scaled(m_cellWidth);
  m_cellHeight = scaled(m_cellHeight);
}

// MakeFonts stores the new scale in m_madeScale, so one change of scale is applied once. Before
// the fonts are first made m_madeScale is not above 0 and nothing is converted.
void LItemGrid::FollowScale() {
  // The window's scale is read where the grid is measured or painted, so a move to a screen of
  // another scale is noticed whichever way it reaches the grid.
  if (m_madeScale > 0 && Scale() != m_madeScale) OnBackingScaleChanged(m_madeScale, Scale());
}

void LItemGrid::SetBackgroundImage(std::unique_ptr<LGuiCocoaImage> image) {
  m_backgroundImage = std::move(image);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Brings the scroll range in line with the content, so it has to follow each change of items,
// sizes or width. The document is made as wide as the visible part, which leaves only vertical
// scrolling.
void LItemGrid::Relayout() {
  if (!m_scrollView) return;
  FollowScale();
  int height = Layout(nullptr);
  SetScrollSize(GetContentWidth(), height);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LItemGrid::OnSize(int, int) { Relayout(); }

// ---- Selection ----

int LItemGrid::ItemCount() const {
  int n = 0;
  for (const Group& g : m_groups) n += static_cast<int>(g.items.size());
  return n;
}

// Walks the groups and takes off the size of each one passed: with groups of 3 and 2 items, index
// 4 becomes item 1 of the second. The pointer holds only until items or groups are added.
LItemGrid::Item* LItemGrid::Find(int index) {
  if (index < 0) return nullptr;
  for (Group& g : m_groups) {
    if (index < static_cast<int>(g.items.size())) return &g.items[index];
    index -= static_cast<int>(g.items.size());
  }
  return nullptr;
}

const LItemGrid::Item* LItemGrid::ItemAt(int index) const { return const_cast<LItemGrid*>(this)->Find(index); }

bool LItemGrid::IsSelected(int index) const {
  const Item* item = ItemAt(index);
  return item && item->selected;
}

int LItemGrid::SelectedCount() const {
  int n = 0;
  for (const Group& g : m_groups)
    for (const Item& item : g.items) n += item.selected;
  return n;
}

const char* LItemGrid::CurrentText() const {
  const Item* item = ItemAt(m_current);
  return item ? item->text.c_str() : nullptr;
}

// The layout is renewed before the owner hears of the change, so a handler that asks for item
// positions gets current ones. A negative m_selectionCommand sends nothing; 0 is sent like any
// other number.
void LItemGrid::SelectionChanged() {
  Relayout();
  if (m_selectionCommand >= 0 && m_owner) m_owner->OnCommand(m_selectionCommand, 0);
  if (m_owner && m_owner->IsOpen()) m_owner->Redraw();
}

// Makes one item the only selected one. An index out of range is ignored, and so is the current
// item, which means that no command is sent and other selected items stay selected.
void LItemGrid::Select(int index) {
  int count = ItemCount();
  if (count == 0) return;
  if (index == -1) {
    ClearSelection();
    return;
  }
  if (index < 0 || index >= count || index == m_current) return;
  for (Group& g : m_groups)
    for (Item& item : g.items) item.selected = false;
  Find(index)->selected = true;
  m_current = index;
  SelectionChanged();
}

void LItemGrid::ClearSelection() {
  // Without a current item nothing changes and the owner gets no command.
  if (ItemCount() == 0 || m_current < 0) return;
  for (Group& g : m_groups)
    for (Item& item : g.items) item.selected = false;
  m_current = -1;
  SelectionChanged();
}

// Selects and returns the first match from the top, ignoring case. Unless exact is set, the start
// of the caption is enough: "ap" finds "Apple". An empty text would match every item that way and
// is turned down first.
int LItemGrid::FindText(const char* text, bool exact) {
  if (!text || !*text) return -1;
  size_t n = strlen(text);
  int index = 0;
  for (const Group& g : m_groups)
    for (const Item& item : g.items) {
      bool match = exact ? strcasecmp(item.text.c_str(), text) == 0 : strncasecmp(item.text.c_str(), text, n) == 0;
      if (match) {
        Select(index);
        return index;
      }
      ++index;
    }
  return -1;
}

void LItemGrid::ScrollIntoView(int index) {
  const Item* item = ItemAt(index);
  if (!item || !m_scrollView) return;
  // Measures first, because the item's cell may date from before the last change of content or
  // width.
  Layout(nullptr);
  // Scrolls no further than needed: with 300 pixels visible from 0, a cell from 330 to 440 moves
  // the top to 440 - 300 = 140.
  int visible = GetContentHeight();
  int top = m_y;
  if (item->cell.bottom > top + visible)
    top = item->cell.bottom - visible;
  else if (item->cell.top < top)
    top = item->cell.top;
  int content = Layout(nullptr);
  top = std::clamp(top, 0, std::max(0, content - visible));
  if (top != m_y) ScrollToY(top);
}

// Takes pixels of the whole document, so callers add m_y to the y they get from the view.
int LItemGrid::HitTest(int x, int y) const {
  int index = 0;
  for (const Group& g : m_groups)
    for (const Item& item : g.items) {
      if (item.cell.Contains(x, y)) return index;
      ++index;
    }
  return -1;
}

// ---- Layout and painting ----

int LItemGrid::VisibleWidth() const { return m_scrollView ? GetContentWidth() : m_pixelWidth; }

// Whole cells that fit, so 500 pixels with cells of 84 give 5. The result is at least 1, which
// Layout relies on when it divides by it.
int LItemGrid::Columns() const {
  int w = VisibleWidth();
  return m_cellWidth > 0 && w >= m_cellWidth ? w / m_cellWidth : 1;
}

// Painting and measuring share the same steps, so that what is drawn and what can be clicked
// agree. Any change to a position must therefore happen with and without a context, and only the
// drawing may depend on it.
int LItemGrid::Layout(LPaintContext* context) {
  double s = Scale();
  int width = VisibleWidth();
  int columns = Columns();
  const int g7 = LRoundHalfUp(7 * s), g18 = LRoundHalfUp(18 * s), p4 = LRoundHalfUp(4 * s), p2 = LRoundHalfUp(2 * s);
  const int ox = (m_cellWidth - m_imageWidth) / 2;
  // The caption gets the cell less 2 and 4 units on each side: 84 - 4 - 8 = 72 at scale 1.
  const int tw = std::max(1, m_cellWidth - 2 * p2 - 2 * p4);
  // The height a cell has left over after picture, gap and two caption lines, for example 110 -
  // (64 + 6 + 30) = 10. It is added above a group's first row and taken off after its last, so two
  // rows of 110 still take 220 in all.
  const int slack = LRoundHalfUp(m_cellHeight - (m_imageHeight + 6 * s + m_twoLineHeight));
  const LGuiColorAlpha highlight = m_enabled ? LMakeColorAlpha(56, 117, 215) : LMakeColorAlpha(200, 200, 200);
  if (context) {
    context->FillRect(LGuiSolidBrush(LGuiColorAlpha{m_background, 255}), 0, 0, std::max(width, m_pixelWidth),
                      std::max(m_pixelHeight, m_scrollHeight));
    if (m_backgroundImage) {
      // Kept in the lower right corner of the visible part while the items scroll over it.
      int iw = 0, ih = 0;
      m_backgroundImage->GetSize(&iw, &ih);
      int visible = m_scrollView ? GetContentHeight() : m_pixelHeight;
      // Adding m_y cancels the scrolling, since drawing is done in document pixels.
      if (iw > 0 && ih > 0) context->DrawImage(*m_backgroundImage, width - iw - 5, m_y + visible - ih - 5);
    }
    if (ItemCount() == 0 && !m_emptyText.empty()) {
      context->m_font.CreateFont("", false, false, 0, static_cast<float>(kItemGridSystemFontSize * 1.1 * s));
      context->m_textColor = LMakeColorAlpha(128, 128, 128);
      int textWidth = std::max(1, width - LRoundHalfUp(20 * s));
      context->DrawText(m_emptyText.c_str(), (width - textWidth) / 2, 30, textWidth, 10000, 1, 0, 1, 0);
      return 0;
    }
  }
  LDrawTextFormat format;
  format.horizontal = 1;
  format.wrap = 1;
  int y = 0;
  for (Group& g : m_groups) {
    // An empty group takes no room and shows no caption or line.
    if (g.items.empty()) continue;
    if (m_groupCaptions) {
      g.top = y;
      if (y > 0 && context) context->FillRect(LGuiSolidBrush(LMakeColorAlpha(200, 200, 200)), 0, y, width, 1);
      y += g7;
      if (!g.caption.empty()) {
        if (context) {
          context->m_font = m_captionFont;
          context->m_textColor = LMakeColorAlpha(128, 128, 128);
          context->DrawText(g.caption.c_str(), g7, y, std::max(1, width - g7), g18, 0, 0, 0, 3);
        }
        y += g18;
      }
    }
    y += slack;
    int rowHeight = m_cellHeight, row = 0;
    for (size_t j = 0; j < g.items.size(); ++j) {
      Item& item = g.items[j];
      int c = static_cast<int>(j) % columns, q = static_cast<int>(j) / columns;
      // A new row starts below the tallest item of the one before. With 5 columns, item 7 is in
      // column 2 of row 1.
      if (q != row) {
        y += rowHeight;
        rowHeight = m_cellHeight;
        row = q;
      }
      int x = c * m_cellWidth;
      float wt = 0, ht = 0;
      // Bounded in width only: the caption wraps at the caption box.
      LMeasureText(m_itemFont, item.text.c_str(), 0, 0, static_cast<float>(tw), 1e6f, format, &wt, &ht);
      int textWidth = static_cast<int>(std::ceil(wt)), textHeight = static_cast<int>(std::ceil(ht));
      // Has to be decided before the next line cuts the height. A caption that fills two lines
      // counts too, and ShowCaptionTip offers a tip only for items marked here.
      item.cutShort = textHeight >= m_twoLineHeight && m_twoLineHeight > 0;
      if (m_twoLineHeight > 0) textHeight = std::min(textHeight, m_twoLineHeight);
      int ih = LRoundHalfUp(textHeight + m_imageHeight + 6 * s);
      rowHeight = std::max(rowHeight, ih);
      int ty = LRoundHalfUp(y + m_imageHeight + 6 * s);
      // The cell begins 4 units above the picture so that it takes in the edge of the highlight.
      item.cell = {x, y - p4, x + m_cellWidth, y + ih};
      item.picture = {x + ox, y, x + ox + m_imageWidth, y + m_imageHeight};
      item.caption = {x, ty, x + textWidth, ty + textHeight};
      if (!context) continue;
      // While a band is drawn, the items it covers appear toggled, which is how CompleteBand will
      // leave them; selected itself is not changed yet.
      bool shown = m_bandActive ? item.selected != item.inBand : item.selected;
      if (shown)
        context->FillRect(LGuiSolidBrush(highlight), x + ox - p4, y - p4, m_imageWidth + 2 * p4, m_imageHeight + 2 * p4);
      // An image number outside the list leaves the picture out, and the caption is drawn all the
      // same.
      if (item.image >= 0 && item.image < static_cast<int>(m_images.size())) {
        const LGuiCocoaImage& image = *m_images[item.image];
        int iw = 0, ih2 = 0;
        image.GetSize(&iw, &ih2);
        if (iw > 0) context->DrawImage(image, x + ox, y, static_cast<double>(m_imageWidth) / iw);
      }
      // Centres the caption in the cell: for a cell of 84 and a text of 40 this is x + 4 + 16, and
      // the text itself, drawn 2 further on, covers 22 to 62 around the centre at 42.
      int cx = x + p4 + (tw - textWidth) / 2;
      if (shown) context->FillRect(LGuiSolidBrush(highlight), cx, ty, textWidth + 2 * p2, textHeight);
      context->m_font = m_itemFont;
      context->m_textColor = shown ? LMakeColorAlpha(255, 255, 255) : LGuiColorAlpha{m_textColor, 255};
      context->DrawText(item.text.c_str(), cx + p2, ty, std::max(1, textWidth), std::max(1, textHeight), 1, 0, 1, 3);
    }
    y += rowHeight - slack;
  }
  if (context && m_bandActive) {
    // The band last, translucent grey over the items.
    LGuiColorAlpha grey = LMakeColorAlpha(128, 128, 128, 80);
    context->FillRect(LGuiSolidBrush(grey), m_band.left, m_band.top, m_band.right - m_band.left, m_band.bottom - m_band.top);
  }
  return y;
}

void LItemGrid::OnPaint(LPaintContext& context) {
  // Has to come before Layout, or captions and cells would be painted in the sizes of the former
  // scale.
  FollowScale();
  Layout(&context);
}

// ---- Mouse, keys and type-ahead ----

void LItemGrid::OnLButtonDown(int x, int y) {
  y += m_y;  // the view's pixels to the document's
  m_buttonDown = true;
  KillTimer(kRestTimer);
  // Remembers the item this very press selects. The release compares with it, so that a Shift or
  // Ctrl click does not select an item and take it out again at once.
  m_pressTarget = -1;
  m_pressX = x;
  m_pressY = y;
  ResetDrag();
  if (m_paintView && m_owner && m_owner->m_platformWindow) m_owner->m_platformWindow->MakeFirstResponder(m_paintView);
  int h = HitTest(x, y);
  // The lowest bit of m_options allows more than one selected item; without it the modifier keys
  // have no effect and no band can start.
  bool adding = (m_options & 1) && (LCurrentMouseModifiers() & (kKeyModShift | kKeyModCtrl));
  if (adding) {
    // Shift or Ctrl adds to the selection: an item not yet selected joins it, and a band from
    // empty space toggles the items it covers while the others stay as they are.
    if (h >= 0 && !IsSelected(h)) {
      m_pressTarget = h;
      // Set directly, since Select would first unselect all the others.
      Find(h)->selected = true;
      m_current = h;
      SelectionChanged();
    } else if (h < 0) {
      // A m_bandX of 0 or more means that a band is waiting or running; it becomes active only
      // with the first movement.
      m_bandX = x;
      m_bandY = y;
    }
  } else if (h < 0) {
    ClearSelection();
    if (m_options & 1) {
      // A band starts on empty space.
      m_bandX = x;
      m_bandY = y;
    }
  } else if (!IsSelected(h)) {
    // A plain press on an item that is already selected does not come here and changes nothing, so
    // several selected items can be dragged together.
    m_pressTarget = h;
    Select(h);
  }
  // Items can be dragged only when this press did not begin a band and something is selected.
  if (m_bandX < 0) m_dragArmed = m_dragSource && SelectedCount() > 0;
  if (m_owner) LHideBubbleTip(m_owner);
}

void LItemGrid::OnLButtonUp(int x, int y) {
  m_buttonDown = false;
  KillTimer(kBandScrollTimer);
  if (m_bandActive || m_bandX >= 0) {
    // Runs even if the pointer never moved: nothing is toggled then, but the waiting band is put
    // away.
    CompleteBand();
    ResetDrag();
    return;
  }
  // Read ahead of ResetDrag, so the click test below still knows that a drag took place.
  bool dragged = m_dragging;
  ResetDrag();
  int h = HitTest(x, y + m_y);
  // Shift or Ctrl on an item that was selected before the press takes it out of the selection.
  bool adding = (m_options & 1) && (LCurrentMouseModifiers() & (kKeyModShift | kKeyModCtrl));
  if (adding && h >= 0 && h != m_pressTarget && IsSelected(h)) {
    Find(h)->selected = false;
    SelectionChanged();
  }
  // A release that ends a drag of the items is no click.
  if (h >= 0 && !dragged && m_clickCommand >= 0 && m_owner) m_owner->QueueCommand(m_clickCommand);
  m_pressTarget = -1;
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LItemGrid::OnRButtonDown(int x, int y) {
  int h = HitTest(x, y + m_y);
  // A right click within the selection keeps it whole; on any other item it selects that one
  // alone, and on empty space it changes nothing.
  if (h >= 0 && !IsSelected(h)) Select(h);
}

// Arrow codes 123 to 126 move the current item, and the codes 115, 116, 119 and 121 only scroll.
// True means that the key was used.
bool LItemGrid::OnKeyDown(uint32_t keyValue) {
  if (m_paintView && m_paintView->IsHiddenOrHasHiddenAncestor()) return false;
  // The key code sits in the top byte: 0x7B000000 gives 123.
  int key = static_cast<int>(keyValue >> 24);
  int count = ItemCount();
  int visible = GetContentHeight();
  int content = m_scrollView ? Layout(nullptr) : 0;
  switch (key) {
    case 123: case 124: case 125: case 126: {
      if (count == 0) return true;
      // Without a current item any arrow goes to the first one. A negative target means there is
      // no row in that direction; the key still counts as used.
      int target = m_current < 0 ? 0 : MoveFromCurrent(key == 123 ? -1 : key == 124 ? 1 : 0, key == 125 ? 1 : key == 126 ? -1 : 0);
      if (target < 0) return true;
      Select(target);
      ScrollIntoView(target);
      return true;
    }
    case 115: ScrollToY(0); return true;
    case 116: ScrollToY(std::max(0, m_y - visible)); return true;
    case 119: ScrollToY(std::max(0, content - visible)); return true;
    // One visible height further down, but not past the end: with 300 of 900 pixels visible, a
    // start at 100 goes to 400 and then to 600.
    case 121: ScrollToY(std::clamp(m_y + visible, 0, std::max(0, content - visible))); return true;
    default: return false;
  }
}

// Gives the rows and columns in which the arrow keys see one group. The group must not be empty:
// with a normal width its columns would be 0, and MoveFromCurrent divides by them.
LItemGrid::GridShape LItemGrid::ShapeOf(const Group& g) const {
  int count = static_cast<int>(g.items.size());
  int width = VisibleWidth();
  GridShape shape;
  if (m_cellWidth <= 0 || width < m_cellWidth) {
    shape.columns = 1;
    shape.rows = count;
    return shape;
  }
  shape.columns = width / m_cellWidth;
  if (shape.columns < count) {
    // Rounded up so that a part-filled last row counts: 12 items in 5 columns make 3 rows.
    shape.rows = (count + shape.columns - 1) / shape.columns;
    // Very long groups are navigated in at most 124 rows, with more columns instead.
    if (shape.rows > kMaxKeyRows) {
      shape.rows = kMaxKeyRows;
      // 1000 items in 5 columns would be 200 rows; with 124 rows they get (1000 + 123) / 124 = 9
      // columns.
      shape.columns = (count + kMaxKeyRows - 1) / kMaxKeyRows;
    }
  } else {
    shape.columns = count;
    shape.rows = 1;
  }
  return shape;
}

// Finds the index one step away, or -1 if there is none. With 5 columns and groups of 7 and 3
// items, down from item 3 aims at place 8 of the first group and is held at its last item, 6. Down
// again, from column 1, lands on item 8 in the second group.
int LItemGrid::MoveFromCurrent(int dColumn, int dRow) const {
  // The current item's (column, row), rows counted across the groups in order.
  int first = 0, rowsBefore = 0, column = 0, row = -1;
  for (const Group& g : m_groups) {
    int count = static_cast<int>(g.items.size());
    if (count == 0) continue;
    GridShape shape = ShapeOf(g);
    if (m_current >= first && m_current < first + count) {
      column = (m_current - first) % shape.columns;
      row = rowsBefore + (m_current - first) / shape.columns;
      break;
    }
    first += count;
    rowsBefore += shape.rows;
  }
  if (row < 0) return -1;
  column += dColumn;
  row += dRow;
  if (row < 0) return -1;
  first = 0;
  rowsBefore = 0;
  for (const Group& g : m_groups) {
    int count = static_cast<int>(g.items.size());
    if (count == 0) continue;
    GridShape shape = ShapeOf(g);
    if (row < rowsBefore + shape.rows) {
      int r = std::clamp(row - rowsBefore, 0, shape.rows - 1);
      // Held within the row, so left and right at its ends stay on the item instead of going to
      // the next row.
      int c = std::clamp(column, 0, shape.columns - 1);
      return first + std::min(r * shape.columns + c, count - 1);
    }
    first += count;
    rowsBefore += shape.rows;
  }
  return -1;  // beyond the last group
}

bool LItemGrid::OnChar(char character) {
  // The cast matters: bytes of UTF-8 characters above 0x7F are negative in a signed char and would
  // be refused as control characters.
  if (static_cast<unsigned char>(character) < 0x20) return false;
  // Each character restarts the wait. Typed within a second of each other, "a" and "p" search for
  // "ap"; after a pause the text starts anew. A search without a match keeps the text as well.
  KillTimer(kTypeAheadTimer);
  m_typeAhead += character;
  int found = FindText(m_typeAhead.c_str(), false);
  if (found >= 0) ScrollIntoView(found);
  SetTimer(kTypeAheadTimer, 1000);
  return true;
}

void LItemGrid::OnTimer(int timerId) {
  if (timerId == kTypeAheadTimer) m_typeAhead.clear();
  if (timerId == kRestTimer) ShowCaptionTip();
  if (timerId == kBandScrollTimer) BandScrollStep();
}

// Takes document pixels and spans the band from the point of the press in any direction: from
// (200, 150) to (50, 300) it is 50, 150, 200, 300. Each call marks the items afresh, so those the
// band has left drop out; cells that merely touch its edge do not count.
void LItemGrid::ExtendBand(int x, int y) {
  m_bandActive = true;
  m_band = {std::min(x, m_bandX), std::min(y, m_bandY), std::max(x, m_bandX), std::max(y, m_bandY)};
  for (Group& g : m_groups)
    for (Item& item : g.items)
      item.inBand = item.cell.left < m_band.right && m_band.left < item.cell.right && item.cell.top < m_band.bottom &&
                    m_band.top < item.cell.bottom;
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Keeps the content moving while a band is pulled beyond the visible part and the pointer itself
// rests, so that no mouse moves arrive.
void LItemGrid::BandScrollStep() {
  int visible = m_scrollView ? GetContentHeight() : m_pixelHeight;
  bool outside = m_dragY < 0 || m_dragY > visible;
  if (!m_buttonDown) {
    // The release went elsewhere: the band ends as at a release.
    if (outside && (m_bandActive || m_bandX >= 0)) CompleteBand();
    if (m_owner && m_owner->IsOpen()) m_owner->Redraw();
    return;
  }
  if (outside && m_scrollView) {
    int content = Layout(nullptr);
    // The step equals the distance outside: 20 pixels below the edge scroll 20 per step, so
    // pulling further scrolls faster.
    int top = m_dragY < 0 ? m_y + m_dragY : m_y + m_dragY - visible;
    top = std::clamp(top, 0, std::max(0, content - visible));
    if (top != m_y) ScrollToY(top);
    // The content has moved under the resting pointer, so the band's end is worked out again from
    // the new m_y.
    ExtendBand(m_dragX, m_y + m_dragY);
  }
  SetTimer(kBandScrollTimer, kBandScrollMs);
}

void LItemGrid::OnMouseMove(int x, int y) {
  if (m_buttonDown) {
    if (m_bandX < 0) {
      // No band: the drag source drags the selected items when the press was on one of them;
      // without one the owner hears of the drag through the drag command.
      if (m_dragArmed) {
        // Tests the place of the press, since the pointer may already have left the item.
        // m_dragging lets one press begin a single drag.
        if (!m_dragging && IsSelected(HitTest(m_pressX, m_pressY))) {
          m_dragging = true;
          m_dragSource->BeginDrag(*this, x, y);
        }
      } else if (m_dragCommand > 0 && m_owner) {
        // Sent again with each movement while the button is down, so the owner has to expect
        // repeats.
        m_owner->OnCommand(m_dragCommand, 0);
      }
      return;
    }
    // Kept as pixels of the view, because BandScrollStep adds whatever m_y is at the time.
    m_dragX = x;
    m_dragY = y;
    ExtendBand(x, y + m_y);
    int visible = m_scrollView ? GetContentHeight() : m_pixelHeight;
    if (y < 0 || y > visible) {
      KillTimer(kBandScrollTimer);
      SetTimer(kBandScrollTimer, kBandScrollMs);
    }
    return;
  }
  m_restX = x;
  m_restY = y + m_y;
  // Each movement starts the wait over, so the tip comes only once the pointer has rested for
  // kRestMs.
  KillTimer(kRestTimer);
  SetTimer(kRestTimer, kRestMs);
}

void LItemGrid::OnMouseLeave() {
  KillTimer(kRestTimer);
  m_pointerOutside = true;
  if (m_bandActive || m_bandX >= 0) {
    // The timer must stop first: with the button still down, a later step would open a new band
    // from the corner that CompleteBand resets to -1.
    KillTimer(kBandScrollTimer);
    CompleteBand();
  } else if (m_dragArmed && !m_dragging) {
    m_dragArmed = false;
  }
  if (m_owner && m_owner->IsOpen()) m_owner->Redraw();
}

// Makes the toggling shown by the band final and puts the band away, then reports the change once,
// however many items it covered.
void LItemGrid::CompleteBand() {
  bool changed = false;
  int firstSelected = -1, index = 0;
  for (Group& g : m_groups)
    for (Item& item : g.items) {
      if (item.inBand) {
        item.selected = !item.selected;
        item.inBand = false;
        changed = true;
        if (item.selected && firstSelected < 0) firstSelected = index;
      }
      ++index;
    }
  m_bandX = m_bandY = -1;
  m_bandActive = false;
  // The topmost newly selected item becomes current if it lies before the current one or there is
  // none.
  if (firstSelected >= 0 && (m_current < 0 || firstSelected < m_current)) m_current = firstSelected;
  if (m_current >= 0 && !IsSelected(m_current)) {
    // The current item was unselected: the next selected one after it takes its place.
    int next = -1;
    for (int i = m_current + 1, n = ItemCount(); i < n && next < 0; ++i)
      if (IsSelected(i)) next = i;
    // Stays -1 when no selected item follows, and the grid then has no current item.
    m_current = next;
  }
  if (changed)
    SelectionChanged();
  else if (m_paintView)
    m_paintView->SetNeedsDisplay();
}

void LItemGrid::ShowCaptionTip() {
  if (!m_toolTips || !m_owner || !m_owner->m_platformWindow || !m_scrollView) return;
  for (const Group& g : m_groups)
    for (const Item& item : g.items) {
      if (!item.caption.Contains(m_restX, m_restY)) continue;
      if (!item.cutShort) return;
      // Below the caption's centre, as a pixel of the screen: the window's place on the screen,
      // the grid's place in the window, the caption's place in the visible part.
      double s = Scale();
      const LPointRect& window = m_owner->m_platformWindow->Frame();
      const LPointRect& view = m_scrollView->Frame();
      // Frames are in points and the item rectangles in pixels, hence the division by the scale;
      // the call below turns the sum back into pixels. At scale 2, with frames at 100 and 20 and a
      // caption from 40 to 120, x is 100 + 20 + 40 = 160 and pixel 320.
      double x = window.x + view.x + (item.caption.left + item.caption.right) / 2.0 / s;
      double y = window.y + view.y + (item.caption.bottom - m_y) / s;
      LShowBubbleTipAt(m_owner, item.text.c_str(), static_cast<int>(x * s), static_cast<int>(y * s));
      return;
    }
  // The pointer rests on no caption, so a tip left from an earlier one goes away.
  LHideBubbleTip(m_owner);
}

// ---- The grid by control ID ----

namespace {
// Keeps a grid for its window: deleted with the window unless LDestroyItemGrid took it first.
struct LItemGridHolder : LWindowDeleteChildSafeListItemBase {
  std::unique_ptr<LItemGrid> grid;
};
// The window's child list holds other kinds of entries too, hence the dynamic_cast. Null means
// that the grid is in no holder of this window.
LItemGridHolder* HolderOf(LWindow* window, LItemGrid* grid) {
  for (LWindowDeleteChildSafeListItemBase* c = window->FirstChild(); c; c = c->next)
    if (auto* h = dynamic_cast<LItemGridHolder*>(c); h && h->grid.get() == grid) return h;
  return nullptr;
}
}  // namespace

LItemGrid* LCreateItemGrid(LWindow* window, int id, int32_t options, int32_t reserved) {
  if (!window || !window->m_view) return nullptr;
  auto* holder = new LItemGridHolder;
  holder->grid = std::make_unique<LItemGrid>(window, options, reserved);
  // The window now owns the holder and, through it, the grid; callers get a plain pointer and must
  // not delete it.
  window->AddChild(holder);
  LItemGrid* grid = holder->grid.get();
  double s = window->GetBackingScaleFactor();
  // Lies above the visible area until the control is given its real place; at scale 2 this is y =
  // -600, 1000 wide and 60 high.
  LPixelRect placeholder{0, static_cast<int>(-300 * s), static_cast<int>(500 * s), static_cast<int>(30 * s)};
  LCustomCocoaScrollView* scroll = LCreateScrollingPaintControl(window, id, grid, placeholder, placeholder.width,
                                                                placeholder.height);
  scroll->SetHasScrollers(kLVerticalScroller);
  // Only possible once the control exists, because AttachWindow looks it up by its ID.
  grid->AttachWindow(window, id);
  return grid;
}

LItemGrid* LCreateItemGridAt(LWindow* window, int id, int x, int y, int width, int height) {
  LItemGrid* grid = LCreateItemGrid(window, id, 0, 0);
  if (!grid) return nullptr;
  double s = window->GetBackingScaleFactor();
  // Position and size come in points and are turned into pixels here; the number of columns
  // depends on the width, so a relayout follows.
  LSetControlRect(window, id, {int(x * s), int(y * s), int(width * s), int(height * s)});
  grid->Relayout();
  return grid;
}

void LItemGridAttachWindow(LWindow* window, int id) {
  if (LItemGrid* grid = LFindItemGrid(window, id)) grid->AttachWindow(window, id);
}

void LItemGridSetIcons(LWindow* window, int id, const LItemGridIconRow* rows, int itemWidth, int itemHeight) {
  LItemGrid* grid = LFindItemGrid(window, id);
  if (!grid) return;
  if (itemWidth && itemHeight) {
    grid->SetItemWidth(itemWidth);
    grid->SetItemHeight(itemHeight);
  }
  std::vector<int> ids;
  // The table ends at the first row without a name. Rows without an icon take no image number, so
  // the numbers count only the icons that were collected.
  for (int i = 0; rows && rows[i].name; ++i)
    if (rows[i].iconId) ids.push_back(*rows[i].iconId);
  grid->SetImagesFromIcons(ids.data(), static_cast<int>(ids.size()));
  grid->Relayout();
}

// Returns -1 for an unknown control as well as for an unknown group key. The whole grid is
// measured again after each item.
int LItemGridAddItem(LWindow* window, int id, const char* text, int image, uint64_t data, int groupKey) {
  LItemGrid* grid = LFindItemGrid(window, id);
  if (!grid) return -1;
  int index = grid->AddItem(image, text, data, groupKey);
  grid->Relayout();
  return index;
}

int LItemGridAddItemWithImage(LWindow* window, int id, const char* text, std::unique_ptr<LGuiCocoaImage> image,
                              uint64_t data, int itemWidth, int itemHeight, int groupKey) {
  LItemGrid* grid = LFindItemGrid(window, id);
  if (!grid) return -1;
  // The sizes count only while the cell has none, so the first item added this way sets them for
  // the rest.
  if (grid->CellWidth() == 0) grid->SetItemWidth(itemWidth);
  if (grid->CellHeight() == 0) grid->SetItemHeight(itemHeight);
  int imageIndex = grid->AddImage(std::move(image));
  int index = grid->AddItem(imageIndex, text, data, groupKey);
  grid->Relayout();
  return index;
}

void LItemGridSelect(LWindow* window, int id, int index) {
  if (LItemGrid* grid = LFindItemGrid(window, id)) {
    grid->Select(index);
    grid->Relayout();
  }
}

void LItemGridScrollToItem(LWindow* window, int id, int index) {
  if (LItemGrid* grid = LFindItemGrid(window, id)) grid->ScrollIntoView(index);
}

int LItemGridGetSelection(LWindow* window, int id) {
  LItemGrid* grid = LFindItemGrid(window, id);
  return grid ? grid->Current() : -1;
}

// Gives the current item's caption, shortened to what a control text may hold, or an empty text if
// no item is current.
std::string LItemGridSelectedText(LWindow* window, int id) {
  LItemGrid* grid = LFindItemGrid(window, id);
  const char* text = grid ? grid->CurrentText() : nullptr;
  return text ? LUtf8Truncated(text, kLControlTextSize) : std::string();
}

char* LItemGridGetSelectedText(LWindow* window, int id, char* buffer) {
  if (!buffer) return nullptr;
  // The buffer must have room for kLControlTextSize bytes; without a current item it receives an
  // empty text.
  LCopyUtf8Truncated(buffer, LItemGridSelectedText(window, id).c_str(), kLControlTextSize);
  return buffer;
}

void LItemGridSetClickCommand(LWindow* window, int id, int command) {
  if (LItemGrid* grid = LFindItemGrid(window, id)) grid->SetClickCommand(command);
}

void LDestroyItemGrid(LWindow* window, int id) {
  LItemGrid* grid = LFindItemGrid(window, id);
  if (!grid) return;
  // Cuts the ties to the view and its timers while the grid is still whole.
  grid->Detach();
  // A grid in a holder must be freed through it, or the window would delete it a second time
  // later. The emptied holder stays in the window's list.
  if (LItemGridHolder* holder = HolderOf(window, grid))
    holder->grid.reset();
  else
    delete grid;
}

// ---- The drag source that carries the items ----

LItemGridDataDragSource::LItemGridDataDragSource(LWindow* window) : LDragSource(window) {}

// Writes a line for each selected item in index order: the number in decimal, a tab, the caption
// and a line feed. Data 42 with the caption "Alpha" gives 42, tab, Alpha, line feed.
std::string LItemGridDataDragSource::DragData(const LItemGrid& grid) {
  std::string bytes;
  for (int i = 0; i < grid.ItemCount(); ++i) {
    const LItemGrid::Item* item = grid.ItemAt(i);
    if (!item || !item->selected) continue;
    bytes += std::to_string(item->data);
    bytes += '\t';
    bytes += item->text;
    bytes += '\n';
  }
  return bytes;
}

void LItemGridDataDragSource::BeginDrag(LItemGrid& grid, int, int) {
  std::string bytes = DragData(grid);
  // With nothing selected, or without a view to start from, no drag begins.
  if (bytes.empty() || !grid.m_paintView) return;
  (void)LDragSource::BeginDrag(grid.m_paintView, kLItemGridPasteboardType,
                               std::make_unique<LDragSourceDataProvider>(bytes.data(), bytes.size()));
}

