// Wizards and property sheets in the headless backend: the buttons each page shows, Next and
// Back over enabled pages only, OK checks on Next and Finish, a page that passes itself on when
// shown, the Return key's step, a task page that runs while shown and stops at Cancel, and a
// property sheet sized to its page that asks only the pages it showed.
#include "ui/window/wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/views/tab_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/ui/window/settings_pages.h"
#include "ui/window/property_sheet.h"
#include "ui/window/window_services.h"

namespace {

class WizardTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen();
    TestPageLog().clear();
  }
  void AddPages(LWizard& wizard, int count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "P" + std::to_string(i + 1);
      pages.push_back(std::make_unique<TestWizardPage>(name.c_str()));
      wizard.AddPage(pages.back().get(), TestPageTemplate(name.c_str()), name.c_str(), "Step subtitle", i == 0);
    }
  }
  // A click on a button, whose command arrives in the next turn of the loop.
  static void Click(LWindow& w, int id) {
    EXPECT_TRUE(LHeadlessDriver::ClickControl(&w, id)) << id;
    LHeadlessDriver::Settle();
  }
  static bool Shows(LWindow& w, int id) {
    LCocoaView* v = LFindControl(w.m_view, id);
    return v && !v->IsHiddenOrHasHiddenAncestor();
  }
  // Which of Back, Next and Finish show, as "BNF" with '-' for a hidden one.
  static std::string Buttons(LWizard& w) {
    std::string s;
    s += Shows(w, kLCmdWizardBack) ? 'B' : '-';
    s += Shows(w, kLCmdOK) ? 'N' : '-';
    s += Shows(w, kLCmdWizardFinish) ? 'F' : '-';
    return s;
  }
  // The shown buttons among Help, Cancel, Back, Next and Finish ("HCBNF"), in the order Tab takes
  // them (the order the view holds them) and in the order they stand from left to right.
  static std::pair<std::string, std::string> ButtonOrders(LWizard& w) {
    const std::pair<int, char> letters[] = {{kLCmdHelp, 'H'}, {kLCmdCancel, 'C'}, {kLCmdWizardBack, 'B'},
                                            {kLCmdOK, 'N'}, {kLCmdWizardFinish, 'F'}};
    std::vector<std::pair<double, char>> shown;
    std::string tab;
    for (LCocoaView* v : w.m_view->Subviews())
      for (const auto& [id, letter] : letters)
        if (v->Tag() == id && !v->IsHiddenOrHasHiddenAncestor()) {
          tab += letter;
          shown.emplace_back(v->Frame().x, letter);
        }
    std::sort(shown.begin(), shown.end());
    std::string reading;
    for (const auto& [x, letter] : shown) reading += letter;
    return {tab, reading};
  }
  std::vector<std::unique_ptr<TestWizardPage>> pages;
};

TEST_F(WizardTest, OnePageShowsFinishOnly) {
  LWizard wizard;
  AddPages(wizard, 1);
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(Buttons(wizard), "--F");
    EXPECT_EQ(wizard.m_platformWindow->Title(), "Set Up");
    char title[260];
    EXPECT_STREQ(LGetControlText(&wizard, kLWizardTitle, title, sizeof title), "P1");
    Click(wizard, kLCmdWizardFinish);
  });
  EXPECT_TRUE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_EQ(TakeTestPageLog(), "P1:create P1:enter P1:ok P1:leave");
}

TEST_F(WizardTest, NextAndBackPassOverDisabledPagesAndNextAfterTheLastEndsWithOK) {
  LWizard wizard;
  AddPages(wizard, 4);
  pages[2]->enabled = false;
  Backend()->ScriptModalStep([&] {
    EXPECT_EQ(wizard.CurrentIndex(), 0);
    EXPECT_EQ(Buttons(wizard), "-N-");
    EXPECT_TRUE(Shows(wizard, kLCmdHelp));
    Click(wizard, kLCmdOK);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_EQ(Buttons(wizard), "BN-");
    EXPECT_FALSE(Shows(wizard, kLCmdHelp));
    // Tab goes from button to button as they stand: Cancel, Back, then Next.
    EXPECT_EQ(ButtonOrders(wizard), std::make_pair(std::string("CBN"), std::string("CBN")));
    Click(wizard, kLCmdOK);
    EXPECT_EQ(wizard.CurrentIndex(), 3);  // the third is disabled
    EXPECT_EQ(Buttons(wizard), "B-F");
    EXPECT_FALSE(pages[2]->IsCreated());
    Click(wizard, kLCmdWizardBack);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_EQ(TakeTestPageLog(),
              "P1:create P1:enter P1:ok P1:leave P2:create P2:enter P2:ok P2:leave P4:create P4:enter "
              "P4:leave P2:enter");
    // Back from the first enabled page stays there.
    pages[0]->enabled = false;
    Click(wizard, kLCmdWizardBack);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_EQ(TakeTestPageLog(), "");
    // A refusing page keeps the wizard where it is.
    pages[1]->ok = false;
    wizard.SendCommandNow(kLCmdOK, 0);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    pages[1]->ok = true;
    wizard.SendCommandNow(kLCmdOK, 0);
    wizard.SendCommandNow(kLCmdOK, 0);  // Next on the last page ends the wizard
  });
  EXPECT_TRUE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_EQ(pages[3]->okAsked, 1);
}

