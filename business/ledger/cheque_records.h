#pragma once
// The Checks table: one record per printed cheque, keyed by the cheque number, whose CheckNumber
// field holds the journal reference by which the cheque list and the cheque operations find it.
// One writer serves the cash payments and the bill payments.
//
// A new cheque's number is claimed by exclusive creation of its record, so two processes never
// record one number twice: the second creation fails (in an open store step, at its commit). The
// writer also moves RefNumberCheck of Options past the number.
//
// Reentrant; a business belongs to its thread.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// One allocation row of a cheque (AccountAlloc%d...).
struct LChequeAllocation {
  LShortString code;         // account number
  LLongString description;   // the memo
  int64_t unitValue = 0;     // signed amount, CR negative
  LShortString tax;          // the row's tax choice
};

struct LChequeRecordValues {
  LShortString number;          // the record key: the printed cheque number (digits)
  LShortString checkNumber;     // CheckNumber: the journal reference that identifies the cheque
  LShortString journalTxnRef;   // the reference the transaction was posted under
  LShortString date;            // YYYY-MM-DD
  LShortString payee;           // Customer
  LLongString address;          // Address (empty: the field is left as it is)
  LLongString notes;
  int64_t total = 0;
  LShortString account;         // Account: the paid-from account
  LShortString referenceNumber;
  LShortString billPaymentRef;  // BillPaymentRef of a bill payment's cheque (empty: not written)
  std::vector<LChequeAllocation> allocations;
};

enum class LChequeWrite { kCreate, kUpdate };

// True when the windows and messages say "Cheque": the system locale's country is one of GB,
// AU, IE, NZ, IN or ZA ("Check" otherwise).
bool LUsesChequeWord();
// True for the payment methods that write a cheque: "Check" or "Cheque" in any letter case.
bool LIsChequeMethod(const char* method);

// True when text is a cheque number: 1 to 18 decimal digits.
bool LIsChequeNumberText(const char* text);

// Writes the cheque: kCreate claims values.number by exclusive creation (false when a cheque of
// that number exists); kUpdate writes over the cheque of that number, keeping fields it does not
// set. Then RefNumberCheck = the number plus one. False when a save failed or the number is not a
// cheque number.
[[nodiscard]] bool WriteChequeRecord(const LProfile& profile, const LChequeRecordValues& values, LChequeWrite mode);

// The number a new cheque gets: the first that no cheque has, from RefNumberCheck of Options
// (default 1), and from after + 1 when that is higher, and never below 1. The writer claims it
// exclusively; a number taken meanwhile is asked for again with it as after.
std::string LNextChequeNumber(const LProfile& profile, int64_t after);

// Loads the cheque whose CheckNumber equals checkNumber (ASCII case ignored): the first on file, else
// one the context keeps in memory (LProfile::SampleTable). False when none.
[[nodiscard]] bool FindCheckByNumber(const LProfile& profile, const char* checkNumber, LDataRecord& record);
