// The cash transaction page (construction, opening a cheque, fields, the submission through the
// cash transaction operation), then the cheque list.
#include "web/pages/cash_transactions.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_files.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string_map.h"
#include "ledger/cheque_list.h"
#include "ledger/cheque_operations.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/form_fields.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Serves a form that records money paid out of or into a cash account, and a list of the cheques.
// The form's constructor opens the business, settles the direction of the money and, for an id,
// loads the cheque; BuildForm, WriteBody and OnSubmit all rely on the state it leaves. BuildForm
// fills the fields and rows, WriteBody writes them, and OnSubmit reads the posted ones back,
// checks them and hands them to RecordCashTransaction. The list page orders the cheques by keys
// that match its cells before it builds the rows, and its links lead back to the form with the
// cheque's number as id.
constexpr int kCashTransactionsDate = 1001, kCashTransactionsAccount = 1002, kCashTransactionsAmount = 1003, kCashTransactionsReference = 1004, kCashTransactionsMemo = 1005, kCashTransactionsAdd = 1006;
// These ids are shared: m_spec hands the balance, add and amount ids to the allocation grid, and
// OnSubmit maps the fields of an outcome to the others, so a control keeps one id throughout the
// page.
constexpr int kCashTransactionsBalance = 1009, kPayee = 1012;
// Both the button's caption and the value OnSubmit compares with the submit parameter, so the two
// stay equal.
constexpr const char kCreateCheck[] = "Record and Create Check";

constexpr LStandardTopLinks kPaymentLinks("checklist", "Check List", "help/webcashtxn.html");
constexpr LStandardTopLinks kReceiptLinks("help/recmoney.html");

// One class for both directions of money: m_payment chooses the captions, the sign of the amount,
// the tax column and the payee. The constructor sets m_spec in the same way whether the form is
// shown or submitted, so posted rows are read with the layout they were written with.
class CashTransactionPage : public LWebFormPage {
 public:
  // What needs the business comes after the early return, so m_spec, m_accounts and m_cheque are
  // set only when m_opened is true. The other methods test m_opened first for that reason.
  explicit CashTransactionPage(LWebRequest& request) : LWebFormPage(request, 0) {
    const char* mode = m_request.Param("payment");
    // An empty parameter counts as a payment, as does "1"; "0" or any other text makes the page a
    // receipt.
    m_payment = !*mode || strcmp(mode, "1") == 0;
    SetRecordingDialog(m_payment ? "Payments and Purchases" : "Receipts and Deposits");
    if (m_payment) AddSubmitButton(kCreateCheck, "checklist");
    SetDefaultTargets(m_payment ? "cashtxn?payment=1" : "cashtxn?payment=0", "main");
    LAddFormTopLinks(*this, m_payment ? kPaymentLinks : kReceiptLinks);
    AddScriptText(kLQuestionScript);
    m_id = m_request.Param("id");
    // The business counts as opened only when it has both a checks and a suppliers table, for
    // receipts as well. The && looks at the two members only after the open itself succeeded.
    m_opened = LOpenSessionBusiness(m_request, m_profile) && m_profile.m_checks && m_profile.m_suppliers;
    if (!m_opened) return;
    m_tracking = m_payment && LTracksTaxPaid(m_profile);
    // On a submission the list stays empty, since the rows come from the posted fields;
    // DefaultAccount then finds nothing and returns 0.
    if (!LIsFormSubmission(m_request)) m_accounts = LAllocationAccounts(m_profile);
    LLastCashAccounts lastUsed;
    LReadLastCashAccounts(m_profile, lastUsed);
    // The account last used in the allocation rows, not the bank account used last, which
    // BuildForm takes from the same record.
    const LShortString& last = m_payment ? lastUsed.paymentApplied : lastUsed.receiptApplied;
    m_spec.windowName = "reconTowebcashtxn";
    // A payment row has one field more than a receipt row, the tax, so rowWidth and taxColumn have
    // to change together.
    m_spec.rowWidth = m_payment ? 4 : 3;
    m_spec.taxColumn = m_payment;
    // A payment shows the tax column even when the business does not track tax paid; only
    // taxesCounted is false then.
    m_spec.taxesCounted = m_tracking;
    m_spec.balanceControl = kCashTransactionsBalance;
    m_spec.addControl = kCashTransactionsAdd;
    m_spec.amountControl = kCashTransactionsAmount;
    m_spec.amountSign = m_payment ? -1 : 1;
    m_spec.defaultAccount = DefaultAccount(m_payment ? 5 : 4, last.c_str());
    // Comes after the last assignment to m_spec, because the script is made from these options and
    // from the accounts that the default position counts in.
    LAddAllocationScript(*this, m_profile, m_accounts, m_spec);
    AddScriptText("window.addEventListener('load', doOnLoadGrid);\n");
    // For a receipt the && stops before the load, so m_chequeFound stays false and Usable refuses
    // any id. The cheque is loaded here rather than in BuildForm because OnSubmit needs its number
    // and reference too.
    if (!m_id.empty()) m_chequeFound = m_payment && LoadChequeForEdit(m_profile, m_id.c_str(), m_cheque);
  }

