#pragma once
// The rows of a dialog or page of fields: a label column as wide as its widest text, each control
// stretching to the right (with an optional button at the row's end), between margins and small
// gaps, as every customer and salesperson dialog lays out its fields.
//
// Main thread only.

#include <vector>

#include "ui/window/window.h"


// The height of a row that holds a pull-down or combo box, in character heights.
inline constexpr float kLChoiceRowLines = 1.45f;

// One row: the label (-1: an empty label cell) and its control.
struct LFieldRow {
  int label;             // -1: an empty label cell
  int control;
  float lines = 1.23f;   // the control's height in character heights
  int vStretch = 0;
  int trailing = 0;      // a button at the row's right end
  int trailing2 = 0;     // a second button after it
};

// The measures a form of rows is laid out by: the label column as wide as the widest of its
// labels, a character's width, the margins, the gap after a label, the gap between rows and a
// field's height.
struct LFieldRowMeasures {
  int labelWidth = 0, charWidth = 0, margin = 0, gap = 0, rowGap = 0, field = 0;
};
// Measures the form of the labels and starts the window's layout table with the top margin's row;
// the caller adds its rows and finishes the table.
LFieldRowMeasures LBeginFieldRows(LWindow* w, const std::vector<int>& labels);

// Builds the window's layout from the rows (call from its template's layout callback).
void LLayOutFieldRows(LWindow* w, const std::vector<LFieldRow>& rows);

// A row's label, and a label with its text input (and its prompt, when one is given).
void LFieldLabel(LWindow* w, int id, const char* text);
void LFieldTextRow(LWindow* w, int label, const char* labelText, int id, const char* prompt = nullptr);
// The template of a sheet's page: its title, size and layout callback.
LDialogTemplate LFieldPageTemplate(const char* title, int width, int height,
                                   void (*layout)(LWindow*, int, int, bool));
