// The account list, the account edit form and the new account form.
#include "web/pages/ledger_accounts.h"

#include <memory>
#include <string>
#include <utility>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr LStandardTopLinks kLedgerAccountsListLinks("help/accountlistweb.html");

// The position of a text is the number its option posts ahead of the "$", so "Investing" goes out
// as "2$Investing". The same position is compared with the field's number to pick the selected
// option, so reordering this list would change what an account's stored classification shows.
const char* const kClassifications[] = {"---  Select Classification ---", "Operating", "Investing", "Financing"};
// The two sub-class lists of the edit form have no "Select" entry, so position 0 is a real choice
// here, unlike in the type lists of the new account form.
const char* const kIncomeSubClasses[] = {"Operating Income (Sales)", "Non-Operating Income"};
const char* const kExpenseSubClasses[] = {"Cost of Sales", "Operating Expense", "Non-Operating Expense"};
// "Bank Account" here and "Credit Card" in the liability list must stay at position 1: the new
// account form's script tests selectedIndex == 1 to recognise a cash account, and <= 1 to rule out
// a cash flow classification.
const char* const kAssetTypes[] = {"--- Select Type ---", "Bank Account", "Other Asset"};
const char* const kLiabilityTypes[] = {"--- Select Type ---", "Credit Card", "Loan Account", "Other Liability"};
const char* const kIncomeTypes[] = {"--- Select Type ---", "Operating Income (Sales)", "Non-Operating Income"};
const char* const kExpenseTypes[] = {"--- Select Type ---", "Cost of Sales", "Operating Expense",
                                     "Non-Operating Expense"};
// The default account kinds 1 to 9, after "none".
const char* const kDefaultKinds[] = {"--- None ---",        "Deposit Account",  "Accounts Receivable",
                                     "Income Account",      "Freight Collected", "Sales Tax Collected",
                                     "Sales Tax Paid",      "Accounts Payable", "Freight Paid",
                                     "Expense Account"};

// Takes the array by reference so that its length is deduced. A plain pointer does not compile
// here, so a list cannot be paired with a wrong count by passing it through a pointer.
template <size_t N>
constexpr int CountOf(const char* const (&)[N]) {
  return static_cast<int>(N);
}

// Writes the chart of accounts as a sortable table, one row for each account not marked deleted. A
// viewer gets the same rows without the add button and the Delete column; the edit link stays for
// everyone.
class AccountListPage : public LWebPage {
 public:
  explicit AccountListPage(LWebRequest& request) : LWebPage(request, "Chart of Accounts") { AddTopLinks(kLedgerAccountsListLinks); }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LProfile profile;
    LShortString accounts;
    if (!LOpenListBusiness(m_request, profile)) return;
    if (viewer) {
      m_request.Printf("<p></p>");
    } else {
      LWriteAddButtonForm(m_request, "newacc?onok=acclist&oncancel=acclist", "Add New Account");
    }
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    static const LWebColumnSpec kColumns[] = {{"Number", 9, 0, true, nullptr},  {"Name", 14, 0, true, nullptr},
                                              {"Type", 14, 1, true, nullptr},   {"Header", 6, 1, true, nullptr},
                                              {"Bank", 6, 1, true, nullptr},    {"Edit", 2, 1, false, nullptr},
                                              {nullptr, 0, 0, false, nullptr}};
    table.SetColumns(kColumns);
    // This condition has to match the one that adds the trash cell below; otherwise rows and
    // headings would differ in their number of columns.
    if (!viewer) table.AddColumn("Delete", 2, 1, false);
    table.SetPhoneColumns({"Number", "Name", "Type", "Edit", "Delete"});
    if (profile.m_dataStore->OpenTable(accounts, "Accounts")) {
      LLedgerAccountRow shown;
      LDataTableScan scan(accounts.c_str());
      // The scan already stands on its first record when it is built, so Next is called after a
      // row has been handled. With an empty table the record is not bound and the loop does not
      // run.
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        const LDataRecord& account = scan.Record();
        LReadLedgerAccountRow(account, shown);
        // The list takes any number but 0 for a set flag.
        if (shown.deleted != 0) continue;
        auto row = std::make_unique<LWebTableRow>();
        row->AddCellFormatWithSortKey(account.Key(), "%H", account.Key());
        row->AddCellFormat("%H", shown.description.c_str());
        row->AddCellFormat("%H", GetAccountTypeName(account));
        row->AddCell(shown.header != 0 ? "Yes" : "No");
        row->AddCell(shown.cash != 0 ? "Yes" : "No");
        LLongString address;
        address.AppendFormat("accedit?id=%U&onok=acclist&oncancel=acclist", account.Key());
        row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit");
        if (!viewer) {
          address.Clear();
          address.AppendFormat("accdelete?id=%U", account.Key());
          row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete");
        }
        table.AddRow(std::move(row));
      }
    }
    // The table is written even when Accounts could not be opened; the page then shows the
    // headings without rows.
    LWriteListTable(*this, table);
  }
};

