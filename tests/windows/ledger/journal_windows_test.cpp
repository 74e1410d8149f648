// The journal entry dialog, the journal list and the general-ledger view driven headless: entries
// recorded under the journal's next numbers with the grid's defaults, lines added and edited in
// the account line dialog (a cancelled new line taken out again), the refusals at their
// controls with nothing posted (unbalanced rows, an account another process deleted meanwhile, a
// date before the closed-to-date), a stored entry recorded again unchanged writing nothing and
// changed replacing it (also into another journal, after its warning); templates; the list
// reading only its period's day files, following another process's posting, its filters, Find,
// delete, report, CSV export and import (an unbalanced transaction and a broken quote refused
// whole, older lines kept, a file too large refused before any row); the general-ledger view of a
// reference and of an account with its colours. The independent journal tool agrees with the
// balances after each.
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/general_ledger_window.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/ledger/journal_list_window.h"
#include "windows/ledger/template_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "foundation/formats/date_time.h"
#include "foundation/threads/wait_handler.h"
#include "imports/journal_csv.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "reports/report_table.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"
#include "ui/window/wizard.h"
#include "windows/imports/csv_import_wizard_window.h"

namespace {

namespace JLine = LAccountLineIds;
namespace J = LJournalEntryIds;
namespace JournalListIds = LJournalListIds;
namespace JournalRowIds = LJournalRowIds;
namespace CsvWizardIds = LCsvWizardIds;

LTime NoonOf(const char* date) {
  LTime day = 0;
  LParseDateTime(&day, date, "12:00:00");
  return day;
}

class JournalWindowsTest : public LSalesWindowTest {
 protected:
  static void Press(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  // A row edited in its cells: its account chosen, its amount typed, its side chosen.
  static void Row(LJournalEntryDlg* w, int row, const char* account, const char* amount, const char* side = nullptr) {
    w->OnItemChosen(J::kGrid, row, J::kColAccount, 0, account);
    w->OnEndEdit(J::kGrid, row, J::kColAmount, amount, nullptr);
    if (side) w->OnItemChosen(J::kGrid, row, J::kColSide, 0, side);
  }
  static std::string Combo(LWindow* w, int id) {
    char text[260] = {};
    return LComboBoxGetText(w, id, text);
  }
  // Scripts the account line dialog that the next Add or Edit opens: seen looks at what it shows
  // first, then the number, amount and side given are typed (the others left as shown) and OK
  // (or Cancel) pressed.
  void ScriptLine(const char* number, const char* amount, const char* side = nullptr,
                  const std::function<void(LDialogBase*)>& seen = {}, bool ok = true) {
    ScriptModal<LDialogBase>(
        [=](LDialogBase* d) {
          if (seen) seen(d);
          if (number) {
            LComboBoxSetText(d, JLine::kNumber, number);
            Press(d, JLine::kNumber);
          }
          if (amount) {
            Press(d, JLine::kCmdAmountEntered);
            LSetControlText(d, JLine::kAmount, amount);
            Press(d, JLine::kCmdAmountLeft);
          }
          if (side) LComboBoxSetText(d, JLine::kSide, side);
        },
        [ok](LDialogBase* d) { d->SendCommandNow(ok ? kLCmdOK : kLCmdCancel, 0); });
  }
  // Add, and the line entered in the account line dialog.
  void AddLine(LJournalEntryDlg* w, const char* number, const char* amount, const char* side = nullptr,
               const std::function<void(LDialogBase*)>& seen = {}) {
    ScriptLine(number, amount, side, seen);
    Press(w, J::kAdd);
  }
  bool Dialog(const std::function<void(LJournalEntryDlg*)>& step, const char* reference = "", const char* date = "") {
    ScriptModal<LJournalEntryDlg>(step);
    return OpenJournalEntryDialog(nullptr, m_profile, reference, date, "General");
  }
  std::vector<std::string> DayFiles() {
    std::vector<std::string> names;
    LListLedgerDayFiles(Data(), "", "", names);
    return names;
  }
  // The independent journal tool's balance of every account equals what the account moved by.
  void ExpectJournalToolAgrees() {
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    (void)rmdir((Data() + std::string("/Ledger/2024-03-01.csv")).c_str());
    std::map<std::string, int64_t> oracle;
    ASSERT_TRUE(OracleBalances(oracle));
    for (const char* account : {"1110", "1200", "2100", "4110", "4910", "6110"}) {
      const int64_t moved = LLedgerTest::Field(account, "TotalBalance") - LLedgerTest::Field(account, "OpeningBalance");
      EXPECT_EQ(moved, oracle.count(account) ? oracle[account] : 0) << account;
    }
  }
};

TEST_F(JournalWindowsTest, EntriesAreRecordedUnderTheJournalsNextNumbersAndTheDialogWaitsForTheNext) {
  (void)Dialog([this](LJournalEntryDlg* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Journal Entry");
    EXPECT_EQ(LTestText(w, J::kReference), "GJ[AUTO]");
    EXPECT_EQ(LTestLongText(w, J::kMemo), "Journal Entry");
    EXPECT_EQ(LTestText(w, J::kTemplate), "Use Template...");
    EXPECT_FALSE(LIsControlEnabled(w, J::kTemplate)) << "no template is stored";
    for (int entry = 0; entry < 2; ++entry) {
      // The first line: the dialog opens on the last used account (Bank) with nothing to balance;
      // Rent and the amount typed there.
      AddLine(w, "6110", entry == 0 ? "250" : "40", nullptr, [](LDialogBase* d) {
        EXPECT_EQ(d->m_platformWindow->Title(), "Add Account");
        EXPECT_EQ(Combo(d, JLine::kNumber), "1110");
        EXPECT_EQ(LTestText(d, JLine::kAmount), "$0.00");
        EXPECT_EQ(Combo(d, JLine::kSide), "DR");
      });
      EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount), (std::vector<std::string>{"6110 - Rent"}));
      EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"DR"}));
      EXPECT_EQ(LTestText(w, J::kBalance), entry == 0 ? "Amount not yet applied to an account (out of balance):   $250.00  "
                                                      : "Amount not yet applied to an account (out of balance):   $40.00  ");
      EXPECT_EQ(LTestText(w, J::kTemplate), "Save As Template...");
      // Add balances the entry: the dialog accepted as it opens.
      AddLine(w, nullptr, nullptr);
      EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAmount),
                (std::vector<std::string>{entry == 0 ? "$250.00" : "$40.00", entry == 0 ? "$250.00" : "$40.00"}));
      EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"DR", "CR"}));
      EXPECT_EQ(LTestText(w, J::kBalance), "");
      m_backend->ScriptAlertAnswer(0);  // "Transaction was successfully recorded."
      Press(w, kLCmdOK);
      ASSERT_TRUE(w->IsOpen());
      EXPECT_EQ(w->BubbleTipText(), "");
      EXPECT_EQ(LListViewGetRowCount(w, J::kGrid), 0);
      EXPECT_EQ(LTestText(w, J::kReference), "GJ[AUTO]");
    }
  });
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Success");
  LLedgerTransaction first, second;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, first, Today().c_str(), "GJ10000"));
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, second, Today().c_str(), "GJ10001"));
  EXPECT_EQ(first.LineCount(), 2);
  EXPECT_EQ(first.m_journal, "General");
  EXPECT_EQ(first.m_lines.First()->description, "Journal Entry");
  EXPECT_EQ(Field("Misc", "Options", "RefNumberGenJournal"), "10002");
  EXPECT_EQ(Field("Misc", "Options", "LastAccountJournalApplied"), "1110");
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 29000);
  ExpectJournalToolAgrees();
  ExpectLedgerInvariants();
}

