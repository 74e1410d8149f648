// The mileage windows: the vehicle dialog, the trip dialog, the vehicle list and the trip list.
#include "windows/ledger/mileage_windows.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "ledger/mileage.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/ledger/dialog_rows.h"
#include "windows/ledger/ledger_dialog_runs.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"

namespace {

namespace D = LMileageDialogIds;
namespace M = LMileageListIds;

// Keeps vehicles and their trips: two dialogs edit one record each, and two lists show the records
// and open those dialogs. A dialog reads its record into m_values, fills the form from it, and on
// OK gathers the form into a copy that it saves through LRunOperation, so a refusal leaves the
// values as read. The lists derive from LRecordListWindow and are described by the constant tables
// below; they refill after a save or a deletion and when the watched table changes. The vehicle
// list can also act as a picker for the trip dialog, and can open the trips of one vehicle.
void NoteMileageUsed() { (void)LSetCurrentUserSetting("Settings", "UsedMileageTracking", "1"); }

std::string ComboText(LWindow* w, int id) {
  std::string text = LComboBoxText(w, id);
  return text;
}

// ---- The vehicle dialog ----

// The dialog of one mileage record: the record of key (empty: a new one), its values as read.
template <class Values>
class LMileageRecordDlg : public LDialogBase {
 public:
  // The key is held by reference: it is the caller's string, must outlive the dialog, and is how
  // the vehicle dialog hands back the name it saved.
  LMileageRecordDlg(LProfile& profile, LShortString& key) : m_profile(profile), m_key(key) {}

 protected:
  // Runs the dialog of the template modally over owner.
  bool RunTemplate(LWindow* owner, const char* title, int width, int height,
                   void (*layout)(LWindow*, int, int, bool)) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, title, width, height, layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  LProfile& m_profile;
  LShortString& m_key;
  // What was read from the record, including formBase. OnOK works on a copy, so each attempt to
  // save starts again from the values as read.
  Values m_values;
};

// Edits one vehicle, whose key is its name. The name is itself a field of the form, so saving can
// change the key.
class LVehicleDlg : public LMileageRecordDlg<LVehicleValues> {
 public:
  using LMileageRecordDlg::LMileageRecordDlg;

