// The sheet's own pages over the settings table: their titles, the Business page's logo browse,
// the Accounting page's doors to the ledger, the Tax Rates page with its rate list and the tax
// rate dialog, the Other page's send settings; then the factory of the standard pages.
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/tax/business_text.h"
#include "contacts/item_sync.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "maker/programs.h"
#include "options/stock_locations.h"
#include "options/tax_rates.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/options/document_pages.h"
#include "windows/options/options_sheet.h"
#include "windows/options/options_windows.h"
#include "windows/options/sample_previews.h"

namespace {

// The name has to be one that the settings table holds, because the found row is dereferenced
// without a test. The page classes below pass fixed names from their constructors, so renaming a
// row in the table means changing the name here as well.
const LSettingsPageRow& RowOf(const char* name) { return *LFindSettingsPage(name); }

// The list is one string of two-letter codes parted by commas, searched as plain text. The length
// test matters because strstr finds an empty string in any list, so an unknown country would
// otherwise count as a member. "AU" in "GB,AU,IE" is found at offset 3; "" is refused by its
// length.
bool InList(const char* country, const char* list) {
  return strlen(country) == 2 && strstr(list, country) != nullptr;
}

// ---- Business -----------------------------------------------------------------------------------

class LBusinessOptionsPage : public LTablePage {
 public:
  explicit LBusinessOptionsPage(LProfile& p) : LTablePage(p, RowOf("business"), "company") {}
  void OnCreate() override {
    LTablePage::OnCreate();
    LShortString country;
    LGetLocaleCountryCode(country);
    // The prompt names the registration number that the country of the locale uses. Any other
    // country gives a null pointer, and the field is then left as the base class set it up.
    const char* prompt = country == "GB"   ? "Enter VAT registration number:"
                         : country == "AU" ? "Enter ABN:"
                         : country == "CA" ? "Enter business number:"
                         : country == "FR" ? "Enter SIRET."
                         : country == "DE" ? "Enter USt-IdNr."
                                           : nullptr;
    if (prompt) LSetControlPrompt(this, ControlOf("number"), prompt);
  }
  // Handles the page's two buttons itself and passes every other command to the table page, which
  // looks after the controls built from the settings row.
  void OnCommand(int command, int extraDetail) override {
    if (command == kBrowse) {
      std::string path;
      std::string folder;
      LLongString typed;
      // The text now in the field goes into the file dialog as its starting path. The field is
      // written only when the dialog returns true, so otherwise the typed path stays as it was.
      LGetControlTextLong(this, ControlOf("logo"), &typed);
      path = typed.c_str();
      if (LShowOpenFileDialog(m_view, &path, "Locate Company Logo", &folder, "Image Files\0*.jpeg;*.jpg;*.png;*.gif;*.bmp\0\0",
                              "jpg", nullptr, nullptr))
        LSetControlText(this, ControlOf("logo"), path.c_str());
      return;
    }
    if (command == kBusinesses) {
      // The runner is a function pointer that may be null, and then the command does nothing. When
      // the user agrees, this handler only posts the configure command; it neither saves nor opens
      // anything itself.
      if (LOptionsMultipleBusinessesRunner() &&
          AskWithTwoButtons(m_view,
                            "In order to configure multiple-businesses, the settings must be saved first. Do you want "
                            "to continue?",
                            "Confirm Save", "Continue", "Cancel"))
        PostCommand(kLOptionsConfigureBusinesses);
      return;
    }
    LTablePage::OnCommand(command, extraDetail);
  }
  // The button is greyed by the same null test that OnCommand makes, so a change to the condition
  // belongs in both places.
  void UpdateCommandStates() override { LEnableControl(this, kBusinesses, LOptionsMultipleBusinessesRunner() != nullptr); }

 protected:
  // The browse button gets no row of its own: it is hung on the end of the logo field's row, which
  // is found by its control number. The businesses button goes into a new row after the table's
  // fields.
  void AddControls(std::vector<LFieldRow>& rows) override {
    LCreateLayoutButton(this, kBrowse, "...");
    for (LFieldRow& row : rows)
      if (row.control == ControlOf("logo")) row.trailing = kBrowse;
    LCreateLayoutButton(this, kBusinesses, "Configure Multiple Businesses...");
    rows.push_back({kLOptionsButtonRow, kBusinesses});
  }

 private:
  // Command numbers need to differ only within one page. The Inventory page below uses 10017 for
  // another button.
  static constexpr int kBrowse = 10017, kBusinesses = 10018;
};

// ---- Accounting ---------------------------------------------------------------------------------

class LAccountingOptionsPage : public LTablePage {
 public:
  explicit LAccountingOptionsPage(LProfile& p) : LTablePage(p, RowOf("accounting"), "accounting") {}
  void OnCreate() override {
    LTablePage::OnCreate();
    // The caption is built at run time so that zero appears in the profile's own money format, not
    // in a fixed currency.
    LShortString zero, caption;
    m_business.FormatMoney(0, zero);
    LFormatShortText(caption, "Include %s balances in reports", zero.c_str());
    LSetButtonText(this, ControlOf("zerobalances"), caption.c_str());
    LShortString country;
    LGetLocaleCountryCode(country);
    if (InList(country.c_str(), "GB,AU,IE,NZ,IN,ZA")) {
      // A field's label has the control number 12000 plus the field's position in the settings
      // row, so the label of the field at position 3 is control 12003. The field is searched for
      // by name, which keeps this right when the row's order changes.
      for (int i = 0; i < Row().fieldCount; ++i)
        if (strcmp(Row().fields[i].name, "cheque.number") == 0) LSetControlText(this, 12000 + i, "Cheques next number:");
    }
  }
  // Both doors to the ledger are function pointers that can be null; a button without its function
  // is disabled.
  void UpdateCommandStates() override {
    LEnableControl(this, kChart, LOptionsChartOfAccountsCommand() != nullptr);
    LEnableControl(this, kLinked, LOptionsLinkedAccountsCommand() != nullptr);
  }
  // The pointers are tested again before the call. With a null pointer the command falls through
  // to the table page instead of being called.
  void OnCommand(int command, int extraDetail) override {
    if (command == kChart && LOptionsChartOfAccountsCommand()) return LOptionsChartOfAccountsCommand()(m_business, this);
    if (command == kLinked && LOptionsLinkedAccountsCommand()) return LOptionsLinkedAccountsCommand()(m_business, this);
    LTablePage::OnCommand(command, extraDetail);
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LCreateLayoutButton(this, kChart, "Edit Chart of Accounts...");
    LCreateLayoutButton(this, kLinked, "Link Default Accounts...");
    // One row holds both buttons: the first is the row's control, the second is given as its last
    // member.
    rows.push_back({kLOptionsButtonRow, kChart, 1.23f, 0, kLinked});
  }

