// Automatic customer statements: the due check with its cached customer scan, the run, the e-mail
// of one statement.

#include "windows/output/auto_statements.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// Decides whether a statement run is due, carries the run out customer by customer, and mails
// single statements. Both the due check and the run read AutoStatementOption and LastAutoStatement
// from the company record; a completed run moves that date, which keeps the check quiet until the
// next month begins. The due check works from a cached summary of the customers, while the run
// reads each customer record afresh. RunAutomaticStatements wraps the run in a progress task, and
// prompts, printing and messages go through a replaceable actions object.
LTime NowOr(LTime now) { return now ? now : static_cast<LTime>(time(nullptr)); }

// The local midnight (or 23:59:59) of a stored date; 0 for an empty or unreadable one.
LTime DateAt(const char* date, const char* timeOfDay) {
  LTime t = 0;
  if (date && *date) LParseDateTime(&t, date, timeOfDay);
  return t;
}

// An invoice counts until the last second of its due date: one due on 31 March is not overdue at
// noon that day, but is from midnight on. An empty or unreadable date gives 0 and is not overdue.
bool Overdue(const LDataRecord& customer, LTime now) {
  LShortString oldest;
  customer.GetString("OldestDue", "", oldest);
  const LTime due = DateAt(oldest.c_str(), "23:59:59");
  return !oldest.IsEmpty() && due && due <= now;
}

// What the due check needs of the Customers table: the earliest OldestDue (at 23:59:59; 0 when
// no customer has one) and whether any Balance is above 0.
struct LCustomerSummary {
  LTime earliestDue = 0;
  bool anyPositive = false;
};

// The summary of a Customers folder, kept while the folder's modification time stays what it was.
// A save renames a record file into the folder and a deletion unlinks one, so any change of a
// record changes that time. A time within two seconds of the scan is not trusted (a change in the
// same clock tick could leave it as it was), so such a folder is scanned again at the next check.
class LSummaryCache {
 public:
  // Takes the folder's time before the scan, answers from the cache when that time matches the
  // stored stamp, and otherwise scans. If the folder's time cannot be read, the cache is neither
  // consulted nor filled.
  LCustomerSummary Get(const char* folder) {
    struct stat before = {};
    const bool known = stat(folder, &before) == 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto found = m_entries.find(folder);
      if (known && found != m_entries.end() && Same(found->second.stamp, before.st_mtim)) return found->second.summary;
    }
    // The scan runs without the lock, so a long one does not hold up checks of other folders. Two
    // threads may scan the same folder at once; each returns its own summary.
    LCustomerSummary summary = Scan(folder);
    struct stat after = {};
    const timespec now = Now();
    // The summary is stored only if the folder kept its time throughout the scan and that time is
    // old enough. For a folder changed at second 100, a scan ending at 101 is returned but not
    // kept; one ending at 102 is kept.
    if (known && stat(folder, &after) == 0 && Same(before.st_mtim, after.st_mtim) &&
        now.tv_sec - after.st_mtim.tv_sec >= 2) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_entries[folder] = {after.st_mtim, summary};
    }
    return summary;
  }

 private:
  struct Entry {
    timespec stamp;
    LCustomerSummary summary;
  };
  static bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
  // File times are wall-clock times, so the age test needs the real-time clock and not a monotonic
  // one.
  static timespec Now() {
    timespec t = {};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
  }
  static LCustomerSummary Scan(const char* folder) {
    LCustomerSummary summary;
    LDataRecord customer;
    for (LDataRecordIterator scan(folder, &customer); customer.IsBound(); scan.Next(&customer)) {
      if (customer.GetInt64("Balance", 0) > 0) summary.anyPositive = true;
      LShortString oldest;
      customer.GetString("OldestDue", "", oldest);
      const LTime due = DateAt(oldest.c_str(), "23:59:59");
      // Keeps the smallest date; 0 stands for none found yet, so the first readable date is taken
      // whatever it is.
      if (!oldest.IsEmpty() && due && (!summary.earliestDue || due < summary.earliestDue)) summary.earliestDue = due;
    }
    return summary;
  }

  std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

