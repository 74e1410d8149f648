#pragma once
// The numeric up-down input by (window, control ID): its creators, its accessors, and
// LUpDownNumber, a decimal value bound to one. Each function finds the input (the control with
// the ID, an LCocoaInputUpDownImpl) and does nothing, or returns 0, when there is none. The
// input's field answers to ID + 1 and sends ID as its text-changed command, so typing and
// stepping reach the window as the input's own ID.
//
// Main thread only.

#include <cstdint>

struct LEditFlags;
class LCocoaInputUpDownImpl;
class LCocoaView;
class LWindow;

// At aligned points of the pixel position, w pixels wide and round(1.29 x character height)
// pixels high; the read-only flag (kLEditReadOnly) makes the field read-only.
LCocoaView* LCreateUpDownInput(LWindow* window, int id, const LEditFlags& flags, int x, int y, int w);
// The same at the layout pass's placeholder above the visible area, 13 points wide.
LCocoaView* LCreateLayoutUpDownInput(LWindow* window, int id, const LEditFlags& flags);
LCocoaInputUpDownImpl* LFindUpDown(LWindow* window, int id);

void LUpDownEnable(LWindow* window, int id, bool enable);
// The value clamped to the range, truncated towards zero (saturating at the integer range).
int LUpDownGetValue(LWindow* window, int id);
// The value truncated, without clamping.
int LUpDownGetRawValue(LWindow* window, int id);
void LUpDownSetRange(LWindow* window, int id, int minimum, int maximum, int step);
void LUpDownSetValue(LWindow* window, int id, int value);

class LUpDownNumber {
 public:
  LUpDownNumber() = default;
  // Binds to the input (when the ID names one) and gives it the decimal places and the range.
  void Attach(LWindow* window, int id);
  bool IsAttached() const { return m_id != 0; }
  void SetMaximum(double value);
  // 0 means 3.
  void SetDecimals(int places);
  // Not attached: the minimum; else the input's value clamped to the range.
  double GetValue() const;
  bool IsValid() const { return true; }
  // Shows the value, then sends the command (when not negative) to the window as the user's use
  // of the control would.
  void SetValue(LWindow* window, double value);
  void SetCommand(int command) { m_command = command; }
  int Decimals() const { return m_decimals; }
  double Minimum() const { return m_minimum; }
  double Maximum() const { return m_maximum; }
  double Step() const { return m_step; }

 private:
  uint8_t m_decimals = 3;
  double m_minimum = 0.002;
  double m_maximum = 3600;
  double m_step = 0.1;
  LWindow* m_window = nullptr;
  int m_id = 0;
  LCocoaInputUpDownImpl* m_view = nullptr;  // not retained: found again when it is gone
  int m_command = -1;
};
