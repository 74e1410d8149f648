// The accounts payable page: construction and script, the bill's rows when it is opened, the
// fields, and the submission through the bill operation.
#include "web/pages/accounts_payable.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/purchase_entry.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Serves the entry form for one bill, new or stored, and records what the form posts. The
// constructor opens the business, fills the grid options and loads the bill named by "id"; its two
// results, m_opened and m_billFound, are tested by BuildForm, WriteBody and OnSubmit before they
// touch any business data. BuildForm gives the fields their starting values, and WriteBody draws
// them with the allocation grid. OnSubmit reads the posted rows back, runs CheckFields and hands
// the values to RecordBill. The same m_spec configures the script, the drawn grid and the reading
// of rows, so their control numbers agree.
constexpr int kAccountsPayableDate = 1001, kPayable = 1002, kAccountsPayableAmount = 1003, kAccountsPayableMemo = 1005, kAccountsPayableAdd = 1006, kAccountsPayableBalance = 1009;
constexpr int kAccountsPayableSupplier = 1012, kAccountsPayableAddress = 1015, kDueDate = 1016, kAccountsPayableReference = 1017;

constexpr LStandardTopLinks kAccountsPayableLinks("billlist", "Accounts Payable List", "help/newaccpayableweb.html");

class AccountsPayablePage : public LWebFormPage {
 public:
  explicit AccountsPayablePage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetRecordingDialog("Accounts Payable");
    const std::string type = *m_request.Param("type") ? m_request.Param("type") : "all";
    LLongString list;
    list.AppendFormat("billlist?type=%U", type.c_str());
    SetDefaultTargets(list.c_str(), list.c_str());
    LAddFormTopLinks(*this, kAccountsPayableLinks);
    AddScriptText(kLQuestionScript);
    m_id = m_request.Param("id");
    // The && order matters: the bill and supplier stores are looked at only once the business is
    // open. A business lacking either store counts as not opened.
    m_opened = LOpenSessionBusiness(m_request, m_profile) && m_profile.m_bills && m_profile.m_suppliers;
    if (!m_opened) return;
    m_tracking = LTracksTaxPaid(m_profile);
    // A submission carries its rows in the posted fields and gets no grid script, so the account
    // list is read only when the form is to be drawn.
    if (!LIsFormSubmission(m_request)) m_accounts = LAllocationAccounts(m_profile);
    LLastCashAccounts lastUsed;
    LReadLastCashAccounts(m_profile, lastUsed);
    const LShortString& last = lastUsed.paymentApplied;
    m_spec.windowName = "reconTowebaccpayable";
    // Each row reserves four control numbers: account, amount, tax and CR/DR. Without the tax
    // column CR/DR takes the third number and the fourth stays unused.
    m_spec.rowWidth = 4;
    m_spec.taxColumn = m_tracking;
    m_spec.taxesCounted = m_tracking;
    m_spec.balanceControl = kAccountsPayableBalance;
    m_spec.addControl = kAccountsPayableAdd;
    m_spec.amountControl = kAccountsPayableAmount;
    // The bill's total enters the balance negated, so debit rows cancel it: a bill of 10000 minor
    // units with one untaxed DR row of 10000 gives -10000 + 10000 = 0.
    m_spec.amountSign = -1;
    // The lookup gives -1 when the last used account is not in the list; max turns that into 0,
    // the first account.
    m_spec.defaultAccount = std::max(0, LAllocationAccountIndex(m_accounts, last.c_str()));
    // This is the number of kAccountsPayableAddress as text; the script writes the chosen
    // supplier's address into that control.
    m_spec.addressControl = "1015";
    LAddAllocationScript(*this, m_profile, m_accounts, m_spec);
    AddScriptText("window.addEventListener('load', doOnLoadGrid);\n");
    // An empty id means a new bill and counts as found; Load runs only for an id that was given.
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
    // A missing or invalid date parameter leaves day at the current time.
    if (*date && LIsValidDateText(date)) LParseDateTime(&day, date, "00:00:00");
    LFormatDate(day, text);
    SetFieldText(kAccountsPayableDate, text.c_str());
    // 2592000 seconds are 30 days of 86400, so a bill dated 1 June is proposed as due on 1 July.
    LFormatDate(day + 2592000, text);
    SetFieldText(kDueDate, text.c_str());
    // Without the parameter the field starts at zero, which CheckFields refuses until an amount is
    // typed.
    const int64_t amount = m_request.ParamInt64("amount", 0);
    m_profile.FormatMoney(amount, text);
    SetFieldText(kAccountsPayableAmount, text.c_str());
    SetFieldText(kAccountsPayableMemo, "Purchases");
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
    // OnSubmit reads this field back through LReadPageAnswers, and the constructor reads "id"
    // below; losing the id would turn an edit into a new bill.
    WriteHiddenField("answers", "");
    WriteHiddenField("id", m_id.c_str());
    WriteScripts();
    LWriteEntryDateRow(*this, kAccountsPayableDate, "Date:");
    LWriteEntryDateRow(*this, kDueDate, "Due Date:");
    const std::vector<std::string> suppliers = LSupplierNamesInTableOrder(m_profile);
    // doOnChangeVendor, from the grid script, asks the server for the supplier's tax and address
    // and puts them into the page.
    WriteChoiceList(kAccountsPayableSupplier, "Supplier:", suppliers, "data-onchange='doOnChangeVendor(this);'");
    WriteTextArea(kAccountsPayableAddress, "Supplier Address:", 3, 40);
    WriteChoiceList(kPayable, "Accounts Payable:", PayableAccounts(), "");
    LWriteEntryAmountRow(*this, kAccountsPayableAmount);
    WriteTextField(kAccountsPayableReference, "Reference number:", 100, 24);
    WriteTextArea(kAccountsPayableMemo, "Memo:", 4, 40);
    LWriteAllocationGrid(*this, m_profile, m_accounts, m_rows, m_spec, "Account Allocation");
  }

  bool OnSubmit() override {
    std::vector<LAllocationRow> rows;
    // m_opened is tested first because m_billFound still holds its initial true when the
    // constructor returned early.
    const char* cannot = !m_opened ? "The business cannot be opened." : !m_billFound ? "The bill does not exist." : nullptr;
    if (!LBeginEntrySubmission(*this, cannot, m_spec, rows)) return false;
    LBillEntryValues values;
    // For a new bill the number is empty here.
    values.number = m_id.c_str();
    values.supplier = GetFieldSelectedText(kAccountsPayableSupplier);
    values.supplierAddress.AssignText(GetFieldText(kAccountsPayableAddress));
    values.date = GetFieldTextTrimmed(kAccountsPayableDate).c_str();
    values.dueDate = GetFieldTextTrimmed(kDueDate).c_str();
    values.payableAccount = GetFieldSelectedText(kPayable);
    values.amount = GetFieldTextTrimmed(kAccountsPayableAmount).c_str();
    values.reference = GetFieldTextTrimmed(kAccountsPayableReference).c_str();
    values.memo.AssignText(GetFieldText(kAccountsPayableMemo));
    // The user name comes from the session, not from a posted field, so the form cannot choose it.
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
    // Pairs the field names an outcome can carry with this page's controls, so that a refusal
    // appears beside its field. The null entry ends the list for LAnswerOperationOutcome; a name
    // not listed is shown as an error of the whole form.
    static const LOutcomeFieldControl kFields[] = {{"Date", kAccountsPayableDate},        {"DepositAccount", kPayable},
                                                   {"Total", kAccountsPayableAmount},      {"Notes", kAccountsPayableMemo},
                                                   {"Supplier", kAccountsPayableSupplier}, {nullptr, 0}};
    const LOperationOutcome outcome = RecordBill(m_profile, values, LReadPageAnswers(m_request.Param("answers")));
    // False also covers a question put to the user and a cancelled one, so the steps below run
    // only for a saved bill.
    if (!LAnswerOperationOutcome(*this, m_profile, outcome, kFields, "The bill could not be recorded.")) return false;
    LWriteHandOverScript(*this, m_spec, values.date.c_str(), values.reference.c_str(), values.memo.c_str(),
                         values.amount.c_str(), values.payableAccount.c_str(), true);
    LNoteSavedDocument(m_request, "billlist", values.number.c_str());
    return true;
  }

 private:
  // The page's own checks, in its order, with its texts; the bill operation checks again.
  bool CheckFields(const LBillEntryValues& values) {
    // All conditions of the list below are evaluated, in order, before LPassesFieldChecks sees the
    // first one, so each must cope with values another entry rejects. The order only decides which
    // message is shown.
    LBillAllocation allocation;
    int64_t amount = 0;
    LTime date = 0, due = 0;
    // Both dates are parsed ahead of their validity checks. A wrong date text is still reported
    // first, because those entries stand before the comparison; a due date equal to the date
    // passes.
    LParseDateTime(&date, values.date.c_str(), "00:00:00");
    LParseDateTime(&due, values.dueDate.c_str(), "00:00:00");
    LShortString number;
    return LPassesFieldChecks(
        *this,
        {{CalculateBillAllocation(m_profile, values, allocation) && allocation.outOfBalance != 0, kAccountsPayableAmount,
          "You can only record a balanced transaction. Please click Add to add the account to apply an amount to."},
         {!LParseTypedAmount(m_profile, values.amount.c_str(), &amount) || amount == 0, kAccountsPayableAmount, "Enter the amount."},
         {values.payableAccount.IsEmpty(), kPayable, "Select account."},
         {values.memo.IsEmpty(), kAccountsPayableMemo, kLNoDescriptionText},
         {!LIsValidDateText(values.date.c_str()), kAccountsPayableDate, kLWrongDateText},
         {!LIsValidDateText(values.dueDate.c_str()), kDueDate, kLWrongDateText},
         {due < date, kDueDate, "Due Date needs to be after Date."},
         {values.supplier.IsEmpty(), kAccountsPayableSupplier, "Select a supplier."},
         {!FindAccountByDescription(m_profile, values.payableAccount.c_str(), number), kPayable, kLAccountGoneText}});
  }

  // The Description of every liability account that is not deleted, in table order.
  std::vector<std::string> PayableAccounts() {
    std::vector<std::string> out;
    // LAllocationAccounts has already left out deleted and header accounts, so the type is the
    // only test needed.
    for (const LAllocationAccount& account : m_accounts)
      if (account.type == 2) out.push_back(account.description);
    return out;
  }

  // The stored bill into the fields and rows.
  void LoadBill() {
    LBillEntryValues values;
    ReadBillEntryValues(m_profile, m_bill, m_tracking, kLAllocationMaxRows, values);
    SetFieldText(kAccountsPayableAddress, values.supplierAddress.c_str());
    SetFieldText(kAccountsPayableDate, values.date.c_str());
    SetFieldText(kDueDate, values.dueDate.c_str());
    SetFieldText(kAccountsPayableMemo, values.memo.c_str());
    SetFieldText(kAccountsPayableAmount, values.amount.c_str());
    SetFieldSelectedText(kAccountsPayableSupplier, values.supplier.c_str());
    SetFieldSelectedText(kPayable, values.payableAccount.c_str());
    SetFieldText(kAccountsPayableReference, values.reference.c_str());
    for (const LBillAllocationLine& line : values.lines) {
      // The grid later finds the account by its number and the tax by its choice text, so both are
      // carried over as text without change.
      LAllocationRow row;
      row.account = line.account.c_str();
      row.amount = line.amount.c_str();
      row.tax = line.taxName.c_str();
      row.credit = line.credit;
      m_rows.push_back(std::move(row));
    }
  }

  std::string m_id;
  LProfile m_profile;
  bool m_opened = false;
  // Stays true for a new bill; turns false only when Load fails for a given id.
  bool m_billFound = true;
  bool m_tracking = false;
  LBillRecord m_bill;
  std::vector<LAllocationAccount> m_accounts;
  // Filled by LoadBill alone; for a new bill it stays empty and the grid shows its placeholder
  // row.
  std::vector<LAllocationRow> m_rows;
  LAllocationGridOptions m_spec;
};

}  // namespace

void HandleAccountsPayable(LWebRequest& request) { LServeWebPage<AccountsPayablePage>(request); }
