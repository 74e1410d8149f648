// The customer imports' dialogs: the confirmation of a plan, the address-book list and the list of
// another business's customers, and the CSV import that confirms before it writes.
#include "windows/sales/customer_imports_window.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "contacts/contacts_reader.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "imports/business_items.h"
#include "imports/contact_csv.h"
#include "imports/customer_imports.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"

namespace {

namespace CustomerImportIds = LCustomerImportIds;

// Returns a function that turns layout units into pixels at the window's scale, rounding each of
// the four values by itself: at scale 1.5 a height of 21 gives 31.5 + 0.5 = 32. The scale is
// captured by value, so the function stays valid after RectOf returns, but it does not follow a
// later change of scale.
auto RectOf(LWindow* w) {
  const double s = w->GetBackingScaleFactor();
  return [s](int x, int y, int width, int height) -> LPixelRect {
    auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
    return {px(x), px(y), px(width), px(height)};
  };
}

// ---- Confirm Customer Import ----

const LVColDynamicGlobal kChangeColumns[] = {{"Customer", 20, 0, false}, {"What the import does", 60, 0, true},
                                             {nullptr, 0, 0, false}};

// The measures belong to the 760 wide template: 18 at the left, 724 for the list, 18 at the right,
// with OK ending at 642 + 100 = 742, in line with the list. The standard buttons take unscaled
// positions, unlike the controls placed through rect.
void LayOutConfirm(LWindow* w, int x0, int y0, bool) {
  auto rect = RectOf(w);
  LCreateStaticText(w, 102, "The import will make these changes. Untick a customer to leave it as it is.",
                    rect(x0 + 18, y0 + 14, 724, 21));
  LCreateListView(w, CustomerImportIds::kChanges, LListFlags{}, rect(x0 + 18, y0 + 42, 724, 300));
  LCreateCancelButton(w, x0 + 528, y0 + 356, 100);
  LCreateOKButton(w, x0 + 642, y0 + 356, 100);
}

// Works directly on the caller's plan, which must outlive the dialog, and changes nothing in it
// but the apply flags. Row i stands for plan entry i: OnCreate adds the rows in plan order and
// OnOK reads them back by the same index, so the rows must not be reordered in between.
class ConfirmDialog : public LDialogBase {
 public:
  explicit ConfirmDialog(std::vector<LCustomerImportChange>& plan) : m_plan(plan) {}
  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Confirm Customer Import", 760, 393, &LayOutConfirm, false);
    return t;
  }
  void OnCreate() override {
    LSetControlText(this, kLCmdOK, "Import");
    LListViewSetColumns(this, CustomerImportIds::kChanges, kChangeColumns, nullptr);
    LListViewAddCheckboxColumn(this, CustomerImportIds::kChanges);
    for (const LCustomerImportChange& change : m_plan) {
      const int row = LListViewAddRow(this, CustomerImportIds::kChanges, change.customer.c_str(), change.Summary().c_str(), nullptr);
      // The tick starts from the plan's own decision, so a change the plan leaves out is shown
      // unticked.
      if (row >= 0) LListViewSetRowChecked(this, CustomerImportIds::kChanges, row, change.apply);
    }
  }
  bool OnOK() override {
    // The old flag is kept in the condition, so a tick can take a change out but not put one in:
    // an entry planned with apply false stays false even when the user ticks it.
    for (size_t i = 0; i < m_plan.size(); ++i)
      m_plan[i].apply = m_plan[i].apply && LListViewIsRowChecked(this, CustomerImportIds::kChanges, static_cast<int>(i));
    return true;
  }

 private:
  std::vector<LCustomerImportChange>& m_plan;
};

// ---- Import Customers from Contacts ----

const LVColDynamicGlobal kPeopleColumns[] = {{"Customer Name", 20, 0, true},   {"Contact Person", 20, 0, false},
                                             {"Contact First Name", 15, 0, false}, {"Primary Phone", 15, 0, false},
                                             {"Email", 20, 0, false},           {nullptr, 0, 0, false}};

void LayOutPeople(LWindow* w, int x0, int y0, bool) {
  auto rect = RectOf(w);
  LCreateListView(w, CustomerImportIds::kPeople, LListFlags{{true}}, rect(x0 + 18, y0 + 14, 924, 251));
  LCreateButton(w, CustomerImportIds::kSelectAll, "Select All", rect(x0 + 18, y0 + 279, 160, 21));
  LCreateButton(w, CustomerImportIds::kSelectNone, "Select None", rect(x0 + 184, y0 + 279, 160, 21));
  LCreateButton(w, CustomerImportIds::kOpenFile, "Open vCard File...", rect(x0 + 350, y0 + 279, 200, 21));
  LCreateHelpButton(w, x0 + 18, y0 + 327);
  LCreateCancelButton(w, x0 + 728, y0 + 327, 100);
  LCreateOKButton(w, x0 + 842, y0 + 327, 100);
}

