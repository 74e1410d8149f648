// The customer payment and refund window driven headless: the amount spread oldest due first and
// recorded, an overpayment kept unapplied, the three refusals of a typed share, the invoice list's
// preselected invoice, the first OK's record option, a refund over the customer's credit, and
// hostile text in every field; the books are checked against the journal tool after each record.
#include "windows/sales/customer_payment_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "foundation/text/unicode.h"
#include "tests/windows/sales/receipts_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"

namespace {

namespace P = LCustomerPaymentIds;

class CustomerPaymentWindowTest : public LReceiptsWindowTest {
 protected:
  void SetUp() override {
    LReceiptsWindowTest::SetUp();
    m_first = RecordInvoiceOf("Acme", "100.00", 10);
    m_second = RecordInvoiceOf("Acme", "50.00", 20);
  }

  // Opens the window, runs step on it and cancels it unless the step closed it. Returns what
  // the window returned.
  bool During(const std::function<void(LCustomerPaymentDlg*)>& step, const char* key = "",
              const char* customer = "", const char* invoices = "", bool refund = false) {
    ScriptModal<LCustomerPaymentDlg>(step);
    m_key = key;
    return RunCustomerPaymentDlg(nullptr, m_profile, m_key, customer, invoices, refund);
  }
  static void ChooseCustomer(LCustomerPaymentDlg* w, const char* name) {
    LPullDownSelectText(w, P::kCustomer, name);
    w->SendCommandNow(P::kCmdCustomerChanged, 0);
  }
  static void TypeAmount(LCustomerPaymentDlg* w, const char* text) {
    LSetControlText(w, P::kAmount, text);
    w->SendCommandNow(P::kCmdAmountEdited, 0);
  }
  static std::string Cell(LWindow* w, int row, int column) {
    char text[260] = {};
    return LListViewGetItemText(w, P::kInvoices, row, column, text);
  }
  // Invoice number -> the Applied column, for every listed row.
  static std::map<std::string, std::string> Applied(LWindow* w) {
    std::map<std::string, std::string> out;
    for (int row = 0; row < LListViewGetRowCount(w, P::kInvoices); ++row) out[Cell(w, row, 1)] = Cell(w, row, 6);
    return out;
  }
  static std::string Unapplied(LWindow* w) { return LTestText(w, P::kUnapplied); }
  std::string Receipt() { return m_key.c_str(); }

  LShortString m_key;
  std::string m_first, m_second;
};

TEST_F(CustomerPaymentWindowTest, TheAmountIsSpreadOldestDueFirstAndRecorded) {
  struct Case {
    const char* amount;
    const char* first;
    const char* second;
    const char* unapplied;
    int64_t paidFirst, paidSecond;
  } cases[] = {
      {"120.00", "$100.00", "$20.00", "$0.00", 10000, 2000},
      {"200.00", "$100.00", "$50.00", "$50.00", 10000, 5000},  // an overpayment stays unapplied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const bool recorded = During([&](LCustomerPaymentDlg* w) {
      ChooseCustomer(w, "Acme");
      EXPECT_EQ(LTestText(w, P::kAmount), "$150.00");  // the customer's balance is offered  // the customer's balance is offered
      TypeAmount(w, c.amount);
      EXPECT_EQ(Applied(w), (std::map<std::string, std::string>{{m_first, c.first}, {m_second, c.second}}));
      EXPECT_EQ(Unapplied(w), c.unapplied);
      EXPECT_EQ(Cell(w, 0, 1), m_first);  // due first, listed first
      w->SendCommandNow(kLCmdOK, 0);
      EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    });
    ASSERT_TRUE(recorded);
    EXPECT_EQ(Paid(m_first), c.paidFirst);
    EXPECT_EQ(Paid(m_second), c.paidSecond);
    EXPECT_EQ(Text("Payments", Receipt().c_str(), "DepositAccount"), "Checking Account");
    ExpectFiguresAgree();
    ExpectBooksAgree();
    // Reverse it for the next case through the list's operation.
    ASSERT_TRUE(ReverseAndDeletePayment(m_profile, Receipt().c_str(), false).IsSaved());
  }
  EXPECT_EQ(Balance("Acme"), 15000);
}

