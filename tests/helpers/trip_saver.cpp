// A second process saving trips the way the trip dialog does, started by the vehicle rename
// tests.
//
//   trip_saver BUSINESS VEHICLE COUNT    waits for BUSINESS/go, then saves COUNT trips for
//                                        VEHICLE (odometer 1000 + i to 1001 + 2i); exit 0 when
//                                        every trip was saved, 1 when one was not
//   trip_saver BUSINESS VEHICLE count    prints how many trips name VEHICLE
//
// Exit 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "ledger/mileage.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  if (strcmp(argv[3], "count") == 0) {
    std::vector<std::vector<std::string>> rows;
    ListTrips(profile, argv[2], rows);
    printf("%zu\n", rows.size());
    return 0;
  }
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    LTripValues trip;
    trip.vehicle = argv[2];
    trip.startDate = "2026-11-01";
    trip.endDate = "2026-11-02";
    trip.odometerStart = std::to_string(1000 + i).c_str();
    trip.odometerEnd = std::to_string(1001 + 2 * i).c_str();
    LOperationOutcome outcome = SaveTrip(profile, trip);
    if (!outcome.IsSaved() || trip.key.IsEmpty()) {
      fprintf(stderr, "%s\n", outcome.message.c_str());
      return 1;
    }
  }
  return 0;
}
