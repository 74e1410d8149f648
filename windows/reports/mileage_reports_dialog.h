#pragma once
// "Mileage Reports": a period (a preset of the period list, or two days) and one of the three
// mileage reports (summary per vehicle, every trip, per customer and job code); "View" shows the
// chosen report over the dialog, which stays open for the next one until Cancel.
//
// Main thread only.

class LProfile;
class LWindow;

namespace LMileageReportsIds {
enum : int {
  kGroup = 101, kPeriod = 102, kPeriodLabel = 103, kStart = 104, kStartLabel = 105, kEnd = 106, kEndLabel = 107,
  kSummary = 109, kDetailed = 110, kCustomer = 111,
};
}  // namespace LMileageReportsIds

void RunMileageReports(LWindow* parent, LProfile& business);
