// Logon and logoff, passwords (change, lost, reset link), the main and choose-business pages, and
// the registration of every page of web/users.
#include "web/users/logon_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/formats/email_address.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/text/format.h"
#include "web/pages/page_helpers.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/server/rate_limit.h"
#include "web/server/request_text.h"
#include "web/server/static_files.h"
#include "web/server/web_server.h"
#include "web/users/password_reset.h"
#include "web/users/request_jobs.h"
#include "web/users/user_pages.h"
#include "web/users/web_accounts.h"

namespace {

// A number names a field within one form only: the pages further down reuse 101 to 103 for their
// own fields.
constexpr int kEmailField = 101;
constexpr int kPasswordField = 102;
constexpr int kRememberField = 103;
constexpr int kProfileField = 104;
// The longest entry accepted. The forms are given it as the field size, and submissions are
// measured against it again, because a request need not come from the form.
constexpr int kFieldMax = 259;

const LWebTopLink kLogonLinks[] = {{"help/login.html", "Help", true}, {nullptr, nullptr, false}};
constexpr LStandardTopLinks kPasswordLinks("help/password.html");
const LWebTopLink kLostPasswordLinks[] = {{"help/password.html", "Help", true}, {nullptr, nullptr, false}};
constexpr LStandardTopLinks kChooseLinks("help/webmultibiz.html");
const LWebTopLink kMainLinks[] = {{"logoff", "Log Off", false}, {"help/index.html", "Help", true}, {nullptr, nullptr, false}};

}  // namespace

// ---- Logon ----

LWebLogonPage::LWebLogonPage(LWebRequest& request) : LWebFormPage(request, 0) {
  SetTitle("Login");
  AddTopLinks(kLogonLinks);
  okCaption = "  Login  ";
  cancelCaption = nullptr;
  // One Login button, below the fields: the first Tab stop of the form is the email field.
  topButtonRow = false;
  focusControl = kEmailField;
  SetDefaultOnOk("main");
}

// The logon is worked out here, before anything is written, because too many tries are answered
// with a retry message instead of the form. CheckSubmission leaves its findings in m_error,
// m_target and m_retryAfter; OnSubmit later turns the first two into a field error or a redirect.
void LWebLogonPage::Serve() {
  std::string pressed = m_request.Param("submit");
  if (pressed.empty()) pressed = m_request.Param("submitdef");
  if (okCaption && pressed == okCaption) CheckSubmission();
  if (m_retryAfter > 0) {
    LSendRetryLater(m_request, m_retryAfter);
    return;
  }
  LWebFormPage::Serve();
}

void LWebLogonPage::BuildForm() {
  SetFieldTitle(kEmailField, "Enter your email address here");
  SetFieldTitle(kPasswordField, "Enter your password. If you have forgotten what it is, please click Forgot your password.");
}

void LWebLogonPage::WriteBody() {
  WriteTextField(kEmailField, "Email:", kFieldMax, 27);
  WritePasswordField(kPasswordField, "Password:", kFieldMax, 27);
  m_request.Printf("<tr><td></td><td><a href='lostpassword' style='font-size:smaller'>Forgot your password?</a></td></tr>");
  WriteCheckBox(kRememberField, "Remember me on this computer");
}

void LWebLogonPage::CheckSubmission() {
  // Set first, so OnSubmit does not run the check a second time, which would count the try again
  // and make another session.
  m_checked = true;
  std::string email = GetFieldTextTrimmed(kEmailField);
  if (email.empty()) {
    m_error = "Please enter your email address.";
    return;
  }
  // From here on the account key stands in for the typed address, so the validity check, the
  // password check and the session all see one form of it.
  email = LWebAccountKey(email.c_str());
  if (email.size() > kFieldMax || !LIsValidEmailAddress(email.c_str())) {
    m_error = "Please enter a valid email address.";
    return;
  }
  std::string password = GetFieldTextTrimmed(kPasswordField);
  if (password.size() > kFieldMax || !CheckPassword(email.c_str(), password.c_str())) {
    m_error = "Login failed. Please check you have the right password.";
    return;
  }
  // A reason set by StartSession, such as a disabled account, is kept; the general text fills in
  // only when there is none. A non-empty remember field counts as ticked.
  if (!StartSession(email, *GetFieldText(kRememberField) != 0) && m_error.empty())
    m_error = "Login failed. Please check you have the right password.";
}