 private:
  static constexpr int kChart = 10013, kLinked = 10014;
};

// ---- Regional -----------------------------------------------------------------------------------

class LRegionalOptionsPage : public LTablePage {
 public:
  explicit LRegionalOptionsPage(LProfile& p) : LTablePage(p, RowOf("regional"), "regional") {}
  void OnCreate() override {
    LTablePage::OnCreate();
    // Each combo box reports its changes under its own command number, which is how OnCommand
    // knows which of the two fields was edited and which has to follow.
    LComboBoxSetChangeCommand(this, ControlOf("currencysymbol"), kSymbolChanged);
    LComboBoxSetChangeCommand(this, ControlOf("currencyname"), kNameChanged);
  }
  // Symbol and name follow each other through the known pairs.
  void OnCommand(int command, int extraDetail) override {
    if (command == kSymbolChanged || command == kNameChanged) {
      const bool symbol = command == kSymbolChanged;
      std::string typed;
      std::string other;
      typed = LComboBoxText(this, ControlOf(symbol ? "currencysymbol" : "currencyname"));
      other = LComboBoxText(this, ControlOf(symbol ? "currencyname" : "currencysymbol"));
      // The lookup receives the changed text and also what the other field holds now. A null
      // answer leaves the other field alone, so a currency outside the known pairs can be typed
      // freely in both.
      const char* follow = symbol ? LCurrencyNameForSymbol(typed.c_str(), other.c_str()) : LCurrencySymbolForName(typed.c_str(), other.c_str());
      if (follow) LComboBoxSetText(this, ControlOf(symbol ? "currencyname" : "currencysymbol"), follow);
      return;
    }
    LTablePage::OnCommand(command, extraDetail);
  }
  // The symbol is stored as soon as the page is left, so that pages built later show money in it.
  void OnPageLeave() override {
    const std::string symbol = LTrimmed(LComboBoxText(this, ControlOf("currencysymbol")));
    // An empty symbol is never stored from here, and an unchanged one causes no save. Shown()
    // holds the values the page last showed as stored, which makes it the base for the comparison.
    if (symbol.empty() || symbol == Shown().Get("currencysymbol")) return;
    // The set carries the symbol alone, so leaving the page does not store other fields that are
    // still being edited. The field is refreshed only if the save went through.
    LSettingValues values;
    values.Set("currencysymbol", symbol);
    if (SaveValues(values)) RefreshField("currencysymbol");
  }

 protected:
  enum : int { kSymbolChanged = 4001, kNameChanged = 4002 };
  // A new number of digits converts the stored amounts with it; the user confirms first.
  bool BeforeSave(LSettingValues& values) override {
    // Compares the digits about to be saved with those shown as stored; equal values need no
    // question. If the user declines, the old number is put back into the values and the result is
    // still true, so the rest of the page is saved. With 2 stored and 0 typed, "Don't Change"
    // saves 2.
    if (values.Get("currencydigits") == Shown().Get("currencydigits")) return true;
    if (!ConfirmWithTwoButtons(m_view,
                               "Changing the currency digits converts the amounts already entered in existing "
                               "invoices. Are you sure you want to proceed?",
                               "Confirm Digit Change", "Change", "Don't Change"))
      values.Set("currencydigits", Shown().Get("currencydigits"));
    return true;
  }
};

// ---- Inventory ----------------------------------------------------------------------------------

class LInventoryOptionsPage : public LTablePage {
 public:
  explicit LInventoryOptionsPage(LProfile& p) : LTablePage(p, RowOf("inventory"), "linksync") {}
  // The connection fields and both buttons follow the synchronisation check box, whose state is
  // read from the control itself, so a tick counts at once, before it is saved.
  void UpdateCommandStates() override {
    const bool on = LCheckBoxGetState(this, ControlOf("sync"));
    for (const char* name : {"authcode", "server", "port", "location"}) LEnableControl(this, ControlOf(name), on);
    LEnableControl(this, kUpdateNow, on);
    LEnableControl(this, kRetrieve, on);
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kUpdateNow) return UpdateNow();
    if (command == kRetrieve) return RetrieveLocations();
    // The base class handles the command first and the states are worked out afterwards, because
    // the command may be the click that changed the synchronisation check box.
    LTablePage::OnCommand(command, extraDetail);
    UpdateCommandStates();
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LCreateLayoutButton(this, kRetrieve, "Retrieve Locations");
    LCreateLayoutButton(this, kUpdateNow, "Update Now");
    rows.push_back({kLOptionsButtonRow, kRetrieve, 1.23f, 0, kUpdateNow});
  }
  // With synchronisation on, the connection is stored first and then tried: a failed test asks
  // whether to keep the settings all the same.
  bool BeforeSave(LSettingValues& values) override {
    if (values.Get("sync") != "1") return true;
    // Storing comes before the tests because the jobs are handed the profile and not the typed
    // values. A connection that cannot be stored ends the save before any test is run.
    if (!StoreConnection(values)) return false;
    // Two tests run in turn, first the item synchronisation and then the quantity update. A fresh
    // state is made for each, so an error text from the first cannot show up in the second.
    for (const bool quantities : {false, true}) {
      LItemSyncState state;
      state.business = &m_business;
      state.test = true;
      const int result = RunJob(quantities ? "Quantity Update Test" : "Item Synchronization Test", state, quantities);
      // Only result 2 counts as a failed test here. Any other result, including the 1 that
      // RetrieveLocations and UpdateNow end on without a message, goes on to the next test.
      if (result != 2) continue;
      const int answer = LShowThreeButtonBox(m_view, state.error.c_str(),
                                             quantities ? "Quantity Update Test Failed" : "Connection Test Failed",
                                             "Save Settings", "Open Help", "Edit Settings");
      // Answer 1 accepts this failure but not the next: after a failed item test the quantity test
      // still runs and may ask again. Other answers make the method return false.
      if (answer == 1) continue;
      if (answer == 3) LOpenHelpTopic("linksyncclient");
      return false;
    }
    return true;
  }

