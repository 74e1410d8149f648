// The field operations of the typed document records, the due date and the tax rate texts.
// The operations that read other records of the business (amounts paid and refunded, a credit
// note's applied amounts) are in document_amounts.cpp.
#include "business/records/document_record.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "foundation/formats/numbers.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// The name of a line field: pattern holds one %d, formatted with the line index + 1.
class LLineField {
 public:
  // The patterns hold one "%d" ("Item%dCode"); the number is put in by hand, since a document's
  // line fields are named again for every read of a line.
  LLineField(const char* pattern, int line) {
    const char* mark = strstr(pattern, "%d");
    const size_t prefix = mark ? size_t(mark - pattern) : 0;
    const size_t suffix = mark ? strlen(mark + 2) : 0;
    char digits[16];
    const std::to_chars_result number = std::to_chars(digits, digits + sizeof digits, int64_t(line) + 1);
    const size_t length = size_t(number.ptr - digits);
    if (!mark || memchr(pattern, '%', prefix) || strchr(mark + 2, '%') || prefix + length + suffix >= sizeof m_name) {
      LFormatToBuffer(m_name, sizeof m_name, pattern, line + 1);
      return;
    }
    memcpy(m_name, pattern, prefix);
    memcpy(m_name + prefix, digits, length);
    memcpy(m_name + prefix + length, mark + 2, suffix + 1);
  }
  operator const char*() const { return m_name; }  // NOLINT: a field name wherever one is asked

 private:
  char m_name[LShortString::kSize];
};

// Copies the part of text before the first '/' (or the end) into out, at most 259 bytes; returns
// the position after the '/' or null when there is none.
const char* TakeRatePart(const char* text, LShortString& out) {
  const char* slash = strchr(text, '/');
  out.Assign(std::string_view(text, slash ? static_cast<size_t>(slash - text) : strlen(text)));
  return slash ? slash + 1 : nullptr;
}

}  // namespace

int ParseTaxRateText(const char* text, double* firstRate, double* secondRate, bool* compound) {
  if (!text || !*text) {
    *firstRate = 0;
    *secondRate = 0;
    *compound = false;
    return -1;
  }
  if (!strchr(text, '/')) return static_cast<int>(LParseInt64(text));
  LShortString part;
  const char* rest = TakeRatePart(text, part);
  *firstRate = LParseStoredDouble(part.c_str());
  rest = TakeRatePart(rest, part);
  *secondRate = LParseStoredDouble(part.c_str());
  *compound = rest && LParseInt64(rest) == 1;
  return -1;
}

void LFormatTaxRateText(LShortString& out, double firstRate, double secondRate, bool compound) {
  LShortString first, second;
  LFormatDouble(first, firstRate);
  LFormatDouble(second, secondRate);
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%s/%s/%d", first.c_str(), second.c_str(), compound ? 1 : 0);
}

// ---- Operations 1-22 ---------------------------------------------------------------------------

int LDocumentRecord::GetItemCount() const { return GetInt("ItemCount", 0); }

int LDocumentRecord::GetStoredItemCount() const {
  int count = GetItemCount();
  int stored = LastNumberedField("Item");
  return count < stored ? count : stored;
}

void LDocumentRecord::GetItemCode(int line, LShortString& out) const { GetString(LLineField("Item%dCode", line), "", out); }

double LDocumentRecord::GetItemQty(int line) const { return GetDouble(LLineField("Item%dQty", line)); }

void LDocumentRecord::GetItemDescription(int line, LLongString& out) const {
  GetLongString(LLineField("Item%dDescription", line), "", out);
}

int64_t LDocumentRecord::GetItemUnitValue(int line) const { return GetInt64(LLineField("Item%dUnitValue", line), 0); }

int LDocumentRecord::GetItemUnitValueDigits(int line) const { return GetInt(LLineField("Item%dUnitValueDigits", line), -1); }

int LDocumentRecord::GetItemTaxRate(int line, LShortString& out) const {
  LShortString value;
  GetString(LLineField("Item%dTaxRate", line), "", value);
  if (value.IsEmpty()) {
    out.Clear();
    return -1;
  }
  if (strchr(value.c_str(), '/')) {
    out = value;
    return -1;
  }
  return static_cast<int>(LParseInt64(value.c_str()));
}

bool LDocumentRecord::IsTaxInclusive() const { return GetBool("IsTaxInclusive", false); }

void LDocumentRecord::GetItemTaxName(int line, LShortString& out) const { GetString(LLineField("Item%dTaxName", line), "", out); }

