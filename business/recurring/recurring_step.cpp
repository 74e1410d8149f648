// The template lock, the locked due step and the batch loop of recurring runs.
#include "business/recurring/recurring_step.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_output.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

// Runs recurring templates that are due, one date at a time, and carries out the action that
// follows a new document. LRunRecurringBatch collects the template keys and hands each due date to
// the kind's RunOnce. LRunDueStep makes one date's document: it takes the template's lock, checks
// the schedule on file, calls the maker and only then advances RecurLast. That order keeps two
// processes from making the same date twice. The other functions prepare the document, the
// customer's addresses and the output job, which LRunRecurringAction passes to the installed
// output.
LRecurringTemplateLock::~LRecurringTemplateLock() {
  if (m_fd >= 0) close(m_fd);
}

bool LRecurringTemplateLock::Acquire(const char* tableFolder, const char* key, int timeoutMs) {
  LShortString path;
  // One object holds at most one lock: a second Acquire after a success is refused, which keeps
  // the first descriptor from being lost.
  if (m_fd >= 0 || !LGetRecordFilePath(path, tableFolder, key)) return false;
  // Leaves room for the five characters of ".lock".
  if (path.Length() + 5 > LShortString::kMaxLength) return false;
  path.Append(".lock");
  // O_CLOEXEC matters for the lock as well: a descriptor inherited by a started program would keep
  // it held after this object closes its own. O_NOFOLLOW makes the open fail when the name is a
  // symbolic link.
  m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_fd < 0) return false;
  if (LLockFile(m_fd, LOCK_EX | LOCK_NB, timeoutMs) != 0) {
    close(m_fd);
    // Back to -1, so the destructor does not close the number again and Acquire can be tried once
    // more.
    m_fd = -1;
    return false;
  }
  return true;
}

// The run date is fixed before the lock is taken and compared with the file under the lock. If
// another process has made 1 March meanwhile, a monthly template on file already gives 1 April,
// the dates differ and no second document is made.
LRecurringRun LRunDueStep(const char* tableFolder, LDocumentRecord& recurring, LTime expectedRunDate,
                          LRecurringMaker& maker) {
  const LShortString key(recurring.Key());
  if (expectedRunDate == 0 || expectedRunDate == kRecurNever) expectedRunDate = LNextRecurrenceDate(recurring);
  if (expectedRunDate == kRecurNever) {
    LShortString reason;
    // Only a schedule that fails the check is logged; one that is readable but gives no further
    // date ends quietly as kNotDue.
    if (!LCheckRecurrenceSchedule(recurring, reason)) {
      LLogWarningFormat("Recurring template %s not run: %s", key.c_str(), reason.c_str());
    }
    return LRecurringRun::kNotDue;
  }

  LRecurringTemplateLock lock;
  if (!lock.Acquire(tableFolder, key.c_str(), LGetRecordLockTimeout())) {
    LLogErrorFormat("Recurring template %s is locked by another run; not run now", key.c_str());
    return LRecurringRun::kFailed;
  }
  // Read into a separate record, so the caller's copy stays as it is until the comparison is
  // decided. Reading before the lock could miss a run that finished during the wait.
  LDataRecord onFile;
  if (!onFile.Load(tableFolder, key.c_str())) {
    LLogErrorFormat("Recurring template %s could not be read; not run", key.c_str());
    return LRecurringRun::kFailed;
  }
  if (LNextRecurrenceDate(onFile) != expectedRunDate) {
    // Another run made this date first, or the schedule was changed meanwhile.
    LShortString date;
    LFormatRecurrenceDate(expectedRunDate, date);
    LLogFormat("Recurring template %s: the run of %s was already made or its schedule changed", key.c_str(),
               date.c_str());
    if (!recurring.Commit() || !recurring.Load(tableFolder, key.c_str())) return LRecurringRun::kFailed;
    return LRecurringRun::kAlreadyRun;
  }
  if (LNextRecurrenceDate(recurring) != expectedRunDate) {
    // The caller's copy is older than the file: take the file's schedule.
    if (!recurring.Commit() || !recurring.Load(tableFolder, key.c_str())) return LRecurringRun::kFailed;
  }

  LShortString runDate;
  // The stored date is the scheduled one, not today's: a run made on 10 March for 1 March records
  // 1 March, so later dates still follow the schedule.
  LFormatRecurrenceDate(expectedRunDate, runDate);
  // The document of the date and the template's RecurLast are made durable together.
  LRecordStoreStep step;
  const LRecurringMade result = maker.Make(recurring, runDate.c_str());
  // Leaves before RecurLast is touched, so the same date stays due. A skipped document goes on and
  // advances the template.
  if (result == LRecurringMade::kFailed) return LRecurringRun::kFailed;
  recurring.SetString(kRecurLast, runDate.c_str());
  const bool made = result == LRecurringMade::kMade;
  const bool advanced = recurring.Commit();
  // Tested before advanced, because without this commit neither the document nor the new RecurLast
  // can be reported as stored, whatever the record's own Commit answered.
  if (!step.Commit()) {
    LLogErrorFormat("Recurring template %s: the run of %s could not be written to disk (%s)", key.c_str(),
                    runDate.c_str(), LStoreStepFailure());
    return LRecurringRun::kFailed;
  }
  if (!advanced) {
    LLogErrorFormat("Recurring template %s: RecurLast %s could not be saved; the template is not run again now",
                    key.c_str(), runDate.c_str());
    return made ? LRecurringRun::kCreatedNotAdvanced : LRecurringRun::kFailed;
  }
  // A caller that loops while the template is due would repeat this date for ever, so the result
  // must not be one that lets it go on.
  if (LNextRecurrenceDate(recurring) <= expectedRunDate) {
    LLogErrorFormat("Recurring template %s: the schedule does not advance past %s", key.c_str(), runDate.c_str());
    return made ? LRecurringRun::kCreatedNotAdvanced : LRecurringRun::kFailed;
  }
  return made ? LRecurringRun::kCreated : LRecurringRun::kAdvanced;
}

