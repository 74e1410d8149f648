// The Page Styles page and its Text Attributes dialog as real GTK windows under Xvfb, the sheet
// opened from the main window's Settings... command: the framed page chosen with the space bar, each
// tab shown, the dialog opened with the space bar, a font that does not exist
// refused there, Times New Roman and italic chosen with keys, Return saving; the stored style read
// back by the real program's "-settings show pagestyles". Screenshots of every tab and of the dialog
// are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "layout/document_composers.h"
#include "options/page_styles.h"
#include "options/settings_pages.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "windows/options/options_sheet.h"
#include "windows/options/text_attributes_dialog.h"

namespace {

class GtkPageStylesTest : public GtkTest {
 protected:
  // Works the modal window of that title once it is on the screen (asking again until it is).
  void WhenShown(const char* title, std::function<void(LWindow*)> step) {
    LRunLater(nullptr, [this, title, step] {
      LWindow* shown = ModalShownNow(title);
      if (!shown) return WhenShown(title, step);
      step(shown);
    });
  }
  // Lets the window draw what it was just given before its picture is taken.
  void Shot(LWindow* w, const std::string& name) {
    Settle();
    (void)WaitFor([] { return false; }, 200);
    ScreenshotOf(XidOf(w->m_platformWindow), name);
  }
};

TEST_F(GtkPageStylesTest, ThePageAndItsTextAttributesDialogAreFilledWithKeysAndSaved) {
  // Two colours in the palette, set through the real program's terminal form.
  std::string set;
  ASSERT_EQ(LTestRun({LTestHelperPath("../app/quillmere"), "-settings", "set", "pagestyles", "color1", "#1F4E79",
                      "color2", "#C00000"},
                     &set),
            0)
      << set;
  LRegisterMainDialogCommands();
  LRegisterDocumentComposers();  // as the program's start registers them
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  ASSERT_TRUE(WaitFor([&] { return main.m_platformWindow->IsVisible(); }));
  LRunLater(nullptr, [&] {
    auto* sheet = static_cast<LOptionsSheet*>(ShownModal("Quillmere Settings"));
    ASSERT_TRUE(sheet);
    LWindow* page = sheet->PageOfIndex(kOptionsPageStyles);
    ASSERT_TRUE(page);
    sheet->SelectPageOfTreeItem(static_cast<LSettingsPage*>(page)->TreeItem());
    Settle();
    // Borders: "Framed page" chosen with the space bar.
    FocusForTyping(page, 10014);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return LRadioButtonGetState(page, 10014); }));
    EXPECT_EQ(LPullDownGetSelection(page, 10002), 1) << "the change makes the style the custom one";
    // Its frame. The GTK pull-down takes no arrow keys, so the item is chosen as a click on the
    // list would choose it.
    LPullDownSelect(page, 10015, 2);
    page->SendCommandNow(10015, 0);
    Shot(sheet, "gtk-page-styles-borders");
    // The other tabs. The GTK tab strip takes no keyboard focus, so the tabs are chosen as a
    // click on their label would choose them.
    static const char* const kShots[] = {"text", "accents", "positioning", "colors"};
    for (int tab = 1; tab <= 4; ++tab) {
      LTabViewSelectTab(page, 10008, tab);
      page->SendCommandNow(1008, 0);
      Settle();
      Shot(sheet, std::string("gtk-page-styles-") + kShots[tab - 1]);
    }
    LTabViewSelectTab(page, 10008, 1);
    page->SendCommandNow(1008, 0);
    // The company name's attributes, in the dialog opened with the space bar.
    WhenShown("Text Attributes", [this](LWindow* dialog) {
      FocusForTyping(dialog, kLTextAttributesFace);
      Key("ctrl+a");
      Type("Comic Nonsense");
      Key("Return");
      Settle();
      EXPECT_TRUE(dialog->IsOpen()) << "a font that does not exist is refused";
      EXPECT_NE(dialog->BubbleTipText().find("There is no font named"), std::string::npos) << dialog->BubbleTipText();
      Shot(dialog, "gtk-text-attributes-refused");
      FocusForTyping(dialog, kLTextAttributesFace);
      Key("ctrl+a");
      Type("Times New Roman");
      FocusForTyping(dialog, kLTextAttributesItalic);
      Key("space");
      EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(dialog, kLTextAttributesItalic); }));
      Shot(dialog, "gtk-text-attributes");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
      if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
    });
    FocusForTyping(page, 10029);
    Key("space");
    Settle();
    FocusForTyping(page, 10027);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(LDispatchMainCommand(main, 1042));
  LSettingValues values;
  LReadSettingsPage(main.Business(), LPageStylesSettingsPage(), values);
  EXPECT_EQ(values.Get("border"), "1");
  EXPECT_EQ(values.Get("frame"), "2");
  EXPECT_EQ(values.Get("company.face"), "Times New Roman");
  EXPECT_EQ(values.Get("company.italic"), "1");
  EXPECT_EQ(values.Get("template"), "custom");
  // The terminal form reads what the page stored, from the real program.
  std::string shown;
  EXPECT_EQ(LTestRun({LTestHelperPath("../app/quillmere"), "-settings", "show", "pagestyles"}, &shown), 0) << shown;
  EXPECT_NE(shown.find("Times New Roman"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1 (Framed page)"), std::string::npos) << shown;
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
