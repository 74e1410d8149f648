// The sales tax reports: settings and tax accounts, document tax lines, the accrual basis, then
// the cash basis.
#include "reports/sales_tax_reports.h"

#include <strings.h>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/ledger_reader.h"
#include "business/tax/business_text.h"
#include "foundation/files/csv.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "reports/customer_reports.h"
#include "reports/report_accounts.h"

namespace {

// The two columns match the two cells TaxRows gives each row; Heading formats cell 1, the Total.
const LReportColumn kTaxColumns[] = {
    {"Tax Account", 32, 0, kReportAlignLeft, 1},
    {"Total", 15, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

// First index is the report kind, second the line: 0 tax collected, 1 tax paid, 2 net, 3 sales, 4
// purchases. Generate and EndTaxRows pass these numbers, so the order of the texts must not
// change.
const char* const kLabels[4][5] = {
    {"VAT/Sales Tax collected from invoices", "VAT/Sales Tax reclaimed in this period on purchases or inputs",
     "Net VAT/Sales Tax to be paid or reclaimed", "Total Sales(Tax-Exclusive)", "Total Purchases(Tax-Exclusive)"},
    {"Total GST & HST collected or collectable", "GST/HST Paid or payable", "Net GST/HST collected/paid + adjustments",
     "Total sales and other revenue(ex-tax)", "Total purchases(ex-tax)"},
    {"VAT due on sales and other outputs", "VAT reclaimed on purchases and other inputs",
     "VAT to be paid to HMRC or reclaimed by you",
     "Total value of sales and all other outputs excluding any VAT(Tax-Exclusive)",
     "Total value of purchases and all other inputs excluding any VAT(Tax-Exclusive)"},
    {"GST on sales or GST installment", "GST on purchases", "Net GST to be paid or reclaimed",
     "Total Sales(Tax-Exclusive)", "Total Purchases(Tax-Exclusive)"},
};

// A text-keyed sum list whose rows come newest key first (keys compared exactly).
class HeadMap {
 public:
  // The index holds positions rather than pointers, so it stays valid when the vector grows. A key
  // met again adds to its first entry and keeps its place.
  void Add(const std::string& key, int64_t amount) {
    auto found = m_index.find(key);
    if (found == m_index.end()) {
      m_index.emplace(key, m_entries.size());
      m_entries.push_back({key, amount});
    } else {
      LAddMoney(m_entries[found->second].second, amount);
    }
  }
  // Adds every entry of other, in its order of first appearance.
  void AddAll(const HeadMap& other) {
    // Keys already present keep their place and new ones go to the end. Adding a list with B, C to
    // one with A, B gives A, B, C, which ForEach then visits as C, B, A.
    for (const auto& [key, amount] : other.m_entries) Add(key, amount);
  }
  // Entries in reverse order of first appearance.
  template <typename Use>
  void ForEach(Use use) const {
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) use(entry->first, entry->second);
  }

 private:
  std::vector<std::pair<std::string, int64_t>> m_entries;
  std::unordered_map<std::string, size_t> m_index;
};

// What a share of the day files adds to a tax report: its sums, and the tax accounts' (or their
// descriptions') in the order first met.
struct SalesTaxLedgerPart {
  int64_t collected = 0, paid = 0, sales = 0, purchases = 0;
  HeadMap paidMap, collectedMap;

  // Adds what a later share found.
  void Add(const SalesTaxLedgerPart& part) {
    // Parts must be added in the order of the day files: the sums would not change otherwise, but
    // the order of the rows from both maps would.
    LAddMoney(paid, part.paid);
    LAddMoney(purchases, part.purchases);
    LAddMoney(collected, part.collected);
    LAddMoney(sales, part.sales);
    paidMap.AddAll(part.paidMap);
    collectedMap.AddAll(part.collectedMap);
  }
};

// What both bases read of the business.
struct TaxSettings {
  LShortString label;
  bool parentheses = false;
  // When false, the ledger's payments and purchases are passed over, so the paid and purchases
  // sums stay 0 and the paid rows are left out.
  bool trackTaxPaid = false;
  // Chooses which set of tax fields LGetDocumentTaxLines reads from a document.
  bool combinedSeparately = true;
  // Account numbers, compared exactly. As a set it counts an account shared by several tax rates
  // once.
  std::unordered_set<std::string> taxAccounts;
};

// Gathers the options once, before the ledger is read. The results of reading the Tax and Invoice
// records are ignored; a field that is absent takes the default given here.
TaxSettings ReadTaxSettings(const LProfile& profile) {
  TaxSettings settings;
  LDataRecord options, tax, invoice;
  LReadReportOptions(profile, options);
  (void)LReadMiscRecord(profile, "Tax", tax);
  (void)LReadMiscRecord(profile, "Invoice", invoice);
  LReadSalesTaxLabel(options, settings.label);
  settings.parentheses = options.GetBool("UseParenthesesForNegative", false);
  // Must be known before the loop below, which looks up the tax paid accounts only when this is
  // set.
  settings.trackTaxPaid = options.GetBool("TrackTaxPaid", IsCountryNotUSOrHK());
  settings.combinedSeparately = invoice.GetBool("DisplayCombinedTaxSeparately", true);
  // Without a TaxSystem value there are no rates, the account set stays empty and no ledger line
  // counts as tax.
  int rates = tax.GetInt("TaxSystem", 0);
  // Bounds the account lookups whatever number is stored; a negative number simply runs no slot.
  if (rates > 64) rates = 64;
  LShortString description, number;
  for (int slot = 1; slot <= rates; ++slot) {
    GetTaxPayableAccount(tax, profile, slot, description);
    // The settings lead to an account by its description, while ledger lines carry numbers, so the
    // number is what is kept. A description with no matching account adds nothing.
    if (FindAccountByDescription(profile, description.c_str(), number)) settings.taxAccounts.insert(number.c_str());
    if (settings.trackTaxPaid) {
      GetTaxPaidAccount(tax, profile, slot, description);
      if (FindAccountByDescription(profile, description.c_str(), number)) settings.taxAccounts.insert(number.c_str());
    }
  }
  return settings;
}

bool IsTaxAccount(const TaxSettings& settings, const LShortString& account) {
  return settings.taxAccounts.count(account.c_str()) != 0;
}

// An account that is not in the list gets type 0.
int AccountType(const LReportAccounts& accounts, const LShortString& number) {
  const LReportAccount* account = accounts.Find(number.c_str());
  return account ? account->type : 0;
}

// Subtracts from 0 with the money helper instead of using unary minus, which is undefined for the
// lowest int64_t.
int64_t Negated(int64_t amount) {
  int64_t negated = 0;
  LSubtractMoney(negated, amount);
  return negated;
}

// The report's two-cell rows.
class TaxRows {
 public:
  TaxRows(LReport& report, bool parentheses) : m_report(report), m_parentheses(parentheses) {}
  // The parentheses argument overrides the option for this row; the shorter overload below uses
  // the option.
  LReportRow* Add(int32_t kind, int32_t indent, const char* label, int64_t amount, bool parentheses) {
    LShortString text;
    LFormatReportMoney(*m_report.Business, amount, text, parentheses);
    return m_report.AddRow(kind, indent, 0, false, {label, text.c_str()});
  }
  LReportRow* Add(int32_t kind, int32_t indent, const char* label, int64_t amount) {
    return Add(kind, indent, label, amount, m_parentheses);
  }
  // A main line: bold, its amount underlined.
  void Heading(const char* label, int64_t amount) { Add(kReportRowTotal, 0, label, amount)->SetCellFormat(1, kReportCellLineUnder); }
  void Blank() { m_report.AddRow(kReportRowPlain, 0, 0, false, {"", ""}); }

 private:
  // Held by reference: the report must outlive this object, which Generate ensures by keeping it
  // as a local.
  LReport& m_report;
  bool m_parentheses;
};

// The tax lines of the documents of a table dated in the period, as rows per tax name and a total
// row labelled by format with the tax label (the total shown negated when negate is set). Returns
// the sum.
int64_t AddDocumentTaxRows(LReport& report, TaxRows& rows, const char* folder, const LReportPeriod& period,
                           const TaxSettings& settings, const char* format, bool negate, bool minusSign) {
  // Gathers by tax name before any row is added, since a name's amount is complete only after the
  // whole table is scanned. Rows then come in reverse order of first appearance.
  HeadMap names;
  int64_t sum = 0;
  for (LReportFigureScan<LDataRecord> scan(folder); scan.Next();) {
    if (!LIsRecordInReportPeriod(scan.Record(), period)) continue;
    for (const LDocumentTaxLine& line : LGetDocumentTaxLines(scan.Record(), settings.combinedSeparately)) {
      // Zero amounts are added too, so a tax name whose lines sum to 0 still gets a row.
      names.Add(line.name, line.amount);
      LAddMoney(sum, line.amount);
    }
  }
  names.ForEach([&](const std::string& name, int64_t amount) {
    if (minusSign) {
      rows.Add(kReportRowData, 1, name.c_str(), amount, false);
    } else {
      rows.Add(kReportRowData, 1, name.c_str(), amount);
    }
  });
  LShortString label;
  // The format must hold exactly one %s, which takes the tax label.
  LFormatToBuffer(label.Buffer(), LShortString::kSize, format, settings.label.c_str());
  if (minusSign) {
    rows.Add(kReportRowTotal, 1, label.c_str(), negate ? Negated(sum) : sum, false);
  } else {
    rows.Add(kReportRowTotal, 1, label.c_str(), negate ? Negated(sum) : sum);
  }
  // The sum keeps its own sign even when the total row shows it negated; the cash basis relies on
  // this when it subtracts the credit note tax.
  return sum;
}

void SetSummary(LReport& report, const TaxSettings& settings, int64_t collected, int64_t paid) {
  const LProfile& profile = *report.Business;
  // RowCount is the number of distinct tax accounts, not of rows shown, so it matches the "Tax
  // Accounts:" label.
  report.RowCount = static_cast<int32_t>(settings.taxAccounts.size());
  report.SummaryLabel1 = "Tax Accounts:";
  LFormatReportCount(report.RowCount, report.SummaryValue1);
  LFormatToBuffer(report.SummaryLabel2.Buffer(), LShortString::kSize, "Total %s Collected:", settings.label.c_str());
  LFormatReportMoney(profile, collected, report.SummaryValue2, settings.parentheses);
  // Emptied first so that generating the same report again after tax paid tracking is turned off
  // leaves no old third line.
  report.SummaryLabel3.Clear();
  report.SummaryValue3.Clear();
  if (settings.trackTaxPaid) {
    LFormatToBuffer(report.SummaryLabel3.Buffer(), LShortString::kSize, "Total %s Paid:", settings.label.c_str());
    LFormatReportMoney(profile, paid, report.SummaryValue3, settings.parentheses);
  }
}

bool IsJournal(const LShortString& journal, const char* name) { return strcmp(journal.c_str(), name) == 0; }

// A bill's references in the ledger: its number and its JournalTxnRef, ASCII case folded.
void AddBillReferences(const LDataRecord& bill, std::unordered_set<std::string>& references) {
  // Folded the same way as the ledger references looked up in the cash basis; both sides must use
  // LFoldReportKey or bills would not be recognised.
  references.insert(LFoldReportKey(bill.Key()));
  LShortString reference;
  bill.GetString("JournalTxnRef", "", reference);
  // An empty reference is kept out, as it would make ledger lines without a reference look like a
  // bill's own.
  if (!reference.IsEmpty()) references.insert(LFoldReportKey(reference.c_str()));
}

// The ratio rounded to four decimals, halves away from zero.
long double RoundRatio(long double ratio) {
  // For 2/3, 6666.67 plus 0.5 is floored to 6667, giving 0.6667; for -2/3 the ceiling branch gives
  // -0.6667.
  long double scaled = ratio * 10000.0L;
  scaled = scaled >= 0 ? std::floor(scaled + 0.5L) : std::ceil(scaled - 0.5L);
  return scaled / 10000.0L;
}

// The ledger lines of the period outside the General journal, read in parts at once, each through
// addLine(part, line); the parts' sums are then added into total in the parts' order. from and to
// get the period's first and last day as the day files name them.
template <typename AddLine>
void SumSalesTaxLedger(const LProfile& profile, const LReportPeriod& period, LShortString& from, LShortString& to,
                       SalesTaxLedgerPart& total, AddLine addLine) {
  // Must come first: the ledger read below needs both dates, and the cash basis uses them again
  // for the bill payments.
  LFormatReportPeriodDates(period, from, to);
  std::vector<SalesTaxLedgerPart> parts;
  // The one addLine serves all parts, so it may write only to the part it is handed; anything it
  // captures must be read-only while the parts run.
  LReadLedgerInParts(profile.DataFolder(), from.c_str(), to.c_str(), LLedgerLineParts::kWhole, parts,
                     [&addLine](SalesTaxLedgerPart& part, LLedgerReader& reader) {
                       // The reader may already stand on a line, so the loop takes the current
                       // line before it asks for the next one.
                       for (bool more = reader.IsCurrent(); more; more = reader.Next()) {
                         const LLedgerLine& line = reader.Line();
                         if (!IsJournal(line.journal, "General")) addLine(part, line);
                       }
                     });
  // Runs after every part is read, and in order, so the result does not depend on which part
  // finished first.
  for (const SalesTaxLedgerPart& part : parts) total.Add(part);
}

// The rows both bases end with: the net to pay or reclaim, the sales and purchases without tax,
// and the summary.
void EndTaxRows(LReport& report, int kind, TaxRows& rows, const TaxSettings& settings, int64_t net,
                const SalesTaxLedgerPart& total) {
  // The net is worked out by the caller because the two bases differ: only the cash basis takes
  // off the credit note tax here.
  rows.Heading(SalesTaxReportLabels(kind, 2), net);
  rows.Add(kReportRowData, 0, SalesTaxReportLabels(kind, 3), total.sales);
  rows.Add(kReportRowData, 0, SalesTaxReportLabels(kind, 4), total.purchases);
  SetSummary(report, settings, total.collected, total.paid);
}

}  // namespace

const char* SalesTaxReportLabels(int kind, int line) {
  // An index outside the table gives an empty label instead of a read beyond the array.
  if (kind < 0 || kind > 3 || line < 0 || line > 4) return "";
  return kLabels[kind][line];
}

std::vector<LDocumentTaxLine> LGetDocumentTaxLines(const LDataRecord& document, bool combinedSeparately) {
  std::vector<LDocumentTaxLine> lines;
  // A TaxRate of 1 means no tax lines, whatever amounts the document holds; the cash basis applies
  // the same test to invoices.
  if (document.GetInt("TaxRate", 0) == 1) return lines;
  const char* countField = combinedSeparately ? "TaxAmountCount" : "TaxAmountCountCombined";
  const char* amountFormat = combinedSeparately ? "TaxAmount%d" : "TaxAmountCombined%d";
  const char* nameFormat = combinedSeparately ? "TaxAmountName%d" : "TaxAmountNameCombined%d";
  // A document without the count field is read as having 3 lines; absent ones come back with an
  // empty name and amount 0.
  int count = document.GetInt(countField, 3);
  int limit = LRecordFieldCount(document);
  if (count > 64) count = 64;
  // A count above 3 cannot exceed the number of fields in the record: a count of 40 in a record of
  // 12 fields reads 12 lines. Counts up to 3 are left as they are.
  if (count > limit && count > 3) count = limit;
  LShortString field, name;
  // Field numbers start at 1, so the first line comes from TaxAmountName1 and TaxAmount1, or their
  // combined counterparts.
  for (int i = 1; i <= count; ++i) {
    LFormatToBuffer(field.Buffer(), LShortString::kSize, nameFormat, i);
    document.GetString(field.c_str(), "", name);
    LFormatToBuffer(field.Buffer(), LShortString::kSize, amountFormat, i);
    lines.push_back({name.c_str(), document.GetInt64(field.c_str(), 0)});
  }
  return lines;
}

// A null profile is accepted here: the title then uses "Tax Rates" and the subtitle has empty
// dates. Generate, however, needs a profile.
LSalesTaxReport::LSalesTaxReport(LProfile* profile, const LReportPeriod& period, int reportKind, bool cashBasis)
    : LReport(profile, kTaxColumns, true, true), m_period(period), m_kind(reportKind) {
  KeyColumn = 1;
  SubtitleLabel = "Period:";
  LShortString label("Tax Rates");
  if (profile) {
    LDataRecord options;
    LReadReportOptions(*profile, options);
    LReadSalesTaxLabel(options, label);
  }
  LFormatToBuffer(Title.Buffer(), LShortString::kSize, cashBasis ? "%s Report - Cash" : "%s Report - Accrual",
                  label.c_str());
  LShortString from, to;
  if (profile) {
    LFormatReportDate(*profile, period.start, from);
    LFormatReportDate(*profile, period.end, to);
  }
  LFormatToBuffer(Subtitle.Buffer(), LShortString::kSize, "%s to %s", from.c_str(), to.c_str());
}

// ---- Accrual basis ---------------------------------------------------------------------------

void LSalesTaxAccrualReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  const TaxSettings settings = ReadTaxSettings(profile);
  LReportAccounts accounts(profile);
  SalesTaxLedgerPart total;
  // Names for fields of total, which hold 0 until SumSalesTaxLedger has added the parts.
  const int64_t &collected = total.collected, &paid = total.paid;
  LShortString from, to;
  SumSalesTaxLedger(profile, m_period, from, to, total,
                    [&settings, &accounts](SalesTaxLedgerPart& part, const LLedgerLine& line) {
                      if (IsJournal(line.journal, "Payments") || IsJournal(line.journal, "Purchases")) {
                        // Leaves out the expense lines as well as the tax, so total purchases also
                        // show 0 without tracking.
                        if (!settings.trackTaxPaid) return;
                        if (IsTaxAccount(settings, line.account)) {
                          LAddMoney(part.paid, line.amount);
                          // Keyed by account number here; the description is looked up only when
                          // the rows are written.
                          part.paidMap.Add(line.account.c_str(), line.amount);
                        } else if (AccountType(accounts, line.account) == kAccountTypeExpense) {
                          LAddMoney(part.purchases, line.amount);
                        }
                      } else if (IsJournal(line.journal, "Sales") || IsJournal(line.journal, "Receipts")) {
                        if (IsTaxAccount(settings, line.account)) {
                          // Sales and receipts are subtracted where payments and purchases are
                          // added, so a tax line of -2000 raises collected by 2000.
                          LSubtractMoney(part.collected, line.amount);
                        } else if (AccountType(accounts, line.account) == kAccountTypeIncome) {
                          LSubtractMoney(part.sales, line.amount);
                        }
                      }
                    });

