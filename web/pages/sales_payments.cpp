// The customer payment pages: the list with its rows, the period form, then the payment form
// (opening, fields, the page's own checks and the recording).
#include "web/pages/sales_payments.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/customer_payments.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/payment_links.h"
#include "business/documents/purchase_entry.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/text/scanning.h"
#include "foundation/store/table_scan.h"
#include "web/pages/document_form.h"
#include "web/pages/form_page.h"
#include "web/pages/list_filters.h"
#include "web/pages/list_page.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

bool OpenPayments(LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "Payments");
}

// ---- The list ----

constexpr LStandardTopLinks kSalesPaymentsListLinks("help/paymentslistweb.html");

const LWebColumnSpec kSalesPaymentsDesktopColumns[] = {
    {"ID", 10, 0, true, nullptr},       {"Date", 10, 0, true, nullptr},   {"Customer", 14, 0, true, nullptr},
    {"Method", 12, 0, true, nullptr},   {"Amount", 10, 0, true, nullptr}, {"Invoice", 12, 0, true, nullptr},
    {"Receipt PDF", 8, 3, false, nullptr}, {nullptr, 0, 0, false, nullptr}};

class PaymentListPage : public LWebListPage {
 public:
  explicit PaymentListPage(LWebRequest& request) : LWebListPage(request, "Payments List") {
    AddTopLinks(kSalesPaymentsListLinks);
  }


  void WriteBody() override {
    LProfile profile;
    LShortString payments;
    if (!LOpenListBusiness(m_request, profile)) return;
    if (!OpenPayments(profile, payments)) return;
    LListFilter filter = LReadListFilter(m_request, profile, "PaymentList");
    const std::string exact = m_request.Param("customer");
    if (!exact.empty()) filter.customer = exact;
    const bool viewer = LIsWebViewer(m_request);
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    table.SetColumns(kSalesPaymentsDesktopColumns);
    if (!viewer) {
      table.AddColumn("Edit", 8, 3, false);
      table.AddColumn("Delete", 8, 3, false);
    }
    table.SetPhoneColumns({"ID", "Date", "Customer", "Amount", "Delete"});
    WriteScripts();
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>");
    LWriteListFilterBar(*this, profile, filter, true, "paymentlist", true);
    if (!exact.empty()) filter.customer = exact;  // the address's customer filters even when unlisted
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    WriteFilterButton(kLListUpdateControl, "Update", "data-onclick=\"doUpdate(true);\"");
    if (!viewer) {
      m_request.Printf("&nbsp;&nbsp;&nbsp;");
      LWriteAddButtonForm(m_request, "paymentprop?onok=paymentlist&oncancel=paymentlist", "Apply Payment");
    }
    m_request.Printf("</td></tr></table>");

    // The summaries the look-up table keeps; else the period's months, else the customer's
    // payments, from the look-up table; else every payment.
    const auto takes = [&](const char* customer) {
      return filter.customer.empty() || filter.customer == customer ||
             (!exact.empty() && strcasecmp(exact.c_str(), customer) == 0);
    };
    if (!AddSummaryRows(profile, table, payments.c_str(), filter, takes, viewer)) {
      std::vector<std::string> keys;
      bool listed = filter.period != 0 &&
                    ListInvoiceKeysInMonths(payments.c_str(), filter.start.c_str(), filter.end.c_str(), keys);
      if (!listed && !filter.customer.empty()) {
        ListCustomerPaymentKeys(payments.c_str(), filter.customer.c_str(), keys);
        listed = true;
      }
      auto addRow = [&](LDataRecord& payment) {
        LPaymentListRow shown;
        LReadPaymentListRow(payment, shown);
        if (shown.refund || !takes(shown.customer.c_str()) || !LListFilterTakesDate(filter, shown.date.c_str())) return;
        LLongString invoices;
        GetPaymentInvoiceNumbers(&payment, invoices, &profile);
        AddRow(profile, table, payment.Key(), shown.date.c_str(), shown.customer.c_str(), shown.method.c_str(),
               shown.amount, invoices.c_str(), viewer);
      };
      // In key order, so that rows the table orders alike keep one order whatever the folder's.
      if (!listed) {
        LListRecordKeys(payments.c_str(), keys);
        std::sort(keys.begin(), keys.end(), LRecordKeyBefore);
      }
      for (const std::string& key : keys) {
        LDataRecord payment;
        if (payment.Load(payments.c_str(), key.c_str())) addRow(payment);
      }
    }
    LWriteListTable(*this, table);
  }

