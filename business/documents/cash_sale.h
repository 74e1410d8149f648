#pragma once
// The quick cash sale without a window: the sale's lines, deposit account and salesperson, and
// the payment the "Pay by Cash" or "Pay by Check" dialog took, recorded as one unit: an invoice to
// the cash-sale customer, a payment of its whole Total applied to it, and their two postings. When
// either cannot be recorded, neither stays.
//
// Outcomes name the controls: 155 and 157 the notes, 143 the lines, 160 the deposit account; the
// cash dialog's 106 (cash given) and the check dialog's 102 (check number).
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "foundation/text/string.h"

class LProfile;

// The customer every cash sale is recorded for; made when missing.
inline constexpr const char* kCashSaleCustomer = "RevodOvizoda";

enum class LCashSaleMethod : int32_t { kCash = 1, kCreditCard = 2, kCheck = 3 };

struct LCashSaleValues {
  std::vector<LInvoiceLine> lines;
  LShortString salesPerson;
  LLongString notes;
  LLongString internalNotes;
  LShortString depositAccount;  // Description of a cash account
  LCashSaleMethod method = LCashSaleMethod::kCash;
  LShortString cashGiven;       // typed in "Pay by Cash"
  LShortString checkNumber;     // typed in "Pay by Check"
  LShortString userName;        // carried by both postings
};

struct LCashSaleResult {
  LShortString invoice;  // the recorded invoice
  LShortString payment;  // the receipt number
  int64_t total = 0;
  int64_t change = 0;    // cash given less the total
};

// The sale's Total as the window's totals panel shows it (the amount due of the payment dialogs).
// False with the refusal in outcome when a line does not read.
[[nodiscard]] bool CashSaleTotal(LProfile& profile, const LCashSaleValues& values, int64_t* total,
                                 LOperationOutcome& outcome);

// Checks the window and the payment dialog, then records the sale. The stock warning asks
// kInvoiceStockWarning.
LOperationOutcome RecordCashSale(LProfile& profile, const LCashSaleValues& values, const LAnswers& answers,
                                 LCashSaleResult& result);
