// The mileage reports over hand-worked trip logs (the customer report's worked example, a trip
// across two months, trips of a vehicle that is gone, the detailed order), the dialog's period
// choice and check, and generated books recomputed by a separate script from the record files.
#include "reports/mileage_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "foundation/store/record_file.h"
#include "ledger/mileage.h"
#include "tests/business/documents/documents_fixture.h"

namespace {

// A text as the record store escapes keys and values.
std::string Escaped(const char* text) {
  LShortString out;
  LAppendEscapedKey(out, text);
  return out.c_str();
}

// Records are written as raw text through Write, so a test can store trips no report should count,
// such as one with a damaged date or with a vehicle that has no record.
class MileageReportsTest : public LDocumentsTest {
 protected:
  // The values go into the record text unescaped, so they must not hold characters such as '&',
  // '=' or '%'; the generated test builds its own text with Escaped for that. An empty customer or
  // job leaves its field out of the record instead of storing it empty.
  void Trip(int key, const char* vehicle, const char* start, const char* end, int distance, const char* customer = "",
            const char* job = "") {
    std::string text = std::string("Vehicle=") + vehicle + "&StartDate=" + start + "&EndDate=" + end +
                       "&OdometerTotal=" + std::to_string(distance);
    if (*customer) text += std::string("&Customer=") + customer;
    if (*job) text += std::string("&JobCode=") + job;
    Write("Mileage", std::to_string(key).c_str(), text);
  }
  // Both named days belong to the period whole, from 00:00:00 on the first to 23:59:59 on the
  // last, so the same date twice gives a period of one day.
  LReportPeriod Period(const char* from, const char* to) {
    LReportPeriod period;
    LParseDateTime(&period.start, from, "00:00:00");
    LParseDateTime(&period.end, to, "23:59:59");
    return period;
  }
  // Every row as its cells joined by '|', with " *" after a total row.
  static std::vector<std::string> Rows(LReport& report) {
    report.Regenerate(nullptr);
    std::vector<std::string> out;
    for (const auto& row : report.Rows()) {
      std::string text;
      // The separator stands before each cell but the first, so a blank row still shows its width:
      // "||" for three empty cells, "|||" for four. The expected lists below rely on this.
      for (int c = 0; c < row->CellCount(); ++c) text += (c ? "|" : "") + std::string(row->CellText(c));
      if (row->kind == kReportRowTotal) text += " *";
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(MileageReportsTest, TheCustomerReportGroupsByCustomerAndJobCodeWithUnassignedLast) {
  // Trips 1 and 2 share customer and job and fold into one row, 10 + 5 = 15. Trip 3 gets its own
  // row for J2, which makes the Smith total 22.
  Trip(1, "Van", "2024-05-01", "2024-05-01", 10, "Smith", "J1");
  Trip(2, "Gone", "2024-05-02", "2024-05-02", 5, "Smith", "J1");  // a vehicle without record counts here
  Trip(3, "Van", "2024-05-03", "2024-05-03", 7, "Smith", "J2");
  // A job code without a customer is still billable and goes under Unassigned.
  Trip(4, "Van", "2024-05-04", "2024-05-04", 4, "", "J9");
  // With neither customer nor job code the trip is not billable: its 100 shows in no row and in no
  // total.
  Trip(5, "Van", "2024-05-05", "2024-05-05", 100);
  Trip(6, "Van", "2024-06-05", "2024-06-05", 1000, "Smith", "J1");  // outside the period
  const LReportPeriod period = Period("2024-05-01", "2024-05-31");
  LMileageCustomerReport report(&m_profile, period);
  // The customer's name stands only in the first row of its group, and a blank row follows each
  // group's total. The last total is 22 + 4 = 26.
  const std::vector<std::string> expected = {"Smith|J1|15",   "|J2|7", "Smith Total:||22 *", "||",
                                             "Unassigned|J9|4", "Unassigned Total:||4 *", "||",
                                             "Total Billable Mileage:||26 *"};
  EXPECT_EQ(Rows(report), expected);
  EXPECT_STREQ(report.SummaryLabel1.c_str(), "Customers:");
  // Only Smith counts as a customer; the Unassigned group does not.
  EXPECT_STREQ(report.SummaryValue1.c_str(), "1");
  EXPECT_STREQ(report.SummaryLabel2.c_str(), "Total Mileage:");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "26");
  EXPECT_EQ(report.RowAt(2)->CellFormat(0), kReportCellLineUnder);
  EXPECT_STREQ(report.Title.c_str(), "Vehicle Mileage Customer Report");
  // A search from position 0 that must match at 0 tests the prefix alone and leaves the wording of
  // the dates open.
  EXPECT_EQ(std::string(report.Subtitle.c_str()).rfind("Period: ", 0), 0u);
}

TEST_F(MileageReportsTest, TheSummaryListsEveryVehicleAndCountsOnlyTripsWhollyInsideThePeriod) {
  // Van is stored before Car, yet the rows below expect Car first, so the order comes from the
  // names.
  Write("Vehicles", "Van", "Description=x");
  Write("Vehicles", "Car", "Description=y");
  // This trip starts in January and ends in February, so neither month alone may count it.
  Trip(1, "Van", "2024-01-30", "2024-02-02", 50);
  Trip(2, "Van", "2024-01-10", "2024-01-10", 5);
  // The vehicle has no record, so the summary gives it no row and leaves its 9 out of the total,
  // unlike the customer report above.
  Trip(3, "Gone", "2024-01-10", "2024-01-10", 9);
  Trip(4, "Van", "2024-13-45", "2024-01-10", 70);  // a damaged date counts nowhere
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> rows;
  };
  // January has only trip 2, which gives 5, and February has nothing. Both months together also
  // hold the trip across them, 50 + 5 = 55. A vehicle without counted trips keeps its row with 0.
  const Case cases[] = {
      {"2024-01-01", "2024-01-31", {"Car|0", "Van|5", "Total|5 *"}},
      {"2024-02-01", "2024-02-29", {"Car|0", "Van|0", "Total|0 *"}},
      {"2024-01-01", "2024-02-29", {"Car|0", "Van|55", "Total|55 *"}},
  };
  for (const Case& c : cases) {
    const LReportPeriod period = Period(c.from, c.to);
    LVehicleMileageSummaryReport report(&m_profile, period);
    EXPECT_EQ(Rows(report), c.rows) << c.from;
    // This value stays 2 in each period, even in February without trips, because it counts the
    // listed vehicles.
    EXPECT_STREQ(report.SummaryValue1.c_str(), "2");
    EXPECT_EQ(report.RowAt(2)->CellFormat(1), kReportCellLineAbove);
  }
}

TEST_F(MileageReportsTest, TheDetailedReportSortsByVehicleStartAndDistance) {
  Write("Vehicles", "A", "");
  Write("Vehicles", "B", "");
  // Vehicle C has a record but no trips, and the detailed report leaves it out altogether, where
  // the summary would list it with 0.
  Write("Vehicles", "C", "");
  Trip(1, "B", "2024-05-01", "2024-05-02", 30);
  Trip(2, "A", "2024-05-03", "2024-05-03", 50);
  Trip(3, "A", "2024-05-03", "2024-05-04", 20);
  Trip(4, "A", "2024-05-01", "2024-05-01", 99);
  Trip(5, "Gone", "2024-05-01", "2024-05-01", 1);
  const LReportPeriod period = Period("2024-05-01", "2024-05-31");
  LDetailedMileageReport report(&m_profile, period);
  // For A the earliest start comes first. The two trips starting on 2024-05-03 then go by
  // distance, 20 before 50, although the shorter one ends a day later. The totals are 99 + 20 + 50
  // = 169, then 169 + 30 = 199; the 1 of the vehicle without a record is missing from them.
  const std::vector<std::string> expected = {
      "A|2024-05-01|2024-05-01|99", "|2024-05-03|2024-05-04|20", "|2024-05-03|2024-05-03|50", "A Total:|||169 *",
      "|||",  "B|2024-05-01|2024-05-02|30", "B Total:|||30 *", "|||", "Grand Total:|||199 *"};
  EXPECT_EQ(Rows(report), expected);
  EXPECT_STREQ(report.SummaryValue1.c_str(), "2");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "199");
  // The result says whether there is anything to show: true here, false for the period without
  // trips below, which also leaves no listed rows.
  EXPECT_TRUE(report.Regenerate(nullptr));

