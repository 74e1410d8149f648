#pragma once
// The layout engine: a grid of layout elements with stretch weights, alignment, spans and maximum
// sizes, plus a responsive rule: a width class derived from the available width chooses between
// arrangements (collapsible rows stack on narrow windows). A dialog's root table is arranged
// whenever its client area changes size; the elements place their controls.
//
// All sizes are integers in window pixels. Main thread only.

#include <cstdint>
#include <vector>

#include "foundation/text/flag_enum.h"
#include "foundation/text/list.h"

class LWindow;
class LGUILayoutSpacer;
class LGUILayoutElement;
class LGUILayoutDensitySwitch;
class LGUILayoutFlow;
class LGUILayoutRowTable;
class LGUILayoutNestedTable;
class LGUILayoutColumnTable;
class LGUILayoutGroupBoxTable;
class LGUILayoutFramedTable;
class LGUILayoutControlElement;

constexpr int kLLayoutUnbounded = 2147483647;

// The gaps a builder puts between the cells it adds, or-ed together: a spacer as wide as 1.25
// characters, as tall as 0.59 of a character, or both in one.
enum LLayoutGaps : uint32_t {
  kLLayoutNoGaps = 0,
  kLLayoutHorizontalGap = 1u << 0,
  kLLayoutVerticalGap = 1u << 1,
};

// The standard buttons of a dialog's button row, or-ed together.
enum LLayoutButtons : uint32_t {
  kLLayoutButtonOK = 1u << 0,
  kLLayoutButtonCancel = 1u << 1,
  kLLayoutButtonHelp = 1u << 2,
};
template <>
inline constexpr bool kLFlagEnum<LLayoutButtons> = true;

struct LGUILayoutGeometry {
  int minWidth = 0;
  int minHeight = 0;
  int hStretch = 0;
  int vStretch = 0;
  int hAlign = 0;  // 0 left, 1 centre, 2 right
  int vAlign = 0;  // 0 top, 1 centre, 2 bottom
  int colSpan = 1;
  int rowSpan = 1;
  int maxWidth = kLLayoutUnbounded;
  int maxHeight = kLLayoutUnbounded;
};

// The base of every layout element.
class LGUILayoutElement {
 public:
  LGUILayoutElement() = default;
  virtual ~LGUILayoutElement() = default;

  virtual void Measure() {}
  // Recomputes the geometry for a width class; returns the breakpoint.
  virtual double MeasureForClass(double widthClass) {
    Measure();
    return m_breakpoint;
  }
  virtual void Distribute(int width) {}
  virtual void Arrange(LWindow* window, int x, int y, int width, int height) {}
  virtual void Show(LWindow* window, bool show) {}
  virtual bool AnyControlVisible(LWindow* window) { return false; }
  virtual int LastCellWidth() { return 0; }
  virtual int LastCellHeight() { return 0; }
  virtual LGUILayoutElement* FindById(int id) { return nullptr; }
  virtual int ControlId() { return -1; }
  virtual void CollectById(int id, std::vector<LGUILayoutElement*>& list) {
    if (ControlId() == id) list.push_back(this);
  }
  virtual void CollectControlIds(std::vector<int>& list) {
    if (ControlId() != -1) list.push_back(ControlId());
  }
  virtual LGUILayoutElement* Clone() { return CopyBase(new LGUILayoutElement); }
  // The width class for a pixel width: 0.3, 0.6, 1.0, 1.25 or 1.5 by the number of character
  // widths it holds.
  virtual double WidthClassFor(LWindow* window, int width);

  // The widest (tallest) the element may be made: its maximum when it stretches, else its minimum.
  int WidthLimit() const { return m_geometry.hStretch ? m_geometry.maxWidth : m_geometry.minWidth; }
  int HeightLimit() const {
    return m_geometry.vStretch ? m_geometry.maxHeight : m_geometry.minHeight;
  }

  LGUILayoutGeometry m_geometry;
  LGUILayoutElement* next = nullptr;  // the following element of the parent's row
  double m_breakpoint = 2.0;
  bool m_topLevel = true;
  bool m_visible = true;

 protected:
  // Copies the common fields into a new element (not its next link) and returns it.
  LGUILayoutElement* CopyBase(LGUILayoutElement* copy) const;
};

// An empty cell.
class LGUILayoutSpacer : public LGUILayoutElement {
 public:
  LGUILayoutElement* Clone() override { return CopyBase(new LGUILayoutSpacer); }
};

struct LGUILayoutTableColumnAttributes {
  int reserved = 0;
  bool visible = true;
  bool reservedFlag = false;
  double reservedValue = 2.0;
  bool visibilityChanged = false;
};

// A row of a table: its elements in order, linked through their next links and owned.
template <class W>
class LGUILayoutHorizontalTemplate {
 public:
  explicit LGUILayoutHorizontalTemplate(W* window) : m_window(window) {}
  void Show(W* window, bool show);
  LGUILayoutElement* AnyVisible(W* window);
  void Measure();
  void MeasureForClass(double widthClass);
  LGUILayoutHorizontalTemplate* Clone();
  void Append(LGUILayoutElement* item);

  LGUILayoutHorizontalTemplate* next = nullptr;  // the following row of the table
  LList<LGUILayoutElement> m_elements;
  W* m_window;
};

template <class W>
class LGUILayoutTableTemplate : public LGUILayoutElement {
 public:
  LGUILayoutTableTemplate();
  ~LGUILayoutTableTemplate() override;

