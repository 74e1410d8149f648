#pragma once
// The item lines of a document before it is recorded: the Items records created for the new codes
// they name.
//
// Outcomes name control 143, the lines list.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_lookup.h"
#include "foundation/text/string.h"

class LDocumentRecord;
class LProfile;

// True when some Items record's key equals code ignoring ASCII case.
bool ItemCodeExists(const LProfile& profile, const char* code);

// A document's item lines are LInvoiceLine (business/documents/invoice_recording.h), for sales and
// purchases alike, and are checked there by the one ValidateItemLines.

// What saving a document's lines does to the Items table: kNewItems makes an item of each new
// code, kUsedItems stamps the items already named with today's LastUsed, kNewAndUsedItems does both.
enum class LLineItemsSave : int32_t { kNewItems, kUsedItems, kNewAndUsedItems };

// Which price of a new item its line gives: a sale's Value or a purchase's Cost.
enum class LLineItemPrice : int32_t { kValue, kCost };

// A stored document's lines as the item save reads them: code, description and unit value (the
// business's money text) of each.
std::vector<LInvoiceLine> LStoredItemLines(const LProfile& profile, const LDocumentRecord& document);

// The one save of a document's lines into Items, for sales and purchases.
//
// A new item is made for a line whose trimmed code is not empty, not "Discount", can be a record
// key, names no Items record in any letter case, and whose description is not empty: Description,
// the line's price as Value or Cost (held within the money bound, sign kept; ValueDigits or
// CostDigits when typed with more decimals than the currency), the line's tax choice as TaxRate,
// "General Sales" as income account and today as LastUsed. An existing item named by exactly its
// code gets LastUsed = today unless it already has it (a write per line is most of the time of
// recording a long document).
//
// A record that cannot be saved does not stop the others; the outcome is then Failed, with the new
// items that were saved in its changed list.
LOperationOutcome SaveLineItems(LProfile& profile, const std::vector<LInvoiceLine>& lines, LLineItemsSave save,
                                LLineItemPrice price = LLineItemPrice::kValue);