  bool Run(LWindow* owner) { return RunTemplate(owner, "Vehicle", 480, 131, &Layout); }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, D::kVehicleNameLabel, "Vehicle Name:");
    LCreateLayoutTextInput(w, D::kVehicleName, LEditFlags());
    LCreateLayoutStaticText(w, D::kVehicleDescriptionLabel, "Vehicle Description:");
    LCreateLayoutTextInput(w, D::kVehicleDescription, LEditFlags());
    LLayOutDialogRows(w, {{D::kVehicleNameLabel, {{D::kVehicleName, 26, true}}},
                          {D::kVehicleDescriptionLabel, {{D::kVehicleDescription, 26, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("vehicles");
    if (m_platformWindow) m_platformWindow->SetTitle(m_key.IsEmpty() ? "New Vehicle" : "Edit Vehicle");
    if (!m_key.IsEmpty() && ReadVehicleValues(m_profile, m_key.c_str(), m_values)) {
      LFillFormFields(this, m_profile, VehicleFormFields(), m_values);
      // Stores the values the form was filled with in formBase, which travels with the copy made
      // in OnOK, so SaveVehicle receives both the state at opening and the new entries.
      LRememberForm(VehicleFormFields(), m_key.c_str(), m_values, m_values, m_values.formBase);
      // The name field may be changed before OK, so the name the record was read under goes along
      // and the save can tell a renamed vehicle from a new one.
      m_values.formerName = m_key;
    }
    NoteMileageUsed();
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    // Indexing an empty std::string at 0 yields the terminator, so this test needs no length
    // check. A vehicle without a name cannot be confirmed.
    std::string text = LControlText(this, D::kVehicleName);
    LEnableControl(this, kLCmdOK, text[0] != 0);
  }


  bool OnOK() override {
    LVehicleValues values = m_values;
    LGatherFormFields(this, m_profile, VehicleFormFields(), values);
    LShortString saved;
    // A refusal that names no control is shown at the name field. The new name lands in saved and
    // is copied to the caller's key only after success, so a refused save leaves the key
    // unchanged.
    if (!LRunOperation(this, [&](const LAnswers&) { return SaveVehicle(m_profile, values, saved); }, D::kVehicleName))
      return false;
    m_key = saved;
    return true;
  }
};

// ---- The trip dialog ----

class LVehicleMileageDlg : public LMileageRecordDlg<LTripValues> {
 public:
  using LMileageRecordDlg::LMileageRecordDlg;

  bool Run(LWindow* owner) { return RunTemplate(owner, "Vehicle Mileage", 560, 418, &Layout); }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, D::kVehicleLabel, "Vehicle:");
    LCreateLayoutComboBox(w, D::kVehicle);
    LCreateLayoutButton(w, D::kVehicleList, "List...");
    LCreateLayoutButton(w, D::kVehicleEdit, "Edit...");
    LCreateLayoutStaticText(w, D::kCustomerLabel, "Customer:");
    LCreateLayoutComboBox(w, D::kCustomer);
    LCreateLayoutButton(w, D::kCustomerList, "List...");
    LCreateLayoutButton(w, D::kCustomerEdit, "Edit...");
    LCreateLayoutStaticText(w, D::kJobCodeLabel, "Job Code:");
    LCreateLayoutTextInput(w, D::kJobCode, LEditFlags());
    LCreateLayoutStaticText(w, D::kStartDateLabel, "Trip Start Date:");
    LCreateLayoutDatePicker(w, D::kStartDate, 0);
    LCreateLayoutStaticText(w, D::kEndDateLabel, "Trip End Date:");
    LCreateLayoutDatePicker(w, D::kEndDate, 0);
    const LEditFlags digits = LEditFlagsOf({kLEditNumbersOnly});
    LCreateLayoutStaticText(w, D::kOdometerStartLabel, "Odometer Start:");
    LCreateLayoutTextInput(w, D::kOdometerStart, digits);
    LCreateLayoutStaticText(w, D::kOdometerEndLabel, "Odometer End:");
    LCreateLayoutTextInput(w, D::kOdometerEnd, digits);
    LCreateLayoutStaticText(w, D::kTotalLabel, "Total Mileage:");
    // Read-only because the value is derived: ShowTotal writes it from the two odometer fields.
    LCreateLayoutTextInput(w, D::kTotal, LEditFlagsOf({kLEditReadOnly}));
    LCreateLayoutStaticText(w, D::kNotesLabel, "Notes:");
    LCreateLayoutEditView(w, D::kNotes, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}));
    LLayOutDialogRows(w, {{D::kVehicleLabel, {{D::kVehicle, 20, true}, {D::kVehicleList, 6}, {D::kVehicleEdit, 6}}},
                          {D::kCustomerLabel, {{D::kCustomer, 20, true}, {D::kCustomerList, 6}, {D::kCustomerEdit, 6}}},
                          {D::kJobCodeLabel, {{D::kJobCode, 34, true}}},
                          {D::kStartDateLabel, {{D::kStartDate, 16}, {-1, 1, true}}},
                          {D::kEndDateLabel, {{D::kEndDate, 16}, {-1, 1, true}}},
                          {D::kOdometerStartLabel, {{D::kOdometerStart, 34, true}}},
                          {D::kOdometerEndLabel, {{D::kOdometerEnd, 34, true}}},
                          {D::kTotalLabel, {{D::kTotal, 34, true}}},
                          {D::kNotesLabel, {{D::kNotes, 34, true, 4.5f}}, 100}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("vehiclemileage");
    // Both dates start at today before a record is read, so a new trip opens with them and an
    // existing one fills its form afterwards; the other order would overwrite the trip's fields.
    LDatePickerSetTime(this, D::kStartDate, time(nullptr));
    LDatePickerSetTime(this, D::kEndDate, time(nullptr));
    LDatePickerRestrictToDate(this, D::kStartDate);
    LDatePickerRestrictToDate(this, D::kEndDate);
    LDatePickerSetChangeCommand(this, D::kStartDate, D::kCmdStartChanged);
    LComboBoxSetChangeCommand(this, D::kVehicle, D::kCmdVehicleChanged);
    LComboBoxSetChangeCommand(this, D::kCustomer, D::kCmdCustomerChanged);
    FillVehicles();
    // Inactive customers are listed too, so that a trip recorded for one of them finds its item.
    FillCustomers(false);
    if (!m_key.IsEmpty()) {
      if (m_platformWindow) m_platformWindow->SetTitle("Edit Vehicle Mileage");
      if (!ReadTripValues(m_profile, m_key.c_str(), m_values)) return;
      LFillFormFields(this, m_profile, TripFormFields(), m_values);
      // A customer that is no longer among the customers is shown all the same.
      if (!m_values.customer.IsEmpty() && LComboBoxFindItem(this, D::kCustomer, m_values.customer.c_str()) < 0) {
        LComboBoxAddItem(this, D::kCustomer, m_values.customer.c_str());
        LComboBoxSetText(this, D::kCustomer, m_values.customer.c_str());
      }
      LRememberForm(TripFormFields(), m_key.c_str(), m_values, m_values, m_values.formBase);
      ShowTotal();
    } else {
      if (m_platformWindow) m_platformWindow->SetTitle("Add Vehicle Mileage");
      LSetControlText(this, D::kTotal, "0");
    }
    LSetControlToolTipWithShortcut(this, D::kVehicleList, "Open the vehicle list window.", nullptr, 0);
    LSetControlToolTipWithShortcut(this, D::kVehicleEdit, "Edit the vehicle record.", nullptr, 0);
    LSetControlToolTipWithShortcut(this, D::kCustomerList, "Open the customer list window.", nullptr, 0);
    LSetControlToolTipWithShortcut(this, D::kCustomerEdit, "Edit the customer record.", nullptr, 0);
    NoteMileageUsed();
    LSetButtonText(this, kLCmdOK, "Record");
    UpdateCommandStates();
  }


  void UpdateCommandStates() override {
    // The two Edit buttons depend on the combos, so nothing is done while the vehicle combo cannot
    // be found.
    if (!LFindComboBox(this, D::kVehicle)) return;
    // A name typed into the combo that matches no item disables Edit, since there would be no
    // record to open.
    LEnableControl(this, D::kVehicleEdit, LComboBoxFindItem(this, D::kVehicle, ComboText(this, D::kVehicle).c_str()) >= 0);
    LEnableControl(this, D::kCustomerEdit,
                   LComboBoxFindItem(this, D::kCustomer, ComboText(this, D::kCustomer).c_str()) >= 0);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case D::kCmdTotal: ShowTotal(); break;
      // The odometer fields arrive here under their control IDs, so the total follows changes in
      // either of them.
      case D::kOdometerStart:
      case D::kOdometerEnd: ShowTotal(); break;
      case D::kCmdStartChanged:
        // A new start date replaces the end date, including one already chosen. For a trip from
        // the 3rd to the 5th the start has to be set first and the end after it.
        LDatePickerSetTime(this, D::kEndDate, LDatePickerGetTime(this, D::kStartDate));
        break;
      case D::kVehicleList: {
        const std::string previous = ComboText(this, D::kVehicle);
        // Opened in select mode. The window object has to live on after Run, because the chosen
        // name is read from it; when nothing was chosen, the previous text goes back.
        LVehicleListWindow list(m_profile, true);
        list.Run(this);
        FillVehicles();
        LComboBoxSetText(this, D::kVehicle, list.ChosenName().IsEmpty() ? previous.c_str() : list.ChosenName().c_str());
        break;
      }
      case D::kVehicleEdit: {
        // The name goes in as the key and comes back as saved, so after a rename the combo shows
        // the new name and not the one it held before.
        LShortString name(ComboText(this, D::kVehicle).c_str());
        if (ShowVehicleDlg(this, m_profile, name)) {
          FillVehicles();
          LComboBoxSetText(this, D::kVehicle, name.c_str());
        }
        break;
      }
      case D::kCustomerList: {
        LShortString chosen;
        const bool picked = SelectCustomerFromList(this, m_profile, chosen);
        // Refilled whether or not a customer was picked, as the list may have been changed
        // meanwhile. This refill offers active customers only, while the text already in the combo
        // is kept by FillCustomers.
        FillCustomers(true);
        if (picked) LComboBoxSetText(this, D::kCustomer, chosen.c_str());
        break;
      }
      case D::kCustomerEdit: {
        LShortString name(ComboText(this, D::kCustomer).c_str());
        if (ShowCustomerDialog(this, m_profile, name)) {
          FillCustomers(false);
          LComboBoxSetText(this, D::kCustomer, name.c_str());
        }
        break;
      }
      // A changed combo needs no work of its own, but it has to reach UpdateCommandStates below,
      // which sets the Edit buttons; commands passed to the base return before that.
      case D::kCmdVehicleChanged:
      case D::kCmdCustomerChanged: break;
      default: LDialogBase::OnCommand(command, extraDetail); return;
    }
    UpdateCommandStates();
  }

  bool OnOK() override {
    // Brings the total up to date with the odometer fields before the form is gathered.
    ShowTotal();
    LTripValues values = m_values;
    // Tells SaveTrip which trip to change; the key is empty for a new one. Unlike the vehicle
    // dialog, this one does not write a key back to the caller.
    values.key = m_key;
    LGatherFormFields(this, m_profile, TripFormFields(), values);
    if (!LRunOperation(this, [&](const LAnswers&) { return SaveTrip(m_profile, values); }, D::kVehicle)) return false;
    return true;
  }

 private:
  void ShowTotal() {
    const std::string start = LControlText(this, D::kOdometerStart), end = LControlText(this, D::kOdometerEnd);
    LSetControlText(this, D::kTotal, std::to_string(static_cast<long long>(LTripTotal(start.c_str(), end.c_str()))).c_str());
  }
  // Deleting the items comes between reading the text and setting it again, so a refill keeps what
  // was typed or picked, even if it is no longer an item.
  void FillVehicles() {
    const std::string text = ComboText(this, D::kVehicle);
    LComboBoxDeleteAll(this, D::kVehicle);
    std::vector<std::vector<std::string>> rows;
    ListVehicles(m_profile, rows);
    for (const auto& row : rows) LComboBoxAddItem(this, D::kVehicle, row[0].c_str());
    LComboBoxSetText(this, D::kVehicle, text.c_str());
  }
  // Every customer, or the active ones only.
  void FillCustomers(bool activeOnly) {
    const std::string text = ComboText(this, D::kCustomer);
    LComboBoxDeleteAll(this, D::kCustomer);
    // Without a customer table the combo stays empty. A record that has no Active field counts as
    // active.
    if (m_profile.m_customers)
      for (LDataTableScan scan(m_profile.m_customers->Folder()); scan.Record().IsBound(); scan.Next())
        if (!activeOnly || scan.Record().GetBool("Active", true))
          LComboBoxAddItem(this, D::kCustomer, scan.Record().Key());
    LComboBoxSetText(this, D::kCustomer, text.c_str());
  }
};

// ---- The lists ----

const LVColDynamicGlobal kVehicleColumns[] = {{"Vehicle", 12, 0, false}, {"Description", 20, 0, true},
                                              {nullptr, 0, 0, false}};
// The column positions matter elsewhere: Fill adds the cells of ListTrips in the order they come,
// SortKey treats 4 and 5 as dates and 6 as a number, and kTripListFindColumns names columns by
// index.
const LVColDynamicGlobal kTripColumns[] = {{"Trip No.", 10, 0, false},     {"Vehicle", 15, 0, true},
                                           {"Customer", 15, 0, false},  {"Job Code", 13, 0, false},
                                           {"Trip Start", 13, 0, false}, {"Trip End", 13, 0, false},
                                           {"Odometer Total", 15, 1, false}, {nullptr, 0, 0, false}};

// Kept apart from the other vehicle tools because OnCreate adds it only when the list is opened to
// pick a vehicle.
const LToolBarItemRow kVehicleSelectTool = {0, M::kCmdSelect, 387, "Select", "Select", "Select this vehicle"};
const LToolBarItemRow kVehicleTools[] = {
    {0, M::kCmdAdd, 388, "Add", "Add", "Add a new vehicle"},
    {0, M::kCmdDelete, 390, "Delete", "Delete", "Delete selected vehicle(s)"},
    {0, M::kCmdEdit, 391, "Edit", "Edit", "Edit selected vehicle"},
};
const LToolBarItemRow kTripTools[] = {
    {0, M::kCmdAdd, 388, "Add", "Add", "Add a new trip"},
    {0, M::kCmdDelete, 390, "Delete", "Delete", "Delete selected trip(s)"},
    {0, M::kCmdEdit, 391, "Edit", "Edit", "Edit selected trip"},
};

const LShortcutRow kVehicleKeys[] = {
    {kLKeyCommand | 'N', 0, 0, M::kCmdAdd},      {kLKeyCommand | kLKeyDelete, 0, 0, M::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, M::kCmdEdit}, {kLKeyCommand | 'F', 0, 0, M::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, M::kCmdFindNext}, {kLKeyReturn, 0, 0, M::kCmdSelect},
};
const LShortcutRow kTripKeys[] = {
    {kLKeyCommand | 'N', 0, 0, M::kCmdAdd},      {kLKeyCommand | kLKeyDelete, 0, 0, M::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, M::kCmdEdit}, {kLKeyCommand | 'F', 0, 0, M::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, M::kCmdFindNext}, {kLKeyReturn, 0, 0, M::kCmdNothing},
};
// Holds for both key tables and is passed along with their bare pointers, so a row added to or
// taken from one table needs the same in the other, or separate counts. A count above a table's
// size would read past its end.
constexpr int kMileageKeyCount = 6;

// Column indexes to search, ended by -1 because 0 is a valid column. The trip search covers
// vehicle to trip end and leaves out the trip number and the odometer total.
const int kVehicleListFindColumns[] = {0, 1, -1};
const int kTripListFindColumns[] = {1, 2, 3, 4, 5, -1};

// Ended by 0, so a command numbered 0 could not be listed here.
const int kVehicleToolCommands[] = {M::kCmdDelete, M::kCmdEdit, M::kCmdSelect, 0};
const int kTripToolCommands[] = {M::kCmdDelete, M::kCmdEdit, 0};

// The fields are given by position, so a field added to LRecordListKind anywhere but at its end
// shifts the ones behind it. The last command is the select command; the trip list below has 0 in
// its place.
const LRecordListKind kVehicleList = {
    "VehicleList", 110, 95, "Vehicle List", "VehicleList", "vehiclelist", M::kList, M::kCmdSelection,
    M::kCmdDoubleClick, M::kCmdMenu, nullptr, nullptr, nullptr, kVehicleListFindColumns,
    {"Find Vehicle", "No Vehicle Found", "No more vehicles matching %s could be found"}, nullptr, kVehicleColumns,
    kVehicleToolCommands, {M::kCmdAdd, M::kCmdEdit, M::kCmdDelete, M::kCmdFind, M::kCmdFindNext, M::kCmdSelect}};
const LRecordListKind kTripList = {
    "MileageList", 125, 105, "Vehicle Mileage List", "MileageList", "vehiclemileagelist", M::kList, M::kCmdSelection,
    M::kCmdDoubleClick, M::kCmdMenu, nullptr, nullptr, nullptr, kTripListFindColumns,
    {"Find Trip", "No Trip Found", "No more trips matching %s could be found"}, nullptr, kTripColumns,
    kTripToolCommands, {M::kCmdAdd, M::kCmdEdit, M::kCmdDelete, M::kCmdFind, M::kCmdFindNext, 0}};

}  // namespace

