// The unpaid accounts, invoices, orders, quotes and sales invoice payment reports.
#include "reports/sales_reports.h"

#include "business/context/profile.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_record.h"
#include "business/documents/invoice_payment_list.h"
#include "foundation/text/format.h"

namespace {

// Turns the business's customer, document and payment records into sorted report tables with
// totals. A generator scans one folder, skips records its filters exclude, formats the figures as
// text into reused buffers and adds a row, counting it in RowCount and adding it to running sums
// as it goes. The rows are sorted while the table holds nothing but data rows; total rows and
// summary lines follow. The texts of a row stand in the order of the report's column table, so the
// two have to change together.
const LReportColumn kUnpaidColumns[] = {
    {"Customer", 12, 0, kReportAlignLeft, 1},    {"Balance", 16, 0, kReportAlignRight, 0},
    {"Due Date", 12, 0, kReportAlignCentre, 0},  {"Days Overdue", 12, 0, kReportAlignRight, 0},
    {"Last Invoice", 12, 0, kReportAlignLeft, 0}, {"Salesperson", 12, 0, kReportAlignLeft, 1},
    kReportColumnsEnd,
};

const LReportColumn kInvoiceColumns[] = {
    {"Date", 11, 0, kReportAlignLeft, 0},     {"Invoice", 7, 0, kReportAlignLeft, 0},
    {"Customer", 7, 0, kReportAlignLeft, 1},  {"Salesperson", 11, 0, kReportAlignLeft, 1},
    {"Status", 10, 0, kReportAlignLeft, 0},   {"Shipping", 9, 0, kReportAlignLeft, 0},
    {"Tax", 12, 0, kReportAlignRight, 0},     {"Amount", 10, 0, kReportAlignRight, 1},
    kReportColumnsEnd,
};

const LReportColumn kOrderColumns[] = {
    {"Date", 10, 0, kReportAlignLeft, 0},     {"Order", 10, 0, kReportAlignLeft, 0},
    {"Customer", 12, 0, kReportAlignLeft, 1}, {"Salesperson", 12, 0, kReportAlignLeft, 1},
    {"Status", 10, 0, kReportAlignLeft, 1},   {"Amount", 11, 0, kReportAlignRight, 1},
    kReportColumnsEnd,
};

const LReportColumn kQuoteColumns[] = {
    {"Date", 10, 0, kReportAlignLeft, 0},     {"Quote", 11, 0, kReportAlignLeft, 0},
    {"Customer", 11, 0, kReportAlignLeft, 1}, {"Salesperson", 12, 0, kReportAlignLeft, 1},
    {"Status", 10, 0, kReportAlignLeft, 1},   {"Amount", 11, 0, kReportAlignRight, 1},
    kReportColumnsEnd,
};

const LReportColumn kPaymentColumns[] = {
    {"Date", 12, 0, kReportAlignLeft, 0},    {"Customer", 11, 0, kReportAlignLeft, 1},
    {"Invoice", 12, 0, kReportAlignLeft, 1}, {"Method", 12, 0, kReportAlignLeft, 0},
    {"Amount", 11, 0, kReportAlignRight, 1}, kReportColumnsEnd,
};

// Takes the kind as an argument because the base constructor needs the column table before m_kind
// has been initialised.
const LReportColumn* ColumnsOf(LSalesDocumentReport::Kind kind) {
  switch (kind) {
    case LSalesDocumentReport::kInvoices: return kInvoiceColumns;
    case LSalesDocumentReport::kOrders: return kOrderColumns;
    default: return kQuoteColumns;
  }
}


}  // namespace

const char* LInvoiceStatusText(int status) {
  switch (status) {
    case 0: return "Not Paid";
    case 1: return "Paid";
    case 2: return "Partially Paid";
    case 3: return "Closed";
    default: return "Unknown";
  }
}

// Adds up numbered fields starting at 1: a count of 2 reads TaxAmount1 and TaxAmount2. A missing
// count is taken as 3, a missing amount adds 0, and a count of zero or less gives 0.
int64_t LDocumentTaxTotal(const LDataRecord& document) {
  int count = document.GetInt("TaxAmountCount", 3);
  // The count comes from the record, so the cap bounds the loop whatever is stored there: 1000
  // reads 64 fields.
  if (count > 64) count = 64;
  int64_t tax = 0;
  LShortString name;
  for (int i = 1; i <= count; ++i) {
    LFormatToBuffer(name.Buffer(), LShortString::kSize, "TaxAmount%d", i);
    LAddMoney(tax, document.GetInt64(name.c_str(), 0));
  }
  return tax;
}

