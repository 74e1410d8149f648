#pragma once
// The list of recorded customer payments, or of refunds, filtered by period and customer, with
// new, edit, refund of a payment, reverse and delete (ReverseAndDeletePayment, the operation the
// web pages call), find, and the receipt outputs (print, preview, e-mail, fax, save as PDF). Rows come from the
// payments' look-up table, as the web list reads them; the filters are kept per business in
// Options (PaymentListFilter...), the sort and the column widths per user.
//
// Main thread only.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "business/records/record_rows.h"
#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/document_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LPaymentListIds {
enum : int {
  kList = 101, kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116, kEndLabel = 117, kEnd = 118,
  kCustomerLabel = 119, kCustomer = 120,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdSelection = 1004, kCmdRefund = 1006, kCmdPrint = 1011,
  kCmdEmail = 1012, kCmdFax = 1013, kCmdPreview = 1014, kCmdSavePdf = 1015, kCmdFind = 1016, kCmdFindNext = 1017,
  kCmdMenu = 1021, kCmdRefill = 1031, kCmdCustomerFilter = 1033, kCmdPeriod = 1034, kCmdStartDate = 1035,
  kCmdEndDate = 1036,
};
}  // namespace LPaymentListIds

// Columns 1 (receipt) and 4 (amount) sort as numbers, the others as text.
class LPaymentListSorter : public LListViewSorter {
 public:
  LPaymentListSorter() : LListViewSorter(0) {}
  bool SortKey(int column, const char* text, int64_t* key) const override;
};

class LPaymentListWindow : public LDocumentListWindow {
 public:
  // customer: empty for every customer, else the only customer listed.
  LPaymentListWindow(LProfile& profile, const char* customer, bool refund);

  void OnDestroy() override;
  void UpdateCommandStates() override;
  bool IsCommandEnabled(int command) override;

 private:
  std::string Title() const override;
  void CreateTools() override;
  void ListCreated() override;
  void Opened() override;
  void FillRows() override;
  const LVColDynamicGlobal* Columns() const override;
  LListViewSorter& ListSorter() override { return m_sorter; }
  std::string OpeningParty() override;
  bool RunCommand(int command) override;
  void PopUpMenu() override;
  void OnDoubleClick(bool) override { Edit(); }
  void Edit();
  void OpenPayment(const char* key, bool refund);
  void DeleteSelected();
  void Preview();
  void Email();
  void Fax();
  void SaveAsPdf();

  LShortString m_customer;
  bool m_refund;
  LPaymentListSorter m_sorter;
  // The reading of every payment's summaries begun at the opening (LPaymentSummariesOf keeps what
  // it read), waited for by the first filling.
  std::future<std::shared_ptr<const LPaymentSummaries>> m_openingSummaries;
};

// The main window's Payments (refund false) and Refunds (true) commands.
void ShowPaymentList(LWindow* owner, LProfile& profile, bool refund);