// An empty key opens the dialog for a new vehicle. After true the key holds the name as saved,
// which may differ from the one passed in; otherwise it is unchanged.
bool ShowVehicleDlg(LWindow* owner, LProfile& profile, LShortString& key) {
  LVehicleDlg dialog(profile, key);
  return dialog.Run(owner);
}

// True when the trip was saved. The key is left as it was, so the caller does not learn the key of
// a newly added trip.
bool ShowVehicleMileageDlg(LWindow* owner, LProfile& profile, LShortString& key) {
  LVehicleMileageDlg dialog(profile, key);
  return dialog.Run(owner);
}

// ---- The vehicle list ----

LVehicleListWindow::LVehicleListWindow(LProfile& profile, bool selectMode)
    : LRecordListWindow(profile, kVehicleList, selectMode) {}

void LVehicleListWindow::OnCreate() {
  std::vector<LToolBarItemRow> tools;
  // In select mode the Select button comes before the others.
  if (m_selectMode) tools.push_back(kVehicleSelectTool);
  tools.insert(tools.end(), std::begin(kVehicleTools), std::end(kVehicleTools));
  CreateFrame(tools.data(), static_cast<int>(tools.size()), kVehicleKeys, kMileageKeyCount);
  CreateList();
  Fill();
  LShortString table;
  // Watching starts after the first Fill. If the table cannot be opened the list is shown without
  // following changes made elsewhere. The callback holds this, so the watch must not outlast the
  // window.
  if (m_business.IsOpen() && LOpenTable(table, m_business.DataFolder(), kVehiclesTable, "ID"))
    m_refresh.Watch(this, M::kList, 0, {table.c_str()}, [this] { Fill(); });
  UpdateCommandStates();
}

