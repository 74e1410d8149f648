// The Web Access page: its settings over the settings table, the routing state, the web accounts
// list with its enabled boxes, and the User Account dialog that adds and edits an account through
// the one web account save.
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "net/local_address.h"
#include "net/web_links.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "web/users/web_accounts.h"
#include "windows/options/options_windows.h"
#include "windows/options/web_account_fields.h"

namespace {

// The User Account dialog: a new account (empty key) or the account of key.
class LUserAccountDialog : public LDialogBase {
 public:
  // All numbers from 102 to 116 are taken, so a new control needs one outside that range. The ids
  // also arrive as commands: choosing the administrator button reaches OnCommand as
  // kAdministrator.
  enum : int {
    kNameLabel = 103, kName = 102, kEmailLabel = 105, kEmail = 104, kPasswordLabel = 107, kPassword = 106,
    kAgainLabel = 109, kAgain = 108, kEnabled = 110, kPrivileges = 111, kAdministrator = 112, kUser = 113,
    kViewer = 114, kOrganizations = 115, kList = 116,
  };
  // An empty key makes OnCreate set up a new account, and OnOK passes the same empty key on to the
  // save.
  explicit LUserAccountDialog(std::string key) : m_key(std::move(key)) {}

  // Blocks until the dialog ends. After true, Key() holds the key of the account that was saved.
  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "User Account", 380, 360, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    SetHelpTopic("useraccount");
    // Filled before anything else because both branches below check boxes by row number. The name
    // at m_businesses[row] has to stay the one shown in that row, since OnOK gathers the checked
    // rows through the same vector.
    m_businesses = LFillWebAccountBusinesses(this, kList);
    LSetControlPrompt(this, kName, "e.g., User Name");
    LSetControlPrompt(this, kEmail, "e.g., ann@example.com");
    LWebAccountFormValues values;
    // A key whose record cannot be read takes the other branch, so the dialog then opens as it
    // does for a new account.
    if (!m_key.empty() && LReadWebAccountForm(m_key.c_str(), m_businesses, values)) {
      LSetControlText(this, kName, values.displayName.c_str());
      LSetControlText(this, kEmail, m_key.c_str());
      // The address is the account's key, so it is locked while an existing account is edited.
      LEnableControl(this, kEmail, false);
      LCheckBoxSetState(this, kEnabled, values.enabled);
      const int privilege = values.privilege;
      // A privilege that is neither administrator nor viewer falls to User, so one of the three
      // buttons is set whatever was stored.
      LRadioButtonSetState(this, privilege == kLPrivAdministrator ? kAdministrator
                                 : privilege == kLPrivViewer       ? kViewer
                                                                   : kUser,
                           true);
      // An administrator gets every row; others get the rows whose name is in their stored
      // profiles. With businesses A, B and C and the profile B, a user has only row 1 checked,
      // while an administrator has rows 0 to 2.
      for (size_t row = 0; row < m_businesses.size(); ++row) {
        bool on = privilege == kLPrivAdministrator;
        for (const std::string& name : values.profiles) on = on || name == m_businesses[row];
        LListViewSetRowChecked(this, kList, static_cast<int>(row), on);
      }
    } else {
      // Needed for the account that could not be read: with its old key still here, OnOK would
      // hand the save a key that no longer matches what the dialog shows.
      m_key.clear();
      LRadioButtonSetState(this, kUser, true);
      LCheckBoxSetState(this, kEnabled, true);
      if (!m_businesses.empty()) LListViewSetRowChecked(this, kList, 0, true);
    }
    UpdateCommandStates();
  }

  // The business list is off while Administrator is chosen. This runs at the end of OnCreate and
  // after each command, which keeps the list in step with the radio buttons.
  void UpdateCommandStates() override { LEnableControl(this, kList, !LRadioButtonGetState(this, kAdministrator)); }

  void OnCommand(int command, int extraDetail) override {
    // Choosing Administrator checks every business. Going back to User or Viewer leaves the boxes
    // as they are, now enabled again, for the user to uncheck.
    if (command == kAdministrator && LRadioButtonGetState(this, kAdministrator)) {
      for (int row = 0, n = LListViewGetRowCount(this, kList); row < n; ++row) LListViewSetRowChecked(this, kList, row, true);
    }
    LDialogBase::OnCommand(command, extraDetail);
    UpdateCommandStates();
  }

