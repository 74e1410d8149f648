// The customer window's pages: building and filling each from the customer form's field table,
// the hand-over of the mailing address between the Customer and the Other page, the Info page's
// figures and invoice search, and the OK that gathers every page and calls SaveCustomer.
#include "windows/sales/customer_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/record_rows.h"
#include "contacts/customers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/mail_app.h"
#include "windows/sales/customer_group_list_window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/sales/invoice_window.h"

namespace {

namespace CustomerWindowIds = LCustomerWindowIds;

const char kRenameTaskTitle[] = "Changing references to the customer";

// What the three pages share for one run of the sheet.
struct LCustomerSheetState {
  // The profile and name are references into the caller, so this state must not outlive the
  // ShowCustomerDialog call that builds it.
  LProfile& profile;
  // OnOK assigns it after a successful save and nowhere else, so a cancelled or refused sheet
  // hands the caller's key back unchanged. Until then it is the old key that OnOK compares the
  // typed name with to detect a rename.
  LShortString& name;          // in/out: the customer's key
  // False for an empty key and also for a key whose values could not be read; OnOK then never
  // treats a typed name as a rename.
  bool exists = false;         // the sheet edits a stored customer
  // Gather starts from a copy of this, so whatever no page overwrites is saved as it was read.
  LCustomerSheetValues stored; // as read when the sheet opened (or the defaults of a new one)
  // Written by the Customer page and read by the Other page just while useForShipping is true;
  // with the box off its content can be out of date and does not matter.
  LLongString sharedAddress;   // what the Other page shows as shipping address
  // The check box as of the last hand-over, not its live state. Code that needs the current choice
  // has to call HandOverAddress first, as Gather does.
  bool useForShipping = true;
};

// The keys of a table in byte order (the salesperson list) or in table order (the groups).
std::vector<std::string> CustomerTableKeys(const LProfile& profile, const char* table, bool sorted) {
  std::vector<std::string> keys;
  LShortString folder;
  // Without a data store or a path for the table the result is an empty list, not an error, so the
  // combos then offer just their fixed entries.
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(folder, table)) return keys;
  for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) keys.push_back(scan.Record().Key());
  // Plain byte comparison puts capitals before small letters: "Zoe" comes before "adam".
  if (sorted) std::sort(keys.begin(), keys.end());
  return keys;
}

// Fills the controls of fields that the page has; the others keep their place in values.
void FillPage(LWindow* page, const LProfile& profile, const LCustomerSheetValues& values) {
  LFillFormFields(page, profile, CustomerFormFields(), values);
}

// Gathers only the controls this page has into values.
void GatherPage(LWindow* page, const LProfile& profile, LCustomerSheetValues& values) {
  // Because absent controls leave their values alone, several pages can be gathered one after
  // another into the same object, each adding its own part. Gather and RememberShown depend on
  // this.
  LGatherPageFields(page, profile, CustomerFormFields(), values);
}

// ---- Customer page ----

class LCustomerPage : public LPropertyPage {
 public:
  explicit LCustomerPage(LCustomerSheetState& state) : m_state(state) {}

