#pragma once
// LInvoiceWindow: the modal document window in which one sales invoice is entered, edited and
// recorded. It holds no recording logic of its own: it gathers its controls into an
// LInvoiceValues and hands them to InvoiceWindowOK (recording, drafts, recurring templates),
// asks the operation's questions one at a time in message boxes, shows a refusal at the control
// it names, and shows the totals that CalculateInvoiceValuesTotals computes (the figures the
// recording stores). After the run the opener makes the output the record method asks for.
//
// The opening operations (ShowInvoiceWindow and its variants) run the window and return true
// when it ended with OK (a successful recording or saving).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/ship_to.h"
#include "foundation/text/flag_enum.h"
#include "foundation/text/string.h"
#include "ui/item_lines/document_window.h"

class LProfile;
class LItemLinesEditor;

// How the window is opened (the arguments of the opening operations).
struct LInvoiceWindowOpening {
  LShortString documentText;    // empty: a new invoice; a number: edit; comma list: orders/quotes
  LShortString presetCustomer;
  bool fromOrders = false;
  bool fromQuotes = false;
  bool copy = false;            // a new invoice copied from the invoice documentText names
  bool fromPreview = false;     // opened from a print preview: no "Record and Preview"
  bool recurring = false;       // the record method starts as 7 (save as recurring)
  // A new invoice taking the customer, salesperson, deposit account, lines and notes of these
  // values (not owned; the quick cash sale's Record Invoice).
  const LInvoiceValues* preset = nullptr;
};

class LInvoiceWindow : public LDocumentWindow {
 public:
  // The window's own controls (LDocumentWindow numbers the shared ones).
  enum : int {
    kBillingTabs = 142,
    kInvoiceTab = 141,
    kNotesTabs = 144,  // the notes tab view (the item list inside the editor is 143)
    kNumberLabel = 204,
    kNumber = 121,
    kShippingLabel = 305,
    kShippingCost = 138,
    kShippingTax = 139,
    kTopCustomName = 510,
    kTopCustomValue = 511,
    kBottomCustomName = 512,
    kBottomCustomValue = 513,
    kNoteComment = 175,
    kFootComment = 176,
    kSettingsButton = 501,
  };
  // Commands the window handles.
  enum : int {
    kCmdTaxChoice = 1003,
    kCmdCustomerTyped = 1004,
    kCmdTerms = 1008,
    kCmdCreateFrom = 1010,
    kCmdShippingLeft = 1011,
    kCmdShippingEntered = 1012,
    kCmdBillingTabs = 1030,
    kCmdInvoiceTab = 1031,
    kCmdNotesTabs = 1032,
    kCmdCustomerChosen = 1044,
    kCmdShippingTax = 1045,
    kCmdNumberTyped = 1046,
    kCmdDeposit = 1101,
    kCmdTaxRatesEdited = 2000,
    // The record menu's choices (kCmdRecordBase + the record method).
    kCmdRecordFirst = 2001,
    kCmdRecordLast = 2010,
  };
  static constexpr int RecordCommand(LInvoiceRecordMethod method) { return kCmdRecordBase + static_cast<int>(method); }
  static constexpr LInvoiceRecordMethod MethodOfCommand(int command) {
    return static_cast<LInvoiceRecordMethod>(command - kCmdRecordBase);
  }

  LInvoiceWindow(LProfile& profile, const LInvoiceWindowOpening& opening);

  // ---- What the opener reads after the run ----
  LInvoiceRecordMethod RecordMethod() const { return m_recordMethod; }
  const char* DocumentText() const { return m_documentText.c_str(); }
  bool IsNewDocument() const { return m_newDocument; }
  // The output the recording handed on (print, e-mail, PDF, preview, the payment).
  LOutputFollowUp FollowUp() const { return m_followUp; }

  // ---- The lines (the item-lines editor's interface) ----
  // The lines as shown (columns 0 to 5 of the item list).
  void ReadLines(std::vector<LInvoiceLine>& lines);

  // Gathers what the window shows into values, as the recording takes them.
  void GatherValues(LInvoiceValues& values);
  // The totals of what the window shows, written into the totals panel (after every change).
  void RecomputeTotals() override;
  // Sets the record method and the record button's caption.
  void SetRecordMethod(LInvoiceRecordMethod method);