// What the two account forms share: the business, the top links, the defaults and the rows.
LLedgerAccountRow ReadShown(const LDataRecord& account) {
  LLedgerAccountRow row;
  LReadLedgerAccountRow(account, row);
  return row;
}

// Base of the edit and new account forms. Its constructor opens the business into m_profile before
// the derived constructor's body runs, so that body may already use the profile, but it has to
// test m_opened first. Both OK and Cancel lead back to the account list unless the request names
// other targets.
class AccountFormPage : public LWebFormPage {
 public:
  AccountFormPage(LWebRequest& request, const char* title, const char* help) : LWebFormPage(request, 0) {
    SetTitle(title);
    dialogCaption = title;
    SetDefaultTargets("acclist", "acclist");
    LAddFormTopLinks(*this, LStandardTopLinks("acclist", "Accounts List", help));
    m_opened = LOpenSessionBusiness(m_request, m_profile);
  }

 protected:
  // A drop-down whose options have the values "index$text"; attributes are added as they are.
  void WriteChoice(int id, const char* label, const char* const* options, int count, const char* attributes) {
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td>", id, label);
    WriteChoiceControl(id, options, count, attributes);
    m_request.Printf("</td></tr>");
  }
  // Writes the select without its table row, because the radio rows of the new account form place
  // it in a cell of their own.
  void WriteChoiceControl(int id, const char* const* options, int count, const char* attributes) {
    m_request.Printf("<select name=%d id=%d %s>", id, id, attributes);
    const int chosen = GetFieldInt(id);
    // With a count of 0 the loop never touches options, so a null list is allowed and gives an
    // empty drop-down.
    for (int i = 0; i < count; ++i)
      m_request.Printf("<option value='%d$%A'%s>%H</option>", i, options[i], i == chosen ? " selected" : "", options[i]);
    m_request.Printf("</select>");
  }
  void WriteCheck(int id, const char* label, const char* attributes) {
    m_request.Printf(
        "<tr><td></td><td><label class=check><input type=checkbox name=%d id=%d value=1%s %s>%H</label></td></tr>", id,
        id, *GetFieldText(id) ? " checked" : "", attributes, label);
  }
  // Shows a refusal at the page's control for the operation's control.
  bool ShowRefusal(const LAccountFormOutcome& outcome, const std::pair<int, int>* controls, size_t count) {
    // The pairs hold the operation's control first and the page's field second; the first match
    // gets the message. The result is false on every path, so OnSubmit can return it directly and
    // the form stays open.
    for (size_t i = 0; i < count; ++i) {
      if (outcome.control == controls[i].first) {
        SetFieldError(controls[i].second, outcome.message.c_str());
        return false;
      }
    }
    // No field matches, so the message goes to the form as a whole, with a general sentence in
    // place of an empty one.
    ShowFormError(LSaveFailureText(m_profile, outcome.message.empty() ? "The account could not be saved."
                                                                      : outcome.message.c_str())
                      .c_str());
    return false;
  }

  LProfile m_profile;
  bool m_opened = false;
};

// Edits one account named by the "id" parameter. The constructor checks that the account exists
// and takes its stored values, BuildForm turns them into field texts and the form base, and
// OnSubmit reads the fields back and hands them to SaveAccountProperties. When the account is gone
// or the business did not open, m_exists stays false and nothing is loaded or saved.
class AccountEditPage : public AccountFormPage {
 public:
  explicit AccountEditPage(LWebRequest& request)
      : AccountFormPage(request, "Edit Account", "help/accountproperties.html") {
    m_id = m_request.Param("id");
    LShortString accounts;
    // The order matters: the store is used after m_opened is known to be true, and the record is
    // read after it has loaded. An account marked deleted counts as not existing.
    if (m_opened && !m_id.empty() && m_profile.m_dataStore->OpenTable(accounts, "Accounts") &&
        m_account.Load(accounts.c_str(), m_id.c_str()) && ReadShown(m_account).deleted == 0) {
      m_exists = LReadAccountProperties(m_profile, m_id.c_str(), m_stored);
      m_type = ReadShown(m_account).type;
      m_openingFixed = !LIsAccountOpeningBalanceOffered(m_profile, m_account);
    }
    // The record is let go once its type and flags are taken; BuildForm loads a record of its own.
    m_account.Reset();
  }

