#pragma once
// The customer list: every customer with its balance, oldest due date, last invoice, salesperson,
// group and phone, filtered by group and by "Display inactive customers", sortable and searchable.
// From it customers are added, edited and deleted, their salesperson or group changed (in the
// cells or for the selection), invoices, quotes, orders and payments started for one of them, their
// balances recalculated, their statements, envelopes and shipping labels made, the list printed or
// saved and the customers exported and imported. In select mode another window picks one customer.
//
// The rows come from the customers' kept figures (contacts/customer_list_rows.h). The list watches
// the Customers folder (foundation/os/folder_watch.h): when this or another process changes it, the
// list reads only the records that changed, keeping the selection and the rows that stayed where
// they were.
//
// Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/customer_list_rows.h"
#include "foundation/formats/amount_sorter.h"
#include "foundation/os/folder_watch.h"
#include "foundation/text/string.h"
#include "ui/controls/list_view.h"
#include "ui/window/timer_owner.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LCustomerListIds {
enum : int {
  kList = 101, kGroupLabel = 111, kGroup = 112, kInactive = 121,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005,
  kCmdChangeSalesperson = 1006, kCmdChangeGroup = 1007, kCmdInvoice = 1011, kCmdPayment = 1012,
  kCmdStatement = 1013, kCmdStatementMenu = 1014, kCmdMenu = 1021, kCmdSelection = 1022, kCmdQuote = 1025,
  kCmdOrder = 1026, kCmdGroupChanged = 1031,
  kCmdPrintStatement = 2001, kCmdPreviewStatement = 2002, kCmdEmailStatement = 2003, kCmdFaxStatement = 2004,
  kCmdSaveStatementPdf = 2005, kCmdPreviewReport = 2006, kCmdPrintReport = 2007, kCmdEmailReport = 2008,
  kCmdFaxReport = 2009, kCmdSaveReportPdf = 2010, kCmdSaveReportCsv = 2011, kCmdSaveMenu = 2012,
  kCmdLabelPreview = 2014, kCmdLabelPrint = 2015, kCmdLabelEmail = 2016, kCmdLabelFax = 2017,
  kCmdLabelSavePdf = 2018,
  kCmdEmailCustomer = 3001, kCmdManageGroups = 4001, kCmdExportCsv = 4021, kCmdImportCsv = 4022,
  kCmdImportBusiness = 4023, kCmdImportContacts = 4024, kCmdFind = 4050, kCmdFindNext = 4051,
  kCmdRecalculate = 4060, kCmdPrintEnvelope = 5001, kCmdPreviewEnvelope = 5002, kCmdSaveEnvelopePdf = 5005,
};
// The list's columns.
enum : int { kColCustomer = 0, kColBalance, kColDue, kColLastInvoice, kColSalesPerson, kColGroup, kColPhone };
// The deferred refresh after a command (the rows that changed) and after a filter change (all).
enum : int { kTimerFill = 1, kTimerFilter = 2 };
}  // namespace LCustomerListIds

class LCustomerListWindow : public LRecordListWindow, public LListViewExtColumnHandler, public LTimerOwner {
 public:
  LCustomerListWindow(LProfile& profile, bool selectMode);
  ~LCustomerListWindow() override;

  void OnCreate() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;
  // The salesperson and group cells' choices, and a choice taken (stored at once).
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;

  // Lists every customer the filters take, sorted as the list sorts, the selection kept by name.
  void Refill();
  // Brings the rows of the customers named up to the kept rows and the filters: rewritten in place,
  // added or removed; the other rows, the selection and the scroll position stay as they are.
  void ApplyChanges(const std::vector<std::string>& names);
  // The group filter's items: "All", then every group; the kept choice selected.
  void FillGroupFilter();
  bool IsCommandEnabled(int command) override;
  // The Customers folder changed (posted by the watch): the list is brought up to it when a row
  // changed. The number of refreshes that changed the list.
  void OnCustomersChanged();
  int WatchRefreshes() const { return m_watchRefreshes; }
  // The names of the selected rows, in row order.
  std::vector<std::string> SelectedNames();

 private:
  class Sorter : public LAmountListViewSorter {
   public:
    explicit Sorter(LProfile& profile);
    bool SortKey(int column, const char* text, int64_t* key) const override;
  };

  LListViewSorter& ListSorter() override { return m_sorter; }
  bool TakeSelection() override;
  void LayOut(int x, int y, int width, int height) override;
  void Closing() override;
  void PopUpMenu() override;
  void PopUpStatementMenu();
  void PopUpSaveMenu();
  void Edit(bool adding) override;
  void DeleteSelected() override;
  void ChangeField(bool group);
  void StartDocument(int command);
  void Recalculate();
  void ManageGroups();
  void StatementCommand(int command);
  void EnvelopeCommand(int command);
  void LabelCommand(int command);
  void FillReport(class LReportTable& report);
  void ReportCommand(int command);
  void ExportCsv();
  void ImportCsv();
  void ImportContacts();
  void ImportBusiness();
  void EmailCustomer();
  std::string OneSelected();
  bool Shows(const LCustomerListRow& row);
  // backgrounds (when given) takes the row's background, for the caller to set with others'.
  void ShowRow(int index, const LCustomerListRow& row, std::vector<std::pair<int, LRGBColor>>* backgrounds = nullptr);
  void SelectNames(const std::vector<std::string>& names);

  bool m_setUp = false;
  Sorter m_sorter;
  LCustomerListRows m_rows;
  LFolderWatch m_watch;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once the window went
  int m_watchRefreshes = 0;
};

// The main window's Customers command: the list in normal mode.
void ShowCustomerList(LWindow* owner, LProfile& profile);
// The list in select mode over owner; true when a customer was chosen (then in customer).
bool SelectCustomerFromList(LWindow* owner, LProfile& profile, LShortString& customer);