// The copy comes first because it brings the template's own Date and draft state, which the next
// two calls replace.
void LStartRecurringDocument(LDocumentRecord& document, const LDocumentRecord& recurring, const char* runDate) {
  document.CopyFields(recurring);
  document.SetString("Date", runDate);
  document.SetDraft(false);
}

// The tests run from left to right, so Load is never asked for an empty number. The date is read
// before the template, so expected can be set even when the answer is false.
bool LLoadRequestedTemplate(const char* tableFolder, const char* number, const char* expectedRunDate,
                            LDocumentRecord& recurring, LTime* expected) {
  return tableFolder && number && *number && LReadExpectedRunDate(expectedRunDate, expected) &&
         recurring.Load(tableFolder, number);
}

void LGetCustomerContact(const LProfile& profile, const LDataRecord& document, LShortString& email, LShortString& fax) {
  // Cleared first, so each early return leaves both empty rather than with an earlier customer's
  // addresses.
  email.Clear();
  fax.Clear();
  LShortString name;
  document.GetString("Customer", "", name);
  LDataRecord customer;
  if (name.IsEmpty() || !profile.m_customers || !customer.Load(profile.m_customers->Folder(), name.c_str())) return;
  customer.GetString("Email", "", email);
  customer.GetString("Fax", "", fax);
}

int LGetBusinessPaperSize(const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return GetPaperSize(options);
}

// The job's recipient is left empty here, since only the chosen action tells whether the e-mail
// address or the fax number belongs there.
void LStartRecurringDocumentJob(LProfile& profile, const LDataRecord& recurring, const char* number,
                                LRecurringDocumentJob& job, LShortString& email, LShortString& fax) {
  job.profile = &profile;
  job.number = number;
  job.paperSize = LGetBusinessPaperSize(profile);
  LGetCustomerContact(profile, recurring, email, fax);
}

LRecurringActionDone LRunRecurringAction(LDocumentKind kind, LWaitHandler& task, LProfile& profile,
                                         const LDataRecord& recurring, const char* number) {
  LRecurringActionDone done;
  LRecurringDocumentJob job;
  LShortString email, fax;
  LStartRecurringDocumentJob(profile, recurring, number, job, email, fax);
  LRecurringOutput& output = LGetRecurringOutput();
  switch (recurring.GetInt(kRecurAction, kRecurJustRecord)) {
    case kRecurPrint:
      done.action = kRecurPrint;
      // Print answers only true or false, so a print stopped by the user cannot be told from a
      // failed one and gives 2.
      done.result = output.Print(kind, task, job) ? 0 : 2;
      break;
    case kRecurEmail:
      done.action = kRecurEmail;
      done.recipient = job.recipient = email;
      // Only an invoice passes its number; a null number selects the "-Order" form of the name.
      LRecurringAttachmentName(profile, kind == LDocumentKind::kInvoice ? number : nullptr, job.attachmentName);
      done.result = output.Email(kind, task, job);
      break;
    case kRecurFax:
      done.action = kRecurFax;
      done.recipient = job.recipient = fax;
      done.result = output.Fax(kind, task, job);
      break;
    default:
      break;
  }
  return done;
}