  void BuildForm() override {
    if (!m_exists) return;
    LDataRecord account;
    LShortString accounts, text;
    if (!m_profile.m_dataStore->OpenTable(accounts, "Accounts") || !account.Load(accounts.c_str(), m_id.c_str())) return;
    SetFieldText(1002, GetAccountTypeName(m_type));
    const LLedgerAccountRow stored = ReadShown(account);
    LAccountPropertiesInput values;
    values.newNumber = m_id;
    values.name = stored.description.c_str();
    // Types 4 (income) and 5 (expense) are the ones with a sub-class; for others the value is a
    // filler that ReadForm replaces with -1.
    values.subClass = m_type == 4 || m_type == 5 ? GetAccountSubClass(account) : 0;
    values.header = stored.header == 1;
    values.cash = stored.cash == 1;
    // The record's own Type gives the default of TaxIncluded, as m_type was read from it.
    values.taxIncluded = stored.taxIncluded == 1;
    int64_t opening = stored.openingBalance;
    // For types 2 to 4 the stored sign is turned round for display: a stored -1500 is formatted as
    // 1500. Type 5 and type 1 keep their sign.
    if (m_type >= 2 && m_type <= 4) opening = -opening;
    m_profile.FormatMoney(opening, text);
    values.openingBalance = text.c_str();
    values.classification = stored.classification;
    account.Reset();
    values.defaultKind = DefaultKindOf(m_id.c_str());
    LWriteFormFields(*this, m_profile, LAccountPropertiesFormFields(), values);
    // The fields just written are read back through ReadForm, so the base holds the values in the
    // form an unchanged submit would give, after the same formatting and the same corrections.
    // Building it from values directly could make untouched fields look edited.
    LAccountPropertiesInput shown;
    ReadForm(shown);
    m_formBase = LFormBaseText(LAccountPropertiesFields(), m_id.c_str(), m_stored, shown);
  }

  void WriteBody() override {
    // The account's present number travels apart from field 1001, where the user may type a new
    // one; without it a renumbering submit could not find the account.
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    WriteTextField(1001, "Number:", 40, 24);
    m_request.Printf("<tr><td>Type:</td><td><input type=text name=1002 id=1002 value='%A' size=24 readonly "
                     "class=readonly></td></tr>",
                     GetFieldText(1002));
    // The numbers of sub-classes differ by type, so the list follows m_type. Other types get an
    // empty, disabled drop-down, which browsers do not post.
    if (m_type == 4)
      WriteChoice(1003, "SubClass:", kIncomeSubClasses, CountOf(kIncomeSubClasses), "");
    else if (m_type == 5)
      WriteChoice(1003, "SubClass:", kExpenseSubClasses, CountOf(kExpenseSubClasses), "");
    else
      WriteChoice(1003, "SubClass:", nullptr, 0, "disabled");
    WriteChoice(1008, "Classification for Cash Flow:", kClassifications, CountOf(kClassifications),
                ClassificationAllowed() ? "" : "disabled");
    WriteTextField(1004, "Name:", 259, 24);
    WriteCheck(1005, "Header Account (just for subtotals no posting)", "data-onclick='enablectls()'");
    WriteCheck(1006, "Cash Postable (e.g., bank or credit card)", "data-onclick='enablectls()'");
    WriteCheck(1009, "Tax Included", m_type == 4 || m_type == 5 ? "" : "disabled");
    WriteChoice(1011, "Default Linked Account for:", kDefaultKinds, CountOf(kDefaultKinds), "");
    // Where the opening balance may not be changed, the input is readonly and not disabled,
    // because a browser still posts a readonly field.
    if (m_openingFixed)
      m_request.Printf("<tr><td>Opening Balance:</td><td><input type=text name=1007 id=1007 value='%A' size=24 readonly "
                       "class=readonly></td></tr>",
                       GetFieldText(1007));
    else
      WriteTextField(1007, "Opening Balance:", 30, 24);
  }

  void WriteFormExtras() override {
    // Header and cash exclude each other: ticking one disables the other. Either of them also
    // disables the classification, as does an income or expense type, for which the server writes
    // "true" into the script. The result agrees with ClassificationAllowed, which sets the state
    // in the page as first written.
    enablingScript.AppendFormat(
        "var h = document.getElementById('1005'), c = document.getElementById('1006'), k = "
        "document.getElementById('1008');\r\n"
        "if (h && c) {c.disabled = h.checked; h.disabled = c.checked;}\r\n"
        "if (k) k.disabled = %s || (h && h.checked) || (c && c.checked);\r\n",
        m_type == 4 || m_type == 5 ? "true" : "false");
  }

