#pragma once
// The cheque output that saves PDF files: the cheque page drawn on a PDF device, made beside the
// target and renamed over it. Printing, e-mail and fax are made by the outputs of the printing
// and sending machinery; this one answers false to them, so nothing is marked printed that was
// not made.
//
// Thread safety: a business belongs to its thread; the output holds nothing between calls.

#include "ledger/cheque_operations.h"

enum class LCheckResult;

class LCheckPdfOutput : public LCheckOutput {
 public:
  bool Print(const LProfile& business, const char* checkNumber) override;
  // True only when the cheque was found and the whole file was written and renamed over path;
  // otherwise path keeps what it held. LastResult says why.
  bool SavePdf(const LProfile& business, const char* checkNumber, const char* path) override;
  bool Email(const LProfile& business, const char* checkNumber, const char* address, const char* subject,
             const char* body, const char* attachmentName) override;
  bool Fax(const LProfile& business, const char* checkNumber, const char* faxNumber) override;

  // What the last SavePdf gave, for the caller's message (DescribeCheckResult).
  LCheckResult LastResult() const { return m_last; }

 private:
  LCheckResult m_last{};
};
