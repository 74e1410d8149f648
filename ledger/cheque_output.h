#pragma once
// The cheque output that saves PDF files (the cheque page drawn on a PDF device, made beside the
// target and renamed over it), prints (the page through the print panel to the chosen printer, on
// the business's page type), and e-mails or faxes its PDF at the business's plain paper size
// through the document sends, blocking the caller until the send has ended (true only when it was
// sent, so nothing is marked printed that was not made).
//
// Thread safety: a business belongs to its thread; the output holds nothing between calls.

#include "foundation/text/string.h"
#include "ledger/cheque_operations.h"

enum class LCheckResult;
struct LCheckJob;

// The cheque of job e-mailed with its PDF (named base, or the send's own name when empty) at the
// business's plain paper size: over the view of an owner window (ownerView) in a progress window
// titled "Sending", or without one blocking, the first error the send reported going to reason
// (when given). The send's result: 0 sent, 1 cancelled, 2 failed. An unknown cheque is not sent (2).
int RunCheckEmailTask(void* ownerView, const LCheckJob& job, const char* recipients, const char* subject,
                      const char* body, const char* base, LShortString* reason = nullptr);
// The same cheque faxed through the gateway ("Faxing"); true only when it was sent.
bool RunCheckFaxTask(void* ownerView, const LCheckJob& job, const char* number, LShortString* reason = nullptr);

class LCheckPdfOutput : public LCheckOutput {
 public:
  // True only when the printer accepted and completed the job; false for an unknown cheque, a
  // cancelled panel or a refused job (the panel has told the user why). Main thread only.
  bool Print(const LProfile& profile, const char* checkNumber) override;
  // True only when the cheque was found and the whole file was written and renamed over path;
  // otherwise path keeps what it held. LastResult says why.
  bool SavePdf(const LProfile& profile, const char* checkNumber, const char* path) override;
  bool Email(const LProfile& profile, const char* checkNumber, const char* address, const char* subject,
             const char* body, const char* attachmentName) override;
  bool Fax(const LProfile& profile, const char* checkNumber, const char* faxNumber) override;

  // What the last SavePdf or Print gave, for the caller's message (DescribeCheckResult).
  LCheckResult LastResult() const { return m_last; }

 private:
  LCheckResult m_last{};
};
