// Purchase orders first (finding, recording drafts, stock, deletion, default tax, re-total), then
// bills (finding, numbering, recording drafts, re-total, copying an order, the tax-paid repair).
#include "business/documents/purchase_records.h"

#include <strings.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_deletion.h"
#include "business/documents/item_stock.h"
#include "business/documents/supplier_balance.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_table.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// Loads number from the first of the two tables that has it.
bool LoadFromEither(LDataRecord& record, const LTableHandle* first, const LTableHandle* second, const char* number) {
  if (!number || !*number) return false;
  // The first table wins when both hold the number. A table that is not open is passed over.
  if (first && record.Load(first->Folder(), number)) return true;
  return second && record.Load(second->Folder(), number);
}

// The sample of number that the context keeps in memory for the table (a preview's), bound to it.
bool LoadPurchaseSample(const LProfile& profile, const char* table, LDataRecord& record, const char* number) {
  LQZTempRecordStorage* samples = number && *number ? profile.FindSampleTable(table) : nullptr;
  return samples && samples->Load(&record, number);
}

// Copies the live fields of the draft of number into recorded, numbers and creates it through
// assign, then drops the in-memory copy and reads the new file back (so a later save never writes
// the copy's fields over what another process changed since). False, nothing written, when there
// is no such draft or no number could be had.
template <typename Assign>
bool RecordFromDraft(const char* drafts, const char* number, LDataRecord& recorded, Assign assign) {
  LDataRecord draft;
  if (!drafts || !draft.Load(drafts, number)) return false;
  recorded.CopyFields(draft);
  // Set before assign creates the recorded document, so the new record does not start out marked
  // as a draft.
  recorded.SetString("IsDraft", "0");
  draft.Reset();
  if (!assign()) return false;
  // The key and folder are copied into strings of their own, because they are needed for the load
  // after the record has been detached from its storage.
  const LShortString key(recorded.Key());
  const char* table = LRecordTableFolder(recorded);
  const LShortString folder(table ? table : "");
  recorded.AttachStorage(nullptr);
  return !folder.IsEmpty() && recorded.Load(folder.c_str(), key.c_str());
}

}  // namespace

// ---- Purchase orders -----------------------------------------------------------------------------

bool FindPurchaseOrder(LProfile& profile, LPurchaseOrderRecord& order, const char* number) {
  // The samples come last and are looked up under the draft table's name, so a stored order takes
  // precedence over a sample with the same number.
  return LoadFromEither(order, profile.m_pOrders.get(), profile.m_draftPOrders.get(), number) ||
         LoadPurchaseSample(profile, LDraftPOrderList::kTableName, order, number);
}

bool RecordPurchaseOrderDraft(LProfile& profile, LShortString& number, bool keepDraft) {
  if (!profile.m_draftPOrders || !profile.m_pOrders || !profile.m_suppliers || number.IsEmpty()) return false;
  LPurchaseOrderRecord recorded;
  // The callback gives the record its number among the recorded orders; if that fails, the draft
  // and the caller's number stay as they were.
  if (!RecordFromDraft(profile.m_draftPOrders->Folder(), number.c_str(), recorded,
                       [&] { return AssignRecordedNumber(&profile, LDocumentKind::kPurchaseOrder, &recorded, nullptr); }))
    return false;
  // number is about to take the recorded key, and the draft's key is still needed to delete it.
  const LShortString draft = number;
  number = recorded.Key();
  // The draft goes only after the recorded order exists. A failed deletion is ignored, since the
  // order itself is already recorded.
  if (!keepDraft) (void)LDeleteRecord(profile.m_draftPOrders->Folder(), draft.c_str());
  LShortString supplier, key;
  recorded.GetString("Supplier", "", supplier);
  if (FindSupplierKey(profile, supplier.c_str(), key))
    (void)SetExistingRecordText(profile.m_suppliers->Folder(), key.c_str(), "LastOrder", number.c_str());
  return true;
}

void AdjustStockForPurchaseOrder(const LProfile& profile, const LDocumentRecord& order, int sign) {
  AdjustItemStock(profile, order, sign);
}