 private:
  static constexpr int kUpdateNow = 10017, kRetrieve = 10016;

  void RetrieveLocations() {
    if (!AskWithTwoButtons(m_view,
                           "Requesting the location list requires that these settings be saved first. Do you wish to "
                           "continue?",
                           "Request Locations", "Send Request", "Cancel"))
      return;
    // Gather collects what is typed on the page; StoreConnection then saves only the connection
    // part of it. The request below is given just the profile, so it must not start before that
    // save has succeeded.
    LSettingValues values;
    Gather(values);
    if (!StoreConnection(values)) return;
    std::vector<std::string> locations;
    std::string error;
    // Starts as a failure, so that a task which ends without its callback having run is not taken
    // for a successful request. The task's own result is preset in the same way.
    int result = 2;
    LCallbackProgressTask task("Location Data Request", [&](LWaitHandler* waiter) {
      result = RequestLocationList(waiter, m_business, &locations, &error);
      return result;
    });
    task.result = 2;
    // When Run returns false, the request is made directly on this thread with a plain wait
    // handler and no progress window. The outcome lands in the same variables, so the code below
    // need not know which way was taken.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      result = RequestLocationList(&quiet, m_business, &locations, &error);
    }
    // Result 1 ends the request with no message. Every other result but 0 shows the error text,
    // where the second button, reported as false, opens the help topic.
    if (result == 1) return;
    if (result != 0) {
      if (!AskWithTwoButtons(m_view, error.c_str(), "Location Request Failed", "OK", "Help"))
        LOpenHelpTopic("linksyncclient");
      return;
    }
    if (locations.empty()) {
      LShowInfoMessage(this, "The server application has no locations defined or does not support locations.",
                       "Location Request Failed");
      return;
    }
    // The old choices are cleared only now, after a successful request with at least one location.
    // A failed or empty answer therefore leaves the list as it was.
    const int combo = ControlOf("location");
    LComboBoxDeleteAll(this, combo);
    for (const std::string& name : locations) LComboBoxAddItem(this, combo, name.c_str());
  }

  // Checks and stores the connection fields as they are typed (the page's own check refuses a
  // missing code, address or port); the stored values become what the page shows.
  bool StoreConnection(const LSettingValues& typed) {
    // Copies five named fields out of the typed values, so other settings on the page are not
    // stored by the two buttons or by the test. The fields are refreshed only after a successful
    // save; a new connection field must be added to both loops.
    LSettingValues values;
    for (const char* name : {"sync", "authcode", "server", "port", "location"}) values.Set(name, typed.Get(name));
    if (!SaveValues(values)) return false;
    for (const char* name : {"sync", "authcode", "server", "port", "location"}) RefreshField(name);
    return true;
  }
  // Runs one synchronisation job under a progress window and returns its result; any error text
  // comes back in the state. The callback writes to the state and the local result by reference,
  // so both must outlive it. If Run returns false, the same job is run here without a window.
  int RunJob(const char* title, LItemSyncState& state, bool quantities) {
    int result = 2;
    LCallbackProgressTask task(title, [&](LWaitHandler* waiter) {
      result = quantities ? SendQuantityChanges(waiter, state) : DownloadItemSync(waiter, state);
      return result;
    });
    task.result = 2;
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      result = quantities ? SendQuantityChanges(&quiet, state) : DownloadItemSync(&quiet, state);
    }
    return result;
  }
  void UpdateNow() {
    if (!AskWithTwoButtons(m_view, "Updating now requires that these settings be saved first. Do you wish to continue?",
                           "Update Now", "Update", "Cancel"))
      return;
    LSettingValues values;
    Gather(values);
    if (!StoreConnection(values)) return;
    LItemSyncState state;
    state.business = &m_business;
    // Only the item synchronisation is run, not the quantity update, and the test flag is left at
    // its default.
    const int result = RunJob("Item Synchronization", state, false);
    if (result == 1) return;
    // A result of 0 is not enough for success: an error text left in the state also counts as
    // failure. A failure without any text gets a general message.
    if (!state.error.IsEmpty() || result != 0) {
      LShowErrorBox(this, state.error.IsEmpty() ? "The synchronization did not finish." : state.error.c_str(),
                    "Synchronization Error");
    } else {
      LShowInfoMessage(this, "Update successful!", "Synchronization Success");
    }
  }
};

