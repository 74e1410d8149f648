// The readers of record_rows.h: documents and payments as the lists show them, then the business
// name and a customer's e-mail address.
#include "business/records/record_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/scanning.h"
#include "foundation/text/text_blocks.h"
#include "foundation/threads/parallel_parts.h"

void LReadDocumentListFilterFields(const LDataRecord& document, LDocumentListRow& out) {
  document.GetString("Date", "", out.date);
  document.GetString("Customer", "", out.customer);
}

void LReadDocumentListRow(const LDataRecord& document, LDocumentListRow& out) {
  LReadDocumentListFilterFields(document, out);
  document.GetString("Supplier", "", out.supplier);
  document.GetString("OrderNumber", "", out.orderNumber);
  document.GetString("CustomerPO", "", out.customerPO);
  document.GetString("QuoteNumber", "", out.quoteNumber);
  document.GetString("SalesPerson", "", out.salesPerson);
  document.GetString("RecurStart", "", out.recurStart);
  document.GetString("RecurLast", "", out.recurLast);
  out.recurInterval = document.GetInt("RecurInterval", 2);
  out.status = document.GetInt("Status", 0);
  out.total = document.GetInt64("Total", 0);
  out.draftMark = document.GetBool("IsDraft", false);
}

void LReadPaymentListRow(const LDataRecord& payment, LPaymentListRow& out) {
  payment.GetString("Date", "", out.date);
  payment.GetString("Customer", "", out.customer);
  payment.GetString("Supplier", "", out.supplier);
  payment.GetString("PaymentMethod", "", out.method);
  payment.GetString("BillPaymentMethod", "", out.billMethod);
  payment.GetString("PayRefNumber", "", out.reference);
  payment.GetString("DepositAccount", "Checking Account", out.depositAccount);
  payment.GetLongString("BillNumber", "", out.bills);
  out.amount = payment.GetInt64("Amount", 0);
  out.refund = payment.GetBool("IsRefund", false);
}

namespace {

// The fields of a payment's figures its summary reads.
enum PaymentSummaryField : int {
  kSummaryDate, kSummaryCustomer, kSummarySupplier, kSummaryMethod, kSummaryBillMethod, kSummaryReference,
  kSummaryBills, kSummaryAmount, kSummaryRefund, kSummaryInvoiceAmounts, kSummaryInvoiceNumber, kSummaryFieldCount
};
const std::string_view kPaymentSummaryFieldNames[kSummaryFieldCount] = {
    "Date",     "Customer", "Supplier", "PaymentMethod",  "BillPaymentMethod", "PayRefNumber",
    "BillNumber", "Amount", "IsRefund", "InvoiceAmounts", "InvoiceNumber"};

// A terminated copy of text kept in blocks, for a summary.
LSummaryText KeepSummaryText(LTextBlocks& blocks, std::string_view text) {
  if (text.empty()) return LSummaryText();
  blocks.Reserve(text.size() + 1);  // the text and its terminator in one block
  const std::string_view kept = blocks.Keep(text);
  (void)blocks.Keep(std::string_view("", 1));
  return LSummaryText(kept.data());
}

// Summaries with the blocks their texts are kept in; handed out as the vector alone.
struct PaymentSummariesKept {
  LPaymentSummaries rows;
  LTextBlocks texts;
};

std::shared_ptr<const LPaymentSummaries> PaymentSummaryRows(std::shared_ptr<PaymentSummariesKept> kept) {
  LPaymentSummaries* rows = &kept->rows;
  return std::shared_ptr<const LPaymentSummaries>(std::move(kept), rows);
}

// A value as a record's GetString reads it into a short text: cut to 259 bytes (never inside a
// character), and ending at a zero byte.
std::string_view PaymentSummaryShortText(std::string_view value) {
  if (value.empty()) return value;
  const size_t cut = LUtf8CutLength(value.data(), value.size(), LShortString::kMaxLength);
  return value.substr(0, strnlen(value.data(), cut));
}

// A payment's summary from its figures text, read in one pass over its pairs, each field as the
// record's getters (LReadPaymentListRow) read it, its texts kept in texts; false when the text is
// no record text. A value without escapes is taken as it is written.
// The days of the date texts a part of the summaries met last: a book's payments share a few
// hundred days, each read once.
class PaymentSummaryDays {
 public:
  LTime DayOf(const char* date) {
    const size_t length = strlen(date);
    if (length >= sizeof(Entry::text)) return Read(date);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(date[i])) * 16777619u;
    Entry& entry = m_entries[hash % kSlots];
    if (entry.length != length + 1 || memcmp(entry.text, date, length) != 0) {
      memcpy(entry.text, date, length);
      entry.length = static_cast<uint8_t>(length + 1);
      entry.day = Read(date);
    }
    return entry.day;
  }

