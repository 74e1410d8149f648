#pragma once
// The outcome lines of an invoice's output, appended to the record's log (InvLog) with the local
// date and time: "%s %s Invoice %s was printed.\r\n" and the like. Each commits the record and
// gives the commit's result.
//
// Thread safety: reentrant; records belong to the calling thread.

class LDataRecord;

// Also sets InvoiceWasPrinted to "1" when printed.
bool LogInvoicePrinted(LDataRecord& record, bool printed);
bool LogInvoiceEmailed(LDataRecord& record, bool sent, const char* recipient);
bool LogInvoiceFaxed(LDataRecord& record, bool sent, const char* faxNumber);
