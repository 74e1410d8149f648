// The journal entry dialog, the journal list and the general-ledger view as real GTK windows under
// Xvfb: both opened by the main window's keys, then each by the function its command calls: an
// entry filled with keys only (Add and Edit pressed with the space bar, each line typed into the
// account line dialog they open and taken with Return, Return for Record and for the message after
// it) and read back from the ledger; the list narrowed by a reference typed
// into its Ref box and closed with Escape; the view of an account's lines closed with Escape.
// Screenshots of each kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/desktop/main_dialog.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/general_ledger_window.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/ledger/journal_list_window.h"

namespace {

namespace JLine = LAccountLineIds;
namespace J = LJournalEntryIds;
namespace JL = LJournalListIds;

class GtkJournalWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-journal", {{"Misc/Options.dat", "LastAccountJournalApplied=6110&LastJournalPeriod=0"},
                                 {"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"},
                                 {"Accounts/6110.dat", "Description=Rent&Type=5"},
                                 {"Accounts/6117.dat", "Description=Repairs&Type=5"}});
  }
  // Answers the next message box with Return once it has the focus, in the innermost loop.
  void AnswerMessageWithReturn(LWindow* over) {
    LRunLater(nullptr, [this, over] {
      if (over->m_platformWindow->IsKeyWindow()) {
        AnswerMessageWithReturn(over);
        return;
      }
      Key("Return");
    });
  }
  void Post(const char* date, const char* reference, const char* debit, int64_t amount) {
    LLedgerTransaction entry(date, reference, "General");
    entry.AddLine(debit, "Workshop", amount, "clerk", "", "");
    entry.AddLine("1110", "Workshop", -amount, "clerk", "", "");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(m_business, entry, error)) << error.c_str();
  }
};

TEST_F(GtkJournalWindowsTest, AnEntryIsFilledWithKeysAndRecorded) {
  LRunLater(nullptr, [&] {
    auto* w = dynamic_cast<LJournalEntryDlg*>(ShownModal("Journal Entry"));
    ASSERT_TRUE(w);
    // Add opens the account line dialog on Rent, the last used account, with nothing to
    // balance: the amount typed there and Return.
    WhenShown("Add Account", [&](LWindow* line) {
      FocusForTyping(line, JLine::kAmount);
      Type("250");
      Key("Tab");
      ScreenshotOf(XidOf(line->m_platformWindow), "gtk-journal-account-line");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !line->IsOpen(); })) << line->BubbleTipText();
    });
    FocusForTyping(w, J::kAdd);
    Key("space");
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, J::kGrid) == 1 && w->OutOfBalance() == 25000; }))
        << w->OutOfBalance();
    // A second Add opens on what balances the entry; Return takes it as it is.
    WhenShown("Add Account", [&](LWindow* line) {
      FocusForTyping(line, JLine::kAmount);
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !line->IsOpen(); })) << line->BubbleTipText();
    });
    FocusForTyping(w, J::kAdd);
    Key("space");
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, J::kGrid) == 2 && w->OutOfBalance() == 0; }));
    // Edit the credit: the bank's number typed over Rent's, its description following.
    WhenShown("Edit Account", [&](LWindow* line) {
      FocusForTyping(line, JLine::kAmount);
      Key("shift+Tab");
      Key("shift+Tab");
      Key("ctrl+a");
      Type("1110");
      Key("Tab");
      EXPECT_TRUE(WaitFor([&] {
        char text[260] = {};
        return std::string(LPullDownGetSelectedText(line, JLine::kDescription, text)) == "Bank";
      }));
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !line->IsOpen(); })) << line->BubbleTipText();
    });
    LListViewSelectRow(w, J::kGrid, 1);
    FocusForTyping(w, J::kEdit);
    Key("space");
    ASSERT_TRUE(WaitFor([&] { return w->Rows().size() == 2 && w->Rows()[1].account == "1110 - Bank"; }));
    FocusForTyping(w, J::kReference);
    Key("ctrl+a");
    Type("RENT-1");
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-journal-entry");
    AnswerMessageWithReturn(w);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, J::kGrid) == 0; })) << w->BubbleTipText();
    // The dialog is the key window again once the recording's message has gone.
    FocusForTyping(w, J::kReference);
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(OpenJournalEntryDialog(nullptr, m_business, "", "", "General"));
  LShortString today;
  LFormatDate(time(nullptr), today);
  LLedgerTransaction recorded;
  ASSERT_TRUE(ReadLedgerTransaction(m_business, recorded, today.c_str(), "RENT-1"));
  ASSERT_EQ(recorded.LineCount(), 2);
  EXPECT_EQ(recorded.m_lines.First()->account, "6110");
  EXPECT_EQ(recorded.m_lines.First()->amount, 25000);
  EXPECT_EQ(recorded.m_lines.First()->next->account, "1110");
  EXPECT_EQ(recorded.m_lines.First()->next->amount, -25000);
}