bool LWebLogonPage::StartSession(const std::string& email, bool remember) {
  // A session the browser brought (perhaps planted by someone else) ends; the logon always gets
  // a new id.
  if (m_request.Session().IsValid()) m_request.Session().End();
  if (!m_request.CreateSession(remember)) return false;
  // This value ties the session to its account; the change-password form reads it to find whose
  // password to change.
  m_request.Session().SetValue("user", email.c_str());
  // The target comes from the request, so it passes through LSafeReturnTarget first.
  // LogonPage::StartSession replaces it with its own choice.
  m_target = LSafeReturnTarget(m_request, m_request.Param("onok"));
  LLogFormat("Weblet: Web user \"%s\" logged in from %s.", email.c_str(), m_request.ClientAddressText());
  return true;
}

bool LWebLogonPage::OnSubmit() {
  // Serve skips the check when the button text differs from okCaption, so it is made up for here.
  if (!m_checked) CheckSubmission();
  if (!m_error.empty()) {
    SetFieldError(kEmailField, m_error.c_str());
    return false;
  }
  Redirect(m_target.c_str());
  return true;
}

bool LWebAccountLogonPage::CheckPassword(const char* email, const char* password) {
  LWebServer* server = m_request.Server();
  // LCheckLogonRateLimit returns true when the address is over its limit; the password is then not
  // looked at, and a positive m_retryAfter makes Serve send the waiting time.
  if (server && LCheckLogonRateLimit(&server->LogonTable(), server->Settings().limits.rates, m_request.ClientAddress())) {
    m_retryAfter = server->LogonTable().RetryAfterSeconds(m_request.ClientAddress());
    return false;
  }
  int result = LCheckWebAccountPassword(email, password);
  // The check above counted this try; an accepted one is taken out again, so that ordinary logons
  // do not use up the limit.
  if (result == kLLogonAccepted && server) server->LogonTable().Uncount(m_request.ClientAddress());
  return result == kLLogonAccepted;
}

bool LogonPage::CheckPassword(const char* email, const char* password) {
  // The password is checked first, then the account must be loadable and enabled. A disabled
  // account therefore ends with the same message as a wrong password.
  if (!LWebAccountLogonPage::CheckPassword(email, password)) return false;
  LShortString table;
  LDataRecord account;
  LWebAccountFields fields;
  if (!LOpenWebAccountsTable(table) || !account.Load(table.c_str(), email)) return false;
  LReadWebAccount(account, fields);
  return fields.enabled;
}

bool LogonPage::StartSession(const std::string& email, bool remember) {
  LShortString table;
  LDataRecord account;
  LWebAccountFields fields;
  if (LOpenWebAccountsTable(table) && account.Load(table.c_str(), email.c_str())) LReadWebAccount(account, fields);
  if (!fields.enabled) {
    m_error = "Login failed. Your account has been disabled.";
    return false;
  }
  // Makes the session that the SetValue calls below write to; the target it picks is overwritten a
  // few lines on.
  if (!LWebLogonPage::StartSession(email, remember)) return false;
  // References into fields, not into the record, so they stay usable after account.Reset().
  const std::string &last = fields.lastUsedProfiles, &profiles = fields.profiles;
  const bool administrator = fields.administrator;
  account.Reset();
  // The choice page is the default; only a business that is found and allowed changes it to main.
  m_target = "chooseprofile";
  // An account that may open one business only has nothing to choose.
  std::vector<LWebBusiness> allowed;
  for (LWebBusiness& business : LListWebBusinesses())
    if (administrator || LIsProfileListed(profiles.c_str(), business.name.c_str())) allowed.push_back(business);
  // With one allowed business Alpha and a remembered name that is empty or Beta, Alpha is opened
  // and remembered. When Alpha is remembered already, this branch is skipped and the loop at the
  // end opens it without writing the account again.
  if (allowed.size() == 1 && (last.empty() || allowed[0].name != last)) {
    m_request.Session().SetValue("profile", allowed[0].folder.c_str());
    m_request.Session().SetValue("business", allowed[0].name.c_str());
    m_target = "main";
    // Remembered as if chosen, so the pages name it as the current business.
    LDataRecord chosen;
    // A failure here does not stop the logon: the session has its business already, and just the
    // remembered name stays as it was.
    if (LOpenWebAccountsTable(table) && chosen.Load(table.c_str(), email.c_str())) {
      chosen.SetString("LastUsedProfiles", allowed[0].name.c_str());
      if (!chosen.Commit()) chosen.Reset();
    }
    return true;
  }
  if (last.empty()) return true;
  if (!administrator) {
    if (profiles.empty()) {
      m_error = "User doesn't have allowed company profiles";
      return false;
    }
    // The remembered business is no longer allowed to this account, so the choice page comes up
    // instead.
    if (!LIsProfileListed(profiles.c_str(), last.c_str())) return true;
  }
  // A remembered name that matches no listed business, for example after it was removed, leaves
  // the target at chooseprofile.
  for (const LWebBusiness& business : LListWebBusinesses()) {
    if (business.name != last) continue;
    m_request.Session().SetValue("profile", business.folder.c_str());
    m_request.Session().SetValue("business", business.name.c_str());
    m_target = "main";
    break;
  }
  return true;
}