void LVehicleListWindow::Fill(const char* select) {
  // Has to be taken before the rows are deleted, because the current selection disappears with
  // them. Vehicles are recognised by column 0, their name, so the selection survives a change of
  // row order.
  const std::string selected = SelectionToKeep(select, 0);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, M::kList);
  std::vector<std::vector<std::string>> rows;
  ListVehicles(m_business, rows);
  for (const auto& row : rows) {
    const char* texts[] = {row[0].c_str(), row[1].c_str()};
    LListViewAddRowTexts(this, M::kList, texts, 2);
  }
  // The rows were added in the order ListVehicles gave; this puts the list back into its sort
  // order and selects the kept vehicle again.
  Resort(selected);
}

bool LVehicleListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, M::kList);
  const int rows = LListViewGetRowCount(this, M::kList);
  switch (command) {
    case M::kCmdDelete: return selected > 0;
    case M::kCmdEdit:
    case M::kCmdViewTrips: return selected == 1;
    // In a list opened for browsing Select stays disabled even with one row selected, so the
    // Return key bound to it does nothing there.
    case M::kCmdSelect: return m_selectMode && selected == 1;
    case M::kCmdFind: return rows > 0;
    case M::kCmdFindNext: return rows > 0 && Searched();
    default: return true;
  }
}

