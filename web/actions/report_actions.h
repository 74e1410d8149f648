#pragma once
// The report downloads of the web pages: the PDF and CSV answers that every report endpoint shares
// (LSendReportPdf, LSendReportCsv), the download page "reportredirect", the three report endpoints
// ("generatereportperiod" from the session value periodReport, "generatereportdate" from
// dateReport, "generatereport" for the four reports without parameters), the consolidated
// statements ("generateconsreport" from consReport), and the small date requests of the report
// forms ("cbrpselchange", "cbrpselchangeforcustomers", "cbdtselchange", "cbdtfselchange") with the
// report menu's row count ("getreportitemcount").
//
// A report PDF is drawn as the report composer draws it for paper, on the business's page type,
// through a private temporary file; a report whose drawing or file fails answers the message page
// "The report could not be made." and never an empty file. Every file leaves through
// LSendDownload.
//
// Thread safety: the handlers run on the connection thread of their request, each with its own
// business context and report.

#include <cstdint>
#include <string>

#include "foundation/formats/date_time.h"

class LProfile;
class LWebPageRegistry;
class LWebRequest;
struct LReportPrintJob;

// The report of job as the attachment "<stem>.pdf" (application/pdf), or the message page above.
void LSendReportPdf(LWebRequest& request, const LReportPrintJob& job, const char* stem);
// The report of job as the attachment "<stem>.csv" (application/csv, the report's CSV file with
// the business's byte-order-mark choice), or the message page above.
void LSendReportCsv(LWebRequest& request, const LReportPrintJob& job, const char* stem);

// The dates of the report forms' choices at now, as stored date texts (empty for index 0 and for an
// index outside the list). Report periods: 1 Today ... 9 Last Fiscal Year; as-at dates: 1 Today,
// 2 Yesterday, 3 End of last month, 4 End of last year; period-end dates: 1 Today, 2 End of This
// Month ... 9 End of Last Fiscal Year.
void LReportPeriodDates(const LProfile& profile, int index, LTime now, std::string& start, std::string& end);
std::string LAsAtDateText(int index, LTime now);
std::string LPeriodEndDateText(const LProfile& profile, int index, LTime now);

// The report menu's captions and choices of the period lists, for the pages that draw them.
inline constexpr int kReportPeriodChoiceCount = 10;
extern const char* const kReportPeriodChoices[kReportPeriodChoiceCount];
inline constexpr int kAsAtDateChoiceCount = 5;
extern const char* const kAsAtDateChoices[kAsAtDateChoiceCount];
inline constexpr int kPeriodEndDateChoiceCount = 10;
extern const char* const kPeriodEndDateChoices[kPeriodEndDateChoiceCount];

// The address of the download page that fetches download and then returns to redirect after the
// usual 8 seconds (redirectMs given: after that long).
std::string LReportRedirectAddress(const char* download, const char* redirect, int redirectMs = 8000);

void LRegisterReportActions(LWebPageRegistry& registry);
