#pragma once
// Split-test flags: named on/off choices drawn at random once per user and then kept, so each user
// sees one variant consistently. All flags live in one setting, Software/SVar: the tokens of the
// flags assigned so far, joined without separators in the order they were assigned. A flag of a
// 4-character name is the name when on, and the name with its fourth character raised by 12 when
// off ("Abcd" / "Abcp"); any other name is followed by "on" or "off". Tokens start at the text's
// start and at each capital letter A-Z that follows a byte that is not one; flag names therefore
// start with a capital and have no capital after any other byte.
//
// Any thread may call these functions; the cached random bits are guarded. Two processes assigning
// new flags at the same moment can still lose one token (that flag is then drawn again).

#include <cstdint>

#include "foundation/text/string.h"

inline constexpr const char kLSplitTestSection[] = "Software";
inline constexpr const char kLSplitTestKey[] = "SVar";

// The flag's stored state; a flag not assigned yet is drawn now, stored and returned.
bool LGetSplitTestFlag(const char* name);

// True when a token of the name is in the flag text, with its state in *state.
bool LFindSplitTestFlag(const char* name, const char* flagText, bool* state);

// Draws the next random bit (1 = on), appends the name's token to *flagText, stores the whole text
// under Software/SVar and returns the state.
bool LAssignSplitTestFlag(const char* name, LStringLongTemplate<char>* flagText);

// The whole flag text (empty when not set); true when the setting exists.
bool LGetSplitTestValues(LStringLongTemplate<char>* out);

// Replaces the source of the random numbers (31 bits each; null restores LRandomNumber) and marks
// the cached number as used up. For tests.
void LSetSplitTestRandomSource(int32_t (*source)());