  bool OnSubmit() override {
    if (!m_exists) return true;  // an account that is gone stores nothing
    LAccountPropertiesInput input;
    ReadForm(input);
    // The base posted with the form goes into the input for the save; when it cannot be read, the
    // submit ends here and nothing is stored.
    if (!ReadPostedFormBase(m_id.c_str(), "account", input.formBase)) return false;
    // The number typed is the user's answer: a new one renumbers the account.
    if (input.newNumber != input.number) input.numberChange = LAccountPropertiesInput::kNumberChangeYes;
    const LAccountFormOutcome outcome = SaveAccountProperties(m_profile, input);
    if (outcome.ok) return true;
    const std::vector<std::pair<int, int>> controls = LFormOutcomeFields(LAccountPropertiesFormFields());
    return ShowRefusal(outcome, controls.data(), controls.size());
  }

 private:
  // Serves both BuildForm and OnSubmit, so the form base and the submitted values go through the
  // same corrections. A correction made in one of those callers alone would make the two differ.
  void ReadForm(LAccountPropertiesInput& input) {
    LReadFormFields(*this, m_profile, LAccountPropertiesFormFields(), input);
    input.number = m_id;
    // Header wins when both flags arrive, since the script that keeps them apart runs in the
    // browser and cannot be relied on here.
    input.cash = input.cash && !input.header;
    // -1 stands for no sub-class, because 0 is the first entry of the sub-class lists.
    if (m_type != 4 && m_type != 5) input.subClass = -1;
    // Kinds outside 0 to 9 become 0, "none"; a posted 12 is treated as no default account.
    if (input.defaultKind < 0 || input.defaultKind > 9) input.defaultKind = 0;
  }
  bool ClassificationAllowed() const {
    // A ticked box has non-empty text, so both header and cash must be empty for the
    // classification to be open.
    return m_type != 4 && m_type != 5 && !*GetFieldText(1005) && !*GetFieldText(1006);
  }
  // The first kind whose default account is number, 0 when none.
  int DefaultKindOf(const char* number) {
    LShortString misc, held;
    LDataRecord options;
    if (!LOpenMiscTable(m_profile, misc)) return 0;
    LoadOptionsRecord(options, misc.c_str());
    // Kinds are tried in ascending order and match the positions in kDefaultKinds. An account that
    // is the default for both 2 and 7 is therefore shown as 2, "Accounts Receivable".
    for (int kind = 1; kind <= 9; ++kind) {
      GetDefaultAccount(options, m_profile, kind, held);
      if (held == number) return kind;
    }
    return 0;
  }

  std::string m_id;
  std::string m_formBase;
  LDataRecord m_account;
  // The account's values as the constructor read them, kept for the form base.
  LAccountPropertiesInput m_stored;
  int m_type = 0;
  // Set by the constructor alone; BuildForm and OnSubmit do nothing for the account while it is
  // false.
  bool m_exists = false;
  bool m_openingFixed = false;
};

// Collects a new account's type, number and options, and passes them to AddNewAccount. The type is
// a radio group, with a drop-down beside each choice except Equity. There is no stored account
// behind it, so it needs neither a hidden id nor a form base. Its script keeps the combinations
// consistent while the user fills in the form.
class NewAccountPage : public AccountFormPage {
 public:
  explicit NewAccountPage(LWebRequest& request) : AccountFormPage(request, "New Account", "help/newaccountweb.html") {}

  void WriteBody() override {
    WriteTextField(1001, "Account Name:", 259, 24);
    m_request.Printf("<tr><td colspan=2><fieldset><legend>Type</legend><table class=fields>");
    WriteRadio(1002, "Asset", 1003, kAssetTypes, CountOf(kAssetTypes), "data-onblur='enablectls()' data-onchange='enablectls()'");
    WriteRadio(1004, "Liability", 1005, kLiabilityTypes, CountOf(kLiabilityTypes),
               "data-onblur='enablectls()' data-onchange='enablectls()'");
    WriteRadio(1006, "Equity", 0, nullptr, 0, "");
    WriteRadio(1007, "Income", 1008, kIncomeTypes, CountOf(kIncomeTypes), "data-onchange='enablectls()'");
    WriteRadio(1009, "Expenses", 1010, kExpenseTypes, CountOf(kExpenseTypes), "data-onchange='enablectls()'");
    m_request.Printf("</table></fieldset></td></tr>");
    // Written disabled because no type may be chosen yet; the script opens it when the type allows
    // a classification.
    WriteChoice(1013, "Classification for Cash Flow:", kClassifications, CountOf(kClassifications), "disabled");
    WriteTextField(1012, "Account Number:", 40, 24);
    WriteChoice(1017, "Default Linked Account for:", kDefaultKinds, CountOf(kDefaultKinds), "");
    WriteTextField(1018, "Opening Balance:", 30, 24);
    WriteCheck(1011, "Account is just a Header Account", "data-onclick='enablectls()'");
    WriteCheck(1014, "Cash Postable", "data-onclick='enablectls()'");
    WriteCheck(1015, "Tax Included", "");
  }