// ---- Statements ---------------------------------------------------------------------------------

// The four heading texts are edited one at a time: the pull-down chooses the heading, the field
// beside it holds its text (the page's fields for the headings stay hidden and carry the texts).
class LStatementOptionsPage : public LTablePage {
 public:
  explicit LStatementOptionsPage(LProfile& p) : LTablePage(p, RowOf("statements"), "statementoptions") {}
  void OnCreate() override {
    LTablePage::OnCreate();
    // The heading fields and their labels are hidden, not removed, because KeepHeading,
    // ShowHeading and BeforeSave use them as the place where the four texts are held.
    for (const char* name : kHeadings) {
      LShowControl(this, ControlOf(name), false);
      LShowControl(this, LabelOf(name), false);
    }
    LPullDownSelect(this, kHeadingChoice, 0);
    LPullDownSetChangeCommand(this, kHeadingChoice, kHeadingChosen);
    ShowHeading(0);
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kHeadingChosen) {
      // The order matters. ShowHeading overwrites the shared text field and the remembered index,
      // so what was typed for the previous heading has to be put away first.
      KeepHeading();
      ShowHeading(LPullDownGetSelection(this, kHeadingChoice));
      return;
    }
    if (command == kPreview) {
      LAskForSamplePreview(*this, LSampleKind::kStatement, true);
      return;
    }
    LTablePage::OnCommand(command, extraDetail);
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LFieldLabel(this, kHeadingLabel, "Statement text items:");
    LCreateLayoutPullDown(this, kHeadingChoice);
    for (const char* item : {"Statement Title", "Date From Title", "Date To Title", "Opening Balance Title"})
      LPullDownAddItem(this, kHeadingChoice, item);
    LCreateLayoutTextInput(this, kHeadingText, LEditFlags());
    // The headings' own rows go; the chooser and its field take the place of the first.
    std::vector<LFieldRow> kept;
    // Rebuilds the row list without the headings' rows. The first heading row puts in the
    // pull-down row and the text row; the next one finds the text row last in the new list and is
    // dropped, and so on. This depends on the heading rows standing next to each other in the
    // table.
    for (const LFieldRow& row : rows) {
      bool heading = false;
      for (const char* name : kHeadings) heading = heading || row.control == ControlOf(name);
      if (heading && kept.size() && kept.back().control == kHeadingText) continue;
      if (heading) {
        kept.push_back({kHeadingLabel, kHeadingChoice});
        kept.push_back({-1, kHeadingText});
        continue;
      }
      kept.push_back(row);
    }
    LCreateLayoutButton(this, kPreview, "Preview Statement");
    kept.push_back({kLOptionsButtonRow, kPreview});
    rows = kept;
  }
  bool BeforeSave(LSettingValues& values) override {
    // The text of the heading on show may exist only in the shared field, so it is put away before
    // the hidden fields are read. All four texts are then set into the values again, replacing
    // whatever was gathered for them earlier.
    KeepHeading();
    for (const char* name : kHeadings) {
      LLongString text;
      LGetControlTextLong(this, ControlOf(name), &text);
      values.Set(name, text.c_str());
    }
    return true;
  }

 private:
  // The order must match the items added to the pull-down in AddControls, because the pull-down's
  // selected index is used directly as an index into this array. Index 1, for instance, is "Date
  // From Title" there and "fromtitle" here.
  static constexpr const char* kHeadings[] = {"title", "fromtitle", "totitle", "openingtitle"};
  enum : int {
    kHeadingChoice = 10009,
    kHeadingLabel = 10010,
    kHeadingText = 10011,
    kPreview = 10020,
    kHeadingChosen = 1001
  };

  // Turns a field name into its label's control number, 12000 plus the field's position in the
  // row. A name that is not in the row gives 0.
  int LabelOf(const char* name) const {
    for (int i = 0; i < Row().fieldCount; ++i)
      if (strcmp(Row().fields[i].name, name) == 0) return 12000 + i;
    return 0;
  }
  // The text typed for the heading shown goes to its field.
  void KeepHeading() {
    // The index is -1 until the first heading is shown, and it can leave the range when the
    // pull-down has no selection. There is then no field to keep the text in.
    if (m_shownHeading < 0 || m_shownHeading > 3) return;
    LLongString text;
    LGetControlTextLong(this, kHeadingText, &text);
    LSetControlText(this, ControlOf(kHeadings[m_shownHeading]), text.c_str());
  }
  // Remembers the index even when it is outside 0 to 3. In that case the shared field is emptied,
  // and the next KeepHeading stores nothing.
  void ShowHeading(int index) {
    m_shownHeading = index;
    LLongString text;
    if (index >= 0 && index <= 3) LGetControlTextLong(this, ControlOf(kHeadings[index]), &text);
    LSetControlText(this, kHeadingText, text.c_str());
  }
  int m_shownHeading = -1;
};

// ---- Tax Rates ----------------------------------------------------------------------------------

