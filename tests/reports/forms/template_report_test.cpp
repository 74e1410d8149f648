// The form model: field list operations, the text and the period, and every validator message.
#include "tests/reports/forms/forms_fixture.h"

namespace {

// Each test starts with an unsaved form "Model" that holds the two built-in period fields, so
// tests can count on PERIODSTART and PERIODEND being taken names and on the form being modified.
class TemplateReportTest : public LFormsTest {
 protected:
  void SetUp() override {
    LFormsTest::SetUp();
    m_form->Reset("Model");
    ASSERT_TRUE(m_form->AddField("PERIODSTART", "2024-01-01", "", kFieldBuiltIn));
    ASSERT_TRUE(m_form->AddField("PERIODEND", "2024-12-31", "", kFieldBuiltIn));
  }
};

// Add, update and delete report a refusal by returning false, and the checks build on each other:
// F1 is added, evaluated, changed to an expression, renamed to F9 and deleted.
TEST_F(TemplateReportTest, FieldsAreAddedUpdatedAndDeletedByExactName) {
  EXPECT_TRUE(m_form->IsModified());
  // The 25 letters A to Y are stored as the 20 letters A to T, so a long name is shortened and not
  // refused.
  EXPECT_TRUE(m_form->AddField("ABCDEFGHIJKLMNOPQRSTUVWXY", "1", "", kFieldCurrency));
  EXPECT_TRUE(m_form->HasField("ABCDEFGHIJKLMNOPQRST"));  // cut to 20 characters
  // Three refusals: a name already in the form, an empty name and type 0.
  EXPECT_FALSE(m_form->AddField("PERIODSTART", "1", "", kFieldCurrency));
  EXPECT_FALSE(m_form->AddField("", "1", "", kFieldCurrency));
  EXPECT_FALSE(m_form->AddField("Zero", "1", "", 0));
  EXPECT_TRUE(m_form->AddField("periodstart", "1", "", kFieldCurrency));  // names are case-sensitive

  ASSERT_TRUE(m_form->AddField("F1", "10", "ten", kFieldCurrency));
  // Evaluation fills the field's amount, which counts hundredths: the value "10" gives 1000.
  m_form->Evaluate(nullptr);
  int64_t amount = 0;
  ASSERT_TRUE(m_form->GetFieldAmount("F1", amount));
  EXPECT_EQ(amount, 1000);
  // Keeping the name but changing the type clears the results.
  ASSERT_TRUE(m_form->UpdateField("F1", "F1", "F2 + 1", "ten", kFieldExpression));
  // Looked up after the update and read before the next change to the field list, so the pointer
  // is not used across one.
  const LTemplateReportField* f1 = m_form->FindField("F1");
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->amount, 0);
  EXPECT_TRUE(f1->result.IsEmpty());
  EXPECT_EQ(f1->type, kFieldExpression);
  // Four refused updates: a new name that another field has, an old name that does not exist, an
  // empty new name and type 0. F1 must survive them under its name for the rename below to
  // succeed.
  EXPECT_FALSE(m_form->UpdateField("F1", "PERIODEND", "1", "", kFieldCurrency));
  EXPECT_FALSE(m_form->UpdateField("Missing", "X", "1", "", kFieldCurrency));
  EXPECT_FALSE(m_form->UpdateField("F1", "", "1", "", kFieldCurrency));
  EXPECT_FALSE(m_form->UpdateField("F1", "F1", "1", "", 0));
  EXPECT_TRUE(m_form->UpdateField("F1", "F9", "1", "", kFieldCurrency));
  LShortString value;
  EXPECT_TRUE(m_form->GetFieldValue("F9", value));
  EXPECT_STREQ(value.c_str(), "1");
  EXPECT_TRUE(m_form->DeleteField("F9"));
  EXPECT_FALSE(m_form->DeleteField("F9"));
}

TEST_F(TemplateReportTest, TextAndPeriodReportWhetherTheyChanged) {
  // The save clears the modified flag left by the setup; the second save below does the same, so
  // the flag can show that setting an equal text changes nothing.
  ASSERT_TRUE(m_form->Save());
  EXPECT_TRUE(m_form->SetText("From [PERIODSTART]"));
  ASSERT_TRUE(m_form->Save());
  EXPECT_FALSE(m_form->SetText("From [PERIODSTART]"));
  EXPECT_FALSE(m_form->IsModified());

  const LTime start = Noon("2025-02-01");
  // An end before the start is refused, while an end equal to the start is a valid period. Setting
  // the same period again returns false because neither field changes.
  EXPECT_FALSE(m_form->SetPeriod(start, start - 1));
  EXPECT_TRUE(m_form->SetPeriod(start, start));
  EXPECT_FALSE(m_form->SetPeriod(start, start));
  EXPECT_STREQ(m_form->FindField("PERIODEND")->value.c_str(), "2025-02-01");
  // The start is the same as before and the later end has no field left to hold it, so nothing
  // changes and the call returns false.
  ASSERT_TRUE(m_form->DeleteField("PERIODEND"));
  EXPECT_FALSE(m_form->SetPeriod(start, start + 86400));

  // The report text is held to its cap.
  EXPECT_TRUE(m_form->SetText(std::string(kLMaxReportTextBytes + 10, 'x').c_str()));
  // The ten bytes over the cap are cut off; the call still succeeds.
  EXPECT_EQ(m_form->Text().size(), kLMaxReportTextBytes);
}

