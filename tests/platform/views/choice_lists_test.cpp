// Pull-down items with key equivalents, fonts and images; combo-box entries inserted with images
// and given images from an image list; wizard and property tab views and their pages.
#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap.h"
#include "graphics/icon.h"
#include "platform/views/combo_box.h"
#include "platform/views/key_values.h"
#include "platform/views/popup_button.h"
#include "platform/views/tab_view.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/choice_controls.h"

namespace {

enum { kPull = 70, kCombo = 71, kStep = 701 };

class ChoiceListsTest : public HeadlessWindowTest {
 protected:
  static void FillIcon(LGuiIcon& icon) {
    LBitmap bitmap;
    bitmap.Create(16, 16, kPixelBGRA32);
    bitmap.Clear();
    ASSERT_TRUE(icon.m_image.SetFromBitmap(bitmap));
  }
};

TEST_F(ChoiceListsTest, PullDownItemsCarryKeysFontsAndImagesThroughInsertsAndSeparators) {
  LCocoaPullDownListImpl* pull = LCreatePullDown(&window, kPull, {10, 10, 200, 24});
  LGuiIcon icon;
  FillIcon(icon);
  EXPECT_EQ(pull->AddItemWithImage("Print", &icon, 5), 0);
  pull->AddItemSeparator();
  EXPECT_EQ(pull->AddItemWithFont("Serif", "Liberation Serif"), 1);
  EXPECT_EQ(pull->AddItemWithImage("Plain", nullptr, 6), 2);

  // Key values: the modifiers in bits 16 to 23 become the menu's own bits.
  struct Case {
    uint32_t value;
    uint32_t mask;
  } cases[] = {
      {0x10000 | 'p', kLMenuCommandMask},
      {0x20000 | 0x10000 | 'p', kLMenuShiftMask | kLMenuCommandMask},
      {0x80000 | 's', kLMenuOptionMask},
      {0x100000 | 'q', kLMenuControlMask},
      {'x', 0},
  };
  for (const Case& c : cases) {
    pull->SetItemKey(LKey(c.value), 0);
    EXPECT_EQ(pull->ItemKeyModifiers(0), c.mask) << std::hex << c.value;
  }
  pull->SetItemKey(LKey(0x10000 | 'P'), 0);
  EXPECT_STREQ(pull->ItemKeyText(0), "p");

  // The item's own properties follow it when another is inserted before it.
  pull->InsertItem("First", 0);
  EXPECT_STREQ(pull->ItemKeyText(1), "p");
  EXPECT_EQ(pull->ItemKeyModifiers(1), kLMenuCommandMask);
  ASSERT_NE(pull->ItemImage(1), nullptr);
  EXPECT_EQ(pull->ItemImage(1)->GetSurface(), icon.m_image.GetSurface());
  EXPECT_EQ(pull->GetItemDataAtIndex(1), 5u);
  EXPECT_STREQ(pull->ItemFont(2), "Liberation Serif");
  EXPECT_STREQ(pull->ItemFont(0), "");
  EXPECT_EQ(pull->ItemImage(3), nullptr);

  // Indexes with no item: nothing, or empty answers.
  pull->SetItemKey(LKey(0x10000 | 'z'), 9);
  EXPECT_STREQ(pull->ItemKeyText(9), "");
  EXPECT_EQ(pull->ItemKeyModifiers(-1), 0u);
  EXPECT_STREQ(pull->ItemFont(9), "");
  EXPECT_EQ(pull->ItemImage(-1), nullptr);
}

TEST_F(ChoiceListsTest, ExtendedComboEntriesKeepTheirImagesAndTakeThemFromTheImageList) {
  LCocoaComboBoxImpl* combo = LCreateComboBox(&window, kCombo, 10, 40, 160);
  LCocoaComboBoxManager* m = combo->Manager();
  // Not extended: images of 1 or more are refused, inserting as appending.
  EXPECT_EQ(m->InsertItemWithImages("A", 0, 1, 1, 1), -1);
  EXPECT_EQ(m->InsertItemWithImages("A", 0, 1, 0, 0), 0);
  EXPECT_EQ(m->GetItemCount(), 1);
  EXPECT_EQ(m->ItemImage(0), -1);

  combo->isExtended = true;
  EXPECT_EQ(m->InsertItemWithImages("B", 0, 2, 1, 2), 0);
  EXPECT_EQ(m->InsertItemWithImages("C", 5, 3, 2, 0), 2);  // past the end: appended
  EXPECT_EQ(m->InsertItemWithImages("B", 1, 9, 0, 0), 0);  // the same text: its position
  EXPECT_EQ(m->InsertItemWithImages("D", -1, 0, 0, 0), -1);
  EXPECT_EQ(m->ItemImage(0), 1);
  EXPECT_EQ(m->ItemImage(0, true), 2);
  EXPECT_EQ(m->GetItemDataAtIndex(2), 3u);

  // Without an image list nothing changes; with one, only its indexes are taken.
  m->SetImageForItem(1, 0, 0);
  EXPECT_EQ(m->ItemImage(1), -1);
  LGuiImageList list;
  LGuiIcon icons[2];
  for (LGuiIcon& icon : icons) {
    FillIcon(icon);
    list.Append(icon.m_image);
  }
  m->imageList = &list;
  m->SetImageForItem(1, 1, 5);
  EXPECT_EQ(m->ItemImage(1), 1);
  EXPECT_EQ(m->ItemImage(1, true), -1);
  m->SetImageForItem(7, 0, 0);  // no such entry
  EXPECT_EQ(m->ItemImage(7), -1);
}

TEST_F(ChoiceListsTest, AWizardShowsNoTabsAndStepsThroughItsPagesWhichKnowTheirTab) {
  auto* wizard = new LWizardTabViewImpl({0, 0, 300, 200}, 80, &window);
  window.m_view->AddSubview(wizard);
  wizard->Release();
  EXPECT_EQ(wizard->GetTabHeight(), 0);
  EXPECT_EQ(wizard->TabStripPeer(), nullptr);
  LCocoaView* pages[3];
  for (LCocoaView*& page : pages) {
    page = new LCocoaView({0, 0, 300, 200});
    wizard->AddTab(nullptr, page);
    page->Release();
  }
  wizard->selectedCmd = kStep;
  EXPECT_TRUE(LIsSelectedTabPage(pages[0]));
  wizard->PreviousStep();  // at the first step: stays
  EXPECT_EQ(wizard->GetCurrentTab(), 0);
  window.TakeCommands();
  wizard->NextStep();
  wizard->NextStep();
  wizard->NextStep();  // past the last: stays
  EXPECT_EQ(wizard->GetCurrentTab(), 2);
  EXPECT_EQ(window.TakeCommands(), "cmd:701 cmd:701");
  EXPECT_TRUE(LIsSelectedTabPage(pages[2]));
  EXPECT_FALSE(LIsSelectedTabPage(pages[1]));
  EXPECT_TRUE(pages[1]->IsHidden());

  // Out-of-range indexes are ignored.
  wizard->SelectTab(-3);
  wizard->RemoveTab(3);
  wizard->SetTabLabel(-1, "x");
  wizard->InsertTab("y", nullptr, -1);
  EXPECT_EQ(wizard->GetCurrentTab(), 2);
  EXPECT_EQ(wizard->Count(), 3);

  // A removed page no longer knows a tab; a page outlives its tab view without holding it.
  pages[0]->Retain();
  wizard->RemoveTab(0);
  EXPECT_FALSE(LIsSelectedTabPage(pages[0]));
  EXPECT_EQ(pages[0]->Association(&kLTabPageKey), nullptr);
  pages[0]->Release();
  LCocoaView* last = pages[2];
  last->Retain();
  wizard->RemoveFromSuperview();  // the tab view goes
  auto* item = dynamic_cast<LCocoaTabViewItemImpl*>(last->Association(&kLTabPageKey));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->TabView(), nullptr);
  EXPECT_FALSE(LIsSelectedTabPage(last));
  last->Release();

  auto* sheet = new LPropertyTabViewImpl({0, 0, 300, 200}, 81, &window);
  EXPECT_GT(sheet->GetTabHeight(), 0);
  sheet->Release();
}

}  // namespace
