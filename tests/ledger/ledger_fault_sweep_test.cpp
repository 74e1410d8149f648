// The ledger's operations run with each store call failing in turn (tests/helpers/store_faults.h):
// a journal entry, a cash payment by cheque, an OFX statement import, a statement line recorded
// from the reconciliation page and a reconciliation's finish. After every run a new process's
// -checkbooks finds the books whole and the change is wholly there or wholly absent.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ledger/reconciliation.h"
#include "tests/helpers/store_fault_sweep.h"
#include "tests/ledger/bank_fixture.h"

namespace {

class LedgerFaultSweepTest : public LBankTest {
 protected:
  void SetUp() override {
    LBankTest::SetUp();
    Post("2024-03-02", "GJ1", "1110", "4110", 5000);
    m_sweeper = std::make_unique<LStoreFaultSweeper>(m_business, PathOf("pristine"));
    m_sweeper->Keep();
  }

  void Sweep(const char* what, const std::function<void()>& operation, const std::function<bool()>& whole) {
    m_sweeper->Sweep(what, LEveryStoreFault(), operation, whole, m_most);
  }

  // The ledger's lines by reference.
  std::map<std::string, int> LinesByReference() {
    std::map<std::string, int> lines;
    LLedgerReader reader;
    for (bool more = reader.Open(m_profile, "", ""); more; more = reader.Next()) ++lines[reader.Line().reference.c_str()];
    return lines;
  }
  std::string Field(const char* table, const char* key, const char* field) {
    const std::string folder = m_business + "/" + table;
    LDataRecord record;
    LShortString text;
    if (record.Load(folder.c_str(), key)) record.GetString(field, "", text);
    return text.c_str();
  }
  static LAnswers OldDateYes() {
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    return answers;
  }

  // ---- The operations and what each leaves.

  void SweepJournalEntry() {
    Sweep("a journal entry",
          [&] {
            LJournalEntryResult result;
            (void)Record(Entry("GJ[AUTO]", {{"6110", 2500}, {"1110", -1500}, {"2100", -1000}}), result);
          },
          [&] {
            const auto lines = LinesByReference();
            const auto found = lines.find("GJ10000");
            const bool there = found != lines.end();
            if (there) {
              EXPECT_EQ(found->second, 3);
            }
            return there;
          });
  }

  // The cheque, its payee (a new supplier), the posting and the counters go together.
  void SweepCashPayment() {
    Sweep("a cash payment by cheque",
          [&] {
            LCashTransactionValues values;
            values.payment = true;
            values.date = "2024-03-04";
            values.account = "Bank";
            values.method = "Check";
            values.amount = "12.00";
            values.reference = "PMT[AUTO]";
            values.chequeNumber = "1234";
            values.payee = "Lumber Yard";
            values.memo.AssignText("Shelving");
            values.rows = {{"6110", 1200, "None"}};
            values.userName = "ann";
            LCashTransactionResult result;
            (void)RecordCashTransaction(m_profile, values, OldDateYes(), result);
          },
          [&] {
            const bool posted = LinesByReference().count("PMT10000") == 1;
            const bool cheque = LTestExists(m_business + "/Checks/1234.dat");
            EXPECT_EQ(posted, cheque);
            // A payee new to the books is made with the payment, never without it.
            int payees = 0;
            const std::string folder = m_business + "/Suppliers";
            LDataTableScan suppliers(folder.c_str());
            LShortString name;
            for (LDataRecord& supplier = suppliers.Record(); supplier.IsBound(); suppliers.Next()) {
              supplier.GetString("Name", "", name);
              payees += name == "Lumber Yard";
            }
            EXPECT_EQ(payees, posted ? 1 : 0);
            return posted;
          });
  }

  // The recorded statement lines of the bank account, in the order recorded.
  std::vector<LRecordedStatementLine> Recorded() {
    std::vector<LRecordedStatementLine> lines;
    EXPECT_TRUE(LListRecordedStatementLines(m_business.c_str(), "1110", lines));
    return lines;
  }

  // Each line's record goes with its posting; the lines of one step go together, and a fault in
  // the second step leaves the first one's whole. streamed: the file is imported as it is read.
  void SweepOfxImport(bool streamed = false) {
    const std::string ofx = Sgml({{"20240302", "-45.00", "A1", "HARDWARE", "Card"},
                                  {"20240305", "1250.00", "A2", "TRANSFER IN", ""},
                                  {"20240306", "-12.50", "A3", "MONTHLY FEE", ""}});
    const std::vector<LStatementImportRow> rows = RowsOf(ofx);
    ASSERT_EQ(rows.size(), 3u);
    const std::string path = PathOf("streamed.ofx");
    LTestWriteFile(path, ofx);
    m_sweeper->Keep();
    LSetBankImportRowsPerStep(2);
    Sweep(streamed ? "an OFX file import" : "an OFX import",
          [&] {
            LStatementImportResult result;
            if (streamed)
              (void)ImportOfxStatementFile(m_profile, "Bank", path.c_str(), "ann", OldDateYes(), result);
            else
              (void)Import(rows, result);
          },
          [&] {
            const auto lines = LinesByReference();
            // The rows in list order: the fee (PMT10000) and the transfer (REC10000), then the
            // hardware (PMT10001); the file's lines in its order: the hardware (PMT10000) and the
            // transfer, then the fee (PMT10001).
            const bool first = lines.count("PMT10000") && lines.count("REC10000");
            const size_t posted = lines.count("PMT10000") + lines.count("PMT10001") + lines.count("REC10000");
            EXPECT_TRUE(posted == 0 || (first && posted == 2) || posted == 3) << posted;
            const std::vector<LRecordedStatementLine> kept = Recorded();
            EXPECT_EQ(kept.size(), posted);
            // Whole lines only: each names the posting it was recorded with.
            for (const LRecordedStatementLine& line : kept) {
              EXPECT_EQ(lines.count(line.reference.c_str()), 1u) << line.reference.c_str();
              EXPECT_EQ(line.account, "1110");
              EXPECT_FALSE(line.key.IsEmpty());
            }
            return posted == 3;
          });
    LSetBankImportRowsPerStep(0);
  }

