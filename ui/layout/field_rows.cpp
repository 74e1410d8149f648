// The field rows of the customer, supplier and salesperson dialogs.
#include "ui/layout/field_rows.h"

#include <algorithm>

#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window.h"

void LLayOutFieldRows(LWindow* w, const std::vector<LFieldRow>& rows) {
  std::vector<int> labels;
  for (const LFieldRow& row : rows)
    if (row.label > 0) labels.push_back(row.label);
  const int labelWidth = LLabelColumnWidth(w, labels.data(), static_cast<int>(labels.size()));
  const int cw = LLayoutCharWidths(w, 1);
  const int margin = LLayoutCharWidths(w, 1.5f), gap = LLayoutCharWidths(w, 0.75f);
  const int rowGap = LLayoutCharHeights(w, 0.35f), field = LLayoutCharHeights(w, 1.23f);
  // The cells between a row's two margins: label, gap, control, and a gap and a button for each
  // button at its end.
  int innerCells = 3;
  for (const LFieldRow& row : rows) innerCells = std::max(innerCells, 3 + (row.trailing ? 2 : 0) + (row.trailing2 ? 2 : 0));
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  root.BeginForWindow(w);
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, margin, rowGap * 2));
  for (const LFieldRow& row : rows) {
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    // A list without a label of its own (the invoices a payment is spread over) spans the whole
    // width between the margins, so that its columns show; other controls keep to the field column.
    const bool wide = row.label < 0 && LFindListView(w, row.control);
    if (!wide) {
      root.Add(new LGUILayoutControlElement(row.label, labelWidth, field));
      root.Add(new LGUILayoutControlElement(-1, gap, field));
    }
    // A pull-down or combo box needs more height than a text input: the toolkit never shows it
    // lower than its button.
    const bool choice = LFindPullDown(w, row.control) || LFindComboBox(w, row.control);
    const float lines = choice && row.lines < kLChoiceRowLines ? kLChoiceRowLines : row.lines;
    LGUILayoutGeometry cell;
    // A check box or button in the field column is as wide as its text at least.
    cell.minWidth = std::max(wide ? labelWidth + gap + 30 * cw : 30 * cw, LGetCheckBoxWidth(w, row.control));
    cell.minHeight = LLayoutCharHeights(w, lines);
    cell.hStretch = 100;
    cell.vStretch = row.vStretch;
    cell.colSpan = wide ? innerCells : 1;
    root.Add(new LGUILayoutControlElement(row.control, cell));
    if (row.trailing) {
      root.Add(new LGUILayoutControlElement(-1, gap, field));
      root.Add(new LGUILayoutControlElement(row.trailing, LLayoutCharWidths(w, 8), field));
    }
    if (row.trailing2) {
      root.Add(new LGUILayoutControlElement(-1, gap, field));
      root.Add(new LGUILayoutControlElement(row.trailing2, LLayoutCharWidths(w, 8), field));
    }
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap));
  }
  root.Finish(w);
}


void LFieldLabel(LWindow* w, int id, const char* text) { LCreateLayoutStaticText(w, id, text); }

void LFieldTextRow(LWindow* w, int label, const char* labelText, int id, const char* prompt) {
  LFieldLabel(w, label, labelText);
  LCreateLayoutTextInput(w, id, LEditFlags());
  if (prompt) LSetControlPrompt(w, id, prompt);
}

LDialogTemplate LFieldPageTemplate(const char* title, int width, int height,
                                   void (*layout)(LWindow*, int, int, bool)) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, title, width, height, layout, false);
  return t;
}
