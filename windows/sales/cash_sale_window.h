#pragma once
// The quick cash sale ("Non- Invoiced Cash Sale"): item lines, a deposit account, a salesperson
// and the two notes, recorded by "Record Cash" or "Record Check" through the "Pay by Cash" or
// "Pay by Check" dialog with RecordCashSale (business/documents/cash_sale.h): an invoice to the
// cash-sale customer and a payment of its whole Total, or neither. The receipt can then be
// printed from its preview. "Record Invoice" opens them in the invoice window instead, as a new
// invoice of the cash-sale customer; the sale window closes when that invoice is recorded.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "business/documents/cash_sale.h"
#include "ui/item_lines/document_summary_panel.h"
#include "ui/window/window.h"

class LItemLinesEditor;
class LProfile;

namespace LCashSaleIds {
enum : int {
  kTotals = 150, kNotesLabel = 154, kNotes = 155, kInternalNotesLabel = 156, kInternalNotes = 157,
  kSalespersonLabel = 158, kDepositLabel = 159, kDeposit = 160, kSeparator = 400, kSalesperson = 546,
  kCmdRecordMenu = 1000, kCmdLinesChanged = 1001, kCmdRecordCash = 3001, kCmdRecordCheck = 3003,
  kCmdRecordInvoice = 3004, kCmdDepositChanged = 3005,
  // The payment dialogs.
  kDue = 102, kChange = 104, kCash = 106, kPrintCash = 108, kCheckNumber = 102, kCheckDue = 104, kPrintCheck = 106,
  kCmdCashTyped = 1001,
};
}  // namespace LCashSaleIds

class LCashSaleWindow : public LResizableDialog {
 public:
  explicit LCashSaleWindow(LProfile& profile);
  ~LCashSaleWindow() override;

  bool Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  bool CanClose() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  // Opening lays the controls out as a resize does.
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnResize(widthPixels, heightPixels); }

  LItemLinesEditor* Editor() { return m_editor.get(); }
  LCashSaleMethod Method() const { return m_method; }
  void SetMethod(LCashSaleMethod method);
  // Record Invoice: OK hands the lines to a new invoice in the invoice window instead of a payment
  // dialog (SetMethod goes back to recording a payment).
  void SetRecordsInvoice();
  bool RecordsInvoice() const { return m_recordsInvoice; }
  int64_t Total() const { return m_total; }
  // The sale's values as the window holds them (the payment dialog's entries not yet).
  void GatherValues(LCashSaleValues& values);
  // Records values (the dialog's entries set); shows a refusal of the window's controls there.
  // The outcome is the operation's.
  LOperationOutcome Record(LCashSaleValues& values);
  const LCashSaleResult& Result() const { return m_result; }

 private:
  void RecalculateTotals();
  void ShowRecordMenu();

  LProfile& m_profile;
  std::unique_ptr<LItemLinesEditor> m_editor;
  LDocumentSummaryPanel m_totals;
  LCashSaleMethod m_method = LCashSaleMethod::kCash;
  bool m_recordsInvoice = false;
  bool m_recorded = false;  // by the invoice window
  int64_t m_total = 0;
  LCashSaleResult m_result;
};

// The main window's quick cash sale. True when a sale was recorded.
bool ShowCashSaleWindow(LWindow* owner, LProfile& profile);