 private:
  // The payments of the period that takes(customer) lists, refunds left out, in the order of the
  // table's sort column, from the summaries the look-up table keeps: only the records of the page
  // shown whose invoices must be worked out (an older book's) are read. Each payment's sort key is
  // the one its row would have, and ties keep key order, as rows added in key order would. False,
  // nothing added, when the summaries cannot be had or the table is ordered by a column they do
  // not order (the links): the caller then reads the payments.
  template <typename Takes>
  static bool AddSummaryRows(LProfile& profile, LWebTable& table, const char* folder, const LListFilter& filter,
                             const Takes& takes, bool viewer) {
    enum Column { kId, kSalesPaymentsDate, kCustomer, kSalesPaymentsMethod, kSalesPaymentsAmount, kInvoice };
    static constexpr Column kOrder[] = {kId, kSalesPaymentsDate, kCustomer, kSalesPaymentsMethod, kSalesPaymentsAmount, kInvoice};
    const int64_t column = table.SortColumn();
    if (column < 0 || static_cast<uint64_t>(column) >= std::size(kOrder)) return false;
    const Column sortBy = kOrder[column];
    // A period's months are read alone; a longer one, or every date, from every payment's summary.
    std::shared_ptr<const LPaymentSummaries> payments;
    if (filter.period != 0) payments = LPaymentSummariesInMonths(folder, filter.start.c_str(), filter.end.c_str());
    if (!payments) payments = LPaymentSummariesOf(folder);
    if (!payments) return false;
    // The period's days, found by halving: the summaries are in day order.
    auto first = payments->begin(), last = payments->end();
    LTime start = 0, end = 0;
    if (LListFilterDays(filter, &start, &end)) {
      first = std::lower_bound(first, last, start, [](const LPaymentSummary& p, LTime day) { return p.day < day; });
      last = std::upper_bound(first, last, end, [](LTime day, const LPaymentSummary& p) { return day < p.day; });
    }
    struct Listed {
      const LPaymentSummary* payment;
      LWebTableCell cell;  // the row's sort cell
      int64_t number = 0;  // the digits of its sort key, for a column ordered as numbers
    };
    std::vector<Listed> listed;
    LLongString escaped;
    for (auto it = first; it != last; ++it) {
      const LPaymentSummary& p = *it;
      if (p.refund || !takes(p.customer.c_str())) continue;
      if (sortBy == kInvoice && !p.invoicesStored) return false;
      switch (sortBy) {
        case kId:
          listed.push_back({&p, LWebTableCell(p.key.c_str(), "")});
          break;
        case kSalesPaymentsDate:
          listed.push_back({&p, LWebTableCell(p.date.c_str(), "")});
          break;
        case kCustomer:
        case kSalesPaymentsMethod:
          escaped.Clear();
          escaped.AppendFormat("%H", sortBy == kCustomer ? p.customer.c_str() : p.method.c_str());
          listed.push_back({&p, LWebTableCell(escaped.c_str())});
          break;
        case kSalesPaymentsAmount:
          listed.push_back({&p, LWebTableCell(std::to_string(p.amount).c_str(), "")});
          break;
        case kInvoice:
          listed.push_back({&p, p.invoices.empty() ? LWebTableCell("") : LWebTableCell(p.invoices.c_str(), "")});
          break;
      }
    }
    // As LWebTable orders rows added in key order: by the sort keys' digits (the ID, date and
    // amount columns, read once per row) or their text ignoring case, in the chosen direction,
    // equal ones in key order.
    const bool numeric = sortBy == kId || sortBy == kSalesPaymentsDate || sortBy == kSalesPaymentsAmount;
    if (numeric)
      for (Listed& row : listed) row.number = LParseDigitsInText(row.cell.SortKey());
    const bool ascending = table.Ascending();
    std::sort(listed.begin(), listed.end(), [&](const Listed& a, const Listed& b) {
      const int order = numeric ? (a.number < b.number ? -1 : a.number > b.number ? 1 : 0)
                                : strcasecmp(a.cell.SortKey(), b.cell.SortKey());
      if (order != 0) return ascending ? order < 0 : order > 0;
      return LPaymentSummaryKeyBefore(*a.payment, *b.payment);
    });
    const auto [from, to] = table.ShownPageRows(listed.size());
    for (size_t i = from; i < to; ++i) {
      const LPaymentSummary& p = *listed[i].payment;
      if (p.invoicesStored) {
        AddRow(profile, table, p.key.c_str(), p.date.c_str(), p.customer.c_str(), p.method.c_str(), p.amount,
               p.invoices.c_str(), viewer);
        continue;
      }
      LDataRecord payment;
      if (!payment.Load(folder, p.key.c_str())) continue;
      LLongString invoices;
      GetPaymentInvoiceNumbers(&payment, invoices, &profile);
      AddRow(profile, table, p.key.c_str(), p.date.c_str(), p.customer.c_str(), p.method.c_str(), p.amount,
             invoices.c_str(), viewer);
    }
    return true;
  }