// Viewing trips has neither a button in kVehicleTools nor a key in kVehicleKeys; this menu offers
// it.
void LVehicleListWindow::PopUpMenu() {
  PopUpMenuRows({{M::kCmdAdd, "Add a new vehicle"}, {M::kCmdDelete, "Delete selected vehicle(s)"},
                 {M::kCmdEdit, "Edit selected vehicle"}, {M::kCmdViewTrips, "View trips for selected vehicle"},
                 {0, nullptr}, {M::kCmdFind, "Find vehicle"}, {M::kCmdFindNext, "Find next vehicle"}},
                kVehicleKeys, kMileageKeyCount);
}

void LVehicleListWindow::OnCommand(int command, int extraDetail) {
  // Commands other than viewing trips belong to the base class. The states are updated after
  // ViewTrips because the trip window may have been open in between.
  if (command != M::kCmdViewTrips) {
    LRecordListWindow::OnCommand(command, extraDetail);
    return;
  }
  ViewTrips();
  UpdateCommandStates();
}

void LVehicleListWindow::Edit(bool adding) {
  LShortString key;
  if (!adding) {
    const std::vector<std::string> names = LListViewSelectedColumnTexts(this, M::kList, 0);
    // The menu and toolbar states already require one selected row, but the selection is checked
    // again here because an empty key would open the dialog for a new vehicle.
    if (names.size() != 1 || names[0].empty()) return;
    key = names[0].c_str();
  }
  // The key now holds the saved name, so a vehicle renamed from Van to Truck is selected again
  // under Truck, and a new one is selected too.
  if (ShowVehicleDlg(this, m_business, key)) Fill(key.c_str());
}