  // Layout is static because ShowCustomerDialog hands it to the page template as a plain function.
  // It creates and arranges the controls; their content comes later, in OnCreate.
  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, CustomerWindowIds::kNameLabel, "Customer name:", CustomerWindowIds::kName, "Sample Company Ltd.");
    LFieldTextRow(w, CustomerWindowIds::kContactLabel, "Contact person:", CustomerWindowIds::kContact, "John Smith");
    LFieldTextRow(w, CustomerWindowIds::kContactFirstLabel, "Contact first name:", CustomerWindowIds::kContactFirst, "John");
    LFieldLabel(w, CustomerWindowIds::kAddressLabel, "Address:");
    LCreateLayoutMultilineEdit(w, CustomerWindowIds::kAddress);
    LSetControlPrompt(w, CustomerWindowIds::kAddress, "Enter address");
    LCreateLayoutCheckBox(w, CustomerWindowIds::kUseForShipping, "Use mailing address as shipping address");
    LFieldTextRow(w, CustomerWindowIds::kVrnLabel, "VAT registration number:", CustomerWindowIds::kVrn, "123456789");
    LFieldTextRow(w, CustomerWindowIds::kPhoneLabel, "Phone (primary):", CustomerWindowIds::kPhone, "555-0100");
    LFieldTextRow(w, CustomerWindowIds::kPhone2Label, "Phone (alternative):", CustomerWindowIds::kPhone2, "555-0101");
    LFieldTextRow(w, CustomerWindowIds::kFaxLabel, "Fax:", CustomerWindowIds::kFax, "555-0102");
    LFieldTextRow(w, CustomerWindowIds::kEmailLabel, "Email:", CustomerWindowIds::kEmail, "name@example.com");
    LCreateLayoutButton(w, CustomerWindowIds::kSend, "Send");
    LFieldLabel(w, CustomerWindowIds::kInfoLabel, "Additional Printed Info:");
    LCreateLayoutTextInput(w, CustomerWindowIds::kAdditionalInfo, LEditFlags());
    LSetControlPrompt(w, CustomerWindowIds::kAdditionalInfo, "Business No. 12 345 678");
    LCreateLayoutButton(w, CustomerWindowIds::kInfoIcon, "?");
    LCreateLayoutCheckBox(w, CustomerWindowIds::kActive, "This customer is active");
    // Each row names its label and its control by ID, so both have to be created above. A label of
    // -1 marks a row without one, here the check boxes that carry their own text. A control ID at
    // the end, such as kSend, joins the same row.
    LLayOutFieldRows(w, {{CustomerWindowIds::kNameLabel, CustomerWindowIds::kName},
                   {CustomerWindowIds::kContactLabel, CustomerWindowIds::kContact},
                   {CustomerWindowIds::kContactFirstLabel, CustomerWindowIds::kContactFirst},
                   {CustomerWindowIds::kAddressLabel, CustomerWindowIds::kAddress, 5.0f, 100},
                   {-1, CustomerWindowIds::kUseForShipping},
                   {CustomerWindowIds::kVrnLabel, CustomerWindowIds::kVrn},
                   {CustomerWindowIds::kPhoneLabel, CustomerWindowIds::kPhone},
                   {CustomerWindowIds::kPhone2Label, CustomerWindowIds::kPhone2},
                   {CustomerWindowIds::kFaxLabel, CustomerWindowIds::kFax},
                   {CustomerWindowIds::kEmailLabel, CustomerWindowIds::kEmail, 1.23f, 0, CustomerWindowIds::kSend},
                   {CustomerWindowIds::kInfoLabel, CustomerWindowIds::kAdditionalInfo, 1.23f, 0, CustomerWindowIds::kInfoIcon},
                   {-1, CustomerWindowIds::kActive}});
  }

  void OnCreate() override {
    SetHelpTopic("customer");
    FillPage(this, m_state.profile, m_state.stored);
    const LCustomerPageValues& page = m_state.stored.customer;
    // Seeds the shared state from the stored values, so that it is valid before the first
    // hand-over reads the controls.
    m_state.useForShipping = page.useForShipping;
    // With the box off this takes the stored shipping address. If the user then ticks the box, the
    // next hand-over replaces it with the mailing address from the edit field.
    m_state.sharedAddress = page.useForShipping ? page.address : m_state.stored.other.shipAddress;
  }

  // The Other page's OnPageEnter reads what is stored here, so this has to run before it when the
  // user changes tabs.
  void OnPageLeave() override { HandOverAddress(); }

  // The mailing address and the shipping choice as the Other page is to show them.
  void HandOverAddress() {
    m_state.useForShipping = LCheckBoxGetState(this, CustomerWindowIds::kUseForShipping);
    // With the box unticked the old shared text stays, because the Other page then shows the
    // shipping address it keeps for itself.
    if (m_state.useForShipping) LGetControlTextLong(this, CustomerWindowIds::kAddress, &m_state.sharedAddress);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case CustomerWindowIds::kSend: SendEmail(); return;
      case CustomerWindowIds::kInfoIcon:
        LShowBubbleTip(this, CustomerWindowIds::kInfoIcon,
                       "This field will be printed on invoices. \nTo enter private information that won't be "
                       "printed, \nuse the Customer Notes field located on the Other tab.",
                       1, nullptr);
        return;
      default: LPropertyPage::OnCommand(command, extraDetail);
    }
  }


 private:
  void SendEmail() {
    // Uses the address as it stands in the field now, so a changed address can be tried before the
    // customer is saved.
    std::string address = LControlTextTrimmed(this, CustomerWindowIds::kEmail);
    if (!LIsValidEmailList(address.c_str())) {
      LShowBubbleTip(this, CustomerWindowIds::kEmail, "The email address is not valid.", 2, nullptr);
      return;
    }
    LBlockingWaitHandler waiter;
    // Any result other than 0 counts as a failed launch and brings up the warning.
    if (LSendEmailWithMailApp(&waiter, address.c_str(), "<title>", "<message>", nullptr, 0, false) != 0)
      LShowWarningMessage(this, "Unable to launch email program.  Please install and configure a default email program.");
  }

  LCustomerSheetState& m_state;
};

