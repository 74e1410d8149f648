// Outcome lines of invoice output in the invoice's log.
#include "business/recurring/invoice_log.h"

#include <ctime>

#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

namespace {

// Appends "<date> <time> Invoice <number> <outcome>\r\n" to InvLog and commits the record.
bool AppendLogLine(LDataRecord& record, const char* outcome, const char* target) {
  LShortString date, timeText;
  LFormatDateTime(time(nullptr), date, timeText);
  LLongString log;
  record.GetLongString("InvLog", "", log);
  log.AppendFormat("%s %s Invoice %s ", date.c_str(), timeText.c_str(), record.Key());
  log.Append(outcome);
  if (target) {
    log.Append(" ");
    log.Append(target);
  }
  log.Append(".\r\n");
  record.SetString("InvLog", log.View());
  return record.Commit();
}

}  // namespace

bool LogInvoicePrinted(LDataRecord& record, bool printed) {
  // The mark says the invoice is on paper: a print that failed leaves it as it was.
  if (printed) record.SetString("InvoiceWasPrinted", "1");
  return AppendLogLine(record, printed ? "was printed" : "printing failed", nullptr);
}

bool LogInvoiceEmailed(LDataRecord& record, bool sent, const char* recipient) {
  const bool named = recipient && *recipient;
  if (sent) return AppendLogLine(record, "was sent to", recipient ? recipient : "");
  return AppendLogLine(record, named ? "email sending failed to" : "email sending failed", named ? recipient : nullptr);
}

bool LogInvoiceFaxed(LDataRecord& record, bool sent, const char* faxNumber) {
  return AppendLogLine(record, sent ? "was faxed to" : "fax sending failed to", faxNumber ? faxNumber : "");
}