// One cache serves the whole process. It is created on first use, which the language makes happen
// once even when several threads arrive together.
LSummaryCache& SummaryCache() {
  static LSummaryCache cache;
  return cache;
}

// True says only that the Misc table was opened; the result of reading the record is not checked.
// The table's path stays in misc, where callers use it for later reads and log messages.
bool CompanyRecord(const LProfile& profile, LShortString& misc, LDataRecord& company) {
  if (!LOpenMiscTable(profile, misc)) return false;
  company.Get(misc.c_str(), kMiscCompany);
  return true;
}

int PageTypeOf(const LProfile& profile) {
  LShortString misc;
  LDataRecord options;
  if (LOpenMiscTable(profile, misc)) options.Get(misc.c_str(), kMiscOptions);
  return GetPaperSize(options);
}

void TodayText(LTime now, LShortString& out) { LFormatDate(now, out); }

// Lets the run work as a progress task: the task itself is the wait handler, and result tells the
// outcome, 0 for completed and 1 for cancelled. The counts are dropped here, since the run shows
// them itself.
class LTaskRun : public LProgressTask {
 public:
  LTaskRun(LProfile& profile, LWindow* owner, bool email, bool print)
      : LProgressTask("Run Statements"), m_business(profile), m_owner(owner), m_email(email), m_print(print) {}
  bool Work() override {
    LAutoStatementCounts counts;
    const bool cancelled = RunAutomaticStatementsWork(this, m_business, m_owner, m_email, m_print, &counts);
    result = cancelled ? 1 : 0;
    return !cancelled;
  }

 private:
  LProfile& m_business;
  LWindow* m_owner;
  bool m_email;
  bool m_print;
};

}  // namespace

bool LAutoStatementActions::Print(LProfile& profile, const LStatementJob& job) {
  return PrintCustomerStatement(profile, nullptr, job);
}

// Without an owner window there is no prompt and the answer is false, which the run treats as
// skipping that customer. The comment typed in the prompt is not passed on.
bool LAutoStatementActions::AskAddress(LWindow* owner, LShortString& address, bool& remember, const char* caption) {
  LLongString comment;
  return owner && LAskEmailAddress(owner, &address, &remember, &comment, caption);
}

void LAutoStatementActions::ShowMessage(LWaitHandler*, const char* text, const char* title, const char* button) {
  LMessageBox box(nullptr, text, title);
  LSetMessageBoxText(box.m_firstButton, button);
  box.Show();
}

// Goes from the cheap tests to the costly one: the option, then the date of the last run against
// the end of the previous month, and only then the customers.
bool AutoStatementsDue(LProfile& profile, LTime now) {
  now = NowOr(now);
  LShortString misc;
  LDataRecord company;
  if (!profile.m_customers || !CompanyRecord(profile, misc, company)) return false;
  const int option = company.GetInt("AutoStatementOption", 1);
  if (option == 0) return false;
  // The last day of the previous month, from the month-length table (February has 28 days).
  struct tm local = {};
  const time_t t = static_cast<time_t>(now);
  localtime_r(&t, &local);
  int year = local.tm_year + 1900, month = local.tm_mon;  // month: the previous one, 1..12
  // tm_mon counts from 0, so it already is the previous month's number counted from 1. January
  // gives 0 and becomes December of the year before: on 10 January 2025 the mark is 2024-12-31.
  if (month == 0) {
    month = 12;
    --year;
  }
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int lastDay = kDays[month - 1];
  LShortString last;
  company.GetString("LastAutoStatement", "", last);
  // The stored date equals this month's mark, so the business stays not due until the month
  // changes. A first check on 10 May stores 04-30; from 1 June the mark is 05-31 and the customers
  // are looked at.
  if (last.IsEmpty()) {
    LShortString text;
    LFormatShortText(text, "%.4d-%.2d-%.2d", year, month, lastDay);
    company.SetString("LastAutoStatement", text.c_str());
    if (!company.Commit()) LLogErrorFormat("LastAutoStatement could not be saved in %s", misc.c_str());
    return false;
  }
  LTime mark = 0;
  LMakeTime(&mark, year, month, lastDay, 0, 0, 0);
  // A run on 3 May satisfies the mark 04-30 for the rest of May. An unreadable date gives 0, which
  // lies before the mark, so the check goes on.
  if (DateAt(last.c_str(), "00:00:00") >= mark) return false;
  // The summary holds the earliest due date, not a yes or no, so a cached one still gives the
  // right answer as now moves past that date.
  const LCustomerSummary summary = SummaryCache().Get(profile.m_customers->Folder());
  if (option >= 2) return summary.anyPositive;
  return summary.earliestDue && summary.earliestDue <= now;
}

