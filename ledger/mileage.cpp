// Vehicles and trips: the table helpers and name checks, the trip scans, renaming and deleting a
// vehicle, the vehicle save, the trip save, then the lists.
#include "ledger/mileage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "business/context/profile.h"
#include "business/records/customer_renames.h"
#include "business/records/record_keys.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/text/scanning.h"
#include "reports/report_support.h"

namespace {

// These two texts also answer for a table that could not be opened, not just for a failed write.
constexpr const char* kVehicleNotDurable = "The vehicle could not be saved.";
constexpr const char* kTripNotDurable = "The trip could not be saved.";
constexpr const char* kDuplicateVehicle = "A vehicle with this name already exists. Please choose a different name";
// A redirection is a record of kVehicleRenamesTable whose key is the old vehicle name and whose
// field of this name holds the new one. After "Van" becomes "Truck", the record "Van" holds
// "Truck".
constexpr const char* kRenamedTo = "RenamedTo";
// Trips changed or deleted per store step: each kept trip holds its file open and locked until the
// step's commit, which writes them together and makes them durable with one sync of the disk (a
// step of this size syncs whole file systems, see kLStoreStepFileSystemSyncFrom), so a vehicle's
// many trips go in large steps.
constexpr size_t kTripsPerStep = 2048;

bool Table(LProfile& profile, const char* name, LShortString& out) {
  // Every writer of trips keeps their look-up table current.
  if (strcmp(name, kMileageTable) == 0) LRegisterMileageIndex();
  return profile.m_dataStore && profile.m_dataStore->OpenTable(out, name);
}

// A missing field gives an empty text. The rename code relies on this: a vehicle without the
// kVehicleRenamingFrom mark never equals an old name that is not empty.
std::string FieldText(const LDataRecord& record, const char* name) {
  LLongString value;
  record.GetLongString(name, "", value);
  return value.c_str();
}

// The checks of a name that becomes a vehicle's key: blank (after trimming), control bytes or path
// separators, a record path that would not fit.
bool CheckVehicleName(const char* folder, const char* text, int32_t control, const char* blank, LShortString& name,
                      LOperationOutcome& outcome) {
  // The trimmed text is what gets checked and handed back, so "  Van 1 " is stored under the key
  // "Van 1". Callers must go on with name, not with the text they passed in.
  LTrimmedCopy(text, name);
  switch (LCheckRecordKey(folder, name.c_str())) {
    case LKeyCheck::kOk: return true;
    case LKeyCheck::kEmpty: outcome = LOperationOutcome::Refused(control, "Vehicle", blank); return false;
    case LKeyCheck::kTooLong:
      outcome = LOperationOutcome::Refused(control, "Vehicle", "Vehicle name is too long.");
      return false;
    case LKeyCheck::kBadCharacter:
      outcome = LOperationOutcome::Refused(control, "Vehicle",
                                           "Vehicle name cannot contain control characters, '/' or '\\'.");
      return false;
  }
  return false;
}

// Creates a record that does not exist yet with the given fields; declines, setting existed, when
// its file is there.
class CreateOnlyChange : public LRecordChange {
 public:
  // Keeps the pointers without copying, so the folder and key texts must outlive the change. The
  // same holds for the other change classes here.
  CreateOnlyChange(const char* folder, const char* key) : m_folder(folder), m_key(key) {}
  std::vector<std::pair<std::string, std::string>> fields;
  bool existed = false;
  bool Apply(LDataRecord& record) override {
    // The look happens inside the change, so a record that someone else made after the caller's
    // own check is still noticed. The caller reads existed to tell a duplicate name from a failed
    // write.
    if (LRecordExists(m_folder, m_key)) {
      existed = true;
      return false;
    }
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    return true;
  }
  bool OnlyCreates() const override { return true; }

 private:
  const char* m_folder;
  const char* m_key;
};

// Sets Vehicle to the new name on a trip that still names the old one; declines every other
// record, setting declined, so that a trip moved or deleted meanwhile stays as it is and none is
// made.
class VehicleNameChange : public LRecordChange {
 public:
  VehicleNameChange(const char* from, const char* to) : m_from(from), m_to(to) {}
  bool declined = false;
  bool applied = false;
  bool Apply(LDataRecord& record) override {
    LShortString vehicle;
    record.GetString("Vehicle", "", vehicle);
    // A trip that is no longer there reads with an empty vehicle and so is declined too. The
    // comparison is exact: "van" is not "Van".
    if (strcmp(vehicle.c_str(), m_from) != 0) {
      declined = true;
      return false;
    }
    record.SetString("Vehicle", m_to);
    applied = true;
    return true;
  }