// Add and Edit open the account line dialog over a row: a new line balances what is out, a line
// edited there takes its account, amount and side (a negative amount turns it to the other side),
// a cancelled Add leaves no row and a cancelled Edit changes none; a double-click edits the row
// under it, or adds one where there is none; the journal's lines are offered no tax.
TEST_F(JournalWindowsTest, LinesAreAddedAndEditedInTheAccountLineDialog) {
  const auto balance = [](const char* amount) {
    return std::string("Amount not yet applied to an account (out of balance):   ") + amount + "  ";
  };
  (void)Dialog([&](LJournalEntryDlg* w) {
    AddLine(w, "6110", "100");
    AddLine(w, nullptr, "60");
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"DR", "CR"}));
    EXPECT_EQ(LTestText(w, J::kBalance), balance("$40.00"));
    // The third line opens with the last used account and what balances the entry, without tax.
    AddLine(w, nullptr, nullptr, nullptr, [](LDialogBase* d) {
      EXPECT_EQ(Combo(d, JLine::kNumber), "1110");
      EXPECT_EQ(LTestText(d, JLine::kAmount), "$40.00");
      EXPECT_EQ(Combo(d, JLine::kSide), "CR");
      EXPECT_EQ(LPullDownGetCount(d, JLine::kTax), 0);
      EXPECT_FALSE(LIsControlEnabled(d, JLine::kTax));
    });
    EXPECT_EQ(LTestText(w, J::kBalance), "");
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAmount), (std::vector<std::string>{"$100.00", "$60.00", "$40.00"}));
    // A cancelled Add takes its row out again.
    ScriptLine("6110", "5", nullptr, {}, false);
    Press(w, J::kAdd);
    EXPECT_EQ(LListViewGetRowCount(w, J::kGrid), 3);
    EXPECT_EQ(LTestText(w, J::kBalance), "");
    // A cancelled Edit leaves the row as it was.
    LListViewSelectRow(w, J::kGrid, 1);
    ScriptLine("6110", "99", "DR", [](LDialogBase* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Edit Account");
      EXPECT_EQ(Combo(d, JLine::kNumber), "1110");
      EXPECT_EQ(LTestText(d, JLine::kAmount), "$60.00");
      EXPECT_EQ(Combo(d, JLine::kSide), "CR");
    }, false);
    Press(w, J::kEdit);
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount),
              (std::vector<std::string>{"6110 - Rent", "1110 - Bank", "1110 - Bank"}));
    // A double-click on the first row edits it: Sales with a negative amount turns it to CR.
    LListViewSelectRow(w, J::kGrid, 0);
    ScriptLine("4110", "-100");
    LFindListView(w, J::kGrid)->PeerRowClicked(0, 2, false);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount),
              (std::vector<std::string>{"4110 - Sales", "1110 - Bank", "1110 - Bank"}));
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAmount), (std::vector<std::string>{"$100.00", "$60.00", "$40.00"}));
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"CR", "CR", "CR"}));
    EXPECT_EQ(w->OutOfBalance(), -20000);
    // A double-click where no row is adds one: what balances the entry, on Rent.
    LListViewSelectRow(w, J::kGrid, -1);
    ScriptLine("6110", nullptr, nullptr, [](LDialogBase* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "Add Account");
      EXPECT_EQ(LTestText(d, JLine::kAmount), "$200.00");
      EXPECT_EQ(Combo(d, JLine::kSide), "DR");
    });
    LFindListView(w, J::kGrid)->PeerRowClicked(-1, 2, false);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LListViewGetRowCount(w, J::kGrid), 4);
    EXPECT_EQ(LTestText(w, J::kBalance), "");
    // "-- Create a new account --" in a row's account cell opens the new-account dialog; the row
    // keeps its account.
    bool opened = false;
    ScriptModal<LDialogBase>([&opened](LDialogBase* d) { opened = d->m_platformWindow->Title() == "New Account Dialog"; });
    w->OnItemChosen(J::kGrid, 3, J::kColAccount, 0, kCreateAccountChoice);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(opened);
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount)[3], "6110 - Rent");
    m_backend->ScriptAlertAnswer(0);  // "Transaction was successfully recorded."
    Press(w, kLCmdOK);
    EXPECT_EQ(w->BubbleTipText(), "");
  });
  LLedgerTransaction recorded;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, recorded, Today().c_str(), "GJ10000"));
  EXPECT_EQ(recorded.LineCount(), 4);
  EXPECT_EQ(LLedgerTest::Field("4110", "TotalBalance"), -10000);
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 20000);
  EXPECT_EQ(LLedgerTest::Field("1110", "TotalBalance"), -10000);
  EXPECT_EQ(Field("Misc", "Options", "LastAccountJournalApplied"), "6110");
  ExpectJournalToolAgrees();
  ExpectLedgerInvariants();
}

