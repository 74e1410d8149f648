// Business text helpers. Map: country names; money texts; date checks; currencies and locale
// country; e-mail sender block; saved document PDFs.
#include "business/tax/business_text.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/store/data_record.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/format.h"
#include "foundation/text/unicode.h"

namespace {

// ---- Words of a text -----------------------------------------------------------------------------

using Words = std::vector<std::string>;

// A word is a run of bytes above 32, so blanks, tabs and line ends separate words and never appear
// in them. The unsigned cast keeps UTF-8 bytes from 128 up inside a word; as negative chars they
// would count as blanks. Text without words gives an empty list.
Words SplitWords(std::string_view text) {
  Words words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Compares whole words, not parts of them: "us" is found in "us virgin islands" but not in
// "russia" or "austria". The short words in the country rules depend on this.
bool Has(const Words& words, const char* word) {
  for (const std::string& w : words) {
    if (strcasecmp(w.c_str(), word) == 0) return true;
  }
  return false;
}

std::string Lowered(std::string_view text) {
  LShortString copy(text);
  LowercaseText(copy);
  return copy.c_str();
}

// Builds the result in a new string rather than replacing in place: the text and its pieces
// never overlap, so the copies stay plain appends.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search text would be found at every position without moving forward, and the loop
  // would never end.
  if (what.empty()) return;
  std::string result;
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    result.append(text, from, at - from);
    result.append(with);
    // The search goes on behind the match, so inserted text is never searched again and a
    // replacement that contains the searched text cannot loop.
    from = at + what.size();
  }
  result.append(text, from);
  text = std::move(result);
}

// One spelling rule: when holds accepts the words of the typed text, name is the result exactly as
// written here. The lambdas capture nothing, which lets them convert to the plain function
// pointer.
struct CountryRule {
  const char* name;
  bool (*holds)(const Words& w);
};

// Shared by the first and the last country rule, which MinorWords tells apart.
bool UsWords(const Words& w) { return (Has(w, "united") && Has(w, "states")) || Has(w, "usa") || Has(w, "us"); }
bool MinorWords(const Words& w) { return Has(w, "minore") || Has(w, "minor"); }

