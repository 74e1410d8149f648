#pragma once
// The purchase order list ("Purchase Orders"): the recorded orders, the drafts or both, filtered
// by period, supplier and status, with their supplier, status ("Open", or "Received" once a
// recorded bill lists them) and amount. From it orders are entered and edited in the purchase
// order window, deleted (DeletePurchaseOrder, which takes back the stock a recorded order added),
// printed, previewed, e-mailed, faxed and saved as PDF, found, and one open order is turned into
// a bill: the bill entry window opens with the order linked, and recording the bill marks it
// received. The period, supplier and Display Orders filters are kept per business in Options
// (POrderListFilter...).
//
// In check-box mode (the bill entry window's link of open orders) the list shows the open recorded
// orders of one supplier with a check box each; Select closes it and hands back the numbers of
// the rows chosen.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/business_list_sorter.h"
#include "ui/window/document_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LPurchaseOrderListIds {
enum : int {
  kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116, kEndLabel = 117, kEnd = 118,
  kSupplierLabel = 119, kSupplier = 120, kKindLabel = 111, kKind = 112, kStatusLabel = 122, kStatus = 123,
  kList = 121,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdPrint = 1011,
  kCmdEmail = 1012, kCmdFax = 1013, kCmdPreview = 1014, kCmdPdf = 1015, kCmdFind = 1016, kCmdFindNext = 1017,
  kCmdMenu = 1021, kCmdSelection = 1022, kCmdChecked = 1023, kCmdKind = 1031, kCmdConvert = 1041,
  kCmdPeriod = 1100, kCmdStartDate = 1101, kCmdEndDate = 1102, kCmdSupplierFilter = 1103, kCmdStatusFilter = 1104,
};
enum : int { kColDate = 0, kColOrder, kColSupplier, kColStatus, kColAmount };
}  // namespace LPurchaseOrderListIds

class LPurchaseOrderListWindow : public LDocumentListWindow {
 public:
  // Browse mode: every order the filters take.
  explicit LPurchaseOrderListWindow(LProfile& profile);
  // Check-box mode: the open recorded orders of supplier, chosen with their check boxes.
  LPurchaseOrderListWindow(LProfile& profile, const char* supplier);

  void UpdateCommandStates() override;
  bool IsCommandEnabled(int command) override;
  bool IsCheckBoxMode() const { return m_checkBoxMode; }
  // After Select: the numbers of the rows chosen in list order joined with ",", empty when the
  // window was closed without Select.
  const std::string& ChosenNumbers() const { return m_chosenNumbers; }

 private:
  // The order number and the amount sort as numbers.
  class Sorter : public LBusinessListSorter {
   public:
    using LBusinessListSorter::LBusinessListSorter;
    bool SortKey(int column, const char* text, int64_t* key) const override;
  };

  void CreateTools() override;
  void CreateMoreControls() override;
  void ListCreated() override;
  void Opened() override;
  void FillRows() override;
  const LVColDynamicGlobal* Columns() const override;
  LListViewSorter& ListSorter() override { return m_sorter; }
  std::vector<LListFilterItem> FilterItems() const override;
  std::vector<std::string> PartyNames() override;
  bool RunCommand(int command) override;
  void PopUpMenu() override;
  // The double click edits; Return chooses the checked orders.
  void OnDoubleClick(bool returnKey) override;
  void StoreFilter(bool withType) override;
  std::string FooterText() override;

  void New();
  void Edit();
  void Select();
  void DeleteSelected();
  void ConvertToBill();
  void Print();
  void Preview();
  void Email();
  void Fax();
  void SavePdf();
  void CheckedToSelection();

  bool m_checkBoxMode = false;
  LShortString m_presetSupplier;
  Sorter m_sorter;
  std::string m_chosenNumber;
  std::string m_chosenNumbers;
};

// The main window's Purchase Orders list.
void ShowPurchaseOrderList(LWindow* owner, LProfile& profile);
// The list in check-box mode for supplier over owner: the numbers chosen, joined with ",", empty
// when none was.
std::string ChooseOpenPurchaseOrders(LWindow* owner, LProfile& profile, const char* supplier);
