// The Linked Accounts dialog driven headless: the rows filled from the defaults, a typed number of
// no account that OK creates with the typed description, the refusal of an empty row, and the
// warning after a cancel while defaults are missing.
#include "windows/ledger/linked_accounts_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"

namespace {

namespace Linked = LLinkedAccountsIds;

class LinkedAccountsDialogTest : public LSalesWindowTest {
 protected:
  // The rest of a chart whose every default has an account.
  void AddChart() {
    AddAccount("1110", "Checking Account", 1, 0, true);
    AddAccount("2210", "Accounts Payable", 2);
    AddAccount("4110", "General Sales", 4);
    AddAccount("4210", "Freight Collected", 4);
    AddAccount("6110", "General Products Purchased", 5);
    AddAccount("6190", "Freight Paid", 5);
    AddAccount("2390", "Other Taxes Payable", 2);
  }
  static std::string Combo(LWindow* w, int id) {
    char text[260] = {};
    LComboBoxGetText(w, id, text);
    return text;
  }
};

TEST_F(LinkedAccountsDialogTest, OKMakesEachRowsNumberItsDefaultAndCreatesAnAccountTyped) {
  AddChart();
  SetMisc("Options", "DefAccount1Number", "1110");
  ScriptModal<LDialogBase>([](LDialogBase* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Linked Accounts");
    EXPECT_EQ(Combo(w, Linked::kDepositNumber), "1110");
    EXPECT_EQ(Combo(w, Linked::kDepositDescription), "Checking Account");
    // The payable row lists liabilities only.
    EXPECT_EQ(LComboBoxFindItem(w, Linked::kPayableNumber, "1110"), -1);
    EXPECT_GE(LComboBoxFindItem(w, Linked::kPayableNumber, "2210"), 0);
    const struct {
      int number, description, synced;
      const char *typedNumber, *typedDescription;
    } rows[] = {{Linked::kReceivableNumber, Linked::kReceivableDescription, 1003, "1210", nullptr},
                {Linked::kPayableNumber, Linked::kPayableDescription, 1013, "2210", nullptr},
                {Linked::kIncomeNumber, Linked::kIncomeDescription, 1005, "4110", nullptr},
                {Linked::kExpenseNumber, Linked::kExpenseDescription, 1017, "6110", nullptr},
                {Linked::kFreightCollectedNumber, Linked::kFreightCollectedDescription, 1007, "4210", nullptr},
                {Linked::kFreightPaidNumber, Linked::kFreightPaidDescription, 1015, "6190", nullptr},
                {Linked::kTaxCollectedNumber, Linked::kTaxCollectedDescription, 1009, "2410", nullptr},
                {Linked::kTaxPaidNumber, Linked::kTaxPaidDescription, 1011, "2395", "GST Paid"}};
    for (const auto& row : rows) {
      LComboBoxSetText(w, row.number, row.typedNumber);
      w->SendCommandNow(row.synced, 0);
      if (row.typedDescription) {
        EXPECT_EQ(Combo(w, row.description), "");
        LComboBoxSetText(w, row.description, row.typedDescription);
      }
    }
    // A number of no account clears its description; the typed one stays.
    EXPECT_EQ(Combo(w, Linked::kTaxPaidDescription), "GST Paid");
    // A description of no account leaves the number as it is.
    LComboBoxSetText(w, Linked::kReceivableDescription, "No such account");
    w->SendCommandNow(1004, 0);
    EXPECT_EQ(Combo(w, Linked::kReceivableNumber), "1210");
    LComboBoxSetText(w, Linked::kReceivableDescription, "Accounts Receivable");
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_TRUE(ShowLinkedAccountsDialog(nullptr, m_profile));
  EXPECT_EQ(Field("Misc", "Options", "DefAccount6Number"), "2395");
  EXPECT_EQ(Field("Misc", "Options", "DefAccount7Number"), "2210");
  EXPECT_EQ(Field("Accounts", "2395", "Description"), "GST Paid");
  EXPECT_EQ(Field("Accounts", "2395", "Type"), "2");
  EXPECT_TRUE(m_backend->ShownAlerts().empty());
}

TEST_F(LinkedAccountsDialogTest, AnEmptyRowIsRefusedAndACancelWithDefaultsMissingWarns) {
  // Without a freight collected account the defaults are missing.
  ScriptModal<LDialogBase>([this](LDialogBase* w) {
    EXPECT_EQ(Combo(w, Linked::kFreightCollectedNumber), "");
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(w->IsOpen());
    m_backend->ScriptAlertAnswer(0);
  });
  EXPECT_FALSE(ShowLinkedAccountsDialog(nullptr, m_profile));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Error");
  EXPECT_EQ(m_backend->ShownAlerts()[1].title, "Warning");
  EXPECT_NE(m_backend->ShownAlerts()[1].informativeText.find("Sales Tax Collected, Sales Tax Paid."),
            std::string::npos);
  EXPECT_NE(Field("Misc", "Options", "DefAccount7Number").substr(0, 1), "2");
}

}  // namespace
