// Reading one document element: small value readers first, then the document fields in their
// order, the item lines, and the check of the whole file.
#include "business/import/xml_import_reader.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_recording.h"
#include "business/import/xml_import.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_numbers.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

const LImportKind kLInvoiceImport = {
    "invoice", kMiscInvoice, LDocumentKind::kInvoice, false, true, true, false, "Invoice Import Error",
    "You tried to import invoice, but there are errors in the file:\n\r%s"};
const LImportKind kLOrderImport = {
    "order", kMiscOrder, LDocumentKind::kOrder, true, false, false, true, "Order Import Error",
    "You tried to import order, but there are errors in the file:\n\r%s"};

namespace {

// ---- Values ------------------------------------------------------------------------------------


// The element's text, trimmed (bytes 1 to 32 at both ends), cut to 259 bytes.
void TrimmedText(const LXmlElement& element, LShortString& out) {
  LLongString text(element.GetText());
  LTrim(text);
  out.Assign(text.c_str());
}

// One or more digits 0-9 and nothing else; the value saturates.
bool ReadDigits(const char* text, int64_t* value) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  *value = LParseInt64(text);
  return true;
}

// The span of a plain decimal number inside blanks: one optional sign, digits with at most one
// '.', at least one digit. False for anything else.
bool ScanDecimal(const char* text, bool* negative, std::string_view* whole, std::string_view* fraction) {
  const char* p = text;
  while (LIsBlank(static_cast<unsigned char>(*p), LBlanks::kControlsAndSpaces)) ++p;
  *negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* start = p;
  while (*p >= '0' && *p <= '9') ++p;
  *whole = std::string_view(start, size_t(p - start));
  *fraction = std::string_view();
  if (*p == '.') {
    const char* f = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    *fraction = std::string_view(f, size_t(p - f));
  }
  while (LIsBlank(static_cast<unsigned char>(*p), LBlanks::kControlsAndSpaces)) ++p;
  return *p == 0 && (!whole->empty() || !fraction->empty());
}

// A quantity: a plain decimal number (as LParseImportAmount takes it) read as a real number.
bool ReadQuantity(const char* text, double* quantity) {
  bool negative = false;
  std::string_view whole, fraction;
  if (!LooksLikeNumber(text) || !ScanDecimal(text, &negative, &whole, &fraction)) return false;
  *quantity = LParseStoredDouble(text);
  return true;
}

// ---- The document ------------------------------------------------------------------------------

// Reads one document element; the field order is the file format's. Each reader returns false
// with reason set (or left empty for a missing required element).
class LDocumentReader {
 public:
  LDocumentReader(const LImportKind& kind, LProfile& profile, const LDataRecord& misc, const char* today,
                  LImportDocument& out, LShortString& reason, LImportPostingCheck posting)
      : m_kind(kind), m_profile(profile), m_misc(misc), m_today(today), m_out(out), m_reason(reason),
        m_posting(posting) {}

  bool Read(const LXmlElement& element) {
    if (m_kind.documentKind == LDocumentKind::kInvoice) {
      m_out.record = std::make_unique<LInvoiceRecord>();
    } else {
      m_out.record = std::make_unique<LOrderRecord>();
    }
    m_document = m_out.record.get();
    return ReadCustomer(element) && ReadType(element) && ReadDate(element) && ReadPaymentTerms(element) &&
           ReadPaymentTermsDays(element) && ReadTaxRate(element) && ReadSalesPerson(element) &&
           ReadAddress(element, "address", "Address", kLBillingAddressFields, &m_out.billingFromCustomer) &&
           ReadAddress(element, "shippingaddress", "ShippingAddress", kLShippingAddressFields,
                       &m_out.shippingFromCustomer) &&
           ReadTrimmed(element, "shipby", "ShipBy") && ReadTrimmed(element, "trackingref", "TrackingRef") &&
           (!m_kind.readsCustomerPO || ReadTrimmed(element, "customerpo", "CustomerPO")) && ReadNotes(element) &&
           ReadItems(element) && StoreTaxes() && Total() && CheckPosting() && StoreLineFigures();
  }