 private:
  static LTime Read(const char* date) {
    LTime day = 0;
    LParseDateTime(&day, date, "00:00:00");
    return day;
  }
  static constexpr size_t kSlots = 256;
  struct Entry {
    char text[16];
    uint8_t length = 0;  // of the text and one; 0 for none
    LTime day = 0;
  };
  Entry m_entries[kSlots];
};

bool ReadSummary(std::string_view key, std::string_view text, LPaymentSummary& payment, LTextBlocks& texts,
                 PaymentSummaryDays& days) {
  std::string_view written[kSummaryFieldCount];
  bool present[kSummaryFieldCount];
  if (!LRecordTextWrittenFields(text, kPaymentSummaryFieldNames, kSummaryFieldCount, written, present)) return false;
  // Decoded values, scratch texts of this thread reused from record to record.
  thread_local LLongString decoded[kSummaryFieldCount];
  const auto value = [&](int field) { return LRecordTextValue(written[field], present[field], decoded[field]); };
  const auto shortText = [&](int field) { return PaymentSummaryShortText(value(field)); };
  payment.key = KeepSummaryText(texts, key.empty() ? key : key.substr(0, strnlen(key.data(), key.size())));
  payment.date = KeepSummaryText(texts, shortText(kSummaryDate));
  payment.day = days.DayOf(payment.date.c_str());
  payment.customer = KeepSummaryText(texts, shortText(kSummaryCustomer));
  payment.supplier = KeepSummaryText(texts, shortText(kSummarySupplier));
  payment.method = KeepSummaryText(texts, shortText(kSummaryMethod));
  payment.billMethod = KeepSummaryText(texts, shortText(kSummaryBillMethod));
  payment.reference = KeepSummaryText(texts, shortText(kSummaryReference));
  payment.bills = KeepSummaryText(texts, value(kSummaryBills));
  payment.invoicesStored = present[kSummaryInvoiceAmounts];
  if (payment.invoicesStored) payment.invoices = KeepSummaryText(texts, value(kSummaryInvoiceNumber));
  payment.amount = LRecordValueInt64(value(kSummaryAmount), 0);
  payment.refund = LRecordValueInt(value(kSummaryRefund), 0) != 0;
  return true;
}

bool PaymentKeyBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The summaries one part of a reading made, in the order it read them, with their texts.
struct PaymentSummaryPart {
  LPaymentSummaries rows;
  LTextBlocks texts;
  std::unique_ptr<PaymentSummaryDays> days = std::make_unique<PaymentSummaryDays>();

  // Makes room for about the summaries of bytes of figures, entries of entryBytes each. A summary
  // keeps its key and the values it reads, without the names and the other fields: about half
  // of its figures (more goes to further blocks).
  void Reserve(size_t bytes, size_t entryBytes) {
    rows.reserve(bytes / (entryBytes + 1) * 5 / 4 + 16);
    texts.Reserve(bytes / 2);
  }
  void Read(std::string_view key, std::string_view text) {
    LPaymentSummary& payment = rows.emplace_back();
    if (!ReadSummary(key, text, payment, texts, *days)) rows.pop_back();
  }
};

// A key's place in the key order (PaymentKeyBefore) as far as its length (up to 254) and first
// seven bytes tell.
uint64_t PaymentKeyHead(const char* key, size_t length) {
  uint64_t head = static_cast<uint64_t>(std::min<size_t>(length, 255)) << 56;
  for (size_t i = 0; i < 7 && i < length; ++i)
    head |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * (6 - i));
  return head;
}

// The summaries of the parts, by day, those of one day in key order. What is sorted is a small
// entry a summary (its day, its key's head, where it is), so each summary is copied once, into
// its place; the parts' texts are kept with the summaries.
std::shared_ptr<const LPaymentSummaries> OrderedSummaries(std::vector<PaymentSummaryPart>& parts) {
  struct Place {
    LTime day;
    uint64_t keyHead;
    const LPaymentSummary* summary;
  };
  size_t count = 0;
  for (const PaymentSummaryPart& part : parts) count += part.rows.size();
  std::vector<Place> order;
  order.reserve(count);
  for (const PaymentSummaryPart& part : parts)
    for (const LPaymentSummary& summary : part.rows)
      order.push_back({summary.day, PaymentKeyHead(summary.key.c_str(), summary.key.size()), &summary});
  const auto before = [](const Place& a, const Place& b) {
    if (a.day != b.day) return a.day < b.day;
    // Heads of keys of 255 bytes or more tell nothing of their order; others differ as their keys do.
    if (a.keyHead != b.keyHead && (a.keyHead >> 56 != 255 || b.keyHead >> 56 != 255)) return a.keyHead < b.keyHead;
    return PaymentKeyBefore(a.summary->key, b.summary->key);
  };
  if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
  auto kept = std::make_shared<PaymentSummariesKept>();
  kept->rows.reserve(count);
  for (const Place& place : order) kept->rows.push_back(*place.summary);
  for (PaymentSummaryPart& part : parts) kept->texts.Take(std::move(part.texts));
  return PaymentSummaryRows(std::move(kept));
}