// Tried from top to bottom, and the first rule that holds wins, so a narrow rule must stand above
// a wider one. "Korea" with "democratic" comes before "korea" alone, and "virgin" with "british"
// before "virgin" alone; swapped, the narrow rule would never be reached.
const CountryRule kCountryRules[] = {
    {"United States (USA)", [](const Words& w) { return UsWords(w) && !MinorWords(w); }},
    {"United Kingdom",
     [](const Words& w) {
       // "northern" and "ireland" must both be present, so "Ireland" alone passes this rule by and
       // is left to the country table.
       return (Has(w, "united") && Has(w, "kingdom")) || Has(w, "uk") || Has(w, "britain") || Has(w, "england") ||
              Has(w, "scotland") || Has(w, "wales") || (Has(w, "northern") && Has(w, "ireland"));
     }},
    {"United Arab Emirates",
     [](const Words& w) { return (Has(w, "united") && Has(w, "arab")) || Has(w, "emirates") || Has(w, "uae"); }},
    {"Vatican City State", [](const Words& w) { return Has(w, "vatican"); }},
    {"Russian Federation", [](const Words& w) { return Has(w, "russian") || Has(w, "russia"); }},
    {"Taiwan", [](const Words& w) { return Has(w, "taiwan"); }},
    {"Korea, Democratic People's Republic of", [](const Words& w) { return Has(w, "korea") && Has(w, "democratic"); }},
    {"Korea, Republic of", [](const Words& w) { return Has(w, "korea"); }},
    {"Macedonia, The Former Yugoslav Republic of",
     [](const Words& w) { return Has(w, "macedonia") || Has(w, "yugoslavia") || Has(w, "yugoslav"); }},
    {"Viet Nam", [](const Words& w) { return Has(w, "vietnam") || (Has(w, "viet") && Has(w, "nam")); }},
    {"Lao People's Democratic Republic", [](const Words& w) { return Has(w, "laos") || Has(w, "lao"); }},
    {"Libyan Arab Jamahiriya",
     [](const Words& w) { return Has(w, "libyan") || Has(w, "libya") || Has(w, "jamahiriya"); }},
    {"Syrian Arab Republic", [](const Words& w) { return Has(w, "syrian") || Has(w, "syria"); }},
    {"Iran, Islamic Republic of", [](const Words& w) { return Has(w, "iran"); }},
    {"Micronesia, Federated States of", [](const Words& w) { return Has(w, "micronesia"); }},
    {"Palestinian Territory, Occupied", [](const Words& w) { return Has(w, "palestinian") || Has(w, "palestine"); }},
    {"Central African Republic",
     [](const Words& w) { return Has(w, "central") && (Has(w, "african") || Has(w, "africa")); }},
    {"South Africa", [](const Words& w) { return Has(w, "south") && (Has(w, "africa") || Has(w, "african")); }},
    {"Cote d'Ivoire",
     [](const Words& w) {
       // An apostrophe does not split words, so "d'ivoire" arrives as one word; "ivoire" alone
       // covers the spelling with a blank in its place.
       return (Has(w, "cote") && (Has(w, "d'ivoire") || Has(w, "ivoire"))) || (Has(w, "ivory") && Has(w, "coast"));
     }},
    {"Tanzania, United Republic of", [](const Words& w) { return Has(w, "tanzania"); }},
    {"Congo, The Democratic Republic of The", [](const Words& w) { return Has(w, "congo"); }},
    {"South Georgia and the South Sandwich Islands", [](const Words& w) { return Has(w, "georgia") || Has(w, "sandwich"); }},
    {"Virgin Islands, British", [](const Words& w) { return Has(w, "virgin") && Has(w, "british"); }},
    {"Virgin Islands, U.S.", [](const Words& w) { return Has(w, "virgin"); }},
    {"French Southern Territories",
     [](const Words& w) { return Has(w, "french") && (Has(w, "southern") || Has(w, "south")); }},
    {"British Indian Ocean Territory", [](const Words& w) { return Has(w, "indian") && Has(w, "british"); }},
    {"Netherlands Antilles",
     [](const Words& w) {
       return Has(w, "antilles") && (Has(w, "netherlands") || Has(w, "netherland") || Has(w, "dutch"));
     }},
    {"United States Minor Outlying Islands", [](const Words& w) { return UsWords(w) && MinorWords(w); }},
};

// Text cut from the table's country names before their words are compared, because words shared by
// several countries identify none. These are matched as plain substrings in this order, so a
// longer filler must precede the one it contains: with "island" before "islands", "cayman islands"
// would keep a stray word "s". The blanks inside entries such as "el " and " and " keep them from
// matching within longer words.
const char* const kCountryFillers[] = {
    "islands", "island",   "republic of", "republic", "american", "british", "french",   "saint ",   "san ",
    "guinea",  "cape",     "kingdom of",  "kingdom",  "province of", "province", "united", "territory", "occupied",
    "democratic", "central", "outlying", "minore", "minor", "northern", "western", "east", "south", "islamic",
    "new ",    " and ",    "el ",         "(",        ")",        ",",       "-",
};

// IsEUCountryName compares these byte for byte, so the spelling and capitals here must equal those
// of the names passed to it.
const char* const kEuNames[] = {"Austria",   "Belgium",     "Bulgaria", "Croatia",    "Cyprus",   "Czech Republic",
                                "Denmark",   "Estonia",     "Finland",  "France",     "Germany",  "Greece",
                                "Hungary",   "Ireland",     "Italy",    "Latvia",     "Lithuania", "Luxembourg",
                                "Malta",     "Netherlands", "Poland",   "Portugal",   "Romania",  "Slovakia",
                                "Slovenia",  "Spain",       "Sweden"};

// Looked up before the currency list, because these countries' own letters mostly lead to no code
// there: nothing in the list starts with "FR" or "DE", and both would end as "USD".
const char* const kEuroArea[] = {"AD", "AT", "BE", "CY", "EE", "FI", "FR", "DE", "GR", "IE", "IT",
                                 "LU", "MT", "MC", "ME", "NL", "PT", "SM", "SK", "SI", "ES"};

