// The purchase order's OK (checks, supplier bookkeeping, lines, recording, stock), then the bill's
// allocation, its linked orders and its Record.
#include "business/documents/purchase_entry.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/customer_balance.h"
#include "business/documents/item_lines.h"
#include "business/documents/payment_links.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/printed_numbers.h"
#include "business/ledger/purchase_posting.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/tax/business_text.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// The purchase order's refusals pass one of these numbers to LOperationOutcome::Refused together
// with a field name. A refusal that belongs to none of them, such as an order number that does not
// exist, passes 0.
constexpr int32_t kOrderDateControl = 213;
constexpr int32_t kOrderSupplierControl = 108;
constexpr int32_t kOrderLinesControl = 143;
constexpr int32_t kOrderNotesControl = 154;
// Compared with the notes only in CheckOrderValues: 1024 bytes pass, 1025 are refused. Saving a
// draft skips that check and so has no such limit.
constexpr size_t kMostNotesBytes = 1024;

// The same for the bill: CheckBillValues and RecordBillInSteps refuse with one of these and a
// field name, and with 0 when the bill itself is not found.
constexpr int32_t kPurchaseEntryBillLinesControl = 116;
constexpr int32_t kBillDateControl = 106;
constexpr int32_t kBillPayableControl = 108;
constexpr int32_t kBillAmountControl = 110;
constexpr int32_t kBillMemoControl = 114;
constexpr int32_t kBillSupplierControl = 125;



}  // namespace

// Blank text counts as a valid amount of 0, so true does not mean that something was typed. A
// caller that needs an amount has to test for 0 as well, as CheckBillValues does for the bill's
// total.
bool LParseTypedAmount(const LProfile& profile, const char* text, int64_t* amount) {
  LShortString trimmed;
  LTrimmedCopy(text, trimmed);
  *amount = 0;
  if (trimmed.IsEmpty()) return true;
  // The text is checked before it is parsed, and the parse is skipped when the check fails;
  // *amount then keeps the 0 set above.
  return IsValidAmountText(profile, trimmed.c_str()) && profile.ParseMoneyChecked(trimmed.c_str(), amount);
}


