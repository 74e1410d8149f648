#pragma once
// Automatic customer statements: whether a monthly run is due, the run over all customers with its
// three methods (e-mail where there is an address and print otherwise, print everyone, e-mail
// everyone asking for missing addresses), its counts and messages, and the e-mail of one
// customer's statement.
//
// Misc "Company" holds AutoStatementOption (0 none, 1 customers with an overdue invoice, 2 or more
// customers with a positive balance; default 1) and LastAutoStatement (the date of the last
// completed run), which only a completed run moves.
//
// Main thread: the run asks and prints. AutoStatementsDue runs on any thread.

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "output/document_job.h"

class LDataRecord;
class LProfile;
class LWaitHandler;
class LWindow;

// Whether the main window should mark the run as due at now (0: the clock's). On the first check
// of a business (LastAutoStatement empty) it stores the last day of the previous month and answers
// not due. The customer scan behind the answer is kept per Customers folder and made again only
// when that folder has changed since.
bool AutoStatementsDue(LProfile& profile, LTime now = 0);

// What a run asks of its surroundings; the defaults use the print panel, the address prompt and a
// message box.
class LAutoStatementActions {
 public:
  virtual ~LAutoStatementActions() = default;
  // Prints one statement (the print panel without an owner window); true when it printed.
  virtual bool Print(LProfile& profile, const LStatementJob& job);
  // The address prompt for a customer without a valid address; false when cancelled.
  virtual bool AskAddress(LWindow* owner, LShortString& address, bool& remember, const char* caption);
  // An information box with the one button ("OK" or "Continue").
  virtual void ShowMessage(LWaitHandler* wait, const char* text, const char* title, const char* button);
};

struct LAutoStatementCounts {
  unsigned long emailed = 0;
  unsigned long printed = 0;
  unsigned long found = 0;
};

// The run's work under wait, at now (0: the clock's). True when it was cancelled (LastAutoStatement
// unchanged), false when it completed (LastAutoStatement is today's date).
bool RunAutomaticStatementsWork(LWaitHandler* wait, LProfile& profile, LWindow* owner, bool email, bool print,
                                LAutoStatementCounts* counts, LAutoStatementActions* actions = nullptr,
                                LTime now = 0);
// The run as the "Run Statements" progress task over owner; true when it completed.
bool RunAutomaticStatements(LProfile& profile, LWindow* owner, bool email, bool print);

// Sends one customer's statement to address: 0 sent; otherwise error says why.
int EmailStatement(LProfile& profile, const char* customer, const char* address, int pageType, LWaitHandler* wait,
                   const LStatementJob& job, LShortString& error);
int EmailStatementToCustomer(LProfile& profile, const LDataRecord& customer, int pageType, LWaitHandler* wait,
                             const LStatementJob& job, LShortString& error);
