#pragma once
// Vehicles and trips without a window: the tables "Vehicles" (key = the vehicle's name,
// Description) and "Mileage" (one numbered record per trip), the checked saves of the vehicle and
// trip dialogs and pages, the scans over a vehicle's trips, renaming and deleting a vehicle with
// its trips, and the rows, delete and find of the vehicle and trip lists.
//
// No trip is left naming a vehicle that does not exist, also while another process saves trips:
//   - a rename first makes the new vehicle (marked RenamingFrom), moves the trips, then in one
//     store step leaves a redirection old -> new in the table VehicleRenames and deletes the old
//     vehicle, and moves the trips once more. A trip saved for the old name finds the redirection
//     and is saved under the new name; one whose vehicle vanished just after it was checked is
//     moved by its save as well. A rename that stops part-way leaves both vehicles and is
//     finished by renaming again, or taken back by UndoVehicleRename;
//   - a vehicle whose trips could not all be deleted is kept.
// A new vehicle of a name removes that name's redirection.
//
// Thread safety: reentrant; a business context and its records belong to one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"
#include "reports/trip_summaries.h"

class LProfile;

inline constexpr const char* kVehicleRenamesTable = "VehicleRenames";
// On a new vehicle while a rename is under way: the old name.
inline constexpr const char* kVehicleRenamingFrom = "RenamingFrom";

// ---- Vehicles.

struct LVehicleValues {
  LShortString name;         // 102
  LShortString description;  // 104
  LShortString formerName;   // the key of the vehicle edited; empty for a new vehicle
  LFormBase formBase;        // what the form showed (LRememberForm over VehicleFormFields)
};
// The fields of the vehicle form, each with the dialog's control and the page's field that show it.
const std::vector<LFormField<LVehicleValues>>& VehicleFormFields();
// The table's layout against LVehicleValues: the form does not show the key it edits and its base.
LFormTableLayout VehicleFormLayout();
// The stored vehicle of key as the dialog shows it; false when there is none.
bool ReadVehicleValues(LProfile& profile, const char* key, LVehicleValues& values);

// The vehicle dialog's OK: the name and description trimmed and checked ("Vehicle name cannot be
// blank", a name with control bytes or too long for a record, "Vehicle description cannot be
// blank", "A vehicle with this name already exists. Please choose a different name"), then the
// new vehicle created, or the edited one renamed with its trips and its description set. Saved
// with savedName holding the name; saved without writing when the edited vehicle has gone.
LOperationOutcome SaveVehicle(LProfile& profile, const LVehicleValues& values, LShortString& savedName);

// Renames the vehicle oldName to newName with every trip (see the file comment). Refused (102)
// when another vehicle has the new name or oldName has none and no rename of it is under way;
// Failed, saying so, when a record could not be written (both vehicles then stay).
LOperationOutcome RenameVehicle(LProfile& profile, const char* oldName, const char* newName);
// Takes back a rename that stopped part-way: the trips go back to oldName, the new vehicle goes.
LOperationOutcome UndoVehicleRename(LProfile& profile, const char* oldName, const char* newName);

// Every trip whose Vehicle is oldName gets newName, in batches of locked changes. False when a
// trip could not be rewritten (the others stay rewritten).
[[nodiscard]] bool RenameVehicleInMileage(LProfile& profile, const char* oldName, const char* newName);
// True when a trip names the vehicle.
bool VehicleHasMileage(LProfile& profile, const char* vehicle);
// Deletes every trip of the vehicle in one store step; false (nothing deleted) when a trip could
// not be deleted.
[[nodiscard]] bool DeleteVehicleMileage(LProfile& profile, const char* vehicle);

// The vehicle list's delete of one vehicle after its first question (LQuestion::kDeleteVehicles,
// asked by the list for the selection): a vehicle with trips asks kDeleteVehicleMileage ("%s has
// mileage accrued. ...", "Delete Associated Mileage"); yes deletes its trips, then the vehicle;
// no leaves both (cancelled). Failed, the vehicle kept, when its trips could not all be deleted.
LOperationOutcome DeleteVehicle(LProfile& profile, const char* name, const LAnswers& answers);
// The first question of the vehicle list's delete: kQuestion until answered, then cancelled or
// saved (go on with DeleteVehicle for each selected vehicle).
LOperationOutcome ConfirmDeleteVehicles(const LAnswers& answers);

// ---- Trips.

struct LTripValues {
  LShortString key;            // empty for a new trip; the new number after its save
  LShortString vehicle;        // 103
  LShortString customer;       // 108
  LShortString jobCode;        // 112
  LShortString startDate;      // 114, "YYYY-MM-DD"
  LShortString endDate;        // 116
  LShortString odometerStart;  // 118
  LShortString odometerEnd;    // 120
  LLongString notes;           // 124
  LFormBase formBase;          // what the form showed (LRememberForm over TripFormFields)
};
// The fields of the trip form, each with the dialog's control and the page's field that show it.
const std::vector<LFormField<LTripValues>>& TripFormFields();
// The table's layout against LTripValues: the form does not show the key it edits and its base.
LFormTableLayout TripFormLayout();
// The stored trip of key as the dialog shows it; false when there is none.
bool ReadTripValues(LProfile& profile, const char* key, LTripValues& values);

// The total the dialog shows: end - start when end is not 0, else 0, each reading taken from its
// leading digits; 0 when a reading is beyond 32 bits.
int64_t LTripTotal(const char* odometerStart, const char* odometerEnd);

// The trip dialog's OK: the checks in their order with their texts ("Vehicle name can't be
// blank.", "Trip start date can't be after trip end date.", "Odometer start cannot be negative.",
// "Odometer end must be greater than zero.", "Odometer total must be greater than zero."; readings
// that are not whole numbers or lie beyond 32 bits are refused too), then in one store step: the
// vehicle (made when missing, a renamed one followed), the customer (made, or made active; a
// renamed one followed to its new name), the
// trip with OdometerTotal = end - start. A trip edited by another form since this one opened is
// refused naming the fields both changed. An edited trip that has gone is not made again.
LOperationOutcome SaveTrip(LProfile& profile, LTripValues& values);

// The trip list's delete after its question (kDeleteTrips, "Are you sure you want to delete the
// selected trip(s)?", "Delete Trip"), in one store step.
LOperationOutcome DeleteTrips(LProfile& profile, const std::vector<std::string>& keys, const LAnswers& answers);

// ---- The lists.

// Vehicle list rows {name, description}, in name order.
void ListVehicles(LProfile& profile, std::vector<std::vector<std::string>>& rows);
// Trip list rows {key, vehicle, customer, job code, start, end, total}, in key order, of every
// trip or of those whose Vehicle is vehicle.
void ListTrips(LProfile& profile, const char* vehicle, std::vector<std::vector<std::string>>& rows);
// The columns the lists' find searches.
inline const std::vector<int> kVehicleFindColumns = {0, 1};
inline const std::vector<int> kTripFindColumns = {1, 2, 3, 4, 5};

// View trips: saved when the vehicle has trips (the caller opens the trip list on it); otherwise
// kRefused with "This vehicle does not have any recorded trips." titled "No Recorded Trips".
LOperationOutcome ViewVehicleTrips(LProfile& profile, const char* vehicle);
