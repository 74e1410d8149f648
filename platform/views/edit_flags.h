#pragma once
// LEditFlags: the options record of the window layer's text controls, twelve flags and an
// alignment. Each control reads the flags in its own way: a one-line text input as listed in
// ui/controls/controls.h, the multi-line edit view (platform/views/edit_view.h) as the
// kLEditView... positions below.

#include <initializer_list>

struct LEditFlags {
  bool flags[12] = {};
  int alignment = 0;  // 0 left, 1 centre, 2 right
};

constexpr int kLEditAlignRight = 2;

// The flags with each position of set turned on (positions outside the twelve are passed over),
// aligned as alignment says: LEditFlagsOf({kLEditReadOnly}), LEditFlagsOf({}, kLEditAlignRight).
inline LEditFlags LEditFlagsOf(std::initializer_list<int> set, int alignment = 0) {
  LEditFlags made;
  for (int position : set)
    if (position >= 0 && position < 12) made.flags[position] = true;
  made.alignment = alignment;
  return made;
}

// The positions the edit view reads.
constexpr int kLEditViewResizes = 0;     // multi-line: follows its scroll view in width and height
constexpr int kLEditViewLowerCase = 1;   // typed and pasted text becomes lower case
constexpr int kLEditViewUpperCase = 2;   // ... upper case (wins over lower case)
constexpr int kLEditViewDigitsOnly = 3;  // everything but decimal digits is dropped
constexpr int kLEditViewReadOnly = 4;
constexpr int kLEditViewBorder = 5;       // the scroll view has a bezel border
constexpr int kLEditViewHScroller = 6;    // a horizontal scroller; lines do not wrap
constexpr int kLEditViewVScroller = 7;    // a vertical scroller (multi-line only)
constexpr int kLEditViewSingleLine = 8;   // one line: no scrollers, no wrapping, 32,767 characters
constexpr int kLEditViewRichText = 9;
constexpr int kLEditViewDetectLinks = 10;  // only together with rich text
