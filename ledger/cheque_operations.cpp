// Cheque operations: marking, texts and names, voiding, then the output operations.
#include "ledger/cheque_operations.h"

#include <strings.h>

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/tax/business_text.h"
#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// Passes on no failure of the read; a record without a Name gives an empty text, which callers put
// into their names as it is.
void CompanyName(const LProfile& profile, LShortString& out) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  company.GetString("Name", "", out);
}

}  // namespace

bool MarkCheckPrinted(const LProfile& profile, const char* checkNumber) {
  LDataRecord cheque;
  if (!FindCheckByNumber(profile, checkNumber, cheque)) return false;
  // Tested before anything is written, so an output of a void cheque cannot turn its Status back
  // to printed.
  if (cheque.GetInt("Status", 0) == kCheckVoid) return false;
  // A repeated output counts as success without another commit.
  if (cheque.GetInt("Status", 0) == kCheckPrinted) return true;
  cheque.SetInt("Status", kCheckPrinted);
  return cheque.Commit();
}

void BuildCheckEmailText(const LProfile& profile, const char* checkNumber, const char* comment,
                         LShortString& subject, LLongString& body) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LShortString name;
  LLongString address, contact, block;
  company.GetString("Name", "", name);
  company.GetLongString("Address", "", address);
  company.GetLongString("Contact", "", contact);
  BuildCompanyContactBlock(name.c_str(), address, contact, block);
  LFormatShortText(subject, "%s %s", checkNumber, name.c_str());
  // The body is built by appending, so text left from an earlier use has to go first; the subject
  // is formatted whole.
  body.Clear();
  // A null and an empty comment are treated alike: the body then begins with the company name,
  // without leading blank lines. For "Acme" and 1042 the subject is "1042 Acme" and the first
  // words are "Acme Check 1042".
  if (comment && *comment) {
    body.Append(comment);
    body.Append("\r\n\r\n");
  }
  // The word "Check" of e-mails and file names does not follow the cheque wording.
  body.Append(name.c_str());
  body.Append(" Check ");
  body.Append(checkNumber);
  body.Append(" is attached to this email.\r\nPlease contact ");
  body.Append(name.c_str());
  body.Append(" if you have any questions about it.");
  body.AppendString(block);
}

bool CheckPdfFileName(const LProfile& profile, const char* checkNumber, LShortString& out) {
  LShortString name, text;
  CompanyName(profile, name);
  LFormatShortText(text, "%s Check %s", name.c_str(), checkNumber);
  if (!LMakeSafeFileName(text.c_str(), out)) return false;
  // The extension is added after the name has been made safe, so that step works on the name
  // alone.
  out.Append(".pdf");
  return true;
}

void CheckAttachmentName(const LProfile& profile, const char* checkNumber, LShortString& out) {
  out.Clear();
  LShortString special;
  LGetSetting("Settings", "UseSpecialPDFFileNames", "", &special);
  // Looks at the first character alone: "0" turns the name off and leaves out empty, while an
  // unset value starts with the terminator and keeps it on.
  if (special.c_str()[0] == '0') return;
  LShortString name;
  CompanyName(profile, name);
  LFormatShortText(out, "%s-Check-%s", name.c_str(), checkNumber);
}

