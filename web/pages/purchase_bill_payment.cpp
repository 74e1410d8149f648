// The bill payment form: opening, fields, the page's own checks and the recording.
#include "web/pages/purchase_bill_payment.h"

#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/supplier_balance.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "web/pages/form_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kPurchaseBillPaymentDate = 1001, kPurchaseBillPaymentAmount = 1002, kPurchaseBillPaymentMethod = 1003, kBills = 1004, kPurchaseBillPaymentSupplier = 1005, kPurchaseBillPaymentAccount = 1007;
constexpr int kPurchaseBillPaymentReference = 1008;

constexpr LStandardTopLinks kPurchaseBillPaymentFormLinks("billpaymentlist", "Payments List", "help/billpayment.html");

// The look-ups fill the amount: the supplier's balance, or what is still owed on the bills. Only
// the last look-up started fills it: the reply of an earlier one (the supplier chosen when the page
// loaded, or a bill named before another) may come back after it and would put a figure of another
// supplier or bill in the field. The field is marked busy until that last reply is in.
const char kPurchaseBillPaymentFormScript[] =
    "var billLookupsStarted = 0;\n"
    "function billLookup(url, done) {var r = new XMLHttpRequest(); var n = ++billLookupsStarted;"
    "var amount = document.getElementsByName('1002')[0]; amount.setAttribute('aria-busy', 'true'); r.open('GET', url, true);"
    "r.onreadystatechange = function() {if (r.readyState != 4 || n != billLookupsStarted) return;"
    "amount.removeAttribute('aria-busy'); if (r.status == 200) done(r.responseText);}; r.send(null);}\n"
    "function doChangeSupplier(obj) {if (!obj || obj.selectedIndex < 0) return; "
    "document.getElementsByName('1004')[0].value = '';"
    "var v = obj.options[obj.selectedIndex].value; v = v.substring(v.indexOf('$') + 1); if (!v) return;"
    "billLookup('getSupplierBalance?supplier=' + encodeURIComponent(v), function(t) {"
    "document.getElementsByName('1002')[0].value = t.replace(/^\\s+|\\s+$/g, '');});}\n"
    "function doChangeBill(obj) {if (!obj.value) return; document.getElementsByName('1002')[0].value = '';"
    "billLookup('getBillInfo?bill=' + encodeURIComponent(obj.value), function(t) {"
    "document.getElementsByName('1002')[0].value = t.split('&')[0].replace(/^\\s+|\\s+$/g, '');});}\n"
    "function doOnLoad() {if (nPrivileges == 3) {var inputs = document.getElementsByTagName('input');"
    "for (var i = 0; i < inputs.length; i++) if (inputs[i].value == 'Record') inputs[i].disabled = true;}"
    "doChangeSupplier(document.getElementById('1005'));}\n"
    "window.addEventListener('load', doOnLoad);\n";

