#pragma once
// What the document lists (invoices, credit notes, payments) share: the filter a list shows (from
// its address, else as the business remembers it in Misc "Options" under the list's field prefix),
// the filter bar of period, dates and customer with its scripts, and the period form that opens a
// list ("...listperiod").
//
// The filter bar's changes are posted with the session's form token to "<list>periodchange",
// "<list>datechange" and "<list>customerchange". A list that reloads on change goes to the list
// with the filter in its address whether or not the business took the change (a viewer's is
// refused), so it always shows what was chosen; one that does not reload waits for "Update".
//
// Thread safety: on the connection thread of the request.

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LWebListPage;
class LWebPage;
class LWebRequest;

// Control IDs of the filter bar.
inline constexpr int kLListPeriodControl = 102;
inline constexpr int kLListStartControl = 103;
inline constexpr int kLListEndControl = 104;
inline constexpr int kLListCustomerControl = 105;
inline constexpr int kLListUpdateControl = 106;

// Whom a list's party filter names: its customers, or its suppliers (the purchase lists, whose
// request parameter is "filtersupplier" and whose remembered field ends in "FilterSupplier").
enum class LListParty { kCustomer, kSupplier };

struct LListFilter {
  int period = 0;
  LShortString start;
  LShortString end;
  std::string customer;  // empty: every customer (or supplier)
  LListParty party = LListParty::kCustomer;
  std::string shown;     // a document a form just saved: listed whatever the period and customer
};

// The filter of the request, else the stored one (fields prefix + "FilterPeriod", ...): both dates
// from the address when it names both; else period 1 the stored dates (today's range for a missing
// one when todayWhenUnset), 2 to 7 the period's range. A customer "All" counts as none.
LListFilter LReadListFilter(const LWebRequest& request, LProfile& profile, const char* prefix,
                            bool todayWhenUnset = true, LListParty party = LListParty::kCustomer);
// Whether a stored date passes the filter's period (whole days at local midnight, ends included).
bool LListFilterTakesDate(const LListFilter& filter, const char* date);
// The first and last day of the filter's period at local midnight (as LParseDateTime reads a date
// with "00:00:00"); false when the filter takes every date.
bool LListFilterDays(const LListFilter& filter, LTime* start, LTime* end);
// Whether the document key of date and customer is listed: the filter's shown document, or one of
// the period and of the filter's customer (any, when it names none).
bool LListFilterTakes(const LListFilter& filter, const char* key, const char* date, const char* customer);

// A form that saved the document number notes it for the list page it returns to (list, such as
// "invoicelist"); that list then shows it once, whatever its remembered filter (LTakeSavedDocument
// puts it into the filter's shown document and takes it off the session).
void LNoteSavedDocument(LWebRequest& request, const char* list, const char* number);
void LTakeSavedDocument(LWebRequest& request, const char* list, LListFilter& filter);
// Adds the filter's shown document to the keys a list looks at, when the table folder holds it and
// keys lack it.
void LAddShownDocumentKey(const LListFilter& filter, const char* folder, std::vector<std::string>& keys);

// The period drop-down, the two dates and the party drop-down ("All" and every customer in table
// order, or every supplier's Name in key order). A filter party that is none of them is cleared. disabled: the period shows "All",
// and period and dates are disabled. listfilter.js runs them for the list page named list
// (doUpdate, doOnChangePeriod, ...), which a change reloads when reloadOnChange.
void LWriteListFilterBar(LWebListPage& page, LProfile& profile, LListFilter& filter, bool enabled, const char* list,
                         bool reloadOnChange);

// A period form: kinds (null-ended, or null for none) become "type" in lower case; without a
// customer choice the list opens with "filtercustomer=All". checkDates refuses a period above 0
// with an empty date and a start after the end.
struct LListPeriodForm {
  const char* title;
  const char* okCaption;
  const char* help;
  const char* list;
  const char* const* kinds;
  bool customer;
  bool checkDates;
  // The list's party parameter after "filter" ("supplier"); null for "customer".
  const char* party = nullptr;
};
void LServeListPeriodPage(LWebRequest& request, const LListPeriodForm& form);

// The period forms of the document lists.
extern const LListPeriodForm kLInvoiceListPeriod;
extern const LListPeriodForm kLOrderListPeriod;
extern const LListPeriodForm kLQuoteListPeriod;
extern const LListPeriodForm kLCreditNoteListPeriod;
extern const LListPeriodForm kLPaymentListPeriod;
extern const LListPeriodForm kLPurchaseOrderListPeriod;
extern const LListPeriodForm kLBillListPeriod;
extern const LListPeriodForm kLBillPaymentListPeriod;

// The page of a list's period form, registered once per list with its form.
template <const LListPeriodForm& kForm>
void LHandleListPeriod(LWebRequest& request) {
  LServeListPeriodPage(request, kForm);
}
