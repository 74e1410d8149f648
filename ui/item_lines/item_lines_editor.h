#pragma once
// LItemLinesEditor: the grid of item lines that the sales and purchase document windows embed.
// One row per document line in list view 143 (quantity, item code, description, unit price,
// discount, tax, line total; shown in the user's column order), with the buttons "Add Item",
// "Edit Item", "Remove Item" and "Add Discount..." below it. The cells are the only copy of the
// line values; ExtraValues keeps the per-line and document tax values that have no column.
//
// The editor is also a line source (LDocumentRecord) over its rows, so the tax engine computes the
// totals of the lines being edited as it does for a stored document. After every change of the
// lines it posts its change command to the window that owns it.
//
// Then, below the class: the operations the document windows call on an editor (loading and
// storing the lines of a record, the checks before recording, the shortcut keys, the forced tax).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "foundation/text/string.h"
#include "foundation/text/string_map.h"
#include "ui/controls/list_view.h"
#include "ui/window/embedded_window.h"
#include "ui/window/timer_owner.h"

class LProfile;

// The controls and commands of the editor.
inline constexpr int kItemLinesList = 143;
inline constexpr int kItemLinesAddCommand = 6501;
inline constexpr int kItemLinesEditCommand = 6502;
inline constexpr int kItemLinesRemoveCommand = 6503;
inline constexpr int kItemLinesDiscountCommand = 6504;
inline constexpr int kItemLinesContextMenuCommand = 6521;
inline constexpr int kItemLinesSelectionCommand = 6522;
// Posted to the window after the sales tax settings opened from a tax cell were closed.
inline constexpr int kItemLinesTaxesChangedCommand = 2000;
// The shortcut keys the document windows hand to HandleItemLinesShortcut: Ctrl+D and F2.
inline constexpr uint32_t kItemLinesDeleteKey = 65604;
inline constexpr uint32_t kItemLinesEditKey = 0x78000000u;

// The data columns of the list.
enum LItemLineColumn : int {
  kLineQuantity = 0,
  kLineCode = 1,
  kLineDescription = 2,
  kLinePrice = 3,
  kLineDiscount = 4,
  kLineTax = 5,
  kLineTotal = 6,
  kLineColumnCount = 7,
};

