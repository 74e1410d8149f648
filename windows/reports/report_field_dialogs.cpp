// The field, value and form name dialogs of the Custom Reports window.

#include "windows/reports/report_field_dialogs.h"

#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/window_services.h"

// Lets the user enter a report field or a new form name and checks the input before accepting it.
// The field dialog is the centre: Edit Value runs one of four value dialogs through
// RunValueDialog, which splits the present value into controls and gives back a new text joined
// with colons. That text lands in the value box like typed text, and the field dialog's OnOK
// validates it by type either way. Accepted input is kept in the dialog's own members; the form
// itself is only asked, not changed.
const char* const kLFieldTypeNames[kLFieldTypeCount] = {"Currency Value",        "Account Balance",  "Simple Expression",
                                                        "Comparison Expression", "True/False Value", "Rounding"};
// Entry i is the code of the type shown as entry i of kLFieldTypeNames and hinted at by entry i of
// kTypeHints, e.g. 1 is "Account Balance" and kFieldAccount. A type added or moved in one list
// must be added or moved in all three.
const int32_t kLFieldTypeCodes[kLFieldTypeCount] = {kFieldCurrency,   kFieldAccount,   kFieldExpression,
                                                    kFieldComparison, kFieldTrueFalse, kFieldRounding};

namespace {

namespace F = LFieldDialogIds;

const char* const kTypeHints[kLFieldTypeCount] = {"e.g., 123.45",
                                                  "e.g., 1110:PERIODSTART:PERIODEND",
                                                  "e.g., (F3 - 500) / 30 + (F1 * 10.00)",
                                                  "e.g., F1:>:F2:F1:F2",
                                                  "e.g., 1:Yes",
                                                  "e.g., u:0.05:Field1"};

// The text before the first space is what a field value stores: "ASSET - All Assets" is stored as
// ASSET. Rewording the part after the dash changes nothing in stored values; rewording the first
// word does.
const char* const kAccountWords[] = {"ASSET - All Assets", "LIABILITY - All Liabilities", "EQUITY - All Equities",
                                     "INCOME - All Incomes", "EXPENSE - All Expenses"};
// The order matches the formats array in the account dialog's OnOK: both ends, start only, end
// only.
const char* const kBalancePeriods[] = {"Balance for the defined period", "Balance at start of the period",
                                       "Balance at end of the period"};
const char* const kOperatorNames[] = {"is equal to",     "is not equal to",           "is greater than",
                                      "is less than",    "is greater than or equal to", "is less than or equal to"};
// Parallel to kOperatorNames: the name is shown, the symbol at the same position is stored.
const char* const kOperators[] = {"==", "!=", ">", "<", ">=", "<="};
const char* const kRuleNames[] = {"Round up to the next (higher) interval", "Round down to the previous (lower) interval",
                                  "Round to the nearest interval, middle value rounds up",
                                  "Round to the nearest interval, middle value rounds down"};
// Parallel to kRuleNames. Case matters: U rounds up in every case, u goes to the nearest interval
// and up only from the middle.
const char kRules[] = {'U', 'D', 'u', 'd'};
// Listed with two decimals, so 0.1 appears and is stored as "0.10". The rounding dialog selects
// its default by position, so a new interval before 1.0 shifts that default.
const double kIntervals[] = {0.05, 0.1, 0.2, 0.25, 0.5, 1.0};

LPixelRect ReportFieldDialogsRect(LWindow* w, int x, int y, int width, int height = 21) {
  const double s = w->GetBackingScaleFactor();
  // Adding 0.5 before the cast rounds to the nearest pixel for values that are not negative: 21 at
  // a factor of 1.5 is 31.5 and becomes 32.
  auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
  return {px(x), px(y), px(width), px(height)};
}

// The frame of every dialog: the separator above the buttons, Help at the left, Cancel and OK
// at the right.
void Frame(LWindow* w, int x, int y, int separatorY, int width, int buttonsY, int cancelX, bool withButtons) {
  // The separator is drawn even without buttons. OK starts 114 right of Cancel, which is Cancel's
  // width of 100 and a gap of 14.
  LCreateSeparator(w, kLSeparatorId, ReportFieldDialogsRect(w, x + 18, y + separatorY, width, 2));
  if (!withButtons) return;
  LCreateHelpButton(w, x + 18, y + buttonsY);
  LCreateCancelButton(w, x + cancelX, y + buttonsY, 100);
  LCreateOKButton(w, x + cancelX + 114, y + buttonsY, 100);
}

LDialogTemplate MakeTemplate(const char* title, int width, int height, LDialogTemplate::LayoutCallback layout) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, title, width, height, layout, false);
  return t;
}

