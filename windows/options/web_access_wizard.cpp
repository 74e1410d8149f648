// The web access wizard: its three pages, what each checks when it is left, and the stores at
// Finish.
#include "windows/options/web_access_wizard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "options/settings_pages.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "ui/window/wizard.h"
#include "web/users/web_accounts.h"
#include "windows/options/web_account_fields.h"

namespace {

// Ids of the texts and labels only. The controls that are read or set later have the kWa names,
// which are not declared here, so new numbers must not collide with those.
enum : int {
  kIntro1 = 43600, kIntro2 = 43601, kQuestion = 43604, kNameLabel = 44602, kEmailLabel = 44604,
  kPasswordLabel = 44606, kAgainLabel = 44608, kPrivileges = 44610, kBusinessesLabel = 44614, kTypeIntro = 45600,
};

// Common to the three pages: the help topic, reading a field, and refusing to leave the page.
class LWizardPageBase : public LWizardPage {
 public:
  explicit LWizardPageBase(const char* help) : m_help(help) {}
  void OnHelp() override { LOpenHelpTopic(m_help); }

 protected:
  std::string Text(int id) { return LWebAccountFieldText(this, id); }
  // Shows the message at the control and moves the focus there. It returns false so that OnOK can
  // refuse and return in one statement.
  bool Refuse(int id, const char* message) {
    LShowBubbleTip(this, id, message);
    LFocusControl(this, id);
    return false;
  }
  // Only the pointer is kept; the pages pass string literals, which live as long as the program.
  const char* m_help;
};

class LWelcomePage : public LWizardPageBase {
 public:
  LWelcomePage() : LWizardPageBase("setupwebaccesswizardpage") {}
  // Static because the wizard needs the template when the page is added, before the page has a
  // window.
  static LDialogTemplate Template() {
    return LFieldPageTemplate("Set Up Web Access", 456, 170, [](LWindow* w, int, int, bool) {
      LCreateLayoutStaticText(w, kIntro1,
                              "Quillmere lets you (and any other users you allow) create and manage invoice over the\n"
                              "network or even the internet.");
      LCreateLayoutStaticText(w, kIntro2,
                              "This lets multiple users work with Quillmere and the option for you to do your\n"
                              "invoicing on the road.");
      LCreateLayoutStaticText(w, kQuestion, "Would you like to set up Web Access now?");
      LStartRadioGroup(w);
      LCreateLayoutRadioButton(w, kWaWelcomeLocal, "Set up remote access from the local network/internet.");
      LCreateLayoutRadioButton(w, kWaWelcomeNone, "No, don't allow any remote access.");
      LLayOutFieldRows(w, {{-1, kIntro1, 2.4f}, {-1, kIntro2, 2.4f}, {-1, kQuestion}, {-1, kWaWelcomeLocal},
                           {-1, kWaWelcomeNone}});
    });
  }
  void OnCreate() override { LRadioButtonSetState(this, kWaWelcomeLocal, true); }
  // "No" ends the wizard as cancelled: nothing is stored.
  bool OnOK() override {
    if (LRadioButtonGetState(this, kWaWelcomeNone)) {
      // The wizard is ended first; returning false then keeps it from going on to the next page.
      if (Wizard()) Wizard()->EndDialog(kLCmdCancel);
      return false;
    }
    return true;
  }
};

// Collects and checks the new account but does not save it. The last page fetches it through
// Account() when the wizard finishes.
class LAccountPage : public LWizardPageBase {
 public:
  // Used both to lay out the fields and to gather them. The entries are matched by position, so
  // their order has to follow LWebAccountFieldIds.
  static constexpr LWebAccountFieldIds kFieldIds = {
      kNameLabel,  kWaName,     kEmailLabel,      kWaEmail,  kPasswordLabel, kWaPassword,      kAgainLabel,
      kWaPasswordAgain, kWaEnabled, kPrivileges, kWaAdministrator, kWaUser, kWaViewer, kBusinessesLabel, kWaBusinesses};

