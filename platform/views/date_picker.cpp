/*
 * Holds a date and time as six fields, edits them one element at a time, and shows them in a field
 * beside a stepper. Keys and stepper presses become Step, TypeCharacter or Select calls on the
 * model; those that change the value go through Apply, which reports before and after to the
 * picker, and the picker refreshes the field and sends its command. Setting the value or the
 * elements from code makes no report, so the picker refreshes the field itself. Drawing records
 * where each element ends, and a later mouse press uses those positions to find its element.
 */
#include "platform/views/date_picker.h"

#include <cairo.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/formats/date_form.h"
#include "foundation/os/locale.h"
#include "graphics/font_config.h"
#include "platform/views/window.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (era arithmetic of 400 years).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before. 1970-01-01 becomes year 1969, day 306 of that year, and comes out as day 0.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is shifted first to round down: -1 falls
  // in era -1 as year 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March to July have 153 days, and the pattern repeats every five months; the formula gives each
  // month's first day, such as 0 for March and 31 for April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The exact inverse of DaysFromCivil. Day 0 gives era 4, year 369 and day 306 from March, which is
// 1 January 1970.
void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out so that 365 divides evenly. The last term matters on the final day of
  // an era: 146096 gives 145999 / 365 = 399, where without it the result would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

// The pointer leads into f, so callers pass a copy of the fields, change it there and hand it to
// Apply.
int* FieldOf(LDatePickerFields& f, LDateElement e) {
  switch (e) {
    case LDateElement::kYear: return &f.year;
    case LDateElement::kMonth: return &f.month;
    case LDateElement::kDay: return &f.day;
    case LDateElement::kHour: return &f.hour;
    case LDateElement::kMinute: return &f.minute;
    case LDateElement::kSecond: return &f.second;
  }
  // Reached only by a value outside the six enumerators.
  return &f.year;
}

// This also decides whether a typed 0 counts: it is a value for an hour but merely a first digit
// for a month.
int Lowest(LDateElement e) { return e == LDateElement::kYear || e == LDateElement::kMonth || e == LDateElement::kDay ? 1 : 0; }

int Highest(const LDatePickerFields& f, LDateElement e) {
  switch (e) {
    case LDateElement::kYear: return 9999;
    case LDateElement::kMonth: return 12;
    // Depends on the year and month in f, so the limit follows the fields passed in.
    case LDateElement::kDay: return LGetDaysInMonth(f.year, f.month);
    case LDateElement::kHour: return 23;
    default: return 59;
  }
}

int Width(LDateElement e) { return e == LDateElement::kYear ? 4 : 2; }

// The month is checked before the day, so LGetDaysInMonth is not asked about a month outside 1 to
// 12.
bool FieldsValid(const LDatePickerFields& f) {
  return f.year >= 1 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= LGetDaysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
         f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

}  // namespace

uint32_t LDatePickerElementsFromOptions(uint32_t options, uint32_t current) {
  uint32_t elements = current;
  // Options 8 keep the current elements and then gain the time; options 0 give the date alone, and
  // options 10 give the date and the time.
  if ((options & (2 | 4 | 8)) != 8) elements = kLDateElementsYearMonthDay;
  if (options & kLDatePickerOptionTime) elements |= kLDateElementsHourMinuteSecond;
  return elements;
}

LDatePickerModel::LDatePickerModel(int order, char separator) : m_order(order), m_separator(separator) {
  SetElements(kLDateElementsYearMonthDay);
}

LDatePickerModel LDatePickerModel::ForSystemLocale() {
  const LDateForm form = LDetectSystemDateForm();
  return LDatePickerModel(form.order, form.separator);
}