 private:
  bool Fail(const char* text) {
    m_reason.Assign(text);
    return false;
  }

  // The customer must have a record: a document for a name without one would owe money that no
  // customer's balance shows.
  bool ReadCustomer(const LXmlElement& element) {
    const LXmlElement* child = element.FindChild("customer");
    if (!child) return false;
    TrimmedText(*child, m_out.customer);
    if (m_out.customer.IsEmpty() || !m_profile.m_customers ||
        !m_customer.Load(m_profile.m_customers->Folder(), m_out.customer.c_str())) {
      char text[LShortString::kSize];
      LFormatToBuffer(text, sizeof text, "unknown customer '%s'", m_out.customer.c_str());
      return Fail(text);
    }
    m_document->SetString("Customer", m_out.customer.c_str());
    return true;
  }

  bool ReadType(const LXmlElement& element) {
    if (!m_kind.readsType) return true;
    const LXmlElement* child = element.FindChild("type");
    if (!child) return false;
    LShortString text(child->GetText());
    const int64_t type = LParseInt64(text.c_str());
    m_document->SetInt("OrderType", type == 0 || type == 1 ? int(type) : 2);
    return true;
  }

  bool ReadDate(const LXmlElement& element) {
    const LXmlElement* child = element.FindChild("date");
    if (!child) {
      m_document->SetString("Date", m_today);
      return true;
    }
    const char* text = child->GetText();
    // An invoice is posted under its date, and the ledger keeps days of the years 1970 to 2999.
    LShortString ledgerDate;
    if (!IsValidImportDate(text) || (m_kind.postsToLedger && !LCanonicalLedgerDate(text, ledgerDate))) {
      return Fail("wrong 'date' value");
    }
    m_document->SetString("Date", text);
    return true;
  }

  // A customer field when the customer record has it, else the Misc record's, else def.
  int64_t CustomerOrMiscInt(const char* name, int64_t def) const {
    if (m_customer.HasField(name)) return m_customer.GetInt64(name, def);
    return m_misc.GetInt64(name, def);
  }

  // An optional element of digits stored as field: def when absent; otherwise one or more digits
  // (else numericError) with a value of at most max (else rangeError).
  bool ReadDigitsField(const LXmlElement& element, const char* name, const char* field, int64_t def, int64_t max,
                       const char* numericError, const char* rangeError) {
    int64_t value = def;
    if (const LXmlElement* child = element.FindChild(name)) {
      if (!ReadDigits(child->GetText(), &value)) return Fail(numericError);
      if (value > max) return Fail(rangeError);
    }
    m_document->SetInt(field, int(value));
    return true;
  }

  bool ReadPaymentTerms(const LXmlElement& element) {
    int64_t terms = CustomerOrMiscInt("PaymentTerms", 2);
    if (terms < 0 || terms > 2) terms = 2;
    return ReadDigitsField(element, "paymentterms", "PaymentTerms", terms, 2, "'paymentterms' should be numeric",
                           "'paymentterms' should be 0, 1 or 2");
  }

  bool ReadPaymentTermsDays(const LXmlElement& element) {
    int64_t days = CustomerOrMiscInt("PaymentTermsDays", 30);
    // Every reader of the field takes it as a 32-bit number.
    if (days < 0 || days > INT32_MAX) days = 30;
    return ReadDigitsField(element, "paymenttermsdays", "PaymentTermsDays", days, INT32_MAX,
                           "'paymenttermsdays' should be numeric", "'paymenttermsdays' should be numeric");
  }

  bool ReadTaxRate(const LXmlElement& element) {
    return ReadDigitsField(element, "taxrate", "TaxRate", m_customer.GetInt("Tax", 0) == 1 ? 1 : 0, 1,
                           "'taxrate' should be numeric", "'taxrate' should be 0 or 1");
  }

