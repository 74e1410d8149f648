#pragma once
// LDocumentWindow: what every document window (invoice, credit note, quote, order, purchase
// order) is made of: the business it works in, the embedded item-lines editor, the totals panel,
// the layout at every size, the editor's shortcut keys, and the placing of the parts they lay out
// alike (a name box with its list and edit buttons, the record button row, the two notes beside
// the totals). Each window adds its own header fields, values and recording.
//
// Main thread only.

#include <initializer_list>
#include <memory>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "ui/controls/edit_controls.h"
#include "ui/item_lines/document_summary_panel.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window.h"

class LProfile;

// What a document window is opened as: its placement name and size (in character widths and line
// heights: 127 by height, 123 by minHeight at the least), the question asked when a new document
// with lines is closed, and its help topic (null: none).
struct LDocumentWindowFrame {
  const char* placement;
  int height, minHeight;
  const char* draftQuestion;
  const char* helpTopic;
};

class LDocumentWindow : public LResizableDialog, public LTimerOwner {
 public:
  // The controls of the document windows, each kept under one number in all of them (the
  // recording's refusals name the same IDs). A window makes those of its own form: the customer
  // rows are the sales documents', a purchase order's supplier rows take their numbers.
  enum : int {
    kCustomerLabel = 100, kCustomer = 108, kCustomerListButton = 111, kEditCustomerButton = 112, kSaveCustomer = 114,
    kDateLabel = 200, kDate = 213, kTermsLabel = 201, kTerms = 115, kTermsDays = 117,
    kSalespersonLabel = 202, kSalesperson = 120, kTaxLabel = 203, kTax = 123,
    // The address: Bill To on invoices, orders and quotes.
    kAddressLabel = 300, kAddress = 130, kBillToLabel = kAddressLabel, kBillTo = kAddress, kSameAsBilling = 134,
    kShipToLabel = 301, kShipTo = 136, kCustomerPOLabel = 302, kCustomerPO = 131,
    kShipByLabel = 303, kShipBy = 137, kTrackingLabel = 304, kTracking = 140,
    kCreateFromLabel = 1111, kCreateFrom = 180, kCreateFromButton = 181, kDepositLabel = 351, kDeposit = 171,
    kLines = 143, kNotesLabel = 153, kNotes = 154, kInternalLabel = 155, kInternalNotes = 156, kTotals = 157,
    kSaveAndPreview = 159, kSeparator = 400,
  };
  // The commands every document window handles: the editor's lines changed, the record button's
  // menu asked for, and the menu's choices (kCmdRecordBase plus the window's record method).
  enum : int { kCmdLinesChanged = 1, kCmdRecordMenu = 1000, kCmdRecordBase = 2000 };

  ~LDocumentWindow() override;
  LDocumentWindow(const LDocumentWindow&) = delete;
  LDocumentWindow& operator=(const LDocumentWindow&) = delete;

  // Runs the window modally over parent (may be null) under its placement name; true when it
  // ended with OK.
  bool Run(LWindow* parent);

  LItemLinesEditor* Editor() { return m_editor.get(); }
  LDocumentSummaryPanel& Totals() { return m_totals; }
  // Replaces the lines shown, then recomputes as a change of the lines does (kCmdLinesChanged).
  void SetLines(const std::vector<LInvoiceLine>& lines);
  // The totals last shown in the panel.
  const LInvoiceTotals& LastTotals() const { return m_lastTotals; }

  // The totals of what the window shows, written into the totals panel (after every change).
  virtual void RecomputeTotals() = 0;
  // kCmdLinesChanged recomputes the totals and the command states, kCmdRecordMenu shows the record
  // menu, and a choice of the record menu takes its method and records as OK does; the window
  // handles its own commands before handing the others here.
  void OnCommand(int command, int extraDetail) override;
  // Stops the timers and takes the editor down before the window goes.
  void OnDestroy() override;
  // Both lay the window out at its client size.
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override;
  // The editor's shortcut keys while its lines may change, then the dialog's.
  bool OnShortcutKey(uint32_t keyValue) override;
  // Closing as ClosingStep says: at once, after DiscardOwnDraft, or after the question whether to
  // keep the document as a draft (Cancel keeps the window open, Discard runs DiscardOwnDraft, Save
  // SaveDraft).
  bool CanClose() override;

 protected:
  LDocumentWindow(LProfile& profile, const LDocumentWindowFrame& frame);