  // The checks are made by the save itself; this method only turns its error into a bubble at the
  // matching field. Returning false keeps the dialog open with what was typed.
  bool OnOK() override {
    LWebAccountInput input = LGatherWebAccountFields(this, kFieldIds, m_businesses, false);
    input.key = m_key;
    const LWebAccountOutcome outcome = LSaveWebAccount(input);
    // The typed passwords are not kept in the dialog's memory longer than the save.
    std::fill(input.password.begin(), input.password.end(), '\0');
    std::fill(input.passwordAgain.begin(), input.passwordAgain.end(), '\0');
    if (outcome.ok()) {
      // For a new account the key is known only now; the page uses it to select the new row.
      m_key = outcome.key;
      return true;
    }
    // Errors without a case of their own are shown at the name field, so the message has a control
    // to point at in every case.
    int at = kName;
    switch (outcome.error) {
      case LWebAccountError::kEmailInvalid:
      case LWebAccountError::kEmailTaken: at = kEmail; break;
      // Both password errors empty both fields, so that the pair is typed again from the start.
      // The other errors leave the fields as they are.
      case LWebAccountError::kPasswordShort:
      case LWebAccountError::kPasswordMismatch:
        at = kPassword;
        LSetControlText(this, kPassword, "");
        LSetControlText(this, kAgain, "");
        break;
      case LWebAccountError::kLastAdministrator: at = kEnabled; break;
      default: break;
    }
    LShowBubbleTip(this, at, outcome.message.c_str());
    return false;
  }
  // The reference is valid only as long as the dialog object, which the page keeps on its stack
  // while it refills the list.
  const std::string& Key() const { return m_key; }

 private:
  // The ids are matched to the struct's fields by position alone. Layout and OnOK share this
  // table, so two swapped entries would build and read the wrong controls without any compile
  // error.
  static constexpr LWebAccountFieldIds kFieldIds = {
      kNameLabel,  kName,  kEmailLabel, kEmail,         kPasswordLabel, kPassword, kAgainLabel, kAgain,
      kEnabled,    kPrivileges, kAdministrator, kUser, kViewer,      kOrganizations, kList};

  // Static because the template takes a plain function; it therefore works on the window it is
  // given and not on the dialog's members.
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LLayOutWebAccountFields(w, kFieldIds, {"Display name:", "Email address:", "Account enabled", "User privileges:",
                                      nullptr, nullptr, 6.0f});
    if (withStandardButtons) LCreateStandardButtons(w);
  }
  std::string Text(int id) { return LWebAccountFieldText(this, id); }

  std::string m_key;
  // The business names in row order, as the list shows them.
  std::vector<std::string> m_businesses;
};

