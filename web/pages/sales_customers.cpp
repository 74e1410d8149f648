// The customer list and the customer form with its three tabs.
#include "web/pages/sales_customers.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/record_rows.h"
#include "contacts/customers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr LStandardTopLinks kSalesCustomersListLinks("help/customerslistweb.html");
constexpr LStandardTopLinks kSalesCustomersPropLinks("customerlist", "Customers List", "help/customersmainweb.html");
constexpr auto kSalesCustomersMobilePropLinks =
    LStandardTopLinks::WithoutMain("customerlist", "Customers", "help/customersmainweb.html");

class CustomerListPage : public LWebPage {
 public:
  explicit CustomerListPage(LWebRequest& request) : LWebPage(request, "Customers List") {
    AddTopLinks(kSalesCustomersListLinks);
  }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      m_request.Printf("<div class=centertext>The business cannot be opened.</div>");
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
    table.SetColumns(kDesktop);
    if (!viewer) table.AddColumn("Delete", 2, 1, false);
    table.SetPhoneColumns({"Customer", "Balance", "Due Date", "Delete"});
    // The customers' list fields from the table's look-up table (the records without one), in the
    // key order of a table scan. Of a list longer than a page only the rows of the page shown are
    // made: the customers are ordered by the sort keys their cells would have.
    const auto figures = LReadListFigures(profile.m_customers->Folder(), nullptr, nullptr);
    const std::vector<const LDocumentFigures*> listed = LFiguresInKeyOrder(*figures);
    LDataRecord customer;
    LContactSummary shown;
    const auto read = [&](const LDocumentFigures& entry) {
      if (!LParseListedRecord(entry, customer)) return false;
      LReadContactSummary(customer, shown);
      return true;
    };
    const int64_t column = table.SortColumn();
    std::vector<size_t> order;
    if (column >= 0 && column <= 5) {
      std::vector<std::string> keys;
      keys.reserve(listed.size());
      LLongString escaped;
      for (const LDocumentFigures* entry : listed) {
        // The customer's cell is keyed by its key alone, which needs no reading.
        if (column == 0) {
          keys.push_back(LWebTableCell(entry->key.c_str(), "").key);
          continue;
        }
        keys.emplace_back();
        if (!read(*entry)) continue;
        if (column == 1) {
          keys.back() = std::to_string(shown.balance);
          continue;
        }
        const char* const texts[] = {shown.oldestDue.c_str(), shown.lastInvoice.c_str(), shown.salesPerson.c_str(),
                                     shown.group.c_str()};
        escaped.Clear();
        escaped.AppendFormat("%H", texts[column - 2]);
        keys.back() = escaped.c_str();
      }
      order = table.ShownPageOrder(keys, column >= 1 && column <= 3);
    } else {
      order.resize(listed.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    }
    for (size_t i : order)
      if (read(*listed[i])) AddCustomerRow(profile, table, customer, shown, viewer);
    if (!viewer) LWriteAddButtonForm(m_request, "customerprop?onok=customerlist&oncancel=customerlist", "Add New Customer");
    LWriteListTable(*this, table);
  }

 private:
  static void AddCustomerRow(LProfile& profile, LWebTable& table, const LDataRecord& customer,
                             const LContactSummary& shown, bool viewer) {
    const std::string id = LEscapedKeyText(customer.Key());
    auto row = std::make_unique<LWebTableRow>();
    for (int column : {1, 2, 3}) row->AddNumericSortColumn(column);
    LLongString address;
    address.AppendFormat("customerprop?id=%s", id.c_str());
    row->AddCellFormatWithSortKey(customer.Key(), "<a href=\"%A\">%H</a>&nbsp;&nbsp;", address.c_str(), customer.Key());
    const int64_t balance = shown.balance;
    LShortString text;
    profile.FormatMoney(balance, text, " ");
    row->AddCellFormatWithSortKey(std::to_string(balance).c_str(), "%H", text.c_str());
    row->AddCellFormat("%H", shown.oldestDue.c_str());
    row->AddCellFormat("%H", shown.lastInvoice.c_str());
    row->AddCellFormat("%H", shown.salesPerson.c_str());
    row->AddCellFormat("%H", shown.group.c_str());
    LLongString statement;
    statement.AppendFormat("customstatement?id=%s", id.c_str());
    row->AddImageLinkCell(statement.c_str(), "create_invoice.svg", "Statement");
    row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Customer");
    if (!viewer) {
      address.Clear();
      address.AppendFormat("customerdelete?id=%s", id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Customer");
    }
    table.AddRow(std::move(row));
  }
};

const char* const kPreferred[] = {"Default", "Email", "Fax", "Pay", "Record Only", "Print"};
const char* const kSalesCustomersTerms[] = {"COD", "Pay in Days"};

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
    AddTopLinks(mobile ? kSalesCustomersMobilePropLinks : kSalesCustomersPropLinks);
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