  // ---- Window operations ----
  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;

 private:
  void BuildControls();
  void FillLists();
  void FillFromValues(const LInvoiceValues& values);
  void FillCustomerList();
  void FillShippingTaxList(const char* wanted);
  void LayOut(int width, int height) override;
  void ShowBillingPage(bool billing);
  void ShowNotesPage(int tab);
  void ShowRecordMenu() override;
  bool TakeRecordChoice(int command) override;
  bool SaveDraft() override;
  void CheckShippingCost();
  void CheckNumber();
  void ApplyTaxChoice();
  void CustomerChosen(bool typing);
  // The edit-customer button: the customer window for the typed customer; its final name is
  // chosen afterwards.
  void EditCustomer();
  // "..." beside Customer: the customer list in select mode; a customer chosen there is taken.
  void ChooseCustomerFromList();
  void RefreshShipTo();
  // The Create From choice selected in its list: a copy of another invoice, the lines of quotes
  // or orders picked in their lists, or a draft to go on with.
  void RunCreateFrom();
  // Carries out the recording with the window's values: the questions one at a time, a refusal
  // at its control. True when the invoice was recorded or saved.
  bool Record();
  // Shows the outcome's question and stores the answer; false when the user closed it.
  bool AskQuestion(const LOperationOutcome& outcome, LAnswers& answers);
  // Shows a refusal's text at its control (the item list for 0 or 143).
  void ShowRefusal(int control, const char* message, const char* title);

  LInvoiceWindowOpening m_opening;
  LInvoiceValues m_loaded;        // what the window was filled with (custom fields, form base)
  LShortString m_documentText;
  std::string m_sourceOrders;     // the comma list of orders the window was filled from
  LShortString m_offeredNumber;   // the next number the number field was filled with
  LInvoiceRecordMethod m_recordMethod = LInvoiceRecordMethod::kRecord;
  LOutputFollowUp m_followUp = LOutputFollowUp::kNone;
  bool m_shippingCheckArmed = true;
  LShortString m_shippingOnEntry;
  LShipToState m_shipTo;
  LShortString m_chosenCustomer;
  int m_billingPage = 0;
  int m_notesPage = 0;
};

// The record button caption of a record method (table of the invoice window).
const char* LInvoiceRecordCaption(LInvoiceRecordMethod method);
// A stored record method (customer or business default, 4 and 5 exchanged) as the window's.
LInvoiceRecordMethod LInvoiceMethodFromStored(int32_t stored, bool newDocument);

// How ShowInvoiceWindow opens its document, or-ed together: filled from the customer's orders or
// quotes, as a new copy of the document, and whether it was opened from a print preview.
enum LInvoiceWindowMode : uint32_t {
  kLInvoiceWindowPlain = 0,
  kLInvoiceWindowFromOrders = 1u << 0,
  kLInvoiceWindowFromQuotes = 1u << 1,
  kLInvoiceWindowCopy = 1u << 2,
  kLInvoiceWindowFromPreview = 1u << 3,
};
template <>
inline constexpr bool kLFlagEnum<LInvoiceWindowMode> = true;

// The opening operations. After OK the record method's follow-up runs: 4 the pay-now step for
// the recorded invoice; the outputs the recording hands on (print, e-mail, PDF through the
// installed output hooks; the print preview unless opened from one, with its printed mark).
bool ShowInvoiceWindow(LWindow* parent, LProfile& profile, const char* documentText, const char* presetCustomer,
                       LInvoiceWindowMode mode);
// A new invoice filled from values (LInvoiceWindowOpening::preset); true when it was recorded.
bool ShowInvoiceWindowFilled(LWindow* parent, LProfile& profile, const LInvoiceValues& values);
// What "Invoice Settings..." opens (the options sheet at its invoice page), registered by the
// program; the button stays disabled while none is.
using LInvoiceSettingsOpener = void (*)(LProfile& profile, LWindow* owner);
void LSetInvoiceSettingsOpener(LInvoiceSettingsOpener opener);
bool ShowNewRecurringInvoiceWindow(LWindow* parent, LProfile& profile);
bool ShowRecurringInvoiceWindow(LWindow* parent, LProfile& profile, const char* recurringNumber, bool fromPreview);
