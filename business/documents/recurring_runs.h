#pragma once
// Runs of recurring templates: recording one invoice or sales order from a template, what one run
// does (record, then the post-record action), the batch runs over all templates of the desktop
// application and the single-template run that the background service offers.
//
// One template never runs twice for one due date: the step that makes the document holds an
// exclusive lock on the template (LRecurringTemplateLock), re-reads the template's schedule from
// its file and makes nothing when the schedule on file no longer gives the run date the caller saw
// (another process, or another thread, made that date first). The template's RecurLast is
// advanced and committed under the same lock; a run whose RecurLast does not advance stops.
//
// Thread safety: the batch runs and the post-record actions run on the desktop application's main
// thread inside a progress task; the creation operations and the service runs may run on any
// thread with its own business context.

#include "business/documents/recurring_schedules.h"
#include "business/recurring/recurring_step.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LInvoiceRecord;
class LOrderRecord;
class LWaitHandler;

// Records one invoice from the recurring invoice for its next run date and gives its number.
// The invoice is numbered, totalled, added to its customer's Balance, takes its stock, is posted
// to the ledger under its own reference and dated at the run date; the template's RecurLast
// becomes the run date and the template is committed. False when no invoice was made (the
// template is then unchanged) or when the template could not be advanced.
[[nodiscard]] bool CreateInvoiceFromRecurring(LProfile& profile, LInvoiceRecord& recurringInvoice,
                                              LShortString& newNumber);
// The same for a recurring sales order: numbered from the Misc record Order, totalled, its stock
// taken and SyncItems queued when ClientEnabled; no ledger posting.
[[nodiscard]] bool CreateOrderFromRecurringOrder(LProfile& profile, LOrderRecord& recurringOrder,
                                                 LShortString& newNumber);

// The recorder that RecordInvoiceFromDraft and RecordOrderFromDraft hand a recurring number of
// kind (kInvoice or kOrder) to: the template of number makes the document of its next run date
// (CreateInvoiceFromRecurring, CreateOrderFromRecurringOrder) and number becomes the new
// document's. False when none was made, and for any other kind.
[[nodiscard]] bool RecordRecurringTemplateRun(LDocumentKind kind, LProfile& profile, LShortString& number);
// Installs it for both kinds (SetRecurringRunRecorders); the application calls it once at start-up.
void LInstallRecurringRunRecorders();

// The due step of a template with the run date the caller expects (kRecurNever or 0: the
// template's own next run date). withActions adds the post-record action (desktop runs only) and,
// for invoices, the card charge; the service passes false for the action.
LRecurringRun RunRecurringInvoiceStep(LWaitHandler& task, RecurringJob& job, LTime expectedRunDate, bool withActions);
LRecurringRun RunRecurringOrderStep(LWaitHandler& task, RecurringJob& job, LTime expectedRunDate, bool withActions,
                                    int* sendResult);

// Pays a just-made invoice at once by card when its RecurCharge is set: a "Credit Card" payment
// numbered with GetNextPaymentNumber, applied to the invoice, posted to the ledger and moving the
// customer's Balance, as every customer payment is recorded. True when nothing was to be charged
// or the payment was recorded whole; false when it was not recorded (nothing of it is kept).
[[nodiscard]] bool ChargeRecurringInvoice(LProfile& profile, LInvoiceRecord& invoice);

// One desktop run of a template: record the document, then its post-record action. The invoice
// run answers 0 whatever happened to its output; the order run answers 0, or the result of the
// e-mail or fax (1 stopped, 2 failed), or 2 when the print failed or nothing was made.
int RunRecurringInvoiceOnce(LWaitHandler& task, RecurringJob& job);
int RunRecurringOrderOnce(LWaitHandler& task, RecurringJob& job);

// The batch runs over every template that is due now: 0 when at least one document was made, 2
// when none, 1 when the user stopped the run.
int RunRecurringInvoices(LWaitHandler& task, LProfile& profile);
int RunRecurringOrders(LWaitHandler& task, LProfile& profile);

// The background service's run of one template on request (without print, e-mail or fax). The
// template is found by number in its recurring table; expectedRunDate is the run date the request
// was made for (a stored date text; empty: the template's next run date). newNumber gets the
// number of the document made.
LRecurringRun RunRecurringByNumber(LDocumentKind kind, LProfile& profile, const char* number,
                                   const char* expectedRunDate, LShortString& newNumber);