void HandleLogonPage(LWebRequest& request) {
  // A browser with a session that opens the logon page goes straight on. A POST is let through, so
  // submitting the form with a session still logs on and gets a new id.
  if (request.Session().IsValid() && request.Method() != kLHttpPost) {
    request.SendRedirect(LSafeReturnTarget(request, request.Param("onok")));
    return;
  }
  LogonPage page(request);
  page.Serve();
}

// ---- Logoff ----

namespace {

// Ends the session in its constructor, before the page is written, so the page is already shown
// without one. Authenticate therefore accepts the request: there is no logon left to check.
class LogoffPage : public LWebPage {
 public:
  explicit LogoffPage(LWebRequest& request) : LWebPage(request, "Logoff") {
    if (request.Session().IsValid()) request.EndSession();
  }
  bool Authenticate() override { return true; }
  void WriteBody() override {
    m_request.Printf(
        "<div class=centertext>You have successfully logged out. Thank you for using Quillmere Accounting Software.<br><br>Click "
        "<a href=\"logon\">here</a> to log on again.</div>");
  }
};

}  // namespace

void HandleLogoff(LWebRequest& request) { LServeWebPage<LogoffPage>(request); }

void HandleAppLogoff(LWebRequest& request) {
  if (!request.MayChangeData()) {
    // A bookmark, a typed address or a form without the session's token: nothing ends, and the
    // page offers the Log Off button that does it.
    request.WritePageHeader("", "Log Off", "", "");
    LLongString form;
    LAppendLogOffButton(form, request);
    request.Printf("<div class=centerwrapper><p>To end your session, press Log Off.</p>%s<p><a href=main>Back to the "
                   "Main Page</a></p></div>",
                   form.c_str());
    request.EndHtmlPage();
    return;
  }
  // Copied now, because HandleLogoff ends the session and the log line still needs the name. The
  // drafts are discarded while the session they belong to still exists.
  LShortString user(request.Session().GetValue("user"));
  LDiscardSessionDrafts(request);
  LLogFormat("Web user \"%s\" logged out.", user.c_str());
  HandleLogoff(request);
}

// ---- Change password ----

namespace {

// The checks of a new password typed twice into fields 102 and 103; false with the field's error
// set when it is too short, too long or the two entries differ.
bool CheckNewPassword(LWebFormPage& page, const std::string& next, const std::string& again) {
  // The refusal is the text to show; an empty one means the password is acceptable.
  const std::string weak = LWebPasswordRefusal(next);
  if (!weak.empty()) {
    page.SetFieldError(102, weak.c_str());
    return false;
  }
  if (next.size() > kFieldMax || next != again) {
    page.SetFieldError(103, "The reentered new password does not match the first entry of the new password.");
    return false;
  }
  return true;
}

class ChangePasswordPage : public LWebFormPage {
 public:
  explicit ChangePasswordPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Change Password");
    AddTopLinks(kPasswordLinks);
    SetDefaultTargets("changepasswordchanged", "main");
    focusControl = 101;
  }
  void WriteBody() override {
    WritePasswordField(101, "Old Password: ", kFieldMax, 24);
    WritePasswordField(102, "New Password: ", kFieldMax, 24);
    WritePasswordField(103, "Reenter New Password: ", kFieldMax, 24);
  }
  bool OnSubmit() override {
    std::string old = GetFieldTextTrimmed(101), next = GetFieldTextTrimmed(102), again = GetFieldTextTrimmed(103);
    if (next.empty()) {
      SetFieldError(102, "A blank password is not allowed. Please enter a password");
      return false;
    }
    // The new entries are checked before the old password, so a typing slip there does not count
    // as a failed logon.
    if (!CheckNewPassword(*this, next, again)) return false;
    std::string user = m_request.Session().GetValue("user");
    // The old password is checked like a logon, so that this form cannot be used to guess it
    // without the lock-out.
    int result = LCheckWebAccountPassword(user.c_str(), old.c_str());
    if (result == kLLogonNoAccount) return false;
    if (result != kLLogonAccepted) {
      SetFieldError(101, "Invalid password. Please try again.");
      return false;
    }
    LShortString table;
    LDataRecord account;
    if (!LOpenWebAccountsTable(table) || !account.Load(table.c_str(), user.c_str())) return false;
    if (!LSetWebAccountPassword(account, next.c_str()) || !account.Commit()) {
      account.Reset();
      ShowFormError("The new password cannot be saved.");
      return false;
    }
    // Done only after the password is saved, so a failed save leaves the user's sessions alone.
    // The path of this request's own session goes along because changepasswordchanged, the next
    // page, needs that session.
    LEndWebUserSessions(LRequestSessionFolder(m_request).c_str(), user.c_str(), m_request.Session().FilePath());
    return true;
  }
};

