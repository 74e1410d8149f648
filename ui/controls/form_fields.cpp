// The binders of a window's controls by binding kind.
#include "ui/controls/form_fields.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/up_down.h"

namespace {

// The text of a text input or a combo box, cut to 259 bytes as a short text is.
std::string FieldText(LWindow* window, int id) {
  char buffer[260] = {};
  if (LFindComboBox(window, id)) return LComboBoxGetText(window, id, buffer);
  if (!LGetControlText(window, id, buffer, sizeof buffer)) buffer[0] = 0;
  return buffer;
}

void SetFieldText(LWindow* window, int id, const char* text) {
  if (LFindComboBox(window, id))
    LComboBoxSetText(window, id, text);
  else
    LSetControlText(window, id, text);
}

// A number in the business's symbols: the '.' of the control's text made the decimal symbol.
std::string LocalNumber(const LProfile& profile, std::string text) {
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, profile.m_regional.m_decimalSymbol.c_str());
  return text;
}

// A date picker shows noon of the day, in UTC, so that no zone moves it to another day.
void ShowDate(LWindow* window, int id, const char* date) {
  int y = 0, m = 0, d = 0;
  if (sscanf(date, "%d-%d-%d", &y, &m, &d) != 3) return;
  struct tm parts = {};
  parts.tm_year = y - 1900;
  parts.tm_mon = m - 1;
  parts.tm_mday = d;
  parts.tm_hour = 12;
  LDatePickerSetTime(window, id, timegm(&parts));
}

std::string ReadDate(LWindow* window, int id) {
  const time_t seconds = static_cast<time_t>(LDatePickerGetTime(window, id));
  struct tm parts = {};
  gmtime_r(&seconds, &parts);
  char text[32];
  snprintf(text, sizeof text, "%.4d-%.2d-%.2d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

}  // namespace

void LFillBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                       const std::string& text) {
  switch (binding) {
    case LFormBinding::kText:
    case LFormBinding::kTrimmedText: SetFieldText(window, id, text.c_str()); return;
    case LFormBinding::kMoney: {
      int64_t amount = 0;
      if (text.empty() || !profile.ParseMoneyChecked(text.c_str(), &amount)) amount = 0;
      LShortString shown;
      profile.FormatMoney(amount, shown, " ");
      LSetControlText(window, id, shown.c_str());
      return;
    }
    case LFormBinding::kQuantity:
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
        const int found = LPullDownFindItem(window, id, text.c_str());
        if (found >= 0) LPullDownSelect(window, id, found);
      }
      return;
    case LFormBinding::kCheck: LCheckBoxSetState(window, id, text == "1"); return;
    case LFormBinding::kMultiLine: {
      LLongString lines;
      lines.AssignText(std::string_view(text));
      LSetControlTextLong(window, id, lines);
      return;
    }
  }
}

std::string LGatherBoundControl(LWindow* window, const LProfile& profile, LFormBinding binding, int id, bool byPosition) {
  switch (binding) {
    case LFormBinding::kText:
    case LFormBinding::kMoney: return FieldText(window, id);
    case LFormBinding::kTrimmedText: return std::string(LTrimmedView(FieldText(window, id), LBlanks::kSpacesAndTabs));
    case LFormBinding::kQuantity: {
      if (LFindUpDown(window, id)) return std::to_string(LUpDownGetValue(window, id));
      char text[40];
      snprintf(text, sizeof text, "%.17g", ParseDecimalNumber(profile, FieldText(window, id).c_str()));
      return text;
    }
    case LFormBinding::kDate: return ReadDate(window, id);
    case LFormBinding::kChoice: {
      if (byPosition) return std::to_string(LPullDownGetSelection(window, id));
      char text[260] = {};
      return LPullDownGetSelectedText(window, id, text);
    }
    case LFormBinding::kCheck: return LCheckBoxGetState(window, id) ? "1" : "0";
    case LFormBinding::kMultiLine: {
      LLongString text;
      (void)LGetControlTextLong(window, id, &text);
      return text.c_str();
    }
  }
  return "";
}