namespace {

// Finds the supplier named name (ignoring case), or creates it with its address; then its
// LastMethod unless lastMethod is kNone. False when a write failed.
bool KeepSupplier(LProfile& profile, const char* name, const LLongString& address, LStoredMethod lastMethod) {
  // The address matters only for a supplier created here: one that is already on file keeps its
  // stored address and gets at most a new LastMethod. The caller must treat false as a failed
  // save, because the document would otherwise name a supplier that is not on file.
  LShortString trimmed, key;
  LTrimmedCopy(name, trimmed);
  // A blank name is no failure: a draft is saved without CheckOrderValues and may have no supplier
  // yet.
  if (trimmed.IsEmpty()) return true;
  LDataRecord supplier;
  if (FindSupplierKey(profile, trimmed.c_str(), key)) {
    if (lastMethod == LStoredMethod::kNone) return true;
    LShortString method;
    LFormatShortText(method, "%d", int(lastMethod));
    return SetExistingRecordText(profile.m_suppliers->Folder(), key.c_str(), "LastMethod", method.c_str());
  }
  supplier.CreateIn(profile.m_suppliers->Folder());
  supplier.SetString("Name", name);
  if (!address.IsEmpty()) supplier.SetString("FullAddress", address.View());
  if (lastMethod != LStoredMethod::kNone) supplier.SetInt("LastMethod", int(lastMethod));
  return supplier.Commit();
}

// The purchase order's exit as its supplier keeps it.
LStoredMethod PurchaseEntryStoredMethodOf(const LPurchaseOrderValues& values) {
  // Saving as a draft wins over the exit action, which may still hold a print or e-mail choice.
  if (values.saveAsDraft) return LStoredMethod::kDraft;
  switch (values.exitAction) {
    case LPurchaseExitAction::kRecordAndPrint: return LStoredMethod::kPrint;
    case LPurchaseExitAction::kRecordAndEmail: return LStoredMethod::kEmail;
    case LPurchaseExitAction::kRecordAndFax: return LStoredMethod::kFax;
    case LPurchaseExitAction::kRecord: return LStoredMethod::kRecord;
  }
  // Reached only for a value outside the four cases. kNone makes KeepSupplier leave the stored
  // LastMethod alone.
  return LStoredMethod::kNone;
}

// Writes the lines into the document as the item-lines editor stores them.
void StoreOrderLines(const LProfile& profile, LDocumentRecord& order, const std::vector<LInvoiceLine>& lines) {
  // The tax record is read once for all lines: it turns each line's tax name into the index kept
  // in TaxRate and supplies the inclusive setting written at the end.
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  LShortString field, code;
  int n = 0;
  for (const LInvoiceLine& line : lines) {
    // Field names count from 1, so the first line is stored as Item1Code, Item1Qty and so on, and
    // n ends as the number of lines.
    ++n;
    LTrimmedCopy(line.code.c_str(), code);
    LFormatShortText(field, "Item%dCode", n);
    order.SetString(field.c_str(), code.c_str());
    LFormatShortText(field, "Item%dQty", n);
    order.SetDouble(field.c_str(), ParseDecimalNumber(profile, line.quantity.c_str()));
    LFormatShortText(field, "Item%dDescription", n);
    order.SetString(field.c_str(), line.description.View());
    LFormatShortText(field, "Item%dUnitValue", n);
    order.SetInt64(field.c_str(), profile.ParseMoney(line.unitPrice.c_str()));
    LFormatShortText(field, "Item%dDiscount", n);
    order.SetDouble(field.c_str(), ParseDecimalNumber(profile, line.discount.c_str()));
    LFormatShortText(field, "Item%dTaxName", n);
    order.SetString(field.c_str(), line.taxName.IsEmpty() ? "Default" : line.taxName.c_str());
    LFormatShortText(field, "Item%dTaxRate", n);
    order.SetInt(field.c_str(), GetTaxChoiceIndex(tax, line.taxName.c_str()));
  }
  order.SetInt("ItemCount", n);
  order.SetInt("IsTaxInclusive", tax.GetInt("TaxInclusive", 0) != 0 ? 1 : 0);
}

// Saving the window's values into the order (bound to its table).
LOperationOutcome SaveOrderValues(LProfile& profile, LPurchaseOrderRecord& order, const LPurchaseOrderValues& values) {
  // Used for drafts and for recorded orders alike. The steps depend on their order: the old
  // supplier is read before it is overwritten, and lines, tax option and default tax are in the
  // record before it is totalled, since RetotalPurchaseOrder is given the record and not the
  // window's values. The order is committed last, after the supplier and the total have succeeded.
  LShortString stored;
  order.GetString("Supplier", "", stored);
  const bool recorded = profile.m_pOrders && LRecordExists(profile.m_pOrders->Folder(), order.Key());
  // Another supplier makes the Total count as changed, so an open order is re-totalled as new.
  if (!stored.IsEmpty() && strcasecmp(stored.c_str(), values.supplier.c_str()) != 0 && recorded)
    order.SetInt64("Total", 0);
  order.SetString("Supplier", values.supplier.c_str());
  order.SetString("Date", values.date.c_str());
  // Only option 1 is stored as 1; any other option becomes 0. The same option 1 later makes the
  // default rate 0 instead of the DefaultRate of the tax settings.
  order.SetInt("TaxRate", values.taxOption == 1 ? 1 : 0);
  order.SetString("Address", values.address.View());
  order.SetString("ShippingAddress", values.shippingAddress.View());
  order.SetString("ShipBy", values.shipBy.c_str());
  LShortString tracking;
  LTrimmedCopy(values.trackingRef.c_str(), tracking);
  order.SetString("TrackingRef", tracking.c_str());
  if (!KeepSupplier(profile, values.supplier.c_str(), values.address, PurchaseEntryStoredMethodOf(values)))
    return LOperationOutcome::Failed("The supplier could not be saved.");
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const int defaultRate = values.taxOption == 1 ? 0 : tax.GetInt("DefaultRate", 0);
  StoreOrderLines(profile, order, values.lines);
  order.SetString("UseOldTaxRates", "0");
  StorePurchaseOrderDefaultTax(tax, order, defaultRate);
  if (RetotalPurchaseOrder(profile, order) != kTaxOk)
    return LOperationOutcome::Refused(kOrderLinesControl, "Lines", "The tax of the order cannot be computed.");
  order.SetString("Notes", values.notes.View());
  order.SetString("NotesIternal", values.internalNotes.View());
  if (!order.Commit()) return LOperationOutcome::Failed("The purchase order could not be saved.");
  {
    // The chosen exit is remembered in the settings as the preferred method, for a draft too,
    // where the supplier gets kDraft instead. The order is already committed here, so a failure to
    // save this preference does not fail the save.
    LShortString misc, method;
    LFormatShortText(method, "%d", int(values.exitAction));
    if (LOpenMiscTable(profile, misc)) {
      LDataRecord settings;
      settings.Get(misc.c_str(), kMiscPOrder);
      settings.SetString("PreferredMethod", method.c_str());
      (void)settings.Commit();
    }
  }
  return LOperationOutcome::Saved();
}

// The window's checks, in order.
LOperationOutcome CheckOrderValues(LProfile& profile, LPurchaseOrderValues& values, const LAnswers& answers) {
  // Runs before anything is written, so a refusal leaves the books as they were. It does change
  // the caller's values, whose trailing blank lines are cut off. The first check that fails
  // decides the answer.
  LOperationOutcome outcome;
  if (!LIsValidDateText(values.date.c_str()))
    return LOperationOutcome::Refused(kOrderDateControl, "Date", "Please enter a valid order date.");
  // The date text has just been found valid, so it can be parsed; noon of that day is what gets
  // compared with the closed date.
  LTime time = 0;
  LParseDateTime(&time, values.date.c_str(), "12:00:00");
  if (IsBeforeClosedDate(profile, time))
    return LOperationOutcome::Refused(kOrderDateControl, "Date", kClosedDateRefusal);
  LShortString supplier;
  LTrimmedCopy(values.supplier.c_str(), supplier);
  if (supplier.IsEmpty())
    return LOperationOutcome::Refused(kOrderSupplierControl, "Supplier", "Please enter the supplier name.");
  // Trailing lines with neither code nor description are no lines.
  values.lines.resize(LTrimmedLineCount(values.lines));
  outcome = ValidateItemLines(profile, values.lines, nullptr, false);
  if (!outcome.IsSaved()) return outcome;
  if (values.lines.empty())
    return LOperationOutcome::Refused(kOrderLinesControl, "Lines",
                                      "A blank purchase order cannot be saved. Fill in at least one line in the list.");
  if (values.notes.Length() > kMostNotesBytes)
    return LOperationOutcome::Refused(kOrderNotesControl, "Notes", "Notes text is too long.");
  (void)answers;
  return LOperationOutcome::Saved();
}

}  // namespace

