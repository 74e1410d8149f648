#pragma once
// A typed item line of an invoice, order, quote or credit note, as a window or page hands it to
// the recording operations, and a recorded one-line invoice.

#include <gtest/gtest.h>

#include <string>

#include "business/documents/invoice_recording.h"

inline LInvoiceLine LTestLine(const char* qty, const char* code, const char* description, const char* price,
                              const char* tax = "Default", const char* discount = "") {
  LInvoiceLine line;
  line.quantity = qty;
  line.code = code;
  line.description.AssignText(description);
  line.unitPrice = price;
  line.taxName = tax;
  line.discount = discount;
  return line;
}

// Records an invoice of one untaxed line of price for customer, due on its date (COD), through the
// recording operation; its number (empty when it was refused, which fails the test).
inline std::string LTestRecordInvoice(LProfile& profile, const char* customer, const char* price, const char* date) {
  LInvoiceValues values;
  values.customer = customer;
  values.date = date;
  values.paymentTerms = 1;
  values.useNextNumber = true;
  values.skipWarnings = true;
  values.lines.push_back(LTestLine("1", "", "Consulting", price, "None"));
  LInvoiceResult result;
  const LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
  EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  return result.number.c_str();
}
