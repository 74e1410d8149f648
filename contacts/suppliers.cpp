// The supplier sheet's checks and save, then the figures from the bills.
#include "contacts/suppliers.h"

#include <strings.h>
#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/customer_balance.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/record_keys.h"
#include "contacts/account_opening.h"
#include "contacts/customers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

namespace {

constexpr int32_t kSuppliersNameControl = 12601;
constexpr int32_t kSuppliersEmailControl = 12617;
constexpr int32_t kSuppliersDaysControl = 12628;
constexpr int32_t kSuppliersOpeningControl = 13600;

// Another supplier (not key) whose Name equals name ignoring case.
bool OtherSupplierNamed(const LProfile& profile, const char* name, const char* key) {
  LDataTableScan scan(profile.m_suppliers->Folder());
  LShortString stored;
  for (; scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetString("Name", "", stored);
    // The key test lets the supplier under edit keep its own name. A new supplier passes an empty
    // key, so a match in an existing record counts whoever holds it.
    if (strcasecmp(stored.c_str(), name) == 0 && strcmp(scan.Record().Key(), key) != 0) return true;
  }
  return false;
}

// OpeningBalance = a, Balance = a + b under the supplier's lock, keeping moves made since seen.
class LSupplierBalanceChange : public LRecordChange {
 public:
  LSupplierBalanceChange(int64_t opening, int64_t bills, int64_t seen) : m_opening(opening), m_bills(bills), m_seen(seen) {}
  bool Apply(LDataRecord& record) override {
    // With opening 100, bills 40 and seen 120, a stored balance of 125 means 5 was added since the
    // caller read it, so 145 is written: 100 + 40 + 5. The three sums are checked before the first
    // Set call, so an overflow returns false with the record unaltered.
    int64_t target = 0, since = 0;
    if (__builtin_add_overflow(m_opening, m_bills, &target) ||
        __builtin_sub_overflow(record.GetInt64(kCustomerBalance, 0), m_seen, &since) ||
        __builtin_add_overflow(target, since, &target))
      return false;
    m_previousOpening = record.GetInt64("OpeningBalance", 0);
    record.SetInt64("OpeningBalance", m_opening);
    record.SetInt64(kCustomerBalance, target);
    return true;
  }
  // The opening balance found under the lock, from which SaveSupplier works out the amount for the
  // payables account; meaningful after Apply has returned true.
  int64_t m_previousOpening = 0;

 private:
  int64_t m_opening;
  int64_t m_bills;
  int64_t m_seen;
};

// Calls visit for the table's records whose Supplier equals name ignoring case. A missing data
// store or table means no calls, so sums built by the visitor stay at 0. The loop reuses the
// record it passes, so the visitor must copy what it wants to keep.
template <typename Visit>
void ForEachOfSupplier(const LProfile& profile, const char* table, const char* name, Visit visit) {
  LShortString folder, supplier;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(folder, table)) return;
  if (strcmp(table, "Bills") == 0) {  // the look-up table names the supplier's bills
    std::vector<std::string> keys;
    ListSupplierBillKeys(folder.c_str(), name, keys);
    LDataRecord bill;
    for (const std::string& key : keys) {
      // The listed keys are candidates: one whose bill cannot be loaded is passed over, and the
      // Supplier field is compared again so that a listed bill now under another supplier is not
      // visited.
      if (!bill.Load(folder.c_str(), key.c_str())) continue;
      bill.GetString("Supplier", "", supplier);
      if (strcasecmp(supplier.c_str(), name) == 0) visit(bill);
      bill.Reset();
    }
    return;
  }
  LDataTableScan scan(folder.c_str());
  for (; scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetString("Supplier", "", supplier);
    if (strcasecmp(supplier.c_str(), name) == 0) visit(scan.Record());
  }
}

}  // namespace