TEST_F(GtkJournalWindowsTest, TheListIsNarrowedByATypedReferenceAndClosesWithEscape) {
  Post("2026-11-02", "GJ10000", "6110", 12000);
  Post("2026-11-03", "GJ10001", "6117", 4550);
  Post("2026-11-04", "XGJ1", "6110", 800);
  LRunLater(nullptr, [&] {
    auto* w = dynamic_cast<LJournalListWindow*>(ShownModal("View Journal"));
    ASSERT_TRUE(w);
    LTime start = 0, end = 0;
    LParseDateTime(&start, "2026-11-01", "12:00:00");
    LParseDateTime(&end, "2026-11-30", "12:00:00");
    LDatePickerSetTime(w, JL::kStart, start);
    LDatePickerSetTime(w, JL::kEnd, end);
    w->Refresh();
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, JL::kList) == 6; }));
    FocusForTyping(w, JL::kRef);
    Type("gj1");
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, JL::kList) == 4; }));
    LListViewSelectRow(w, JL::kList, 0);
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-journal-list");
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  ShowJournalList(nullptr, m_business);
}

TEST_F(GtkJournalWindowsTest, TheGeneralLedgerViewShowsAnAccountsLinesAndClosesWithEscape) {
  Post("2026-11-02", "GJ10000", "6110", 12000);
  Post("2026-11-03", "GJ10001", "6117", 4550);
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("View Journal - General Ledger Transactions");
    ASSERT_TRUE(w);
    EXPECT_EQ(LListViewGetRowCount(w, 107), 2);
    LListViewSelectRow(w, 107, 1);
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-general-ledger");
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  ShowLedgerTransactionsForAccount(nullptr, m_business, "1110", "2026-11-01", "2026-11-30");
}

// The main window's own keys open both: Ctrl+J the journal entry, Ctrl+V the journal.
TEST_F(GtkJournalWindowsTest, TheMainWindowsKeysOpenTheJournalEntryAndTheJournal) {
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  LCocoaWindow* shown = main.m_platformWindow;
  ASSERT_TRUE(WaitFor([&] { return shown->IsVisible() && shown->IsKeyWindow() && shown->Peer()->ShownFrame().width > 0; }));
  struct Case {
    const char* key;
    const char* title;
  } cases[] = {{"ctrl+j", "Journal Entry"}, {"ctrl+v", "View Journal"}};
  for (const Case& c : cases) {
    bool opened = false;
    WhenShown(c.title, [&](LWindow* w) {
      opened = true;
      KeyTo(w, "Escape");
      (void)WaitFor([&] { return !w->IsOpen(); });
    });
    Key(c.key);
    EXPECT_TRUE(WaitFor([&] { return opened; })) << c.key;
    EXPECT_TRUE(WaitFor([&] { return shown->IsKeyWindow(); })) << c.key;
  }
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
