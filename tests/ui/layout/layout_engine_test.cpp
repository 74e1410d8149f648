// The layout engine: width classes, column sizing with spans, stretch distribution and alignment,
// collapsing rows, stepping down the width classes, and switched-off columns.
#include "ui/layout/layout_engine.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

struct Placed {
  int x, y, w, h;
  bool operator==(const Placed&) const = default;
};

// A cell that stands for one control: it records where it was placed and whether it is shown.
class Cell : public LGUILayoutElement {
 public:
  Cell(int id, int minW, int minH, int hStretch = 0, int vStretch = 0, int colSpan = 1)
      : m_id(id) {
    m_geometry.minWidth = minW;
    m_geometry.minHeight = minH;
    m_geometry.hStretch = hStretch;
    m_geometry.vStretch = vStretch;
    m_geometry.colSpan = colSpan;
  }
  int ControlId() override { return m_id; }
  void Arrange(LWindow*, int x, int y, int w, int h) override { placed[m_id] = {x, y, w, h}; }
  void Show(LWindow*, bool show) override { shown[m_id] = show; }
  LGUILayoutElement* Clone() override { return CopyBase(new Cell(m_id, 0, 0)); }

  static std::map<int, Placed> placed;
  static std::map<int, bool> shown;

 private:
  int m_id;
};
std::map<int, Placed> Cell::placed;
std::map<int, bool> Cell::shown;

// A cell whose arrangement changes below a width class: it reports that class as breakpoint and
// is wider above it.
class ResponsiveCell : public Cell {
 public:
  ResponsiveCell(int id, double below, int wide, int narrow)
      : Cell(id, wide, 10), m_below(below), m_wide(wide), m_narrow(narrow) {}
  double MeasureForClass(double v) override {
    ++measures;
    m_geometry.minWidth = v > m_below ? m_wide : m_narrow;
    m_breakpoint = v > m_below ? m_below : v;
    return m_breakpoint;
  }
  int measures = 0;

 private:
  double m_below;
  int m_wide, m_narrow;
};

class LayoutEngineTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Cell::placed.clear();
    Cell::shown.clear();
    window.m_charWidthPixels = 7.4f;
  }
  RecordingWindow window;
  LGUILayoutRootTableTemplate<LWindow> root;
};

TEST_F(LayoutEngineTest, WidthClasses) {
  struct Case {
    float charWidth;
    int width;
    double expected;
  };
  const Case cases[] = {{7.4f, 216, 0.3}, {7.4f, 217, 0.6},  {7.4f, 420, 0.6}, {7.4f, 427, 1.0},
                        {7.4f, 706, 1.0}, {7.4f, 707, 1.25}, {7.4f, 882, 1.5}, {0.4f, 5000, 0.3}};
  LGUILayoutSpacer element;
  for (const Case& c : cases) {
    window.m_charWidthPixels = c.charWidth;
    EXPECT_EQ(element.WidthClassFor(&window, c.width), c.expected) << c.width;
  }
  // The root answers 2.0 unless it is responsive.
  EXPECT_EQ(root.WidthClassFor(&window, 300), 2.0);
  root.m_responsive = 1;
  EXPECT_EQ(root.WidthClassFor(&window, 300), 0.3);
}

TEST_F(LayoutEngineTest, ASpanningCellWiderThanTheCellsAboveGrowsOnlyTheLastColumn) {
  root.BeginForWindow(&window);
  root.BeginRow();
  root.Add(new Cell(1, 50, 20));
  root.Add(new Cell(2, 60, 20));
  root.BeginRow();
  root.Add(new Cell(3, 200, 30, 0, 0, 2));
  root.Finish(&window);
  root.MeasureForClass(2.0);
  EXPECT_EQ(root.ColumnCount(), 2);
  EXPECT_EQ(root.RowCount(), 2);
  EXPECT_EQ(root.m_geometry.minWidth, 200);
  EXPECT_EQ(root.m_geometry.minHeight, 50);
  root.Arrange(&window, 0, 0, 200, 50);
  EXPECT_EQ(Cell::placed[1], (Placed{0, 0, 50, 20}));
  EXPECT_EQ(Cell::placed[2], (Placed{50, 0, 60, 20}));  // column 2 is 150 wide, the cell keeps 60
  EXPECT_EQ(Cell::placed[3], (Placed{0, 20, 200, 30}));
}