  bool ReadSalesPerson(const LXmlElement& element) {
    LShortString name;
    if (const LXmlElement* child = element.FindChild("salesperson")) {
      name.Assign(child->GetText());
    } else {
      m_customer.GetString("SalesPerson", "", name);
    }
    m_document->SetString("SalesPerson", name.c_str());
    return true;
  }

  // The element's own text, trimmed, then the trimmed text of every child whose name begins with
  // "address", each line cut to 259 bytes and joined by CR LF. Absent: the customer's block.
  bool ReadAddress(const LXmlElement& element, const char* name, const char* field, const LAddressFields& fields,
                   bool* fromCustomer) {
    LLongString value;
    value.AssignText("");
    const LXmlElement* child = element.FindChild(name);
    if (!child) {
      LBuildAddressBlock(m_customer, fields, value);
      *fromCustomer = true;
    } else {
      LShortString line;
      TrimmedText(*child, line);
      value.Append(line.c_str());
      for (const LXmlElement* part = child->FirstChild(); part; part = part->Next()) {
        if (part->IsText() || strncmp(part->Name(), "address", 7) != 0) continue;
        TrimmedText(*part, line);
        if (!value.IsEmpty()) value.Append("\r\n");
        value.Append(line.c_str());
      }
    }
    m_document->SetString(field, value.c_str());
    return true;
  }

  bool ReadTrimmed(const LXmlElement& element, const char* name, const char* field) {
    if (const LXmlElement* child = element.FindChild(name)) {
      LShortString text;
      TrimmedText(*child, text);
      m_document->SetString(field, text.c_str());
    }
    return true;
  }

  bool ReadNotes(const LXmlElement& element) {
    LShortString notes;
    if (const LXmlElement* child = element.FindChild("notes")) {
      TrimmedText(*child, notes);
    } else {
      LGetMiscString(m_misc, m_kind.miscRecord, "NotesText", notes);
    }
    m_document->SetString("Notes", notes.c_str());
    return true;
  }

  bool ReadItems(const LXmlElement& element) {
    const LXmlElement* items = element.FindChild("items");
    if (!items) return false;
    LShortString itemsTable;
    if (!m_profile.m_dataStore || !m_profile.m_dataStore->TablePath(itemsTable, "Items")) {
      return Fail("the business's items cannot be opened");
    }
    int line = 0;
    LXmlChildIterator it;
    for (LXmlElement* item = it.First(*items, "item"); item; item = it.Next() ? it.Current() : nullptr) {
      if (!ReadItem(*item, line, itemsTable.c_str())) return false;
      ++line;
    }
    m_document->SetInt("ItemCount", line);
    return true;
  }

  bool ReadItem(const LXmlElement& item, int line, const char* itemsTable) {
    LShortString field;
    LImportItem record;
    const LXmlElement* code = item.FindChild("itemcode");
    if (!code) return false;
    record.code.AssignText(code->GetText());
    // The code is the key of the item record, so it must name a record file; an empty code is a
    // line without an item.
    LShortString path;
    if (!record.code.IsEmpty() && !LGetRecordFilePath(path, itemsTable, record.code.c_str())) {
      return Fail("'itemcode' is too long");
    }
    LFormatShortText(field, "Item%dCode", line + 1);
    m_document->SetString(field.c_str(), record.code.c_str());

    if (const LXmlElement* description = item.FindChild("itemdescription")) {
      record.hasDescription = true;
      record.description.AssignText(description->GetText());
      LFormatShortText(field, "Item%dDescription", line + 1);
      m_document->SetString(field.c_str(), record.description.c_str());
    }

    const LXmlElement* qty = item.FindChild("itemqty");
    if (!qty) return false;
    double quantity = 0;
    if (!ReadQuantity(qty->GetText(), &quantity)) return Fail("'itemqty' should be numeric");
    LFormatShortText(field, "Item%dQty", line + 1);
    m_document->SetDouble(field.c_str(), quantity);

    if (const LXmlElement* rate = item.FindChild("itemtaxrate")) {
      int64_t percent = 0;
      if (!ReadDigits(rate->GetText(), &percent)) return Fail("'itemtaxrate' should be numeric");
      if (percent > 4) return Fail("'itemtaxrate' should have value between 0 and 4");
      m_document->SetItemTaxRates(line, false, double(percent), 0.0);
      // The totals gather a document's tax by the lines' tax names, and a line without one is
      // taxed under the default tax: the name keeps the line's own rate apart from the others.
      LShortString name;
      LineTaxNameOf(int(percent), name);
      LFormatShortText(field, "Item%dTaxName", line + 1);
      m_document->SetString(field.c_str(), name.c_str());
    }

    const LXmlElement* value = item.FindChild("itemunitvalue");
    if (!value) return false;
    int64_t amount = 0;
    switch (LParseImportAmount(value->GetText(), m_profile.CurrencyDigits(), &amount)) {
      case LImportAmount::kOk: break;
      case LImportAmount::kNotANumber: return Fail("'itemunitvalue' should be numeric");
      case LImportAmount::kOutOfRange: return Fail("'itemunitvalue' is out of range");
    }
    LFormatShortText(field, "Item%dUnitValue", line + 1);
    m_document->SetInt64(field.c_str(), amount);

    if (!record.code.IsEmpty()) m_out.items.push_back(std::move(record));
    return true;
  }