// The summaries of the payments' figures, in the order of OrderedSummaries, read in a few parts at
// once, each into its own share.
std::shared_ptr<const LPaymentSummaries> SummariesOf(const LFigureList& figures) {
  std::vector<PaymentSummaryPart> parts(LParallelPartCount(figures.size(), 4096));
  LRunParallelRanges(figures.size(), parts.size(), [&](size_t part, size_t first, size_t last) {
    size_t bytes = 0;
    for (size_t i = first; i < last; ++i) bytes += figures[i].key.size() + figures[i].text.size() + kSummaryFieldCount + 1;
    parts[part].rows.reserve(last - first);
    parts[part].texts.Reserve(bytes);
    for (size_t i = first; i < last; ++i) parts[part].Read(figures[i].key, figures[i].text);
  });
  return OrderedSummaries(parts);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const LSummaryText& text) { return out << text.m_text; }

bool LPaymentSummaryKeyBefore(const LPaymentSummary& a, const LPaymentSummary& b) {
  return PaymentKeyBefore(a.key, b.key);
}

std::shared_ptr<const LPaymentSummaries> LPaymentSummariesOf(const char* paymentsFolder) {
  if (!paymentsFolder || !*paymentsFolder) return nullptr;
  // Never destroyed: readers may run while the process exits.
  static auto* kept = new LKeptByStamp<LPaymentSummaries>;
  return kept->Get(paymentsFolder, [paymentsFolder]() -> std::shared_ptr<const LPaymentSummaries> {
    // Each summary is made from its figures as the look-up table is read, in the reading's parts.
    std::vector<PaymentSummaryPart> parts;
    size_t partBytes = 0;
    const bool read = LForEachDocumentFiguresInParts(
        paymentsFolder,
        [&](size_t count, size_t bytes) {
          parts.clear();
          parts.resize(count);
          partBytes = bytes;
        },
        [&](size_t part, std::string_view key, std::string_view text) {
          PaymentSummaryPart& into = parts[part];
          if (into.rows.capacity() == 0 && partBytes) into.Reserve(partBytes, key.size() + text.size());
          into.Read(key, text);
        });
    if (!read) return nullptr;
    return OrderedSummaries(parts);
  });
}

std::shared_ptr<const LPaymentSummaries> LPaymentSummariesInMonths(const char* paymentsFolder,
                                                                              const char* start, const char* end) {
  if (!paymentsFolder || !*paymentsFolder || !start || !end) return nullptr;
  // Never destroyed: readers may run while the process exits.
  static auto* kept = new LKeptByStamp<LPaymentSummaries>;
  const auto read = [&]() -> std::shared_ptr<const LPaymentSummaries> {
    LFigureList figures;
    if (!LReadDocumentFiguresInMonths(paymentsFolder, start, end, figures)) return nullptr;
    return SummariesOf(figures);
  };
  // What the open store step of this thread changes of the table is this thread's alone: such an
  // answer is never kept.
  std::vector<std::pair<std::string, const LLongString*>> changing;
  LListKeptRecords(paymentsFolder, changing);
  if (!changing.empty()) return read();
  return kept->GetAs(paymentsFolder, std::string(paymentsFolder) + '\n' + start + '\n' + end, read);
}

std::shared_ptr<const LPaymentSummaries> LPaymentSummariesOfRecords(const char* paymentsFolder) {
  auto kept = std::make_shared<PaymentSummariesKept>();
  if (!paymentsFolder || !*paymentsFolder) return PaymentSummaryRows(std::move(kept));
  LPaymentListRow row;
  for (LDataTableScan scan(paymentsFolder); scan.Record().IsBound(); scan.Next()) {
    LReadPaymentListRow(scan.Record(), row);
    LTextBlocks& texts = kept->texts;
    LPaymentSummary p;
    p.key = KeepSummaryText(texts, scan.Record().Key());
    p.date = KeepSummaryText(texts, row.date.View());
    LParseDateTime(&p.day, row.date.c_str(), "00:00:00");
    p.customer = KeepSummaryText(texts, row.customer.View());
    p.supplier = KeepSummaryText(texts, row.supplier.View());
    p.method = KeepSummaryText(texts, row.method.View());
    p.billMethod = KeepSummaryText(texts, row.billMethod.View());
    p.reference = KeepSummaryText(texts, row.reference.View());
    p.bills = KeepSummaryText(texts, row.bills.c_str());
    p.amount = row.amount;
    p.refund = row.refund;
    kept->rows.push_back(p);
  }
  return PaymentSummaryRows(std::move(kept));
}

