// Vehicles and trips: the checked saves with their texts, renames that take the trips along (also
// against a second process saving trips), deletion with the trips question, edits of one trip
// from two forms, and the lists with find.
#include "ledger/mileage.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "foundation/store/table_index.h"
#include "ledger/budgets.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/helpers/store_faults.h"

extern char** environ;

namespace {

class MileageTest : public LDocumentsTest {
 protected:
  static LTripValues Trip(const char* vehicle, const char* start, const char* end, const char* from, const char* to,
                          const char* customer = "", const char* job = "") {
    LTripValues trip;
    trip.vehicle = vehicle;
    trip.startDate = start;
    trip.endDate = end;
    trip.odometerStart = from;
    trip.odometerEnd = to;
    trip.customer = customer;
    trip.jobCode = job;
    return trip;
  }
  std::string Save(LTripValues trip) {
    LOperationOutcome outcome = SaveTrip(m_profile, trip);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return trip.key.c_str();
  }
  LOperationOutcome Vehicle(const char* name, const char* description, const char* former = "") {
    LVehicleValues values;
    values.name = name;
    values.description = description;
    values.formerName = former;
    LShortString saved;
    return SaveVehicle(m_profile, values, saved);
  }
  size_t TripsOf(const char* vehicle) {
    std::vector<std::vector<std::string>> rows;
    ListTrips(m_profile, vehicle, rows);
    return rows.size();
  }
};

TEST_F(MileageTest, VehicleSavesAreCheckedInOrderAndTrimmed) {
  struct Case {
    const char* name;
    const char* description;
    int32_t control;
    const char* message;
  };
  ASSERT_TRUE(Vehicle("  Van ", " Blue van  ").IsSaved());
  EXPECT_EQ(Text("Vehicles", "Van", "Description"), "Blue van");
  const std::string tooLong(120, '%');
  const Case cases[] = {
      {"", "x", 102, "Vehicle name cannot be blank"},
      {"   ", "x", 102, "Vehicle name cannot be blank"},
      {"Car", "  ", 104, "Vehicle description cannot be blank"},
      {"Van", "again", 102, "A vehicle with this name already exists. Please choose a different name"},
      {"Ca\x01r", "x", 102, "Vehicle name cannot contain control characters, '/' or '\\'."},
      {"../../etc", "x", 102, "Vehicle name cannot contain control characters, '/' or '\\'."},
      {tooLong.c_str(), "x", 102, "Vehicle name is too long."},
  };
  for (const Case& c : cases) {
    LOperationOutcome outcome = Vehicle(c.name, c.description);
    ASSERT_TRUE(outcome.IsRefused()) << c.name;
    EXPECT_EQ(outcome.control, c.control) << c.name;
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  std::vector<std::vector<std::string>> rows;
  ListVehicles(m_profile, rows);
  ASSERT_EQ(rows.size(), 1u);
  // An edit of a vehicle that has gone writes nothing.
  EXPECT_TRUE(Vehicle("Ghost", "x", "Gone").IsSaved());
  EXPECT_FALSE(Exists("Vehicles", "Ghost"));
}

TEST_F(MileageTest, TripChecksComeInTheirOrderWithTheirTexts) {
  struct Case {
    LTripValues trip;
    int32_t control;
    const char* message;
  };
  const Case cases[] = {
      {Trip("  ", "2024-05-01", "2024-05-01", "1", "2"), 103, "Vehicle name can't be blank."},
      {Trip("Van", "2024-05-02", "2024-05-01", "1", "2"), 114, "Trip start date can't be after trip end date."},
      {Trip("Van", "2024-02-31", "2024-05-01", "1", "2"), 114, "Please enter a valid trip start date."},
      {Trip("Van", "2024-05-01", "2024-05-01", "-5", "2"), 118, "Odometer start cannot be negative."},
      {Trip("Van", "2024-05-01", "2024-05-01", "1000", "0"), 120, "Odometer end must be greater than zero."},
      {Trip("Van", "2024-05-01", "2024-05-01", "1000", "1000"), 122, "Odometer total must be greater than zero."},
      {Trip("Van", "2024-05-01", "2024-05-01", "1000", "999"), 122, "Odometer total must be greater than zero."},
      {Trip("Van", "2024-05-01", "2024-05-01", "12km", "20"), 118, "Odometer start must be a whole number."},
      {Trip("Van", "2024-05-01", "2024-05-01", "1", "99999999999"), 120, "Odometer end must be at most 2147483647."},
      {Trip("Van", "2024-05-01", "2024-05-01", "1", "2", "Bad\x02Name"), 108, "This customer name cannot be used."},
  };
  for (const Case& c : cases) {
    LTripValues trip = c.trip;
    LOperationOutcome outcome = SaveTrip(m_profile, trip);
    ASSERT_TRUE(outcome.IsRefused()) << c.message;
    EXPECT_EQ(outcome.control, c.control) << c.message;
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_EQ(TripsOf(""), 0u);
  EXPECT_EQ(LTripTotal("1000", "999"), -1);
  EXPECT_EQ(LTripTotal("1000", "0"), 0);
  EXPECT_EQ(LTripTotal("12km", "20"), 8);
}

TEST_F(MileageTest, ASavedTripMakesItsVehicleAndCustomerAndStoresItsFieldsInOrder) {
  Write("Customers", "Sleepy", "Name=Sleepy&Active=0");
  LTripValues trip = Trip(" New Van ", "2024-05-01", "2024-05-03", "0", "250", "Sleepy", " J1 ");
  trip.notes.AssignText("  call client \n");
  const std::string key = Save(trip);
  EXPECT_EQ(key, "1");
  EXPECT_EQ(LTestReadFile(m_business + "/Mileage/1.dat"),
            "Vehicle=New%20Van&StartDate=2024-05-01&EndDate=2024-05-03&OdometerStart=0&OdometerEnd=250"
            "&OdometerTotal=250&Notes=call%20client&Customer=Sleepy&JobCode=J1");
  EXPECT_TRUE(Exists("Vehicles", "New%20Van"));
  EXPECT_EQ(Text("Vehicles", "New Van", "Description"), "");
  EXPECT_EQ(Text("Customers", "Sleepy", "Active"), "1");
  Save(Trip("New Van", "2024-05-04", "2024-05-04", "250", "260", "Brand New"));
  EXPECT_EQ(LTestReadFile(m_business + "/Customers/Brand%20New.dat"), "");
  // A customer renamed away is followed, not made again.
  Write("Customers", "Newer", "Name=Newer");
  Write("CustomerRenames", "Older", "RenamedTo=Newer");
  const std::string renamed = Save(Trip("New Van", "2024-05-04", "2024-05-04", "250", "260", "Older"));
  EXPECT_EQ(Text("Mileage", renamed.c_str(), "Customer"), "Newer");
  EXPECT_FALSE(Exists("Customers", "Older"));
  // A job code without a customer is kept.
  const std::string third = Save(Trip("New Van", "2024-05-05", "2024-05-05", "260", "270", "", "J9"));
  LTripValues read;
  ASSERT_TRUE(ReadTripValues(m_profile, third.c_str(), read));
  EXPECT_STREQ(read.jobCode.c_str(), "J9");
  EXPECT_STREQ(read.odometerEnd.c_str(), "270");
  EXPECT_EQ(TripsOf("New Van"), 4u);
}

TEST_F(MileageTest, TwoFormsOfOneTripKeepEachOthersChangesAndRefuseTheSameField) {
  const std::string key = Save(Trip("Van", "2024-05-01", "2024-05-01", "10", "20"));
  LTripValues first, second;
  ASSERT_TRUE(ReadTripValues(m_profile, key.c_str(), first));
  LRememberForm(TripFormFields(), key.c_str(), first, first, first.formBase);
  second = first;
  first.notes.AssignText("first's notes");
  ASSERT_TRUE(SaveTrip(m_profile, first).IsSaved());
  second.jobCode = "J2";
  ASSERT_TRUE(SaveTrip(m_profile, second).IsSaved());
  EXPECT_EQ(Text("Mileage", key.c_str(), "Notes"), "first's notes");
  EXPECT_EQ(Text("Mileage", key.c_str(), "JobCode"), "J2");
  second.notes.AssignText("second's notes");
  LOperationOutcome outcome = SaveTrip(m_profile, second);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_NE(std::string(outcome.message.c_str()).find("Notes of this trip"), std::string::npos) << outcome.message.c_str();
  EXPECT_EQ(Text("Mileage", key.c_str(), "Notes"), "first's notes");

  // An edited trip that was deleted meanwhile is not made again.
  LAnswers answers;
  answers.Set(LQuestion::kDeleteTrips, true);
  ASSERT_TRUE(DeleteTrips(m_profile, {key}, answers).IsSaved());
  LTripValues gone = Trip("Van", "2024-05-01", "2024-05-01", "10", "30");
  gone.key = key.c_str();
  ASSERT_TRUE(SaveTrip(m_profile, gone).IsSaved());
  EXPECT_FALSE(Exists("Mileage", key.c_str()));
}

TEST_F(MileageTest, ARenamedVehicleTakesItsTripsAndLaterTripsForTheOldNameFollowIt) {
  ASSERT_TRUE(Vehicle("Van", "Blue").IsSaved());
  ASSERT_TRUE(Vehicle("Car", "Red").IsSaved());
  for (int i = 0; i < 5; ++i) Save(Trip("Van", "2024-05-01", "2024-05-01", "10", std::to_string(20 + i).c_str()));
  Save(Trip("Car", "2024-05-01", "2024-05-01", "10", "20"));
  EXPECT_TRUE(VehicleHasMileage(m_profile, "Van"));
  EXPECT_TRUE(Vehicle("Car", "Blue", "Van").IsRefused());
  ASSERT_TRUE(Vehicle("Truck", "Big blue", "Van").IsSaved());
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_EQ(Text("Vehicles", "Truck", "Description"), "Big blue");
  EXPECT_EQ(Text("Vehicles", "Truck", "RenamingFrom"), "");
  EXPECT_EQ(TripsOf("Truck"), 5u);
  EXPECT_EQ(TripsOf("Van"), 0u);
  EXPECT_FALSE(VehicleHasMileage(m_profile, "Van"));
  // A form still showing the old name saves its trip under the new one.
  Save(Trip("Van", "2024-05-02", "2024-05-02", "30", "40"));
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_EQ(TripsOf("Truck"), 6u);
  // A vehicle made again under the old name ends the redirection.
  ASSERT_TRUE(Vehicle("Van", "A new van").IsSaved());
  Save(Trip("Van", "2024-05-03", "2024-05-03", "30", "40"));
  EXPECT_EQ(TripsOf("Van"), 1u);
}

TEST_F(MileageTest, ARenameThatStoppedPartWayIsFinishedOrUndone) {
  Write("Vehicles", "Van", "Description=Blue");
  for (int i = 1; i <= 4; ++i) Write("Mileage", std::to_string(i).c_str(), i % 2 ? "Vehicle=Van" : "Vehicle=Truck");
  Write("Vehicles", "Truck", "Description=Blue&RenamingFrom=Van");
  ASSERT_TRUE(UndoVehicleRename(m_profile, "Van", "Truck").IsSaved());
  EXPECT_EQ(TripsOf("Van"), 4u);
  EXPECT_FALSE(Exists("Vehicles", "Truck"));
  EXPECT_TRUE(UndoVehicleRename(m_profile, "Van", "Truck").IsRefused());

  // The first pass had moved trip 2 when the rename stopped.
  LShortString mileage;
  ASSERT_TRUE(LOpenTable(mileage, Data(), "Mileage", "ID"));
  LDataRecord moved;
  ASSERT_TRUE(moved.Load(mileage, "2"));
  moved.SetString("Vehicle", "Truck");
  ASSERT_TRUE(moved.Commit());
  Write("Vehicles", "Truck", "Description=Blue&RenamingFrom=Van");
  ASSERT_TRUE(RenameVehicle(m_profile, "Van", "Truck").IsSaved());
  EXPECT_EQ(TripsOf("Truck"), 4u);
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_EQ(Text("Vehicles", "Truck", "RenamingFrom"), "");
  EXPECT_TRUE(RenameVehicle(m_profile, "Nobody", "Other").IsRefused());
}

std::vector<std::string> SummaryTexts(const std::vector<LTripSummary>& trips) {
  std::vector<std::string> texts;
  for (const LTripSummary& t : trips)
    texts.push_back(t.key + "|" + t.vehicle + "|" + t.startDate + "|" + t.endDate + "|" + t.customer + "|" + t.jobCode +
                    "|" + std::to_string(t.total));
  return texts;
}

// The trip summaries the saves keep equal those read again from the trip records, also for field
// texts that look like the summary's own framing; a change made while no summary was kept is seen.
TEST_F(MileageTest, TheTripSummariesKeptBySavesEqualTheTripRecords) {
  Write("Vehicles", "Van", "Description=Blue");
  for (int i = 1; i <= 3; ++i)
    Write("Mileage", std::to_string(i).c_str(),
          "Vehicle=Van&StartDate=2024-05-01&EndDate=2024-05-02&OdometerTotal=" + std::to_string(i * 10));
  ASSERT_EQ(LReadTripSummaries(m_profile)->size(), 3u);
  Save(Trip("Van", "2024-06-01", "2024-06-01", "5", "17", "Smith", "3:ab" "1:c"));
  LTripValues edited;
  ASSERT_TRUE(ReadTripValues(m_profile, "2", edited));
  edited.odometerEnd = "99";
  edited.jobCode = "12";
  Save(edited);
  LAnswers yes;
  yes.Set(LQuestion::kDeleteTrips, true);
  ASSERT_TRUE(DeleteTrips(m_profile, {"1"}, yes).IsSaved());
  ASSERT_TRUE(RenameVehicle(m_profile, "Van", "Truck").IsSaved());
  const std::vector<std::string> kept = SummaryTexts(*LReadTripSummaries(m_profile));
  const std::vector<std::string> expected = {"2|Truck|2024-05-01|2024-05-02||12|99",
                                             "3|Truck|2024-05-01|2024-05-02|||30",
                                             "4|Truck|2024-06-01|2024-06-01|Smith|3:ab" "1:c|12"};
  EXPECT_EQ(kept, expected);
  // Read again from the trip records: the look-up table goes, and a counted change makes this
  // process read it again.
  ASSERT_EQ(unlink((m_business + "/Mileage/.lookup").c_str()), 0);
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "Mileage", "ID"));
  LNoteTableChange(folder);
  EXPECT_EQ(SummaryTexts(*LReadTripSummaries(m_profile)), expected);

  // A save in a process that never named the summary's terms leaves it behind: it is read again.
  LRegisterTableIndex("Mileage", nullptr);
  LShortString mileage;
  ASSERT_TRUE(LOpenTable(mileage, Data(), "Mileage", "ID"));
  LDataRecord trip;
  ASSERT_TRUE(trip.Load(mileage, "3"));
  trip.SetString("Customer", "Jones");
  ASSERT_TRUE(trip.Commit());
  EXPECT_EQ(SummaryTexts(*LReadTripSummaries(m_profile))[1], "3|Truck|2024-05-01|2024-05-02|Jones||30");
}

bool IsUnlink(const char* call) { return strcmp(call, "unlink") == 0; }

TEST_F(MileageTest, DeletingAVehicleAsksAboutItsTripsAndKeepsItWhenTheyCannotGo) {
  ASSERT_TRUE(Vehicle("Van", "Blue").IsSaved());
  ASSERT_TRUE(Vehicle("Car", "Red").IsSaved());
  ASSERT_TRUE(Vehicle("Bike", "Green").IsSaved());
  Save(Trip("Van", "2024-05-01", "2024-05-01", "10", "20"));
  Save(Trip("Car", "2024-05-01", "2024-05-01", "10", "20"));
  LAnswers answers;
  LOperationOutcome outcome = ConfirmDeleteVehicles(answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_STREQ(outcome.message.c_str(), "Are you sure you want to delete the selected vehicle(s)?");
  answers.Set(LQuestion::kDeleteVehicles, true);
  ASSERT_TRUE(ConfirmDeleteVehicles(answers).IsSaved());

  outcome = DeleteVehicle(m_profile, "Van", answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_STREQ(outcome.title.c_str(), "Delete Associated Mileage");
  EXPECT_EQ(std::string(outcome.message.c_str()).rfind("Van has mileage accrued.", 0), 0u);
  LAnswers no = answers;
  no.Set(LQuestion::kDeleteVehicleMileage, false);
  EXPECT_EQ(DeleteVehicle(m_profile, "Van", no).kind, LOutcomeKind::kCancelled);
  EXPECT_TRUE(Exists("Vehicles", "Van"));
  // A vehicle without trips goes after the first question alone.
  ASSERT_TRUE(DeleteVehicle(m_profile, "Bike", no).IsSaved());
  EXPECT_FALSE(Exists("Vehicles", "Bike"));

  LAnswers yes = answers;
  yes.Set(LQuestion::kDeleteVehicleMileage, true);
  {
    // No trip file can be removed, as in a folder that cannot be written.
    LStoreFaultScope fail(LStoreFault::kReadOnly, store_faults::kEveryCall, {"/Mileage/", IsUnlink});
    outcome = DeleteVehicle(m_profile, "Car", yes);
  }
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed);
  EXPECT_TRUE(Exists("Vehicles", "Car"));
  EXPECT_EQ(TripsOf("Car"), 1u);
  ASSERT_TRUE(DeleteVehicle(m_profile, "Van", yes).IsSaved());
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_EQ(TripsOf("Van"), 0u);
  EXPECT_EQ(TripsOf("Car"), 1u);
}

TEST_F(MileageTest, TheListsShowTheirRowsAndFindOnlyInTheirColumns) {
  ASSERT_TRUE(Vehicle("Blue Van", "small").IsSaved());
  ASSERT_TRUE(Vehicle("Car", "Old VAN body").IsSaved());
  ASSERT_TRUE(Vehicle("Truck", "big").IsSaved());
  for (int i = 0; i < 11; ++i) Save(Trip(i % 2 ? "Car" : "Truck", "2024-05-01", "2024-05-02", "10", "3010", "Smith", "J1"));
  Write("Mileage", "50", "Vehicle=Gone&OdometerTotal=7");
  std::vector<std::vector<std::string>> vehicles, trips;
  ListVehicles(m_profile, vehicles);
  ASSERT_EQ(vehicles.size(), 3u);
  EXPECT_EQ(vehicles[1], (std::vector<std::string>{"Car", "Old VAN body"}));
  ListTrips(m_profile, "", trips);
  ASSERT_EQ(trips.size(), 12u);
  EXPECT_EQ(trips[9][0], "10");  // key order, numbers by their value
  EXPECT_EQ(trips[1], (std::vector<std::string>{"2", "Car", "Smith", "J1", "2024-05-01", "2024-05-02", "3000"}));
  EXPECT_EQ(trips[11][1], "Gone");
  ListTrips(m_profile, "Car", trips);
  EXPECT_EQ(trips.size(), 5u);

  LListFinder vehicleFind("No matching '%s' could be found.", "No Vehicle Found",
                          "No more vehicles matching %s could be found");
  LLongString message;
  LShortString title;
  EXPECT_EQ(vehicleFind.Find(vehicles, kVehicleFindColumns, "van", message, title), 0);
  EXPECT_EQ(vehicleFind.FindNext(vehicles, kVehicleFindColumns, message, title), 1);
  EXPECT_EQ(vehicleFind.FindNext(vehicles, kVehicleFindColumns, message, title), -1);
  EXPECT_STREQ(message.c_str(), "No more vehicles matching van could be found");
  EXPECT_EQ(vehicleFind.FindNext(vehicles, kVehicleFindColumns, message, title), 0);

  ListTrips(m_profile, "", trips);
  LListFinder tripFind("No matching '%s' could be found.", "No Trip Found", "No more trips matching %s could be found");
  EXPECT_EQ(tripFind.Find(trips, kTripFindColumns, "3000", message, title), -1);
  EXPECT_STREQ(title.c_str(), "No Trip Found");
  EXPECT_EQ(tripFind.Find(trips, kTripFindColumns, "smi", message, title), 0);

  EXPECT_TRUE(ViewVehicleTrips(m_profile, "Car").IsSaved());
  LOperationOutcome none = ViewVehicleTrips(m_profile, "Blue Van");
  ASSERT_TRUE(none.IsRefused());
  EXPECT_STREQ(none.message.c_str(), "This vehicle does not have any recorded trips.");
  EXPECT_STREQ(none.title.c_str(), "No Recorded Trips");
}

// Two real processes on one business: this one renames a vehicle twice while the other saves
// trips for its first name. Afterwards every trip names the last name, seen alike from both.
TEST_F(MileageTest, TripsSavedByAnotherProcessDuringARenameAllEndUnderTheNewName) {
  ASSERT_TRUE(Vehicle("Van", "Blue").IsSaved());
  for (int i = 0; i < 300; ++i) Write("Mileage", std::to_string(i + 1).c_str(), "Vehicle=Van&OdometerTotal=1");
  const std::string helper = LTestHelperPath("trip_saver");
  char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(m_business.c_str()),
                  const_cast<char*>("Van"), const_cast<char*>("60"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
  LTestWriteFile(m_business + "/go", "");
  ASSERT_TRUE(RenameVehicle(m_profile, "Van", "Truck").IsSaved());
  ASSERT_TRUE(RenameVehicle(m_profile, "Truck", "Lorry").IsSaved());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::vector<std::vector<std::string>> trips;
  ListTrips(m_profile, "", trips);
  EXPECT_EQ(trips.size(), 360u);
  for (const auto& trip : trips) EXPECT_EQ(trip[1], "Lorry") << "trip " << trip[0];
  EXPECT_FALSE(Exists("Vehicles", "Van"));
  EXPECT_FALSE(Exists("Vehicles", "Truck"));
  std::string seen;
  ASSERT_EQ(LTestRun({helper, m_business, "Lorry", "count"}, &seen), 0);
  EXPECT_EQ(seen, "360\n");
}

}  // namespace
