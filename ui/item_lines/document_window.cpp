// The document windows' common frame: destruction, layout at every size, the editor's shortcut
// keys, and the placing of the rows every document window lays out alike.
#include "ui/item_lines/document_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/up_down.h"
#include "ui/controls/views.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/window/menus.h"

// Runs the frame that the document windows share: it creates their common controls, places them at
// each size, and routes changes of the lines to the totals. Controls are created with empty or
// temporary rectangles and get their real places from the Place methods. The lines editor reports
// a change as kCmdLinesChanged, and OnCommand answers by recomputing the totals and the command
// states. Closing goes through ClosingStep and CanClose, which may ask about saving a draft. The
// editor may be missing, so the methods that use it check for it first.
LDocumentWindow::LDocumentWindow(LProfile& profile, const LDocumentWindowFrame& frame)
    : m_profile(profile), m_frame(frame) {
  SetHelpTopic(frame.helpTopic);
}

bool LDocumentWindow::Run(LWindow* parent) {
  // The widths are the same for all document windows; the heights and the placement name come from
  // the frame.
  return DoModal(parent ? parent->m_view : nullptr, m_frame.placement, 127, m_frame.height, 123, m_frame.minHeight);
}

LDocumentWindow::LClosingStep LDocumentWindow::ClosingStep() {
  // Only a new document that already has lines is worth a question; otherwise the window just
  // closes.
  return m_newDocument && m_editor && m_editor->GetLineCount() > 0 ? LClosingStep::kAsk : LClosingStep::kClose;
}

bool LDocumentWindow::CanClose() {
  switch (ClosingStep()) {
    case LClosingStep::kClose: return true;
    case LClosingStep::kDiscard: return DiscardOwnDraft();
    case LClosingStep::kAsk: break;
  }
  const LDraftAnswer answer = LAskSaveAsDraft(this, m_frame.draftQuestion);
  if (answer == LDraftAnswer::kCancel) return false;
  if (answer == LDraftAnswer::kDiscard) return DiscardOwnDraft();
  // Saving closes the window only when SaveDraft returns true; on false it stays open with the
  // entry.
  return SaveDraft();
}

void LDocumentWindow::ApplyTaxChoice() {
  // Selection 1 is passed on as 1, and anything else, no selection included, as 0.
  if (m_editor) ApplyTaxChoiceToLines(*m_editor, LPullDownGetSelection(this, kTax) == 1 ? 1 : 0);
  // Sent even without an editor, so the totals and states are brought up to date either way.
  OnCommand(kCmdLinesChanged, 0);
}

// OnDestroy stops the timers too; doing it here as well covers an object that goes away without
// that call.
LDocumentWindow::~LDocumentWindow() { KillAllTimers(); }

void LDocumentWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdLinesChanged:
      RecomputeTotals();
      UpdateCommandStates();
      return;
    case kCmdRecordMenu: ShowRecordMenu(); return;
    default: break;
  }
  // A command that TakeRecordChoice accepts goes on as OK, so choosing from the record menu takes
  // the same path as pressing the button. It must be tested before the base class gets the
  // command.
  if (TakeRecordChoice(command)) {
    LResizableDialog::OnCommand(kLCmdOK, 0);
    return;
  }
  LResizableDialog::OnCommand(command, extraDetail);
}

void LDocumentWindow::OnDestroy() {
  KillAllTimers();
  // Timers stop first and the editor goes next, so both are done before the base class handles the
  // destruction. The editor object itself remains in m_editor.
  if (m_editor) m_editor->Destroy();
  LResizableDialog::OnDestroy();
}

void LDocumentWindow::OnResize(int width, int height) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  // The window's own client size wins; the arguments serve only for a side that it reports as zero
  // or less.
  LayOut(w > 0 ? w : width, h > 0 ? h : height);
}

void LDocumentWindow::RelayoutForClientSize(int widthPixels, int heightPixels) { LayOut(widthPixels, heightPixels); }