// Field names in an expression need not exist: F2 and Field1 are not in this form, yet rows naming
// them pass. Account numbers are looked up, so 9999 is refused and 1110 accepted.
TEST_F(TemplateReportTest, ValidatorMessages) {
  ASSERT_TRUE(m_form->AddField("F1", "1", "", kFieldCurrency));
  using Validator = bool (LTemplateReport::*)(const char*, LShortString&) const;
  // These five share one signature, so one table can drive them through member pointers.
  // ValidateExpression takes its value by reference to change it and has its own test.
  const Validator amount = &LTemplateReport::ValidateAmountValue, account = &LTemplateReport::ValidateAccountValue,
                  comparison = &LTemplateReport::ValidateComparisonValue,
                  trueFalse = &LTemplateReport::ValidateTrueFalseValue,
                  rounding = &LTemplateReport::ValidateRoundingValue;
  // An empty message marks a value that must be accepted; any other text is the exact message of
  // the refusal.
  const struct {
    Validator validator;
    const char* value;
    const char* message;
  } cases[] = {
      {amount, "$1,234.50", ""},
      {amount, "12a", "Please enter a valid amount."},
      {account, "", "Field value cannot be empty."},
      {account, ":PERIODSTART:PERIODEND", "Invalid format! Account number cannot be empty."},
      {account, "9999:PERIODSTART:PERIODEND", "Invalid account. Please re-enter account details."},
      {account, "1110:2024-02-30:", "Invalid format! Please enter PERIODSTART or start date in YYYY-MM-DD format."},
      {account, "1110::", "Invalid format! Both start date and end date cannot be empty."},
      {account, "ASSET::end", "Invalid format! Please enter PERIODEND or end date in YYYY-MM-DD format."},
      {account, "1110:PERIODSTART:", ""},
      {account, " LIABILITY :2024-01-01: 2024-06-30 ", ""},
      {comparison, "", "Field value cannot be empty."},
      {comparison, "F1::F2:1:0", "Invalid format! All expressions must contain value."},
      {comparison, "F1:=<:F2:1:0", "Invalid operator '=<'. Please re-enter. E.g., <, >, =, etc."},
      {comparison, "F1:>=:F2 % 2:1:0", "Invalid expression 'F2 % 2'.\rUnsupported symbols or letters detected."},
      {comparison, "F1:>=:F2:(1:0:extra", "Invalid expression '(1'.\rParentheses are not balanced, or they are used incorrectly."},
      {comparison, "F1:!=:F2:1:0:ignored", ""},
      {trueFalse, "", "Field value cannot be empty."},
      {trueFalse, "  1  :Yes", ""},
      {trueFalse, "2:Yes", "Invalid format! Please re-enter. E.g., 1:Yes"},
      {rounding, "", "Field value cannot be empty."},
      {rounding, "u:0.30:Field1", "Invalid format! Please re-enter. E.g., u:0.05:Field1"},
      {rounding, "x:0.05:Field1", "Invalid format! Please re-enter. E.g., u:0.05:Field1"},
      {rounding, "u:0.05:", "Invalid format! Please re-enter. E.g., u:0.05:Field1"},
      {rounding, "D:0.250:Field1 * 2", ""},
      {rounding, "U:1.0:(Field1", "Invalid expression '(Field1'.\rParentheses are not balanced, or they are used incorrectly."},
  };
  for (const auto& c : cases) {
    // Starts with old text, so an accepted value passes only if the validator clears the message.
    LShortString message("stale");
    EXPECT_EQ((m_form.get()->*c.validator)(c.value, message), *c.message == 0) << c.value;
    EXPECT_STREQ(message.c_str(), c.message) << c.value;
  }
}

TEST_F(TemplateReportTest, TheExpressionValidatorCleansTheValueInPlace) {
  // The dollar sign and the thousands comma are removed from the caller's string: "$1,000 + F1"
  // becomes "1000 + F1".
  LShortString value("$1,000 + F1"), message;
  EXPECT_TRUE(m_form->ValidateExpression(value, message));
  EXPECT_STREQ(value.c_str(), "1000 + F1");
  value = "F1 % 2";
  EXPECT_FALSE(m_form->ValidateExpression(value, message));
  EXPECT_STREQ(message.c_str(), "Invalid expression 'F1 % 2'.\rUnsupported symbols or letters detected.");
  value = "";
  EXPECT_FALSE(m_form->ValidateExpression(value, message));
  EXPECT_STREQ(message.c_str(), "Expression value cannot be empty");
}

// These are free functions, so no form or fixture is needed.
TEST(FieldValueTest, SplittingAndNames) {
  // Blanks and tabs around each part are trimmed, and the colon at the end yields a third, empty
  // part.
  EXPECT_EQ(LSplitFieldValue("  1110 :\tPERIODSTART:"), (std::vector<std::string>{"1110", "PERIODSTART", ""}));
  // An empty value gives one empty part, not an empty list.
  EXPECT_EQ(LSplitFieldValue(""), (std::vector<std::string>{""}));
  EXPECT_EQ(LCollectFieldNames("(F3 - 500) / 30 + (F1 * 10.00)"), (std::vector<std::string>{"F3", "F1"}));
  // The collector knows nothing of the rounding format: the direction letter u counts as a name
  // too, while 1.00 is skipped as a number.
  EXPECT_EQ(LCollectFieldNames("u:1.00:Field1"), (std::vector<std::string>{"u", "Field1"}));
  // A name starts at a letter, so the leading 2 is dropped, but the 3 inside Ab3c stays.
  EXPECT_EQ(LCollectFieldNames("2Ab3c+x"), (std::vector<std::string>{"Ab3c", "x"}));
}

}  // namespace