// Returns 2 without sending when the address is not valid, otherwise the result of the mail call.
// The error text is cleared first, so it is empty after a success.
int EmailStatement(LProfile& profile, const char* customer, const char* address, int pageType, LWaitHandler* wait,
                   const LStatementJob& job, LShortString& error) {
  error.Clear();
  if (!LIsValidEmailList(address ? address : "")) {
    LFormatShortText(error,
                     "Email could not be sent to %s.  You must first provide a valid email address for this customer.",
                     customer ? customer : "");
    return 2;
  }
  LShortString subject, name;
  LLongString body;
  BuildStatementEmailText(profile, customer, "", subject, body);
  if (LUseSpecialPdfFileNames()) {
    LShortString misc, company, text;
    LDataRecord record;
    if (CompanyRecord(profile, misc, record)) record.GetString("Name", "", company);
    LFormatShortText(text, "%s-Statement", company.c_str());
    if (!LMakeSafeFileName(text.c_str(), name)) name.Clear();
  }
  LStatementEmailJob send;
  send.to = address;
  send.subject = subject.c_str();
  send.body = body.c_str();
  send.fileName = name.c_str();
  send.job = &job;
  send.pageType = pageType;
  const int result = EmailCustomerStatementAsPdf(wait, send);
  // Any failure gets the same general text; the code returned is what still tells one from
  // another.
  if (result != 0) {
    error = "An error occurred while sending email.  Please check that your Email Settings are configured correctly.";
  }
  return result;
}

int EmailStatementToCustomer(LProfile& profile, const LDataRecord& customer, int pageType, LWaitHandler* wait,
                             const LStatementJob& job, LShortString& error) {
  LShortString address;
  customer.GetString("Email", "", address);
  return EmailStatement(profile, customer.Key(), address.c_str(), pageType, wait, job, error);
}