class BillPaymentPropPage : public LWebFormPage {
 public:
  explicit BillPaymentPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetRecordingDialog("Payment");
    SetDefaultTargets("billpaymentlist", "billpaymentlist");
    LAddFormTopLinks(*this, kPurchaseBillPaymentFormLinks);
    AddScriptFormat("var nPrivileges = %d;\n", LWebScriptPrivilege(m_request));
    AddScriptText(kPurchaseBillPaymentFormScript);
    AddScriptText(kLQuestionScript);
    m_id = m_request.Param("id");
    m_opened = LOpenSessionBusiness(m_request, m_profile) && m_profile.m_dataStore->OpenTable(m_payments, "BillPayments");
  }

  void BuildForm() override {
    if (!m_opened) return;
    LBillPaymentValues values;
    LDataRecord payment;
    if (!m_id.empty()) {
      // A payment that cannot be read shows only its deposit account's default.
      const bool found = payment.Load(m_payments.c_str(), m_id.c_str());
      LPaymentListRow shown;
      LReadPaymentListRow(payment, shown);
      if (found) {
        values.date = shown.date;
        m_profile.FormatMoney(shown.amount, values.amount);
        values.method = shown.billMethod;
        values.supplier = shown.supplier;
      }
      values.account = shown.depositAccount;
    } else {
      LFormatDate(time(nullptr), values.date);
      // The method last chosen on this machine's bill payment forms.
      const std::vector<std::string> methods = LPaymentMethods(m_profile);
      const int last = LGetSettingInt("BillPayments", "LastOption", 0);
      if (last >= 0 && size_t(last) < methods.size()) values.method = methods[size_t(last)].c_str();
      LLastCashAccounts lastUsed;
      LReadLastCashAccounts(m_profile, lastUsed);
      values.account = lastUsed.receipt;
    }
    LWriteFormFields(*this, m_profile, BillPaymentFormFields(), values);
  }

  void WriteBody() override {
    if (!m_opened) {
      m_request.Printf("<tr><td>The business cannot be opened.</td></tr>");
      return;
    }
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("answers", "");
    m_request.Printf("<tr><td>");
    WriteDateField(kPurchaseBillPaymentDate, "Date:", GetFieldText(kPurchaseBillPaymentDate), GetFieldTitle(kPurchaseBillPaymentDate));
    m_request.Printf("</td></tr>");
    const std::vector<std::string> suppliers = LSupplierNamesInTableOrder(m_profile);
    WriteChoiceList(kPurchaseBillPaymentSupplier, "Supplier:", suppliers, "data-onchange=\"doChangeSupplier(this);\"");
    m_request.Printf("<tr><td><label for=%d>Bill:</label></td><td><input name=%d id=%d size=24 value=\"%A\" "
                     "data-onblur=\"doChangeBill(this);\"></td></tr>",
                     kBills, kBills, kBills, GetFieldText(kBills));
    if (LWebPageIsServed(m_request, "billlist"))
      m_request.Printf("<tr><td></td><td><small><a id=1006 href=\"billlist\" target=\"t2\">%H</a></small></td></tr>",
                       "Click here to view list of bills.");
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    WriteTextField(kPurchaseBillPaymentAmount, "Amount:", 40, 24);
    WriteChoiceList(kPurchaseBillPaymentMethod, "Method:", LPaymentMethods(m_profile), "");
    WriteTextField(kPurchaseBillPaymentReference, "Reference Number:", 100, 24);
    WriteChoiceList(kPurchaseBillPaymentAccount, "Account Paid From:", LCashAccountNames(m_profile), "");
  }

  bool OnSubmit() override {
    if (!m_id.empty()) return true;  // shown, never changed here
    if (!m_opened) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    LBillPaymentValues values;
    LReadFormFields(*this, m_profile, BillPaymentFormFields(), values);
    int64_t amount = 0;
    if (!LCheckPaymentEntry(*this, m_profile,
                            {kPurchaseBillPaymentDate, kPurchaseBillPaymentAmount, kPurchaseBillPaymentSupplier,
                             "Please enter a valid date. Check that it is in YYYY-MM-DD format."},
                            values.date.c_str(), values.amount.c_str(), values.supplier.c_str(), &amount))
      return false;
    const std::string supplier = values.supplier.c_str();
    LShortString supplierKey;
    if (!FindSupplierKey(m_profile, supplier.c_str(), supplierKey)) {
      SetFieldError(kPurchaseBillPaymentSupplier, "Cannot find this customer. Please use the select option to select the customer.");
      return false;
    }
    const std::string bills = values.presetBills.c_str();
    if (!CheckBills(bills.c_str(), supplier.c_str())) return false;
    (void)LSetCurrentUserSetting("BillPayments", "LastOption", std::to_string(GetFieldInt(kPurchaseBillPaymentMethod)).c_str());

    // The form has no box of its own for a cheque's number: the reference is the number.
    values.chequeNumber = values.reference;
    values.userName = m_request.Session().GetValue("user");
    // A payment of named bills pays them and nothing else: no more than they still owe.
    if (!bills.empty()) {
      LBillPaymentPreview preview;
      const LOperationOutcome previewed = PreviewBillPayment(m_profile, values, preview);
      if (previewed.IsSaved() && preview.unapplied != 0) {
        SetFieldError(kPurchaseBillPaymentAmount, "The amount is more than the bills named still owe.");
        return false;
      }
    }
    const LOperationOutcome outcome = SaveBillPayment(m_profile, values, LReadPageAnswers(m_request.Param("answers")));
    if (LAskedOrCancelled(m_request, outcome)) return false;
    if (!outcome.IsSaved()) {
      // The window's bill list is the page's bill numbers, its cheque number the page's reference.
      std::vector<std::pair<int, int>> fields = LFormOutcomeFields(BillPaymentFormFields());
      fields.insert(fields.end(), {{128, kBills}, {120, kPurchaseBillPaymentReference}});
      if (LShowOutcomeAtField(*this, outcome, fields)) return false;
      ShowFormError(LSaveFailureText(m_profile, outcome.message.IsEmpty() ? "The payment could not be recorded."
                                                                           : outcome.message.c_str())
                        .c_str());
      return false;
    }
    // The follow-up is a data change of its own: the browser posts it with the form token.
    LWriteFormStep(m_request, {"post", "applybillpayment", "cust", values.number.c_str(), "csrftoken", m_request.FormToken()});
    m_redirected = true;
    return true;
  }

 private:
  // Every bill named must be a bill of the supplier; the first that is not is named.
  bool CheckBills(const char* bills, const char* supplier) {
    LShortString folder, owner;
    if (!m_profile.m_dataStore->OpenTable(folder, "Bills")) return false;
    for (LCsvFieldTokenizer t(bills); !t.AtEnd(); t.Next()) {
      std::string number = t.Field();
      number.erase(0, number.find_first_not_of(' '));
      number.erase(number.find_last_not_of(' ') + 1);
      if (number.empty()) continue;
      LDataRecord bill;
      if (!bill.Load(folder.c_str(), number.c_str())) {
        SetFieldError(kBills, "Cannot find the invoice(s). Please click on the 'Click here to view list of invoices.'");
        return false;
      }
      LDocumentListRow shown;
      LReadDocumentListRow(bill, shown);
      owner = shown.supplier;
      if (owner == supplier) continue;
      LLongString message;
      message.AppendFormat("Bill %s has been issued to a different supplier.  Please only select bills issued to %s",
                           number.c_str(), supplier);
      SetFieldError(kBills, message.c_str());
      return false;
    }
    return true;
  }

  std::string m_id;
  LProfile m_profile;
  LShortString m_payments;
  bool m_opened = false;
};

}  // namespace

void HandleBillPaymentProp(LWebRequest& request) { LServeWebPage<BillPaymentPropPage>(request); }