  LAccountPage() : LWizardPageBase("useraccountwebaccesswizardpage") {}
  static LDialogTemplate Template() {
    return LFieldPageTemplate("User Account Web Access", 456, 380, [](LWindow* w, int, int, bool) {
      LLayOutWebAccountFields(w, kFieldIds, {"Display Name:", "Email Address:", "Account Enabled", "User Privileges:",
                                        "e.g., User Name", "e.g., ann@example.com", 5.0f});
    });
  }
  // The list is filled before its first row is checked. A new account starts enabled, as a user,
  // with the first business.
  void OnCreate() override {
    m_businesses = LFillWebAccountBusinesses(this, kWaBusinesses);
    if (!m_businesses.empty()) LListViewSetRowChecked(this, kWaBusinesses, 0, true);
    LCheckBoxSetState(this, kWaEnabled, true);
    LRadioButtonSetState(this, kWaUser, true);
    UpdateCommandStates();
  }
  void UpdateCommandStates() override {
    LEnableControl(this, kWaBusinesses, !LRadioButtonGetState(this, kWaAdministrator));
  }
  // Administrator checks every business; User and Viewer uncheck them all, so the businesses are
  // chosen after the privilege. The list's enabled state is updated last.
  void OnCommand(int command, int extraDetail) override {
    if (command == kWaAdministrator || command == kWaUser || command == kWaViewer) {
      const bool all = command == kWaAdministrator;
      for (int row = 0, n = LListViewGetRowCount(this, kWaBusinesses); row < n; ++row)
        LListViewSetRowChecked(this, kWaBusinesses, row, all);
    }
    LWizardPageBase::OnCommand(command, extraDetail);
    UpdateCommandStates();
  }
  // The account's checks, in the wizard's order; nothing is stored until Finish.
  bool OnOK() override {
    // Each check returns at the first problem, so one message is shown at a time, in the order of
    // the fields.
    if (LTrimmed(Text(kWaName)).empty()) return Refuse(kWaName, "Please enter the Account Name.");
    const std::string email = LTrimmed(Text(kWaEmail));
    // The validity check accepts a list of addresses; the search for a comma narrows that to a
    // single one, since the address becomes the account's key.
    if (!LIsValidEmailList(email.c_str()) || email.find(',') != std::string::npos)
      return Refuse(kWaEmail, "Please enter a valid Email address to create a new Account.");
    LShortString table;
    // Looks for the key made from the address, not the address as typed. If the accounts table
    // cannot be opened, this check is passed over.
    if (LOpenWebAccountsTable(table) && LRecordExists(table.c_str(), LWebAccountKey(email.c_str()).c_str()))
      return Refuse(kWaEmail,
                    "This Email address is currently being used by another Account.\nPlease enter another Email "
                    "address to create a new Account.");
    const std::string password = Text(kWaPassword), again = Text(kWaPasswordAgain);
    // Strength comes before equality: two different passwords of which the first is too weak get
    // the message about weakness, and the fields keep their text. Only a mismatch empties both.
    const std::string weak = LWebPasswordRefusal(password);
    if (!weak.empty()) return Refuse(kWaPassword, weak.c_str());
    if (password != again) {
      LSetControlText(this, kWaPassword, "");
      LSetControlText(this, kWaPasswordAgain, "");
      return Refuse(kWaPassword, "Please enter the Account Password twice.\nThe passwords must match.");
    }
    return true;
  }
  // The account as the page holds it.
  LWebAccountInput Account() {
    return LGatherWebAccountFields(this, kFieldIds, m_businesses, true);
  }
  // Forgets the typed passwords.
  void ClearPasswords() {
    LSetControlText(this, kWaPassword, "");
    LSetControlText(this, kWaPasswordAgain, "");
  }

