// User list, user property form and user delete.
#include "web/users/user_pages.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/page_registry.h"
#include "web/users/web_accounts.h"

namespace {

// Lists the web accounts, shows one of them in an add or edit form, and deletes one after a
// confirmation; the handlers at the end are the entry points. The list links each row to the form
// and to the delete request by the escaped account key. The form page loads its account in the
// constructor, and a post goes through OnSubmit to LSaveWebAccount, whose outcome becomes an error
// beside the field concerned. The values shown travel with the form as a hidden base text, against
// which the save finds changes made meanwhile.
constexpr LStandardTopLinks kUserPagesListLinks("help/quillmereweb.html");
constexpr LStandardTopLinks kUserPagesPropLinks("userlist", "User List", "help/useraccount.html");

std::string EncodedKey(const char* key) {
  LShortString out;
  LAppendEscapedKey(out, key);
  return out.c_str();
}

// One account copied out of the table scan, so that the scan is over before the page is written.
struct Row {
  std::string key;
  std::string shown;
  bool enabled;
};

class UserListPage : public LWebPage {
 public:
  explicit UserListPage(LWebRequest& request) : LWebPage(request, "User Account List") { AddTopLinks(kUserPagesListLinks); }
  void WriteBody() override {
    std::vector<Row> rows;
    LShortString accounts;
    if (LOpenWebAccountsTable(accounts)) {
      LDataTableScan scan(accounts.c_str());
      LWebAccountFields fields;
      // The scan stands on its first record from the start, so an empty table is told by an
      // unbound record and not by a call of Next.
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        LReadWebAccount(scan.Record(), fields);
        std::string key = scan.Record().Key();
        // An account without a display name is listed under its key, so that its link always has a
        // text to click.
        rows.push_back({key, fields.displayName.empty() ? key : fields.displayName, fields.enabled});
      }
    }
    // The button posts without an id, which makes UserPropPage open as the form for a new account.
    m_request.Printf(
        "<form action='%s' method=post><input type=hidden name=csrftoken value='%A'><button type=submit "
        "class=noprint>%H</button></form>",
        "userprop?onok=userlist&oncancel=userlist", m_request.Session().CsrfToken(), "Add New User");
    // Ordered by display name unless the address asks for another column, as the other lists are.
    LWebTable table(m_request, 1, true);
    table.SetSorted(true);
    table.AddColumn("Enabled", 10, 3, false);
    table.AddColumn("Display Name", 60, 0, true);
    table.AddColumn("Email Address", 26, 0, true);
    table.AddColumn("Edit", 2, 1, false);
    table.AddColumn("Delete", 2, 1, false);
    // The name opens the account, so a phone does without the Edit column.
    table.SetPhoneColumns({"Display Name", "Email Address", "Delete"});
    // Gives each row's check box a name of its own: three accounts get check300, check301 and
    // check302. The boxes are disabled and only show the state, so nothing reads these names back.
    int number = 300;
    for (const Row& row : rows) {
      const std::string encoded = EncodedKey(row.key.c_str());
      const std::string open = "userprop?id=" + encoded;
      auto cells = std::make_unique<LWebTableRow>();
      // The cells must follow the order of the five AddColumn calls above.
      cells->AddCellFormat("<input type=checkbox name=\"check%d\" value=\"1\" aria-label=\"Enabled\"%s disabled>", number++,
                           row.enabled ? " checked" : "");
      cells->AddLinkCell(open.c_str(), row.shown.c_str());
      cells->AddLinkCell(open.c_str(), row.key.c_str());
      cells->AddImageLinkCell(open.c_str(), "edit.svg", "Edit User");
      cells->AddImageLinkCell(("userdelete?id=" + encoded).c_str(), "trash.svg", "Delete User");
      table.AddRow(std::move(cells));
    }
    LWriteListTable(*this, table);
  }
};

