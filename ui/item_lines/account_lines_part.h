#pragma once
// What the account-line entries (the bill entry, the cash receipt and payment, the journal entry)
// share: their form rows (a caption, then its control, a line or more high, advancing down the
// form), the name row with its list and edit buttons, the question rounds of a recording asked with
// two buttons and shown where they end, and the removal of grid rows (the chosen ones, or the one
// whose delete cell was clicked).
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <vector>

#include "business/context/operation_outcome.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

class LWindow;

// What an account-line entry is opened as: its placement name and size in character cells, its
// grid, and the fewest lines below which it is not laid out (while the window is being made).
struct LAccountLinesFrame {
  const char* placement;
  int width, height, minWidth, minHeight;
  int gridId;
  int minLines;
};

// The dialog of an account-line entry: a resizable dialog around its grid of lines.
class LAccountLinesDialog : public LResizableDialog, public LListViewExtColumnHandler {
 public:
  // Runs the dialog modally over owner (may be null); true when it ended with OK.
  bool Run(LWindow* owner);
  // Once the grid is made and the window is 40 characters by its fewest lines at least, LayOut
  // places the controls; opening lays them out as a resize does.
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnResize(widthPixels, heightPixels); }

 protected:
  explicit LAccountLinesDialog(const LAccountLinesFrame& frame) : m_frame(frame) {}
  // Places every control for a client area of width by height pixels.
  virtual void LayOut(int width, int height) = 0;

 private:
  LAccountLinesFrame m_frame;
};

// The form's rows from the top down: captions at captionX, controls at fieldX, each row lines
// lines of line pixels high, gap pixels between rows.
class LAccountLinesForm {
 public:
  LAccountLinesForm(LWindow* window, int top, int captionX, int captionWidth, int fieldX, int fieldWidth, int line,
                    int gap);

  // A caption and its control as wide as the field, or controlWidth pixels wide.
  void Row(int captionId, int controlId, int lines);
  void Row(int captionId, int controlId, int lines, int controlWidth);
  // A caption, then a name box filling what its list ("...") and edit buttons, each buttonWidth
  // wide and space pixels apart, leave of the field.
  void NameRow(int captionId, int boxId, int listButtonId, int editButtonId, int buttonWidth, int space);
  // One line across the whole form (captionX to the field's right end).
  void Line(int id);
  // Where the next row goes; the caller may move it for a row of its own.
  int y = 0;

 private:
  LWindow* m_window;
  int m_captionX, m_captionWidth, m_fieldX, m_fieldWidth, m_line, m_gap;
};

// Records with operation, asking every question it raises with its two buttons, until it saves or
// stops: a refusal shows at the control it names (or at gridId when that is not in the window), a
// failure in an error box. The outcome that ended it (saved, refused, failed, or a question left
// after rounds).
LOperationOutcome LRecordAccountLines(LWindow* window, int gridId, int rounds,
                                      const std::function<LOperationOutcome(LAnswers&)>& operation);

// A refusal's tip at the control it names, or at gridId when the window has no such control.
void LShowAccountLinesRefusal(LWindow* window, const LOperationOutcome& outcome, int gridId);

// Removes the grid's chosen rows from rows (asking first when ask); true when any went.
template <class Row>
bool LEraseChosenRows(LWindow* window, int gridId, bool ask, std::vector<Row>& rows) {
  const std::vector<int> chosen = LListViewRowsToDelete(window, gridId, ask);
  if (chosen.empty()) return false;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    if (*it >= 0 && static_cast<size_t>(*it) < rows.size()) rows.erase(rows.begin() + *it);
  return true;
}

// Removes row from rows when column is the delete column; true when it went.
template <class Row>
bool LEraseClickedRow(int row, int column, int deleteColumn, std::vector<Row>& rows) {
  if (column != deleteColumn || row < 0 || static_cast<size_t>(row) >= rows.size()) return false;
  rows.erase(rows.begin() + row);
  return true;
}