std::string Trimmed(LWindow* w, int id) {
  return LControlTextTrimmed(w, id);
}

void AddItems(LWindow* w, int id, const char* const* items, int count) {
  for (int i = 0; i < count; ++i) LPullDownAddItem(w, id, items[i]);
}

// Runs ValidateExpression on the input's trimmed text; false with the tip at the input.
bool CheckExpression(LWindow* w, const LTemplateReport& form, int id, std::string* cleaned) {
  // The result is copied from value after the validation and not read from the control again, so a
  // change the validator makes to it is kept. On failure cleaned stays as it was.
  LShortString value(Trimmed(w, id).c_str()), message;
  if (!form.ValidateExpression(value, message)) {
    LShowBubbleTip(w, id, message.c_str());
    return false;
  }
  *cleaned = value.c_str();
  return true;
}

// Part i of a split value; empty past its parts.
std::string Part(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : std::string(); }

// Compares plain ASCII ranges, independent of the locale, so each byte of an accented letter is
// refused.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void LayOutField(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, F::kPrompt, "Enter the field details:", ReportFieldDialogsRect(w, x + 18, y + 14, 604));
  LCreateStaticText(w, F::kNameLabel, "Field name:", ReportFieldDialogsRect(w, x + 18, y + 42, 294));
  LCreateTextInput(w, F::kName, "", ReportFieldDialogsRect(w, x + 320, y + 40, 302));
  LCreateStaticText(w, F::kTypeLabel, "Field type:", ReportFieldDialogsRect(w, x + 18, y + 74, 301));
  LCreatePullDown(w, F::kType, ReportFieldDialogsRect(w, x + 320, y + 72, 302));
  LCreateStaticText(w, F::kValueLabel, "Field value:", ReportFieldDialogsRect(w, x + 18, y + 102, 296));
  LCreateButton(w, F::kEditValue, "Edit Value", ReportFieldDialogsRect(w, x + 324, y + 102, 80));
  LCreateTextInput(w, F::kValue, "", ReportFieldDialogsRect(w, x + 414, y + 102, 208));
  LCreateStaticText(w, F::kDescriptionLabel, "Field description:", ReportFieldDialogsRect(w, x + 18, y + 137, 302));
  LCreateEditView(w, F::kDescription, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), ReportFieldDialogsRect(w, x + 320, y + 134, 302, 51));
  Frame(w, x, y, 195, 604, 211, 408, withButtons);
}

void LayOutAccount(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, 103, "Select the account and balance period:", ReportFieldDialogsRect(w, x + 18, y + 14, 444, 38));
  LCreateStaticText(w, 105, "Account:", ReportFieldDialogsRect(w, x + 18, y + 66, 123));
  LCreatePullDown(w, F::kAccount, ReportFieldDialogsRect(w, x + 142, y + 64, 320));
  LCreateStaticText(w, 107, "Period:", ReportFieldDialogsRect(w, x + 18, y + 96, 123));
  LCreatePullDown(w, F::kPeriod, ReportFieldDialogsRect(w, x + 142, y + 94, 320));
  Frame(w, x, y, 124, 444, 140, 248, withButtons);
}

