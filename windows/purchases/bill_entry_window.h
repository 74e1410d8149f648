#pragma once
// The bill entry window ("Accounts Payable"): one bill entered or a recorded bill edited as an
// amount owed to a supplier, spread over allocation lines (account, amount, tax paid while the
// business tracks it, DR or CR). The window keeps the lines and shows what they allocate; Record
// gathers the window into LBillEntryValues and hands them to RecordBill
// (business/documents/purchase_entry.h), the operation the web page "accpayable" calls, which
// checks them in the window's order, numbers a new bill race free, moves the supplier's balance,
// posts the bill and marks its linked purchase orders received. A new bill leaves the window open
// for the next one; an edited bill closes it.
//
// A supplier with open purchase orders is offered to link them: the orders chosen in the purchase
// order list's check-box mode may be corrected in the link dialog (POrderLinkDialog), then become
// the bill's amount and lines (AddLinkedOrderLines). A bill made from one purchase order links it
// at once.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "business/documents/purchase_entry.h"
#include "foundation/text/string.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/window/window.h"

class LProfile;
class LWindow;

// The New Account Dialog that "-- Create a new account --" opens (the desktop sets it: the dialog
// lives with the ledger windows): created gets the description of the account made, or stays empty.
using LBillNewAccountRunner = void (*)(LWindow* owner, LProfile& profile, LShortString* created);
void LSetBillNewAccountRunner(LBillNewAccountRunner runner);

// Control IDs and commands.
namespace LBillEntryIds {
enum : int {
  kDateLabel = 105, kDate = 106, kPayableLabel = 107, kPayable = 108, kAmountLabel = 109, kAmount = 110,
  kReferenceLabel = 111, kReference = 112, kMemoLabel = 113, kMemo = 114, kAllocationLabel = 115, kLines = 116,
  kTotals = 117, kBalanceLabel = 120, kBalance = 121, kSupplierLabel = 124, kSupplier = 125, kSupplierList = 126,
  kEditSupplier = 127, kDueDateLabel = 130, kDueDate = 131, kAddressLabel = 132, kAddress = 133, kAdd = 171,
  kRemove = 172,
  kCmdAmountChanged = 1001, kCmdMenu = 1002, kCmdAmountLeft = 1004, kCmdAmountEntered = 1005, kCmdDeleteLines = 1007,
  kCmdPayableChanged = 1008, kCmdSupplierChanged = 1009, kCmdDateChanged = 1010, kCmdSelection = 174,
};
// The grid's columns (shown in the order 1 to 5, then 0).
enum : int { kColDelete = 0, kColNumber, kColName, kColAmount, kColTax, kColSide };
}  // namespace LBillEntryIds

class LBillEntryWindow : public LAccountLinesDialog {
 public:
  // number: the recorded bill to edit (empty: a new bill). A purchase order conversion gives the
  // order's supplier, number and total.
  LBillEntryWindow(LProfile& profile, const char* number, const char* orderSupplier = "", const char* orderNumber = "",
                   int64_t orderAmount = 0);


  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // The grid's cells: the choices of a drop-down, a choice taken, an amount typed, a click.
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) override;
  void OnCellClick(int row, int column) override;

  // A line with the last purchase account and what is still out of balance.
  void AddAllocationLine();
  // The values the window shows now, as RecordBill takes them.
  void GatherValues(LBillEntryValues& values);
  // The out-of-balance amount and the taxes as last computed.
  int64_t OutOfBalance() const { return m_outOfBalance; }
  // The number of the bill the window edits; empty for a new bill.
  const LShortString& Number() const { return m_number; }
  const std::vector<std::string>& LinkedOrders() const { return m_linkedOrders; }

 private:
  void LayOut(int width, int height) override;
  struct Line {
    LShortString number;
    LShortString name;
    int64_t amount = 0;  // unsigned, as shown
    LShortString tax;
    bool credit = false;
  };

  void FillPayableAccounts(const char* select);
  void FillSupplierNames();
  void SelectDefaultPayableAccount();
  void OnPayableAccountChanged();
  void OnSupplierChanged();
  void OnBillDateChanged();
  void OnAmountLeft();
  void LoadBill();
  void ShowValues(const LBillEntryValues& values);
  void LinkOpenOrders(const char* supplier);
  void ShowLines();
  void Recalculate();
  void DeleteLines(bool ask);
  void PickSupplier();
  void EditSupplier();
  bool SupplierTaxable();
  bool AccountTaxIncluded(const char* number);
  int LineRate(const char* tax) const;
  int64_t ReadAmount();
  void SetAmount(int64_t amount);

  LProfile& m_profile;
  LShortString m_number;
  bool m_closeAfterRecord;
  LShortString m_orderSupplier, m_orderNumber;
  int64_t m_orderAmount;
  bool m_tracking = false;
  int m_rateCount = 0;
  int m_defaultRate = 0;
  std::vector<Line> m_lines;
  std::vector<std::string> m_linkedOrders;
  LShortString m_lastSupplier;
  std::string m_amountOnFocus;
  int64_t m_outOfBalance = 0;
};

// The main window's Enter Accounts Payable: the window for a new bill.
void ShowNewBillWindow(LWindow* owner, LProfile& profile);
// The window for the recorded bill number; true when it was recorded again.
bool ShowBillWindow(LWindow* owner, LProfile& profile, const char* number);
// The purchase order list's convert-to-bill: a new bill of the order, linked at once.
bool OpenBillFromPurchaseOrder(LWindow* owner, LProfile& profile, const char* supplier, const char* orderNumber,
                               int64_t amount);
