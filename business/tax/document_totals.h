#pragma once
// The totals of a document computed from its lines and the business's tax settings: the tax list
// per component tax and per combined tax, and the Total. Pure computation on the record in memory:
// nothing here saves a record or moves a balance (document_recording.h does, for invoices).
//
// Thread safety: reentrant; records belong to the calling thread.
#include <cstdint>

#include "business/tax/tax_engine.h"

class LDocumentRecord;
class LOrderRecord;
class LProfile;

// A document's re-total before it is stored: the two tax lists and the new Total.
struct LDocumentTotals {
  LTaxAmountMap byComponent;
  LTaxAmountMap byCombined;
  int64_t total = 0;
};

// Computes the document's tax lists and Total into out (withShipping adds ShippingCosts with its
// shipping tax); the document is not changed. On an error (an unknown or malformed rate, an
// overflow of the amounts) out is left incomplete.
[[nodiscard]] LTaxError ComputeDocumentTotals(const LProfile& profile, const LDocumentRecord& document,
                                              bool withShipping, LDocumentTotals& out);
// What the document's fixed-percentage discount line takes off its other lines in the totals
// (negative; 0 without such a line): its percentage of each taxed line and of the untaxed lines'
// sum, each truncated, so it can differ from the percentage of all lines together by a few minor
// units. The document is not changed; *amount is left as it was on an error.
[[nodiscard]] LTaxError ComputeFixedPercentageDiscount(const LProfile& profile, const LDocumentRecord& document,
                                                       int64_t* amount);
// Writes both tax lists of totals into the document (TaxAmountCount, TaxAmount%d, TaxAmountName%d;
// TaxAmountCountCombined, TaxAmountCombined%d, TaxAmountNameCombined%d), each in ascending byte
// order of the names. The lists are sorted in place.
void WriteDocumentTaxLists(LDocumentRecord& document, LDocumentTotals& totals);

// The re-total of a sales order: the tax lists and Total as for an invoice, without shipping
// costs. The order is not committed (the caller saves it) and no balance moves.
[[nodiscard]] LTaxError CalculateOrderTotals(const LProfile& profile, LOrderRecord& order);

// The re-total of any document kind (purchase orders and bills): writes the two tax lists as for
// an invoice (withShipping adds ShippingCosts with its shipping tax) and gives the new Total in
// *total; the Total field itself, the record's binding and every balance are left to the caller.
[[nodiscard]] LTaxError CalculateDocumentTaxLists(const LProfile& profile, LDocumentRecord& document, bool withShipping,
                                                  int64_t* total);
