// Locale queries through nl_langinfo, which reads the calling thread's locale and is safe to call
// from several threads (unlike localeconv, whose result is one static buffer).
#include "foundation/os/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

void CopyText(char* buffer, size_t size, const char* text) {
  if (size == 0) return;
  if (!text) text = "";
  size_t n = strnlen(text, size - 1);
  memcpy(buffer, text, n);
  buffer[n] = 0;
}

}  // namespace

void LOsGetShortDateFormat(char* buffer, size_t size) { CopyText(buffer, size, nl_langinfo(D_FMT)); }

void LOsGetDecimalPoint(char* buffer, size_t size) {
  const char* point = nl_langinfo(RADIXCHAR);
  CopyText(buffer, size, point && *point ? point : ".");
}

bool LOsGetMonetaryConventions(const char* name, LOsMonetaryConventions* conventions) {
  locale_t loc = newlocale(LC_ALL_MASK, name ? name : "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return false;
  CopyText(conventions->m_decimalPoint, sizeof conventions->m_decimalPoint,
           nl_langinfo_l(MON_DECIMAL_POINT, loc));
  CopyText(conventions->m_thousandsSeparator, sizeof conventions->m_thousandsSeparator,
           nl_langinfo_l(MON_THOUSANDS_SEP, loc));
  CopyText(conventions->m_currencySymbol, sizeof conventions->m_currencySymbol,
           nl_langinfo_l(CURRENCY_SYMBOL, loc));
  // The one-byte items hold CHAR_MAX when the locale leaves them unspecified.
  char precedes = *nl_langinfo_l(P_CS_PRECEDES, loc);
  char digits = *nl_langinfo_l(FRAC_DIGITS, loc);
  conventions->m_symbolPrecedes = precedes == CHAR_MAX ? -1 : precedes;
  conventions->m_fractionDigits = digits == CHAR_MAX ? -1 : digits;
  freelocale(loc);
  return true;
}

double LOsStrtodC(const char* text, const char** end) {
  // One C locale object for the process, made on first use (thread-safe static initialisation)
  // and kept until exit.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* stop = nullptr;
  double value = cLocale != static_cast<locale_t>(nullptr) ? strtod_l(text, &stop, cLocale) : strtod(text, &stop);
  if (end) *end = stop;
  return value;
}

void GetLocaleThousandsSeparator(char (&buffer)[6]) {
  CopyText(buffer, sizeof buffer, ",");
  const char* separator = nl_langinfo(THOUSEP);
  if (!separator || !*separator) return;
  // Cut at a character boundary: never inside a multi-byte UTF-8 sequence.
  size_t n = strlen(separator);
  if (n > sizeof buffer - 1) {
    n = sizeof buffer - 1;
    while (n > 0 && (static_cast<unsigned char>(separator[n]) & 0xC0) == 0x80) --n;
  }
  if (n == 0) return;
  memcpy(buffer, separator, n);
  buffer[n] = 0;
}
