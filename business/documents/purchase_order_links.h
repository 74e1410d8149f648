#pragma once
// The working copies of the purchase orders that a bill links while their lines are corrected to
// what was delivered: one record of POrdersDrafts per linked order, under the record store's next
// free number, holding every field of the recorded order. Applying them writes each copy's fields
// over its order, re-totals it and moves the stock from the old quantities to the new ones, in one
// store step; discarding them deletes the copies and leaves the orders as they are. While they
// exist the copies are ordinary records of POrdersDrafts.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"

class LProfile;

// Makes one working copy for each order number, in order: copyKeys gets the copies' keys, one per
// number (a number that names no recorded order gets a copy without fields). False when a copy
// could not be written; the copies made are then deleted again and copyKeys is empty.
[[nodiscard]] bool MakePurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& numbers,
                                                  std::vector<std::string>& copyKeys);

// Writes each copy over the recorded order of the same place in numbers (orders that no longer
// exist are skipped): the order's stock effect taken back, its fields replaced by the copy's, the
// order re-totalled, the stock of the new quantities applied; then the copy is deleted. One store
// step.
LOperationOutcome ApplyPurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& numbers,
                                                  const std::vector<std::string>& copyKeys);

// Deletes the copies; the orders keep what they store.
void DiscardPurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& copyKeys);
