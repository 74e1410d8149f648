// The invoice pay page.
#include "web/pages/sales_invoice_pay.h"

#include <string>

#include "business/context/profile.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "foundation/text/scanning.h"
#include "web/pages/form_page.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Takes one payment for the invoice whose id is in the request. Displaying the form puts a fresh
// random key both in the session and in a hidden field; submitting it compares the two, spends the
// key and then hands the entered values to RecordInvoicePayment. The session entry is the only
// state the two requests share, so its name must come out the same in both. The key is put back
// when the recording fails, which lets the same form be sent again.
constexpr int kAmount = 1000;
constexpr int kCash = 2001;
constexpr int kCheque = 2002;
constexpr int kChequeNumber = 2101;
constexpr const char kKeyField[] = "paykey";

constexpr LStandardTopLinks kSalesInvoicePayLinks("invoicelist", "Invoices List", "help/invoicepaynow.html");
constexpr auto kMobileLinks = LStandardTopLinks::WithoutMain("invoicelist", "Invoices List", "help/invoicepaynow.html");

class InvoicePayPage : public LWebFormPage {
 public:
  explicit InvoicePayPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_id = m_request.Param("id");
    // An empty type becomes "all", so that both OK and Cancel lead to a list address with a type
    // in it, such as invoicelist?type=all.
    std::string type = *m_request.Param("type") ? m_request.Param("type") : "all";
    LLongString list;
    list.AppendFormat("invoicelist?type=%U", type.c_str());
    SetDefaultTargets(list.c_str(), list.c_str());
    SetTitle("Choose Payment Method");
    okCaption = "Receive";
    topButtonRow = false;
    const bool mobile = LIsMobileBrowser(m_request);
    AddTopLinks(mobile ? kMobileLinks : kSalesInvoicePayLinks);
    if (!mobile) SetSideWidth(6);
    // Built from the id alone, which WriteBody posts back, so the display and the submission
    // arrive at the same name and forms of different invoices keep separate keys.
    m_sessionKey = "invoicepay_" + LEscapedKeyText(m_id.c_str());
  }

  void BuildForm() override {
    LProfile profile;
    LInvoiceRecord invoice;
    LPayNowValues shown;  // cash, for what is due (an empty field when nothing is)
    if (LOpenSessionBusiness(m_request, profile) && FindInvoiceByNumber(&profile, &invoice, m_id.c_str())) {
      const int64_t due = InvoiceAmountDue(profile, invoice);
      if (due != 0) FormatMoneyText(profile, due, shown.amount, "", profile.CurrencyDigits(), kLMoneyTextPlain);
      invoice.Reset();
    }
    LWriteFormFields(*this, profile, PayNowFormFields(), shown);
    // Room for 32 letters and the terminating zero.
    char key[33] = {};
    if (!LRandomLowercase(key, 32)) return;  // no key: the form cannot be submitted
    // Replaces the key of an earlier display of this invoice, so only the form shown last can be
    // submitted.
    m_request.Session().SetValue(m_sessionKey.c_str(), key);
    m_key = key;
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField(kKeyField, m_key.c_str());
    IncludeScriptFile("combobox.js");
    WriteTextField(kAmount, "Amount Due:", 30, 24);
    m_request.Printf("<tr><td colspan=2><fieldset><legend>%H</legend><table>", "Payment method");
    // Integer division names the radio group: 2001 / 100 and 2002 / 100 both give 20, so the two
    // buttons share the name rbg20 and exclude each other.
    for (const auto& [id, caption] : {std::pair<int, const char*>{kCash, "Cash"}, {kCheque, "Check"}})
      m_request.Printf(
          "<tr><td colspan=2><label><input type=radio name=rbg%d id=%d value=%d%s data-onclick='enablectls()'>%H</label>"
          "</td></tr>",
          id / 100, id, id, IsRadioChecked(id) ? " checked" : "", caption);
    WriteTextField(kChequeNumber, "Check Number:", 259, 24);
    m_request.Printf("</table></fieldset></td></tr>");
  }

  void WriteFormExtras() override {
    // The check number is enabled only while Check is chosen. Its own disabled state comes first
    // in the condition, so a field that is already disabled stays so.
    enablingScript.AppendFormat(
        "document.getElementById('%d').disabled = document.getElementById('%d').disabled || "
        "!document.getElementById('%d').checked;\r\n",
        kChequeNumber, kCheque, kCheque);
  }

  bool OnSubmit() override {
    // Taken under the session's exclusive lock: of two submissions of one form only the first
    // finds its key.
    LWebSession& session = m_request.Session();
    (void)session.OpenForWrite();
    // Kept as a separate string because the entry is removed below and its value is needed again
    // if the payment fails.
    const std::string held = session.GetValue(m_sessionKey.c_str());
    // The test for an empty key comes first: a session without a key and a post without one would
    // otherwise compare as equal.
    if (held.empty() || held != m_request.Param(kKeyField)) {
      ShowFormError("This payment form has already been used. Open the invoice's payment page again.");
      return false;
    }
    session.RemoveValue(m_sessionKey.c_str());
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    {
      LInvoiceRecord invoice;
      if (!FindInvoiceByNumber(&profile, &invoice, m_id.c_str())) return true;  // nothing to pay
    }
    LPayNowValues values;
    LReadFormFields(*this, profile, PayNowFormFields(), values);
    // Set after the form fields are read, so the name comes from the session whatever was posted.
    values.userName = session.GetValue("user");
    LInvoiceResult result;
    LOperationOutcome outcome = RecordInvoicePayment(profile, m_id.c_str(), values, result);
    if (outcome.IsSaved()) return true;
    // Nothing was recorded: the same form may try again.
    session.SetValue(m_sessionKey.c_str(), held.c_str());
    if (outcome.kind == LOutcomeKind::kCancelled) {
      ShowFormError("This invoice is paid in full: there is nothing left to pay, so no payment was recorded.");
      return false;
    }
    // A refusal is shown beside its field when LShowOutcomeAtField can place it; other failures,
    // and refusals it can't place, appear as the form's message.
    if (!outcome.IsRefused() || !LShowOutcomeAtField(*this, outcome, LFormOutcomeFields(PayNowFormFields())))
      ShowFormError(outcome.message.c_str());
    return false;
  }

 private:
  std::string m_id;
  std::string m_sessionKey;
  std::string m_key;
};

}  // namespace

void HandleInvoicePay(LWebRequest& request) { LServeWebPage<InvoicePayPage>(request); }