  void Measure() override { MeasureForClass(2.0); }
  double MeasureForClass(double widthClass) override;
  void Distribute(int width) override;
  void Arrange(LWindow* window, int x, int y, int width, int height) override;
  void Show(LWindow* window, bool show) override;
  bool AnyControlVisible(LWindow* window) override;
  int LastCellWidth() override { return m_lastCellWidth; }
  int LastCellHeight() override { return m_lastCellHeight; }
  LGUILayoutElement* FindById(int id) override;
  void CollectById(int id, std::vector<LGUILayoutElement*>& list) override;
  void CollectControlIds(std::vector<int>& list) override;
  LGUILayoutElement* Clone() override;

  virtual void BeginForWindow(W* window);
  virtual void Finish(W* window) { EndRow(); }
  virtual void ClearRows();
  virtual LGUILayoutHorizontalTemplate<W>* BeginRow();
  virtual LGUILayoutHorizontalTemplate<W>* EndRow();
  // Appends the element (a new spacer when null) to the open row, opening one when needed.
  virtual LGUILayoutElement* Add(LGUILayoutElement* item);

  bool HasRows() const { return !m_rows.IsEmpty() || m_openRow != nullptr; }
  int RowCount() const { return m_rowCount; }
  int ColumnCount() const { return m_columnCount; }
  bool IsCollapsed() const { return m_collapsed; }
  std::vector<LGUILayoutTableColumnAttributes>& Columns() { return m_columns; }

  bool m_collapsible = false;
  double m_collapseThreshold = 2.0;

  W* Window() const { return m_window; }
  LGUILayoutHorizontalTemplate<W>* FirstRow() const { return m_rows.First(); }
  bool HasOpenRow() const { return m_openRow != nullptr; }
  void SetWindow(W* window) { m_window = window; }
  // The largest number of elements in one row.
  int MaxCellsInRow() const;

  // ---- Builders (ui/layout/layout_builders.cpp): a dialog writes its layout with these. Sizes
  // come from the window's character cell; a table without a window gets zero sizes. ----
  LGUILayoutTableTemplate* AddMarginFrame(W* window, int left, int top, int right, int bottom);
  LGUILayoutSpacer* AddGapRow();
  LGUILayoutSpacer* AddGapCell();
  LGUILayoutSpacer* AddSpacer(int width, int height);
  LGUILayoutSpacer* AddVerticalFiller(int height, int vStretch);
  LGUILayoutSpacer* AddSideMargin(int width, int vStretch);
  LGUILayoutControlElement* AddControlRow(int id, int minWidth, int minHeight, int hStretch, int vStretch);
  LGUILayoutRowTable* AddRowGroup(W* window);
  LGUILayoutNestedTable* AddNestedTable(W* window, double threshold);
  LGUILayoutNestedTable* AddLabelControlRow(W* window, int labelId, int labelWidth, int controlId,
                                               int controlHeight, double threshold);
  void AddCellsWithGaps(LGUILayoutElement* const* cells, int count, LLayoutGaps gaps);
  void AddControlPair(int firstId, const LGUILayoutGeometry& first, int secondId,
                      const LGUILayoutGeometry& second, LLayoutGaps gaps);
  void AddControlPairPlain(int firstId, const LGUILayoutGeometry& first, int secondId,
                           const LGUILayoutGeometry& second, LLayoutGaps gaps);
  LGUILayoutGroupBoxTable* AddGroupBox(int frameId);
  LGUILayoutFramedTable* AddFramedTable(int frameId);
  LGUILayoutColumnTable* AddColumnTable(W* window);
  LGUILayoutDensitySwitch* AddSwitch(double threshold);
  LGUILayoutDensitySwitch* AddDensitySwitchedControl(int id, const LGUILayoutGeometry& wide,
                                     const LGUILayoutGeometry& narrow, double threshold);
  LGUILayoutFlow* AddFlow(int hGap, int vGap);
  // The standard row of dialog buttons: Help at the left, then extra, Cancel and OK at the right
  // (an extra ID below 1 means none); narrow windows share the width among the buttons.
  void AddButtonRow(LLayoutButtons buttons, int extraId);

 protected:
  // Copies the table's own fields and rows into copy.
  LGUILayoutElement* CopyTable(LGUILayoutTableTemplate* copy) const;

 private:
  bool ColumnVisible(int k) const {
    return k >= static_cast<int>(m_columns.size()) || m_columns[k].visible;
  }
  void PositionsForWidth(int width, std::vector<int>& out) const;

  LGUILayoutHorizontalTemplate<W>* m_openRow = nullptr;
  bool m_measured = false;
  W* m_window = nullptr;
  int m_rowCount = 0;
  int m_columnCount = 0;
  std::vector<int> m_colPos, m_colStretchSum, m_colPosForWidth;
  std::vector<int> m_rowPos, m_rowStretchSum, m_rowPosForHeight;
  LList<LGUILayoutHorizontalTemplate<W>> m_rows;
  int m_lastCellWidth = 0;
  int m_lastCellHeight = 0;
  std::vector<LGUILayoutTableColumnAttributes> m_columns;
  bool m_collapsed = false;
};

// The root of a dialog: lives inside the dialog, arranged by it.
template <class W>
class LGUILayoutRootTableTemplate : public LGUILayoutTableTemplate<W> {
 public:
  // 2.0 unless the root is responsive.
  double WidthClassFor(LWindow* window, int width) override {
    return m_responsive == 1 ? LGUILayoutElement::WidthClassFor(window, width) : 2.0;
  }
  int m_responsive = 0;
};
