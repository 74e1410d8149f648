// The delete task of the invoice list.

#include "windows/sales/invoice_list_tasks.h"

#include "business/documents/document_deletion.h"
#include "ui/window/window.h"

// Clears result first and ends true even without a business or numbers, so a caller learns of
// queued stock from result alone, not from the return.
bool LDeleteInvoicesTask::Work() {
  result = 0;
  if (!m_parameters.business || !m_parameters.numbers) return true;
  if (DeleteSelectedInvoicesFromList(*this, m_parameters.business, *m_parameters.numbers)) {
    result = 1;
    if (m_parameters.listWindow) m_parameters.listWindow->QueueCommand(kLCmdSendQueuedStock);
  }
  return true;
}
