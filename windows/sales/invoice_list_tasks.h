#pragma once
// The progress task of the invoice list's delete: the selected invoices deleted one after the
// other under a modal progress window, with the list window told (command 5555) when stock
// quantities were queued back for the stock server, so that it sends them. The recurring run of
// the invoice window and lists is LRunRecurringInvoicesTask (business/documents/recurring_tasks.h).
//
// Main thread only.

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LProfile;
class LViewWindow;

// The command a list window hears when the delete queued stock for the stock server.
inline constexpr int kLCmdSendQueuedStock = 5555;

class LDeleteInvoicesTask : public LProgressTask {
 public:
  struct Parameters {
    LProfile* business = nullptr;
    const LStringList* numbers = nullptr;  // the selected invoices, in selection order
    LViewWindow* listWindow = nullptr;     // hears 5555; may be null
  };
  // The parameters must outlive the run.
  LDeleteInvoicesTask(const char* title, const Parameters& parameters)
      : LProgressTask(title), m_parameters(parameters) {}
  ~LDeleteInvoicesTask() override = default;
  // result: 1 when stock was queued, 0 otherwise; always true.
  bool Work() override;

 private:
  Parameters m_parameters;
};
