// Purchase orders and bills of the item-row forms: reading stored ones, the order's values, the
// bill's allocation lines, totals, recording and drafts.
#include "business/documents/purchase_forms.h"

#include <cmath>
#include <string>
#include <utility>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/item_lines.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

// Converts between stored purchase orders and bills and the values their forms edit. Stored
// documents come in through ReadForm, which replaces the values it is given. A bill goes out by
// two ways: BillEntryValuesOfForm turns the item lines into allocation lines for RecordBill, while
// a draft stores the lines as typed. The displayed totals run through the same conversion as
// recording, so a change to the allocation of a line moves both together. The field table at the
// end ties the values to the form controls.
constexpr int32_t kPurchaseFormsBillLinesControl = 116;
// The code of a discount line: no item, whatever the Items table holds.
constexpr char kPurchaseFormsDiscountCode[] = "Discount";

// The header and lines of a stored order or bill.
void ReadForm(LProfile& profile, const LDocumentRecord& document, LPurchaseFormValues& values) {
  // Starts from default values, so nothing of a document read earlier into the same object
  // survives, its lines included.
  values = LPurchaseFormValues();
  document.GetString("Supplier", "", values.supplier);
  document.GetString("Date", "", values.date);
  // On the document, TaxRate is a flag: 1 means exempt, and another value or a missing field means
  // taxed. SaveBillDraftInSteps writes the same 1 or 0.
  values.taxExempt = document.GetInt("TaxRate", 0) == 1;
  document.GetLongString("Address", "", values.address);
  document.GetLongString("ShippingAddress", "", values.shippingAddress);
  document.GetString("ShipBy", "", values.shipBy);
  document.GetString("TrackingRef", "", values.trackingRef);
  document.GetLongString("Notes", "", values.notes);
  // The field name has this spelling in the stored records. The draft writer and
  // CopyPurchaseOrderToBill use it too, so changing it in one place would lose the private notes.
  document.GetLongString("NotesIternal", "", values.internalNotes);
  document.GetString("OrderNumber", "", values.orderNumber);
  ReadDocumentLines(profile, document, values.lines);
}

// The tax of a line as the allocation takes it.
const char* LineTax(const LPurchaseFormValues& form, const LInvoiceLine& line) {
  // Exemption wins over a tax named on the line. The result is a literal or points into line, so
  // it holds only while line exists unchanged.
  if (form.taxExempt) return "None";
  return line.taxName.IsEmpty() ? "Default" : line.taxName.c_str();
}

// The number of the account a line is posted to: its item's expense account, else the default one.
void LineAccount(LProfile& profile, const char* itemsFolder, const LInvoiceLine& line, LShortString& number) {
  LShortString description;
  LDataRecord item;
  // The discount code is tested before the load, so an item stored under that code is not
  // consulted. A null folder, an empty code and a code without a record all end in the branch with
  // the empty record, which gives the default account.
  if (itemsFolder && !line.code.IsEmpty() && !(line.code == kPurchaseFormsDiscountCode) &&
      item.Load(itemsFolder, line.code.c_str()))
    GetItemExpenseAccount(item, profile, description);
  else
    GetItemExpenseAccount(LDataRecord(), profile, description);
  // Allocation lines carry account numbers while the step above yields a description. When no
  // account has that description, the number is left empty.
  if (!FindAccountByDescription(profile, description.c_str(), number)) number.Clear();
}

// The due date of a bill of date for the supplier's terms (the supplier's days, or the date
// itself for cash on delivery).
void DueDate(LProfile& profile, const char* supplier, const char* date, LShortString& out) {
  // Set first, so that a date that does not parse comes back as the due date unchanged.
  out = date;
  LShortString key;
  LDataRecord record;
  // These hold for a supplier without a record and match the defaults for missing fields: terms by
  // days, with 30 days.
  int terms = 2, days = 30;
  if (FindSupplierKey(profile, supplier, key) && record.Load(profile.m_suppliers->Folder(), key.c_str())) {
    terms = record.GetInt("PaymentTerms", 2);
    days = record.GetInt("PaymentTermsDays", 30);
  }
  LTime time = 0;
  // Noon leaves room on both sides: adding whole days of 86400 seconds still lands on the intended
  // date if the clock shifts by an hour in between.
  LParseDateTime(&time, date, "12:00:00");
  if (time <= 0) return;
  // Terms of 2 or more add the days, 0 and 1 add nothing. With 30 days, 2023-01-10 becomes
  // 2023-02-09. The product is computed in 64 bits, as more than 24855 days of seconds would
  // overflow 32.
  LFormatDate(time + int64_t(terms >= 2 ? days : 0) * 86400, out);
}

}  // namespace