LOperationOutcome DeletePurchaseOrder(LProfile& profile, const char* number) {
  // Without open tables or a number there is nothing to delete, which counts as success.
  if (!profile.IsOpen() || !profile.m_pOrders || !profile.m_draftPOrders || !number || !*number)
    return LOperationOutcome::Saved();
  return LInOneStoreStep("The purchase order could not be deleted on disk.", [&] {
    LPurchaseOrderRecord order;
    // A draft with this number is removed first, and then the recorded order with the same number
    // is looked for, so one call clears both tables.
    if (order.Load(profile.m_draftPOrders->Folder(), number)) {
      order.Reset();
      if (!LDeleteRecord(profile.m_draftPOrders->Folder(), number))
        return LOperationOutcome::Failed("The draft purchase order could not be deleted.");
    }
    if (!order.Load(profile.m_pOrders->Folder(), number)) return LOperationOutcome::Saved();
    // The stock is taken back while the order is still loaded, since its lines supply the
    // quantities.
    if (!AdjustItemStock(profile, order, -1))
      return LOperationOutcome::Failed("The stock of the purchase order could not be taken back.");
    order.Reset();
    if (!LDeleteRecordedDocument(profile, LDocumentKind::kPurchaseOrder, number)) {
      // The stock has already been taken back, so the order that remains is read again and its
      // effect applied once more: -1 and then +1 leave the stock as before.
      LPurchaseOrderRecord stored;
      if (stored.Load(profile.m_pOrders->Folder(), number)) (void)AdjustItemStock(profile, stored, 1);
      return LOperationOutcome::Failed("The purchase order could not be deleted.");
    }
    return LOperationOutcome::Saved();
  });
}

void StorePurchaseOrderDefaultTax(const LDataRecord& tax, LDocumentRecord& document, int index) {
  // An index of 0 or below stands for no tax; all three default tax settings are overwritten so
  // that none of an earlier rate remains.
  if (index <= 0) {
    document.SetDefaultTaxName("None");
    document.SetDefaultCombinedTaxName("");
    document.SetDefaultTaxRate(0, 0, false);
    return;
  }
  LShortString name, combined, rateField, rateText;
  ReadTaxName(tax, index, name);
  ReadTaxCombined(tax, index, combined);
  LFormatShortText(rateField, "TaxRate%d", index);
  tax.GetString(rateField.c_str(), "", rateText);
  double first = 0, second = 0;
  bool compound = false;
  // A result of -1 marks a text with two rates, and the parsed values are kept. For any other
  // result the text is read as one number: "7.5" gives 7.5 with a second rate of 0, and an empty
  // text gives 0.
  if (ParseTaxRateText(rateText.c_str(), &first, &second, &compound) != -1) {
    first = strtod(rateText.c_str(), nullptr);  // a single rate
    second = 0;
    compound = false;
  }
  document.SetDefaultTaxName(name.c_str());
  document.SetDefaultCombinedTaxName(combined.c_str());
  document.SetDefaultTaxRate(first, second, compound);
}

bool IsPurchaseOrderBilled(const LProfile& profile, const char* number) {
  if (!profile.m_bills || !number || !*number) return false;
  // Reads through the recorded bills until one links the order, so the cost grows with the table.
  // Draft bills do not count.
  LDataTableScan scan(profile.m_bills->Folder());
  LLongString linked;
  for (; scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetLongString("LinkedPONumbers", "", linked);
    if (!linked.IsEmpty() && LCsvListContains(linked.c_str(), number)) return true;
  }
  return false;
}

LTaxError RetotalPurchaseOrder(LProfile& profile, LPurchaseOrderRecord& order) {
  // Kept for the comparison below, which decides whether the status and total are touched.
  const int64_t old = order.GetInt64("Total", 0);
  int64_t total = 0;
  // On an error the function returns before it changes Status or Total.
  if (LTaxError e = CalculateDocumentTaxLists(profile, order, false, &total); e != kTaxOk) return e;
  if (total != old) {
    // A changed total sets the status back to 0 unless a recorded bill links the order. The status
    // is tested first, which spares the scan of the bills when it is 0 already. The caller commits
    // the order.
    if (order.GetInt("Status", 0) != 0 && !IsPurchaseOrderBilled(profile, order.Key())) order.SetInt("Status", 0);
    order.SetInt64("Total", total);
  }
  return kTaxOk;
}

// ---- Bills ---------------------------------------------------------------------------------------

bool FindBill(LProfile& profile, LBillRecord& bill, const char* number) {
  // Same order of search as for purchase orders: recorded, draft, then the samples.
  return LoadFromEither(bill, profile.m_bills.get(), profile.m_draftBills.get(), number) ||
         LoadPurchaseSample(profile, LRecordedBillList::kTableName, bill, number);
}