 private:
  const char* m_from;
  const char* m_to;
};

// The keys of the trips of vehicle, in key order.
void TripsOf(const std::vector<LTripSummary>& trips, const char* vehicle, std::vector<std::string>& keys) {
  keys.clear();
  for (const LTripSummary& trip : trips)
    if (trip.vehicle == vehicle) keys.push_back(trip.key);
}
void TripsOf(LProfile& profile, const char* vehicle, std::vector<std::string>& keys) {
  TripsOf(*LReadTripSummaries(profile), vehicle, keys);
}

// The redirection of a vehicle name that was renamed away; false when there is none.
bool RenamedVehicle(const char* renames, const char* name, LShortString& to) {
  LDataRecord redirect;
  if (!LReadReportRecord(renames, name, redirect)) return false;
  redirect.GetString(kRenamedTo, "", to);
  // A redirection that is empty or leads to its own name counts as none, which keeps
  // ResolveVehicle from stepping on the spot.
  return !to.IsEmpty() && strcmp(to.c_str(), name) != 0;
}

// Makes a trip's vehicle when it is missing, unless it was renamed away: the redirection is read
// while the vehicle's file is found missing under the record's own creation, so a rename that
// deletes the vehicle between a look and the creation cannot have it made again.
class TripVehicleChange : public LRecordChange {
 public:
  TripVehicleChange(const char* vehicles, const char* renames, const char* key)
      : m_vehicles(vehicles), m_renames(renames), m_key(key) {}
  bool existed = false;
  LShortString renamedTo;
  bool Apply(LDataRecord&) override {
    if (LRecordExists(m_vehicles, m_key)) {
      existed = true;
      return false;
    }
    // True lets the record be made with its key alone, without a description. When a redirection
    // exists the creation is declined and renamedTo tells the caller where to look next.
    return !RenamedVehicle(m_renames, m_key, renamedTo);
  }
  bool OnlyCreates() const override { return true; }

 private:
  const char* m_vehicles;
  const char* m_renames;
  const char* m_key;
};

// The vehicle a trip for name is saved under, made when it is missing: name while it has a
// record, else where its redirections lead (at most 16 steps). False when it could not be made.
bool ResolveVehicle(const char* vehicles, const char* renames, const char* name, LShortString& out) {
  // With "Van" renamed to "Truck" and "Truck" to "Lorry", a trip for "Van" takes three passes:
  // "Van" and "Truck" are missing but redirected, and "Lorry" has a record, so out ends as
  // "Lorry".
  out = name;
  for (int step = 0; step < 16; ++step) {
    TripVehicleChange change(vehicles, renames, out.c_str());
    if (LChangeRecordLocked(vehicles, out.c_str(), change) || change.existed) return true;
    // Neither written, nor there already, nor redirected: the creation itself failed.
    if (change.renamedTo.IsEmpty()) return false;
    out = change.renamedTo;
  }
  // Reached when all 16 passes were redirected, as happens when redirections form a ring. The last
  // name is then accepted only if it has a record; none is made.
  return LRecordExists(vehicles, out.c_str());
}

}  // namespace

// ---- Trip scans.

bool RenameVehicleInMileage(LProfile& profile, const char* oldName, const char* newName) {
  // Moves the trips of oldName to newName in batches. Batches committed before a failure stay
  // moved, so after false the trips may be split between both names; calling again picks up those
  // still under oldName.
  LShortString folder;
  if (!Table(profile, kMileageTable, folder)) return false;
  // The stamp before the reading, so that the trips kept afterwards are known to be current.
  std::string epoch;
  unsigned long long countBefore = 0;
  const bool stamped = LReadTableChangeStamp(folder.c_str(), epoch, countBefore);
  // These summaries are a snapshot. Trips may change before their turn comes, which is why each
  // one is checked again by VehicleNameChange when its record is opened.
  const auto trips = LReadTripSummaries(profile);
  std::vector<std::string> keys;
  TripsOf(*trips, oldName, keys);
  size_t changed = 0;
  // With 5000 trips the batches hold 2048, 2048 and 904.
  for (size_t first = 0; first < keys.size(); first += kTripsPerStep) {
    bool moved = true;
    LRecordStoreStep step;
    for (size_t i = first; i < keys.size() && i < first + kTripsPerStep && moved; ++i) {
      VehicleNameChange change(oldName, newName);
      // A declined trip no longer names oldName, so there is nothing left to move and it does not
      // count as a failure.
      moved = LChangeRecordLocked(folder.c_str(), keys[i].c_str(), change) || change.declined;
      if (change.applied && moved) ++changed;
    }
    // A trip that could not be moved drops its batch: each batch is moved wholly or not at all.
    if (!moved || !step.Commit()) return false;
  }
  // Passes on the stamp from before the reading and the number of trips really changed, without
  // the declined ones, so that the kept summaries can be matched to the table's state. Without a
  // stamp, or with nothing moved, there is nothing to carry over.
  if (stamped && changed > 0) LKeepMovedTrips(folder.c_str(), epoch, countBefore, *trips, oldName, newName, changed);
  return true;
}

// A null or empty name has no trips by definition, even if some trip was stored without a vehicle.
bool VehicleHasMileage(LProfile& profile, const char* vehicle) {
  if (!vehicle || !*vehicle) return false;
  const auto trips = LReadTripSummaries(profile);
  return std::any_of(trips->begin(), trips->end(), [vehicle](const LTripSummary& t) { return t.vehicle == vehicle; });
}