// Any one flag of a group shows all three of its elements; single elements cannot be chosen. Both
// groups together fill m_shown exactly. The value itself is untouched, including elements no
// longer shown.
void LDatePickerModel::SetElements(uint32_t elements) {
  m_elements = elements;
  m_count = 0;
  if (elements & kLDateElementsYearMonthDay) {
    static const LDateElement kOrders[3][3] = {
        {LDateElement::kMonth, LDateElement::kDay, LDateElement::kYear},
        {LDateElement::kDay, LDateElement::kMonth, LDateElement::kYear},
        {LDateElement::kYear, LDateElement::kMonth, LDateElement::kDay},
    };
    // An order outside 0 to 2 falls back to month, day, year.
    const int order = m_order >= 0 && m_order <= 2 ? m_order : 0;
    for (LDateElement e : kOrders[order]) m_shown[m_count++] = e;
  }
  if (elements & kLDateElementsHourMinuteSecond)
    for (LDateElement e : {LDateElement::kHour, LDateElement::kMinute, LDateElement::kSecond}) m_shown[m_count++] = e;
  // Comes after m_count is set, since Select checks against it. With no elements it does nothing,
  // which is why Step and TypeCharacter test m_count first.
  Select(0);
}

void LDatePickerModel::Select(int index) {
  if (index < 0 || index >= m_count) return;
  m_selected = index;
  m_typed = m_typedDigits = 0;
}

int64_t LDatePickerModel::Seconds() const {
  const LDatePickerFields& f = m_fields;
  return DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) * 86400 +
         f.hour * 3600 + f.minute * 60 + f.second;
}

bool LDatePickerModel::SetSeconds(int64_t seconds) {
  if (seconds < kMinSeconds || seconds > kMaxSeconds) return false;
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // The remainder of a negative number is negative, so a day is borrowed: -1 becomes day -1 with
  // 86399 seconds, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilFromDays(days, &m_fields.year, &m_fields.month, &m_fields.day);
  m_fields.hour = static_cast<int>(rest / 3600);
  m_fields.minute = static_cast<int>(rest / 60 % 60);
  m_fields.second = static_cast<int>(rest % 60);
  // Otherwise the next digit would be added to digits typed for the old value.
  m_typed = m_typedDigits = 0;
  return true;
}

std::string LDatePickerModel::Text() const {
  // The date as lists show theirs (LFormatDateInForm), then the time of day after a space.
  std::string text;
  if (m_elements & kLDateElementsYearMonthDay) {
    LDateForm form;
    form.order = m_order;
    form.separator = m_separator;
    LFormatDateInForm(m_fields.year, m_fields.month, m_fields.day, form, text);
  }
  if (m_elements & kLDateElementsHourMinuteSecond) {
    char time[16];
    snprintf(time, sizeof time, "%02d:%02d:%02d", m_fields.hour, m_fields.minute, m_fields.second);
    if (!text.empty()) text += ' ';
    text += time;
  }
  return text;
}

void LDatePickerModel::Report() const {
  if (m_handler) m_handler(m_context);
}

void LDatePickerModel::Apply(LDatePickerFields fields) {
  // Stepping from 31 January to February 2023 gives the 28th; going on to March keeps 28.
  const int days = LGetDaysInMonth(fields.year, fields.month);
  if (fields.day > days) fields.day = days;
  // The struct is six ints without padding, so comparing bytes compares values.
  if (memcmp(&fields, &m_fields, sizeof fields) == 0) return;
  Report();
  // The new fields were worked out before the first report, so a value the handler sets during
  // that report is overwritten here.
  m_fields = fields;
  Report();
}

void LDatePickerModel::Step(int direction) {
  if (m_count == 0 || direction == 0) return;
  const LDateElement e = m_shown[m_selected];
  LDatePickerFields next = m_fields;
  int* field = FieldOf(next, e);
  const int lo = Lowest(e), hi = Highest(next, e);
  // Nothing carries into the neighbouring element: a step up from minute 59 gives 0 and leaves the
  // hour, and December wraps to January of the same year.
  int value = *field + (direction > 0 ? 1 : -1);
  if (e == LDateElement::kYear)
    value = value < lo ? lo : value > hi ? hi : value;
  else if (value > hi)
    value = lo;
  else if (value < lo)
    value = hi;
  *field = value;
  // Cleared even when Apply finds nothing to change, as at year 9999, so the next digit starts a
  // new number.
  m_typed = m_typedDigits = 0;
  Apply(next);
}

