// The customer list and the customer form with its three tabs.
#include "web/pages/sales_customers.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/record_rows.h"
#include "contacts/customers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr LStandardTopLinks kListLinks("help/customerslistweb.html");
constexpr LStandardTopLinks kPropLinks("customerlist", "Customers List", "help/customersmainweb.html");
constexpr auto kMobilePropLinks =
    LStandardTopLinks::WithoutMain("customerlist", "Customers", "help/customersmainweb.html");

class CustomerListPage : public LWebPage {
 public:
  explicit CustomerListPage(LWebRequest& request) : LWebPage(request, "Customers List") {
    AddTopLinks(kListLinks);
  }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    const bool mobile = LIsMobileBrowser(m_request);
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      m_request.Printf("<center>The business cannot be opened.</center>");
      return;
    }
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    static const LWebColumnSpec kDesktop[] = {
        {"Customer", 17, 0, true, nullptr},    {"Balance", 12, 2, true, nullptr},
        {"Due Date", 14, 1, true, nullptr},    {"Last Invoice", 14, 1, true, nullptr},
        {"Salesperson", 16, 0, true, nullptr}, {"Group", 16, 0, true, nullptr},
        {"Statement", 2, 1, false, nullptr},   {"Edit", 2, 1, false, nullptr},
        {nullptr, 0, 0, false, nullptr}};
    static const LWebColumnSpec kMobile[] = {{"Customer", 45, 0, true, nullptr},
                                             {"Balance", 12, 2, true, nullptr},
                                             {"Due", 25, 1, true, nullptr},
                                             {nullptr, 0, 0, false, nullptr}};
    table.SetColumns(mobile ? kMobile : kDesktop);
    if (!viewer) table.AddColumn(mobile ? "" : "Delete", 2, 1, false);
    LDataTableScan scan(profile.m_customers->Folder());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const LDataRecord& customer = scan.Record();
      const std::string id = LEscapedKeyText(customer.Key());
      auto row = std::make_unique<LWebTableRow>();
      for (int column : {1, 2, 3}) row->AddNumericSortColumn(column);
      LLongString address;
      address.AppendFormat("customerprop?id=%s", id.c_str());
      row->AddCellFormatWithSortKey(customer.Key(), "<a href=\"%A\">%H</a>&nbsp;&nbsp;", address.c_str(),
                                    customer.Key());
      LContactSummary shown;
      LReadContactSummary(customer, shown);
      const int64_t balance = shown.balance;
      LShortString text;
      profile.FormatMoney(balance, text, " ");
      row->AddCellFormatWithSortKey(std::to_string(balance).c_str(), "%H", text.c_str());
      row->AddCellFormat("%H", shown.oldestDue.c_str());
      if (!mobile) {
        row->AddCellFormat("%H", shown.lastInvoice.c_str());
        row->AddCellFormat("%H", shown.salesPerson.c_str());
        row->AddCellFormat("%H", shown.group.c_str());
        LLongString statement;
        statement.AppendFormat("customstatement?id=%s", id.c_str());
        row->AddImageLinkCell(statement.c_str(), "create_invoice.svg", "Statement");
        row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Customer");
      }
      if (!viewer) {
        address.Clear();
        address.AppendFormat("customerdelete?id=%s", id.c_str());
        row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Customer");
      }
      table.AddRow(std::move(row));
    }
    if (!viewer) LWriteAddButtonForm(m_request, "customerprop?onok=customerlist&oncancel=customerlist", "Add New Customer");
    LWriteListTable(*this, table);
  }
};

// The "Prefers Invoices By" options and the stored PreferredMethod of each.
const char* const kPreferred[] = {"Default", "Email", "Fax", "Pay", "Record Only", "Print"};
constexpr int kPreferredStored[] = {0, 2, 3, 5, 4, 1};
const char* const kTerms[] = {"COD", "Pay in Days"};

