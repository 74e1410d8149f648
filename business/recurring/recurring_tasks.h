#pragma once
// The progress tasks that carry recurring runs in the desktop application. The starter presets
// result to 2, runs the task (LProgressTask::Run) under the title it chooses, and reads result
// afterwards: 0 something was made, 1 stopped by the user, 2 nothing to do or failed.
//
// Main thread only.

#include "business/recurring/recurring_runs.h"
#include "foundation/threads/progress_task.h"

class LProfile;

// "Run Recurring Invoices": RunRecurringInvoices over the business.
class LRunRecurringInvoicesTask : public LProgressTask {
 public:
  LRunRecurringInvoicesTask(const char* title, LProfile* profile) : LProgressTask(title), m_profile(profile) {}
  ~LRunRecurringInvoicesTask() override = default;
  bool Work() override;

 private:
  LProfile* m_profile;
};

// "Run Recurring Orders": RunRecurringOrders over the business.
class LRunRecurringOrdersTask : public LProgressTask {
 public:
  LRunRecurringOrdersTask(const char* title, LProfile* profile) : LProgressTask(title), m_profile(profile) {}
  ~LRunRecurringOrdersTask() override = default;
  bool Work() override;

 private:
  LProfile* m_profile;
};

// "Running Recurring" / "Running Invoice": RunRecurringInvoiceOnce of the job.
class LRecurringInvoiceRunTask : public LProgressTask {
 public:
  LRecurringInvoiceRunTask(const char* title, RecurringJob* job) : LProgressTask(title), m_job(job) {}
  ~LRecurringInvoiceRunTask() override = default;
  bool Work() override;

 private:
  RecurringJob* m_job;
};

// "Running Recurring Order" / "Running Invoice": RunRecurringOrderOnce of the job.
class LRecurringOrderRunTask : public LProgressTask {
 public:
  LRecurringOrderRunTask(const char* title, RecurringJob* job) : LProgressTask(title), m_job(job) {}
  ~LRecurringOrderRunTask() override = default;
  bool Work() override;

 private:
  RecurringJob* m_job;
};