  const LReportPeriod empty = Period("2020-01-01", "2020-01-31");
  LDetailedMileageReport none(&m_profile, empty);
  EXPECT_FALSE(none.Regenerate(nullptr));
  EXPECT_EQ(none.ListedRowCount(), 0u);
}

TEST_F(MileageReportsTest, ThePeriodChoiceSetsWholeDaysAndViewChecksTheOrder) {
  LTime now = 0;
  // A time in the middle of the day shows that the choices move to the day's bounds and do not
  // carry the clock time along.
  LParseDateTime(&now, "2024-03-15", "10:30:00");
  LReportPeriod period = Period("2000-01-01", "2000-01-01");
  // Item 0 sets no period: the call returns false and the start put in beforehand stays as it was.
  EXPECT_FALSE(LMileagePeriodOfItem(m_profile, 0, now, &period));
  EXPECT_EQ(period.start, Period("2000-01-01", "2000-01-01").start);
  struct Case {
    int item;
    const char* from;
    const char* to;
  };
  // Seen from 15 March 2024, the month before ends on 29 February because of the leap year, and
  // the quarter before falls in the previous year, October to December 2023.
  const Case cases[] = {{1, "2024-03-15", "2024-03-15"}, {2, "2024-03-01", "2024-03-31"},
                        {3, "2024-02-01", "2024-02-29"}, {4, "2024-01-01", "2024-03-31"},
                        {5, "2023-10-01", "2023-12-31"}, {6, "2024-01-01", "2024-12-31"},
                        {7, "2023-01-01", "2023-12-31"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(LMileagePeriodOfItem(m_profile, c.item, now, &period)) << c.item;
    const LReportPeriod expected = Period(c.from, c.to);
    EXPECT_EQ(period.start, expected.start) << kMileagePeriodItems[c.item];
    EXPECT_EQ(period.end, expected.end) << kMileagePeriodItems[c.item];
  }
  EXPECT_STREQ(kMileagePeriodItems[kMileagePeriodInitialItem], "This Month");
  // For the last item only its position around the present moment is checked, not its exact dates.
  EXPECT_TRUE(LMileagePeriodOfItem(m_profile, 8, now, &period));
  EXPECT_LT(period.start, now);
  EXPECT_GT(period.end, now);

  // An end before the start is refused, and the outcome names a control along with the message.
  // The same day for both, used below, is accepted.
  LOperationOutcome outcome =
      ViewMileageReport(nullptr, m_profile, LMileageReportKind::kSummary, Period("2024-03-02", "2024-03-01"));
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_EQ(outcome.control, 104);
  EXPECT_STREQ(outcome.message.c_str(), "End date needs to be after start date.");
  Write("Vehicles", "Van", "");
  // A saved outcome only means the request was valid; this flag tells whether there was a report
  // to show. The summary lists Van even with 0, so it becomes true. The detailed report has no
  // trips, so the call must set it back to false.
  bool shown = false;
  ASSERT_TRUE(
      ViewMileageReport(nullptr, m_profile, LMileageReportKind::kSummary, Period("2024-03-01", "2024-03-01"), &shown)
          .IsSaved());
  EXPECT_TRUE(shown);
  ASSERT_TRUE(
      ViewMileageReport(nullptr, m_profile, LMileageReportKind::kDetailed, Period("2024-03-01", "2024-03-01"), &shown)
          .IsSaved());
  EXPECT_FALSE(shown);
}

// Generated trips over many vehicles, customers and dates, with names that need escaping; the
// figures of the three reports equal what a separate script computes from the record files.
TEST_F(MileageReportsTest, GeneratedTripsGiveTheFiguresTheScriptRecomputes) {
  // The seed is fixed so that a failure can be repeated. No figures are written down here; the
  // expected ones come from the script, run over the same files.
  std::mt19937 random(20240501);
  // The names hold characters with a meaning in record text, and "Smith" and "smith" differ only
  // in case, so both escaping and grouping are put to the test.
  const char* vehicles[] = {"Van", "Blue&Car", "Truck%1", "Bike+", "Ute"};
  const char* customers[] = {"", "Smith", "Jones & Co", "Ng=1", "smith"};
  const char* jobs[] = {"", "J1", "J2", "Job 3"};
  // Ute gets no record, so about a fifth of the trips belong to a vehicle that is gone.
  for (const char* v : vehicles)
    if (strcmp(v, "Ute") != 0) Write("Vehicles", Escaped(v).c_str(), "Description=generated");
  for (int key = 1; key <= 400; ++key) {
    // Starts fall on days 0 to 119 after 1 January, up to 29 April, and trips last up to four days
    // more. Some therefore lie before the period, some after it and some across its edges.
    const int day = static_cast<int>(random() % 120);
    const int length = static_cast<int>(random() % 5);
    LTime start = 0;
    // Starting at noon keeps the date right when whole days of 86400 seconds are added, even if a
    // clock change shifts the result by an hour.
    LParseDateTime(&start, "2024-01-01", "12:00:00");
    LShortString from, to;
    LFormatDate(start + day * 86400LL, from);
    LFormatDate(start + (day + length) * 86400LL, to);
    std::string text = "Vehicle=" + Escaped(vehicles[random() % 5]) + "&StartDate=" + from.c_str() +
                       "&EndDate=" + to.c_str() + "&OdometerTotal=" + std::to_string(1 + random() % 500) +
                       "&Customer=" + Escaped(customers[random() % 5]) +
                       "&JobCode=" + Escaped(jobs[random() % 4]);
    Write("Mileage", std::to_string(key).c_str(), text);
  }
  const char* from = "2024-02-01";
  const char* to = "2024-03-31";
  std::string expected;
  ASSERT_EQ(LTestRun({"python3", std::string(QM_SOURCE_DIR) + "/tests/ledger/recompute_mileage.py", Data(), from, to},
                     &expected),
            0);

  const LReportPeriod period = Period(from, to);
  std::ostringstream ours;
  LVehicleMileageSummaryReport summary(&m_profile, period);
  summary.Regenerate(nullptr);
  for (const auto& row : summary.Rows())
    if (row->kind == kReportRowPlain) ours << "summary " << row->CellText(0) << " " << row->CellText(1) << "\n";
  LDetailedMileageReport detailed(&m_profile, period);
  detailed.Regenerate(nullptr);
  std::string vehicle;
  std::vector<std::string> ourDetail, theirDetail;
  for (const auto& row : detailed.Rows()) {
    // Blank separator rows are plain rows too; their empty start date tells them apart.
    if (row->kind != kReportRowPlain || !*row->CellText(1)) continue;
    // The vehicle stands only in the first row of its group, so it is carried on to the rows below
    // it.
    if (*row->CellText(0)) vehicle = row->CellText(0);
    ourDetail.push_back("detailed " + vehicle + " " + row->CellText(1) + " " + row->CellText(2) + " " +
                        row->CellText(3));
  }
  LMileageCustomerReport customer(&m_profile, period);
  customer.Regenerate(nullptr);
  std::string name;
  std::vector<std::string> ourPairs;
  std::string total;
  for (const auto& row : customer.Rows()) {
    // The customers' own totals have the same row kind, so the overall total is picked out by its
    // label.
    if (row->kind == kReportRowTotal && std::string(row->CellText(0)) == "Total Billable Mileage:") total = row->CellText(2);
    if (row->kind != kReportRowPlain || !*row->CellText(2)) continue;
    // An empty cell means the customer of the row above. Unassigned is turned back into the empty
    // name that the script's lines use, and it carries on in the same way.
    if (*row->CellText(0)) name = std::string(row->CellText(0)) == "Unassigned" ? "" : row->CellText(0);
    ourPairs.push_back("customer " + name + "|" + row->CellText(1) + " " + row->CellText(2));
  }
  // The script lists pairs without a customer first, the report last; compare as sets.
  std::istringstream lines(expected);
  std::string line, theirs;
  std::vector<std::string> theirPairs;
  std::string theirTotal;
  while (std::getline(lines, line)) {
    if (line.rfind("summary ", 0) == 0) theirs += line + "\n";
    if (line.rfind("detailed ", 0) == 0) theirDetail.push_back(line);
    if (line.rfind("customer ", 0) == 0) theirPairs.push_back(line);
    if (line.rfind("total ", 0) == 0) theirTotal = line.substr(6);
  }
  // The summary is compared as one text, so its order must agree with the script's too; the other
  // two lists are sorted first.
  EXPECT_EQ(ours.str(), theirs);
  std::sort(ourDetail.begin(), ourDetail.end());
  std::sort(theirDetail.begin(), theirDetail.end());
  EXPECT_EQ(ourDetail, theirDetail);
  // This guards against a comparison that passes because both lists are empty or nearly so.
  EXPECT_GT(ourDetail.size(), 50u);
  std::sort(ourPairs.begin(), ourPairs.end());
  std::sort(theirPairs.begin(), theirPairs.end());
  EXPECT_EQ(ourPairs, theirPairs);
  EXPECT_EQ(total, theirTotal);
}

}  // namespace
