#pragma once
// What the document edit pages (invoices, sales orders, quotes, credit notes) share around the item
// table: filling the rows from a document's lines, the discount column's visibility, the row
// buttons, the total lines below the table, the check that a submission is the session's current
// form; and the page class of the invoice, order and quote pages with the form's start (scripts,
// hidden fields of the working draft and the answers), the posted rows read for recording or for a
// draft, the text areas with their line ends, and a refusal shown at its field. The business
// layer's questions are asked on the page through page_questions.h.
//
// Thread safety: on the connection thread of the page's request.

#include <vector>

#include "business/documents/invoice_recording.h"
#include "business/records/document_kinds.h"
#include "web/pages/item_table.h"

struct LOperationOutcome;
class LWebRequest;

// Sets the item rows, "iRowLength" and "iDiscountFixed" from the lines (at most kLMaxItemRows);
// fixedPercentageLine is the index of the percentage discount line, -1 for none.
void LSetItemRowsFromLines(LWebSessionFormPage& page, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine);

// The total lines below the item table ("textst", "textsc", "text1".., "textt") for the document
// of values, computed as recording computes them; with no shipping the shipping line stays hidden,
// without withShipping (documents that have none) it is not written.
void LWriteDocumentTotalLines(LWebSessionFormPage& page, const LInvoiceValues& values, bool withShipping = true);
// The invoice values that give a document's totals on its form: its party, date, tax choice and
// lines, no shipping (orders, quotes, purchase orders).
LInvoiceValues LLinesTotalsValues(const char* party, const char* date, bool taxExempt,
                                  const std::vector<LInvoiceLine>& lines);
// The same lines for totals already known (an invoice's recorded figures).
void LWriteTotalLineTexts(LWebSessionFormPage& page, LInvoiceTotals totals, bool withShipping = true);

// Whether the discount column stays hidden: the business's DontShowDiscountColumn (default set)
// unless a row of the form has a discount. Adds the script values bDontShowDiscountColumn and
// iDiscountFixed.
bool LHideDiscountColumn(LWebSessionFormPage& page);
// The row of buttons 148, 235, 236 and 237 below the item table.
void LWriteItemButtons(LWebRequest& request);
// Moves the browser on to the item-row save action of the document kind (for example
// "orderitemssave"), which asks whether the item codes the Items list lacks are to be added to it
// and then goes to next either way: "action?type=..&onok=next&oncancel=next&id=number".
void LOfferNewItems(LWebFormPage& page, const char* action, const char* type, const char* next, const char* number);
// True when the submission is a trusted data change for the session's working draft of kind
// (the request's "id"); otherwise shows the form error (outOfDate for a form the session no
// longer holds) and returns false.
bool LIsCurrentDraftSubmit(LWebSessionFormPage& page, LDocumentKind kind, const char* outOfDate);
// The field of a document form that carries the mark of its first opening, which the browser
// restores when Back or a reload opens the form again (LDocumentFormPage::WriteFormStart).
inline constexpr const char kLFormOpenedAsField[] = "openedas";
// Notes in the session that the form of workingDraft on this page was recorded as the document
// named by text ("invoice 1042") with link (its page). A later submission of that same form (a
// second click, Back to it, whose fields the browser restores with kLFormOpenedAsField) is then
// answered with LShowAlreadyRecorded instead of a refusal that does not say what happened. A form
// opened afresh after the recording is another form, however blank.
void LNoteRecordedForm(LWebRequest& request, const char* workingDraft, const char* text, const char* link);
// When the submission is such a form on its page (its working draft, unless that is the session's
// current one, or the mark of its first opening), shows "This form was already recorded as ..."
// with the link, and returns true.
bool LShowAlreadyRecorded(LWebFormPage& page, bool currentDraft);
// Shows, on a form whose working draft could not be saved when it opened, that it cannot be saved
// and why (a full disk, a folder that cannot be written), instead of a form that looks normal.
void LShowWorkingDraftFailure(LWebSessionFormPage& page);

// The form base of a document form (form_edits.h): LKeepFormBase keeps base with the session's
// working-draft values (the session value "formbase", which goes with them), so that the form
// opened again on the same working draft carries it too, and returns its text for the hidden
// field "formbase"; LKeptFormBase is that text (empty when none is kept). LReadPostedFormBase
// (form_page.h) reads it back.
std::string LKeepFormBase(LWebRequest& request, const LFormBase& base);
std::string LKeptFormBase(const LWebRequest& request);

// The header fields every document page writes under the same control IDs.
inline constexpr int kLDocCustomerContainer = 107, kLDocCustomerSelect = 108, kLDocCustomerInput = 109;
inline constexpr int kLDocSalesPerson = 120, kLDocTax = 123, kLDocAddress = 130, kLDocShipTo = 136;
inline constexpr int kLDocNotes = 155, kLDocPrivateNotes = 156, kLDocDate = 213;
// And those the invoice, sales order and quote pages add.
inline constexpr int kLDocTerms = 115, kLDocDays = 117, kLDocShipBy = 137, kLDocTracking = 140, kLDocCustomerPO = 150;

class LDocumentFormPage : public LWebSessionFormPage {
 public:
  // draftKind: the session draft kind of the page (session_drafts.h); purchase: the item table
  // offers purchase prices (the purchase order and bill pages).
  LDocumentFormPage(LWebRequest& request, LDocumentKind draftKind, bool purchase = false);

 protected:
  // True when the submit is a trusted data change whose "id" is the session's working draft of the
  // page's kind; otherwise shows why (outOfDate for a form that is not the current one) and false.
  bool IsCurrentForm(const char* outOfDate);
  // The posted rows: checked as recording checks them, else only read. False after the message.
  bool ReadRows(bool check, LPostedItemRows& rows);
  // The style, scripts and hidden fields that open the form of the working draft.
  void WriteFormStart(bool oldRates);
  // A text area's text with every line end CR LF.
  void ReadText(int id, LLongString& out) const;
  // The rows of the payment terms: a "Terms:" select of COD or Pay in Days (kLDocTerms) and the
  // "Days:" field (kLDocDays), each telling the page's script of a change.
  void WriteTermsRows();
  // Remembers what the form shows of the stored document key (as the document was read when the
  // form opened, and as its fields show it): WriteFormStart writes it into the hidden field
  // "formbase", which carries it with the form (form_edits.h).
  void RememberForm(const char* key, const LInvoiceValues& stored, const LInvoiceValues& shown);
  // The same over the field table of another kind of document.
  template <class Values>
  void RememberForm(const std::vector<LFormField<Values>>& fields, const char* key, const Values& stored,
                    const Values& shown) {
    LFormBase base;
    LRememberForm(fields, key, stored, shown, base);
    m_formBase = LKeepFormBase(m_request, base);
  }
  // The form opened again on the session's working draft carries the base kept with it.
  void RememberKeptForm() { m_formBase = LKeptFormBase(m_request); }
  // The posted form base for the stored document key into out (left empty when the form carries
  // none). False after showing why when it carries one that does not read.
  bool ReadFormBase(const char* key, LFormBase& out);
  // The refusal at the field its control names (dateControl, customerControl, extraControl and the
  // page's field extraField), else as the form error; fallback when it has no text.
  void ShowOutcomeAt(const LOperationOutcome& outcome, int dateControl, int customerControl, int extraControl,
                     int extraField, const char* fallback);

  LDocumentKind m_draftKind;
  std::string m_formBase;
};
