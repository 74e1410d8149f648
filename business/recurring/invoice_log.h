#pragma once
// The history of an invoice's output in its record's InvLog field: one line per attempt, oldest
// first, "<date> <time> Invoice <number> <outcome>\r\n" with the local date and time. Nothing is
// ever removed.
//
// Each operation appends its line to InvLog as it stands on disk, under the exclusive lock of the
// record's file (a locked read-modify-write), and saves the record with it: two processes that log
// the same invoice at once both keep their lines. An unbound record (an invoice that was not
// found) is left alone and the answer is false; a record that cannot be saved keeps its line only
// in memory and the answer is false.
//
// Thread safety: reentrant; records belong to the calling thread.

#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// "was printed" after a print that succeeded, which also sets InvoiceWasPrinted to "1";
// "printing failed" after one that did not, which leaves the mark as it was.
bool AppendInvoicePrintLog(LDataRecord& record, bool printed);
// "was sent to <recipients>", "email sending failed to <recipients>", or "email sending failed."
// when no recipients are known.
bool LogInvoiceEmail(LDataRecord& record, bool sent, const char* recipients);
// "<when> Invoice <number> was printed by <user>." (when: a date and time text, now when null),
// and InvoiceWasPrinted set to "1": a print from the browser.
bool LogInvoicePrintedBy(LDataRecord& record, const char* when, const char* user);
// "was faxed to <number>" or "fax sending failed to <number>".
bool LogInvoiceFax(LDataRecord& record, bool sent, const char* faxNumber);
// The invoice's log as stored (InvLog), "" when it has none.
void ReadInvoiceLog(const LDataRecord& record, LLongString& out);
// LogInvoiceEmail on the invoice of that number (FindInvoiceByNumber); false when there is none.
bool LogInvoiceEmailByNumber(const LProfile& profile, const char* number, bool sent, const char* recipients);