void LDocumentRecord::GetItemCombinedTaxName(int line, LShortString& out) const {
  GetString(LLineField("Item%dCombinedTaxName", line), "", out);
}

void LDocumentRecord::GetShippingTaxName(LShortString& out) const { GetString("ShippingTaxName", "", out); }

void LDocumentRecord::GetShippingCombinedTaxName(LShortString& out) const { GetString("ShippingCombinedTaxName", "", out); }

int LDocumentRecord::GetShippingTaxRate(double* firstRate, double* secondRate, bool* compound) const {
  LShortString value;
  GetString("ShippingTaxRate", "", value);
  return ParseTaxRateText(value.c_str(), firstRate, secondRate, compound);
}

double LDocumentRecord::GetItemDiscount(int line) const { return GetDouble(LLineField("Item%dDiscount", line)); }

void LDocumentRecord::SetFixedPercentageDiscountItem(int line) { SetInt("FixedPercentageDiscountItem", line + 1); }

int LDocumentRecord::GetFixedPercentageDiscountItem() const {
  if (!HasField("FixedPercentageDiscountItem")) return -2;
  return GetInt("FixedPercentageDiscountItem", 0) - 1;
}

void LDocumentRecord::GetItemVATPercentage(int line, LShortString& out) const {
  GetString(LLineField("Item%dVATPercentage", line), "", out);
}

int64_t LDocumentRecord::GetItemVATAmount(int line) const {
  LShortString value;
  GetString(LLineField("Item%dVATAmount", line), "", value);
  if (value.IsEmpty()) return 0;
  LShortString digits;
  for (const char* p = value.c_str(); *p; ++p)
    if (*p >= '0' && *p <= '9') digits.AppendChar(*p);
  return LParseInt64(digits.c_str());
}

void LDocumentRecord::GetDefaultTaxName(LShortString& out) const { GetString("DefaultTaxName", "", out); }

void LDocumentRecord::GetDefaultCombinedTaxName(LShortString& out) const { GetString("DefaultCombinedTaxName", "", out); }

int LDocumentRecord::GetDefaultTaxRate(double* firstRate, double* secondRate, bool* compound) const {
  LShortString value;
  GetString("DefaultTaxRate", "0.00/0.00/0", value);
  return ParseTaxRateText(value.c_str(), firstRate, secondRate, compound);
}

// ---- Operations 23-27 --------------------------------------------------------------------------

bool LDocumentRecord::IsDraftByKey() const {
  if (HasField("IsDraft")) return GetBool("IsDraft", false);
  return strncmp(Key(), "DFT", 3) == 0;
}

bool LInvoiceRecord::ReadForLookup(const char* folder, const char* key) {
  Reset();
  if (!key || !*key || !LDataRecord::ReadFile(folder, key, this)) return false;
  SetKeys(key, key);
  return true;
}

void LDocumentRecord::SetDraft(bool draft) { SetString("IsDraft", draft ? "1" : "0"); }

void LDocumentRecord::SetDefaultTaxName(const char* name) { SetString("DefaultTaxName", name ? name : ""); }

void LDocumentRecord::SetDefaultCombinedTaxName(const char* name) { SetString("DefaultCombinedTaxName", name ? name : ""); }

void LDocumentRecord::SetDefaultTaxRate(double firstRate, double secondRate, bool compound) {
  LShortString text;
  LFormatTaxRateText(text, firstRate, secondRate, compound);
  SetString("DefaultTaxRate", text.c_str());
}

// ---- Non-virtual operations --------------------------------------------------------------------

LTime LDocumentRecord::GetDueDate() const {
  int terms = GetInt("PaymentTerms", 2);
  int64_t offset = (terms != 0 && terms != 1) ? static_cast<int64_t>(GetInt("PaymentTermsDays", 30)) * 86400 : 0;
  LShortString date;
  GetString("Date", "", date);
  if (date.IsEmpty()) return static_cast<LTime>(time(nullptr));
  LTime due = 0;
  LParseDateTime(&due, date.c_str(), "01:00:00");
  return due + offset;
}

void LDocumentRecord::SetItemTaxRates(int line, bool compound, double firstRate, double secondRate) {
  LShortString text;
  LFormatTaxRateText(text, firstRate, secondRate, compound);
  SetString(LLineField("Item%dTaxRate", line), text.c_str());
}

int LDocumentRecord::ParseItemTaxRate(int line, double* firstRate, double* secondRate, bool* compound) const {
  LShortString value;
  GetString(LLineField("Item%dTaxRate", line), "", value);
  return ParseTaxRateText(value.c_str(), firstRate, secondRate, compound);
}
