#pragma once
// The sales document reports: unpaid accounts, invoices, orders, quotes and the payments received
// against sales invoices. None has a drill-down: opening a row generates the report again.
//
// Options are held by reference: the caller's period and chosen customers must outlive the report.

#include "reports/report_support.h"

class LProfile;

// Customers whose Balance is above 0, with the days since their oldest due date.
class LUnpaidAccountsReport : public LDatedSortedReport {
 public:
  LUnpaidAccountsReport(LProfile* profile, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;
};

// Shared by the invoices, orders and quotes reports: the recorded documents of one table dated in
// the period whose Customer is one of the chosen names.
class LSalesDocumentReport : public LPeriodSortedReport {
 public:
  enum Kind { kInvoices, kOrders, kQuotes };
  LSalesDocumentReport(LProfile* profile, Kind kind, const LReportPeriod& period, int sortColumn, bool ascending,
                       const LStringList& customers);
  void Generate(LWindow* parent) override;

 private:
  Kind m_kind;
  const LStringList& m_customers;
};

class LInvoicesReport : public LSalesDocumentReport {
 public:
  LInvoicesReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending,
                  const LStringList& customers)
      : LSalesDocumentReport(profile, kInvoices, period, sortColumn, ascending, customers) {}
};

class LOrdersReport : public LSalesDocumentReport {
 public:
  LOrdersReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending,
                const LStringList& customers)
      : LSalesDocumentReport(profile, kOrders, period, sortColumn, ascending, customers) {}
};

class LQuotesReport : public LSalesDocumentReport {
 public:
  LQuotesReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending,
                const LStringList& customers)
      : LSalesDocumentReport(profile, kQuotes, period, sortColumn, ascending, customers) {}
};

// Customer payments (refunds negative) dated in the period, with a subtotal per payment method.
class LSalesInvoicePaymentReport : public LPeriodSortedReport {
 public:
  LSalesInvoicePaymentReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending,
                             const LStringList& customers);
  void Generate(LWindow* parent) override;

 private:
  const LStringList& m_customers;
  LKeyedTotals m_methods;
};

// The payment status text of an invoice status (0 to 3; anything else "Unknown").
const char* LInvoiceStatusText(int status);
// The sum of a document's "TaxAmount%d" fields for 1 to TaxAmountCount (default 3; at most 64 are
// read, whatever a damaged count says).
int64_t LDocumentTaxTotal(const LDataRecord& document);
// What follows the sorted data rows of the payment reports: a blank row, one "Subtotal" row per
// method (the method in the third column), and the total row with its amount in the fifth column,
// a line above it; then the summary of the number of payments (RowCount) and their total.
void LFinishPaymentReport(LReportTable& table, const LKeyedTotals& methods, int64_t total, bool parentheses);