 private:
  std::vector<std::string> m_businesses;
};

// The last page: its OnOK does all the storing for the wizard. It needs the account page for the
// data typed there and holds only a reference to it.
class LAccessTypePage : public LWizardPageBase {
 public:
  LAccessTypePage(LProfile& profile, LAccountPage& account)
      : LWizardPageBase("webaccesstypewizardpage"), m_business(profile), m_account(account) {}
  static LDialogTemplate Template() {
    return LFieldPageTemplate("Choose Web Access Type", 456, 230, [](LWindow* w, int, int, bool) {
      LCreateLayoutStaticText(w, kTypeIntro,
                              "Choose the type of web access you would like to use.  Local access will allow you to\n"
                              "only access your data from inside your local network.  Public access is the quickest\n"
                              "way to access your data from outside your network; it is served over TLS only and\n"
                              "needs a certificate and its key (the Web Access page of Settings).");
      LStartRadioGroup(w);
      LCreateLayoutRadioButton(w, kWaLocalAccess, "Local Access - Access your data from inside your local network.");
      LCreateLayoutRadioButton(w, kWaPublicAccess, "Public Access - Access data from anywhere using a web browser.");
      LCreateLayoutStaticText(w, kWaStatus, "");
      LLayOutFieldRows(w, {{-1, kTypeIntro, 4.6f}, {-1, kWaLocalAccess}, {-1, kWaPublicAccess}, {-1, kWaStatus, 2.4f}});
    });
  }
  void OnCreate() override {
    LRadioButtonSetState(this, kWaLocalAccess, true);
    ShowStatus();
  }
  // Finish: the checks of every store first, then the account, then web access switched on.
  bool OnOK() override {
    // Dereferenced without a check: the settings table must contain "webaccess".
    const LSettingsPageRow& page = *LFindSettingsPage("webaccess");
    LSettingValues shown, values, checked;
    LReadSettingsPage(m_business, page, shown);
    // Local access is switched on with either choice; the radio buttons decide only about public
    // access.
    values.Set("local", "1");
    values.Set("public", LRadioButtonGetState(this, kWaPublicAccess) ? "1" : "0");
    LSettingsContext context;
    // A trial run of the settings save. Public access may be refused here, and finding that out
    // before the account is saved avoids leaving an account behind for settings that cannot be
    // stored.
    LOperationOutcome outcome = LCheckSettingsPage(m_business, page, shown, values, context, &checked);
    if (!outcome.IsSaved()) return Refuse(kWaPublicAccess, outcome.message.c_str());
    LWebAccountInput input = m_account.Account();
    const LWebAccountOutcome saved = LSaveWebAccount(input);
    std::fill(input.password.begin(), input.password.end(), '\0');
    std::fill(input.passwordAgain.begin(), input.passwordAgain.end(), '\0');
    if (!saved.ok()) return Refuse(kWaLocalAccess, saved.message.c_str());
    // Only after the account was saved; after a refusal the account page keeps its passwords for
    // another try.
    m_account.ClearPasswords();
    outcome = LSaveSettingsPage(m_business, page, shown, values, context);
    if (!outcome.IsSaved()) return Refuse(kWaLocalAccess, outcome.message.c_str());
    (void)LSetCurrentUserSetting("WebAccess", "SetUp", "1");
    // Public access: the routing test and the router's port mapping, now that it is switched on.
    bool (*routing)(LWaitHandler*) = LGetWebAccessHooks().runRoutingWizard;
    // Runs only when public access was chosen and a routing hook is set. Everything is stored by
    // then, and the outcome of the test does not keep the wizard from finishing.
    if (values.Get("public") == "1" && routing) {
      LCallbackProgressTask task("Run Routing Wizard", [routing](LWaitHandler* waiter) { return routing(waiter) ? 0 : 1; });
      task.result = 1;
      // When Run returns false, the routing is run directly on this thread and blocks until it is
      // done.
      if (!LProgressTask::Run(&task, m_view)) {
        LBlockingWaitHandler quiet;
        (void)routing(&quiet);
      }
    }
    return true;
  }

 private:
  void ShowStatus() {
    LShortString error;
    (void)LGetSetting("Routing", "Error", "", &error);
    LSetControlText(this, kWaStatus, error.IsEmpty() ? "Your network is configured properly" : error.c_str());
  }
  LProfile& m_business;
  LAccountPage& m_account;
};

class LWebAccessWizard : public LWizard {
 public:
  // The page objects are members and only their addresses are handed over, so they live as long as
  // the wizard. m_account is declared before m_type and is therefore constructed before the
  // reference to it is passed; keep that order.
  explicit LWebAccessWizard(LProfile& profile) : m_type(profile, m_account) {
    // The pages are added in the order they are meant to be gone through: the last one relies on
    // the checks the account page made when it was left.
    AddPage(&m_welcome, LWelcomePage::Template(), "Welcome to Web Access Wizard.", "", true);
    AddPage(&m_account, LAccountPage::Template(), "Set Up Web Accounts.", "", true);
    AddPage(&m_type, LAccessTypePage::Template(), "Select Access Type", "", true);
  }
  LWelcomePage m_welcome;
  LAccountPage m_account;
  LAccessTypePage m_type;
};

}  // namespace

// The wizard is a local object, which works because DoModal returns only when the wizard has
// ended. The result is whatever DoModal reports.
bool RunWebAccessWizard(LProfile& profile, LCocoaView* ownerView) {
  LWebAccessWizard wizard(profile);
  return wizard.DoModal(ownerView, "Set Up Web Access");
}
