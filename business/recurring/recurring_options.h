#pragma once
// The options a recurring template applies to every document made from it: the period text put
// in place of the token %period% in the item descriptions and notes (RecurReplaceText), and the
// current item prices (RecurUpdatePrices). Nothing here saves the document: the creation
// operation that calls these saves it after its totals are computed.
//
// Thread safety: reentrant; records belong to the calling thread.

#include "foundation/text/string.h"

class LProfile;
class LDocumentRecord;

// Longest text the period scan writes; output beyond it is dropped.
inline constexpr size_t kPeriodTextLimit = 16383;

// Copies text into out with the token rules of the period text: "%period%" gives period, "%%"
// one "%", any other "%name%" nothing (names over 259 bytes are cut, the scan still runs to the
// closing "%"), and a "%" with no closing "%" is copied as it is. Output beyond kPeriodTextLimit
// bytes is dropped. True when text held at least one period token.
bool LReplacePeriodTokens(const char* text, const char* period, LLongString& out);

// Replaces the period token in the item descriptions and the notes of document. The period is
// the run date in the business's printed form, or, after a latest run, the day after lastRun to
// the run date ("%s to %s"). A text without the token is left exactly as it was. Both dates are
// stored date texts.
void ReplacePeriodText(const LProfile& profile, LDocumentRecord& document, const char* runDate, const char* lastRun);

// When the document's RecurUpdatePrices is set, gives every line whose item code has an Items
// record the item's Value as its unit value, at the currency's scale (a line priced with more
// decimals takes the currency's). True when a price changed. Totals are not recomputed.
bool UpdateRecurringPrices(const LProfile& profile, LDocumentRecord& document);

// The period text when RecurReplaceText is set, then the prices when RecurUpdatePrices is set.
void ApplyRecurringOptions(const LProfile& profile, LDocumentRecord& document);