  // Fills the form from the stored cheque when there is an id, otherwise from defaults that the
  // request can override. It leaves the fields alone when the business or the cheque is
  // unavailable; WriteBody then shows the reason in place of the form.
  void BuildForm() override {
    if (!m_opened || !Usable()) return;
    LShortString text;
    if (!m_id.empty()) {
      LWriteFormFields(*this, m_profile, CashTransactionFormFields(), m_cheque);
      for (const LCashRow& stored : m_cheque.rows) {
        LAllocationRow row;
        row.account = stored.account.c_str();
        // The grid shows amounts without a sign and keeps the direction in credit: a stored -2500
        // is formatted as 2500 with credit true, a stored 2500 gives the same text with credit
        // false.
        m_profile.FormatMoney(stored.amount < 0 ? -stored.amount : stored.amount, text);
        row.amount = text.c_str();
        row.tax = stored.tax.c_str();
        row.credit = stored.amount < 0;
        m_rows.push_back(std::move(row));
      }
      return;
    }
    // A new transaction: the date, account, amount and reference the request names, else today,
    // the account used last, no amount and the journal's next automatic reference.
    LCashTransactionValues values;
    const char* date = m_request.Param("date");
    // A date that is not valid is treated like a missing one and gives today, so it does not reach
    // the field.
    if (*date && LIsValidDateText(date))
      values.date = date;
    else
      LFormatDate(time(nullptr), values.date);
    if (*m_request.Param("reference")) {
      values.reference = m_request.Param("reference");
    } else {
      // The field shows the journal's prefix and a placeholder, not a number: a prefix of CP would
      // give CP[AUTO]. The final reference is known only from the result of the recording.
      ReadLedgerJournalPrefix(m_profile.DataFolder(), m_payment ? LLedgerJournal::kPayments : LLedgerJournal::kReceipts,
                              values.reference);
      values.reference.Append("[AUTO]");
    }
    LLastCashAccounts lastUsed;
    LReadLastCashAccounts(m_profile, lastUsed);
    if (*m_request.Param("account"))
      values.account = m_request.Param("account");
    else
      values.account = m_payment ? lastUsed.payment : lastUsed.receipt;
    // The request's amount is a whole number in the unit FormatMoney takes, not a decimal text;
    // without one, 0 is formatted.
    m_profile.FormatMoney(m_request.ParamInt64("amount", 0), values.amount);
    values.memo = m_payment ? "Payment" : "Receipt";
    LWriteFormFields(*this, m_profile, CashTransactionFormFields(), values);
    LKeepPostedAllocationRows(*this, m_spec, m_rows);
  }