// Deletes every trip that names the vehicle when the summaries are read; a trip saved under it
// later is not covered. True also when there were none.
bool DeleteVehicleMileage(LProfile& profile, const char* vehicle) {
  LShortString folder;
  if (!Table(profile, kMileageTable, folder)) return false;
  std::vector<std::string> keys;
  TripsOf(profile, vehicle, keys);
  for (size_t first = 0; first < keys.size(); first += kTripsPerStep) {
    bool deleted = true;
    LRecordStoreStep step;
    // A trip that is already gone counts as deleted. Only a record that is still there after the
    // attempt ends the loop.
    for (size_t i = first; i < keys.size() && i < first + kTripsPerStep && deleted; ++i)
      deleted = LDeleteRecord(folder.c_str(), keys[i].c_str()) || !LRecordExists(folder.c_str(), keys[i].c_str());
    // Unlike the rename, a batch with a failed trip is still committed: the trips deleted before
    // the failure stay deleted, and false tells the caller that some remain.
    if (!step.Commit() || !deleted) return false;
  }
  return true;
}

// ---- Renaming and deleting vehicles.

LOperationOutcome RenameVehicle(LProfile& profile, const char* oldName, const char* newName) {
  // The steps are ordered so that a stop at any point can be resumed or undone: make the new
  // vehicle with a mark naming the old one, move the trips, write the redirection and remove the
  // old vehicle together, move late trips, and clear the mark last.
  LShortString vehicles, renames;
  if (!Table(profile, kVehiclesTable, vehicles) || !Table(profile, kVehicleRenamesTable, renames))
    return LOperationOutcome::Failed(kVehicleNotDurable);
  if (strcmp(oldName, newName) == 0) return LOperationOutcome::Saved();
  LDataRecord record;
  // If a rename of "Van" to "Truck" stopped half-way, "Truck" exists and its mark holds "Van". The
  // same rename then skips the creation and goes on with the trips. Any other "Truck" is a
  // different vehicle and the name is refused.
  if (record.Load(vehicles.c_str(), newName)) {
    // Only a rename of oldName that stopped part-way may find the new vehicle there.
    if (FieldText(record, kVehicleRenamingFrom) != oldName)
      return LOperationOutcome::Refused(102, "Vehicle", kDuplicateVehicle);
    record.Reset();
  } else {
    if (!record.Load(vehicles.c_str(), oldName))
      return LOperationOutcome::Refused(102, "Vehicle", "The vehicle no longer exists.");
    CreateOnlyChange create(vehicles.c_str(), newName);
    // Copies every live field, not just the description, so fields this code does not know survive
    // the rename. The old vehicle may carry a mark from its own unfinished rename; that one is
    // left behind and replaced by the mark for this rename.
    for (const LDataField* f = record.FirstField(); f; f = f->m_next)
      if (f->IsLive() && strcmp(f->m_name, kVehicleRenamingFrom) != 0) create.fields.emplace_back(f->m_name, f->m_value.c_str());
    create.fields.emplace_back(kVehicleRenamingFrom, oldName);
    record.Reset();
    // The new vehicle and the end of an old redirection of its name are one step.
    LRecordStoreStep step;
    // The name was free at the look above, but another writer may have taken it since; that is
    // reported as a duplicate, not as a failure.
    if (!LChangeRecordLocked(vehicles.c_str(), newName, create)) {
      if (create.existed) return LOperationOutcome::Refused(102, "Vehicle", kDuplicateVehicle);
      return LOperationOutcome::Failed(kVehicleNotDurable);
    }
    // A redirection left on newName from an earlier rename would mislead trips once this vehicle
    // is gone. It is fine if there was none; what matters is that no record remains.
    if ((!LDeleteRecord(renames.c_str(), newName) && LRecordExists(renames.c_str(), newName)) || !step.Commit())
      return LOperationOutcome::Failed(kVehicleNotDurable);
  }
  const char* partly =
      "The vehicle's trips could not all be moved to its new name. Both vehicles are kept: rename it again to finish, "
      "or undo the rename.";
  if (!RenameVehicleInMileage(profile, oldName, newName)) return LOperationOutcome::Failed(partly);
  {
    // The redirection becomes visible before the old vehicle goes, so a trip saver that finds the
    // old vehicle gone also finds where it went.
    LRecordStoreStep step;
    LDataRecord redirect;
    redirect.Bind(renames.c_str(), oldName);
    redirect.SetString(kRenamedTo, newName);
    // Short-circuits, so the step is committed only when the redirection was written and the old
    // vehicle is gone. Otherwise both vehicles remain and the mark still allows another try.
    if (!redirect.Commit() || (!LDeleteRecord(vehicles.c_str(), oldName) && LRecordExists(vehicles.c_str(), oldName)) ||
        !step.Commit())
      return LOperationOutcome::Failed(partly);
  }
  // Trips saved under the old name while the first pass ran.
  if (!RenameVehicleInMileage(profile, oldName, newName)) return LOperationOutcome::Failed(partly);
  // Until the mark is cleared, the rename can be repeated or undone. Afterwards UndoVehicleRename
  // refuses, because the field no longer names the old vehicle.
  if (record.Load(vehicles.c_str(), newName)) {
    record.DeleteField(kVehicleRenamingFrom);
    if (!record.Commit()) return LOperationOutcome::Failed(kVehicleNotDurable);
  }
  return LOperationOutcome::Saved();
}