bool NumberNewBill(LProfile& profile, LBillRecord& bill) {
  LShortString misc, prefix;
  if (!profile.m_bills || !LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  (void)options.Load(misc.c_str(), kMiscOptions);
  options.GetString("RefPrefixPurchases", "PRC", prefix);
  // Released before numbering, because the counter lives in this same settings record and is
  // handled there through the table.
  options.Reset();
  // The counter holds pointers into misc and prefix, so both strings must outlive the numbering
  // call.
  LNumberCounter counter{misc.c_str(), kMiscOptions, "RefNumberPurchases", 10000, LNumberPrefix::kFixed,
                         prefix.c_str()};
  return LNumberNewDocument(counter, profile.m_bills->Folder(), &bill);
}

bool RecordBillDraft(LProfile& profile, LShortString& number) {
  if (!profile.m_draftBills || !profile.m_bills || !profile.m_suppliers || number.IsEmpty()) return false;
  LBillRecord recorded;
  if (!RecordFromDraft(profile.m_draftBills->Folder(), number.c_str(), recorded,
                       [&] { return AssignRecordedNumber(&profile, LDocumentKind::kBill, &recorded, nullptr); }))
    return false;
  LShortString supplier;
  recorded.GetString("Supplier", "", supplier);
  const int64_t total = recorded.GetInt64("Total", 0);
  // A bill with a total of 0 leaves the supplier's balance alone.
  if (total != 0) {
    const LBalanceMove move = AddToSupplierBalance(profile, supplier.c_str(), total);
    // A supplier without a balance record is accepted and the bill stands. Other failures undo the
    // recording, so that no recorded bill is missing from the balance.
    if (move != LBalanceMove::kMoved && move != LBalanceMove::kNoCustomer) {
      const LShortString key(recorded.Key());
      // The key is copied above because Reset lets go of the record that owns it. The draft has
      // not been deleted yet, so it survives the undo and can be recorded again.
      recorded.Reset();
      (void)LDeleteRecordedDocument(profile, LDocumentKind::kBill, key.c_str());
      return false;
    }
  }
  const LShortString draft = number;
  number = recorded.Key();
  (void)LDeleteRecord(profile.m_draftBills->Folder(), draft.c_str());
  LShortString key;
  // Runs once the bill is recorded, so that its due date can count. This and the note of the last
  // bill do not affect the result.
  UpdateSupplierOldestDue(profile, supplier.c_str());
  if (FindSupplierKey(profile, supplier.c_str(), key)) {
    (void)SetExistingRecordText(profile.m_suppliers->Folder(), key.c_str(), "LastBill", number.c_str());
  }
  return true;
}

bool CopyPurchaseOrderToBill(LBillRecord& bill, LProfile& profile, const char* orderNumber) {
  LPurchaseOrderRecord order;
  // Only a recorded order is copied; on failure the bill is unchanged.
  if (!profile.m_pOrders || !orderNumber || !order.Load(profile.m_pOrders->Folder(), orderNumber)) return false;
  LLongString text;
  // Read as long text, the short fields too, so one loop serves them all. A field missing from the
  // order is written to the bill as empty.
  for (const char* field : {"Supplier", "Date", "Address", "ShippingAddress", "ShipBy", "TrackingRef", "Notes",
                            "NotesIternal"}) {
    order.GetLongString(field, "", text);
    bill.SetString(field, text.View());
  }
  // The unsigned cast folds negative values into the large ones: terms 0 and 1 are kept, while -1,
  // 2 and 5 all become 2.
  const uint32_t terms = static_cast<uint32_t>(order.GetInt("PaymentTerms", 2));
  bill.SetInt("BillPaymentTerms", terms <= 1 ? static_cast<int>(terms) : 2);
  bill.SetInt("BillPaymentTermsDays", order.GetInt("PaymentTermsDays", 30));
  bill.SetInt("TaxRate", order.GetInt("TaxRate", 0));
  const int count = order.GetItemCount();
  LShortString field, value;
  for (int line = 0; line < count; ++line) {
    // Item field names count from 1, while the tax calls below take the index from 0: index 0 goes
    // with Item1Code.
    const int n = line + 1;
    for (const char* name : {"Item%dCode", "Item%dDescription", "Item%dQty", "Item%dUnitValue", "Item%dDiscount"}) {
      LFormatShortText(field, name, n);
      order.GetLongString(field.c_str(), "", text);
      bill.SetString(field.c_str(), text.View());
    }
    double first = 0, second = 0;
    // Starts from the order's tax-inclusive flag. When the rates below are set to 0, this value is
    // what the bill line receives.
    bool compound = order.GetInt("IsTaxInclusive", 0) != 0;
    LShortString rates;
    // Only a result of -1 with a non-empty text leads to parsing; otherwise the line gets two zero
    // rates.
    if (order.GetItemTaxRate(line, rates) != -1 || rates.IsEmpty()) {
      first = second = 0;
    } else {
      (void)order.ParseItemTaxRate(line, &first, &second, &compound);
    }
    bill.SetItemTaxRates(line, compound, first, second);
  }
  bill.SetString("OrderNumber", orderNumber);
  // The bill is filled but not committed here; saving it is up to the caller.
  bill.SetInt("ItemCount", count);
  return true;
}

int RecomputeTotalVatPaid(const char* tableFolder) {
  int failed = 0;
  LDataTableScan scan(tableFolder);
  // The reference is to the scan's own record, which Next moves on to the following document, so
  // it is not taken again inside the loop.
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
    int64_t sum = 0;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      // The 9 is the length of "TaxAmount"; the text after it must be the number of a rate.
      if (!f->IsLive() || strncmp(f->m_name, "TaxAmount", 9) != 0) continue;
      const char* digits = f->m_name + 9;
      // Accepts a whole number without a leading zero: TaxAmount1 and TaxAmount12 are summed,
      // while TaxAmount, TaxAmount0, TaxAmount01 and TaxAmount1x are not.
      if (*digits < '1' || *digits > '9' || strspn(digits, "0123456789") != strlen(digits)) continue;
      sum += LParseInt64(f->m_value.c_str());
    }
    // Written after the walk over the fields, since setting a field may change the list being
    // walked. The sum replaces the old value, so repeating the repair gives the same result.
    record.SetInt64("TotalVatPaid", sum);
    // A record that cannot be written is counted and the scan goes on.
    if (!record.Commit()) ++failed;
  }
  return failed;
}

