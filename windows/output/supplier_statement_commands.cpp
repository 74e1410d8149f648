// The supplier list's statement commands: the supplier found, the prompts, the period, the send.

#include "windows/output/supplier_statement_commands.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "ui/mail/mail_dialogs.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"

namespace {

// The one selected supplier, by its Name ignoring case; false when there is none to take.
bool FindSelectedSupplier(const LSupplierStatementCommand& command, LDataRecord& supplier) {
  if (!command.business || !command.business->m_suppliers || command.selected.size() != 1) return false;
  const std::string& name = command.selected.front();
  return !name.empty() && FindRecordByName(command.business->m_suppliers->Folder(), &supplier, name.c_str());
}

LSupplierStatementJob SupplierStatementCommandsJobOf(const LSupplierStatementCommand& command, const LDataRecord& supplier) {
  LSupplierStatementJob job;
  job.business = command.business;
  job.supplier = supplier.Key();
  return job;
}

bool AskPeriod(const LSupplierStatementCommand& command, LSupplierStatementJob& job) {
  return !command.askPeriod || command.askPeriod(command.owner, job);
}

void Remember(LDataRecord& supplier, const char* field, const char* value) {
  supplier.SetString(field, value);
  if (!supplier.Commit()) LLogErrorFormat("Supplier %s: %s could not be saved", supplier.Key(), field);
}

// One statement send: the e-mail's texts, or the fax number.
struct LSupplierStatementSend {
  LSupplierStatementEmailJob email;
  const char* faxNumber = nullptr;
  LSupplierStatementJob job;
};

int SendOf(LWaitHandler* wait, void* record) {
  const auto* send = static_cast<const LSupplierStatementSend*>(record);
  if (send->faxNumber) return FaxSupplierStatement(wait, send->faxNumber, send->job, send->email.pageType);
  return EmailSupplierStatementAsPdf(wait, send->email);
}

// The period asked for, then the send run over the owner; false when the period was cancelled or
// the statement was not sent.
bool SendWithPeriod(const LSupplierStatementCommand& command, const LDataRecord& supplier, LSupplierStatementSend& send) {
  send.job = SupplierStatementCommandsJobOf(command, supplier);
  if (!AskPeriod(command, send.job)) return false;
  send.email.job = &send.job;
  send.email.pageType = GetDocumentPageType(send.job);
  return LRunSendJob(command.owner, send.faxNumber ? "Faxing" : "Sending", SendOf, &send) == 0;
}

}  // namespace

bool PrepareSupplierStatementJob(const LSupplierStatementCommand& command, LSupplierStatementJob& job) {
  LDataRecord supplier;
  if (!FindSelectedSupplier(command, supplier)) return false;
  job = SupplierStatementCommandsJobOf(command, supplier);
  return AskPeriod(command, job);
}

bool PrintSupplierStatementCommand(const LSupplierStatementCommand& command) {
  LDataRecord supplier;
  if (!FindSelectedSupplier(command, supplier)) return false;
  LSupplierStatementJob job = SupplierStatementCommandsJobOf(command, supplier);
  return AskPeriod(command, job) && PrintSupplierStatement(*command.business, command.owner, job);
}

bool EmailSupplierStatementCommand(const LSupplierStatementCommand& command) {
  LDataRecord supplier;
  if (!FindSelectedSupplier(command, supplier)) return false;
  LShortString fileName;
  if (LUseSpecialPdfFileNames()) {
    LDataRecord company;
    (void)LReadMiscRecord(*command.business, kMiscCompany, company);
    LShortString name, text;
    company.GetString("Name", "", name);
    LFormatShortText(text, "%s-Statement", name.c_str());
    if (!LMakeSafeFileName(text.c_str(), fileName)) fileName.Clear();
  }
  LShortString address, name;
  supplier.GetString("Email", "", address);
  supplier.GetString("Name", "", name);
  bool remember = true;
  LLongString comment;
  if (!LAskEmailAddress(command.owner, &address, &remember, &comment, "Save as supplier email")) return false;
  if (remember) Remember(supplier, "Email", address.c_str());
  LShortString subject;
  LLongString body;
  BuildStatementEmailText(*command.business, name.c_str(), comment.c_str(), subject, body);
  LSupplierStatementSend send;
  send.email.to = address.c_str();
  send.email.subject = subject.c_str();
  send.email.body = body.c_str();
  send.email.fileName = fileName.c_str();
  return SendWithPeriod(command, supplier, send);
}

bool FaxSupplierStatementCommand(const LSupplierStatementCommand& command) {
  LDataRecord supplier;
  if (!FindSelectedSupplier(command, supplier)) return false;
  LShortString number;
  supplier.GetString("Fax", "", number);
  bool remember = true;
  if (!LAskFaxNumber(command.owner, &number, &remember, "Save as supplier fax number")) return false;
  if (remember) Remember(supplier, "Fax", number.c_str());
  LSupplierStatementSend send;
  send.faxNumber = number.c_str();
  return SendWithPeriod(command, supplier, send);
}

bool SaveSupplierStatementPdfCommand(const LSupplierStatementCommand& command) {
  LDataRecord supplier;
  if (!FindSelectedSupplier(command, supplier)) return false;
  LSupplierStatementJob job = SupplierStatementCommandsJobOf(command, supplier);
  if (!AskPeriod(command, job)) return false;
  LShortString folder;
  LGetSetting("Settings", "SavePDFFolder", "", &folder);
  if (!SaveSupplierStatementAsPdf(command.owner, job, "", folder)) return false;
  if (!LSetCurrentUserSetting("Settings", "SavePDFFolder", folder.c_str())) {
    LLogErrorFormat("Settings/SavePDFFolder could not be saved");
  }
  return true;
}
