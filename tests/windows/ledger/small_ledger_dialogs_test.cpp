// The account line dialog and the Edit payment allocation dialog driven headless: the number and
// description following each other, the side and tax choices that follow the account, the amount
// formatted once on leaving, OK's refusals; the applied amount saved or dropped, and the bill form.
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/payment_allocation_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"

namespace {

namespace AccountLineIds = LAccountLineIds;
namespace PaymentAllocationIds = LPaymentAllocationIds;

class SmallLedgerDialogsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("6120", "Repairs", 5);
    AddAccount("6130", "Repairs", 5);  // a second account of the same description
  }
  bool AccountLine(LAccountLine& line, bool taxes, const std::function<void(LDialogBase*)>& step) {
    ScriptModal<LDialogBase>(step, [](LDialogBase* w) { w->SendCommandNow(kLCmdOK, 0); });
    return RunAccountLineDialog(nullptr, m_profile, line, taxes, false);
  }
  static void Press(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  static std::string Selected(LWindow* w, int id) {
    char text[260] = {};
    return LPullDownGetSelectedText(w, id, text);
  }
  static std::string Combo(LWindow* w, int id) {
    char text[260] = {};
    return LComboBoxGetText(w, id, text);
  }
  static std::vector<std::string> Items(LWindow* w, int id) {
    std::vector<std::string> out;
    char text[260];
    for (int i = 0; i < LPullDownGetCount(w, id); ++i) out.push_back(LPullDownGetItemText(w, id, i, text));
    return out;
  }
};

TEST_F(SmallLedgerDialogsTest, TheAccountLineFollowsItsAccountAndFormatsTheAmountOnce) {
  LAccountLine line;
  line.number = "4110";
  EXPECT_TRUE(AccountLine(line, false, [](LDialogBase* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Add Account");
    // An income account with no amount shows CR; with the tax flag clear the tax list is idle.
    EXPECT_EQ(Selected(w, AccountLineIds::kDescription), "Sales");
    EXPECT_EQ(Combo(w, AccountLineIds::kSide), "CR");
    EXPECT_TRUE(Items(w, AccountLineIds::kTax).empty());
    EXPECT_FALSE(LIsControlEnabled(w, AccountLineIds::kTax));
    // Typing 1000 and leaving formats it; leaving unchanged does not.
    Press(w, AccountLineIds::kCmdAmountEntered);
    LSetControlText(w, AccountLineIds::kAmount, "1000");
    Press(w, AccountLineIds::kCmdAmountLeft);
    EXPECT_EQ(LTestText(w, AccountLineIds::kAmount), "$1,000.00");
    // With an amount the side stays when the account changes.
    LComboBoxSetText(w, AccountLineIds::kNumber, "1110");
    Press(w, AccountLineIds::kNumber);
    EXPECT_EQ(Selected(w, AccountLineIds::kDescription), "Bank");
    EXPECT_EQ(Combo(w, AccountLineIds::kSide), "CR");
    // A description gives the first account that has it.
    LPullDownSelectText(w, AccountLineIds::kDescription, "Repairs");
    Press(w, AccountLineIds::kDescription);
    EXPECT_EQ(Combo(w, AccountLineIds::kNumber), "6120");
  }));
  EXPECT_EQ(line.number, "6120");
  EXPECT_EQ(line.description, "Repairs");
  EXPECT_EQ(line.amount, 100000);
  EXPECT_EQ(line.side, "CR");
  EXPECT_EQ(line.taxName, "");
}

TEST_F(SmallLedgerDialogsTest, AnUnknownNumberIsAcceptedAndAnExpenseOffersTheTaxes) {
  LAccountLine line;
  line.number = "9999";
  EXPECT_TRUE(AccountLine(line, true, [](LDialogBase* w) {
    EXPECT_EQ(Combo(w, AccountLineIds::kSide), "DR");
    EXPECT_EQ(Items(w, AccountLineIds::kTax), (std::vector<std::string>{"None"}));
    LComboBoxSetText(w, AccountLineIds::kNumber, "6120");
    Press(w, AccountLineIds::kNumber);
    EXPECT_EQ(Items(w, AccountLineIds::kTax), (std::vector<std::string>{"Default", "None", "Sales Tax", "Reduced"}));
    LComboBoxSetText(w, AccountLineIds::kNumber, "9999");
    Press(w, AccountLineIds::kNumber);
    LSetControlText(w, AccountLineIds::kAmount, "5");
  }));
  EXPECT_EQ(line.number, "9999");
  EXPECT_EQ(line.amount, 500);
  EXPECT_EQ(line.taxName, "None");

  // OK's refusals keep the dialog open with the tip at their control.
  LAccountLine empty;
  EXPECT_FALSE(AccountLine(
      empty, false, [](LDialogBase* w) {
        Press(w, kLCmdOK);
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(w->BubbleTipTarget(), AccountLineIds::kNumber);
        EXPECT_EQ(w->BubbleTipText(), "Please select an account number.");
        LComboBoxSetText(w, AccountLineIds::kNumber, "6120");
        Press(w, AccountLineIds::kNumber);
        LSetControlText(w, AccountLineIds::kAmount, "");
        Press(w, kLCmdOK);
        EXPECT_EQ(w->BubbleTipTarget(), AccountLineIds::kAmount);
        EXPECT_EQ(w->BubbleTipText(), "Please enter the amount.");
        w->SendCommandNow(kLCmdCancel, 0);
      }));
}

TEST_F(SmallLedgerDialogsTest, TheAppliedAmountIsSavedFormattedOrDroppedByBack) {
  LPaymentAllocationDocument bill;
  bill.bill = true;
  bill.number = "B-7";
  bill.total = "$200.00";
  bill.due = "$150.00";
  struct Case {
    int button;
    bool saved;
    int64_t applied;
  } cases[] = {{kLCmdOK, true, 1250}, {kLCmdCancel, false, 5000}};
  for (const Case& c : cases) {
    int64_t applied = 5000;
    ScriptModal<LDialogBase>([&](LDialogBase* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), "Edit Bill");
      EXPECT_EQ(LTestText(w, PaymentAllocationIds::kNumberLabel), "Bill No.:");
      EXPECT_EQ(LTestText(w, PaymentAllocationIds::kNumber), "B-7");
      EXPECT_EQ(LTestText(w, PaymentAllocationIds::kApplied), "$50.00");
      EXPECT_EQ(LTestText(w, kLCmdOK), "Save");
      EXPECT_EQ(LTestText(w, kLCmdCancel), "Back");
      Press(w, PaymentAllocationIds::kCmdAppliedEntered);
      LSetControlText(w, PaymentAllocationIds::kApplied, "12.5");
      Press(w, PaymentAllocationIds::kCmdAppliedLeft);
      EXPECT_EQ(LTestText(w, PaymentAllocationIds::kApplied), "$12.50");
      w->SendCommandNow(c.button, 0);
    });
    EXPECT_EQ(RunEditPaymentAllocationDialog(nullptr, m_profile, bill, applied), c.saved);
    EXPECT_EQ(applied, c.applied);
  }
}

}  // namespace
