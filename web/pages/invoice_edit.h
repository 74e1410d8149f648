#pragma once
// The invoice edit page "invoiceprop": a new invoice, a draft or a recorded invoice edited, or an
// invoice made from a quote, a sales order or another draft. Every opening works on a working draft
// of InvoicesDrafts that the session names (session_drafts.h); the document edited stays untouched
// until the form is submitted. Submitting checks that the form is still the session's invoice
// form (a reload, a second tab or a discarded draft is refused as out of date, so nothing is ever
// recorded twice), then records or saves through the business layer's RecordInvoice and
// SaveInvoiceAsDraft; the questions those ask (the stock warning, a renamed customer, open credit,
// an old date) are answered on the page and the form is submitted again with the answer.
// "Save as Recurring" keeps the form in the working draft and goes on to "invoiceschedulesave",
// which asks for the schedule and makes the template (SaveInvoiceDraftAsRecurring).
//
// "ratechanged" asks whether a document whose stored tax rates differ from the business's is to be
// opened with its old rates; its two links open the entry page with oldrate=true or false.
//
// Thread safety: a page belongs to the connection thread of its request.

#include <string>
#include <vector>

#include "web/pages/document_form.h"

class LWebPageRegistry;

class InvoicePropPage : public LDocumentFormPage {
 public:
  explicit InvoicePropPage(LWebRequest& request);

  void BuildForm() override;
  void WriteBody() override;
  bool OnSubmit() override;
  void OnCancel() override;

  // Fills the header fields and item rows from values.
  void SetFieldsFromValues(const LInvoiceValues& values);
  // The invoice of the form's fields and posted rows (rows as read by ValidateItemRows).
  void ReadFormValues(const LPostedItemRows& rows, LInvoiceValues& values);
  // The header checks of recording; false after showing the message at its field.
  bool ValidateForm();

 private:
  // A new working draft holding values; its number, empty when it could not be saved.
  std::string MakeWorkingDraft(LInvoiceValues values);
  // The refusal of outcome shown at its field.
  void ShowOutcome(const LOperationOutcome& outcome);
  // True when outcome saved; otherwise its question is asked or its refusal shown on the page.
  bool Saved(const LOperationOutcome& outcome);
  // The custom fields of one side: a labelled input for one field, a drop-down of the names and
  // one input for several.
  void WriteCustomFields(const std::vector<LInvoiceCustomField>& fields, int nameId, int valueId, const char* side);
  // The hidden input that carries a custom field's value: "T" (top) or "B", the name, the place.
  static std::string CustomFieldParameter(bool top, const char* name, size_t position);
  // What the form carries of its working draft: the custom fields with the values posted for them,
  // and the note and foot comments, which the page does not show.
  void ReadWorkingDraftFields(LInvoiceValues& values);
  // When lines name items the Items list lacks, the next page is "invoiceitemssave", which asks
  // whether to add them and then goes to next.
  void AskToCreateItems(const LInvoiceValues& values, const char* type, const char* next, const char* number);

  bool m_conversion = false;
  bool m_fromOrder = false;
  std::string m_listTarget;
  std::vector<LInvoiceCustomField> m_customTop, m_customBottom;
};

// The registry handler of "ratechanged".
void HandleRateChanged(LWebRequest& request);

// Registers "invoiceprop", "ratechanged" and the item table's requests, and has expired sessions
// drop their working drafts (LInstallSessionDraftExpiry).
void LRegisterInvoiceEditPages(LWebPageRegistry& registry);
