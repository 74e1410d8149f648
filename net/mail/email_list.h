#pragma once
// Walking the comma-separated recipient text of a message, one address at a time, and the check
// that a whole recipient text is a list of valid addresses. The syntax check of one address is
// LIsValidEmailAddress (foundation/formats/email_address.h). Pure functions; any thread.

#include "foundation/text/string.h"

// True for the characters allowed in the local part of an address besides the period.
bool LIsEmailLocalPartChar(unsigned char c);

// Calling order: Begin, then use current while it is not empty, calling Next after each use.
struct LEmailListTokenizer {
  // Takes the first address (up to a blank, tab or comma; at most 259 bytes) into current.
  void Begin(const char* text);
  // Moves to the address after the next comma; false, with current emptied, at the end. Two
  // addresses separated only by blanks end the list after the first.
  bool Next();

  const char* position = "";
  LStringShortTemplate<char> current;
};

// True when every address the tokenizer yields is valid and the tokenizer consumes the whole text
// (so no address is silently left out of the envelope): the recipient check made before any
// transport is reached.
bool LIsSendableRecipientList(const char* text);
