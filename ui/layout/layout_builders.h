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
class LGUILayoutSingleRowTable : public LGUILayoutTable {
 public:
  explicit LGUILayoutSingleRowTable(LWindow* window) { SetWindow(window); }
  LGUILayoutHorizontalTemplate<LWindow>* BeginRow() override;
  LGUILayoutHorizontalTemplate<LWindow>* EndRow() override { return nullptr; }
  LGUILayoutItem* Add(LGUILayoutItem* item) override;
  void ClearRows() override {
    LGUILayoutTable::ClearRows();
    m_row = nullptr;
  }
  LGUILayoutItem* Clone() override;

 protected:
  LGUILayoutItem* CloneInto(LGUILayoutSingleRowTable* copy);
  LGUILayoutHorizontalTemplate<LWindow>* m_row = nullptr;
};

// Side by side, stacked at a width class at or below the threshold.
class LGUILayoutCollapsibleRow : public LGUILayoutSingleRowTable {
 public:
  LGUILayoutCollapsibleRow(LWindow* window, double threshold) : LGUILayoutSingleRowTable(window) {
    m_collapsible = true;
    m_collapseThreshold = threshold;
  }
  LGUILayoutItem* Clone() override {
    return CloneInto(new LGUILayoutCollapsibleRow(Window(), m_collapseThreshold));
  }
};

// Each element in a row of its own.
class LGUILayoutVerticalTable : public LGUILayoutTable {
 public:
  explicit LGUILayoutVerticalTable(LWindow* window) { SetWindow(window); }
  LGUILayoutItem* Add(LGUILayoutItem* item) override;
  LGUILayoutItem* Clone() override { return CopyTable(new LGUILayoutVerticalTable(Window())); }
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
  LGUILayoutItem* Clone() override;

  int m_sideInset = 0, m_topInset = 0, m_bottomInset = 0;

 private:
  int m_frameId;
};

// A table drawn over a frame control; the frame is placed but not shown or hidden with it.
class LGUILayoutFramedTable : public LGUILayoutTable {
 public:
  LGUILayoutFramedTable(LWindow* window, int frameId) : m_frameId(frameId) { SetWindow(window); }
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutItem* Clone() override { return CopyTable(new LGUILayoutFramedTable(Window(), m_frameId)); }

 private:
  int m_frameId;
};

// Two arrangements of the same controls: the narrow one at a width class at or below the
// threshold, the wide one above it. Only the active one places its controls.
class LGUILayoutSwitch : public LGUILayoutItem {
 public:
  explicit LGUILayoutSwitch(double threshold);
  ~LGUILayoutSwitch() override;
  // Take the element when the place is empty; delete it otherwise.
  void SetWide(LGUILayoutItem* item);
  void SetNarrow(LGUILayoutItem* item);
  LGUILayoutSingleRowTable* AddWideTable(LWindow* window);
  LGUILayoutSingleRowTable* AddNarrowTable(LWindow* window);
  LGUILayoutItem* Wide() const { return m_wide; }
  LGUILayoutItem* Narrow() const { return m_narrow; }
  bool IsNarrow() const { return m_isNarrow; }

  void Measure() override {}
  double MeasureForClass(double widthClass) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutItem* FindById(int id) override;
  void CollectById(int id, std::vector<LGUILayoutItem*>& list) override;
  void CollectControlIds(std::vector<int>& list) override;
  LGUILayoutItem* Clone() override;

 private:
  LGUILayoutItem* Active() const { return m_isNarrow ? m_narrow : m_wide; }
  LGUILayoutItem* m_wide = nullptr;
  LGUILayoutItem* m_narrow = nullptr;
  double m_threshold;
  bool m_isNarrow = false;
  bool m_measured = false;
};

// The base of elements that hold a list of children and visit all of them.
class LGUILayoutChildList : public LGUILayoutItem {
 public:
  LGUILayoutChildList();
  ~LGUILayoutChildList() override;
  void AddChild(LGUILayoutItem* item);

  void Measure() override { MeasureForClass(2.0); }
  double MeasureForClass(double widthClass) override;
  void Show(LWindow* window, bool show) override;
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutItem* FindById(int id) override;
  void CollectById(int id, std::vector<LGUILayoutItem*>& list) override;
  void CollectControlIds(std::vector<int>& list) override;

 protected:
  // Copies the base fields and clones of the children into copy.
  LGUILayoutItem* CopyChildren(LGUILayoutChildList* copy) const;
  std::vector<LGUILayoutItem*> m_children;
};

// Children in lines, wrapped when the next one no longer fits the width.
class LGUILayoutFlow : public LGUILayoutChildList {
 public:
  LGUILayoutFlow(int hGap, int vGap) : m_hGap(hGap), m_vGap(vGap) {}
  LGUILayoutControlCell* AddControl(int id, const LGUILayoutGeometry& geometry);

  struct Line {
    size_t first = 0;
    int width = 0, height = 0, stretch = 0, minVStretch = kLLayoutUnbounded;
  };
  const std::vector<Line>& Lines() const { return m_lines; }

  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutItem* Clone() override;

 private:
  std::vector<Line> m_lines;
  int m_hGap, m_vGap;
};

// Children sharing one rectangle. The page stack shows only one of them: the first with a
// visible control.
class LGUILayoutStack : public LGUILayoutChildList {
 public:
  int SelectedIndex() const { return m_selected; }

  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  LGUILayoutItem* Clone() override;

 protected:
  virtual LGUILayoutStack* NewEmpty() const { return new LGUILayoutStack; }
  int m_selected = 0;
};

class LGUILayoutPageStack : public LGUILayoutStack {
 public:
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;

 protected:
  LGUILayoutStack* NewEmpty() const override { return new LGUILayoutPageStack; }
};

// Shows or hides every control from first to last inclusive.
void LShowControlRange(LWindow* window, int first, int last, bool show);
