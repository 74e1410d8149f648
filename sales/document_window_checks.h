#pragma once
// The document windows' operations over their item lines that are not the line editor's own: the
// customer tax choice put on the lines. The windows of every document kind call it on the lines
// they show.
//
// Thread safety: reentrant; a context belongs to the calling thread.

#include <vector>

#include "business/documents/invoice_recording.h"

class LProfile;

// Puts the tax choice on the lines. A choice other than 0 (a forced tax, as an exempt customer's
// "None", 1) names that tax on every line with a code that is not "Discount" in any letter case.
// Choice 0 gives every such line the business default's tax, or the tax of its item when the
// item names one; a line whose code names no item and that names another known tax keeps it.
void ApplyTaxChoiceToLines(LProfile& profile, std::vector<LInvoiceLine>& lines, int choice);