void LayOutComparison(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, 103, "Enter comparison condition:", ReportFieldDialogsRect(w, x + 18, y + 14, 684, 38));
  LCreateTextInput(w, F::kLeft, "", ReportFieldDialogsRect(w, x + 18, y + 64, 240));
  LCreatePullDown(w, F::kOperator, ReportFieldDialogsRect(w, x + 264, y + 64, 200));
  LCreateTextInput(w, F::kRight, "", ReportFieldDialogsRect(w, x + 470, y + 64, 232));
  LCreateStaticText(w, 109, "Value when above condition is true:", ReportFieldDialogsRect(w, x + 18, y + 98, 316));
  LCreateTextInput(w, F::kWhenTrue, "", ReportFieldDialogsRect(w, x + 342, y + 96, 360));
  LCreateStaticText(w, 111, "Value when above condition is false:", ReportFieldDialogsRect(w, x + 18, y + 130, 316));
  LCreateTextInput(w, F::kWhenFalse, "", ReportFieldDialogsRect(w, x + 342, y + 128, 360));
  Frame(w, x, y, 160, 684, 176, 488, withButtons);
}

void LayOutBool(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, 103, "Select state:", ReportFieldDialogsRect(w, x + 18, y + 16, 123));
  // The id kList serves two dialogs: here it holds the states, in the rounding dialog the rules.
  LCreatePullDown(w, F::kList, ReportFieldDialogsRect(w, x + 142, y + 14, 240));
  LCreateStaticText(w, 105, "Value name:", ReportFieldDialogsRect(w, x + 18, y + 46, 116));
  LCreateTextInput(w, F::kStateName, "", ReportFieldDialogsRect(w, x + 142, y + 44, 240));
  Frame(w, x, y, 76, 364, 92, 168, withButtons);
}

void LayOutRounding(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, 103, "Rounding Rule:", ReportFieldDialogsRect(w, x + 18, y + 16, 203));
  LCreatePullDown(w, F::kList, ReportFieldDialogsRect(w, x + 222, y + 14, 400));
  LCreateStaticText(w, 105, "Rounding Interval:", ReportFieldDialogsRect(w, x + 18, y + 46, 203));
  LCreatePullDown(w, F::kSecondList, ReportFieldDialogsRect(w, x + 222, y + 44, 400));
  LCreateStaticText(w, 107, "Expression to round:", ReportFieldDialogsRect(w, x + 18, y + 76, 196));
  LCreateTextInput(w, F::kRoundExpression, "", ReportFieldDialogsRect(w, x + 222, y + 74, 400));
  Frame(w, x, y, 106, 604, 122, 408, withButtons);
}

void LayOutRename(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, 104, "New report form name:", ReportFieldDialogsRect(w, x + 18, y + 16, 276));
  LCreateTextInput(w, F::kFormName, "", ReportFieldDialogsRect(w, x + 302, y + 14, 160));
  Frame(w, x, y, 46, 444, 62, 248, withButtons);
}

// Runs a value dialog of type T over owner from value; the built value on OK.
template <class T, class... Args>
bool RunValueDialog(LWindow* owner, std::string* value, Args&&... args) {
  // T's constructor must take the value text as its last argument, after the forwarded ones, and T
  // needs a static Template() and a Value(). On Cancel the caller's value is left untouched.
  T dialog(std::forward<Args>(args)..., value->c_str());
  if (!dialog.DoModal(owner->m_view, T::Template())) return false;
  *value = dialog.Value();
  return true;
}

}  // namespace

// ---- Name checks ----

