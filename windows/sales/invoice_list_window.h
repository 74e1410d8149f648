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
#include "ui/window/document_list_window.h"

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
  kCmdApplyPayment = 1041, kCmdShowLog = 1042, kCmdLogo = 1045, kCmdTemplates = 1046, kCmdExportEdi = 1047,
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

class LInvoiceListWindow : public LDocumentListWindow {
 public:
  LInvoiceListWindow(LProfile& profile, LInvoiceListMode mode);
  ~LInvoiceListWindow() override;

  void UpdateCommandStates() override;
  bool IsCommandEnabled(int command) override;

 private:
  void CreateTools() override;
  void Opened() override;
  void FillRows() override;
  // Newest first, whatever column the user sorted by before.
  void SortRows() override;
  const LVColDynamicGlobal* Columns() const override;
  LListViewSorter& ListSorter() override { return m_sorter; }
  bool RunCommand(int command) override;
  void PopUpMenu() override;
  // Return and the double click edit the invoice.
  void OnDoubleClick(bool) override { EditInvoice(); }

  // The rows of the figures the filters take.
  void TakeFigures(const LFigureList& figures, const char* folder, bool drafts, LInvoiceListRowTexts& rows);
  void NewInvoice();
  void EditInvoice();
  void CopyInvoice();
  void DeleteInvoices();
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

  LInvoiceListMode m_mode;
  LAmountListViewSorter m_sorter;
};

// The main window's Invoices command.
void ShowInvoiceList(LWindow* owner, LProfile& profile);
// What the menu's "Invoice Settings..." items open, registered by the program: the options sheet
// at a page (Logo the Business page 0, Templates the Page Styles page 6). Null: they stay disabled.
void LSetInvoiceListOptionsOpener(void (*opener)(LProfile& profile, LWindow* owner, unsigned page));
// The list in select mode over owner; the chosen number, empty when none was chosen.
std::string SelectInvoiceFromList(LWindow* owner, LProfile& profile, const LInvoiceListMode& mode);
