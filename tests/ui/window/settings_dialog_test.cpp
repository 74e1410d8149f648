// The paged settings dialog in the headless backend: the page tree's order, pages built only
// when first shown, switching (leave, hide, enter), OK and Cancel asking only the built pages,
// the narrow one-column form with Back, and the placement saved under the dialog's name.
#include "ui/window/settings_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/settings/settings_store.h"
#include "platform/views/tree_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/ui/window/settings_pages.h"
#include "ui/controls/button_row.h"

namespace {

class SettingsDialogTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen();
    TestPageLog().clear();
  }
  // Each test keeps its placement under a section of its own.
  static std::string Section() {
    return std::string("SettingsDialogTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Pages "General", "Documents" with two children "Invoice" and "Quote", then "Other".
  void AddPages(LSettingsDialog& dialog) {
    const char* names[] = {"General", "Documents", "Invoice", "Quote", "Other"};
    for (const char* n : names) pages.push_back(std::make_unique<TestSettingsPage>(n));
    pages[2]->SetParentIndex(1);
    pages[3]->SetParentIndex(1);
    for (auto& p : pages) dialog.AddPage(p.get(), TestPageTemplate(p->name.c_str()), p->name.c_str());
  }
  static LCocoaTreeViewManager* Tree(LSettingsDialog& dialog) {
    auto* tree = static_cast<LCocoaTreeViewImpl*>(LFindControl(dialog.m_view, kLSettingsPageTree));
    return tree ? tree->TreeManager() : nullptr;
  }
  static std::string TreeTexts(LCocoaTreeViewManager* tree) {
    std::string all;
    char buffer[260];
    for (auto* item = tree->GetRoot(); item; item = tree->NextSiblingOfItem(item)) {
      all += std::string(all.empty() ? "" : " ") + tree->GetText(buffer, item);
      if (auto* child = tree->FirstChildOfItem(item)) {
        all += " [";
        for (auto* c = child; c; c = tree->NextSiblingOfItem(c))
          all += std::string(c == child ? "" : " ") + tree->GetText(buffer, c);
        all += "]";
      }
    }
    return all;
  }
  static bool Shows(LWindow& w, int id) {
    LCocoaView* v = LFindControl(w.m_view, id);
    return v && !v->IsHiddenOrHasHiddenAncestor();
  }
  static void Resize(LSettingsDialog& dialog, double widthPoints) {
    LPointRect f = dialog.m_platformWindow->Frame();
    LHeadlessDriver::MoveWindow(dialog.m_platformWindow, {f.x, f.y, widthPoints, f.height});
  }

  std::vector<std::unique_ptr<TestSettingsPage>> pages;
};

TEST_F(SettingsDialogTest, TheTreeListsChildrenUnderTheirParentAndOnlyTheShownPageIsBuilt) {
  LSettingsDialog dialog;
  AddPages(dialog);
  dialog.m_startPage = 17;  // out of range: the first page
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(dialog.m_platformWindow->Title(), "Quillmere Settings");
    // Children go first under their parent, so they show in the reverse of their order.
    EXPECT_EQ(TreeTexts(Tree(dialog)), "General Documents [Quote Invoice] Other");
    EXPECT_EQ(TakeTestPageLog(), "General:create General:enter");
    EXPECT_EQ(dialog.CurrentPage(), 0u);
    EXPECT_TRUE(pages[0]->IsVisible());
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(pages[i]->IsCreated()) << i;
    EXPECT_FALSE(dialog.IsNarrow());
    EXPECT_FALSE(Shows(dialog, kLSettingsBack));

    dialog.SelectPageOfTreeItem(pages[3]->TreeItem());
    EXPECT_EQ(TakeTestPageLog(), "General:leave Quote:create Quote:enter");
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[3]->IsVisible());
    EXPECT_EQ(Tree(dialog)->GetSelectedItem(), pages[3]->TreeItem());
    // Back to a page built before: entered again, not built again.
    dialog.SelectPageOfTreeItem(pages[0]->TreeItem());
    EXPECT_EQ(TakeTestPageLog(), "Quote:leave General:enter");
    char text[260];
    EXPECT_STREQ(LGetControlText(pages[0].get(), kTestPageInput, text, sizeof text), "General");
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdOK);
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, Section().c_str(), 90, 30, 20, 12));
  EXPECT_EQ(TakeTestPageLog(), "General:ok Quote:ok");
  EXPECT_EQ(pages[1]->okAsked + pages[2]->okAsked + pages[4]->okAsked, 0);
  EXPECT_FALSE(pages[0]->IsCreated());  // the pages went with the window
}

TEST_F(SettingsDialogTest, ARefusingPageIsBroughtBackAndOnlyBuiltPagesAreAsked) {
  LSettingsDialog dialog;
  AddPages(dialog);
  dialog.m_startPage = 4;
  pages[2]->ok = false;  // "Invoice" refuses OK
  pages[4]->canClose = false;
  Backend()->ScriptModalStep([&] {
    dialog.SelectPageOfTreeItem(pages[2]->TreeItem());
    dialog.SelectPageOfTreeItem(pages[0]->TreeItem());
    TakeTestPageLog();
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdOK);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(TakeTestPageLog(), "General:ok Invoice:ok General:leave Invoice:enter");
    EXPECT_EQ(dialog.CurrentPage(), 2u);
    EXPECT_EQ(Tree(dialog)->GetSelectedItem(), pages[2]->TreeItem());
    // Cancel: "Other" refuses to close even though "General" and "Invoice" agree.
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(TakeTestPageLog(), "General:canclose Invoice:canclose Other:canclose");
    EXPECT_EQ(pages[1]->okAsked + pages[3]->okAsked, 0);
    pages[4]->canClose = true;
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, Section().c_str(), 90, 30, 20, 12));
}