TEST_F(WizardTest, HelpOpensTheHelpOfThePageShownOrTheIndexBeforeAnyShows) {
  static std::vector<std::string> opened;
  opened.clear();
  LSetHelpTopicOpener([](const char* topic) { opened.push_back(topic); });
  class OwnHelpPage : public TestWizardPage {
   public:
    using TestWizardPage::TestWizardPage;
    void OnHelp() override { LOpenHelpTopic("ownhelp"); }
  };
  LWizard wizard;
  wizard.OnHelp();
  OwnHelpPage own("P1");
  TestWizardPage plain("P2");
  wizard.AddPage(&own, TestPageTemplate("P1"), "P1", "Step subtitle", true);
  wizard.AddPage(&plain, TestPageTemplate("P2"), "P2", "Step subtitle", false);
  Backend()->ScriptModalStep([&] {
    wizard.OnHelp();
    Click(wizard, kLCmdOK);
    wizard.OnHelp();
    Click(wizard, kLCmdCancel);
  });
  wizard.DoModal(nullptr, "Set Up");
  LSetHelpTopicOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"index", "ownhelp", "index"}));
}

TEST_F(WizardTest, FinishChecksOnlyTheCurrentPageAndCancelEndsWithoutOK) {
  {
    LWizard wizard;
    AddPages(wizard, 3);
    Backend()->ScriptModalStep([&] {
      pages[0]->ShowFinishButton(true);  // the page offers Finish early
      EXPECT_EQ(Buttons(wizard), "-NF");
      Click(wizard, kLCmdWizardFinish);
    });
    EXPECT_TRUE(wizard.DoModal(nullptr, "Set Up"));
    EXPECT_EQ(pages[0]->okAsked, 1);
    EXPECT_FALSE(pages[1]->IsCreated());
    EXPECT_EQ(pages[1]->okAsked + pages[2]->okAsked, 0);
  }
  pages.clear();
  LWizard wizard;
  AddPages(wizard, 2);
  Backend()->ScriptModalStep([&] { LHeadlessDriver::PressKey(wizard.m_platformWindow, 0xff1b); });  // Escape
  EXPECT_FALSE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_EQ(pages[0]->okAsked, 0);
}

TEST_F(WizardTest, APageThatAdvancesWhenShownIsPassedAndReturnPressesItsDefault) {
  LWizard wizard;
  AddPages(wizard, 3);
  pages[1]->m_advanceWhenShown = true;
  Backend()->ScriptModalStep([&] {
    Click(wizard, kLCmdOK);
    EXPECT_EQ(wizard.CurrentIndex(), 2);
    EXPECT_FALSE(pages[1]->m_advanceWhenShown);
    // Back comes to the second page again, which now stays.
    Click(wizard, kLCmdWizardBack);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    pages[1]->PressDefaultButton();  // Next
    EXPECT_EQ(wizard.CurrentIndex(), 2);
    pages[2]->SetDefaultKeySelectsFinish(true);
    pages[2]->PressDefaultButton();
  });
  EXPECT_TRUE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_EQ(TakeTestPageLog(),
            "P1:create P1:enter P1:ok P1:leave P2:create P2:enter P2:ok P2:leave P3:create P3:enter P3:leave "
            "P2:enter P2:ok P2:leave P3:enter P3:ok P3:leave");
}

TEST_F(WizardTest, ATaskPageRunsWhileShownReportsOnThePageAndFinishes) {
  LWizard wizard;
  AddPages(wizard, 1);
  TestTaskPage task(5);
  task.advanceAtEnd = true;
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Copying", 300, 120, &TestTaskLayout, false);
  wizard.AddPage(&task, t, "Copying your books", "This takes a moment.", false);
  Backend()->ScriptModalStep([&] { Click(wizard, kLCmdOK); });
  // The task runs on the next turn of the loop and presses Finish when it is done.
  EXPECT_TRUE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_TRUE(task.finished);
  EXPECT_EQ(task.runs, 1);
  EXPECT_EQ(task.done, 5);
}