void LVehicleListWindow::DeleteSelected() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, M::kList, 0);
  if (names.empty()) return;
  // One confirmation covers the whole selection; anything but a saved outcome ends here before a
  // vehicle is touched.
  if (!LRunOperation(this, [&](const LAnswers& answers) { return ConfirmDeleteVehicles(answers); })) return;
  for (const std::string& name : names) {
    LOperationOutcome outcome;
    // Answers are new for each vehicle, so a yes given for one does not carry over to the next.
    // The first call asks nothing on the user's behalf: if it comes back with a question, the
    // vehicle is tried a second time with the answer.
    LAnswers answers;
    outcome = DeleteVehicle(m_business, name.c_str(), answers);
    if (outcome.IsQuestion()) {
      answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                      outcome.yesButton.c_str(), outcome.noButton.c_str()));
      outcome = DeleteVehicle(m_business, name.c_str(), answers);
    }
    // A failure is reported and the loop goes on, so vehicles after it are still tried and those
    // before it stay deleted. The refill below then shows what remains.
    if (outcome.kind == LOutcomeKind::kFailed) LShowErrorMessage(this, outcome.message.c_str());
  }
  Fill();
}

void LVehicleListWindow::ViewTrips() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, M::kList, 0);
  if (names.size() != 1 || names[0].empty()) return;
  // Used as a check before the window opens: a saved outcome means go ahead, and otherwise its
  // message is shown, under a default title when it brings none.
  const LOperationOutcome outcome = ViewVehicleTrips(m_business, names[0].c_str());
  if (!outcome.IsSaved()) {
    LMessageBox box(m_view, outcome.message.c_str(), outcome.title.IsEmpty() ? "No Recorded Trips" : outcome.title.c_str());
    box.Show();
    return;
  }
  LMileageListWindow trips(m_business, names[0].c_str());
  trips.Run(this);
}