TEST_F(JournalWindowsTest, BadEntriesAreRefusedAtTheirControlsAndNothingIsPosted) {
  // Closed until ten days ago; an entry of twenty days ago is refused (within the year, so no
  // question about an old date comes first).
  LShortString closed, early;
  LFormatDate(time(nullptr) - 10 * 86400, closed);
  LFormatDate(time(nullptr) - 20 * 86400, early);
  SetMisc("Company", "ClosedToDateEnabled", "1");
  SetMisc("Company", "ClosedToDate", closed.c_str());
  LShortString accounts;
  ASSERT_TRUE(LOpenTable(accounts, Data(), "Accounts", "ID"));
  struct Case {
    const char* what;
    const char* date;
    const char* memo;
    int rows;  // 0 none, 1 a debit alone, 2 balanced
    bool deleteRent;
    int control;
  } cases[] = {
      {"unbalanced", nullptr, "Rent", 1, false, J::kBalance},
      {"no memo", nullptr, "", 2, false, J::kMemo},
      {"no rows", nullptr, "Rent", 0, false, J::kGrid},
      {"before the closed-to-date", early.c_str(), "Rent", 2, false, J::kDate},
      {"an account deleted meanwhile by another process", nullptr, "Rent", 2, true, J::kGrid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)Dialog([&](LJournalEntryDlg* w) {
      if (c.date) LDatePickerSetTime(w, J::kDate, NoonOf(c.date));
      LSetControlTextLong(w, J::kMemo, LLongString(c.memo));
      if (c.rows >= 1) AddLine(w, "6110", "75");
      if (c.rows == 2) AddLine(w, nullptr, nullptr);
      if (c.deleteRent) {
        // Another process marks Rent deleted while the dialog is open.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          LDataRecord rent;
          _exit(rent.Load(accounts, "6110") && (rent.SetString("Deleted", "1"), rent.Commit()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      Press(w, kLCmdOK);
      ASSERT_TRUE(w->IsOpen());
      EXPECT_EQ(w->BubbleTipTarget(), c.control) << w->BubbleTipText();
      EXPECT_NE(w->BubbleTipText(), "");
      if (c.rows == 1) {
        EXPECT_EQ(w->BubbleTipText(),
                  "You can only record a balanced transaction. Please add an account to apply the amount to.");
      }
    });
    if (c.deleteRent) {
      LDataRecord rent;
      ASSERT_TRUE(rent.Load(accounts, "6110"));
      rent.SetString("Deleted", "0");
      ASSERT_TRUE(rent.Commit());
    }
  }
  EXPECT_TRUE(DayFiles().empty());
  const std::string counter = Field("Misc", "Options", "RefNumberGenJournal");
  EXPECT_TRUE(counter == "<absent>" || counter == "<none>") << counter << ": no number was taken";
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 0);
}

TEST_F(JournalWindowsTest, AStoredEntryRecordedUnchangedWritesNothingAndChangedIsReplaced) {
  {
    LLedgerTransaction entry("2026-03-02", "GJ500", "General");
    entry.AddLine("6110", "March rent", 12000, "clerk", "", "");
    entry.AddLine("1110", "March rent", -12000, "clerk", "", "");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(Data(), entry, error)) << error.c_str();
  }
  const std::string day = Data() + std::string("/Ledger/2026-03-02.csv");
  const std::string before = LTestReadFile(day);
  EXPECT_TRUE(Dialog(
      [](LJournalEntryDlg* w) {
        EXPECT_EQ(LTestText(w, J::kReference), "GJ500");
        EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount),
                  (std::vector<std::string>{"6110 - Rent", "1110 - Bank"}));
        EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"DR", "CR"}));
        EXPECT_EQ(LTestLongText(w, J::kMemo), "March rent");
        Press(w, kLCmdOK);
        EXPECT_FALSE(w->IsOpen());
      },
      "GJ500", "2026-03-02"));
  EXPECT_EQ(LTestReadFile(day), before) << "an unchanged entry is not written again";
  EXPECT_TRUE(Dialog(
      [this](LJournalEntryDlg* w) {
        // The first row through the account line dialog's Edit, the second in its cell.
        LListViewSelectRow(w, J::kGrid, 0);
        ScriptLine(nullptr, "130", nullptr, [](LDialogBase* d) {
          EXPECT_EQ(d->m_platformWindow->Title(), "Edit Account");
          EXPECT_EQ(Combo(d, JLine::kNumber), "6110");
          EXPECT_EQ(LTestText(d, JLine::kAmount), "$120.00");
        });
        Press(w, J::kEdit);
        Row(w, 1, "1110 - Bank", "130");
        Press(w, kLCmdOK);
        EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
      },
      "GJ500", "2026-03-02"));
  LLedgerTransaction stored;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, stored, "2026-03-02", "GJ500"));
  EXPECT_EQ(stored.LineCount(), 2);
  EXPECT_EQ(stored.m_lines.First()->amount, 13000);
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 13000);
  EXPECT_EQ(LLedgerTest::Field("1110", "TotalBalance"), -13000);
  // Another journal: the warning, the journal's automatic reference, the old entry taken out.
  EXPECT_TRUE(Dialog(
      [this](LJournalEntryDlg* w) {
        m_backend->ScriptAlertAnswer(0);
        LPullDownSelectText(w, J::kJournal, "Payments");
        Press(w, J::kCmdJournalChanged);
        EXPECT_EQ(LTestText(w, J::kReference), "PMT[AUTO]");
        Press(w, kLCmdOK);
        EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
      },
      "GJ500", "2026-03-02"));
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText + m_backend->ShownAlerts().back().messageText,
            std::string(kJournalChangeWarning) + "Quillmere");
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, stored, "2026-03-02", "GJ500"));
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, stored, "2026-03-02", "PMT10000"));
  EXPECT_EQ(stored.m_journal, "Payments");
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 13000);
  ExpectJournalToolAgrees();
  ExpectLedgerInvariants();
}

