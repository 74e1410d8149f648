// The small ledger dialogs as real GTK windows under Xvfb: the account line dialog (an account
// number typed, its description following, an amount typed, OK with Return), the Edit payment
// allocation dialog (an amount typed and saved with Return), and the Name Template dialog (a name
// typed, OK with Return) with the Select Template dialog that then lists it (Escape). Screenshots
// kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "business/ledger/transaction_templates.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/payment_allocation_dialog.h"
#include "windows/ledger/template_dialogs.h"

namespace {

class GtkSmallLedgerDialogsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-ledger-dialogs", {{"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"},
                                        {"Accounts/4110.dat", "Description=Sales&Type=4"},
                                        {"Accounts/6110.dat", "Description=Rent&Type=5"}});
  }
};

TEST_F(GtkSmallLedgerDialogsTest, TheAccountLineTakesTypedKeys) {
  LAccountLine line;
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Add Account");
    ASSERT_TRUE(w);
    FocusForTyping(w, LAccountLineIds::kAmount);
    Type("250");
    // Back over the description to the number's entry, as a person tabs.
    Key("shift+Tab");
    Key("shift+Tab");
    Type("4110");
    Key("Tab");
    EXPECT_TRUE(WaitFor([&] {
      char text[260] = {};
      return std::string(LPullDownGetSelectedText(w, LAccountLineIds::kDescription, text)) == "Sales";
    }));
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-account-line");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); })) << w->BubbleTipText();
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(RunAccountLineDialog(nullptr, m_business, line, false, false));
  EXPECT_EQ(line.number, "4110");
  EXPECT_EQ(line.description, "Sales");
  EXPECT_EQ(line.amount, 25000);
}

TEST_F(GtkSmallLedgerDialogsTest, TheAppliedAmountIsTypedAndSaved) {
  LPaymentAllocationDocument bill;
  bill.bill = true;
  bill.number = "B-7";
  bill.date = "2026-11-02";
  bill.dueDate = "2026-12-02";
  bill.total = "$200.00";
  bill.due = "$150.00";
  int64_t applied = 15000;
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Edit Bill");
    ASSERT_TRUE(w);
    FocusForTyping(w, LPaymentAllocationIds::kApplied);
    Key("ctrl+a");
    Type("12.5");
    Key("Tab");
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-payment-allocation");
    FocusForTyping(w, LPaymentAllocationIds::kApplied);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(RunEditPaymentAllocationDialog(nullptr, m_business, bill, applied));
  EXPECT_EQ(applied, 1250);
}

TEST_F(GtkSmallLedgerDialogsTest, ATemplateNamedWithKeysIsListedBySelectTemplate) {
  LShortString name;
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Name Template");
    ASSERT_TRUE(w);
    FocusForTyping(w, LTemplateDialogIds::kName);
    Type("Monthly rent");
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-name-template");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(RunNameTemplateDialog(nullptr, m_business, LTemplateTable::kPayments, name));
  EXPECT_EQ(name, "Monthly rent");
  LTransactionTemplate entry;
  entry.rows.push_back({"6110", "None", 120000});
  ASSERT_TRUE(SaveTransactionTemplate(m_business, LTemplateTable::kPayments, name.c_str(), entry));
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Select Template");
    ASSERT_TRUE(w);
    EXPECT_EQ(LListViewGetRowCount(w, LTemplateDialogIds::kSelectList), 1);
    FocusForTyping(w, LTemplateDialogIds::kSelectList);
    Key("Down");
    (void)WaitFor([] { return false; }, 300);  // the buttons' state transitions end
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-select-template");
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  LShortString chosen;
  EXPECT_FALSE(RunSelectTemplateDialog(nullptr, m_business, LTemplateTable::kPayments, chosen));
}

}  // namespace
