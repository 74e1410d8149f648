// The options sheet as a real GTK window under Xvfb, opened from the main window's Settings...
// command: the business's name and tax number typed with keys, the Tax Rates and Web Access pages
// shown, Return saving; the stored settings read back. Screenshots of the pages are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/settings_records.h"
#include "options/sample_documents.h"
#include "options/settings_pages.h"
#include "options/tax_rates.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/focus_order.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/platform/gtk/window_walk.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "windows/options/options_sheet.h"
#include "windows/preview/document_preview.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

class GtkOptionsSheetTest : public GtkTest {
 protected:
  // Opens the main window, then the sheet from its Settings... command (1042); work runs on the
  // shown sheet (a sheet it leaves open is cancelled), and the command returns when the sheet is
  // closed.
  void WithSheetFromSettings(MainDialog& main, const std::function<void(LOptionsSheet*)>& work) {
    LRegisterMainDialogCommands();
    ASSERT_TRUE(main.CreateMainWindow(true));
    ASSERT_TRUE(WaitFor([&] { return main.m_platformWindow->IsVisible(); }));
    LRunLater(nullptr, [&] {
      auto* sheet = static_cast<LOptionsSheet*>(ShownModal("Quillmere Settings"));
      ASSERT_TRUE(sheet);
      work(sheet);
      if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
    });
    ASSERT_TRUE(LDispatchMainCommand(main, 1042));
  }
  // Chooses a page in the page tree with the keyboard: End, then Up ups times; the page is shown.
  void ChoosePageWithKeys(LOptionsSheet* sheet, LWindow* page, int ups) {
    FocusForTyping(sheet, kLSettingsPageTree, sheet);
    Key("End");
    for (int i = 0; i < ups; ++i) Key("Up");
    ASSERT_TRUE(WaitFor([&] { return sheet->PageAt(static_cast<int>(sheet->CurrentPage())) == page; }));
    Settle();
  }
  // The Misc field as stored now.
  static std::string Stored(MainDialog& main, const char* record, const char* field) {
    LDataRecord r;
    (void)LReadMiscRecord(main.Business(), record, r);
    LShortString text;
    r.GetString(field, "<none>", text);
    return text.c_str();
  }
};

// Works the first document preview that the modal loop shows, from a timer of that loop: step gets
// it, and its Escape ends it. Gives up (a failure) after about thirty seconds without one.
struct GtkOptionsSheetWhenPreview : LTimerCallback {
  void OnTimer(uint64_t) override {
    auto* preview = dynamic_cast<LDocumentPreviewWindow*>(GtkTest::ModalShownNow());
    if (!preview && ++tries < 600) {
      LGetBackend()->AddTimer(50, this);
      return;
    }
    if (!preview) {
      ADD_FAILURE() << "no preview was shown";
      return;
    }
    shown = true;
    step(preview);
  }
  std::function<void(LDocumentPreviewWindow*)> step;
  int tries = 0;
  bool shown = false;
};

TEST_F(GtkOptionsSheetTest, TheChequePageTakesItsOffsetsAndFlagsFromTheKeyboard) {
  MainDialog main;
  WithSheetFromSettings(main, [&](LOptionsSheet* sheet) {
    auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsCheques));
    ASSERT_TRUE(page);
    // In the page tree: the last page (Other), then up past Web Access and Statements.
    ChoosePageWithKeys(sheet, page, 3);
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-options-sheet-cheques");
    // The date's top stepper (its field is the stepper's ID + 1), then its left one.
    FocusForTyping(sheet, 10005, page);
    Key("ctrl+a");
    Type("2.25");
    FocusForTyping(sheet, 10009, page);
    Key("ctrl+a");
    Type("1.5");
    // "Print voucher" ticked with the space bar.
    FocusForTyping(sheet, 10086, page);
    Key("space");
    EXPECT_TRUE(LIsControlEnabled(page, 10089));
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-options-sheet-cheques-typed");
    FocusForTyping(sheet, 10005, page);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
  });
  EXPECT_EQ(Stored(main, "Check", "DateTop"), "2.250000");
  EXPECT_EQ(Stored(main, "Check", "DateLeft"), "1.500000");
  EXPECT_EQ(Stored(main, "Check", "VoucherPrintingEnabled"), "1");
  ASSERT_TRUE(main.CloseForQuit());
}

