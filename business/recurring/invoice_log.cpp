// Outcome lines of invoice output in the invoice's log.
#include "business/recurring/invoice_log.h"

#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

namespace {

// Appends the line to InvLog as the locked file holds it, so a line another process wrote between
// our read and our save is kept; the print mark goes in the same save.
class LAppendLogLine : public LRecordChange {
 public:
  LAppendLogLine(std::string line, bool markPrinted) : m_line(std::move(line)), m_markPrinted(markPrinted) {}
  bool Apply(LDataRecord& record) override {
    LLongString log;
    record.GetLongString("InvLog", "", log);
    log.Append(m_line.c_str());
    record.SetString("InvLog", log.View());
    if (m_markPrinted) record.SetString("InvoiceWasPrinted", "1");
    return true;
  }

 private:
  std::string m_line;
  bool m_markPrinted;
};

// when is the date and time text of the line; the local date and time now when null.
bool AppendLogLine(LDataRecord& record, const char* outcome, const char* target, bool markPrinted = false,
                   const char* when = nullptr) {
  if (!record.IsBound()) return false;
  std::string line;
  if (when) {
    line = when;
  } else {
    LShortString date, timeText;
    LFormatDateTime(time(nullptr), date, timeText);
    line = std::string(date.c_str()) + " " + timeText.c_str();
  }
  line += std::string(" Invoice ") + record.Key() + " " + outcome;
  if (target) line += std::string(" ") + target;
  line += ".\r\n";
  LAppendLogLine change(std::move(line), markPrinted);
  return record.CommitWithChange(change);
}

}  // namespace

bool AppendInvoicePrintLog(LDataRecord& record, bool printed) {
  return AppendLogLine(record, printed ? "was printed" : "printing failed", nullptr, printed);
}

bool LogInvoiceEmail(LDataRecord& record, bool sent, const char* recipients) {
  const bool named = recipients && *recipients;
  if (sent) return AppendLogLine(record, "was sent to", recipients ? recipients : "");
  return AppendLogLine(record, named ? "email sending failed to" : "email sending failed", named ? recipients : nullptr);
}

bool LogInvoicePrintedBy(LDataRecord& record, const char* when, const char* user) {
  return AppendLogLine(record, "was printed by", user ? user : "", true, when);
}

bool LogInvoiceFax(LDataRecord& record, bool sent, const char* faxNumber) {
  return AppendLogLine(record, sent ? "was faxed to" : "fax sending failed to", faxNumber ? faxNumber : "");
}

bool LogInvoiceEmailByNumber(const LProfile& profile, const char* number, bool sent, const char* recipients) {
  LInvoiceRecord invoice;
  if (!number || !*number || !FindInvoiceByNumber(const_cast<LProfile*>(&profile), &invoice, number)) return false;
  return LogInvoiceEmail(invoice, sent, recipients);
}

void ReadInvoiceLog(const LDataRecord& record, LLongString& out) { record.GetLongString("InvLog", "", out); }
