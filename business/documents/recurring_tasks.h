#pragma once
// The progress tasks that carry recurring runs in the desktop application. The starter presets
// result to 2, runs the task (LProgressTask::Run) under the title it chooses, and reads result
// afterwards: 0 something was made, 1 stopped by the user, 2 nothing to do or failed.
//
// Main thread only.

#include "business/documents/recurring_runs.h"
#include "foundation/threads/progress_task.h"

class LProfile;

// A task whose work stores Operation(task, argument) as its result and reports success. The
// argument is the caller's and must outlive the run.
template <typename Argument, int (*Operation)(LWaitHandler&, Argument&)>
class LRecurringProgressTask : public LProgressTask {
 public:
  LRecurringProgressTask(const char* title, Argument* argument) : LProgressTask(title), m_argument(argument) {}
  ~LRecurringProgressTask() override = default;
  bool Work() override {
    result = Operation(*this, *m_argument);
    return true;
  }

 private:
  Argument* m_argument;
};

// "Run Recurring Invoices" and "Run Recurring Orders": the batches over a business.
using LRunRecurringInvoicesTask = LRecurringProgressTask<LProfile, RunRecurringInvoices>;
using LRunRecurringOrdersTask = LRecurringProgressTask<LProfile, RunRecurringOrders>;
// "Running Recurring", "Running Recurring Order" or "Running Invoice": one run of a job's template.
using LRecurringInvoiceRunTask = LRecurringProgressTask<RecurringJob, RunRecurringInvoiceOnce>;
using LRecurringOrderRunTask = LRecurringProgressTask<RecurringJob, RunRecurringOrderOnce>;