// A page with fixed text. m_body is a borrowed pointer, so the text must outlive the page; the
// handlers pass string literals. It is written as markup, unescaped, so text taken from a request
// does not belong here.
class MessagePage : public LWebPage {
 public:
  MessagePage(LWebRequest& request, const char* title, const char* body, bool needsLogon)
      : LWebPage(request, title), m_body(body), m_needsLogon(needsLogon) {}
  bool Authenticate() override { return !m_needsLogon || LWebPage::Authenticate(); }
  void WriteBody() override { m_request.Printf("%s", m_body); }

 private:
  const char* m_body;
  bool m_needsLogon;
};

}  // namespace

void HandleChangePassword(LWebRequest& request) { LServeWebPage<ChangePasswordPage>(request); }

void HandleChangePasswordChanged(LWebRequest& request) {
  MessagePage page(request, "Password Changed", "<div class=centertext>Your password has been changed.<p>Click <a href='main'>here</a> to return.</div>",
                   true);
  page.Serve();
}

// ---- Lost password ----

namespace {

class LostPasswordPage : public LWebFormPage {
 public:
  explicit LostPasswordPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Reset Password");
    AddTopLinks(kLostPasswordLinks);
    SetDefaultTargets("lostpasswordsent", "logon");
    focusControl = 101;
  }
  // Someone who has lost the password cannot log on, so no logon is asked for.
  bool Authenticate() override { return true; }
  void WriteBody() override {
    m_request.Printf(
        "<tr><td colspan=2>Please enter your email address. A link to choose a new password will be sent to you by "
        "email.</td></tr>");
    WriteTextField(101, "Email: ", kFieldMax, 24);
  }
  bool OnSubmit() override {
    std::string email = LWebAccountKey(GetFieldText(101));
    if (email.empty()) {
      SetFieldError(101, "Please enter your email address.");
      return false;
    }
    if (email.size() > kFieldMax || !LIsValidEmailAddress(email.c_str())) {
      SetFieldError(101, "This email address is invalid. Please try again.");
      return false;
    }
    // Requests count against the address's logon limit; over it, and for an unknown or disabled
    // address, the answer is the same as for a mailed link.
    LWebServer* server = m_request.Server();
    // Unlike the logon, nothing takes the count back afterwards, so repeated requests reach the
    // limit even when the address belongs to an account.
    if (server && LCheckLogonRateLimit(&server->LogonTable(), server->Settings().limits.rates, m_request.ClientAddress()))
      return true;
    (void)LRequestWebPasswordReset(email.c_str(), m_request.IsTls());
    return true;
  }
};

// The page of the mailed link: a new password typed twice.
class ResetPasswordPage : public LWebFormPage {
 public:
  explicit ResetPasswordPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Reset Password");
    AddTopLinks(kLostPasswordLinks);
    SetDefaultTargets("logon", "logon");
    focusControl = 102;
  }
  bool Authenticate() override { return true; }
  void WriteBody() override {
    // The link's values travel as hidden fields, so the submitted form brings them back for
    // OnSubmit.
    WriteHiddenField("u", m_request.Param("u"));
    WriteHiddenField("t", m_request.Param("t"));
    WritePasswordField(102, "New Password: ", kFieldMax, 24);
    WritePasswordField(103, "Reenter New Password: ", kFieldMax, 24);
  }
  bool OnSubmit() override {
    std::string next = GetFieldTextTrimmed(102), again = GetFieldTextTrimmed(103);
    // Checked before the link is used, so a mistyped pair never reaches LUseWebPasswordReset and
    // the user can try again on the same page.
    if (!CheckNewPassword(*this, next, again)) return false;
    LResetUseResult result = LUseWebPasswordReset(m_request.Param("u"), m_request.Param("t"), next.c_str(),
                                                  LRequestSessionFolder(m_request).c_str());
    if (result != LResetUseResult::kChanged) {
      ShowFormError("This link is not valid any more. Please ask for a new one on the Reset Password page.");
      return false;
    }
    return true;
  }
};

}  // namespace

void HandleLostPassword(LWebRequest& request) { LServeWebPage<LostPasswordPage>(request); }

