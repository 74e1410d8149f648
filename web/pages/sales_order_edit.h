#pragma once
// The sales order edit page "orderprop" and the quote edit page "quoteprop": a new document, a
// draft or a recorded document edited, or (orders) an order made from a quote ("quoteid"). As on
// the invoice page, every opening works on a working draft that the session names
// (session_drafts.h), and a submit whose form is not the session's current one is refused as out
// of date, so a reload or a second tab never records twice. Saving goes through the business
// layer only: RecordSalesOrder / RecordQuote, SaveSalesDocumentAsDraft, and for
// "Save as Recurring" the schedule page "orderschedulesave", which ends in
// SaveSalesOrderAsRecurring. The questions those ask are answered on the page. Item codes the
// Items list lacks are not made items by the save: the browser goes on to "orderitemssave" or
// "quoteitemssave", which asks first.
//
// The recurring schedule pages of invoices and orders live here too: "invoiceschedule" and
// "orderschedule" edit a schedule, "invoiceschedulesave" and "orderschedulesave" turn the working
// draft that the edit page saved into one.
//
// Thread safety: a page belongs to the connection thread of its request.

#include <string>

#include "business/documents/order_recording.h"
#include "web/pages/document_form.h"

class LWebPageRegistry;

class SalesDocumentPropPage : public LDocumentFormPage {
 public:
  SalesDocumentPropPage(LWebRequest& request, LDocumentKind kind);

  void BuildForm() override;
  void WriteBody() override;
  bool OnSubmit() override;
  void OnCancel() override;

  void SetFieldsFromValues(const LSalesDocumentValues& values);
  void ReadFormValues(const LPostedItemRows& rows, LSalesDocumentValues& values);
  // The header checks of recording; false after showing the message at its field.
  bool ValidateForm();

 protected:
  bool IsOrder() const { return m_kind == LDocumentKind::kOrder; }
  const char* DraftsFolder();
  const char* RecordedFolder();
  // A new working draft holding values; its number, empty when it could not be saved.
  std::string MakeWorkingDraft(LSalesDocumentValues values);
  // The signed-in web user's name (the account's display name, else its e-mail address).
  std::string WebUserName();
  // An order saved from the form marks the quotes it was made from (or the one chosen) taken over.
  void TakeOverQuotes(const LSalesDocumentValues& values);

  LDocumentKind m_kind;
  std::string m_listTarget;
};

class OrderPropPage : public SalesDocumentPropPage {
 public:
  explicit OrderPropPage(LWebRequest& request) : SalesDocumentPropPage(request, LDocumentKind::kOrder) {}
};

class QuotePropPage : public SalesDocumentPropPage {
 public:
  explicit QuotePropPage(LWebRequest& request) : SalesDocumentPropPage(request, LDocumentKind::kQuote) {}
};

// Registers "orderprop", "quoteprop" and the recurring schedule pages of invoices and orders.
void LRegisterSalesOrderEditPages(LWebPageRegistry& registry);
