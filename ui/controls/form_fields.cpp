// The binders of a window's controls by binding kind.
#include "ui/controls/form_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/window/window.h"

namespace {

// The text of a text input or a combo box into a 260-byte buffer, cut to 259 bytes as a short
// text is.
const char* FieldText(LWindow* window, int id, char* buffer) {
  // Left empty when no text can be read, so callers get "" and not leftover bytes. The returned
  // pointer may be the buffer itself, so it lasts no longer than the caller's array.
  buffer[0] = 0;
  if (LFindComboBox(window, id)) return LComboBoxGetText(window, id, buffer);
  if (!LGetControlText(window, id, buffer, 260)) buffer[0] = 0;
  return buffer;
}

void SetFieldText(LWindow* window, int id, const char* text) {
  // A combo box has its own text calls, so the kind of control is looked up by id on each call,
  // here as in FieldText.
  if (LFindComboBox(window, id))
    LComboBoxSetText(window, id, text);
  else
    LSetControlText(window, id, text);
}

// A number in the business's symbols: the '.' of the control's text made the decimal symbol.
std::string LocalNumber(const LProfile& profile, std::string text) {
  // Only the first '.' is replaced: with a decimal symbol of "," the text "2.5" is shown as "2,5".
  // A text without a point passes unchanged.
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, profile.m_regional.m_decimalSymbol.c_str());
  return text;
}

// A date picker shows noon of the day, in UTC, so that no zone moves it to another day.
void ShowDate(LWindow* window, int id, const char* date) {
  int y = 0, m = 0, d = 0;
  // Unless three numbers are read, as with an empty text, the picker keeps the date it has.
  if (sscanf(date, "%d-%d-%d", &y, &m, &d) != 3) return;
  struct tm parts = {};
  // struct tm counts years from 1900 and months from 0: "2024-03-05" gives 124, 2 and 5. ReadDate
  // adds both back.
  parts.tm_year = y - 1900;
  parts.tm_mon = m - 1;
  parts.tm_mday = d;
  parts.tm_hour = 12;
  LDatePickerSetTime(window, id, timegm(&parts));
}

std::string ReadDate(LWindow* window, int id) {
  const time_t seconds = static_cast<time_t>(LDatePickerGetTime(window, id));
  struct tm parts = {};
  // Taken apart in UTC because ShowDate builds the time with timegm; local time here could give
  // the day before or after.
  gmtime_r(&seconds, &parts);
  char text[32];
  snprintf(text, sizeof text, "%.4d-%.2d-%.2d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

}  // namespace

void LFillBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                       const std::string& text, const std::vector<int>& buttons) {
  switch (binding) {
    case LFormBinding::kRadio: {
      // The text is a place in buttons, not an ID. The "-1" gathered from a group with no button
      // set fails the range test and leaves the group untouched, as does an empty buttons list.
      const long place = strtol(text.c_str(), nullptr, 10);
      if (place < 0 || size_t(place) >= buttons.size()) return;
      // Every button of the group is set, on or off, so the choice made before does not stay on
      // beside the new one.
      for (size_t k = 0; k < buttons.size(); ++k) LRadioButtonSetState(window, id + buttons[k], long(k) == place);
      return;
    }
    case LFormBinding::kCheckList: {
      std::vector<std::string> ticked;
      LReadFormText(text, ticked);
      std::string item;
      // Each row is set either way, so ticks from an earlier fill do not remain. Items are
      // compared by their whole text, and rows with equal texts are ticked together.
      for (int row = 0, rows = LListViewGetRowCount(window, id); row < rows; ++row) {
        LListViewGetItemLongText(window, id, row, 0, &item);
        LListViewSetRowChecked(window, id, row, std::find(ticked.begin(), ticked.end(), item) != ticked.end());
      }
      return;
    }
    case LFormBinding::kText:
    case LFormBinding::kTrimmedText: SetFieldText(window, id, text.c_str()); return;
    case LFormBinding::kMoney: {
      int64_t amount = 0;
      // The amount is put back to 0 after a failed parse, so whatever the parse may have left in
      // it is not shown.
      if (text.empty() || !profile.ParseMoneyChecked(text.c_str(), &amount)) amount = 0;
      LShortString shown;
      profile.FormatMoney(amount, shown, " ");
      LSetControlText(window, id, shown.c_str());
      return;
    }
    case LFormBinding::kQuantity:
      // An up-down control takes a whole number: strtol stops at the point, so "2.5" sets 2. A
      // text input shows the decimals.
      if (LFindUpDown(window, id))
        LUpDownSetValue(window, id, static_cast<int>(strtol(text.c_str(), nullptr, 10)));
      else
        SetFieldText(window, id, LocalNumber(profile, text).c_str());
      return;
    case LFormBinding::kDate: ShowDate(window, id, text.c_str()); return;
    case LFormBinding::kChoice:
      if (byPosition) {
        LPullDownSelect(window, id, static_cast<int>(strtol(text.c_str(), nullptr, 10)));
      } else {
        // A negative place means the list has no such item; selecting it is skipped so that the
        // current selection stands.
        const int found = LPullDownFindItem(window, id, text.c_str());
        if (found >= 0) LPullDownSelect(window, id, found);
      }
      return;
    case LFormBinding::kCheck: LCheckBoxSetState(window, id, text == "1"); return;
    case LFormBinding::kMultiLine: {
      // Stored lines end with CR LF (older records and imports may hold LF or CR alone); the
      // text view shows each as one line end.
      std::string shown;
      shown.reserve(text.size());
      for (size_t i = 0; i < text.size(); ++i) {
        // A CR gives one LF and swallows an LF right after it, so "a\r\nb\rc" becomes "a\nb\nc".
        // Without the skip each CR LF would show as two line ends.
        if (text[i] == '\r') {
          shown += '\n';
          if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
          shown += text[i];
        }
      }
      LLongString lines;
      lines.AssignText(std::string_view(shown));
      LSetControlTextLong(window, id, lines);
      return;
    }
  }
}

void LGatherBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                         std::string& out, const std::vector<int>& buttons) {
  char text[260] = {};
  switch (binding) {
    case LFormBinding::kRadio:
      // Stays "-1" when no button is on, a text that filling reads as no place.
      out = "-1";
      for (size_t k = 0; k < buttons.size(); ++k)
        if (LRadioButtonGetState(window, id + buttons[k])) {
          // The place in buttons is stored, not the ID offset: with buttons 0, 2 and 5, the button
          // at id + 5 gives "2".
          out = std::to_string(k);
          break;
        }
      return;
    case LFormBinding::kCheckList: {
      // Cleared first because the ticked items are appended, each followed by the separator \x1e,
      // the last one too. No ticked row gives an empty text.
      out.clear();
      std::string item;
      for (int row = 0, rows = LListViewGetRowCount(window, id); row < rows; ++row) {
        if (!LListViewIsRowChecked(window, id, row)) continue;
        LListViewGetItemLongText(window, id, row, 0, &item);
        (out += item) += '\x1e';
      }
      return;
    }
    case LFormBinding::kText:
    case LFormBinding::kMoney: out.assign(FieldText(window, id, text)); return;
    case LFormBinding::kTrimmedText:
      // The trimmed view is copied into out at once, since the characters it refers to are in
      // storage that ends with this call.
      out.assign(LTrimmedView(FieldText(window, id, text), LBlanks::kSpacesAndTabs));
      return;
    case LFormBinding::kQuantity:
      // In the text input case text is both source and target: the field is read into it and
      // parsed to a double before snprintf overwrites it. Seventeen significant digits let the
      // same double be read back.
      if (LFindUpDown(window, id))
        snprintf(text, sizeof text, "%d", LUpDownGetValue(window, id));
      else
        snprintf(text, sizeof text, "%.17g", ParseDecimalNumber(profile, FieldText(window, id, text)));
      out.assign(text);
      return;
    case LFormBinding::kDate: out = ReadDate(window, id); return;
    case LFormBinding::kChoice:
      // The buffer starts zeroed, so out becomes empty if the call for the selected text writes
      // nothing.
      if (byPosition)
        snprintf(text, sizeof text, "%d", LPullDownGetSelection(window, id));
      else
        (void)LPullDownGetSelectedText(window, id, text);
      out.assign(text);
      return;
    case LFormBinding::kCheck: out.assign(1, LCheckBoxGetState(window, id) ? '1' : '0'); return;
    case LFormBinding::kMultiLine: {
      // A text view gives its lines with LF: they are stored with CR LF, as a web page posts a
      // text area, so that the window and the page store one text.
      LLongString lines;
      (void)LGetControlTextLong(window, id, &lines);
      out = LCrLfLines(std::string(lines.View()));
      return;
    }
  }
  // Every case above returns, so this is reached only for a value that is none of the bindings. It
  // keeps the text of the control gathered before, still in out, from being taken for this one's.
  out.clear();
}

std::string LGatherBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                                const std::vector<int>& buttons) {
  std::string text;
  LGatherBoundControl(window, profile, binding, id, byPosition, text, buttons);
  return text;
}

// A null window or one without a view holds no control, so page gathering skips its fields and
// keeps their values.
bool LWindowHasControl(LWindow* window, int id) { return window && window->m_view && LFindControl(window->m_view, id); }

std::string LCrLfLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is added only where the LF lacks one, so text already in CR LF form comes out
    // unchanged: "a\nb\r\nc" gives "a\r\nb\r\nc".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}
