#pragma once
// A window's gather and fill of a form by its field table (business/context/form_edits.h): each
// control of a field is set from the field's text and read back by its binding, the one way every
// window does it.
//
//   kText, kTrimmedText  a text input or a combo box (trimmed: without blanks at its ends);
//   kMoney               a text input, filled with the amount formatted in the business's symbols
//                        (0 for a text that does not read as money), read as typed;
//   kQuantity            an up-down control's value, else a text input read in the business's
//                        symbols;
//   kDate                a date picker;
//   kChoice              a pull-down, by place or by the item's text (a text the list lacks
//                        leaves the selection as the window made it);
//   kCheck               a check box;
//   kMultiLine           a text view of any length;
//   kRadio               the radio buttons of the group (left as the window made them when the
//                        text is no place of the group);
//   kCheckList           a list view with a check-box column whose rows are the items, by their
//                        text (a row that the text does not name is unticked).
//
// Main thread only.

#include <string>
#include <vector>

#include "business/context/form_edits.h"

class LProfile;
class LWindow;

// Sets control id of window from the control's text, and reads that text back (into out, whose
// room is kept from one control to the next); buttons are a radio group's IDs less id.
void LFillBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                       const std::string& text, const std::vector<int>& buttons = {});
void LGatherBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                         std::string& out, const std::vector<int>& buttons = {});
std::string LGatherBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                                const std::vector<int>& buttons = {});

// Fills every control of fields that the window has from values, and gathers them back (of the
// fields of form only, for a table that several forms share).
template <class Values>
void LFillFormFields(LWindow* window, const LProfile& profile, const std::vector<LFormField<Values>>& fields,
                     const Values& values, unsigned form = ~0u) {
  std::string text;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      if (!(field.forms & form)) break;
      if (control.control <= 0) continue;
      control.show(values, text);
      LFillBoundControl(window, profile, control.binding, control.control, control.byPosition, text, control.buttons);
    }
}
template <class Values>
void LGatherFormFields(LWindow* window, const LProfile& profile, const std::vector<LFormField<Values>>& fields,
                       Values& values, unsigned form = ~0u) {
  std::string text;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      if (!(field.forms & form)) break;
      if (control.control <= 0) continue;
      LGatherBoundControl(window, profile, control.binding, control.control, control.byPosition, text,
                          control.buttons);
      control.read(values, text);
    }
}

// Whether the window (one page of a sheet) holds a control with the id.
bool LWindowHasControl(LWindow* window, int id);
// The text with every line end CR LF, as a web page posts a text area.
std::string LCrLfLines(const std::string& text);

// Gathers the fields whose controls this page of a sheet holds; the other fields keep what values
// holds. Multi-line texts are gathered with CR LF, as every gathering gives them.
template <class Values>
void LGatherPageFields(LWindow* page, const LProfile& profile, const std::vector<LFormField<Values>>& fields,
                       Values& values) {
  std::string text;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      if (control.control <= 0 || !LWindowHasControl(page, control.control)) continue;
      LGatherBoundControl(page, profile, control.binding, control.control, control.byPosition, text);
      control.read(values, text);
    }
}
