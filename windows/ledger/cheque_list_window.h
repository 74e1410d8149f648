#pragma once
// The cheque list ("Check List" / "Cheque List"): the recorded cheques with their date,
// transaction reference, reference number, supplier, state and amount, filtered by supplier and by
// state (LCheckListModel, ledger/cheque_list.h, whose rows the web's cheque list reads too). From
// it cheques are written (the cash transaction dialog), edited, voided (VoidCheck: a General
// journal entry that is the exact negation of the cheque's posting, tax lines included), found,
// and printed, previewed, e-mailed, faxed or saved as PDF files (ledger/cheque_operations.h); every
// output that is made marks its cheque printed. The list follows the other process's changes of
// the Checks table, keeping the selection.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/amount_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/document_list_window.h"

class LCheckListModel;
class LCheckOutput;
struct LCheckListShownRows;
class LProfile;
class LWindow;

// Control IDs and commands.
namespace LCheckListIds {
enum : int {
  kDisplayLabel = 100, kDisplay = 101, kSupplierLabel = 102, kSupplier = 103, kList = 121,
  kCmdNew = 1001, kCmdVoid = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdReturn = 1005, kCmdPrint = 1011,
  kCmdEmail = 1012, kCmdFax = 1013, kCmdPreview = 1014, kCmdSavePdf = 1015, kCmdFind = 1016, kCmdFindNext = 1017,
  kCmdMenu = 1021, kCmdSelection = 1022, kCmdSupplierFilter = 1023, kCmdDisplayFilter = 1024,
};
// The list's columns; the hidden last one repeats the number.
enum : int { kColNumber = 0, kColDate, kColTransaction, kColReference, kColSupplier, kColStatus, kColAmount,
             kColKey };
}  // namespace LCheckListIds

class LCheckListWindow : public LDocumentListWindow {
 public:
  // The two flags of the opener are kept for the window's modes; neither changes what it shows.
  LCheckListWindow(LWindow* owner, LProfile& profile, bool flag1 = false, bool flag2 = false);
  ~LCheckListWindow() override;

  void UpdateCommandStates() override;
  bool IsCommandEnabled(int command) override;
  // Where print, PDF, e-mail and fax go (the printer and the document sends by default); the
  // caller keeps it.
  void SetCheckOutput(LCheckOutput* output) { m_output = output; }

 private:
  std::string Title() const override { return m_cheque ? "Cheque List" : "Check List"; }
  void CreateTools() override;
  void CreateMoreControls() override;
  void ListCreated() override;
  void Opened() override;
  void FillRows() override;
  const LVColDynamicGlobal* Columns() const override;
  LListViewSorter& ListSorter() override { return m_sorter; }
  std::vector<LListFilterItem> FilterItems() const override;
  std::vector<std::string> PartyNames() override;
  std::string OpeningParty() override;
  // The filters are the model's, kept by it.
  void StoreFilter(bool withType) override;
  std::string FooterText() override;
  bool RunCommand(int command) override;
  void PopUpMenu() override;
  void OnDoubleClick(bool returnKey) override;

  std::vector<size_t> SelectedRows();
  std::vector<std::string> SelectedTransactions();
  void VoidSelected();
  void EditSelected();
  void PrintSelected();
  void EmailSelected();
  void FaxSelected();
  void SaveSelectedAsPdf();
  LCheckOutput& Output();
  const char* Word() const { return m_cheque ? "Cheque" : "Check"; }

  bool m_flag1, m_flag2;
  bool m_cheque;
  std::unique_ptr<LCheckListModel> m_model;
  bool m_modelFresh = false;  // the model's rows are as it read them at the opening
  LAmountListViewSorter m_sorter;
  std::shared_ptr<const LCheckListShownRows> m_shown;  // the rows the list shows, as the model took them
  LCheckOutput* m_output = nullptr;
  std::unique_ptr<LCheckOutput> m_ownOutput;
  // The tool bar, menu and columns in the country's words.
  struct Wording;
  std::unique_ptr<Wording> m_wording;
};

// The main window's Checks / Cheques command.
void ShowChequeList(LWindow* owner, LProfile& profile);