// The tax rate dialog: a new rate (number 0) or rate number, saved through SaveTaxRate.
class LTaxRateDialog : public LDialogBase {
 public:
  // SaveTaxRate can name the control that a refusal concerns, and OnOK uses that number unchanged
  // to place the bubble tip. These numbers must therefore agree with the ones it reports.
  enum : int {
    kNameLabel = 104, kName = 105, kSimple = 107, kPercent = 108, kCombined = 109, kRate1Label = 112, kRate1 = 111,
    kRate2Label = 114, kRate2 = 113, kCompound = 115, kShowZero = 116, kPayableLabel = 118, kPayable = 117,
    kPaidLabel = 120, kPaid = 119,
  };
  LTaxRateDialog(LProfile& profile, int number) : m_business(profile), m_number(number) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Tax Rate", 420, 240, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    SetHelpTopic("taxrate");
    int defaultRate = 0;
    // The list is read once and kept for the life of the dialog. Further down, pointers are taken
    // to its elements, so it must not be refilled or resized while OnCreate is running.
    m_rates = ListTaxRates(m_business, &defaultRate);
    for (const std::string& account : LAccountDescriptionsOfType(m_business, 2)) LPullDownAddItem(this, kPayable, account.c_str());
    for (int type : {1, 2, 3, 5})
      for (const std::string& account : LAccountDescriptionsOfType(m_business, type)) LPullDownAddItem(this, kPaid, account.c_str());
    const int count = static_cast<int>(m_rates.size());
    // A combined rate is offered when there are two rates besides the one being edited. The count
    // includes the edited rate, so a new rate needs a count of 2 and an existing one a count of 3.
    m_combinedAllowed = m_number == 0 ? count >= 2 : count >= 3;
    for (const LTaxRateRow& rate : m_rates) {
      // Combined rates and the rate being edited are left out of both pull-downs, so a combination
      // cannot be built on another combination or on itself.
      if (rate.combined || rate.number == m_number) continue;
      LPullDownAddItem(this, kRate1, rate.name.c_str());
      LPullDownAddItem(this, kRate2, rate.name.c_str());
    }
    const LTaxRateRow* edited = nullptr;
    for (const LTaxRateRow& rate : m_rates)
      if (rate.number == m_number) edited = &rate;
    // A new rate starts with the accounts of the last rate in the list. With no rates at all, the
    // first account of each pull-down is selected.
    const LTaxRateRow* accounts = edited ? edited : (count > 0 ? &m_rates.back() : nullptr);
    if (accounts) {
      SelectText(kPayable, accounts->payableAccount.c_str());
      SelectText(kPaid, accounts->paidAccount.c_str());
    } else {
      LPullDownSelect(this, kPayable, 0);
      LPullDownSelect(this, kPaid, 0);
    }
    if (!edited) {
      LRadioButtonSetState(this, kSimple, true);
      LSetControlText(this, kName, "Sales Tax");
      LFocusControl(this, kName);
    } else {
      LSetControlText(this, kName, edited->name.c_str());
      if (edited->combined) {
        LRadioButtonSetState(this, kCombined, true);
        // A combined rate's text is its two part names joined by "+", with a leading "*" when they
        // are compounded. "*GST+PST" ticks the box, loses the star, is split at offset 3 and
        // selects "GST" and "PST". Without a "+", the whole text goes to the first pull-down and
        // the second is not set.
        std::string text = edited->rateText.c_str();
        LCheckBoxSetState(this, kCompound, !text.empty() && text[0] == '*');
        if (!text.empty() && text[0] == '*') text.erase(0, 1);
        const size_t plus = text.find('+');
        SelectText(kRate1, text.substr(0, plus).c_str());
        if (plus != std::string::npos) SelectText(kRate2, text.substr(plus + 1).c_str());
      } else {
        LRadioButtonSetState(this, kSimple, true);
        LSetControlText(this, kPercent, edited->rateText.c_str());
        LCheckBoxSetState(this, kShowZero, edited->showZero);
      }
      // The name of a rate that a combined rate is made of cannot change.
      for (const LTaxRateRow& rate : m_rates) {
        // Simple rates are given an empty text, so only combined rates can match. The star is
        // removed first because the name is compared from the very start of the text.
        std::string text = rate.combined ? rate.rateText.c_str() : "";
        if (!text.empty() && text[0] == '*') text.erase(0, 1);
        const std::string name = edited->name.c_str();
        // Looks for the name as the first part, "name+", or as the last, "+name". With "GST+PST"
        // and the name "PST", the comparison starts at 7 - 3 - 1 = 3 and finds "+PST". The size
        // test before it keeps this subtraction from going below zero.
        if (text.rfind(name + "+", 0) == 0 || (text.size() > name.size() && text.compare(text.size() - name.size() - 1, std::string::npos, "+" + name) == 0))
          LEnableControl(this, kName, false);
      }
    }
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    // The combined choice stays enabled while it is selected, even if there are now too few rates
    // for a new combination; an existing combined rate can thus still be shown and edited.
    LEnableControl(this, kCombined, m_combinedAllowed || LRadioButtonGetState(this, kCombined));
    const bool combined = LRadioButtonGetState(this, kCombined);
    LEnableControl(this, kPercent, !combined);
    for (int id : {kRate1, kRate2, kCompound, kRate1Label, kRate2Label}) LEnableControl(this, id, combined);
    // The check box applies to simple rates only, so it is cleared as well as disabled. Going back
    // to a simple rate does not bring the tick back.
    if (combined) LCheckBoxSetState(this, kShowZero, false);
    LEnableControl(this, kShowZero, !combined);
  }

  bool OnOK() override {
    LTaxRateInput input;
    input.name = Text(kName);
    input.combined = LRadioButtonGetState(this, kCombined);
    input.percent = Text(kPercent);
    input.rate1 = Chosen(kRate1);
    input.rate2 = Chosen(kRate2);
    input.compound = LCheckBoxGetState(this, kCompound);
    input.showZero = LCheckBoxGetState(this, kShowZero);
    input.payableAccount = Chosen(kPayable);
    input.paidAccount = Chosen(kPaid);
    LOperationOutcome outcome;
    int number = m_number;
    // A rename changes the documents that name the rate: the job runs in a progress window.
    LCallbackProgressTask task("Changing references to tax name", [&](LWaitHandler* waiter) {
      // SaveTaxRate takes its wait handler by reference, while the task may pass a null pointer;
      // the local handler stands in for it then.
      LBlockingWaitHandler quiet;
      outcome = SaveTaxRate(m_business, &number, input, waiter ? *waiter : quiet);
      return outcome.IsSaved() ? 0 : 2;
    });
    // Preset to failure until the callback returns its own result: 0 for a saved rate, 2 for
    // anything else. The decisions below are taken from the outcome, not from this number.
    task.result = 2;
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler quiet;
      outcome = SaveTaxRate(m_business, &number, input, quiet);
    }
    // A refusal that names a control is shown as a tip at that control, and the dialog stays open
    // for the correction. Other problems go to the error box below.
    if (outcome.IsRefused() && outcome.control > 0) {
      LShowBubbleTip(this, outcome.control, outcome.message.c_str());
      return false;
    }
    if (!outcome.IsSaved()) {
      LShowErrorBox(this, outcome.message.c_str(), "Tax Rate");
      // True is returned for a save that failed after some changes were already made, false when
      // nothing was changed. EditRate reads the rates afresh after the dialog, so changes made
      // before the failure show up in the list.
      return outcome.kind == LOutcomeKind::kFailed && outcome.changed.Count() > 0;
    }
    return true;
  }

 private:
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LFieldTextRow(w, kNameLabel, "Tax Name:", kName);
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kSimple, "Simple Tax Rate (%):");
    LCreateLayoutTextInput(w, kPercent, LEditFlags());
    LCreateLayoutRadioButton(w, kCombined, "Combined Tax Rate:");
    LFieldLabel(w, kRate1Label, "Tax Rate 1:");
    LCreateLayoutPullDown(w, kRate1);
    LFieldLabel(w, kRate2Label, "Tax Rate 2:");
    LCreateLayoutPullDown(w, kRate2);
    LCreateLayoutCheckBox(w, kCompound, "Compounding so rate 2 is applied after rate 1");
    LCreateLayoutCheckBox(w, kShowZero, "Show zero percent");
    LFieldLabel(w, kPayableLabel, "Sales tax collected account:");
    LCreateLayoutPullDown(w, kPayable);
    LFieldLabel(w, kPaidLabel, "Sales tax paid account:");
    LCreateLayoutPullDown(w, kPaid);
    // The rows refer to controls by number, so this comes after all of them have been created. A
    // first member of -1 marks a row without a label, and the simple rate's radio button serves as
    // the label of the percent field.
    LLayOutFieldRows(w, {{kNameLabel, kName},
                         {kSimple, kPercent},
                         {-1, kCombined},
                         {kRate1Label, kRate1},
                         {kRate2Label, kRate2},
                         {-1, kCompound},
                         {-1, kShowZero},
                         {kPayableLabel, kPayable},
                         {kPaidLabel, kPaid}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }
  // The states are worked out after every command, which lets the percent and part fields follow
  // the radio buttons as soon as one is clicked.
  void OnCommand(int command, int extraDetail) override {
    LDialogBase::OnCommand(command, extraDetail);
    UpdateCommandStates();
  }
  std::string Text(int id) {
    LLongString text;
    LGetControlTextLong(this, id, &text);
    return text.c_str();
  }
  // Without a selection the index is negative and the result is an empty string, so SaveTaxRate
  // receives an empty name for that choice.
  std::string Chosen(int id) {
    const int index = LPullDownGetSelection(this, id);
    return index >= 0 ? LPullDownItemText(this, id, index) : "";
  }
  // Selects the item whose text equals the given one. If none does, as when an account's
  // description has since changed, the first item is selected instead.
  void SelectText(int id, const char* text) {
    for (int i = 0, n = LPullDownGetCount(this, id); i < n; ++i) {
      if (LPullDownItemText(this, id, i) == text) return LPullDownSelect(this, id, i);
    }
    LPullDownSelect(this, id, 0);
  }

  LProfile& m_business;
  int m_number;
  bool m_combinedAllowed = false;
  std::vector<LTaxRateRow> m_rates;
};