TEST_F(WizardTest, CancelDuringATaskStopsItAtItsNextWaitAndClosesTheWizard) {
  LWizard wizard;
  AddPages(wizard, 1);
  TestTaskPage task(1000);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Copying", 300, 120, &TestTaskLayout, false);
  wizard.AddPage(&task, t, "Copying your books", "This takes a moment.", false);
  struct CancelLater : LTimerCallback {
    LWizard* wizard;
    TestTaskPage* task;
    std::string status;
    void OnTimer(uint64_t) override {
      char text[260];
      status = LGetControlText(task, 27602, text, sizeof text);
      EXPECT_TRUE(LIsControlEnabled(task, 27602));
      EXPECT_FALSE(LIsControlEnabled(task, 27603));
      wizard->SendCommandNow(kLCmdCancel, 0);
    }
  } cancel;
  cancel.wizard = &wizard;
  cancel.task = &task;
  Backend()->ScriptModalStep([&] {
    Backend()->AddTimer(550, &cancel);
    Click(wizard, kLCmdOK);
  });
  EXPECT_FALSE(wizard.DoModal(nullptr, "Set Up"));
  EXPECT_EQ(cancel.status, "Copying the records");
  EXPECT_EQ(task.lastWait, 1);
  EXPECT_FALSE(task.finished);
  EXPECT_LE(task.done, 6);
  EXPECT_GE(task.done, 5);
  EXPECT_FALSE(task.IsRunning());
}

// ---- Property sheets ----

TEST_F(WizardTest, APropertySheetFitsItsPageAndAsksOnlyEnteredPages) {
  LPropertySheet sheet;
  TestPropertyPage small("Small"), tall("Tall"), unseen("Unseen");
  sheet.AddPage(&small, TestPageTemplate("Small", 300, 120), nullptr);
  sheet.AddPage(&tall, TestPageTemplate("Tall", 300, 400), "A Taller Page");
  sheet.AddPage(&unseen, TestPageTemplate("Unseen", 200, 100), nullptr);
  EXPECT_STREQ(sheet.TabView()->GetTabLabel(0), "Small");
  EXPECT_STREQ(sheet.TabView()->GetTabLabel(1), "A Taller Page");
  tall.ok = false;
  Backend()->ScriptModalStep([&] {
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    sheet.GetClientSize(&w0, &h0);
    sheet.SelectTab(1);
    sheet.GetClientSize(&w1, &h1);
    EXPECT_EQ(h1 - h0, 400 - small.PageHeight());  // grows with the taller page
    EXPECT_EQ(w1, w0);
    sheet.SelectTab(0);
    sheet.GetClientSize(&w1, &h1);
    EXPECT_EQ(h1, h0);  // and shrinks back
    EXPECT_EQ(TakeTestPageLog(), "Small:enter Small:leave Tall:enter Tall:leave Small:enter");
    // OK: the taller page refuses and is shown; the unseen page is never asked.
    sheet.SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(sheet.IsOpen());
    EXPECT_EQ(sheet.CurrentTab(), 1);
    tall.ok = true;
    sheet.SendCommandNow(kLCmdOK, 0);
  });
  EXPECT_TRUE(sheet.DoModal(nullptr, "Item Properties", 0));
  EXPECT_EQ(unseen.okAsked, 0);
  EXPECT_EQ(small.okAsked, 2);
}

TEST_F(WizardTest, APropertySheetWithWideTabsIsAsWideAsItsTabStrip) {
  LPropertySheet sheet;
  TestPropertyPage a("A"), b("B");
  sheet.AddPage(&a, TestPageTemplate("A", 60, 60), "A very long tab label that is wide");
  sheet.AddPage(&b, TestPageTemplate("B", 60, 60), "And another long tab label");
  Backend()->ScriptModalStep([&] {
    int strip = 0;
    double s = sheet.GetBackingScaleFactor();
    for (int i = 0; i < 2; ++i)
      strip += static_cast<int>(LMeasureLabelText(&sheet, sheet.TabView()->GetTabLabel(i)) + 24 * s);
    int w = 0, h = 0;
    sheet.GetClientSize(&w, &h);
    EXPECT_EQ(w, strip + 2 * static_cast<int>(2 * sheet.m_charWidthPixels + 0.5));
    sheet.SendCommandNow(kLCmdCancel, 0);
  });
  EXPECT_FALSE(sheet.DoModal(nullptr, "Properties", 5));
}

}  // namespace