  void WriteFormExtras() override {
    // For Asset with "Bank Account" (position 1), cashLike ticks Cash Postable, clears and
    // disables Header and resets the classification. "Other Asset" (position 2) leaves the
    // classification open, and so does Equity. Income or Expenses closes it and opens Tax
    // Included. The placeholder at position 0 also keeps it closed. Most lookups here have no null
    // test, so a control that is renamed or dropped in WriteBody would stop the script at that
    // statement.
    enablingScript.Append(
        "function e(id) {return document.getElementById(id);}\r\n"
        "function on(id) {var r = e(id); return r && r.checked && !r.disabled;}\r\n"
        "e(1003).disabled = !on(1002); e(1005).disabled = !on(1004); e(1008).disabled = !on(1007); "
        "e(1010).disabled = !on(1009);\r\n"
        "var cashLike = (on(1002) && e(1003).selectedIndex == 1) || (on(1004) && e(1005).selectedIndex == 1);\r\n"
        "if (cashLike) {e(1014).checked = true; e(1011).checked = false;}\r\n"
        "e(1014).disabled = e(1011).checked; e(1011).disabled = e(1014).checked || cashLike;\r\n"
        "var allowed = true, taxAllowed = false;\r\n"
        "if (on(1007) || on(1009)) {allowed = false; taxAllowed = true;}\r\n"
        "if ((on(1002) && e(1003).selectedIndex <= 1) || (on(1004) && e(1005).selectedIndex <= 1)) allowed = false;\r\n"
        "if (!allowed) e(1013).selectedIndex = 0;\r\n"
        "e(1013).disabled = !allowed; e(1015).disabled = !taxAllowed;\r\n");
  }

  bool OnSubmit() override {
    // Without an open business the form ends as if accepted, but nothing is stored.
    if (!m_opened) return true;
    LNewAccountInput input;
    LReadFormFields(*this, m_profile, LNewAccountFormFields(), input);
    // The same limit as in the edit form, applied before the kind reaches AddNewAccount.
    if (input.defaultKind < 0 || input.defaultKind > 9) input.defaultKind = 0;
    const LAccountFormOutcome outcome = AddNewAccount(m_profile, input);
    if (outcome.ok) return true;
    const std::vector<std::pair<int, int>> controls = LFormOutcomeFields(LNewAccountFormFields());
    return ShowRefusal(outcome, controls.data(), controls.size());
  }

 private:
  // A radio button of the type group, with its sub-type drop-down when it has one.
  void WriteRadio(int id, const char* label, int choice, const char* const* options, int count, const char* attributes) {
    // The group name comes from id / 100, so 1002 to 1009 all give "rbg10" and the browser allows
    // one choice among them. A radio with an id of 1100 or more would fall into a separate group.
    m_request.Printf("<tr><td><label class=check><input type=radio name=rbg%d id=%d value=%d%s "
                     "data-onclick='enablectls()'>%H</label></td><td>",
                     id / 100, id, id, IsRadioChecked(id) ? " checked" : "", label);
    // A choice of 0 means no drop-down, which is why Equity can pass a null list.
    if (choice) {
      LLongString named;
      // The drop-down has no label element of its own, so it gets a spoken name such as "Asset
      // type" together with the caller's attributes.
      named.AppendFormat("aria-label='%A type' %s", label, attributes);
      WriteChoiceControl(choice, options, count, named.c_str());
    }
    m_request.Printf("</td></tr>");
  }
};

}  // namespace

void HandleAccountList(LWebRequest& request) { LServeWebPage<AccountListPage>(request); }

void HandleAccountEdit(LWebRequest& request) { LServeWebPage<AccountEditPage>(request); }

void HandleNewAccount(LWebRequest& request) { LServeWebPage<NewAccountPage>(request); }
