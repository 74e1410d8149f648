#pragma once
// LSalesDocumentWindow: the modal document window in which one sales order or quote is entered,
// edited, recorded (then printed, e-mailed, saved as PDF or previewed), saved as a draft or, for
// orders, as a recurring schedule, and turned into an invoice. Orders and quotes are one window:
// what differs between them (texts, control and command IDs, the OK menu, the controls only orders
// have, the operations behind OK) is a row of the kind table (LSalesDocumentKindTraits). It holds
// no recording logic of its own: it gathers its controls into an LSalesDocumentValues and hands
// them to SalesDocumentWindowOK, asks their questions one at a time and shows a
// refusal at the control it names; the questions, refusals, totals, lines and customer box are
// shown as the invoice window shows them (document_window_parts.h).
//
// The opening operations run the window and return true when it ended with OK; after OK the
// opener makes the output the exit action asks for.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "business/documents/order_recording.h"
#include "business/documents/ship_to.h"
#include "foundation/text/string.h"
#include "ui/item_lines/document_window.h"

class LProfile;
class LItemLinesEditor;

// What an order and a quote window differ in.
struct LSalesDocumentKindTraits {
  LDocumentKind kind;
  const char* placement;         // "OrderWindow", "QuoteWindow"
  int height, minHeight;         // in line heights (width 127, minimum 123)
  const char* newTitle;          // "New Sales Order"
  const char* editTitle;         // "Edit Order [%s]"
  const char* customerLabel;     // "Order Customer:"
  const char* notesLabel;
  const char* internalLabel;
  const char* notesPrompt;
  const char* editorKind;        // the line editor's document kind
  bool stock;                    // the line editor shows stock
  bool orderFields;              // quote row, terms, customer PO, ship by, tracking
  int convertButton;             // 160, 161
  int cmdCustomerChosen, cmdCustomerTyped, cmdTax;
  int timerAddresses, timerCustomers;
  const char* recordTip;
  const char* noCustomersTip;
  const char* invoiceLinkField;  // what a made invoice names the document by: "OrderNumber"
  const char* draftQuestion;     // "Do you want to save this order as a draft?"
  const char* previewKind;       // "Order", "Quote"
  const char* helpTopic;
  unsigned form;                 // kLSalesOrderForm, kLSalesQuoteForm
};
const LSalesDocumentKindTraits& LSalesDocumentTraits(LDocumentKind kind);

// How the window is opened.
struct LSalesDocumentOpening {
  LDocumentKind kind = LDocumentKind::kOrder;
  LShortString number;          // empty: new; a number to edit; with fromQuotes/copy: the source
  LShortString presetCustomer;
  bool fromQuotes = false;      // orders: a new order filled from the comma list of quotes
  bool copy = false;            // quotes: a new quote copied from number
  bool noPreview = false;       // no "Record and Preview" and no preview after OK
  bool recurring = false;       // orders: the exit action starts as 6
};

class LSalesDocumentWindow : public LDocumentWindow {
 public:
  enum : int {
    kQuoteLabel = 101,
    kQuotePullDown = 109,
    kQuoteListButton = 161,  // orders; the quote window's 161 is its conversion button
    kEditQuoteButton = 162,
  };
  enum : int {
    kCmdAddressChanged = 1007,
    kCmdTerms = 1008,
    kCmdQuoteChosen = 1010,
  };

  LSalesDocumentWindow(LProfile& profile, const LSalesDocumentOpening& opening);

  const LSalesDocumentKindTraits& Traits() const { return m_traits; }
  LSalesExitAction ExitAction() const { return m_exitAction; }
  void SetExitAction(LSalesExitAction action);
  const char* Number() const { return m_number.c_str(); }
  bool IsNewDocument() const { return m_newDocument; }
  LOutputFollowUp FollowUp() const { return m_followUp; }
  const char* LinkedInvoice() const { return m_linkedInvoice.c_str(); }
  // An invoice made by Convert to Invoice (the window closed after it).
  const char* MadeInvoice() const { return m_madeInvoice.c_str(); }

  void GatherValues(LSalesDocumentValues& values);
  void RecomputeTotals() override;

  void OnCreate() override;
  void OnInitialUpdate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;

 private:
  void BuildControls();
  void FillFromValues(const LSalesDocumentValues& values);
  void FillQuoteList();
  void SelectQuote(const char* number);
  void FillFromQuotes(const char* numbers);
  void FindLinkedInvoice();
  // Keeps the stored document as the window shows it, for the save's merge with other saves.
  void RememberStored();
  void LayOut(int width, int height) override;
  void ShowRecordMenu() override;
  bool TakeRecordChoice(int command) override;
  // Discard deletes only a draft this window saved itself.
  bool DiscardOwnDraft() override;
  bool SaveDraft() override;
  void CustomerChosen(bool force, bool typing);
  void EditCustomer();
  void PickCustomer();
  void PickQuote();
  void EditQuote();
  void WatchAddresses();
  // Carries out OK with the window's values and exit action; true when saved.
  bool Record(LSalesExitAction action);
  bool AskSchedule(LSalesDocumentValues& values);
  // True when the window shows a recorded document as it is stored, nothing changed.
  bool IsRecordedAsShown();
  // The checks of a record before an order draft is saved for its preview.
  bool ValidForPreview();
  void SaveAndPreview();
  void ConvertToInvoice();

  LSalesDocumentOpening m_opening;
  const LSalesDocumentKindTraits& m_traits;
  LSalesDocumentValues m_loaded;
  LShortString m_number;
  LShortString m_chosenCustomer;
  LShortString m_currentCustomer;
  LShortString m_linkedInvoice;
  LShortString m_madeInvoice;
  // A draft this window saved (Save and Preview) that did not exist before it opened: Discard
  // deletes it.
  LShortString m_ownDraft;
  LSalesExitAction m_exitAction = LSalesExitAction::kRecord;
  LOutputFollowUp m_followUp = LOutputFollowUp::kNone;
  bool m_shipByList = false;
  LShipToState m_shipTo;
};

// The exit action's OK caption, and a stored preferred method as the kind's exit action (-1 when
// the method leaves the exit action as it is).
const char* LSalesExitCaption(LSalesExitAction action);
int LSalesExitActionFromStored(LDocumentKind kind, int32_t stored);

// The opening operations. After OK the follow-up of the exit action runs: print, e-mail, PDF, and
// the print preview for Record and Record and Preview unless noPreview.
bool OpenSalesOrderWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetCustomer,
                          bool fromQuotes, bool noPreview);
bool NewRecurringOrderWindow(LWindow* owner, LProfile& profile);
bool OpenRecurringOrderWindow(LWindow* owner, LProfile& profile, const char* number, bool noPreview);
bool OpenQuoteWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetCustomer, bool copy,
                     bool noPreview);
// The window's follow-up for the recorded document number after the window closed.
void RunSalesDocumentFollowUp(LWindow* owner, LProfile& profile, LDocumentKind kind, const char* number,
                              LOutputFollowUp followUp, bool noPreview);
