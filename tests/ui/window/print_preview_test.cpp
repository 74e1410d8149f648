// The print preview window in the headless backend: paging by command and key, the status text,
// the commands' states, the window without print, an empty document, the page cap, the grey
// around a narrow page and scrolling for a wide one, and the 2x raster.

#include "ui/window/print_preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/paint_context.h"
#include "graphics/preview_device.h"
#include "graphics/print.h"
#include "platform/views/key_values.h"
#include "platform/backend/headless/headless_driver.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/window/print_panel.h"

namespace {

// Runs the modal preview from inside a scripted step: Show() builds the window, the step then acts
// on it by key and command and checks its state, and Escape ends the loop so that Show() can
// return. The documents are generated pages whose black bar grows with the page number, so one
// pixel of the page image tells which page is displayed. Screens and panel answers have to be
// scripted before the action that uses them.
constexpr uint32_t kPageUp = 0xff55;
constexpr uint32_t kPageDown = 0xff56;

// Page i carries a bar 10 * i points wide and 10 high from the top left corner. With zero pages
// Draw() begins no page at all.
class NumberedPages : public LPrintPageSource {
 public:
  explicit NumberedPages(int pages) : m_pages(pages) {}
  void Draw(LCanvasPageDevice* device) override {
    for (int i = 1; i <= m_pages; ++i) {
      device->BeginPage();
      LGuiSolidBrush black(LMakeColorAlpha(0, 0, 0));
      device->m_context.FillRect(black, 0, 0, 10.0f * static_cast<float>(i), 10);
      device->EndPage();
    }
  }
  int m_pages;
};

class PrintPreviewTest : public HeadlessTest {
 protected:
  // Opens the window and runs the step while it is up; the step must close it.
  void Run(LPrintPreviewWindow& w, std::function<void(LPrintPreviewWindow*)> step) {
    // Queued before Show(), which does not return while the window is up. The window is held by
    // reference and outlives the call; the step is copied.
    Backend()->ScriptModalStep([&w, step] {
      step(&w);
      // A step that leaves the window open has it closed here, as otherwise Show() would go on
      // waiting. If the step closed it already, there is no platform window to send the key to.
      if (w.m_platformWindow) LHeadlessDriver::PressKey(w.m_platformWindow, kLKeysymEscape);
    });
    w.Show(nullptr);
  }
  static std::string Status(LPrintPreviewWindow* w) { return w->m_statusBar.Part(1).text; }
  static void Key(LPrintPreviewWindow* w, uint32_t keysym, uint32_t modifiers = 0) {
    LHeadlessDriver::PressKey(w->m_platformWindow, keysym, modifiers);
  }
  // Pixels are stored row by row at four bytes each: (15, 5) in an image 595 wide is byte (5 * 595
  // + 15) * 4 = 11960. Past the end the result is -1. The width is not checked, so x has to lie
  // inside the image.
  static int RedAt(const LGuiCocoaImage& image, int x, int y) {
    std::vector<uint8_t> rgba = image.GetRGBA();
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(x)) * 4;
    return at < rgba.size() ? rgba[at] : -1;
  }
  // Gives two characters, such as "-N" on the first of several pages, "PN" in the middle and "P-"
  // on the last.
  static std::string States(LPrintPreviewWindow* w) {
    return std::string(w->m_toolBar.IsCommandEnabled(kLCmdPreviewPrevious) ? "P" : "-") +
           (w->m_toolBar.IsCommandEnabled(kLCmdPreviewNext) ? "N" : "-");
  }
};

