#pragma once
// The trips as the mileage reports, the trip lists and the vehicle scans read them: one summary a
// trip, read from the trip table's look-up table and kept for the process.
//
// Thread safety: any thread; what is kept is shared by the process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string.h"

class LProfile;

inline constexpr const char* kVehiclesTable = "Vehicles";
inline constexpr const char* kMileageTable = "Mileage";

// A trip as the reports, the lists and the vehicle scans read it.
struct LTripSummary {
  std::string key;
  std::string vehicle;
  std::string startDate;
  std::string endDate;
  std::string customer;
  std::string jobCode;
  int64_t total = 0;  // OdometerTotal
};

// Names the look-up terms of the trip table for this process (idempotent): from then on every
// trip saved, changed or deleted by the record store keeps the table's look-up table current.
void LRegisterMileageIndex();

// Every trip of the business in key order. Read from the trip table's look-up table, which holds
// each trip's summary: the trip records stay the truth, and a look-up table that is missing or
// behind them (trips written by a process that never named the terms, or by hand) is rebuilt from
// them first. When the look-up table cannot be used the records are scanned, with the same
// result. The answer is kept for the process and shared by its callers until the table's next
// change (its change stamp). Empty when the business has no trip table. Any thread.
std::shared_ptr<const std::vector<LTripSummary>> LReadTripSummaries(const LProfile& profile);

// After a rename moved changed trips from one vehicle to another: when the table's counter shows
// no change but those since countBefore (at which before was read), the process keeps before
// with the moved trips under their new vehicle, as a reading of the records would give them, so
// that neither the rename's second pass nor a report made next reads the whole table again.
void LKeepMovedTrips(const char* folder, const std::string& epoch, unsigned long long countBefore,
                     const std::vector<LTripSummary>& before, const char* from, const char* to, size_t changed);
