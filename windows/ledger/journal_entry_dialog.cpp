// The journal entry dialog: its controls, the grid of rows over the allocation grid's rules and
// the account line dialog, the journal defaults, the templates, and Record through
// RecordJournalEntry.
#include "windows/ledger/journal_entry_dialog.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/ledger/transaction_templates.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/text/scanning.h"
#include "graphics/font.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/window_services.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/account_line_dialog.h"
#include "windows/ledger/template_dialogs.h"

namespace {

namespace J = LJournalEntryIds;

// The order here is the order ShowRows passes a row's texts in: image, account, amount, side.
// OnCreate rearranges just the display, so the column numbers in the callbacks still follow this
// table. The row with a null title ends it.
const LVColDynamicGlobal kJournalGridColumns[] = {{"", 2, 2, false},
                                                  {"Account", 20, 0, true},
                                                  {"Amount", 15, 1, false},
                                                  {"CR/DR", 10, 2, false},
                                                  {nullptr, 0, 0, false}};
// Decides which callback a cell leads to: the pull-down cells are filled by FillList and answered
// in OnItemChosen, the amount ends in OnEndEdit, and the image button is handled in OnCellClick.
// The -1 row ends the table.
const LVExtCol kJournalGridCells[] = {{J::kColImage, kLCellButton},
                                      {J::kColAccount, kLCellPullDown},
                                      {J::kColAmount, kLCellEditable},
                                      {J::kColSide, kLCellPullDown},
                                      {-1, 0}};
// OnCreate falls back to position 4, "General", so a change to the order or number of names must
// be matched there. The null ends the list.
const char* const kJournalNames[] = {"Payments", "Receipts", "Sales", "Purchases", "General", nullptr};

constexpr const char* kEmptyGridText = "Click here to allocate an amount to account(s).              ";
// One button carries either this caption or the next one, depending on whether the grid has rows.
constexpr const char* kUseTemplate = "Use Template...";
constexpr const char* kSaveTemplate = "Save As Template...";

// A row's amount as typed: shown without sign, a negative amount turning the row to the other side.
void JournalRowSetAmount(LGridRow& row, int64_t amount) {
  // A row typed as -2500 on side DR becomes 2500 on CR, while 2500 leaves the side alone. The
  // row's side must be set before this is called, since a negative amount flips the side it finds.
  row.amount = amount < 0 ? -amount : amount;
  if (amount < 0) row.side = row.side == "CR" ? "DR" : "CR";
}

// Noon is far from both midnights, so a shift of an hour or so cannot move the date picker to a
// neighbouring day.
LTime NoonOf(const char* date) {
  LTime day = 0;
  LParseDateTime(&day, date, "12:00:00");
  return day;
}

}  // namespace

// The dialog's state is m_rows, each row holding its account text, an unsigned amount and a side.
// Every change edits m_rows, then ShowRows rewrites the list and Refresh the balance and template
// button. The grid's rules run on a temporary LAllocationGrid made by Grid(), so a result has to
// be copied back into m_rows to last. The stored reference and date name the entry being edited; a
// missing journal name means "General".
LJournalEntryDlg::LJournalEntryDlg(LProfile& profile, const char* reference, const char* date, const char* journal)
    : LAccountLinesDialog({"JournalEntryDlg", 100, 35, 100, 35, J::kGrid, 20}),
      m_profile(profile), m_storedReference(reference ? reference : ""), m_storedDate(date ? date : ""),
      m_initialJournal(journal && *journal ? journal : "General") {
  SetHelpTopic("journalentry");
}

