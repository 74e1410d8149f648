// The trip summaries: the one term of each trip in the trip table's look-up table, the summaries
// read from it (or from the records) and kept for the process, and those kept again after a rename.
#include "reports/trip_summaries.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/records/record_keys.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_index.h"
#include "reports/report_support.h"

namespace {

std::string TripField(const LDataRecord& record, const char* name) {
  LLongString value;
  record.GetLongString(name, "", value);
  return value.c_str();
}

// Each trip has one term: the prefix, then its vehicle, dates, customer, job code and total, each
// as its length in decimal digits, ':' and its bytes, so that no byte of a field can be taken for
// the end of one.
constexpr char kTripTermPrefix[] = "\x1f" "trip ";

LTripSummary SummaryOf(const LDataRecord& record) {
  LTripSummary trip;
  trip.key = record.Key();
  trip.vehicle = TripField(record, "Vehicle");
  trip.startDate = TripField(record, "StartDate");
  trip.endDate = TripField(record, "EndDate");
  trip.customer = TripField(record, "Customer");
  trip.jobCode = TripField(record, "JobCode");
  trip.total = record.GetInt("OdometerTotal", 0);
  return trip;
}

void AppendTermField(std::string& term, std::string_view value) {
  term += std::to_string(value.size());
  term += ':';
  term += value;
}

void TripTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  const LTripSummary trip = SummaryOf(record);
  std::string term(kTripTermPrefix);
  for (const std::string* field : {&trip.vehicle, &trip.startDate, &trip.endDate, &trip.customer, &trip.jobCode})
    AppendTermField(term, *field);
  AppendTermField(term, std::to_string(trip.total));
  terms.push_back(std::move(term));
}

// The next field of a term at *at; false when the term is not one TripTerms wrote.
bool NextTermField(std::string_view term, size_t* at, std::string& field) {
  size_t length = 0, i = *at;
  for (; i < term.size() && term[i] >= '0' && term[i] <= '9' && i - *at < 8; ++i) length = length * 10 + (term[i] - '0');
  if (i == *at || i >= term.size() || term[i] != ':' || term.size() - i - 1 < length) return false;
  field.assign(term.substr(i + 1, length));
  *at = i + 1 + length;
  return true;
}

bool SummaryOfTerm(std::string_view term, std::string key, LTripSummary& trip) {
  size_t at = sizeof kTripTermPrefix - 1;
  std::string total;
  for (std::string* field : {&trip.vehicle, &trip.startDate, &trip.endDate, &trip.customer, &trip.jobCode, &total})
    if (!NextTermField(term, &at, *field)) return false;
  if (at != term.size() || total.empty()) return false;
  char* end = nullptr;
  trip.total = strtoll(total.c_str(), &end, 10);
  trip.key = std::move(key);
  return end && *end == 0;
}

// The trips of a table as last read in this process, with the change stamp they were read at.
struct KeptTripList {
  std::string epoch;
  unsigned long long count = 0;
  std::shared_ptr<const std::vector<LTripSummary>> trips;
};
using KeptTrips_t = std::unordered_map<std::string, KeptTripList>;
std::mutex g_keptTripsMutex;
KeptTrips_t& KeptTrips() {
  static auto* kept = new KeptTrips_t;
  return *kept;
}

}  // namespace

void LRegisterMileageIndex() { LRegisterTableIndex(kMileageTable, TripTerms); }

std::shared_ptr<const std::vector<LTripSummary>> LReadTripSummaries(const LProfile& profile) {
  auto trips = std::make_shared<std::vector<LTripSummary>>();
  LShortString folder;
  if (!LReportTableFolder(profile, kMileageTable, folder)) return trips;
  LRegisterMileageIndex();
  // The stamp comes before the reading (see LReadTableChangeStamp).
  std::string epoch;
  unsigned long long count = 0;
  const bool stamped = LReadTableChangeStamp(folder.c_str(), epoch, count);
  if (stamped) {
    std::lock_guard<std::mutex> guard(g_keptTripsMutex);
    auto it = KeptTrips().find(folder.c_str());
    if (it != KeptTrips().end() && it->second.count == count && it->second.epoch == epoch) return it->second.trips;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  if (LFindIndexedRange(folder.c_str(), kTripTermPrefix, entries)) {
    trips->resize(entries.size());
    bool whole = true;
    for (size_t i = 0; i < entries.size() && whole; ++i)
      whole = SummaryOfTerm(entries[i].first, std::move(entries[i].second), (*trips)[i]);
    if (!whole) trips->clear();
  }
  if (trips->empty())
    for (LReportTableScan<LDataRecord> scan(folder.c_str()); scan.Next();) trips->push_back(SummaryOf(scan.Record()));
  std::stable_sort(trips->begin(), trips->end(),
                   [](const LTripSummary& a, const LTripSummary& b) { return LRecordKeyBefore(a.key, b.key); });
  if (stamped) {
    std::lock_guard<std::mutex> guard(g_keptTripsMutex);
    KeptTrips_t::mapped_type& kept = KeptTrips()[folder.c_str()];
    // A reader that started later may have kept newer trips meanwhile: the newer stamp stays.
    if (!(kept.trips && kept.epoch == epoch && kept.count > count)) kept = {epoch, count, trips};
  }
  return trips;
}

void LKeepMovedTrips(const char* folder, const std::string& epoch, unsigned long long countBefore,
                     const std::vector<LTripSummary>& before, const char* from, const char* to, size_t changed) {
  std::string epochNow;
  unsigned long long countNow = 0;
  if (!LReadTableChangeStamp(folder, epochNow, countNow) || epochNow != epoch || countNow != countBefore + changed)
    return;
  auto trips = std::make_shared<std::vector<LTripSummary>>(before);
  size_t moved = 0;
  for (LTripSummary& trip : *trips)
    if (trip.vehicle == from) {
      trip.vehicle = to;
      ++moved;
    }
  if (moved != changed) return;
  std::lock_guard<std::mutex> guard(g_keptTripsMutex);
  KeptTrips_t::mapped_type& kept = KeptTrips()[folder];
  if (!(kept.trips && kept.epoch == epoch && kept.count > countNow)) kept = {epoch, countNow, trips};
}
