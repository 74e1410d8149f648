#pragma once
// The currency rescale job: when a business changes the number of digits of its currency, every
// stored amount of items, customers, invoices, quotes, orders, purchase orders, credit notes and
// payments is multiplied by 10 per added digit or divided by 10 (truncating towards zero) per
// removed one, and the AutoStatementMin amount of Misc "Company" is stored in the new digits.
// Line amounts, tax amounts, shipping costs, drafts, recurring documents, bills, bill payments and
// the ledger files are not rescaled.
//
// All or nothing: a cancelled job, an amount that would overflow, or a record that cannot be
// saved leaves every record as it was (see document_rewrite_job.h).
//
// Thread safety: runs on the caller's thread (the main thread inside a progress window, or any
// thread with another waiter).
#include <cstdint>

#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"

class LProfile;

struct LCurrencyRescale {
  const LProfile* m_profile = nullptr;
  int m_oldDigits = 2;
  int m_newDigits = 2;
  int64_t m_autoStatementMin = 0;  // in the old digits
  // Also store the new digits as CurrencyDigits of Misc "Options", in the same all-or-nothing job,
  // so that the digits and the amounts never disagree.
  bool m_storeDigits = false;
};

// Scales amount by 10^(newDigits - oldDigits), dividing one digit at a time; false when a
// multiplication overflows.
[[nodiscard]] bool LRescaleAmount(int64_t amount, int oldDigits, int newDigits, int64_t* out);

// Runs the job: status line 0 "Changing currency format in...", line 1 the list being read.
// Returns 0 when every amount was rescaled, 1 when the waiter cancelled (nothing changed), 2 when
// the job failed (nothing changed; the reason went to waiter.ReportError).
int RescaleCurrencyDigits(LWaitHandler& waiter, const LCurrencyRescale& job);

// The job as a progress task; Work stores RescaleCurrencyDigits's answer in result.
class LCurrencyDigitsTask : public LProgressTask {
 public:
  explicit LCurrencyDigitsTask(const LCurrencyRescale& job);
  bool Work() override;

 private:
  LCurrencyRescale m_job;
};