// ---- Other page ----

class LCustomerOtherPage : public LPropertyPage {
 public:
  explicit LCustomerOtherPage(LCustomerSheetState& state) : m_state(state) {}

  static void Layout(LWindow* w, int, int, bool) {
    LFieldLabel(w, CustomerWindowIds::kShipAddressLabel, "Shipping address:");
    LCreateLayoutMultilineEdit(w, CustomerWindowIds::kShipAddress);
    LFieldLabel(w, CustomerWindowIds::kPreferredLabel, "Prefers invoices by:");
    LCreateLayoutPullDown(w, CustomerWindowIds::kPreferred);
    LCreateLayoutCheckBox(w, CustomerWindowIds::kTaxExempt, "Set tax exempt for this customer");
    LFieldLabel(w, CustomerWindowIds::kTermsLabel, "Payment terms:");
    LCreateLayoutPullDown(w, CustomerWindowIds::kTerms);
    LCreateLayoutUpDownInput(w, CustomerWindowIds::kTermsDays, LEditFlags());
    LFieldLabel(w, CustomerWindowIds::kSalesPersonLabel, "Salesperson:");
    LCreateLayoutComboBox(w, CustomerWindowIds::kSalesPerson);
    LFieldLabel(w, CustomerWindowIds::kNotesLabel, "Customer notes:");
    LCreateLayoutMultilineEdit(w, CustomerWindowIds::kNotes);
    LSetControlPrompt(w, CustomerWindowIds::kNotes, "[Enter private comments]");
    LFieldLabel(w, CustomerWindowIds::kGroupLabel, "Customer group:");
    LCreateLayoutComboBox(w, CustomerWindowIds::kGroup);
    LCreateLayoutButton(w, CustomerWindowIds::kGroupButton, "Groups...");
    LLayOutFieldRows(w, {{CustomerWindowIds::kShipAddressLabel, CustomerWindowIds::kShipAddress, 5.0f, 50},
                   {CustomerWindowIds::kPreferredLabel, CustomerWindowIds::kPreferred},
                   {-1, CustomerWindowIds::kTaxExempt},
                   {CustomerWindowIds::kTermsLabel, CustomerWindowIds::kTerms, 1.23f, 0, CustomerWindowIds::kTermsDays},
                   {CustomerWindowIds::kSalesPersonLabel, CustomerWindowIds::kSalesPerson},
                   {CustomerWindowIds::kNotesLabel, CustomerWindowIds::kNotes, 4.0f, 50},
                   {CustomerWindowIds::kGroupLabel, CustomerWindowIds::kGroup, 1.23f, 0, CustomerWindowIds::kGroupButton}});
  }

