#pragma once
// LCreditNoteWindow: the modal document window in which one credit note is entered, edited and
// recorded: new, from a recorded invoice (the invoice list's Create Credit Note, or Create From in
// the window), from a draft, or a stored one edited. Like the invoice window it holds no recording
// logic: it gathers its controls into an LCreditNoteValues through the credit note's field table
// and hands them to RecordCreditNote (business/documents/credit_notes.h), asks the operation's
// questions one at a time, and shows a refusal at the control it names. After a recording it asks
// how the credit is to be used: kept on the customer's account, or applied to invoices in the
// Apply Credit Note window (Record and Apply).
//
// The output the record action chose (print, e-mail, fax, preview) is made after the window
// closed, so a failed output never records the credit note a second time.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/credit_notes.h"
#include "foundation/text/string.h"
#include "ui/item_lines/document_window.h"

class LItemLinesEditor;
class LProfile;

// How the window is opened (the arguments of ShowCreditNoteWindow).
struct LCreditNoteWindowOpening {
  LShortString number;          // empty: a new credit note; a credit note to edit; with fromInvoice an invoice
  LShortString presetCustomer;  // a new credit note's customer
  bool fromInvoice = false;
  bool suppressApplyQuestion = false;  // no "How do you want to apply credit?" after recording
};

// The record actions: the OK button's caption and what it does.
enum class LCreditNoteAction : int { kPrint = 1, kEmail = 2, kFax = 3, kRecord = 4, kDraft = 5, kPreview = 6 };

class LCreditNoteWindow : public LDocumentWindow {
 public:
  enum : int {
    kInvoiceLabel = 204,
    kInvoice = 124,
  };
  enum : int {
    kCmdTaxChoice = 1003,
    kCmdAddressTyped = 1007,
    kCmdCreateFrom = 1010,
    kCmdCustomerChosen = 160,
    kCmdCustomerTyped = 161,
  };
  // The "Applying Credit" choice after a recording.
  enum : int { kRetainCredit = 2001, kApplyCredit = 2002 };

  LCreditNoteWindow(LProfile& profile, const LCreditNoteWindowOpening& opening);

  // ---- What the opener reads after the run ----
  LCreditNoteAction Action() const { return m_action; }
  // The credit note's number: its draft or recorded number once saved.
  const char* Number() const { return m_number.c_str(); }

  // What the window shows, as the recording takes it.
  void GatherValues(LCreditNoteValues& values);
  void SetAction(LCreditNoteAction action);
  // Fills the window from a recorded invoice (customer, salesperson, tax, address, notes, lines):
  // the credit note is then made from it, its number in the Invoice field.
  void FillFromInvoice(const char* invoice);
  // Fills the window from a draft credit note; the window keeps its own number.
  void FillFromDraft(const char* draft);
  bool IsEditable() const { return m_editable; }

  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;

 private:
  void BuildControls();
  void FillCustomerList();
  void FillFromValues(const LCreditNoteValues& values);
  void RecomputeTotals() override;
  void LayOut(int width, int height) override;
  bool LinesEditable() const override { return m_editable; }
  void ShowRecordMenu() override;
  bool TakeRecordChoice(int command) override;
  // Only a credit note never saved is asked about: a stored one (a draft too) closes as it is.
  LClosingStep ClosingStep() override;
  bool SaveDraft() override;
  void CustomerChosen(bool typing);
  void EditCustomer();
  void ChooseCustomerFromList();
  void CreateFrom();
  // Records (or saves as a draft) with the questions one at a time; true when it was saved.
  bool Save(bool asDraft);
  void ShowRefusal(int control, const char* message, const char* title);
  // "Record Option" of a business's first credit note; false when it was closed without a choice.
  bool AskRecordOption();
  void AskHowToApply();

  LCreditNoteWindowOpening m_opening;
  LCreditNoteValues m_loaded;     // what the window was filled with (its form base)
  LShortString m_number;          // empty until a new credit note is saved
  LShortString m_sourceInvoice;   // the invoice the credit note is made from
  LShortString m_loadedCustomer;
  std::string m_filledAddress;    // the address the window last put in itself
  LCreditNoteAction m_action = LCreditNoteAction::kRecord;
  bool m_editable = true;
  bool m_askHowToApply = true;
};

// The record button caption of an action.
const char* LCreditNoteActionCaption(LCreditNoteAction action);

// Opens the credit note window. True when it ended with OK (saved or recorded); then the output of
// the final action follows: the print panel, the e-mail, the fax, or (Record, Record and Preview)
// the print preview of the recorded credit note. *number (may be null) receives its number.
bool ShowCreditNoteWindow(LWindow* parent, LProfile& profile, const LCreditNoteWindowOpening& opening,
                          LShortString* number = nullptr);