// Takes back a rename that did not finish; the mark on the new vehicle is the proof of it. The new
// vehicle is deleted last, so if moving the trips fails it is still there with its mark and the
// undo can be called again.
LOperationOutcome UndoVehicleRename(LProfile& profile, const char* oldName, const char* newName) {
  LShortString vehicles, renames;
  if (!Table(profile, kVehiclesTable, vehicles) || !Table(profile, kVehicleRenamesTable, renames))
    return LOperationOutcome::Failed(kVehicleNotDurable);
  LDataRecord record;
  if (!record.Load(vehicles.c_str(), newName) || FieldText(record, kVehicleRenamingFrom) != oldName)
    return LOperationOutcome::Refused(102, "Vehicle", "No rename of this vehicle is under way.");
  // The old vehicle comes back (the rename may have removed it already) before its trips do.
  CreateOnlyChange restore(vehicles.c_str(), oldName);
  // The new vehicle's record is the source because the old one may be gone already. The mark is
  // dropped, as the restored vehicle is not itself being renamed.
  for (const LDataField* f = record.FirstField(); f; f = f->m_next)
    if (f->IsLive() && strcmp(f->m_name, kVehicleRenamingFrom) != 0) restore.fields.emplace_back(f->m_name, f->m_value.c_str());
  record.Reset();
  // An old vehicle that still exists is kept as it is. That is the usual case when the rename
  // stopped while moving trips.
  if (!LChangeRecordLocked(vehicles.c_str(), oldName, restore) && !restore.existed)
    return LOperationOutcome::Failed(kVehicleNotDurable);
  (void)LDeleteRecord(renames.c_str(), oldName);
  // Moves all trips that name the new vehicle, including those entered under the new name since
  // the rename began.
  if (!RenameVehicleInMileage(profile, newName, oldName))
    return LOperationOutcome::Failed("The vehicle's trips could not all be moved back.");
  (void)LDeleteRecord(vehicles.c_str(), newName);
  return LOperationOutcome::Saved();
}

// One question for the whole selection, to be asked before DeleteVehicle runs for each name. Saved
// here means only that the user agreed; nothing has been deleted yet.
LOperationOutcome ConfirmDeleteVehicles(const LAnswers& answers) {
  LOperationOutcome outcome;
  if (LAskUnlessAnswered(answers, LQuestion::kDeleteVehicles, outcome,
                         "Are you sure you want to delete the selected vehicle(s)?", "Delete Vehicle", "Delete",
                         "Cancel"))
    return outcome;
  return LOperationOutcome::Saved();
}

// Trips go before the vehicle, so a failure never leaves trips whose vehicle was deleted here. An
// empty name or a table that does not open gives Saved with nothing done.
LOperationOutcome DeleteVehicle(LProfile& profile, const char* name, const LAnswers& answers) {
  LShortString vehicles;
  if (!name || !*name || !Table(profile, kVehiclesTable, vehicles)) return LOperationOutcome::Saved();
  // The second question comes up only for a vehicle that has trips. It names the vehicle, as
  // several may be deleted in one go.
  if (VehicleHasMileage(profile, name)) {
    const std::string text = std::string(name) +
                             " has mileage accrued. All associated mileage records will be deleted too. Would you "
                             "like to delete this vehicle and associated mileage record(s)?";
    LOperationOutcome outcome;
    if (LAskUnlessAnswered(answers, LQuestion::kDeleteVehicleMileage, outcome, text.c_str(),
                           "Delete Associated Mileage", "Delete", "Cancel"))
      return outcome;
    if (!DeleteVehicleMileage(profile, name))
      return LOperationOutcome::Failed("The vehicle's trips could not all be deleted, so the vehicle is kept.");
  }
  (void)LDeleteRecord(vehicles.c_str(), name);
  return LOperationOutcome::Saved();
}

// ---- The vehicle save.

const std::vector<LFormField<LVehicleValues>>& VehicleFormFields() {
  using V = LVehicleValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Vehicle Name", {LFormBind(B::kTrimmedText, 102, &V::name).OnPage(101)}),
      LFormBound<V>("Vehicle Description", {LFormBind(B::kTrimmedText, 104, &V::description).OnPage(102)}),
  };
  return fields;
}

LFormTableLayout VehicleFormLayout() {
  using V = LVehicleValues;
  // formerName and formBase have no control on the form. They are listed apart from the bound
  // fields, as the key and formBase are in TripFormLayout.
  return LFormLayoutOf<V>("LVehicleValues", VehicleFormFields(), {LFormSpanOf(&V::formerName), LFormSpanOf(&V::formBase)});
}

// Resets values first, so after false they are blank and hold nothing of an earlier vehicle.
bool ReadVehicleValues(LProfile& profile, const char* key, LVehicleValues& values) {
  values = LVehicleValues();
  LShortString vehicles;
  LDataRecord record;
  if (!key || !*key || !Table(profile, kVehiclesTable, vehicles) || !LReadReportRecord(vehicles.c_str(), key, record))
    return false;
  values.name = key;
  record.GetString("Description", "", values.description);
  // Marks the values as an edit of an existing vehicle. WriteVehicle takes an empty formerName for
  // a new one.
  values.formerName = key;
  return true;
}

