#pragma once
// Operations on one recorded cheque of the Checks table, named by its CheckNumber (the journal
// reference of its transaction): marking it printed, the e-mail text and PDF file name, voiding it,
// and the output operations that hand the cheque to the printer, PDF, e-mail or fax machinery of
// the layers above (LCheckOutput) and mark it printed when that succeeded.
//
// A void cheque stays void: marking never changes Status 2. Voiding posts, in one store step with
// the cheque's Status 2 and Total 0, a General journal entry that is the exact negation of the
// cheque's own transaction as the ledger holds it (its tax-paid lines included), so the void
// always balances; only when that transaction is no longer in the ledger are the paid-from line
// and the allocation rows of the record reversed.
//
// Thread safety: a business belongs to its thread.

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

// Status of a cheque record.
inline constexpr int kCheckUnprinted = 0;
inline constexpr int kCheckPrinted = 1;
inline constexpr int kCheckVoid = 2;

// Finds the cheque again and, unless it is void, sets Status 1 and saves it. True when it is now
// printed.
bool MarkCheckPrinted(const LProfile& profile, const char* checkNumber);

// Subject "%s %s" of the CheckNumber and the company name; body the comment (when given) and a
// blank line, then "%s %s %s is attached to this email.\r\nPlease contact %s if you have any
// questions about it.%s" with the company name, "Check", the CheckNumber, the company name and the
// company's contact block.
void BuildCheckEmailText(const LProfile& profile, const char* checkNumber, const char* comment,
                         LShortString& subject, LLongString& body);

// The cheque's PDF file name: "<company Name> Check <CheckNumber>.pdf" made safe for a file name.
// False when no safe name can be made.
[[nodiscard]] bool CheckPdfFileName(const LProfile& profile, const char* checkNumber, LShortString& out);
// The e-mail attachment name "<company Name>-Check-<CheckNumber>" when the user setting
// Settings/UseSpecialPDFFileNames does not begin with '0' (unset counts as on), else empty.
void CheckAttachmentName(const LProfile& profile, const char* checkNumber, LShortString& out);

// Voids the cheque (see above), dated today (YYYY-MM-DD) under the next General journal
// reference. Saved and nothing done when there is no such cheque or it is void already; refused
// when its transaction would not balance or the ledger refuses it; failed when the step could not
// be made durable. *reference (when given) gets the void's reference.
LOperationOutcome VoidCheck(LProfile& profile, const char* checkNumber, const char* today, const char* userName,
                            LShortString* reference = nullptr);

// The output machinery of the layers above: each draws the cheque's pages from its record and
// answers whether the output was made (false for a cancelled panel or a failed job).
class LCheckOutput {
 public:
  virtual ~LCheckOutput() = default;
  virtual bool Print(const LProfile& profile, const char* checkNumber) = 0;
  virtual bool SavePdf(const LProfile& profile, const char* checkNumber, const char* path) = 0;
  virtual bool Email(const LProfile& profile, const char* checkNumber, const char* address, const char* subject,
                     const char* body, const char* attachmentName) = 0;
  virtual bool Fax(const LProfile& profile, const char* checkNumber, const char* faxNumber) = 0;
};

// Each hands the cheque to output and, when that succeeded, marks it printed; the result is
// output's. EmailCheck takes the address to use (the caller asked the user when it had to) and
// sends the text of BuildCheckEmailText.
bool PrintCheck(const LProfile& profile, const char* checkNumber, LCheckOutput& output);
bool SaveCheckPdfToFolderAndMark(const LProfile& profile, const char* checkNumber, const char* folder,
                                 LCheckOutput& output);
bool EmailCheck(const LProfile& profile, const char* checkNumber, const char* address, const char* comment,
                LCheckOutput& output);
bool FaxCheck(const LProfile& profile, const char* checkNumber, const char* faxNumber, LCheckOutput& output);
