// The rows of the ledger dialogs.
#include "windows/ledger/dialog_rows.h"

#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window.h"

void LLayOutDialogRows(LWindow* w, const std::vector<LDialogRow>& rows) {
  std::vector<int> labels;
  bool anyLabel = false;
  for (const LDialogRow& row : rows) {
    if (row.label > 0) labels.push_back(row.label);
    anyLabel = anyLabel || row.label != 0;
  }
  const LFieldRowMeasures m = LBeginFieldRows(w, labels);
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  for (const LDialogRow& row : rows) {
    float tallest = 1.23f;
    for (const LDialogCell& cell : row.cells) {
      float lines = cell.lines > 0 ? cell.lines : 1.23f;
      if (cell.lines <= 0 && cell.id > 0 && (LFindPullDown(w, cell.id) || LFindComboBox(w, cell.id)))
        lines = kLChoiceRowLines;
      if (lines > tallest) tallest = lines;
    }
    const int height = LLayoutCharHeights(w, tallest);
    // Each row is a table of its own, so that a row of one wide control is not held to the
    // columns of the rows of a label and a control; the label cells, all one width, keep the
    // controls of the labelled rows aligned.
    auto* line = new LGUILayoutRowTable(w);
    if (anyLabel && row.label != 0) {
      line->Add(new LGUILayoutControlElement(row.label, m.labelWidth, m.field));
      line->Add(new LGUILayoutControlElement(-1, m.gap, m.field));
    }
    bool first = true;
    for (const LDialogCell& cell : row.cells) {
      if (!first) line->Add(new LGUILayoutControlElement(-1, m.gap, m.field));
      first = false;
      const float lines = cell.lines > 0 ? cell.lines : (height > m.field ? tallest : 1.23f);
      line->Add(new LGUILayoutControlElement(cell.id, LLayoutCharWidths(w, cell.chars), LLayoutCharHeights(w, lines),
                                             cell.stretch ? 100 : 0, row.vStretch));
    }
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, m.margin, m.field));
    root.Add(line);
    root.Add(new LGUILayoutControlElement(-1, m.margin, m.field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, m.margin, m.rowGap));
  }
  root.Finish(w);
}
