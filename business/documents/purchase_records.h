#pragma once
// Purchase orders (tables POrders and POrdersDrafts) and bills (Bills, BillsDrafts,
// BillsRecurring) as records: finding them, numbering and recording drafts, their stock effect,
// their re-totals, copying an order into a bill, linking orders to bills, and the tax-paid repair.
//
// Numbers: a draft order or bill takes "DFT%d" of its kind's DraftNumber, a recorded order or a
// recorded draft bill the prefix and Number of the Misc record POrder / Bill; a bill entered
// directly is numbered by its purchase journal reference (RefPrefixPurchases and
// RefNumberPurchases of Options). Every number is taken under its counter's lock and its record
// file created exclusively (document_numbers.h), so two processes never share one.
//
// Purchase order Status: 0 (or missing) open, 1 received, that is listed by a recorded bill's
// LinkedPONumbers.
//
// Thread safety: the caller's thread, with the caller's business context and records.

#include <cstdint>

#include "business/context/operation_outcome.h"

#include "foundation/text/string.h"

class LBillRecord;
class LDataRecord;
class LDocumentRecord;
class LProfile;
class LPurchaseOrderRecord;
enum LTaxError : int;

// Loads the order of number from POrders, else from POrdersDrafts, bound to that table. False,
// the record untouched, when neither has it.
[[nodiscard]] bool FindPurchaseOrder(LProfile& profile, LPurchaseOrderRecord& order, const char* number);

// Records the draft number: a new record of POrders under the next recorded number, created
// whole with the draft's fields; the draft is deleted unless keepDraft; the supplier found by
// Name (ignoring case) gets LastOrder = the new number. number becomes the recorded number. False,
// nothing written, when number is no draft or no number could be had.
[[nodiscard]] bool RecordPurchaseOrderDraft(LProfile& profile, LShortString& number, bool keepDraft);

// Adds quantity x sign of each line to the stock of its managed item (recording raises stock).
void AdjustStockForPurchaseOrder(const LProfile& profile, const LDocumentRecord& order, int sign);

// Deletes the purchase order number: a draft's file from POrdersDrafts; a recorded order of
// POrders first takes back the stock its recording added (a stock client queues that change for
// its stock server), in one store step with the removal. Saved when the order is gone, also when
// it existed nowhere; failed, the order and its stock kept, when a write failed.
LOperationOutcome DeletePurchaseOrder(LProfile& profile, const char* number);

// Stores the default tax of tax rate index (0: "None", no rates) as the document's DefaultTaxName,
// DefaultCombinedTaxName and DefaultTaxRate.
void StorePurchaseOrderDefaultTax(const LDataRecord& tax, LDocumentRecord& document, int index);

// Re-totals the order (both tax lists and Total; no shipping). A changed Total reopens the order
// (Status 0), unless a recorded bill lists it: a billed order stays received. The order is not
// saved (its owner commits it).
[[nodiscard]] LTaxError RetotalPurchaseOrder(LProfile& profile, LPurchaseOrderRecord& order);

// True when a record of Bills lists number in its LinkedPONumbers.
bool IsPurchaseOrderBilled(const LProfile& profile, const char* number);

// Loads the bill of number from Bills, else from BillsDrafts, bound to that table. False, the
// record untouched, when neither has it.
[[nodiscard]] bool FindBill(LProfile& profile, LBillRecord& bill, const char* number);

// A bill entered directly: its record is created in Bills under the next purchase journal
// reference that names no bill (RefPrefixPurchases, default "PRC", and RefNumberPurchases,
// default 10000, advanced under the Options lock), with the bill's fields. False, the bill
// untouched, when no number could be had.
[[nodiscard]] bool NumberNewBill(LProfile& profile, LBillRecord& bill);

// Records the draft bill number into Bills under the Misc record Bill's next recorded number
// (created whole, race free), adds its Total to the supplier's Balance, deletes the draft, and on
// the supplier found by Name (ignoring case) moves OldestDue earlier to the bill's due date and
// sets LastBill. number becomes the recorded number. Posting is a separate step. False, nothing
// written, when number is no draft or the recorded bill could not be made; a supplier Balance that
// cannot move (an overflow) deletes the recorded bill again.
[[nodiscard]] bool RecordBillDraft(LProfile& profile, LShortString& number);

// Copies the recorded order number into the bill (supplier, date, terms, tax option, addresses,
// shipping details, notes and lines with explicit rates; OrderNumber). The bill is not saved.
// False, the bill untouched, when there is no such order.
bool CopyPurchaseOrderToBill(LBillRecord& bill, LProfile& profile, const char* orderNumber);

// Sets TotalVatPaid of every record of the bill table folder to the sum of all its TaxAmount%d
// fields, and saves each. Records whose file cannot be saved are counted in the result.
int RecomputeTotalVatPaid(const char* tableFolder);
// RecomputeTotalVatPaid over Bills, BillsDrafts and BillsRecurring of the business.
int FixTotalVatPaid(LProfile& profile);

// The start-up repair of the tax paid on bills: while the current user's setting
// UpdateFunctions/VATPaidFix is empty or "0" and the system locale's country is GB, FixTotalVatPaid
// runs over every business under MultiBus and the default business (profile is left on the
// default business), and the setting becomes "1" once every bill was saved, so a run that failed
// is tried again at the next start. True when there was nothing to do or every business was
// repaired.
bool RunTaxPaidRepairAtStartup(LProfile& profile);

// When the bill's AmountPaid exceeds its Total (its Total was lowered), the excess is taken back
// from the payments that apply to it, in table order, and what each payment no longer pays there
// is spread over its supplier's other open bills. True when a payment changed.
bool RebalanceOverpaidBill(LProfile& profile, const char* billNumber);

// Applies what the supplier's bill payments (Supplier equal exactly) have not yet applied to the
// bill, in table order, until it is paid. Returns the amount newly counted as paid.
int64_t ApplyUnappliedPaymentsToBill(LProfile& profile, const char* billNumber);

// Takes every bill out of the bill payment's lists, each bill's AmountPaid lowered by what the
// payment applied to it.
void ReleaseBillPaymentApplications(LProfile& profile, const char* paymentKey);