// Each entry takes exactly four bytes, three letters and a blank, and the terminating zero stands
// in for the last blank. The look-up steps by four, so every line but the last must end in a
// blank. A change in the number of codes also needs the count in the static_assert changed.
const char kCurrencyCodes[] =
    "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BRL BSD BTN BWP BYR BZD CAD CHF "
    "CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL "
    "HRK HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LTL "
    "LVL LYD MAD MDL MGA MKD MMK MNT MOP MRO MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP "
    "PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLL SOS SRD SSP STD SYP SZL THB TJS TMT TND TOP "
    "TRY TTD TWD TZS UAH UGX USD UYU UZS VEF VND VUV WST";


int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Reads the option from the business's records at each call, so a change takes effect at the next
// date check. The default of 0 leaves future dates allowed.
bool ProhibitsFuture(const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return LGetMiscInt(options, kMiscOptions, "ProhibitTransactionsInFuture", 0, INT32_MIN, INT32_MAX) != 0;
}

// The limit itself is still allowed: a date exactly 364 days ahead passes, one second more does
// not. Without the option no future date is too far.
bool TooFarAhead(const LProfile& profile, int64_t time, int64_t now) {
  return ProhibitsFuture(profile) && time - now > kLTransactionDateSpan;
}

}  // namespace

// ---- Country names -------------------------------------------------------------------------------

