#pragma once
// The invoice list: the recorded and draft invoices filtered by period, customer, display type and
// a keyword, with each invoice's amount, what is still due and its payment status, and a footer
// with the count and sum of the rows. From it invoices are created, copied, edited (in the invoice
// window), deleted (DeleteSelectedInvoicesFromList, after a question) and found. The rows come from
// the invoice tables' look-up tables, as the web list reads them; the period, customer and type
// filters are kept per business in Options (InvoiceListFilter...), shared with the web list.
//
// In select mode the window lets another window pick one invoice (SelectedNumber).
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/formats/amount_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LInvoiceListIds {
enum : int {
  kTypeLabel = 111, kType = 112, kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116,
  kEndLabel = 117, kEnd = 118, kKeywordLabel = 119, kKeyword = 120, kCustomerLabel = 121, kCustomer = 122,
  kList = 143,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdFind = 1006,
  kCmdFindNext = 1007, kCmdCopy = 1008, kCmdMenu = 1021, kCmdSelection = 1022, kCmdRefill = 1031,
  kCmdType = 1032, kCmdKeyword = 1033, kCmdPeriod = 1034, kCmdStartDate = 1035, kCmdEndDate = 1036,
  kCmdCustomer = 1037,
  kCmdPrint = 1011, kCmdEmail = 1012, kCmdFax = 1013, kCmdPreview = 1014, kCmdSavePdf = 1015,
  kCmdApplyPayment = 1041, kCmdShowLog = 1042, kCmdExportEdi = 1047,
  kCmdImportCsv = 1016, kCmdApplyCredit = 1043, kCmdCreateCredit = 1055,
  kCmdSlipPreview = 1050, kCmdSlipPrint = 1051, kCmdSlipEmail = 1052, kCmdSlipFax = 1053, kCmdSlipSavePdf = 1054,
  kCmdLabelPreview = 1060, kCmdLabelPrint = 1061, kCmdLabelEmail = 1062, kCmdLabelFax = 1063,
  kCmdLabelSavePdf = 1064, kCmdSlipMenu = 5000,
};
// The columns of the list.
enum : int { kColDate, kColNumber, kColOrder, kColCustomer, kColSalesPerson, kColAmount, kColDue, kColStatus };
}  // namespace LInvoiceListIds

// What the window lists and how it was opened.
struct LInvoiceListMode {
  bool select = false;      // pick one invoice and return it
  int displayType = 0;      // 0 recorded, 1 drafts, 2 both: used when none is kept, or fixed
  bool typeFixed = false;   // the type filter shows displayType and cannot be changed
  std::string excluded;     // an invoice number never listed (empty: none)
};

class LInvoiceListRowTexts;

class LInvoiceListWindow : public LToolbarWindow {
 public:
  LInvoiceListWindow(LProfile& profile, LInvoiceListMode mode);
  ~LInvoiceListWindow() override;

  // Runs the list modally over owner (may be null) until it is closed.
  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;

  // Lists the invoices the filters take, newest first, the row at the first selected index kept
  // selected; the footer then counts and sums them.
  void Refill();
  bool IsCommandEnabled(int command);
  // The invoice numbers of the selected rows, in row order.
  std::vector<std::string> SelectedNumbers();
  // The footer's text: "%d Invoices. Total %s", or the selection's count and sum.
  const std::string& Footer() const { return m_footer; }
  // In select mode, the invoice chosen; empty when none.
  const std::string& SelectedNumber() const { return m_result; }

 private:
  // The figures of a table over the period shown.
  std::shared_ptr<const LFigureList> ReadFigures(const char* folder);
  // The rows of the figures the filters take.
  void TakeFigures(const LFigureList& figures, const char* folder, bool drafts, LInvoiceListRowTexts& rows);
  void ShowTotals();
  void OnPeriodChanged();
  void OnDateChanged(bool start);
  void StoreFilter(bool withType = false);
  void PopUpMenu();
  bool TakeSelection();
  void NewInvoice();
  void EditInvoice();
  void CopyInvoice();
  void DeleteInvoices();
  void Find(bool next);
  int TypeShown();
  // The output commands of the three document kinds of an invoice (invoice, packing slip and
  // shipping label); false for any other command.
  bool RunOutputCommand(int command);
  void Preview(int kind, const char* instructions);
  void Print(int kind, const char* instructions);
  void Email(int kind, const char* instructions);
  void Fax(int kind, const char* instructions);
  void SavePdfs(int kind, const char* instructions);
  void PopUpPackingSlipMenu();
  void ApplyPayment();
  void ShowLog();
  // The selected invoice's credit notes: one applied to it, one made from it.
  void ApplyCreditNote();
  void CreateCreditNote();
  // The selected row's status text.
  std::string SelectedStatus();

  LProfile& m_business;
  LInvoiceListMode m_mode;
  LAmountListViewSorter m_sorter;
  std::string m_result;
  std::string m_footer;
  int m_rows = 0;
  int64_t m_total = 0;
  LListSearch m_search;
  LListRefresh m_refresh;  // the rows when another process changes the invoices
};

// The main window's Invoices command.
void ShowInvoiceList(LWindow* owner, LProfile& profile);
// The list in select mode over owner; the chosen number, empty when none was chosen.
std::string SelectInvoiceFromList(LWindow* owner, LProfile& profile, const LInvoiceListMode& mode);
