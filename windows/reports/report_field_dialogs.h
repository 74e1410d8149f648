#pragma once
// The dialogs of the Custom Reports window: the field dialog ("Add New Field", "Edit Field") that
// checks a field's name and value before it accepts them, the four value dialogs that build the
// awkward value texts (account balance, comparison, true/false, rounding) from lists and inputs,
// and the form name dialog. None of them changes the form: each hands its result back.
//
// Main thread only.

#include <string>

#include "reports/forms/template_report.h"
#include "ui/window/window.h"

class LProfile;

namespace LFieldDialogIds {
enum : int {
  kPrompt = 102,
  kName = 103,
  kNameLabel = 104,
  kType = 105,
  kTypeLabel = 106,
  kValueLabel = 108,
  kEditValue = 109,
  kValue = 110,
  kDescription = 112,
  kDescriptionLabel = 113,
  kCmdTypeChanged = 1102,
  // The value dialogs.
  kList = 102,        // the first pull-down (state, rule)
  kSecondList = 104,  // the second pull-down (account list of the account dialog, interval)
  kAccount = 104,
  kPeriod = 106,
  kLeft = 105,
  kOperator = 106,
  kRight = 107,
  kWhenTrue = 108,
  kWhenFalse = 110,
  kStateName = 104,
  kRoundExpression = 106,
  kFormName = 103,
};
}

// The field type list in its order and the code each entry stands for.
inline constexpr int kLFieldTypeCount = 6;
extern const char* const kLFieldTypeNames[kLFieldTypeCount];
extern const int32_t kLFieldTypeCodes[kLFieldTypeCount];

// What the field dialog accepted.
struct LFieldChoice {
  std::string name;
  int32_t type = kFieldAccount;
  std::string value;
  std::string description;
};

class TemplateReportFieldDlg : public LDialogBase {
 public:
  // previousName empty: a new field.
  TemplateReportFieldDlg(LTemplateReport& form, const LProfile& profile, const char* previousName)
      : m_form(form), m_business(profile), m_previous(previousName ? previousName : "") {}
  LDialogTemplate Template() const;

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;
  bool OnOK() override;

  const LFieldChoice& Result() const { return m_result; }

 private:
  int SelectedType() const;
  void SetHint();

  LTemplateReport& m_form;
  const LProfile& m_business;
  std::string m_previous;
  LFieldChoice m_result;
};

// Each value dialog starts from the value input's text and, after OK, holds the value it built.
class TemplateReportValueDlg : public LDialogBase {
 public:
  TemplateReportValueDlg(LTemplateReport& form, const char* value) : m_form(form), m_value(value ? value : "") {}
  const std::string& Value() const { return m_value; }

 protected:
  LTemplateReport& m_form;
  std::string m_value;
};

class TemplateReportFieldEditAccountDlg : public TemplateReportValueDlg {
 public:
  TemplateReportFieldEditAccountDlg(LTemplateReport& form, const LProfile& profile, const char* value)
      : TemplateReportValueDlg(form, value), m_business(profile) {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;

 private:
  const LProfile& m_business;
};

class TemplateReportFieldEditComparisonDlg : public TemplateReportValueDlg {
 public:
  using TemplateReportValueDlg::TemplateReportValueDlg;
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
};

class TemplateReportFieldEditBoolDlg : public TemplateReportValueDlg {
 public:
  using TemplateReportValueDlg::TemplateReportValueDlg;
  static LDialogTemplate Template();
  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
};

class TemplateReportFieldEditRoundingDlg : public TemplateReportValueDlg {
 public:
  using TemplateReportValueDlg::TemplateReportValueDlg;
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
};

class TemplateReportFormRenameDlg : public LDialogBase {
 public:
  explicit TemplateReportFormRenameDlg(LTemplateReport& form) : m_form(form) {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
  const std::string& NewName() const { return m_name; }

 private:
  LTemplateReport& m_form;
  std::string m_name;
};

// The checks of the field dialog's name (empty when it passes): empty, used by another field,
// longer than 20 characters, not a letter followed by letters and digits. A name equal to the
// previous one passes.
std::string LCheckFieldName(const LTemplateReport& form, const std::string& name, const std::string& previous);
// The checks of the form name dialog (empty when the name may be taken).
std::string LCheckFormName(const LTemplateReport& form, const std::string& name);