  void OnCreate() override {
    SetHelpTopic("customerother");
    static const char* const kPreferredItems[] = {"Default", "Email", "Fax", "Pay", "Record", "Print", nullptr};
    LPullDownAddItems(this, CustomerWindowIds::kPreferred, kPreferredItems);
    // The order carries meaning: UpdateCommandStates takes index 1 to be "Pay in Days". An entry
    // inserted before it would enable the day count for the wrong choice.
    static const char* const kTermsItems[] = {"COD", "Pay in Days", nullptr};
    LPullDownAddItems(this, CustomerWindowIds::kTerms, kTermsItems);
    // Picking other terms sends this command, and OnCommand answers it with UpdateCommandStates,
    // so the day count follows the choice at once.
    LPullDownSetChangeCommand(this, CustomerWindowIds::kTerms, CustomerWindowIds::kCmdTermsChanged);
    // A term in days runs from 1 to 365; immediate payment is expressed by "COD", not by 0 days.
    LUpDownSetRange(this, CustomerWindowIds::kTermsDays, 1, 365, 1);
    // The blank first entry lets the user pick no salesperson.
    LComboBoxAddItem(this, CustomerWindowIds::kSalesPerson, "");
    for (const std::string& key : CustomerTableKeys(m_state.profile, "SalesPerson", true))
      LComboBoxAddItem(this, CustomerWindowIds::kSalesPerson, key.c_str());
    FillGroups();
    static const LToolTipRow kTips[] = {
        {CustomerWindowIds::kTaxExempt, "Check this if you wish to not apply taxes on any transaction for this customer."},
        {CustomerWindowIds::kPreferred, "Select the preferred invoice by method, default to be last preferred method"},
        {CustomerWindowIds::kGroupButton, "Select the customer group that this customer belongs to."},
    };
    LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);
    // Has to come after the lists are filled: a stored choice can be selected in a pull-down only
    // once its entry is there.
    FillPage(this, m_state.profile, m_state.stored);
  }

  void UpdateCommandStates() override {
    // Selection 0 is "COD" and disables the day count; selection 1 is "Pay in Days" and enables
    // it. With nothing selected it stays disabled too.
    LUpDownEnable(this, CustomerWindowIds::kTermsDays, LPullDownGetSelection(this, CustomerWindowIds::kTerms) == 1);
  }

  // One box serves two addresses. With the shipping choice ticked it shows the mailing address,
  // locked. When the user goes back, unticks the choice and returns, the kept shipping address
  // reappears and can be edited, so trying the check box does not lose it.
  void OnPageEnter() override {
    LEnableControl(this, CustomerWindowIds::kShipAddress, !m_state.useForShipping);
    LSetControlTextLong(this, CustomerWindowIds::kShipAddress, m_state.useForShipping ? m_state.sharedAddress : m_keptShipAddress);
  }
  void OnPageLeave() override {
    // Saved just when the box holds the page's own address. Without this test, leaving the page
    // while it shows the mailing address would overwrite the kept shipping address with it.
    if (!m_state.useForShipping) LGetControlTextLong(this, CustomerWindowIds::kShipAddress, &m_keptShipAddress);
  }
  // What the box held the first time: the stored shipping address.
  void KeepStoredShipAddress() { m_keptShipAddress = m_state.stored.other.shipAddress; }

  void OnCommand(int command, int extraDetail) override {
    if (command == CustomerWindowIds::kCmdTermsChanged) {
      UpdateCommandStates();
      return;
    }
    if (command == CustomerWindowIds::kGroupButton) {
      ChooseGroup();
      return;
    }
    LPropertyPage::OnCommand(command, extraDetail);
  }


 private:
  // "Default" first unless a group of that name exists, then every group in table order.
  void FillGroups() {
    const std::vector<std::string> groups = CustomerTableKeys(m_state.profile, "CustomerGroups", false);
    // The comparison is exact, so a group named "default" does not count and "Default" is still
    // offered beside it. A new customer's preset group therefore has an entry even when the table
    // is empty.
    if (std::find(groups.begin(), groups.end(), "Default") == groups.end())
      LComboBoxAddItem(this, CustomerWindowIds::kGroup, "Default");
    for (const std::string& group : groups) LComboBoxAddItem(this, CustomerWindowIds::kGroup, group.c_str());
  }

  // The customer group list in select mode; the groups are read again afterwards (the list may
  // have added, renamed or deleted some) and a chosen group becomes the combo's text.
  void ChooseGroup() {
    // Filled by the group list when the user picks a group there; otherwise the text already in
    // the combo is put back.
    LShortString chosen;
    const bool picked = RunCustomerGroupList(this, m_state.profile, true, &chosen);
    // Read before the entries are deleted, because the text is restored after the refill and must
    // not depend on what emptying the list does to it.
    std::string typed = LComboBoxText(this, CustomerWindowIds::kGroup);
    LComboBoxDeleteAll(this, CustomerWindowIds::kGroup);
    FillGroups();
    LSetControlText(this, CustomerWindowIds::kGroup, picked ? chosen.c_str() : typed.c_str());
  }

  LCustomerSheetState& m_state;
  // The shipping address belonging to this page, also while the box shows the mailing address.
  // KeepStoredShipAddress must set it before the page is first entered, or OnPageEnter would blank
  // a stored address.
  LLongString m_keptShipAddress;
};