bool LDocumentWindow::OnShortcutKey(uint32_t keyValue) {
  // The editor gets the key first, but only while the lines may be edited; a key it does not
  // handle goes to the base class.
  if (m_editor && LinesEditable() && HandleItemLinesShortcut(*m_editor, keyValue)) return true;
  return LResizableDialog::OnShortcutKey(keyValue);
}

LEditFlags LDocumentWindow::MultilineFlags() {
  return LEditFlagsOf({kLEditViewResizes, kLEditViewBorder, kLEditViewVScroller});
}

void LDocumentWindow::CreateLinesEditor(const char* documentKind, bool stockAware, bool purchase) {
  LDataRecord options;
  // Without the options record the option's default holds: the column is hidden.
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  const bool hideDiscount = LGetMiscInt(options, kMiscOptions, "DontShowDiscountColumn", 1, 0, 1) != 0;
  // The command passed here is how the editor tells the window that its lines changed; OnCommand
  // has to keep handling it.
  m_editor = std::make_unique<LItemLinesEditor>(&m_profile, documentKind, hideDiscount, stockAware, kCmdLinesChanged,
                                                purchase);
  // A temporary size: PlaceNotesAndLines gives the editor its real rectangle.
  m_editor->CreateAt(this, 400, 200);
}

void LDocumentWindow::SetLines(const std::vector<LInvoiceLine>& lines) {
  if (!m_editor) return;
  LShowEditorLines(*m_editor, m_profile, lines);
  // Brings the totals and command states in line with the lines just shown.
  OnCommand(kCmdLinesChanged, 0);
}

void LDocumentWindow::CreateNameBox(int labelId, const char* caption, int boxId, const char* prompt, int listButtonId,
                                    int editButtonId) {
  // The empty rectangle is enough here, since PlaceNameRow sets the places later.
  const LPixelRect none;
  LCreateStaticText(this, labelId, caption, none);
  LCreateComboBox(this, boxId, 0, 0, 10);
  LComboBoxSetPrompt(this, boxId, prompt);
  LCreateButton(this, listButtonId, "...", none);
  LCreateButton(this, editButtonId, "Edit", none);
}

bool LDocumentWindow::CreateShipByRows(int shipByLabelId, int shipById, int trackingLabelId, int trackingId) {
  const LPixelRect none;
  LCreateStaticText(this, shipByLabelId, "Ship By:", none);
  std::vector<std::string> shipBy;
  LDocumentTableKeys(m_profile, "ShipBy", shipBy);
  // With two or more keys there is something to choose from, so a list is made; with none or one,
  // a plain text input takes its place under the same ID. The result tells the caller which of the
  // two stands there.
  const bool list = shipBy.size() >= 2;
  if (list) {
    LCreateComboBox(this, shipById, 0, 0, 10);
    // The empty first item lets the user choose no carrier.
    LComboBoxAddItem(this, shipById, "");
    for (const std::string& key : shipBy) LComboBoxAddItem(this, shipById, key.c_str());
  } else {
    LCreateTextInput(this, shipById, "", none);
  }
  LCreateStaticText(this, trackingLabelId, "Tracking Ref No.:", none);
  LCreateTextInput(this, trackingId, "", none);
  return list;
}

void LDocumentWindow::CreateDateRow() {
  LCreateStaticText(this, kDateLabel, "Date:", LPixelRect());
  LCreateDatePicker(this, kDate, 0, 0, 10, 0);
  LDatePickerRestrictToDate(this, kDate);
}

void LDocumentWindow::CreateTermsRow(int termsCommand) {
  LCreateStaticText(this, kTermsLabel, "Terms:", LPixelRect());
  LCreatePullDown(this, kTerms, LPixelRect());
  LPullDownSetChangeCommand(this, kTerms, termsCommand);
  LCreateUpDownInput(this, kTermsDays, LEditFlags(), 0, 0, 10);
  // Whole days from 0 to 365.
  LUpDownSetRange(this, kTermsDays, 0, 365, 1);
}