TEST_F(GtkOptionsSheetTest, PreviewStatementSavesThePageAndShowsTheSampleStatement) {
  MainDialog main;
  LReturnOnMessageBoxes confirm;  // "Confirm Save": Return is Continue
  GtkOptionsSheetWhenPreview whenPreview;
  std::string titleDuringPreview;
  whenPreview.step = [&](LDocumentPreviewWindow* preview) {
    EXPECT_STREQ(preview->DocumentKind(), "Customer Statement");
    titleDuringPreview = Stored(main, "Statement", "Title");
    ASSERT_TRUE(WaitFor([&] { return preview->m_platformWindow->IsKeyWindow(); }));
    Settle();
    ScreenshotOf(XidOf(preview->m_platformWindow), "gtk-sample-preview-statement");
    Key("Escape");
  };
  WithSheetFromSettings(main, [&](LOptionsSheet* sheet) {
    auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsStatements));
    ASSERT_TRUE(page);
    ChoosePageWithKeys(sheet, page, 2);
    FocusForTyping(sheet, 10011, page);  // the heading chosen: "Statement Title"
    Key("ctrl+a");
    Type("Account Summary");
    FocusForTyping(sheet, 10020, page);
    confirm.Start(this);
    LGetBackend()->AddTimer(50, &whenPreview);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return whenPreview.shown && LCocoaApplication::Shared().ModalWindow() == sheet->m_platformWindow; }));
    confirm.stopped = true;
    KeyTo(sheet, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
  });
  EXPECT_TRUE(whenPreview.shown);
  EXPECT_EQ(titleDuringPreview, "Account Summary");
  ASSERT_EQ(confirm.titles.size(), 1u);
  EXPECT_EQ(confirm.titles[0], "Confirm Save");
  ASSERT_TRUE(main.CloseForQuit());
}

TEST_F(GtkOptionsSheetTest, SettingsOpensTheSheetWhosePagesAreFilledWithKeysAndSaved) {
  MainDialog main;
  WithSheetFromSettings(main, [&](LOptionsSheet* sheet) {
    auto* business = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsBusiness));
    ASSERT_TRUE(business);
    FocusForTyping(sheet, business->ControlOf("name"), business);
    Key("ctrl+a");
    Type("Harbour Books");
    Key("Tab");
    Type("IE6388047V");
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-options-sheet-business");
    for (unsigned index : {kOptionsAccounting, kOptionsRegional, kOptionsTaxRates, kOptionsInventory, kOptionsStatements, kOptionsWebAccess,
                           kOptionsOther}) {
      sheet->SelectPageOfTreeItem(sheet->PageOfIndex(index)->TreeItem());
      Settle();
      ScreenshotOf(XidOf(sheet->m_platformWindow), std::string("gtk-options-sheet-") + std::to_string(index));
    }
    // The Accounting page's doors to the ledger's windows are the program's.
    auto* accounting = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsAccounting));
    EXPECT_TRUE(LIsControlEnabled(accounting, 10013));
    EXPECT_TRUE(LIsControlEnabled(accounting, 10014));
    // A flag stored on shows as a ticked box.
    auto* other = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsOther));
    EXPECT_TRUE(LCheckBoxGetState(other, other->ControlOf("summaries")));
    sheet->SelectPageOfTreeItem(business->TreeItem());
    FocusForTyping(sheet, business->ControlOf("number"), business);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
  });
  LSettingValues values;
  LReadSettingsPage(main.Business(), *LFindSettingsPage("business"), values);
  EXPECT_EQ(values.Get("name"), "Harbour Books");
  EXPECT_EQ(values.Get("number"), "IE6388047V");
  // The terminal form reads what the sheet stored, from the real program.
  std::string shown;
  EXPECT_EQ(LTestRun({LTestHelperPath("../app/quillmere"), "-settings", "show", "business"}, &shown), 0) << shown;
  EXPECT_NE(shown.find("Harbour Books"), std::string::npos) << shown;
  EXPECT_NE(shown.find("IE6388047V"), std::string::npos) << shown;
  ASSERT_TRUE(main.CloseForQuit());
}

TEST_F(GtkOptionsSheetTest, TabGoesFromThePageListThroughEveryControlOfThePageInReadingOrder) {
  MainDialog main;
  WithSheetFromSettings(main, [&](LOptionsSheet* sheet) {
    // The Irish rates, so that a rate is chosen and Edit... and Delete take the focus too.
    ASSERT_TRUE(ResetTaxRates(main.Business(), "IE", "").IsSaved());
    LOptionsPage* page = sheet->PageOfIndex(kOptionsTaxRates);
    ASSERT_TRUE(page);
    sheet->SelectPageOfTreeItem(page->TreeItem());
    FocusForTyping(sheet, kLSettingsPageTree, sheet);
    auto* window = GTK_WINDOW(LGtkWindowWidget(sheet->m_platformWindow->Peer()));
    std::vector<LFocusStop> stops{LFocusOrderStopOf(window)};
    for (int i = 0; i < 40; ++i) {
      Key("Tab");
      const LFocusStop now = LFocusOrderStopOf(window);
      if (now.widget == stops.front().widget) break;
      stops.push_back(now);
    }
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-options-sheet-tax-rates-tabbed");
    // The page list, then the rate list and its buttons, as they read, then the rest of the page.
    std::vector<std::string> names;
    for (const LFocusStop& s : stops)
      names.push_back(GTK_IS_TREE_VIEW(s.widget) || GTK_IS_SCROLLED_WINDOW(s.widget) ? "list" : s.name);
    const std::vector<std::string> head{"list", "list", "Add...", "Edit...", "Delete", "Reset Tax Rates..."};
    ASSERT_GE(names.size(), head.size() + 2) << LFocusOrderText(stops);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head) << LFocusOrderText(stops);
    EXPECT_EQ(LFocusOrderFault(window, stops), "") << LFocusOrderText(stops);
    // Escape closes the sheet, as Cancel does.
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
  });
  ASSERT_TRUE(main.CloseForQuit());
}

