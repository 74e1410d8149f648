#pragma once
// The locked due step shared by invoice and order runs, and the pieces of a run that do not depend
// on the document kind: the template lock, the customer's addresses, the batch loop.
//
// Thread safety: reentrant; records belong to the calling thread.

#include "business/context/profile.h"
#include "business/records/document_kinds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"

class LDataRecord;
class LDocumentRecord;
class LInvoiceRecord;
class LOrderRecord;
struct LRecurringDocumentJob;

// What a run works on: the business and the template record, both owned by the caller. A job
// has one of the two templates.
struct RecurringJob {
  LProfile* profile = nullptr;
  LInvoiceRecord* invoice = nullptr;
  LOrderRecord* order = nullptr;
  // Set by the run: the number of the document it made (empty when it made none).
  LShortString newNumber;
};

// The outcome of one due step.
enum class LRecurringRun {
  kCreated,             // a document was made for the run date and RecurLast advanced
  kCreatedNotAdvanced,  // a document was made but RecurLast could not be saved: see the log
  kAdvanced,            // RecurLast advanced without a document (the parent order's own date)
  kAlreadyRun,          // the schedule on file had moved on: nothing made; the caller's record re-read
  kNotDue,              // the schedule gives no run date (missing or malformed fields): nothing made
  kFailed,              // nothing could be made or the template could not be advanced: see the log
};

// True for the outcomes in which a document was made.
inline bool LRecurringRunMadeDocument(LRecurringRun run) {
  return run == LRecurringRun::kCreated || run == LRecurringRun::kCreatedNotAdvanced;
}

// The exclusive lock of one template, held from the re-read of its schedule until its RecurLast
// is committed. It is a lock file beside the template's record file ("<file>.lock", outside the
// table scans' "*.dat"), because the record store itself replaces the record file on every save.
// Released on destruction.
class LRecurringTemplateLock {
 public:
  LRecurringTemplateLock() = default;
  LRecurringTemplateLock(const LRecurringTemplateLock&) = delete;
  LRecurringTemplateLock& operator=(const LRecurringTemplateLock&) = delete;
  ~LRecurringTemplateLock();
  // Waits at most timeoutMs for the lock. False when the key cannot name a file, the lock file
  // cannot be opened or another holder keeps it past the time-out.
  [[nodiscard]] bool Acquire(const char* tableFolder, const char* key, int timeoutMs);

 private:
  int m_fd = -1;
};

// What a due step makes for a run date.
enum class LRecurringMade { kMade, kSkipped, kFailed };

class LRecurringMaker {
 public:
  // Makes the document of runDate (a stored date text) from the template. kSkipped advances the
  // template without a document; kFailed leaves the template as it is.
  virtual LRecurringMade Make(LDocumentRecord& recurring, const char* runDate) = 0;

 protected:
  ~LRecurringMaker() = default;
};

// Under the template's lock: re-reads the template's file and compares the next run date it gives
// with expectedRunDate (kRecurNever or 0: the caller's own copy's); when they differ the caller's
// record is saved and re-read and kAlreadyRun is the answer. Otherwise maker makes the document,
// RecurLast becomes the run date and the template is committed; the template must then give a
// later next run date, or the step answers kFailed.
LRecurringRun LRunDueStep(const char* tableFolder, LDocumentRecord& recurring, LTime expectedRunDate,
                          LRecurringMaker& maker);

// Starts the document of a run: every field of the template, Date = runDate, IsDraft "0".
void LStartRecurringDocument(LDocumentRecord& document, const LDocumentRecord& recurring, const char* runDate);
// Loads the template number of tableFolder for a run requested for expectedRunDate (see
// LReadExpectedRunDate). False when the number is empty, the date unreadable or there is no such
// template.
[[nodiscard]] bool LLoadRequestedTemplate(const char* tableFolder, const char* number, const char* expectedRunDate,
                                          LDocumentRecord& recurring, LTime* expected);

// The run of one template on request: loads it (LLoadRequestedTemplate) into a Record and calls
// step(waiter, job, recurring, expected) with a waiter that never cancels; newNumber gets the
// number of the document made. kFailed when the template cannot be loaded.
template <typename Record, typename Step>
LRecurringRun LRunTemplateOnRequest(LProfile& profile, const LTableHandle* table, const char* number,
                                    const char* expectedRunDate, LShortString& newNumber, Step step) {
  newNumber.Clear();
  Record recurring;
  LTime expected = 0;
  if (!table || !LLoadRequestedTemplate(table->Folder(), number, expectedRunDate, recurring, &expected)) {
    return LRecurringRun::kFailed;
  }
  LBlockingWaitHandler waiter;
  RecurringJob job;
  job.profile = &profile;
  const LRecurringRun run = step(waiter, job, recurring, expected);
  newNumber = job.newNumber;
  return run;
}