// Saves a draft, or records an order. Recording runs through the draft table for a new order: it
// gets a draft number, is saved there, turned into a recorded order and read back, and only then
// is its stock booked. A recorded order being changed is saved in place, with its old stock effect
// taken back first. values.number is updated on the way and names the order afterwards.
static LOperationOutcome RecordPurchaseOrderInSteps(LProfile& profile, LPurchaseOrderValues& values,
                                                    const LAnswers& answers) {
  if (!profile.IsOpen() || !profile.m_pOrders || !profile.m_draftPOrders)
    return LOperationOutcome::Failed("The business is not open.");
  LPurchaseOrderRecord order;
  // An empty number means a new order. A number that is given must be found, or the order is
  // refused, so a changed order is never recorded as a new one by mistake.
  const bool found = !values.number.IsEmpty() && FindPurchaseOrder(profile, order, values.number.c_str());
  if (!values.number.IsEmpty() && !found)
    return LOperationOutcome::Refused(0, "Number", "The purchase order does not exist.");
  // The order was found by its number alone, which does not tell where it is stored; the draft
  // table decides it. An order that is found but has no draft of that number is treated as
  // recorded.
  const bool isDraft = found && LRecordExists(profile.m_draftPOrders->Folder(), values.number.c_str());

  if (values.saveAsDraft) {
    // A draft that already exists is saved over itself. A new order gets a fresh draft, and a
    // recorded order gets one that starts as a copy of its fields, so the recorded order and its
    // stock are not touched.
    if (!found || !isDraft) {
      LPurchaseOrderRecord draft;
      if (found) draft.CopyFields(order);
      order.Reset();
      if (!AssignDraftNumber(&profile, LDocumentKind::kPurchaseOrder, &draft))
        return LOperationOutcome::Failed("No draft number could be had.");
      order.Reset();
      // From here on order is the draft itself, read from the draft table, so the code below is
      // the same for a new draft and an existing one.
      if (!order.Load(profile.m_draftPOrders->Folder(), draft.Key()))
        return LOperationOutcome::Failed("The draft could not be read back.");
      draft.Reset();
    }
    values.number = order.Key();
    (void)SaveLineItems(profile, values.lines, LLineItemsSave::kNewItems, LLineItemPrice::kCost);
    // A failure here does not end the save: the draft marks are still set and committed below, and
    // only then does the caller get this outcome.
    LOperationOutcome saved = SaveOrderValues(profile, order, values);
    order.SetDraft(true);
    if (values.workingDraftOf.IsEmpty())
      order.DeleteField(kLWorkingDraftField);
    else
      order.SetString(kLWorkingDraftField, values.workingDraftOf.c_str());
    if (!order.Commit()) return LOperationOutcome::Failed("The purchase order could not be saved.");
    return saved;
  }

  // All refusals of the window's values come before the first write; saving the items, numbering
  // the order and changing stock follow.
  LOperationOutcome outcome = CheckOrderValues(profile, values, answers);
  if (!outcome.IsSaved()) return outcome;
  outcome = SaveLineItems(profile, values.lines, LLineItemsSave::kNewItems, LLineItemPrice::kCost);
  if (!outcome.IsSaved()) return outcome;
  // A new order takes a draft number first and is then recorded through the same path as an
  // existing draft. An existing draft needs neither step, since its stock was not booked when it
  // was saved.
  if (!found) {
    if (!AssignDraftNumber(&profile, LDocumentKind::kPurchaseOrder, &order))
      return LOperationOutcome::Failed("No draft number could be had.");
    values.number = order.Key();
  } else if (!isDraft) {
    // This must come before SaveOrderValues, while the order still holds its stored lines. With a
    // quantity of 5 stored and 8 entered, 5 is taken back here and 8 is booked after the save, so
    // stock changes by 3.
    AdjustStockForPurchaseOrder(profile, order, -1);
  }
  outcome = SaveOrderValues(profile, order, values);
  // The record is let go here because the draft is next recorded by its number and then read again
  // into another record.
  order.Reset();
  if (!outcome.IsSaved()) return outcome;
  // New orders and drafts both stand in the draft table now and are turned into recorded orders
  // here. An order that was already recorded has no draft of its number and passes by.
  if (LRecordExists(profile.m_draftPOrders->Folder(), values.number.c_str()) &&
      !RecordPurchaseOrderDraft(profile, values.number, false))
    return LOperationOutcome::Failed("No purchase order number could be had.");
  // The stock is booked from what was really stored. values.number is used for the lookup because
  // order has been reset.
  LPurchaseOrderRecord recorded;
  if (!recorded.Load(profile.m_pOrders->Folder(), values.number.c_str()))
    return LOperationOutcome::Failed("The recorded purchase order could not be read back.");
  AdjustStockForPurchaseOrder(profile, recorded, 1);
  recorded.SetDraft(false);
  recorded.DeleteField(kLWorkingDraftField);  // a working draft recorded is a working draft no more
  if (!recorded.Commit()) return LOperationOutcome::Failed("The purchase order could not be saved.");
  return LOperationOutcome::Saved();
}

// Runs all steps as one store step, so the partial writes of a failed recording do not stay. The
// caller's values can still differ after a failure: blank lines may be gone and a number may have
// been set.
LOperationOutcome RecordPurchaseOrder(LProfile& profile, LPurchaseOrderValues& values, const LAnswers& answers) {
  return LInOneStoreStep("The purchase order could not be written to disk.",
                         [&] { return RecordPurchaseOrderInSteps(profile, values, answers); });
}

// ---- Bills ---------------------------------------------------------------------------------------

namespace {

// The rate index of an allocation line's tax: the default rate for "Default", 0 for "None", rate k
// for its name, -1 for an empty or unknown name.
int LineRate(const LDataRecord& tax, const char* name) {
  // The answer is only used as a rate from 1 up: CalculateBillAllocation skips a line with 0 or
  // -1, so an unknown tax name adds no tax and raises no error.
  if (strcmp(name, "Default") == 0) return tax.GetInt("DefaultRate", 0);
  if (strcmp(name, "None") == 0) return 0;
  const int k = *name ? FindTaxIndexByName(tax, name) : 0;
  return k > 0 ? k : -1;
}

// A stored TrackTaxPaid setting decides; the country only supplies the value for a business that
// has none stored.
bool TracksTaxPaid(const LDataRecord& options) { return options.GetInt("TrackTaxPaid", IsCountryNotUSOrHK() ? 1 : 0) != 0; }

// A line's signed amount; false when its text is no amount.
bool SignedLineAmount(const LProfile& profile, const LBillAllocationLine& line, int64_t* amount) {
  // The side of a line comes from its credit flag alone, so a typed minus sign is dropped first. A
  // text of -5 gives 5 on a debit line and -5 on a credit line.
  if (!LParseTypedAmount(profile, line.amount.c_str(), amount)) return false;
  if (*amount < 0) *amount = -*amount;
  if (line.credit) *amount = -*amount;
  return true;
}

// The first allocation line of the account, tax and side gets the amount added; else a new line.
void AddOrMergeAllocationLine(const LProfile& profile, LBillEntryValues& values, const char* account, int64_t amount,
                              const char* taxName, bool credit) {
  // The amount is expected without a sign, since the side is carried by credit. Zero amounts and
  // missing accounts add nothing.
  if (amount == 0 || !account || !*account) return;
  for (LBillAllocationLine& line : values.lines) {
    // All three must be equal. A tax of 300 from one order and 200 from the next on the same
    // account and side become one line of 500, while a credit on that account stays a line of its
    // own.
    if (line.account == account && line.taxName == taxName && line.credit == credit) {
      int64_t sum = profile.ParseMoney(line.amount.c_str()) + amount;
      profile.FormatAmount(sum, line.amount);
      return;
    }
  }
  LBillAllocationLine line;
  line.account = account;
  profile.FormatAmount(amount, line.amount);
  line.taxName = taxName;
  line.credit = credit;
  values.lines.push_back(line);
}

}  // namespace