// Fill puts the people in the list and in m_rows together, and each list row carries its index
// into m_rows. OnOK goes back through that index to the full record, then plans, confirms and
// imports.
class ContactsDialog : public LDialogBase {
 public:
  explicit ContactsDialog(LProfile& profile) : m_business(profile) {}
  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Select Accounts", 960, 364, &LayOutPeople, false);
    return t;
  }
  void OnCreate() override {
    SetHelpTopic("macaddressbook");
    LListViewSetColumns(this, CustomerImportIds::kPeople, kPeopleColumns, nullptr);
    LListViewAddCheckboxColumn(this, CustomerImportIds::kPeople);
    // 1000 is the command sent when a tick changes. OnCommand compares with the same number, so
    // both must be changed together.
    LListViewSetCheckChangeCommand(this, CustomerImportIds::kPeople, 1000);
    // At opening the reader is given no path; the vCard button below opens one with the path of
    // the chosen file and refills the list from it.
    LContactsReader reader;
    reader.Open();
    Fill(reader);
    UpdateCommandStates();
  }
  // Select All is enabled while some row is unticked and Select None while some row is ticked.
  // With an empty list both comparisons are 0 against 0, so both buttons are disabled.
  void UpdateCommandStates() override {
    int ticked = 0;
    const int rows = LListViewGetRowCount(this, CustomerImportIds::kPeople);
    for (int row = 0; row < rows; ++row) ticked += LListViewIsRowChecked(this, CustomerImportIds::kPeople, row) ? 1 : 0;
    LEnableControl(this, CustomerImportIds::kSelectAll, ticked < rows);
    LEnableControl(this, CustomerImportIds::kSelectNone, ticked > 0);
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == CustomerImportIds::kSelectAll || command == CustomerImportIds::kSelectNone) {
      for (int row = 0; row < LListViewGetRowCount(this, CustomerImportIds::kPeople); ++row)
        LListViewSetRowChecked(this, CustomerImportIds::kPeople, row, command == CustomerImportIds::kSelectAll);
    } else if (command == CustomerImportIds::kOpenFile) {
      std::string path;
      std::string folder;
      // Label and pattern are each ended by a zero byte inside the literal, so this must stay a
      // character array; a std::string made from it as a C string would stop after the label.
      static constexpr char kFilter[] = "vCard File\0*.vcf\0\0";
      // Cancelling the panel leaves the present rows and ticks alone, while a chosen file replaces
      // them instead of adding to them.
      if (LShowOpenFileDialog(m_view, &path, "Open vCard File", &folder, kFilter, "vcf", "Open", nullptr)) {
        LContactsReader reader;
        reader.Open(path.c_str());
        Fill(reader);
      }
    } else if (command != 1000) {
      LDialogBase::OnCommand(command, extraDetail);
      return;
    }
    UpdateCommandStates();
  }
  bool OnOK() override {
    std::vector<LContactCustomerRow> chosen;
    for (int row = 0; row < LListViewGetRowCount(this, CustomerImportIds::kPeople); ++row) {
      // The index comes from the row's data and not from its position, because the order on screen
      // may differ from that of m_rows. The bounds test below also catches a negative value, which
      // the cast turns into a very large one. People without a customer name are passed over even
      // when ticked.
      const size_t index = static_cast<size_t>(LListViewGetRowData(this, CustomerImportIds::kPeople, row));
      if (LListViewIsRowChecked(this, CustomerImportIds::kPeople, row) && index < m_rows.size() && !m_rows[index].customer.empty())
        chosen.push_back(m_rows[index]);
    }
    // With nothing to import, OK simply closes the dialog.
    if (chosen.empty()) return true;
    std::vector<LCustomerImportChange> plan = PlanContactCustomerImport(m_business, chosen);
    // Returning false keeps this dialog open with its ticks, so after a cancelled confirmation the
    // user can change the choice and try again.
    if (!ConfirmCustomerImport(this, plan)) return false;
    // The plan goes along with the rows because it carries the apply flags the user has just
    // confirmed. A failure is reported, and the dialog closes all the same.
    const LOperationOutcome outcome = ImportContactCustomers(m_business, chosen, plan);
    if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
    return true;
  }

 private:
  // The list and m_rows must be replaced together: the index stored with each row is valid just
  // for the m_rows it was made from.
  void Fill(const LContactsReader& reader) {
    LListViewDeleteAllRows(this, CustomerImportIds::kPeople);
    m_rows = ReadContactCustomerRows(reader);
    for (size_t i = 0; i < m_rows.size(); ++i) {
      const LContactCustomerRow& r = m_rows[i];
      const int row = LListViewAddRow(this, CustomerImportIds::kPeople, r.customer.c_str(), r.contact.c_str(), r.contactFirst.c_str(),
                                      r.phone.c_str(), r.email.c_str(), nullptr);
      if (row >= 0) LListViewSetRowData(this, CustomerImportIds::kPeople, row, i);
    }
  }

  LProfile& m_business;
  std::vector<LContactCustomerRow> m_rows;
};