  // The tax name of a line with an explicit whole percentage: "None" for 0, the name of the
  // business's plain rate of that percentage when it has one (its tax account then takes the
  // tax), else the percentage itself ("4%"), a tax of its own on the document.
  void LineTaxNameOf(int percent, LShortString& out) {
    out = "None";
    if (percent == 0) return;
    if (!m_taxLoaded) {
      (void)LReadMiscRecord(m_profile, kMiscTax, m_tax);
      m_taxLoaded = true;
    }
    const int rates = ReadTaxSystem(m_tax);
    for (int k = 1; k <= rates; ++k) {
      LTaxRate rate;
      LShortString combined;
      ReadTaxCombined(m_tax, k, combined);
      if (::ReadTaxRate(m_tax, k, &rate) != kTaxOk || !combined.IsEmpty()) continue;
      if (rate.first != double(percent) || rate.second != 0.0) continue;
      ReadTaxName(m_tax, k, out);
      if (!out.IsEmpty() && FindTaxIndexByName(m_tax, out.c_str()) == k) return;
    }
    LFormatShortText(out, "%d%%", percent);
  }

  // The taxes the document was charged, stored as a window records them: the default rate of its
  // tax choice, and on each line without a rate of its own that default rate as it stands now.
  bool StoreTaxes() {
    if (!m_taxLoaded) {
      (void)LReadMiscRecord(m_profile, kMiscTax, m_tax);
      m_taxLoaded = true;
    }
    const int defaultRate = m_document->GetInt("TaxRate", 0) == 1 ? 0 : m_tax.GetInt("DefaultRate", 0);
    StoreDocumentDefaultTax(m_tax, *m_document, defaultRate);
    LShortString field, rate;
    for (int line = 0; line < m_document->GetItemCount(); ++line) {
      LFormatShortText(field, "Item%dTaxRate", line + 1);
      m_document->GetString(field.c_str(), "", rate);
      if (rate.IsEmpty()) StoreLineTax(m_tax, *m_document, line, "", defaultRate);
    }
    return true;
  }

  // Each line's tax figures, once the totals are known.
  bool StoreLineFigures() {
    StoreLineTaxFigures(m_profile, m_tax, *m_document);
    return true;
  }

  // The totals of the document, on the unbound record: nothing is written.
  bool Total() {
    LTaxError error = kTaxOk;
    if (m_kind.documentKind == LDocumentKind::kInvoice) {
      error = CalculateInvoiceTotals(m_profile, static_cast<LInvoiceRecord&>(*m_document));
    } else {
      error = CalculateOrderTotals(m_profile, static_cast<LOrderRecord&>(*m_document));
    }
    const int64_t total = m_document->GetInt64("Total", 0);
    if (error == kTaxOverflow || total > kLedgerMaxAmount || total < -kLedgerMaxAmount) {
      return Fail("the amounts of the document are out of range");
    }
    if (error != kTaxOk) {
      char text[LShortString::kSize];
      LFormatToBuffer(text, sizeof text, "the taxes of the document cannot be computed: %s", LTaxErrorText(error));
      return Fail(text);
    }
    return true;
  }

