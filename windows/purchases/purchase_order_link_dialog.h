#pragma once
// POrderLinkDialog ("Link Purchase Orders"): the purchase orders a bill links, shown one at a time
// in an item-lines grid, so that their quantities and prices can be corrected to what was actually
// delivered before the bill takes their totals and taxes. Each order is edited in a working copy
// (business/documents/purchase_order_links.h) made when the dialog is constructed; every change
// of the grid is stored into the shown copy. Finish writes the copies over their orders (stock
// and totals following the new lines); Cancel and the close box delete them, the orders kept as
// they were.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "ui/window/window.h"

class LItemLinesEditor;
class LProfile;

class POrderLinkDialog : public LResizableDialog {
 public:
  enum : int { kNumberLabel = 100, kNumber = 101, kLines = 143 };
  enum : int { kCmdLinesChanged = 1, kCmdOrderChosen = 1001 };

  // Makes the working copies of numbers (recorded orders of supplier).
  POrderLinkDialog(LProfile& profile, const char* supplier, const std::vector<std::string>& numbers);
  ~POrderLinkDialog() override;

  // Runs the dialog modally over owner; true when it ended with Finish.
  bool Run(LWindow* owner);

  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  bool CanClose() override;
  void UpdateCommandStates() override {}
  void OnCommand(int command, int extraDetail) override;
  // The grid's keys: Ctrl+D deletes the selected lines, F2 edits the selected one.
  bool OnShortcutKey(uint32_t keyValue) override;
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnResize(widthPixels, heightPixels); }

  const std::vector<std::string>& Numbers() const { return m_numbers; }
  // The working copies' keys in POrdersDrafts, one per number.
  const std::vector<std::string>& CopyKeys() const { return m_copyKeys; }
  LItemLinesEditor* Editor() { return m_editor.get(); }

 private:
  // Shows the lines of the copy at index.
  void ShowCopy(int index);
  // Stores the grid into the copy shown.
  void StoreOrderLines();

  LProfile& m_profile;
  LShortString m_supplier;
  std::vector<std::string> m_numbers;
  std::vector<std::string> m_copyKeys;
  int m_shown = -1;
  std::unique_ptr<LItemLinesEditor> m_editor;
};

// Runs the dialog for the orders over owner; the copies are gone afterwards however it ended.
void RunPurchaseOrderLinkDialog(LWindow* owner, LProfile& profile, const char* supplier,
                                const std::vector<std::string>& numbers);