bool LoadPurchaseForm(LProfile& profile, LDocumentKind kind, const char* number, LPurchaseFormValues& values) {
  if (!number || !*number) return false;
  if (kind == LDocumentKind::kBill) {
    LBillRecord bill;
    // The search covers recorded bills, then drafts, then samples held in memory. When nothing is
    // found, values is left untouched.
    if (!FindBill(profile, bill, number)) return false;
    ReadForm(profile, bill, values);
    return true;
  }
  LPurchaseOrderRecord order;
  if (kind != LDocumentKind::kPurchaseOrder || !FindPurchaseOrder(profile, order, number)) return false;
  ReadForm(profile, order, values);
  // This value means the order a bill was made from. An order opened as itself must not carry one,
  // since BillEntryValuesOfForm would turn it into a link.
  values.orderNumber.Clear();
  return true;
}

bool FillBillFormFromPurchaseOrder(LProfile& profile, const char* orderNumber, const char* date,
                                   LPurchaseFormValues& values) {
  LPurchaseOrderRecord order;
  // Loads from the recorded orders directly instead of through FindPurchaseOrder, so the number of
  // a draft order gives false.
  if (!profile.m_pOrders || !orderNumber || !*orderNumber || !order.Load(profile.m_pOrders->Folder(), orderNumber))
    return false;
  ReadForm(profile, order, values);
  // Must follow ReadForm, which resets the values and fills in the order's own date.
  values.date = date;
  values.orderNumber = orderNumber;
  return true;
}

void PurchaseOrderValuesOfForm(const LProfile& profile, const LPurchaseFormValues& form, LPurchaseOrderValues& out) {
  out.supplier = form.supplier;
  out.date = form.date;
  out.taxOption = form.taxExempt ? 1 : 0;
  // Assigns just the base part, which carries the addresses, shipping details and both notes in
  // one step. A member added to the particulars later is copied without a change here.
  static_cast<LPurchaseParticulars&>(out) = form;
  // The caller may pass values used before. The lines are rebuilt, while the number and buttons it
  // has set stay.
  out.lines.clear();
  for (const LInvoiceLine& line : form.lines) {
    out.lines.push_back(line);
    // LineTax reads the form's line, not the copy being written, so the text it returns is not
    // overwritten while it is assigned.
    out.lines.back().taxName = LineTax(form, line);
  }
}

