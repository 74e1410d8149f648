// The A/R aging, customers, customer sales, salesperson, item sales, items per customer and
// inventory reports, in that order, after the line arithmetic they share.
#include "reports/customer_reports.h"

#include <strings.h>

#include <cmath>
#include <limits>
#include <unordered_map>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_record.h"
#include "business/documents/address_block.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "foundation/files/csv.h"
#include "foundation/text/scanning.h"
#include "foundation/formats/money.h"
#include "foundation/text/format.h"

namespace {

// Generates the customer, sales and stock reports by scanning record tables, gathering sums by
// customer, person or item, and writing them out as rows. The steps follow one pattern: begin the
// generation, scan and sum, add the data rows, sort them, and only then add a total row or
// summary, so that sorting cannot move the total. Quantities and discounts are carried as whole
// millionths and money as integers, and products are formed in 128 bits, which keeps rounding to a
// few chosen places. The two item reports share one walk over invoice lines and one way of
// grouping them.
const LReportColumn kAgingColumns[] = {
    {"Customer", 10, 0, kReportAlignLeft, 1}, {"Current", 11, 0, kReportAlignRight, 0},
    {"1 - 31", 11, 0, kReportAlignRight, 0},  {"32 - 60", 11, 0, kReportAlignRight, 0},
    {"61 - 90", 11, 0, kReportAlignRight, 0}, {"90+", 11, 0, kReportAlignRight, 0},
    {"Total", 11, 0, kReportAlignRight, 1},   kReportColumnsEnd,
};

const LReportColumn kCustomerColumns[] = {
    {"Name", 12, 0, kReportAlignLeft, 0},      {"Address", 12, 0, kReportAlignLeft, 1},
    {"Balance", 12, 0, kReportAlignRight, 1},  {"Due Date", 11, 0, kReportAlignCentre, 0},
    {"Last Invoice", 12, 0, kReportAlignLeft, 0}, {"Phone", 12, 0, kReportAlignLeft, 0},
    kReportColumnsEnd,
};

const LReportColumn kCustomerSalesColumns[] = {
    {"Customer", 10, 0, kReportAlignLeft, 1},
    {"Total Invoice Amount", 30, 0, kReportAlignRight, 0},
    {"Total Payment Amount", 30, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

const LReportColumn kSalespersonColumns[] = {
    {"Salesperson", 30, 0, kReportAlignLeft, 1},
    {"Percent", 12, 0, kReportAlignCentre, 0},
    {"Sales", 18, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

const LReportColumn kItemSalesColumns[] = {
    {"Item", 10, 0, kReportAlignLeft, 0},   {"Description", 20, 0, kReportAlignLeft, 1},
    {"Qty", 10, 0, kReportAlignCentre, 0},  {"Value", 18, 0, kReportAlignRight, 0},
    {"Sold Value", 18, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

const LReportColumn kItemsPerCustomerColumns[] = {
    {"Item", 10, 0, kReportAlignLeft, 0},
    {"Description", 20, 0, kReportAlignLeft, 1},
    {"Qty", 10, 0, kReportAlignCentre, 0},
    kReportColumnsEnd,
};

const LReportColumn kInventoryColumns[] = {
    {"Item", 10, 0, kReportAlignLeft, 0},   {"Description", 20, 0, kReportAlignLeft, 1},
    {"Qty", 10, 0, kReportAlignCentre, 0},  {"Selling price", 18, 0, kReportAlignRight, 0},
    {"Purchase price", 18, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

// The scale of quantities and discounts: 2.5 pieces are 2500000, a discount of 12.5 percent is
// 12500000.
constexpr int64_t kMillion = 1000000;
constexpr LTime kDay = 86400;

// Brings a 128-bit result back to 64 bits; a value outside the range becomes the nearest limit
// instead of wrapping round to the other sign.
int64_t Saturate(__int128 value) {
  if (value > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (value < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// The calendar days from one stored date to a later one (negative when it is earlier): both read
// at noon, so a change to or from summer time cannot move the count.
int64_t WholeDaysBetween(const char* from, const char* to) {
  const LTime start = LReportDateTime(from, "12:00:00"), end = LReportDateTime(to, "12:00:00");
  const LTime difference = end - start;
  // Rounds to the nearest day, because noon to noon is 23 or 25 hours when the clocks change. For
  // 82800 seconds, (82800 + 43200) / 86400 gives 1, and for 90000 seconds it gives 1 too. Negative
  // differences are rounded as positive ones and the sign is put back.
  return difference >= 0 ? (difference + kDay / 2) / kDay : -((kDay / 2 - difference) / kDay);
}

// Digit counts come from records and are used as an index into kLPowersOfTen; the limits also keep
// the power within an int64_t, which holds 10^18 but not 10^19.
int ClampDigits(int digits) { return digits < 0 ? 0 : (digits > 18 ? 18 : digits); }


void FormatQuantity(const LProfile& profile, int64_t quantityMicros, LShortString& out) {
  FormatDecimalNumber(profile, out, static_cast<double>(quantityMicros) / static_cast<double>(kMillion));
}

// The item list of the item sales and items per customer reports: an entry per code (ignoring
// case), and lines without a code joined to the first entry of the same description.
class ItemEntries {
 public:
  // Returns the entry to add to, creating it when needed. The reference points into a vector, so
  // it holds only until the next call, which may add an entry and move the others. With
  // replaceDescription the latest description of a code is shown, without it the first.
  LItemSalesEntry& Find(const std::string& code, const std::string& description, bool replaceDescription) {
    if (!code.empty()) {
      std::string folded = LFoldReportKey(code.c_str());
      auto found = m_byCode.find(folded);
      if (found != m_byCode.end()) {
        LItemSalesEntry& entry = m_entries[found->second];
        if (replaceDescription) entry.description = description;
        return entry;
      }
      // The index is taken before the entry is appended, when the vector's size is exactly the
      // position the entry will get.
      m_byCode.emplace(folded, m_entries.size());
    } else {
      // Entries with a code are searched as well, so a line with only a description can join a
      // coded item. The reverse does not happen: a line with a code not yet seen starts an entry
      // of its own, even if its description is already listed.
      for (LItemSalesEntry& entry : m_entries) {
        if (strcasecmp(entry.description.c_str(), description.c_str()) == 0) return entry;
      }
    }
    m_entries.push_back(LItemSalesEntry{code, description});
    return m_entries.back();
  }
  const std::vector<LItemSalesEntry>& Entries() const { return m_entries; }

 private:
  std::vector<LItemSalesEntry> m_entries;
  // Maps the folded code to a position in m_entries. Positions stay valid as the vector grows,
  // where pointers would not, and entries made without a code are not in here.
  std::unordered_map<std::string, size_t> m_byCode;
};

// Whether the record holds the field of a 0-based line ("Item%dQty" names line 0 Item1Qty).
bool HasLineField(const LDataRecord& record, const char* pattern, int line) {
  LShortString name;
  LFormatToBuffer(name.Buffer(), LShortString::kSize, pattern, line + 1);
  return record.HasField(name.c_str());
}

// Walks the item lines of the invoices dated in the period (and, when customer is not null, of
// that customer exactly) and hands each to use(code, description, line, invoice).
template <typename Use>
void ForEachInvoiceLine(LProfile& profile, const LReportPeriod& period, const LShortString* customer, Use use) {
  LShortString code, name;
  LLongString description;
  for (LReportTableScan<LInvoiceRecord> scan(LHandleFolder(profile.m_invoices));
       scan.Next();) {
    LInvoiceRecord& invoice = scan.Record();
    if (!LIsRecordInReportPeriod(invoice, period)) continue;
    if (customer) {
      invoice.GetString("Customer", "", name);
      // The comparison respects case, and an empty customer selects the invoices that name none.
      if (strcmp(name.c_str(), customer->c_str()) != 0) continue;
    }
    int lines = invoice.GetItemCount();
    int fields = LRecordFieldCount(invoice);
    // A line that counts holds at least one field, so the number of fields bounds the loop: a
    // damaged count of 1000000 in a record of 40 fields leads to 40 rounds.
    if (lines > fields) lines = fields;
    for (int line = 0; line < lines; ++line) {
      // A line the count names but the record does not hold is no line.
      if (!HasLineField(invoice, "Item%dQty", line) && !HasLineField(invoice, "Item%dDescription", line) &&
          !HasLineField(invoice, "Item%dCode", line)) {
        continue;
      }
      invoice.GetItemCode(line, code);
      invoice.GetItemDescription(line, description);
      use(std::string(code.c_str()), std::string(description.c_str()), line, invoice);
    }
  }
}

}  // namespace

int64_t LQuantityMicros(double quantity) {
  // NaN has no integer value and compares false with every limit, so it is dealt with before
  // anything else.
  if (std::isnan(quantity)) return 0;
  // A decimal quantity is seldom exact as a double, and its product may fall just below the whole
  // number meant. Rounding gives that number, where a plain cast could lose one millionth.
  double micros = std::round(quantity * static_cast<double>(kMillion));
  constexpr double kLimit = 1e21;  // 10^15 units
  if (micros > kLimit) micros = kLimit;
  if (micros < -kLimit) micros = -kLimit;
  return static_cast<int64_t>(micros);
}

// Multiplies everything first and divides once, so that nothing is lost between quantity, price
// and discount. For 2.5 pieces at 1999 with two digits, less 10 percent, the arguments are
// 2500000, 1999, 2, 2 and 10000000; the exact result is 4497.75 and 4497 is returned.
int64_t LLineValueMinor(int64_t quantityMicros, int64_t unitValue, int unitDigits, int currencyDigits,
                        int64_t discountMicros) {
  __int128 numerator = 0;
  // The share left after the discount, in millionths of a percent, times the currency's power of
  // ten. A discount above 100 percent makes it negative.
  __int128 factor = static_cast<__int128>(kLPowersOfTen[ClampDigits(currencyDigits)]) *
                    (static_cast<__int128>(100) * kMillion - discountMicros);
  if (__builtin_mul_overflow(static_cast<__int128>(quantityMicros), static_cast<__int128>(unitValue), &numerator) ||
      __builtin_mul_overflow(numerator, factor, &numerator)) {
    // After an overflow the numerator cannot be used, so the sign is worked out from the three
    // factors and the limit on that side is returned. A negative quantity at a positive price
    // gives the minimum, unless the factor is negative too.
    bool negative = ((quantityMicros < 0) != (unitValue < 0)) != (factor < 0);
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  // Undoes each scale in the numerator: millionths of the quantity, digits of the unit value, the
  // hundred of the percentage and its millionths. At 18 digits this is 10^32, which still fits
  // into 128 bits.
  __int128 denominator = static_cast<__int128>(kMillion) * kLPowersOfTen[ClampDigits(unitDigits)] * 100 * kMillion;
  return Saturate(numerator / denominator);  // integer division truncates toward zero
}

int LRecordFieldCount(const LDataRecord& record) {
  // Figures read from a look-up table carry the count of the whole record's fields.
  if (record.HasField(kLFiguresFieldCount)) return record.GetInt(kLFiguresFieldCount, 0);
  // The fields form a linked list and are counted one by one, so the cost grows with the size of
  // the record.
  int count = 0;
  for (const LDataField* field = record.FirstField(); field; field = field->m_next) ++count;
  return count;
}

// ---- A/R aging -------------------------------------------------------------------------------

LARAgingReport::LARAgingReport(LProfile* profile, int sortColumn, bool ascending, const LStringList& customers)
    : LDatedSortedReport(profile, kAgingColumns, "A/R Aging Report", "Date: %s", sortColumn, ascending),
      m_customers(customers) {}

namespace {

// What each customer's credit notes have not applied to invoices, by the customer name exactly,
// from one scan of the credit notes.
std::unordered_map<std::string, int64_t> UnappliedCredits(LProfile& profile) {
  std::unordered_map<std::string, int64_t> credits;
  LShortString name;
  LLongString amounts;
  for (LReportFigureScan<LCreditNoteRecord> scan(LHandleFolder(profile.m_creditNotes)); scan.Next();) {
    LCreditNoteRecord& note = scan.Record();
    note.GetString("Customer", "", name);
    int64_t applied = 0;
    CreditNoteInvoiceAmounts(&profile, note, amounts);
    // The amounts applied arrive as a comma-separated text. A note of 10000 with 3000 and 2000
    // applied adds 5000 to its customer's credit.
    for (LCsvFieldTokenizer t(amounts); !t.AtEnd(); t.Next()) LAddMoney(applied, LParseInt64(t.Field()));
    // The first note of a customer creates an entry of 0; later notes add to the same one.
    int64_t& credit = credits[name.c_str()];
    LAddMoney(credit, note.GetInt64("Total", 0));
    LSubtractMoney(credit, applied);
  }
  return credits;
}

}  // namespace

// Scans all credit notes on every call, whatever customer is asked for. For many customers it is
// cheaper to keep the map from a single scan, as the aging report does. A null customer is treated
// as the empty name, and a customer without notes has 0.
int64_t GetUnappliedCreditTotal(LReport& report, const char* customer) {
  std::unordered_map<std::string, int64_t> credits = UnappliedCredits(*report.Business);
  auto found = credits.find(customer ? customer : "");
  return found == credits.end() ? 0 : found->second;
}

void LARAgingReport::Generate(LWindow*) {
  BeginDatedGeneration();
  LProfile& profile = *Business;
  bool parentheses = LReportUsesParentheses(profile);
  LShortString reportDate;
  LFormatDate(Now(), reportDate);
  // Sums per customer: current, total due, then the four bands.
  struct Aging {
    std::string name;
    int64_t sums[6] = {0, 0, 0, 0, 0, 0};
  };
  std::vector<Aging> aging;
  std::unordered_map<std::string, size_t> byName;
  LShortString customer, date;
  for (LReportFigureScan<LInvoiceRecord> scan(LHandleFolder(profile.m_invoices)); scan.Next();) {
    LInvoiceRecord& invoice = scan.Record();
    invoice.GetString("Customer", "", customer);
    // Invoices without a customer are left out, so the total row can be lower than the sum of all
    // open invoices.
    if (customer.IsEmpty() || !LIsNameChosen(m_customers, customer.c_str())) continue;
    int status = InvoicePaymentStatus(&profile, invoice);
    if (status == 1 || status == 3) continue;
    int64_t due = invoice.GetInt64("Total", 0);
    LSubtractMoney(due, InvoiceAmountPaid(&profile, invoice));
    invoice.GetString("Date", "", date);
    // PaymentTerms 1 counts as a single day; any other value uses the stored number of days, or 30
    // when there is none. The limits below keep a damaged number from distorting the subtraction:
    // -5 becomes 0.
    int64_t termsDays = invoice.GetInt("PaymentTerms", 2) == 1 ? 1 : invoice.GetInt64("PaymentTermsDays", 30);
    if (termsDays < 0) termsDays = 0;
    if (termsDays > 100000) termsDays = 100000;
    // Whole days between the due date and the report date: due today is not yet overdue, and
    // each band holds exactly the days of its caption.
    const int64_t overdue = WholeDaysBetween(date.c_str(), reportDate.c_str()) - termsDays;
    // Slot 1 gets the whole amount due and one other slot gets it again. An invoice dated 40 days
    // ago with 30 days to pay is 10 days overdue, so its amount goes into slots 1 and 2, the
    // latter shown as "1 - 31".
    int64_t amounts[6] = {0, due, 0, 0, 0, 0};
    if (overdue <= 0) {
      amounts[0] = due;
    } else if (overdue <= 31) {
      amounts[2] = due;
    } else if (overdue <= 60) {
      amounts[3] = due;
    } else if (overdue <= 90) {
      amounts[4] = due;
    } else {
      amounts[5] = due;
    }
    // Spellings that differ only in what LFoldReportKey evens out share one row, which shows the
    // name as it stands on the first invoice met.
    std::string folded = LFoldReportKey(customer.c_str());
    auto found = byName.find(folded);
    if (found == byName.end()) {
      found = byName.emplace(folded, aging.size()).first;
      aging.push_back(Aging{customer.c_str()});
    }
    for (int i = 0; i < 6; ++i) LAddMoney(aging[found->second].sums[i], amounts[i]);
  }

  int64_t sums[6] = {0, 0, 0, 0, 0, 0};
  LShortString cells[7];
  // Fetched once for all customers, ahead of the loop, instead of scanning the credit notes for
  // each row.
  std::unordered_map<std::string, int64_t> credits = UnappliedCredits(profile);
  for (Aging& entry : aging) {
    auto found = credits.find(entry.name);
    int64_t credit = found == credits.end() ? 0 : found->second;
    // Open credit is taken from the current amount and from the total alike, so that current plus
    // the four bands still equals the total. The current amount may become negative. A customer
    // who has credit but no open invoice gets no row.
    LSubtractMoney(entry.sums[0], credit);
    LSubtractMoney(entry.sums[1], credit);
    // Columns: current, the four bands, total due.
    const int64_t shown[6] = {entry.sums[0], entry.sums[2], entry.sums[3], entry.sums[4], entry.sums[5], entry.sums[1]};
    for (int i = 0; i < 6; ++i) {
      LFormatReportMoney(profile, shown[i], cells[i + 1], parentheses);
      // These sums follow the order of the columns, not that of the aging slots, so sums[5] is the
      // total due.
      LAddMoney(sums[i], shown[i]);
    }
    AddRow(kReportRowSummary, 0, 0, false,
           {entry.name.c_str(), cells[1].c_str(), cells[2].c_str(), cells[3].c_str(), cells[4].c_str(),
            cells[5].c_str(), cells[6].c_str()});
    ++RowCount;
  }
  SortDataRows();
  for (int i = 0; i < 6; ++i) LFormatReportMoney(profile, sums[i], cells[i + 1], parentheses);
  AddTotalRow({"Total:", cells[1].c_str(), cells[2].c_str(), cells[3].c_str(), cells[4].c_str(), cells[5].c_str(),
               cells[6].c_str()});
  // cells[6] still holds the formatted total due from the loop above.
  LSetReportCountSummary(*this, "Number of Customers:", "Total Amount Due:", cells[6].c_str());
}

// ---- Customers -------------------------------------------------------------------------------

LCustomersReport::LCustomersReport(LProfile* profile, int sortColumn, bool ascending)
    : LDatedSortedReport(profile, kCustomerColumns, "Customers Report", "Date: %s", sortColumn, ascending) {}

// Shows figures stored in the customer records as they stand; no invoice is read, and there is
// neither a total row nor a summary.
void LCustomersReport::Generate(LWindow*) {
  BeginDatedGeneration();
  LProfile& profile = *Business;
  LLongString address;
  LShortString balance, oldestDue, lastInvoice, phone;
  for (LReportTableScan<LDataRecord> scan(LHandleFolder(profile.m_customers));
       scan.Next();) {
    LDataRecord& customer = scan.Record();
    // The block is built without storing it: a report changes no record.
    LBuildAddressBlock(customer, kLBillingAddressFields, address);
    // The address block has several lines, but the report cell should read as one.
    address.ReplaceAll("\r\n", " ");
    LFormatReportMoney(profile, customer.GetInt64("Balance", 0), balance);
    customer.GetString("OldestDue", "", oldestDue);
    customer.GetString("LastInvoice", "", lastInvoice);
    customer.GetString("Phone", "", phone);
    AddRow(kReportRowSummary, 0, 0, false,
           {customer.Key(), address.c_str(), balance.c_str(), oldestDue.c_str(), lastInvoice.c_str(), phone.c_str()});
    ++RowCount;
  }
  SortDataRows();
}

// ---- Customer sales --------------------------------------------------------------------------

LCustomerSalesReport::LCustomerSalesReport(LProfile* profile, const LReportPeriod& period, int sortColumn,
                                           bool ascending, const LStringList& customers)
    : LPeriodSortedReport(profile, kCustomerSalesColumns, "Customer Sales Report", period, sortColumn, ascending),
      m_customers(customers) {}

void LCustomerSalesReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  LKeyedTotals entries;
  LShortString customer;
  for (LReportTableScan<LInvoiceRecord> scan(LHandleFolder(profile.m_invoices));
       scan.Next();) {
    LInvoiceRecord& invoice = scan.Record();
    if (!LIsRecordInReportPeriod(invoice, m_period)) continue;
    invoice.GetString("Customer", "", customer);
    if (customer.IsEmpty() || !LIsNameChosen(m_customers, customer.c_str())) continue;
    // Each customer has two running sums, invoiced and paid. Both come from invoices dated in the
    // period, so a payment is counted under its invoice's date, whenever it was made.
    entries.Add(customer.c_str(), invoice.GetInt64("Total", 0), InvoiceAmountPaid(&profile, invoice));
  }
  int64_t invoiced = 0, paid = 0;
  LShortString first, second;
  for (const LKeyedTotals::Entry& entry : entries.Entries()) {
    LFormatReportMoney(profile, entry.first, first);
    LFormatReportMoney(profile, entry.second, second);
    AddRow(kReportRowSummary, 0, 0, false, {entry.key.c_str(), first.c_str(), second.c_str()});
    ++RowCount;
    LAddMoney(invoiced, entry.first);
    LAddMoney(paid, entry.second);
  }
  SortDataRows();
  LFormatReportMoney(profile, invoiced, first);
  LFormatReportMoney(profile, paid, second);
  AddTotalRow({"Total", first.c_str(), second.c_str()});
  // second was last filled with the overall amount paid, which the summary repeats.
  LSetReportCountSummary(*this, "Number of Customers:", "Total Amount Paid:", second.c_str());
}

// ---- Salesperson -----------------------------------------------------------------------------

LSalespersonReport::LSalespersonReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending)
    : LPeriodSortedReport(profile, kSalespersonColumns, "Salesperson Report", period, sortColumn, ascending) {}

void LSalespersonReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  LKeyedTotals entries;
  LShortString person;
  for (LReportTableScan<LDataRecord> scan(LHandleFolder(profile.m_invoices)); scan.Next();) {
    LDataRecord& invoice = scan.Record();
    if (!LIsRecordInReportPeriod(invoice, m_period)) continue;
    invoice.GetString("SalesPerson", "", person);
    // Sales leave out shipping: an invoice of 12000 with shipping of 1500 counts as 10500. Unlike
    // the customer reports, this one does not skip an empty name, so invoices without a
    // salesperson are still part of the sum.
    int64_t sales = invoice.GetInt64("Total", 0);
    LSubtractMoney(sales, invoice.GetInt64("ShippingCosts", 0));
    entries.Add(person.c_str(), sales);
  }
  int64_t sum = 0;
  // The shares need the overall sum, so it is formed in a pass of its own before any row is
  // written.
  for (const LKeyedTotals::Entry& entry : entries.Entries()) LAddMoney(sum, entry.first);
  // Stands in for a sum of 0, which would otherwise be the divisor below.
  double whole = sum == 0 ? 1.0 : static_cast<double>(sum);
  LShortString share, amount;
  for (const LKeyedTotals::Entry& entry : entries.Entries()) {
    // Rounds to whole percent, halves upwards: 12.5 becomes 13. Three equal shares show 33% each,
    // while the total row prints a fixed 100%.
    double percent = std::floor(static_cast<double>(entry.first) * 100.0 / whole + 0.5);
    LFormatToBuffer(share.Buffer(), LShortString::kSize, "%.0f%%", percent);
    LFormatReportMoney(profile, entry.first, amount);
    AddRow(kReportRowSummary, 0, 0, false, {entry.key.c_str(), share.c_str(), amount.c_str()});
    ++RowCount;
  }
  SortDataRows();
  LFormatReportMoney(profile, sum, amount);
  AddTotalRow({"Total", "100%", amount.c_str()});
  LSetReportCountSummary(*this, "Number of People:", "Total Sales:", amount.c_str());
}

// ---- Item sales ------------------------------------------------------------------------------

LItemSalesReport::LItemSalesReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending)
    : LPeriodSortedReport(profile, kItemSalesColumns, "Item Sales Report", period, sortColumn, ascending) {}

void LItemSalesReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  int currencyDigits = profile.CurrencyDigits();
  ItemEntries items;
  ForEachInvoiceLine(profile, m_period, nullptr,
                     [&](const std::string& code, const std::string& description, int line, LInvoiceRecord& invoice) {
                       int digits = invoice.GetItemUnitValueDigits(line);
                       // A negative digit count means that the line states none, and its unit
                       // value is then read in the currency's digits.
                       if (digits < 0) digits = currencyDigits;
                       int64_t quantity = LQuantityMicros(invoice.GetItemQty(line));
                       int64_t unitValue = invoice.GetItemUnitValue(line);
                       int64_t discount = LQuantityMicros(invoice.GetItemDiscount(line));
                       // The reference is used up before the next line is handled, which matters
                       // because another Find may move the entries.
                       LItemSalesEntry& entry = items.Find(code, description, true);
                       LAddMoney(entry.quantityMicros, quantity);
                       LAddMoney(entry.value, LLineValueMinor(quantity, unitValue, digits, currencyDigits, 0));
                       // Value and sold value differ only in the discount passed. Both are
                       // truncated line by line and then added, so three lines worth 10.5 each add
                       // up to 30, not 31.
                       LAddMoney(entry.soldValue, LLineValueMinor(quantity, unitValue, digits, currencyDigits, discount));
                     });
  int64_t valueSum = 0, soldSum = 0;
  LShortString quantity, value, sold;
  for (const LItemSalesEntry& entry : items.Entries()) {
    FormatQuantity(profile, entry.quantityMicros, quantity);
    LFormatReportMoney(profile, entry.value, value);
    LFormatReportMoney(profile, entry.soldValue, sold);
    AddRow(kReportRowSummary, 0, 0, false,
           {entry.code.c_str(), entry.description.c_str(), quantity.c_str(), value.c_str(), sold.c_str()});
    ++RowCount;
    LAddMoney(valueSum, entry.value);
    LAddMoney(soldSum, entry.soldValue);
  }
  SortDataRows();
  LFormatReportMoney(profile, valueSum, value);
  LFormatReportMoney(profile, soldSum, sold);
  // The quantity cell stays empty, as pieces of different items are not added up here.
  AddTotalRow({"Total", "", "", value.c_str(), sold.c_str()});
  LSetReportCountSummary(*this, "Number of Items:", "Total Sales:", value.c_str());
}

// ---- Items per customer ----------------------------------------------------------------------

LItemsPerCustomerReport::LItemsPerCustomerReport(LProfile* profile, const LReportPeriod& period,
                                                 const LShortString& customer, int sortColumn, bool ascending)
    : LPeriodSortedReport(profile, kItemsPerCustomerColumns, "Items per Customer Report", period, sortColumn,
                          ascending),
      m_customer(customer) {}

void LItemsPerCustomerReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  ItemEntries items;
  ForEachInvoiceLine(profile, m_period, &m_customer,
                     [&](const std::string& code, const std::string& description, int line, LInvoiceRecord& invoice) {
                       // Passing false keeps the description of the first line found for a code,
                       // where the item sales report shows the latest.
                       LAddMoney(items.Find(code, description, false).quantityMicros,
                                 LQuantityMicros(invoice.GetItemQty(line)));
                     });
  LShortString quantity;
  for (const LItemSalesEntry& entry : items.Entries()) {
    FormatQuantity(profile, entry.quantityMicros, quantity);
    AddRow(kReportRowSummary, 0, 0, false, {entry.code.c_str(), entry.description.c_str(), quantity.c_str()});
    ++RowCount;
  }
  SortDataRows();
  LSetReportCountSummary(*this, "Number of Items:", "Customer:", m_customer.c_str());
}

// ---- Inventory -------------------------------------------------------------------------------

LInventoryReport::LInventoryReport(LProfile* profile, int sortColumn, bool ascending, bool managedItemsOnly)
    : LDatedSortedReport(profile, kInventoryColumns, "Inventory Report", "Date: %s", sortColumn, ascending),
      m_managedItemsOnly(managedItemsOnly) {}

void LInventoryReport::Generate(LWindow*) {
  BeginDatedGeneration();
  LProfile& profile = *Business;
  int currencyDigits = profile.CurrencyDigits();
  LShortString folder;
  LReportTableFolder(profile, "Items", folder);
  int64_t quantitySum = 0, valueSum = 0, costSum = 0;
  LShortString description, quantity, value, cost;
  for (LReportTableScan<LDataRecord> scan(folder.c_str()); scan.Next();) {
    LDataRecord& item = scan.Record();
    if (m_managedItemsOnly && !item.GetBool("ManageInventory", false)) continue;
    item.GetString("Description", "", description);
    int64_t micros = LQuantityMicros(item.GetDouble("Quantity"));
    int digits = item.GetInt("ValueDigits", -1);
    // An item without digits of its own is priced in the currency's digits. This must be settled
    // before the value is converted and formatted below.
    if (digits < 0) digits = currencyDigits;
    int64_t unitValue = item.GetInt64("Value", 0);
    int64_t unitCost = item.GetInt64("Cost", 0);
    // The stock value: trunc(Value × Quantity) in the item's digits, then in currency digits.
    int64_t stockValueItemUnits = LLineValueMinor(micros, unitValue, 0, 0, 0);
    // A value of 12345 with four digits and a quantity of 3.5 gives 43207 after the first
    // truncation; with two currency digits, 43207 * 100 / 10000 gives 432. The multiplication is
    // done in 128 bits because it may not fit into 64.
    LAddMoney(valueSum, Saturate(static_cast<__int128>(stockValueItemUnits) * kLPowersOfTen[ClampDigits(currencyDigits)] /
                                 kLPowersOfTen[ClampDigits(digits)]));
    // The stock cost, rounded half up per item.
    __int128 costMicros = static_cast<__int128>(unitCost) * micros;
    // Integer division cuts toward zero, so half a unit is added on the side of the sign first. A
    // cost of 333 times 1.5 is 499.5 and becomes 500; the same with a negative quantity becomes
    // -500.
    LAddMoney(costSum, Saturate((costMicros + (costMicros >= 0 ? kMillion / 2 : -kMillion / 2)) / kMillion));
    LAddMoney(quantitySum, micros);
    FormatQuantity(profile, micros, quantity);
    // Formatted with the item's own digits, so a unit price finer than the currency's smallest
    // coin keeps its decimals.
    FormatMoneyText(profile, unitValue, value, "", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
    LFormatReportMoney(profile, unitCost, cost);
    AddRow(kReportRowSummary, 0, 0, false, {item.Key(), description.c_str(), quantity.c_str(), value.c_str(), cost.c_str()});
    ++RowCount;
  }
  SortDataRows();
  // The three row buffers are reused for the sums, and the summary lines at the end take their
  // text from them.
  FormatQuantity(profile, quantitySum, quantity);
  LFormatReportMoney(profile, valueSum, value);
  LFormatReportMoney(profile, costSum, cost);
  // The price columns hold unit prices: the stock's value and cost are no sum of them, so the
  // total row leaves them empty and the two figures have summary lines of their own.
  AddTotalRow({"Total", "", quantity.c_str(), "", ""});
  SummaryLabel1 = "Total Quantity:";
  SummaryValue1 = quantity;
  SummaryLabel2 = "Stock Value:";
  SummaryValue2 = value;
  SummaryLabel3 = "Stock Cost:";
  SummaryValue3 = cost;
}
