// The text forms first (decimal numbers, dates), then the field checks.
#include "ui/controls/field_checks.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "business/ledger/printed_numbers.h"
#include "foundation/formats/money.h"
#include "platform/views/controls.h"
#include "platform/views/text_formatters.h"
#include "foundation/os/locale.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"
#include "foundation/text/scanning.h"

namespace {
// Compares with the ASCII digits directly, so the locale has no say and the bytes of longer UTF-8
// characters, negative where char is signed, are simply no digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Rewrites the text into the C form and lets LOsStrtodC convert that: with "," as the decimal
// point, " -3,50 " becomes "-3.50" and gives -3.5. Exponents and thousands symbols are refused. On
// false, value is left untouched.
bool LReadDecimalText(const char* text, const char* decimalPoint, double* value) {
  // The point must not be empty: strncmp over 0 characters matches anywhere, so a stray letter
  // would pass as a decimal point. It may be longer than one byte.
  const char* point = decimalPoint && *decimalPoint ? decimalPoint : ".";
  size_t pointLength = strlen(point);
  const char* p = text ? text : "";
  while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
  std::string plain;  // the number in the C form
  if (*p == '+' || *p == '-') plain += *p++;
  bool digits = false, seenPoint = false;
  while (*p) {
    if (IsDigit(*p)) {
      plain += *p++;
      digits = true;
    } else if (!seenPoint && strncmp(p, point, pointLength) == 0) {
      plain += '.';
      p += pointLength;
      seenPoint = true;
    } else {
      // A second decimal point also ends the number; what is left of "1,2,3" then fails the end
      // test below.
      break;
    }
  }
  while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
  // One digit on either side of the point is enough, so "5." and ".5" pass while "." and "-" do
  // not.
  if (*p || !digits) return false;
  if (value) *value = LOsStrtodC(plain.c_str(), nullptr);
  return true;
}

// Collects up to three numbers, decides which is which, and checks the result against the
// calendar. The outputs are written only on success, and each may be null.
bool LReadDateText(const char* text, int order, int* year, int* month, int* day) {
  const char* p = text ? text : "";
  while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
  int fields[3] = {0, 0, 0};
  int digitsOf[3] = {0, 0, 0};
  int count = 0;
  while (*p) {
    if (!IsDigit(*p)) return false;
    if (count == 3) return false;
    int v = 0, n = 0;
    while (IsDigit(*p)) {
      // Only the first five digits are added up, so a long run cannot overflow the int; n counts
      // on and the run is refused below.
      if (n < 5) v = v * 10 + (*p - '0');
      ++n;
      ++p;
    }
    if (n > 4) return false;
    fields[count] = v;
    digitsOf[count] = n;
    ++count;
    // One separator between numbers; blanks may stand around it.
    while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
    if (*p == '/' || *p == '.' || *p == '-' || *p == ',') {
      ++p;
      while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
      // A separator must be followed by another number, so "1/2/" is refused. Blanks alone also
      // separate, as in "1 2 2024", while a doubled "//" fails the digit test at the top of the
      // loop.
      if (!*p) return false;
    }
  }
  int y = 0, m = 0, d = 0;
  // Four digits in front mark the year: "2024-03-05" is 5 March even when the order is day, month,
  // year.
  if (count == 3 && digitsOf[0] == 4) {
    // The stored form, whatever the order.
    y = fields[0], m = fields[1], d = fields[2];
  } else if (count == 3) {
    switch (order) {
      case kDateOrderDayMonthYear: d = fields[0], m = fields[1], y = fields[2]; break;
      case kDateOrderYearMonthDay: y = fields[0], m = fields[1], d = fields[2]; break;
      default: m = fields[0], d = fields[1], y = fields[2]; break;
    }
  } else if (count == 2) {
    // Day and month of the current year.
    LTime now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    y = local.tm_year + 1900;
    if (order == kDateOrderMonthDayYear)
      m = fields[0], d = fields[1];
    else
      d = fields[0], m = fields[1];
  } else {
    // Reached with one number or none, so an empty or blank text is no date.
    return false;
  }
  // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970. This comes before the day
  // check, which needs the full year: 29 February 24 is tested against 2024, a leap year.
  if (y < 70) y += 2000;
  else if (y < 1900) y += 1900;
  // The month is tested first, so LGetDaysInMonth is asked only about months 1 to 12.
  if (m < 1 || m > 12 || d < 1 || d > LGetDaysInMonth(y, m)) return false;
  if (year) *year = y;
  if (month) *month = m;
  if (day) *day = d;
  return true;
}

namespace {
// Refuses the field: the message at it in the bubble tip, and the focus.
bool Refuse(LWindow* window, int id, const char* message) {
  // The result is always false, so a check can show the message, move the focus and fail in one
  // return statement.
  LShowBubbleTip(window, id, message);
  LFocusControl(window, id);
  return false;
}

// A number for the range message, with the given decimal point.
std::string NumberText(double v, const char* point) {
  char text[64];
  // Ten significant digits without trailing zeros: 0.5 reads "0,5" with a comma as the point, and
  // limits of 1e10 and up take the exponent form.
  snprintf(text, sizeof text, "%.10g", v);
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '.')
      out += point;
    else
      out += *p;
  }
  return out;
}
}  // namespace

