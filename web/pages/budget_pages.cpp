// The budget list, the new-budget form, the budget form and the budget report form.
#include "web/pages/budget_pages.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string_map.h"
#include "ledger/budgets.h"
#include "web/pages/form_page.h"
#include "web/pages/ledger_list_rows.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/form_fields.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// The first field of account row k (from 0): its label; then the total and the months.
constexpr int kFirstRowField = 400;
constexpr int kRowFields = 20;
int RowField(size_t row, int column) { return kFirstRowField + kRowFields * static_cast<int>(row) + column; }

constexpr LStandardTopLinks kBudgetPagesListLinks("help/budgetlistweb.html");

const LWebColumnSpec kBudgetColumns[] = {{"Budget", 45, 0, true, nullptr},
                                         {"Description", 15, 0, true, nullptr},
                                         {"Last Used", 15, 0, true, nullptr},
                                         {nullptr, 0, 0, false, nullptr}};
const char* const kBudgetPhoneColumns[] = {"Budget", "Last Used", "Delete"};
const LRecordListPage::Kind kBudgetRows = {
    .columns = kBudgetColumns,
    .phoneColumns = kBudgetPhoneColumns,
    .openPage = "budgetprop",
    .deletePage = "budgetdelete",
    .editTitle = "Edit Budget",
    .deleteTitle = "Delete Budget",
    .addAddress = "budgetnew?onok=budgetlist&oncancel=budgetlist",
    .addCaption = "Add New Budget"};

class BudgetListPage : public LRecordListPage {
 public:
  explicit BudgetListPage(LWebRequest& request) : LRecordListPage(request, "Budgets List", kBudgetPagesListLinks, kBudgetRows) {}

 private:
  void AddRecords(LProfile& profile) override {
    std::vector<LBudgetListRow> budgets;
    ListBudgets(profile, budgets);
    for (const LBudgetListRow& budget : budgets) {
      // Keys are a prefix and a number: the number orders them.
      const size_t digits = budget.key.find_first_of("0123456789");
      const std::string sortKey = digits == std::string::npos ? "0" : budget.key.substr(digits, 18);
      AddRecordRow(budget.key.c_str(), budget.key.c_str(), sortKey.c_str(), [&](LWebTableRow& row) {
        row.AddNumericSortColumn(0);
        row.AddCellFormat("%H", budget.description.c_str());
        row.AddCellFormat("%H", budget.lastUsed.c_str());
      });
    }
  }
};

class BudgetNewPage : public LWebFormPage {
 public:
  explicit BudgetNewPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Create Budget");
    SetDefaultTargets("budgetlist", "budgetlist");
    okCaption = "Create";
    AddTopLinks(LStandardTopLinks("help/budgetcreateweb.html"));
  }

  void BuildForm() override {
    LBudgetCreateValues values;  // profit and loss from today
    LFormatDate(LCurrentTime(), values.startDate);
    LWriteFormFields(*this, LProfile(), BudgetCreateFormFields(), values);
  }

  void WriteBody() override {
    m_request.Printf("<tr><td colspan=2>Specify the start of fiscal year and type for the new budget.</td></tr><tr><td>");
    WriteDateField(101, "Date:", GetFieldText(101), GetFieldTitle(101));
    m_request.Printf("</td></tr><tr><td colspan=2>&nbsp;</td></tr><tr><td colspan=2><fieldset><legend>Choose the "
                     "budget type</legend>");
    for (const auto& [id, label] : {std::pair<int, const char*>{102, "Balance Sheet (ending balance)."},
                                    {103, "Profit and Loss (all activity for the year)."}})
      m_request.Printf("<label class=check><input type=radio name=rbg1 id=%d value=%d%s>%H</label><br>", id, id,
                       IsRadioChecked(id) ? " checked" : "", label);
    m_request.Printf("</fieldset></td></tr>");
  }

  bool OnSubmit() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    LBudgetCreateValues values;
    LReadFormFields(*this, profile, BudgetCreateFormFields(), values);
    if (values.startDate.IsEmpty()) LFormatDate(LCurrentTime(), values.startDate);
    LShortString key;
    const LOperationOutcome created = CreateBudget(profile, values, key);
    if (!LShowFormOutcome(*this, profile, created, LFormOutcomeFields(BudgetCreateFormFields()))) return false;
    // The accounts of its kind are placed now, so that showing the budget writes nothing; the
    // date shown as "Last Used" stays the fiscal start given.
    LBudgetEditor editor;
    if (!LShowFormOutcome(*this, profile, editor.Open(profile, key.c_str()))) return false;
    LTime start = 0;
    int year = 0, month = 0, day = 0;
    if (sscanf(values.startDate.c_str(), "%d-%d-%d", &year, &month, &day) == 3)
      (void)LMakeTime(&start, year, month, day, 0, 0, 0);
    editor.SetToday(start);
    if (!LShowFormOutcome(*this, profile, editor.Save())) return false;
    LLongString next;
    next.AppendFormat("budgetprop?id=%U&onok=budgetlist&oncancel=budgetlist", key.c_str());
    Redirect(next.c_str());
    return true;
  }
};