// Walks the Customers table once, picks customers by the option, and prints or mails each
// according to the two flags. One customer's failure is logged or left uncounted and does not stop
// the walk.
bool RunAutomaticStatementsWork(LWaitHandler* wait, LProfile& profile, LWindow* owner, bool email, bool print,
                                LAutoStatementCounts* counts, LAutoStatementActions* actions, LTime now) {
  LAutoStatementActions defaults;
  if (!actions) actions = &defaults;
  LAutoStatementCounts local;
  if (!counts) counts = &local;
  *counts = LAutoStatementCounts();
  LShortString misc;
  LDataRecord company;
  // Without a customer table or an opened Misc table the answer is the same as for a cancelled
  // run, and no date is written.
  if (!profile.m_customers || !CompanyRecord(profile, misc, company)) return true;
  const int option = company.GetInt("AutoStatementOption", 1);
  const int pageType = PageTypeOf(profile);
  wait->SetStatusText("Running Statements", 0);
  wait->SetStatusText("Searching...", 1);
  now = NowOr(now);
  bool cancelled = false;
  LDataRecord customer;
  for (LDataRecordIterator scan(profile.m_customers->Folder(), &customer); customer.IsBound();
       scan.Next(&customer)) {
    // Cancelling is noticed between customers. Statements already sent or printed stay so, and
    // their counts remain in counts.
    if (wait->Idle()) {
      cancelled = true;
      break;
    }
    // Any option up to 1 selects by overdue date, so a run started while the option is 0 still
    // picks the overdue customers.
    const bool chosen = option > 1 ? customer.GetInt64("Balance", 0) > 0 : Overdue(customer, now);
    if (!chosen) continue;
    wait->SetStatusText(customer.Key(), 1);
    LStatementJob job;
    job.business = &profile;
    job.customer = customer.Key();
    job.now = now;
    LShortString address, error;
    customer.GetString("Email", "", address);
    const bool valid = LIsValidEmailList(address.c_str());
    // With both flags, printing stands in only for an address that is not valid. A mail that fails
    // is logged and not printed instead.
    if (email && print && !valid) {
      if (actions->Print(profile, job)) ++counts->printed;
    } else if (email && print) {
      if (EmailStatementToCustomer(profile, customer, pageType, wait, job, error) == 0) {
        ++counts->emailed;
      } else {
        LLogInfo(error.c_str());
      }
    } else if (email) {
      bool skip = false;
      if (!valid) {
        LShortString caption;
        if (*customer.Key()) {
          LFormatShortText(caption, "Save as customer email for %s", customer.Key());
        } else {
          caption = "Save as customer email";
        }
        bool remember = true;
        if (!actions->AskAddress(owner, address, remember, caption.c_str())) {
          skip = true;
        } else if (remember) {
          // The address is kept in the customer record before the mail goes out; if saving fails,
          // that is logged and the statement is still mailed.
          customer.SetString("Email", address.c_str());
          if (!customer.Commit()) LLogErrorFormat("Customer %s: Email could not be saved", customer.Key());
        }
      }
      if (!skip) {
        if (EmailStatement(profile, customer.Key(), address.c_str(), pageType, wait, job, error) == 0) {
          ++counts->emailed;
        } else {
          LLogInfo(error.c_str());
        }
      }
    } else if (print) {
      if (actions->Print(profile, job)) ++counts->printed;
    }
    wait->SetStatusText("Searching...", 1);
    // Counts the chosen customers, not the successes: with three chosen, one prompt cancelled and
    // one mail failed, found is 3 and emailed is 1.
    ++counts->found;
  }
  if (cancelled) return true;
  // A run that finds nobody still counts as completed and goes on to store the date below.
  if (counts->found == 0) {
    actions->ShowMessage(wait, "There are no statements found to print or email.", "Automatic Statement", "OK");
  }
  LShortString today;
  TodayText(now, today);
  // The record is read again because the run may have taken long; the date is then set on its
  // present contents, not on those from before the run.
  company.Get(misc.c_str(), kMiscCompany);
  company.SetString("LastAutoStatement", today.c_str());
  if (!company.Commit()) LLogErrorFormat("LastAutoStatement could not be saved in %s", misc.c_str());
  LShortString text;
  if (email && print) {
    LFormatShortText(text, "Emailed %lu and printed %lu automatic statement(s) successfully.", counts->emailed,
                     counts->printed);
  } else if (email) {
    LFormatShortText(text, "Emailed %lu automatic statement(s) successfully.", counts->emailed);
  } else {
    LFormatShortText(text, "Printed %lu automatic statement(s) successfully.", counts->printed);
  }
  // When nothing was mailed or printed, no result box appears; failed mails are then seen only in
  // the log.
  if (counts->emailed > 0 || counts->printed > 0) actions->ShowMessage(wait, text.c_str(), "Results", "Continue");
  return false;
}

bool RunAutomaticStatements(LProfile& profile, LWindow* owner, bool email, bool print) {
  LTaskRun task(profile, owner, email, print);
  // Set before the task starts, so a run whose Work never happened is not taken for a completed
  // one, which is 0.
  task.result = 2;
  (void)LProgressTask::Run(&task, owner ? owner->m_view : nullptr);
  return task.result == 0;
}
