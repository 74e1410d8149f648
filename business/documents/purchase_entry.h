#pragma once
// Recording purchase orders and bills without a window: the purchase order window's and the bill
// entry dialog's values as plain data, the checks they make before anything is written (in their
// order, with their texts), and what recording then writes: the order or bill, new suppliers and
// items, stock, the supplier's Balance and OldestDue, the bill's Purchases transaction and the
// purchase orders linked to a bill.
//
// Outcomes name the window's controls. Purchase order: 213 date, 108 supplier, 143 lines, 154
// notes. Bill: 116 allocation lines, 106 date, 108 accounts payable, 110 amount, 114 memo, 125
// supplier. A date more than a year ago asks kRecordOldDate; answered yes, the same call records.
//
// Postings carry values.userName: the caller names the person recording (the desktop user, or the
// web user when the service records); it is never taken from the process.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/item_lines.h"
#include "business/tax/business_text.h"
#include "foundation/text/string.h"

class LBillRecord;
class LProfile;

// Reads an amount as typed (blanks around it allowed; an empty text is 0). False, *amount 0, for a
// text that is no well-formed amount.
bool LParseTypedAmount(const LProfile& profile, const char* text, int64_t* amount);



// The exits of the purchase order window that record: each is kept as the supplier's LastMethod
// and the business's PreferredMethod for purchase orders.
enum class LPurchaseExitAction : int32_t {
  kRecordAndPrint = 1,
  kRecordAndEmail = 2,
  kRecordAndFax = 3,
  kRecord = 4,
};

// The addresses, shipping and notes of a purchase order or bill, as its window and its form hold them.
struct LPurchaseParticulars {
  LLongString address;
  LLongString shippingAddress;
  LShortString shipBy;
  LShortString trackingRef;
  LLongString notes;
  LLongString internalNotes;
};

struct LPurchaseOrderValues : LPurchaseParticulars {
  LShortString number;  // in/out: empty for a new order; the draft or recorded number after a save
  LShortString supplier;
  LShortString date;    // YYYY-MM-DD
  int32_t taxOption = 0;  // 0 Default, 1 Exempt
  std::vector<LInvoiceLine> lines;  // quantities, prices and discounts as the form's texts
  bool saveAsDraft = false;  // Save as Draft instead of Record
  LPurchaseExitAction exitAction = LPurchaseExitAction::kRecord;
  // Save as Draft: the owner a working draft is marked with (working_drafts.h); empty takes the
  // mark off, so the draft becomes one users see. A recorded order never carries it.
  LShortString workingDraftOf;
};

// The OK of the purchase order window. Record: checks, creates new items and suppliers, writes
// the order, records a draft under the next recorded number (the stock of a re-recorded order is
// taken back first), then applies its stock. Save as Draft writes a draft without checks (a
// recorded order gets a new draft copy and stays as it is). A Total that changed reopens an open
// order but never one a bill has received.
LOperationOutcome RecordPurchaseOrder(LProfile& profile, LPurchaseOrderValues& values, const LAnswers& answers);

// One allocation line of a bill: the account number, the unsigned amount as typed, the tax
// ("Default", "None", a tax name or empty) and the side.
struct LBillAllocationLine {
  LShortString account;
  LShortString amount;
  LShortString taxName;
  bool credit = false;
};

// What a bill keeps of an allocation line entered as an item row: its item code and description
// (the bill's memo describes a line without one). Posting reads only the line's amount.
struct LBillLineItem {
  LShortString code;
  LLongString description;
};

struct LBillEntryValues {
  LShortString number;  // in/out: empty for a new bill, else the bill to change; the bill's number after
  LShortString supplier;
  LLongString supplierAddress;  // becomes a new supplier's FullAddress
  LShortString date;            // YYYY-MM-DD
  LShortString dueDate;         // YYYY-MM-DD
  LShortString payableAccount;  // Description of the accounts payable account
  LShortString amount;          // as typed
  LShortString reference;
  LLongString memo;
  std::vector<LBillAllocationLine> lines;
  std::vector<LBillLineItem> lineItems;  // by line; may be shorter than lines
  std::vector<LShortString> linkedOrders;  // purchase order numbers; marked received on recording
  LShortString userName;
};

// The tax paid per rate (1..TaxSystem) that the allocation lines carry, while the business tracks
// tax paid, and the out-of-balance amount (bill amount less lines and taxes).
struct LBillAllocation {
  std::vector<int64_t> taxes;  // index = rate; [0] unused
  int64_t allocated = 0;
  int64_t outOfBalance = 0;
};
// Computes the allocation of the values as the dialog shows it. False when an amount or a tax
// cannot be computed (an amount that does not parse counts as refused by RecordBill).
bool CalculateBillAllocation(const LProfile& profile, const LBillEntryValues& values, LBillAllocation& out);

// Adds the linked orders to the bill: their Totals become the amount, the tax of each order's
// TaxAmount%d an allocation line on the tax-paid account of that rate ("None", merged per
// account), and a first line on the last purchase account (Options LastAccountPurchases) takes
// what is left out of balance. Orders that do not exist are skipped.
void AddLinkedOrderLines(LProfile& profile, LBillEntryValues& values);

// The stored bill as the bill entry form shows it: its supplier, the address it keeps, its date
// (formatted again), the due date (the stored one, else for a bill paid in days its date plus
// BillPaymentTermsDays, default 30), the payable account's Description (the default accounts
// payable account when it names none), the amount as money text, the reference and the memo; and
// its lines, with unsigned money texts: the shipping costs first (on the freight-paid account,
// less their tax at the rate of ShippingTax, none for an exempt bill; unless tax paid is tracked,
// that tax is a line of its own on the rate's tax-paid account), then at most maxItemLines item
// lines at quantity x unit value less their discount (discounts count only when the business
// shows them) with their tax choice ("None" for an exempt bill, "Default" for none named), then,
// unless tax paid is tracked, the stored taxes on the tax-paid accounts of their rates. Tax
// choices are left empty unless taxTracked (LTracksTaxPaid). Writes nothing.
void ReadBillEntryValues(const LProfile& profile, const LBillRecord& bill, bool taxTracked, int maxItemLines,
                         LBillEntryValues& out);

// The Record of the bill entry dialog: checks, creates a new supplier, writes the bill (a new one
// numbered by its purchase reference, race free), moves the supplier's Balance, posts the bill and
// marks the linked orders received. Editing takes the old bill's transaction and Total back first
// and keeps its number. A purchase order already received by another bill is refused at 116.
LOperationOutcome RecordBill(LProfile& profile, LBillEntryValues& values, const LAnswers& answers);