  static void AddRow(LProfile& profile, LWebTable& table, const char* key, const char* date, const char* customer,
                     const char* method, int64_t amount, const char* invoices, bool viewer) {
    const std::string id = LEscapedKeyText(key);
    LShortString money;
    profile.FormatMoney(amount, money, " ");
    auto row = std::make_unique<LWebTableRow>();
    for (int column : {0, 1, 4}) row->AddNumericSortColumn(column);
    row->AddCellFormatWithSortKey(key, "%H", key);
    row->AddCellFormatWithSortKey(date, "%H", date);
    row->AddCellFormat("%H", customer);
    row->AddCellFormat("%H", method);
    row->AddCellFormatWithSortKey(std::to_string(amount).c_str(), "%H", money.c_str());
    LLongString address;
    if (!*invoices) {
      row->AddCell("");
    } else {
      address.AppendFormat("invoiceprop?type=recorded&id=%s&oldrate=false&&oncancel=paymentlist",
                           LEscapedKeyText(invoices).c_str());
      row->AddLinkCell(address.c_str(), invoices);
    }
    address.Clear();
    address.AppendFormat("receiptsaveaspdf?id=%s", id.c_str());
    row->AddImageLinkCell(address.c_str(), "pdf.svg", "Save Receipt");
    if (!viewer) {
      address.Clear();
      address.AppendFormat("paymentprop?oncancel=paymentlist&onok=paymentlist&id=%s", id.c_str());
      row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit");
      address.Clear();
      address.AppendFormat("paymentdelete?&id=%s", id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Payment");
    }
    table.AddRow(std::move(row));
  }
};

// ---- The payment form ----

constexpr int kSalesPaymentsDate = 1001, kSalesPaymentsAmount = 1002, kSalesPaymentsMethod = 1003, kInvoices = 1004, kCustomer = 1005, kSalesPaymentsAccount = 1007;
constexpr int kSalesPaymentsReference = 1008;

constexpr LStandardTopLinks kSalesPaymentsFormLinks("paymentlist", "Payments List", "help/paymentmainweb.html");

// The look-ups fill the amount: the customer's balance, or what is still owed on the invoices.
const char kSalesPaymentsFormScript[] =
    "function paymentLookup(url, done) {var r = new XMLHttpRequest(); r.open('GET', url, true);"
    "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) done(r.responseText);}; r.send(null);}\n"
    "function doOnLoad() {if (nPrivileges != 3) return; var inputs = document.getElementsByTagName('input');"
    "for (var i = 0; i < inputs.length; i++) if (inputs[i].value == 'Record') inputs[i].disabled = true;}\n"
    "window.addEventListener('load', doOnLoad);\n"
    "function doChangeCustomer(obj) {document.getElementsByName('1004')[0].value = '';"
    "var v = obj.options[obj.selectedIndex].value; v = v.substring(v.indexOf('$') + 1); if (!v) return;"
    "paymentLookup('getCustomerBalance?customer=' + encodeURIComponent(v), function(t) {"
    "document.getElementsByName('1002')[0].value = t.replace(/^\\s+|\\s+$/g, '');});}\n"
    "function doChangeInvoice(obj) {if (!obj.value) return; document.getElementsByName('1002')[0].value = '';"
    "paymentLookup('getInvoiceDueInfo?invoice=' + encodeURIComponent(obj.value), function(t) {"
    "document.getElementsByName('1002')[0].value = t.split('&')[0].replace(/^\\s+|\\s+$/g, '');});}\n";

class PaymentPropPage : public LWebFormPage {
 public:
  explicit PaymentPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Payment");
    okCaption = "Record";
    SetDefaultTargets("paymentlist", "paymentlist");
    AddTopLinks(kSalesPaymentsFormLinks);
    m_id = m_request.Param("id");
  }