// Makes the controls without positions, which LayOut supplies, then loads the stored entry or sets
// up a new one. The rows are shown last, when both the list and m_rows are ready.
void LJournalEntryDlg::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Journal Entry");
  const LPixelRect none;
  LCreateStaticText(this, J::kHeading, "Journal Entry", none);
  LGuiFont heading;
  LGuiFontInitFromView(&heading, m_view, nullptr, 2, 0, 0, 1.3f, 0);
  LSetControlFont(this, J::kHeading, heading);
  LCreateStaticText(this, J::kIntro,
                    "For a manual journal entry enter the details of the transaction and then allocate the amount to "
                    "accounts.",
                    none);
  LCreateStaticText(this, J::kDateLabel, "Date:", none);
  LCreateDatePicker(this, J::kDate, 0, 0, 10, 0);
  LCreateStaticText(this, J::kJournalLabel, "Journal:", none);
  LCreatePullDown(this, J::kJournal, none);
  LPullDownAddItems(this, J::kJournal, kJournalNames);
  LCreateStaticText(this, J::kReferenceLabel, "Reference:", none);
  LCreateTextInput(this, J::kReference, "", none);
  LCreateStaticText(this, J::kMemoLabel, "Journal memo:", none);
  LCreateEditView(this, J::kMemo, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), {0, 0, 200, 40});
  LCreateStaticText(this, J::kAllocationLabel, "Account Allocation", none);
  LCreateListView(this, J::kGrid, LListFlags{{true}}, {0, 0, 300, 100});
  LListViewSetColumnsEx(this, J::kGrid, kJournalGridColumns, nullptr, this, kJournalGridCells);
  // Account, amount and side are displayed first and the image button last, although the image is
  // the first column in the table.
  static const int kOrder[] = {J::kColAccount, J::kColAmount, J::kColSide, J::kColImage};
  LListViewRearrangeColumns(this, J::kGrid, 4, kOrder);
  LListViewSetAlternatingRows(this, J::kGrid);
  LListViewSetEmptyText(this, J::kGrid, kEmptyGridText);
  LListViewSetSelectionCommand(this, J::kGrid, J::kCmdSelection);
  LListViewSetDoubleClickCommand(this, J::kGrid, J::kEdit);
  if (LCocoaListViewManager* manager = LFindListManager(this, J::kGrid)) manager->SetRightClickCommand(J::kCmdMenu);
  LCreateTextInputWithFlags(this, J::kBalance, LEditFlagsOf({kLEditReadOnly}), none);
  LCreateButton(this, J::kTemplate, kUseTemplate, none);
  LCreateButton(this, J::kAdd, "Add", none);
  LCreateButton(this, J::kRemove, "Remove", none);
  LCreateButton(this, J::kEdit, "Edit", none);
  // Cancel before Record, in the order Tab takes them and as they stand.
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateButton(this, kLCmdOK, "Record", {}, 0, 0, 10, 21, true);
  LSetDefaultButton(this, kLCmdOK);
  LCreateHelpButton(this, 0, 0);
  static const LToolTipRow kTips[] = {
      {J::kReference, "If needed, change this number to another unique value."},
      {J::kMemo, "Enter the transaction description."},
  };
  LSetToolTips(this, kTips, static_cast<int>(std::size(kTips)), nullptr, 0);
  LPullDownSetChangeCommand(this, J::kJournal, J::kCmdJournalChanged);

  LJournalEntryValues stored;
  if (Editing()) {
    LDatePickerSetTime(this, J::kDate, NoonOf(m_storedDate.c_str()));
    LSetControlText(this, J::kReference, m_storedReference.c_str());
    // If the entry cannot be loaded, the dialog still opens with the stored date and reference and
    // the caller's journal, but with an empty grid.
    if (LoadJournalEntry(m_profile, m_storedDate.c_str(), m_storedReference.c_str(), stored)) {
      LPullDownSelectText(this, J::kJournal, stored.journal.c_str());
      LSetControlTextLong(this, J::kMemo, stored.memo);
      LAllocationGrid grid(m_profile, LGridKind::kJournal);
      // Stored lines have one signed amount; the grid turns each into the unsigned amount and side
      // that m_rows works with.
      for (const LJournalEntryLine& line : stored.lines) grid.AppendStoredRow(line.account.c_str(), line.amount, "");
      m_rows = grid.Rows();
      // Held unchanged until GatherValues hands it to RecordJournalEntry along with the edited
      // values.
      m_opened = stored.opened;
    } else {
      LPullDownSelectText(this, J::kJournal, m_initialJournal.c_str());
    }
  } else {
    LDatePickerSetTime(this, J::kDate, time(nullptr));
    LPullDownSelectText(this, J::kJournal, m_initialJournal.c_str());
    // An unknown journal name selects nothing, so "General" is chosen instead. This has to precede
    // the defaults, which are looked up by the selected journal's text.
    if (LPullDownGetSelection(this, J::kJournal) < 0) LPullDownSelect(this, J::kJournal, 4);
    SetJournalDefaults(false);
  }
  ShowRows();
  Refresh();
  LFocusControl(this, J::kReference);
  UpdateCommandStates();
}