// Adds up the signed lines and, when tax paid is tracked, the tax that belongs to them, and
// compares the sum with the bill's amount. Lines hold amounts without tax. With a plain rate of 20
// percent, a line of 10000 becomes 12000 gross, 2000 of it is tax, and 12000 is allocated; a bill
// of 12000 then has outOfBalance 0. On false, out may be only partly filled and must not be used.
bool CalculateBillAllocation(const LProfile& profile, const LBillEntryValues& values, LBillAllocation& out) {
  LDataRecord tax, options, invoice;
  // Without a data store the three records stay empty and the defaults given at each read apply.
  if (profile.m_dataStore) {
    (void)LReadMiscRecord(profile, kMiscTax, tax);
    (void)LReadMiscRecord(profile, kMiscOptions, options);
    (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
  }
  const int rates = ReadTaxSystem(tax);
  // One slot more than there are rates, because rates are numbered from 1; slot 0 is not used for
  // any rate.
  out.taxes.assign(static_cast<size_t>(rates) + 1, 0);
  std::vector<int64_t> taxable(static_cast<size_t>(rates) + 1, 0);
  const bool tracked = TracksTaxPaid(options);
  int64_t allocated = 0;
  for (const LBillAllocationLine& line : values.lines) {
    int64_t amount = 0;
    // A text that is no amount and a sum too large for 64 bits both end the calculation with
    // false.
    if (!SignedLineAmount(profile, line, &amount) || __builtin_add_overflow(allocated, amount, &allocated)) return false;
    // Without tracking, lines carry no tax of their own, so their amounts alone are what has been
    // allocated.
    if (!tracked) continue;
    const int rate = LineRate(tax, line.taxName.c_str());
    if (rate < 1 || rate > rates) continue;
    int64_t gross = 0;
    // The gross amounts are gathered per rate and the tax is worked out once from each sum, so the
    // rounding happens per rate and not per line.
    if (CalculateGrossFromNet(tax, rate, amount, &gross) != kTaxOk) return false;
    taxable[static_cast<size_t>(rate)] += gross;
  }
  if (tracked && rates > 0) {
    int64_t ignored = 0;
    const LTaxBooking booking =
        invoice.GetInt("DisplayCombinedTaxSeparately", 1) != 0 ? LTaxBooking::kByComponent : LTaxBooking::kCombined;
    if (CalculateTaxAmounts(tax, &ignored, rates, out.taxes.data(), taxable.data(), LTaxPricing::kInclusive,
                            booking) != kTaxOk)
      return false;
    for (int d = 1; d <= rates; ++d) allocated += out.taxes[static_cast<size_t>(d)];
  }
  int64_t amount = 0;
  if (!LParseTypedAmount(profile, values.amount.c_str(), &amount)) return false;
  out.allocated = allocated;
  // Positive when part of the bill still has to be allocated, negative when the lines and their
  // tax exceed it. A blank amount counts as 0.
  out.outOfBalance = amount - allocated;
  return true;
}

// Fills the bill from its linked orders: their totals become the amount, their taxes become lines
// on tax-paid accounts, and whatever is left becomes one line in front. For an order of 12000 with
// 2000 tax this gives a tax line of 2000 and a first line of 10000. Lines already present stay and
// reduce the rest.
void AddLinkedOrderLines(LProfile& profile, LBillEntryValues& values) {
  if (values.linkedOrders.empty() || !profile.m_pOrders) return;
  LDataRecord tax, options;
  if (profile.m_dataStore) {
    (void)LReadMiscRecord(profile, kMiscTax, tax);
    (void)LReadMiscRecord(profile, kMiscOptions, options);
  }
  int64_t sum = 0;
  LShortString field, description, account;
  for (const LShortString& number : values.linkedOrders) {
    LPurchaseOrderRecord order;
    // An order that cannot be loaded adds nothing here; CheckBillValues deals with it when the
    // bill is recorded.
    if (!order.Load(profile.m_pOrders->Folder(), number.c_str())) continue;
    sum += order.GetInt64("Total", 0);
    const int count = order.GetInt("TaxAmountCount", 3);
    for (int d = 1; d <= count; ++d) {
      LFormatShortText(field, "TaxAmount%d", d);
      const int64_t amount = order.GetInt64(field.c_str(), 0);
      if (amount == 0) continue;
      // The order's tax amounts are kept per tax name; the rate of that name books them.
      LShortString name;
      LFormatShortText(field, "TaxAmountName%d", d);
      order.GetString(field.c_str(), "", name);
      // A tax amount without a name is booked by its position, so TaxAmount2 goes to rate 2. A
      // name that matches no rate ends up on rate 1.
      const int rate = name.IsEmpty() ? d : std::max(1, FindTaxIndexByName(tax, name.c_str()));
      GetTaxPaidAccount(tax, profile, rate, description);
      // A tax without an account gets no line but is still part of the order's total, so it falls
      // into the remaining amount that the first line takes.
      if (!FindAccountByDescription(profile, description.c_str(), account)) continue;
      // The choice is None because the line is itself a tax: a rate on it would make
      // CalculateBillAllocation add tax on tax.
      AddOrMergeAllocationLine(profile, values, account.c_str(), amount < 0 ? -amount : amount, "None", amount < 0);
    }
  }
  // Replaces whatever amount was there before. It has to be set before the allocation is
  // calculated, which reads it back from values.
  profile.FormatAmount(sum, values.amount);
  if (sum == 0) return;
  LBillAllocation allocation;
  if (!CalculateBillAllocation(profile, values, allocation) || allocation.outOfBalance == 0) return;
  // The first line takes the rest on the last purchase account, without tax: the orders' tax
  // already stands in the tax lines.
  LShortString last;
  options.GetString("LastAccountPurchases", "General Products Purchased", last);
  if (!FindAccountByDescription(profile, last.c_str(), account)) {
    GetDefaultAccount(options, profile, kAccountPayable, account);
  }
  LBillAllocationLine first;
  first.account = account;
  // A remainder below zero means the lines exceed the orders' total; it is shown as a positive
  // amount on the credit side.
  first.credit = allocation.outOfBalance < 0;
  profile.FormatAmount(allocation.outOfBalance < 0 ? -allocation.outOfBalance : allocation.outOfBalance, first.amount);
  first.taxName = "None";
  values.lines.insert(values.lines.begin(), first);
}

namespace {

// The allocation must have been calculated from these same values. Besides checking, this turns
// the payable account's description into its account number in payableNumber, which the caller
// stores in the bill. The first failing check gives the answer.
LOperationOutcome CheckBillValues(LProfile& profile, const LBillEntryValues& values, const LAnswers& answers,
                                  const LBillAllocation& allocation, LShortString& payableNumber) {
  for (const LBillAllocationLine& line : values.lines) {
    int64_t amount = 0;
    if (!SignedLineAmount(profile, line, &amount))
      return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "Lines", "Please enter a valid amount.");
    if (!profile.m_dataStore || line.account.IsEmpty()) continue;
    LShortString accounts;
    if (!profile.m_dataStore->TablePath(accounts, kAccountsTable) || !LRecordExists(accounts, line.account.c_str()))
      return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "Lines", "Select account.");
  }
  if (allocation.outOfBalance != 0) {
    LShortString allocated;
    profile.FormatAmount(allocation.allocated, allocated);
    LLongString text;
    text.AssignText("You need to allocate the payment amount. The payment amount is ");
    text.Append(values.amount.c_str());
    text.Append(" and you have allocated ");
    text.Append(allocated.c_str());
    text.Append(".");
    return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "Lines", text.c_str());
  }
  if (!LIsValidDateText(values.date.c_str()))
    return LOperationOutcome::Refused(kBillDateControl, "Date", "Please enter a valid date.");
  LOperationOutcome outcome;
  if (!LCheckRecordDate(profile, values.date.c_str(), kBillDateControl, "Date", answers, outcome)) return outcome;
  if (values.payableAccount.IsEmpty() || values.payableAccount == kCreateAccountItem)
    return LOperationOutcome::Refused(kBillPayableControl, "DepositAccount", "Select account.");
  if (!FindAccountByDescription(profile, values.payableAccount.c_str(), payableNumber))
    return LOperationOutcome::Refused(kBillPayableControl, "DepositAccount", "Select account.");
  int64_t amount = 0;
  // The test for 0 is what refuses a blank amount, since LParseTypedAmount accepts blank text as
  // 0.
  if (!LParseTypedAmount(profile, values.amount.c_str(), &amount) || amount == 0)
    return LOperationOutcome::Refused(kBillAmountControl, "Total", "Please enter an amount.");
  if (values.memo.IsEmpty())
    return LOperationOutcome::Refused(kBillMemoControl, "Notes", "Please enter a transaction description.");
  if (values.lines.empty())
    return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "Lines", "Please allocate an amount to account(s).");
  LShortString supplier;
  LTrimmedCopy(values.supplier.c_str(), supplier);
  if (supplier.IsEmpty()) return LOperationOutcome::Refused(kBillSupplierControl, "Supplier", "Select a supplier.");
  // An order a recorded bill has already received cannot be received again (the bill being
  // changed may keep its own).
  LLongString ownLinks;
  // The links are read from the stored bill and not from values, so that only orders it had really
  // received before are treated as its own.
  LBillRecord own;
  if (!values.number.IsEmpty() && own.Load(profile.m_bills->Folder(), values.number.c_str()))
    own.GetLongString("LinkedPONumbers", "", ownLinks);
  own.Reset();
  for (const LShortString& number : values.linkedOrders) {
    LPurchaseOrderRecord order;
    // Inside the loop this name hides the bill record above. It is true for an order the stored
    // bill already lists: such an order has Status 1 from that recording, and without this
    // exception the bill could not be saved again.
    const bool own = LCsvListContains(ownLinks.c_str(), number.c_str());
    if (!profile.m_pOrders || !order.Load(profile.m_pOrders->Folder(), number.c_str())) {
      // An order deleted since it was linked (by another user, say) is not received by a new link;
      // a link the bill already keeps stays as it was.
      if (own) continue;
      LLongString message;
      message.AppendFormat("The purchase order %s no longer exists; another user may have deleted it. Close this "
                           "window and enter the bill again.",
                           number.c_str());
      return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "LinkedPONumbers", message.c_str());
    }
    if (order.GetInt("Status", 0) == 1 && !own)
      return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "LinkedPONumbers",
                                        "Payment for this purchase order is already done.");
  }
  return LOperationOutcome::Saved();
}

}  // namespace

