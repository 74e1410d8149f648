// The mileage reports: the trips of a period read once, then the summary, the detailed report and
// the customer report, then the dialog's period choice and View.
#include "reports/mileage_reports.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/period_bounds.h"
#include "reports/trip_summaries.h"

namespace {

// Reads trip summaries, groups them three ways into reports and maps the dialog's choices to a
// period and a report. TripsIn keeps the trips of the period; each Generate groups what it
// returns, adds rows with running sums and ends with Summary, after raising RowCount once per
// vehicle or named customer listed. ViewMileageReport checks the period, builds the chosen report
// and shows it. Trips and sums are locals of Generate, so each generation reads them afresh.
const LReportColumn kSummaryColumns[] = {
    {"Vehicle", 10, 0, kReportAlignLeft, 1}, {"Mileage", 16, 0, kReportAlignRight, 0}, kReportColumnsEnd};
// The detailed report passes its cells to AddRow in this order, four at a time with empty strings
// for blanks, so a column added or moved here must be matched there.
const LReportColumn kDetailedColumns[] = {
    {"Vehicle", 12, 0, kReportAlignLeft, 1},   {"Trip Start", 12, 0, kReportAlignCentre, 0},
    {"Trip End", 12, 0, kReportAlignCentre, 0}, {"Trip Mileage", 14, 0, kReportAlignRight, 0},
    kReportColumnsEnd};
const LReportColumn kMileageCustomerColumns[] = {{"Customer", 12, 0, kReportAlignLeft, 1},
                                          {"Job Code", 12, 0, kReportAlignLeft, 0},
                                          {"Mileage", 14, 0, kReportAlignRight, 0},
                                          kReportColumnsEnd};

// The cell formats the reports put on their totals, as their layout asks.
constexpr int32_t kTotalLabelFormat = 4;

using Trip = LTripSummary;

// Both bounds are inclusive, and a start or end of 0 rejects the trip whatever the period. In a
// period ending 31 March 23:59:59, a trip that ends on 31 March counts, while one from 31 March to
// 1 April does not.
bool IsSpanInPeriod(LTime start, LTime end, const LReportPeriod& period) {
  return start != 0 && end != 0 && start >= period.start && end <= period.end;
}

// Every trip of the period, in key order.
std::vector<Trip> TripsIn(const LProfile& profile, const LReportPeriod& period) {
  std::vector<Trip> trips;
  // Trips share few dates, and turning a date into a time costs far more than finding it again.
  std::unordered_map<std::string, LTime> starts, ends;
  // The clock is not part of the key, so starts and ends need separate maps: the same date means
  // 00:00:00 in one and 23:59:59 in the other.
  auto timeOf = [](std::unordered_map<std::string, LTime>& times, const std::string& date, const char* clock) {
    // try_emplace inserts only a date not yet seen, so each distinct date is converted once per
    // map. A result of 0 is kept too and is not tried again.
    auto [it, added] = times.try_emplace(date, 0);
    if (added) it->second = LReportDateTime(date.c_str(), clock);
    return it->second;
  };
  // Holding the result in kept, for as long as the loop runs, keeps the trips alive while they are
  // referred to; push_back copies those wanted, so the returned list stands alone.
  for (const auto kept = LReadTripSummaries(profile); const Trip& trip : *kept) {
    const LTime start = timeOf(starts, trip.startDate, "00:00:00");
    const LTime end = timeOf(ends, trip.endDate, "23:59:59");
    if (IsSpanInPeriod(start, end, period)) trips.push_back(trip);
  }
  return trips;
}

// The names of every vehicle, in key order.
std::vector<std::string> VehicleNames(const LProfile& profile) {
  LShortString folder;
  // Without a table folder the list is empty: the summary then has no vehicle rows, and the
  // detailed report drops every trip.
  if (!LReportTableFolder(profile, kVehiclesTable, folder)) return {};
  return LReportKeyList(folder.c_str()).Keys();
}

// Returns a temporary string, so a pointer taken with c_str() in an argument list is valid until
// that call ends and must not be stored.
std::string Count(int64_t n) {
  LShortString text;
  LFormatReportCount(n, text);
  return text.c_str();
}

// The number of groups listed (the report's RowCount) and the distance of them all.
void Summary(LReport& report, const char* groups, int64_t total) {
  LSetReportCountSummary(report, groups, "Total Mileage:", Count(total).c_str());
}

}  // namespace

// ---- The summary.

LVehicleMileageSummaryReport::LVehicleMileageSummaryReport(LProfile* profile, const LReportPeriod& period)
    : LPeriodSortedReport(profile, kSummaryColumns, "Vehicle Mileage Summary", period, 0, true) {}

void LVehicleMileageSummaryReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  if (!Business) return;
  std::map<std::string, int64_t> byVehicle;
  // A vehicle's sum starts at 0 on first use. Trips of vehicles missing from VehicleNames are
  // summed here but never looked up below, so they reach neither a row nor the total.
  for (const Trip& trip : TripsIn(*Business, m_period)) LAddMoney(byVehicle[trip.vehicle], trip.total);
  int64_t total = 0;
  for (const std::string& vehicle : VehicleNames(*Business)) {
    const auto found = byVehicle.find(vehicle);
    // Vehicles without trips are still listed, at 0, and counted. With trips of 120 and 30 for A
    // and none for B, the rows show 150 and 0 and the total is 150.
    const int64_t sum = found == byVehicle.end() ? 0 : found->second;
    AddRow(kReportRowPlain, 0, 0, false, {vehicle.c_str(), Count(sum).c_str()});
    LAddMoney(total, sum);
    ++RowCount;
  }
  AddTotalRow({"Total", Count(total).c_str()})->SetCellFormat(0, kTotalLabelFormat);
  Summary(*this, "Vehicles:", total);
}

// ---- The detailed report.

LDetailedMileageReport::LDetailedMileageReport(LProfile* profile, const LReportPeriod& period)
    : LPeriodSortedReport(profile, kDetailedColumns, "Detailed Mileage Report", period, 0, true) {}

void LDetailedMileageReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  if (!Business) return;
  const std::vector<std::string> names = VehicleNames(*Business);
  std::vector<Trip> trips = TripsIn(*Business, m_period);
  // Trips of vehicles that no longer exist are not listed.
  const std::set<std::string> existing(names.begin(), names.end());
  std::erase_if(trips, [&](const Trip& t) { return existing.count(t.vehicle) == 0; });
  // The grouping below needs the trips of a vehicle side by side. Within a vehicle they go by
  // start date as stored text, then by distance, and full ties keep the order they were read in.
  std::stable_sort(trips.begin(), trips.end(), [](const Trip& a, const Trip& b) {
    return std::tie(a.vehicle, a.startDate, a.total) < std::tie(b.vehicle, b.startDate, b.total);
  });
  int64_t grand = 0;
  // There is no step here because the inner loop moves i past a vehicle's whole run, which is at
  // least one trip. A 10, A 20, B 5 take two passes, with totals of 30 and 5 and a grand total of
  // 35.
  for (size_t i = 0; i < trips.size();) {
    // Refers to the first trip of the run even after i has moved on, so trips must not be changed
    // inside this loop.
    const std::string& vehicle = trips[i].vehicle;
    int64_t sum = 0;
    for (bool first = true; i < trips.size() && trips[i].vehicle == vehicle; ++i, first = false) {
      AddRow(kReportRowPlain, 0, 0, false,
             {first ? vehicle.c_str() : "", trips[i].startDate.c_str(), trips[i].endDate.c_str(),
              Count(trips[i].total).c_str()});
      LAddMoney(sum, trips[i].total);
    }
    AddRow(kReportRowTotal, 0, 0, false, {(vehicle + " Total:").c_str(), "", "", Count(sum).c_str()});
    AddRow(kReportRowPlain, 0, 0, false, {"", "", "", ""});
    LAddMoney(grand, sum);
    ++RowCount;
  }
  // With no trips there is no grand total row, but the summary is still written, with a distance
  // of 0.
  if (!trips.empty()) AddTotalRow({"Grand Total:", "", "", Count(grand).c_str()});
  Summary(*this, "Vehicles:", grand);
}

// ---- The customer report.

LMileageCustomerReport::LMileageCustomerReport(LProfile* profile, const LReportPeriod& period)
    : LPeriodSortedReport(profile, kMileageCustomerColumns, "Vehicle Mileage Customer Report", period, 0, true) {}

void LMileageCustomerReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  if (!Business) return;
  // (customer, job code) -> distance, in byte order: trips without a customer come first.
  std::map<std::pair<std::string, std::string>, int64_t> nodes;
  int64_t total = 0;
  for (const Trip& trip : TripsIn(*Business, m_period)) {
    // Skipped before any sum, so these trips are missing from the total as well. A trip with only
    // a job code is kept and listed as unassigned.
    if (trip.customer.empty() && trip.jobCode.empty()) continue;
    LAddMoney(nodes[{trip.customer, trip.jobCode}], trip.total);
    LAddMoney(total, trip.total);
  }
  auto totalRow = [&](const std::string& label, int64_t sum) {
    LReportRow* row = AddRow(kReportRowTotal, 0, 0, false, {label.c_str(), "", Count(sum).c_str()});
    // The bound is the number of columns in kMileageCustomerColumns and has to change with it.
    for (int c = 0; c < 3; ++c) row->SetCellFormat(c, kReportCellLineUnder);
  };
  // This pass lists named customers and steps over the nodes without one, which a second pass adds
  // below so that they print last.
  for (auto it = nodes.begin(); it != nodes.end();) {
    const std::string customer = it->first.first;
    if (customer.empty()) {
      ++it;
      continue;
    }
    int64_t sum = 0;
    // The map's order keeps a customer's job codes together, and this loop advances it past them
    // all. Codes J1 at 40 and J2 at 60 give two rows, the name on the first only, and a total of
    // 100.
    for (bool first = true; it != nodes.end() && it->first.first == customer; ++it, first = false) {
      AddRow(kReportRowPlain, 0, 0, false,
             {first ? customer.c_str() : "", it->first.second.c_str(), Count(it->second).c_str()});
      LAddMoney(sum, it->second);
    }
    totalRow(customer + " Total:", sum);
    AddRow(kReportRowPlain, 0, 0, false, {"", "", ""});
    ++RowCount;
  }
  int64_t unassigned = 0;
  for (const auto& [pair, distance] : nodes) {
    if (!pair.first.empty()) continue;
    AddRow(kReportRowPlain, 0, 0, false, {"Unassigned", pair.second.c_str(), Count(distance).c_str()});
    LAddMoney(unassigned, distance);
  }
  // Unassigned rows do not raise RowCount, so the summary counts named customers only, while its
  // distance includes the unassigned.
  if (unassigned != 0) totalRow("Unassigned Total:", unassigned);
  AddRow(kReportRowPlain, 0, 0, false, {"", "", ""});
  AddRow(kReportRowTotal, 0, 0, false, {"Total Billable Mileage:", "", Count(total).c_str()});
  Summary(*this, "Customers:", total);
}

// ---- The dialog.

const char* const kMileagePeriodItems[kMileagePeriodItemCount] = {
    "Select Period", "Today",    "This Month", "Last Month",       "This Quarter",
    "Last Quarter",  "This Year", "Last Year", "This Fiscal Year", "Last Fiscal Year"};

// The case numbers are positions in kMileagePeriodItems, so both must keep the same order: item 3,
// "Last Month", goes to GetPreviousMonthRange.
bool LMileagePeriodOfItem(const LProfile& profile, int item, LTime now, LReportPeriod* period) {
  LPeriod bounds;
  bool ok = false;
  switch (item) {
    case 1: ok = GetDayRange(&bounds, now); break;
    case 2: ok = GetMonthRange(&bounds, now); break;
    case 3: ok = GetPreviousMonthRange(&bounds, now); break;
    case 4: ok = GetQuarterRange(&bounds, now); break;
    case 5: ok = GetPreviousQuarterRange(&bounds, now); break;
    case 6: ok = GetYearRange(&bounds, now); break;
    case 7: ok = GetPreviousYearRange(&bounds, now); break;
    case 8: ok = GetFiscalYearRange(&bounds, now, profile); break;
    case 9: ok = GetPreviousFiscalYearRange(&bounds, now, profile); break;
    default: return false;
  }
  // The caller's period is written only after the range is known, so a failure leaves both its
  // ends as they were.
  if (!ok) return false;
  period->start = bounds.m_start;
  period->end = bounds.m_end;
  return true;
}

LOperationOutcome ViewMileageReport(LWindow* owner, LProfile& profile, LMileageReportKind kind,
                                    const LReportPeriod& period, bool* shown) {
  // Cleared before the check, so a refusal also leaves false here. A period whose start equals its
  // end is accepted.
  if (shown) *shown = false;
  if (period.end < period.start)
    return LOperationOutcome::Refused(104, "PeriodEnd", "End date needs to be after start date.");
  bool had = false;
  switch (kind) {
    // Each case has its own scope, so the report is destroyed once Show has returned. It works
    // from the caller's profile and period, which must stay alive until then.
    case LMileageReportKind::kSummary: {
      LVehicleMileageSummaryReport report(&profile, period);
      had = report.Show(owner);
      break;
    }
    case LMileageReportKind::kDetailed: {
      LDetailedMileageReport report(&profile, period);
      had = report.Show(owner);
      break;
    }
    case LMileageReportKind::kCustomer: {
      LMileageCustomerReport report(&profile, period);
      had = report.Show(owner);
      break;
    }
  }
  if (shown) *shown = had;
  // Also returned when the report had no information; only *shown tells the two apart.
  return LOperationOutcome::Saved();
}