// Works from both ends: the form downwards from the top, the buttons and balance upwards from the
// bottom, and the grid takes the height left between them. All measures derive from character
// sizes, so the layout follows the font.
void LJournalEntryDlg::LayOut(int width, int height) {
  const int m = LLayoutCharWidths(this, 1.75f), line = LLayoutCharHeights(this, 1.23f);
  const int g = LLayoutCharHeights(this, 0.4f), s = LLayoutCharWidths(this, 1);
  int y = m;
  LSetControlRect(this, J::kHeading, {m, y, width - 2 * m, LLayoutCharHeights(this, 1.6f)});
  y += LLayoutCharHeights(this, 1.6f) + g;
  LSetControlRect(this, J::kIntro, {m, y, width - 2 * m, 2 * line});
  y += 2 * line + g;
  int labelWidth = 0;
  for (int label : {int(J::kDateLabel), int(J::kJournalLabel), int(J::kReferenceLabel), int(J::kMemoLabel)}) {
    // The widest of the four labels sets the column, with two average characters of space after
    // it, so all the fields start at the same left edge.
    labelWidth = std::max(labelWidth, LMeasureLabelText(this, LStaticText(this, label).c_str()) + 2 * s);
  }
  // The form runs to the right margin; its fields stop at 50 characters but the memo's.
  const int fieldLeft = m + labelWidth, fieldWidth = std::min(width - m - fieldLeft, LLayoutCharWidths(this, 50));
  LAccountLinesForm form(this, y, m, labelWidth, fieldLeft, width - m - fieldLeft, line, g);
  form.Row(J::kDateLabel, J::kDate, 1, std::min(fieldWidth, LLayoutCharWidths(this, 19)));
  form.Row(J::kJournalLabel, J::kJournal, 1, std::min(fieldWidth, LLayoutCharWidths(this, 19)));
  form.Row(J::kReferenceLabel, J::kReference, 1, fieldWidth);
  form.Row(J::kMemoLabel, J::kMemo, 2);
  form.Line(J::kAllocationLabel);
  y = form.y + g;

  // The bottom row: Help at the left, Cancel and Record at the right; the row of the grid's
  // buttons beside them when there is room, else one row higher from the left margin.
  const int bottom = height - m - line;
  const int cancelWidth = std::max(LMeasureLabelText(this, "Cancel") + 4 * s, LLayoutCharWidths(this, 12));
  const int recordWidth = std::max(LMeasureLabelText(this, "Record") + 4 * s, cancelWidth);
  LSetControlRect(this, kLCmdHelp, {m, bottom, line, line});
  LSetControlRect(this, kLCmdOK, {width - m - recordWidth, bottom, recordWidth, line});
  LSetControlRect(this, kLCmdCancel, {width - m - recordWidth - s - cancelWidth, bottom, cancelWidth, line});
  // Measured for the longer of the two captions, because the caption changes with the rows without
  // a new layout.
  const int templateWidth =
      std::max(LMeasureLabelText(this, kUseTemplate), LMeasureLabelText(this, kSaveTemplate)) + 4 * s;
  const int smallWidth = std::max(LMeasureLabelText(this, "Remove") + 4 * s, LLayoutCharWidths(this, 10));
  const int buttonsWidth = templateWidth + 3 * (smallWidth + s);
  int bx = m + line + 2 * s, by = bottom;
  if (bx + buttonsWidth + 2 * s > width - m - cancelWidth - s - recordWidth) {
    bx = m;
    by = bottom - line - g;
  }
  // Measured from by, not from bottom, so the balance and the grid above it also move up when the
  // buttons take a row of their own.
  const int balanceTop = by - g - line;
  // The grid gets at least two lines of height even when the space left is smaller or negative.
  LListViewSetRect(this, J::kGrid, kJournalGridColumns, {m, y, width - 2 * m, std::max(2 * line, balanceTop - g - y)});
  LListViewAdjustColumns(this, J::kGrid, kJournalGridColumns);
  LSetControlRect(this, J::kBalance, {m, balanceTop, width - 2 * m, line});
  LSetControlRect(this, J::kTemplate, {bx, by, templateWidth, line});
  bx += templateWidth + s;
  for (int button : {int(J::kAdd), int(J::kRemove), int(J::kEdit)}) {
    LSetControlRect(this, button, {bx, by, smallWidth, line});
    bx += smallWidth + s;
  }
}

