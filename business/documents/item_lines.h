#pragma once
// The item lines of a document before it is recorded: the lines as the item-lines editor's columns
// hold them, their check, and the Items records created for the new codes they name.
//
// Outcomes name control 143, the lines list.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <vector>

#include "business/context/operation_outcome.h"
#include "business/records/document_lookup.h"
#include "foundation/text/string.h"

class LProfile;

// True when some Items record's key equals code ignoring ASCII case.
bool ItemCodeExists(const LProfile& profile, const char* code);

// One line of a document's item-lines editor, as the editor's columns hold it.
struct LItemLineValues {
  double quantity = 0;
  LShortString code;
  LLongString description;
  LShortString price;  // as typed
  double discount = 0;
  LShortString taxName;
};

// The check of the lines before a document is recorded: trailing lines without code and
// description are removed from lines first; then the first fault is refused at control 143. The
// stock check runs only for stock-aware documents with the Options WarnAboutQty set;
// quantitiesAtOpen holds what the loaded document had per code (may be null).
LOperationOutcome ValidateItemLines(const LProfile& profile, std::vector<LItemLineValues>& lines, bool stockAware,
                                    const LItemQuantityMap* quantitiesAtOpen);

// Creates an Items record for each line whose code is new (in any letter case), is not "Discount"
// and whose description is not empty: Description, the price as Value (Cost when purchase), the
// line's tax choice as TaxRate, "General Sales" as income account and today as LastUsed. Codes that cannot be record
// keys are left out. Failed when a record could not be saved (the items before it stay).
LOperationOutcome SaveNewLineItems(LProfile& profile, const std::vector<LItemLineValues>& lines, bool purchase);