const std::vector<LFormField<LSupplierSheetValues>>& SupplierFormFields() {
  using V = LSupplierSheetValues;
  using P = LSupplierPageValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    std::vector<LFormField<V>> all = {
        LFormBound<V>("Supplier Name", {LFormBind(B::kTrimmedText, 12601, &V::page, &P::name).OnPage(2001)})};
    LAppendContactFormFields(all, &V::page, {12603, 12605, 12607, 12620, 12611, 12613, 12615, 12617, 12623},
                             {2002, 2003, 2004, 2015, 2005, 2006, 2007, 2008, 2014});
    all.push_back(LFormBound<V>("Tax Exempt", {LFormBind(B::kCheck, 12622, &V::page, &P::taxExempt).OnPage(2013)}));
    // The page does not show the terms.
    all.push_back(LPaymentTermsFormField<V>(&V::page, 12625, 12627));
    // Has to run before Opening Balance is appended, because it ties everything in the list so far
    // to the details form, while that last field belongs to the info form.
    for (LFormField<V>& field : all) field.OnlyOn(kSupplierDetailsForm);
    all.push_back(LFormBound<V>("Opening Balance", {LFormBind(B::kTrimmedText, 13600, &V::info,
                                                              &LSupplierInfoPageValues::openingBalance)
                                                        .OnPage(2001)})
                      .OnlyOn(kSupplierInfoForm));
    return all;
  }();
  return fields;
}

std::vector<LFormTableLayout> SupplierFormLayouts() {
  using V = LSupplierSheetValues;
  const std::vector<LFormSpan> notShown = {LFormSpanOf(&V::info, &LSupplierInfoPageValues::opened),
                                           LFormSpanOf(&V::formBase)};
  return {LFormOuterLayoutOf<V>("LSupplierSheetValues", {LFormSpanOf(&V::page), LFormSpanOf(&V::info)}, notShown),
          LFormPartLayoutOf("LSupplierPageValues", SupplierFormFields(), &V::page, notShown),
          LFormPartLayoutOf("LSupplierInfoPageValues", SupplierFormFields(), &V::info, notShown)};
}

bool ReadSupplierSheetValues(LProfile& profile, const char* key, LSupplierSheetValues& values) {
  // Cleared first, so a caller that gets false holds default values and not those of an earlier
  // supplier.
  values = LSupplierSheetValues();
  LDataRecord record;
  if (!profile.m_suppliers || !key || !*key || !record.Load(profile.m_suppliers->Folder(), key)) return false;
  LSupplierPageValues& page = values.page;
  LReadTextField(record, "Name", page.name);
  LReadContactFields(record, page);
  LReadTextField(record, "SupplierVRN", page.vrn);
  LReadTermsFields(record, page);
  LReadInfoFields(profile, record, values.info);
  record.Reset();
  return true;
}

LOperationOutcome SaveSupplierSheet(LProfile& profile, const LSupplierSheetValues& values, const LAnswers& answers,
                                    LShortString& key) {
  // Without a base taken for this key, or without a stored record, there is nothing to merge with,
  // so the sheet's values are saved as they stand. Otherwise the merged sheet goes through the
  // same SaveSupplier checks.
  if (!profile.m_suppliers || !values.formBase.IsFor(key.c_str()) ||
      !LRecordExists(profile.m_suppliers->Folder(), key.c_str()))
    return SaveSupplier(profile, values.page, values.info, answers, key);
  return LSaveFormEdits(
      SupplierFormFields(), profile.DataFolder(), "supplier", values,
      [&](LSupplierSheetValues& stored) { return ReadSupplierSheetValues(profile, key.c_str(), stored); },
      [](LSupplierSheetValues& merged, const LSupplierSheetValues& stored) {
        // An Info page that was not opened holds no entry of the user's, so the stored values
        // replace it and its contents do not pass for an edit.
        if (!merged.info.opened) merged.info = stored.info;
      },
      [&](const LSupplierSheetValues& sheet) { return SaveSupplier(profile, sheet.page, sheet.info, answers, key); });
}