// The tabs: each shows the rows of its controls' range and hides the others.
constexpr const char kTabScript[] =
    "var nPrivileges = %d;\n"
    "function showRange(first, last, on) {for (var id = first; id <= last; id++) {var e = "
    "document.getElementById(id); if (!e) continue; var tr = e; while (tr && tr.tagName != 'TR') tr = tr.parentNode;"
    "if (tr) tr.style.display = on ? '' : 'none';}}\n"
    "function showTab(tab) {showRange(2001, 2015, tab == 0); showRange(4000, 4007, tab == 1); "
    "showRange(5001, 5005, tab == 2); var ids = [1000, 1001, 1002]; var pages = ['customersmainweb.html', "
    "'customersadditionaloptionsweb.html', 'customersadditionalinfoweb.html']; for (var i = 0; i < 3; i++) "
    "{var b = document.getElementById(ids[i]); if (b) b.disabled = (i == tab);} var links = "
    "document.getElementsByTagName('a'); for (var i = 0; i < links.length; i++) {if (links[i].textContent == "
    "'Help') links[i].href = links[i].href.replace(/[^\\/]*$/, pages[tab]);}}\n"
    "function doShowMainOptions() {showTab(0);}\n"
    "function doShowAdditionalOptions() {showTab(1);}\n"
    "function doShowOtherInfo() {showTab(2);}\n"
    "function doOnLoad() {var inputs = document.getElementsByTagName('input'); for (var i = 0; i < inputs.length; "
    "i++) {if (inputs[i].value == 'Save Changes') inputs[i].disabled = (nPrivileges == 3);}"
    "var t = document.getElementById('webCustomerPage'); if (t) t.className = ''; doShowMainOptions();}\n"
    "window.onload = doOnLoad;";