// ---- Import Customers from Other Business ----

const LVColDynamicGlobal kCustomerImportsBusinessColumns[] = {{"Name", 15, 0, true}, {"Folder", 30, 0, false}, {nullptr, 0, 0, false}};
// OnOK reads the customer's name from column 0, so "Customer" has to stay the first column.
const LVColDynamicGlobal kCustomerColumns[] = {{"Customer", 30, 0, false}, {"Address", 30, 0, true},
                                               {"Salesperson", 20, 0, false}, {"Phone", 10, 0, false},
                                               {nullptr, 0, 0, false}};

void LayOutBusiness(LWindow* w, int x0, int y0, bool) {
  auto rect = RectOf(w);
  LCreateGroupBox(w, CustomerImportIds::kBusinessesGroup, "Businesses", rect(x0 + 18, y0 + 14, 924, 210));
  LCreateListView(w, CustomerImportIds::kBusinesses, LListFlags{{true}}, rect(x0 + 30, y0 + 40, 898, 170));
  LCreateGroupBox(w, CustomerImportIds::kCustomersGroup, "Customers", rect(x0 + 18, y0 + 234, 924, 210));
  LCreateListView(w, CustomerImportIds::kCustomers, LListFlags{{true}}, rect(x0 + 30, y0 + 260, 898, 170));
  LCreateHelpButton(w, x0 + 18, y0 + 486);
  LCreateCancelButton(w, x0 + 728, y0 + 486, 100);
  LCreateOKButton(w, x0 + 842, y0 + 486, 100);
}

