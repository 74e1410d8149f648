// Evaluating report forms: the expression passes and the circular check, comparisons, rounding
// and true/false fields, account balances against the independent journal tool, the output text,
// cancellation, the sample form, and forms built to make an evaluation explode.
#include "reports/forms/form_evaluation.h"

#include "foundation/files/file_ops.h"
#include "foundation/threads/wait_handler.h"
#include "tests/reports/forms/forms_fixture.h"
#include "tests/reports/ledger_peer.h"

namespace {

constexpr const char* kCircular = "Unable to evaluate the expression. Circular dependency detected.";
constexpr const char* kUnrecognized = "Unable to substitute the expression. Unrecognized field name(s) detected.";

// Cancels at the n-th question (never when n is 0) and keeps what it was told.
class LRecordingWaitHandler : public LBlockingWaitHandler {
 public:
  explicit LRecordingWaitHandler(int cancelAt = 0) : m_cancelAt(cancelAt) {}
  // Counting before comparing makes the first question number 1, so a cancelAt of 0 is never met.
  // Returning true is what cancels the evaluation.
  bool Idle() override { return ++m_asked == m_cancelAt; }
  void SetStatusText(const char* text, int line) override { m_status.push_back(std::to_string(line) + ":" + text); }
  void SetProgress(double fraction) override { m_progress.push_back(fraction); }
  int m_cancelAt;
  int m_asked = 0;
  std::vector<std::string> m_status;
  std::vector<double> m_progress;
};

// Starts each test from an empty form holding just the two built-in period fields, which account
// fields refer to by name. The period is February 2024, whose last day is the 29th.
class FormEvaluationTest : public LFormsTest {
 protected:
  void SetUp() override {
    LFormsTest::SetUp();
    m_form->Reset("Eval");
    Add("PERIODSTART", "2024-02-01", kFieldBuiltIn);
    Add("PERIODEND", "2024-02-29", kFieldBuiltIn);
  }
  void Add(const char* name, const char* value, int32_t type) {
    // A failed ASSERT leaves only this helper. The test is marked as failed but goes on with its
    // next line.
    ASSERT_TRUE(m_form->AddField(name, value, "", type)) << name;
  }
  const LTemplateReportField& Field(const char* name) {
    const LTemplateReportField* field = m_form->FindField(name);
    EXPECT_NE(field, nullptr) << name;
    // ASSERT cannot be used in a function that returns a value, so a missing name is recorded as a
    // failure and an empty field stands in for it, which keeps the caller from following a null
    // pointer.
    static LTemplateReportField none;
    return field ? *field : none;
  }
  // "amount result error" of a field.
  std::string Show(const char* name) {
    const LTemplateReportField& f = Field(name);
    // A field in error has an empty result, which leaves two blanks in the text: "0  ! message".
    // The expected strings below depend on that spacing.
    return std::to_string(f.amount) + " " + f.result.c_str() + (f.error.IsEmpty() ? "" : " ! ") + f.error.c_str();
  }
  // The first account is debited and the second credited, in cents. Entries lie before, inside and
  // after February, with J5 and J6 on either side of the period's end, so a bound that is off by
  // one day changes a total.
  void Books() {
    Post("2024-01-10", "J1", "1110", "4110", 100000);  // sales in January
    Post("2024-01-20", "J2", "1200", "4910", 2550);
    Post("2024-02-05", "J3", "6110", "1110", 40000);   // rent in February
    Post("2024-02-12", "J4", "1110", "2100", 12345);   // a loan from a supplier
    Post("2024-02-29", "J5", "1200", "4110", 7000);    // the period's last day
    Post("2024-03-01", "J6", "1110", "4110", 99999);   // the day after
  }
};

TEST_F(FormEvaluationTest, ExpressionsSettleInAnyOrder) {
  // A is added before the B it needs, so evaluation cannot simply follow the order of the list.
  // Expressions work in whole currency units and amounts are kept in cents: C is 6 * 2 - 5 / 4 =
  // 10.75, stored as 1075.
  Add("A", "B + 1", kFieldExpression);
  Add("B", "5", kFieldExpression);
  Add("C", "A * 2 - B / 4", kFieldExpression);
  Add("Price", "10.999", kFieldExpression);
  Add("Cents", "1.15", kFieldCurrency);
  Add("Exact", "Cents * 3", kFieldExpression);
  Add("Missing", "Nofield + 1", kFieldExpression);
  // The part before the colon gives the amount, 1 being stored as 100, and the part after it is
  // the text shown.
  Add("Flag", "1:Yes", kFieldTrueFalse);
  Add("Off", "0:No", kFieldTrueFalse);
  Add("Bad", "2:Maybe", kFieldTrueFalse);
  Add("Note", "as typed", kFieldText);
  // Errors in single fields do not change the return value: it is 0 for a completed evaluation,
  // even with Missing and Bad in error.
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  EXPECT_EQ(Show("A"), "600 $6.00");
  EXPECT_EQ(Show("B"), "500 $5.00");
  EXPECT_EQ(Show("C"), "1075 $10.75");
  EXPECT_EQ(Show("Price"), "1099 $10.99");
  EXPECT_EQ(Show("Exact"), "345 $3.45");
  EXPECT_EQ(Show("Missing"), std::string("0  ! ") + kUnrecognized);
  EXPECT_EQ(Show("Flag"), "100 Yes");
  EXPECT_EQ(Show("Off"), "0 No");
  EXPECT_EQ(Show("Bad"), "0  ! Invalid True/False value. Please re-enter.");
  EXPECT_EQ(Show("Note"), "0 as typed");
}

TEST_F(FormEvaluationTest, CircularReferencesAreRefused) {
  Add("A", "B", kFieldExpression);
  Add("B", "A", kFieldExpression);
  // C is not part of the ring but depends on it, so it gets the same error. D refers only to
  // Field1 and must still get its value.
  Add("C", "A + 1", kFieldExpression);
  Add("Field1", "7", kFieldCurrency);
  Add("u", "u:1.00:Field1", kFieldRounding);  // the rule letter names the field itself
  Add("D", "Field1 + 1", kFieldExpression);
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  for (const char* name : {"A", "B", "C", "u"}) EXPECT_EQ(Show(name), std::string("0  ! ") + kCircular) << name;
  EXPECT_EQ(Show("D"), "800 $8.00");
}

TEST_F(FormEvaluationTest, SubstitutionWritesAmountsAsNumbers) {
  Add("Neg", "-1.50", kFieldCurrency);
  Add("Zero", "0", kFieldCurrency);
  // Substitution writes the amounts of the last evaluation, so the fields have to be evaluated
  // before their names can be replaced.
  m_form->Evaluate(nullptr);
  LShortString out;
  ASSERT_TRUE(m_form->SubstituteFieldNames("Neg*2 - Zero", out));
  EXPECT_STREQ(out.c_str(), "-1.500000*2 - 0");
  EXPECT_FALSE(m_form->SubstituteFieldNames("Neg + Nofield", out));
  // A text that grows past 259 bytes is an error, never cut into another number.
  std::string many = "Neg";
  // Written out, each Neg takes nine characters, "-1.500000". Thirty-one of them and thirty plus
  // signs make 309 bytes, although the text with the names is well under the limit.
  for (int i = 0; i < 30; ++i) many += "+Neg";
  bool tooLong = false;
  EXPECT_FALSE(m_form->SubstituteFieldNames(many.c_str(), out, &tooLong));
  EXPECT_TRUE(tooLong);
  LShortString error;
  EXPECT_EQ(m_form->EvaluateAmountExpression(many.c_str(), error), 0);
  EXPECT_STREQ(error.c_str(),
               "Unable to substitute the expression. It is too long once the field values are filled in.");
}

TEST_F(FormEvaluationTest, ComparisonAndRoundingFields) {
  Add("Income", "250", kFieldCurrency);
  Add("Expense", "300", kFieldCurrency);
  // The parts are left side, operator, right side, the value if true and the value if false. Since
  // 250 > 300 is false, Profit takes the final 0, while Loss takes 300 - 250 = 50.
  Add("Profit", "Income:>:Expense:Income - Expense:0", kFieldComparison);
  Add("Loss", "Income:<:Expense:Expense - Income:0", kFieldComparison);
  Add("Same", "Income:==:Income:1:2", kFieldComparison);
  Add("BadOp", "Income:=>:Expense:1:0", kFieldComparison);
  // The comparison is false and would choose the 0, yet the field is in error: the part that is
  // not chosen is evaluated as well.
  Add("BadPart", "Income:>:Expense:1/0:0", kFieldComparison);
  Add("Value", "12.25", kFieldCurrency);
  // 12.25 lies exactly between 12.00 and 12.50. 'U' goes up whatever the distance; 'd' and 'u' go
  // to the nearest multiple and differ only in a tie, which 'd' settles downwards and 'u' upwards.
  Add("Up", "U:0.5:Value", kFieldRounding);
  Add("Nearest", "d:0.5:Value", kFieldRounding);
  Add("NearestUp", "u:0.5:Value", kFieldRounding);
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  EXPECT_EQ(Show("Profit"), "0 $0.00");
  EXPECT_EQ(Show("Loss"), "5000 $50.00");
  EXPECT_EQ(Show("Same"), "100 $1.00");
  EXPECT_EQ(Show("BadOp"), "0  ! Invalid operator '=>'. Please re-enter. E.g., <, >, =, etc.");
  EXPECT_EQ(Show("BadPart"), "0  ! Invalid expression! Division by 0.");
  EXPECT_EQ(Show("Up"), "1250 $12.50");
  EXPECT_EQ(Show("Nearest"), "1200 $12.00");
  EXPECT_EQ(Show("NearestUp"), "1250 $12.50");

  // Down means towards minus infinity, not towards zero: -1225 by 50 gives -1250 for 'D' and -1200
  // for 'U'. 1234 by 5 is no tie, so 'd' and 'u' agree on 1235. An exact multiple stays as it is,
  // and an amount whose next multiple would not fit in int64_t comes back unchanged.
  const struct {
    int64_t a, interval;
    char rule;
    int64_t expected;
  } cases[] = {
      {1234, 5, 'U', 1235},   {1234, 5, 'D', 1230},   {1234, 5, 'd', 1235},   {1234, 5, 'u', 1235},
      {1225, 50, 'd', 1200},  {1225, 50, 'u', 1250},  {-1225, 50, 'D', -1250}, {-1225, 50, 'U', -1200},
      {-1225, 50, 'd', -1250}, {-1225, 50, 'u', -1200}, {1250, 50, 'U', 1250},  {INT64_MAX, 100, 'U', INT64_MAX},
      {INT64_MIN, 100, 'D', INT64_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LTemplateReport::RoundToInterval(c.a, c.interval, c.rule), c.expected) << c.a << c.rule << c.interval;
}

TEST_F(FormEvaluationTest, RoundingBelowTheCurrencyUnitAndAMissingPeriodAreErrors) {
  // Without decimals the smallest amount is 1, so an interval of 0.5 comes to no whole unit and
  // cannot be rounded to. Fine shows that an interval of 1.0 still works: 12 * 1.5 = 18.
  PutOptions({{"CurrencyDigits", "0"}});
  ASSERT_TRUE(m_profile.Open(Data()));
  Add("Value", "12", kFieldCurrency);
  Add("Fine", "u:1.0:Value * 1.5", kFieldRounding);
  Add("Small", "u:0.5:Value", kFieldRounding);
  Add("Cash", "1110:PERIODSTART:PERIODEND", kFieldAccount);
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  EXPECT_EQ(Show("Fine"), "18 $18");
  EXPECT_EQ(Show("Small"), "0  ! The rounding interval is smaller than one unit of the currency.");
  // The account field names PERIODSTART in its value, so deleting that field must give a clear
  // error on the next evaluation, not a balance over some other period.
  ASSERT_TRUE(m_form->DeleteField("PERIODSTART"));
  m_form->Evaluate(nullptr);
  EXPECT_EQ(Show("Cash"), "0  ! The form has no PERIODSTART field to take the period's start from.");
}

TEST_F(FormEvaluationTest, AccountFieldsAgreeWithTheJournalTool) {
  Books();
  // A start alone asks for the balance before that day, an end alone for everything up to and
  // including it, and both for the movement between them. Rent shows that plain dates work in
  // place of the period fields.
  Add("BankOpen", "1110:PERIODSTART:", kFieldAccount);
  Add("Assets", "ASSET::PERIODEND", kFieldAccount);
  Add("Loan", "LIABILITY:PERIODSTART:PERIODEND", kFieldAccount);
  Add("Income", "INCOME:PERIODSTART:PERIODEND", kFieldAccount);
  Add("AllIncome", "INCOME::PERIODEND", kFieldAccount);
  Add("Rent", "6110:2024-01-15:2024-02-10", kFieldAccount);
  Add("Sales", "4110:PERIODSTART:PERIODEND", kFieldAccount);
  Add("Gone", "9999:PERIODSTART:PERIODEND", kFieldAccount);
  Add("Net", "AllIncome - Rent", kFieldExpression);
  LRecordingWaitHandler handler;
  EXPECT_EQ(m_form->Evaluate(&handler), 0);
  // The periods are the start alone, the end alone, the whole of February and Rent's own dates.
  // Loan, Income, Sales and Gone share the February run.
  EXPECT_EQ(m_form->BalanceRuns(), 4);  // one per distinct period

  LLedgerPeer peer;
  ASSERT_TRUE(peer.Export(Data(), PathOf("books.journal")));
  bool ok = true;
  // The peer's end date is exclusive, so where a field includes its last day the query names the
  // day after: 2024-02-29 becomes 2024-03-01. Liability and income balances are credits, negative
  // in the journal, and their sign is turned for the comparison.
  EXPECT_EQ(Field("BankOpen").amount, peer.Balance({"^1110$", "-e", "2024-02-01"}, &ok));
  EXPECT_EQ(Field("Assets").amount, peer.Balance({"^(1110|1200)$", "-e", "2024-03-01"}, &ok));
  EXPECT_EQ(Field("Loan").amount, -peer.Balance({"^2100$", "-b", "2024-02-01", "-e", "2024-03-01"}, &ok));
  EXPECT_EQ(Field("Income").amount, -peer.Balance({"^(4110|4910)$", "-b", "2024-02-01", "-e", "2024-03-01"}, &ok));
  EXPECT_EQ(Field("AllIncome").amount, -peer.Balance({"^(4110|4910)$", "-e", "2024-03-01"}, &ok));
  EXPECT_EQ(Field("Rent").amount, peer.Balance({"^6110$", "-b", "2024-01-15", "-e", "2024-02-11"}, &ok));
  EXPECT_EQ(Field("Sales").amount, -peer.Balance({"^4110$", "-b", "2024-02-01", "-e", "2024-03-01"}, &ok));
  ASSERT_TRUE(ok);
  // The figures as worked by hand, so the peer is not trusted alone.
  EXPECT_EQ(Show("BankOpen"), "100000 $1,000.00");
  EXPECT_EQ(Show("Loan"), "12345 $123.45");  // a credit balance shows positive
  // Income up to the period's end is 1,000.00 + 25.50 + 70.00 = 1,095.50, less rent of 400.00.
  EXPECT_EQ(Show("Net"), "69550 $695.50");
  EXPECT_EQ(Show("Gone"), "0  ! Invalid account. Please re-enter account details.");
  EXPECT_NE(std::find(handler.m_status.begin(), handler.m_status.end(), "1:Processing account field: Loan"),
            handler.m_status.end());

  // A deleted account leaves the type's total.
  Put("Accounts", "1200", {{"Deleted", "1"}});
  m_form->Evaluate(nullptr);
  // The total falls from 818.95 to 723.45, since the 95.50 on account 1200 drops out. The journal
  // was exported before the deletion, so the query now names 1110 alone.
  EXPECT_EQ(Field("Assets").amount, peer.Balance({"^1110$", "-e", "2024-03-01"}, &ok));
}

TEST_F(FormEvaluationTest, OutputTextFollowsTheBracketRule) {
  Add("Field1", "12.5", kFieldCurrency);
  Add("ABCDEFGHIJKLMNOPQRST", "1", kFieldCurrency);
  m_form->Evaluate(nullptr);
  m_form->SetText("A [Field1] B [Nofield] C [ABCDEFGHIJKLMNOPQRST] D [Field1");
  // Evaluate is not called again after SetText, yet the output is expected to be filled in from
  // the amounts already worked out. Unknown names and a bracket that is never closed stay as
  // typed.
  EXPECT_EQ(m_form->OutputText(), "A $12.50 B [Nofield] C $1.00 D [Field1");
  m_form->SetText("[[Field1]] [PERIODSTART]");
  m_form->Evaluate(nullptr);
  // With doubled brackets the inner pair is replaced and the outer one stays. The date is stored
  // as 2024-02-01 but shown in the display format.
  EXPECT_EQ(m_form->OutputText(), "[$12.50] 02/01/2024");
}

TEST_F(FormEvaluationTest, CancellingKeepsTheOutputText) {
  Add("A", "1", kFieldCurrency);
  Add("B", "A + 1", kFieldExpression);
  m_form->SetText("[A] [B]");
  ASSERT_EQ(m_form->Evaluate(nullptr), 0);
  EXPECT_EQ(m_form->OutputText(), "$1.00 $2.00");
  ASSERT_TRUE(m_form->UpdateField("A", "A", "5", "", kFieldCurrency));
  LRecordingWaitHandler cancelling(5);  // before B, after A
  // A cancelled evaluation returns 1 and is not rolled back: A already holds 500 while B still has
  // its old 200. The output text is rebuilt only by a completed run, so readers never see the two
  // mixed.
  EXPECT_EQ(m_form->Evaluate(&cancelling), 1);
  EXPECT_EQ(Field("A").amount, 500);
  EXPECT_EQ(Field("B").amount, 200);
  EXPECT_EQ(m_form->OutputText(), "$1.00 $2.00");

  LRecordingWaitHandler handler;
  EXPECT_EQ(m_form->Evaluate(&handler), 0);
  EXPECT_EQ(m_form->OutputText(), "$5.00 $6.00");
  EXPECT_EQ(handler.m_status.back(), "1:Processing form text...");
  // The form has four fields, the two period fields among them, and the text counts as a fifth
  // step. The last report is made as that step begins, hence 4/5 and not 1.
  EXPECT_DOUBLE_EQ(handler.m_progress.back(), 4.0 / 5.0);

  // A form without fields leaves its output alone.
  m_form->Reset("Empty");
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  EXPECT_TRUE(m_form->OutputText().empty());
}

TEST_F(FormEvaluationTest, TheSampleForm) {
  Books();
  Put("Misc", "Company",
      {{"Name", "Acme Ltd"}, {"Address", "1 High Street"}, {"FiscalYearEnd", "12"}, {"FiscalYearEndDay", "31"}});
  LShortString name;
  // On 2025-03-10, with a fiscal year ending on December 31, the sample covers the last completed
  // year, 2024.
  ASSERT_TRUE(m_form->CreateDefaultForm(name, Noon("2025-03-10")));
  EXPECT_STREQ(name.c_str(), "Form1");
  EXPECT_FALSE(m_form->IsModified());
  ASSERT_TRUE(m_form->CreateDefaultForm(name, Noon("2025-03-10")));
  EXPECT_STREQ(name.c_str(), "Form2");
  // A default form is stored as it is created, which is why it is unmodified and Form1 can be
  // loaded again after Form2 has taken its place.
  ASSERT_TRUE(m_form->Load("Form1"));
  ASSERT_EQ(m_form->Fields().size(), 14u);
  EXPECT_STREQ(m_form->FindField("PERIODSTART")->value.c_str(), "2024-01-01");
  EXPECT_STREQ(m_form->FindField("PERIODEND")->value.c_str(), "2024-12-31");
  EXPECT_STREQ(m_form->FindField("Field7")->value.c_str(), "u:1.00:TEquities");
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  for (const LTemplateReportField& f : m_form->Fields()) EXPECT_TRUE(f.error.IsEmpty()) << f.name.c_str();
  // Income of 2,095.49 against rent of 400.00 over 2024.
  EXPECT_EQ(Show("Profit"), "169549 $1,695.49");
  EXPECT_EQ(Show("Loss"), "0 $0.00");
  const std::string out = m_form->OutputText();
  EXPECT_NE(out.find("Report Period: 01/01/2024 ~ 12/31/2024\r"), std::string::npos) << out;
  EXPECT_NE(out.find("\rAcme Ltd\r1 High Street\r"), std::string::npos) << out;
  // Equities are assets of 1,818.94 less the loan of 123.45, or 1,695.49, which rounding to 1.00
  // turns into 1,695.00. Lines in the form text end in \r alone.
  EXPECT_NE(out.find("Total Equities as of 12/31/2024: ..................  $1,695.00\r"), std::string::npos) << out;
}

// Forms made to hang, recurse or overflow an evaluation: each ends at once with defined results.
TEST_F(FormEvaluationTest, HostileFormsEndInDefinedResults) {
  // A chain of 4,000 fields listed from its far end: one pass in reference order settles it.
  for (int i = 3999; i >= 1; --i)
    Add(("F" + std::to_string(i)).c_str(), ("F" + std::to_string(i - 1) + " + 1").c_str(), kFieldExpression);
  Add("F0", "1", kFieldExpression);
  // A ring of 3,000 fields, and a field behind it.
  for (int i = 0; i < 3000; ++i)
    Add(("R" + std::to_string(i)).c_str(), ("R" + std::to_string((i + 1) % 3000)).c_str(), kFieldExpression);
  Add("Behind", "R17 + 1", kFieldExpression);
  // Each level names the one below twice: 2^60 paths for a naive walk.
  Add("D0", "1", kFieldExpression);
  // A level adds the one below and takes it away again, so the value stays 1.00 all the way up.
  // Only the time would grow if a field were worked out again for every mention.
  for (int i = 1; i <= 60; ++i) {
    const std::string below = "D" + std::to_string(i - 1);
    Add(("D" + std::to_string(i)).c_str(), (below + " + " + below + " - " + below).c_str(), kFieldExpression);
  }
  // Doubling until the amount no longer fits.
  Add("G0", "1000000", kFieldExpression);
  for (int i = 1; i <= 60; ++i)
    Add(("G" + std::to_string(i)).c_str(), ("G" + std::to_string(i - 1) + " * 2").c_str(), kFieldExpression);
  EXPECT_EQ(m_form->Evaluate(nullptr), 0);
  // F0 is 1 and each of the 3,999 fields above it adds 1, giving 4,000.00.
  EXPECT_EQ(Field("F3999").amount, 400000);
  EXPECT_EQ(Show("R2999"), std::string("0  ! ") + kCircular);
  EXPECT_EQ(Show("Behind"), std::string("0  ! ") + kCircular);
  EXPECT_EQ(Field("D60").amount, 100);
  // G0 is 100,000,000 cents. Doubled 36 times it is about 6.87 * 10^18, still below the int64_t
  // limit of about 9.22 * 10^18; the next doubling passes it.
  EXPECT_EQ(Show("G36"), std::to_string(int64_t{100000000} << 36) + " $68,719,476,736,000,000.00");
  EXPECT_EQ(Show("G37"), "0  ! The amount is too large to be shown.");
  // Unlike the circular error, which reaches Behind, an amount that is too large does not spread:
  // G38 is worked out as 0 * 2.
  EXPECT_EQ(Show("G38"), "0 $0.00");  // the field in error counts as 0
}

TEST_F(FormEvaluationTest, TheProgressTaskEvaluates) {
  Add("A", "2", kFieldCurrency);
  LEvaluateFormTask task(*m_form);
  // Work reports that the task ran, while the return value of Evaluate is kept apart in result.
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(Field("A").amount, 200);
}

}  // namespace