// ---- Info page ----

class LCustomerInfoPage : public LPropertyPage {
 public:
  explicit LCustomerInfoPage(LCustomerSheetState& state) : m_state(state) {}

  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, CustomerWindowIds::kOpeningLabel, "Opening Balance:", CustomerWindowIds::kOpening, nullptr);
    // The balance, the oldest due date and the last invoice are results that ShowFigures fills in;
    // of the amounts on this page the opening balance is the one the user can type.
    const LEditFlags readOnly = LEditFlagsOf({kLEditReadOnly});
    LFieldLabel(w, CustomerWindowIds::kBalanceLabel, "Balance Due:");
    LCreateLayoutTextInput(w, CustomerWindowIds::kBalance, readOnly);
    LFieldLabel(w, CustomerWindowIds::kOldestDueLabel, "Oldest Due Date:");
    LCreateLayoutTextInput(w, CustomerWindowIds::kOldestDue, readOnly);
    LFieldLabel(w, CustomerWindowIds::kLastInvoiceLabel, "Last Invoice:");
    LCreateLayoutTextInput(w, CustomerWindowIds::kLastInvoice, readOnly);
    LFieldLabel(w, CustomerWindowIds::kInvoicesTitle, "Invoices");
    LCreateLayoutButton(w, CustomerWindowIds::kSearch, "Search Invoices");
    LCreateLayoutListView(w, CustomerWindowIds::kInvoices, LListFlags());
    LLayOutFieldRows(w, {{CustomerWindowIds::kOpeningLabel, CustomerWindowIds::kOpening},
                   {CustomerWindowIds::kBalanceLabel, CustomerWindowIds::kBalance},
                   {CustomerWindowIds::kOldestDueLabel, CustomerWindowIds::kOldestDue},
                   {CustomerWindowIds::kLastInvoiceLabel, CustomerWindowIds::kLastInvoice},
                   {CustomerWindowIds::kInvoicesTitle, CustomerWindowIds::kSearch},
                   {-1, CustomerWindowIds::kInvoices, 10.0f, 100}});
  }

  void OnCreate() override {
    SetHelpTopic("customerinfo");
    // The column order is shared with two methods: SearchInvoices adds its cells as date, number,
    // salesperson and amount, and OpenSelectedInvoice reads the invoice number from column 1. The
    // row with a null title ends the table.
    static const LVColDynamicGlobal kColumns[] = {{"Date", 11, 0, false, true},
                                                  {"Invoice", 8, 0, false},
                                                  {"Salesperson", 14, 0, true},
                                                  {"Amount ", 12, 1, false},
                                                  {nullptr, 0, 0, false}};
    LListViewSetColumns(this, CustomerWindowIds::kInvoices, kColumns, "CustomerInvoices");
    LListViewSetEmptyText(this, CustomerWindowIds::kInvoices,
                          "Click the \"Search Invoices\" button to search for all invoices of this customer.");
    LListViewSetDoubleClickCommand(this, CustomerWindowIds::kInvoices, CustomerWindowIds::kCmdOpenInvoice);
    // The two focus commands work as a pair: entering the field remembers its text, and leaving it
    // compares against that to decide whether to reformat.
    LSetFocusLostCommand(this, CustomerWindowIds::kOpening, CustomerWindowIds::kCmdOpeningLeft);
    LSetFocusCommand(this, CustomerWindowIds::kOpening, CustomerWindowIds::kCmdOpeningEntered);
    FillPage(this, m_state.profile, m_state.stored);
    ShowFigures();
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case CustomerWindowIds::kSearch: SearchInvoices(); return;
      case CustomerWindowIds::kCmdOpenInvoice: OpenSelectedInvoice(); return;
      case CustomerWindowIds::kCmdOpeningEntered: {
        m_openingOnEntry = LControlText(this, CustomerWindowIds::kOpening);
        m_editingOpening = true;
        return;
      }
      case CustomerWindowIds::kCmdOpeningLeft: ReformatOpening(); return;
      default: LPropertyPage::OnCommand(command, extraDetail);
    }
  }


 private:
  void ShowFigures() {
    LDataRecord record;
    // Without a customer store or a record under the key, the three figures stay blank and no
    // message appears.
    if (!m_state.profile.m_customers || !record.Load(m_state.profile.m_customers->Folder(), m_state.name.c_str()))
      return;
    LContactSummary summary;
    LReadContactSummary(record, summary);
    // The record is released as soon as it has been read; everything below works from the summary
    // alone.
    record.Reset();
    LShortString text;
    m_state.profile.FormatMoney(summary.balance, text, " ");
    LSetControlText(this, CustomerWindowIds::kBalance, text.c_str());
    // The buffer still holds the balance. Without clearing it, a customer with no due date would
    // show the balance in the date field.
    text.Clear();
    if (!summary.oldestDue.IsEmpty()) FormatPrintedDateForProfile(m_state.profile, summary.oldestDue.c_str(), text);
    LSetControlText(this, CustomerWindowIds::kOldestDue, text.c_str());
    LSetControlText(this, CustomerWindowIds::kLastInvoice, summary.lastInvoice.c_str());
  }

  // A changed amount is written back in the business's money format; a text that does not read
  // as money stays as typed for OK to refuse.
  void ReformatOpening() {
    std::string text = LControlText(this, CustomerWindowIds::kOpening);
    // Merely passing through the field with the Tab key changes nothing, so an untouched text
    // stays exactly as the page was filled.
    if (m_editingOpening && m_openingOnEntry != text) {
      int64_t amount = 0;
      if (m_state.profile.ParseMoneyChecked(text.c_str(), &amount)) {
        LShortString shown;
        m_state.profile.FormatMoney(amount, shown, " ");
        LSetControlText(this, CustomerWindowIds::kOpening, shown.c_str());
      }
    }
    // Cleared on every path, so a second leave command without a new entry cannot reformat again.
    m_editingOpening = false;
  }

  void SearchInvoices() {
    // The task function fills the rows through a reference, so they have to live until the list
    // has been built from them.
    std::vector<LCustomerInvoiceRow> rows;
    LCallbackProgressTask task("Searching for Invoices", [&](LWaitHandler* waiter) {
      return ListCustomerInvoices(waiter, m_state.profile, m_state.name.c_str(), rows) ? 1 : 0;
    });
    task.result = 2;
    // When the progress window reports that it did not run the task, the same search is done
    // directly here without a wait handler. Whether the search succeeded is not examined in either
    // case; the list shows whatever rows came back.
    if (!LProgressTask::Run(&task, m_view)) (void)ListCustomerInvoices(nullptr, m_state.profile, m_state.name.c_str(), rows);
    LListViewDeleteAllRows(this, CustomerWindowIds::kInvoices);
    LShortString amount;
    for (const LCustomerInvoiceRow& row : rows) {
      // Working drafts are left out of the list.
      if (row.workingDraft) continue;
      amount.Clear();
      m_state.profile.FormatMoney(row.total, amount, " ");
      LListViewAddRow(this, CustomerWindowIds::kInvoices, row.date.c_str(), row.number.c_str(), row.salesPerson.c_str(),
                            amount.c_str(), nullptr);
    }
    // Counts the rows shown, not the rows found: a customer whose three invoices are all working
    // drafts gets an empty list and this message.
    if (LListViewGetRowCount(this, CustomerWindowIds::kInvoices) == 0) {
      LMessageBox box(m_view, "No invoice found", "Search results");
      LSetMessageBoxText(box.m_firstButton, "Continue");
      box.Show();
    }
  }

  void OpenSelectedInvoice() {
    const int row = LListViewGetSelectedRow(this, CustomerWindowIds::kInvoices);
    // A negative row means that nothing is selected, so a double click beside the rows opens
    // nothing.
    if (row < 0) return;
    std::string number = LListViewItemText(this, CustomerWindowIds::kInvoices, row, 1);
    const std::string chosen = number;
    // A false result leaves the list as it is. Otherwise the search runs again, because the date,
    // salesperson or amount may have changed in the invoice window.
    if (!ShowInvoiceWindow(this, m_state.profile, chosen.c_str(), "", kLInvoiceWindowPlain)) return;
    SearchInvoices();
    // The row is found again by its invoice number, since the new search can put it at another
    // position.
    LListViewSelectRowWithText(this, CustomerWindowIds::kInvoices, chosen.c_str());
  }

  LCustomerSheetState& m_state;
  // The text of the opening balance when the field got the focus; ReformatOpening compares the
  // current text with it.
  std::string m_openingOnEntry;
  // True between entering and leaving the opening balance; m_openingOnEntry has a meaning just
  // during that time.
  bool m_editingOpening = false;
};

