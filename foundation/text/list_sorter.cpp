#include "foundation/text/list_sorter.h"

#include <cctype>

namespace {
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

int LCompareNatural(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  // Texts of one shape (dates, numbers of one width): where they differ only in digits at the same
  // places, their runs of digits stand at the same places with the same lengths, so the first
  // differing digit decides as the comparison by value would.
  {
    const unsigned char* x = p;
    const unsigned char* y = q;
    while (*x && *x == *y) ++x, ++y;
    if (!*x && !*y) return 0;
    const unsigned char first = *x, other = *y;
    while (*x && *y && (*x == *y || (IsDigit(*x) && IsDigit(*y)))) ++x, ++y;
    if (!*x && !*y) return first < other ? -1 : 1;
  }
  for (;;) {
    if (!*p) return *q ? -1 : 0;
    if (!*q) return 1;
    if (!IsDigit(*p) || !IsDigit(*q)) {
      int x = std::toupper(*p), y = std::toupper(*q);
      if (x != y) return x < y ? -1 : 1;
      ++p;
      ++q;
      continue;
    }
    // Both at a digit run: skip leading zeros, then the longer run of significant digits is the
    // larger number; runs of one length compare digit by digit.
    const unsigned char* runP = p;
    const unsigned char* runQ = q;
    while (*p == '0') ++p;
    while (*q == '0') ++q;
    const unsigned char* sigP = p;
    const unsigned char* sigQ = q;
    while (IsDigit(*p)) ++p;
    while (IsDigit(*q)) ++q;
    long lenP = p - sigP, lenQ = q - sigQ;
    if (lenP != lenQ) return lenP < lenQ ? -1 : 1;
    for (long i = 0; i < lenP; ++i)
      if (sigP[i] != sigQ[i]) return sigP[i] < sigQ[i] ? -1 : 1;
    if (!*p && !*q) {
      long runLenP = p - runP, runLenQ = q - runQ;
      if (runLenP != runLenQ) return runLenP < runLenQ ? -1 : 1;
      return 0;
    }
  }
}

int LListViewSorter::Compare(const char* a, const char* b) {
  int c = LCompareNatural(a, b);
  return IsSortAscending() ? c : -c;
}
