#pragma once
// The three mileage reports over a period (the distance per vehicle, every trip by vehicle, the
// distance per customer and job code) and the period choice of their dialog. A trip counts only
// when it lies wholly inside the period: its StartDate at 00:00:00 not before the period's start
// and its EndDate at 23:59:59 not after its end. Distances are the stored OdometerTotal values.
//
// Each report reads the trips once, in key order, from the summaries the trip table keeps
// (LReadTripSummaries), and the vehicles in key order.
//
// Each keys its rows on the first column and lists them in that order without sorting; opening a
// row asks for the report again.
//
// Thread safety: a report belongs to its thread, as every report.

#include "business/context/operation_outcome.h"
#include "reports/report_support.h"

class LVehicleMileageSummaryReport : public LPeriodSortedReport {
 public:
  // The period is the caller's and is read again at every generation.
  LVehicleMileageSummaryReport(LProfile* profile, const LReportPeriod& period);
  void Generate(LWindow* parent) override;
};

class LDetailedMileageReport : public LPeriodSortedReport {
 public:
  LDetailedMileageReport(LProfile* profile, const LReportPeriod& period);
  void Generate(LWindow* parent) override;
};

class LMileageCustomerReport : public LPeriodSortedReport {
 public:
  LMileageCustomerReport(LProfile* profile, const LReportPeriod& period);
  void Generate(LWindow* parent) override;
};

// The dialog's period choice: its items by index ("Select Period", "Today", "This Month", "Last
// Month", "This Quarter", "Last Quarter", "This Year", "Last Year", "This Fiscal Year", "Last
// Fiscal Year"), the item chosen when it opens, and the period of an item at now (the fiscal years
// from the business's fiscal year end). False, period untouched, for item 0 or an unknown index.
inline constexpr int kMileagePeriodItemCount = 10;
inline constexpr int kMileagePeriodInitialItem = 2;
extern const char* const kMileagePeriodItems[kMileagePeriodItemCount];
bool LMileagePeriodOfItem(const LProfile& profile, int item, LTime now, LReportPeriod* period);

// Which report the dialog's radio buttons choose (109, 110, 111).
enum class LMileageReportKind { kSummary = 109, kDetailed = 110, kCustomer = 111 };

// The dialog's View: refused (control 104, "End date needs to be after start date.") when the end
// is before the start; otherwise the report of kind, shown (LReport::Show) and freed. The dialog
// stays open either way. Saved answers whether it had information in *shown.
LOperationOutcome ViewMileageReport(LWindow* owner, LProfile& profile, LMileageReportKind kind,
                                    const LReportPeriod& period, bool* shown = nullptr);
