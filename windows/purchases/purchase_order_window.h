#pragma once
// LPurchaseOrderWindow: the modal document window in which one purchase order is entered or
// edited, recorded (then printed, e-mailed or faxed to the supplier), saved as a draft or saved
// and previewed. It embeds the item-lines editor with purchase pricing and the totals panel. It
// holds no recording logic of its own: it gathers its controls into an LPurchaseFormValues
// through the purchase form's field table (the one the web page "porderprop" reads), turns them
// into LPurchaseOrderValues and hands them to RecordPurchaseOrder; a refusal shows at the control
// it names. A recorded order whose stored tax rates differ from today's may be kept at its old
// rates: the window then only shows it.
//
// A new order writes nothing until it is saved: Cancel asks whether to keep it as a draft only
// when it has lines, and Discard deletes only a draft this window saved itself.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "business/documents/purchase_forms.h"
#include "foundation/text/string.h"
#include "ui/item_lines/document_window.h"

class LItemLinesEditor;
class LProfile;

// The window's exits: the OK button's caption and what it does.
enum class LPurchaseOrderExit : int {
  kRecordAndPrint = 1,
  kRecordAndEmail = 2,
  kRecordAndFax = 3,
  kRecord = 4,
  kDraft = 5,
};

class LPurchaseOrderWindow : public LDocumentWindow {
 public:
  enum : int {
    kSupplierLabel = 100,
    kSupplier = 108,
    kSupplierListButton = 111,
    kEditSupplierButton = 112,
  };
  enum : int {
    kCmdTaxChanged = 1003,
    kCmdSupplierChanged = 1004,
  };
  // Timer 0 fills the supplier box.
  static constexpr int kSupplierTimer = 0;

  // number: the order to edit (empty: a new order); presetSupplier: a new order's supplier.
  LPurchaseOrderWindow(LProfile& profile, const char* number, const char* presetSupplier);

  void OnCreate() override;
  void OnInitialUpdate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;

  // The number shown: empty for a new order not yet saved, a draft's or a recorded number.
  const char* Number() const { return m_number.c_str(); }
  bool IsNewOrder() const { return m_newDocument; }
  bool UsesOldTaxRates() const { return m_useOldRates; }
  LPurchaseOrderExit ExitAction() const { return m_exitAction; }
  void SetExitAction(LPurchaseOrderExit action);
  // The window's values as the purchase form holds them.
  void GatherForm(LPurchaseFormValues& form);
  void RecomputeTotals() override;

 private:
  void BuildControls();
  void FillSupplierBox();
  void FillShipByBox();
  void KeepShipBy();
  // The supplier's address and tax option, unless the text is unchanged (force: always).
  void SupplierChanged(bool force);
  void PickSupplier();
  void EditSupplier();
  void ShowRecordMenu() override;
  bool TakeRecordChoice(int command) override;
  // A new order without lines closes without the question; Discard deletes only a draft this
  // window saved itself.
  LClosingStep ClosingStep() override;
  bool DiscardOwnDraft() override;
  bool SaveDraft() override;
  void LayOut(int width, int height) override;
  // Saves with the exit action (the draft for kDraft); true when saved. Asks the tax question
  // and shows refusals.
  bool Save(LPurchaseOrderExit action);
  // The output of the exit action for the recorded order; false when it failed.
  bool SendRecorded(LPurchaseOrderExit action);
  // The Record Option choice: the exit chosen, or 0 when the choice was closed.
  int AskRecordOption();
  bool IsFirstUse();
  void EndFirstUse();
  void SaveAndPreview();

  LShortString m_number;
  LShortString m_presetSupplier;
  LShortString m_lastSupplier;
  // A draft this window saved that did not exist before it opened: Discard deletes it.
  LShortString m_ownDraft;
  bool m_addressFromSupplier = false;
  LPurchaseOrderExit m_exitAction = LPurchaseOrderExit::kRecord;
};

// The OK button's caption of an exit action; Record reads "Record Select..." while the Record
// Option choice is still to be offered.
const char* LPurchaseOrderExitCaption(LPurchaseOrderExit action, bool firstUse);

// Runs the window for the order number (empty: a new order, with the supplier presetSupplier when
// not empty) over owner; true when it ended with OK.
bool OpenPurchaseOrderWindow(LWindow* owner, LProfile& profile, const char* number, const char* presetSupplier);
// The main window's New Purchase Order.
void ShowNewPurchaseOrderWindow(LWindow* owner, LProfile& profile);