  void BuildForm() override {
    LCustomerSheetValues values;
    if (!m_exists) {
      LNewCustomerDefaults defaults;
      if (m_opened) LReadNewCustomerDefaults(m_profile, defaults);
      values.other.taxExempt = defaults.taxExempt;
      values.other.paymentTerms = defaults.paymentTerms;
      values.other.paymentTermsDays = defaults.paymentTermsDays;
      values.other.group = "Default";
      LWriteFormFields(*this, m_profile, CustomerFormFields(), values);
      return;
    }
    if (!ReadCustomerSheetValues(m_profile, m_id.c_str(), values)) return;
    LWriteFormFields(*this, m_profile, CustomerFormFields(), values);
    // The figures the Info tab shows beside the opening balance.
    LContactSummary summary;
    LReadContactSummary(m_stored, summary);
    LShortString text;
    m_profile.FormatMoney(summary.balance, text, " ");
    SetFieldText(5002, text.c_str());
    SetFieldText(5004, summary.oldestDue.c_str());
    SetFieldText(5005, summary.lastInvoice.c_str());
    // What the sheet shows of the customer, read back as a submission of it unchanged reads it.
    LCustomerSheetValues shown;
    if (ReadSheet(shown)) m_formBase = LFormBaseText(CustomerFormFields(), m_id.c_str(), values, shown);
  }

  void WriteBody() override {
    const bool mobile = LIsMobileBrowser(m_request);
      IncludeScriptFile("combobox.js");
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    LWritePartyNameRows(*this, mobile, "Customer Name:");
    WriteTextField(2015, "VAT registration number:", 259, 24);
    LWritePartyPhoneRows(*this, mobile);
    WriteTextField(2013, "Additional Info:", 259, 24);
    WriteCheckBox(2014, "This customer is active");
    WriteTextArea(4000, "Shipping Address:", 4, 24);
    WriteSelect(4001, "Prefers Invoices By:", kPreferred, 6);
    WriteCheckBox(4002, "Set tax exempt for this customer");
    WriteSelect(4003, "Payment Terms:", kSalesCustomersTerms, 2, "data-onchange='enablectls()'");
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
    return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(CustomerFormFields()));
  }

 private:
  // The sheet's values as the fields hold them; false after showing the fault of a field.
  bool ReadSheet(LCustomerSheetValues& values) {
    const bool inDays = strcmp(GetFieldSelectedText(kCustomerPageTerms), "Pay in Days") == 0;
    if (inDays) {
      const std::string days = GetFieldTextTrimmed(kCustomerPageDays);
      for (char c : days) {
        if (!isdigit(static_cast<unsigned char>(c)) || days.size() > 6) {
          SetFieldError(kCustomerPageDays, "Invalid entry! Please enter a positive number.");
          return false;
        }
      }
    }
    LReadFormFields(*this, m_profile, CustomerFormFields(), values);
    values.customer.useForShipping = values.other.shipAddress.IsEmpty();
    values.other.opened = true;
    // Terms paid on delivery keep the days stored (the page does not send them).
    if (!inDays) {
      LContactSummary summary;
      if (m_exists) LReadContactSummary(m_stored, summary);
      values.other.paymentTermsDays = summary.paymentTermsDays;
    }
    values.info.opened = m_exists;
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
        "<tr><td>%H</td><td><input type=text name=%d id=%d value='%A' size=22 data-choices=\"%A\"></td></tr>",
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
