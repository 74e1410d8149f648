#pragma once
// Small operations the document and report layouts, the report generators and the list windows
// share: running totals per key and the name part of an account entry.

#include <cstdint>

#include "foundation/text/string.h"
#include "reports/report_support.h"

// Adds a and b to the totals of key (matched ignoring ASCII case; a new entry at the end when
// none matches).
inline void AddToKeyedTotals(LKeyedTotals& list, const char* key, int64_t a, int64_t b) { list.Add(key, a, b); }

// What follows the first "-" of source, without blanks at either end (empty when there is no
// "-"): the name of an account entry written as number, dash and name. At most 259 bytes, cut at
// a character boundary.
void TextAfterFirstDash(const char* source, LShortString& destination);
