#pragma once
// The Text Attributes dialog: the font, size, bold and italic, colour and alignment of one text
// part of the document style, as the Page Styles page holds them (the part's fields of the page's
// values: PART.face, .size, .bold, .italic, .color, .align). The face is typed or chosen from the
// listed fonts; one the program cannot draw is refused at the field and the dialog stays open.
// Only OK changes the values; the page stores them at its own OK.
//
// Main thread only.

#include "options/settings_pages.h"

class LWindow;

// IDs of the dialog's controls.
enum : int {
  kLTextAttributesFace = 102,
  kLTextAttributesSize = 104,
  kLTextAttributesBold = 108,
  kLTextAttributesItalic = 109,
  kLTextAttributesColor = 112,
  kLTextAttributesLeft = 116,
  kLTextAttributesCentre = 117,
  kLTextAttributesRight = 118,
};

// Runs the dialog over owner on the part's values; true when it ended with OK (the values then
// hold what was chosen).
bool ShowTextAttributesDialog(LWindow* owner, LSettingValues& values, const char* part);