  // Either failure text takes the place of the whole form, so that no fields are written from a
  // business or cheque that was not loaded.
  void WriteBody() override {
    if (!m_opened) {
      m_request.Printf("<tr><td>The business cannot be opened.</td></tr>");
      return;
    }
    if (!Usable()) {
      m_request.Printf("<tr><td>%H</td></tr>", UnusableText());
      return;
    }
    // The mode, and for a payment the id, are posted back so that the constructor reaches the same
    // direction and the same cheque when the form is submitted.
    WriteHiddenField("payment", m_payment ? "1" : "0");
    WriteHiddenField("donotpocess", "0");
    WriteHiddenField("answers", "");
    if (m_payment) WriteHiddenField("id", m_id.c_str());
    // The cheque as it was opened travels with the form as text. OnSubmit turns it back into
    // values.opened, so the operation receives the state the user saw and not the one loaded again
    // for the submission.
    if (!m_id.empty()) WriteHiddenField("formbase", m_cheque.opened.Text().c_str());
    m_request.Printf("<tr><td colspan=2>%H</td></tr><tr><td colspan=2>&nbsp;</td></tr>",
                     m_payment ? "For a payment or purchase transaction enter the details of the transaction and then "
                                 "allocate the amount to one or more accounts."
                               : "For a receipt or deposit transaction enter the details of the transaction and then "
                                 "allocate the amount to one or more accounts.");
    WriteScripts();
    LWriteEntryDateRow(*this, kCashTransactionsDate, "Transaction date:");
    if (m_payment)
      WriteChoiceList(kPayee, "Pay to:", LSupplierNamesInTableOrder(m_profile), "data-onchange='doOnChangeVendor(this);'");
    WriteChoiceList(kCashTransactionsAccount, m_payment ? "Account Paid From:" : "Deposit Account:", LCashAccountNames(m_profile), "");
    LWriteEntryAmountRow(*this, kCashTransactionsAmount);
    WriteTextField(kCashTransactionsReference, "Transaction reference:", 243, 24);
    WriteTextArea(kCashTransactionsMemo, "Journal memo:", 4, 40);
    LWriteAllocationGrid(*this, m_profile, m_accounts, m_rows, m_spec, "Account Allocation:");
  }