// ---- The trip list ----

bool LMileageListWindow::Sorter::SortKey(int column, const char* text, int64_t* key) const {
  // A date becomes (year * 13 + month) * 32 + day: 2024-03-05 gives (26312 + 3) * 32 + 5 = 842085.
  // Months stay below 13 and days below 32, so later dates get larger keys and no two dates share
  // one. A text that is not a date gets 0 and sorts before them.
  if (column == 4 || column == 5) {
    int y = 0, m = 0, d = 0;
    *key = sscanf(text, "%d-%d-%d", &y, &m, &d) == 3 ? (y * 13 + m) * 32 + d : 0;
    return true;
  }
  // Compared as numbers, so 300 comes before 1200, which text order would reverse; an empty cell
  // counts as 0.
  if (column == 6) {
    *key = strtoll(text, nullptr, 10);
    return true;
  }
  return false;
}

// A null vehicle is stored as empty. The name is kept as a member because Fill passes it to
// ListTrips each time, so a refill after another process's change stays limited to the same
// vehicle.
LMileageListWindow::LMileageListWindow(LProfile& profile, const char* vehicle)
    : LRecordListWindow(profile, kTripList, false), m_vehicle(vehicle ? vehicle : "") {}

void LMileageListWindow::OnCreate() {
  // The 3 is the number of rows in kTripTools and has to change with that table.
  CreateFrame(kTripTools, 3, kTripKeys, kMileageKeyCount);
  CreateList();
  Fill();
  if (m_business.IsOpen()) {
    LShortString table;
    if (LOpenTable(table, m_business.DataFolder(), kMileageTable, "ID"))
      m_refresh.Watch(this, M::kList, 0, {table.c_str()}, [this] { Fill(); });
  }
  UpdateCommandStates();
}