  TaxRows rows(*this, settings.parentheses);
  rows.Heading(SalesTaxReportLabels(m_kind, 0), collected);
  // The returned sums are not used in this basis: the net comes from the ledger totals alone.
  AddDocumentTaxRows(*this, rows, LHandleFolder(profile.m_invoices), m_period, settings,
                     "%s collected from invoices", false, true);
  AddDocumentTaxRows(*this, rows, LHandleFolder(profile.m_creditNotes), m_period,
                     settings, "%s paid from credit notes", true, false);
  rows.Blank();
  if (settings.trackTaxPaid) {
    rows.Heading(SalesTaxReportLabels(m_kind, 1), paid);
    LShortString description;
    total.paidMap.ForEach([&](const std::string& account, int64_t amount) {
      const LReportAccount* found = accounts.Find(account.c_str());
      // An account no longer in the list still shows its amount, with an empty name.
      rows.Add(kReportRowData, 1, found ? found->description.c_str() : "", amount);
    });
  }
  // With 500 collected and 120 paid the net is 380; a negative net is tax to reclaim.
  int64_t net = collected;
  LSubtractMoney(net, paid);
  EndTaxRows(*this, m_kind, rows, settings, net, total);
}

// ---- Cash basis ------------------------------------------------------------------------------

void LSalesTaxCashReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  const TaxSettings settings = ReadTaxSettings(profile);
  LReportAccounts accounts(profile);
  SalesTaxLedgerPart total;
  // Writable references into total: the bill and invoice steps below add to the ledger's sums, and
  // EndTaxRows reads the result from total.
  int64_t &collected = total.collected, &paid = total.paid, &sales = total.sales, &purchases = total.purchases;
  int64_t invoiceShares = 0;
  HeadMap &collectedMap = total.collectedMap, &paidMap = total.paidMap;

  // The bills, by number: their references in the ledger (number and JournalTxnRef), so that a
  // bill's own transaction is counted only as the bill is paid.
  const char* billsFolder = LHandleFolder(profile.m_bills);
  // Must be complete before the ledger is read, since the line handler looks up each payment or
  // purchase reference in it.
  std::unordered_set<std::string> billReferences;
  LReportFigures bills;
  LDataRecord bill;
  if (bills.Read(billsFolder)) {
    for (size_t i = 0; i < bills.Count(); ++i)
      if (bills.Get(i, bill)) AddBillReferences(bill, billReferences);
  } else {
    // Scans the table itself when the figures cannot be read, so the bills' own ledger lines are
    // still recognised.
    for (LReportTableScan<LDataRecord> scan(billsFolder); scan.Next();) AddBillReferences(scan.Record(), billReferences);
  }

  LShortString from, to;
  SumSalesTaxLedger(
      profile, m_period, from, to, total,
      [&settings, &accounts, &billReferences](SalesTaxLedgerPart& part, const LLedgerLine& line) {
        if (settings.trackTaxPaid && (IsJournal(line.journal, "Payments") || IsJournal(line.journal, "Purchases"))) {
          // Lines belonging to a bill are skipped because the bill payments below add their tax
          // and purchases; counting both would double them.
          if (billReferences.count(LFoldReportKey(line.reference.c_str()))) return;
          if (IsTaxAccount(settings, line.account)) {
            LAddMoney(part.paid, line.amount);
            const LReportAccount* account = accounts.Find(line.account.c_str());
            // Keyed by description, unlike the accrual basis, so that these amounts share a row
            // with bill tax lines of the same name.
            part.paidMap.Add(account ? account->description : std::string(), line.amount);
          } else if (AccountType(accounts, line.account) == kAccountTypeExpense) {
            LAddMoney(part.purchases, line.amount);
          }
        } else if (IsJournal(line.journal, "Receipts")) {
          // Only receipts are taken from the ledger here. Lines of the Sales journal add nothing,
          // since invoices count through their payments below.
          if (IsTaxAccount(settings, line.account)) {
            LSubtractMoney(part.collected, line.amount);
            part.collectedMap.Add(line.account.c_str(), Negated(line.amount));
          } else if (AccountType(accounts, line.account) == kAccountTypeIncome) {
            LSubtractMoney(part.sales, line.amount);
          }
        }
      });

  // Bills in proportion to what their payments of the period paid.
  if (settings.trackTaxPaid) {
    LShortString paymentsFolder, date;
    LReportTableFolder(profile, "BillPayments", paymentsFolder);
    LLongString numbers, amounts;
    for (LReportFigureScan<LDataRecord> scan(paymentsFolder.c_str()); scan.Next();) {
      LDataRecord& payment = scan.Record();
      payment.GetString("Date", "", date);
      // Compares dates as text with both ends included, which follows the calendar only while the
      // text runs year, month, day.
      if (strcmp(date.c_str(), from.c_str()) < 0 || strcmp(date.c_str(), to.c_str()) > 0) continue;
      GetBillPaymentLists(profile, payment, numbers, amounts);
      for (LCsvFieldTokenizer number(numbers); !number.AtEnd(); number.Next()) {
        // One payment can cover several bills. A number whose bill cannot be read is passed over
        // and adds neither tax nor purchases.
        if (!bills.ReadRecord(billsFolder, number.Field(), bill)) continue;
        int64_t amountPaid = GetBillPaymentAmountForBill(profile, payment, number.Field());
        // This total is the bill's own and hides the report's total inside the loop.
        int64_t total = bill.GetInt64("Total", 0);
        // Paying 600 of a 1200 bill gives 0.5. A bill total of 0 or less gives 0, so the whole
        // payment goes to purchases. Unlike the invoice ratio, this one is not rounded.
        long double ratio = total > 0 ? static_cast<long double>(amountPaid) / static_cast<long double>(total) : 0.0L;
        int64_t shares = 0;
        for (const LDocumentTaxLine& line : LGetDocumentTaxLines(bill, settings.combinedSeparately)) {
          int64_t share = LScaleMoney(line.amount, ratio);
          // Shares of 0 are kept out so that they do not create empty rows.
          if (share != 0) paidMap.Add(line.name, share);
          LAddMoney(shares, share);
        }
        LAddMoney(paid, shares);
        // What remains of the payment after tax is the purchase: 600 paid with tax shares of 100
        // adds 500.
        int64_t net = amountPaid;
        LSubtractMoney(net, shares);
        LAddMoney(purchases, net);
      }
    }
  }

  // Invoices in proportion to what was paid on them in the period, against what was still owed
  // when it began. One pass over the payments collects both sums.
  struct InvoicePayments {
    int64_t inPeriod = 0;
    int64_t before = 0;
    // Set when the number enters the listed vector, so an invoice paid several times in the period
    // is handled once.
    bool listed = false;
  };
  std::unordered_map<std::string, InvoicePayments> byInvoice;
  // Keeps the invoices in the order first met; the hash map has no defined order, and the order of
  // the tax rows depends on it.
  std::vector<std::string> listed;
  {
    LShortString paymentsFolder;
    LReportTableFolder(profile, "Payments", paymentsFolder);
    LLongString numbers, amounts;
    for (LReportFigureScan<LDataRecord> scan(paymentsFolder.c_str()); scan.Next();) {
      LDataRecord& payment = scan.Record();
      LShortString date;
      payment.GetString("Date", "", date);
      LTime time = LReportDateTime(date.c_str(), "12:00:00");
      bool inPeriod = LIsInReportPeriod(m_period, time);
      // Earlier payments are kept to work out what was owed at the start. A time of 0 does not
      // count as earlier, and a payment in the period is never counted here because that test goes
      // first.
      bool before = time != 0 && time <= m_period.start;
      if (!inPeriod && !before) continue;
      GetPaymentInvoiceNumbers(&payment, numbers, &profile);
      GetPaymentInvoiceAmounts(&payment, amounts, &profile);
      LCsvFieldTokenizer number(numbers), amount(amounts);
      // Numbers and amounts are paired by position, and the walk stops at the end of the shorter
      // list.
      for (; !number.AtEnd() && !amount.AtEnd(); number.Next(), amount.Next()) {
        InvoicePayments& sums = byInvoice[number.Field()];
        int64_t value = LParseInt64(amount.Field());
        if (inPeriod) {
          if (!sums.listed) {
            sums.listed = true;
            listed.emplace_back(number.Field());
          }
          LAddMoney(sums.inPeriod, value);
          // The whole payment goes into sales first; its tax share is taken off after the invoices
          // are read. Payments on untaxed or unreadable invoices therefore stay in full.
          LAddMoney(sales, value);
        } else {
          LAddMoney(sums.before, value);
        }
      }
    }
  }
  const char* invoicesFolder = LHandleFolder(profile.m_invoices);
  LReportFigures invoices;
  // The invoices are loaded only when some payment in the period names one.
  if (!listed.empty()) (void)invoices.Read(invoicesFolder);
  LDataRecord invoice;
  for (const std::string& number : listed) {
    if (!invoices.ReadRecord(invoicesFolder, number.c_str(), invoice)) continue;
    if (invoice.GetInt("TaxRate", 0) == 1) continue;
    const InvoicePayments& sums = byInvoice[number];
    int64_t outstanding = invoice.GetInt64("Total", 0);
    LSubtractMoney(outstanding, sums.before);
    // If earlier payments exceed the total, the period's payments become their own base and the
    // ratio is 1: total 1000 with 1100 paid before and 50 now divides 50 by 50.
    if (outstanding < 0) outstanding = sums.inPeriod;
    // With nothing outstanding the ratio is set to 1, which also avoids a division by zero.
    long double ratio = outstanding == 0 ? 1.0L : static_cast<long double>(sums.inPeriod) / static_cast<long double>(outstanding);
    ratio = RoundRatio(ratio);
    for (const LDocumentTaxLine& line : LGetDocumentTaxLines(invoice, settings.combinedSeparately)) {
      int64_t share = LScaleMoney(line.amount, ratio);
      collectedMap.Add(line.name, share);
      LAddMoney(invoiceShares, share);
    }
  }
  LAddMoney(collected, invoiceShares);
  // Turns the payments summed above into sales without tax; it must use the same shares that were
  // added to collected.
  LSubtractMoney(sales, invoiceShares);

  TaxRows rows(*this, settings.parentheses);
  rows.Heading(SalesTaxReportLabels(m_kind, 0), collected);
  collectedMap.ForEach([&](const std::string& key, int64_t amount) { rows.Add(kReportRowData, 1, key.c_str(), amount, false); });
  LShortString label;
  LFormatToBuffer(label.Buffer(), LShortString::kSize, "%s collected from invoices", settings.label.c_str());
  rows.Add(kReportRowTotal, 1, label.c_str(), invoiceShares, false);
  // Kept as the plain sum, though its row shows it negated, and taken off the net below.
  int64_t creditNoteTax = AddDocumentTaxRows(*this, rows, LHandleFolder(profile.m_creditNotes),
                                             m_period, settings, "%s paid from credit notes", true, false);
  rows.Blank();
  if (settings.trackTaxPaid) {
    rows.Heading(SalesTaxReportLabels(m_kind, 1), paid);
    paidMap.ForEach([&](const std::string& key, int64_t amount) { rows.Add(kReportRowData, 1, key.c_str(), amount); });
  }
  // With 500 collected, 40 of credit note tax and 120 paid, the net is 340. The collected figure
  // in the heading and summary stays 500.
  int64_t net = collected;
  LSubtractMoney(net, creditNoteTax);
  LSubtractMoney(net, paid);
  EndTaxRows(*this, m_kind, rows, settings, net, total);
}