TEST_F(JournalWindowsTest, ATemplateSavedFromTheRowsFillsAnEmptyEntry) {
  (void)Dialog([this](LJournalEntryDlg* w) {
    AddLine(w, "6110", "75");
    AddLine(w, nullptr, nullptr);
    LSetControlTextLong(w, J::kMemo, LLongString("Monthly rent"));
    ScriptModal<LWindow>([](LWindow* named) {
      EXPECT_EQ(named->m_platformWindow->Title(), "Name Template");
      LSetControlText(named, LTemplateDialogIds::kName, " Rent ");
      named->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    Press(w, J::kTemplate);
    // Clicking a row's image cell removes it at once; then the other one.
    w->OnCellClick(1, J::kColImage);
    w->OnCellClick(0, J::kColImage);
    EXPECT_EQ(LTestText(w, J::kTemplate), "Use Template...");
    EXPECT_TRUE(LIsControlEnabled(w, J::kTemplate));
    LSetControlTextLong(w, J::kMemo, LLongString(""));
    ScriptModal<LWindow>([](LWindow* select) {
      EXPECT_EQ(select->m_platformWindow->Title(), "Select Template");
      EXPECT_EQ(LTestListColumn(select, LTemplateDialogIds::kSelectList, 0), (std::vector<std::string>{"Rent"}));
      LListViewSelectRow(select, LTemplateDialogIds::kSelectList, 0);
      select->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    Press(w, J::kTemplate);
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColAccount), (std::vector<std::string>{"6110 - Rent", "1110 - Bank"}));
    EXPECT_EQ(LTestListColumn(w, J::kGrid, J::kColSide), (std::vector<std::string>{"DR", "CR"}));
    EXPECT_EQ(LTestLongText(w, J::kMemo), "Monthly rent");
  });
  EXPECT_EQ(Field("TemplateJournal", "Rent", "ApplicationCount"), "2");
  EXPECT_EQ(Field("TemplateJournal", "Rent", "AppAmount2"), "-7500");
  EXPECT_TRUE(DayFiles().empty()) << "a template posts nothing";
}

class JournalListTest : public JournalWindowsTest {
 protected:
  void SetUp() override {
    JournalWindowsTest::SetUp();
    Post("2024-01-05", "GJ10000", "6110", "1110", 5000);
    Post("2024-01-09", "gj100", "6110", "1110", 700);
    Post("2024-01-12", "XGJ1", "4110", "1200", 3000);
    Post("2024-01-20", "PMT10000", "6110", "1110", 900, "Payments");
    Post("2024-02-02", "GJ10001", "6110", "1110", 100);
    Post("2023-12-30", "GJ9999", "6110", "1110", 100);
    // A day file outside January that cannot be read: the list never opens it.
    ASSERT_EQ(mkdir((Data() + std::string("/Ledger/2024-03-01.csv")).c_str(), 0700), 0);
    SetMisc("Options", "LastJournalPeriod", "0");
  }
  // Runs the list while step works it, with its period January 2024.
  void List(const std::function<void(LJournalListWindow*)>& step) {
    ScriptModal<LJournalListWindow>([step](LJournalListWindow* w) {
      LDatePickerSetTime(w, JournalListIds::kStart, NoonOf("2024-01-01"));
      LDatePickerSetTime(w, JournalListIds::kEnd, NoonOf("2024-01-31"));
      Press(w, JournalListIds::kCmdDate);
      step(w);
    });
    ShowJournalList(nullptr, m_profile);
  }
};

TEST_F(JournalListTest, TheListShowsItsPeriodsLinesAndItsFiltersNarrowThem) {
  List([](LJournalListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "View Journal");
    EXPECT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColRef).size(), 8u);
    EXPECT_EQ(w->m_statusBar.Part(0).text, "Quillmere - 8 lines") << "the unreadable March file is not opened";
    // A zero line would show under Debit; a credit shows its magnitude under Credit alone.
    const std::vector<std::string> credits = LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColCredit);
    EXPECT_EQ(std::count(credits.begin(), credits.end(), std::string("$50.00")), 1);
    // The Ref filter keeps the references that begin with it, ignoring case.
    LSetControlText(w, JournalListIds::kRef, "GJ1");
    Press(w, JournalListIds::kCmdRef);
    std::vector<std::string> refs = LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColRef);
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(refs, (std::vector<std::string>{"GJ10000", "GJ10000", "gj100", "gj100"}));
    LSetControlText(w, JournalListIds::kRef, "");
    Press(w, JournalListIds::kCmdRef);
    // The Payments tab, then the Rent account.
    LTabViewSelectTab(w, JournalListIds::kTabs, 2);
    Press(w, JournalListIds::kCmdTab);
    EXPECT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColRef), (std::vector<std::string>{"PMT10000", "PMT10000"}));
    LTabViewSelectTab(w, JournalListIds::kTabs, 0);
    LPullDownSelectText(w, JournalListIds::kAccount, "6110 - Rent");
    Press(w, JournalListIds::kCmdAccount);
    EXPECT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColAccount), (std::vector<std::string>(3, "6110")));
    // The report of what the list shows, with its totals.
    LReportTable report(nullptr, kLJournalReportColumns, true, true);
    w->BuildReport(report);
    EXPECT_EQ(std::string(report.Title.c_str()), "Journal View");
    EXPECT_EQ(std::string(report.SummaryValue2.c_str()), " '6110'");
    ASSERT_EQ(report.ListedRowCount(), 5u);
    const LReportRow* total = report.RowAt(4);
    EXPECT_STREQ(total->CellText(5), "Grand Total:");
    EXPECT_STREQ(total->CellText(6), "$66.00");
    EXPECT_STREQ(total->CellText(7), "$0.00");
  });
}