// False without a message means that the ID names no text-bearing control; the other failures go
// through Refuse. value is written only on success.
bool LCheckWholeNumberField(LWindow* window, int id, int minimum, int maximum, int* value) {
  if (!LHasControlText(window, id)) return false;
  const std::string text = LControlText(window, id);
  // The number stays in 64 bits until the range test, so 3000000000 is refused as out of range and
  // does not wrap. After the test the cast to int always fits.
  int64_t v = 0;
  if (!LScanWholeNumber(text.c_str(), &v)) return Refuse(window, id, kLNumberOnlyMessage);
  if (v < minimum || v > maximum) {
    char message[260];
    snprintf(message, sizeof message, kLRangeMessageFormat, std::to_string(minimum).c_str(),
             std::to_string(maximum).c_str());
    return Refuse(window, id, message);
  }
  if (value) *value = static_cast<int>(v);
  return true;
}

bool LCheckDecimalField(LWindow* window, int id, double minimum, double maximum, double* value) {
  char point[16];
  if (!LHasControlText(window, id)) return false;
  const std::string text = LControlText(window, id);
  // The same decimal point reads the field and writes the limits in the message, so the user sees
  // them in the form the field accepts.
  LOsGetDecimalPoint(point, sizeof point);
  double v = 0;
  if (!LReadDecimalText(text.c_str(), point, &v)) return Refuse(window, id, kLNumberOnlyMessage);
  if (v < minimum || v > maximum) {
    char message[260];
    snprintf(message, sizeof message, kLRangeMessageFormat, NumberText(minimum, point).c_str(),
             NumberText(maximum, point).c_str());
    return Refuse(window, id, message);
  }
  if (value) *value = v;
  return true;
}

namespace {
// A thousands symbol after the decimal symbol ("1,234.50" typed where ',' is the decimal symbol)
// would read as a small fraction of what was meant.
bool GroupsAfterDecimal(const LRegionalSettings& settings, const char* text) {
  const char* point = settings.m_decimalSymbol.c_str();
  const char* group = settings.m_thousandsSymbol.c_str();
  // strstr finds an empty string anywhere, so without this test an empty thousands symbol would
  // refuse every text with a decimal symbol.
  if (!*point || !*group) return false;
  const char* p = strstr(text, point);
  // With "," as decimal and "." as thousands symbol, "1,234.50" is caught because the "." follows
  // the ","; "1.234,50" passes.
  return p && strstr(p + strlen(point), group);
}
}  // namespace