bool LDatePickerModel::TypeCharacter(char c) {
  if (m_count == 0) return false;
  if (c == m_separator || c == ' ' || c == ':') {
    // On the last element this selects it again, which still ends the number being typed.
    Select(m_selected + 1 < m_count ? m_selected + 1 : m_selected);
    return true;
  }
  if (c < '0' || c > '9') return false;
  const LDateElement e = m_shown[m_selected];
  const int digit = c - '0';
  LDatePickerFields next = m_fields;
  // For a month, 1 then 2 gives 12. A further 3 finds the width used up and starts again as 3.
  int candidate = m_typedDigits < Width(e) ? m_typed * 10 + digit : digit;
  int digits = m_typedDigits < Width(e) ? m_typedDigits + 1 : 1;
  // The day may be typed up to 31 in any month; it is cut to the month when applied.
  const int hi = e == LDateElement::kDay ? 31 : Highest(next, e);
  // For a month, 1 then 5 would be 15, so the 5 starts a new number. A single digit fits the range
  // of any element.
  if (candidate > hi) {
    candidate = digit;
    digits = 1;
  }
  m_typed = candidate;
  m_typedDigits = digits;
  if (candidate < Lowest(e)) return true;  // a leading 0, waiting for the next digit
  *FieldOf(next, e) = candidate;
  // Each valid prefix is applied and reported at once: typing 2024 sets the years 2, 20, 202 and
  // 2024 in turn.
  Apply(next);
  return true;
}

bool LDatePickerModel::EnterText(const char* text) {
  if (!text || m_count == 0) return false;
  int values[6];
  int count = 0;
  for (const char* p = text; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isdigit(c)) {
      long value = 0;
      int digits = 0;
      while (isdigit(static_cast<unsigned char>(*p))) {
        // The count test keeps values within its six places, and the digit limit keeps the number
        // small. Digits run together, such as 20240131, are refused at the fifth.
        if (++digits > 4 || count >= m_count) return false;
        value = value * 10 + (*p++ - '0');
      }
      values[count++] = static_cast<int>(value);
    } else if (c == ' ' || c == '/' || c == '.' || c == '-' || c == ':' || c == static_cast<unsigned char>(m_separator)) {
      ++p;
    } else {
      return false;
    }
  }
  // Numbers are matched to elements by position alone, whichever separators stood between them.
  if (count != m_count) return false;
  // Elements not shown keep their present value, so a date entered without a time leaves the time
  // of day.
  LDatePickerFields next = m_fields;
  for (int i = 0; i < m_count; ++i) *FieldOf(next, m_shown[i]) = values[i];
  // Checked before Apply, which would cut 30 February to the month's length instead of refusing
  // it.
  if (!FieldsValid(next)) return false;
  m_typed = m_typedDigits = 0;
  Apply(next);
  return true;
}

// ---- The picker's views ----

const char kLDateChangedKey = 0;

LCocoaDateFieldImpl::LCocoaDateFieldImpl(const LPointRect& frame, LDatePickerModel* model)
    : LCocoaControl(kLControlPaintView, frame), m_model(model) {}

void LCocoaDateFieldImpl::PeerDraw(cairo_t* cr) {
  const LPointRect& f = Frame();
  cairo_save(cr);
  // The half-point offset centres the one-unit outline on whole pixels, so it is drawn sharp.
  cairo_rectangle(cr, 0.5, 0.5, f.width - 1, f.height - 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Keeps the path, which the stroke below uses for the border.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.65, 0.65, 0.65);
  cairo_stroke(cr);
  // The control's font; the label font at the system size while none is set.
  const LViewFontInfo& font = Font();
  cairo_select_font_face(cr, font.family.empty() ? "Sans" : font.family.c_str(),
                         font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, font.pointSize > 0 ? font.pointSize : kLSystemFontSize);
  // The text is drawn piece by piece so each element's span is known for the selection.
  const std::string text = m_model->Text();
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  // Centres the line of text: height 22, ascent 12 and descent 4 put the baseline at 15, with 3
  // left above and below.
  const double baseline = (f.height + extents.ascent - extents.descent) / 2;
  LCocoaWindow* window = Window();
  const bool focused = window && window->FirstResponder() == this;
  double x = 4;
  int element = 0;
  size_t i = 0;
  // Splits the text into runs of digits and of other characters. Text writes the elements in the
  // order of m_shown, so the nth run of digits is element n.
  while (i < text.size()) {
    size_t j = i;
    const bool digits = isdigit(static_cast<unsigned char>(text[i])) != 0;
    while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) != 0) == digits) ++j;
    const std::string piece = text.substr(i, j - i);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, piece.c_str(), &extents);
    if (digits && focused && element == m_model->Selected() && m_enabled) {
      cairo_rectangle(cr, x - 1, 3, extents.x_advance + 2, f.height - 6);
      cairo_set_source_rgb(cr, 0.22, 0.46, 0.84);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
    } else {
      const double grey = m_enabled ? 0.1 : 0.55;
      cairo_set_source_rgb(cr, grey, grey, grey);
    }
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, piece.c_str());
    x += extents.x_advance;
    // ElementAtX relies on these positions, so a press is matched against the last drawing.
    if (digits && element < 6) m_spanEnd[element++] = x;
    i = j;
  }
  cairo_restore(cr);
}