class LTaxRatesOptionsPage : public LTablePage {
 public:
  explicit LTaxRatesOptionsPage(LProfile& p) : LTablePage(p, RowOf("tax"), "tax") {}
  void OnCreate() override {
    // The pull-down gets its items before the base class sets the page up. FillRates keeps the
    // same order, items first and then the stored choice.
    FillDefaultChoice();
    LTablePage::OnCreate();
    static const LVColDynamicGlobal kColumns[] = {{"Name", 30, 0, true}, {"Rate", 12, 0, false}, {nullptr, 0, 0, false}};
    LListViewSetColumns(this, kList, kColumns, nullptr);
    LListViewSetSelectionCommand(this, kList, kSelection);
    // A double click sends the same command as the Edit button, so both take one path through
    // OnCommand.
    LListViewSetDoubleClickCommand(this, kList, kEdit);
    LShortString money, caption;
    // The amount is only a sample for the caption, written in the profile's own money format.
    m_business.FormatMoney(956, money);
    LFormatShortText(caption, "Show sales tax amount as a column on invoice (e.g., %s)", money.c_str());
    LSetButtonText(this, ControlOf("amountcolumn"), caption.c_str());
    LShortString country;
    LGetLocaleCountryCode(country);
    // Outside GB the VAT group box, its two fields and their labels are hidden. The period field
    // is a pair of radio buttons with consecutive control numbers, so the second must be hidden
    // separately.
    if (!(country == "GB")) {
      LShowControl(this, GroupBoxOf("VAT Reporting Period"), false);
      for (const char* name : {"vatperiod", "vatstartmonths"}) {
        LShowControl(this, ControlOf(name), false);
        if (strcmp(name, "vatperiod") == 0) LShowControl(this, ControlOf(name) + 1, false);  // its second radio
        for (int i = 0; i < Row().fieldCount; ++i)
          if (strcmp(Row().fields[i].name, name) == 0) LShowControl(this, 12000 + i, false);
      }
    }
    // The rows go in last, after the columns have been set and the list's commands connected.
    FillRates();
  }
  void UpdateCommandStates() override {
    // Editing needs exactly one selected rate, deleting at least one. The two radio buttons for
    // the rate column's contents are usable only while the column itself is switched on.
    const int selected = LListViewGetSelectedCount(this, kList);
    LEnableControl(this, kEdit, selected == 1);
    LEnableControl(this, kDelete, selected >= 1);
    for (int c = 0; c < 2; ++c)
      LEnableControl(this, ControlOf("ratecolumnshows") + c, LCheckBoxGetState(this, ControlOf("ratecolumn")));
  }
  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case kAdd: EditRate(0); return;
      case kEdit: {
        const int row = LListViewGetSelectedRow(this, kList);
        // Each row carries its rate's number as row data, put there by FillRates. It is this
        // number that goes to the dialog; the row's position in the list is not the same thing.
        if (row >= 0) EditRate(static_cast<int>(LListViewGetRowData(this, kList, row)));
        return;
      }
      case kDelete: DeleteRates(); return;
      case kReset: ResetRates(); return;
      case kSelection: UpdateCommandStates(); return;
      default: break;
    }
    LTablePage::OnCommand(command, extraDetail);
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LListFlags flags;
    LCreateLayoutListView(this, kList, flags);
    LCreateLayoutButton(this, kAdd, "Add...");
    LCreateLayoutButton(this, kEdit, "Edit...");
    LCreateLayoutButton(this, kDelete, "Delete");
    LCreateLayoutButton(this, kReset, "Reset Tax Rates...");
    // The list and its buttons go in front of the table's own fields: the list across the full
    // width, then Add, Edit and Delete in one row, then Reset.
    rows.insert(rows.begin(), {{kLOptionsFullRow, kList, 8.0f, 100}, {kLOptionsButtonRow, kAdd, 1.23f, 0, kEdit, kDelete}, {kLOptionsButtonRow, kReset}});
  }

 private:
  enum : int { kList = 10002, kAdd = 10004, kEdit = 10005, kDelete = 10006, kReset = 10007, kSelection = 12429 };

  // "No Tax", then the rates' names in number order.
  void FillDefaultChoice() {
    const int id = ControlOf("defaultrate");
    LPullDownDeleteAll(this, id);
    // "No Tax" is the first item, so each rate stands one place further down in the pull-down than
    // in the list of rates.
    LPullDownAddItem(this, id, "No Tax");
    for (const LTaxRateRow& rate : ListTaxRates(m_business)) LPullDownAddItem(this, id, rate.name.c_str());
  }
  void FillRates(int select = 0) {
    FillDefaultChoice();
    LListViewDeleteAllRows(this, kList);
    for (const LTaxRateRow& rate : ListTaxRates(m_business)) {
      const int row = LListViewAddRow(this, kList, rate.name.c_str(), rate.rateText.c_str(), nullptr);
      LListViewSetRowData(this, kList, row, static_cast<uint64_t>(rate.number));
    }
    // The row to select is checked against the new number of rows. If the list has become shorter
    // and the wanted row is gone, the first row is selected; an empty list gets no selection.
    if (LListViewGetRowCount(this, kList) > 0) LListViewSelectRow(this, kList, select < LListViewGetRowCount(this, kList) ? select : 0);
    // Refilling emptied the pull-down and lost its choice, so the stored default rate is shown
    // again here, once the items are back.
    RefreshField("defaultrate");
    UpdateCommandStates();
  }
  void EditRate(int number) {
    LTaxRateDialog dialog(m_business, number);
    // The selected row is read before the refill clears the list, so that an edited rate is
    // selected again afterwards. After adding a rate, number 0, the first row is selected.
    const int row = LListViewGetSelectedRow(this, kList);
    dialog.Run(this);
    FillRates(number ? row : 0);
  }
  void DeleteRates() {
    if (LListViewGetSelectedCount(this, kList) < 1) return;
    if (!AskWithTwoButtons(m_view, "Are you sure you want to delete the selected Tax Rate(s)?", "Delete Tax Rate",
                           "Delete", "Cancel"))
      return;
    // The numbers of all selected rates are collected first and deleted in one call. The list is
    // refilled whether or not that succeeds, so it shows what is really stored.
    std::vector<int> numbers;
    for (int row = 0, n = LListViewGetRowCount(this, kList); row < n; ++row)
      if (LListViewIsRowSelected(this, kList, row)) numbers.push_back(static_cast<int>(LListViewGetRowData(this, kList, row)));
    const LOperationOutcome outcome = DeleteTaxRates(m_business, numbers);
    if (!outcome.IsSaved()) LShowErrorBox(this, outcome.message.c_str(), "Error");
    FillRates();
  }
  void ResetRates() {
    if (!AskWithTwoButtons(m_view, "Are you sure you want to reset tax rates?", "Reset Tax Rate", "Reset", "Cancel")) return;
    std::string country, region;
    if (ShowTaxResetWizard(m_business, m_view, "Reset Tax Rates", &country, &region)) {
      const LOperationOutcome outcome = ResetTaxRates(m_business, country.c_str(), region.c_str());
      if (!outcome.IsSaved()) LShowErrorBox(this, outcome.message.c_str(), "Reset Tax Rates");
    }
    FillRates();
    if (HasItems() && AskWithTwoButtons(m_view, "Would you also like to reset the tax rates for all items in Items List?",
                                        "Reset Items Taxes", "Reset", "Cancel")) {
      const LOperationOutcome outcome = ResetItemTaxRates(m_business);
      if (!outcome.IsSaved()) LShowErrorBox(this, outcome.message.c_str(), "Reset Items Taxes");
    }
  }
  // Tells whether the Items table holds at least one record: a new scan is bound to a record only
  // if there is one. A missing data store or a table that cannot be opened counts as having no
  // items.
  bool HasItems() {
    LShortString items;
    if (!m_business.m_dataStore || !m_business.m_dataStore->OpenTable(items, "Items")) return false;
    LDataTableScan scan(items.c_str());
    return scan.Record().IsBound();
  }
};

