#pragma once
// The rows of the account, transfer, budget and mileage dialogs: a label column as wide as its
// widest text, then the row's controls left to right, each as wide as its share of average
// characters and the stretching ones taking the spare width, between margins and small gaps.
// A pull-down or combo box gets the height the toolkit needs for it.
//
// Main thread only.

#include <vector>

class LWindow;

// One control of a row: its ID (-1: an empty cell), its width in average characters, whether it
// takes spare width, and its height in character heights (0: one line, or a choice's height).
struct LDialogCell {
  int id = -1;
  float chars = 10;
  bool stretch = false;
  float lines = 0;
};

// One row: its label (0: no label cell, -1: an empty label cell) and its controls.
struct LDialogRow {
  int label = 0;
  std::vector<LDialogCell> cells;
  int vStretch = 0;
};

// Builds the window's layout from the rows (call from its template's layout callback, after the
// controls are made).
void LLayOutDialogRows(LWindow* w, const std::vector<LDialogRow>& rows);