// The wording must fit all outcomes, since LostPasswordPage comes here for a mailed link, an
// unknown address and a request over the limit alike.
void HandleLostPasswordSent(LWebRequest& request) {
  MessagePage page(request, "Password Link Sent",
                   "<div class=centertext>If this address belongs to an account, a link to choose a new password has been sent to "
                   "it.<p>Click <a href=\"logon\">here</a> to log on when you have chosen your password.</div>",
                   false);
  page.Serve();
}

void HandleResetPassword(LWebRequest& request) { LServeWebPage<ResetPasswordPage>(request); }

// ---- Language files ----

void HandleLangFileDownload(LWebRequest& request) {
  std::string name = request.Param("file");
  // Keeps just the part after the last slash or backslash: "a/b\de.js" becomes "de.js", and "a/"
  // becomes empty and is refused below.
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name.size() > 258) name.resize(258);
  LShortString folder;
  int fd = LGetSharedSubfolder("Lang", folder) ? open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
  // The test for a leading dot also covers "..", which contains no separator and so passes the cut
  // above.
  if (fd < 0 || name.empty() || name[0] == '.') {
    if (fd >= 0) close(fd);
    request.SendStatus("404 Not Found", "Not Found\n", false);
    return;
  }
  // Blanked so that neither header can shorten the answer: the whole file is sent each time.
  request.Headers().Set("if-modified-since", "");
  request.Headers().Set("range", "");
  (void)LSendWebFile(request, fd, name.c_str(), nullptr);
  close(fd);
}

// ---- Current business line ----

void LWriteCurrentProfileLine(LWebRequest& request) {
  LWebAccountFields fields;
  (void)LReadRequestWebAccount(request, &fields);
  request.Printf("<p class=currentprofile>Current Company Profile:&nbsp;%H</p>", fields.lastUsedProfiles.c_str());
}

// ---- Main page ----

