// The supplier statement composer.

#include "layout/supplier_statement_page.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "layout/document_details.h"
#include "layout/page_frame.h"
#include "layout/statement_page.h"
#include "output/print_data.h"
#include "output/document_job.h"

namespace {

// Builds a supplier's statement as a table of bills, payments and summary rows, then draws it with
// the customer statement's layout. The canvas, PDF and file entry points meet in
// ComposeSupplierStatement, which reads the supplier, has GatherSupplierStatement fill the table
// and totals, and passes them to DrawStatementLayout. Amounts stay integers while they are summed
// and become text only for the cells. Rows are built by position, so their cells must keep the
// order of the columns declared here.
const LReportColumn kSupplierStatementColumns[] = {
    {"Date", 12, 0, kReportAlignLeft, 0},
    {"Bill", 18, 0, kReportAlignLeft, 1},
    {"PO or Ref No.", 18, 0, kReportAlignLeft, 1},
    {"Amount", 12, 0, kReportAlignRight, 1},
    kReportColumnsEnd,
};

// The customer statement's job for the period and page type rules, which the two share.
LStatementJob StatementJobOf(const LSupplierStatementJob& job) {
  // The supplier's key travels in the customer field, so code that takes this job must get the
  // supplier's own record beside it and not look the key up among customers.
  LStatementJob s;
  s.business = job.business;
  s.envelope = job.envelope;
  s.landscape = job.landscape;
  s.customer = job.supplier;
  s.periodFlag = job.periodFlag;
  s.periodStart = job.periodStart;
  s.periodEnd = job.periodEnd;
  s.sort = job.sortByDate;
  s.ascending = job.ascending;
  s.now = job.now;
  return s;
}

// Whether another supplier's Name equals name ignoring ASCII case (then only exact spellings
// belong to the statement).
bool HasNamesake(const LProfile& profile, const char* key, const char* name) {
  if (!profile.m_suppliers) return false;
  LDataRecord other;
  LShortString otherName;
  for (LDataRecordIterator it(profile.m_suppliers->Folder(), &other); other.IsBound(); it.Next(&other)) {
    // The supplier itself is skipped by key, since its own name would otherwise always count as a
    // namesake.
    if (strcmp(other.Key(), key) == 0) continue;
    other.GetString("Name", "", otherName);
    if (strcasecmp(otherName.c_str(), name) == 0) return true;
  }
  return false;
}

// The bill's reference: its SupplierPO, else its first line's description (99 bytes at most, cut
// on a character boundary and ended by "..."), else "Not available".
std::string BillReference(const LBillRecord& bill) {
  LShortString po;
  bill.GetString("SupplierPO", "", po);
  if (!po.IsEmpty()) return po.c_str();
  LLongString description;
  // A bill without items leaves description empty and so falls through to "Not available".
  if (bill.GetItemCount() > 0) bill.GetItemDescription(0, description);
  if (description.IsEmpty()) return "Not available";
  if (description.Length() <= 99) return description.c_str();
  // The three dots come on top of the cut, so a 120-byte description gives at most 102 bytes,
  // while one of exactly 99 is returned whole above.
  return std::string(description.c_str(), LUtf8CutLength(description.c_str(), description.Length(), 99)) + "...";
}

}  // namespace

const LReportColumn* SupplierStatementColumns() { return kSupplierStatementColumns; }