// The upper list chooses a business and the lower one shows its customers. A selection sends
// kCmdBusinessChosen, which refills the lower list; OnOK takes the folder from the upper list and
// the names from the ticked rows of the lower one.
class BusinessDialog : public LDialogBase {
 public:
  explicit BusinessDialog(LProfile& profile) : m_business(profile) {}
  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Import Customers from Other Business", 960, 523, &LayOutBusiness, false);
    return t;
  }
  void OnCreate() override {
    SetHelpTopic("customerlistimportmultibus");
    LSetControlText(this, kLCmdOK, "Import");
    LListViewSetColumns(this, CustomerImportIds::kBusinesses, kCustomerImportsBusinessColumns, nullptr);
    LListViewSetColumns(this, CustomerImportIds::kCustomers, kCustomerColumns, nullptr);
    LListViewAddCheckboxColumn(this, CustomerImportIds::kCustomers);
    LListViewSetSelectionCommand(this, CustomerImportIds::kBusinesses, CustomerImportIds::kCmdBusinessChosen);
    // Read once at opening. The row data below are indexes into m_others, so it must not change
    // while the dialog is open.
    m_others = ListOtherBusinesses(m_business);
    for (size_t i = 0; i < m_others.size(); ++i) {
      const int row = LListViewAddRow(this, CustomerImportIds::kBusinesses, m_others[i].name.c_str(), m_others[i].folder.c_str(), nullptr);
      if (row >= 0) LListViewSetRowData(this, CustomerImportIds::kBusinesses, row, i);
    }
    // When no business is selected, this leaves the customer list empty.
    FillCustomers();
  }
  // OK depends on there being rows, not ticks; pressed with no row ticked, it closes the dialog
  // without importing.
  void UpdateCommandStates() override { LEnableControl(this, kLCmdOK, LListViewGetRowCount(this, CustomerImportIds::kCustomers) > 0); }
  void OnCommand(int command, int extraDetail) override {
    if (command != CustomerImportIds::kCmdBusinessChosen) {
      LDialogBase::OnCommand(command, extraDetail);
      return;
    }
    FillCustomers();
    UpdateCommandStates();
  }
  bool OnOK() override {
    const std::string folder = ChosenFolder();
    if (folder.empty()) return true;
    std::vector<std::string> names;
    for (int row = 0; row < LListViewGetRowCount(this, CustomerImportIds::kCustomers); ++row)
      if (LListViewIsRowChecked(this, CustomerImportIds::kCustomers, row))
        names.emplace_back(LListViewItemText(this, CustomerImportIds::kCustomers, row, 0));
    if (names.empty()) return true;
    // The plan is made from the names alone; the folder comes in later, when the customers are
    // copied.
    std::vector<LCustomerImportChange> plan = PlanBusinessCustomerImport(m_business, names);
    if (!ConfirmCustomerImport(this, plan)) return false;
    // This import takes a list of names instead of the plan, so the customers unticked in the
    // confirmation have to be dropped here.
    std::vector<std::string> copied;
    for (const LCustomerImportChange& change : plan)
      if (change.apply) copied.push_back(change.customer);
    LOperationOutcome outcome;
    // The callback captures by reference and leaves the full outcome in the local variable, since
    // the task itself carries just a number: 0 for saved, 2 for anything else.
    LCallbackProgressTask task("Importing Customers", [&](LWaitHandler* waiter) {
      outcome = ImportCustomersFromBusiness(waiter, m_business, folder.c_str(), copied);
      return outcome.IsSaved() ? 0 : 2;
    });
    // Starts at the callback's own value for not saved, so the task does not count as successful
    // before the callback has returned 0.
    task.result = 2;
    // When Run returns false, the import is called directly with a blocking waiter, and the
    // outcome reported below is the one from that call.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler waiter;
      outcome = ImportCustomersFromBusiness(&waiter, m_business, folder.c_str(), copied);
    }
    if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
    return true;
  }

 private:
  // An empty string stands for no business: nothing or more than one row selected, or row data
  // outside m_others. Both callers test for it before they use the folder.
  std::string ChosenFolder() {
    if (LListViewGetSelectedCount(this, CustomerImportIds::kBusinesses) != 1) return "";
    const size_t index = static_cast<size_t>(
        LListViewGetRowData(this, CustomerImportIds::kBusinesses, LListViewGetSelectedRow(this, CustomerImportIds::kBusinesses)));
    return index < m_others.size() ? m_others[index].folder : "";
  }
  void FillCustomers() {
    // Cleared before the folder is tested, so the customers of the previously chosen business do
    // not stay when the selection is lost.
    LListViewDeleteAllRows(this, CustomerImportIds::kCustomers);
    const std::string folder = ChosenFolder();
    if (folder.empty()) return;
    for (const LOtherBusinessCustomer& c : ReadOtherBusinessCustomers(folder.c_str())) {
      const int row = LListViewAddRow(this, CustomerImportIds::kCustomers, c.name.c_str(), c.address.c_str(), c.salesPerson.c_str(),
                                      c.phone.c_str(), nullptr);
      // Customers of another business start ticked, so importing them all takes no further clicks.
      if (row >= 0) LListViewSetRowChecked(this, CustomerImportIds::kCustomers, row, true);
    }
  }

  LProfile& m_business;
  std::vector<LOtherBusiness> m_others;
};

}  // namespace

// Asks just when the plan touches a customer already on file; a plan of new customers alone
// returns true at once with its flags as they were. One existing customer among ten is enough to
// bring up the dialog, which then lists all ten.
bool ConfirmCustomerImport(LWindow* owner, std::vector<LCustomerImportChange>& plan) {
  bool onFile = false;
  for (const LCustomerImportChange& change : plan) onFile = onFile || change.exists;
  if (!onFile) return true;
  ConfirmDialog dialog(plan);
  if (dialog.DoModal(owner ? owner->m_view : nullptr, ConfirmDialog::Template())) return true;
  // A cancel is written into the plan as well as returned, so a caller that looks only at the
  // flags imports nothing.
  for (LCustomerImportChange& change : plan) change.apply = false;
  return false;
}

bool RunCustomerCsvImport(LWindow* owner, LProfile& profile) {
  LCustomerCsvImportTarget target(profile);
  // The result can be dropped because ConfirmCustomerImport clears the apply flags on a cancel.
  // The owner pointer is captured by value and has to stay valid while the wizard runs.
  target.confirm = [owner](std::vector<LCustomerImportChange>& plan) { (void)ConfirmCustomerImport(owner, plan); };
  return RunCsvImportWizard(owner, target, kCustomerCsvRequired);
}

// True means that the dialog was closed with OK, which includes OK with nobody ticked and an
// import that ended in an error message; it does not tell that customers were added.
bool RunCustomerContactsImport(LWindow* owner, LProfile& profile) {
  ContactsDialog dialog(profile);
  return dialog.DoModal(owner ? owner->m_view : nullptr, ContactsDialog::Template()) != 0;
}

// As with the contacts, the result tells how the dialog was closed, not how many customers were
// copied. A null owner is allowed and passes on a null view.
bool RunImportCustomersFromBusiness(LWindow* owner, LProfile& profile) {
  BusinessDialog dialog(profile);
  return dialog.DoModal(owner ? owner->m_view : nullptr, BusinessDialog::Template()) != 0;
}