// Edit opens the selected row's entry; recorded, the list shows its new amounts.
TEST_F(JournalListTest, EditOpensTheSelectedRowsEntryAndTheListShowsItRecorded) {
  List([this](LJournalListWindow* w) {
    LSetControlText(w, JournalListIds::kRef, "GJ10000");
    Press(w, JournalListIds::kCmdRef);
    LListViewSelectRow(w, JournalListIds::kList, 0);
    ScriptModal<LJournalEntryDlg>([this](LJournalEntryDlg* dialog) {
      EXPECT_EQ(LTestText(dialog, J::kReference), "GJ10000");
      Row(dialog, 0, "6110 - Rent", "55");
      Row(dialog, 1, "1110 - Bank", "55");
      m_backend->ScriptAlertAnswer(0);  // a date more than a year ago: recorded all the same
      Press(dialog, kLCmdOK);
      EXPECT_FALSE(dialog->IsOpen()) << dialog->BubbleTipText();
    });
    LHeadlessDriver::ChooseCommand(w, JournalListIds::kCmdEdit);
    EXPECT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColDebit), (std::vector<std::string>{"$55.00", ""}));
  });
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 5500 + 700 + 900 + 100 + 100);
  ExpectJournalToolAgrees();
}

// Another process's posting shows in the open list at the refresher's next turn.
TEST_F(JournalListTest, AnotherProcesssPostingShowsInTheOpenList) {
  List([this](LJournalListWindow* w) {
    ASSERT_EQ(LListViewGetRowCount(w, JournalListIds::kList), 8);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LLedgerTransaction entry("2024-01-25", "GJ10500", "General");
      entry.AddLine("6110", "From the service", 2500, "web", "", "");
      entry.AddLine("1110", "From the service", -2500, "web", "", "");
      LShortString error;
      _exit(PostLedgerTransaction(Data(), entry, error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    m_backend->AdvanceMs(1100);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LListViewGetRowCount(w, JournalListIds::kList), 10);
  });
}

// Find looks through the columns in their order: "gj" in the Ref column of the second transaction
// wins over the Description "GJ notes" of a row above it; Find Next goes on below it.
TEST_F(JournalListTest, FindLooksThroughTheColumnsInTheirOrder) {
  {
    LLedgerTransaction entry("2024-01-02", "R7", "General");
    entry.AddLine("6110", "GJ notes", 100, "clerk", "", "");
    entry.AddLine("1110", "GJ notes", -100, "clerk", "", "");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(Data(), entry, error)) << error.c_str();
  }
  List([this](LJournalListWindow* w) {
    LListViewSortByColumn(w, JournalListIds::kList, JournalRowIds::kColDate, true);
    ASSERT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColRef)[0], "R7");
    ScriptModal<LWindow>([](LWindow* prompt) {
      EXPECT_EQ(prompt->m_platformWindow->Title(), "Find Journal");
      LSetControlText(prompt, LTextPromptDialog::kInputId, " gj ");
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    Press(w, JournalListIds::kCmdFind);
    char ref[260];
    const int first = LListViewGetSelectedRow(w, JournalListIds::kList);
    EXPECT_STREQ(LListViewGetItemText(w, JournalListIds::kList, first, JournalRowIds::kColRef, ref), "GJ10000");
    Press(w, JournalListIds::kCmdFindNext);
    EXPECT_EQ(LListViewGetSelectedRow(w, JournalListIds::kList), first + 1);
  });
}