// ---- The sheet ----

class LCustomerSheet : public LPropertySheet {
 public:
  // The pages are held by reference and must outlive the sheet. The info pointer is null when the
  // window was opened without a key, which Gather and RememberShown test for.
  LCustomerSheet(LCustomerSheetState& state, LCustomerPage& customer, LCustomerOtherPage& other,
                 LCustomerInfoPage* info)
      : m_state(state), m_customer(customer), m_other(other), m_info(info) {}

  // Every page as the user left it: the pages never entered keep what is stored.
  void Gather(LCustomerSheetValues& values) {
    values = m_state.stored;
    // OK can be pressed while the Customer page is still in front, before any leave has run. The
    // hand-over is therefore done here, ahead of the Other page's leave step below, which reads
    // the shipping choice.
    m_customer.HandOverAddress();
    GatherPage(&m_customer, m_state.profile, values);
    // A new customer takes the Other page's defaults also when the page was not entered, as the
    // web page saves them.
    values.other.opened = m_other.WasEntered() || !m_state.exists;
    if (m_other.WasEntered()) {
      GatherPage(&m_other, m_state.profile, values);
      // Tab 1 is the Other page, the second one added. Its leave step is run by hand to keep the
      // typed shipping address, in case the save does not go through and the sheet stays open.
      if (CurrentTab() == 1) m_other.OnPageLeave();
    }
    // The opening balance is read from its field only if the user visited the Info page; otherwise
    // the stored value goes through.
    values.info.opened = m_info && m_info->WasEntered();
    if (values.info.opened) GatherPage(m_info, m_state.profile, values);
  }