// The form's totals: each row's months summed as they change (the server sums them again).
constexpr const char kBudgetScript[] =
    "function budgetAmount(text) {var whole = '', fraction = '', inFraction = false, negative = false;\n"
    " for (var i = 0; i < text.length; i++) {var c = text.charAt(i);\n"
    "  if (c >= '0' && c <= '9') {if (inFraction) fraction += c; else whole += c;}\n"
    "  else if (c == cDecimalCharacter) inFraction = true; else if (c == '-') negative = true;}\n"
    " fraction = (fraction + '000000').substr(0, iCurrencyDigits);\n"
    " var amount = Number(whole || '0') * Math.pow(10, iCurrencyDigits) + Number(fraction || '0');\n"
    " return negative ? -amount : amount;}\n"
    "function budgetText(amount) {if (amount == 0) return ''; var negative = amount < 0; amount = Math.abs(amount);\n"
    " var scale = Math.pow(10, iCurrencyDigits), whole = Math.floor(amount / scale), fraction = amount % scale;\n"
    " var text = String(whole).replace(/\\B(?=(\\d{3})+(?!\\d))/g, szThousandsSymbol);\n"
    " if (iCurrencyDigits > 0) text += cDecimalCharacter + String(fraction + scale).substr(1);\n"
    " text = iCurrencyOrder == 0 ? szCurrencySymbol + text : text + szCurrencySymbol;\n"
    " return (negative ? '-' : '') + text + ' ';}\n"
    "function doApplyLineTotal(row) {var sum = 0;\n"
    " for (var m = 2; m <= iMonthColumns + 1; m++) {var f = document.getElementById(String(400 + 20 * row + m));\n"
    "  var a = budgetAmount(f.value); f.value = budgetText(a); sum += a;}\n"
    " document.getElementById(String(400 + 20 * row + 1)).value = budgetText(sum);}\n"
    "function doApplyTotal() {var rows = Number(document.getElementsByName('iRowLength')[0].value);\n"
    " for (var r = 0; r < rows; r++) doApplyLineTotal(r);}\n";