LOperationOutcome VoidCheck(LProfile& profile, const char* checkNumber, const char* today, const char* userName,
                            LShortString* reference) {
  // Cleared first, so each return without a posted void leaves no stale reference with the caller.
  if (reference) reference->Clear();
  LDataRecord cheque;
  // Nothing to do counts as Saved, which lets VoidSelected carry on with the next cheque.
  if (!FindCheckByNumber(profile, checkNumber, cheque) || cheque.GetInt("Status", 0) == kCheckVoid)
    return LOperationOutcome::Saved();
  LShortString notes, account, date, posted;
  cheque.GetString("Notes", "", notes);
  cheque.GetString("Account", "1110", account);
  cheque.GetString("Date", "", date);
  cheque.GetString("JournalTxnRef", "", posted);
  // A record without a JournalTxnRef is looked up in the ledger under its CheckNumber instead.
  if (posted.IsEmpty()) cheque.GetString("CheckNumber", "", posted);

  LLedgerTransaction original, reversal(today, "N", "General");
  if (ReadLedgerTransaction(profile, original, date, posted)) {
    for (const LLedgerLine* line = original.m_lines.First(); line; line = line->next) {
      // Negating each line keeps the balance of the original: -10000 and +10000 become +10000 and
      // -10000.
      LLedgerLine* undone = reversal.AddLine(line->account, notes.c_str(), -line->amount, userName, "", "");
      // The tax code travels with the negated line, so the reversal carries the same code as the
      // line it undoes.
      if (const char* tax = line->extras.FindValue("Tax")) undone->extras.Set("Tax", tax);
    }
  } else {
    // The transaction is gone from the ledger: what the record keeps is reversed.
    reversal.AddLine(account, notes.c_str(), cheque.GetInt64("Total", 0), userName, "", "");
    const int count = cheque.GetInt("AccountAllocCount", 0);
    // Rows are numbered from 1, and the second condition bounds the loop whatever count the record
    // holds.
    for (int n = 1; n <= count && n <= 1000; ++n) {
      LShortString field, code, tax;
      LFormatShortText(field, "AccountAlloc%dCode", n);
      cheque.GetString(field, "", code);
      LFormatShortText(field, "AccountAlloc%dTax", n);
      cheque.GetString(field, "None", tax);
      LFormatShortText(field, "AccountAlloc%dUnitValue", n);
      // The buffer field now names the unit value, so the order of formatting and reading matters.
      // The default "None" covers an absent tax field; the IsEmpty test covers one stored empty.
      reversal.AddLine(code, notes.c_str(), -cheque.GetInt64(field, 0), userName, tax.IsEmpty() ? "None" : tax.c_str(), "");
    }
  }
  LShortString error;
  // Checked before the lock and the reference are taken, so a refused reversal uses up neither.
  if (!LCheckLedgerTransaction(profile.DataFolder(), reversal, error))
    return LOperationOutcome::Refused(0, "Checks", error.c_str());

  // The books are locked before the store step opens and the cheque is read again inside both. As
  // step is declared later, it is destroyed before books.
  LBooksLock books;
  if (!books.Acquire(profile.DataFolder(), LBooksLock::kPosting))
    return LOperationOutcome::Failed(kBooksInUseText);
  LRecordStoreStep step;
  // Under the step lock the cheque is read again: another process may have voided it meanwhile.
  LDataRecord current;
  if (!FindCheckByNumber(profile, checkNumber, current) || current.GetInt("Status", 0) == kCheckVoid)
    return LOperationOutcome::Saved();
  LShortString recorded;
  // Drawn after the second read, so a cheque found void by then consumes no journal reference.
  if (!NewLedgerReference(profile.DataFolder(), LLedgerJournal::kGeneral, recorded))
    return LOperationOutcome::Failed("The journal's reference counter could not be stored. Nothing was voided.");
  reversal.m_reference = recorded;
  // The lines were added before the reference was known, so it is set on each of them as well as
  // on the transaction.
  for (LLedgerLine* line = reversal.m_lines.First(); line; line = line->next) line->reference = recorded;
  if (!PostLedgerTransaction(profile, reversal, error)) return LOperationOutcome::Failed(error.c_str());
  // Changes go to current, the record read under the step, not to cheque, which was read before
  // the locks and may be out of date.
  current.SetInt("Status", kCheckVoid);
  current.SetInt64("Total", 0);
  // The posting and the changed record belong to one step: the record commits into it first, then
  // the step itself has to commit before the void counts.
  if (!current.Commit() || !step.Commit()) return LOperationOutcome::NotDurable("The cheque could not be voided.");
  if (reference) *reference = recorded;
  return LOperationOutcome::Saved();
}

bool PrintCheck(const LProfile& profile, const char* checkNumber, LCheckOutput& output) {
  // Marking follows the output, so a cancelled or failed print leaves the Status alone.
  if (!output.Print(profile, checkNumber)) return false;
  (void)MarkCheckPrinted(profile, checkNumber);
  return true;
}

bool SaveCheckPdfToFolderAndMark(const LProfile& profile, const char* checkNumber, const char* folder,
                                 LCheckOutput& output) {
  LShortString name, path;
  // Both the safe name and the joined path have to succeed before output is asked to write, so a
  // path that does not fit produces no file.
  if (!CheckPdfFileName(profile, checkNumber, name) || !LJoinPathIfFits(path, folder, name)) return false;
  if (!output.SavePdf(profile, checkNumber, path.c_str())) return false;
  (void)MarkCheckPrinted(profile, checkNumber);
  return true;
}

bool EmailCheck(const LProfile& profile, const char* checkNumber, const char* address, const char* comment,
                LCheckOutput& output) {
  LShortString subject, attachment;
  LLongString body;
  BuildCheckEmailText(profile, checkNumber, comment, subject, body);
  // An empty attachment name is a valid result here and is handed on to output as it is.
  CheckAttachmentName(profile, checkNumber, attachment);
  if (!output.Email(profile, checkNumber, address, subject.c_str(), body.c_str(), attachment.c_str())) return false;
  (void)MarkCheckPrinted(profile, checkNumber);
  return true;
}

// The result is that of the fax alone; whether the cheque could be marked afterwards does not
// change it, since the fax has already gone.
bool FaxCheck(const LProfile& profile, const char* checkNumber, const char* faxNumber, LCheckOutput& output) {
  if (!output.Fax(profile, checkNumber, faxNumber)) return false;
  (void)MarkCheckPrinted(profile, checkNumber);
  return true;
}
