#pragma once
// The sales order list ("Sales Orders") and the quote list ("Quotes"): one list window whose kind
// row says what differs (titles, columns, the customer filter of orders or the keyword filter of
// quotes, the conversions, the texts of its questions). Both list the recorded and draft documents
// filtered by a period, the type (recorded, draft or all) and the customer or keyword, with a
// status line that counts and totals the rows; from them documents are created, edited (quotes
// also copied), deleted, found, printed, previewed, e-mailed, faxed, saved as PDF, imported from
// a CSV file and converted: orders into an invoice, quotes into an order or an invoice. The
// conversions claim their sources (document_conversion.h), so a document converted by another
// process meanwhile is refused and nothing is made twice. The rows come from the tables' look-up
// tables; the filters are kept per business in Options (OrderListFilter..., QuoteListFilter...).
//
// In select mode the window lets another window pick one recorded document (SelectedNumber).
//
// Main thread only.

#include <string>
#include <vector>

#include "business/documents/order_recording.h"
#include "foundation/formats/amount_sorter.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

namespace LSalesListIds {
enum : int {
  kTypeLabel = 111, kType = 112, kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116,
  kEndLabel = 117, kEnd = 118, kFilterLabel = 119, kFilter = 120, kList = 121,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005,
  kCmdConvert = 1006,        // orders: Invoice; quotes: Create Order
  kCmdQuoteInvoice = 1007,   // quotes: Create Invoice (orders: Find)
  kCmdCopy = 1010, kCmdPrint = 1011, kCmdEmail = 1012, kCmdFax = 1013, kCmdPreview = 1014, kCmdSavePdf = 1015,
  kCmdImport = 1016, kCmdMenu = 1021, kCmdSelection = 1022, kCmdRefill = 1031, kCmdType = 1032, kCmdFilter = 1033,
  kCmdPeriod = 1034, kCmdStartDate = 1035, kCmdEndDate = 1036,
};
}  // namespace LSalesListIds

struct LSalesListMode {
  bool select = false;
  bool hideInvoiced = false;  // orders Status 1, quotes Status 2
  bool hideOrdered = false;   // quotes Status 1
  int displayType = 0;        // 0 recorded, 1 drafts, 2 both
  bool typeFixed = false;
};

class LSalesDocumentListRowTexts;

class LSalesDocumentListWindow : public LToolbarWindow {
 public:
  LSalesDocumentListWindow(LProfile& profile, LSalesDocumentKind kind, LSalesListMode mode);
  ~LSalesDocumentListWindow() override;

  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;

  void Refill();
  bool IsCommandEnabled(int command);
  std::vector<std::string> SelectedNumbers();
  const std::string& Footer() const { return m_footer; }
  const std::string& SelectedNumber() const { return m_result; }
  // The find commands of the kind (orders 1007 and 1008, quotes 1008 and 1009).
  int FindCommand() const;
  int FindNextCommand() const;

 private:
  bool IsOrders() const { return m_kind == LSalesDocumentKind::kOrder; }
  void FillFromTable(const char* folder, bool drafts, LSalesDocumentListRowTexts& rows);
  void ShowTotals();
  void StoreFilter(bool withType);
  void OnPeriodChanged();
  void OnDateChanged(bool start);
  void FillCustomerFilter();
  void PopUpMenu();
  bool TakeSelection();
  void NewDocument();
  void EditDocument();
  void CopyQuote();
  void DeleteDocuments();
  void Find(bool next);
  void Convert(bool toInvoice);
  void Preview();
  void Print();
  void Email();
  void Fax();
  void SavePdfs();
  void Import();
  int TypeShown();

  LProfile& m_business;
  LSalesDocumentKind m_kind;
  LSalesListMode m_mode;
  LAmountListViewSorter m_sorter;
  bool m_tracking = false;  // quotes: conversion tracking columns
  std::string m_result;
  std::string m_footer;
  int m_rows = 0;
  int64_t m_total = 0;
  char m_search[260] = {};
  int m_continueRow = 0;
};

// The main window's lists.
void ShowSalesOrderList(LWindow* owner, LProfile& profile);
void ShowQuoteList(LWindow* owner, LProfile& profile);
// The list in select mode over owner; the chosen number, empty when none was chosen.
std::string SelectSalesDocumentFromList(LWindow* owner, LProfile& profile, LSalesDocumentKind kind,
                                        const LSalesListMode& mode);
// The CSV import of the kind with its stock warning afterwards (orders).
void ImportSalesDocumentsFromCsv(LWindow* owner, LProfile& profile, LSalesDocumentKind kind);
