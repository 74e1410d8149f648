/*
 * Drives the OK functions of the invoice, sales order and quote windows against a test business
 * and checks the outcome, the table written and the follow-up output. The fixture builds a valid
 * one-line document and passes it on with a method number. An outcome can be a question; the test
 * then puts the answer into LAnswers and calls again with the same values, so one save may take
 * several calls. The FirstTimeUse field decides whether a plain Record asks first, so tests that
 * want no such question set it to "0" beforehand.
 */
#include "windows/sales/window_ok.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/documents/ship_to.h"
#include "foundation/settings/settings_store.h"
#include "tests/business/documents/sales_documents_fixture.h"

namespace {

using Method = LInvoiceRecordMethod;
using Action = LSalesExitAction;
using Kind = LRecordOptionDocument;

// The OK of the three windows over one business, driven through one method number: an invoice
// record method, or a sales order or quote exit action.
class WindowOkTest : public LSalesDocumentsTest {
 protected:
  // The SameAsBillingAddress setting belongs to the user and not to the test business, so a value
  // left by one test would reach the next unless it were deleted here.
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
  }

  LInvoiceValues InvoiceValues(const char* qty = "1") {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.useNextNumber = true;
    values.lines = {SalesLine(qty, "WIDGET", "Widget", "12.50")};
    return values;
  }

  // Runs one OK for the given kind. The same number means different things per kind: 4 takes a
  // payment for an invoice but is the plain Record of an order or quote. number, when given,
  // receives the number of the document.
  LOperationOutcome Ok(Kind kind, int32_t method, const LAnswers& answers, std::string* number = nullptr,
                       bool sameAsBilling = true) {
    LOperationOutcome outcome;
    if (kind == Kind::kInvoice) {
      LInvoiceValues values = InvoiceValues();
      values.method = Method(method);
      values.sameAsBilling = sameAsBilling;
      // The ship-to address is filled in whether or not sameAsBilling is set, so both settings run
      // with the same data.
      values.shipToAddress.AssignText("9 Dock Street");
      LInvoiceResult result;
      outcome = InvoiceWindowOK(m_profile, values, answers, result);
      if (number) *number = result.number.c_str();
      return outcome;
    }
    LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "12.50")});
    values.exitAction = Action(method);
    values.sameAsBilling = sameAsBilling;
    values.shipToAddress.AssignText("9 Dock Street");
    // Gives the recurring action, 6 for an order, a start date to work with.
    values.recurStart = Today().c_str();
    LSalesDocumentResult result;
    outcome = kind == Kind::kOrder ? SalesOrderWindowOK(m_profile, values, answers, result)
                                   : QuoteWindowOK(m_profile, values, answers, result);
    if (number) *number = result.number.c_str();
    return outcome;
  }

  // The last branch takes whatever is neither invoice nor order, so a new kind added to the enum
  // would be read as a quote here and in the two helpers below.
  static const char* Recorded(Kind kind) {
    return kind == Kind::kInvoice ? "Invoices" : kind == Kind::kOrder ? "Orders" : "Quotes";
  }
  static const char* Drafts(Kind kind) {
    return kind == Kind::kInvoice ? "InvoicesDrafts" : kind == Kind::kOrder ? "OrdersDrafts" : "QuotesDrafts";
  }
  static const char* Misc(Kind kind) {
    return kind == Kind::kInvoice ? "Invoice" : kind == Kind::kOrder ? "Order" : "Quote";
  }
  std::string FirstTimeUse(Kind kind) { return Field("Misc", Misc(kind), "FirstTimeUse"); }
};

// What the first Record of one window has to offer. A row id is 2000 plus the method it stands
// for: row 2006 of an invoice saves a draft, as invoice method 6 does.
struct ChoiceCase {
  Kind kind;
  int32_t record;                 // the plain Record method of the window
  std::vector<int32_t> rows;      // the rows offered, in order
  const char* emailCaption;       // the second row's caption
};