void LowercaseText(LShortString& text) {
  // Works on whole code points, since towlower takes a character and not a UTF-8 byte. Each code
  // point comes from at least one byte, so an array of kSize entries has room for the text and its
  // end.
  char32_t wide[LShortString::kSize];
  int count = LUtf8ToUtf32(wide, text.c_str(), LShortString::kSize);
  // A negative count means the bytes could not be decoded; the text is then lowered byte by byte
  // and its other bytes stay as they are.
  if (count < 0) {
    // Not UTF-8 throughout: only the ASCII letters are lowered.
    for (char* p = text.Buffer(); *p; ++p) {
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return;
  }
  // Stops at a zero as well as at count, so nothing behind the end of the text is converted.
  for (int i = 0; i < count && wide[i]; ++i) wide[i] = static_cast<char32_t>(towlower(static_cast<wint_t>(wide[i])));
  // A lower-case letter can need more UTF-8 bytes than its capital, so the buffer is twice the
  // size of the text. If writing back fails, the text keeps its old content.
  char back[LShortString::kSize * 2];
  if (LUtf32ToUtf8(back, wide, sizeof back) < 0) return;
  text = back;
}

// Works in two stages: the hand-written rules for names with variants, then a comparison of single
// words with the built-in table. Commas and dots become blanks first, so "Seoul, Korea" gives the
// words "seoul" and "korea" and ends as "Korea, Republic of".
bool MatchCountryName(const char* text, LShortString& out) {
  std::string typed = Lowered(text ? text : "");
  for (char& c : typed) {
    if (c == ',' || c == '.') c = ' ';
  }
  Words words = SplitWords(typed);
  if (words.empty()) return false;

  // The rules must run before the table, where one shared word is enough: "Northern Ireland" has
  // to become the United Kingdom here before the word "ireland" can decide.
  for (const CountryRule& rule : kCountryRules) {
    if (rule.holds(words)) {
      out = rule.name;
      return true;
    }
  }
  // The words of every country name, lowered and without the fillers, made once: an import
  // matches an address for each of thousands of customers.
  static const std::vector<std::pair<const char*, Words>> countries = [] {
    // A function-local static is initialised once even when several threads arrive together, and
    // is only read afterwards. The pairs keep pointers to the table's names, not copies.
    std::vector<std::pair<const char*, Words>> made;
    size_t count = 0;
    const LCountryEntry* table = LCountryTable(&count);
    for (size_t i = 0; i < count; ++i) {
      std::string name = Lowered(table[i].name);
      // Each filler turns into a blank rather than nothing, so the words on either side of it do
      // not run together.
      for (const char* filler : kCountryFillers) ReplaceAll(name, filler, " ");
      made.emplace_back(table[i].name, SplitWords(name));
    }
    return made;
  }();
  // The first country in table order that shares any one word with the text wins. The result is
  // the table's own spelling, not the lowered one used for comparing.
  for (const auto& [name, nameWords] : countries) {
    for (const std::string& word : nameWords) {
      if (Has(words, word.c_str())) {
        out = name;
        return true;
      }
    }
  }
  return false;
}

// Capitals count: "Austria" is found, "austria" is not. Typed text needs MatchCountryName first to
// get a canonical name.
bool IsEUCountryName(const char* name) {
  if (!name || !*name) return false;
  for (const char* eu : kEuNames) {
    if (strcmp(eu, name) == 0) return true;
  }
  return false;
}

// ---- Money texts ---------------------------------------------------------------------------------

void FormatMoneyText(const LRegionalSettings& settings, int64_t amount, LShortString& out, const char* suffix,
                     int decimals, LMoneyTextStyle style) {
  // The business's own money writer, with the caller's digits, symbol and separator.
  LRegionalSettings options = settings;
  // Only the copy is changed, so the caller's settings stay as they were. The digits place the
  // decimal symbol and do not convert the amount: 12345 is written as 123.45 with 2 decimals and
  // as 12.345 with 3.
  options.m_currencyDigits = Clamp(decimals, 0, LRegionalSettings::kMaxCurrencyDigits);
  const bool parentheses = (style & kLMoneyTextParentheses) != 0;
  // Grouping is switched off by taking the thousands symbol away from the copy.
  if (!(style & kLMoneyTextGroups)) options.m_thousandsSymbol.Clear();
  if (style & kLMoneyTextSymbol) {
    options.FormatMoney(amount, out, suffix ? suffix : "", parentheses);
  } else {
    options.FormatAmount(amount, out, suffix ? suffix : "", parentheses);
  }
}

void FormatMoneyText(const LProfile& profile, int64_t amount, LShortString& out, const char* suffix, int decimals,
                     LMoneyTextStyle style) {
  FormatMoneyText(profile.m_regional, amount, out, suffix, decimals, style);
}

namespace {

// The money reader of both entry points; strict refuses what the lenient read skips (characters
// that are no part of an amount, thousands symbols out of their groups, parentheses).
bool ReadMoneyText(const LRegionalSettings& settings, const char* text, int64_t* amount, int* decimalsUsed,
                   bool strict) {
  // Bounds fraction to 99999 and, with the currency digits, the scale.
  constexpr int kMostFractionDigits = 5;
  // The clamp also keeps the later indexes into kLPowersOfTen within known bounds.
  const int currencyDigits = Clamp(settings.m_currencyDigits, 0, LRegionalSettings::kMaxCurrencyDigits);
  *amount = 0;
  *decimalsUsed = currencyDigits;
  // A null text is read like an empty one, which counts as a valid amount of 0.
  std::string_view input(text ? text : "");
  std::string_view symbol = settings.m_currencySymbol.View();
  const char decimalByte = settings.m_decimalSymbol.IsEmpty() ? 0 : settings.m_decimalSymbol.c_str()[0];
  std::string_view thousands = settings.m_thousandsSymbol.View();
  // When both symbols start with the same byte, that byte is read as the decimal symbol. Otherwise
  // it would be skipped as a thousands symbol and "1.5" would become 15.
  if (!thousands.empty() && thousands[0] == decimalByte) thousands = std::string_view();
  int groupDigits = 0;   // digits of the whole part since its last thousands symbol
  int separators = 0;    // thousands symbols read
  // The group before the decimal symbol or the end: three digits once a thousands symbol stood.
  auto groupsEnd = [&]() { return separators == 0 || groupDigits == 3; };
  bool opened = false, closed = false;

  // Up to 14 whole digits are multiplied by as much as 10 to the 18th before the cap is applied;
  // the product of about 10 to the 32nd fits 128 bits but not 64.
  unsigned __int128 units = 0;
  int unitDigits = 0;
  uint64_t fraction = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  bool negative = false;
  bool anyDigit = false;
  bool anyContent = false;
  for (size_t i = 0; i < input.size(); ++i) {
    // Tested before anything else, because a currency symbol may contain letters or the decimal
    // byte, which would be misread or refused further down. It counts as content, so a symbol
    // without digits is no amount.
    if (!symbol.empty() && input.substr(i, symbol.size()) == symbol) {
      anyContent = true;
      i += symbol.size() - 1;
      continue;
    }
    if (!thousands.empty() && input.substr(i, thousands.size()) == thousands) {
      // A blank thousands symbol next to no digit is a blank.
      const bool betweenDigits = anyDigit && !inFraction && i + thousands.size() < input.size() &&
                                 input[i + thousands.size()] >= '0' && input[i + thousands.size()] <= '9';
      // A blank thousands symbol is checked only between digits, while any other one is checked
      // wherever it stands.
      if (strict && (betweenDigits || static_cast<unsigned char>(thousands[0]) > 32)) {
        // The group just ended must have one to three digits if it is the first, and two or three
        // after that. "1,234,567" and "12,34,567" pass; "1,2,345" fails at its second comma
        // because the group "2" has one digit. The last group is left to groupsEnd.
        if (!betweenDigits || groupDigits == 0 || groupDigits > 3 || (separators > 0 && groupDigits < 2)) return false;
        ++separators;
        groupDigits = 0;
      }
      i += thousands.size() - 1;
      continue;
    }
    char c = input[i];
    if (static_cast<unsigned char>(c) <= 32) continue;
    anyContent = true;
    if (closed) return false;  // nothing but blanks and the symbol after ')'
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (!inFraction) {
        // Counts leading zeros too, unlike unitDigits, because group lengths go by the digits as
        // typed.
        ++groupDigits;
        // Leading zeros count for nothing; 15 significant digits are past the cap already.
        if (unitDigits > 0 || c != '0') {
          // From the sixteenth digit on only the count grows. That is enough, as unitDigits then
          // makes the result the cap.
          if (unitDigits < 15) units = units * 10 + static_cast<unsigned>(c - '0');
          ++unitDigits;
        }
      } else if (fractionDigits < kMostFractionDigits) {
        fraction = fraction * 10 + static_cast<unsigned>(c - '0');
        ++fractionDigits;
      } else {
        break;  // the scan ends after the fifth fraction digit
      }
    } else if (c == '-' || (strict && c == '+')) {
      // Both reads refuse a minus after a digit, so "5-" is no amount. A second sign after a
      // minus, as in "--5", is refused by the strict read only.
      if (anyDigit || (strict && negative)) return false;
      negative = c == '-';
    } else if (!strict && c != decimalByte) {
      continue;  // the lenient read skips any other character
    } else if (c == '(') {
      // Reached by the strict read only, unless '(' is itself the decimal byte. The parenthesis
      // takes the place of a minus sign, so "(12.50)" gives -1250 with two currency digits, and
      // "-(5)" is refused.
      if (anyDigit || opened || negative) return false;
      opened = negative = true;
    } else if (c == ')') {
      if (!opened || !anyDigit) return false;
      closed = true;
    } else if (decimalByte && c == decimalByte) {
      // The decimal symbol ends the whole part, so its last group is checked here: "1,23.5" fails
      // with two digits after the comma. In the lenient read separators stays 0 and the group test
      // always passes.
      if (inFraction || !groupsEnd()) return false;
      inFraction = true;
    } else {
      return false;
    }
  }
  // Refuses a parenthesis left open and, when no decimal symbol has checked it already, a last
  // group that is not complete, as in "12,5" with ',' as thousands symbol.
  if (opened != closed || (!inFraction && !groupsEnd())) return false;
  // Blank text is a valid 0, while a lone sign or currency symbol is not an amount.
  if (!anyDigit) return !anyContent;
  const unsigned __int128 cap = static_cast<unsigned __int128>(LRegionalSettings::kMoneyCap);
  // With 15 or more digits units holds only the leading ones, so it is replaced by the cap;
  // scaling can only raise it, and the final comparison brings it back to the cap.
  if (unitDigits > 14) units = cap;
  // Extra fraction digits widen the scale instead of being rounded away: with two currency digits
  // "1.2345" gives 12345 at scale 4.
  int scale = fractionDigits > currencyDigits ? fractionDigits : currencyDigits;
  unsigned __int128 value = units;
  if (scale > 0) {
    unsigned __int128 scaledFraction = fraction;
    // Fills a short fraction up to the currency digits: for "1.5" with two digits the 5 becomes
    // 50, and the value is 1 * 100 + 50 = 150.
    if (currencyDigits > fractionDigits) scaledFraction *= kLPowersOfTen[currencyDigits - fractionDigits];
    value = units * kLPowersOfTen[scale] + scaledFraction;
  }
  // The cap is applied to the scaled value and before the sign, so it holds for both signs and the
  // cast to 64 bits cannot overflow.
  if (value > cap) value = cap;
  *amount = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  *decimalsUsed = scale;
  return true;
}

}  // namespace

