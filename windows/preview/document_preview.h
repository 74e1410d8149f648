#pragma once
// LDocumentPreviewWindow: the print preview of a business document, statement, label, envelope,
// cheque or report, with the commands that fit its kind in the tool bar. The five sales kinds
// ("Invoice", "Recurring Invoice", "Quote", "Order", "Recurring Order") get Edit, Email, Print,
// Save PDF, Set Recurring, Apply Payment, Delete, Set Logo, Invoice Layout, Previous, Next and
// Close; every other kind gets Print, Email, Fax, Previous, Next and Close. Ctrl+P prints and
// Ctrl+E e-mails in every kind, whether or not the item is shown; Escape and Ctrl+W close. The
// placement is kept under "PrintPreview" for every kind.
//
// What differs by kind comes from the launcher in an LPreviewDocument: the page painter, the page
// type, the document's reference text and the kind's e-mail and fax of Sending documents. The
// preview makes no file of its own: a send's PDF is the send's private file.
//
// Main thread only; the window runs modally on its launcher's stack.

#include "foundation/text/string.h"
#include "output/document_job.h"
#include "output/document_send.h"
#include "ui/window/print_preview.h"

class LPrintPageSource;
class LProfile;
class LWaitHandler;

constexpr int kLCmdPreviewEmail = 1004;
constexpr int kLCmdPreviewFax = 1005;
constexpr int kLCmdPreviewSetLogo = 1006;
constexpr int kLCmdPreviewEdit = 1007;
constexpr int kLCmdPreviewSavePdf = 1008;
constexpr int kLCmdPreviewSetRecurring = 1009;
constexpr int kLCmdPreviewApplyPayment = 1010;
constexpr int kLCmdPreviewDelete = 1011;
constexpr int kLCmdPreviewLayout = 1012;
// Posted to the owner after a deletion queued stock changes for the stock server.
constexpr int kLCmdItemSyncQueued = 5555;

// What a launcher hands its preview. Nothing is owned; all of it outlives the window.
struct LPreviewDocument {
  LProfile* business = nullptr;
  LPrintPageSource* pages = nullptr;  // draws every page, for the screen and the printer
  int pageType = 0;
  const char* number = nullptr;  // the document's reference text; null for statements and reports
  // The kind's send of its PDF over job: the e-mail with the request's texts, the fax to number.
  // Results as Sending documents gives them (0 sent).
  const void* job = nullptr;
  int sendPageType = 0;
  int (*email)(LWaitHandler* wait, const LDocumentEmailRequest& request, const void* job) = nullptr;
  int (*fax)(LWaitHandler* wait, const char* number, int pageType, const void* job) = nullptr;
  // The sales kinds' document job, saved by Save PDF; null for the other kinds.
  const LDocumentJob* documentJob = nullptr;
};

// True for the five sales kind names (exact, case-sensitive).
bool LIsSalesDocumentKind(const char* kind);

class LDocumentPreviewWindow : public LPrintPreviewWindow {
 public:
  // kind may be null (no kind: the custom report forms); it is cut to 259 bytes.
  LDocumentPreviewWindow(const LPreviewDocument& document, const char* kind, bool withoutPrint, bool optionsDisabled,
                         bool editDisabled);

  // Runs the preview modally over the owner (may be null) and answers whether it printed.
  bool Run(LWindow* owner);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;

  // The commands, also reached by their command IDs.
  void EmailDocument();
  void FaxDocument();
  void SaveAsPdf();
  void SetLogo();
  // Turns the previewed invoice or order into a recurring template through its schedule dialog
  // (a recurring one: edits its schedule). Nothing is written until the schedule is saved; then
  // the template and the removal of a draft source are one store step, and an invoice template
  // already due records its first invoice at once. Other kinds: nothing.
  void SetAsRecurring();
  void SetInvoiceAsRecurring();
  void SetOrderAsRecurring();
  // Records, after the pay-now dialog, one customer payment of what the previewed invoice still
  // owes (RecordInvoicePayment: dated with the invoice, posted as a receipt, off the customer's
  // Balance, in one store step), then refreshes the pages and the Apply Payment item.
  void ApplyPayment();
  // Asks "Delete <kind> ?"; on Delete closes the preview and deletes the document with its effects
  // on the books (a recurring schedule: only its record). Stock changes queued for a stock server
  // are announced to the owner by command 5555.
  void DeleteDocument();

  bool Printed() const { return m_printed; }
  const char* DocumentKind() const { return m_kind.c_str(); }
  // Whether the document counted as a draft when the window was made.
  bool IsDraftDocument() const { return m_draft; }

 protected:
  void CreatePreviewToolBar() override;

 private:
  void ApplyRules();
  // Apply Payment is enabled while the invoice of the number is found and not paid in full.
  void ApplyPaymentRule();
  // The customer's e-mail address of the six kinds that have a customer; empty otherwise.
  void CustomerEmail(LShortString& out) const;

  LPreviewDocument m_document;
  LShortString m_kind;
  bool m_optionsDisabled;
  bool m_editDisabled;
  bool m_printed = false;
  bool m_draft = false;
};