TEST_F(CustomerPaymentWindowTest, ATypedShareThatCannotBeTakenIsRefusedAndChangesNothing) {
  struct Case {
    const char* typed;
    const char* message;
    const char* title;
  } cases[] = {
      {"-5.00", "You cannot apply a negative payment to an invoice.", "Invalid Amount"},
      {"60.00", "You cannot apply an amount to an invoice which is greater than its original amount.",
       "Payment Amount Too Large"},
      {"45.00", "You cannot apply an amount to an invoice which is greater than the total payment received.",
       "Payment Amount Too Large"},
  };
  During([&](LCustomerPaymentDlg* w) {
    ChooseCustomer(w, "Acme");
    TypeAmount(w, "40.00");
    ASSERT_EQ(w->RowInvoice(1), m_second);
    const auto before = Applied(w);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      m_backend->ScriptAlertAnswer(0);
      const size_t shown = m_backend->ShownAlerts().size();
      EXPECT_FALSE(w->OnShareEdited(1, c.typed));
      ASSERT_EQ(m_backend->ShownAlerts().size(), shown + 1);
      EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, c.message);
      EXPECT_EQ(m_backend->ShownAlerts().back().messageText, c.title);
      EXPECT_EQ(Applied(w), before);
    }
    // A share that fits takes priority: the rest goes to the other invoice.
    EXPECT_TRUE(w->OnShareEdited(1, "30.00"));
    EXPECT_EQ(Applied(w), (std::map<std::string, std::string>{{m_first, "$10.00"}, {m_second, "$30.00"}}));
    // A smaller amount keeps the share typed last whole.
    TypeAmount(w, "20.00");
    EXPECT_EQ(Applied(w), (std::map<std::string, std::string>{{m_first, "$20.00"}, {m_second, ""}}));
  });
}

TEST_F(CustomerPaymentWindowTest, OpenedForAnInvoiceItPaysThatInvoice) {
  ASSERT_TRUE(During(
      [&](LCustomerPaymentDlg* w) {
        EXPECT_EQ(LTestText(w, P::kAmount), "$50.00");
        EXPECT_EQ(Applied(w), (std::map<std::string, std::string>{{m_first, ""}, {m_second, "$50.00"}}));
        w->SendCommandNow(kLCmdOK, 0);
      },
      "", "Acme", m_second.c_str()));
  EXPECT_EQ(Paid(m_first), 0);
  EXPECT_EQ(Paid(m_second), 5000);
  ExpectBooksAgree();
}