namespace {

// Three cases: an empty former creates the vehicle, a former that has gone is reported as saved
// without making it again, and otherwise the vehicle is renamed if need be and its description
// written. saved is set only when the outcome is Saved.
LOperationOutcome WriteVehicle(LProfile& profile, const char* vehicles, const LShortString& name,
                               const LShortString& description, const LShortString& former, LShortString& saved) {
  if (former.IsEmpty()) {
    CreateOnlyChange create(vehicles, name.c_str());
    create.fields.emplace_back("Description", description.c_str());
    if (!LChangeRecordLocked(vehicles, name.c_str(), create)) {
      if (create.existed) return LOperationOutcome::Refused(102, "Vehicle", kDuplicateVehicle);
      return LOperationOutcome::Failed(kVehicleNotDurable);
    }
    LShortString renames;
    // The name may have been renamed away earlier. While this vehicle exists its record takes
    // precedence, but if it were deleted, an old redirection would send its name's new trips to
    // the other vehicle.
    if (Table(profile, kVehicleRenamesTable, renames)) (void)LDeleteRecord(renames.c_str(), name.c_str());
    saved = name;
    return LOperationOutcome::Saved();
  }
  if (!LRecordExists(vehicles, former.c_str())) {
    saved = name;
    return LOperationOutcome::Saved();  // gone meanwhile: not made again
  }
  // The rename comes first because the description is then written to the record under its new
  // name. If it fails, the description is left alone and the user gets the rename's message.
  if (name != former) {
    LOperationOutcome renamed = RenameVehicle(profile, former.c_str(), name.c_str());
    if (!renamed.IsSaved()) return renamed;
  }
  LDataRecord record;
  if (record.Load(vehicles, name.c_str())) {
    record.SetString("Description", description.c_str());
    if (!record.Commit()) return LOperationOutcome::Failed(kVehicleNotDurable);
  }
  saved = name;
  return LOperationOutcome::Saved();
}

}  // namespace

// Checks and trims the texts, then either writes directly or goes through the form merge.
// savedName receives the name as stored, which may differ from the typed one by its surrounding
// blanks.
LOperationOutcome SaveVehicle(LProfile& profile, const LVehicleValues& values, LShortString& savedName) {
  LShortString vehicles;
  if (!Table(profile, kVehiclesTable, vehicles)) return LOperationOutcome::Failed(kVehicleNotDurable);
  LOperationOutcome outcome;
  LShortString name, description;
  if (!CheckVehicleName(vehicles.c_str(), values.name.c_str(), 102, "Vehicle name cannot be blank", name, outcome))
    return outcome;
  LTrimmedCopy(values.description.c_str(), description);
  if (description.IsEmpty())
    return LOperationOutcome::Refused(104, "Description", "Vehicle description cannot be blank");
  // A new vehicle has nothing to merge with, and a form base that belongs to another key cannot
  // serve as the starting point, so both are written as given.
  if (values.formerName.IsEmpty() || !values.formBase.IsFor(values.formerName.c_str()))
    return WriteVehicle(profile, vehicles.c_str(), name, description, values.formerName, savedName);
  // The merge compares and stores the trimmed texts, so added blanks alone do not pass for an
  // edit.
  LVehicleValues checked = values;
  checked.name = name;
  checked.description = description;
  // ReadVehicleValues supplies the record as it stands now, and the writer gets the merged values.
  // The former name still comes from the form, since it says which vehicle to rename when the
  // merged name differs.
  return LSaveFormEdits(
      VehicleFormFields(), profile.DataFolder(), "vehicle", checked,
      [&](LVehicleValues& stored) { return ReadVehicleValues(profile, values.formerName.c_str(), stored); },
      [](LVehicleValues&, const LVehicleValues&) {},
      [&](const LVehicleValues& merged) {
        return WriteVehicle(profile, vehicles.c_str(), merged.name, merged.description, values.formerName,
                            savedName);
      });
}

// ---- The trip save.

const std::vector<LFormField<LTripValues>>& TripFormFields() {
  using V = LTripValues;
  using B = LFormBinding;
  // The table is built once and shared by the calls after that. The odometer total has no entry
  // because it is worked out from the two readings.
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Vehicle", {LFormBind(B::kTrimmedText, 103, &V::vehicle).OnPage(101)}),
      LFormBound<V>("Customer", {LFormBind(B::kTrimmedText, 108, &V::customer).OnPage(102)}),
      LFormBound<V>("Job Code", {LFormBind(B::kTrimmedText, 112, &V::jobCode).OnPage(103)}),
      LFormBound<V>("Trip Start Date", {LFormBind(B::kDate, 114, &V::startDate).OnPage(104)}),
      LFormBound<V>("Trip End Date", {LFormBind(B::kDate, 116, &V::endDate).OnPage(105)}),
      // Readings as typed: their leading digits count.
      LFormBound<V>("Odometer Start", {LFormBind(B::kTrimmedText, 118, &V::odometerStart).OnPage(106)}),
      LFormBound<V>("Odometer End", {LFormBind(B::kTrimmedText, 120, &V::odometerEnd).OnPage(107)}),
      LFormBound<V>("Notes", {LFormBind(B::kMultiLine, 124, &V::notes).OnPage(109)}),
  };
  return fields;
}