void GatherSupplierStatement(const LSupplierStatementJob& job, const LDataRecord& supplier, LReportTable& rows,
                             SupplierStatementData* data) {
  *data = SupplierStatementData();
  // The period and key column are set before the first early return, so a caller has them even
  // when no business is open.
  const LStatementJob period = StatementJobOf(job);
  ComputeStatementPeriod(period, supplier, &data->start, &data->end);
  rows.KeyColumn = job.sortByDate ? 0 : 1;
  if (!job.business || !job.business->IsOpen()) return;
  LProfile& profile = *job.business;
  // No store step commits while the records are gathered: a bill payment recorded meanwhile shows
  // whole (its row and its supplier's balance) or not at all.
  LStoreQuietScope quiet(profile.DataFolder());
  LDataRecord current;
  // The supplier is read again inside the quiet scope, because the caller's copy was read before
  // it and its balance could miss a payment whose row is gathered below. The caller's record
  // serves when this read fails.
  const LDataRecord& now = profile.m_suppliers && !job.supplier.IsEmpty() &&
                                   LDataRecord::ReadFile(profile.m_suppliers->Folder(), job.supplier, &current)
                               ? current
                               : supplier;
  data->opening = now.GetInt64("OpeningBalance", 0);
  data->balance = now.GetInt64("Balance", 0);
  LShortString name;
  supplier.GetString("Name", job.supplier, name);
  // An empty name would match every record whose Supplier is empty, so the statement stops here
  // without rows.
  if (name.IsEmpty()) return;
  const bool exactOnly = HasNamesake(profile, job.supplier, name);
  auto belongs = [&](const LDataRecord& record) {
    LShortString of;
    record.GetString("Supplier", "", of);
    return exactOnly ? of == name : strcasecmp(of.c_str(), name.c_str()) == 0;
  };
  LDataRecord options;
  LReadMiscRecord(profile, kMiscOptions, options);
  const bool parentheses = options.GetBool("UseParenthesesForNegative", false);
  auto money = [&](int64_t amount) {
    LShortString text;
    profile.FormatMoney(amount, text, "", parentheses);
    return std::string(text.c_str());
  };
  // Places a record: before the period it moves the opening balance by signedAmount, inside it it
  // becomes a row of table.
  LShortString date, printed;
  // Both ends of the record's day are compared, so a day the period only partly covers counts as
  // inside it. With a period starting on 1 March at 00:00:00, a bill of 28 February ends its day
  // before the start and moves the opening balance, while one of 1 March becomes a row.
  auto place = [&](const LDataRecord& record, const char* number, const std::string& reference, int64_t amount,
                   int64_t signedAmount, int64_t* total, LReportTable& table) {
    record.GetString("Date", "", date);
    LTime dayStart = 0, dayEnd = 0;
    // Without a date both times stay 0, which puts the record before any period that starts later
    // than 0.
    if (!date.IsEmpty()) {
      LParseDateTime(&dayStart, date, "00:00:00");
      LParseDateTime(&dayEnd, date, "23:59:59");
    }
    if (dayStart > data->end) return;
    if (dayEnd < data->start) {
      // From an opening of 10000, an earlier bill of 2500 and an earlier payment of 4000 (signed
      // -4000) leave 8500. Neither is added to the billed or paid total.
      data->opening = AddPrintedAmounts(data->opening, signedAmount);
      return;
    }
    FormatPrintedDate(options, date, printed);
    const std::string shown = money(signedAmount);
    LReportRow* row = table.AddRow(kReportRowData, 0, 0, false,
                                   {printed.c_str(), number, reference.c_str(), shown.c_str()});
    // The cell holds only the printed form of the date, so the day itself is kept as the sort key.
    if (job.sortByDate) row->sortKey = dayStart;
    *total = AddPrintedAmounts(*total, amount);
  };

  if (profile.m_bills) {
    const char* folder = profile.m_bills->Folder();
    std::vector<std::string> keys;
    ListSupplierBillKeys(folder, name, keys);
    for (const std::string& key : keys) {
      LBillRecord bill;
      // The listed keys are only candidates: each bill is read and checked against the name rule,
      // and one that can't be read is left out.
      if (!LDataRecord::ReadFile(folder, key.c_str(), &bill) || !belongs(bill)) continue;
      const int64_t total = bill.GetInt64("Total", 0);
      place(bill, key.c_str(), BillReference(bill), total, total, &data->billed, rows);
    }
  }
  // The bills are sorted before any payment joins the table. Sorting later would mix the two
  // groups.
  rows.SortRowsInDirection(job.ascending);

  // Payments get a table of their own so that they can be sorted apart, with the same key column,
  // and then appended below the bills.
  LReportTable payments(&profile, kSupplierStatementColumns, true, true);
  payments.KeyColumn = rows.KeyColumn;
  // The payments in key order, so that payments which compare equal keep one order on every
  // machine (a directory listing has none of its own).
  LShortString folder;
  if (profile.m_dataStore->TablePath(folder, "BillPayments")) {
    std::vector<std::unique_ptr<LDataRecord>> found;
    auto payment = std::make_unique<LDataRecord>();
    for (LDataRecordIterator it(folder.c_str(), payment.get()); payment->IsBound(); it.Next(payment.get())) {
      if (!belongs(*payment)) continue;
      // The iterator refills the same record at each step, so a match must be copied to outlast
      // it. The key is copied too, because the sort below compares it.
      auto copy = std::make_unique<LDataRecord>();
      copy->SetKeys(payment->Key(), payment->FileKey());
      copy->CopyFields(*payment);
      found.push_back(std::move(copy));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return LRecordKeyBefore(a->Key(), b->Key()); });
    LShortString reference;
    for (const auto& record : found) {
      record->GetString("PayRefNumber", "", reference);
      if (reference.IsEmpty()) record->GetString("BillPaymentMethod", "", reference);
      // A payment beyond any money is held at the limit rather than negated past it.
      const int64_t amount = std::max(record->GetInt64("Amount", 0), -INT64_MAX);
      // A payment of 4000 shows as -4000 and lowers the opening balance if it is early, but adds
      // +4000 to the paid total.
      place(*record, "Payment", reference.c_str(), amount, -amount, &data->paid, payments);
    }
  }
  payments.SortRowsInDirection(job.ascending);
  for (const auto& row : payments.Rows()) {
    std::vector<const char*> cells;
    // These pointers borrow the text of the payments table, which stays alive and unchanged until
    // AddRow returns.
    for (const LReportCell& cell : row->cells) cells.push_back(cell.text.c_str());
    rows.AddRow(row->kind, 0, 0, false, std::span<const char* const>(cells.data(), cells.size()))->sortKey =
        row->sortKey;
  }

  // The summary: "Current Balance" is the stored balance, not worked out from the rows.
  const std::string billed = money(data->billed);
  // The paid total is held as a positive sum and negated only here, to match the sign of the
  // payment rows.
  const std::string paid = money(SubtractPrintedAmounts(0, data->paid));
  const std::string balance = money(data->balance);
  // Summary rows are added after both sorts, so they stay at the bottom in this order.
  rows.AddRow(kReportRowStatementTotal, 0, 0, false, {"", "Total Bills", "", billed.c_str()})
      ->SetCellFormat(3, kReportCellLineAbove);
  rows.AddRow(kReportRowStatementTotal, 0, 0, false, {"", "Total Payments", "", paid.c_str()});
  // The opening balance is final only now, after bills and payments have both been placed. If they
  // bring it back to 0, the row is left out.
  if (data->opening != 0) {
    LDataRecord settings;
    LReadMiscRecord(profile, "Statement", settings);
    LShortString title;
    settings.GetString("StatementOpeningBalanceTitle", "Starting Balance:", title);
    const std::string opening = money(data->opening);
    rows.AddRow(kReportRowStatementTotal, 0, 0, false, {"", title.c_str(), "", opening.c_str()});
  }
  rows.AddRow(kReportRowTotal, 0, 0, false, {"", "Current Balance", "", balance.c_str()})
      ->SetCellFormat(3, kReportCellLineAbove);
}