// Expects five columns, a business that is not null and data rows already sorted. It appends a
// blank separator, the subtotals and the total, leaving RowCount as it was, so these rows do not
// count as information in Regenerate. Separator and total are added even without payments.
void LFinishPaymentReport(LReportTable& table, const LKeyedTotals& methods, int64_t total, bool parentheses) {
  const LProfile& profile = *table.Business;
  table.AddRow(kReportRowSummary, 0, 0, false, {"", "", "", "", ""});
  LShortString amount;
  for (const LKeyedTotals::Entry& method : methods.Entries()) {
    LFormatReportMoney(profile, method.first, amount, parentheses);
    table.AddRow(kReportRowSummary, 0, 0, false, {"Subtotal", "", method.key.c_str(), "", amount.c_str()});
  }
  LFormatReportMoney(profile, total, amount, parentheses);
  table.AddTotalRow({"Total", "", "", "", amount.c_str()});
  LSetReportCountSummary(table, "Number of Payments:", "Total Payments:", amount.c_str());
}

// ---- Unpaid accounts -------------------------------------------------------------------------

LUnpaidAccountsReport::LUnpaidAccountsReport(LProfile* profile, int sortColumn, bool ascending)
    : LDatedSortedReport(profile, kUnpaidColumns, "Unpaid Accounts Report", "Unpaid accounts as at %s", sortColumn,
                         ascending) {}

void LUnpaidAccountsReport::Generate(LWindow*) {
  BeginDatedGeneration();
  LProfile& profile = *Business;
  // Read once, so all rows measure their days against the same instant.
  LTime now = Now();
  int64_t sum = 0;
  LShortString balance, oldestDue, days, lastInvoice, salesPerson;
  for (LReportTableScan<LDataRecord> scan(LHandleFolder(profile.m_customers));
       scan.Next();) {
    LDataRecord& customer = scan.Record();
    int64_t owed = customer.GetInt64("Balance", 0);
    // Customers who owe nothing or are in credit are left out of the sum as well as the rows:
    // balances of 50.00, -20.00 and 30.00 give two rows and a total of 80.00, not 60.00.
    if (owed <= 0) continue;
    LFormatReportMoney(profile, owed, balance);
    customer.GetString("OldestDue", "", oldestDue);
    customer.GetString("LastInvoice", "", lastInvoice);
    customer.GetString("SalesPerson", "", salesPerson);
    // The due date is taken at noon, and the division below drops part days: 47 hours after that
    // noon is 169200 / 86400 = 1 day overdue, 48 hours is 2. A due time still ahead counts 0.
    LTime due = LReportDateTime(oldestDue.c_str(), "12:00:00");
    // A missing or damaged due date counts no days rather than the days since 1970.
    LFormatReportCount(due != 0 && due < now ? (now - due) / 86400 : 0, days);
    // AddCell copies the texts, so the buffers and the scanned record can be reused for the next
    // customer.
    AddRow(kReportRowData, 0, 0, false,
           {customer.Key(), balance.c_str(), oldestDue.c_str(), days.c_str(), lastInvoice.c_str(), salesPerson.c_str()});
    ++RowCount;
    LAddMoney(sum, owed);
  }
  if (RowCount > 0) SortDataRows();
  LFormatReportMoney(profile, sum, balance);
  // AddTotalRow would draw the line above the figure whenever it has text; here the line is set
  // just when there are data rows above it.
  LReportRow* total = AddRow(kReportRowTotal, 0, 0, false, {"Total", balance.c_str(), "", "", "", ""});
  if (RowCount > 0) total->SetCellFormat(1, kReportCellLineAbove);
  LSetReportCountSummary(*this, "Number Unpaid:", "Total Unpaid:", balance.c_str());
}

// ---- Invoices, orders, quotes ----------------------------------------------------------------

LSalesDocumentReport::LSalesDocumentReport(LProfile* profile, Kind kind, const LReportPeriod& period, int sortColumn,
                                           bool ascending, const LStringList& customers)
    : LPeriodSortedReport(profile, ColumnsOf(kind),
                          kind == kInvoices ? "Invoices Report" : (kind == kOrders ? "Orders Report" : "Quotes Report"),
                          period, sortColumn, ascending),
      m_kind(kind),
      m_customers(customers) {
  Landscape = kind == kInvoices;
}

void LSalesDocumentReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  LProfile& profile = *Business;
  bool parentheses = LReportUsesParentheses(profile);
  const char* folder = nullptr;
  // The lists may be null, so each is tested before Folder() is called; folder stays null when the
  // list for m_kind is missing.
  if (m_kind == kInvoices && profile.m_invoices) folder = profile.m_invoices->Folder();
  if (m_kind == kOrders && profile.m_orders) folder = profile.m_orders->Folder();
  if (m_kind == kQuotes && profile.m_quotes) folder = profile.m_quotes->Folder();

  int64_t totalSum = 0, taxSum = 0;
  LShortString date, customer, salesPerson, shipping, tax, amount;
  for (LReportFigureScan<LInvoiceRecord> scan(folder); scan.Next();) {
    LInvoiceRecord& document = scan.Record();
    // Both filters run before anything is summed, so the totals cover exactly the rows listed.
    if (!LIsRecordInReportPeriod(document, m_period)) continue;
    document.GetString("Customer", "", customer);
    if (!LIsNameChosen(m_customers, customer.c_str())) continue;
    document.GetString("Date", "", date);
    document.GetString("SalesPerson", "", salesPerson);
    int64_t total = document.GetInt64("Total", 0);
    LFormatReportMoney(profile, total, amount, parentheses);
    LAddMoney(totalSum, total);
    // Shipping is shown per invoice but not summed, which is why its cell in the total row is
    // empty.
    if (m_kind == kInvoices) {
      int64_t documentTax = LDocumentTaxTotal(document);
      LAddMoney(taxSum, documentTax);
      LFormatReportMoney(profile, document.GetInt64("ShippingCosts", 0), shipping, parentheses);
      LFormatReportMoney(profile, documentTax, tax, parentheses);
      AddRow(kReportRowData, 0, 0, false,
             {date.c_str(), document.Key(), customer.c_str(), salesPerson.c_str(),
              LInvoiceStatusText(InvoicePaymentStatus(&profile, document)), shipping.c_str(), tax.c_str(), amount.c_str()});
    } else {
      // The same number differs in meaning by kind: 1 is Invoiced for an order but Ordered for a
      // quote, and 2 is Invoiced for a quote but leaves an order at Open, as other values do.
      int status = document.GetInt("Status", 0);
      const char* statusText = "Open";
      if (m_kind == kOrders && status == 1) statusText = "Invoiced";
      if (m_kind == kQuotes && status == 2) statusText = "Invoiced";
      if (m_kind == kQuotes && status == 1) statusText = "Ordered";
      AddRow(kReportRowData, 0, 0, false,
             {date.c_str(), document.Key(), customer.c_str(), salesPerson.c_str(), statusText, amount.c_str()});
    }
    ++RowCount;
  }
  // Sorting has to come before the total row is added: in a descending row order higher kinds go
  // first, which would put the total (9) above the data (1).
  SortDataRows();
  LFormatReportMoney(profile, totalSum, amount, parentheses);
  if (m_kind == kInvoices) {
    LFormatReportMoney(profile, taxSum, tax, parentheses);
    AddTotalRow({"Total", "", "", "", "", "", tax.c_str(), amount.c_str()});
  } else {
    AddTotalRow({"Total", "", "", "", "", amount.c_str()});
  }
  LSetReportCountSummary(*this,
                         m_kind == kInvoices ? "Number of Invoices:"
                                             : (m_kind == kOrders ? "Number of Orders:" : "Number of Quotes:"),
                         "Total Amount:", amount.c_str());
}

// ---- Sales invoice payments ------------------------------------------------------------------

LSalesInvoicePaymentReport::LSalesInvoicePaymentReport(LProfile* profile, const LReportPeriod& period, int sortColumn,
                                                       bool ascending, const LStringList& customers)
    : LPeriodSortedReport(profile, kPaymentColumns, "Sales Invoice Payment Report", period, sortColumn, ascending),
      m_customers(customers) {}

void LSalesInvoicePaymentReport::Generate(LWindow*) {
  BeginPeriodGeneration();
  // A member, unlike sum, so it outlives a run; without clearing, generating again would add the
  // same payments to the subtotals twice.
  m_methods.Clear();
  LProfile& profile = *Business;
  LShortString folder;
  LReportTableFolder(profile, "Payments", folder);
  int64_t sum = 0;
  LShortString date, customer, method, amountText;
  LLongString invoices;
  for (LReportFigureScan<LDataRecord> scan(folder.c_str()); scan.Next();) {
    LDataRecord& payment = scan.Record();
    if (!LIsRecordInReportPeriod(payment, m_period)) continue;
    payment.GetString("Customer", "", customer);
    if (!LIsNameChosen(m_customers, customer.c_str())) continue;
    int64_t amount = payment.GetInt64("Amount", 0);
    // A refund changes sign here, before the row, the subtotal and the sum use the value: a stored
    // 2500 becomes 0 - 2500 = -2500, and together with a payment of 10000 by the same method
    // leaves 7500.
    if (payment.GetBool("IsRefund", false)) {
      int64_t refund = amount;
      amount = 0;
      LSubtractMoney(amount, refund);
    }
    payment.GetString("Date", "", date);
    payment.GetString("PaymentMethod", "", method);
    GetPaymentInvoiceNumbers(&payment, invoices, &profile);
    LFormatReportMoney(profile, amount, amountText);
    AddRow(kReportRowData, 0, 0, false, {date.c_str(), customer.c_str(), invoices.c_str(), method.c_str(), amountText.c_str()});
    ++RowCount;
    m_methods.Add(method.c_str(), amount);
    LAddMoney(sum, amount);
  }
  // Done before LFinishPaymentReport appends its rows, so the subtotals keep the order of
  // Entries() and stay below the payments.
  SortDataRows();
  LFinishPaymentReport(*this, m_methods, sum, false);
}