// Only right edges are compared, so a press on a separator picks the element after it, and one
// past the end picks the last. An edge of 0 has not been drawn yet and is skipped.
int LCocoaDateFieldImpl::ElementAtX(double x) const {
  for (int i = 0; i < m_model->ElementCount(); ++i)
    if (m_spanEnd[i] > 0 && x < m_spanEnd[i]) return i;
  return m_spanEnd[0] > 0 ? m_model->ElementCount() - 1 : 0;
}

void LCocoaDateFieldImpl::PeerMouse(const LMouseEventData& event) {
  if (event.kind != kLMouseDown || !m_enabled) return;
  LoseEditControlFocus();
  if (LCocoaWindow* w = Window(); w && w->FirstResponder() != this) w->MakeFirstResponder(this);
  // A right press takes the focus and keeps the selected element; the field has no menu.
  if (event.button == 0) m_model->Select(ElementAtX(event.x));
  // Select makes no report, so the moved highlight has to be redrawn from here.
  SetNeedsDisplay();
}

bool LCocoaDateFieldImpl::HandleKeyUp(const LKeyEventData& key) {
  // The release of a key the field took is the field's too, so a window's key-up handler never
  // hears half a key; a disabled field takes none.
  if (!m_enabled || key.modifiers & (kKeyModCtrl | kKeyModAlt | kKeyModSuper)) return false;
  return TakesKey(key.keysym);
}

bool LCocoaDateFieldImpl::TakesKey(uint32_t k) {
  constexpr uint32_t kLeft = 0xff51, kDown = 0xff54, kKeypad0 = 0xffb0, kKeypad9 = 0xffb9;
  // Must cover the same keys as HandleKeyDown. Left, Up, Right and Down have consecutive codes, so
  // one range takes all four.
  return (k >= kLeft && k <= kDown) || (k >= kKeypad0 && k <= kKeypad9) || (k >= 0x20 && k < 0x7f);
}

void LCocoaDateFieldImpl::ShowValue() {
  // The screen reader's name of the field is the value it shows.
  if (LControlPeer* peer = ControlPeer()) peer->SetAccessible(LViewPeer::kLAccessibleDateEditor, m_model->Text().c_str());
  SetNeedsDisplay();
}

bool LCocoaDateFieldImpl::HandleKeyDown(const LKeyEventData& key) {
  if (!m_enabled) return false;
  // Shift is not in the mask, so a character typed with it still reaches the model.
  if (key.modifiers & (kKeyModCtrl | kKeyModAlt | kKeyModSuper)) return false;
  constexpr uint32_t kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
  constexpr uint32_t kKeypad0 = 0xffb0, kKeypad9 = 0xffb9;
  const uint32_t k = key.keysym;
  if (k == kUp || k == kDown) {
    m_model->Step(k == kUp ? 1 : -1);
  } else if (k == kLeft || k == kRight) {
    // Select ignores an index outside the elements, so Left and Right stop at the ends.
    m_model->Select(m_model->Selected() + (k == kRight ? 1 : -1));
  } else if (k >= kKeypad0 && k <= kKeypad9) {
    m_model->TypeCharacter(static_cast<char>('0' + (k - kKeypad0)));
  } else if (k >= 0x20 && k < 0x7f) {
    m_model->TypeCharacter(static_cast<char>(k));  // refused keys change nothing
  } else {
    return false;  // Tab, Return, Escape and the rest go on to the window
  }
  SetNeedsDisplay();
  // Printable keys the model refuses, such as letters, also count as taken and do not go on to the
  // window.
  return true;
}

