// The account every window that moves money offers first, over the default charts of the US, a
// British and an Irish business: the bank account the set-up made (the US "Checking Account", the
// "Cheque Account" elsewhere), or Undeposited Funds where money is not yet banked, and never the
// credit card or the item that creates an account. The page of the same document offers the
// same account: the pages and the windows read it through one operation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/customer_payments.h"
#include "business/documents/invoice_recording.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/purchase_posting.h"
#include "business/recurring/receipt_posting.h"
#include "business/setup/new_business.h"
#include "foundation/formats/date_time.h"
#include "tests/business/context/business_fixture.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/ledger/ofx_files.h"
#include "ui/controls/choice_controls.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/cash_entry_dialog.h"
#include "windows/ledger/reconcile_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/sales/cash_sale_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/invoice_window.h"

namespace {

struct DefaultAccountsChart {
  const char* country;
  const char* bank;  // the bank account the chart's set-up made
};

class DefaultAccountsTest : public LBusinessTest, public ::testing::WithParamInterface<DefaultAccountsChart> {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(SetUpBusiness(m_profile, GetParam().country));
    ASSERT_TRUE(CreateStandardAccounts(m_profile, GetParam().country));
    WriteMisc(m_business, "Payment", "FirstTimeUse=0");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    m_profile.CloseTables();
    LBusinessTest::TearDown();
  }

  // What pull-down id of the next modal window shows chosen when open() runs it; the window is
  // ended after, past the questions its Cancel asks of what it holds.
  std::string ChosenIn(int id, const std::function<void()>& open) {
    std::string chosen = "<not shown>";
    m_backend->ScriptModalStep([&] {
      LWindow* w = LTestModal();
      ASSERT_NE(w, nullptr);
      LHeadlessDriver::Settle();
      char text[260] = {};
      chosen = LPullDownGetSelectedText(w, id, text);
      w->EndDialog(kLCmdCancel);
    });
    open();
    return chosen;
  }

  LProfile m_profile;
  LHeadlessBackend* m_backend = nullptr;
};

TEST_P(DefaultAccountsTest, EveryWindowOffersTheBankAccountOrUndepositedFundsFirst) {
  const DefaultAccountsChart& chart = GetParam();
  LShortString today;
  LFormatDate(time(nullptr), today);
  // A sales order to invoice, as the order list hands it to the invoice window.
  mkdir((m_business + "/Orders").c_str(), 0700);
  LTestWriteFile(m_business + "/Orders/SO100.dat",
                 std::string("Customer=Acme&Date=") + today.c_str() +
                     "&ItemCount=1&Item1Description=Work&Item1Qty=1&Item1UnitValue=1000");
  const std::string statement = PathOf("statement.ofx");
  LTestWriteFile(statement, Sgml({{"20240302", "-4.00", "F1", "BANK FEE", ""}}));
  LShortString key;
  struct Case {
    const char* window;
    int control;
    std::function<void()> open;
    const char* offered;  // the bank, else this account
  } cases[] = {
      {"customer payment", LCustomerPaymentIds::kDeposit,
       [&] { (void)RunCustomerPaymentDlg(nullptr, m_profile, key, "", "", false); }, nullptr},
      {"bill payment", LBillPaymentIds::kAccount, [&] { (void)RunBillPaymentDlg(nullptr, m_profile, key, "", ""); },
       nullptr},
      {"receipts and deposits", LCashEntryIds::kAccount,
       [&] {
         LCashEntryOpening receipt;
         receipt.payment = false;
         (void)OpenCashTransactionDialog(nullptr, m_profile, receipt);
       },
       nullptr},
      {"payments and purchases", LCashEntryIds::kAccount,
       [&] { (void)OpenCashTransactionDialog(nullptr, m_profile, LCashEntryOpening()); }, nullptr},
      {"import transactions", LBankImportIds::kAccount,
       [&] { (void)OpenImportTransactionWindow(nullptr, m_profile, statement.c_str()); }, nullptr},
      {"reconcile", LReconcileIds::kAccount, [&] { (void)OpenReconcileWindow(nullptr, m_profile, ""); }, nullptr},
      {"cash sale", LCashSaleIds::kDeposit, [&] { (void)ShowCashSaleWindow(nullptr, m_profile); }, nullptr},
      {"new credit note", LCreditNoteWindow::kDeposit,
       [&] { (void)ShowCreditNoteWindow(nullptr, m_profile, LCreditNoteWindowOpening()); }, nullptr},
      // Money an invoice brings is not banked yet: the invoice of an order offers what a new one does.
      {"new invoice", LInvoiceWindow::kDeposit,
       [&] { (void)ShowInvoiceWindow(nullptr, m_profile, "", "", kLInvoiceWindowPlain); }, "Undeposited Funds"},
      {"invoice from an order", LInvoiceWindow::kDeposit,
       [&] { (void)ShowInvoiceWindow(nullptr, m_profile, "SO100", "", kLInvoiceWindowFromOrders); },
       "Undeposited Funds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    key.Clear();
    EXPECT_EQ(ChosenIn(c.control, c.open), c.offered ? c.offered : chart.bank);
  }
  // The pages take the same accounts from the operations the windows fill from.
  LLastCashAccounts last;
  LReadLastCashAccounts(m_profile, last);
  EXPECT_STREQ(last.receipt.c_str(), chart.bank);
  EXPECT_STREQ(last.payment.c_str(), chart.bank);
  LInvoiceValues note, invoice;
  FillNewDocumentDefaults(m_profile, LDocumentKind::kCreditNote, time(nullptr), note);
  EXPECT_STREQ(note.depositAccount.c_str(), chart.bank);
  FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, time(nullptr), invoice);
  ASSERT_TRUE(FillInvoiceValuesFromOrders(m_profile, "SO100", "", false, invoice));
  EXPECT_STREQ(invoice.depositAccount.c_str(), "Undeposited Funds");
}