bool ParseMoneyTextChecked(const LRegionalSettings& settings, const char* text, int64_t* amount, int* decimalsUsed) {
  // Both pointers are written without a test and must not be null, whereas ParseMoneyText accepts
  // a null decimalsUsed.
  return ReadMoneyText(settings, text, amount, decimalsUsed, true);
}

int64_t ParseMoneyText(const LRegionalSettings& settings, const char* text, int* decimalsUsed) {
  int64_t amount = 0;
  int used = 0;
  // Failure is not reported to the caller: refused text and a typed zero both give 0, with the
  // currency digits as decimalsUsed.
  if (!ReadMoneyText(settings, text, &amount, &used, false)) amount = 0;
  if (decimalsUsed) *decimalsUsed = used;
  return amount;
}

int64_t ParseMoneyText(const LProfile& profile, const char* text, int* decimalsUsed) {
  return ParseMoneyText(profile.m_regional, text, decimalsUsed);
}

// ---- Date checks ---------------------------------------------------------------------------------

bool IsBeforeClosedDate(const LProfile& profile, int64_t time) {
  // Zero and negative times stand for no date and are never held to be closed.
  if (time <= 0) return false;
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  if (company.GetInt("ClosedToDateEnabled", 0) == 0) return false;
  LShortString closed;
  company.GetString("ClosedToDate", "", closed);
  // An unreadable closed-to date counts as none: it names no day that could be kept closed.
  if (closed.IsEmpty() || !LIsValidDateText(closed.c_str())) return false;
  LTime end = 0;
  LParseDateTime(&end, closed.c_str(), "23:59:59");
  // The closed day itself is included: with books closed to 31 March, noon on that day is refused
  // and the first second of 1 April is accepted. An end of 0 means no closed date was obtained.
  return end != 0 && time < end;
}