// The form for one account, in three states: no id adds an account, an id with a record edits it,
// and an id without a record shows an empty form that stores nothing. The constructor runs for the
// display and for the post alike, so both work from a fresh load.
class UserPropPage : public LWebFormPage {
 public:
  explicit UserPropPage(LWebRequest& request) : LWebFormPage(request, 0) {
    m_key = m_request.Param("id");
    SetTitle(m_key.empty() ? "Add New User" : "Edit User Details");
    AddTopLinks(kUserPagesPropLinks);
    SetDefaultTargets("userlist", "userlist");
    LShortString table;
    // The order of the conditions matters: the load needs the path that LOpenWebAccountsTable puts
    // in table, and without an id neither is tried.
    m_exists = !m_key.empty() && LOpenWebAccountsTable(table) && m_account.Load(table.c_str(), m_key.c_str());
    m_businesses = LListWebBusinesses();
  }
  ~UserPropPage() override { m_account.Reset(); }
  void BuildForm() override {
    // Ties the check box 400 + i to the i-th business name. It must come before the form fields
    // are written, and OnSubmit repeats it before reading them.
    SetFieldItems(kBusinesses, BusinessNames());
    // A new account is enabled with the user privilege; an account on file is shown as it reads
    // (the check boxes submit what they show), and that is the base of the form's save.
    LWebAccountFormValues shown;
    if (m_exists) {
      SetFieldText(102, m_key.c_str());
      // The base is made from the values exactly as the form shows them. If the record cannot be
      // read now, the base stays empty.
      if (LReadWebAccountForm(m_key.c_str(), BusinessNames(), shown))
        m_formBase = LFormBaseText(LWebAccountFormFields(), m_key.c_str(), shown, shown);
    }
    LWriteFormFields(*this, m_profile, LWebAccountFormFields(), shown);
    SetFieldTitle(101, "Enter the user name.");
    SetFieldTitle(102, "Enter the email address of the user.");
    SetFieldTitle(103, "Enter the password that the user can use to access the web panel.");
  }
  void WriteBody() override {
    // Brings the key back with the post, from which the constructor finds the same account again.
    WriteHiddenField("id", m_key.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    WriteHiddenField("donotpocess", "0");
    WriteTextField(101, "User Name:", 259, 24);
    // The address is the record's key, so it can be typed only for a new account. With an id it is
    // read-only, and blank if the id has no record.
    if (!m_key.empty()) {
      m_request.Printf("<tr><td><label for=102>Email Address:</label></td><td><input type=text name=102 id=102 value='%A' "
                       "size=24 readonly class=readonlyvalue></td></tr>",
                       m_exists ? m_key.c_str() : "");
    } else {
      WriteTextField(102, "Email Address:", 259, 24);
    }
    WritePasswordField(103, "Web Access Password:", 259, 24);
    WritePasswordField(104, "Password Again:", 259, 24);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    WriteCheckBox(200, "Account Enabled");
    const char* captions[] = {"Administrator", "User", "Viewer"};
    for (int i = 0; i < 3; ++i) {
      // The ids 301, 302 and 303 must keep the order of the privileges in LWebAccountFormFields,
      // which starts its radio buttons at 301.
      int id = 301 + i;
      m_request.Printf(
          "<tr><td></td><td><label><input type=radio name=rbg3 id=%d value=%d%s data-onclick='enablectls()'>%H</label>"
          "</td></tr>",
          id, id, IsRadioChecked(id) ? " checked" : "", captions[i]);
    }
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    LWebAccountFields stored;
    if (m_exists) LReadWebAccount(m_account, stored);
    // Asks the record and not the field on the page, so the boxes below are locked by the stored
    // privilege until the script follows the radio buttons.
    const bool administrator = m_exists && stored.PrivilegeOr(kLPrivUser) == kLPrivAdministrator;
    m_request.Printf("<tr><td colspan=2><table id=businesses class=webtable width='100%%'><tr><th width='5%%'></th>"
                     "<th width='25%%' align=left>Organization</th></tr>");
    // For a new account the script ticks the first business, which LListWebBusinesses makes the
    // one of the Shared folder itself.
    if (!m_exists) enablingScript.AppendFormat("document.getElementById('%d').checked = true;\r\n", kBusinesses);
    for (size_t i = 0; i < m_businesses.size(); ++i) {
      const int id = kBusinesses + static_cast<int>(i);
      const bool checked = administrator || *GetFieldText(id);
      m_request.Printf("<tr><td align=center><input type=checkbox  id=%d name=\"%d\" value=\"1\"%s%s></td><td>%H</td></tr>",
                       id, id, checked ? " checked" : "", administrator ? " disabled" : "",
                       m_businesses[i].name.c_str());
      // With the third business (id 402), choosing the Administrator button 301 ticks box 402 and
      // disables it; another choice enables it again and leaves its tick as it is.
      enablingScript.AppendFormat(
          "document.getElementById('%d').disabled = document.getElementById('%d').checked;\r\n"
          "if(document.getElementById('%d').checked){document.getElementById('%d').checked=true;}\r\n",
          id, 301, 301, id);
    }
    m_request.Printf("</table></td></tr>");
  }
  // Returns true when the form is done and false to show it again with the error set here.
  bool OnSubmit() override {
    SetFieldItems(kBusinesses, BusinessNames());
    LWebAccountFormValues edited;
    LReadFormFields(*this, m_profile, LWebAccountFormFields(), edited);
    LWebAccountInput input;
    input.key = m_key;
    input.displayName = edited.displayName;
    input.enabled = edited.enabled;
    input.privilege = edited.privilege;
    input.profiles = std::move(edited.profiles);
    // The address (a new account's key) and the passwords are no fields of the account's form:
    // the key is not edited and a password is never shown.
    input.email = GetFieldTextTrimmed(102);
    // Passwords are taken as typed, unlike the trimmed address, since a blank can be part of one.
    input.password = GetFieldText(103);
    input.passwordAgain = GetFieldText(104);
    input.sessionFolder = LRequestSessionFolder(m_request);
    // Names the session of whoever is saving, so that changing one's own account does not log
    // oneself out.
    input.keepSessionPath = m_request.Session().FilePath();
    if (!m_key.empty() && !m_exists) return true;  // an id without a record stores nothing
    if (m_exists && !ReadPostedFormBase(m_key.c_str(), "account", input.formBase)) return false;
    m_account.Reset();
    LWebAccountOutcome outcome = LSaveWebAccount(input);
    switch (outcome.error) {
      case LWebAccountError::kNone:
        return true;
      case LWebAccountError::kNameEmpty:
        SetFieldError(101, "Please enter a name for the user.");
        break;
      case LWebAccountError::kEmailInvalid:
        SetFieldError(102, "Invalid Email address. Please enter a valid Email address to create a new Account.");
        break;
      case LWebAccountError::kEmailTaken:
        SetFieldError(102,
                      "This email address is currently being used by another account. Please enter another email "
                      "address to create a new account.");
        break;
      case LWebAccountError::kPasswordShort:
        // The text comes from the outcome because this error stands for two refusals: too short,
        // or among the common passwords.
        SetFieldError(103, outcome.message.c_str());
        break;
      case LWebAccountError::kPasswordMismatch:
        SetFieldError(104, "Please enter the Account Password twice. The passwords must match.");
        break;
      default:
        // What has no field of its own ends here, such as a change made meanwhile, the last
        // administrator or a failed write.
        ShowFormError(outcome.message.c_str());
        break;
    }
    return false;
  }

 private:
  std::vector<std::string> BusinessNames() const {
    std::vector<std::string> names;
    for (const LWebBusiness& business : m_businesses) names.push_back(business.name);
    return names;
  }

  static constexpr int kBusinesses = 400;  // the first of the businesses' check boxes

  LProfile m_profile;  // the binders' symbols: no field of the form is a number
  std::string m_key;
  // Set by BuildForm for an account on file only; WriteBody sends it along as the hidden field
  // formbase.
  std::string m_formBase;
  LDataRecord m_account;
  bool m_exists = false;
  std::vector<LWebBusiness> m_businesses;
};

}  // namespace

void HandleUserList(LWebRequest& request) { LServeWebPage<UserListPage>(request); }

void HandleUserProp(LWebRequest& request) { LServeWebPage<UserPropPage>(request); }

void HandleUserDelete(LWebRequest& request) {
  std::string id = request.Param("id");
  // True means that the request has been answered already, so nothing may be deleted or written
  // after it.
  if (LConfirmDelete(request, "userdelete", "userlist", "")) return;
  LWebAccountError error = LDeleteWebAccount(id.c_str(), LRequestSessionFolder(request).c_str());
  if (error == LWebAccountError::kLastAdministrator) {
    LWriteMessagePage(request, "userlist", "The last administrator account cannot be deleted.");
    return;
  }
  request.SendRedirect("userlist");
}
