// The period text and the current prices of documents made from recurring templates.
#include "business/recurring/recurring_options.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"

namespace {

// Fills the period token in a new document's texts and refreshes its item prices from the Items
// table, as the document's own flags ask. Text flows from a field through LReplacePeriodTokens,
// which builds its output with AppendLimited, and back into the field only when a token was found.
// ApplyOptions does the text and then the prices; both work on the caller's record in memory and
// keep no state between calls.
void AppendLimited(LLongString& out, std::string_view text) {
  // This test also keeps the unsigned subtraction below from wrapping round to a huge room.
  if (out.Length() >= kPeriodTextLimit) return;
  size_t room = kPeriodTextLimit - out.Length();
  if (text.size() > room) text = text.substr(0, LUtf8CutLength(text.data(), text.size(), room));
  out.Append(text);
}

// Replaces the token in one long text field; the field is left untouched without a token.
void ReplaceInField(LDocumentRecord& document, const char* name, const char* period) {
  // The result goes back only after a token was replaced, so a text such as "50%% off" with no
  // period token keeps both signs instead of losing one.
  LLongString text, replaced;
  document.GetLongString(name, "", text);
  if (LReplacePeriodTokens(text.c_str(), period, replaced)) document.SetString(name, replaced.View());
}

bool UpdatePrices(const LProfile& profile, LDocumentRecord& document) {
  if (!document.GetBool(kRecurUpdatePrices, false)) return false;
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return false;
  bool changed = false;
  const int count = document.GetItemCount();
  for (int line = 0; line < count; ++line) {
    LShortString code;
    document.GetItemCode(line, code);
    LDataRecord item;
    if (code.IsEmpty() || !item.Load(items.c_str(), code.c_str())) continue;
    // The item's Value is in the currency's minor units; a line typed with more decimals keeps
    // its price at that scale, so both are compared and written at the currency's scale.
    const int64_t value = item.GetInt64("Value", 0);
    const int digits = document.GetItemUnitValueDigits(line);
    // Equal numbers mean equal prices only at one scale. With a two-digit currency, 125 on a
    // four-digit line is 0.0125 while the item's 125 is 1.25, so such a line is rewritten even
    // when the numbers match.
    const bool currencyScale = digits < 0 || digits == profile.CurrencyDigits();
    if (currencyScale && value == document.GetItemUnitValue(line)) continue;
    LShortString field;
    LFormatShortText(field, "Item%dUnitValue", line + 1);
    document.SetInt64(field.c_str(), value);
    if (!currencyScale) {
      LFormatShortText(field, "Item%dUnitValueDigits", line + 1);
      document.SetInt(field.c_str(), profile.CurrencyDigits());
    }
    changed = true;
  }
  return changed;
}

// Both dates come from the document's own schedule fields, so this must run while they still hold
// the state before the run. Once RecurLast held the run date, the next date would be a later one.
void ReplaceWithOwnDates(const LProfile& profile, LDocumentRecord& document) {
  LShortString runDate, lastRun;
  LFormatRecurrenceDate(LNextRecurrenceDate(document), runDate);
  document.GetString(kRecurLast, "", lastRun);
  ReplacePeriodText(profile, document, runDate.c_str(), lastRun.c_str());
}

void ApplyOptions(const LProfile& profile, LDocumentRecord& document) {
  if (document.GetBool(kRecurReplaceText, false)) ReplaceWithOwnDates(profile, document);
  if (document.GetBool(kRecurUpdatePrices, false)) UpdatePrices(profile, document);
}

}  // namespace

// Signs pair from the left. "50%% off %period%" with the period "May" gives "50% off May" and
// true, but in "5% of %period%" the first pair encloses " of ", which leaves "5period%" and false.
bool LReplacePeriodTokens(const char* text, const char* period, LLongString& out) {
  // The output is emptied before text is read, so text must not point into out.
  out.Clear();
  bool replaced = false;
  const char* p = text ? text : "";
  while (*p) {
    const char* open = strchr(p, '%');
    if (!open) {
      AppendLimited(out, p);
      break;
    }
    AppendLimited(out, std::string_view(p, static_cast<size_t>(open - p)));
    const char* close = strchr(open + 1, '%');
    if (!close) {  // a lone "%" is copied and the scan goes on after it
      AppendLimited(out, "%");
      p = open + 1;
      continue;
    }
    std::string_view name(open + 1, static_cast<size_t>(close - open - 1));
    if (name.empty()) {
      AppendLimited(out, "%");
    } else if (name == "period") {  // a name cut to 259 bytes is never "period" either
      AppendLimited(out, period ? period : "");
      replaced = true;
    }
    p = close + 1;
  }
  return replaced;
}

// The period starts as the range from the day after lastRun and falls back to the run date alone.
// A last run of 31 January and a run date of 28 February give 1 February to 28 February, each in
// printed form.
void ReplacePeriodText(const LProfile& profile, LDocumentRecord& document, const char* runDate, const char* lastRun) {
  LShortString runPrinted, period;
  FormatPrintedDateForProfile(profile, runDate ? runDate : "", runPrinted);
  if (lastRun && *lastRun) {
    LTime last = 0;
    LParseDate(&last, lastRun);
    LShortString dayAfter, dayAfterPrinted;
    if (last != 0) LFormatDate(last + 86400, dayAfter);
    if (!dayAfter.IsEmpty()) FormatPrintedDateForProfile(profile, dayAfter.c_str(), dayAfterPrinted);
    if (!dayAfterPrinted.IsEmpty()) LFormatShortText(period, "%s to %s", dayAfterPrinted.c_str(), runPrinted.c_str());
  }
  // Reached with an empty period on a first run, and also when lastRun could not be parsed or the
  // day after it could not be printed.
  if (period.IsEmpty()) period = runPrinted;

  const int count = document.GetItemCount();
  for (int line = 1; line <= count; ++line) {
    LShortString field;
    LFormatShortText(field, "Item%dDescription", line);
    ReplaceInField(document, field.c_str(), period.c_str());
  }
  ReplaceInField(document, "Notes", period.c_str());
}

bool UpdateRecurringPrices(const LProfile& profile, LDocumentRecord& document) { return UpdatePrices(profile, document); }

void ApplyRecurringOptions(const LProfile& profile, LDocumentRecord& document) { ApplyOptions(profile, document); }