// The check boxes and radio buttons of the sheet's pages, by page, tag and caption, with the state
// each shows while enabled; pressed first when press is set (every check box, every radio button
// not chosen, while enabled), each message a press brings up dismissed.
std::map<std::string, int> OptionsSheetChoices(GtkTest& test, LOptionsSheet* sheet, bool press) {
  std::map<std::string, int> choices;
  for (unsigned index = 0; index < kOptionsPageCount; ++index) {
    LOptionsPage* page = sheet->PageOfIndex(index);
    if (!page) continue;
    sheet->SelectPageOfTreeItem(page->TreeItem());
    test.Settle();
    std::vector<LCocoaButtonImpl*> buttons;
    std::function<void(LCocoaView*)> collect = [&](LCocoaView* view) {
      for (LCocoaView* child : view->Subviews()) {
        LCocoaControl* c = child->AsControl();
        if (c && (c->Kind() == kLControlCheckBox || c->Kind() == kLControlRadioButton) && c->IsEnabled() &&
            !c->IsHiddenOrHasHiddenAncestor())
          buttons.push_back(static_cast<LCocoaButtonImpl*>(c));
        collect(child);
      }
    };
    collect(page->m_view);
    // Left alone: the choices whose OK asks for more first (an access code, the certificate
    // files), that would shut the test's user out, and the borders' modes, which follow from the
    // frame and lines chosen with them (a mode without its frame or a line reads back as None).
    struct LeftAlone {
      unsigned page;  // kOptionsPageCount: on every page
      const char* caption;
    };
    static const LeftAlone kLeftAlone[] = {{kOptionsPageCount, "Allow Quillmere to synchronize with"},
                                           {kOptionsPageCount, "Allow access to Quillmere from the internet"},
                                           {kOptionsPageCount, "Only allow administrators"},
                                           {kOptionsPageStyles, "None"},
                                           {kOptionsPageStyles, "Framed page"},
                                           {kOptionsPageStyles, "Header and footer lines"}};
    auto leftAlone = [index](LCocoaButtonImpl* b) {
      for (const LeftAlone& left : kLeftAlone)
        if ((left.page == kOptionsPageCount || left.page == index) && b->Text().rfind(left.caption, 0) == 0)
          return true;
      return false;
    };
    LDeadControlWatcher watcher;
    if (press)
      for (LCocoaButtonImpl* b : buttons)
        if ((b->Kind() == kLControlCheckBox || b->State() == 0) && b->IsEnabled() && !leftAlone(b)) {
          watcher.Start(sheet);
          (void)b->PerformClick();
          test.Settle();
          watcher.Stop();
        }
    // What a press switched off is not read.
    for (LCocoaButtonImpl* b : buttons)
      if (b->IsEnabled())
        choices[std::to_string(index) + ": " + std::to_string(b->Tag()) + " " + b->Text()] = b->State();
  }
  return choices;
}

// Every check box and radio button of every page that looks enabled is pressed, and the sheet
// stores what they show then: after OK, the sheet opened again shows each as it was left.
TEST_F(GtkOptionsSheetTest, EveryCheckBoxAndRadioButtonOfThePagesIsStoredAsItWasLeft) {
  MainDialog main;
  std::map<std::string, int> before, left, read;
  WithSheetFromSettings(main, [&](LOptionsSheet* sheet) {
    before = OptionsSheetChoices(*this, sheet, false);
    left = OptionsSheetChoices(*this, sheet, true);
    LCocoaControl* ok = LFindControlOf(sheet, kLCmdOK);
    ASSERT_TRUE(ok);
    LDeadControlWatcher watcher;
    watcher.Start(sheet);
    EXPECT_TRUE(ok->PerformClick());
    Settle();
    watcher.Stop();
    EXPECT_FALSE(sheet->IsOpen()) << "OK was refused: "
                                  << sheet->PageAt(static_cast<int>(sheet->CurrentPage()))->BubbleTipText();
    EXPECT_EQ(watcher.seen, std::vector<std::string>{});
  });
  LRunLater(nullptr, [&] {
    auto* sheet = static_cast<LOptionsSheet*>(ShownModal("Quillmere Settings"));
    ASSERT_TRUE(sheet);
    read = OptionsSheetChoices(*this, sheet, false);
    sheet->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(LDispatchMainCommand(main, 1042));
  ASSERT_GT(left.size(), 10u);
  size_t changed = 0;
  for (const auto& [name, state] : left) changed += before[name] != state;
  EXPECT_GT(changed, left.size() / 2);
  for (const auto& [name, state] : left) EXPECT_EQ(read[name], state) << name << " was not stored as it was left";
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