void LDocumentWindow::CreateNotes(const char* notesCaption, const char* notesPrompt, const char* internalCaption) {
  const LPixelRect none;
  const LEditFlags multiline = MultilineFlags();
  LCreateStaticText(this, kNotesLabel, notesCaption, none);
  LCreateEditView(this, kNotes, multiline, none);
  LSetControlPrompt(this, kNotes, notesPrompt);
  LCreateStaticText(this, kInternalLabel, internalCaption, none);
  LCreateEditView(this, kInternalNotes, multiline, none);
  LSetControlPrompt(this, kInternalNotes, "[Enter internal notes]");
}

void LDocumentWindow::CreateTotals() {
  // The panel needs its view and fonts before totals are shown; its real rectangle comes from
  // PlaceNotesAndLines.
  m_totals.Create(this, kTotals, {0, 0, 10, 10});
  LCreateSeparator(this, kSeparator, LPixelRect());
}

void LDocumentWindow::CreateRecordButtons(const char* caption) {
  LCreateButton(this, kLCmdOK, caption, {}, 0, 0, 10, 21, true);
  // This second command of the OK button reaches OnCommand, which opens the record menu.
  LSetButtonDownCommand(this, kLCmdOK, kCmdRecordMenu);
  LSetDefaultButton(this, kLCmdOK);
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateHelpButton(this, 0, 0);
}

void LDocumentWindow::PopUpRecordMenu(int commandBase, const std::vector<RecordMenuRow>& rows, int checked) {
  // While recording is disabled, its menu does not open either.
  if (!LIsControlEnabled(this, kLCmdOK)) return;
  LFocusControl(this, kLCmdOK);
  LMenu menu;
  LMenu::Create(&menu, this, "");
  for (const RecordMenuRow& row : rows) {
    // Method 0 marks a separator, so a real method needs another number. It also means that
    // checked = 0 leaves every item without a mark.
    if (row.method == 0) {
      menu.AddSeparator();
      continue;
    }
    // With a base of 500, method 3 becomes command 503. TakeRecordChoice has to recognise the
    // commands by the same base.
    const int command = commandBase + row.method;
    menu.AddItem(command, row.caption);
    menu.EnableItem(command, row.enabled);
    menu.CheckItem(command, row.method == checked);
  }
  LMenu::PopUpUnderControl(this, &menu, kLCmdOK);
}

void LDocumentWindow::ShowTotals(const LInvoiceTotals& totals) {
  m_lastTotals = totals;
  LShowDocumentTotals(m_totals, m_profile, totals);
}

void LDocumentWindow::ShowTotalsUnread() {
  // Sets just the subtotal's caption and leaves the other texts alone, so a panel not yet filled
  // shows the caption without an amount.
  m_totals.m_subtotalCaption = "Subtotal: ";
  m_totals.UpdateContentSize();
}

bool LDocumentWindow::HasItemLine() const {
  // Without an editor there are no rows, and the answer is false.
  const int rows = m_editor ? m_editor->GetLineCount() : 0;
  LShortString code;
  for (int row = 0; row < rows; ++row) {
    m_editor->GetLineItemCode(row, code);
    // Lines with the exact code "Discount" do not count, so a document of discounts alone has no
    // item line. A line with an empty code does count.
    if (strcmp(code.c_str(), "Discount") != 0) return true;
  }
  return false;
}

// Rounds to the nearest pixel: 3 points at scale 1.5 are 4.5 and give 5.
int LDocumentWindow::Px(double points) const { return static_cast<int>(points * GetBackingScaleFactor() + 0.5); }

int LDocumentWindow::WidestCaption(std::initializer_list<int> ids) {
  int widest = 0;
  for (int id : ids) {
    // IDs without a control are skipped, so a caller may list captions that this window did not
    // create. With none found the result is 0.
    if (!m_view || !LFindControl(m_view, id)) continue;
    widest = std::max(widest, LMeasureLabelText(this, LStaticText(this, id).c_str()));
  }
  return widest;
}

