#pragma once
// The numeric up-down input: LCocoaInputUpDownImpl, a container that holds a one-line number
// input and, 3 points to its right, LCocoaStepperImpl, a pair of arrows that step the number.
// The user types a number, or steps it with the arrows or the Up and Down keys; when editing
// ends the number is pulled onto the range when it lies within a hair of it and otherwise
// refused with the range message in the window's bubble tip.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "platform/views/controls.h"

class LViewWindow;

// Hears an up-down input's Return key and every change of its value (the receiver reads Value()).
// The input does not own it; its owner clears it before it goes.
class LDecimalInputControlNotify {
 public:
  virtual void OnReturnPressed() {}
  virtual void OnValueChanged() {}

 protected:
  ~LDecimalInputControlNotify() = default;
};

// Two arrows, up over down, drawn by the view layer. It keeps its value and range; a press on
// the upper half steps up by the increment, on the lower half down, never past the limits and
// never wrapping, and then calls the action.
class LCocoaStepperImpl : public LCocoaControl {
 public:
  using Action = void (*)(void* context);
  explicit LCocoaStepperImpl(const LPointRect& frame);

  double Value() const { return m_value; }
  // Clamped to the range.
  void SetValue(double value);
  double Minimum() const { return m_min; }
  double Maximum() const { return m_max; }
  double Increment() const { return m_increment; }
  void SetMinimum(double v) { m_min = v; }
  void SetMaximum(double v) { m_max = v; }
  void SetIncrement(double v) { m_increment = v; }
  void SetAction(Action action, void* context) {
    m_action = action;
    m_context = context;
  }
  // The arrows' own size: 13 points wide, at most 22 high.
  static constexpr double kNaturalWidth = 13, kNaturalHeight = 22;
  void SizeToFit(double availableHeight);

  void PeerDraw(cairo_t* cr) override;
  void PeerMouse(const LMouseEventData& event) override;

 private:
  double m_value = 0, m_min = 0, m_max = 100, m_increment = 1;
  Action m_action = nullptr;
  void* m_context = nullptr;
};

class LCocoaInputUpDownImpl : public LCocoaView {
 public:
  // Observers of the field are made here; the field starts at 0 in whole numbers.
  LCocoaInputUpDownImpl(const LPointRect& frame, LViewWindow* window);
  ~LCocoaInputUpDownImpl() override;
  bool IsUpDown() const override { return true; }

  LCocoaTextInputImpl* TextField() const { return m_field; }
  LCocoaStepperImpl* Stepper() const { return m_stepper; }
  // The container's tag is the ID, the field's the ID + 1.
  void SetID(int id);
  LDecimalInputControlNotify* Notify() const { return m_notify; }
  void SetNotify(LDecimalInputControlNotify* notify) { m_notify = notify; }

  double Min() const { return m_stepper->Minimum(); }
  double Max() const { return m_stepper->Maximum(); }
  double Step() const { return m_stepper->Increment(); }
  // The present value is not compared again.
  void SetMin(double v) { m_stepper->SetMinimum(v); }
  void SetMax(double v) { m_stepper->SetMaximum(v); }
  void SetStep(double v) { m_stepper->SetIncrement(v); }
  // The field's number: its text read as a number, 0 for none.
  double Value() const;
  // The field shows the value (no range check; its text-changed command goes as for typing),
  // the field's ID is sent to the window at once, and the stepper follows. The receiver hears
  // of the change.
  void SetValue(double value);
  // As SetValue, the stepper left as it is.
  void SetTextFieldValue(double value);
  // The stepper alone (typing moves it with the number); the receiver hears of the change.
  void SetStepperValue(double value);

  // Number format: decimals with at most places fraction digits.
  void SetFormatDouble(unsigned places);
  // 0: whole numbers; otherwise decimals with at most that many fraction digits.
  void SetDecimalPlaces(unsigned places);
  unsigned DecimalPlaces() const { return m_places; }
  void SetReadOnly(bool readOnly);

  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override;
  void SetEnabled(bool enabled) override;
  // Up and Down while the field is edited step the value (no clamping until editing ends);
  // Return goes to the receiver when one is set, and to the window otherwise.
  bool PerformKeyEquivalent(const LKeyEventData& key) override;

  // The message of a refused value, its limits printed with the decimal places.
  static std::string RangeMessage(double lo, double hi, unsigned places);
  // The end of editing: the range check described above.
  void FieldEditingEnded();
  void FrameDidChange() override;

 private:
  static void StepperAction(void* self);
  std::string FormatNumber(double value) const;
  void Layout();

  LViewWindow* m_window;
  LCocoaTextInputImpl* m_field;  // retained
  LCocoaStepperImpl* m_stepper;  // retained
  unsigned m_places = 0;
  LDecimalInputControlNotify* m_notify = nullptr;
  uint64_t m_changedObserver = 0, m_endObserver = 0;
};
