// The journal entry entered twice on one business: in headless Chromium on the journal entry page
// of the real `quillmere -service`, and in the desktop's journal entry dialog (headless backend)
// in this process. The two transactions are equal line for line but for their references (the
// General journal's next two numbers) and the user who recorded each, and the independent journal
// tool agrees with the accounts after both.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "business/context/settings_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/setup/new_business.h"
#include "foundation/formats/date_time.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/app/service_browser_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/journal_entry_dialog.h"

namespace {

namespace JLine = LAccountLineIds;
namespace J = LJournalEntryIds;

class LedgerWindowsParityBrowserTest : public LServiceBrowserTest {
 protected:
  static LWindow* Modal() {
    LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
    return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
  }
  // The lines of a transaction as account, amount, description, journal and date.
  static std::vector<std::tuple<std::string, int64_t, std::string, std::string, std::string>> Lines(
      const LLedgerTransaction& transaction) {
    std::vector<std::tuple<std::string, int64_t, std::string, std::string, std::string>> out;
    for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next)
      out.emplace_back(line->account.c_str(), line->amount, line->description.c_str(), line->journal.c_str(),
                       line->date.c_str());
    return out;
  }
};

TEST_F(LedgerWindowsParityBrowserTest, AJournalEntryEnteredInTheDialogAndInChromiumIsTheSame) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"4110", "Sales", 4, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("journal_parity.mjs", base, {});
  EXPECT_NE(seen.find("\"reference\":\"GJ[AUTO]\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"journal\":\"recorded\""), std::string::npos) << seen;
  StopService();

  // The same in the desktop's dialog: Add opens the account line dialog on the last used account
  // (Bank); Rent and 40.00 typed there for the first line, and a second Add, accepted as it opens,
  // balances it on Bank.
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LInstallProgressWindow();
  backend.ScriptModalStep([&] {
    auto* w = dynamic_cast<LJournalEntryDlg*>(Modal());
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    const auto line = [&](const char* number, const char* amount) {
      backend.ScriptModalStep([number, amount] {
        auto* d = dynamic_cast<LDialogBase*>(Modal());
        ASSERT_TRUE(d);
        LHeadlessDriver::Settle();
        if (number) {
          LComboBoxSetText(d, JLine::kNumber, number);
          d->SendCommandNow(JLine::kNumber, 0);
        }
        if (amount) LSetControlText(d, JLine::kAmount, amount);
        d->SendCommandNow(kLCmdOK, 0);
      });
      w->SendCommandNow(J::kAdd, 0);
      LHeadlessDriver::Settle();
    };
    line("6110", "40.00");
    line(nullptr, nullptr);
    EXPECT_EQ(w->Rows().size(), 2u);
    backend.ScriptAlertAnswer(0);
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->BubbleTipText(), "");
    w->SendCommandNow(kLCmdCancel, 0);
  });
  EXPECT_FALSE(OpenJournalEntryDialog(nullptr, profile, "", "", "General"));
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);

  LShortString today;
  LFormatDate(time(nullptr), today);
  LLedgerTransaction web, desktop;
  ASSERT_TRUE(ReadLedgerTransaction(profile, web, today.c_str(), "GJ10000"));
  ASSERT_TRUE(ReadLedgerTransaction(profile, desktop, today.c_str(), "GJ10001"));
  EXPECT_EQ(web.m_journal, "General");
  EXPECT_EQ(Lines(web), Lines(desktop));
  ASSERT_EQ(Lines(web).size(), 2u);
  EXPECT_EQ(std::get<1>(Lines(web)[0]), 4000);
  ExpectBooksAgree(profile);
}

}  // namespace