class BudgetPropPage : public LWebFormPage {
 public:
  explicit BudgetPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = std::string(m_request.Param("id")).substr(0, 259);
    SetTitle("Edit Budget");
    SetDefaultTargets("budgetlist", "budgetlist");
    okCaption = "Save Changes";
    const bool mobile = LIsMobileBrowser(m_request);
    const LStandardTopLinks links("budgetlist", "Budget List", "help/budgetmainweb.html");
    AddTopLinks(mobile ? links + 1 : links);
    m_viewer = LIsWebViewer(m_request);
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    if (m_opened && !m_id.empty()) m_outcome = m_editor.Open(m_profile, m_id.c_str());
    const char* symbol = m_profile.CurrencySymbol();
    AddScriptFormat("var nPrivileges = %d;\nvar cDecimalCharacter = \"%J\";\nvar iCurrencyDigits = %d;\n"
                    "var szCurrencySymbol = \"%J\";\nvar szThousandsSymbol = \"%J\";\nvar iCurrencyOrder = %d;\n"
                    "var nCurrencySymbolLength = %d;\nvar iMonthColumns = %d;\n",
                    m_viewer ? kLPrivViewer : kLPrivUser, m_profile.DecimalSymbol(), m_profile.CurrencyDigits(), symbol,
                    m_profile.ThousandsSymbol(), m_profile.CurrencyOrder(), static_cast<int>(strlen(symbol)),
                    m_editor.MonthCount());
    AddScriptText(kBudgetScript);
  }

  bool Exists() const { return m_opened && !m_id.empty() && m_outcome.IsSaved() && !m_editor.Rows().empty(); }

  void BuildForm() override {
    if (!Exists()) return;
    // The rows as stored now: a save over rows another save has changed since is refused.
    LFormBase base;
    base.SetKey(m_id.c_str());
    const std::string stored = StoredRows();
    base.Add("Rows", stored, stored);
    m_formBase = base.Text();
    const std::vector<LBudgetEditorRow>& rows = m_editor.Rows();
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].cells.size(); ++c)
        SetFieldText(RowField(r, 1 + static_cast<int>(c)), rows[r].cells[c].c_str());
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    if (!m_outcome.IsSaved()) m_request.Printf("<tr><td class=fielderror>%H</td></tr>", m_outcome.message.c_str());
    if (!Exists()) return;
    const bool mobile = LIsMobileBrowser(m_request);
    const std::vector<std::string>& titles = m_editor.ColumnTitles();
    m_request.Printf("<tr><td><div class=\"tablebox inputgrid\"><table class=hltbl><tr class=hlhtr height=25>"
                     "<td class=hlhtd>Chart</td>");
    for (size_t i = 1; i < titles.size(); ++i) m_request.Printf("<td class=hlhtd>%H</td>", titles[i].c_str());
    m_request.Printf("</tr>");
    const std::vector<LBudgetEditorRow>& rows = m_editor.Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      m_request.Printf("<tr class=%s><td>%H</td>", r % 2 == 0 ? "tr1" : "tr0", rows[r].account.c_str());
      const int total = RowField(r, 1);
      m_request.Printf("<td align=right><input type=text size=10 readonly class=readonly name=%d id=%d value='%A' "
                       "aria-label='%A Annual Total'></td>",
                       total, total, GetFieldText(total), rows[r].account.c_str());
      for (int m = 0; m < m_editor.MonthCount(); ++m) {
        const int id = RowField(r, 2 + m);
        m_request.Printf("<td align=right><input type=text size=%d name=%d id=%d value='%A' aria-label='%A %A' %s></td>",
                         mobile ? 10 : 8, id, id, GetFieldText(id), rows[r].account.c_str(),
                         titles[static_cast<size_t>(2 + m)].c_str(),
                         m_viewer ? "readonly class=readonly" : "data-onblur=\"doApplyTotal();\"");
      }
      m_request.Printf("</tr>");
    }
    m_request.Printf("</table></div></td></tr>");
    WriteHiddenField("iRowLength", std::to_string(rows.size()).c_str());
  }

  bool OnSubmit() override {
    if (!Exists()) return true;  // an unknown budget changes nothing
    LFormBase base;
    if (*m_request.Param("formbase") &&
        (!LFormBase::FromText(m_request.Param("formbase"), m_id.c_str(), base) || !base.WasStored("Rows", StoredRows()))) {
      LFormConflict conflict;
      conflict.fields.emplace_back("Rows");
      return LShowFormOutcome(*this, m_profile, LFormConflictOutcome(conflict, "budget"));
    }
    const std::vector<LBudgetEditorRow>& rows = m_editor.Rows();
    std::vector<std::string> months(static_cast<size_t>(m_editor.MonthCount()));
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int m = 0; m < m_editor.MonthCount(); ++m) {
        const std::string text = GetFieldTextTrimmed(RowField(r, 2 + m));
        int64_t amount = 0;
        if (!text.empty() && !m_profile.ParseMoneyChecked(text.c_str(), &amount)) {
          SetFieldError(RowField(r, 2 + m), "Enter an amount.");
          return false;
        }
        months[static_cast<size_t>(m)] = text;
      }
      m_editor.SetRowMonthTexts(static_cast<int>(r), months);
    }
    return LShowFormOutcome(*this, m_profile, m_editor.Save());
  }

 private:
  // The budget's rows as its record holds them now; empty when it cannot be read.
  std::string StoredRows() {
    LDataRecord budget;
    if (!m_profile.m_budgets || !budget.Load(m_profile.m_budgets->Folder(), m_id.c_str())) return {};
    return LStoredBudgetRowsText(budget);
  }

  std::string m_id, m_formBase;
  LProfile m_profile;
  LBudgetEditor m_editor;
  LOperationOutcome m_outcome = LOperationOutcome::Saved();
  bool m_opened = false;
  bool m_viewer = false;
};