TEST_F(JournalListTest, DeletingTwoRowsOfOneTransactionRemovesItOnceAndTheBalancesFollow) {
  List([this](LJournalListWindow* w) {
    LSetControlText(w, JournalListIds::kRef, "GJ10000");
    Press(w, JournalListIds::kCmdRef);
    ASSERT_EQ(LListViewGetRowCount(w, JournalListIds::kList), 2);
    LListViewSetRowSelected(w, JournalListIds::kList, 0, true);
    LListViewSetRowSelected(w, JournalListIds::kList, 1, true);
    m_backend->ScriptAlertAnswer(0);  // "Are you sure you want to delete selected journal entries?"
    Press(w, JournalListIds::kCmdDelete);
    EXPECT_EQ(LListViewGetRowCount(w, JournalListIds::kList), 0);
  });
  LLedgerTransaction gone;
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, "2024-01-05", "GJ10000"));
  EXPECT_EQ(LLedgerTest::Field("6110", "TotalBalance"), 700 + 900 + 100 + 100);
  ExpectJournalToolAgrees();
}

TEST_F(JournalListTest, TheRowsExportedToCsvAreImportedBackWholeAndBadFilesPostNothing) {
  const std::string exported = LTestHome() + "/journal.csv";
  List([&](LJournalListWindow* w) {
    // "gj100" begins GJ10000 too.
    LSetControlText(w, JournalListIds::kRef, "gj100");
    Press(w, JournalListIds::kCmdRef);
    LShortString error;
    ASSERT_TRUE(w->ExportRows(exported.c_str(), error)) << error.c_str();
  });
  EXPECT_EQ(LTestReadFile(exported),
            "\"Date\",\"Journal\",\"Ref\",\"Description\",\"Account\",\"Account Description\",\"Debit Amount\","
            "\"Credit Amount\",\"User\"\r\n"
            "\"2024-01-05\",\"General\",\"GJ10000\",\"debit\",\"6110\",\"Rent\",\"50.00\",\"\",\"clerk\"\r\n"
            "\"2024-01-05\",\"General\",\"GJ10000\",\"credit\",\"1110\",\"Bank\",\"\",\"50.00\",\"clerk\"\r\n"
            "\"2024-01-09\",\"General\",\"gj100\",\"debit\",\"6110\",\"Rent\",\"7.00\",\"\",\"clerk\"\r\n"
            "\"2024-01-09\",\"General\",\"gj100\",\"credit\",\"1110\",\"Bank\",\"\",\"7.00\",\"clerk\"\r\n");

  // A file of three transactions: one balanced, one that does not balance and one whose second
  // row has a broken quote; and the exported rows again, whose reference is on file already.
  const std::string path = LTestHome() + "/import.csv";
  LTestWriteFile(path,
                 "Date,Journal,Ref,Description,Account,Account Description,Debit Amount,Credit Amount,User\r\n"
                 "2024-01-15,General,IMP1,Import,6110,Rent,12.00,,\r\n"
                 "2024-01-15,General,IMP1,Import,1110,Bank,,12.00,\r\n"
                 "2024-01-16,General,IMP2,Import,6110,Rent,5.00,,\r\n"
                 "2024-01-17,General,IMP3,Import,6110,Rent,8.00,,\r\n"
                 "2024-01-17,General,IMP3,\"Import,1110,Bank,,8.00,\r\n"
                 "2024-01-09,General,gj100,debit,6110,Rent,7.00,,\r\n"
                 "2024-01-09,General,gj100,credit,1110,Bank,,7.00,\r\n");
  const std::string oldDay = LTestReadFile(Data() + std::string("/Ledger/2024-01-09.csv"));
  List([&](LJournalListWindow* w) {
    ScriptModal<LWizard>([&](LWizard* wizard) {
      LSetControlText(wizard->PageAt(0), CsvWizardIds::kPath, path.c_str());
      wizard->OnNext();
      LHeadlessDriver::Settle();
      ASSERT_EQ(wizard->CurrentIndex(), 1) << wizard->PageAt(0)->BubbleTipText();
      LWindow* match = wizard->PageAt(1);
      LCocoaListViewManager* manager = LFindListManager(match, CsvWizardIds::kFields);
      ASSERT_TRUE(manager);
      for (int field = 0; field < 9; ++field) {
        ASSERT_TRUE(manager->OpenPullDownCell(field, CsvWizardIds::kColHeader));
        manager->ChoosePullDownItem(field + 1);
      }
      wizard->OnNext();
      LHeadlessDriver::Settle();
      ASSERT_EQ(wizard->CurrentIndex(), 2) << match->BubbleTipText();
      wizard->OnFinish();
    });
    m_backend->ScriptAlertAnswer(0);  // the transactions that did not balance
    LHeadlessDriver::ChooseCommand(w, JournalListIds::kCmdImportCsv);
    EXPECT_EQ(LTestListColumn(w, JournalListIds::kList, JournalRowIds::kColRef).size(), 10u) << "IMP1's two lines joined the list";
  });
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Error Saving Transaction(s)");
  const std::string message = m_backend->ShownAlerts()[0].messageText + m_backend->ShownAlerts()[0].informativeText;
  EXPECT_NE(message.find("-IMP2"), std::string::npos) << message;
  EXPECT_NE(message.find("-IMP3"), std::string::npos) << message;
  LLedgerTransaction imported;
  EXPECT_TRUE(ReadLedgerTransaction(m_profile, imported, "2024-01-15", "IMP1"));
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, imported, "2024-01-16", "IMP2"));
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, imported, "2024-01-17", "IMP3")) << "half a transaction is not posted";
  EXPECT_EQ(LTestReadFile(Data() + std::string("/Ledger/2024-01-09.csv")), oldDay)
      << "a reference already on file keeps its lines and gets none";

  // A file of 1 GB is refused before any row is read (a sparse file: nothing is written to disk).
  const std::string huge = LTestHome() + "/huge.csv";
  LTestWriteFile(huge, "Date,Journal,Ref,Description,Account,Account Description,Debit Amount,Credit Amount,User\r\n");
  ASSERT_EQ(truncate(huge.c_str(), 1LL << 30), 0);
  LJournalCsvImportTarget target(m_profile, "2024-12-31", "clerk");
  target.SetFilePath(huge.c_str());
  for (int field = 0; field < 9; ++field) target.Assign(field, field);
  LBlockingWaitHandler waiter;
  EXPECT_EQ(target.RunImport(waiter), 0);
  EXPECT_EQ(target.SuccessfulRows(), 0);
  EXPECT_STREQ(target.FileError(), "The file is larger than 128 MB. Split it into smaller files and import each of them.");
  ExpectJournalToolAgrees();
  ExpectLedgerInvariants();
}

