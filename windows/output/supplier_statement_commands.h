#pragma once
// The supplier list's statement commands: the statement of the one selected supplier printed,
// e-mailed, faxed or saved as a PDF. Each asks for the statement period through the list's
// period dialog; the e-mail and fax ask for the address or number first (always, filled with the
// supplier's own) and store it on the supplier when the remember box stays on, even when the
// period is cancelled afterwards. No selection, more than one, an empty name or an unknown
// supplier: nothing is done. Failures are told only by the progress window.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "output/document_job.h"

class LProfile;
class LWindow;

// What the supplier list hands a statement command.
struct LSupplierStatementCommand {
  LProfile* business = nullptr;
  LWindow* owner = nullptr;            // the list window (prompts and progress windows over it)
  std::vector<std::string> selected;  // the first column (the supplier's Name) of each selected row
  // The "Statement Period" dialog: fills the job's period fields; false when cancelled.
  std::function<bool(LWindow* owner, LSupplierStatementJob& job)> askPeriod;
};

// The job of the one selected supplier with its period asked: false when there is none to take
// or the period was cancelled (the preview, which lives above this layer, starts from it).
bool PrepareSupplierStatementJob(const LSupplierStatementCommand& command, LSupplierStatementJob& job);
// True when the statement went to its destination.
bool PrintSupplierStatementCommand(const LSupplierStatementCommand& command);
bool EmailSupplierStatementCommand(const LSupplierStatementCommand& command);
bool FaxSupplierStatementCommand(const LSupplierStatementCommand& command);
bool SaveSupplierStatementPdfCommand(const LSupplierStatementCommand& command);
