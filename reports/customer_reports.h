#pragma once
// The receivables and item summaries: the A/R aging report, the customers, customer sales,
// salesperson, item sales, items per customer and inventory reports. None has a drill-down.
//
// Money is summed in int64 minor units. Item values are worked out per line in minor units with
// 128-bit intermediates (quantities read to the six decimals they are stored with) and truncated
// toward zero, so no sum of money passes through a double.
//
// Options are held by reference: the caller's period, customers and names must outlive the report.

#include <string>
#include <vector>

#include "reports/report_support.h"

class LProfile;

class LARAgingReport : public LDatedSortedReport {
 public:
  LARAgingReport(LProfile* profile, int sortColumn, bool ascending, const LStringList& customers);
  void Generate(LWindow* parent) override;

 private:
  const LStringList& m_customers;
};

// The sum, over the CreditNotes whose Customer equals the name exactly, of Total less what each
// has applied to invoices (the sum of its InvoiceAmounts).
int64_t GetUnappliedCreditTotal(LReport& report, const char* customer);

class LCustomersReport : public LDatedSortedReport {
 public:
  LCustomersReport(LProfile* profile, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;
};

class LCustomerSalesReport : public LPeriodSortedReport {
 public:
  LCustomerSalesReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending,
                       const LStringList& customers);
  void Generate(LWindow* parent) override;

 private:
  const LStringList& m_customers;
};

class LSalespersonReport : public LPeriodSortedReport {
 public:
  LSalespersonReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;
};

// One aggregated item of the item sales and items per customer reports.
struct LItemSalesEntry {
  std::string code;
  std::string description;
  int64_t quantityMicros = 0;  // the quantity in millionths
  int64_t value = 0;           // minor units, before discount
  int64_t soldValue = 0;       // minor units, after discount
};

class LItemSalesReport : public LPeriodSortedReport {
 public:
  LItemSalesReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;
};

class LItemsPerCustomerReport : public LPeriodSortedReport {
 public:
  LItemsPerCustomerReport(LProfile* profile, const LReportPeriod& period, const LShortString& customer, int sortColumn,
                          bool ascending);
  void Generate(LWindow* parent) override;

 private:
  const LShortString& m_customer;
};

class LInventoryReport : public LDatedSortedReport {
 public:
  LInventoryReport(LProfile* profile, int sortColumn, bool ascending, bool managedItemsOnly);
  void Generate(LWindow* parent) override;

 private:
  bool m_managedItemsOnly;
};

// A stored real quantity in millionths, rounded to the nearest and held within ±10^15 units.
int64_t LQuantityMicros(double quantity);
// trunc(quantityMicros / 10^6 × unitValue / 10^unitDigits × 10^currencyDigits × (100 − discount) /
// 100) in 128-bit arithmetic, held at the int64 limits. discountMicros is the percentage in
// millionths (0 for no discount).
int64_t LLineValueMinor(int64_t quantityMicros, int64_t unitValue, int unitDigits, int currencyDigits,
                        int64_t discountMicros);
// The number of fields a record holds, the most lines or tax amounts it can describe.
int LRecordFieldCount(const LDataRecord& record);