// A payment or a bill payment stored without a DepositAccount (by an older version, another
// program or an import) posts to the account the windows offer: the chart's bank account.
TEST_P(DefaultAccountsTest, RecordsStoredWithoutADepositAccountPostToTheBankAccount) {
  const DefaultAccountsChart& chart = GetParam();
  LShortString bank;
  ASSERT_TRUE(FindAccountByDescription(m_profile, chart.bank, bank));
  struct Case {
    const char* road;
    const char* table;
    std::function<bool(LDataRecord&, LShortString&)> post;
    int64_t bankAmount;  // what the bank account's line carries
  } cases[] = {
      {"customer payment", "Payments",
       [&](LDataRecord& r, LShortString& error) { return PostReceiptToLedger(m_profile, r, "ann", error); }, 2500},
      {"bill payment", "BillPayments",
       [&](LDataRecord& r, LShortString& error) { return PostBillPaymentTransaction(m_profile, r, "ann", error); },
       -2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    LShortString folder;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(folder, c.table));
    LDataRecord payment;
    payment.Bind(folder.c_str(), "7");
    payment.SetString("Customer", "Acme");
    payment.SetString("Supplier", "Acme");
    payment.SetString("Date", "2026-12-02");
    payment.SetInt64("Amount", 2500);
    LShortString error, reference;
    ASSERT_TRUE(c.post(payment, error)) << error.c_str();
    payment.GetString("JournalTxnRef", "", reference);
    std::vector<std::pair<std::string, int64_t>> lines;
    LLedgerReader reader;
    for (bool more = reader.Open(m_profile, "", ""); more; more = reader.Next())
      if (reader.Line().reference == reference)
        lines.emplace_back(reader.Line().account.c_str(), reader.Line().amount);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::pair<std::string, int64_t>(bank.c_str(), c.bankAmount)),
              lines.end())
        << c.road;
  }
  // The payment window opens such a payment on the account it was posted to.
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord stored;
  stored.Bind(payments.c_str(), "8");
  stored.SetString("Customer", "Acme");
  stored.SetString("Date", "2026-12-02");
  stored.SetInt64("Amount", 2500);
  ASSERT_TRUE(LDataRecord::SaveToTable(payments.c_str(), &stored));
  LCustomerPaymentValues shown;
  ASSERT_TRUE(LoadPaymentValues(m_profile, "8", false, shown));
  EXPECT_STREQ(shown.depositAccount.c_str(), chart.bank);
}

INSTANTIATE_TEST_SUITE_P(Charts, DefaultAccountsTest,
                         ::testing::Values(DefaultAccountsChart{"US", "Checking Account"},
                                           DefaultAccountsChart{"GB", "Cheque Account"},
                                           DefaultAccountsChart{"IE", "Cheque Account"}),
                         [](const ::testing::TestParamInfo<DefaultAccountsChart>& info) {
                           return std::string(info.param.country);
                         });

}  // namespace