// The Advanced Routing Options dialog: the local and public ports, address modes and public
// address, stored through the Web Access page's settings (a changed one marks the routing as not
// tested); Test Connection asks the test service about the public port.
class LAdvancedRoutingDialog : public LDialogBase {
 public:
  // The last two are not controls but the commands the two pull-downs send when their selection
  // changes.
  enum : int {
    kLocalGroup = 101, kLocalPortLabel = 104, kLocalPort = 102, kLocalModeLabel = 106, kLocalMode = 105,
    kLocalAddressLabel = 108, kLocalAddress = 109, kPublicGroup = 110, kPublicPortLabel = 113, kPublicPort = 111,
    kPublicModeLabel = 115, kPublicMode = 114, kPublicAddressLabel = 117, kPublicAddress = 116, kNote = 119,
    kTest = 120, kLocalModeChanged = 1130, kPublicModeChanged = 1131,
  };
  // The page row is dereferenced without a check, so the settings table must contain "webaccess".
  // Only a reference to it is kept.
  explicit LAdvancedRoutingDialog(LProfile& profile) : m_business(profile), m_page(*LFindSettingsPage("webaccess")) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Advanced Routing Options", 400, 260, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    // Everything below, including UpdateCommandStates, reads m_shown, so it has to be filled
    // first.
    LReadSettingsPage(m_business, m_page, m_shown);
    const LWebAccessHooks& hooks = LGetWebAccessHooks();
    const LSettingsField* local = LFindSettingsField(m_page, "localmode");
    // The choices end with a null entry. Items are added in order, so an item's position is the
    // mode number that OnOK stores.
    for (int mode = 0; local->choices[mode]; ++mode) {
      std::string caption = local->choices[mode];
      // The hook may replace the caption. The same text is shown later as the local address, so
      // what it writes here appears in both places.
      if (hooks.localAddressChoice) hooks.localAddressChoice(mode, &caption);
      LPullDownAddItem(this, kLocalMode, caption.c_str());
    }
    LPullDownAddItems(this, kPublicMode, LFindSettingsField(m_page, "publicmode")->choices);
    LSetControlText(this, kLocalPort, m_shown.Get("port").c_str());
    LSetControlText(this, kPublicPort, m_shown.Get("publicport").c_str());
    LPullDownSetChangeCommand(this, kLocalMode, kLocalModeChanged);
    LPullDownSetChangeCommand(this, kPublicMode, kPublicModeChanged);
    ShowStored();
    UpdateCommandStates();
  }
  // Goes by the stored "public" setting as read in OnCreate, not by the box on the page behind
  // this dialog. While it is off, the public fields and the test button are disabled.
  void UpdateCommandStates() override {
    const bool on = m_shown.Get("public") == "1";
    for (int id : {kPublicPort, kPublicMode, kPublicAddress, kTest}) LEnableControl(this, id, on);
  }
  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case kLocalModeChanged: {
        // The local mode's address; the public mode and address go back to what is stored.
        LSetControlText(this, kLocalAddress,
                        LPullDownItemText(this, kLocalMode, LPullDownGetSelection(this, kLocalMode)).c_str());
        ShowStoredPublic();
        return;
      }
      case kPublicModeChanged: {
        // An address of this computer's for modes 0 and 1, the stored domain for 2, none for 3.
        std::string text;
        const int mode = LPullDownGetSelection(this, kPublicMode);
        if (mode == 0 || mode == 1) {
          // This can take a while: when only a private address is found and a detection hook is
          // set, it opens a progress window and may end with a message.
          text = PublicAddressOfThisComputer();
        } else if (mode == 2 && LGetWebAccessHooks().publicAddressText) {
          LGetWebAccessHooks().publicAddressText(mode, &text);
        }
        // Written in every case, so mode 3, which leaves the text empty, clears the field.
        LSetControlText(this, kPublicAddress, text.c_str());
        return;
      }
      case kTest: TestConnection(); return;
      default: break;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }
  bool OnOK() override {
    LSettingValues values;
    // Four settings are edited here; "local" and "public" are not among them. The save gets
    // m_shown as well, the values this dialog started from.
    values.Set("localmode", std::to_string(LPullDownGetSelection(this, kLocalMode)));
    const std::string port = Text(kLocalPort), publicPort = Text(kPublicPort);
    // Asked for each field that holds 21, before anything is stored, so Cancel leaves all settings
    // untouched. Local 21 with public 443 asks once; 21 in both asks twice.
    for (const std::string* typed : {&port, &publicPort}) {
      if (*typed != "21") continue;
      LShortString question;
      LFormatShortText(question, "Many web browsers do not allow http or https access to port %u.\n\nAre you sure you want to continue?", 21u);
      if (!AskWithTwoButtons(m_view, question.c_str(), "Reserved Port Number", "Continue", "Cancel")) return false;
    }
    values.Set("port", port);
    values.Set("publicport", publicPort);
    values.Set("publicmode", std::to_string(LPullDownGetSelection(this, kPublicMode)));
    LSettingsContext context;
    const LOperationOutcome outcome = LSaveSettingsPage(m_business, m_page, m_shown, values, context);
    if (!outcome.IsSaved()) {
      // Only a refusal of the public port is shown at that field. One that names another setting,
      // a mode for instance, is shown at the local port.
      const int at = strcmp(outcome.field, "publicport") == 0 ? kPublicPort : kLocalPort;
      LShowBubbleTip(this, at, outcome.message.c_str());
      return false;
    }
    // The address is not part of the settings saved above; it is stored through a hook, and only
    // after that save succeeded, so a refused port leaves it unchanged.
    const std::string address = Text(kPublicAddress);
    std::string stored;
    const int mode = LPullDownGetSelection(this, kPublicMode);
    const LWebAccessHooks& hooks = LGetWebAccessHooks();
    // Asks for the address stored under the mode now chosen, not the one the dialog opened with.
    // If it equals the typed text, nothing is stored and the test state stays.
    if (hooks.publicAddressText) hooks.publicAddressText(mode, &stored);
    if (address != stored && hooks.storePublicAddress) {
      (void)hooks.storePublicAddress(mode, address.c_str());
      (void)LSetCurrentUserSetting("Routing", "Tested", "0");
    }
    return true;
  }
  // The two knowledge-base articles on routing; the help topic when no knowledge base is set.
  void OnHelp() override {
    const std::string first = LKnowledgeBaseAddress(10234), second = LKnowledgeBaseAddress(10235);
    if (first.empty()) return LOpenHelpTopic("webaccess");
    LOpenURL(first.c_str());
    LOpenURL(second.c_str());
  }

 private:
  // The first interface address that is not private; behind a private one, the address the test
  // service sees ("Determining Public IP"), or the private address when that cannot be had.
  std::string PublicAddressOfThisComputer() {
    const LWebAccessHooks& hooks = LGetWebAccessHooks();
    std::string address;
    // Starts as true so that a look-up that finds nothing counts as private and goes on to the
    // detection below.
    bool isPrivate = true;
    // When this hook is set it replaces the look-up of the system's interfaces altogether.
    if (hooks.interfaceAddress) {
      hooks.interfaceAddress(&address, &isPrivate);
    } else {
      uint32_t value = 0;
      LShortString dotted;
      if (LGetPublicIPv4Address(&value)) {
        isPrivate = false;
        LFormatIPv4Address(value, &dotted);
      } else if (LGetLocalIPv4Address(&value)) {
        LFormatIPv4Address(value, &dotted);
      }
      address = dotted.c_str();
    }
    // A public address needs no detection. Without a detection hook the private one is the best
    // there is.
    if (!isPrivate || !hooks.detectPublicAddress) return address;
    std::string found;
    // 0 together with an address is success, and 1 ends without a message. Everything else, 0 with
    // an empty address included, shows the failure message. The start value 2 makes a detection
    // that never ran count as failed.
    int result = 2;
    LCallbackProgressTask task("Determining Public IP", [&](LWaitHandler* waiter) {
      result = hooks.detectPublicAddress(waiter, &found);
      return result;
    });
    task.result = 2;
    // When Run returns false, the same hook is called directly on this thread and blocks until it
    // is done; its result then replaces the earlier one.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      result = hooks.detectPublicAddress(&quiet, &found);
    }
    if (result == 0 && !found.empty()) return found;
    if (result != 1) AskWithTwoButtons(m_view, "Could not get Public IP", "IP Detection Failed", "OK", nullptr);
    return address;
  }

  // Creates the controls first and places them afterwards by id. A row whose first id is -1 has no
  // label.
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LFieldLabel(w, kLocalGroup, "Local Access");
    LFieldTextRow(w, kLocalPortLabel, "Local Port:", kLocalPort);
    LFieldLabel(w, kLocalModeLabel, "Mode:");
    LCreateLayoutPullDown(w, kLocalMode);
    LFieldLabel(w, kLocalAddressLabel, "Address:");
    LCreateLayoutStaticText(w, kLocalAddress, "");
    LFieldLabel(w, kPublicGroup, "Public Access");
    LFieldTextRow(w, kPublicPortLabel, "Public Port:", kPublicPort);
    LFieldLabel(w, kPublicModeLabel, "Mode:");
    LCreateLayoutPullDown(w, kPublicMode);
    LFieldTextRow(w, kPublicAddressLabel, "Address:", kPublicAddress);
    LCreateLayoutStaticText(w, kNote, "The public port is served over TLS only.");
    LCreateLayoutButton(w, kTest, "Test Connection");
    LLayOutFieldRows(w, {{-1, kLocalGroup},
                         {kLocalPortLabel, kLocalPort},
                         {kLocalModeLabel, kLocalMode},
                         {kLocalAddressLabel, kLocalAddress},
                         {-1, kPublicGroup},
                         {kPublicPortLabel, kPublicPort},
                         {kPublicModeLabel, kPublicMode},
                         {kPublicAddressLabel, kPublicAddress},
                         {-1, kNote},
                         {-1, kTest},
                         // The separator above the standard buttons is drawn a line's height above
                         // them, inside the rows' area: an empty row keeps it clear of the button.
                         {-1, -1, 1.0f}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }
  // The text without surrounding blanks, so " 21 " typed as a port still meets the question about
  // port 21 in OnOK.
  std::string Text(int id) {
    LLongString text;
    LGetControlTextLong(this, id, &text);
    return LTrimmed(text.c_str());
  }
  // A stored mode that is empty or not a number selects mode 0, which is what atoi returns for it.
  // Without the hook the address field is cleared.
  void ShowStoredPublic() {
    const int mode = atoi(m_shown.Get("publicmode").c_str());
    LPullDownSelect(this, kPublicMode, mode);
    std::string text;
    if (LGetWebAccessHooks().publicAddressText) LGetWebAccessHooks().publicAddressText(mode, &text);
    LSetControlText(this, kPublicAddress, text.c_str());
  }
  // The local address has no setting of its own here: it is the caption of the selected mode.
  void ShowStored() {
    LPullDownSelect(this, kLocalMode, atoi(m_shown.Get("localmode").c_str()));
    LSetControlText(this, kLocalAddress,
                    LPullDownItemText(this, kLocalMode, LPullDownGetSelection(this, kLocalMode)).c_str());
    ShowStoredPublic();
  }
  void TestConnection() {
    int (*test)(LWaitHandler*, uint16_t) = LGetWebAccessHooks().testPublicPort;
    if (!test) return;
    // The port typed in the field is tested, whether or not it has been saved.
    const unsigned port = static_cast<unsigned>(atoi(Text(kPublicPort).c_str()));
    // Text that is no number gives 0 and ends here. The upper limit keeps the cast below exact:
    // 70000 would otherwise be tested as port 4464.
    if (port < 1 || port > 65535) return;
    // Same codes as in the address detection: 0 succeeded, 1 ends silently, anything else is
    // reported as failed.
    int result = 2;
    LCallbackProgressTask task("Quillmere Accounting Software", [&](LWaitHandler* waiter) {
      result = test(waiter, static_cast<uint16_t>(port));
      return result;
    });
    task.result = 2;
    // As with the detection, a false return from Run leads to a direct, blocking call of the test.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      result = test(&quiet, static_cast<uint16_t>(port));
    }
    if (result == 1) return;
    LShortString text;
    LFormatShortText(text, result == 0 ? "Test connection to port %u succeeded" : "Test connection to port %u failed",
                     port);
    AskWithTwoButtons(m_view, text.c_str(), "Quillmere Accounting Software", "Continue", nullptr);
  }

  LProfile& m_business;
  const LSettingsPageRow& m_page;
  // The settings as stored when the dialog opened. OnOK passes them to the save beside the new
  // values.
  LSettingValues m_shown;
};