  // Goes from the posted rows to the values, the page's own checks and the operation. A step that
  // fails returns false before the next one starts, so nothing is recorded until every row has an
  // amount and CheckFields passes.
  bool OnSubmit() override {
    std::vector<LAllocationRow> rows;
    // The business is tested first: when it did not open, m_chequeFound is false as well, and
    // asking Usable first would report a missing check instead of the real cause.
    const char* cannot = !m_opened ? "The business cannot be opened." : !Usable() ? UnusableText() : nullptr;
    if (!LBeginEntrySubmission(*this, cannot, m_spec, rows)) return false;
    LCashTransactionValues values;
    LReadFormFields(*this, m_profile, CashTransactionFormFields(), values);
    values.payment = m_payment;
    values.method = m_payment ? (LUsesChequeWord() ? "Cheque" : "Check") : "";
    // Repeats the 243 passed to the reference's text field, because a posted value does not have
    // to keep to what the browser enforces.
    values.reference.Truncate(243);
    if (!m_payment) values.payee.Clear();  // a receipt has no payee
    values.userName = m_request.Session().GetValue("user");
    for (const LAllocationRow& posted : rows) {
      LCashRow row;
      row.account = posted.account.c_str();
      row.tax = m_payment ? posted.tax.c_str() : "";
      // One unreadable amount ends the submission; leaving out its row would change the sum that
      // the balance check is made on.
      if (!LAllocationRowAmount(m_profile, posted, &row.amount)) {
        ShowFormError("Please enter a valid amount in every row.");
        return false;
      }
      values.rows.push_back(row);
    }
    // An edit takes its number and reference number from the stored cheque, and the loop below
    // draws no new number for it.
    if (!m_id.empty()) {
      values.editedCheque = m_cheque.editedCheque;
      values.chequeNumber = m_cheque.chequeNumber;
      values.referenceNumber = m_cheque.referenceNumber;
      (void)LFormBase::FromText(m_request.Param("formbase"), m_cheque.chequeNumber.c_str(), values.opened);
    }
    if (!CheckFields(values)) return false;
    // The page writes this field empty, so a submission carries answers only after the script has
    // filled them in.
    const LAnswers answers = LReadPageAnswers(m_request.Param("answers"));
    LCashTransactionResult result;
    LOperationOutcome outcome;
    // A new cheque's number taken by another recording meanwhile is tried again with the next.
    int64_t after = 0;
    // Makes at most five attempts. When number 1041 turns out to be taken, after is already 1041
    // and the next attempt asks for a number following it. Receipts, edits and every other outcome
    // leave after the first attempt; if the fifth fails too, its outcome is the one reported.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (m_payment && m_id.empty()) {
        values.chequeNumber = LNextChequeNumber(m_profile, after).c_str();
        after = LParseInt64(values.chequeNumber.c_str());
      }
      outcome = RecordCashTransaction(m_profile, values, answers, result);
      // The collision is recognised by the words of the failure message, so this text and the
      // operation's have to stay the same; with a different wording the loop would end after one
      // attempt.
      const bool taken = outcome.kind == LOutcomeKind::kFailed && strstr(outcome.message.c_str(), "just recorded elsewhere");
      if (!taken || !m_id.empty() || !m_payment) break;
    }
    // Pairs the field name an outcome carries with the control that shows its message; the null
    // name ends the table.
    static const LOutcomeFieldControl kFields[] = {{"Date", kCashTransactionsDate},           {"Account", kCashTransactionsAccount},
                                                   {"Amount", kCashTransactionsAmount},       {"Reference", kCashTransactionsReference},
                                                   {"Memo", kCashTransactionsMemo},           {"Payee", kPayee},
                                                   {nullptr, 0}};
    if (!LAnswerOperationOutcome(*this, m_profile, outcome, kFields, "The transaction could not be recorded."))
      return false;
    // The reference comes from the result, because values.reference may still hold the [AUTO]
    // placeholder.
    LWriteHandOverScript(*this, m_spec, values.date.c_str(), result.reference.c_str(), values.memo.c_str(),
                         values.amount.c_str(), values.account.c_str(), m_payment);
    // Record and Create Check hands the cheque to the document download, which marks it printed
    // once its PDF was made; without the download the cheque stays unprinted and the browser goes
    // to the cheque list.
    if (m_payment && strcasecmp(m_request.Param("submit"), kCreateCheck) == 0 && !result.cheque.IsEmpty() &&
        LWebPageIsServed(m_request, "generatepdf") && LWebPageIsServed(m_request, "reportredirect")) {
      // The job goes through the session and the address says only session=1, so it has to be
      // stored before the redirect.
      LStringMap job;
      job.Set("type", "6");
      job.Set("key", result.reference.c_str());
      job.Set("name", (std::string("check-") + result.reference.c_str()).c_str());
      LWriteSessionForm(m_request.Session(), "recordPDF", job);
      Redirect("reportredirect?download=generatepdf?session=1&redirect=checklist&downloadTime=1&redirectTime=8000");
    }
    return true;
  }

 private:
  // The position of the default allocation account: the account of type numbered last, else the
  // first of that type, else 0.
  int DefaultAccount(int type, const char* last) {
    int first = -1;
    for (size_t i = 0; i < m_accounts.size(); ++i) {
      if (m_accounts[i].type != type) continue;
      if (*last && m_accounts[i].number == last) return static_cast<int>(i);
      if (first < 0) first = static_cast<int>(i);
    }
    // The first account of the type is used only when last is empty. For accounts of types 1, 5, 5
    // and a wanted type 5, an empty last gives position 1, and a last number that none of them has
    // gives 0.
    return !*last && first >= 0 ? first : 0;
  }

  // A new transaction needs no cheque; one with an id needs the cheque the constructor looked for.
  bool Usable() const { return m_id.empty() || m_chequeFound; }
  const char* UnusableText() const {
    return m_payment ? "The check does not exist." : "A receipt does not edit a check: open the check as a payment.";
  }

  // The page's own checks, in its order, with its texts; the operation checks again.
  bool CheckFields(const LCashTransactionValues& values) {
    int64_t amount = 0;
    LCashTotals totals;
    // When the text is not an amount, read is false: the balance check below is skipped and the
    // amount check reports the problem instead.
    const bool read = m_profile.ParseMoneyChecked(values.amount.c_str(), &amount);
    LShortString number;
    // A condition is true when its field is wrong. All of them are evaluated while the list is
    // built, so none can rely on an earlier one having passed; the totals are therefore guarded by
    // read within their own condition. An amount of 100.00 with rows for 80.00 leaves a remainder
    // and is reported at the add control.
    return LPassesFieldChecks(
        *this,
        {{read && ComputeCashTotals(m_profile, m_payment, amount, values.rows, totals) && totals.remaining != 0, kCashTransactionsAdd,
          "You can only record a balanced transaction. Please add an account to apply the amount to."},
         {!read || amount == 0, kCashTransactionsAmount, "Enter the amount."},
         {values.reference.IsEmpty(), kCashTransactionsReference, kLNoReferenceText},
         {values.account.IsEmpty(), kCashTransactionsAccount, "Select account."},
         {values.memo.IsEmpty(), kCashTransactionsMemo, kLNoDescriptionText},
         {!LIsValidDateText(values.date.c_str()), kCashTransactionsDate, kLWrongDateText},
         {m_payment && values.payee.IsEmpty(), kPayee, "Select a supplier."},
         {!FindAccountByDescription(m_profile, values.account.c_str(), number), kCashTransactionsAccount, kLAccountGoneText}});
  }

  bool m_payment = true;
  std::string m_id;
  LProfile m_profile;
  bool m_opened = false;
  bool m_tracking = false;
  bool m_chequeFound = false;
  // Holds a cheque only when m_chequeFound is true.
  LCashTransactionValues m_cheque;
  std::vector<LAllocationAccount> m_accounts;
  // The rows to show, filled by BuildForm and written by WriteBody; OnSubmit reads the posted rows
  // into a vector of its own.
  std::vector<LAllocationRow> m_rows;
  LAllocationGridOptions m_spec;
};