// Builds a fresh grid from m_rows, reducing an account text of number and description to its
// number and joining amount and side into one signed amount. Rows go in one by one in the same
// order, and AddRow and OnItemChosen rely on a position meaning the same row in both.
LAllocationGrid LJournalEntryDlg::Grid() const {
  LAllocationGrid grid(m_profile, LGridKind::kJournal);
  for (const LGridRow& row : m_rows) {
    LShortString number;
    LGridRowAccountNumber(row.account.c_str(), number);
    grid.AppendStoredRow(number.c_str(), grid.SignedAmount(row), "");
  }
  return grid;
}

int64_t LJournalEntryDlg::OutOfBalance() const { return Grid().JournalBalance(); }

void LJournalEntryDlg::SetJournalDefaults(bool warn) {
  // The message informs but does not ask: the defaults are applied after it all the same. When a
  // new entry opens, warn is false.
  if (warn && Editing()) LShowInfoMessage(this, kJournalChangeWarning, "Quillmere");
  const std::string journal = LPullDownSelectedText(this, J::kJournal);
  LShortString reference, memo;
  // Without defaults the fields keep their text; with them, whatever was typed as reference and
  // memo is replaced.
  if (!JournalEntryDefaults(m_profile, journal.c_str(), reference, memo)) return;
  LSetControlText(this, J::kReference, reference.c_str());
  LSetControlTextLong(this, J::kMemo, LLongString(memo.c_str()));
}

void LJournalEntryDlg::ShowRows() {
  // Read before the rows go, as deleting them loses the selection. It is restored by position, so
  // a caller that has removed rows must clear it first, as RemoveSelected does.
  const int selected = LListViewGetSelectedRow(this, J::kGrid);
  LListViewDeleteAllRows(this, J::kGrid);
  LShortString amount;
  for (const LGridRow& row : m_rows) {
    // One buffer serves all the rows and is emptied before each amount.
    amount.Clear();
    m_profile.FormatMoney(row.amount, amount);
    LListViewAddRow(this, J::kGrid, "", row.account.c_str(), amount.c_str(), row.side.c_str(), nullptr);
  }
  if (selected >= 0 && selected < static_cast<int>(m_rows.size())) LListViewSelectRow(this, J::kGrid, selected);
}

// To be called after any change to m_rows: the balance text is worked out anew from all of them.
void LJournalEntryDlg::Refresh() {
  LShortString text;
  Grid().BalanceText(text);
  LSetControlText(this, J::kBalance, text.c_str());
  UpdateTemplateButton();
}

void LJournalEntryDlg::UpdateTemplateButton() {
  const bool rows = !m_rows.empty();
  LSetButtonText(this, J::kTemplate, rows ? kSaveTemplate : kUseTemplate);
  // With rows there is something to save, so the button is enabled; without rows it offers
  // templates and is enabled only if the journal's template table has some.
  LEnableControl(this, J::kTemplate, rows || !LIsTemplateTableEmpty(m_profile, LTemplateTable::kJournal));
}

