#pragma once
// Locale queries for the date, number and money text of the foundation: the short date format
// and decimal point of the calling thread's current locale, and the monetary conventions of a
// named locale. Every function copies what it reads into the caller's buffer, so the result stays
// valid when the locale changes later. All functions may be called from any thread; they never
// change the process locale.

#include <cstddef>

// Copies the current locale's short date format (for example "%d.%m.%Y") into buffer, cut to
// size - 1 bytes and terminated. An empty text when the locale has none.
void LOsGetShortDateFormat(char* buffer, size_t size);

// Copies the current locale's decimal point (".", "," or a multi-byte character) into buffer,
// terminated; "." when the locale names none.
void LOsGetDecimalPoint(char* buffer, size_t size);

// strtod of text in the C locale whatever the current one: '.' is the decimal point and nothing
// groups digits. Stores the end of the number read in *end when end is not null.
double LOsStrtodC(const char* text, const char** end);

// Money conventions of one locale, as its own data gives them.
struct LOsMonetaryConventions {
  char m_decimalPoint[32];      // decimal point of money ("" when the locale names none)
  char m_thousandsSeparator[32];  // group separator of money (may be empty or multi-byte)
  char m_currencySymbol[32];    // local currency symbol ("" for the C locale)
  int m_symbolPrecedes;         // 1 when the symbol goes before a positive amount, 0 after, -1 unknown
  int m_fractionDigits;         // digits of the minor unit, -1 when the locale names none
};

// Fills conventions from the locale called name ("" means the locale that the environment names,
// as setlocale(LC_ALL, "") would take it). False, with conventions untouched, when the locale is
// not installed.
[[nodiscard]] bool LOsGetMonetaryConventions(const char* name, LOsMonetaryConventions* conventions);

// Fills the 6-byte buffer with "," and then, when the current locale groups digits with a
// separator of its own, with that separator (UTF-8, cut to the buffer at a character boundary).
void GetLocaleThousandsSeparator(char (&buffer)[6]);