LTransactionDateCheck ClassifyTransactionDate(const LProfile& profile, int64_t time, int64_t now) {
  // Age is tested first, so a date that is both old and closed comes back as kAskPast. A caller
  // that gets a yes to that question must still call IsBeforeClosedDate, as LCheckRecordDate does.
  if (now - time > kLTransactionDateSpan) return LTransactionDateCheck::kAskPast;
  if (TooFarAhead(profile, time, now)) return LTransactionDateCheck::kRefuseFuture;
  if (IsBeforeClosedDate(profile, time)) return LTransactionDateCheck::kRefuseClosed;
  return LTransactionDateCheck::kAccept;
}

bool CheckTransactionDate(const LProfile& profile, LTransactionDateUi& ui, int64_t time, int controlId) {
  int64_t now = static_cast<int64_t>(::time(nullptr));
  // Follows the order of ClassifyTransactionDate, but a confirmed old date goes on to the
  // closed-date check below instead of ending here.
  if (now - time > kLTransactionDateSpan) {
    LShortString date;
    LFormatDate(time, date);
    char text[LShortString::kSize * 2];
    LFormatToBuffer(text, sizeof text,
                    "You have entered the date \"%s\" which is more than year ago.\n\nAre you sure you want to record?",
                    date);
    if (!ui.AskWithTwoButtons("Wrong Date", text, "Record", "Cancel")) return false;
  } else if (TooFarAhead(profile, time, now)) {
    ui.ShowBubbleTip(controlId, 2, "", kFutureRefusal);
    return false;
  }
  // Also reached after "Record" was chosen: the confirmation covers the age of the date and does
  // not open a closed period.
  if (IsBeforeClosedDate(profile, time)) {
    ui.ShowBubbleTip(controlId, 2, "Invalid Date",
                     "The entered date is prior to the closed date. Please disable the closed-to-date feature from "
                     "the Accounts tab on the Main Window to enter for the specified date.");
    return false;
  }
  return true;
}