  // The values as the pages show them right after they were filled (what OK reads when nothing
  // was changed), for the form base of an existing customer.
  void RememberShown() {
    if (!m_state.exists) return;
    // Gathers into a copy, because the stored values and the shown ones are both passed on below,
    // to be told apart.
    LCustomerSheetValues shown = m_state.stored;
    GatherPage(&m_customer, m_state.profile, shown);
    GatherPage(&m_other, m_state.profile, shown);
    if (m_info) GatherPage(m_info, m_state.profile, shown);
    LRememberForm(CustomerFormFields(), m_state.name.c_str(), m_state.stored, shown, m_state.stored.formBase);
  }

  // SaveCustomer cannot ask anything itself: it returns a question, the answer is noted, and the
  // whole save is called again with all answers so far. For a rename, round 0 returns the
  // question, Yes is recorded, and round 1 does the work in the progress window. Returning false
  // keeps the sheet open.
  bool OnOK() override {
    LCustomerSheetValues values;
    // Gathered once ahead of the loop, so every round saves the same input and just the answers
    // differ.
    Gather(values);
    LShortString typed;
    LTrimmedCopy(values.customer.name.c_str(), typed);
    // Compares the trimmed text, so "Acme " typed for the stored key "Acme" is not a rename. A new
    // customer has no old key and is never renamed.
    const bool renaming = m_state.exists && !(typed == m_state.name);
    LAnswers answers;
    // The limit keeps a save that goes on asking from looping forever; after eight rounds without
    // a result the sheet simply stays open.
    for (int round = 0; round < 8; ++round) {
      // Each round works on a fresh copy of the key, so a round that ends in a question or a
      // refusal cannot change the caller's name.
      LShortString name(m_state.name.c_str());
      LOperationOutcome outcome;
      if (renaming && answers.IsYes(LQuestion::kChangeCustomerName)) {
        // The rename rewrites every document: it runs in the progress window.
        LCallbackProgressTask task(kRenameTaskTitle, [&](LWaitHandler* waiter) {
          outcome = SaveCustomer(waiter, m_state.profile, values, answers, name);
          // The outcome and the name come back through the captured references; the number
          // returned merely tells the task whether the save succeeded.
          return outcome.IsSaved() ? 0 : 2;
        });
        task.result = 2;
        // If the progress window could not run the task, the same save is made here without a wait
        // handler, so the outcome is set either way.
        if (!LProgressTask::Run(&task, m_view)) outcome = SaveCustomer(nullptr, m_state.profile, values, answers, name);
      } else {
        outcome = SaveCustomer(nullptr, m_state.profile, values, answers, name);
      }
      switch (outcome.kind) {
        // The key may be new or renamed, so it is passed back to the caller here before the sheet
        // closes.
        case LOutcomeKind::kSaved: m_state.name = name; return true;
        case LOutcomeKind::kQuestion: {
          const bool yes =
              AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(), outcome.yesButton.c_str(),
                                outcome.noButton.c_str());
          // Cancelling the rename keeps the sheet open without a tip.
          if (!yes && outcome.question == LQuestion::kChangeCustomerName) return false;
          // A No is recorded as well as a Yes, so that the next round can act on it instead of
          // asking again.
          answers.Set(outcome.question, yes);
          // Continues the loop around the switch, not the switch itself, and so starts the next
          // save round.
          continue;
        }
        case LOutcomeKind::kRefused: ShowRefusal(outcome); return false;
        case LOutcomeKind::kCancelled: return false;
        case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
      }
    }
    return false;
  }

 private:
  void ShowRefusal(const LOperationOutcome& outcome) {
    // The tip is placed at the control the outcome names. When it cannot be shown at a page
    // control, the message appears in an error box, so a refusal is never silent.
    if (!ShowTipAtPageControl(outcome.control, outcome.message.c_str())) LShowErrorMessage(this, outcome.message.c_str());
  }

  LCustomerSheetState& m_state;
  LCustomerPage& m_customer;
  LCustomerOtherPage& m_other;
  LCustomerInfoPage* m_info;
};

}  // namespace

