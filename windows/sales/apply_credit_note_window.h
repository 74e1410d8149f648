#pragma once
// The Apply Credit Note window: a recorded credit note with credit left is chosen (its pull-down,
// or the credit note list in select mode), its credit is spread over its customer's invoices, the
// amount for single invoices is typed (a double click on a row), and OK records the applications
// through ApplyCreditNote (business/documents/credit_notes.h), the operation the web pages call.
// Applying moves no money: no payment and no posting, only what the invoices count as paid.
//
// Each row's Applied is the credit note's whole application to that invoice: it starts at what the
// credit note already applies there, and spreading adds what is left of the credit on top, so an
// application made earlier is never lost by opening the window again.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "business/documents/invoice_payment_list.h"
#include "foundation/text/string.h"
#include "ui/window/window.h"

class LProfile;

namespace LApplyCreditIds {
enum : int {
  kGroup = 102, kDate = 103, kDateLabel = 104, kCreditNote = 105, kCreditNoteLabel = 106, kListButton = 107,
  kEditButton = 108, kCustomer = 109, kCustomerLabel = 110, kAmount = 111, kAmountLabel = 112,
  kInvoicesGroup = 115, kRemainingLabel = 117, kRemaining = 118, kInvoices = 119,
  kShowPaid = 120,
  kCmdCreditNoteChanged = 1001, kCmdEditApplied = 1006,
};
// The list's columns.
enum : int { kColInvoice, kColDate, kColDue, kColTotal, kColOpen, kColApplied };
}  // namespace LApplyCreditIds

class LApplyCreditNoteWindow : public LDialogBase {
 public:
  LApplyCreditNoteWindow(LProfile& profile, const char* creditNote, const char* invoice);

  bool Run(LWindow* owner);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // Loads the recorded credit note (empty or unknown: none): its customer, what is left of it and
  // the customer's invoices; with spread, what is left goes over them (onto the window's invoice
  // alone when it has one).
  void SelectCreditNote(const char* number, bool spread);
  // The whole application typed for the invoice of a row. False, with the message box shown and
  // the amounts as they were, when it cannot be applied.
  bool OnAppliedEdited(int row, const char* text);
  // What is left of the credit after the amounts the list shows.
  int64_t Remaining() const;
  const char* CreditNote() const { return m_number.c_str(); }
  // The invoice number of a shown row ("" for none).
  std::string RowInvoice(int row);

 private:
  void FillCreditNotes();
  void FillInvoiceList();
  void PickFromList();
  void EditCreditNote();

  LProfile& m_profile;
  LShortString m_number;
  LShortString m_invoice;
  int64_t m_credit = 0;  // Total less what the credit note applies elsewhere than the listed invoices
  LInvoicePaymentList m_list;
};

// Runs the window modally over owner for the credit note and (may be empty) the invoice it is
// opened for. True when OK recorded the applications.
bool OpenApplyCreditNoteWindow(LWindow* owner, LProfile& profile, const char* creditNote, const char* invoice);
