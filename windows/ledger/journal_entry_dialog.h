#pragma once
// The journal entry dialog ("Journal Entry"): a manual journal transaction as a date, a journal, a
// reference ("GJ[AUTO]" and the like numbered from the journal's counter when recorded), a memo
// and a grid of account rows with an amount and a side (DR or CR) that must balance. Opened for a
// stored transaction it shows its lines and, on Record, replaces it when something changed.
// Record gathers the dialog into LJournalEntryValues and hands them to RecordJournalEntry
// (business/ledger/journal_entries.h), the operation the web page "journalentry" calls: it sums
// the rows itself, checks the closed-to-date and the accounts (one deleted meanwhile by another
// process is refused), numbers the reference race free and writes the lines and their balances
// in one store step. Add and Edit (and a double-click in the grid) open the account line dialog
// over a row: Add over a new row with the last used account and what is still out of balance,
// Edit over the selected row. The grid's cells can be edited in place as well.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "business/ledger/journal_entries.h"
#include "foundation/text/string.h"
#include "ledger/allocation_grid.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/window/window.h"

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LJournalEntryIds {
enum : int {
  kHeading = 101, kIntro = 102, kDateLabel = 105, kDate = 106, kJournalLabel = 107, kJournal = 108,
  kReferenceLabel = 109, kReference = 110, kMemoLabel = 111, kMemo = 112, kAllocationLabel = 113, kGrid = 114,
  kBalance = 116, kTemplate = 117, kAdd = 118, kRemove = 119, kEdit = 141,
  kCmdMenu = 1002, kCmdRefresh = 1003, kCmdJournalChanged = 1007, kCmdNothing = 1008, kCmdMenuDelete = 1009,
  kCmdSelection = 142,
};
// The grid's columns (shown in the order 1, 2, 3, then 0).
enum : int { kColImage = 0, kColAccount, kColAmount, kColSide };
}  // namespace LJournalEntryIds

class LJournalEntryDlg : public LAccountLinesDialog {
 public:
  // reference and date: the stored transaction to edit (an empty reference: a new entry in
  // journal).
  LJournalEntryDlg(LProfile& profile, const char* reference, const char* date, const char* journal);


  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // The grid's cells: the choices of a drop-down, a choice taken, an amount typed, a click in the
  // image column (which removes the row at once).
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) override;
  void OnCellClick(int row, int column) override;

  // Add: a row with the last used account and what balances the entry, selected, then the account
  // line dialog over it (the row goes again when the dialog is cancelled).
  void AddRow();
  // The values the dialog shows now, as RecordJournalEntry takes them.
  void GatherValues(LJournalEntryValues& values);
  // The signed sum of the rows (debits positive).
  int64_t OutOfBalance() const;
  const std::vector<LGridRow>& Rows() const { return m_rows; }

 private:
  void LayOut(int width, int height) override;
  bool Editing() const { return !m_storedReference.IsEmpty(); }
  // The grid model over the rows as they are now.
  LAllocationGrid Grid() const;
  void SetJournalDefaults(bool warn);
  void ShowRows();
  void Refresh();
  void UpdateTemplateButton();
  void RemoveSelected(bool ask);
  // The account line dialog over row (a row just added when adding); what it took goes into the
  // row, a cancelled new row is taken out.
  void EditAccountLine(int row, bool adding);
  void EditSelected();
  void OnTemplateButton();
  void SaveTemplate();
  void UseTemplate();

  LProfile& m_profile;
  LShortString m_storedReference;
  LShortString m_storedDate;
  LShortString m_initialJournal;
  std::vector<LJournalEntryLine> m_opened;  // the stored lines as the dialog opened them
  std::vector<LGridRow> m_rows;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The main window's Manual Journal Entry (empty reference), the journal list's Add and Edit and the
// general-ledger view's Edit. True only when a stored entry was recorded.
bool OpenJournalEntryDialog(LWindow* owner, LProfile& profile, const char* reference, const char* date,
                            const char* journal);
