#pragma once
// Benchmark support: the invoice of stock lines that the recording benchmarks record, and the
// answers that record it without applying credits or payments.

#include <string>

#include "bench/bench_business.h"
#include "business/documents/invoice_recording.h"

// Fills values with an invoice for customer on date under the next free number: lines stock lines
// of quantity at 10.00 with the default tax, line l naming item LBenchKey("I", (firstItem + l) %
// items).
inline void LBenchFillStockInvoice(LInvoiceValues* values, const std::string& customer, const char* date, int lines,
                                   const char* quantity, int firstItem, int items) {
  values->customer = customer.c_str();
  values->date = date;
  values->useNextNumber = true;
  for (int l = 0; l < lines; ++l) {
    LInvoiceLine line;
    line.quantity = quantity;
    line.code = LBenchKey("I", (firstItem + l) % items).c_str();
    line.description.AssignText("Item");
    line.unitPrice = "10.00";
    line.taxName = "Default";
    values->lines.push_back(line);
  }
}

// Answers that record an invoice without applying the customer's credits or payments to it.
inline void LBenchFillRecordingAnswers(LAnswers* answers) {
  answers->Set(LQuestion::kInvoiceApplyCredit, false);
  answers->Set(LQuestion::kInvoiceApplyPayments, false);
}
