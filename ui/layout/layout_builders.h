#pragma once
// The element kinds a dialog's layout tree is made of, beside the table and spacer of the layout
// engine: tables of one row (plain or collapsing on narrow windows), vertical tables, group-box
// and framed tables, the switch between a wide and a narrow arrangement, the flow that wraps its
// children into lines, and stacks. The builder operations that write a layout in a few lines are
// members of LGUILayoutTableTemplate (layout_engine.h) and are defined in layout_builders.cpp.
//
// Every element owns the elements put into it; a place that is already taken deletes what is
// offered for it. All sizes are window pixels. Main thread only.

#include <vector>

#include "ui/controls/control_cell.h"
#include "ui/layout/layout_engine.h"

using LGUILayoutTable = LGUILayoutTableTemplate<LWindow>;

// The standard metrics of the builders, from the window's character cell (cw, ch in pixels):
// f x cw in single precision, plus 0.5, truncated. Zero without a window.
int LLayoutCharWidths(LWindow* window, float f);
int LLayoutCharHeights(LWindow* window, float f);

// The width of a label column that holds the texts of the given controls: the widest text as the
// label font measures it, plus a small allowance for the label's own inset. Sizes the column from
// the texts rather than from a count of average characters, which cuts labels of wide glyphs.
int LLabelColumnWidth(LWindow* window, const int* labelIds, int count);

// Every element goes into one row.
class LGUILayoutRowTable : public LGUILayoutTable {
 public:
  explicit LGUILayoutRowTable(LWindow* window) { SetWindow(window); }
  LGUILayoutHorizontalTemplate<LWindow>* BeginRow() override;
  LGUILayoutHorizontalTemplate<LWindow>* EndRow() override { return nullptr; }
  LGUILayoutElement* Add(LGUILayoutElement* item) override;
  void ClearRows() override {
    LGUILayoutTable::ClearRows();
    m_row = nullptr;
  }
  LGUILayoutElement* Clone() override;

 protected:
  LGUILayoutElement* CloneInto(LGUILayoutRowTable* copy);
  LGUILayoutHorizontalTemplate<LWindow>* m_row = nullptr;
};

// Side by side, stacked at a width class at or below the threshold.
class LGUILayoutNestedTable : public LGUILayoutRowTable {
 public:
  LGUILayoutNestedTable(LWindow* window, double threshold) : LGUILayoutRowTable(window) {
    m_collapsible = true;
    m_collapseThreshold = threshold;
  }
  LGUILayoutElement* Clone() override {
    return CloneInto(new LGUILayoutNestedTable(Window(), m_collapseThreshold));
  }
};

// Each element in a row of its own.
class LGUILayoutColumnTable : public LGUILayoutTable {
 public:
  explicit LGUILayoutColumnTable(LWindow* window) { SetWindow(window); }
  LGUILayoutElement* Add(LGUILayoutElement* item) override;
  LGUILayoutElement* Clone() override { return CopyTable(new LGUILayoutColumnTable(Window())); }
};

// A table inside a group box: the frame control gets the whole rectangle, the insets are cells.
class LGUILayoutGroupBoxTable : public LGUILayoutTable {
 public:
  explicit LGUILayoutGroupBoxTable(int frameId) : m_frameId(frameId) {}
  void BeginForWindow(LWindow* window) override;
  LGUILayoutHorizontalTemplate<LWindow>* BeginRow() override;
  LGUILayoutHorizontalTemplate<LWindow>* EndRow() override;
  void Finish(LWindow* window) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;
  void CollectControlIds(std::vector<int>& list) override;
  LGUILayoutElement* Clone() override;

  int m_sideInset = 0, m_topInset = 0, m_bottomInset = 0;

 private:
  int m_frameId;
};

// A table drawn over a frame control; the frame is placed but not shown or hidden with it.
class LGUILayoutFramedTable : public LGUILayoutTable {
 public:
  LGUILayoutFramedTable(LWindow* window, int frameId) : m_frameId(frameId) { SetWindow(window); }
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutElement* Clone() override { return CopyTable(new LGUILayoutFramedTable(Window(), m_frameId)); }

