#pragma once
// The credit note list: the recorded and draft credit notes filtered by period, customer and kind,
// with the invoices each is applied to and what is left of it, and a status with the count and sum
// of the rows. From it credit notes are created and edited (in the credit note window), deleted
// (DeleteCreditNote), applied to invoices (the Apply Credit Note window), their applications
// undone (Undo Credit), found, printed, previewed, e-mailed, faxed and saved as PDF. The period,
// customer and kind filters are kept per business in Options (CreditNoteListFilter...), shared with
// the web list.
//
// In select mode it lets another window pick one credit note (SelectedNumber): the apply window a
// recorded one with credit left, the credit note window a draft to fill from.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/formats/amount_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

namespace LCreditNoteListIds {
enum : int {
  kTypeLabel = 111, kType = 112, kPeriodLabel = 113, kPeriod = 114, kStartLabel = 115, kStart = 116,
  kEndLabel = 117, kEnd = 118, kCustomerLabel = 119, kCustomer = 120, kList = 121,
  kCmdNew = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdFind = 1006,
  kCmdFindNext = 1007, kCmdApply = 1008, kCmdUndo = 1009, kCmdPrint = 1011, kCmdEmail = 1012, kCmdFax = 1013,
  kCmdSavePdf = 1014, kCmdPreview = 1015, kCmdMenu = 1021, kCmdSelection = 1022, kCmdRefill = 1031,
  kCmdType = 1032, kCmdCustomer = 1033, kCmdPeriod = 1034, kCmdStartDate = 1035, kCmdEndDate = 1036,
};
enum : int { kColDate, kColNumber, kColInvoice, kColCustomer, kColSalesPerson, kColAmount, kColUnapplied };
}  // namespace LCreditNoteListIds

// What the window lists and how it was opened.
struct LCreditNoteListMode {
  bool select = false;          // pick one credit note and return it
  int initialType = 0;          // 0 recorded, 1 drafts, 2 both: used when none is kept, or fixed
  bool typeFixed = false;
  bool onlyWithCredit = false;  // only credit notes with credit left
  bool pickOnly = false;        // Select, Find and Find Next only
  std::string fixedCustomer;    // only this customer's credit notes (empty: any)
  std::string excluded;         // a number never listed
};

class LCreditNoteListWindow : public LToolbarWindow {
 public:
  LCreditNoteListWindow(LProfile& profile, LCreditNoteListMode mode);
  ~LCreditNoteListWindow() override;

  void Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;

  // Lists what the filters take, the row at the first selected index kept selected.
  void Refill();
  bool IsCommandEnabled(int command);
  std::vector<std::string> SelectedNumbers();
  const std::string& Status() const { return m_status; }
  const std::string& SelectedNumber() const { return m_result; }

 private:
  void FillFromTable(const char* folder);
  void ShowStatus();
  void OnPeriodChanged();
  void OnDateChanged(bool start);
  void StoreFilter(int command);
  void PopUpMenu();
  bool TakeSelection();
  void NewCreditNote();
  void EditCreditNote();
  void DeleteCreditNotes();
  void Apply();
  void UndoCredit();
  void Find(bool next);
  void SavePdfs();
  int TypeShown();
  bool IsPickOnly() const { return m_mode.pickOnly; }
  bool IsSelecting() const { return m_mode.select || m_mode.pickOnly; }

  LProfile& m_business;
  LCreditNoteListMode m_mode;
  LAmountListViewSorter m_sorter;
  std::string m_result;
  std::string m_status;
  int m_rows = 0;
  int64_t m_total = 0;
  LListSearch m_search;
};

// The main window's Credit Notes command.
void ShowCreditNoteList(LWindow* owner, LProfile& profile);
// The list in select mode over owner; the chosen number, empty when none was chosen.
std::string SelectCreditNoteFromList(LWindow* owner, LProfile& profile, const LCreditNoteListMode& mode);
