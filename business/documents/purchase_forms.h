#pragma once
// Purchase orders and bills as the item-row forms hold them: a supplier, a date, the tax choice,
// the addresses and notes and item lines (quantity, code, description, unit cost, discount, tax).
// Reading a stored order or bill into such values, and saving them through the purchase
// operations of purchase_entry.h: an order through RecordPurchaseOrder, a bill through RecordBill.
//
// A bill has one recording path, RecordBill, which takes allocation lines: each item line becomes
// one allocation line of its amount (quantity x unit cost less the discount) on the item's expense
// account (the business's default expense account for a code that names no item, a discount line
// or a line without a code), with the line's tax ("None" throughout for an exempt bill), its code
// and description. The bill's amount is what the lines allocate, tax paid included, so it always
// balances. RecordBill keeps each line as one unit of its amount: a recorded bill opened again
// shows quantity 1 and the line amount as the unit cost. A draft bill keeps the lines as typed.
//
// Thread safety: reentrant; a business context belongs to its thread.

#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/purchase_entry.h"
#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;

struct LPurchaseFormValues : LPurchaseParticulars {
  LShortString supplier;
  LShortString date;  // YYYY-MM-DD
  bool taxExempt = false;
  LShortString orderNumber;  // a bill's purchase order (received when the bill is recorded)
  std::vector<LInvoiceLine> lines;
};

// The fields of the purchase order and bill forms, each with the purchase order window's control,
// which the pages' fields share.
const std::vector<LFormField<LPurchaseFormValues>>& PurchaseFormFields();
// The table's layout against LPurchaseFormValues: the forms do not show the purchase order a bill
// was made from (its working draft keeps it).
LFormTableLayout PurchaseFormLayout();

// The document of kind and number into values: a purchase order (kPurchaseOrder) of POrders, else
// of POrdersDrafts, or a bill (kBill) of Bills, else of BillsDrafts. False when neither has it,
// and for any other kind.
[[nodiscard]] bool LoadPurchaseForm(LProfile& profile, LDocumentKind kind, const char* number,
                                    LPurchaseFormValues& values);
// A new bill's values from the recorded purchase order number: its supplier, addresses, notes,
// tax choice and lines, dated today (date) and naming the order. False when there is no such
// order.
[[nodiscard]] bool FillBillFormFromPurchaseOrder(LProfile& profile, const char* orderNumber, const char* date,
                                                 LPurchaseFormValues& values);

// The purchase order operation's values of the form (lines as typed; number and buttons are the
// caller's).
void PurchaseOrderValuesOfForm(const LProfile& profile, const LPurchaseFormValues& form, LPurchaseOrderValues& out);

// The bill entry values of the form, its lines turned into allocation lines (see above), for the
// bill number (empty for a new bill) and the web user userName. Refused at control 116 when a
// line's amount does not read or does not fit.
LOperationOutcome BillEntryValuesOfForm(LProfile& profile, const LPurchaseFormValues& form, const char* number,
                                        const char* userName, LBillEntryValues& out);

// What the bill of the form comes to, as RecordBill will record it: the taxes paid by rate name
// (rates with an amount), the lines' sum as the subtotal and the amount as the total. False when
// it cannot be computed.
[[nodiscard]] bool CalculateBillFormTotals(LProfile& profile, const LPurchaseFormValues& form, LInvoiceTotals& totals);

// Records the form as a bill through RecordBill: number empty for a new bill (it gets its
// purchase reference as its number), else the recorded bill being changed. number holds the
// recorded bill's number after.
LOperationOutcome RecordBillForm(LProfile& profile, const LPurchaseFormValues& form, const char* userName,
                                 const LAnswers& answers, LShortString& number);

// Saves the form as the draft bill number of BillsDrafts (a new draft, "DFT" and the Misc record
// Bill's DraftNumber, when number is empty or names no draft), marked as a working draft of
// workingDraftOf (empty: no mark, a draft users see). Nothing is checked. number holds the draft's
// number after.
LOperationOutcome SaveBillFormDraft(LProfile& profile, const LPurchaseFormValues& form, const char* workingDraftOf,
                                    LShortString& number);