// A margin, a pane that stretches and a margin, with a row of buttons wider than the three below:
// the pane takes the room the buttons need, and the room of a wider window too; the margins keep
// their widths.
TEST_F(LayoutEngineTest, ASpanningCellWiderThanTheCellsAboveGrowsTheColumnThatStretches) {
  root.BeginForWindow(&window);
  root.BeginRow();
  root.Add(new Cell(1, 16, 20));
  root.Add(new Cell(2, 100, 20, 100));
  root.Add(new Cell(3, 16, 20));
  root.BeginRow();
  root.Add(new Cell(4, 300, 30, 0, 0, 3));
  root.Finish(&window);
  root.MeasureForClass(2.0);
  EXPECT_EQ(root.m_geometry.minWidth, 300);
  for (int width : {300, 500}) {
    root.Arrange(&window, 0, 0, width, 50);
    EXPECT_EQ(Cell::placed[1], (Placed{0, 0, 16, 20})) << width;
    EXPECT_EQ(Cell::placed[2], (Placed{16, 0, width - 32, 20})) << width;
    EXPECT_EQ(Cell::placed[3], (Placed{width - 16, 0, 16, 20})) << width;
  }
}

TEST_F(LayoutEngineTest, ExtraWidthFollowsTheStretchWeightsAndCellsKeepTheirLimits) {
  root.BeginForWindow(&window);
  root.BeginRow();
  root.Add(new Cell(1, 40, 20, 0));
  Cell* b = static_cast<Cell*>(root.Add(new Cell(2, 40, 20, 100)));
  b->m_geometry.maxWidth = 60;
  b->m_geometry.hAlign = 2;
  Cell* c = static_cast<Cell*>(root.Add(new Cell(3, 40, 20, 100)));
  c->m_geometry.maxWidth = 60;
  c->m_geometry.hAlign = 1;
  root.Finish(&window);
  root.Arrange(&window, 10, 5, 220, 20);
  EXPECT_EQ(root.m_geometry.hStretch, 200);
  // Boundaries at 40, 80 and 120 grow by 0, 50 and 100: columns 40, 90 and 90 wide.
  EXPECT_EQ(Cell::placed[1], (Placed{10, 5, 40, 20}));
  EXPECT_EQ(Cell::placed[2], (Placed{10 + 130 - 60, 5, 60, 20}));      // right-aligned in 40..130
  EXPECT_EQ(Cell::placed[3], (Placed{10 + 130 + (90 - 60) / 2, 5, 60, 20}));  // centred in 130..220
}

TEST_F(LayoutEngineTest, ACollapsibleTableStacksItsCellsAtOrBelowItsThreshold) {
  auto* row = new LGUILayoutTableTemplate<LWindow>;
  row->m_collapsible = true;
  row->m_collapseThreshold = 0.6;
  row->BeginForWindow(&window);
  row->Add(new Cell(1, 100, 20));
  row->Add(new Cell(2, 120, 25));
  row->Finish(&window);
  root.m_responsive = 1;
  root.BeginForWindow(&window);
  root.Add(row);
  root.Finish(&window);

  root.Arrange(&window, 0, 0, 800, 100);  // class 1.25: side by side
  EXPECT_FALSE(row->IsCollapsed());
  EXPECT_EQ(Cell::placed[2].y, Cell::placed[1].y);
  root.Arrange(&window, 0, 0, 300, 100);  // class 0.6: stacked, each at its minimum height
  EXPECT_TRUE(row->IsCollapsed());
  EXPECT_EQ(Cell::placed[1].h, 20);
  EXPECT_EQ(Cell::placed[2].y, Cell::placed[1].y + 20);
  EXPECT_EQ(Cell::placed[2].h, 25);
}