// The settings themselves are handled by LTablePage; this class adds the routing state and the
// account list. Adding, editing and removing accounts take effect at once, through their own
// dialogs, while the enabled boxes wait for the page's OK.
class LWebAccessOptionsPage : public LTablePage {
 public:
  explicit LWebAccessOptionsPage(LProfile& p) : LTablePage(p, *LFindSettingsPage("webaccess"), "webaccess") {}
  void OnCreate() override {
    LTablePage::OnCreate();
    // The entry with a null title ends the table. Column 0 must stay the email address, because
    // editing, removing and OnOK read the account key back from it.
    static const LVColDynamicGlobal kColumns[] = {
        {"Account Email", 24, 0, true}, {"Account Name", 18, 0, true}, {nullptr, 0, 0, false}};
    LListViewSetColumns(this, kList, kColumns, nullptr);
    LListViewAddCheckboxColumn(this, kList);
    LListViewSetCheckboxColumnTitle(this, kList, "Enabled");
    // A double click sends the same command as the Edit button and takes the same path in
    // OnCommand.
    LListViewSetDoubleClickCommand(this, kList, kEdit);
    LListViewSetSelectionCommand(this, kList, kSelection);
    ShowRoutingState();
    FillAccounts();
  }
  // Article 10233 of the knowledge base; the help topic when no knowledge base is set.
  void OnHelp() override {
    const std::string article = LKnowledgeBaseAddress(10233);
    if (article.empty()) return LTablePage::OnHelp();
    LOpenURL(article.c_str());
  }
  // Remove works on any number of selected rows, Edit on exactly one. The routing wizard needs its
  // hook and the page's "public" box checked, whether or not that box is stored yet.
  void UpdateCommandStates() override {
    const int selected = LListViewGetSelectedCount(this, kList);
    LEnableControl(this, kRemove, selected >= 1);
    LEnableControl(this, kEdit, selected == 1);
    LEnableControl(this, kRoutingWizard,
                   LGetWebAccessHooks().runRoutingWizard && LCheckBoxGetState(this, ControlOf("public")));
  }
  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case kAdd: {
        LUserAccountDialog dialog("");
        // After Cancel the list is left as it is; after OK it is read again and the new account
        // selected.
        if (dialog.Run(this)) FillAccounts(dialog.Key().c_str());
        return;
      }
      case kEdit: {
        const int row = LListViewGetSelectedRow(this, kList);
        // The command can also come from a double click while no row is selected.
        if (row < 0) return;
        const std::string key = LListViewItemText(this, kList, row, 0);
        LUserAccountDialog dialog(key);
        dialog.Run(this);
        // Refilled after Cancel too. The address is locked in the dialog, so the old key still
        // finds the edited row.
        FillAccounts(key.c_str());
        return;
      }
      case kRemove: RemoveAccounts(); return;
      case kRoutingWizard: RunRoutingWizard(); return;
      case kAdvanced: {
        LAdvancedRoutingDialog dialog(m_business);
        // The dialog stores its settings itself, so the fields of this page that show them have to
        // be refreshed afterwards.
        if (dialog.Run(this))
          for (const char* name : {"local", "public", "port", "publicport", "localmode", "publicmode"}) RefreshField(name);
        // Runs after Cancel as well; it only reads the current state. After a changed address it
        // shows the routing as not tested.
        ShowRoutingState();
        return;
      }
      case kSelection: UpdateCommandStates(); return;
      default: break;
    }
    LTablePage::OnCommand(command, extraDetail);
  }
  // The enabled boxes are stored at OK, after the page's settings.
  bool OnOK() override {
    // If the settings are refused, no account is touched.
    if (!LTablePage::OnOK()) return false;
    for (int row = 0, n = LListViewGetRowCount(this, kList); row < n; ++row) {
      std::string key = LListViewItemText(this, kList, row, 0);
      LWebAccountFormValues values;
      if (!LReadWebAccountForm(key.c_str(), {}, values)) continue;  // deleted meanwhile
      const bool enabled = LListViewIsRowChecked(this, kList, row);
      // Only rows whose box differs from the stored state are saved.
      if (enabled == values.enabled) continue;
      LShortString table;
      LDataRecord account;
      if (!LOpenWebAccountsTable(table) || !account.Load(table.c_str(), key.c_str())) continue;
      LWebAccountFields fields;
      LReadWebAccount(account, fields);
      LWebAccountInput input;
      input.key = key;
      input.displayName = fields.displayName;
      input.enabled = enabled;
      input.privilege = 0;
      input.profiles = LProfileListNames(fields.profiles.c_str());
      const LWebAccountOutcome outcome = LSaveWebAccount(input);
      // Stops at the first refusal and selects that row. Rows before it are already stored: if
      // rows 1 and 3 were changed and 3 is refused, the next OK finds row 1 equal to its record
      // and skips it.
      if (!outcome.ok()) {
        LListViewSelectRow(this, kList, row);
        LShowBubbleTip(this, kList, outcome.message.c_str());
        return false;
      }
    }
    return true;
  }

 protected:
  // Adds this page's own rows. The links and status texts are created empty and get their contents
  // from ShowRoutingState.
  void AddControls(std::vector<LFieldRow>& rows) override {
    LFieldLabel(this, kLocalLabel, "Local Network:");
    LCreateLayoutHyperlink(this, kLocalLink, "");
    LFieldLabel(this, kPublicLabel, "Internet:");
    LCreateLayoutHyperlink(this, kPublicLink, "");
    rows.push_back({kLocalLabel, kLocalLink});
    rows.push_back({kPublicLabel, kPublicLink});
    LCreateLayoutButton(this, kRoutingWizard, "Run Web Routing and Test Wizard");
    LCreateLayoutButton(this, kAdvanced, "Advanced Routing...");
    rows.push_back({kLOptionsButtonRow, kRoutingWizard, 1.23f, 0, kAdvanced});
    LFieldLabel(this, kStatusLabel, "Current Status:");
    LCreateLayoutStaticText(this, kStatus, "");
    LFieldLabel(this, kArticleLabel, "For instructions:");
    LCreateLayoutHyperlink(this, kArticle, "");
    LListFlags flags;
    LCreateLayoutListView(this, kList, flags);
    LCreateLayoutButton(this, kAdd, "Add...");
    LCreateLayoutButton(this, kRemove, "Remove");
    LCreateLayoutButton(this, kEdit, "Edit...");
    rows.push_back({kStatusLabel, kStatus, 3.6f});
    rows.push_back({kArticleLabel, kArticle});
    rows.push_back({kLOptionsFullRow, kList, 7.0f, 100});
    rows.push_back({kLOptionsButtonRow, kAdd, 1.23f, 0, kRemove, kEdit});
  }

 private:
  // kSelection is no control but the command the list sends when its selection changes.
  enum : int {
    kStatusLabel = 10018, kStatus = 10019, kList = 10028, kAdd = 10030, kRemove = 10031,
    kEdit = 10032, kSelection = 12413, kRoutingWizard = 10016, kAdvanced = 10024, kLocalLabel = 10006,
    kLocalLink = 10007, kPublicLabel = 10013, kPublicLink = 10014, kArticleLabel = 10021, kArticle = 10022,
  };

  // The routing test in a progress window; a cancelled run leaves its own error text.
  void RunRoutingWizard() {
    // The pointer is copied into the lambda by value, so the task does not depend on the hooks
    // structure while it runs.
    bool (*run)(LWaitHandler*) = LGetWebAccessHooks().runRoutingWizard;
    if (!run) return;
    LCallbackProgressTask task("Run Routing Wizard", [run](LWaitHandler* waiter) { return run(waiter) ? 0 : 1; });
    task.result = 1;
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      (void)run(&quiet);
    }
    // The outcome is not taken from the task's result but read again from the settings, which is
    // why both ways of running the wizard end here.
    ShowRoutingState();
  }

  // The addresses as links ("http://" and the address the program announces).
  void ShowAddresses() {
    const LWebAccessHooks& hooks = LGetWebAccessHooks();
    std::string local, internet;
    if (hooks.localServerAddress) hooks.localServerAddress(&local);
    if (hooks.publicServerAddress) hooks.publicServerAddress(&internet);
    // Both links get the same treatment; an address that its hook did not supply stays empty.
    for (const auto& [id, address] : {std::pair<int, std::string>{kLocalLink, local}, {kPublicLink, internet}}) {
      const std::string url = address.empty() ? "" : "http://" + address;
      LSetControlText(this, id, url.c_str());
      // A link without an address has nothing to open: it is off until the program announces one.
      LEnableControl(this, id, !url.empty());
      if (url.empty()) {
        LHyperLinkClearURL(this, id);
      } else {
        LHyperLinkSetURL(this, id, url.c_str());
      }
    }
  }

  void ShowRoutingState() {
    ShowAddresses();
    LShortString error, tested;
    (void)LGetSetting("Routing", "Error", "", &error);
    (void)LGetSetting("Routing", "Tested", "", &tested);
    // An error comes before the tested mark: with an error stored, its text is shown in red even
    // if "Tested" is "1". Without one, "1" gives the green text and any other value the request to
    // run the test.
    const char* text = !error.IsEmpty()     ? error.c_str()
                       : tested == "1"      ? "Your network is configured properly"
                                            : "The current configuration has not been tested.\nPlease click on the Run "
                                              "Web Routing and Test Wizard\nbutton to run the test.";
    LSetControlText(this, kStatus, text);
    // Green only when the routing was tested and works; red while anything is to be done.
    const bool working = error.IsEmpty() && tested == "1";
    LStaticTextSetColor(this, kStatus, working ? LRGBColor{0x3A00, 0x7D00, 0x1A00} : LRGBColor{0xFF00, 0, 0});
    // Beside an error, the knowledge-base article the routing test named.
    const std::string article = error.IsEmpty() ? std::string() : LKnowledgeBaseAddress(LGetSettingInt("Routing", "ErrorKB", 0));
    LSetControlText(this, kArticle, article.c_str());
    if (article.empty()) {
      LHyperLinkClearURL(this, kArticle);
    } else {
      LHyperLinkSetURL(this, kArticle, article.c_str());
    }
    // The label and its link are shown and hidden together, so no label is left without an
    // article.
    LShowControl(this, kArticleLabel, !article.empty());
    LShowControl(this, kArticle, !article.empty());
  }

  // Rebuilds the list from the stored accounts. A null or empty select picks the first row, if
  // there is one.
  void FillAccounts(const char* select = nullptr) {
    LListViewDeleteAllRows(this, kList);
    LShortString table;
    if (LOpenWebAccountsTable(table)) {
      LDataTableScan scan(table.c_str());
      // The scan is at its end once its record is no longer bound.
      for (; scan.Record().IsBound(); scan.Next()) {
        LWebAccountFields fields;
        LReadWebAccount(scan.Record(), fields);
        const int row = LListViewAddRow(this, kList, scan.Record().Key(), fields.displayName.c_str(), nullptr);
        // Set right after the row is added: the row number holds only until the sort below moves
        // the rows.
        LListViewSetRowChecked(this, kList, row, fields.enabled);
      }
    }
    LListViewSortByColumn(this, kList, 0, true);
    if (select && *select) {
      LListViewSelectRowWithText(this, kList, select);
    } else if (LListViewGetRowCount(this, kList) > 0) {
      LListViewSelectRow(this, kList, 0);
    }
    // The selection has changed, and the Edit and Remove buttons depend on it.
    UpdateCommandStates();
  }

  void RemoveAccounts() {
    const int first = LListViewGetSelectedRow(this, kList);
    // The keys are copied out before the question and the deletions, since FillAccounts empties
    // the list they come from.
    const std::vector<std::string> keys = LListViewSelectedColumnTexts(this, kList, 0);
    if (keys.empty()) return;
    if (!AskWithTwoButtons(m_view, "Are you sure you wish to delete the selected user(s)?", "Confirm Remove", "Delete",
                           "No"))
      return;
    // A refusal for the last administrator is reported, and the loop goes on with the remaining
    // keys.
    for (const std::string& key : keys) {
      if (LDeleteWebAccount(key.c_str()) == LWebAccountError::kLastAdministrator)
        LShowErrorBox(this, "The last administrator of web access cannot be removed.", "Confirm Remove");
    }
    FillAccounts();
    // Selects what moved up into the first deleted place: with row 2 of five deleted, the former
    // row 3 is now row 2. If the last row was deleted, that place is gone and the first row,
    // chosen by FillAccounts, stays selected.
    if (first >= 0 && first < LListViewGetRowCount(this, kList)) LListViewSelectRow(this, kList, first);
  }
};

}  // namespace

// The caller owns the page. The profile is passed on by reference and must outlive it.
std::unique_ptr<LOptionsPage> LMakeWebAccessOptionsPage(LProfile& profile) {
  return std::make_unique<LWebAccessOptionsPage>(profile);
}
