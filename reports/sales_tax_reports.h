#pragma once
// The sales tax reports of a period in two bases, each worded for one of four tax regimes:
// accrual (the ledger and the documents dated in the period) and cash (money received and paid in
// the period, the tax of invoices and bills counted in proportion to their payments). Rows are
// never sorted; RowCount is the number of tax accounts, so a business without tax rates has no
// information.
//
// The cash basis, where the books leave the figures open, keeps these rules:
//   collected = tax on "Receipts" lines of tax accounts + each invoice's tax in proportion to what
//               was paid on it in the period;
//   paid      = tax on "Payments"/"Purchases" lines of tax accounts that are not a bill's own
//               transaction + each bill's tax in proportion to its payments in the period;
//   net       = collected − the tax of credit notes dated in the period − paid;
//   sales     = the customer payments received in the period, less their tax share, plus the
//               income of "Receipts" lines (cash sales), sign turned to read positive; payments
//               made before the period never count;
//   purchases = expense lines that are not a bill's + each bill payment less its tax share.

#include "reports/report_support.h"

// The labels of lines 0 to 4 (collected, paid, net, sales, purchases) of a report kind (0 general,
// 1 Canada, 2 VAT for the United Kingdom and Europe, 3 GST for Australia); "" for a kind or line
// outside the table.
const char* SalesTaxReportLabels(int kind, int line);

class LSalesTaxReport : public LReport {
 public:
  LSalesTaxReport(LProfile* profile, const LReportPeriod& period, int reportKind, bool cashBasis);
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return true; }

 protected:
  const LReportPeriod& m_period;
  int m_kind;
};

class LSalesTaxAccrualReport : public LSalesTaxReport {
 public:
  // The unused pointer of the older interface is not taken.
  LSalesTaxAccrualReport(LProfile* profile, const LReportPeriod& period, int reportKind)
      : LSalesTaxReport(profile, period, reportKind, false) {}
  void Generate(LWindow* parent) override;
};

class LSalesTaxCashReport : public LSalesTaxReport {
 public:
  LSalesTaxCashReport(LProfile* profile, const LReportPeriod& period, int reportKind)
      : LSalesTaxReport(profile, period, reportKind, true) {}
  void Generate(LWindow* parent) override;
};

// The tax lines of a document (invoice, credit note or bill): nothing when its TaxRate is 1 (no
// tax); otherwise "TaxAmount%d" named by "TaxAmountName%d" for 1 to TaxAmountCount (default 3)
// when combined taxes are shown separately, else the "...Combined%d" fields and their count. At
// most 64 lines are read, and never more than the record holds fields.
struct LDocumentTaxLine {
  std::string name;
  int64_t amount;
};
std::vector<LDocumentTaxLine> LGetDocumentTaxLines(const LDataRecord& document, bool combinedSeparately);
