// The accounts payable report and the payments of accounts payable.
#include "reports/payables_reports.h"

#include <unordered_map>

#include "business/context/profile.h"
#include "business/documents/bill_links.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/text/scanning.h"
#include "reports/sales_reports.h"

namespace {

// Builds two reports on supplier bills: what is still owed on the bills of a period, and the
// payments made in a period. For the first, ReadBillPaymentFacts goes through the payments table
// once and gathers the facts by bill number, so Generate needs a lookup per bill rather than a
// scan per bill. The second lists each payment and also adds it to m_methods, by method. Both add
// their data rows in scan order, sort them, and only then add the closing figures.
const LReportColumn kPayableColumns[] = {
    {"Date", 15, 0, kReportAlignLeft, 0},     {"Due Date", 15, 0, kReportAlignLeft, 0},
    {"Ref", 9, 0, kReportAlignLeft, 0},       {"Supplier", 14, 0, kReportAlignLeft, 1},
    {"Payment Ref", 9, 0, kReportAlignLeft, 1}, {"Amount", 13, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

const LReportColumn kBillPaymentColumns[] = {
    {"Date", 11, 0, kReportAlignLeft, 0},    {"Supplier", 15, 0, kReportAlignLeft, 1},
    {"Ref", 15, 0, kReportAlignLeft, 1},     {"Method", 10, 0, kReportAlignCentre, 0},
    {"Amount", 15, 0, kReportAlignRight, 1}, kReportColumnsEnd,
};


// What one pass over the bill payments tells about each bill (by its number, ASCII case folded):
// the keys of the payments that name it, joined by commas in scan order, and the sum they apply.
struct BillPaymentFacts {
  std::string references;
  int64_t applied = 0;
};

// Payments of every date are read, not only those in the report's period. A March bill without
// AmountPaid that was paid in full in April is therefore absent from a March report run
// afterwards.
std::unordered_map<std::string, BillPaymentFacts> ReadBillPaymentFacts(const LProfile& profile) {
  std::unordered_map<std::string, BillPaymentFacts> facts;
  LShortString folder;
  LReportTableFolder(profile, "BillPayments", folder);
  LLongString numbers, amounts;
  for (LReportFigureScan<LDataRecord> scan(folder.c_str()); scan.Next();) {
    LDataRecord& payment = scan.Record();
    GetBillPaymentLists(profile, payment, numbers, amounts);
    // The two lists are walked in step, the nth amount belonging to the nth bill number. If the
    // amounts run out first, the remaining bills get the reference but nothing applied: numbers
    // 12,15 with amounts 100 apply 100 to bill 12 and 0 to bill 15.
    LCsvFieldTokenizer number(numbers), amount(amounts);
    std::string last;
    for (; !number.AtEnd(); number.Next()) {
      // The key must be folded exactly as in the lookup in LAccountsPayableReport::Generate, or a
      // bill would not find its payments.
      BillPaymentFacts& bill = facts[LFoldReportKey(number.Field())];
      // The amount is added before the check for a repeated number, so both parts count: numbers
      // 12,12 with amounts 100,50 apply 150 to bill 12 under one reference.
      if (!amount.AtEnd()) {
        LAddMoney(bill.applied, LParseInt64(amount.Field()));
        amount.Next();
      }
      // A payment that names a bill twice is one reference.
      std::string folded = LFoldReportKey(number.Field());
      if (folded == last) continue;
      last = folded;
      if (!bill.references.empty()) bill.references += ",";
      bill.references += payment.Key();
    }
  }
  return facts;
}

}  // namespace

// ---- Accounts payable ------------------------------------------------------------------------

LAccountsPayableReport::LAccountsPayableReport(LProfile* profile, const LReportPeriod& period, int sortColumn,
                                               bool ascending)
    : LPeriodSortedReport(profile, kPayableColumns, "Accounts Payable Report", period, sortColumn, ascending) {}

void LAccountsPayableReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  bool parentheses = LReportUsesParentheses(profile);
  std::unordered_map<std::string, BillPaymentFacts> payments = ReadBillPaymentFacts(profile);
  // Stands in for a bill that no payment names, so facts can be a reference in either case without
  // adding an entry to the map.
  static const BillPaymentFacts kNone;
  int64_t sum = 0;
  LShortString date, dueText, due, reference, supplier, amount;
  for (LReportFigureScan<LBillRecord> scan(LHandleFolder(profile.m_bills)); scan.Next();) {
    LBillRecord& bill = scan.Record();
    if (!LIsRecordInReportPeriod(bill, m_period)) continue;
    auto found = payments.find(LFoldReportKey(bill.Key()));
    const BillPaymentFacts& facts = found == payments.end() ? kNone : found->second;
    // AmountPaid when the bill keeps it; otherwise what its payments apply to it.
    int64_t paid = bill.HasField("AmountPaid") ? bill.GetInt64("AmountPaid", 0) : facts.applied;
    int64_t owed = bill.GetInt64("Total", 0);
    // A stored AmountPaid takes precedence even at 0, in which case the payments supply only the
    // reference text and do not lower the amount owed.
    LSubtractMoney(owed, paid);
    // Settled and overpaid bills are left out of the rows, the count and the sum. A total of 500
    // with 200 paid gives a row of 300; with 500 paid it gives none.
    if (owed <= 0) continue;
    bill.GetString("Date", "", date);
    LShortString printedDate;
    LFormatReportDateText(profile, date.c_str(), printedDate);
    bill.GetString("DueDate", "", dueText);
    // Bills recorded without a due date show the one their terms give.
    if (dueText.IsEmpty()) LFormatDate(bill.GetDueDate(), dueText);
    LFormatReportDateText(profile, dueText.c_str(), due);
    bill.GetString("ReferenceText", "", reference);
    bill.GetString("Supplier", "", supplier);
    LFormatReportMoney(profile, owed, amount, parentheses);
    AddRow(kReportRowData, 0, 0, false,
           {printedDate.c_str(), due.c_str(), reference.c_str(), supplier.c_str(), facts.references.c_str(), amount.c_str()});
    ++RowCount;
    LAddMoney(sum, owed);
  }
  // Sorting waits until all the data rows are in, and comes before the total row is added.
  SortDataRows();
  // The buffer held the last row's amount until here. From now on it holds the sum, which both the
  // total row and the summary print.
  LFormatReportMoney(profile, sum, amount, parentheses);
  AddTotalRow({"Total", "", "", "", "", amount.c_str()});
  LSetReportCountSummary(*this, "Number:", "Total Amount:", amount.c_str());
}

// ---- Payments of accounts payable ------------------------------------------------------------

LBillPaymentsReport::LBillPaymentsReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending)
    : LPeriodSortedReport(profile, kBillPaymentColumns, "Payments of Accounts Payable", period, sortColumn,
                          ascending) {}

void LBillPaymentsReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  // m_methods is a member and outlives a generation; without this, generating again would add the
  // same payments to their methods twice.
  m_methods.Clear();
  LProfile& profile = *Business;
  bool parentheses = LReportUsesParentheses(profile);
  LShortString folder;
  LReportTableFolder(profile, "BillPayments", folder);
  int64_t sum = 0;
  LShortString date, supplier, method, amountText;
  LLongString numbers, amounts;
  for (LReportFigureScan<LDataRecord> scan(folder.c_str()); scan.Next();) {
    LDataRecord& payment = scan.Record();
    if (!LIsRecordInReportPeriod(payment, m_period)) continue;
    payment.GetString("Date", "", date);
    payment.GetString("Supplier", "", supplier);
    payment.GetString("BillPaymentMethod", "", method);
    GetBillPaymentLists(profile, payment, numbers, amounts);
    // The row shows the payment's own Amount, not the sum of the amounts applied to its bills; of
    // the two lists, only the bill numbers are printed.
    int64_t amount = payment.GetInt64("Amount", 0);
    LFormatReportMoney(profile, amount, amountText, parentheses);
    AddRow(kReportRowData, 0, 0, false, {date.c_str(), supplier.c_str(), numbers.c_str(), method.c_str(), amountText.c_str()});
    ++RowCount;
    m_methods.Add(method.c_str(), amount);
    LAddMoney(sum, amount);
  }
  SortDataRows();
  // The methods and the sum were fed the same amounts in the loop above, so the split by method
  // agrees with the total.
  LFinishPaymentReport(*this, m_methods, sum, parentheses);
}