  void BuildForm() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) return;
    LShortString payments;
    LDataRecord payment;
    LCustomerPaymentValues values;
    const std::string invoiceNumber = m_request.Param("invid");
    std::string returnTo = "paymentlist";
    if (!m_id.empty() && OpenPayments(profile, payments) && payment.Load(payments.c_str(), m_id.c_str())) {
      LPaymentListRow shown;
      LReadPaymentListRow(payment, shown);
      values.date = shown.date;
      profile.FormatMoney(shown.amount, values.amount);
      values.method = shown.method;
      values.customer = shown.customer;
      values.reference = shown.reference;
      LLongString invoices;
      GetPaymentInvoiceNumbers(&payment, invoices, &profile);
      values.presetInvoices = invoices.c_str();
      values.depositAccount = shown.depositAccount;
    } else {
      LFormatDate(time(nullptr), values.date);
      if (!invoiceNumber.empty()) {
        returnTo = "invoicelist";
        values.presetInvoices = invoiceNumber.c_str();
        // Read for looking only: the amount paid worked out for an older invoice is never stored.
        LInvoiceRecord invoice;
        if (invoice.ReadForLookup(profile.m_invoices->Folder(), invoiceNumber.c_str())) {
          LDocumentListRow shown;
          LReadDocumentListRow(invoice, shown);
          values.customer = shown.customer;
          profile.FormatMoney(InvoiceAmountDue(profile, invoice), values.amount);
        }
      }
      // The method last chosen on this machine's payment forms.
      const std::vector<std::string> methods = LPaymentMethods(profile);
      const int last = LGetSettingInt("Payments", "LastOption", 0);
      if (last >= 0 && size_t(last) < methods.size()) values.method = methods[size_t(last)].c_str();
      LLastCashAccounts lastUsed;
      LReadLastCashAccounts(profile, lastUsed);
      values.depositAccount = lastUsed.receipt;
    }
    LWriteFormFields(*this, profile, CustomerPaymentFormFields(), values);
    // What the form shows of the stored payment (its choices are listed only as the page is
    // written, so the values it was given, which a submission of it unchanged reads back).
    LCustomerPaymentValues stored;
    if (!m_id.empty() && LoadPaymentValues(profile, m_id.c_str(), false, stored))
      m_formBase = LFormBaseText(CustomerPaymentFormFields(), m_id.c_str(), stored, values);
    m_request.Session().SetValue("returnurl", returnTo.c_str());
  }

  void WriteBody() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      m_request.Printf("<tr><td>The business cannot be opened.</td></tr>");
      return;
    }
    AddScriptFormat("var nPrivileges = %d;\n", LIsWebViewer(m_request) ? 3 : 1);
    AddScriptText(kSalesPaymentsFormScript);
    AddScriptText(kLQuestionScript);
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    WriteHiddenField("answers", "");
    m_request.Printf("<tr><td>");
    WriteDateField(kSalesPaymentsDate, "Date:", GetFieldText(kSalesPaymentsDate), GetFieldTitle(kSalesPaymentsDate));
    m_request.Printf("</td></tr>");
    std::vector<std::string> customers;
    LDataTableScan scan(profile.m_customers->Folder());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) customers.emplace_back(scan.Record().Key());
    std::stable_sort(customers.begin(), customers.end());
    customers.insert(customers.begin(), "");
    WriteChoiceList(kCustomer, "Customer:", customers, "data-onchange=\"doChangeCustomer(this);\"");
    m_request.Printf("<tr><td>Invoice:</td><td><input name=%d id=%d size=24 value=\"%A\" data-onblur=\"doChangeInvoice(this);\">"
                     "</td></tr>",
                     kInvoices, kInvoices, GetFieldText(kInvoices));
    m_request.Printf("<tr><td></td><td><small><a id=1006 href=\"invoicelist?type=recorded\" target=\"t2\">%H</a></small>"
                     "</td></tr><tr><td colspan=2>&nbsp;</td></tr>",
                     "Click here to view list of invoices.");
    WriteTextField(kSalesPaymentsAmount, "Amount:", 40, 24);
    WriteChoiceList(kSalesPaymentsMethod, "Method:", LPaymentMethods(profile), "");
    WriteTextField(kSalesPaymentsReference, "Reference Number:", 100, 24);
    WriteChoiceList(kSalesPaymentsAccount, "Deposit Account:", LCashAccountNames(profile), "");
  }

  bool OnSubmit() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    LCustomerPaymentValues values;
    LReadFormFields(*this, profile, CustomerPaymentFormFields(), values);
    int64_t amount = 0;
    if (!LCheckPaymentEntry(*this, profile,
                            {kSalesPaymentsDate, kSalesPaymentsAmount, kCustomer,
                             "Please enter a valid data. Please follow this format YYYY-MM-DD."},
                            values.date.c_str(), values.amount.c_str(), values.customer.c_str(), &amount))
      return false;
    const std::string customer = values.customer.c_str();
    if (!LRecordExists(profile.m_customers->Folder(), customer.c_str())) {
      SetFieldError(kCustomer, "Cannot find this customer. Please use the select option to select the customer.");
      return false;
    }
    const std::string invoices = values.presetInvoices.c_str();
    if (!CheckInvoices(profile, invoices.c_str(), customer.c_str())) return false;
    // The method chosen, as the desktop payment window remembers it.
    (void)LSetCurrentUserSetting("Payments", "LastOption", std::to_string(GetFieldInt(kSalesPaymentsMethod)).c_str());

    values.number = m_id.c_str();
    values.presetInvoices.Clear();
    values.userName = m_request.Session().GetValue("user");
    LDataRecord stored;
    LShortString payments;
    const bool existing = !m_id.empty() && OpenPayments(profile, payments) && stored.Load(payments.c_str(), m_id.c_str());
    if (existing && !ReadPostedFormBase(m_id.c_str(), "payment", values.formBase)) return false;
    bool moved = !existing;
    if (existing) {
      LPaymentListRow was;
      LReadPaymentListRow(stored, was);
      // With a form base, moved by this form's user: another save's change of them is kept as stored.
      if (values.formBase.IsEmpty())
        moved = strcasecmp(was.customer.c_str(), customer.c_str()) != 0 || was.amount != amount;
      else
        moved = !AsShown(values, "Customer") || !AsShown(values, "Amount");
      if (moved && !invoices.empty()) NamedShares(profile, stored, invoices.c_str(), customer.c_str(), amount, values);
    } else {
      values.number.Clear();
      values.presetInvoices = invoices.c_str();
    }
    stored.Reset();
    const LOperationOutcome outcome = RecordPayment(profile, values, LReadPageAnswers(m_request.Param("answers")));
    if (LAskedOrCancelled(m_request, outcome)) return false;
    if (!outcome.IsSaved()) {
      // At the page's field of the window's control that the outcome names (the window's invoice
      // list is the page's invoice numbers), else as the form's error.
      std::vector<std::pair<int, int>> fields = LFormOutcomeFields(CustomerPaymentFormFields());
      fields.emplace_back(129, kInvoices);
      if (LShowOutcomeAtField(*this, outcome, fields)) return false;
      ShowFormError(outcome.message.IsEmpty() ? "The payment could not be recorded." : outcome.message.c_str());
      return false;
    }
    // A payment whose customer or amount moved returns where the form was opened from.
    if (moved) Redirect(LSafeReturnTarget(m_request, m_request.Session().GetValue("returnurl"), "paymentlist"));
    return true;
  }

 private:
  // Every invoice named must be a recorded invoice of the customer; the first that is not is named.
  bool CheckInvoices(LProfile& profile, const char* invoices, const char* customer) {
    for (LCsvFieldTokenizer t(invoices); !t.AtEnd(); t.Next()) {
      std::string number = t.Field();
      number.erase(0, number.find_first_not_of(' '));
      number.erase(number.find_last_not_of(' ') + 1);
      if (number.empty()) continue;
      LInvoiceRecord invoice;
      if (invoice.Load(profile.m_invoices->Folder(), number.c_str())) {
        LDocumentListRow owner;
        LReadDocumentListRow(invoice, owner);
        if (owner.customer == customer) continue;
        LLongString message;
        message.AppendFormat("Invoice %s has been issued to a different customer.  Please only select invoices issued to %s",
                             number.c_str(), customer);
        SetFieldError(kInvoices, message.c_str());
        return false;
      }
      invoice.Reset();
      LInvoiceRecord draft;
      if (FindInvoiceByNumber(&profile, &draft, number.c_str()) && draft.IsDraft() &&
          !LRecordExists(profile.m_recurringInvoices->Folder(), number.c_str()))
        SetFieldError(kInvoices, "Payments cannot be applied toward draft invoices.");
      else
        SetFieldError(kInvoices, "Cannot find the invoice(s). Please click on the 'Click here to view list of invoices.'");
      return false;
    }
    return true;
  }

  // True when values hold field name of the payment form as the form showed it (its base).
  static bool AsShown(const LCustomerPaymentValues& values, const char* name) {
    std::string text;
    for (const LFormField<LCustomerPaymentValues>& field : CustomerPaymentFormFields())
      if (field.name == std::string(name)) {
        field.text(values, text);
        return values.formBase.WasShown(name, text);
      }
    return false;
  }

  // A payment recorded again with another customer or amount and named invoices: each named invoice
  // takes at most what it owes (what this payment holds of it counting as owed), in payment order;
  // every other invoice of the customer takes nothing, so what is left stays unapplied.
  void NamedShares(LProfile& profile, LDataRecord& stored, const char* invoices, const char* customer, int64_t amount,
                   LCustomerPaymentValues& values) {
    LPaymentListRow was;
    LReadPaymentListRow(stored, was);
    const bool sameCustomer = strcasecmp(was.customer.c_str(), customer) == 0;
    LInvoicePaymentList named(&profile);
    named.LoadNumbers(invoices);
    int64_t left = amount;
    LShortString money;
    std::vector<std::string> taken;
    for (const LInvoicePaymentEntry* e = named.First(); e; e = e->next) {
      const int64_t held = sameCustomer ? GetPaymentAmountForInvoice(stored, e->number.c_str(), profile) : 0;
      const int64_t share = std::max<int64_t>(0, std::min(left, e->total - e->paid + held));
      left -= share;
      profile.FormatMoney(share, money);
      values.shares.push_back({e->number, money});
      taken.emplace_back(e->number.c_str());
    }
    LInvoicePaymentList all(&profile);
    all.LoadForCustomer(customer);
    for (const LInvoicePaymentEntry* e = all.First(); e; e = e->next)
      if (std::find(taken.begin(), taken.end(), e->number.c_str()) == taken.end())
        values.shares.push_back({e->number, LShortString("0")});
  }

  std::string m_id;
  std::string m_formBase;
};

}  // namespace

void HandlePaymentList(LWebRequest& request) { LServeWebPage<PaymentListPage>(request); }

void HandlePaymentProp(LWebRequest& request) { LServeWebPage<PaymentPropPage>(request); }