namespace {

struct Tile {
  const char* address;
  const char* caption;
  const char* userCaption;  // the text for privilege 2 where it differs
  const char* description;
  const char* userDescription;
  const char* image;
  int place[3];  // 1-based place for privileges 1, 2 and viewers; 0 not shown
};

// The row order does not matter, the places do: loadbankstatement with {4, 7, 0} is fourth for
// administrators, seventh for users and not shown to viewers. Within a column the places run from
// 1 without gaps or repeats; a repeated place would show both tiles in row order.
const Tile kTiles[] = {
    {"invoicelistperiod", "Invoices", nullptr, "Create a new invoice or manage existing invoices.", nullptr,
     "invoices.svg", {1, 1, 1}},
    {"journalentry", "Manual journal entry", nullptr, "Add custom journal entry.", nullptr, "manual_journal_entry.svg",
     {2, 2, 0}},
    {"journalperiod", "View the journal", "View journal", "View the full journal.", nullptr, "view_journal.svg",
     {3, 3, 2}},
    {"loadbankstatement", "Reconcile account", nullptr, "Reconcile bank or credit card accounts.", nullptr,
     "reconciliation.svg", {4, 7, 0}},
    {"quotelistperiod", "Quotes", nullptr, "Create a new quote or manage existing quotes.", nullptr, "quotes.svg",
     {5, 4, 3}},
    {"orderlistperiod", "Sales Orders", nullptr, "Create a new order or manage existing orders.", nullptr, "orders.svg",
     {6, 5, 4}},
    {"porderlistperiod", "Purchase Orders", nullptr, "Create a new purchase order or manage purchase orders.", nullptr,
     "orders_in.svg", {7, 6, 5}},
    {"paymentlistperiod", "Customer payments", nullptr, "View customer payments.", nullptr, "payments.svg", {8, 8, 6}},
    {"billlistperiod", "Accounts Payable", nullptr, "View Accounts Payable", "View Accounts Payable.", "view_bills.svg",
     {9, 9, 7}},
    {"itemlist", "Items", nullptr,
     "Use the Items section to add a new item, or change the properties for existing items.", nullptr, "items.svg",
     {10, 10, 8}},
    {"customerlist", "Customers", nullptr,
     "Use the Customers section to add a new customer, or change the properties for existing customer.", nullptr,
     "customer.svg", {11, 11, 9}},
    {"reports", "Reports", nullptr, "Generate and view reports and financial statements.", nullptr, "reports.svg",
     {12, 12, 10}},
};

// The tiles' column of the session's privilege: kept by the main page ("navcolumn"), else asked.
int TileColumn(const LWebRequest& request) {
  const char* kept = request.Session().GetValue("navcolumn");
  // Accepts exactly one digit from 0 to 2. An unset value is empty and fails the first test, "12"
  // fails at kept[1]; both then go on to the questions below.
  if (*kept >= '0' && *kept <= '2' && kept[1] == 0) return *kept - '0';
  if (strcmp(request.Session().GetValue("administrator"), "1") == 0) return 0;
  return LIsWebViewer(request) ? 2 : 1;
}

// The main page's tiles as the section links above every page: the same links in the same order
// for the same privilege, the current one marked.
void WriteSectionLinks(LLongString& out, const LWebRequest& request) {
  const int column = TileColumn(request);
  out.Append("<nav class='sections noprint' aria-label='Sections'><ul>");
  // The outer loop goes by place and the inner one finds the tile for it, which orders the links
  // without a sorted copy. Place 0 never matches, since the count starts at 1. 12 is the highest
  // place in kTiles, so a tile at 13 would need a higher bound here and in MainPage::WriteBody.
  for (int place = 1; place <= 12; ++place) {
    for (const Tile& tile : kTiles) {
      if (tile.place[column] != place || !LWebPageIsServed(request, tile.address)) continue;
      const char* caption = column == 1 && tile.userCaption ? tile.userCaption : tile.caption;
      const bool here = strcmp(request.PageName(), tile.address) == 0;
      out.AppendFormat("<li><a href='%A'%s>%H</a></li>", tile.address, here ? " aria-current=page" : "", caption);
    }
  }
  out.Append("</ul></nav>");
}

struct Action {
  const char* address;
  const char* caption;
  bool viewer;
};

// Shown in the order written here, unlike the tiles. An address may carry a query saying where the
// form goes after OK and Cancel, so code that compares addresses must allow for it.
const Action kActions[] = {
    {"invoiceprop?onok=invoicelist&oncancel=invoicelist", "Create New Invoice", false},
    {"quoteprop?onok=quotelist&oncancel=quotelist", "Create New Quote", false},
    {"orderprop?onok=orderlist&oncancel=orderlist", "Create new sales order", false},
    {"porderprop?onok=porderlist&oncancel=porderlist", "Create New Purchase Order", false},
    {"paymentprop?onok=paymentlist&oncancel=paymentlist", "Apply Customer's Payment", false},
    {"creditnotelistperiod", "View Credit Notes", false},
    {"accpayable?onok=billlist&oncancel=billlist", "Enter new account payable", false},
    {"billlistperiod", "View accounts payable", false},
    {"billpaymentlistperiod", "View payments of accounts payable", false},
    {"acclist", "View chart of accounts", false},
    {"cashtxn?payment=1", "Make a payment", false},
    {"cashtxn?payment=0", "Receive a payment", false},
    {"checklist", "View Checks", true},
    {"itemprop?onok=itemlist&oncancel=itemlist", "Add new item", false},
    {"customerprop?onok=customerlist&oncancel=customerlist", "Add new customer", false},
    {"supplierlist", "Suppliers list ", false},
    {"userlist", "Add/Edit users", false},
    {"vehiclelist", "View vehicles", true},
    {"vehiclemileagelist", "View vehicle mileage list", true},
    {"budgetlist", "View Budget", true},
    {"chooseprofile?onok=main&oncancel=main", "Select company profile", true},
    {"changepassword?onok=main&oncancel=main", "Change password", true},
};

class MainPage : public LWebPage {
 public:
  explicit MainPage(LWebRequest& request) : LWebPage(request, "Main Page") { AddTopLinks(kMainLinks); }
  // Besides admitting the request, this refreshes the privilege from the account and stores it in
  // the session, where TileColumn reads it for the section links.
  bool Authenticate() override {
    LWebAccountFields fields;
    if (!LReadRequestWebAccount(m_request, &fields)) return false;
    const bool administrator = fields.administrator;
    // Compared before writing, since SetValue takes the exclusive lock and has the file rewritten
    // at the end; a repeated visit with an unchanged account writes nothing here.
    if (strcmp(m_request.Session().GetValue("administrator"), administrator ? "1" : "0") != 0)
      m_request.Session().SetValue("administrator", administrator ? "1" : "0");
    m_privilege = LWebAccountPrivilege(fields);
    // The digit is the index into Tile::place: 0 for an administrator, 1 for a user, 2 for
    // anything else.
    const char* column = m_privilege == kLPrivAdministrator ? "0" : m_privilege == kLPrivUser ? "1" : "2";
    if (strcmp(m_request.Session().GetValue("navcolumn"), column) != 0) m_request.Session().SetValue("navcolumn", column);
    return true;
  }
  void WriteBody() override {
    // Has to match the mapping in Authenticate, or the tiles and the section links would show
    // different columns.
    const int column = m_privilege == kLPrivAdministrator ? 0 : m_privilege == kLPrivUser ? 1 : 2;
    LWriteCurrentProfileLine(m_request);
    // The tasks, then the actions; a link whose page this program does not serve yet is left out.
    m_request.Printf("<div class=taskmenu><section class=taskgroup aria-label='Tasks'><ul class=tasks>");
    for (int place = 1; place <= 12; ++place) {
      for (const Tile& tile : kTiles) {
        if (tile.place[column] != place || !LWebPageIsServed(m_request, tile.address)) continue;
        const char* caption = column == 1 && tile.userCaption ? tile.userCaption : tile.caption;
        const char* description = column == 1 && tile.userDescription ? tile.userDescription : tile.description;
        m_request.Printf(
            "<li class=tile><a href='%A' class=tasklink><img src='%A' alt='' width=32 height=32><span>"
            "<span class=taskcaption>%H</span><span class=taskdescription>%H</span></span></a></li>",
            tile.address, tile.image, caption, description);
      }
    }
    m_request.Printf("</ul></section><section class=actions aria-labelledby=actionshead><h2 id=actionshead>Actions:</h2><ul>");
    for (const Action& action : kActions) {
      // An exact comparison works because this address has no query; chooseprofile below carries
      // one and is compared by its first 13 letters, the length of the word.
      const bool adminOnly = strcmp(action.address, "userlist") == 0;
      if (column == 2 && !action.viewer) continue;
      if (column != 0 && adminOnly) continue;
      if (!LWebPageIsServed(m_request, action.address)) continue;
      const char* caption = action.caption;
      if (column != 0 && strncmp(action.address, "chooseprofile", 13) == 0) caption = "Select Company Profile";
      m_request.Printf("<li class=action><a href='%A'>%H</a></li>", action.address, caption);
    }
    m_request.Printf("</ul>");
    if (LWebPageIsServed(m_request, "help/index.html"))
      m_request.Printf("<div class=helplinks><a href='help/index.html' target=_blank rel=noopener>Help (Manual)</a></div>");
    m_request.Printf("</section></div>");
  }