std::string LCheckFieldName(const LTemplateReport& form, const std::string& name, const std::string& previous) {
  if (name.empty()) return "Field name cannot be empty. Please enter a field name.";
  // An unchanged name passes before the other checks; otherwise the next one would find the edited
  // field itself and report its name as taken. When a field is added, previous is empty and cannot
  // match here.
  if (name == previous) return "";
  if (form.HasField(name.c_str())) return "Entered field name is already in use. Please enter a new name.";
  // This counts bytes, which equals characters for the names that get through, since the checks
  // below admit only ASCII.
  if (name.size() > kLMaxFieldNameCharacters) {
    return "Field name must not exceed " + std::to_string(kLMaxFieldNameCharacters) +
           " characters. Please enter a shorter name.";
  }
  // Reading the first character relies on the empty name having been turned away above.
  if (!IsLetter(name[0]))
    return "Field name must begin with alphabetic character (A-Z, a-z, no spaces), e.g., Field13, XYZ, etc.";
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c))
      return "Field name must only contain alpha-numeric characters (A-Z, a-z, 0-9, no spaces), e.g., Field13, XYZ, "
             "etc.";
  return "";
}

std::string LCheckFormName(const LTemplateReport& form, const std::string& name) {
  if (name.empty()) return "Report form name cannot be empty. Please enter a report form name.";
  size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "Zoë" has
  // four bytes but counts as three.
  for (unsigned char c : name) characters += (c & 0xC0) != 0x80;
  if (characters > kLMaxFormNameCharacters) {
    return "Report form name must not exceed " + std::to_string(kLMaxFormNameCharacters) +
           " characters. Please enter a shorter name.";
  }
  LShortString safe;
  // The name must come out of LMakeSafeFileName unchanged. A name that would need altering is
  // refused rather than stored under a different spelling.
  if (!LMakeSafeFileName(name.c_str(), safe) || name != safe.c_str() || !LIsValidFormName(name.c_str()))
    return "Illegal symbols present in the report form name. Please enter a new name.";
  LShortString path;
  // A form name is taken when its file exists. The form's own present name gets no exception here,
  // unlike in LCheckFieldName.
  if (form.GetFilePath(name.c_str(), path) && LFileExists(path.c_str()))
    return "Entered report form name is already in use. Please enter a new name.";
  return "";
}

// ---- The field dialog ----

LDialogTemplate TemplateReportFieldDlg::Template() const {
  // An empty m_previous means that a field is being added; OnCreate and the name check rely on the
  // same convention.
  return MakeTemplate(m_previous.empty() ? "Add New Field" : "Edit Field", 640, 248, &LayOutField);
}

int TemplateReportFieldDlg::SelectedType() const {
  // The cast is needed because the control function takes a window that is not const; the
  // selection is only read. With nothing selected the result is 0, so callers can index the type
  // tables without checking.
  const int index = LPullDownGetSelection(const_cast<TemplateReportFieldDlg*>(this), F::kType);
  return index >= 0 && index < kLFieldTypeCount ? index : 0;
}

void TemplateReportFieldDlg::SetHint() { LSetControlPrompt(this, F::kValue, kTypeHints[SelectedType()]); }

void TemplateReportFieldDlg::OnCreate() {
  SetHelpTopic("templatereportfielddialog");
  AddItems(this, F::kType, kLFieldTypeNames, kLFieldTypeCount);
  LPullDownSetChangeCommand(this, F::kType, F::kCmdTypeChanged);
  LSetControlPrompt(this, F::kName, "e.g., Field1, F13, ABC, etc.");
  LSetControlToolTipWithShortcut(this, F::kEditValue, "Click this button if you need help entering the field value.",
                                 nullptr, 0);
  // A previous name the form doesn't know is handled like a new field: empty controls and "Account
  // Balance" as the type.
  const LTemplateReportField* field = m_previous.empty() ? nullptr : m_form.FindField(m_previous.c_str());
  if (!field) {
    LPullDownSelect(this, F::kType, 1);
  } else {
    LSetControlText(this, F::kName, field->name.c_str());
    LSetControlText(this, F::kValue, field->value.c_str());
    LSetControlText(this, F::kDescription, field->description.c_str());
    // A type code missing from the table leaves index 0, "Currency Value".
    int index = 0;
    for (int i = 0; i < kLFieldTypeCount; ++i)
      if (kLFieldTypeCodes[i] == field->type) index = i;
    LPullDownSelect(this, F::kType, index);
    // A field with a recorded error shows that error in dark red in place of the prompt, so the
    // user sees what to correct.
    if (!field->error.IsEmpty()) {
      LSetControlText(this, F::kPrompt, field->error.c_str());
      LStaticTextSetColor(this, F::kPrompt, LRGBColor{0xBE00, 0, 0});
    }
  }
  // Both calls read the selected type, so they have to follow the selection made above.
  SetHint();
  UpdateCommandStates();
}

