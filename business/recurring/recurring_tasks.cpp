// The progress tasks of recurring runs: each stores its operation's result and reports success.
#include "business/recurring/recurring_tasks.h"

#include "business/context/profile.h"

bool LRunRecurringInvoicesTask::Work() {
  result = RunRecurringInvoices(*this, *m_profile);
  return true;
}

bool LRunRecurringOrdersTask::Work() {
  result = RunRecurringOrders(*this, *m_profile);
  return true;
}

bool LRecurringInvoiceRunTask::Work() {
  result = RunRecurringInvoiceOnce(*this, *m_job);
  return true;
}

bool LRecurringOrderRunTask::Work() {
  result = RunRecurringOrderOnce(*this, *m_job);
  return true;
}