// The quote has no row 2006, in line with quote method 6 being refused in
// EachMethodHandsOnItsOutput.
const ChoiceCase kChoiceCases[] = {
    {Kind::kInvoice, 5, {2005, 2002, 2001, 2010, 2004, 2007, 2006, 2008}, "Email Invoice to Email Address"},
    {Kind::kOrder, 4, {2004, 2002, 2001, 2007, 2006, 2005, 2008}, "Email Order to Email Address"},
    {Kind::kQuote, 4, {2004, 2002, 2001, 2007, 2005, 2008}, "Email Quote to Email Address"},
};

TEST_F(WindowOkTest, FirstRecordOffersTheChoiceOnceAndCarriesOutTheRowChosen) {
  for (const ChoiceCase& c : kChoiceCases) {
    SCOPED_TRACE(Misc(c.kind));
    const size_t before = Count(Recorded(c.kind));
    LAnswers answers;
    LOperationOutcome outcome = Ok(c.kind, c.record, answers);
    ASSERT_TRUE(outcome.IsQuestion());
    EXPECT_EQ(outcome.question, LQuestion::kRecordOption);
    EXPECT_STREQ(outcome.title.c_str(), "Record Option");
    EXPECT_STREQ(outcome.message.c_str(), "What would you like to do:");
    std::vector<int32_t> rows;
    // The ids are collected in the order offered, so the comparison fails on a wrong order as well
    // as on a missing row.
    for (const LOutcomeChoice& choice : outcome.choices) rows.push_back(choice.id);
    EXPECT_EQ(rows, c.rows);
    EXPECT_STREQ(outcome.choices[1].caption.c_str(), c.emailCaption);
    // Asking wrote nothing: no document, and the choice is still to come.
    EXPECT_EQ(Count(Recorded(c.kind)), before);
    EXPECT_EQ(FirstTimeUse(c.kind), "<none>");

    // A row the choice does not offer asks again.
    answers.SetChoice(LQuestion::kRecordOption, 2003);
    EXPECT_TRUE(Ok(c.kind, c.record, answers).IsQuestion());

    // Replaces the 2003 set above, as an LAnswers holds one choice per question.
    answers.SetChoice(LQuestion::kRecordOption, 2001);  // "Print to Printer"
    outcome = Ok(c.kind, c.record, answers);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(outcome.followUp, LOutputFollowUp::kPrint);
    EXPECT_EQ(Count(Recorded(c.kind)), before + 1);
    // Only now, with the chosen row carried out, has the first use ended.
    EXPECT_EQ(FirstTimeUse(c.kind), "0");

    // From now on Record records at once, with nothing left to make.
    outcome = Ok(c.kind, c.record, LAnswers());
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(outcome.followUp, LOutputFollowUp::kNone);
    EXPECT_EQ(Count(Recorded(c.kind)), before + 2);
  }
}

TEST_F(WindowOkTest, ClosingTheChoiceRecordsNothingButEndsTheFirstUse) {
  for (const ChoiceCase& c : kChoiceCases) {
    SCOPED_TRACE(Misc(c.kind));
    LAnswers closed;
    // A plain false answer stands for closing the choice, where SetChoice would name a row. The
    // outcome is a cancellation, neither a refusal nor a new question.
    closed.Set(LQuestion::kRecordOption, false);
    EXPECT_EQ(Ok(c.kind, c.record, closed).kind, LOutcomeKind::kCancelled);
    EXPECT_EQ(Count(Recorded(c.kind)), 0u);
    EXPECT_EQ(FirstTimeUse(c.kind), "0");
    // Empty answers are enough here because the cancelled call already ended the first use.
    EXPECT_TRUE(Ok(c.kind, c.record, LAnswers()).IsSaved());
  }
}