// Records a new bill or replaces a stored one. After the checks it fills the record, tests whether
// it can be posted, takes the old transaction and balance back, posts and commits, adds the new
// total to the supplier's balance, applies payments and marks the linked orders. The order counts:
// until the posting check has passed, nothing is written, and old values are read before the
// record is overwritten.
static LOperationOutcome RecordBillInSteps(LProfile& profile, LBillEntryValues& values, const LAnswers& answers) {
  if (!profile.IsOpen() || !profile.m_bills || !profile.m_suppliers)
    return LOperationOutcome::Failed("The business is not open.");
  LBillAllocation allocation;
  // The calculation only says that it failed, so the bill's amount is parsed again to find the
  // cause: if it is no amount, the total is refused, otherwise the lines are.
  if (!CalculateBillAllocation(profile, values, allocation)) {
    int64_t ignored = 0;
    if (!LParseTypedAmount(profile, values.amount.c_str(), &ignored))
      return LOperationOutcome::Refused(kBillAmountControl, "Total", "Please enter an amount.");
    return LOperationOutcome::Refused(kPurchaseEntryBillLinesControl, "Lines", "Please enter a valid amount.");
  }
  LShortString payable;
  LOperationOutcome outcome = CheckBillValues(profile, values, answers, allocation, payable);
  if (!outcome.IsSaved()) return outcome;
  LBillRecord bill;
  const bool editing = !values.number.IsEmpty();
  if (editing && !bill.Load(profile.m_bills->Folder(), values.number.c_str()))
    return LOperationOutcome::Refused(0, "Number", "The bill does not exist.");

  LDataRecord options, tax;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  LShortString oldSupplier;
  // Taken before the fields are overwritten: the supplier's balance has to be lowered by the
  // stored total, not by the new one.
  const int64_t oldTotal = editing ? bill.GetInt64("Total", 0) : 0;
  LBillRecord old;  // the stored bill's fields, for taking its transaction out
  if (editing) {
    bill.GetString("Supplier", "", oldSupplier);
    old.CopyFields(bill);
  }
  int64_t amount = profile.ParseMoney(values.amount.c_str());
  LShortString supplierKey;
  LDataRecord supplier;
  // These terms apply when the supplier is not on file yet, and are also the defaults for a
  // supplier record without such fields.
  int terms = 2, termsDays = 30;
  if (FindSupplierKey(profile, values.supplier.c_str(), supplierKey) &&
      supplier.Load(profile.m_suppliers->Folder(), supplierKey.c_str())) {
    terms = supplier.GetInt("PaymentTerms", 2);
    termsDays = supplier.GetInt("PaymentTermsDays", 30);
  }
  supplier.Reset();
  LShortString reference;
  LTrimmedCopy(values.reference.c_str(), reference);
  LShortString linked;
  for (const LShortString& number : values.linkedOrders) {
    if (!linked.IsEmpty()) linked.Append(",");
    linked.Append(number.c_str());
  }
  bill.SetString("Date", values.date.c_str());
  bill.SetString("DueDate", values.dueDate.c_str());
  bill.SetString("Supplier", values.supplier.c_str());
  bill.SetInt("BillPaymentTerms", terms);
  bill.SetInt("BillPaymentTermsDays", termsDays);
  bill.SetString("Notes", values.memo.View());
  bill.SetInt64("Total", amount);
  bill.SetInt("ItemCount", static_cast<int>(values.lines.size()));
  bill.SetString("DepositAccount", payable.c_str());
  // ReadBillEntryValues turns shipping costs into an allocation line, so a bill that is read,
  // changed and recorded has them among its lines. Left in this field they would count twice.
  bill.SetInt64("ShippingCosts", 0);
  bill.SetString("LinkedPONumbers", linked.c_str());
  bill.SetString("ReferenceText", reference.c_str());
  LShortString field;
  int n = 0;
  int64_t vatPaid = 0;
  LShortString paidDescription, paidAccount;
  GetTaxPaidAccount(tax, profile, 1, paidDescription);
  (void)FindAccountByDescription(profile, paidDescription.c_str(), paidAccount);
  for (const LBillAllocationLine& line : values.lines) {
    // Line items run parallel to the lines but may be fewer; a line without one uses this empty
    // item and so takes the memo as its description and has no code.
    const LBillLineItem noItem;
    // The index is used before n is raised: the first line reads lineItems[0] and is stored as
    // Item1.
    const LBillLineItem& item = size_t(n) < values.lineItems.size() ? values.lineItems[size_t(n)] : noItem;
    ++n;
    // The result needs no test here, because CheckBillValues has already parsed each of these
    // lines.
    int64_t signedAmount = 0;
    (void)SignedLineAmount(profile, line, &signedAmount);
    LFormatShortText(field, "Item%dAccount", n);
    bill.SetString(field.c_str(), line.account.c_str());
    LFormatShortText(field, "Item%dQty", n);
    // With a quantity of 1 the unit value carries the whole line amount, negative for a credit
    // line.
    bill.SetDouble(field.c_str(), 1.0);
    LFormatShortText(field, "Item%dDescription", n);
    bill.SetString(field.c_str(), item.description.IsEmpty() ? values.memo.View() : item.description.View());
    LFormatShortText(field, "Item%dCode", n);
    if (!item.code.IsEmpty())
      bill.SetString(field.c_str(), item.code.c_str());
    else if (bill.HasField(field.c_str()))
      bill.DeleteField(field.c_str());
    LFormatShortText(field, "Item%dUnitValue", n);
    bill.SetInt64(field.c_str(), signedAmount);
    LFormatShortText(field, "Item%dTaxName", n);
    bill.SetString(field.c_str(), line.taxName.c_str());
    // Tax can also be entered as a line on the tax-paid account of rate 1. Such lines count as tax
    // paid together with the taxes calculated below.
    if (!paidAccount.IsEmpty() && line.account == paidAccount.c_str()) vatPaid += signedAmount;
  }
  const int rates = ReadTaxSystem(tax);
  LShortString name;
  for (int d = 1; d <= rates; ++d) {
    const int64_t paid = d < static_cast<int>(allocation.taxes.size()) ? allocation.taxes[static_cast<size_t>(d)] : 0;
    LFormatShortText(field, "TaxAmount%d", d);
    if (paid != 0) {
      bill.SetInt64(field.c_str(), paid);
      ReadTaxName(tax, d, name);
      LFormatShortText(field, "TaxAmountName%d", d);
      bill.SetString(field.c_str(), name.c_str());
      vatPaid += paid;
    } else if (bill.HasField(field.c_str())) {
      // A tax from an earlier recording that no longer applies is set to 0. Without this, a bill
      // whose taxes were read back as lines would hold them twice.
      bill.SetInt64(field.c_str(), 0);
    }
  }
  if (IsCountryGB()) bill.SetInt64("TotalVatPaid", vatPaid);

  // The new transaction must be postable before the stored one is taken out.
  LShortString error;
  // Only a test: it comes before the first write, so a bill that cannot be posted costs no number
  // and leaves the stored transaction in place.
  if (!CheckBillPosting(profile, bill, error)) {
    bill.AttachStorage(nullptr);  // the stored bill stays as it is
    return LOperationOutcome::Failed(error.c_str());
  }
  if (!values.lines.empty()) {
    LShortString misc, description;
    // The account of the last line is remembered by its description; AddLinkedOrderLines uses it
    // for the first line of the next bill made from orders.
    GetAccountDescription(profile, values.lines.back().account.c_str(), description);
    if (LOpenMiscTable(profile, misc) && !description.IsEmpty()) {
      LDataRecord settings;
      settings.Get(misc.c_str(), kMiscOptions);
      settings.SetString("LastAccountPurchases", description.c_str());
      (void)settings.Commit();
    }
  }
  // With kNone, a supplier on file is left unchanged and a new one is created, before its balance
  // and due date are worked on below.
  if (!KeepSupplier(profile, values.supplier.c_str(), values.supplierAddress, LStoredMethod::kNone))
    return LOperationOutcome::Failed("The supplier could not be saved.");

  if (editing) {
    (void)UnpostBill(profile, old);  // a bill never posted has nothing to take back
    // The stored total leaves the old supplier here and the new one is added further down. A bill
    // changed from 100 to 130 raises the balance by 30; if the supplier changed too, the old one
    // loses 100 and the new one gains 130.
    if (AddToSupplierBalance(profile, oldSupplier.c_str(), -oldTotal) == LBalanceMove::kSaveFailed)
      return LOperationOutcome::Failed("The supplier's balance could not be changed. Nothing was recorded.");
  }
  // A number is taken only now, when the checks have passed.
  if (!editing && !NumberNewBill(profile, bill))
    return LOperationOutcome::Failed("No bill number could be had.");
  values.number = bill.Key();
  const bool posted = PostBill(profile, bill, values.userName.c_str(), error);
  if (!posted || !bill.Commit()) {
    // Nothing of this recording stays: its transaction goes, its unsaved fields are dropped, and
    // a bill being changed gets its stored transaction and Total back.
    if (posted) (void)UnpostBill(profile, bill);
    const LShortString number = values.number;
    bill.AttachStorage(nullptr);
    if (!editing) {
      (void)LDeleteRecordedDocument(profile, LDocumentKind::kBill, number.c_str());
      values.number.Clear();
    } else {
      LBillRecord stored;
      LShortString ignored;
      if (stored.Load(profile.m_bills->Folder(), number.c_str()))
        (void)PostBill(profile, stored, values.userName.c_str(), ignored);
      stored.AttachStorage(nullptr);  // its reference is unchanged: nothing to save
      (void)AddToSupplierBalance(profile, oldSupplier.c_str(), oldTotal);
    }
    // The text comes from PostBill when posting failed; when only the commit failed it is empty,
    // and the general message is used.
    return LOperationOutcome::Failed(error.IsEmpty() ? "The bill could not be saved." : error.c_str());
  }
  // The record is let go before the payment functions below work on the same bill by its number.
  bill.Reset();
  // A balance that could not be saved fails the bill, whose step then drops: never a bill on file
  // that its supplier's balance does not hold.
  const LBalanceMove move = AddToSupplierBalance(profile, values.supplier.c_str(), amount);
  if (move == LBalanceMove::kOverflow) return LOperationOutcome::Failed("The supplier's balance cannot hold the bill.");
  if (move == LBalanceMove::kSaveFailed)
    return LOperationOutcome::Failed("The supplier's balance could not be changed. Nothing was recorded.");
  // A credit the supplier holds (a payment not yet applied) pays a new bill at once.
  if (editing) (void)RebalanceOverpaidBill(profile, values.number.c_str());
  else (void)ApplyUnappliedPaymentsToBill(profile, values.number.c_str());
  // When the bill moved to another supplier, the old one may have lost its oldest open bill, so
  // both due dates are reckoned again.
  if (editing && !(oldSupplier == values.supplier.c_str())) UpdateSupplierOldestDue(profile, oldSupplier.c_str());
  UpdateSupplierOldestDue(profile, values.supplier.c_str());
  if (!SetDocumentsStatus(profile, LDocumentKind::kPurchaseOrder, linked.c_str(), 1))
    return LOperationOutcome::Failed("A linked purchase order could not be marked received.");
  // Reached only on success: after a failure the caller still holds its links for another try.
  values.linkedOrders.clear();
  return LOperationOutcome::Saved();
}