void LJournalEntryDlg::AddRow() {
  LAllocationGrid grid = Grid();
  const size_t added = grid.AddRow();
  // The new row is in m_rows before the line dialog opens, so that dialog edits it like an
  // existing one. Passing true for adding makes a cancel take it out again.
  m_rows.push_back(grid.Rows()[added]);
  ShowRows();
  const int row = static_cast<int>(m_rows.size()) - 1;
  LListViewSelectRow(this, J::kGrid, row);
  Refresh();
  EditAccountLine(row, true);
}

void LJournalEntryDlg::EditSelected() {
  const int row = LListViewGetSelectedRow(this, J::kGrid);
  // A double-click where no row is (the empty grid invites one) allocates a new line.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) {
    AddRow();
    return;
  }
  LListViewSelectRow(this, J::kGrid, row);
  EditAccountLine(row, false);
}

// The row must exist when this is called, as it is read without a check. The dialog works on a
// copy in line, and m_rows changes only once it has been accepted.
void LJournalEntryDlg::EditAccountLine(int row, bool adding) {
  LAccountLine line;
  LGridRowAccountNumber(m_rows[static_cast<size_t>(row)].account.c_str(), line.number);
  line.amount = m_rows[static_cast<size_t>(row)].amount;
  line.side = m_rows[static_cast<size_t>(row)].side;
  // The journal's lines carry no tax of their own; an edited line keeps the title "Edit Account".
  const bool taken = RunAccountLineDialog(this, m_profile, line, false, !adding);
  // Checked after the modal dialog, during which the rows can have changed; for the same reason
  // the reference to the row is not taken until now.
  if (static_cast<size_t>(row) >= m_rows.size()) return;
  if (taken) {
    LGridRow& edited = m_rows[static_cast<size_t>(row)];
    // Rebuilds the text as number, " - ", description, the form from which Grid() later takes the
    // number again.
    edited.account = line.number;
    edited.account.Append(" - ");
    edited.account.Append(line.description.c_str());
    // Set before the amount, since a negative amount flips it: CR with -2500 ends as DR with 2500.
    edited.side = line.side == "CR" ? "CR" : "DR";
    JournalRowSetAmount(edited, line.amount);
  } else if (adding) {
    // A cancelled new line disappears, whereas a cancelled edit leaves the row as it was.
    m_rows.erase(m_rows.begin() + row);
  }
  ShowRows();
  Refresh();
  UpdateCommandStates();
}

// Called for a pull-down cell's list. The sides are fixed, while the account choices come from a
// grid built from the current rows, so they are collected each time the list opens.
void LJournalEntryDlg::FillList(int, int column, int) {
  if (column == J::kColSide) {
    LListViewDropDownAddItem(this, "DR");
    LListViewDropDownAddItem(this, "CR");
    return;
  }
  if (column != J::kColAccount) return;
  LStringList choices;
  Grid().AccountChoices(choices);
  for (uint64_t i = 0; i < choices.Count(); ++i) LListViewDropDownAddItem(this, choices[i]);
}

