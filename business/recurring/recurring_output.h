#pragma once
// What a desktop run of a recurring template hands to the document output and the windows: the
// post-record actions (print, e-mail, fax) of the new invoice or sales order, and the messages of
// the runs. The output layer installs its implementation at start-up; until it does, and in the
// background service, the default answers that no output is available (print false, e-mail and
// fax result 2) and shows messages through the task's own error report and the program log.
//
// Main thread only (the desktop runs); the service never reaches the output actions.

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

// One document to send: the business, the new document's number, where it goes (the customer's
// e-mail address or fax number, empty when the customer has none), the attachment name (empty
// for the e-mail operation's default) and the business's paper size.
struct LRecurringDocumentJob {
  LProfile* profile = nullptr;
  LShortString number;
  LShortString recipient;
  LShortString attachmentName;
  int paperSize = 0;
};

class LRecurringOutput {
 public:
  virtual ~LRecurringOutput() = default;

  // Prints the pages of the recorded document of kind (an invoice or a sales order); true when
  // they were printed.
  virtual bool Print(LDocumentKind kind, LWaitHandler& task, const LRecurringDocumentJob& job);
  // Sends the document as a PDF e-mail (subject and body built for its number) or as a fax to
  // job.recipient: 0 sent, 1 stopped by the user, 2 failed.
  virtual int Email(LDocumentKind kind, LWaitHandler& task, const LRecurringDocumentJob& job);
  virtual int Fax(LDocumentKind kind, LWaitHandler& task, const LRecurringDocumentJob& job);

  // A message box over the progress window with one button "Continue".
  virtual void ShowTaskMessage(LWaitHandler& task, const char* text, const char* title);
  // A critical message box without owner window and with one "OK" button.
  virtual void ShowCriticalMessage(const char* text, const char* title);
};

// The output of this process (the default one until another is installed; never null).
LRecurringOutput& LGetRecurringOutput();
// Installs output (owned by the caller, who keeps it alive while installed); null restores the
// default.
void LSetRecurringOutput(LRecurringOutput* output);