bool CheckFutureDateForWeb(const LProfile& profile, LWebFieldErrors& form, int64_t time, const char* fieldId) {
  // Looks at the future limit only; old dates and the closed-to date are not tested on this path.
  if (!TooFarAhead(profile, time, static_cast<int64_t>(::time(nullptr)))) return true;
  form.SetFieldError(fieldId, kFutureRefusal);
  return false;
}

// ---- Currencies and the locale's country ---------------------------------------------------------

void GetCurrencyRate(const char* currencyName, LShortString& out) {
  // Each look-up reads the file; a damaged count cannot make this loop without end.
  constexpr int kMostRates = 1000;
  out = "1.0";
  if (!currencyName) return;
  int count = Clamp(LGetSharedSettingInt("CurrencyRates", "Count", 0), 0, kMostRates);
  // Entries are numbered from 1, as the pairs "Name 1" and "Rate 1". The loop does not stop at a
  // match, so of several entries with the same name the last one gives the rate.
  for (int i = 1; i <= count; ++i) {
    char key[32];
    LFormatToBuffer(key, sizeof key, "Name %d", i);
    LShortString name;
    if (!LGetSharedSetting("CurrencyRates", key, "", &name) || !(name == currencyName)) continue;
    LFormatToBuffer(key, sizeof key, "Rate %d", i);
    LShortString rate;
    (void)LGetSharedSetting("CurrencyRates", key, "", &rate);
    out = rate;
  }
}

const char* LCurrencyCodeOfCountry(const char* countryCode) {
  // Anything but two bytes, null included, gives the dollar. The comparisons below are
  // case-sensitive, so "gb" also ends as "USD" while "GB" gives "GBP".
  if (!countryCode || strlen(countryCode) != 2) return "USD";
  for (const char* euro : kEuroArea) {
    if (strcmp(euro, countryCode) == 0) return "EUR";
  }
  static_assert(sizeof kCurrencyCodes == 148 * 4, "148 codes of three letters and a blank");
  // The terminating zero is left out of the bound, and the last entry, starting at byte 588, still
  // fits with its three letters.
  for (size_t i = 0; i + 3 <= sizeof kCurrencyCodes - 1; i += 4) {
    if (kCurrencyCodes[i] == countryCode[0] && kCurrencyCodes[i + 1] == countryCode[1]) {
      // The list has a blank and no zero after a code, so the code is copied out to end it
      // properly. The buffer belongs to the thread and is overwritten by its next look-up that
      // finds a listed code; a caller that needs two codes must copy the first.
      static thread_local char code[4];
      memcpy(code, kCurrencyCodes + i, 3);
      code[3] = 0;
      return code;
    }
  }
  return "USD";
}

void LGetLocaleCountryCode(LShortString& out) {
  out = "US";
  const char* name = nullptr;
  // The first variable that is set and not empty decides, even if it names no country: with LC_ALL
  // as "C" and LANG as "de_DE" the result stays "US".
  for (const char* variable : {"LC_ALL", "LC_MONETARY", "LANG"}) {
    const char* value = getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (!name) return;
  const char* underscore = strchr(name, '_');
  if (!underscore) return;
  char a = underscore[1];
  // The second letter is read only if the first is not the end of the text, so a name ending in
  // '_' is not read past its end.
  char b = a ? underscore[2] : 0;
  // Only two capital letters are taken: "en_GB.UTF-8" gives "GB", while "es_419" keeps the
  // default.
  if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z') {
    char code[3] = {a, b, 0};
    out = code;
  }
}

// The result does not point into the local country text: it is a constant or the thread's buffer
// of LCurrencyCodeOfCountry, so it stays valid only as long as that buffer is not overwritten.
const char* GetDefaultCurrencyCode() {
  LShortString country;
  LGetLocaleCountryCode(country);
  return LCurrencyCodeOfCountry(country.c_str());
}

bool IsCountryGB() {
  LShortString country;
  LGetLocaleCountryCode(country);
  return country == "GB";
}

