#pragma once
// A typed item line of an invoice, order, quote or credit note, as a window or page hands it to
// the recording operations.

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