// The quote case starts from method 8 instead of 4, which shows that the first-use choice also
// governs that action: row 2005 wins and a draft is saved.
TEST_F(WindowOkTest, ChoosingSaveAsDraftSavesADraft) {
  const struct {
    Kind kind;
    int32_t record;
    int32_t draftRow;
  } cases[] = {{Kind::kInvoice, 5, 2006}, {Kind::kOrder, 4, 2005}, {Kind::kQuote, 8, 2005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Misc(c.kind));
    LAnswers answers;
    // The choice is given before it was asked for, so a single call goes straight through to the
    // draft.
    answers.SetChoice(LQuestion::kRecordOption, c.draftRow);
    std::string number;
    const LOperationOutcome outcome = Ok(c.kind, c.record, answers, &number);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(outcome.followUp, LOutputFollowUp::kNone);
    EXPECT_EQ(Count(Recorded(c.kind)), 0u);
    EXPECT_EQ(Count(Drafts(c.kind)), 1u);
    EXPECT_NE(Field(Drafts(c.kind), number.c_str(), "Customer"), "<none>");
  }
}

TEST_F(WindowOkTest, AQuestionAfterTheChoiceKeepsTheFirstUseUntilItIsAnswered) {
  SetMisc("Options", "WarnAboutQty", "1");
  // Ordering one WIDGET leaves 9 in stock, below the warning level of 10, so the stock question
  // comes up after the choice has been answered.
  SetItemField("WIDGET", "WarnQuantity", "10");

  LAnswers answers;
  answers.SetChoice(LQuestion::kRecordOption, 2002);  // e-mail
  LOperationOutcome outcome = Ok(Kind::kOrder, 4, answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceStockWarning);
  // The first use must not end yet: the document is not saved, and the choice has to remain
  // available until it is.
  EXPECT_EQ(FirstTimeUse(Kind::kOrder), "<none>");
  // Added to the same answers, since each call starts from the beginning and needs the earlier
  // choice as well as this reply.
  answers.Set(LQuestion::kInvoiceStockWarning, true);
  outcome = Ok(Kind::kOrder, 4, answers);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_EQ(outcome.followUp, LOutputFollowUp::kEmail);
  EXPECT_EQ(FirstTimeUse(Kind::kOrder), "0");
  EXPECT_EQ(Stock("WIDGET"), 9);
}

TEST_F(WindowOkTest, EachMethodHandsOnItsOutput) {
  const struct {
    Kind kind;
    int32_t method;
    LOutputFollowUp followUp;
    const char* table;  // where the document goes
  } cases[] = {
      {Kind::kInvoice, 1, LOutputFollowUp::kPrint, "Invoices"},
      {Kind::kInvoice, 2, LOutputFollowUp::kEmail, "Invoices"},
      {Kind::kInvoice, 4, LOutputFollowUp::kTakePayment, "Invoices"},
      {Kind::kInvoice, 5, LOutputFollowUp::kNone, "Invoices"},
      {Kind::kInvoice, 6, LOutputFollowUp::kNone, "InvoicesDrafts"},
      {Kind::kInvoice, 7, LOutputFollowUp::kNone, "InvoicesRecurring"},
      {Kind::kInvoice, 8, LOutputFollowUp::kPreview, "Invoices"},
      {Kind::kInvoice, 10, LOutputFollowUp::kSavePdf, "Invoices"},
      {Kind::kOrder, 1, LOutputFollowUp::kPrint, "Orders"},
      {Kind::kOrder, 2, LOutputFollowUp::kEmail, "Orders"},
      {Kind::kOrder, 6, LOutputFollowUp::kNone, "OrdersRecurring"},
      {Kind::kOrder, 7, LOutputFollowUp::kSavePdf, "Orders"},
      {Kind::kOrder, 8, LOutputFollowUp::kPreview, "Orders"},
      {Kind::kQuote, 2, LOutputFollowUp::kEmail, "Quotes"},
      {Kind::kQuote, 5, LOutputFollowUp::kNone, "QuotesDrafts"},
      {Kind::kQuote, 7, LOutputFollowUp::kSavePdf, "Quotes"},
  };
  // Ends the first use of all three windows, so that the plain Record rows below are not met by
  // the choice.
  for (Kind kind : {Kind::kInvoice, Kind::kOrder, Kind::kQuote}) SetMisc(Misc(kind), "FirstTimeUse", "0");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Misc(c.kind)) + " " + std::to_string(c.method));
    // Several cases write to the same table, so the check is for one more document than before and
    // not for a fixed count.
    const size_t before = Count(c.table);
    const LOperationOutcome outcome = Ok(c.kind, c.method, LAnswers());
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(outcome.followUp, c.followUp);
    EXPECT_EQ(Count(c.table), before + 1);
  }
  // Methods no window offers are refused with nothing written.
  EXPECT_TRUE(Ok(Kind::kInvoice, 3, LAnswers()).IsRefused());
  EXPECT_TRUE(Ok(Kind::kOrder, 3, LAnswers()).IsRefused());
  EXPECT_TRUE(Ok(Kind::kQuote, 6, LAnswers()).IsRefused());
}

