#pragma once
// LItemGrid: the grouped item grid, an owner-drawn, vertically scrolling control that shows items
// as pictures with a caption below, in rows of equal cells, split into groups. It selects by
// click, by a band dragged from empty space (with multiple selection), by arrow and page keys and
// by typing the start of a caption; it posts a selection command after each change and a click
// command for a click on an item, and shows a caption cut short whole in the bubble tip when the
// pointer rests on it. Sizes are window pixels.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/views/drag_drop.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "ui/window/timer_owner.h"

class LWindow;
class LItemGrid;

// Performs the drag of a grid's selected items. The grid arms it at a press while items are
// selected and starts it once when the pointer is dragged from a selected item with the button
// held; it is forgotten at the release, and disarmed when the pointer leaves the grid before the
// drag started. The owner keeps it; the grid only points to it.
class LItemGridDragSource {
 public:
  // The drag starts: x, y are the pointer's pixels in the grid's view. The grid's selection says
  // what is dragged.
  virtual void BeginDrag(LItemGrid& grid, int x, int y) = 0;

 protected:
  ~LItemGridDragSource() = default;
};

// The type a grid's dragged items travel under, and what they carry: one line an item, its data
// word in decimal, a tab, its caption.
constexpr const char* kLItemGridPasteboardType = "application/x-quillmere-grid-items";

// A drag source that carries the grid's selected items out of the grid, to any view of this
// program (or another program) that takes kLItemGridPasteboardType. The owner keeps it and sets
// it on the grid (SetDragSource); it drags from the grid's view.
class LItemGridDataDragSource : public LItemGridDragSource, public LDragSource {
 public:
  explicit LItemGridDataDragSource(LWindow* window);
  void BeginDrag(LItemGrid& grid, int x, int y) override;
  // The bytes the drag of the grid's selection carries (see kLItemGridPasteboardType).
  static std::string DragData(const LItemGrid& grid);
};