void TemplateReportFieldDlg::UpdateCommandStates() {
  const int32_t code = kLFieldTypeCodes[SelectedType()];
  // Amounts and simple expressions are typed directly and have no value dialog. The types excluded
  // here are the ones that reach the default branch in OnCommand.
  LEnableControl(this, F::kEditValue, code != kFieldCurrency && code != kFieldExpression);
}

void TemplateReportFieldDlg::OnCommand(int command, int extraDetail) {
  if (command == F::kCmdTypeChanged) {
    // Each type has its own value format, e.g. "1:Yes" says nothing as a rounding value, so the
    // old text is dropped. Switching back does not restore it.
    LSetControlText(this, F::kValue, "");
    SetHint();
    UpdateCommandStates();
    return;
  }
  if (command == F::kEditValue) {
    // The text in the box, even if unfinished, is the starting point of the value dialog. Only the
    // account dialog also needs the business, because it lists the accounts.
    std::string value = Trimmed(this, F::kValue);
    bool built = false;
    switch (kLFieldTypeCodes[SelectedType()]) {
      case kFieldAccount:
        built = RunValueDialog<TemplateReportFieldEditAccountDlg>(this, &value, m_form, m_business);
        break;
      case kFieldComparison: built = RunValueDialog<TemplateReportFieldEditComparisonDlg>(this, &value, m_form); break;
      case kFieldTrueFalse: built = RunValueDialog<TemplateReportFieldEditBoolDlg>(this, &value, m_form); break;
      case kFieldRounding: built = RunValueDialog<TemplateReportFieldEditRoundingDlg>(this, &value, m_form); break;
      default: break;
    }
    // Setting the text only on OK keeps what the user had typed when the value dialog is
    // cancelled.
    if (built) LSetControlText(this, F::kValue, value.c_str());
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

// Checks the name first, then the value, and shows a tip at the first input that fails. m_result
// is filled only after all checks have passed, so a refused OK leaves it as it was.
bool TemplateReportFieldDlg::OnOK() {
  const std::string name = Trimmed(this, F::kName);
  const std::string problem = LCheckFieldName(m_form, name, m_previous);
  if (!problem.empty()) {
    LShowBubbleTip(this, F::kName, problem.c_str());
    return false;
  }
  const int32_t code = kLFieldTypeCodes[SelectedType()];
  LShortString value(Trimmed(this, F::kValue).c_str()), message;
  if (value.IsEmpty()) {
    LShowBubbleTip(this, F::kValue, "Field value cannot be empty. Please enter the field value.");
    return false;
  }
  bool valid = true;
  switch (code) {
    case kFieldCurrency: valid = m_form.ValidateAmountValue(value.c_str(), message); break;
    case kFieldAccount: valid = m_form.ValidateAccountValue(value.c_str(), message); break;
    // The validator gets the string object here, and m_result.value is read from that object
    // later, so a text it rewrites is the one that is stored.
    case kFieldExpression: valid = m_form.ValidateExpression(value, message); break;
    case kFieldComparison: valid = m_form.ValidateComparisonValue(value.c_str(), message); break;
    case kFieldTrueFalse: valid = m_form.ValidateTrueFalseValue(value.c_str(), message); break;
    // Rounding is the one type code left for this branch, as SelectedType keeps the index within
    // the table.
    default: valid = m_form.ValidateRoundingValue(value.c_str(), message); break;
  }
  if (!valid) {
    LShowBubbleTip(this, F::kValue, message.c_str());
    return false;
  }
  LLongString description;
  LGetControlTextLong(this, F::kDescription, &description);
  m_result.name = name;
  m_result.type = code;
  m_result.value = value.c_str();
  m_result.description = std::string(description.c_str()).substr(0, 259);
  return true;
}

// ---- The account value dialog ----

LDialogTemplate TemplateReportFieldEditAccountDlg::Template() {
  return MakeTemplate("Edit Account Value", 480, 177, &LayOutAccount);
}

void TemplateReportFieldEditAccountDlg::OnCreate() {
  SetHelpTopic("templatereportfieldeditaccountdialog");
  // The parts are account, period start and period end. For "1110:PERIODSTART:" the first is 1110,
  // the second is filled and the third is empty, which selects "Balance at start of the period".
  const std::vector<std::string> parts = LSplitFieldValue(m_value.c_str());
  AddItems(this, F::kAccount, kAccountWords, 5);
  // -1 means no match so far. The five group words are compared first, and an account can be
  // selected only while none of them has matched.
  int selected = -1;
  for (int i = 0; i < 5; ++i)
    if (Part(parts, 0) == std::string(kAccountWords[i]).substr(0, std::string(kAccountWords[i]).find(' '))) selected = i;
  LShortString accounts;
  // If the table can't be opened, the list holds just the five group words and the dialog still
  // works.
  if (LOpenTable(accounts, m_business.DataFolder(), "Accounts", "ID")) {
    LDataTableScan scan(accounts.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      // Deleted accounts are not offered, so a value that names one finds no match in the list.
      if (scan.Record().GetInt("Deleted", 0) != 0) continue;
      LShortString description;
      scan.Record().GetString("Description", "", description);
      // The key must come first and be followed by a space, because OnOK gets the account back by
      // cutting there: "1110 - Checking" gives 1110.
      const std::string entry = std::string(scan.Record().Key()) + " - " + description.c_str();
      const int index = LPullDownAddItem(this, F::kAccount, entry.c_str());
      if (selected < 0 && !Part(parts, 0).empty() && Part(parts, 0) == scan.Record().Key()) selected = index;
    }
  }
  // With no match, as for a new field, the first entry is selected, "ASSET - All Assets".
  LPullDownSelect(this, F::kAccount, selected < 0 ? 0 : selected);
  AddItems(this, F::kPeriod, kBalancePeriods, 3);
  const bool start = !Part(parts, 1).empty(), end = !Part(parts, 2).empty();
  // Only one filled end selects entry 1 or 2. Both filled or both empty give entry 0, the balance
  // for the whole period.
  LPullDownSelect(this, F::kPeriod, start && !end ? 1 : end && !start ? 2 : 0);
}

bool TemplateReportFieldEditAccountDlg::OnOK() {
  std::string account = LPullDownSelectedText(this, F::kAccount);
  // If the text has no space, find returns npos and substr keeps all of it.
  account = account.substr(0, account.find(' '));
  // The words PERIODSTART and PERIODEND are stored literally, not as dates. The colons stay even
  // where an end is left out, so each part keeps its position: account 1110 with entry 2 gives
  // "1110::PERIODEND".
  const char* const formats[] = {"%s:PERIODSTART:PERIODEND", "%s:PERIODSTART:", "%s::PERIODEND"};
  const int period = LPullDownGetSelection(this, F::kPeriod);
  char value[300];
  // A selection outside the three entries uses the first format. snprintf cuts the text to the
  // buffer, at most 299 characters and the terminator.
  snprintf(value, sizeof value, formats[period >= 0 && period < 3 ? period : 0], account.c_str());
  m_value = value;
  return true;
}

// ---- The comparison value dialog ----

LDialogTemplate TemplateReportFieldEditComparisonDlg::Template() {
  return MakeTemplate("Edit Comparison Expression Value", 720, 213, &LayOutComparison);
}

void TemplateReportFieldEditComparisonDlg::OnCreate() {
  SetHelpTopic("templatereportfieldeditcomparisondialog");
  AddItems(this, F::kOperator, kOperatorNames, 6);
  for (int id : {F::kLeft, F::kRight, F::kWhenTrue, F::kWhenFalse})
    LSetControlPrompt(this, id, id == F::kLeft || id == F::kWhenTrue ? "e.g., Field1" : "e.g., Field2");
  // A new value leaves the operator unselected by this code; OnOK then stores "==".
  if (m_value.empty()) return;
  const std::vector<std::string> parts = LSplitFieldValue(m_value.c_str());
  auto part = [&parts](size_t i) { return Part(parts, i); };
  // The stored order is left, operator, right, value when true, value when false. Part 1 is the
  // operator and is matched against kOperators below; missing parts leave their inputs empty.
  LSetControlText(this, F::kLeft, part(0).c_str());
  LSetControlText(this, F::kRight, part(2).c_str());
  LSetControlText(this, F::kWhenTrue, part(3).c_str());
  LSetControlText(this, F::kWhenFalse, part(4).c_str());
  for (int i = 0; i < 6; ++i)
    if (part(1) == kOperators[i]) LPullDownSelect(this, F::kOperator, i);
}

bool TemplateReportFieldEditComparisonDlg::OnOK() {
  std::string texts[4];
  const int ids[4] = {F::kLeft, F::kRight, F::kWhenTrue, F::kWhenFalse};
  // Stops at the first expression that fails, with the tip at its input. m_value is assigned only
  // after all four have passed.
  for (int i = 0; i < 4; ++i)
    if (!CheckExpression(this, m_form, ids[i], &texts[i])) return false;
  const int op = LPullDownGetSelection(this, F::kOperator);
  // The operator goes between the first two texts. F1, "is greater than", F2, 10 and 0 give
  // "F1:>:F2:10:0".
  m_value = texts[0] + ":" + kOperators[op >= 0 && op < 6 ? op : 0] + ":" + texts[1] + ":" + texts[2] + ":" + texts[3];
  return true;
}

// ---- The true/false value dialog ----

LDialogTemplate TemplateReportFieldEditBoolDlg::Template() {
  return MakeTemplate("Edit True/False Value", 400, 129, &LayOutBool);
}

void TemplateReportFieldEditBoolDlg::OnCreate() {
  SetHelpTopic("templatereportfieldeditbooldialog");
  // False is added first so that the index equals the stored digit: 0 for False, 1 for True.
  LPullDownAddItem(this, F::kList, "False");
  LPullDownAddItem(this, F::kList, "True");
  LPullDownSetChangeCommand(this, F::kList, 1101);
  const std::vector<std::string> parts = LSplitFieldValue(m_value.c_str());
  // Only a value with a 0 or 1 and a second part is taken over. Anything else, an empty value
  // included, starts as True with the name "Yes".
  if ((Part(parts, 0) == "0" || Part(parts, 0) == "1") && parts.size() > 1) {
    LPullDownSelect(this, F::kList, Part(parts, 0) == "1" ? 1 : 0);
    LSetControlText(this, F::kStateName, Part(parts, 1).c_str());
  } else {
    LPullDownSelect(this, F::kList, 1);
    LSetControlText(this, F::kStateName, "Yes");
  }
}

void TemplateReportFieldEditBoolDlg::OnCommand(int command, int extraDetail) {
  if (command == 1101) {
    // Choosing a state replaces the name with that state's default, even one the user typed, so a
    // custom name has to be entered after the state.
    LSetControlText(this, F::kStateName, LPullDownGetSelection(this, F::kList) == 1 ? "Yes" : "No");
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

// Accepts any input: a long name is shortened without a message and an empty one gives "1:" or
// "0:". The joined value is checked when the field dialog is confirmed.
bool TemplateReportFieldEditBoolDlg::OnOK() {
  LShortString name;
  LCopyFirstCharacters(name, Trimmed(this, F::kStateName).c_str(), 21);
  m_value = std::to_string(LPullDownGetSelection(this, F::kList) == 1 ? 1 : 0) + ":" + name.c_str();
  return true;
}

// ---- The rounding value dialog ----

LDialogTemplate TemplateReportFieldEditRoundingDlg::Template() {
  return MakeTemplate("Edit Rounding Value", 640, 159, &LayOutRounding);
}

void TemplateReportFieldEditRoundingDlg::OnCreate() {
  SetHelpTopic("templatereportfieldeditroundingdialog");
  AddItems(this, F::kList, kRuleNames, 4);
  for (double interval : kIntervals) {
    char text[32];
    // This text is also what OnOK stores, and the lookup below searches for it, so a change of
    // format affects how existing values are found.
    snprintf(text, sizeof text, "%.2f", interval);
    LPullDownAddItem(this, F::kSecondList, text);
  }
  LSetControlPrompt(this, F::kRoundExpression, "e.g., Field1");
  const std::vector<std::string> parts = LSplitFieldValue(m_value.c_str());
  // Rule and interval must both be recognised before the value is taken over. With "x:0.05:F1" the
  // rule stays -1, so the defaults are selected and the expression input is left empty.
  int rule = -1, interval = -1;
  for (int i = 0; i < 4; ++i)
    if (Part(parts, 0).size() == 1 && Part(parts, 0)[0] == kRules[i]) rule = i;
  if (parts.size() > 1) interval = LPullDownFindItem(this, F::kSecondList, Part(parts, 1).c_str());
  if (rule >= 0 && interval >= 0) {
    LPullDownSelect(this, F::kList, rule);
    LPullDownSelect(this, F::kSecondList, interval);
    LSetControlText(this, F::kRoundExpression, Part(parts, 2).c_str());
  } else {
    // The defaults are rounding to the nearest interval with the middle going up, and an interval
    // of 1.00.
    LPullDownSelect(this, F::kList, 2);
    LPullDownSelect(this, F::kSecondList, 5);
  }
}

bool TemplateReportFieldEditRoundingDlg::OnOK() {
  std::string expression;
  // The expression is the only free text here, so it is the only part that can refuse OK.
  if (!CheckExpression(this, m_form, F::kRoundExpression, &expression)) return false;
  const int rule = LPullDownGetSelection(this, F::kList);
  std::string interval = LPullDownSelectedText(this, F::kSecondList);
  // Building a string from the single rule character makes the plus signs join texts; a bare char
  // plus a literal would be pointer arithmetic. The result looks like "u:0.05:Field1". A missing
  // rule selection falls back to the same rule as in OnCreate.
  m_value = std::string(1, kRules[rule >= 0 && rule < 4 ? rule : 2]) + ":" + interval + ":" + expression;
  return true;
}

// ---- The form name dialog ----

LDialogTemplate TemplateReportFormRenameDlg::Template() {
  return MakeTemplate("Rename Report Form", 480, 99, &LayOutRename);
}

void TemplateReportFormRenameDlg::OnCreate() {
  SetHelpTopic("templatereportformrenamedialog");
  // Starts from the form's present name, so that a small correction needs no retyping.
  LSetControlText(this, F::kFormName, m_form.Name());
}

// Keeps the accepted name in m_name and does no more; no file is renamed here. After a refusal
// m_name is unchanged and the dialog shows the reason at the input.
bool TemplateReportFormRenameDlg::OnOK() {
  const std::string name = Trimmed(this, F::kFormName);
  const std::string problem = LCheckFormName(m_form, name);
  if (!problem.empty()) {
    LShowBubbleTip(this, F::kFormName, problem.c_str());
    return false;
  }
  m_name = name;
  return true;
}
