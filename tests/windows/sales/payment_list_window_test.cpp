// The payment and refund lists driven headless: which records each mode lists and how the period
// filter and its dates behave, reverse and delete with the books checked afterwards, Find and Find
// Next, and the sort kept from one opening to the next.
#include "windows/sales/payment_list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/store/table_index.h"
#include "tests/windows/sales/receipts_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"

namespace {

namespace PaymentListIds = LPaymentListIds;

class PaymentListWindowTest : public LReceiptsWindowTest {
 protected:
  // Runs the list while step works it, then closes it.
  void During(const std::function<void(LPaymentListWindow*)>& step, bool refund = false) {
    ScriptModal<LPaymentListWindow>(step);
    ShowPaymentList(nullptr, m_profile, refund);
  }
  std::string Paying(const char* customer, const char* amount, const char* date = nullptr, bool refund = false) {
    LCustomerPaymentValues values = Pay(customer, amount, refund);
    if (date) values.date = date;
    return Record(values);
  }
  static std::vector<std::string> Column(LWindow* w, int column) { return LTestListColumn(w, PaymentListIds::kList, column); }
  static void SelectReceipt(LWindow* w, const std::string& key) {
    LListViewSelectRow(w, PaymentListIds::kList, LListViewFindRow(w, PaymentListIds::kList, 1, key.c_str(), 0));
  }
};

TEST_F(PaymentListWindowTest, EachModeListsItsKindAndThePeriodTakesItsEndDay) {
  RecordInvoiceOf("Acme", "100.00");
  const std::string old = Paying("Acme", "10.00", DateAfter(-40).c_str());
  const std::string today = Paying("Acme", "20.00");
  Save("Customers", "Credit Co", "Active=1&Balance=-3000&OpeningBalance=-3000");
  const std::string refund = Paying("Credit Co", "30.00", nullptr, true);
  During([&](LPaymentListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Payments");
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{old, today}));
    EXPECT_EQ(Column(w, 4), (std::vector<std::string>{"$10.00 ", "$20.00 "}));
    // This month, then a custom period ending today: the payment of today is listed.
    LPullDownSelect(w, PaymentListIds::kPeriod, 6);
    w->SendCommandNow(PaymentListIds::kCmdPeriod, 0);
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{today});
    LDatePickerSetTime(w, PaymentListIds::kStart, time(nullptr) - 45 * 86400);
    w->SendCommandNow(PaymentListIds::kCmdStartDate, 0);
    EXPECT_EQ(LPullDownGetSelection(w, PaymentListIds::kPeriod), 1);
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{old, today}));
    // A start after the end goes back to the end.
    LDatePickerSetTime(w, PaymentListIds::kStart, time(nullptr) + 40 * 86400);
    w->SendCommandNow(PaymentListIds::kCmdStartDate, 0);
    LShortString start, end;
    LFormatDate(LDatePickerGetTime(w, PaymentListIds::kStart), start);
    LFormatDate(LDatePickerGetTime(w, PaymentListIds::kEnd), end);
    EXPECT_EQ(std::string(start.c_str()), std::string(end.c_str()));
  });
  EXPECT_EQ(Text("Misc", "Options", "PaymentListFilterPeriod"), "1");
  During(
      [&](LPaymentListWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Refunds");
        LPullDownSelect(w, PaymentListIds::kPeriod, 0);
        w->SendCommandNow(PaymentListIds::kCmdPeriod, 0);
        EXPECT_EQ(Column(w, 1), std::vector<std::string>{refund});
      },
      true);
}

TEST_F(PaymentListWindowTest, DeleteReversesThePaymentAndReappliesTheCustomersOtherMoney) {
  const std::string first = RecordInvoiceOf("Acme", "60.00", 10);
  const std::string second = RecordInvoiceOf("Acme", "40.00", 20);
  const std::string paid = Paying("Acme", "100.00");
  // Money paid beyond what was owed then waits unapplied.
  const std::string spare = Paying("Acme", "25.00");
  ASSERT_EQ(Paid(first), 6000);
  ASSERT_EQ(Paid(second), 4000);
  const std::string reference = Text("Payments", paid.c_str(), "JournalTxnRef");
  During([&](LPaymentListWindow* w) {
    SelectReceipt(w, paid);
    EXPECT_TRUE(w->IsCommandEnabled(PaymentListIds::kCmdDelete));
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    w->SendCommandNow(PaymentListIds::kCmdDelete, 0);
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{spare});
  });
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Delete Payments");
  EXPECT_EQ(Snapshot("Payments").count(paid), 0u);
  EXPECT_TRUE(Posted(reference).empty());
  EXPECT_EQ(Paid(first), 2500);  // the spare 25.00 went to the invoice due first
  EXPECT_EQ(Paid(second), 0);
  EXPECT_EQ(Balance("Acme"), 10000 - 2500);
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(PaymentListWindowTest, FindSelectsAMatchAndTheSortIsKept) {
  RecordInvoiceOf("Acme", "500.00");
  const std::string a = Paying("Acme", "9.00");
  const std::string b = Paying("Acme", "100.00");
  During([&](LPaymentListWindow* w) {
    ScriptModal<LWindow>([&](LWindow* prompt) {
      LSetControlText(prompt, LTextPromptDialog::kInputId, b.c_str());
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    w->SendCommandNow(PaymentListIds::kCmdFind, 0);
    EXPECT_EQ(w->SelectedReceipts(), std::vector<std::string>{b});
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(PaymentListIds::kCmdFindNext, 0);
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Search Complete");
    // Amounts sort as amounts: 100.00 after 9.00, and first once descending.
    LListViewSortByColumn(w, PaymentListIds::kList, 4, false);
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{b, a}));
  });
  During([&](LPaymentListWindow* w) { EXPECT_EQ(Column(w, 1), (std::vector<std::string>{b, a})); });
}

