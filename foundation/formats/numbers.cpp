#include "foundation/formats/numbers.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "foundation/text/scanning.h"
#include "foundation/text/format.h"
#include "foundation/os/locale.h"

namespace {

// Replaces the first occurrence of from in text by to (both short); the text stays terminated.
void ReplaceFirst(LShortString& text, std::string_view from, std::string_view to) {
  if (from.empty() || from == to) return;
  std::string_view view = text.View();
  size_t at = view.find(from);
  if (at == std::string_view::npos) return;
  LShortString result(view.substr(0, at));
  result.Append(to);
  result.Append(view.substr(at + from.size()));
  text = result;
}

}  // namespace

size_t LFormatDouble(LShortString& out, double value) {
  // "%.6f" as the C locale writes it, so always with '.'. Documents store every quantity and rate
  // this way, so this is done by hand rather than through the formatter and the C library.
  char fixed[400];  // the longest such text of a double is about 320 bytes
  const std::to_chars_result written = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, 6);
  if (written.ec == std::errc()) {
    out.Assign(std::string_view(fixed, size_t(written.ptr - fixed)));
    return out.Length();
  }
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%.6lf", value);
  // The C library writes the current locale's decimal point; the stored form always has '.'.
  char point[16];
  LOsGetDecimalPoint(point, sizeof point);
  ReplaceFirst(out, point, ".");
  ReplaceFirst(out, ",", ".");
  ReplaceFirst(out, "\xc2\xb7", ".");
  return out.Length();
}

double LParseStoredDouble(const char* text) {
  if (!text) return 0.0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p >= 1 && *p <= 32) ++p;
  char integer[LShortString::kSize];
  size_t integerLength = 0;
  int64_t fraction = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  bool negative = false;
  for (; *p > 32; ++p) {
    unsigned char c = *p;
    if (c >= '0' && c <= '9') {
      if (!inFraction) {
        // Leading zeros add nothing; past 19 significant digits the value saturates anyway.
        if ((integerLength > 0 || c != '0') && integerLength < 20) integer[integerLength++] = static_cast<char>(c);
      } else {
        fraction = fraction * 10 + (c - '0');
        if (++fractionDigits == 6) break;
      }
    } else if (c == '.') {
      inFraction = true;
    } else if (c == '-') {
      negative = true;
    }
  }
  integer[integerLength] = 0;
  double value = static_cast<double>(LParseInt64(integer));
  if (fractionDigits > 0) {
    static const double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    value += static_cast<double>(fraction) / kPowers[fractionDigits];
  }
  return negative ? -value : value;
}

double LParseLocaleNumber(const char* decimalSymbol, const char* text) {
  if (!text) return 0.0;
  std::string_view symbol = decimalSymbol ? std::string_view(decimalSymbol) : std::string_view();
  LShortString copy(text);
  std::string_view view = copy.View();
  // The point is the first decimal symbol, else the first '.'. Any other '.' ends the number, as
  // a byte that is not the point would under the C library's locale-dependent reading.
  size_t point = symbol.empty() ? std::string_view::npos : view.find(symbol);
  size_t pointLength = symbol.size();
  if (point == std::string_view::npos) {
    point = view.find('.');
    pointLength = 1;
  }
  LShortString number;
  for (size_t i = 0; i < view.size(); ++i) {
    if (i == point) {
      number.AppendChar('.');
      i += pointLength - 1;
    } else if (view[i] == '.') {
      break;
    } else {
      number.AppendChar(view[i]);
    }
  }
  return LOsStrtodC(number.c_str(), nullptr);
}

bool LHasDigit(const LProfile*, const char* text) {
  if (!text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9') return true;
  }
  return false;
}