TEST_F(WindowOkTest, ANewAccountEntryAsDepositIsRefusedButForADraft) {
  SetMisc("Invoice", "FirstTimeUse", "0");
  LInvoiceValues values = InvoiceValues();
  // The text of a list entry stands where an account name belongs. A recorded, recurring or
  // printed invoice is refused with the deposit field named as the culprit, while a draft accepts
  // it.
  values.depositAccount = "-- Create a new account --";
  LInvoiceResult result;
  for (Method method : {Method::kRecord, Method::kRecurring, Method::kPrint}) {
    values.method = method;
    const LOperationOutcome outcome = InvoiceWindowOK(m_profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsRefused());
    EXPECT_EQ(outcome.control, kInvoiceControlDeposit);
  }
  values.method = Method::kDraft;
  EXPECT_TRUE(InvoiceWindowOK(m_profile, values, LAnswers(), result).IsSaved());
  // The refused attempts wrote to neither table, and the draft does not count as an invoice.
  EXPECT_EQ(Count("Invoices") + Count("InvoicesRecurring"), 0u);
}

TEST_F(WindowOkTest, ASaveWithSameAsBillingOnKeepsTheSettingOnAndNothingTurnsItOff) {
  for (Kind kind : {Kind::kInvoice, Kind::kOrder, Kind::kQuote}) SetMisc(Misc(kind), "FirstTimeUse", "0");
  // With the setting deleted by SetUp, a missing value reads as off.
  EXPECT_FALSE(ReadSameAsBillingSetting());
  ASSERT_TRUE(Ok(Kind::kQuote, 4, LAnswers(), nullptr, false).IsSaved());
  EXPECT_FALSE(ReadSameAsBillingSetting());
  for (Kind kind : {Kind::kInvoice, Kind::kOrder, Kind::kQuote}) {
    SCOPED_TRACE(Misc(kind));
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
    // The plain Record is method 5 for an invoice and 4 for the other two. The setting was deleted
    // just before, so each kind has to switch it on by itself.
    ASSERT_TRUE(Ok(kind, kind == Kind::kInvoice ? 5 : 4, LAnswers(), nullptr, true).IsSaved());
    EXPECT_TRUE(ReadSameAsBillingSetting());
    ASSERT_TRUE(Ok(kind, kind == Kind::kInvoice ? 5 : 4, LAnswers(), nullptr, false).IsSaved());
    EXPECT_TRUE(ReadSameAsBillingSetting());
  }
  // A refused save leaves the setting alone.
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
  // An order without lines is refused, which gives a save that fails before it can touch the
  // setting.
  LSalesDocumentValues values = Values({});
  LSalesDocumentResult result;
  EXPECT_TRUE(SalesOrderWindowOK(m_profile, values, LAnswers(), result).IsRefused());
  EXPECT_FALSE(ReadSameAsBillingSetting());
}

}  // namespace
