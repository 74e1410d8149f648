#pragma once
// What the VAT return dialogs compute and check without a window: the open and fulfilled VAT
// periods of the table VATObligations, the nine boxes of a period summed from the business's
// ledger with its bills and invoices, and the box texts the user sees read back into a return.
//
// Runs on the caller's thread (the main thread for the dialogs); the ledger's day files are read by
// a few threads of its own, joined before the call returns.

#include <cstdint>
#include <string>
#include <vector>

#include "business/vat/vat_client.h"

class LProfile;

// One VAT period of the obligations table: "START to END" and its period key.
struct LVatPeriodEntry {
  std::string text;
  std::string key;
};

// The periods of VATObligations in table-scan order: those whose Status is not exactly "F" (the
// return dialog's) or not exactly "O" (the period choice of a return to view). A period whose
// text is already listed takes the later record's key.
enum class LVatPeriodFilter { kNotFulfilled, kNotOpen };
void LListVatPeriods(const char* dataFolder, LVatPeriodFilter filter, std::vector<LVatPeriodEntry>& out);
// The number of open obligations (Status "O" with a DueDate) or of fulfilled ones (Status "F"
// with a ReceivedDate).
int LCountOpenVatObligations(const char* dataFolder);
int LCountFulfilledVatObligations(const char* dataFolder);
// Deletes every record of VATObligations.
void LClearVatObligations(const char* dataFolder);

// The sums of one period in minor units: bills and invoices by their own figures, payment lines
// by their debits and receipt lines by their credits.
struct LVatReturnSums {
  int64_t box1 = 0, box2 = 0, box4 = 0, box6 = 0, box7 = 0, box8 = 0, box9 = 0;
};

// Walks the ledger from fromDate to toDate: bills by their supplier's country (EU members to
// boxes 2 and 9, the United Kingdom to 4 and 7), invoices to boxes 1 and 6 (and to box 8 when
// the customer's country is an EU member), other purchase, payment, sale and receipt lines by
// their accounts; a line of the reference of the bill or invoice counted last is not counted again.
// The lines are taken in the ledger reader's order (LLedgerReader). False, with problem naming the
// supplier, at the first bill in that order whose supplier cannot be found; the sums are then not
// to be used.
bool LSumVatReturn(const LProfile& profile, const char* fromDate, const char* toDate, LVatReturnSums* sums,
                   std::string* problem);

// The nine texts the dialog shows for the sums: money texts of whole minor units, box 3 the sum
// of boxes 1 and 2, box 5 the difference of boxes 3 and 4, every one made positive.
void LFormatVatReturnBoxes(const LProfile& profile, const LVatReturnSums& sums, std::string texts[9]);

// Reads the nine box texts into data (periodKey left as it is). False at the first box that is
// empty or out of range: *box is its index (0 to 8) and message the words shown at it.
bool LReadVatReturnBoxes(const LProfile& profile, const std::string texts[9], VATReturnData* data, int* box,
                         std::string* message);

// The period text of an obligation: "%s to %s" of its start and end; from and to split back
// from such a text (the first 10 characters, and the text from the 15th on).
std::string LVatPeriodText(const char* start, const char* end);
void LSplitVatPeriodText(const std::string& text, std::string* from, std::string* to);