// Opens the sheet for the customer of the given key, or for a new one when the key is empty. The
// Info page depends on a key being given, not on the customer having been read.
bool ShowCustomerDialog(LWindow* owner, LProfile& profile, LShortString& name) {
  // The values are given by position, so a member added or moved in LCustomerSheetState has to be
  // matched here.
  LCustomerSheetState state{profile, name, false, {}, {}, true};
  // The empty test comes first, so no read is attempted for a new customer.
  state.exists = !name.IsEmpty() && ReadCustomerSheetValues(profile, name.c_str(), state.stored);
  if (!state.exists) {
    // A new customer: the business's defaults, active, the mailing address used for shipping.
    state.stored = LCustomerSheetValues();
    // A key that was given but could not be read becomes the suggested name of the new customer.
    state.stored.customer.name = name;
    LNewCustomerDefaults defaults;
    LReadNewCustomerDefaults(profile, defaults);
    state.stored.other.preferredMethod = "Default";
    state.stored.other.taxExempt = defaults.taxExempt;
    state.stored.other.paymentTerms = defaults.paymentTerms;
    state.stored.other.paymentTermsDays = defaults.paymentTermsDays;
    state.stored.other.group = "Default";
  }
  // The pages are declared before the sheet that refers to them, so they are destroyed after it.
  LCustomerPage customer(state);
  LCustomerOtherPage other(state);
  LCustomerInfoPage info(state);
  LCustomerSheet sheet(state, customer, other, name.IsEmpty() ? nullptr : &info);
  // The order of adding fixes the tab numbers: Gather relies on the Other page being tab 1, so a
  // page inserted before it would break that test.
  sheet.AddPage(&customer, LFieldPageTemplate("Customer", 350, 215, &LCustomerPage::Layout), "Customer");
  sheet.AddPage(&other, LFieldPageTemplate("Other", 350, 174, &LCustomerOtherPage::Layout), "Other");
  // The same test as for the sheet's info pointer; the two must agree, or Gather would ask a page
  // that was never added.
  if (!name.IsEmpty()) sheet.AddPage(&info, LFieldPageTemplate("Info", 326, 197, &LCustomerInfoPage::Layout), "Info");
  // Must happen before DoModal, because the first entry of the Other page already shows the kept
  // address.
  other.KeepStoredShipAddress();
  sheet.RememberShown();
  return sheet.DoModal(owner ? owner->m_view : nullptr, "Customer", 0);
}

// An empty key gives the sheet with the Customer and Other pages alone. The result and the key of
// the saved customer are dropped, so a caller that needs them should use ShowCustomerDialog.
void ShowNewCustomerWindow(LWindow* owner, LProfile& profile) {
  LShortString name;
  (void)ShowCustomerDialog(owner, profile, name);
}