// A book whose payments' look-up table cannot be used lists the same rows from the payment files:
// each column of both modes, a payment of an older book without its InvoiceAmounts among them.
TEST_F(PaymentListWindowTest, WithoutTheLookUpTableTheRowsAreReadFromThePaymentFilesAlike) {
  const std::string invoice = RecordInvoiceOf("Acme", "100.00");
  Save("Customers", "Credit Co", "Active=1&Balance=-3000&OpeningBalance=-3000");
  (void)Paying("Acme", "20.00", DateAfter(-2).c_str());
  (void)Paying("Acme", "10.00", DateAfter(-3).c_str());
  (void)Paying("Credit Co", "30.00", DateAfter(-1).c_str(), true);
  Save("Payments", "P7", "Customer=Acme&Date=" + DateAfter(-4) + "&Amount=700&PaymentMethod=Cash&InvoiceNumber=" +
                             invoice + "&PayRefNumber=Old%20book");
  const auto shown = [&](bool refund) {
    std::vector<std::vector<std::string>> columns;
    During([&](LPaymentListWindow* w) {
      for (int column = 0; column < 7; ++column) columns.push_back(Column(w, column));
    }, refund);
    return columns;
  };
  const auto payments = shown(false), refunds = shown(true);
  ASSERT_EQ(payments[1].size(), 3u);
  const size_t old = std::find(payments[1].begin(), payments[1].end(), "P7") - payments[1].begin();
  ASSERT_LT(old, 3u);
  EXPECT_EQ(payments[5][old], invoice);
  EXPECT_EQ(payments[6][old], "Old book");
  ASSERT_EQ(refunds[1].size(), 1u);
  LRegisterTableIndex("Payments", nullptr);
  // A change of the table since (a refund): the summaries kept no longer stand.
  Save("Payments", "P8", "Customer=Acme&Date=" + DateAfter(-5) + "&Amount=0&IsRefund=2");
  const auto paymentsOfFiles = shown(false);
  auto refundsOfFiles = shown(true);
  LRegisterTableIndex("Payments", LDocumentIndexTerms("Payments"));
  EXPECT_EQ(paymentsOfFiles, payments);
  const auto added = std::find(refundsOfFiles[1].begin(), refundsOfFiles[1].end(), "P8") - refundsOfFiles[1].begin();
  ASSERT_LT(added, 2);
  for (std::vector<std::string>& column : refundsOfFiles) column.erase(column.begin() + added);
  EXPECT_EQ(refundsOfFiles, refunds);
}

// Another process records payments while the list is open: within a second the list shows them,
// the selected payment stays selected and the rows stay where they were scrolled to.
TEST_F(PaymentListWindowTest, PaymentsRecordedByAnotherProcessAppearWithTheSelectionAndScrollKept) {
  RecordInvoiceOf("Acme", "900.00");
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back(Paying("Acme", "1.00"));
  LTestWriteFile(m_business + "/go", "");
  During([&](LPaymentListWindow* w) {
    ASSERT_EQ(Column(w, 1).size(), 40u);
    SelectReceipt(w, keys[30]);
    LListViewScrollTopTo(w, PaymentListIds::kList, 200);
    const double top = LListViewScrollTop(w, PaymentListIds::kList);
    ASSERT_GT(top, 0);
    // Sorted by receipt, the new payments come last.
    ASSERT_EQ(LTestRun({LTestHelperPath("customer_payer"), m_business, "Acme", "3", "2.00"}), 0);
    m_backend->AdvanceMs(LListRefresh::kIntervalMs - 1);
    EXPECT_EQ(Column(w, 1).size(), 40u);  // not yet looked
    m_backend->AdvanceMs(1);
    EXPECT_EQ(Column(w, 1).size(), 43u);
    EXPECT_EQ(w->SelectedReceipts(), std::vector<std::string>{keys[30]});
    EXPECT_EQ(LListViewScrollTop(w, PaymentListIds::kList), top);
    // A payment taken away by another process leaves the list, the selection with it.
    ASSERT_TRUE(ReverseAndDeletePayment(m_profile, keys[30].c_str(), false).IsSaved());
    m_backend->AdvanceMs(LListRefresh::kIntervalMs);
    EXPECT_EQ(Column(w, 1).size(), 42u);
    EXPECT_TRUE(w->SelectedReceipts().empty());
  });
}

}  // namespace
