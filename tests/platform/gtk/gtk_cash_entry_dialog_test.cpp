// The cash transaction dialog as a real GTK window under Xvfb, opened from the main window's
// Payment and Receive Money commands: a payment's amount typed and allocated with the Add button,
// then closed with Escape; a receipt typed with keys only, recorded with Return and the success
// message answered with a key, closed with Escape, and its posting read back. Screenshots kept in QM_SCREENSHOT_DIR
// (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/cash_entry_dialog.h"

namespace {

namespace CashEntryIds = LCashEntryIds;

class GtkCashEntryDialogTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-cash", {{"Misc/Options.dat", "TrackTaxPaid=1&LastAccountPaymentApplied=6120&RefNumberCheck=700"},
                              {"Misc/Tax.dat",
                               "TaxSystem=1&DefaultRate=1&TaxName1=GST&TaxRate1=10.000000%2F0.000000%2F0"
                               "&TaxAccountPaid1=GST%20Paid"},
                              {"Misc/Company.dat", "Name=Acme%20Ltd&PaymentMethodsList=Check%2CCash"},
                              {"Accounts/1111.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                              {"Accounts/1320.dat", "Description=GST%20Paid&Type=1"},
                              {"Accounts/6120.dat", "Description=Repairs&Type=5"},
                              {"Accounts/4110.dat", "Description=Sales&Type=4"},
                              {"Suppliers/1.dat", "Name=Lumber%20Yard"}});
    ASSERT_TRUE(LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", m_folder.c_str()));
  }
  // Answers the next message box shown over w with key, from the innermost loop once it is up;
  // nothing once m_answering is cleared (w may be gone by then).
  void AnswerMessageOver(LWindow* w, const char* key) {
    m_answering = true;
    LRunLater(nullptr, [this, w, key] {
      if (!m_answering) return;
      if (w->m_platformWindow->IsKeyWindow()) {
        AnswerMessageOver(w, key);
        return;
      }
      m_answering = false;
      (void)WaitFor([] { return false; }, 200);  // let it draw
      EXPECT_EQ(Run({"xdotool", "key", key}), 0);
    });
  }
  bool m_answering = false;
};

TEST_F(GtkCashEntryDialogTest, APaymentOpensFromItsCommandAndClosesWithEscape) {
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  ASSERT_STREQ(main.Business().DataFolder(), m_folder.c_str());
  LRunLater(nullptr, [&] {
    auto* w = dynamic_cast<LCashEntryDlg*>(ShownModal("Payments and Purchases"));
    ASSERT_TRUE(w);
    FocusForTyping(w, CashEntryIds::kAmount);
    Type("110");
    Key("Tab");
    char amount[260] = {};
    EXPECT_STREQ(LGetControlText(w, CashEntryIds::kAmount, amount, sizeof amount), "$110.00");
    // The first Tab formats the amount and leaves it: what is typed next does not replace it.
    LCocoaView* amountBox = LFindControl(w->m_view, CashEntryIds::kAmount);
    EXPECT_TRUE(WaitFor([&] { return w->m_platformWindow->FirstResponder() != amountBox; }));
    Type("7");
    EXPECT_STREQ(LGetControlText(w, CashEntryIds::kAmount, amount, sizeof amount), "$110.00");
    FocusForTyping(w, CashEntryIds::kAdd);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, CashEntryIds::kGrid) == 1; }));
    EXPECT_EQ(w->Remaining(), 0);
    EXPECT_TRUE(LIsControlEnabled(w, CashEntryIds::kTemplate));
    EXPECT_TRUE(LIsControlEnabled(w, CashEntryIds::kRemove));
    (void)WaitFor([] { return false; }, 300);  // the buttons' state transitions end
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-cash-payment");
    // Over a typed payment Escape asks whether to discard it; Return takes Discard.
    LReturnOnMessageBoxes boxes;
    boxes.Start(this);
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    boxes.stopped = true;
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Discard Transaction"});
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(LDispatchMainCommand(main, 3202));
  ASSERT_TRUE(main.CloseForQuit());
}

TEST_F(GtkCashEntryDialogTest, AReceiptOpenedFromItsCommandIsTypedWithKeysAndRecorded) {
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  std::vector<std::string> recorded;
  LRunLater(nullptr, [&] {
    auto* w = dynamic_cast<LCashEntryDlg*>(ShownModal("Receipts and Deposits"));
    ASSERT_TRUE(w);
    FocusForTyping(w, CashEntryIds::kAmount);
    Type("50");
    Key("Tab");
    FocusForTyping(w, CashEntryIds::kAdd);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, CashEntryIds::kGrid) == 1; }));
    FocusForTyping(w, CashEntryIds::kReferenceNumber);
    Type("DEP-9");
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-cash-receipt");
    AnswerMessageOver(w, "Return");  // "Transaction was successfully recorded."
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->Recorded().empty(); })) << w->BubbleTipText();
    EXPECT_TRUE(WaitFor([&] { return !m_answering && w->m_platformWindow->IsKeyWindow(); }));
    m_answering = false;
    EXPECT_EQ(LListViewGetRowCount(w, CashEntryIds::kGrid), 0);
    recorded = w->Recorded();
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(LDispatchMainCommand(main, 3203));
  ASSERT_EQ(recorded, (std::vector<std::string>{"REC10000"}));
  LShortString today;
  LFormatDate(time(nullptr), today);
  LLedgerTransaction txn;
  ASSERT_TRUE(ReadLedgerTransaction(m_business, txn, today.c_str(), "REC10000"));
  std::vector<std::pair<std::string, int64_t>> lines;
  for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next)
    lines.emplace_back(line->account.c_str(), line->amount);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, int64_t>>{{"1111", 5000}, {"4110", -5000}}));
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