void LReadContactSummary(const LDataRecord& contact, LContactSummary& out) {
  contact.GetString("Name", "", out.name);
  const struct {
    const char* field;
    LLongString LContactSummary::*text;
  } kTexts[] = {{"Contact", &LContactSummary::contact},
                {"ContactFirst", &LContactSummary::contactFirst},
                {"FullAddress", &LContactSummary::fullAddress},
                {"CustomerVRN", &LContactSummary::vrn},
                {"Phone", &LContactSummary::phone},
                {"Phone2", &LContactSummary::phone2},
                {"Fax", &LContactSummary::fax},
                {"Email", &LContactSummary::email},
                {"AdditionalInfo", &LContactSummary::additionalInfo},
                {"FullShipAddress", &LContactSummary::fullShipAddress},
                {"Notes", &LContactSummary::notes},
                {"OldestDue", &LContactSummary::oldestDue},
                {"LastInvoice", &LContactSummary::lastInvoice},
                {"SalesPerson", &LContactSummary::salesPerson}};
  for (const auto& text : kTexts) contact.GetLongString(text.field, "", out.*text.text);
  out.openingBalance = contact.GetInt64("OpeningBalance", 0);
  out.balance = contact.GetInt64("Balance", 0);
  contact.GetString("LastOrder", "", out.lastOrder);
  contact.GetString("Group", "Default", out.group);
  out.tax = contact.GetInt("Tax", 0);
  out.active = contact.GetInt("Active", 1);
  out.preferredMethod = contact.GetInt("PreferredMethod", 0);
  out.paymentTerms = contact.GetInt("PaymentTerms", 2);
  out.paymentTermsDays = contact.GetInt("PaymentTermsDays", 30);
}

void LReadItemRow(const LDataRecord& item, LItemRow& out) {
  item.GetLongString("Description", "", out.description);
  out.value = item.GetInt64("Value", 0);
  out.cost = item.GetInt64("Cost", 0);
  out.valueDigits = item.GetInt("ValueDigits", -1);
  out.costDigits = item.GetInt("CostDigits", -1);
  out.taxRate = item.GetInt("TaxRate", 0);
  out.quantity = item.GetDoubleOr("Quantity", 0);
  out.warnQuantity = item.GetDoubleOr("WarnQuantity", 0);
  out.managesInventory = item.GetInt("ManageInventory", 0) != 0;
  item.GetString("LastUsed", "", out.lastUsed);
}

void LReadLedgerAccountRow(const LDataRecord& account, LLedgerAccountRow& out) {
  account.GetString("Description", "", out.description);
  out.type = account.GetInt("Type", 0);
  out.deleted = account.GetInt("Deleted", 0);
  out.header = account.GetInt("Header", 0);
  out.cash = account.GetInt("Cash", 0);
  out.taxIncluded = account.GetInt("TaxIncluded", out.type == 5 ? 1 : 0);
  out.classification = account.GetInt("Classification", 0);
  out.openingBalance = account.GetInt64("OpeningBalance", 0);
  out.totalBalance = account.GetInt64("TotalBalance", 0);
  out.used = account.GetInt("IsAccountUsed", 0);
}

void LReadCompanyName(const LProfile& profile, LShortString& out) {
  out.Clear();
  LDataRecord company;
  if (LReadMiscRecord(profile, kMiscCompany, company)) LReadCompanyName(company, out);
}

void LReadCompanyName(const LDataRecord& company, LShortString& out) { company.GetString("Name", "", out); }

void LReadCompanyDetails(const LProfile& profile, LCompanyDetails& out) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LReadCompanyName(company, out.name);
  company.GetLongString("Address", "", out.address);
  company.GetLongString("ShippingAddress", "", out.shippingAddress);
  company.GetLongString("PaymentMethodsList", "Cash,Check,Credit Card,Bank Deposit,Other", out.paymentMethods);
}

bool LReadCustomerEmail(const LProfile& profile, const char* name, LShortString& out) {
  out.Clear();
  LDataRecord customer;
  if (!name || !*name || !profile.m_customers || !customer.Load(profile.m_customers->Folder(), name)) return false;
  customer.GetString("Email", "", out);
  return true;
}