namespace {

bool ComposeSupplierStatement(LLayoutPage page, const LSupplierStatementJob& job) {
  // Every check that can fail comes before the layout call, so a false result means that no page
  // was begun.
  if (!job.business || !job.business->IsOpen() || job.supplier.IsEmpty() || !job.business->m_suppliers) return false;
  LProfile& profile = *job.business;
  LDataRecord supplier;
  if (!LDataRecord::ReadFile(profile.m_suppliers->Folder(), job.supplier, &supplier)) return false;
  LReportTable rows(&profile, kSupplierStatementColumns, true, true);
  SupplierStatementData data;
  // Gathering must come before party is built, as party takes its opening balance and period by
  // value from data.
  GatherSupplierStatement(job, supplier, rows, &data);
  LShortString name;
  supplier.GetString("Name", job.supplier, name);
  // party refers to supplier and points into name, so both must outlive the layout call and stay
  // unchanged until then.
  StatementParty party{supplier, name.c_str(), {}, {}, data.opening, data.start, data.end};
  LBuildAddressBlock(supplier, kLBillingAddressFields, party.address);
  supplier.GetLongString("AdditionalInfo", "", party.extra);
  DrawStatementLayout(page, StatementJobOf(job), party, rows, true);
  return true;
}

}  // namespace

bool DrawSupplierStatementOnCanvas(LCanvasPageDevice* device, const LSupplierStatementJob& job) {
  return ComposeSupplierStatement(device, job);
}
bool DrawSupplierStatementPages(LPdfPaintDevice* device, const LSupplierStatementJob& job) {
  return ComposeSupplierStatement(device, job);
}

bool WriteSupplierStatementPdfFile(const LSupplierStatementJob& job, const char* path) {
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, GetDocumentPageType(StatementJobOf(job)));
  // The title uses the supplier's key, not its Name. The lambda hands on the composer's result,
  // which is how a missing supplier reaches FinishPdfFile.
  return FinishPdfFile(device, "Statement for " + std::string(job.supplier.c_str()), [&](LPdfPaintDevice* pdf) { return DrawSupplierStatementPages(pdf, job); });
}
