// --importtransaction with the desktop's offer: each transaction of the file opens the cash
// transaction dialog filled in, what the user records there goes through the cash transaction
// operation, and the command's answer names what each was recorded as.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/ledger/ledger_entries.h"
#include "ledger/transaction_import_command.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/cash_entry_dialog.h"

namespace {

namespace CashEntryIds = LCashEntryIds;

class TransactionImportOfferTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    LSetTransactionImportOffer(&LOfferImportedTransaction);
    ASSERT_TRUE(m_default.IsOpen());
    LTestAddAccount(m_default.DataFolder(), "1110", "Bank", 1, 0, true);
    LTestAddAccount(m_default.DataFolder(), "4110", "Sales", 4);
    LTestAddAccount(m_default.DataFolder(), "6110", "Rent", 5);
    WriteMisc(m_default.DataFolder(), "Options", "TrackTaxPaid=0");
  }
  void TearDown() override {
    LSetTransactionImportOffer(nullptr);
    // The default business is the process's: what this test wrote there goes.
    for (const char* table : {"Ledger", "Accounts", "Misc", "Suppliers", "Checks"})
      LTestRemoveTree(std::string(m_default.DataFolder()) + "/" + table);
    LSalesWindowTest::TearDown();
  }
  LProfile m_default;  // the default business, which the command records into
};

TEST_F(TransactionImportOfferTest, EachTransactionIsOfferedInTheDialogAndTheAnswerNamesWhatWasRecorded) {
  const std::string file = PathOf("tx.xml");
  LTestWriteFile(file,
                 "<?xml version=\"1.0\"?><root><transactions><transaction><date>2026-03-02</date><type>1</type>"
                 "<reference>R1</reference><accountname>Bank</accountname><memo>Deposit</memo>"
                 "<amount>1250.5</amount></transaction><transaction><date>2026-03-04</date>"
                 "<accountname>Bank</accountname><memo>Rent</memo><amount>70</amount></transaction>"
                 "</transactions></root>");
  // The deposit is allocated and recorded; the payment is closed unrecorded.
  ScriptModal<LCashEntryDlg>([this](LCashEntryDlg* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Receipts and Deposits");
    EXPECT_EQ(LTestText(w, CashEntryIds::kAmount), "$1,250.50");
    EXPECT_EQ(LTestText(w, CashEntryIds::kReference), "R1");
    EXPECT_EQ(LTestLongText(w, CashEntryIds::kMemo), "Deposit");
    w->SendCommandNow(CashEntryIds::kAdd, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAccount), (std::vector<std::string>{"4110 - Sales"}));
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    // The next transaction's dialog opens once this one is closed.
    ScriptModal<LCashEntryDlg>([](LCashEntryDlg* next) {
      EXPECT_EQ(next->m_platformWindow->Title(), "Payments and Purchases");
      EXPECT_EQ(LTestText(next, CashEntryIds::kAmount), "$70.00");
      EXPECT_EQ(LTestText(next, CashEntryIds::kReference), "PMT[AUTO]");
    });
  });
  LLongString answer;
  EXPECT_EQ(LRunTransactionImportCommand(file.c_str(), false, answer), 0);
  EXPECT_EQ(std::string(answer.c_str()),
            "OK: 2 transactions offered for recording.\n"
            "Receipt\t2026-03-02\tR1\tBank\t$1,250.50\tDeposit\trecorded as R1\n"
            "Payment\t2026-03-04\t\tBank\t$70.00\tRent\tnot recorded");
  LLedgerTransaction txn;
  ASSERT_TRUE(ReadLedgerTransaction(m_default.DataFolder(), txn, "2026-03-02", "R1"));
  std::map<std::string, int64_t> lines;
  for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next) lines[line->account.c_str()] += line->amount;
  EXPECT_EQ(lines, (std::map<std::string, int64_t>{{"1110", 125050}, {"4110", -125050}}));
  EXPECT_EQ(LExpectLedgerInvariants(m_default.DataFolder()), 2u);
}

}  // namespace
