#pragma once
// The lists of recorded bills ("Accounts Payable": date, due date, reference, linked purchase
// orders, number, supplier, amount, what is due and the payment status) and of bill payments
// ("Payments"), filtered by period and supplier. From the bill list bills are entered, edited and
// deleted (DeleteSelectedBills, which gives their payments back) and the selected bills of one
// supplier paid; from the payment list payments are entered, changed and reversed
// (DeleteBillPayment). Rows come from the tables' look-up tables, as the web lists read them
// (bill_list_rows.h); the filters are kept per business in Options (BillList... and
// BillPaymentList..., the fields the web lists read).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

enum class LBillListKind { kBills, kUnpaidBills, kBillPayments };

// Control IDs and commands of both lists (the payment list's own where they differ).
namespace LBillListIds {
enum : int {
  kBillList = 121, kPaymentList = 101, kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116,
  kEndLabel = 117, kEnd = 118, kSupplierLabel = 119, kSupplier = 120,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdPaymentSelection = 1004,
  kCmdFind = 1017, kCmdFindNext = 1018, kCmdPaymentFind = 1016, kCmdPaymentFindNext = 1017, kCmdMenu = 1021,
  kCmdSelection = 1022, kCmdRefill = 1031, kCmdSupplierFilter = 1033, kCmdPeriod = 1034, kCmdStartDate = 1035,
  kCmdEndDate = 1036, kCmdPay = 1041,
};
// The bill list's columns.
enum : int { kColDate = 0, kColDueDate, kColReference, kColOrders, kColNumber, kColSupplier, kColAmount, kColDue,
             kColStatus };
// The payment list's columns.
enum : int { kColPaymentId = 0, kColPaymentDate, kColPaymentReference, kColPaymentBills, kColPaymentSupplier,
             kColPaymentMethod, kColPaymentAmount };
}  // namespace LBillListIds

class LBillListWindow : public LToolbarWindow {
 public:
  LBillListWindow(LProfile& profile, LBillListKind kind);

  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;
  // Lists the records the filters take, sorted as the list sorts, the selected row kept.
  void FillList(const char* select = nullptr);
  bool IsCommandEnabled(int command);
  int ListId() const;
  // The status bar's text.
  const std::string& StatusText() const { return m_status; }

 private:
  // Amounts as amounts, numbers as numbers, dates (stored YYYY-MM-DD) as text.
  class Sorter : public LListViewSorter {
   public:
    Sorter(LProfile& profile, bool payments) : LListViewSorter(0), m_profile(profile), m_payments(payments) {}
    bool SortKey(int column, const char* text, int64_t* key) const override;

   private:
    LProfile& m_profile;
    bool m_payments;
  };

  bool Payments() const { return m_kind == LBillListKind::kBillPayments; }
  const char* Prefix() const { return Payments() ? "BillPaymentList" : "BillList"; }
  int KeyColumn() const;
  void OnPeriodChanged();
  void OnDateChanged(bool start);
  void StoreFilter();
  void PopUpMenu();
  void New();
  void Edit();
  void DeleteSelected();
  void Pay();
  void Find(bool next);
  void ShowStatus();
  // Paying the selection: one supplier, none paid.
  bool CanPay();

  LProfile& m_business;
  LBillListKind m_kind;
  Sorter m_sorter;
  LListRefresh m_refresh;  // another process's changes of the bills or payments
  int m_rows = 0;
  int64_t m_total = 0;
  std::string m_status;
  char m_search[260] = {};
  int m_continueRow = 0;
};

// The main window's View Accounts Payable (all bills), the unpaid bills, and View Accounts Payable
// Payments.
void ShowBillList(LWindow* owner, LProfile& profile, LBillListKind kind);