LOperationOutcome RecordBill(LProfile& profile, LBillEntryValues& values, const LAnswers& answers) {
  const LOperationOutcome outcome = LInOneStoreStep("The bill could not be written to disk.",
                                                    [&] { return RecordBillInSteps(profile, values, answers); });
  // The step's own reckoning reads the supplier's bills before the step has put the new one on
  // disk: the oldest due date is reckoned again from the books as they now are.
  if (outcome.IsSaved()) UpdateSupplierOldestDue(profile, values.supplier.c_str());
  return outcome;
}

namespace {

// A line of a bill read back: the account, the signed amount as an unsigned money text and a
// credit flag, and the tax choice.
void AddReadLine(const LProfile& profile, LBillEntryValues& out, const char* account, int64_t amount,
                 const char* taxName) {
  // Turns a stored amount into the form SignedLineAmount reads: -250 becomes the text for 250 with
  // the credit flag set, and reading it gives -250 again. Zero is a line on the debit side.
  LBillAllocationLine line;
  line.account = account;
  profile.FormatMoney(amount < 0 ? -amount : amount, line.amount);
  line.taxName = taxName;
  line.credit = amount < 0;
  out.lines.push_back(line);
}

// The bill's shipping costs: a line on the freight-paid account of the costs without their tax
// (the rate of ShippingTax, or the rate its shipping tax name names; prices including tax; none
// for an exempt bill), with that rate as its choice when the tax paid is tracked, and otherwise a
// second line of the tax on the rate's tax-paid account.
void AddShippingLines(const LProfile& profile, const LBillRecord& bill, const LDataRecord& tax, bool exempt,
                      bool taxTracked, LBillEntryValues& out) {
  // For costs of 12000 that include 20 percent tax, the freight line gets 10000. When tax paid is
  // tracked the line names the rate and no tax line follows; otherwise a second line holds the
  // 2000. Both ways the lines account for the whole 12000.
  const int64_t shipping = bill.GetInt64("ShippingCosts", 0);
  if (shipping == 0) return;
  int rate = bill.GetInt("ShippingTax", 0);
  LShortString name, description, number;
  if (rate == 0) {
    bill.GetShippingTaxName(name);
    // A rate index of 0 means the bill may only hold a tax name. The first rate with exactly that
    // name is taken; with no match the rate stays 0 and the costs are treated as untaxed.
    for (int k = 1; k <= ReadTaxSystem(tax) && rate == 0 && !name.IsEmpty(); ++k) {
      LShortString candidate;
      ReadTaxName(tax, k, candidate);
      if (candidate == name) rate = k;
    }
  }
  int64_t taxAmount = 0;
  // If the tax cannot be calculated it counts as 0, and the full costs stay on the freight line.
  if (!exempt && rate > 0 && CalculateTaxForRate(tax, rate, shipping, true, &taxAmount) != kTaxOk) taxAmount = 0;
  name.Clear();
  if (rate > 0) ReadTaxName(tax, rate, name);
  GetFreightPaidAccount(bill, profile, description);
  // The line is added even without a freight account, with the account left empty, so the amount
  // stays visible in the allocation.
  if (!FindAccountByDescription(profile, description.c_str(), number)) number.Clear();
  AddReadLine(profile, out, number.c_str(), shipping - taxAmount, taxTracked ? (name.IsEmpty() ? "None" : name.c_str()) : "");
  if (taxTracked || taxAmount == 0) return;
  GetTaxPaidAccount(tax, profile, rate, description);
  if (FindAccountByDescription(profile, description.c_str(), number)) AddReadLine(profile, out, number.c_str(), taxAmount, "");
}

}  // namespace