LFormTableLayout TripFormLayout() {
  using V = LTripValues;
  return LFormLayoutOf<V>("LTripValues", TripFormFields(), {LFormSpanOf(&V::key), LFormSpanOf(&V::formBase)});
}

// Like ReadVehicleValues, it blanks the values before looking, so false leaves no remains of
// another trip.
bool ReadTripValues(LProfile& profile, const char* key, LTripValues& values) {
  values = LTripValues();
  LShortString mileage;
  LDataRecord record;
  if (!key || !*key || !Table(profile, kMileageTable, mileage) || !LReadReportRecord(mileage.c_str(), key, record))
    return false;
  values.key = key;
  record.GetString("Vehicle", "", values.vehicle);
  record.GetString("Customer", "", values.customer);
  record.GetString("JobCode", "", values.jobCode);
  record.GetString("StartDate", "", values.startDate);
  record.GetString("EndDate", "", values.endDate);
  // Stored numbers become text because the form holds readings as typed. A trip without a reading
  // shows "0".
  values.odometerStart = std::to_string(record.GetInt("OdometerStart", 0)).c_str();
  values.odometerEnd = std::to_string(record.GetInt("OdometerEnd", 0)).c_str();
  record.GetLongString("Notes", "", values.notes);
  return true;
}

namespace {

enum class Reading { kOk, kNotNumber, kTooLarge };

// A reading typed as an optional '-' and decimal digits (surrounding blanks allowed), within 32
// bits; an empty text is 0.
Reading ParseReading(const char* text, int64_t* value) {
  *value = 0;
  // Blanks are removed only at the ends: " 120 " reads as 120, while "1 20" is not a number. A
  // null text is treated as empty and gives 0.
  std::string_view view = LTrimmedView(text ? text : "", LBlanks::kSpacesAndTabs);
  bool negative = false;
  if (!view.empty() && view.front() == '-') {
    negative = true;
    view.remove_prefix(1);
    // A lone '-' has no digits and is refused, although an empty text passes as 0.
    if (view.empty()) return Reading::kNotNumber;
  }
  int64_t n = 0;
  for (char c : view) {
    if (c < '0' || c > '9') return Reading::kNotNumber;
    n = n * 10 + (c - '0');
    // Testing after each digit keeps n far from overflowing, however long the text is. 2147483647
    // passes and 2147483648 does not. The first problem met decides the answer: "12x" is not a
    // number, but "99999999999x" is too large.
    if (n > std::numeric_limits<int32_t>::max()) return Reading::kTooLarge;
  }
  *value = negative ? -n : n;
  return Reading::kOk;
}

// The leading digits of a reading as the dialog's total reads them.
int64_t LeadingDigits(const char* text) {
  // Stops at the first character that is no digit: "120km" gives 120, while "-5" and " 7" give 0.
  // A value beyond 32 bits also gives 0 instead of an error, as this only feeds a displayed total.
  int64_t n = 0;
  for (const char* p = text ? text : ""; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > std::numeric_limits<int32_t>::max()) return 0;
  }
  return n;
}

// Turns ParseReading's answer into a refusal at the given control. Negative numbers pass here;
// SaveTrip sets the limits for each reading itself.
bool CheckReading(const char* text, int32_t control, const char* field, const char* label, int64_t* value,
                  LOperationOutcome& outcome) {
  switch (ParseReading(text, value)) {
    case Reading::kOk: return true;
    case Reading::kNotNumber:
      outcome = LOperationOutcome::Refused(control, field, (std::string(label) + " must be a whole number.").c_str());
      return false;
    case Reading::kTooLarge:
      outcome = LOperationOutcome::Refused(control, field,
                                           (std::string(label) + " must be at most 2147483647.").c_str());
      return false;
  }
  return false;
}