LOperationOutcome BillEntryValuesOfForm(LProfile& profile, const LPurchaseFormValues& form, const char* number,
                                        const char* userName, LBillEntryValues& out) {
  out = LBillEntryValues();
  out.number = number ? number : "";
  out.supplier = form.supplier;
  out.supplierAddress = form.address;
  out.date = form.date;
  // Worked out from the supplier's current terms; the form has no due date of its own.
  DueDate(profile, form.supplier.c_str(), form.date.c_str(), out.dueDate);
  LDataRecord billSettings;
  (void)LReadMiscRecord(profile, kMiscBill, billSettings);
  GetAccountsPayableAccount(billSettings, profile, out.payableAccount);
  out.memo = form.notes;
  if (out.memo.IsEmpty()) out.memo.AppendFormat("Purchases; %s", form.supplier.c_str());
  out.userName = userName ? userName : "";
  // RecordBill receives the order through this list, which holds one entry at most for a form.
  if (!form.orderNumber.IsEmpty()) out.linkedOrders.push_back(form.orderNumber);
  LShortString items;
  // Opened once for all lines. If the table cannot be opened, LineAccount gets null and each line
  // falls to the default expense account.
  const bool haveItems = profile.m_dataStore && profile.m_dataStore->OpenTable(items, "Items");
  for (const LInvoiceLine& line : form.lines) {
    int64_t amount = 0;
    // INT64_MIN has no positive counterpart, so negating it below would overflow. It is refused
    // like an amount that does not read.
    if (!InvoiceLineAmount(profile, line, &amount) || amount == INT64_MIN)
      return LOperationOutcome::Refused(kPurchaseFormsBillLinesControl, "Lines", "Please enter a valid amount.");
    LBillAllocationLine allocation;
    LineAccount(profile, haveItems ? items.c_str() : nullptr, line, allocation.account);
    // The sign moves into the credit flag and the text stays positive: an amount of -500 becomes
    // the text of 500 with credit set.
    profile.FormatAmount(amount < 0 ? -amount : amount, allocation.amount);
    allocation.credit = amount < 0;
    allocation.taxName = LineTax(form, line);
    out.lines.push_back(std::move(allocation));
    // Added in the same pass as the allocation line, so both lists share their indexes. It reads
    // from line because allocation has just been moved from.
    out.lineItems.push_back({line.code, line.description});
  }
  // The amount is what the lines allocate, so the bill balances by construction.
  LBillAllocation allocation;
  // Needs the finished lines, so it runs after the loop; out.amount is still empty at this point
  // and is filled from the result.
  if (!CalculateBillAllocation(profile, out, allocation))
    return LOperationOutcome::Refused(kPurchaseFormsBillLinesControl, "Lines", "Please enter a valid amount.");
  profile.FormatAmount(allocation.allocated, out.amount);
  // Saved here means that the values are complete; nothing has been written yet.
  return LOperationOutcome::Saved();
}

bool CalculateBillFormTotals(LProfile& profile, const LPurchaseFormValues& form, LInvoiceTotals& totals) {
  totals = LInvoiceTotals();
  LBillEntryValues values;
  // The number and user are left empty because nothing gets recorded; a refused line makes the
  // totals unavailable.
  if (!BillEntryValuesOfForm(profile, form, "", "", values).IsSaved()) return false;
  LBillAllocation allocation;
  if (!CalculateBillAllocation(profile, values, allocation)) return false;
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  totals.total = allocation.allocated;
  // The allocated amount includes tax, so the subtotal starts there and each tax is taken off. An
  // allocation of 12000 with 2000 of tax gives a subtotal of 10000 and one tax row.
  totals.subtotal = allocation.allocated;
  // The index is the rate's number in the tax settings, and rates count from 1. Rates without an
  // amount get no row; a negative tax does, and raises the subtotal.
  for (size_t rate = 1; rate < allocation.taxes.size(); ++rate) {
    if (allocation.taxes[rate] == 0) continue;
    LInvoiceTaxRow row;
    ReadTaxName(tax, int(rate), row.name);
    row.amount = allocation.taxes[rate];
    totals.subtotal -= row.amount;
    totals.taxes.push_back(std::move(row));
  }
  return true;
}

LOperationOutcome RecordBillForm(LProfile& profile, const LPurchaseFormValues& form, const char* userName,
                                 const LAnswers& answers, LShortString& number) {
  LBillEntryValues values;
  LOperationOutcome outcome = BillEntryValuesOfForm(profile, form, number.c_str(), userName, values);
  if (!outcome.IsSaved()) return outcome;
  outcome = RecordBill(profile, values, answers);
  // The caller's number changes only on success, so after a refusal it still names the bill being
  // edited, or stays empty for a new one.
  if (outcome.IsSaved()) number = values.number;
  return outcome;
}