  // An invoice is posted as soon as it is recorded: every account its transaction reaches must
  // exist now, so that a business that is not set up refuses the file before anything is written.
  bool CheckPosting() {
    if (!m_kind.postsToLedger || m_posting == LImportPostingCheck::kLeftToPosting) return true;
    LShortString error;
    if (CheckInvoicePostingAccounts(m_profile, static_cast<LInvoiceRecord&>(*m_document), error)) return true;
    return Fail(error.c_str());
  }

  const LImportKind& m_kind;
  LProfile& m_profile;
  const LDataRecord& m_misc;
  const char* m_today;
  LImportDocument& m_out;
  LShortString& m_reason;
  LDocumentRecord* m_document = nullptr;
  LDataRecord m_customer;
  LDataRecord m_tax;
  bool m_taxLoaded = false;
  LImportPostingCheck m_posting;
};

}  // namespace

LImportAmount LParseImportAmount(const char* text, int digits, int64_t* amount) {
  bool negative = false;
  std::string_view whole, fraction;
  if (!text || !ScanDecimal(text, &negative, &whole, &fraction)) return LImportAmount::kNotANumber;
  if (digits < 0) digits = 0;
  if (digits > LRegionalSettings::kMaxCurrencyDigits) digits = LRegionalSettings::kMaxCurrencyDigits;
  // Whole units beyond the cap need more digits than the cap has; leading zeros do not count.
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  if (whole.size() > 19) return LImportAmount::kOutOfRange;
  unsigned __int128 value = 0;
  for (char c : whole) value = value * 10 + unsigned(c - '0');
  for (int i = 0; i < digits; ++i) value = value * 10 + (size_t(i) < fraction.size() ? unsigned(fraction[i] - '0') : 0u);
  if (value > static_cast<unsigned __int128>(LRegionalSettings::kMoneyCap)) return LImportAmount::kOutOfRange;
  *amount = negative ? -int64_t(value) : int64_t(value);
  return LImportAmount::kOk;
}

bool LCheckImportDocuments(const LXmlElement& root, const LImportKind& kind, LProfile& profile, const char* today,
                           std::vector<LImportDocument>& documents, LShortString& reason,
                           LImportPostingCheck posting) {
  documents.clear();
  reason.Clear();
  LDataRecord misc;
  (void)LReadMiscRecord(profile, kind.miscRecord, misc);
  LXmlChildIterator it;
  for (LXmlElement* element = it.First(root, kind.element); element; element = it.Next() ? it.Current() : nullptr) {
    documents.emplace_back();
    // Each document's checks read its settings, accounts and items once.
    LDocumentReadScope reads(profile);
    LDocumentReader reader(kind, profile, misc, today, documents.back(), reason, posting);
    if (!reader.Read(*element)) {
      documents.clear();
      return false;
    }
  }
  if (documents.empty()) {
    // Say what the file should have held: a file of the other kind is the usual mistake.
    const char* found = nullptr;
    for (const LXmlElement* child = root.FirstChild(); child && !found; child = child->Next()) {
      // The declaration and comments are kept as nodes named "?xml" and "!--".
      if (!child->IsText() && child->Name()[0] != '?' && child->Name()[0] != '!') found = child->Name();
    }
    char text[LShortString::kSize];
    if (found) {
      LFormatToBuffer(text, sizeof text, "the file should hold <%s> elements, but its top element is <%s>",
                      kind.element, found);
    } else {
      LFormatToBuffer(text, sizeof text, "the file should hold <%s> elements, but it holds none", kind.element);
    }
    reason.Assign(text);
    return false;
  }
  return true;
}

bool IsValidImportDate(const char* text) {
  if (!text || strlen(text) != 10) return false;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  auto number = [text](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= LGetDaysInMonth(year, month);
}