class CustomerPropPage : public LWebFormPage {
 public:
  explicit CustomerPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = m_request.Param("id");
    SetTitle(m_id.empty() ? "Add New Customer" : "Edit Customer");
    SetDefaultTargets("customerlist", "customerlist");
    okCaption = "Save Changes";
    topButtonRow = false;
    const bool mobile = LIsMobileBrowser(m_request);
    AddTopLinks(mobile ? kMobilePropLinks : kPropLinks);
    if (mobile) {
      LLongString statement;
      statement.AppendFormat("customstatement?id=%s", LEscapedKeyText(m_id.c_str()).c_str());
      AddSubmitButton("Statement", statement.c_str());
    }
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    m_exists = m_opened && !m_id.empty() && m_stored.Load(m_profile.m_customers->Folder(), m_id.c_str());
    AddScriptFormat(kTabScript, LWebScriptPrivilege(m_request));
  }
  ~CustomerPropPage() override { m_stored.Reset(); }

  // The terms drop-down shows stored terms as LTermsChoiceOf reads them.
  void SelectTerms(int32_t paymentTerms) {
    const LTermsChoice choice = LTermsChoiceOf(paymentTerms);
    if (choice != LTermsChoice::kNone)
      SetFieldSelectedText(4003, choice == LTermsChoice::kCashOnDelivery ? "COD" : "Pay in Days");
  }

  void BuildForm() override {
    if (!m_exists) {
      SetFieldText(2014, "1");
      SetFieldSelectedText(4001, "Default");
      LNewCustomerDefaults defaults;
      if (m_opened) LReadNewCustomerDefaults(m_profile, defaults);
      SetFieldText(4002, defaults.taxExempt ? "1" : "");
      SelectTerms(defaults.paymentTerms);
      SetFieldInt(4004, defaults.paymentTermsDays);
      SetFieldText(4007, "Default");
      return;
    }
    SetFieldText(2001, m_stored.Key());
    LContactSummary summary;
    LReadContactSummary(m_stored, summary);
    const std::pair<int, const LLongString*> texts[] = {
        {2002, &summary.contact},        {2003, &summary.contactFirst},    {2004, &summary.fullAddress},
        {2015, &summary.vrn},            {2005, &summary.phone},           {2006, &summary.phone2},
        {2007, &summary.fax},            {2008, &summary.email},           {2013, &summary.additionalInfo},
        {4000, &summary.fullShipAddress}, {4005, &summary.salesPerson},    {4006, &summary.notes},
        {5004, &summary.oldestDue},      {5005, &summary.lastInvoice}};
    for (const auto& [id, text] : texts) SetFieldText(id, text->c_str());
    SetFieldText(2014, summary.active != 0 ? "1" : "");
    int option = 0;
    for (int i = 0; i < 6; ++i)
      if (kPreferredStored[i] == summary.preferredMethod) option = i;
    SetFieldSelectedText(4001, kPreferred[option]);
    SetFieldText(4002, summary.tax == 1 ? "1" : "");
    SelectTerms(summary.paymentTerms);
    SetFieldInt(4004, summary.paymentTermsDays);
    SetFieldText(4007, summary.group.c_str());
    LShortString text;
    m_profile.FormatMoney(summary.openingBalance, text, " ");
    SetFieldText(5001, text.c_str());
    m_profile.FormatMoney(summary.balance, text, " ");
    SetFieldText(5002, text.c_str());
    // What the sheet shows of the customer, read back as a submission of it unchanged reads it.
    LCustomerSheetValues stored, shown;
    if (ReadCustomerSheetValues(m_profile, m_id.c_str(), stored) && ReadSheet(shown))
      m_formBase = LFormBaseText(CustomerFormFields(), m_id.c_str(), stored, shown);
  }

  void WriteBody() override {
    const bool mobile = LIsMobileBrowser(m_request);
      IncludeScriptFile("combobox.js");
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    WriteTextField(2001, mobile ? "Name:" : "Customer Name:", 259, 24);
    WriteTextField(2002, mobile ? "Contact:" : "Contact Person:", 259, 24);
    WriteTextField(2003, mobile ? "First Name:" : "Contact First Name:", 259, 24);
    WriteTextArea(2004, "Address:", 4, 24);
    WriteTextField(2015, "VAT registration number:", 259, 24);
    WriteTextField(2005, mobile ? "Phone 1:" : "Phone (primary):", 259, 24);
    WriteTextField(2006, mobile ? "Phone 2:" : "Phone (alternative):", 259, 24);
    WriteTextField(2007, "Fax:", 259, 24);
    WriteTextField(2008, "Email:", 259, 24);
    WriteTextField(2013, "Additional Info:", 259, 24);
    WriteCheckBox(2014, "This customer is active");
    WriteTextArea(4000, "Shipping Address:", 4, 24);
    WriteSelect(4001, "Prefers Invoices By:", kPreferred, 6);
    WriteCheckBox(4002, "Set tax exempt for this customer");
    WriteSelect(4003, "Payment Terms:", kTerms, 2);
    m_request.Printf("<script nonce='%s'>document.getElementById('4003').onchange = function() {enablectls();};</script>",
                     m_request.ScriptNonce());
    WriteTextField(4004, "Payment Terms Days:", 10, 24);
    WriteComboField(4005, "Salesperson:", m_opened && m_profile.m_salesPeople ? m_profile.m_salesPeople->Folder() : "");
    WriteTextArea(4006, "Customer Notes:", 3, 24);
    LShortString groups;
    if (m_opened) (void)m_profile.m_dataStore->OpenTable(groups, "CustomerGroups");
    WriteComboField(4007, "Customer Group:", groups.c_str());
    if (m_exists) {
      WriteTextField(5001, "Opening Balance:", 30, 24);
      for (const auto& [id, label] :
           {std::pair<int, const char*>{5002, "Balance Due:"}, {5004, "Oldest Date Due:"}, {5005, "Last Invoice:"}})
        m_request.Printf("<tr><td>%H</td><td><input type=text name=%d id=%d value='%A' size=24 readonly></td></tr>",
                         label, id, id, GetFieldText(id));
    }
    m_request.Printf("<tr><td colspan=2>");
    WriteTabButton(1000, "Customer", "doShowMainOptions();");
    WriteTabButton(1001, "Other", "doShowAdditionalOptions();");
    if (m_exists) WriteTabButton(1002, "Info", "doShowOtherInfo();");
    m_request.Printf("</td></tr>");
  }

  void WriteFormExtras() override {
    enablingScript.AppendFormat(
        "document.getElementById('%d').disabled = document.getElementById('%d').disabled || "
        "document.getElementById('%d').selectedIndex != 1;\r\n",
        4004, 4003, 4003);
  }

  bool OnSubmit() override {
    if (!m_opened) return true;
    if (!m_id.empty() && !m_exists) return true;            // a customer that has gone stores nothing
    LCustomerSheetValues values;
    if (!ReadSheet(values)) return false;
    if (m_exists && !ReadPostedFormBase(m_id.c_str(), "customer", values.formBase)) return false;
    m_stored.Reset();
    LAnswers answers;
    answers.Set(LQuestion::kChangeCustomerName, true);
    answers.Set(LQuestion::kCustomerBalanceUpdate, true);
    LShortString name(m_id.c_str());
    LBlockingWaitHandler waiter;
    LOperationOutcome outcome = SaveCustomer(&waiter, m_profile, values, answers, name);
    return LShowFormOutcome(*this, m_profile, outcome,
                            {{17601, 2001}, {17621, 2007}, {17623, 2008}, {18611, 4004}, {18613, 4005}, {18617, 4007},
                             {19600, 5001}});
  }

 private:
  // The sheet's values as the fields hold them; false after showing the fault of a field.
  bool ReadSheet(LCustomerSheetValues& values) {
    LCustomerPageValues& page = values.customer;
    page.name = GetFieldTextTrimmed(2001).c_str();
    page.contact = GetFieldTextTrimmed(2002).c_str();
    page.contactFirst = GetFieldTextTrimmed(2003).c_str();
    page.address = GetFieldText(2004);
    LConvertLineEndsToCrLf(page.address);
    page.vrn = GetFieldTextTrimmed(2015).c_str();
    page.phone = GetFieldTextTrimmed(2005).c_str();
    page.phone2 = GetFieldTextTrimmed(2006).c_str();
    page.fax = GetFieldTextTrimmed(2007).c_str();
    page.email = GetFieldTextTrimmed(2008).c_str();
    page.additionalInfo = GetFieldTextTrimmed(2013).c_str();
    page.active = *GetFieldText(2014) != 0;
    LCustomerOtherPageValues& other = values.other;
    other.opened = true;
    other.shipAddress = GetFieldText(4000);
    LConvertLineEndsToCrLf(other.shipAddress);
    page.useForShipping = other.shipAddress.IsEmpty();
    const std::string preferred = GetFieldSelectedText(4001);
    other.preferredMethod = preferred == "Record Only" ? "Record" : preferred.empty() ? "Default" : preferred.c_str();
    other.taxExempt = *GetFieldText(4002) != 0;
    const bool inDays = strcmp(GetFieldSelectedText(4003), "Pay in Days") == 0;
    other.paymentTerms = inDays ? 2 : 1;
    LContactSummary summary;
    if (m_exists) LReadContactSummary(m_stored, summary);
    other.paymentTermsDays = summary.paymentTermsDays;
    if (inDays) {
      const std::string days = GetFieldTextTrimmed(4004);
      for (char c : days) {
        if (!isdigit(static_cast<unsigned char>(c)) || days.size() > 6) {
          SetFieldError(4004, "Invalid entry! Please enter a positive number.");
          return false;
        }
      }
      other.paymentTermsDays = days.empty() ? 0 : atoi(days.c_str());
    }
    other.salesPerson = GetFieldTextTrimmed(4005).c_str();
    other.notes = GetFieldText(4006);
    other.group = GetFieldText(4007);
    values.info.opened = m_exists;
    values.info.openingBalance = GetFieldTextTrimmed(5001).c_str();
    return true;
  }

  // A text input that combobox.js turns into an editable drop-down of the table's keys.
  void WriteComboField(int id, const char* label, const char* table) {
    LLongString choices;
    if (table && *table) {
      LDataTableScan scan(table);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        if (!choices.IsEmpty()) choices.Append(";");
        choices.Append(scan.Record().Key());
      }
    }
    m_request.Printf(
        "<tr><td>%H</td><td><input type=text name=%d id=%d value='%A' size=22 selectBoxOptions=\"%A\"></td></tr>",
        label, id, id, GetFieldText(id), choices.c_str());
    AddScriptFormat("createEditableSelect(document.getElementById('%d'));", id);
  }

  void WriteTabButton(int id, const char* caption, const char* onclick) {
    m_request.Printf("<button id=%d name=%d value='%A' type=button data-onclick=\"%s\" title='%A'>%H</button>&nbsp;", id,
                     id, caption, onclick, caption, caption);
  }

  std::string m_id;
  std::string m_formBase;
  LProfile m_profile;
  LDataRecord m_stored;
  bool m_opened = false;
  bool m_exists = false;
};

}  // namespace

void HandleCustomerList(LWebRequest& request) { LServeWebPage<CustomerListPage>(request); }

void HandleCustomerProp(LWebRequest& request) { LServeWebPage<CustomerPropPage>(request); }