 private:
  // Starts with the least privilege until Authenticate has read the account.
  int m_privilege = kLPrivViewer;
};

// ---- Choose business ----

class ChooseProfilePage : public LWebFormPage {
 public:
  explicit ChooseProfilePage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Select Company Profile");
    AddTopLinks(kChooseLinks);
    SetDefaultTargets("main", "main");
  }
  void WriteBody() override {
    LShortString table, last;
    LDataRecord account;
    // Also fills last; both stay empty when the account cannot be loaded.
    std::vector<std::string> names = AllowedNames(&last);
    LShortString text;
    LFormatShortText(text, "Current Company Profile: %s", last.c_str());
    m_request.Printf("<tr><td colspan=2>%H</td></tr>", text.c_str());
    if (names.empty()) {
      m_request.Printf("<tr><td colspan=2><b>User doesn't have allowed company profiles</b></td></tr>");
      // Lets OnSubmit know that there was nothing to choose: submitting the form then leads to the
      // logon page.
      WriteHiddenField("error", "1");
      return;
    }
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    std::vector<const char*> options;
    // The options point into the strings of names, so names must stay unchanged until WriteSelect
    // has run.
    for (const std::string& name : names) options.push_back(name.c_str());
    // The remembered business is preselected only when the form brings no choice, so a refused
    // choice is shown again as it was.
    if (!*GetFieldText(kProfileField)) SetFieldSelectedText(kProfileField, last.c_str());
    WriteSelect(kProfileField, "Select New Company Profile:", options.data(), static_cast<int>(options.size()));
  }
  bool OnSubmit() override {
    if (m_request.ParamInt("error", 0) == 1) {
      Redirect("logon");
      return true;
    }
    if (!m_request.Session().IsValid()) return false;
    std::string chosen = GetFieldSelectedText(kProfileField);
    LShortString table;
    LDataRecord account;
    if (!LOpenWebAccountsTable(table) || !LoadRequestWebAccount(m_request.Session().Values(), account, table.c_str()))
      return false;
    // Only a business this account may open can be chosen.
    LWebAccountFields fields;
    LReadWebAccount(account, fields);
    if (!fields.administrator && !LIsProfileListed(fields.profiles.c_str(), chosen.c_str())) {
      SetFieldError(kProfileField, "User doesn't have allowed company profiles");
      account.Reset();
      return false;
    }
    // Leaving early needs both: the account remembers the name and the session has a business
    // open. With an empty profile in the session, even the remembered name goes on to the loop
    // below.
    if (chosen == fields.lastUsedProfiles && *m_request.Session().GetValue("profile")) {
      account.Reset();
      return true;
    }
    account.SetString("LastUsedProfiles", chosen.c_str());
    // If the choice cannot be saved, the session still switches; the account keeps its old
    // remembered name for the next logon.
    if (!account.Commit()) account.Reset();
    for (const LWebBusiness& business : LListWebBusinesses()) {
      if (business.name != chosen) continue;
      m_request.Session().SetValue("profile", business.folder.c_str());
      m_request.Session().SetValue("business", business.name.c_str());
      break;
    }
    return true;
  }