void LMileageListWindow::Fill(const char* select) {
  const std::string selected = SelectionToKeep(select, 0);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, M::kList);
  std::vector<std::vector<std::string>> rows;
  ListTrips(m_business, m_vehicle.c_str(), rows);
  for (const auto& row : rows) {
    // Holds pointers into the cells of row, which stay valid for this pass of the loop. The number
    // of cells comes from ListTrips and is expected to match kTripColumns.
    std::vector<const char*> texts;
    for (const std::string& cell : row) texts.push_back(cell.c_str());
    LListViewAddRowTexts(this, M::kList, texts.data(), static_cast<int>(texts.size()));
  }
  Resort(selected);
}

bool LMileageListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, M::kList);
  const int rows = LListViewGetRowCount(this, M::kList);
  switch (command) {
    case M::kCmdDelete: return selected > 0;
    case M::kCmdEdit: return selected == 1;
    case M::kCmdFind: return rows > 0;
    case M::kCmdFindNext: return rows > 0 && Searched();
    default: return true;
  }
}

void LMileageListWindow::PopUpMenu() {
  PopUpMenuRows({{M::kCmdAdd, "Add a new trip"}, {M::kCmdDelete, "Delete selected trip(s)"},
                 {M::kCmdEdit, "Edit selected trip"}, {0, nullptr}, {M::kCmdFind, "Find a trip"},
                 {M::kCmdFindNext, "Find next trip"}},
                kTripKeys, kMileageKeyCount);
}

void LMileageListWindow::Edit(bool adding) {
  LShortString key;
  if (!adding) {
    const std::vector<std::string> keys = LListViewSelectedColumnTexts(this, M::kList, 0);
    if (keys.size() != 1 || keys[0].empty()) return;
    key = keys[0].c_str();
  }
  // Copied before the dialog runs, since the dialog has the key by reference. An edited trip is
  // selected again by its number; after adding, no key is known, so Fill gets null and the choice
  // is left to SelectionToKeep.
  const std::string edited = key.c_str();
  if (ShowVehicleMileageDlg(this, m_business, key)) Fill(edited.empty() ? nullptr : edited.c_str());
}

void LMileageListWindow::DeleteSelected() {
  // The selected trips go to DeleteTrips together, so a question is put once for the whole
  // selection and not once for each trip, unlike the deletion of vehicles.
  const std::vector<std::string> keys = LListViewSelectedColumnTexts(this, M::kList, 0);
  if (keys.empty()) return;
  (void)LRunOperation(this, [&](const LAnswers& answers) { return DeleteTrips(m_business, keys, answers); });
  // Refilled whatever the outcome, which is why the result above is dropped; LRunOperation has
  // already shown a refusal or failure.
  Fill();
}

void ShowVehicleList(LWindow* owner, LProfile& profile) {
  // Opened without select mode, so there is no Select button and double use as a picker is left to
  // the trip dialog.
  LVehicleListWindow window(profile, false);
  window.Run(owner);
}

void ShowMileageList(LWindow* owner, LProfile& profile) {
  // No vehicle is named here, whereas ViewTrips passes the selected one.
  LMileageListWindow window(profile, "");
  window.Run(owner);
}
