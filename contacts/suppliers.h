#pragma once
// Suppliers (table Suppliers, keyed by the number the store gives a new record, found by Name
// ignoring case): the supplier sheet's two pages and the operation that checks and saves them, the
// test whether a supplier has transactions, and the supplier figures from its bills.
//
// Outcomes name the sheet's controls: 12601 name, 12617 e-mail, 12628 days, 13600 opening
// balance; the Info page asks kSupplierBalanceUpdate. Every check and question comes before the
// first write.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LWaitHandler;

struct LSupplierPageValues {
  LShortString name;
  LShortString contact;
  LShortString contactFirst;
  LLongString address;
  LShortString phone;
  LShortString phone2;
  LShortString fax;
  LShortString email;
  LShortString vrn;
  bool taxExempt = false;
  LShortString additionalInfo;
  int32_t paymentTerms = 2;       // 1 COD, 2 pay in days
  int32_t paymentTermsDays = 30;  // 1 to 365
};

struct LSupplierInfoPageValues {
  bool opened = false;
  LShortString openingBalance;
};

// The OK of the supplier sheet. key is in/out: empty for a new supplier (it then receives the new
// record's key), else the supplier's key.
LOperationOutcome SaveSupplier(LProfile& profile, const LSupplierPageValues& page, const LSupplierInfoPageValues& info,
                               const LAnswers& answers, LShortString& key);

// The supplier sheet as a form that edits a stored supplier: both pages and the base of what the
// form showed (form_edits.h). SaveSupplierSheet merges with the stored supplier when the base is
// of key, so a save writes only what its user changed and is refused, naming the fields, when
// another save changed the same ones; a sheet saved as shown writes nothing. Without a base it is
// SaveSupplier.
struct LSupplierSheetValues {
  LSupplierPageValues page;
  LSupplierInfoPageValues info;
  LFormBase formBase;
};
// The fields of the sheet as its saves compare them, named by their labels, each with the supplier
// window's control and the field of the page that shows it: the details form (the Supplier page)
// and the Info form are two pages, a bit each of LFormField::forms.
inline constexpr unsigned kSupplierDetailsForm = 1, kSupplierInfoForm = 2;
const std::vector<LFormField<LSupplierSheetValues>>& SupplierFormFields();
// The table's layouts against LSupplierSheetValues and each of its pages: the form does not show
// whether the Info page was opened and the form base.
std::vector<LFormTableLayout> SupplierFormLayouts();
// The stored supplier key as the sheet shows it (the opening balance as an amount); false when it
// does not exist.
bool ReadSupplierSheetValues(LProfile& profile, const char* key, LSupplierSheetValues& values);
LOperationOutcome SaveSupplierSheet(LProfile& profile, const LSupplierSheetValues& values, const LAnswers& answers,
                                    LShortString& key);

// True when a Bills, BillPayments, POrders or POrdersDrafts record's Supplier equals name exactly.
bool IsSupplierUsed(const LProfile& profile, const char* name);

// Every supplier with its list figures, in key order: from the Suppliers look-up table when it can
// be used (shared until the table's next change), else read from the records.
std::shared_ptr<const std::vector<LSupplierSummary>> ListSupplierSummaries(const LProfile& profile);

// The supplier list's delete of the supplier key: refused (kRefused, nothing deleted) while
// IsSupplierUsed finds its Name, failed when the record could not be deleted; a supplier that does
// not exist is no error.
LOperationOutcome DeleteSupplier(LProfile& profile, const char* key);

// The bill's due date: its stored DueDate (at noon, as its status reads it) when it has one; else
// Date at 01:00:00 local time plus BillPaymentTermsDays (default 30) days when PaymentTerms
// (default 2) is 2 or more, else plus 30 days; now when Date is empty.
LTime GetBillDueDate(const LDataRecord& bill, LTime now);
// The due date of a bill saved without a DueDate: its date at 01:00:00 plus termsDays days when
// terms (its PaymentTerms) is 2 or more, else plus 30 days; now for an empty date.
LTime LBillTermsDueTime(const char* date, int terms, int termsDays, LTime now);

// What the bill has received: GetBillAmountPaid (business/documents/bill_links.h).

// 0 unpaid, 1 paid in full, 2 partly paid, 3 overdue (its stored DueDate, at noon, has passed and it
// is not paid in full; a bill saved without a DueDate falls due as GetBillDueDate says).
int GetBillPaymentStatus(const LProfile& profile, const LDataRecord& bill, LTime now);
// The same for a bill of total that has received paid and falls due at due (LBillDueTime).
int LBillPaymentStatusOf(int64_t total, int64_t paid, LTime due, LTime now);
// The time a stored DueDate text names, as the status reads it: noon of that day; 0 for an empty text.
LTime LBillDueTime(const char* dueDate);

// The due date of the supplier's oldest bill not paid in full (Supplier matched ignoring case), as a
// stored date; empty when there is none.
void CalculateSupplierOldestDue(const LProfile& profile, const LDataRecord& supplier, LShortString& out, LTime now);

// Totals of the supplier's bills minus its bill payments (Supplier matched ignoring case); the
// opening balance is not included. 0 for an unbound record.
int64_t CalculateSupplierBillBalance(const LProfile& profile, const LDataRecord& supplier);

// One row of the Info page's order search.
struct LSupplierOrderRow {
  LShortString date;
  LShortString number;
  int64_t total = 0;
  bool draft = false;
};

// The supplier's purchase orders (Supplier equal to name ignoring ASCII case): POrders, then
// POrdersDrafts. The waiter (may be null) is asked before each table; true when it cancelled.
bool ListSupplierOrders(LWaitHandler* waiter, const LProfile& profile, const char* name,
                        std::vector<LSupplierOrderRow>& rows);
