// Operations run with each store call failing in turn (tests/helpers/store_faults.h): an error, a
// short write, a full disk and a read-only file system in this process, and a kill and a power
// loss in a forked child. After every run a new process opens the business and its -checkbooks
// finds the books whole, and the operation's document is wholly there or wholly absent.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/document_conversion.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "contacts/customer_rename.h"
#include "foundation/store/table_scan.h"
#include "tests/contacts/recorded_sales_fixture.h"
#include "tests/helpers/store_fault_sweep.h"

namespace {

const std::vector<LStoreFault>& kEveryKind = LEveryStoreFault();

class StoreFaultSweepTest : public LRecordedSalesTest {
 protected:
  void SetUp() override {
    LRecordedSalesTest::SetUp();
    m_sweeper = std::make_unique<LStoreFaultSweeper>(m_business, PathOf("pristine"));
    m_sweeper->Keep();
  }

  int64_t PaidOnAll() {
    int64_t paid = 0;
    for (const auto& [key, text] : Snapshot("Invoices")) paid += Paid(key);
    return paid;
  }

  static LAnswers Yes() {
    LAnswers answers;
    answers.Set(LQuestion::kInvoiceApplyCredit, true);
    answers.Set(LQuestion::kInvoiceApplyPayments, false);
    answers.Set(LQuestion::kRecordOldDate, true);
    answers.Set(LQuestion::kInvoiceStockWarning, true);
    return answers;
  }

  void Sweep(const char* what, const std::vector<LStoreFault>& kinds, const std::function<void()>& operation,
             const std::function<bool()>& whole) {
    m_sweeper->Sweep(what, kinds, operation, whole, m_mostRuns);
  }

  // The operations of the sweeps, as the windows and pages make them.
  void RecordInvoiceWithCredit() {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = m_today.c_str();
    values.useNextNumber = true;
    values.lines = {Line("2", "10.00", "Sales Tax", "WIDGET", "Widget")};
    values.userName = "clerk";
    LInvoiceResult result;
    (void)RecordInvoice(m_profile, values, Yes(), result);
  }
  void RecordPaymentOf(const char* amount, bool refund) {
    LCustomerPaymentValues values = Pay("Acme", amount, refund);
    (void)RecordPayment(m_profile, values, {});
  }

  // ---- The operations and what each leaves.

  // The invoice, its stock, tax and posting and the credit note applied to it go together.
  void SweepInvoice() {
    Sweep("an invoice", kEveryKind, [&] { RecordInvoiceWithCredit(); }, [&] {
      const bool there = Count("Invoices") == 3;
      EXPECT_TRUE(there || Count("Invoices") == 2);
      EXPECT_EQ(Text("Items", "WIDGET", "Quantity"), there ? "8.000000" : "10");
      // The stock the invoice moved, kept with it.
      EXPECT_EQ(LTestReadFile(m_business + "/StockMoves/Moves.txt").empty(), !there);
      EXPECT_EQ(PaidOnAll(), there ? 1000 : 0);  // the credit note's 10.00 on the new invoice
      return there;
    });
  }

  void SweepPaymentAndRefund() {
    Sweep("a payment", kEveryKind, [&] { RecordPaymentOf("120.00", false); }, [&] {
      const bool there = Count("Payments") == 1;
      EXPECT_EQ(Paid(m_invoices[0]) + Paid(m_invoices[1]), there ? 12000 : 0);
      return there;
    });
    m_sweeper->Restore();
    RecordPaymentOf("120.00", false);
    m_sweeper->Keep();
    Sweep("a refund", kEveryKind, [&] { RecordPaymentOf("20.00", true); }, [&] {
      const bool there = Count("Payments") == 2;
      EXPECT_EQ(Refunded(m_invoices[0]) + Refunded(m_invoices[1]), there ? 2000 : 0);
      return there;
    });
  }