 private:
  // An empty result has several causes: the account cannot be loaded, a non-administrator has no
  // profiles, or no listed business matches. WriteBody shows one message for them all.
  std::vector<std::string> AllowedNames(LShortString* last) {
    std::vector<std::string> names;
    LShortString table;
    LDataRecord account;
    if (!LOpenWebAccountsTable(table) || !LoadRequestWebAccount(m_request.Session().Values(), account, table.c_str()))
      return names;
    LWebAccountFields fields;
    LReadWebAccount(account, fields);
    *last = fields.lastUsedProfiles.c_str();
    const bool administrator = fields.administrator;
    if (!administrator && fields.profiles.empty()) return names;
    for (const LWebBusiness& business : LListWebBusinesses()) {
      if (administrator || LIsProfileListed(fields.profiles.c_str(), business.name.c_str())) names.push_back(business.name);
    }
    return names;
  }
};

}  // namespace

void HandleMainPage(LWebRequest& request) { LServeWebPage<MainPage>(request); }

void HandleChooseProfile(LWebRequest& request) { LServeWebPage<ChooseProfilePage>(request); }

// ---- Registration ----

void LRegisterWebUserPages(LWebPageRegistry& registry) {
  // The logon, lostpassword and resetpassword pages share these flags: they take a form from a
  // visitor who has no session yet.
  constexpr unsigned kBeforeSessionForm = kLPageBeforeSession | kLPageChangesOnAnswer;
  // kLPageNoBusiness lets in a user who has not chosen a business, which chooseprofile in
  // particular depends on.
  constexpr unsigned kAccountForm = kLPageNeedsSession | kLPageChangesOnAnswer | kLPageNoBusiness;
  registry.Register("logon", HandleLogonPage, kBeforeSessionForm);
  // HandleAppLogoff makes its own MayChangeData test, so a request without the token still gets a
  // page with the Log Off button.
  registry.Register("logoff", HandleAppLogoff,
                    kLPageNeedsSession | kLPageChangesIfAdmitted | kLPageOwnSessionOnly | kLPageNoBusiness);
  registry.Register("changepassword", HandleChangePassword, kAccountForm);
  registry.Register("changepasswordchanged", HandleChangePasswordChanged, kLPageNeedsSession | kLPageNoBusiness);
  registry.Register("lostpassword", HandleLostPassword, kBeforeSessionForm);
  registry.Register("lostpasswordsent", HandleLostPasswordSent, kLPageNoFlags);
  registry.Register("resetpassword", HandleResetPassword, kBeforeSessionForm);
  registry.Register("_webscriptlxamapdownload", HandleLangFileDownload, kLPageNoFlags);
  registry.Register("", HandleMainPage, kLPageNeedsSession);
  registry.Register("main", HandleMainPage, kLPageNeedsSession);
  registry.Register("chooseprofile", HandleChooseProfile, kAccountForm);
  constexpr unsigned kAdministrators = kLPageNeedsSession | kLPageAdministratorsOnly;
  registry.Register("userlist", HandleUserList, kAdministrators);
  registry.Register("userprop", HandleUserProp, kAdministrators | kLPageChangesOnAnswer);
  registry.Register("userdelete", HandleUserDelete, kAdministrators | kLPageChangesOnAnswer | kLPageRefusesViewers);
  registry.Register("searchinvoices", HandleSearchInvoices, kLPageNeedsSession);
  // Both recurring pages share one handler; the lambda supplies the document kind that a plain
  // registered handler has no parameter for.
  registry.Register("runrecurringinvoice", [](LWebRequest& r) { HandleRunRecurring(LDocumentKind::kInvoice, r); },
                    kLPageNeedsSession | kLPageChangesData);
  registry.Register("runrecurringorder", [](LWebRequest& r) { HandleRunRecurring(LDocumentKind::kOrder, r); },
                    kLPageNeedsSession | kLPageChangesData);
  // Hands over WriteSectionLinks, which is private to this file; the tiles and the section links
  // thus come from the same table.
  LSetSectionLinksWriter(WriteSectionLinks);
  // The registry is handed the account look-ups that tell viewers and administrators apart, so
  // that the flags above can be applied to a request.
  registry.SetViewerCheck([](const LWebRequest& request) { return LIsWebViewer(request); });
  registry.SetAdministratorCheck([](const LWebRequest& request) { return LIsWebUserAdministrator(request); });
  registry.SetAccessCheck([](LWebRequest& request) { return LCheckWebUserAccess(request); });
}
