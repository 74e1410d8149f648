#pragma once
// The purchase order list ("Purchase Orders"): the recorded orders, the drafts or both, with their
// supplier, status ("Open", or "Received" once a recorded bill lists them) and amount. From it
// orders are deleted (DeletePurchaseOrder, which takes back the stock a recorded order added) and
// one open order is turned into a bill: the bill entry window opens with the order linked, and
// recording the bill marks it received. The purchase order window is not part of this build, so
// New and Edit stay disabled.
//
// Main thread only.

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LPurchaseOrderListIds {
enum : int {
  kKindLabel = 111, kKind = 112, kList = 121,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdSelection = 1022, kCmdKind = 1031, kCmdConvert = 1041,
};
enum : int { kColDate = 0, kColOrder, kColSupplier, kColStatus, kColAmount };
}  // namespace LPurchaseOrderListIds

class LPurchaseOrderListWindow : public LToolbarWindow {
 public:
  explicit LPurchaseOrderListWindow(LProfile& profile);

  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;
  void FillList();
  bool IsCommandEnabled(int command);

 private:
  // The order number and the amount sort as numbers.
  class Sorter : public LListViewSorter {
   public:
    explicit Sorter(LProfile& profile) : LListViewSorter(0), m_profile(profile) {}
    bool SortKey(int column, const char* text, int64_t* key) const override;

   private:
    LProfile& m_profile;
  };

  void DeleteSelected();
  void ConvertToBill();

  LProfile& m_business;
  Sorter m_sorter;
  LListRefresh m_refresh;  // another process's changes of the orders
};

// The main window's Purchase Orders list.
void ShowPurchaseOrderList(LWindow* owner, LProfile& profile);