TEST_F(LayoutEngineTest, ATooWideTableStepsDownItsBreakpointsUntilItFits) {
  root.m_responsive = 1;
  root.BeginForWindow(&window);
  auto* cell = new ResponsiveCell(1, 1.0, 900, 500);
  root.Add(cell);
  root.Finish(&window);
  // 882 pixels is class 1.5; the cell is 900 wide there, 500 at class 1.0 and below.
  root.Arrange(&window, 0, 0, 882, 40);
  EXPECT_EQ(cell->measures, 2);
  EXPECT_EQ(root.m_geometry.minWidth, 500);
  // Nothing smaller exists below 0.3: the last class measured is kept although it does not fit.
  // (A second row under the first.)
  auto* tooWide = new ResponsiveCell(2, 0.3, 2000, 2000);
  root.Add(tooWide);
  root.Finish(&window);
  root.Arrange(&window, 0, 0, 882, 40);
  EXPECT_EQ(tooWide->measures, 3);  // at 1.5, 1.0 and 0.3
  EXPECT_EQ(root.m_geometry.minWidth, 2000);
  EXPECT_EQ(Cell::placed[2], (Placed{0, 10, 2000, 10}));
}

TEST_F(LayoutEngineTest, EmptyRowsCountAndSwitchedOffColumnsAreHiddenAndShownAgain) {
  root.BeginForWindow(&window);
  root.BeginRow();
  root.Add(new Cell(1, 30, 10));
  root.Add(new Cell(2, 30, 10));
  root.BeginRow();
  root.EndRow();  // an empty row
  root.BeginRow();
  root.Add(new Cell(3, 30, 10));
  root.Finish(&window);
  root.Arrange(&window, 0, 0, 100, 40);
  EXPECT_EQ(root.RowCount(), 3);

  root.Columns()[1].visible = false;
  root.Columns()[1].visibilityChanged = true;
  root.Arrange(&window, 0, 0, 100, 40);
  EXPECT_EQ(Cell::placed[2].w, 0);
  EXPECT_FALSE(Cell::shown[2]);
  EXPECT_EQ(Cell::shown.count(1), 0u);
  root.Columns()[1].visible = true;
  root.Columns()[1].visibilityChanged = true;
  root.Arrange(&window, 0, 0, 100, 40);
  EXPECT_TRUE(Cell::shown[2]);
  EXPECT_EQ(Cell::placed[2].w, 30);
}

TEST_F(LayoutEngineTest, FindCollectAndClone) {
  root.BeginForWindow(&window);
  auto* inner = new LGUILayoutTableTemplate<LWindow>;
  inner->BeginForWindow(&window);
  inner->Add(new Cell(7, 10, 10));
  inner->Finish(&window);
  root.Add(new Cell(5, 10, 10));
  root.Add(inner);
  root.Add(nullptr);  // a spacer
  root.Finish(&window);
  EXPECT_NE(root.FindById(7), nullptr);
  EXPECT_EQ(root.FindById(8), nullptr);
  std::vector<int> ids;
  root.CollectControlIds(ids);
  EXPECT_EQ(ids, (std::vector<int>{5, 7}));
  LGUILayoutElement* copy = root.Clone();
  ASSERT_NE(copy->FindById(7), nullptr);
  EXPECT_NE(copy->FindById(7), root.FindById(7));
  delete copy;
  // A table with no rows measures to nothing and places nothing.
  LGUILayoutTableTemplate<LWindow> empty;
  empty.MeasureForClass(2.0);
  EXPECT_EQ(empty.m_geometry.minWidth, 0);
  EXPECT_EQ(empty.m_geometry.minHeight, 0);
  EXPECT_EQ(empty.m_geometry.maxWidth, 0);
}

}  // namespace
