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

class LProfile;

// True when some Items record's key equals code ignoring ASCII case.
bool ItemCodeExists(const LProfile& profile, const char* code);

// A document's item lines are LInvoiceLine (business/documents/invoice_recording.h), for sales and
// purchases alike, and are checked there by the one ValidateItemLines.

// Creates an Items record for each line whose code is new (in any letter case), is not "Discount"
// and whose description is not empty: Description, the price as Value (Cost when purchase), the
// line's tax choice as TaxRate, "General Sales" as income account and today as LastUsed. Codes that cannot be record
// keys are left out. Failed when a record could not be saved (the items before it stay).
LOperationOutcome SaveNewLineItems(LProfile& profile, const std::vector<LInvoiceLine>& lines, bool purchase);
