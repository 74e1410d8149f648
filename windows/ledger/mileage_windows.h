#pragma once
// The mileage log's windows: the vehicle dialog (a vehicle's name and description; a rename takes
// its trips along, SaveVehicle), the trip dialog (one trip, SaveTrip), the vehicle list (add,
// edit, delete with the trips, view trips, find; in select mode it picks a vehicle for the trip
// dialog) and the trip list (every trip or one vehicle's, add, edit, delete, find). The web pages
// for mileage read and write the same records through the same operations (ledger/mileage.h).
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands of the two dialogs.
namespace LMileageDialogIds {
enum : int {
  // The vehicle dialog.
  kVehicleName = 102, kVehicleNameLabel = 103, kVehicleDescription = 104, kVehicleDescriptionLabel = 105,
  // The trip dialog.
  kVehicle = 103, kVehicleLabel = 104, kVehicleList = 105, kVehicleEdit = 106, kCustomer = 108, kCustomerLabel = 109,
  kCustomerList = 110, kCustomerEdit = 111, kJobCode = 112, kJobCodeLabel = 113, kStartDate = 114,
  kStartDateLabel = 115, kEndDate = 116, kEndDateLabel = 117, kOdometerStart = 118, kOdometerStartLabel = 119,
  kOdometerEnd = 120, kOdometerEndLabel = 121, kTotal = 122, kTotalLabel = 123, kNotes = 124, kNotesLabel = 125,
  kCmdTotal = 1000, kCmdStartChanged = 1001, kCmdVehicleChanged = 1002, kCmdCustomerChanged = 1003,
};
}  // namespace LMileageDialogIds

// Control IDs and commands of the two lists.
namespace LMileageListIds {
enum : int {
  kList = 101,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdFind = 1004, kCmdFindNext = 1005, kCmdMenu = 1006,
  kCmdDoubleClick = 1007, kCmdSelection = 1008, kCmdViewTrips = 1009, kCmdSelect = 1010, kCmdNothing = 1999,
};
}  // namespace LMileageListIds

// The vehicle dialog for key (empty: a new vehicle) over owner; true when saved, key then holding
// the saved name.
bool ShowVehicleDlg(LWindow* owner, LProfile& profile, LShortString& key);
// The trip dialog for key (empty: a new trip) over owner; true when the trip was saved.
bool ShowVehicleMileageDlg(LWindow* owner, LProfile& profile, LShortString& key);

class LVehicleListWindow : public LRecordListWindow {
 public:
  LVehicleListWindow(LProfile& profile, bool selectMode);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  void Fill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;

 private:
  void PopUpMenu() override;
  void Edit(bool adding) override;
  void DeleteSelected() override;
  void ViewTrips();
};

class LMileageListWindow : public LRecordListWindow {
 public:
  // vehicle: the trips of that vehicle only; empty for every trip.
  LMileageListWindow(LProfile& profile, const char* vehicle);

  void OnCreate() override;
  void Fill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;

 private:
  // Dates sort as dates, the odometer total as a number.
  class Sorter : public LListViewSorter {
   public:
    Sorter() : LListViewSorter(0) {}
    bool SortKey(int column, const char* text, int64_t* key) const override;
  };

  LListViewSorter& ListSorter() override { return m_sorter; }
  void PopUpMenu() override;
  void Edit(bool adding) override;
  void DeleteSelected() override;

  std::string m_vehicle;
  Sorter m_sorter;
};

// The main window's Vehicles command (3018) and Mileage command (3019, every trip).
void ShowVehicleList(LWindow* owner, LProfile& profile);
void ShowMileageList(LWindow* owner, LProfile& profile);