  // What closing the window does first.
  enum class LClosingStep { kClose, kDiscard, kAsk };
  // By default a new document with lines asks; any other closes at once.
  virtual LClosingStep ClosingStep();
  // Drops what the window saved of its own (nothing by default); false, the window left open,
  // when that failed.
  virtual bool DiscardOwnDraft() { return true; }
  // Saves the document as a draft; false, the window left open, when it was not saved.
  virtual bool SaveDraft() = 0;

  // Places every control for a client area of width by height pixels.
  virtual void LayOut(int width, int height) = 0;
  // The record button's menu of record methods, under the button.
  virtual void ShowRecordMenu() = 0;
  // When command is a choice of the record menu: takes its method (and caption) and true.
  virtual bool TakeRecordChoice(int command) = 0;
  // False while the lines are shown only (the editor's shortcut keys then do nothing).
  virtual bool LinesEditable() const { return !m_useOldRates; }

  // The tax choice (kTax: 1 exempt) carried into the lines, then the totals and command states.
  void ApplyTaxChoice();

  // The flags of the window's address and note boxes: several lines, a border, a scroller.
  static LEditFlags MultilineFlags();
  // Makes the embedded item-lines editor for documentKind ("invoice", "purchase order", ...), its
  // discount column hidden as the business's options say, posting kCmdLinesChanged.
  void CreateLinesEditor(const char* documentKind, bool stockAware, bool purchase);
  // A caption, a name box (a combo box showing prompt while empty) and its list ("...") and Edit
  // buttons, in the order the keys reach them.
  void CreateNameBox(int labelId, const char* caption, int boxId, const char* prompt, int listButtonId,
                     int editButtonId);
  // "Ship By:" with its box (a combo box of the business's shipping methods when it keeps two or
  // more, else a text input), then "Tracking Ref No.:" with its input. True when the box is a list.
  bool CreateShipByRows(int shipByLabelId, int shipById, int trackingLabelId, int trackingId);
  // "Date:" and the date picker (a date without a time).
  void CreateDateRow();
  // "Terms:" with its pull-down, which posts termsCommand when changed, and the days box (0 to
  // 365).
  void CreateTermsRow(int termsCommand);
  // The notes and internal notes boxes under their captions, with their prompts.
  void CreateNotes(const char* notesCaption, const char* notesPrompt, const char* internalCaption);
  // The totals panel and the separator above the button row.
  void CreateTotals();
  // The record button (its menu on kCmdRecordMenu, the default button), Cancel and Help, in the
  // order the keys reach them.
  void CreateRecordButtons(const char* caption);

  // Shows totals in the panel and keeps them as the last shown.
  void ShowTotals(const LInvoiceTotals& totals);
  // Lines that do not read yet: the panel keeps the figures shown before.
  void ShowTotalsUnread();

  // One row of the record menu: a record method's number (its command is the menu's base plus
  // it), its caption, whether it may be chosen. A row of method 0 is a separator.
  struct RecordMenuRow {
    int method = 0;
    const char* caption = nullptr;
    bool enabled = true;
  };
  // The record menu under the record button, the checked method ticked; nothing while the button
  // is disabled. A choice comes back as its command.
  void PopUpRecordMenu(int commandBase, const std::vector<RecordMenuRow>& rows, int checked);

  // True when some line of the editor is not the discount line.
  bool HasItemLine() const;
  // Points at the window's scale, in pixels.
  int Px(double points) const;
  // The width of the widest of the captions; captions not made are passed over.
  int WidestCaption(std::initializer_list<int> ids);
  // A caption, then a name box filling what its list ("...") and edit buttons leave of fieldWidth.
  void PlaceNameRow(int labelId, int boxId, int listButtonId, int editButtonId, int x, int fieldX, int y,
                    int captionWidth, int fieldWidth);
  // The bottom button row at buttonsTop: the separator above it, help at the right, then the record
  // button (as wide as its caption wants, 150 points at least) and Cancel. The record button's x, for
  // the windows that place more beside it (others may ignore it).
  int PlaceRecordButtons(int width, int buttonsTop);
  // The notes and internal notes side by side under their captions, the totals at their right, all
  // standing on the button row at buttonsTop, and the editor between linesTop and them.
  void PlaceNotesAndLines(int width, int buttonsTop, int linesTop);

  LProfile& m_profile;
  const LDocumentWindowFrame m_frame;
  // A document not recorded yet (a draft too: it takes its number when it is recorded).
  bool m_newDocument = true;
  // A recorded document kept at its old tax rates: the window only shows it.
  bool m_useOldRates = false;
  bool m_ratesAsked = false;
  LDocumentSummaryPanel m_totals;
  std::unique_ptr<LItemLinesEditor> m_editor;
  LInvoiceTotals m_lastTotals;
};