static LOperationOutcome SaveBillDraftInSteps(LProfile& profile, const LPurchaseFormValues& form,
                                              const char* workingDraftOf, LShortString& number) {
  if (!profile.IsOpen() || !profile.m_draftBills) return LOperationOutcome::Failed("The business is not open.");
  LBillRecord draft;
  if (number.IsEmpty() || !draft.Load(profile.m_draftBills->Folder(), number.c_str())) {
    // Clears whatever the failed load left before the record is bound to a new draft number.
    draft.Reset();
    if (!AssignDraftNumber(&profile, LDocumentKind::kBill, &draft)) return LOperationOutcome::Failed("No draft number could be had.");
  }
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  draft.SetString("Supplier", form.supplier.c_str());
  draft.SetString("Date", form.date.c_str());
  draft.SetInt("TaxRate", form.taxExempt ? 1 : 0);
  draft.SetString("Address", form.address.View());
  draft.SetString("ShippingAddress", form.shippingAddress.View());
  draft.SetString("ShipBy", form.shipBy.c_str());
  draft.SetString("TrackingRef", form.trackingRef.c_str());
  draft.SetString("Notes", form.notes.View());
  draft.SetString("NotesIternal", form.internalNotes.View());
  draft.SetString("OrderNumber", form.orderNumber.c_str());
  int bad = 0;
  if (!StoreItemLines(profile, form.lines, draft, form.taxExempt ? 0 : tax.GetInt("DefaultRate", 0), &bad)) {
    // Detaches the half-changed record from its storage, so that the refused edit cannot be saved
    // from it later.
    draft.AttachStorage(nullptr);
    return LOperationOutcome::Refused(kPurchaseFormsBillLinesControl, "Lines", "Please enter a valid amount.");
  }
  LInvoiceTotals totals;
  // A total that cannot be computed is stored as 0 and does not stop the draft from being saved.
  draft.SetInt64("Total", CalculateBillFormTotals(profile, form, totals) ? totals.total : 0);
  draft.SetDraft(true);
  // The mark is deleted, not left alone, when there is no original: an existing working draft
  // saved this way becomes an ordinary one.
  if (workingDraftOf && *workingDraftOf)
    draft.SetString(kLWorkingDraftField, workingDraftOf);
  else
    draft.DeleteField(kLWorkingDraftField);
  if (!draft.Commit()) return LOperationOutcome::Failed("The bill could not be saved.");
  number = draft.Key();
  return LOperationOutcome::Saved();
}

LOperationOutcome SaveBillFormDraft(LProfile& profile, const LPurchaseFormValues& form, const char* workingDraftOf,
                                    LShortString& number) {
  // Numbering the draft and writing its fields run as one store step; the message is for a failed
  // disk write.
  return LInOneStoreStep("The bill could not be written to disk.",
                         [&] { return SaveBillDraftInSteps(profile, form, workingDraftOf, number); });
}

const std::vector<LFormField<LPurchaseFormValues>>& PurchaseFormFields() {
  using V = LPurchaseFormValues;
  using B = LFormBinding;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Supplier", {LFormBind(B::kTrimmedText, 108, &V::supplier)}),
      LFormBound<V>("Date", {LFormBind(B::kDate, 213, &V::date)}),
      LFormBound<V>("Tax", {LFormChoiceOf(123, &V::taxExempt)}),
      // The particulars are members of the values' base, bound as the values' own.
      LFormBound<V>("Address", {LFormBind<V, LLongString>(B::kMultiLine, 130, &V::address)}),
      LFormBound<V>("Ship To", {LFormBind<V, LLongString>(B::kMultiLine, 136, &V::shippingAddress)}),
      LFormBound<V>("Ship By", {LFormBind<V, LShortString>(B::kTrimmedText, 137, &V::shipBy)}),
      LFormBound<V>("Tracking Ref No.", {LFormBind<V, LShortString>(B::kTrimmedText, 140, &V::trackingRef)}),
      LFormBound<V>("Comments", {LFormBind<V, LLongString>(B::kMultiLine, 154, &V::notes).OnPage(155)}),
      LFormBound<V>("Private Comments", {LFormBind<V, LLongString>(B::kMultiLine, 156, &V::internalNotes)}),
      // The item lines are shown and read by each form itself.
      {"Items", [](const V& v, std::string& out) { LAppendLinesFormText(out, v.lines, -1); },
       [](V& to, const V& from) { to.lines = from.lines; }, {LFormSpanOf(&V::lines)}},
  };
  return fields;
}

LFormTableLayout PurchaseFormLayout() {
  using V = LPurchaseFormValues;
  // orderNumber is listed separately as the member that has no field in the table.
  LFormTableLayout layout =
      LFormLayoutOf<V>("LPurchaseFormValues", PurchaseFormFields(), {LFormSpanOf(&V::orderNumber)});
  // The particulars are the values' base, one element of their aggregate: its members count instead.
  layout.members += lform_detail::AggregateMembers<LPurchaseParticulars>() - 1;
  return layout;
}
