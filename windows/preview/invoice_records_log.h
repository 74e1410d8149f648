#pragma once
// "Invoice Records Log": the window that shows an invoice's InvLog (one line per print, fax and
// e-mail), prints it and saves it to a ".log" file. Opened from the recurring invoice list over the
// recurring invoice's own log.
//
// Main thread only.

class LProfile;
class LWindow;

constexpr int kLRecordsLogText = 102;
constexpr int kLRecordsLogSaveAs = 103;

// Runs the dialog modally over owner (may be null) for the invoice of that number in the table
// folder; false when it was closed.
bool ShowInvoiceRecordsLog(LWindow* owner, LProfile& profile, const char* folder, const char* number);