bool LCheckMoneyField(LWindow* window, int id, const LRegionalSettings& settings, int64_t minimum,
                      int64_t maximum, int64_t* amount) {
  if (!LHasControlText(window, id)) return false;
  const std::string text = LControlText(window, id);
  int64_t v = 0;
  // The tests run left to right and stop at the first failure, so only a text that passed the
  // first two is parsed into v.
  if (!IsValidAmountText(settings, text.c_str()) || GroupsAfterDecimal(settings, text.c_str()) ||
      !settings.ParseMoneyChecked(text.c_str(), &v))
    return Refuse(window, id, kLMoneyMessage);
  if (v < minimum || v > maximum) {
    LShortString low, high;
    // The limits are formatted with the settings that read the field, so they show in the notation
    // the user types.
    settings.FormatAmount(minimum, low);
    settings.FormatAmount(maximum, high);
    char message[260];
    snprintf(message, sizeof message, kLMoneyRangeFormat, low.c_str(), high.c_str());
    return Refuse(window, id, message);
  }
  if (amount) *amount = v;
  return true;
}

bool LCheckDateField(LWindow* window, int id, int order, LTime* value) {
  if (!LHasControlText(window, id)) return false;
  const std::string text = LControlText(window, id);
  int y = 0, m = 0, d = 0;
  if (!LReadDateText(text.c_str(), order, &y, &m, &d)) return Refuse(window, id, kLDateMessage);
  LTime t = 0;
  // The value is midnight of the day. A date that reads well but makes LMakeTime return -1 gets
  // the same message as an unreadable one.
  if (LMakeTime(&t, y, m, d, 0, 0, 0) == -1) return Refuse(window, id, kLDateMessage);
  if (value) *value = t;
  return true;
}

namespace {
// What an amount field takes while it is typed: the texts the money check could still accept.
class LAmountInputFormatter : public LTextFormatter {
 public:
  LAmountInputFormatter(const LRegionalSettings& settings, uint64_t maximum) : m_settings(settings), m_maximum(maximum) {}
  LFormatterKind Kind() const override { return kLFormatterFilter; }
  bool IsPartialStringValid(const char* utf8, std::string* error) override {
    // The limit counts UTF-16 units, not bytes: "é" is one, an emoji outside the basic plane two.
    // 0 means no limit. A text that is too long is refused without an error message.
    if (m_maximum && LUtf16LengthOfUtf8(utf8) > m_maximum) return false;
    const char* p = utf8;
    while (LIsBlank(*p, LBlanks::kSpacesAndTabs)) ++p;
    // An empty or blank text is let through, since the user must be able to clear the field before
    // typing a new amount.
    if (!*p || IsValidAmountText(m_settings, utf8)) return true;
    *error = kLMoneyMessage;
    return false;
  }
  uint64_t MaximumTextLength() const override { return m_maximum; }
  void SetMaximumTextLength(uint64_t limit) override { m_maximum = limit; }

 private:
  // A copy, so the formatter does not depend on how long the caller keeps its settings; later
  // changes to those do not reach it.
  LRegionalSettings m_settings;
  uint64_t m_maximum;
};
}  // namespace

void LSetAmountInput(LWindow* window, int id, const LRegionalSettings& settings) {
  LCocoaView* view = window ? LFindControl(window->m_view, id) : nullptr;
  LCocoaControl* control = view ? view->AsControl() : nullptr;
  if (!control || control->Kind() != kLControlTextInput) return;
  auto* input = static_cast<LCocoaTextInputImpl*>(control);
  // The limit is read before SetFormatter puts the new formatter in place, so a maximum length
  // held by the present one carries over; without a formatter it is 0, no limit.
  const uint64_t limit = input->Formatter() ? input->Formatter()->MaximumTextLength() : 0;
  input->SetFormatter(std::make_unique<LAmountInputFormatter>(settings, limit));
}