class LItemLinesEditor : public LEmbeddedWindow,
                         public LListViewExtColumnHandler,
                         public LListViewDragHandler,
                         public LDocumentRecord,
                         public LTimerOwner {
 public:
  // business is not owned and must outlive the editor; documentKind ("invoice", "credit note",
  // "quote", "order", "purchase order", "cash sale") is kept as a pointer and must be a literal
  // or outlive the editor. The column order comes from the current user's settings
  // InvoiceOption/ColumnHeader0..6.
  LItemLinesEditor(LProfile* profile, const char* documentKind, bool hideDiscount, bool stockAware,
                   int changeCommand, bool purchase);
  ~LItemLinesEditor() override;
  LItemLinesEditor(const LItemLinesEditor&) = delete;
  LItemLinesEditor& operator=(const LItemLinesEditor&) = delete;

  // Attaching: LEmbeddedWindow::Create (parent) or CreateAt, then SetRect as the window lays out.
  using LEmbeddedWindow::Create;
  using LEmbeddedWindow::CreateAt;

  // ---- LEmbeddedWindow ----
  void OnCreate() override;
  void OnDestroy() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnSize(int x, int y, int width, int height) override;

  // ---- The editor's own operations ----
  virtual void SaveLineCells(int row);
  virtual void FillCellChoices(int listId, int column, int row);
  virtual void OnCellChoice(int listId, int row, int column, int index, const char* text);
  // Validates and formats a typed cell; true.
  virtual bool OnCellEdited(int listId, int row, int column, const char* text);
  // OnCellEdited when text differs from the cell's text when its row's editing began; true.
  virtual bool OnCellEditEnded(int listId, int row, int column, const char* text);
  virtual void InitNewLine(int row);
  virtual void MoveSelectedLines(int targetRow);
  void OnTimer(int timerId) override;
  virtual int GetLineCount() const;
  virtual double GetLineQuantity(int row) const;
  virtual void GetLineItemCode(int row, LShortString& out) const;
  virtual void GetLineDescription(int row, LLongString& out) const;
  virtual int64_t GetLinePrice(int row) const;
  virtual int GetLinePriceDigits(int row) const;
  // "Item%dTaxRate" of the line: a plain number is returned as a tax choice index; an explicit
  // rate1/rate2/flag fills the outputs and gives -1; empty gives zeros and -1.
  virtual int GetLineTaxRate(int row, double* firstRate, double* secondRate, bool* compound) const;
  bool IsTaxInclusive() const override;
  virtual void GetLineTaxName(int row, LShortString& out) const;
  virtual void GetLineCombinedTaxName(int row, LShortString& out) const;
  void GetShippingTaxName(LShortString& out) const override;
  void GetShippingCombinedTaxName(LShortString& out) const override;
  int GetShippingTaxRate(double* firstRate, double* secondRate, bool* compound) const override;
  virtual double GetLineDiscount(int row) const;
  void GetDefaultTaxName(LShortString& out) const override;
  void GetDefaultCombinedTaxName(LShortString& out) const override;
  int GetDefaultTaxRate(double* firstRate, double* secondRate, bool* compound) const override;
  virtual void GetLineVATPercentage(int row, LShortString& out) const { out.Clear(); }
  virtual int64_t GetLineVATAmount(int row) const { return 0; }
  virtual void SetFixedPercentageDiscountLine(int row) { m_fixedPercentageLine = row; }
  // The row of the fixed-percentage discount line, -2 when there is none.
  virtual int GetFixedPercentageDiscountLine() const { return m_fixedPercentageLine; }
  // Writes amount as money text (currency digits) into the unit price and the total.
  virtual void SetLineAmount(int row, int64_t amount);

  // ---- Line source (LDocumentRecord) over the rows ----
  int GetItemCount() const override { return GetLineCount(); }
  void GetItemCode(int line, LShortString& out) const override { GetLineItemCode(line, out); }
  double GetItemQty(int line) const override { return GetLineQuantity(line); }
  void GetItemDescription(int line, LLongString& out) const override { GetLineDescription(line, out); }
  int64_t GetItemUnitValue(int line) const override { return GetLinePrice(line); }
  int GetItemUnitValueDigits(int line) const override { return GetLinePriceDigits(line); }
  int GetItemTaxRate(int line, LShortString& out) const override;
  void GetItemTaxName(int line, LShortString& out) const override { GetLineTaxName(line, out); }
  void GetItemCombinedTaxName(int line, LShortString& out) const override { GetLineCombinedTaxName(line, out); }
  double GetItemDiscount(int line) const override { return GetLineDiscount(line); }
  void SetFixedPercentageDiscountItem(int line) override { m_fixedPercentageLine = line; }
  int GetFixedPercentageDiscountItem() const override { return m_fixedPercentageLine; }
  void GetItemVATPercentage(int line, LShortString& out) const override { out.Clear(); }
  int64_t GetItemVATAmount(int line) const override { return 0; }
  bool IsDraft() const override { return true; }
  void SetDefaultTaxName(const char* name) override;
  void SetDefaultCombinedTaxName(const char* name) override;
  void SetDefaultTaxRate(double firstRate, double secondRate, bool compound) override;
  // Shows amount, what the totals take off for the fixed-percentage discount line (its percentage
  // of each taxed line and of the untaxed ones, each truncated), as that line's unit price and
  // total, so that the line totals add up to the subtotal.
  void SetFixedDiscountAmount(int64_t amount);

  // ---- List cell, drop-down and drag handler ----
  void FillList(int listId, int column, int row) override { FillCellChoices(listId, column, row); }
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override {
    OnCellChoice(listId, row, column, index, title);
  }
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) override;
  void OnBeginEdit(int listId, int column, int row) override { SaveLineCells(row); }
  void OnDrop(int listId, int targetRow) override { MoveSelectedLines(targetRow); }

  // ---- Operations for the windows ----
  // Appends a row (see the notes in the source); posts nothing and leaves ExtraValues alone.
  void AddLine(const char* code, const char* description, const char* taxName, const char* priceText, double quantity,
               double discount);
  // Asks (unless the user turned the question off), deletes the selected rows, posts the change.
  void DeleteSelectedLines();
  void ShowContextMenu();
  // Appends a row with the new-line defaults, selects it and edits it as a new line.
  void AddLineCommand();
  // The line dialog for row; true when it ended with OK. A new line cancelled is deleted.
  bool EditLine(int row, bool isNew);
  // The "Add Discount..." dialog and what it chose.
  void AddDiscount();
  void SetLineTaxName(int row, const char* text);
  void SetLineTaxRates(int row, bool compound, double firstRate, double secondRate);
  void SetLineCombinedTaxName(int row, const char* text);
  void GetLineTaxRates(int row, double* firstRate, double* secondRate, bool* compound) const;
  // The sum of the line amounts in minor units of the currency.
  int64_t SumLineAmounts() const;
  // Deletes the rows at the end that have neither code nor description; posts the change.
  void TrimEmptyLines();
  void UpdateLineTotal(int row);
  void FillLineFromItem(int row, const char* code);
  void UpdateStockWarning(int row);
  // Shows the discount column (hidden by the business's settings) in the user's column order.
  void ShowDiscountColumn();

  // The rows as the recording operations take them (texts as shown; the fixed-percentage line's
  // index in *fixedPercentageLine, -1 for none, when given).
  void GetLines(std::vector<LInvoiceLine>& lines, int* fixedPercentageLine = nullptr) const;
  // Empties the list (rows, per-line tax values, the fixed-percentage line, the quantities at open).
  void DeleteAllLines();

  // ---- State ----
  LProfile* Business() const { return m_business; }
  const char* DocumentKind() const { return m_documentKind; }
  bool IsDiscountHidden() const { return m_hideDiscount; }
  bool IsStockAware() const { return m_stockAware; }
  bool IsPurchase() const { return m_purchase; }
  int ChangeCommand() const { return m_changeCommand; }
  const int* ColumnOrder() const { return m_columnOrder; }
  LStringMap& ExtraValues() { return m_extraValues; }
  const LStringMap& ExtraValues() const { return m_extraValues; }
  // Item code -> the quantity the document held when it was opened (LoadItemLines fills it).
  std::vector<std::pair<std::string, double>>& QuantitiesAtOpen() { return m_quantitiesAtOpen; }
  double QuantityAtOpen(const char* code) const;
  void SetQuantityAtOpen(const char* code, double quantity);
  int ForcedTaxChoice() const { return m_forcedTaxChoice; }
  bool IsForcedTaxActive() const { return m_forcedTaxActive; }
  void SetForcedTax(int choice, bool active) {
    m_forcedTaxChoice = choice;
    m_forcedTaxActive = active;
  }
  // Brings the fixed-percentage discount line's amount up to date with the other lines, then posts
  // the change command to the window (asynchronous).
  void PostChange();
  // The fixed-percentage discount line's unit price and total at once, as the totals compute them
  // (ComputeFixedPercentageDiscount over the rows): the figure a change shows before the window's
  // totals pass is the one that pass and the web page show. Left as it was when the rows' taxes do
  // not compute.
  void RefreshFixedDiscount();
  // What "Add Discount..." does after its dialog: mode 0 a flat amount (negative, minor units),
  // 1 a fixed percentage (refused with a message when there is one already), 2 line-by-line
  // discounts. True when something changed.
  bool ApplyDiscountChoice(int mode, int64_t amount, double percent);

  // The text of a cell (data column), whole.
  std::string CellText(int row, int column) const;
  void SetCellText(int row, int column, const char* text);

 private:
  void SetExtraValue(const char* key, const char* value);
  void RemoveExtraValue(const char* key);
  void GetExtraValue(const char* key, LShortString& out) const;
  int ParseExtraRate(const char* key, double* firstRate, double* secondRate, bool* compound) const;
  void LoadColumnTitles();
  void DeleteRowKeepingFixedLine(int row);

  LStringMap m_extraValues;
  LProfile* m_business;
  bool m_hideDiscount;
  bool m_stockAware;
  int m_changeCommand;
  int m_columnOrder[kLineColumnCount];
  std::string m_cellCache[6];
  const char* m_documentKind;
  bool m_purchase;
  int m_forcedTaxChoice = 0;
  bool m_forcedTaxActive = false;
  int m_fixedPercentageLine = -2;
  std::vector<std::pair<std::string, double>> m_quantitiesAtOpen;
};

// ---- The operations document windows call on their editor ----

// Checks every line before the document is recorded (after trimming the empty rows at the end):
// on the first fault a bubble tip at the list and false.
[[nodiscard]] bool ValidateItemLines(LItemLinesEditor& editor);
// Adds one row per line of document after the rows already there, with the stored tax values,
// the quantities at open and the fixed-percentage discount line.
void LoadItemLines(LItemLinesEditor& editor, const LDocumentRecord& document);
// Writes the lines into document with the default tax choice (the business's DefaultRate, or 0
// for an exempt document). False when a line does not read (nothing is then written for it).
[[nodiscard]] bool StoreItemLines(LItemLinesEditor& editor, LDocumentRecord& document, int defaultTaxChoice);
// Ctrl+D (delete the selected lines) and F2 (edit the selected line); true when handled.
bool HandleItemLinesShortcut(LItemLinesEditor& editor, uint32_t keyCode);
// The tax choice forced on every line (an exempt customer's "None"), or 0 for each line's own.
void ApplyTaxChoiceToLines(LItemLinesEditor& editor, int taxChoice);
