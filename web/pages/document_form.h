#pragma once
// What the invoice, sales order and quote edit pages share around the item table: the form's start
// (scripts, hidden fields of the working draft and the answers), the check that a submit is the
// session's current form of the page's kind, the posted rows read for recording or for a draft, the
// text areas with their line ends, and a refusal shown at its field.
//
// Thread safety: a page belongs to the connection thread of its request.

#include "web/pages/item_table.h"

struct LOperationOutcome;

// The header fields every document page writes under the same control IDs.
inline constexpr int kLDocCustomerContainer = 107, kLDocCustomerSelect = 108, kLDocCustomerInput = 109;
inline constexpr int kLDocSalesPerson = 120, kLDocTax = 123, kLDocAddress = 130, kLDocShipTo = 136;
inline constexpr int kLDocNotes = 155, kLDocPrivateNotes = 156, kLDocDate = 213;

class LDocumentFormPage : public LWebSessionFormPage {
 public:
  // draftKind: the session draft kind of the page (session_drafts.h).
  LDocumentFormPage(LWebRequest& request, int draftKind);

 protected:
  // True when the submit is a trusted data change whose "id" is the session's working draft of the
  // page's kind; otherwise shows why (outOfDate for a form that is not the current one) and false.
  bool IsCurrentForm(const char* outOfDate);
  // The posted rows: checked as recording checks them, else only read. False after the message.
  bool ReadRows(bool check, LPostedItemRows& rows);
  // The style, scripts and hidden fields that open the form of the working draft.
  void WriteFormStart(bool oldRates);
  // True when the discount column stays hidden: the business hides it and no posted row has a
  // discount.
  bool HidesDiscountColumn(int rows);
  // A text area's text with every line end CR LF.
  void ReadText(int id, LLongString& out) const;
  // The refusal at the field its control names (dateControl, customerControl, extraControl and the
  // page's field extraField), else as the form error; fallback when it has no text.
  void ShowOutcomeAt(const LOperationOutcome& outcome, int dateControl, int customerControl, int extraControl,
                     int extraField, const char* fallback);

  int m_draftKind;
};