// ---- Other --------------------------------------------------------------------------------------

class LOtherOptionsPage : public LTablePage {
 public:
  explicit LOtherOptionsPage(LProfile& p) : LTablePage(p, RowOf("other"), "other"), m_admin(false) {}
  void OnCreate() override {
    LTablePage::OnCreate();
    // Whether the user is an administrator is asked once, when the page is created, and kept for
    // the later state updates.
    m_admin = IsUserAdmin();
  }
  void UpdateCommandStates() override {
    LEnableControl(this, ControlOf("restrict"), m_admin);
    // The list of allowed users needs both an administrator and the restriction switched on; the
    // restriction itself needs only the administrator.
    LEnableControl(this, ControlOf("allowedusers"), m_admin && LCheckBoxGetState(this, ControlOf("restrict")));
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kEmail) {
      LRunEmailSettingsDlg(this);
      return;
    }
    if (command == kFax) {
      LRunFaxSettingsDlg(this);
      return;
    }
    // The base class comes first, since the command may be the click on the restriction check box
    // that the states depend on.
    LTablePage::OnCommand(command, extraDetail);
    UpdateCommandStates();
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LCreateLayoutButton(this, kEmail, "Email Settings...");
    LCreateLayoutButton(this, kFax, "Fax Settings...");
    rows.insert(rows.begin(), LFieldRow{kLOptionsButtonRow, kEmail, 1.23f, 0, kFax});
  }

 private:
  static constexpr int kEmail = 10003, kFax = 10004;
  bool m_admin;
};

}  // namespace