int FixTotalVatPaid(LProfile& profile) {
  int failed = 0;
  for (const char* table : {"Bills", "BillsDrafts", "BillsRecurring"}) {
    LShortString folder;
    // A table that cannot be opened is skipped and does not count as a failure.
    if (profile.m_dataStore && profile.m_dataStore->OpenTable(folder, table)) failed += RecomputeTotalVatPaid(folder);
  }
  return failed;
}

bool RunTaxPaidRepairAtStartup(LProfile& profile) {
  LShortString done, country;
  LGetSetting("UpdateFunctions", "VATPaidFix", "", &done);
  LGetLocaleCountryCode(country);
  // Returns true when there is nothing to do: the repair is marked as done, or the locale's
  // country is not GB.
  if ((!done.IsEmpty() && !(done == "0")) || !(country == "GB")) return true;
  std::vector<std::string> businesses;
  LListMultiBusFolders(businesses);
  businesses.emplace_back("");  // the default business, last
  bool ok = true;
  // ok stands last in the condition so that a failure in one business does not keep the following
  // ones from being repaired. The profile is left on the last business opened.
  for (const std::string& business : businesses) ok = profile.Open(business.c_str()) && FixTotalVatPaid(profile) == 0 && ok;
  // The mark is set only when all businesses succeeded; otherwise a later call goes through them
  // again.
  return ok && LSetCurrentUserSetting("UpdateFunctions", "VATPaidFix", "1");
}