// The way back from a stored bill to the window's values: first shipping, then the item lines,
// then, without tracking, the stored taxes as lines. maxItemLines limits only the item lines.
// taxTracked must match how the values will be used, since it decides whether tax is a choice on a
// line or a line of its own.
void ReadBillEntryValues(const LProfile& profile, const LBillRecord& bill, bool taxTracked, int maxItemLines,
                         LBillEntryValues& out) {
  // Clears whatever out held, so fields that are not set below, such as linkedOrders, come back
  // empty.
  out = LBillEntryValues();
  out.number = bill.Key();
  bill.GetString("Supplier", "", out.supplier);
  bill.GetLongString("Address", "", out.supplierAddress);
  LTime date = 0;
  LShortString text;
  bill.GetString("Date", "", text);
  LParseDateTime(&date, text.c_str(), "00:00:00");
  LFormatDate(date, out.date);
  bill.GetString("DueDate", "", text);
  // A bill without a due date gets one from its terms, counted in days from midnight of the bill
  // date. The extra hour lands on 01:00 of the due day, so an hour lost to a clock change still
  // gives the right date. With terms of 1 or less the due date stays empty.
  if (text.IsEmpty() && bill.GetInt("PaymentTerms", 2) > 1) {
    LFormatDate(date + 3600 + int64_t(bill.GetInt("BillPaymentTermsDays", 30)) * 86400, out.dueDate);
  } else if (!text.IsEmpty()) {
    LTime due = 0;
    LParseDateTime(&due, text.c_str(), "00:00:00");
    LFormatDate(due, out.dueDate);
  }
  bill.GetLongString("Notes", "", out.memo);
  profile.FormatMoney(bill.GetInt64("Total", 0), out.amount);
  bill.GetString("DepositAccount", "", text);
  // The bill stores the account's number while the window shows its description; an account that
  // gives no description is replaced by the default payable account.
  GetAccountDescription(profile, text.c_str(), out.payableAccount);
  if (out.payableAccount.IsEmpty()) GetDefaultAccountDescription(profile, kAccountPayable, out.payableAccount);
  bill.GetString("ReferenceText", "", out.reference);

  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const bool noDiscount = AreLineDiscountsIgnored(profile);
  const bool exempt = bill.GetInt("TaxRate", 0) == 1;
  AddShippingLines(profile, bill, tax, exempt, taxTracked, out);
  LShortString field, account, taxName;
  const int count = bill.GetInt("ItemCount", 0);
  for (int n = 1; n <= count && n <= maxItemLines; ++n) {
    LFormatShortText(field, "Item%dAccount", n);
    bill.GetString(field.c_str(), "", account);
    LFormatShortText(field, "Item%dQty", n);
    const double quantity = bill.GetDoubleOr(field.c_str(), 0);
    LFormatShortText(field, "Item%dUnitValue", n);
    const double unit = static_cast<double>(bill.GetInt64(field.c_str(), 0));
    LFormatShortText(field, "Item%dDiscount", n);
    const double discount = noDiscount ? 0 : bill.GetDoubleOr(field.c_str(), 0);
    // Rounds to the nearest unit, halves upward: 3 at 333 less 10 percent is 899.1 and gives 899,
    // 1 at 25 less 10 percent is 22.5 and gives 23, and -22.5 gives -22.
    const int64_t amount = static_cast<int64_t>(std::floor(quantity * unit * (100 - discount) / 100 + 0.5));
    LFormatShortText(field, "Item%dTaxName", n);
    bill.GetString(field.c_str(), "", taxName);
    // An exempt bill overrides what its lines name. Without tracking the choice is left empty,
    // since the taxes then follow as lines.
    const char* choice = exempt ? "None" : taxName.IsEmpty() ? "Default" : taxName.c_str();
    AddReadLine(profile, out, account.c_str(), amount, taxTracked ? choice : "");
  }
  // Without tracking, the stored taxes are lines on the tax-paid accounts of their rates.
  if (taxTracked) return;
  const int taxes = bill.GetInt("TaxAmountCount", 3);
  LShortString description, number;
  // The limit of 100 bounds the loop whatever count the record holds. A record without a count is
  // read for three taxes.
  for (int k = 1; k <= taxes && k <= 100; ++k) {
    LFormatShortText(field, "TaxAmount%d", k);
    const int64_t amount = bill.GetInt64(field.c_str(), 0);
    if (amount == 0) continue;
    // The position of the amount is its rate, as RecordBillInSteps stores it: TaxAmount2 goes to
    // the tax-paid account of rate 2.
    GetTaxPaidAccount(tax, profile, k, description);
    if (FindAccountByDescription(profile, description.c_str(), number)) AddReadLine(profile, out, number.c_str(), amount, "");
  }
}
