// The accounts payable page: construction and script, the bill's rows when it is opened, the
// fields, and the submission through the bill operation.
#include "web/pages/accounts_payable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "contacts/purchase_entry.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kDate = 1001, kPayable = 1002, kAmount = 1003, kMemo = 1005, kAdd = 1006, kBalance = 1009;
constexpr int kSupplier = 1012, kAddress = 1015, kDueDate = 1016, kReference = 1017;

const LWebTopLink kLinks[] = {{"main", "Main", false},
                              {"billlist", "Accounts Payable List", false},
                              {"logoff", "Log Off", false},
                              {"help/newaccpayableweb.html", "Help", true},
                              {nullptr, nullptr, false}};

class AccountsPayablePage : public LWebFormPage {
 public:
  explicit AccountsPayablePage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Accounts Payable");
    dialogCaption = "Accounts Payable";
    okCaption = "Record";
    topButtonRow = false;
    const std::string type = *m_request.Param("type") ? m_request.Param("type") : "all";
    LLongString list;
    list.AppendFormat("billlist?type=%U", type.c_str());
    SetDefaultOnOk(list.c_str());
    SetDefaultOnCancel(list.c_str());
    LAddFormTopLinks(*this, kLinks);
    AddScriptText(kLQuestionScript);
    m_id = m_request.Param("id");
    m_opened = LOpenSessionBusiness(m_request, m_profile) && m_profile.m_bills && m_profile.m_suppliers;
    if (!m_opened) return;
    m_tracking = LTracksTaxPaid(m_profile);
    if (!LIsFormSubmission(m_request)) m_accounts = LAllocationAccounts(m_profile);
    LDataRecord options;
    (void)LReadMiscRecord(*m_profile.m_dataStore, kMiscOptions, options);
    LShortString last;
    options.GetString("LastAccountPaymentApplied", "6110", last);
    m_spec.windowName = "reconTowebaccpayable";
    m_spec.rowWidth = 4;
    m_spec.taxColumn = m_tracking;
    m_spec.taxesCounted = m_tracking;
    m_spec.balanceControl = kBalance;
    m_spec.addControl = kAdd;
    m_spec.amountControl = kAmount;
    m_spec.amountSign = -1;
    m_spec.defaultAccount = std::max(0, LAllocationAccountIndex(m_accounts, last.c_str()));
    m_spec.addressControl = "1015";
    LAddAllocationScript(*this, m_profile, m_accounts, m_spec);
    AddScriptText("window.addEventListener('load', doOnLoadGrid);\n");
    m_billFound = m_id.empty() || m_bill.Load(m_profile.m_bills->Folder(), m_id.c_str());
  }

  void BuildForm() override {
    if (!m_opened || !m_billFound) return;
    LShortString text;
    if (!m_id.empty()) {
      LoadBill();
      return;
    }
    LTime day = time(nullptr);
    const char* date = m_request.Param("date");
    if (*date && LIsValidDateText(date)) LParseDateTime(&day, date, "00:00:00");
    LFormatDate(day, text);
    SetFieldText(kDate, text.c_str());
    LFormatDate(day + 2592000, text);
    SetFieldText(kDueDate, text.c_str());
    const int64_t amount = m_request.ParamInt64("amount", 0);
    m_profile.FormatMoney(amount, text);
    SetFieldText(kAmount, text.c_str());
    SetFieldText(kMemo, "Purchases");
    GetDefaultAccountDescription(m_profile, kAccountPayable, text);
    SetFieldSelectedText(kPayable, text.c_str());
  }

  void WriteBody() override {
    if (!m_opened) {
      m_request.Printf("<tr><td>The business cannot be opened.</td></tr>");
      return;
    }
    if (!m_billFound) {
      m_request.Printf("<tr><td>The bill does not exist.</td></tr>");
      return;
    }
    WriteHiddenField("donotpocess", "0");
    WriteHiddenField("answers", "");
    WriteHiddenField("id", m_id.c_str());
    WriteScripts();
    LWriteEntryDateRow(*this, kDate, "Date:");
    LWriteEntryDateRow(*this, kDueDate, "Due Date:");
    const std::vector<std::string> suppliers = LSupplierNamesInTableOrder(m_profile);
    WriteChoiceList(kSupplier, "Supplier:", suppliers, "onchange='doOnChangeVendor(this);'");
    WriteTextArea(kAddress, "Supplier Address:", 3, 40);
    WriteChoiceList(kPayable, "Accounts Payable:", PayableAccounts(), "");
    LWriteEntryAmountRow(*this, kAmount);
    WriteTextField(kReference, "Reference number:", 100, 24);
    WriteTextArea(kMemo, "Memo:", 4, 40);
    LWriteAllocationGrid(*this, m_profile, m_accounts, m_rows, m_spec, "Account Allocation");
  }

  bool OnSubmit() override {
    std::vector<LAllocationRow> rows;
    const char* cannot = !m_opened ? "The business cannot be opened." : !m_billFound ? "The bill does not exist." : nullptr;
    if (!LBeginEntrySubmission(*this, cannot, m_spec, rows)) return false;
    LBillEntryValues values;
    values.number = m_id.c_str();
    values.supplier = GetFieldSelectedText(kSupplier);
    values.supplierAddress.AssignText(GetFieldText(kAddress));
    values.date = GetFieldTextTrimmed(kDate).c_str();
    values.dueDate = GetFieldTextTrimmed(kDueDate).c_str();
    values.payableAccount = GetFieldSelectedText(kPayable);
    values.amount = GetFieldTextTrimmed(kAmount).c_str();
    values.reference = GetFieldTextTrimmed(kReference).c_str();
    values.memo.AssignText(GetFieldText(kMemo));
    values.userName = m_request.Session().GetValue("user");
    for (const LAllocationRow& row : rows) {
      LBillAllocationLine line;
      line.account = row.account.c_str();
      line.amount = row.amount.c_str();
      line.taxName = m_tracking ? row.tax.c_str() : "";
      line.credit = row.credit;
      values.lines.push_back(line);
    }
    if (!CheckFields(values)) return false;
    static const LOutcomeFieldControl kFields[] = {{"Date", kDate},        {"DepositAccount", kPayable},
                                                   {"Total", kAmount},      {"Notes", kMemo},
                                                   {"Supplier", kSupplier}, {nullptr, 0}};
    const LOperationOutcome outcome = RecordBill(m_profile, values, LReadPageAnswers(m_request.Param("answers")));
    if (!LAnswerOperationOutcome(*this, m_profile, outcome, kFields, "The bill could not be recorded.")) return false;
    LWriteHandOverScript(*this, m_spec, values.date.c_str(), values.reference.c_str(), values.memo.c_str(),
                         values.amount.c_str(), values.payableAccount.c_str(), true);
    LNoteSavedDocument(m_request, "billlist", values.number.c_str());
    return true;
  }

 private:
  // The page's own checks, in its order, with its texts; the bill operation checks again.
  bool CheckFields(const LBillEntryValues& values) {
    LBillAllocation allocation;
    int64_t amount = 0;
    LTime date = 0, due = 0;
    LParseDateTime(&date, values.date.c_str(), "00:00:00");
    LParseDateTime(&due, values.dueDate.c_str(), "00:00:00");
    LShortString number;
    return LPassesFieldChecks(
        *this,
        {{CalculateBillAllocation(m_profile, values, allocation) && allocation.outOfBalance != 0, kAmount,
          "You can only record a balanced transaction.\\nPlease click Add to add the account\\nto apply an amount to."},
         {!LParseTypedAmount(m_profile, values.amount.c_str(), &amount) || amount == 0, kAmount, "Enter the amount."},
         {values.payableAccount.IsEmpty(), kPayable, "Select account."},
         {values.memo.IsEmpty(), kMemo, kLNoDescriptionText},
         {!LIsValidDateText(values.date.c_str()), kDate, kLWrongDateText},
         {!LIsValidDateText(values.dueDate.c_str()), kDueDate, kLWrongDateText},
         {due < date, kDueDate, "Due Date needs to be after Date."},
         {values.supplier.IsEmpty(), kSupplier, "Select a supplier."},
         {!FindAccountByDescription(m_profile, values.payableAccount.c_str(), number), kPayable, kLAccountGoneText}});
  }

  // The Description of every liability account that is not deleted, in table order.
  std::vector<std::string> PayableAccounts() {
    std::vector<std::string> out;
    for (const LAllocationAccount& account : m_accounts)
      if (account.type == 2) out.push_back(account.description);
    return out;
  }

  // The stored bill into the fields and rows.
  void LoadBill() {
    LShortString text;
    LLongString longText;
    m_bill.GetLongString("Address", "", longText);
    SetFieldText(kAddress, longText.c_str());
    LTime date = 0;
    m_bill.GetString("Date", "", text);
    LParseDateTime(&date, text.c_str(), "00:00:00");
    LFormatDate(date, text);
    SetFieldText(kDate, text.c_str());
    m_bill.GetString("DueDate", "", text);
    if (text.IsEmpty() && m_bill.GetInt("PaymentTerms", 2) > 1) {
      LFormatDate(date + 3600 + int64_t(m_bill.GetInt("BillPaymentTermsDays", 30)) * 86400, text);
    } else {
      LTime due = 0;
      LParseDateTime(&due, text.c_str(), "00:00:00");
      if (!text.IsEmpty()) LFormatDate(due, text);
    }
    SetFieldText(kDueDate, text.c_str());
    m_bill.GetLongString("Notes", "", longText);
    SetFieldText(kMemo, longText.c_str());
    m_profile.FormatMoney(m_bill.GetInt64("Total", 0), text);
    SetFieldText(kAmount, text.c_str());
    m_bill.GetString("Supplier", "", text);
    SetFieldSelectedText(kSupplier, text.c_str());
    LShortString payable;
    m_bill.GetString("DepositAccount", "", text);
    GetAccountDescription(m_profile, text.c_str(), payable);
    if (payable.IsEmpty()) GetDefaultAccountDescription(m_profile, kAccountPayable, payable);
    SetFieldSelectedText(kPayable, payable.c_str());
    m_bill.GetString("ReferenceText", "", text);
    SetFieldText(kReference, text.c_str());

    LDataRecord tax;
    (void)LReadMiscRecord(*m_profile.m_dataStore, kMiscTax, tax);
    const bool noDiscount = AreLineDiscountsIgnored(m_profile);
    const bool exempt = m_bill.GetInt("TaxRate", 0) == 1;
    LShortString field, account, taxName;
    AddShippingRows(tax, exempt);
    const int count = m_bill.GetInt("ItemCount", 0);
    for (int n = 1; n <= count && n <= kLAllocationMaxRows; ++n) {
      LFormatShortText(field, "Item%dAccount", n);
      m_bill.GetString(field.c_str(), "", account);
      LFormatShortText(field, "Item%dQty", n);
      const double quantity = m_bill.GetDoubleOr(field.c_str(), 0);
      LFormatShortText(field, "Item%dUnitValue", n);
      const double unit = static_cast<double>(m_bill.GetInt64(field.c_str(), 0));
      LFormatShortText(field, "Item%dDiscount", n);
      const double discount = noDiscount ? 0 : m_bill.GetDoubleOr(field.c_str(), 0);
      const int64_t amount = static_cast<int64_t>(std::floor(quantity * unit * (100 - discount) / 100 + 0.5));
      LFormatShortText(field, "Item%dTaxName", n);
      m_bill.GetString(field.c_str(), "", taxName);
      const char* choice = exempt ? "None" : taxName.IsEmpty() ? "Default" : taxName.c_str();
      AddRow(account.c_str(), amount, m_tracking ? choice : "");
    }
    // Without tracking, the stored taxes are rows on the tax-paid accounts of their rates.
    if (!m_tracking) {
      const int taxes = m_bill.GetInt("TaxAmountCount", 3);
      LShortString description, number;
      for (int k = 1; k <= taxes && k <= 100; ++k) {
        LFormatShortText(field, "TaxAmount%d", k);
        const int64_t amount = m_bill.GetInt64(field.c_str(), 0);
        if (amount == 0) continue;
        GetTaxPaidAccount(tax, m_profile, k, description);
        if (FindAccountByDescription(m_profile, description.c_str(), number)) AddRow(number.c_str(), amount, "");
      }
    }
  }

  // The bill's shipping costs, before its items: a row on the freight-paid account of the costs
  // without their tax (the rate of ShippingTax, prices including tax, none for an exempt bill),
  // with that rate as its choice when the tax paid is tracked, and otherwise a second row of the
  // tax on the rate's tax-paid account.
  void AddShippingRows(const LDataRecord& tax, bool exempt) {
    const int64_t shipping = m_bill.GetInt64("ShippingCosts", 0);
    if (shipping == 0) return;
    int rate = m_bill.GetInt("ShippingTax", 0);
    LShortString name, description, number;
    if (rate == 0) {
      // Bills that name the shipping tax rather than number it.
      m_bill.GetShippingTaxName(name);
      for (int k = 1; k <= ReadTaxSystem(tax) && rate == 0 && !name.IsEmpty(); ++k) {
        LShortString candidate;
        ReadTaxName(tax, k, candidate);
        if (candidate == name) rate = k;
      }
    }
    int64_t taxAmount = 0;
    if (!exempt && rate > 0 && CalculateTaxForRate(tax, rate, shipping, true, &taxAmount) != kTaxOk) taxAmount = 0;
    name.Clear();
    if (rate > 0) ReadTaxName(tax, rate, name);
    GetFreightPaidAccount(m_bill, m_profile, description);
    if (!FindAccountByDescription(m_profile, description.c_str(), number)) number.Clear();
    AddRow(number.c_str(), shipping - taxAmount, m_tracking ? (name.IsEmpty() ? "None" : name.c_str()) : "");
    if (m_tracking || taxAmount == 0) return;
    GetTaxPaidAccount(tax, m_profile, rate, description);
    if (FindAccountByDescription(m_profile, description.c_str(), number)) AddRow(number.c_str(), taxAmount, "");
  }

  void AddRow(const char* account, int64_t amount, const char* tax) {
    LAllocationRow row;
    row.account = account;
    LShortString text;
    m_profile.FormatMoney(amount < 0 ? -amount : amount, text);
    row.amount = text.c_str();
    row.tax = tax;
    row.credit = amount < 0;
    m_rows.push_back(std::move(row));
  }

  std::string m_id;
  LProfile m_profile;
  bool m_opened = false;
  bool m_billFound = true;
  bool m_tracking = false;
  LBillRecord m_bill;
  std::vector<LAllocationAccount> m_accounts;
  std::vector<LAllocationRow> m_rows;
  LAllocationGridOptions m_spec;
};

}  // namespace

void HandleAccountsPayable(LWebRequest& request) { LServeWebPage<AccountsPayablePage>(request); }
