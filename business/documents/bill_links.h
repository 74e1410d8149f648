#pragma once
// Bills and the bill payments applied to them (the supplier's Balance and OldestDue that they drive
// are in supplier_balance.h).
//
// A bill payment (table BillPayments) names the bills it pays in two parallel comma lists,
// BillNumber (bill numbers) and BillAmounts (the amount applied to each, an integer in minor
// units); an older bill payment has BillNumber without BillAmounts and reads as its Amount spread
// over the listed bills in order, each taking at most its Total. A bill (table Bills) keeps what it
// has received in AmountPaid.
//
// Every change of a Balance, an AmountPaid or a bill payment's lists is one locked
// read-modify-write of that record's file, so the desktop application and the service can work on
// the same supplier at once and lose nothing. Runs on the caller's thread.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "business/ledger/account_jobs.h"
#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LBillPaymentList;
class LBillRecord;
class LDataRecord;
class LProfile;
class LWaitHandler;

// The bills a bill payment pays and the amount applied to each, in step (older payments read as
// described above).
void GetBillPaymentLists(const LProfile& profile, const LDataRecord& payment, LLongString& numbers,
                         LLongString& amounts);
// The amount the payment applies to the bill (the first non-zero entry of that number); 0 when none.
int64_t GetBillPaymentAmountForBill(const LProfile& profile, const LDataRecord& payment, const char* billNumber);
// What the bill has received: AmountPaid, or when the field is missing (an older or imported
// bill) the sum that its supplier's bill payments apply to it.
int64_t GetBillAmountPaid(const LProfile& profile, const LDataRecord& bill);
// What is still owed on the bill: Total less GetBillAmountPaid (negative when overpaid), kept
// within 64 bits.
int64_t BillAmountDue(const LProfile& profile, const LDataRecord& bill);
// What is still owed on a bill of total that has received paid, as BillAmountDue works it out.
int64_t LBillAmountDueOf(int64_t total, int64_t paid);

// What the bill payments apply to bills that lack AmountPaid, for a list of many bills: the
// payments are read once, at the first question, and each bill then costs a look-up, not a
// reading of every payment. Holds the profile; the caller's thread only.
class LBillPaymentsApplied {
 public:
  explicit LBillPaymentsApplied(const LProfile& profile) : m_business(profile) {}
  // GetBillAmountPaid of a bill without AmountPaid, keyed billKey, whose Supplier is supplier.
  int64_t PaidTo(const char* supplier, const char* billKey);

 private:
  const LProfile& m_business;
  bool m_read = false;
  // By the payments' Supplier, ASCII letters folded to lower case: what they apply to each bill
  // number.
  std::unordered_map<std::string, std::unordered_map<std::string, int64_t>> m_bySupplier;
};
// Amount minus what the payment applies to its bills.
int64_t GetBillPaymentUnapplied(const LProfile& profile, const LDataRecord& payment);

// Applies amount of the payment to the bill: an earlier entry of that bill is replaced, and the
// bill's AmountPaid moves by the difference. A share that grows takes at most what the bill still
// owes, decided under the bill's lock, so payments made at once never pay a bill beyond its Total. Returns the amount now applied; 0, nothing changed,
// when the payment or the bill could not be saved or amount is not positive.
int64_t ApplyBillPaymentToBill(const LProfile& profile, const char* paymentKey, const char* billNumber,
                               int64_t amount);

// Takes the bill out of the payment's lists and lowers the bill's AmountPaid by what the payment
// applied to it. Returns that amount (0 when the payment did not name the bill or could not be
// saved).
int64_t RemoveBillPaymentFromBill(const LProfile& profile, const char* paymentKey, const char* billNumber);

// Takes the bill out of every bill payment that names it (ASCII case ignored), in table order,
// until the amounts taken back reach the bill's Total, and lowers the bill's AmountPaid by what was
// taken back. Returns that amount.
int64_t DetachBillFromBillPayments(LProfile* profile, LBillRecord* bill);

// Spreads the payment's unapplied amount over the list's bills in list order, each taking at most
// what is still owed on it. Returns the amount applied.
int64_t ApplyBillPaymentToBillList(LDataRecord* payment, LProfile* profile, LBillPaymentList& list);

// Deletes the bills of the list, in order, each with its payments re-applied
// (DeleteDocumentAndReapplyPayments). Asks the waiter before each bill: kAccountJobCancelled when it
// cancelled (the bills before were deleted, the rest left); kAccountJobDone otherwise.
int32_t DeleteSelectedBills(LWaitHandler& waiter, LProfile* profile, const LStringList& billNumbers);

struct LDeleteBillsArgs {
  LProfile* business = nullptr;
  // The bill numbers of the selected rows, in selection order.
  LStringList billNumbers;
};

// Runs DeleteSelectedBills over its argument (not owned, outliving the task) with the task as wait
// handler, stores the result in `result` and answers true.
class LDeleteBillsTask : public LProgressTask {
 public:
  explicit LDeleteBillsTask(const LDeleteBillsArgs* args);
  bool Work() override;

 private:
  const LDeleteBillsArgs* m_args;
};
