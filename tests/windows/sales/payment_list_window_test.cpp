// The payment and refund lists driven headless: which records each mode lists and how the period
// filter and its dates behave, reverse and delete with the books checked afterwards, Find and Find
// Next, the sort kept from one opening to the next, and receipts e-mailed and faxed through a real
// SMTP server on loopback.
#include "windows/sales/payment_list_window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/table_index.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/windows/sales/receipts_window_fixture.h"
#include "windows/output/email_to_many_dialog.h"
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
    EXPECT_EQ(w->SelectedNumbers(), std::vector<std::string>{b});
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
    EXPECT_EQ(w->SelectedNumbers(), std::vector<std::string>{keys[30]});
    EXPECT_EQ(LListViewScrollTop(w, PaymentListIds::kList), top);
    // A payment taken away by another process leaves the list, the selection with it.
    ASSERT_TRUE(ReverseAndDeletePayment(m_profile, keys[30].c_str(), false).IsSaved());
    m_backend->AdvanceMs(LListRefresh::kIntervalMs);
    EXPECT_EQ(Column(w, 1).size(), 42u);
    EXPECT_TRUE(w->SelectedNumbers().empty());
  });
}

// Receipts sent through a real SMTP server on loopback: e-mailed to their customers' own
// addresses, and faxed as an e-mail to the fax gateway.
class PaymentListSendingTest : public PaymentListWindowTest {
 protected:
  void SetUp() override {
    PaymentListWindowTest::SetUp();
    LRegisterDocumentComposers();
    Write("Misc", "Company", "Name=Harbour%20Lane");
    const std::string spool = m_business + "/smtp";
    ASSERT_EQ(0, mkdir(spool.c_str(), 0700));
    ASSERT_TRUE(m_server.Start(spool, {}));
    const std::string host = "127.0.0.1:" + std::to_string(m_server.Port());
    for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
             {"DefaultsSet", "1"}, {"UseSMTPHost", "1"}, {"MailSMTPHost", host}, {"UseSSL", "0"},
             {"ReplyToEmail", "office@harbour.example"}})
      ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value.c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example"));
  }
  void TearDown() override {
    for (const char* key : {"UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail", "DefaultsSet"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
    LSetDocumentComposers(nullptr);
    PaymentListWindowTest::TearDown();
  }
  // The message's parse: its headers, parts and attachments.
  std::string Parsed(int n) {
    std::string parsed;
    EXPECT_EQ(LParseMessageStrict(m_server.MessagePath(n), &parsed), 0) << parsed;
    return parsed;
  }
  LTestSmtpServer m_server;
};

TEST_F(PaymentListSendingTest, ReceiptsGoToEachCustomersAddressAndOneWithoutIsToldSo) {
  RecordInvoiceOf("Acme", "100.00");
  Save("Customers", "Bolt Ltd", "Active=1&Balance=0&OpeningBalance=0");
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
  customer.SetString("Email", "accounts@acme.example");
  ASSERT_TRUE(customer.Commit());
  const std::string acme = Paying("Acme", "40.00");
  const std::string bolt = Paying("Bolt Ltd", "15.00");
  During([&](LPaymentListWindow* w) {
    // One receipt to an address on file goes without a prompt.
    SelectReceipt(w, acme);
    EXPECT_TRUE(w->IsCommandEnabled(PaymentListIds::kCmdEmail));
    w->SendCommandNow(PaymentListIds::kCmdEmail, 0);
    ASSERT_TRUE(m_server.WaitForMessages(1, 20000)) << m_server.Commands();
    // Both, each to its customer's own address, a customer without one skipped and told.
    for (int row = 0; row < LListViewGetRowCount(w, PaymentListIds::kList); ++row)
      LListViewSetRowSelected(w, PaymentListIds::kList, row, true);
    ScriptModal<LEmailToManyDialog>([](LEmailToManyDialog* d) {
      LRadioButtonSetState(d, LEmailToManyDialog::kOneAddress, false);
      LRadioButtonSetState(d, LEmailToManyDialog::kCustomerAddress, true);
      d->SendCommandNow(LEmailToManyDialog::kCustomerAddress, 0);
      LRadioButtonSetState(d, LEmailToManyDialog::kPrompt, false);
      LRadioButtonSetState(d, LEmailToManyDialog::kSkip, true);
      d->SendCommandNow(kLCmdOK, 0);
    });
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(PaymentListIds::kCmdEmail, 0);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Failed to Send Email.");
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
              "Email could not be sent to Bolt Ltd.  You must first provide a valid email address for this customer.");
  });
  ASSERT_TRUE(m_server.WaitForMessages(2, 20000)) << m_server.Commands();
  EXPECT_FALSE(m_server.WaitForMessages(3, 0));  // the sends were over before the list closed
  for (int n = 1; n <= 2; ++n) {
    const std::string parsed = Parsed(n);
    EXPECT_NE(parsed.find("to: accounts@acme.example"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Receipt #" + acme), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("attachment: Harbour Lane Receipt " + acme + ".pdf"), std::string::npos) << parsed;
  }
}

TEST_F(PaymentListSendingTest, AReceiptIsFaxedAsAnEmailToTheGatewayAndTheNumberKept) {
  RecordInvoiceOf("Acme", "100.00");
  const std::string key = Paying("Acme", "40.00");
  During([&](LPaymentListWindow* w) {
    SelectReceipt(w, key);
    ScriptModal<LWindow>([](LWindow* ask) {
      EXPECT_EQ(ask->m_platformWindow->Title(), "Fax Number");
      LSetControlText(ask, 103, "441132000000");
      ask->SendCommandNow(kLCmdOK, 0);
    });
    w->SendCommandNow(PaymentListIds::kCmdFax, 0);
  });
  ASSERT_TRUE(m_server.WaitForMessages(1, 20000)) << m_server.Commands();
  EXPECT_EQ(m_server.Envelope(1), "office@harbour.example\n441132000000@fax.example\n");
  EXPECT_NE(Parsed(1).find("part: application/pdf"), std::string::npos);
  EXPECT_EQ(Text("Customers", "Acme", "Fax"), "441132000000");
}

}  // namespace
