// The name part of an account entry.

#include "output/layout_utilities.h"

#include <cstring>
#include <string_view>

// Copies what follows the first dash, less spaces and tabs at both ends: "400 - Rent - Shop" gives
// "Rent - Shop". A null or dashless source gives empty text.
void TextAfterFirstDash(const char* source, LShortString& destination) {
  destination.Clear();
  const char* dash = source ? strchr(source, '-') : nullptr;
  if (!dash) return;
  std::string_view rest(dash + 1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  destination.Assign(rest);
}
