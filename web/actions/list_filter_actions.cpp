// The three filter bodies over the field names of the kinds' lists, and their registrations.
#include "web/actions/list_filter_actions.h"

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/period_bounds.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

namespace {

// Keeps each list's filter, its period, dates and party, in the business's Options record. Keys
// are the kind's settings prefix, "Filter" and a field name, so a prefix "X" gives
// "XFilterPeriod"; the prefix must not be null. The three Store functions pass a lambda to
// ChangeOptions, which opens the business, applies the lambda to the record and sends the error
// answer itself, so they write a reply only when it returns true. Registration gives three pages
// to each kind that has such a prefix.
std::string Field(LDocumentKind kind, const char* what) {
  return std::string(LDocumentKindOf(kind).listSettings) + "Filter" + what;
}

// The common frame: the session's business and its Options record, changed by store, saved; then
// the reply. False when the business cannot be opened (a 500 has been sent).
template <typename Store>
bool ChangeOptions(LWebRequest& request, Store store) {
  request.SetKeepAlive(false);
  LProfile profile;
  LShortString misc;
  if (!LOpenSessionBusiness(request, profile) || !LOpenMiscTable(profile, misc)) {
    request.SendStatus("500 Internal Server Error", "The business cannot be opened.\n", true);
    return false;
  }
  // store works on the record while it is being changed, so it can read old values and set new
  // ones in one step.
  if (!LChangeMiscRecord(profile, kMiscOptions, store)) {
    request.SendStatus("500 Internal Server Error", "The filter could not be stored.\n", true);
    return false;
  }
  return true;
}

}  // namespace

// Code 0 takes the dates from the request, 1 brings back the stored ones, and 2 to 7 compute them
// from the code. For code 1 both stored dates must be there; if either is missing,
// GetFilterPeriodDates supplies the pair.
void StoreListFilterPeriod(LWebRequest& request, LDocumentKind kind) {
  const int code = request.ParamInt("rps", 0);
  // Declared outside the lambda because the reply below needs the dates it settles on.
  LShortString start, end;
  bool ok = ChangeOptions(request, [&](LDataRecord& options) {
    if (code == 0) {
      start = request.Param("filterdatestart");
      end = request.Param("filterdateend");
    } else if (code == 1) {
      LShortString storedStart, storedEnd;
      options.GetString(Field(kind, "DateStart").c_str(), "", storedStart);
      options.GetString(Field(kind, "DateEnd").c_str(), "", storedEnd);
      if (!storedStart.IsEmpty() && !storedEnd.IsEmpty()) {
        // Parsing and formatting again puts the stored text into the form LFormatDate writes, the
        // time of day being of no account.
        LTime time = 0;
        LParseDateTime(&time, storedStart.c_str(), "00:00:00");
        LFormatDate(time, start);
        LParseDateTime(&time, storedEnd.c_str(), "00:00:00");
        LFormatDate(time, end);
      } else {
        (void)GetFilterPeriodDates(1, start, end);
      }
    } else if (code >= 2 && code <= 7) {
      (void)GetFilterPeriodDates(code, start, end);
    }
    // The dates are stored along with the code even when computed, so a later code 1 finds the
    // last period used.
    options.SetInt(Field(kind, "Period").c_str(), code);
    options.SetString(Field(kind, "DateStart").c_str(), start.c_str());
    options.SetString(Field(kind, "DateEnd").c_str(), end.c_str());
  });
  if (!ok) return;
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.Printf(" filterdatestart=%s&filterdateend=%s", start.c_str(), end.c_str());
}

void StoreListFilterDates(LWebRequest& request, LDocumentKind kind) {
  bool ok = ChangeOptions(request, [&](LDataRecord& options) {
    // Dates typed by the user are filed under code 1, the one for which StoreListFilterPeriod
    // reads the stored dates back.
    options.SetInt(Field(kind, "Period").c_str(), 1);
    options.SetString(Field(kind, "DateStart").c_str(), request.Param("start"));
    options.SetString(Field(kind, "DateEnd").c_str(), request.Param("end"));
  });
  if (ok) LWriteNoCacheHead(request, "text/plain; charset=utf-8");
}

void StoreListFilterParty(LWebRequest& request, LDocumentKind kind) {
  const char* party = LDocumentKindOf(kind).party;
  // The first letter of the party word decides the request parameter, while the word itself,
  // unchanged, ends the settings key.
  const std::string parameter = party[0] == 'C' ? "customer" : "supplier";
  bool ok = ChangeOptions(request, [&](LDataRecord& options) {
    options.SetString(Field(kind, party).c_str(), request.Param(parameter.c_str()));
  });
  if (ok) LWriteNoCacheHead(request, "text/plain; charset=utf-8");
}

void LRegisterListFilterActions(LWebPageRegistry& registry) {
  constexpr unsigned kFlags = kLPageNeedsSession | kLPageChangesData;
  for (const LDocumentKindRow& row : kLDocumentKinds) {
    // Skips kinds without list settings, for which Field would build a string from a null pointer.
    if (!row.listSettings) continue;
    // The lambdas run long after this loop, so they capture this copy of the kind by value.
    const LDocumentKind kind = row.kind;
    // The list page's name starts all three page names: "orderlist" gives "orderlistperiodchange".
    const std::string prefix = row.listPage;
    const std::string party = row.party[0] == 'C' ? "customerchange" : "supplierchange";
    registry.Register((prefix + "periodchange").c_str(), [kind](LWebRequest& r) { StoreListFilterPeriod(r, kind); },
                      kFlags);
    registry.Register((prefix + "datechange").c_str(), [kind](LWebRequest& r) { StoreListFilterDates(r, kind); },
                      kFlags);
    registry.Register((prefix + party).c_str(), [kind](LWebRequest& r) { StoreListFilterParty(r, kind); }, kFlags);
  }
}