// A locale that names no country is read as "US" and so gives false here.
bool IsCountryNotUSOrHK() {
  LShortString country;
  LGetLocaleCountryCode(country);
  return !(country == "US") && !(country == "HK");
}

// ---- Sender block and saved PDFs -----------------------------------------------------------------

void BuildCompanyContactBlock(const char* companyName, const LLongString& address, const LLongString& contact,
                              LLongString& out) {
  // Cleared before address and contact are read, so out must be a different object from both.
  out.Clear();
  bool hasName = companyName && *companyName;
  if (!hasName && address.IsEmpty() && contact.IsEmpty()) return;
  // These breaks set the block apart from the message above it and are written only when there is
  // something to follow.
  out.Append("\r\n\r\n\r\n\r\n");
  if (hasName) {
    out.Append("\r\n");
    out.Append(companyName);
  }
  if (!address.IsEmpty()) {
    out.Append("\r\n");
    out.Append(address.View());
  }
  if (!contact.IsEmpty()) {
    // Two breaks put an empty line before the contact text, also when the name or address is
    // missing.
    out.Append("\r\n\r\n");
    out.Append(contact.View());
  }
}

bool DocumentPdfExists(const LProfile& profile, const char* documentNumber, const char* folder, const char* kindText) {
  if (!folder || !*folder) return false;
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LShortString companyName;
  company.GetString("Name", "", companyName);
  LShortString title;
  // The blank before the number is part of the format, the one before the kind text is not:
  // "Acme", " Credit Note" and "17" give "Acme Credit Note 17", and without a kind text "Acme 17".
  LFormatToBuffer(title.Buffer(), LShortString::kSize, "%s%s %s", companyName, kindText ? kindText : "",
                  documentNumber ? documentNumber : "");
  // The number and the names come from records and users: they may name no other folder.
  LShortString safe;
  // If no usable file name can be made, the document counts as not saved.
  if (!LMakeSafeFileName(title.c_str(), safe)) return false;
  LShortString path;
  LJoinPath(path, folder, safe.c_str(), ".pdf");
  return LFileExists(path.c_str());
}

bool LCheckRecordDate(const LProfile& profile, const char* date, int32_t control, const char* field,
                      const LAnswers& answers, LOperationOutcome& outcome) {
  LTime time = 0;
  // Noon stands for the whole day. It lies before 23:59:59, so a date equal to the closed-to date
  // is refused as closed.
  LParseDateTime(&time, date, "12:00:00");
  switch (ClassifyTransactionDate(profile, time, static_cast<int64_t>(::time(nullptr)))) {
    case LTransactionDateCheck::kAccept: return true;
    case LTransactionDateCheck::kAskPast: {
      // Classification stopped at the age of the date, so the closed-to date has to be tested here
      // before a confirmed old date is accepted.
      if (answers.IsYes(LQuestion::kRecordOldDate)) {
        if (!IsBeforeClosedDate(profile, time)) return true;
        outcome = LOperationOutcome::Refused(control, field, kClosedDateRefusal);
        return false;
      }
      // An explicit no ends the operation. With neither yes nor no given, the question below goes
      // out as the outcome, and the caller can call again with the answer added to answers.
      if (answers.Get(LQuestion::kRecordOldDate) == LAnswer::kNo) {
        outcome = LOperationOutcome::Cancelled();
        return false;
      }
      LLongString text;
      text.AssignText("You have entered the date \"");
      text.Append(date);
      text.Append("\" which is more than year ago.\n\nAre you sure you want to record?");
      outcome = LOperationOutcome::Ask(LQuestion::kRecordOldDate, text.c_str(), "Wrong Date", "Record", "Cancel");
      return false;
    }
    case LTransactionDateCheck::kRefuseFuture:
      outcome = LOperationOutcome::Refused(control, field,
                                           "You may not enter transactions beyond 1 year in the future. You can "
                                           "disable this behavior on the Accounting tab in Options.");
      return false;
    case LTransactionDateCheck::kRefuseClosed:
      outcome = LOperationOutcome::Refused(control, field, kClosedDateRefusal);
      return false;
  }
  // Each of the four enumerators returns inside the switch, so this line is not reached for any of
  // them.
  return true;
}