// Works in three stages: the checks and the balance question, which write nothing; then the
// supplier's own fields; then, if agreed, the balance and the payables account. These are separate
// writes, so a failure in the last stage comes back with the supplier's fields already saved.
LOperationOutcome SaveSupplier(LProfile& profile, const LSupplierPageValues& page, const LSupplierInfoPageValues& info,
                               const LAnswers& answers, LShortString& key) {
  if (!profile.m_suppliers) return LOperationOutcome::Failed("The business is not open.");
  const char* folder = profile.m_suppliers->Folder();
  LShortString name, email;
  LTrimmedCopy(page.name.c_str(), name);
  LTrimmedCopy(page.email.c_str(), email);
  if (name.IsEmpty()) return LOperationOutcome::Refused(kSuppliersNameControl, "Name", "Please enter the supplier name.");
  if (page.paymentTermsDays < 1 || page.paymentTermsDays > 365)
    return LOperationOutcome::Refused(kSuppliersDaysControl, "PaymentTermsDays", "Please only enter number from 1 to 365.");
  if (!email.IsEmpty() && !LIsValidEmailList(email.c_str()))
    return LOperationOutcome::Refused(
        kSuppliersEmailControl, "Email", "Email address is not valid. Email addresses must be in the form: name@example.com.");

  LDataRecord record;
  const bool exists = !key.IsEmpty() && record.Load(folder, key.c_str());
  if (exists) {
    LShortString stored;
    record.GetString("Name", "", stored);
    // The comparison is exact, so going from "Oak" to "OAK" counts as a rename. It skips the
    // duplicate search, since the supplier already holds that name ignoring case, but is still
    // refused once a document names "Oak", because documents refer to a supplier by name.
    if (!(stored == name)) {
      if (strcasecmp(stored.c_str(), name.c_str()) != 0 && OtherSupplierNamed(profile, name.c_str(), key.c_str()))
        return LOperationOutcome::Refused(kSuppliersNameControl, "Name", "A supplier with this name already exists.");
      if (IsSupplierUsed(profile, stored.c_str()))
        return LOperationOutcome::Refused(kSuppliersNameControl, "Name",
                                          "You cannot rename the supplier because it has transactions associated "
                                          "with it.");
    }
  } else if (OtherSupplierNamed(profile, name.c_str(), "")) {
    return LOperationOutcome::Refused(kSuppliersNameControl, "Name", "A supplier with the same name already exists.");
  }

  // The Info page: the balance from the bills, asked about before anything is written.
  int64_t opening = 0, bills = 0;
  bool saveBalance = false;
  const int64_t seen = record.GetInt64(kCustomerBalance, 0);
  if (exists && info.opened) {
    // An empty box is 0; anything else must be a well-formed amount.
    if ((!info.openingBalance.IsEmpty() && !IsValidAmountText(profile, info.openingBalance.c_str())) ||
        !profile.ParseMoneyChecked(info.openingBalance.c_str(), &opening))
      return LOperationOutcome::Refused(kSuppliersOpeningControl, "OpeningBalance", "Wrong Opening Balance");
    bills = CalculateSupplierBillBalance(profile, record);
    int64_t target = 0;
    if (__builtin_add_overflow(opening, bills, &target))
      return LOperationOutcome::Refused(kSuppliersOpeningControl, "OpeningBalance", "Wrong Opening Balance");
    // Either a changed opening balance or a stored balance that no longer fits the bills is
    // enough. With opening 100 unchanged, bills 70 and a stored balance of 150, the target is 170
    // and the question is asked.
    saveBalance = opening != record.GetInt64("OpeningBalance", 0) || target != seen;
    if (saveBalance) {
      switch (answers.Get(LQuestion::kSupplierBalanceUpdate)) {
        // Returns before anything is written. The answer arrives with a new call, which repeats
        // the checks and sums from the top.
        case LAnswer::kUnasked:
          return LOperationOutcome::Ask(LQuestion::kSupplierBalanceUpdate,
                                        "Quillmere Accounting Software has recalculated the balance of this supplier "
                                        "and the due balance has been corrected. Do you want to save this new balance "
                                        "figure?",
                                        "Supplier Balance Update", "Save (Recommended)", "Discard");
        // Drops the typed opening balance along with the recalculated one; the other fields are
        // still saved.
        case LAnswer::kNo: saveBalance = false; break;
        case LAnswer::kYes: break;
      }
    }
  }

  if (!exists) record.CreateIn(folder);
  LShortString country;
  AddressCountryCode(profile, page.address.c_str(), country);
  record.SetString("Name", name.c_str());
  LSetTrimmedField(record, "Contact", page.contact.c_str());
  LSetTrimmedField(record, "ContactFirst", page.contactFirst.c_str());
  record.SetString("FullAddress", page.address.View());
  record.SetString("CountryCode", country.c_str());
  LSetTrimmedField(record, "Phone", page.phone.c_str());
  LSetTrimmedField(record, "Phone2", page.phone2.c_str());
  LSetTrimmedField(record, "Fax", page.fax.c_str());
  record.SetString("Email", email.c_str());
  record.SetInt("Tax", page.taxExempt ? 1 : 0);
  LSetTrimmedField(record, "SupplierVRN", page.vrn.c_str());
  LSetTrimmedField(record, "AdditionalInfo", page.additionalInfo.c_str());
  // Any value but 1 is stored as 2, so 0 or 7 becomes 2.
  record.SetInt("PaymentTerms", page.paymentTerms == 1 ? 1 : 2);
  record.SetInt("PaymentTermsDays", page.paymentTermsDays);
  if (!record.Commit()) return LOperationOutcome::Failed("The supplier could not be saved.");
  // Handed back before the balance is written, so that after a failure below a repeated save edits
  // this supplier instead of creating a second one.
  key = record.Key();
  record.Reset();

  if (saveBalance) {
    LSupplierBalanceChange change(opening, bills, seen);
    if (!LChangeRecordLocked(folder, key.c_str(), change))
      return LOperationOutcome::Failed("The supplier's balance could not be saved.");
    // The account moves by the opposite of the supplier's change: raising the opening balance from
    // 100 to 150 adds -50. Taking the previous value read under the lock keeps the difference
    // right if another process changed it since the load. When no account has the description,
    // this step is skipped and the save still succeeds.
    if (opening != change.m_previousOpening) {
      LDataRecord billOptions;
      LShortString description, number;
      (void)LReadMiscRecord(profile, kMiscBill, billOptions);
      GetAccountsPayableAccount(billOptions, profile, description);
      if (FindAccountByDescription(profile, description.c_str(), number) &&
          !AddToAccountOpeningBalance(profile, number.c_str(), change.m_previousOpening - opening))
        return LOperationOutcome::Failed("The payables account's opening balance could not be saved.");
    }
  }
  return LOperationOutcome::Saved();
}

