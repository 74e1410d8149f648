// The forms installations carry: what the first run copies, and that each form is whole, exactly
// what the program writes for it, valid field by field and evaluated without an error on books
// of the standard chart.
#include "reports/forms/installed_forms.h"

#include <unistd.h>

#include "foundation/files/file_ops.h"
#include "tests/reports/forms/forms_fixture.h"

namespace {

const std::string kInstalled = std::string(QM_SOURCE_DIR) + "/resources/TemplateReports";

class InstalledFormsTest : public LFormsTest {
 protected:
  void SetUp() override {
    LFormsTest::SetUp();
    const struct {
      const char* number;
      int type;
    } accounts[] = {{"1310", 1}, {"2380", 2}, {"4210", 4}, {"6190", 5}, {"6210", 5}, {"6260", 5}, {"6310", 5},
                    {"6320", 5}, {"6350", 5}, {"6410", 5}, {"6910", 5}, {"6920", 5}, {"6930", 5}};
    for (const auto& a : accounts) AddAccount(a.number, a.number, a.type);
  }
  bool Validate(const LTemplateReportField& field, LShortString& message) {
    switch (field.type) {
      case kFieldCurrency: return m_form->ValidateAmountValue(field.value.c_str(), message);
      case kFieldAccount: return m_form->ValidateAccountValue(field.value.c_str(), message);
      case kFieldExpression: {
        LShortString value = field.value;
        return m_form->ValidateExpression(value, message);
      }
      case kFieldComparison: return m_form->ValidateComparisonValue(field.value.c_str(), message);
      case kFieldRounding: return m_form->ValidateRoundingValue(field.value.c_str(), message);
      case kFieldBuiltIn: return true;
      default: message = "unexpected type"; return false;
    }
  }
};

TEST_F(InstalledFormsTest, TheFirstRunCopiesTheFormsAndANewVersionReplacesThem) {
  EXPECT_EQ(LCopyInstalledForms(kInstalled.c_str(), Data(), "1.0"), 2);
  EXPECT_EQ(LTestReadFile(FormPath("US_Form1120")), LTestReadFile(kInstalled + "/US_Form1120.qmf"));
  LStringList names;
  m_form->ListForms(names);
  EXPECT_EQ(names.Count(), 2u);

  // The user's changes stay while the version is the same; a new version replaces the two forms
  // of the list and leaves every other form alone.
  ASSERT_TRUE(m_form->Load("US_Form1120"));
  ASSERT_TRUE(m_form->AddField("Mine", "1", "", kFieldCurrency));
  ASSERT_TRUE(m_form->Save());
  const std::string changed = LTestReadFile(FormPath("US_Form1120"));
  EXPECT_EQ(LCopyInstalledForms(kInstalled.c_str(), Data(), "1.0"), 0);
  EXPECT_EQ(LTestReadFile(FormPath("US_Form1120")), changed);
  ASSERT_EQ(unlink(FormPath("US_Form1125_A").c_str()), 0);
  EXPECT_EQ(LCopyInstalledForms(kInstalled.c_str(), Data(), "1.0"), 1);  // a missing form comes back
  EXPECT_EQ(LCopyInstalledForms(kInstalled.c_str(), Data(), "1.1"), 2);
  EXPECT_EQ(LTestReadFile(FormPath("US_Form1120")), LTestReadFile(kInstalled + "/US_Form1120.qmf"));
  EXPECT_EQ(LCopyInstalledForms("", Data(), "1.1"), 0);
}

TEST_F(InstalledFormsTest, EachFormIsWholeValidAndEvaluates) {
  Post("2024-01-05", "S1", "1110", "4110", 500000);  // sales
  Post("2024-01-06", "P1", "6110", "1110", 200000);  // purchases
  Post("2024-01-07", "P2", "6190", "1110", 10000);   // freight paid
  Post("2024-01-08", "W1", "6210", "1110", 80000);   // wages
  Post("2024-01-09", "R1", "6410", "1110", 30000);   // rent
  AddAccount("6550", "Legal", 5);
  Post("2024-02-01", "X1", "6550", "1110", 5000);    // an expense not listed: other deductions
  Post("2024-02-02", "I1", "1310", "1110", 70000);   // inventory bought onto the balance sheet
  ASSERT_EQ(LCopyInstalledForms(kInstalled.c_str(), Data(), "1.0"), 2);
  for (const char* name : {"US_Form1120", "US_Form1125_A"}) {
    ASSERT_TRUE(m_form->Load(name)) << name;
    EXPECT_TRUE(m_form->LoadProblem().empty());
    // Exactly the bytes the program writes for the form.
    ASSERT_TRUE(m_form->Save());
    EXPECT_EQ(LTestReadFile(FormPath(name)), LTestReadFile(kInstalled + "/" + name + ".qmf")) << name;
    for (const LTemplateReportField& field : m_form->Fields()) {
      LShortString message;
      EXPECT_TRUE(Validate(field, message)) << name << " " << field.name.c_str() << ": " << message.c_str();
    }
    EXPECT_EQ(m_form->Evaluate(nullptr), 0);
    for (const LTemplateReportField& field : m_form->Fields())
      EXPECT_TRUE(field.error.IsEmpty()) << name << " " << field.name.c_str() << ": " << field.error.c_str();
    EXPECT_EQ(m_form->OutputText().find("[Line"), std::string::npos) << m_form->OutputText();
  }
  // The income summary: 5,000 of sales less 2,100 of goods, wages 800, rent 300, other 50.
  ASSERT_TRUE(m_form->Load("US_Form1120"));
  m_form->Evaluate(nullptr);
  int64_t amount = 0;
  const struct {
    const char* field;
    int64_t amount;
  } expected[] = {{"Line3", 290000}, {"Line26", 5000}, {"Line27", 115000}, {"Line28", 175000},
                  {"TaxBeforeRounding", 36750}, {"Line31", 36700}};
  for (const auto& e : expected) {
    ASSERT_TRUE(m_form->GetFieldAmount(e.field, amount));
    EXPECT_EQ(amount, e.amount) << e.field;
  }
  ASSERT_TRUE(m_form->Load("US_Form1125_A"));
  m_form->Evaluate(nullptr);
  ASSERT_TRUE(m_form->GetFieldAmount("Line8", amount));
  EXPECT_EQ(amount, 210000 - 70000);  // purchases and freight, less the inventory left at the end
}

}  // namespace
