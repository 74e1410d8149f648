// The date picker on a real X display: a real click selects the element under the pointer and
// gives the field the focus, the real Up key and a click on the stepper step that element, and a
// typed letter changes nothing. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/date_picker.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/date_picker.h"

namespace {

class GtkDatePickerTest : public GtkTest {};

TEST_F(GtkDatePickerTest, RealClicksAndKeysStepTheElementUnderThePointer) {
  OpenAndWaitForFocus();
  constexpr int kPicker = 30;
  constexpr int64_t kMarch7 = 1772841600;  // 2026-03-07 00:00:00 UTC
  double s = window.GetBackingScaleFactor();
  auto px = [&](double points) { return static_cast<int>(points * s); };
  LCreateDatePicker(&window, kPicker, px(20), px(20), px(160), 0);
  LDatePickerSetTime(&window, kPicker, kMarch7);
  LCocoaDateTimeImpl* picker = LFindDatePicker(&window, kPicker);
  ASSERT_NE(picker, nullptr);
  LCocoaView* stepper = picker->Stepper();
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(stepper->Peer()->ShownFrame(), stepper->Frame()); }));
  Settle();
  const LPointRect& f = picker->Frame();
  const LPointRect& a = stepper->Frame();
  // The pointer on the field's first characters: the first element.
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(px(f.x + 6)),
                 std::to_string(px(f.y + f.height / 2)), "click", "1"}),
            0);
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == picker->Field(); }));
  EXPECT_EQ(picker->Model().Selected(), 0);
  LDatePickerModel expected = picker->Model();
  expected.Step(+1);
  EXPECT_EQ(Run({"xdotool", "key", "Up"}), 0);
  EXPECT_TRUE(WaitFor([&] { return picker->DateValue() == expected.Seconds(); })) << picker->Model().Text();
  const std::string x = std::to_string(px(f.x + a.x + a.width / 2));
  expected.Step(+1);
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), x, std::to_string(px(f.y + a.y + 4)), "click", "1"}), 0);
  EXPECT_TRUE(WaitFor([&] { return picker->DateValue() == expected.Seconds(); })) << picker->Model().Text();
  EXPECT_EQ(Run({"xdotool", "type", "q"}), 0);
  Settle();
  EXPECT_EQ(picker->DateValue(), expected.Seconds());
  Screenshot("gtk-date-picker");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

}  // namespace