// The report saved as PDF through the save panel holds the rows the list shows and the grand
// total; the export command writes the rows where the panel says.
TEST_F(JournalListTest, TheJournalViewReportAndTheExportGoWhereThePanelSays) {
  LRegisterDocumentComposers();
  const std::string pdf = LTestHome() + "/journal.pdf", csv = LTestHome() + "/journal-export.csv";
  List([&](LJournalListWindow* w) {
    LTabViewSelectTab(w, JournalListIds::kTabs, 2);
    Press(w, JournalListIds::kCmdTab);
    m_backend->ScriptFilePanel(true, pdf);
    LHeadlessDriver::ChooseCommand(w, JournalListIds::kCmdSavePdf);
    m_backend->ScriptFilePanel(true, csv);
    LHeadlessDriver::ChooseCommand(w, JournalListIds::kCmdExportCsv);
  });
  std::string shown;
  ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &shown), 0);
  EXPECT_NE(shown.find("Journal View"), std::string::npos) << shown;
  EXPECT_NE(shown.find("PMT10000"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("GJ10000"), std::string::npos) << "only the Payments tab's rows";
  EXPECT_NE(shown.find("Grand Total:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("2024-01-20"), std::string::npos) << "dates are printed whole";
  const std::string text = LTestReadFile(csv);
  EXPECT_NE(text.find("\"PMT10000\""), std::string::npos) << text;
  EXPECT_EQ(text.find("GJ10000"), std::string::npos) << text;
  LSetDocumentComposers(nullptr);
}

TEST_F(JournalListTest, TheGeneralLedgerViewShowsAReferenceOnEveryDayOrAnAccountsPeriodInItsColours) {
  Post("2024-02-10", "GJ10000", "4110", "1200", 400);
  ScriptModal<LWindow>([](LWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "View Journal - General Ledger Transactions");
    std::vector<std::string> dates = LTestListColumn(w, 107, JournalRowIds::kColDate);
    std::sort(dates.begin(), dates.end());
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-01-05", "2024-01-05", "2024-02-10", "2024-02-10"}));
  });
  ShowLedgerTransactionsForReference(nullptr, m_profile, "GJ10000");
  ScriptModal<LWindow>([](LWindow* w) {
    EXPECT_EQ(LTestListColumn(w, 107, JournalRowIds::kColAccount), (std::vector<std::string>(3, "1110")));
    std::vector<std::string> dates = LTestListColumn(w, 107, JournalRowIds::kColDate);
    std::sort(dates.begin(), dates.end());
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-01-05", "2024-01-09", "2024-01-20"}));
  });
  ShowLedgerTransactionsForAccount(nullptr, m_profile, "1110", "2024-01-01", "2024-01-31");
  // Deleting every row takes the reference's transaction off both days; the list is rebuilt.
  ScriptModal<LWindow>([this](LWindow* w) {
    for (int row = 0; row < LListViewGetRowCount(w, 107); ++row) LListViewSetRowSelected(w, 107, row, true);
    m_backend->ScriptAlertAnswer(0);  // "Are you sure you want to delete selected journal entries?"
    Press(w, 109);
    EXPECT_EQ(LListViewGetRowCount(w, 107), 0);
  });
  ShowLedgerTransactionsForReference(nullptr, m_profile, "GJ10000");
  LLedgerTransaction gone;
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, "2024-01-05", "GJ10000"));
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, "2024-02-10", "GJ10000"));
  ExpectJournalToolAgrees();
  struct Case {
    const char* account;
    LRGBColor colour;
  } cases[] = {{"1110", {190 * 256, 190 * 256, 190 * 256}}, {"6117", {190 * 256, 190 * 256, 205 * 256}},
               {"4112", {230 * 256, 190 * 256, 190 * 256}}, {"4115", {190 * 256, 230 * 256, 190 * 256}},
               {"9", {190 * 256, 190 * 256, 235 * 256}},    {"12A", {0, 0, 0}}};
  for (const Case& c : cases) {
    const LRGBColor colour = LAccountRowColor(c.account);
    EXPECT_EQ(colour.red, c.colour.red) << c.account;
    EXPECT_EQ(colour.green, c.colour.green) << c.account;
    EXPECT_EQ(colour.blue, c.colour.blue) << c.account;
  }
}

}  // namespace