// ---- Titles and the standard pages --------------------------------------------------------------

std::string LOptionsPageTitle(const LProfile& profile, unsigned index, const char* country) {
  // A title's position is its page's index, so the order must stay in step with the page numbers.
  static const char* const kTitles[kOptionsPageCount] = {
      "Business",       "Accounting", "Regional",    "Tax Rates",   "Inventory",    "Page Layout",
      "Page Styles",    "Invoice",    "Quote",       "Sales Order", "Purchase Order", "Credit Note",
      "Packing Slip",   "Receipts",   "Checks",      "Statements",  "Web Access",   "Other"};
  if (index == kOptionsTaxRates) {
    // The tax page's title is the profile's own sales tax label. The result of the read is ignored
    // on purpose: if no label was read, "Tax Rates" is the default.
    LDataRecord options;
    (void)LReadMiscRecord(profile, kMiscOptions, options);
    LShortString label;
    options.GetString("SalesTaxLabel", "Tax Rates", label);
    return label.c_str();
  }
  // Index 14 is the "Checks" entry of the array above, spelt "Cheques" for the listed countries.
  // Past the end of the array the title is an empty string.
  if (index == 14) return InList(country, "GB,AU,IE,NZ,IN,ZA") ? "Cheques" : "Checks";
  return index < kOptionsPageCount ? kTitles[index] : "";
}

// Builds a new page on each call and hands its ownership to the caller. An index without a case
// goes to the document pages' factory, which gives null for a page it does not know, such as Page
// Styles at index 6, so the caller must expect null.
std::unique_ptr<LOptionsPage> LMakeStandardOptionsPage(LProfile& profile, unsigned index) {
  switch (index) {
    case kOptionsBusiness: return std::make_unique<LBusinessOptionsPage>(profile);
    case kOptionsAccounting: return std::make_unique<LAccountingOptionsPage>(profile);
    case kOptionsRegional: return std::make_unique<LRegionalOptionsPage>(profile);
    case kOptionsTaxRates: return std::make_unique<LTaxRatesOptionsPage>(profile);
    case kOptionsInventory: return std::make_unique<LInventoryOptionsPage>(profile);
    case kOptionsCheques: return LMakeChequeOptionsPage(profile);
    case kOptionsStatements: return std::make_unique<LStatementOptionsPage>(profile);
    case kOptionsWebAccess: return LMakeWebAccessOptionsPage(profile);
    case kOptionsOther: return std::make_unique<LOtherOptionsPage>(profile);
    default: return LMakeDocumentOptionsPage(profile, index);
  }
}