// The look-up of the chosen budget's description and the Generate button's state.
constexpr const char kBudgetReportScript[] =
    "function budgetChoice() {return document.getElementsByName('100')[0];}\n"
    "function enableGenerate() {var s = budgetChoice(), inputs = document.getElementsByTagName('input');\n"
    " for (var i = 0; i < inputs.length; i++) if (inputs[i].value == 'Generate') inputs[i].disabled = !s || s.options.length == 0;}\n"
    "function UpdateCustInfo(text) {var parts = String(text).split('&');\n"
    " for (var i = 0; i < parts.length; i++) {var eq = parts[i].indexOf('=');\n"
    "  if (eq > 0 && parts[i].substr(0, eq).trim() == 'desc') document.getElementById('101').value =\n"
    "   decodeURIComponent(parts[i].substr(eq + 1).replace(/\\+/g, ' '));}\n"
    " enableGenerate();}\n"
    "function generateRequest(index) {var s = budgetChoice(); if (!s || s.selectedIndex < 0) return;\n"
    " var r = new XMLHttpRequest(); r.open('GET', 'cbudselchange?bKey=' + encodeURIComponent(s.options[s.selectedIndex].text), true);\n"
    " r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) UpdateCustInfo(r.responseText);}; r.send();}\n"
    "window.addEventListener('load', enableGenerate, false);\n";

class BudgetReportsPage : public LWebFormPage {
 public:
  explicit BudgetReportsPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetReportForm("Budget Reports", "generatereportperiod", "help/budgetreportweb.html");
    AddScriptText(kBudgetReportScript);
    if (LOpenSessionBusiness(m_request, m_profile)) ListBudgets(m_profile, m_budgets);
  }

  void BuildForm() override {
    for (const LBudgetListRow& budget : m_budgets) {
      if (!budget.description.empty()) {
        SetFieldText(101, budget.description.c_str());
        break;
      }
    }
  }

  void WriteBody() override {
    std::vector<std::string> keys;
    for (const LBudgetListRow& budget : m_budgets) keys.push_back(budget.key);
    WriteChoiceList(100, "Select Budget:", keys, "data-onchange=\"generateRequest(1);\"");
    m_request.Printf("<tr><td><label for=101>Description:</label></td><td><input type=text name=101 id=101 size=24 "
                     "readonly class=readonly value='%A'></td></tr>",
                     GetFieldText(101));
    WriteCheckBox(102, "Save As CSV");
  }

  bool OnSubmit() override {
    const char* key = GetFieldSelectedText(100);
    bool known = false;
    for (const LBudgetListRow& budget : m_budgets) known = known || budget.key == key;
    if (!known) {
      SetFieldError(100, "Choose a budget.");
      return false;
    }
    LStringMap parameters;
    parameters.Set("reportType", "28");
    parameters.Set("outputType", *GetFieldText(102) ? "csv" : "pdf");
    parameters.Set("budgetKey", key);
    parameters.Set("profile", m_request.Session().GetValue("profile"));
    return LHandOverPeriodReport(*this, parameters);
  }

 private:
  LProfile m_profile;
  std::vector<LBudgetListRow> m_budgets;
};

}  // namespace

void HandleBudgetList(LWebRequest& request) { LServeWebPage<BudgetListPage>(request); }

void HandleBudgetNew(LWebRequest& request) { LServeWebPage<BudgetNewPage>(request); }

void HandleBudgetProp(LWebRequest& request) { LServeWebPage<BudgetPropPage>(request); }

void HandleBudgetReports(LWebRequest& request) { LServeWebPage<BudgetReportsPage>(request); }
