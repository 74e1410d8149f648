/*
 * Reads and saves the closed-to-date setting in the Company record of the Misc table. A save makes
 * its checks on the date before it reads the record, so a refusal returns with nothing written,
 * and both fields go out in a single commit.
 */
#include "business/ledger/closed_to_date.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"

// Both outputs are reset first, so a business that is not open or has no readable Company record
// reads as switched off with an empty date.
void ReadClosedToDate(const LProfile& profile, bool* enabled, LShortString& date) {
  *enabled = false;
  date.Clear();
  LDataRecord company;
  if (!profile.IsOpen() || !LReadMiscRecord(profile, kMiscCompany, company)) return;
  *enabled = company.GetBool("ClosedToDateEnabled", false);
  company.GetString("ClosedToDate", "", date);
}

LOperationOutcome SetClosedToDate(const LProfile& profile, bool enabled, const char* date, int64_t now) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return LOperationOutcome::Failed("The business is not open.");
  LShortString canonical;
  if (enabled) {
    if (!LCanonicalLedgerDate(date, canonical))
      return LOperationOutcome::Refused(kClosedToDateDateControl, "ClosedToDate", "Please enter a valid date.",
                                        "Invalid Date");
    LTime midnight = static_cast<LTime>(now);
    LSetTimeOfDay(&midnight, 0);
    LTime closed = 0;
    // The closed day counts to its last second: at 14:00 on 15 March, 14 March 23:59:59 lies
    // before midnight and passes, while 15 March is refused.
    LParseDateTime(&closed, canonical.c_str(), "23:59:59");
    if (closed >= midnight)
      return LOperationOutcome::Refused(kClosedToDateDateControl, "ClosedToDate",
                                        "Current or future date not allowed. You must enter a past date.",
                                        "Invalid Date");
  }
  LDataRecord company;
  company.Get(misc, kMiscCompany);
  company.SetString("ClosedToDateEnabled", enabled ? "1" : "0");
  if (enabled) company.SetString("ClosedToDate", canonical.c_str());
  if (!company.Commit()) return LOperationOutcome::Failed("The closed-to-date could not be saved.");
  return LOperationOutcome::Saved();
}