TEST_F(SettingsDialogTest, ANarrowWindowShowsTheTreeOrThePageUnderItsBackRow) {
  LSettingsDialog dialog;
  AddPages(dialog);
  Backend()->ScriptModalStep([&] {
    double cell = dialog.m_charWidthPoints;
    Resize(dialog, 25 * cell);  // below the narrowest width class
    ASSERT_TRUE(dialog.IsNarrow());
    // Cancel and OK keep their labels' widths side by side, and the window grows to hold them.
    LCocoaView* cancel = LFindControl(dialog.m_view, kLCmdCancel);
    LCocoaView* ok = LFindControl(dialog.m_view, kLCmdOK);
    ASSERT_TRUE(cancel && ok);
    const double s = dialog.GetBackingScaleFactor();
    EXPECT_GE(cancel->Frame().width * s + 0.5, LGetButtonNaturalWidth(&dialog, kLCmdCancel));
    EXPECT_GE(ok->Frame().width * s + 0.5, LGetButtonNaturalWidth(&dialog, kLCmdOK));
    EXPECT_LE(cancel->Frame().x + cancel->Frame().width, ok->Frame().x);
    EXPECT_LE(ok->Frame().x + ok->Frame().width, dialog.m_platformWindow->Frame().width + 0.5);
    // The page that was shown stays, under Back and its title.
    EXPECT_TRUE(Shows(dialog, kLSettingsBack));
    EXPECT_TRUE(Shows(dialog, kLSettingsPageTitle));
    EXPECT_FALSE(Shows(dialog, kLSettingsPageTree));
    EXPECT_TRUE(pages[0]->IsVisible());

    LHeadlessDriver::ClickControl(&dialog, kLSettingsBack);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(Shows(dialog, kLSettingsPageTree));
    EXPECT_FALSE(Shows(dialog, kLSettingsBack));
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_EQ(Tree(dialog)->GetSelectedItem(), nullptr);

    TakeTestPageLog();
    dialog.SelectPageOfTreeItem(pages[4]->TreeItem());
    EXPECT_EQ(TakeTestPageLog(), "General:leave Other:create Other:enter");
    EXPECT_TRUE(Shows(dialog, kLSettingsBack));
    EXPECT_FALSE(Shows(dialog, kLSettingsPageTree));
    char title[260];
    EXPECT_STREQ(LGetControlText(&dialog, kLSettingsPageTitle, title, sizeof title), "Other");
    // The page fills the column below the Back row.
    LCocoaView* back = LFindControl(dialog.m_view, kLSettingsBack);
    LCocoaView* pageView = pages[4]->m_scrollView;
    EXPECT_GE(pageView->Frame().y, back->Frame().y + back->Frame().height);

    // Wide again: both columns, the page kept.
    Resize(dialog, 100 * cell);
    EXPECT_FALSE(dialog.IsNarrow());
    EXPECT_TRUE(Shows(dialog, kLSettingsPageTree));
    EXPECT_FALSE(Shows(dialog, kLSettingsBack));
    EXPECT_TRUE(pages[4]->IsVisible());
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, Section().c_str(), 90, 30, 20, 12));
}

TEST_F(SettingsDialogTest, ANarrowStartWithoutAStartPageOpensOnTheTreeAndThePlacementIsKept) {
  LSetCurrentUserSetting(Section().c_str(), "Width", "200");
  LSetCurrentUserSetting(Section().c_str(), "Height", "400");
  {
    LSettingsDialog dialog;
    AddPages(dialog);
    Backend()->ScriptModalStep([&] {
      EXPECT_TRUE(dialog.IsNarrow());
      EXPECT_TRUE(Shows(dialog, kLSettingsPageTree));
      EXPECT_EQ(TakeTestPageLog(), "");  // nothing built yet
      int w = 0, h = 0;
      dialog.GetWindowSize(&w, &h);
      EXPECT_EQ(w, 200);
      LHeadlessDriver::MoveWindow(dialog.m_platformWindow, {100, 100, 700, 500});
      LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
    });
    EXPECT_FALSE(dialog.DoModal(nullptr, Section().c_str(), 90, 30, 10, 12));
  }
  LShortString width;
  LGetSetting(Section().c_str(), "Width", "", &width);
  EXPECT_STREQ(width.c_str(), "700");
  // A user resize never goes below the minimum size the dialog was given.
  pages.clear();
  TakeTestPageLog();
  LSettingsDialog dialog;
  AddPages(dialog);
  dialog.m_startPage = 1;
  Backend()->ScriptModalStep([&] {
    LHeadlessDriver::MoveWindow(dialog.m_platformWindow, {100, 100, 10, 10});
    EXPECT_GE(dialog.m_platformWindow->Frame().width, 20 * dialog.m_charWidthPoints - 1);
    EXPECT_EQ(TakeTestPageLog(), "Documents:create Documents:enter");
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, Section().c_str(), 90, 30, 20, 12));
}

TEST_F(SettingsDialogTest, ADialogWithoutPagesShowsItsButtons) {
  LSettingsDialog dialog;
  Backend()->ScriptModalStep([&] {
    EXPECT_TRUE(Shows(dialog, kLCmdOK));
    EXPECT_TRUE(Shows(dialog, kLCmdCancel));
    EXPECT_EQ(dialog.CurrentPage(), ~0u);
    LHeadlessDriver::ChooseCommand(&dialog, kLCmdOK);
  });
  EXPECT_TRUE(dialog.DoModal(nullptr, "", 60, 20, 20, 10));
}

}  // namespace