class LItemGrid : public LPaintControl, public LScrollView, public LTimerOwner {
 public:
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  };
  struct Item {
    int image = -1;
    std::string text;
    uint64_t data = 0;
    bool selected = false;
    bool cutShort = false;  // the caption needs more than two lines
    bool inBand = false;    // inside the band being dragged
    Box cell, picture, caption;
  };
  struct Group {
    int key = -1;
    std::string caption;
    std::vector<Item> items;
    int top = 0;
  };

  // Options bit 0: multiple selection, by dragging a band from empty space over the items.
  LItemGrid(LWindow* window, int32_t options, int32_t reserved);
  ~LItemGrid() override;

  // Binds the grid to the paint control view of the control ID (inside its scroll view): it
  // paints it, takes its mouse and keys, and sizes the document to its content.
  virtual void AttachWindow(LWindow* window, int id);
  void Detach();

  // ---- Content ----
  void AddGroup(int key, const char* caption);
  // Appends to the group with the key: the item's global index, or -1 when no group has it.
  int AddItem(int image, const char* text, uint64_t data, int groupKey);
  int AddImage(std::unique_ptr<LGuiCocoaImage> image);
  // Replaces the pictures with the icons of the IDs (resources "icns/ID", else the image of that
  // name; missing ones are skipped), then clears the selection.
  void SetImagesFromIcons(const int* ids, int count);
  void SetItemWidth(int width);
  void SetItemHeight(int height);
  // Sizes the document to the content again and redraws.
  void Relayout();
  void SetGroupCaptions(bool on) { m_groupCaptions = on; }
  void SetEmptyText(const char* text) { m_emptyText = text ? text : ""; }
  // A picture kept in the lower right corner of the visible part, under the items; null removes
  // it.
  void SetBackgroundImage(std::unique_ptr<LGuiCocoaImage> image);
  const LGuiCocoaImage* BackgroundImage() const { return m_backgroundImage.get(); }

  // ---- Selection ----
  int ItemCount() const;
  const Item* ItemAt(int index) const;
  bool IsSelected(int index) const;
  int SelectedCount() const;
  int Current() const { return m_current; }
  // The current item's text, or null.
  const char* CurrentText() const;
  // -1 clears; another index becomes the only selection. Then the selection command.
  void Select(int index);
  void ClearSelection();
  // The first item whose caption equals the text (exact) or starts with it, ignoring case; it is
  // selected. Its index, or -1.
  int FindText(const char* text, bool exact);
  void ScrollIntoView(int index);
  int HitTest(int x, int y) const;
  void SetSelectionCommand(int command) { m_selectionCommand = command; }
  void SetClickCommand(int command) { m_clickCommand = command; }
  // Sent to the window when the pointer is dragged with the button held and neither a band nor a
  // drag source takes the drag; 0 or -1 sends none.
  void SetDragCommand(int command) { m_dragCommand = command; }
  // The drag source (null for none); see LItemGridDragSource.
  void SetDragSource(LItemGridDragSource* source) { m_dragSource = source; }
  bool DragArmed() const { return m_dragArmed; }
  bool Dragging() const { return m_dragging; }
  int ClickCommand() const { return m_clickCommand; }
  int ImageCount() const { return static_cast<int>(m_images.size()); }
  int CellWidth() const { return m_cellWidth; }
  int CellHeight() const { return m_cellHeight; }
  int ImageWidth() const { return m_imageWidth; }
  int ImageHeight() const { return m_imageHeight; }
  // The number of columns the grid shows at its present width.
  int Columns() const;

  // ---- Events ----
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  // A pointer that rests over a caption cut short shows the whole caption in the bubble tip.
  void OnMouseMove(int x, int y) override;
  // Leaving the grid ends a band at once, as a release would, and disarms a drag source that has
  // not started its drag.
  void OnMouseLeave() override;
  void OnMouseEnter() override { m_pointerOutside = false; }
  bool PointerOutside() const { return m_pointerOutside; }
  // The window moved to a screen of another scale: fonts and the two-line height are made again,
  // and the picture and cell sizes follow the scale.
  void OnBackingScaleChanged(double oldScale, double newScale);
  using LPaintControl::OnBackingScaleChanged;
  void SetToolTipsEnabled(bool on) { m_toolTips = on; }
  bool OnKeyDown(uint32_t keyValue) override;
  bool OnChar(char character) override;
  void OnTimer(int timerId) override;
  void OnPaint(LPaintContext& context) override;
  void OnSize(int widthPixels, int heightPixels) override;

  static constexpr int kTypeAheadTimer = 1001;
  // While a band is dragged with the pointer above or below the visible part, the grid scrolls
  // towards it every 40 ms and the band follows.
  static constexpr int kBandScrollTimer = 1000;
  static constexpr int64_t kBandScrollMs = 40;
  static constexpr int kRestTimer = 1002;
  static constexpr int64_t kRestMs = 500;
  static constexpr int kMaxKeyRows = 124;
  // How the arrow keys see a group: its columns and rows.
  struct GridShape {
    int columns = 1, rows = 0;
  };
  GridShape ShapeOf(const Group& group) const;
  // The item the arrow keys reach from the current one moving by columns and rows; -1 for none.
  int MoveFromCurrent(int dColumn, int dRow) const;
  const std::vector<Group>& Groups() const { return m_groups; }
  bool BandActive() const { return m_bandActive; }

 private:
  double Scale() const;
  int VisibleWidth() const;
  // Lays the items out (rectangles in document pixels); with a context, also paints. Returns the
  // content height.
  int Layout(LPaintContext* context);
  void SelectionChanged();
  // The band from its anchor to the document point; every item's in-band flag follows.
  void ExtendBand(int x, int y);
  void BandScrollStep();
  void MakeFonts();
  // The drag source is forgotten until the next press.
  void ResetDrag() { m_dragArmed = m_dragging = false; }
  void FollowScale();
  void ShowCaptionTip();
  // The item of a global index.
  Item* Find(int index);

  LWindow* m_owner;
  int32_t m_options;
  int m_imageWidth = 32, m_imageHeight = 32;
  int m_cellWidth = 0, m_cellHeight = 0;
  LRGBColor m_textColor = LMakeRGBColor(0, 0, 0);
  LRGBColor m_background = LMakeRGBColor(255, 255, 255);
  std::vector<std::unique_ptr<LGuiCocoaImage>> m_images;
  std::vector<Group> m_groups;
  int m_current = -1;
  int m_dragX = 0, m_dragY = 0;  // the pointer of a band drag, in view pixels
  int m_pressTarget = -1;
  int m_selectionCommand = -1;
  int m_clickCommand = -1;
  int m_dragCommand = -1;
  LItemGridDragSource* m_dragSource = nullptr;
  bool m_dragArmed = false, m_dragging = false;
  int m_pressX = 0, m_pressY = 0;  // document pixels of the last press
  bool m_pointerOutside = false;
  double m_madeScale = 0;  // the scale the fonts and sizes were made for
  std::unique_ptr<LGuiCocoaImage> m_backgroundImage;
  bool m_groupCaptions = false;
  LGuiFont m_itemFont, m_captionFont;
  int m_twoLineHeight = 0;
  std::string m_typeAhead;
  bool m_buttonDown = false;
  bool m_toolTips = true;
  int m_restX = 0, m_restY = 0;  // document pixels
  // The band: its anchor (document pixels, -1 when none), whether it is being dragged, its box.
  int m_bandX = -1, m_bandY = -1;
  bool m_bandActive = false;
  Box m_band;
  void CompleteBand();
  std::string m_emptyText;
};

// ---- The grid by (window, control ID): each function finds the grid attached to the control's
// view and does nothing, or returns -1, when there is none; changes end with a re-layout ----
// The grid attached to a control's view, or null.
LItemGrid* LFindItemGrid(LWindow* window, int id);
// A paint control with a vertical scroller and the ID, and a new grid for it. The window keeps
// the grid until LDestroyItemGrid or its own end.
LItemGrid* LCreateItemGrid(LWindow* window, int id, int32_t options, int32_t reserved);
// The same, then placed at the point rectangle (times the backing scale).
LItemGrid* LCreateItemGridAt(LWindow* window, int id, int x, int y, int width, int height);
void LItemGridAttachWindow(LWindow* window, int id);
// One icon row: a name and the icon ID it points to; a row with a null name ends the table.
struct LItemGridIconRow {
  const char* name;
  const int* iconId;
};
void LItemGridSetIcons(LWindow* window, int id, const LItemGridIconRow* rows, int itemWidth, int itemHeight);
int LItemGridAddItem(LWindow* window, int id, const char* text, int image, uint64_t data, int groupKey);
int LItemGridAddItemWithImage(LWindow* window, int id, const char* text, std::unique_ptr<LGuiCocoaImage> image,
                              uint64_t data, int itemWidth, int itemHeight, int groupKey);
void LItemGridSelect(LWindow* window, int id, int index);
void LItemGridScrollToItem(LWindow* window, int id, int index);
int LItemGridGetSelection(LWindow* window, int id);
// The selected item's text, empty when none; the buffer form takes a 260-byte buffer.
[[nodiscard]] std::string LItemGridSelectedText(LWindow* window, int id);
char* LItemGridGetSelectedText(LWindow* window, int id, char* buffer);
void LItemGridSetClickCommand(LWindow* window, int id, int command);
void LDestroyItemGrid(LWindow* window, int id);