TEST_F(PrintPreviewTest, PagesTurnByCommandAndKeyAndTheStatusFollows) {
  NumberedPages source(3);
  LPrintPreviewWindow w(&source, 0, false);
  // Shows that the step ran at all; if it did not, the expectations inside it would be skipped
  // without a failure.
  bool ran = false;
  Run(w, [&](LPrintPreviewWindow* win) {
    ran = true;
    EXPECT_EQ(Status(win), "Page 1 of 3");
    EXPECT_EQ(States(win), "-N");
    LHeadlessDriver::ChooseCommand(win, kLCmdPreviewNext);
    Key(win, kPageDown);
    EXPECT_EQ(Status(win), "Page 3 of 3");
    EXPECT_EQ(States(win), "P-");
    Key(win, kPageDown);  // past the last page nothing moves
    // CurrentPage() counts from zero while the status text counts from one, so 2 is "Page 3".
    EXPECT_EQ(win->CurrentPage(), 2);
    Key(win, kPageUp);
    EXPECT_EQ(Status(win), "Page 2 of 3");
    EXPECT_EQ(States(win), "PN");
    LHeadlessDriver::ChooseCommand(win, kLCmdPreviewPrevious);
    // The first command already reaches page 1, so this one has nowhere to go and the index stays
    // 0.
    LHeadlessDriver::ChooseCommand(win, kLCmdPreviewPrevious);
    EXPECT_EQ(win->CurrentPage(), 0);
    // The page shown is the page chosen: page 1's bar is 10 points wide, page 2's 20.
    EXPECT_EQ(win->Canvas().PageImage().Width(), 595);
    // x = 15 lies right of page 1's 10-point bar and is white, but inside page 2's 20-point bar,
    // where it turns black.
    EXPECT_EQ(RedAt(win->Canvas().PageImage(), 15, 5), 255);
    Key(win, kPageDown);
    EXPECT_EQ(RedAt(win->Canvas().PageImage(), 15, 5), 0);
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(w.m_platformWindow, nullptr) << "Escape closes the preview";
}

TEST_F(PrintPreviewTest, PrintGoesThroughThePanelOnThePageTypesPaperUnlessThePreviewHasNoPrint) {
  // The fixture does not install the panel, so this test does it and clears the hook at its end.
  LInstallPrintPanel();
  NumberedPages source(2);
  {
    LPrintPreviewWindow w(&source, 4, false);  // Letter landscape at 150 dpi
    Run(w, [&](LPrintPreviewWindow* win) {
      // Queued while the preview is up, because the panel opens from inside the preview's own
      // modal loop.
      Backend()->ScriptPrintPanel(false);
      Key(win, 'p', kKeyModCtrl);
    });
    ASSERT_EQ(Backend()->ShownPrintPanels().size(), 1u);
    EXPECT_EQ(Backend()->ShownPrintPanels()[0].paperName, "na_letter_8.5x11in");
    EXPECT_TRUE(Backend()->ShownPrintPanels()[0].request.landscape);
  }
  {
    LPrintPreviewWindow w(&source, 0, true);
    Run(w, [&](LPrintPreviewWindow* win) {
      // No panel answer is queued here: neither the key nor the command may open one, and the
      // count stays at the 1 left by the first block.
      Key(win, 'p', kKeyModCtrl);
      LHeadlessDriver::ChooseCommand(win, kLCmdPreviewPrint);
    });
    EXPECT_EQ(Backend()->ShownPrintPanels().size(), 1u) << "a preview without print printed";
  }
  LSetPrintPanel(nullptr);
}

TEST_F(PrintPreviewTest, AnEmptyDocumentShowsNoPageAndALongOneStopsAtTheCap) {
  NumberedPages none(0);
  LPrintPreviewWindow empty(&none, 0, false);
  Run(empty, [&](LPrintPreviewWindow* win) {
    // The page number still reads 1 when there is nothing to show; the total tells that the
    // document is empty.
    EXPECT_EQ(Status(win), "Page 1 of 0");
    EXPECT_EQ(States(win), "--");
    EXPECT_TRUE(win->Canvas().PageImage().IsEmpty());
  });

  NumberedPages many(50);
  // The last argument is the cap: of 50 pages 10 are kept, and PagesCut() reports the other 40.
  LPrintPreviewWindow capped(&many, 0, false, 10);
  Run(capped, [&](LPrintPreviewWindow* win) {
    EXPECT_EQ(Status(win), "Page 1 of 10");
    EXPECT_EQ(win->Pages()->PagesCut(), 40);
    EXPECT_TRUE(win->m_infoBar.IsShown());
    EXPECT_EQ(win->m_infoBar.Message(), "The document has more than 10 pages; the preview shows the first 10.");
  });
}

TEST_F(PrintPreviewTest, ANarrowPageIsCentredAndAWideOneScrolls) {
  NumberedPages source(1);
  LPrintPreviewWindow w(&source, 15, false);  // A7: 212 x 297 points
  Run(w, [&](LPrintPreviewWindow* win) {
    LPreviewCanvas& canvas = win->Canvas();
    canvas.SetRect(0, 60, 800, 500);
    canvas.SetCurrentPage(0);
    int width = 0, height = 0;
    // The height comes before the width in the argument list.
    canvas.MeasureAndPaint(nullptr, &height, &width, true);
    int visible = canvas.GetContentWidth();
    EXPECT_EQ(canvas.PageImage().Width(), 212);
    EXPECT_GT(visible, 212);
    // The margin is halved in whole numbers and added on both sides. With 785 visible, (785 - 212)
    // / 2 = 286, so the width is 784, one less than the room.
    EXPECT_EQ(width, 212 + 2 * ((visible - 212) / 2));
    // A page shorter than the canvas still takes the full visible height.
    EXPECT_EQ(height, std::max(297, canvas.GetContentHeight()));
    // Too short for the page but wide enough: the vertical scroller alone, not a horizontal one
    // for the room the vertical one takes.
    canvas.SetRect(0, 60, 800, 200);
    EXPECT_TRUE(canvas.m_scrollView->VerticalScrollerShown());
    EXPECT_FALSE(canvas.m_scrollView->HorizontalScrollerShown());
    // 150 is less than the page's 212, so no margin is added and the measured width is the page's
    // own.
    canvas.SetRect(0, 60, 150, 200);
    canvas.MeasureAndPaint(nullptr, &height, &width, true);
    EXPECT_EQ(width, 212) << "a page wider than the canvas starts at the left edge";
    EXPECT_EQ(height, 297);
  });
}

TEST_F(PrintPreviewTest, OnAScale2ScreenThePageIsRasteredAtTwiceThePixels) {
  // Set before the window opens, since the page is rastered for the screen the window is on.
  Backend()->SetScreens({LScreenInfo{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 2.0}});
  NumberedPages source(2);
  LPrintPreviewWindow w(&source, 0, false);
  Run(w, [&](LPrintPreviewWindow* win) {
    EXPECT_EQ(win->Canvas().PageImage().Width(), 1190);
    // An odd number, so it cannot be a whole 1x height doubled: the page is measured at the higher
    // scale, not enlarged from a 1x image.
    EXPECT_EQ(win->Canvas().PageImage().Height(), 1683);
  });
}

}  // namespace