void LJournalEntryDlg::OnItemChosen(int, int row, int column, int, const char* title) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !title) return;
  if (column == J::kColAccount) {
    // "-- Create a new account --" keeps the row's account and opens the new-account dialog once
    // the cell's list has closed; the new account is offered the next time the list opens.
    if (strcmp(title, kCreateAccountChoice) == 0) {
      // Writes the row's own account back into the cell, since m_rows was not changed by this
      // choice.
      ShowRows();
      LRunLater(nullptr, [this, alive = std::weak_ptr<bool>(m_alive)] {
        // The callback can run after the dialog is gone. The weak pointer is tested first because
        // it is captured by value; IsOpen and m_profile are reached through this and may be used
        // only if the dialog still exists.
        if (!alive.expired() && IsOpen()) RunAddNewAccountDialog(this, m_profile, nullptr);
      });
      return;
    }
    LAllocationGrid grid = Grid();
    // A zero row keeps the side the user gave it until the account decides a new one.
    const LShortString side = m_rows[static_cast<size_t>(row)].side;
    (void)grid.ChooseAccount(static_cast<size_t>(row), title);
    // The whole row is taken over from the temporary grid, so anything else the account choice
    // changed in it arrives as well.
    m_rows[static_cast<size_t>(row)] = grid.Rows()[static_cast<size_t>(row)];
    // A row with an amount gets its earlier side back: 2500 on CR stays on CR under the new
    // account. A row still at zero takes the side that came with the account choice.
    if (m_rows[static_cast<size_t>(row)].amount != 0) m_rows[static_cast<size_t>(row)].side = side;
  } else if (column == J::kColSide) {
    m_rows[static_cast<size_t>(row)].side = strcmp(title, "CR") == 0 ? "CR" : "DR";
  }
  ShowRows();
  Refresh();
}

