// The account-line entries' form rows, recording rounds and grid row removal.
#include "ui/item_lines/account_lines_part.h"

#include "ui/controls/controls.h"
#include "ui/controls/views.h"
#include "ui/item_lines/document_window_parts.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

// Places the caption and control rows of an account-line form downwards from a running y, records
// entries while the user answers questions, and decides when the dialog is ready to be laid out.
// The form's columns stay fixed after construction; each row call uses y and then moves it on, so
// the order of the calls is the order on screen. LRecordAccountLines runs the operation in rounds
// and hands a refusal to LShowAccountLinesRefusal.
LAccountLinesForm::LAccountLinesForm(LWindow* window, int top, int captionX, int captionWidth, int fieldX,
                                     int fieldWidth, int line, int gap)
    : y(top),
      m_window(window),
      m_captionX(captionX),
      m_captionWidth(captionWidth),
      m_fieldX(fieldX),
      m_fieldWidth(fieldWidth),
      m_line(line),
      m_gap(gap) {}

void LAccountLinesForm::Row(int captionId, int controlId, int lines) { Row(captionId, controlId, lines, m_fieldWidth); }

void LAccountLinesForm::Row(int captionId, int controlId, int lines, int controlWidth) {
  // The caption stays one line high, 2 pixels below the row's top, however many lines its control
  // takes.
  LSetControlRect(m_window, captionId, {m_captionX, y + 2, m_captionWidth, m_line});
  LSetControlRect(m_window, controlId, {m_fieldX, y, controlWidth, lines * m_line});
  // With y = 10, two lines of 20 and a gap of 6, the next row starts at 56.
  y += lines * m_line + m_gap;
}

void LAccountLinesForm::NameRow(int captionId, int boxId, int listButtonId, int editButtonId, int buttonWidth,
                                int space) {
  const int right = m_fieldX + m_fieldWidth;
  LSetControlRect(m_window, captionId, {m_captionX, y + 2, m_captionWidth, m_line});
  // With the field at 100 and 300 wide, buttons 30 wide and a space of 5, the box covers 100 to
  // 330, the list button 335 to 365 and the edit button 370 to 400.
  LSetControlRect(m_window, boxId, {m_fieldX, y, m_fieldWidth - 2 * (buttonWidth + space), m_line});
  LSetControlRect(m_window, listButtonId, {right - 2 * buttonWidth - space, y, buttonWidth, m_line});
  LSetControlRect(m_window, editButtonId, {right - buttonWidth, y, buttonWidth, m_line});
  y += m_line + m_gap;
}

void LAccountLinesForm::Line(int id) {
  LSetControlRect(m_window, id, {m_captionX, y, m_fieldX + m_fieldWidth - m_captionX, m_line});
  // No gap is added here: the next row touches this line unless the caller moves y.
  y += m_line;
}

void LShowAccountLinesRefusal(LWindow* window, const LOperationOutcome& outcome, int gridId) {
  const int control = outcome.control > 0 && LFindControl(window->m_view, outcome.control) ? outcome.control : gridId;
  LShowBubbleTip(window, control, outcome.message.c_str(), 2, outcome.title.IsEmpty() ? nullptr : outcome.title.c_str());
}

LOperationOutcome LRecordAccountLines(LWindow* window, int gridId, int rounds,
                                      const std::function<LOperationOutcome(LAnswers&)>& operation) {
  // The answers live outside the rounds, so each repeated run of the operation sees what was
  // answered before.
  LAnswers answers;
  const LOperationOutcome outcome =
      LRecordAnswering(rounds, [&] { return operation(answers); },
                       [&](const LOperationOutcome& question) { return LAskTwoButtonQuestion(window, question, answers); });
  // A saved outcome or a question left over shows nothing here; the caller has to look at the
  // returned outcome.
  if (outcome.IsRefused())
    LShowAccountLinesRefusal(window, outcome, gridId);
  else if (outcome.kind == LOutcomeKind::kFailed)
    LShowErrorMessage(window, outcome.message.c_str());
  return outcome;
}

bool LAccountLinesDialog::Run(LWindow* owner) {
  return DoModal(owner ? owner->m_view : nullptr, m_frame.placement, m_frame.width, m_frame.height, m_frame.minWidth,
                 m_frame.minHeight);
}

void LAccountLinesDialog::OnResize(int width, int height) {
  LResizableDialog::OnResize(width, height);
  if (!LFindListView(this, m_frame.gridId)) return;
  if (width < LLayoutCharWidths(this, 40) || height < LLayoutCharHeights(this, static_cast<float>(m_frame.minLines)))
    return;
  LayOut(width, height);
}