// A recurring number handed to the recording of drafts: create(profile, recurring, newNumber)
// makes the document of the template's next run, and number becomes the new document's number.
template <typename Record, typename Create>
bool LRecordRecurringNumber(LProfile& profile, const LTableHandle* table, LShortString& number, Create create) {
  LShortString made;
  const LRecurringRun run = LRunTemplateOnRequest<Record>(
      profile, table, number.c_str(), "", made, [&](LWaitHandler&, RecurringJob& job, Record& recurring, LTime) {
        return create(profile, recurring, job.newNumber) ? LRecurringRun::kCreated : LRecurringRun::kFailed;
      });
  if (run != LRecurringRun::kCreated) return false;
  number = made;
  return true;
}

// The Email and Fax of the customer the document names (empty when there is no such customer).
void LGetCustomerContact(const LProfile& profile, const LDataRecord& document, LShortString& email, LShortString& fax);
// The business's paper size (Options).
int LGetBusinessPaperSize(const LProfile& profile);
// The output job of the document number that a run made from recurring: the business and its
// paper size; and the Email and Fax of the customer recurring names, for the job's recipient.
void LStartRecurringDocumentJob(LProfile& profile, const LDataRecord& recurring, const char* number,
                                LRecurringDocumentJob& job, LShortString& email, LShortString& fax);
// What the post-record action of a new document did: the template's RecurAction (kRecurJustRecord
// for any value that is no action), the result of the print, e-mail or fax (0 done, 1 stopped by
// the user, 2 failed; 0 when the action only records) and whom an e-mail or fax went to.
struct LRecurringActionDone {
  int action = 0;
  int result = 0;
  LShortString recipient;
};
// Runs the post-record action of recurring on the document number of kind (an invoice or a sales
// order) that it just made: prints it, or e-mails or faxes it to the customer recurring names,
// through the recurring output. Recording alone does nothing here.
LRecurringActionDone LRunRecurringAction(LDocumentKind kind, LWaitHandler& task, LProfile& profile,
                                         const LDataRecord& recurring, const char* number);
// True when Options has ClientEnabled set.
bool LIsStockClientEnabled(const LProfile& profile);

// The attachment name of a run's e-mail: the company Name with "-Invoice-" and the invoice number,
// or with "-Order" when invoiceNumber is null, made safe as a file name; empty (the e-mail's own
// default) when the setting Settings/UseSpecialPDFFileNames starts with "0".
void LRecurringAttachmentName(const LProfile& profile, const char* invoiceNumber, LShortString& out);
// The run date a request names: empty gives 0 (the template's own next run date), a real stored
// date its local midnight. False for any other text.
[[nodiscard]] bool LReadExpectedRunDate(const char* text, LTime* date);

// One kind's part of a batch run.
class LRecurringBatchKind {
 public:
  // The template record the batch loads each template into.
  virtual LDocumentRecord& Template() = 0;
  // One run of the loaded template for its due date. Sets *stop when the user stopped the run.
  virtual LRecurringRun RunOnce(LWaitHandler& task, LTime runDate, bool* stop) = 0;

 protected:
  ~LRecurringBatchKind() = default;
};

// The part of a kind's batch that every kind has: the business and the template record of Record.
template <typename Record>
class LRecurringBatchOf : public LRecurringBatchKind {
 public:
  explicit LRecurringBatchOf(LProfile& profile) : m_profile(profile) {}
  LDocumentRecord& Template() override { return m_recurring; }

 protected:
  ~LRecurringBatchOf() = default;
  LProfile& m_profile;
  Record m_recurring;
};

// The batch loop: the status lines, now taken once, every template of tableFolder in scan order
// (the cancel test asked before each), each run while its next run date is at or before now; a
// template whose schedule cannot be read is skipped with its reason in the log, and a template
// whose run fails is left for the next batch. The result message counts the documents made
// (resultFormat has one %d). 0 when one was made, 2 when none, 1 when stopped.
int LRunRecurringBatch(LWaitHandler& task, const char* tableFolder, LRecurringBatchKind& kind, const char* status,
                       const char* resultFormat);