// Sets Active on a customer that exists; makes a key-only customer otherwise.
class TripCustomerChange : public LRecordChange {
 public:
  TripCustomerChange(const char* folder, const char* key) : m_folder(folder), m_key(key) {}
  bool Apply(LDataRecord& record) override {
    // A customer who had been made inactive becomes active again when a trip is saved for them.
    // Returning true in both cases is what creates the missing one.
    if (LRecordExists(m_folder, m_key)) record.SetString("Active", "1");
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
};

// Writes the trip and whatever it needs: its vehicle and its customer. key is both input and
// output: empty asks for a new trip, and the new key is put there. It relies on SaveTrip for the
// checks of dates and readings.
LOperationOutcome WriteTrip(LProfile& profile, const LTripValues& values, LShortString& key) {
  LShortString vehicles, renames, mileage, vehicle, customer, jobCode;
  if (!Table(profile, kVehiclesTable, vehicles) || !Table(profile, kVehicleRenamesTable, renames) ||
      !Table(profile, kMileageTable, mileage) || !profile.m_customers)
    return LOperationOutcome::Failed(kTripNotDurable);
  LTrimmedCopy(values.vehicle.c_str(), vehicle);
  LTrimmedCopy(values.customer.c_str(), customer);
  LTrimmedCopy(values.jobCode.c_str(), jobCode);
  // A customer renamed away is followed to its new name, as recorded documents follow it.
  LShortString renamedCustomer;
  // The redirection is followed only when no customer has the typed name, so a new customer who
  // took over an old name is not passed over.
  if (!customer.IsEmpty() && !LRecordExists(profile.m_customers->Folder(), customer.c_str()) &&
      FindRenamedCustomer(profile, customer.c_str(), renamedCustomer))
    customer = renamedCustomer;
  // A text that does not parse leaves 0 here. The total follows the same rule as LTripTotal: 100
  // and 150 give 50, and an end of 0 gives 0.
  int64_t start = 0, end = 0;
  (void)ParseReading(values.odometerStart.c_str(), &start);
  (void)ParseReading(values.odometerEnd.c_str(), &end);
  const int64_t total = end != 0 ? end - start : 0;
  LShortString resolved;
  // The vehicle, the customer and the trip go into one store step, so a trip that fails does not
  // leave a newly made vehicle or customer behind.
  LOperationOutcome outcome = LInOneStoreStep(kTripNotDurable, [&]() {
    if (!ResolveVehicle(vehicles.c_str(), renames.c_str(), vehicle.c_str(), resolved))
      return LOperationOutcome::Failed(kTripNotDurable);
    if (!customer.IsEmpty()) {
      TripCustomerChange change(profile.m_customers->Folder(), customer.c_str());
      if (!LChangeRecordLocked(profile.m_customers->Folder(), customer.c_str(), change))
        return LOperationOutcome::Failed(kTripNotDurable);
    }
    LDataRecord trip;
    if (key.IsEmpty()) {
      trip.CreateIn(mileage.c_str());
    } else if (!trip.Load(mileage.c_str(), key.c_str())) {
      return LOperationOutcome::Saved();  // deleted meanwhile: not made again
    }
    // Stores the name the redirections led to, not the typed one, so the trip appears under the
    // vehicle as it is called now.
    trip.SetString("Vehicle", resolved.c_str());
    trip.SetString("StartDate", values.startDate.c_str());
    trip.SetString("EndDate", values.endDate.c_str());
    trip.SetInt("OdometerStart", static_cast<int>(start));
    trip.SetInt("OdometerEnd", static_cast<int>(end));
    trip.SetInt("OdometerTotal", static_cast<int>(total));
    trip.SetString("Notes", LTrimmed(values.notes.c_str()));
    trip.SetString("Customer", customer.c_str());
    trip.SetString("JobCode", jobCode.c_str());
    if (!trip.Commit()) return LOperationOutcome::Failed(kTripNotDurable);
    // Handing the key back lets a later save of the same values change this trip instead of adding
    // another.
    key = trip.Key();
    return LOperationOutcome::Saved();
  });
  // A rename that removed the vehicle after it was checked has passed this trip by: follow it.
  if (outcome.IsSaved() && !key.IsEmpty() && !LRecordExists(vehicles.c_str(), resolved.c_str())) {
    LShortString moved;
    // If the vehicle was renamed, moved is its new name. If it was deleted without a redirection,
    // ResolveVehicle makes it again under the same name and the trip needs no change.
    if (!ResolveVehicle(vehicles.c_str(), renames.c_str(), resolved.c_str(), moved))
      return LOperationOutcome::Failed(kTripNotDurable);
    VehicleNameChange change(resolved.c_str(), moved.c_str());
    // Declined means that someone, such as the second pass of RenameVehicle, has already given the
    // trip another vehicle; that choice stands.
    if (moved != resolved && !LChangeRecordLocked(mileage.c_str(), key.c_str(), change) && !change.declined)
      return LOperationOutcome::Failed(kTripNotDurable);
  }
  return outcome;
}

}  // namespace

// The total shown while typing, which never reports an error. An end of 0 or without leading
// digits gives 0, so a half-filled form does not show a negative total; an end of 50 after a start
// of 100 does give -50.
int64_t LTripTotal(const char* odometerStart, const char* odometerEnd) {
  const int64_t end = LeadingDigits(odometerEnd);
  return end != 0 ? end - LeadingDigits(odometerStart) : 0;
}