bool RebalanceOverpaidBill(LProfile& profile, const char* billNumber) {
  LShortString payments;
  LDataRecord bill;
  if (!profile.m_bills || !profile.m_dataStore || !profile.m_dataStore->OpenTable(payments, "BillPayments") ||
      !bill.Load(profile.m_bills->Folder(), billNumber))
    return false;
  // What was paid beyond the total: 120 paid on a bill of 100 leaves 20 to take back.
  int64_t excess = bill.GetInt64("AmountPaid", 0) - bill.GetInt64("Total", 0);
  // Let go before the payment calls below, which change what this bill has been paid.
  bill.Reset();
  if (excess <= 0) return false;
  // The keys are gathered first and the scan is closed before anything changes, because the loop
  // below rewrites the payments being scanned.
  std::vector<std::string> keys;
  {
    LDataTableScan scan(payments.c_str());
    for (; scan.Record().IsBound(); scan.Next())
      if (GetBillPaymentAmountForBill(profile, scan.Record(), billNumber) > 0) keys.push_back(scan.Record().Key());
  }
  bool changed = false;
  for (const std::string& key : keys) {
    if (excess <= 0) break;
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str())) continue;
    // Read again here, because moving an earlier payment to other bills may have changed the
    // stored shares since the scan.
    const int64_t share = GetBillPaymentAmountForBill(profile, payment, billNumber);
    payment.Reset();
    // With an excess of 20 and shares of 15 and 30, the first payment is removed whole, leaving 5,
    // and the second is cut to 25. The excess is cleared only if the call reports the share that
    // was asked for.
    if (excess < share) {
      if (ApplyBillPaymentToBill(profile, key.c_str(), billNumber, share - excess) == share - excess) excess = 0;
    } else {
      excess -= RemoveBillPaymentFromBill(profile, key.c_str(), billNumber);
    }
    changed = true;
    // What the payment no longer pays here goes to the supplier's other open bills.
    if (payment.Load(payments.c_str(), key.c_str())) ReapplyBillPaymentToOpenBills(&payment, &profile);
  }
  return changed;
}

int64_t ApplyUnappliedPaymentsToBill(LProfile& profile, const char* billNumber) {
  LShortString payments, supplier;
  LDataRecord bill;
  if (!profile.m_bills || !profile.m_dataStore || !profile.m_dataStore->OpenTable(payments, "BillPayments") ||
      !bill.Load(profile.m_bills->Folder(), billNumber))
    return 0;
  bill.GetString("Supplier", "", supplier);
  // Kept unchanged so that the result can be given as the amount by which the debt fell.
  const int64_t owedAtStart = bill.GetInt64("Total", 0) - bill.GetInt64("AmountPaid", 0);
  bill.Reset();
  std::vector<std::string> keys;
  {
    LDataTableScan scan(payments.c_str());
    LShortString name;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Supplier", "", name);
      // Picks payments whose supplier name equals the bill's and which still have money not
      // applied to a bill.
      if (name == supplier.c_str() && GetBillPaymentUnapplied(profile, scan.Record()) > 0)
        keys.push_back(scan.Record().Key());
    }
  }
  int64_t owed = owedAtStart;
  for (const std::string& key : keys) {
    // Also ends the loop at once for a bill that is already paid or overpaid, and the result is
    // then 0.
    if (owed <= 0) break;
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str())) continue;
    // ApplyBillPaymentToBill takes the payment's whole share of the bill, not an addition. With 10
    // applied already, 40 unapplied and 25 owed, take is 25 and the share asked for is 35.
    const int64_t current = GetBillPaymentAmountForBill(profile, payment, billNumber);
    const int64_t take = std::min(GetBillPaymentUnapplied(profile, payment), owed);
    payment.Reset();
    if (take <= 0) continue;
    // Counts the share the call reports minus the earlier one, so a payment applied in part lowers
    // the debt by just that part.
    owed -= ApplyBillPaymentToBill(profile, key.c_str(), billNumber, current + take) - current;
  }
  return owedAtStart - owed;
}

void ReleaseBillPaymentApplications(LProfile& profile, const char* paymentKey) {
  LShortString payments;
  LDataRecord payment;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(payments, "BillPayments") ||
      !payment.Load(payments.c_str(), paymentKey))
    return;
  LLongString numbers, amounts;
  // The lists are copied out and the payment released, because each removal below changes the
  // stored payment. The loop walks the copy.
  GetBillPaymentLists(profile, payment, numbers, amounts);
  payment.Reset();
  for (LCsvFieldTokenizer n(numbers); !n.AtEnd(); n.Next())
    (void)RemoveBillPaymentFromBill(profile, paymentKey, n.Field());
  // An older payment's lists are stored empty too, so it no longer reads as spread over its bills.
  LDataRecord cleared;
  // Loaded afresh after the removals, so that the commit does not write back fields read before
  // them.
  if (cleared.Load(payments.c_str(), paymentKey)) {
    cleared.SetString("BillNumber", "");
    cleared.SetString("BillAmounts", "");
    (void)cleared.Commit();
  }
}