TEST_F(CustomerPaymentWindowTest, TheFirstOkAsksForTheRecordOptionOnce) {
  Write("Misc", "Payment", "FirstTimeUse=1");
  During([&](LCustomerPaymentDlg* w) {
    char caption[260] = {};
    EXPECT_STREQ(LGetButtonText(w, kLCmdOK, caption), "Record Select...");
    ChooseCustomer(w, "Acme");
    m_backend->ScriptModalStep([] {
      LWindow* chooser = LTestModal();
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->m_platformWindow->Title(), "Record Option");
      chooser->EndDialog(kLCmdCancel);
    });
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_STREQ(LGetButtonText(w, kLCmdOK, caption), "Record Only");
    w->SendCommandNow(kLCmdOK, 0);  // asked no more: records
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_EQ(Text("Misc", "Payment", "FirstTimeUse"), "0");
  EXPECT_EQ(Snapshot("Payments").size(), 1u);
}

TEST_F(CustomerPaymentWindowTest, ARefundIsLimitedByTheCustomersCredit) {
  Save("Customers", "Credit Co", "Active=1&Balance=-5000&OpeningBalance=-5000");
  During(
      [&](LCustomerPaymentDlg* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Refund");
        EXPECT_FALSE(LFindControl(w->m_view, P::kInvoices));
        ChooseCustomer(w, "Credit Co");
        EXPECT_EQ(LTestText(w, P::kAmount), "$50.00");
        TypeAmount(w, "60.00");
        w->SendCommandNow(kLCmdOK, 0);
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(w->BubbleTipText(), "Please enter the refund amount not greater than the customer's balance ($50.00).");
        TypeAmount(w, "50.00");
        w->SendCommandNow(kLCmdOK, 0);
        EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
      },
      "", "", "", true);
  EXPECT_EQ(Text("Payments", Receipt().c_str(), "IsRefund"), "1");
  EXPECT_EQ(Balance("Credit Co"), 0);
  ExpectBooksAgree();
}

// Control bytes, a very long text and broken UTF-8 in each text field: refused at the field with
// nothing written, or (the long text) stored cut to the field's room on a whole character.
TEST_F(CustomerPaymentWindowTest, HostileTextIsRefusedAtItsFieldWithNothingWritten) {
  const std::string kBad = "This text holds bytes that are not valid characters.";
  struct Case {
    int field;
    std::string text;
    std::string tip;  // "" recorded
  } cases[] = {
      {P::kAmount, "12\x01\x02.00", kBad},
      {P::kAmount, "\xC3\x28\xFF 5", kBad},
      {P::kAmount, std::string(10000, '7'), "Please enter a valid amount."},
      {P::kReference, "CHQ\x01\x7f 5", kBad},
      {P::kReference, "CHQ \xC3\x28", kBad},
      {P::kReference, std::string(9999, 'x') + "\xC3\xA9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const auto before = Everything();
    m_key.Clear();
    During([&](LCustomerPaymentDlg* w) {
      ChooseCustomer(w, "Acme");
      TypeAmount(w, "1.00");
      LSetControlText(w, c.field, c.text.c_str());
      if (c.field == P::kAmount) w->SendCommandNow(P::kCmdAmountEdited, 0);
      w->SendCommandNow(kLCmdOK, 0);
      EXPECT_EQ(w->IsOpen(), !c.tip.empty());
      EXPECT_EQ(w->BubbleTipText(), c.tip);
    });
    if (!c.tip.empty()) {
      EXPECT_EQ(Everything(), before);
      continue;
    }
    const std::string stored = Text("Payments", Receipt().c_str(), "PayRefNumber");
    EXPECT_LT(stored.size(), 260u);
    EXPECT_TRUE(LIsValidUtf8(stored.c_str(), stored.size()));
  }
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

// A payment open in the window while another save changes it: the fields the window's user did not
// change take the other save's text, and a field both changed is refused with nothing written.
TEST_F(CustomerPaymentWindowTest, APaymentChangedByAnotherSaveMeanwhileIsMergedOrRefusedNotOverwritten) {
  LCustomerPaymentValues values = Pay("Acme", "40.00");
  values.reference = "CHQ 1";
  const std::string key = Record(values);
  // Another process's save: the same payment with other texts, through the operation.
  auto otherSave = [&](const char* amount, const char* reference) {
    LCustomerPaymentValues other;
    ASSERT_TRUE(LoadPaymentValues(m_profile, key.c_str(), false, other));
    other.amount = amount;
    other.reference = reference;
    other.userName = "other";
    const LOperationOutcome outcome = RecordPayment(m_profile, other, {});
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  };
  struct Case {
    const char* otherAmount;
    const char* otherReference;
    const char* typedAmount;  // "" the window's user changes the reference only
    const char* refusal;      // "" merged and recorded
    const char* amount;       // what is stored afterwards
    const char* reference;
  } cases[] = {  // each case starts from what the one before left
      {"60.00", "CHQ 1", "", "", "$60.00", "CHQ 2"},
      {"60.00", "CHQ 9", "70.00", "", "$70.00", "CHQ 9"},
      {"80.00", "CHQ 3", "90.00",
       "Another user changed the Amount of this payment since you opened it. Nothing was saved: open the payment "
       "again to see their changes.",
       "$80.00", "CHQ 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typedAmount);
    const bool recorded = During(
        [&](LCustomerPaymentDlg* w) {
          otherSave(c.otherAmount, c.otherReference);
          if (*c.typedAmount) TypeAmount(w, c.typedAmount);
          else LSetControlText(w, P::kReference, "CHQ 2");
          const auto before = Everything();
          const size_t shown = m_backend->ShownAlerts().size();
          if (*c.refusal) m_backend->ScriptAlertAnswer(0);
          w->SendCommandNow(kLCmdOK, 0);
          EXPECT_EQ(w->IsOpen(), *c.refusal != 0) << w->BubbleTipText();
          if (!*c.refusal) return;
          ASSERT_EQ(m_backend->ShownAlerts().size(), shown + 1);
          EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, c.refusal);
          EXPECT_EQ(Everything(), before);
        },
        key.c_str());
    EXPECT_EQ(recorded, *c.refusal == 0);
    LCustomerPaymentValues now;
    ASSERT_TRUE(LoadPaymentValues(m_profile, key.c_str(), false, now));
    EXPECT_STREQ(now.amount.c_str(), c.amount);
    EXPECT_STREQ(now.reference.c_str(), c.reference);
    EXPECT_EQ(Snapshot("Payments").size(), 1u);
    ExpectFiguresAgree();
    ExpectBooksAgree();
  }
}

}  // namespace