bool LIsStockClientEnabled(const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return options.GetBool("ClientEnabled", false);
}

// With the company Name "Shop" and invoice 1042 the text is "Shop-Invoice-1042" before it is made
// safe as a file name.
void LRecurringAttachmentName(const LProfile& profile, const char* invoiceNumber, LShortString& out) {
  out.Clear();
  LShortString special;
  LGetSetting("Settings", "UseSpecialPDFFileNames", "", &special);
  // Only the first character counts. An unset setting reads as empty and so still builds the name.
  if (special.c_str()[0] == '0') return;
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LShortString name, full;
  company.GetString("Name", "", name);
  if (invoiceNumber) {
    LFormatShortText(full, "%s-Invoice-%s", name.c_str(), invoiceNumber);
  } else {
    LFormatShortText(full, "%s-Order", name.c_str());
  }
  // A name that cannot be made safe falls back to empty, which selects the e-mail's default name.
  if (!LMakeSafeFileName(full.c_str(), out)) out.Clear();
}

bool LReadExpectedRunDate(const char* text, LTime* date) {
  *date = 0;
  if (!text || !*text) return true;
  LShortString canonical;
  if (!LCanonicalLedgerDate(text, canonical)) return false;
  LParseDateTime(date, canonical.c_str(), "00:00:00");
  // Zero already means that no date was requested, so a text that parses to zero is refused
  // instead of being taken for an empty one.
  return *date != 0;
}

// Missed dates are caught up one by one within the same batch, and a failing template does not
// keep the following ones from running.
int LRunRecurringBatch(LWaitHandler& task, const char* tableFolder, LRecurringBatchKind& kind, const char* status,
                       const char* resultFormat) {
  task.SetStatusText(status, 0);
  task.SetStatusText("Please wait...", 1);
  // Taken once, so every template is measured against the same moment however long the batch
  // lasts.
  const LTime now = time(nullptr);

  // The keys first, so that the runs' own saves and re-reads never move the scan.
  std::vector<std::string> keys;
  {
    LDataTableScan scan(tableFolder);
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) keys.emplace_back(record.Key());
  }

  int count = 0;
  for (const std::string& key : keys) {
    if (task.Idle()) return 1;
    // The kind owns this one record and each template is loaded into it in turn, so nothing may
    // hold on to an earlier template's fields.
    LDocumentRecord& recurring = kind.Template();
    if (!recurring.Load(tableFolder, key.c_str())) continue;  // deleted meanwhile
    LShortString reason;
    if (!LCheckRecurrenceSchedule(recurring, reason)) {
      LLogWarningFormat("Recurring template %s skipped: %s", key.c_str(), reason.c_str());
      continue;
    }
    // The next date is computed again from the record after each run. A weekly template due on 8
    // March and run on 20 March is handled for 8 and 15 March and stops at 22 March.
    for (LTime next = LNextRecurrenceDate(recurring); next <= now; next = LNextRecurrenceDate(recurring)) {
      bool stop = false;
      const LRecurringRun run = kind.RunOnce(task, next, &stop);
      // A stop ends the whole batch without the result message, though documents made so far
      // remain.
      if (stop) return 1;
      // A document whose template could not be advanced still exists, so it is counted even though
      // the next line leaves the template.
      if (run == LRecurringRun::kCreated || run == LRecurringRun::kCreatedNotAdvanced) ++count;
      // The loop goes on only after results that move the schedule or re-read the record; after
      // any other, the same date could come up again without end.
      if (run != LRecurringRun::kCreated && run != LRecurringRun::kAdvanced && run != LRecurringRun::kAlreadyRun) break;
    }
  }
  LShortString message;
  LFormatShortText(message, resultFormat, count);
  LGetRecurringOutput().ShowTaskMessage(task, message.c_str(), "Results");
  // Failed templates do not show here: the answer is 0 as soon as one document was made, and 2
  // otherwise.
  return count > 0 ? 0 : 2;
}
