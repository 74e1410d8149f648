#pragma once
// The recurring invoice and recurring order lists: every template of InvoicesRecurring or
// OrdersRecurring with its customer, amount, interval, first, last and next run date, and the
// commands to delete templates, edit a schedule, preview a template, find one and run one now.
// Opening the list refreshes the line prices of the templates that ask for it.
//
// Main thread only.

#include "business/records/document_kinds.h"
#include "foundation/formats/amount_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/tool_window.h"

class LProfile;

constexpr int kLCmdRecurringNew = 1001;
constexpr int kLCmdRecurringDelete = 1002;
constexpr int kLCmdRecurringSchedule = 1003;
constexpr int kLCmdRecurringEdit = 1004;
constexpr int kLCmdRecurringPreview = 1005;
constexpr int kLCmdRecurringFind = 1006;
constexpr int kLCmdRecurringFindNext = 1007;
constexpr int kLCmdRecurringRun = 1011;
constexpr int kLCmdRecurringShowLog = 1012;
constexpr int kLCmdRecurringMenu = 1021;
constexpr int kLCmdRecurringSelection = 1022;
constexpr int kLCmdRecurringNothing = 1999;
constexpr int kLRecurringListControl = 101;

class LRecurringListWindow : public LToolbarWindow {
 public:
  // orders: the recurring order list, else the recurring invoice list.
  LRecurringListWindow(LProfile& profile, bool orders);
  ~LRecurringListWindow() override;

  // Runs the list modally over owner (may be null) until it is closed.
  void Run(LWindow* owner);

  void OnCreate() override;
  void OnDestroy() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void FillList();

 private:
  // The state of a command in the tool bar and the pop-up menu alike.
  bool IsCommandEnabled(int command);
  void PopUpMenu();
  void SelectedNumber(LShortString& number);
  void DeleteSelected();
  void EditSchedule();
  void NewDocument();
  void EditDocument();
  void PreviewSelected();
  void Find(bool next);
  void RunSelected();
  void ShowLog();

  LProfile& m_business;
  bool m_orders;
  LAmountListViewSorter m_sorter;
  std::string m_search;
  int m_continueRow = 0;
};

// The document windows behind New and Edit (the sales windows install them); while a runner is
// missing its command stays disabled. number names the schedule to edit.
struct LRecurringDocumentWindows {
  void (*newInvoice)(LWindow* owner, LProfile& profile) = nullptr;
  void (*editInvoice)(LWindow* owner, LProfile& profile, const char* number) = nullptr;
  void (*newOrder)(LWindow* owner, LProfile& profile) = nullptr;
  void (*editOrder)(LWindow* owner, LProfile& profile, const char* number) = nullptr;
};
void LSetRecurringDocumentWindows(const LRecurringDocumentWindows& windows);

// The list of the recurring templates of kind (LDocumentKind::kInvoice or kOrder), modal over owner.
void ShowRecurringList(LProfile& profile, LDocumentKind kind, LWindow* owner);