 private:
  int m_frameId;
};

// An element that holds other elements and places them itself (a density switch, a split pane):
// what it is asked of its controls it asks of the elements it holds: showing, visibility and
// finding of those that place controls now, collecting of all it holds.
class LGUILayoutHolder : public LGUILayoutElement {
 public:
  void Measure() override {}
  void Show(LWindow* window, bool show) override;
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutElement* FindById(int id) override;
  void CollectById(int id, std::vector<LGUILayoutElement*>& list) override;
  void CollectControlIds(std::vector<int>& list) override;

 protected:
  // The elements held, in order, empty places left out.
  virtual std::vector<LGUILayoutElement*> Held() const = 0;
  // Those of them that place controls now (all by default).
  virtual std::vector<LGUILayoutElement*> Placing() const { return Held(); }
};

// Two arrangements of the same controls: the narrow one at a width class at or below the
// threshold, the wide one above it. Only the active one places its controls.
class LGUILayoutDensitySwitch : public LGUILayoutHolder {
 public:
  explicit LGUILayoutDensitySwitch(double threshold);
  ~LGUILayoutDensitySwitch() override;
  // Take the element when the place is empty; delete it otherwise.
  void SetWide(LGUILayoutElement* item);
  void SetNarrow(LGUILayoutElement* item);
  LGUILayoutRowTable* AddWideTable(LWindow* window);
  LGUILayoutRowTable* AddNarrowTable(LWindow* window);
  LGUILayoutElement* Wide() const { return m_wide; }
  LGUILayoutElement* Narrow() const { return m_narrow; }
  bool IsNarrow() const { return m_isNarrow; }

  double MeasureForClass(double widthClass) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutElement* Clone() override;

 private:
  // Both arrangements are held; the active one alone places controls.
  std::vector<LGUILayoutElement*> Held() const override;
  std::vector<LGUILayoutElement*> Placing() const override;
  LGUILayoutElement* Active() const { return m_isNarrow ? m_narrow : m_wide; }
  LGUILayoutElement* m_wide = nullptr;
  LGUILayoutElement* m_narrow = nullptr;
  double m_threshold;
  bool m_isNarrow = false;
  bool m_measured = false;
};

// The base of elements that hold a list of children and visit all of them.
class LGUILayoutChildList : public LGUILayoutHolder {
 public:
  LGUILayoutChildList();
  ~LGUILayoutChildList() override;
  void AddChild(LGUILayoutElement* item);

  void Measure() override { MeasureForClass(2.0); }
  double MeasureForClass(double widthClass) override;

 protected:
  std::vector<LGUILayoutElement*> Held() const override { return m_children; }
  // Copies the base fields and clones of the children into copy.
  LGUILayoutElement* CopyChildren(LGUILayoutChildList* copy) const;
  std::vector<LGUILayoutElement*> m_children;
};

// Children in lines, wrapped when the next one no longer fits the width.
class LGUILayoutFlow : public LGUILayoutChildList {
 public:
  LGUILayoutFlow(int hGap, int vGap) : m_hGap(hGap), m_vGap(vGap) {}
  LGUILayoutControlElement* AddControl(int id, const LGUILayoutGeometry& geometry);

  struct Line {
    size_t first = 0;
    int width = 0, height = 0, stretch = 0, minVStretch = kLLayoutUnbounded;
  };
  const std::vector<Line>& Lines() const { return m_lines; }

  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutElement* Clone() override;

 private:
  std::vector<Line> m_lines;
  int m_hGap, m_vGap;
};

// Children sharing one rectangle. The page stack shows only one of them: the first with a
// visible control.
class LGUILayoutOverlay : public LGUILayoutChildList {
 public:
  int SelectedIndex() const { return m_selected; }

  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutElement* Clone() override;