  // The line's record and its posting are one outcome: a process killed between the two
  // leaves neither, so the line can be recorded again and is never posted twice.
  void SweepStatementLine() {
    LShortString key;
    LStatementLineKey("1110", "2024-03-05", "F9", "Monthly fee", -450, 1, key);
    const auto postLine = [&] {
      LStatementLineIdentity line;
      line.key = key.c_str();
      line.account = "1110";
      line.date = "2024-03-05";
      line.id = "F9";
      line.description = "Monthly fee";
      line.amount = -450;
      (void)LPostStatementLineOnce(m_profile, line, [&](LShortString& reference) {
        LJournalEntryValues values = Entry("PMT[AUTO]", {{"1110", -450}, {"6200", 450}});
        values.date = "2024-03-05";
        values.journal = "Payments";
        values.statementLine = key.c_str();
        LJournalEntryResult result;
        if (!Record(values, result).IsSaved()) return false;
        reference = result.reference;
        return true;
      });
    };
    Sweep("a statement line posted", postLine, [&] {
      const bool posted = LinesByReference().count("PMT10000") == 1;
      const std::vector<LRecordedStatementLine> claimed = Recorded();
      EXPECT_EQ(posted, claimed.size() == 1);
      EXPECT_LE(claimed.size(), 1u);
      if (!claimed.empty()) {
        EXPECT_EQ(claimed[0].key, key.c_str());
        EXPECT_EQ(claimed[0].reference, "PMT10000");
      }
      return posted;
    });

    // Posted once, a second post finds the line recorded and posts nothing.
    m_sweeper->Restore();
    postLine();
    postLine();
    EXPECT_EQ(LinesByReference().count("PMT10001"), 0u);
    EXPECT_EQ(Recorded().size(), 1u);
  }

  // The reconciliation file, its backup and the account's reconciled date go together.
  void SweepReconciliationFinish() {
    Sweep("a reconciliation finish",
          [&] {
            LReconcileModel model(m_profile);
            if (!model.Load("Bank", "2024-03-10", true, true)) return;
            model.SetAllLedgerTicks(true);
            model.SetNewStatementBalance(5000);
            LReconciliation done;
            (void)model.Finish(LReconcileFinish::kAsk, done);
          },
          [&] {
            const bool dated = Field("Accounts", "1110", "LastReconciledDate") == "2024-03-10";
            const std::string file = LTestReadFile(m_business + "/Reconcile/1110.csv");
            const bool kept = file.find("GJ1") != std::string::npos;
            EXPECT_EQ(dated, kept) << file;
            return dated && kept;
          });
  }

  // The sweeps at every call take many minutes: they run when QM_STORE_SWEEPS is "every".
  bool EveryCall() {
    if (!LStoreSweepsAtEveryCall()) return false;
    m_most = 0;
    return true;
  }

  std::unique_ptr<LStoreFaultSweeper> m_sweeper;
  long m_most = 3;  // the sweeps of the headless suite; those at every call set 0
};

TEST_F(LedgerFaultSweepTest, AJournalEntryIsWhollyThereOrAbsent) { SweepJournalEntry(); }

TEST_F(LedgerFaultSweepTest, ACashPaymentByChequeIsWhollyThereOrAbsent) { SweepCashPayment(); }

TEST_F(LedgerFaultSweepTest, AnOfxStatementImportIsWhollyThereOrAbsent) { SweepOfxImport(); }

TEST_F(LedgerFaultSweepTest, AnOfxFileImportIsWhollyThereOrAbsent) { SweepOfxImport(true); }

TEST_F(LedgerFaultSweepTest, AStatementLinePostedFromThePageIsClaimedOnlyWithItsPosting) { SweepStatementLine(); }

TEST_F(LedgerFaultSweepTest, AReconciliationFinishIsWhollyThereOrAbsent) { SweepReconciliationFinish(); }

// Every call in turn, for each kind: the long sweeps.
TEST_F(LedgerFaultSweepTest, AJournalEntryFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepJournalEntry();
}
TEST_F(LedgerFaultSweepTest, ACashPaymentFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepCashPayment();
}
TEST_F(LedgerFaultSweepTest, AnOfxImportFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepOfxImport();
}
TEST_F(LedgerFaultSweepTest, AnOfxFileImportFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepOfxImport(true);
}
TEST_F(LedgerFaultSweepTest, AStatementLineFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepStatementLine();
}
TEST_F(LedgerFaultSweepTest, AReconciliationFinishFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepReconciliationFinish();
}

}  // namespace