// Checks run in a fixed order and the first refusal is returned with the control to go to, before
// anything is written. After a new trip is saved, values.key holds its key.
LOperationOutcome SaveTrip(LProfile& profile, LTripValues& values) {
  LShortString vehicles, vehicle, customer;
  if (!Table(profile, kVehiclesTable, vehicles) || !profile.m_customers)
    return LOperationOutcome::Failed(kTripNotDurable);
  LOperationOutcome outcome;
  if (!CheckVehicleName(vehicles.c_str(), values.vehicle.c_str(), 103, "Vehicle name can't be blank.", vehicle,
                        outcome))
    return outcome;
  if (!LIsValidDateText(values.startDate.c_str()))
    return LOperationOutcome::Refused(114, "StartDate", "Please enter a valid trip start date.");
  if (!LIsValidDateText(values.endDate.c_str()))
    return LOperationOutcome::Refused(116, "EndDate", "Please enter a valid trip end date.");
  LTime start = 0, end = 0;
  // Both dates are taken at midnight, so the comparison is by day and a trip that starts and ends
  // on the same day is accepted.
  LParseDateTime(&start, values.startDate.c_str(), "00:00:00");
  LParseDateTime(&end, values.endDate.c_str(), "00:00:00");
  if (end < start)
    return LOperationOutcome::Refused(114, "StartDate", "Trip start date can't be after trip end date.");
  int64_t odometerStart = 0, odometerEnd = 0;
  if (!CheckReading(values.odometerStart.c_str(), 118, "OdometerStart", "Odometer start", &odometerStart, outcome))
    return outcome;
  if (odometerStart < 0)
    return LOperationOutcome::Refused(118, "OdometerStart", "Odometer start cannot be negative.");
  if (!CheckReading(values.odometerEnd.c_str(), 120, "OdometerEnd", "Odometer end", &odometerEnd, outcome))
    return outcome;
  if (odometerEnd < 1)
    return LOperationOutcome::Refused(120, "OdometerEnd", "Odometer end must be greater than zero.");
  // A start of 500 needs an end of at least 501. The refusal points to the total, as each reading
  // is acceptable by itself. The difference is taken in 64 bits.
  if (odometerEnd - odometerStart < 1)
    return LOperationOutcome::Refused(122, "OdometerTotal", "Odometer total must be greater than zero.");
  LTrimmedCopy(values.customer.c_str(), customer);
  // A customer is optional, but a name that is given may become a new record's key in WriteTrip,
  // so it must be usable as one.
  if (!customer.IsEmpty() && LCheckRecordKey(profile.m_customers->Folder(), customer.c_str()) != LKeyCheck::kOk)
    return LOperationOutcome::Refused(108, "Customer", "This customer name cannot be used.");

  LShortString mileage;
  // Writes directly when there is nothing to merge with: a new trip, a form base for another trip,
  // or a trip deleted meanwhile. In the last case WriteTrip finds no record, makes none and
  // reports Saved.
  if (values.key.IsEmpty() || !values.formBase.IsFor(values.key.c_str()) || !Table(profile, kMileageTable, mileage) ||
      !LRecordExists(mileage.c_str(), values.key.c_str()))
    return WriteTrip(profile, values, values.key);
  // The writer takes the key from the form's values, so the merged texts go back to the trip that
  // was opened.
  return LSaveFormEdits(
      TripFormFields(), profile.DataFolder(), "trip", values,
      [&](LTripValues& stored) { return ReadTripValues(profile, values.key.c_str(), stored); },
      [](LTripValues&, const LTripValues&) {},
      [&](const LTripValues& merged) { return WriteTrip(profile, merged, values.key); });
}

// The question covers the whole selection and is asked before any trip is touched. With no keys
// there is nothing to ask, and the result is Saved.
LOperationOutcome DeleteTrips(LProfile& profile, const std::vector<std::string>& keys, const LAnswers& answers) {
  LShortString mileage;
  if (keys.empty() || !Table(profile, kMileageTable, mileage)) return LOperationOutcome::Saved();
  LOperationOutcome outcome;
  if (LAskUnlessAnswered(answers, LQuestion::kDeleteTrips, outcome,
                         "Are you sure you want to delete the selected trip(s)?", "Delete Trip", "Delete", "Cancel"))
    return outcome;
  // The deletions share one store step and so one commit. A key whose trip has already gone does
  // not keep the others from being deleted.
  return LInOneStoreStep(kTripNotDurable, [&]() {
    for (const std::string& key : keys)
      if (!key.empty()) (void)LDeleteRecord(mileage.c_str(), key.c_str());
    return LOperationOutcome::Saved();
  });
}

// ---- The lists.

void ListVehicles(LProfile& profile, std::vector<std::vector<std::string>>& rows) {
  // Clears rows before opening the table, so a table that cannot be opened gives an empty list and
  // not the previous one. Each row is the name followed by the description.
  rows.clear();
  LShortString vehicles;
  if (!Table(profile, kVehiclesTable, vehicles)) return;
  for (LReportTableScan<LDataRecord> scan(vehicles.c_str()); scan.Next();)
    rows.push_back({scan.Record().Key(), FieldText(scan.Record(), "Description")});
}

void ListTrips(LProfile& profile, const char* vehicle, std::vector<std::vector<std::string>>& rows) {
  rows.clear();
  // kept holds the summaries for the whole loop; trip only refers into them, and the row copies
  // what it needs.
  for (const auto kept = LReadTripSummaries(profile); const LTripSummary& trip : *kept) {
    // A null or empty vehicle lists the trips of all vehicles.
    if (vehicle && *vehicle && trip.vehicle != vehicle) continue;
    rows.push_back({trip.key, trip.vehicle, trip.customer, trip.jobCode, trip.startDate, trip.endDate,
                    std::to_string(trip.total)});
  }
}

// Saved means that there are trips to show; nothing is written. The refusal names no control, as
// it concerns the vehicle chosen in the list and not a field.
LOperationOutcome ViewVehicleTrips(LProfile& profile, const char* vehicle) {
  if (VehicleHasMileage(profile, vehicle)) return LOperationOutcome::Saved();
  return LOperationOutcome::Refused(0, "", "This vehicle does not have any recorded trips.", "No Recorded Trips");
}