LCocoaDateTimeImpl::LCocoaDateTimeImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaView(frame), m_window(window), m_model(LDatePickerModel::ForSystemLocale()) {
  LPointRect inner{0, 0, frame.width, frame.height};
  // The field borrows the model, which is a member of this picker and has to outlive the field's
  // use of it.
  m_field = new LCocoaDateFieldImpl(inner, &m_model);
  m_stepper = new LCocoaStepperImpl(inner);
  // The stepper sits at 1 between 0 and 2, so its action shows which arrow was pressed.
  m_stepper->SetMinimum(0);
  m_stepper->SetMaximum(2);
  m_stepper->SetValue(1);
  m_stepper->SetAction(StepperAction, this);
  AddSubview(m_field);
  AddSubview(m_stepper);
  m_model.SetSeconds(static_cast<int64_t>(time(nullptr)));
  m_model.SetChangeHandler(ModelChanged, this);
  m_field->ShowValue();
  Layout();
}

LCocoaDateTimeImpl::~LCocoaDateTimeImpl() {
  m_field->Release();
  m_stepper->Release();
}

void LCocoaDateTimeImpl::Layout() {
  const LPointRect& f = Frame();
  // Sized first, because the field gets the width that is left. With a frame 120 wide and a
  // stepper of 15, the field is 102 wide and the stepper starts at 105.
  m_stepper->SizeToFit(f.height);
  const double sw = m_stepper->Frame().width, sh = m_stepper->Frame().height;
  const double fieldWidth = f.width > sw + 3 ? f.width - (sw + 3) : 0;
  m_field->SetFrame({0, 0, fieldWidth, f.height});
  m_stepper->SetFrame({fieldWidth + 3, (f.height - sh) / 2, sw, sh});
  SetNeedsDisplay();
}

void LCocoaDateTimeImpl::SetDatePickerElements(uint32_t elements) {
  m_model.SetElements(elements);
  m_field->ShowValue();
}

bool LCocoaDateTimeImpl::SetDateTime(int64_t seconds) {
  // While this is set, ModelChanged refreshes the field but sends no command.
  m_disableChangedCmd = true;
  const bool done = m_model.SetSeconds(seconds);
  m_disableChangedCmd = false;
  m_field->ShowValue();
  return done;
}

void LCocoaDateTimeImpl::SetEnabled(bool enabled) {
  m_field->SetEnabled(enabled);
  m_stepper->SetEnabled(enabled);
  m_field->SetNeedsDisplay();
}

void LCocoaDateTimeImpl::ModelChanged(void* context) {
  auto* self = static_cast<LCocoaDateTimeImpl*>(context);
  self->m_field->ShowValue();
  if (!self->m_disableChangedCmd && self->m_window) self->SendCommandWithKey(&kLDateChangedKey, self->m_window);
}

void LCocoaDateTimeImpl::StepperAction(void* context) {
  auto* self = static_cast<LCocoaDateTimeImpl*>(context);
  // Read before the value goes back to 1: 2 means up, 0 means down. The reset makes the next press
  // readable in the same way.
  const int direction = self->m_stepper->Value() > 1 ? 1 : -1;
  self->m_stepper->SetValue(1);
  self->m_field->LoseEditControlFocus();
  if (LCocoaWindow* w = self->m_field->Window(); w && w->FirstResponder() != self->m_field)
    w->MakeFirstResponder(self->m_field);
  self->m_model.Step(direction);
  // A step that changes nothing, such as up from year 9999, makes no report, yet the focus may
  // have moved and the highlight must show it.
  self->m_field->SetNeedsDisplay();
}