bool IsSupplierUsed(const LProfile& profile, const char* name) {
  // An empty name would equal the Supplier read from a document that has none, so it must not be
  // searched for.
  if (!name || !*name || !profile.m_dataStore) return false;
  for (const char* table : {"Bills", "BillPayments", "POrders", "POrdersDrafts"}) {
    LShortString folder, supplier;
    if (!profile.m_dataStore->TablePath(folder, table)) continue;
    LDataTableScan scan(folder.c_str());
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Supplier", "", supplier);
      if (supplier == name) return true;
    }
  }
  return false;
}

LOperationOutcome DeleteSupplier(LProfile& profile, const char* key) {
  if (!profile.m_suppliers) return LOperationOutcome::Failed("The business cannot be opened.");
  const char* folder = profile.m_suppliers->Folder();
  LDataRecord supplier;
  // No record to delete counts as success, so deleting the same supplier twice does not fail.
  if (!key || !*key || !supplier.Load(folder, key)) return LOperationOutcome::Saved();
  LShortString name;
  supplier.GetString("Name", "", name);
  supplier.Reset();
  if (IsSupplierUsed(profile, name.c_str()))
    return LOperationOutcome::Refused(kSuppliersNameControl, "Name",
                                      "You cannot delete a supplier that has transactions associated with it.");
  if (!LDeleteRecord(folder, key)) return LOperationOutcome::Failed("The supplier could not be deleted.");
  return LOperationOutcome::Saved();
}

LTime LBillTermsDueTime(const char* date, int terms, int termsDays, LTime now) {
  if (!date || !*date) return now;
  // The cast turns a negative value into a very large one: 0 and 1 give 30 days, and everything
  // else, -1 included, gives termsDays.
  const int64_t days = static_cast<unsigned>(terms) >= 2 ? termsDays : 30;
  LTime time = 0;
  LParseDateTime(&time, date, "01:00:00");
  return time + days * 86400;
}

LTime GetBillDueDate(const LDataRecord& bill, LTime now) {
  // The due date the bill was given, as the bill list and the bill's status read it.
  LShortString date;
  bill.GetString("DueDate", "", date);
  // A due time of 0 counts as none, and the bill's date and terms decide instead. A Date of 1
  // March with PaymentTerms 2 and 14 days gives 15 March; a bill with neither date falls due at
  // now.
  if (const LTime due = date.IsEmpty() ? 0 : LBillDueTime(date.c_str())) return due;
  bill.GetString("Date", "", date);
  return LBillTermsDueTime(date.c_str(), bill.GetInt("PaymentTerms", 2), bill.GetInt("BillPaymentTermsDays", 30), now);
}