  void SweepCreditNoteAndQuote() {
    Sweep("a credit note applied", kEveryKind,
          [&] {
            (void)ApplyCreditNote(m_profile, m_note.c_str(),
                                  {{LShortString(m_invoices[1].c_str()), LShortString("10.00")}});
          },
          [&] {
            const bool there = Paid(m_invoices[1]) == 1000;
            EXPECT_TRUE(there || Paid(m_invoices[1]) == 0);
            return there;
          });
    Sweep("a quote converted to an order", kEveryKind,
          [&] {
            LSalesDocumentResult made;
            (void)ConvertQuotesToOrder(m_profile, m_quote.c_str(), "", m_today.c_str(), Yes(), made);
          },
          [&] {
            const bool there = Count("Orders") == 1;
            EXPECT_EQ(Text("Quotes", m_quote.c_str(), "Status"), there ? "1" : "");
            return there;
          });
    Sweep("a quote converted to an invoice", kEveryKind,
          [&] {
            LInvoiceResult result;
            (void)ConvertQuotesToInvoice(m_profile, m_quote.c_str(), "", m_today.c_str(), Yes(), result);
          },
          [&] {
            const bool there = Count("Invoices") == 3;
            EXPECT_EQ(Text("Quotes", m_quote.c_str(), "Status"), there ? "2" : "");
            return there;
          });
  }

  // A rename that stops part-way is finished by running it again: after any fault the books hold,
  // the customer is under the old name or the new one, and running it again finishes it.
  void SweepCustomerRename() {
    Sweep("a customer rename", kEveryKind, [&] { (void)RenameCustomer(nullptr, m_profile, "Acme", "Acme Ltd"); }, [&] {
      const std::string customers = m_business + "/Customers";
      const bool there = !LRecordExists(customers.c_str(), "Acme");
      EXPECT_TRUE(there || LRecordExists(customers.c_str(), "Acme"));
      EXPECT_TRUE(RenameCustomer(nullptr, m_profile, "Acme", "Acme Ltd").IsSaved());
      EXPECT_FALSE(LRecordExists(customers.c_str(), "Acme"));
      return there;
    });
  }

  // Each imported invoice is a step of its own: a fault leaves a whole prefix of them.
  void SweepImport() {
    Sweep("an import of 32 invoices", kEveryKind,
          [&] {
            LLoggingImportUi ui;
            (void)ImportDocumentsFromXml(LDocumentKind::kInvoice, m_xml.c_str(), m_profile, ui);
          },
          [&] {
            const size_t imported = Count("Invoices") - 2;
            EXPECT_EQ(Text("Items", "WIDGET", "Quantity"),
                      imported == 0 ? "10" : std::to_string(10 - static_cast<int>(imported)) + ".000000");
            return imported == 32;
          });
  }

  std::unique_ptr<LStoreFaultSweeper> m_sweeper;
  long m_mostRuns = 3;  // the sweeps of the headless suite; those at every call set 0

  // The sweeps at every call take many minutes: they run when QM_STORE_SWEEPS is "every", as CI
  // runs them once (see scripts/browser_tests.sh).
  bool EveryCall() {
    if (!LStoreSweepsAtEveryCall()) return false;
    m_mostRuns = 0;
    return true;
  }
};

// A few calls of each kind, in the headless suite.
TEST_F(StoreFaultSweepTest, AnInvoiceWithStockTaxAndACreditIsWhollyThereOrAbsent) { SweepInvoice(); }
TEST_F(StoreFaultSweepTest, APaymentOverSeveralInvoicesAndARefundAreWhollyThereOrAbsent) { SweepPaymentAndRefund(); }
TEST_F(StoreFaultSweepTest, ACreditNoteAppliedAndAQuoteConvertedAreWhollyThereOrAbsent) { SweepCreditNoteAndQuote(); }
TEST_F(StoreFaultSweepTest, ACustomerRenameLeavesWholeBooksAndIsFinishedByRunningItAgain) { SweepCustomerRename(); }
TEST_F(StoreFaultSweepTest, AnImportOf32InvoicesLeavesWholeInvoicesOnly) { SweepImport(); }

// Every call in turn, for each kind: the long sweeps.
TEST_F(StoreFaultSweepTest, AnInvoiceFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepInvoice();
}
TEST_F(StoreFaultSweepTest, APaymentAndARefundFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepPaymentAndRefund();
}
TEST_F(StoreFaultSweepTest, ACreditNoteAndAQuoteFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepCreditNoteAndQuote();
}
TEST_F(StoreFaultSweepTest, ACustomerRenameFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepCustomerRename();
}
TEST_F(StoreFaultSweepTest, AnImportFailedAtEveryCall) {
  if (!EveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepImport();
}

}  // namespace