// The text typed in an amount cell is parsed, and a minus sign moves the row to the other side:
// -25.00 on a DR row shows as 25.00 on CR. Edits of other columns, or of a row that no longer
// exists, are ignored.
void LJournalEntryDlg::OnEndEdit(int, int row, int column, const char* text, LCocoaView*) {
  if (column != J::kColAmount || row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
  int64_t amount = 0;
  (void)m_profile.ParseMoneyChecked(text ? text : "", &amount);
  JournalRowSetAmount(m_rows[static_cast<size_t>(row)], amount);
  ShowRows();
  Refresh();
}

void LJournalEntryDlg::OnCellClick(int row, int column) {
  // False means that no row was erased, so the list and the balance are left alone.
  if (!LEraseClickedRow(row, column, J::kColImage, m_rows)) return;
  ShowRows();
  Refresh();
}

void LJournalEntryDlg::RemoveSelected(bool ask) {
  if (!LEraseChosenRows(this, J::kGrid, ask, m_rows)) return;
  // Must come before ShowRows, which would otherwise select the old position again, where a
  // different row may now stand.
  LListViewSelectRow(this, J::kGrid, -1);
  ShowRows();
  Refresh();
}

void LJournalEntryDlg::OnTemplateButton() {
  // The same test that chooses the caption in UpdateTemplateButton, so the button does what it
  // says.
  if (m_rows.empty())
    UseTemplate();
  else
    SaveTemplate();
}

// A template keeps the memo and each line's account and signed amount; the date, journal and
// reference are left out. The name is asked for first, so a cancel ends it before anything is
// gathered.
void LJournalEntryDlg::SaveTemplate() {
  LShortString name;
  if (!RunNameTemplateDialog(this, m_profile, LTemplateTable::kJournal, name)) return;
  LJournalEntryValues values;
  GatherValues(values);
  LTransactionTemplate entry;
  entry.description = values.memo;
  for (const LJournalEntryLine& line : values.lines) {
    LTemplateRow row;
    row.account = line.account;
    row.amount = line.amount;
    entry.rows.push_back(row);
  }
  if (!SaveTransactionTemplate(m_profile, LTemplateTable::kJournal, name.c_str(), entry))
    LShowErrorMessage(this, "The template could not be saved.");
  UpdateTemplateButton();
}

// Replaces the memo and all rows, leaving the date, journal and reference as they are. A cancelled
// choice or a template that fails to load changes nothing.
void LJournalEntryDlg::UseTemplate() {
  LShortString name;
  if (!RunSelectTemplateDialog(this, m_profile, LTemplateTable::kJournal, name)) return;
  LTransactionTemplate entry;
  if (!LoadTransactionTemplate(m_profile, LTemplateTable::kJournal, name.c_str(), entry)) return;
  LSetControlTextLong(this, J::kMemo, entry.description);
  LAllocationGrid grid(m_profile, LGridKind::kJournal);
  for (const LTemplateRow& row : entry.rows) grid.AppendStoredRow(row.account.c_str(), row.amount, "");
  m_rows = grid.Rows();
  ShowRows();
  Refresh();
}

// Collects the dialog's state for both Record and the templates. The stored reference and date
// travel beside the ones on screen, so an entry changed from reference "A1" to "A2" can still be
// traced to "A1".
void LJournalEntryDlg::GatherValues(LJournalEntryValues& values) {
  values = LJournalEntryValues();
  values.storedReference = m_storedReference;
  values.storedDate = m_storedDate;
  values.opened = m_opened;
  LShortString date;
  LFormatDate(LDatePickerGetTime(this, J::kDate), date);
  values.date = date;
  values.journal = LPullDownSelectedText(this, J::kJournal).c_str();
  values.reference = LControlTextTrimmed(this, J::kReference).c_str();
  values.memo.AssignText(LControlTextLong(this, J::kMemo));
  LTrim(values.memo);
  // The rows go through Grid() so that unsigned amounts and sides become the signed lines the
  // ledger code takes.
  values.lines = Grid().ToJournalLines();
  values.userName = LOsAccountLoginName();
}

void LJournalEntryDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case J::kTemplate: OnTemplateButton(); break;
    case J::kAdd: AddRow(); break;
    case J::kEdit: EditSelected(); break;
    case J::kRemove: RemoveSelected(true); break;
    case J::kCmdMenu: {
      LMenu menu;
      LMenu::Create(&menu, this, "");
      menu.AddItem(J::kCmdMenuDelete, "Delete");
      menu.EnableItem(J::kCmdMenuDelete, LListViewGetSelectedCount(this, J::kGrid) > 0);
      LMenu::PopUpAtMouse(this, &menu, false);
      break;
    }
    case J::kCmdMenuDelete: RemoveSelected(true); break;
    case J::kCmdJournalChanged: SetJournalDefaults(true); break;
    case J::kCmdSelection:
    // These commands have no action of their own; leaving the switch still updates the buttons,
    // which is what a changed selection needs.
    case J::kCmdRefresh:
    case J::kCmdNothing: break;
    // The base class's commands, among them those not listed here, return without the update
    // below.
    default: LResizableDialog::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LJournalEntryDlg::UpdateCommandStates() {
  // Guards against a call made before the view and the grid exist.
  if (!m_view || !LFindListView(this, J::kGrid)) return;
  const int selected = LListViewGetSelectedCount(this, J::kGrid);
  LEnableControl(this, J::kEdit, selected == 1);
  LEnableControl(this, J::kRemove, selected > 0);
  UpdateTemplateButton();
}

// Returns true after an edited entry is saved. A failed or refused record returns false with
// everything still in place, and so does a saved new entry, after its rows are cleared.
bool LJournalEntryDlg::OnOK() {
  LJournalEntryValues values;
  GatherValues(values);
  LJournalEntryResult result;
  // The values are gathered once, beforehand; the callback adds the answers it is given to that
  // same set.
  const LOperationOutcome outcome = LRecordAccountLines(this, J::kGrid, 4, [&](LAnswers& answers) {
    return RecordJournalEntry(m_profile, values, answers, result);
  });
  if (!outcome.IsSaved()) return false;
  if (Editing()) return true;
  // A new entry: the dialog is ready for the next one, its date, journal, reference and memo kept.
  LShowInfoMessage(this, "Transaction was successfully recorded.", "Success");
  m_rows.clear();
  ShowRows();
  Refresh();
  UpdateCommandStates();
  return false;
}

bool OpenJournalEntryDialog(LWindow* owner, LProfile& profile, const char* reference, const char* date,
                            const char* journal) {
  // Which entry is edited, or that a new one is started, follows from the reference and date
  // passed here; the journal is a preselection that a loaded entry's own journal overrides.
  LJournalEntryDlg dialog(profile, reference, date, journal);
  return dialog.Run(owner);
}