constexpr LStandardTopLinks kCheckListLinks("help/checklistweb.html");

// Builds a sortable table whose columns and cells are made in two places: WriteBody adds the
// columns and AddRow the cells. Their order has to match, and so do the positions 0 to 4 used for
// sorting.
class CheckListPage : public LWebPage {
 public:
  explicit CheckListPage(LWebRequest& request) : LWebPage(request, "Check List") { AddTopLinks(kCheckListLinks); }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    table.AddColumn("Date", 12, 0, true);
    table.AddColumn("Check", 8, 0, true);
    table.AddColumn("Supplier", 20, 0, true);
    table.AddColumn("Status", 14, 0, true);
    table.AddColumn("Amount", 12, 2, true);
    table.AddColumn("Edit", 2, 1, false);
    // AddRow leaves out the matching cell under the same condition, so a viewer's rows keep as
    // many cells as there are columns.
    if (!viewer) table.AddColumn("Void", 2, 1, false);
    // A phone opens a cheque from its number rather than an Edit column.
    table.SetPhoneColumns({"Date", "Check", "Supplier", "Amount"});
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    // A business without a checks table still gets the list, with no rows in it.
    if (profile.m_checks) AddRows(profile, table, viewer, LIsMobileBrowser(m_request));
    if (!viewer) LWriteAddButtonForm(m_request, "cashtxn?payment=1&onok=checklist&oncancel=checklist", "Add New Check");
    LWriteListTable(*this, table);
  }

 private:
  // Of a list longer than a page, only the rows of the page shown are made: the cheques are
  // ordered by the sort keys their cells would have. From the figures of the Checks look-up table
  // only the field of the sort column is taken for every cheque, and the rows of the page shown
  // are read whole; without the look-up table, from the rows the cheque list reads.
  void AddRows(LProfile& profile, LWebTable& table, bool viewer, bool phone) {
    const int64_t column = table.SortColumn();
    // Positions 0 to 4 run from Date to Amount as WriteBody adds them. Edit, Void and a negative
    // position have no key, so no sort is made for them here.
    const bool sortable = column >= 0 && column <= 4, numeric = column == 0 || column == 1;
    LShortString amount;
    if (const auto figures = LReadKeptListFigures(profile.m_checks->Folder())) {
      const std::vector<const LDocumentFigures*> listed = LFiguresInKeyOrder(*figures);
      std::vector<size_t> order(listed.size());
      // Starts as 0, 1, 2 and so on, which adds every cheque in key order when no sort applies;
      // otherwise ShownPageOrder replaces it with the positions of the rows to show.
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      if (sortable) {
        std::vector<std::string> keys;
        keys.reserve(listed.size());
        // Reused for every entry without clearing: ReadSortField sets the field of the sort column
        // each time, and SortKey reads no other.
        LCheckListRow shown;
        for (const LDocumentFigures* entry : listed) {
          ReadSortField(*entry, column, shown);
          keys.push_back(SortKey(shown, column, phone));
        }
        order = table.ShownPageOrder(keys, numeric);
      }
      LDataRecord cheque;
      LCheckListRow shown;
      for (size_t i : order) {
        // An entry whose record cannot be parsed is passed over, so the page shows one row fewer.
        if (!LParseListedRecord(*listed[i], cheque)) continue;
        LReadCheckListRow(cheque, shown);
        AddRow(profile, table, shown, viewer, phone, amount);
      }
      return;
    }
    // The shared pointer keeps the rows alive while they are reached by position below.
    const std::shared_ptr<const std::vector<LCheckListRow>> rows = LCheckListRows(profile);
    std::vector<size_t> order(rows->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sortable) {
      std::vector<std::string> keys;
      keys.reserve(rows->size());
      for (const LCheckListRow& shown : *rows) keys.push_back(SortKey(shown, column, phone));
      order = table.ShownPageOrder(keys, numeric);
    }
    for (size_t i : order) AddRow(profile, table, (*rows)[i], viewer, phone, amount);
  }

  // Of the cheque's row, the field its cell at column (0 to 4) shows, read from its figures text
  // as LReadCheckListRow reads the record (a text cut at 259 bytes, the state from Status).
  static void ReadSortField(const LDocumentFigures& entry, int64_t column, LCheckListRow& shown) {
    // Indexed by column, which the caller has limited to 0 to 4. The supplier's name is kept in
    // the field called Customer.
    static const char* const kFields[] = {"Date", "CheckNumber", "Customer", "Status", "Total"};
    LLongString value;
    (void)LRecordTextField(entry.text, kFields[column], value);
    if (column == 3) {
      shown.statusCode = value.IsEmpty() ? 0 : static_cast<int32_t>(strtol(value.c_str(), nullptr, 10));
      // Any code other than the printed and void ones reads as Unprinted, and an empty Status is
      // taken as code 0.
      shown.status = shown.statusCode == kCheckPrinted ? "Printed" : shown.statusCode == kCheckVoid ? "Void" : "Unprinted";
      return;
    }
    const LShortString text(value.View());
    if (column == 4)
      shown.total = text.IsEmpty() ? 0 : LParseInt64(text.c_str());
    else
      (column == 0 ? shown.date : column == 1 ? shown.transaction : shown.supplier) = text.c_str();
  }

  // The sort key of the row's cell at column (0 to 4), as AddRow makes the cell; the date and the
  // number order as numbers, the amount as text.
  static std::string SortKey(const LCheckListRow& shown, int64_t column, bool phone) {
    // The number is keyed this way only on a phone, where AddRow makes it a link cell; elsewhere
    // it is a formatted cell and its key is the escaped text below. A change to how AddRow makes a
    // cell needs the same change here, or the page chosen would not fit the table's own order.
    if (column == 0 || (column == 1 && phone) || column == 4) {
      // Because one branch makes a new string, the whole expression is a temporary, which the
      // const reference keeps alive to the end of the block.
      const std::string& key = column == 0 ? shown.date : column == 1 ? shown.transaction : std::to_string(shown.total);
      return LWebTableCell(key.c_str(), "").key;
    }
    LLongString escaped;
    escaped.AppendFormat("%H", (column == 1 ? shown.transaction : column == 2 ? shown.supplier : shown.status).c_str());
    return escaped.c_str();
  }

  static void AddRow(LProfile& profile, LWebTable& table, const LCheckListRow& shown, bool viewer, bool phone,
                     LShortString& amount) {
    const std::string &date = shown.date, &number = shown.transaction, &payee = shown.supplier;
    const int status = shown.statusCode;
    const int64_t total = shown.total;
    // The caller lends one buffer for all rows. Without the clearing, a total below 1 would show
    // the previous cheque's amount; with it the cell is empty, while the sort key still holds the
    // total.
    amount.Clear();
    if (total >= 1) profile.FormatMoney(total, amount, " ");
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    LLongString address;
    address.AppendFormat("cashtxn?payment=1&id=%U", number.c_str());
    if (phone)
      row->AddLinkCell(address.c_str(), number.c_str());
    else
      row->AddCellFormat("%H", number.c_str());
    row->AddCellFormat("%H", payee.c_str());
    row->AddCellFormat("%H", shown.status.c_str());
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
    row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Check");
    if (!viewer) {
      if (status == kCheckVoid) {
        // A void cheque has nothing left to void, but the empty cell keeps its row as wide as the
        // others.
        row->AddCell("");
      } else {
        // AppendFormat adds to what is there, so the edit address has to go before the void
        // address is made.
        address.Clear();
        address.AppendFormat("checkdelete?id=%U", number.c_str());
        row->AddImageLinkCell(address.c_str(), "trash.svg", "Void Check");
      }
    }
    table.AddRow(std::move(row));
  }
};

}  // namespace

void HandleCashTransaction(LWebRequest& request) { LServeWebPage<CashTransactionPage>(request); }
void HandleCheckList(LWebRequest& request) { LServeWebPage<CheckListPage>(request); }