void LDocumentWindow::PlaceNameRow(int labelId, int boxId, int listButtonId, int editButtonId, int x, int fieldX,
                                   int y, int captionWidth, int fieldWidth) {
  const int field = Px(22), gap = Px(6), button = Px(40);
  LSetControlRect(this, labelId, {x, y + Px(3), captionWidth, field});
  // At scale 1 a field of 300 gives a box of 208; the list button starts 214 and the edit button
  // 260 from the field's left end, each 40 wide.
  LSetControlRect(this, boxId, {fieldX, y, fieldWidth - 2 * (button + gap), field});
  LSetControlRect(this, listButtonId, {fieldX + fieldWidth - 2 * button - gap, y, button, field});
  LSetControlRect(this, editButtonId, {fieldX + fieldWidth - button, y, button, field});
}

int LDocumentWindow::PlaceRecordButtons(int width, int buttonsTop) {
  const int m = Px(14), gap = Px(6), height = Px(24);
  LSetControlRect(this, kSeparator, {m, buttonsTop - Px(12), width - 2 * m, Px(2)});
  LSetControlRect(this, kLCmdHelp, {width - m - height, buttonsTop, height, height});
  // The button grows with its caption but not below 150 points. At scale 1, a caption of 80 needs
  // 128 and gets 150, while one of 120 gets 168.
  const int recordWidth = std::max(Px(150), LMeasureLabelText(this, LButtonText(this, kLCmdOK).c_str()) + Px(48));
  // The row is placed from the right: help, record, then cancel. At scale 1, in a width of 800
  // with a record button of 150, record starts at 606 and cancel at 504. The record button's left
  // edge is returned.
  const int recordX = width - m - height - gap - recordWidth;
  LSetControlRect(this, kLCmdOK, {recordX, buttonsTop, recordWidth, height});
  LSetControlRect(this, kLCmdCancel, {recordX - gap - Px(96), buttonsTop, Px(96), height});
  return recordX;
}

void LDocumentWindow::PlaceNotesAndLines(int width, int buttonsTop, int linesTop) {
  const int m = Px(14), field = Px(22), gap = Px(6);
  // Three text lines of 17 points and 8 more: 59 pixels at scale 1.
  const int notesHeight = 3 * Px(17) + Px(8);
  const int notesTop = buttonsTop - Px(18) - notesHeight;
  // The two notes together end at 70 percent of the width. At scale 1, a width of 1000 gives a
  // band of 686 and two notes of 340 with 6 between them; the totals then start at 706 and are 280
  // wide.
  const int notesBand = static_cast<int>(0.7 * width) - m;
  const int noteWidth = (notesBand - gap) / 2;
  LSetControlRect(this, kNotesLabel, {m, notesTop - field, noteWidth, field});
  LSetControlRect(this, kNotes, {m, notesTop, noteWidth, notesHeight});
  LSetControlRect(this, kInternalLabel, {m + noteWidth + gap, notesTop - field, noteWidth, field});
  LSetControlRect(this, kInternalNotes, {m + noteWidth + gap, notesTop, noteWidth, notesHeight});
  const int totalsX = m + notesBand + gap;
  // The totals start level with the note labels, so their height is that of a note and its label.
  LSetControlRect(this, kTotals, {totalsX, notesTop - field, width - m - totalsX, notesHeight + field});
  // The editor takes the height between linesTop and the note labels, but at least 60 points even
  // when the window leaves less.
  if (m_editor) m_editor->SetRect(m, linesTop, width - 2 * m, std::max(Px(60), notesTop - field - gap - linesTop));
  // Called after the panel has its new rectangle, because texts wrap by its width and the content
  // height follows from that.
  m_totals.UpdateContentSize();
}