 protected:
  virtual LGUILayoutOverlay* NewEmpty() const { return new LGUILayoutOverlay; }
  int m_selected = 0;
};

class LGUILayoutPageStack : public LGUILayoutOverlay {
 public:
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;

 protected:
  LGUILayoutOverlay* NewEmpty() const override { return new LGUILayoutPageStack; }
};

// One child placed inside the rectangle by its own stretch and alignment; the keep flags hold the
// wrapper's own natural width or height instead of the child's.
class LGUILayoutWrapper : public LGUILayoutElement {
 public:
  ~LGUILayoutWrapper() override { delete m_child; }
  // Takes the child when the place is empty; deletes it otherwise.
  void SetChild(LGUILayoutElement* child);
  LGUILayoutElement* Child() const { return m_child; }

  void Measure() override;
  double MeasureForClass(double density) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutElement* FindById(int id) override;
  void CollectById(int id, std::vector<LGUILayoutElement*>& list) override;
  void CollectControlIds(std::vector<int>& list) override;
  LGUILayoutElement* Clone() override;

  bool m_keepWidth = false;
  bool m_keepHeight = false;

 protected:
  LGUILayoutElement* CloneInto(LGUILayoutWrapper* copy) const;
  void TakeChildSize();
  LGUILayoutElement* m_child = nullptr;
};

// A wrapper whose child exists only at densities above lower and up to upper; out of that range
// it takes no room and its own stretch. With drivesVisibility the child's controls are shown and
// hidden with the range.
class LGUILayoutDensityRange : public LGUILayoutWrapper {
 public:
  LGUILayoutDensityRange(double upper, double lower, bool drivesVisibility, int hStretch = 0, int vStretch = 0)
      : m_upper(upper), m_lower(lower), m_drivesVisibility(drivesVisibility), m_ownHStretch(hStretch),
        m_ownVStretch(vStretch) {}
  bool InRange() const { return m_inRange; }

  double MeasureForClass(double density) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;
  LGUILayoutElement* Clone() override;

 private:
  double m_upper, m_lower;
  bool m_drivesVisibility;
  int m_ownHStretch, m_ownVStretch;
  bool m_inRange = true;
};

// Two panes side by side that collapse to one at densities at or below the threshold: then the
// first pane shows unless the second is wanted, which then shows instead (below the third element,
// when there is one). A settings window's page tree and its page, for example.
class LGUILayoutSplitPane : public LGUILayoutHolder {
 public:
  explicit LGUILayoutSplitPane(double threshold);
  ~LGUILayoutSplitPane() override;
  // Each place is taken once; an element offered for a taken place is deleted.
  void SetFirstPane(LGUILayoutElement* pane);
  void SetSecondPane(LGUILayoutElement* pane);
  void SetThirdElement(LGUILayoutElement* element);
  // Switched by the window that owns the pane: in the collapsed form, show the second pane.
  void SetSecondPaneWanted(bool wanted) { m_secondWanted = wanted; }
  bool IsCollapsed() const { return m_collapsed; }

  double MeasureForClass(double density) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  // A control of either pane shows (the third element is not asked).
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutElement* Clone() override;

 private:
  std::vector<LGUILayoutElement*> Held() const override;
  void Take(LGUILayoutElement*& place, LGUILayoutElement* element);
  // (Re)builds the inner table's one row once both panes are set; the panes stay owned here.
  void Build();
  void ReleaseInner();
  void ApplyColumns();

  LGUILayoutElement* m_first = nullptr;
  LGUILayoutElement* m_second = nullptr;
  LGUILayoutElement* m_third = nullptr;
  LGUILayoutTable m_inner;
  LGUILayoutColumnTable* m_column = nullptr;  // in m_inner's row when there is a third element
  double m_threshold;
  bool m_collapsed = false;
  bool m_secondWanted = false;
  bool m_measured = false;
};

// Shows or hides every control from first to last inclusive.
void LShowControlRange(LWindow* window, int first, int last, bool show);