// The same now serves as the fallback due date and as the time compared with, so a bill without
// dates comes out as not overdue.
int GetBillPaymentStatus(const LProfile& profile, const LDataRecord& bill, LTime now) {
  const int64_t total = bill.GetInt64("Total", 0);
  const int64_t paid = GetBillAmountPaid(profile, bill);
  return LBillPaymentStatusOf(total, paid, GetBillDueDate(bill, now), now);
}

int LBillPaymentStatusOf(int64_t total, int64_t paid, LTime due, LTime now) {
  // 0 is nothing paid and not yet due, 1 paid in full, 2 partly paid and not yet due, 3 overdue.
  // Of a total of 100 due yesterday, 100 paid gives 1 and 40 paid gives 3, while 40 paid with the
  // due date tomorrow gives 2.
  if ((paid != 0 && paid >= total) || due >= now) return paid == 0 ? 0 : paid < total ? 2 : 1;
  return 3;
}

LTime LBillDueTime(const char* dueDate) {
  LTime due = 0;
  LParseDateTime(&due, dueDate, "12:00:00");
  return due;
}

void CalculateSupplierOldestDue(const LProfile& profile, const LDataRecord& supplier, LShortString& out, LTime now) {
  out.Clear();
  if (!supplier.IsBound()) return;
  LShortString name;
  supplier.GetString("Name", "", name);
  LTime best = now;
  ForEachOfSupplier(profile, "Bills", name.c_str(), [&](LDataRecord& bill) {
    if (GetBillPaymentStatus(profile, bill, now) == 1) return;
    const LTime due = GetBillDueDate(bill, now);
    // best starts at now, so the test for an empty out is what lets the first open bill in when it
    // is due later. With now at 5 March, a bill due on the 20th is taken first and one due on the
    // 10th then replaces it.
    if (due < best || out.IsEmpty()) {
      best = due;
      LFormatDate(due, out);
    }
  });
}

int64_t CalculateSupplierBillBalance(const LProfile& profile, const LDataRecord& supplier) {
  if (!supplier.IsBound()) return 0;
  LShortString name;
  supplier.GetString("Name", "", name);
  int64_t balance = 0;
  // Bills of 100 and 50 with a payment of 30 give 120. The opening balance is not part of the
  // figure; SaveSupplier adds it.
  ForEachOfSupplier(profile, "Bills", name.c_str(), [&](LDataRecord& bill) { balance += bill.GetInt64("Total", 0); });
  ForEachOfSupplier(profile, "BillPayments", name.c_str(),
                    [&](LDataRecord& payment) { balance -= payment.GetInt64("Amount", 0); });
  return balance;
}

bool ListSupplierOrders(LWaitHandler* waiter, const LProfile& profile, const char* name,
                        std::vector<LSupplierOrderRow>& rows) {
  rows.clear();
  if (!name || !*name) return false;
  for (const char* table : {"POrders", "POrdersDrafts"}) {
    // True means cancelled; rows then keeps the orders an earlier table gave.
    if (waiter && waiter->Idle()) return true;
    ForEachOfSupplier(profile, table, name, [&](LDataRecord& order) {
      LSupplierOrderRow row;
      order.GetString("Date", "", row.date);
      row.number = order.Key();
      row.total = order.GetInt64("Total", 0);
      row.draft = strcmp(table, "POrdersDrafts") == 0;
      rows.push_back(row);
    });
  }
  return false;
}

std::shared_ptr<const std::vector<LSupplierSummary>> ListSupplierSummaries(const LProfile& profile) {
  if (!profile.m_suppliers) return std::make_shared<const std::vector<LSupplierSummary>>();
  // A list already kept for this folder is shared as it is, which is why the vector is const. The
  // function does not return null: a closed business gives an empty list.
  if (auto kept = LSupplierSummariesOf(profile.m_suppliers->Folder())) return kept;
  auto read = std::make_shared<std::vector<LSupplierSummary>>();
  LShortString name, due;
  LDataTableScan scan(profile.m_suppliers->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& supplier = scan.Record();
    supplier.GetString("Name", "", name);
    supplier.GetString("OldestDue", "", due);
    // Balance and OldestDue are the stored figures; no bills are read here, so the list costs one
    // pass over the suppliers.
    read->push_back({supplier.Key(), name.c_str(), supplier.GetInt64("Balance", 0), due.c_str()});
  }
  std::stable_sort(read->begin(), read->end(),
                   [](const LSupplierSummary& a, const LSupplierSummary& b) { return LRecordKeyBefore(a.key, b.key); });
  return read;
}
