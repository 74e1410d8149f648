// Owner-drawn controls and content views in the headless backend, driven by the driver's
// pointer and keys: which handler operations a script of presses, drags, releases, moves and
// wheel turns reaches and with which window pixels; keys and modifier changes to the control
// and to a key handler; enabling all controls at once; the control's pixel size; its paint
// compared pixel by pixel at scale 1 and 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_paint_control.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"

namespace {

constexpr int kCanvas = 20;

// Control is declared before window, so it is destroyed after it, and the window's view never
// outlives the control it points to at the end of a test.
class PaintControlTest : public HeadlessTest {
 protected:
  // A 400 x 300 pixel window with the control at the points (20, 20) to (120, 70).
  void Open(double scale) {
    Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, scale}});
    window.Open();
    // LCreatePaintControl takes pixels while the scripts speak in points. At scale 2 the rectangle
    // passed is {40, 40, 200, 100}, which is the same {20, 20, 100, 50} in points.
    auto px = [scale](int points) { return static_cast<int>(points * scale); };
    view = LCreatePaintControl(&window, kCanvas, &control, {px(20), px(20), px(100), px(50)});
    LHeadlessDriver::Settle();
    // Whatever creating and settling the window logged is dropped, so each expected log starts
    // with the test's own input.
    control.Clear();
  }
  void TearDown() override {
    // Some tests destroy the window themselves. A null m_view then keeps it from being destroyed a
    // second time.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaWindow* Screen() { return window.m_platformWindow; }

  RecordingPaintControl control;
  RecordingWindow window;
  // Set anew by each Open and not released here. After window.Destroy() the pointer must not be
  // used until the next Open.
  LCocoaPaintControlImpl* view = nullptr;
};

// Each script runs on a fresh window at the scale; positions are window points.
struct PointerCase {
  const char* name;
  double scale;
  // A plain function pointer, so the lambdas in the table cannot capture anything. All they need
  // comes through the window argument or the static driver.
  void (*script)(LCocoaWindow* w);
  const char* expected;
};

// The control starts at (20, 20), so the window point (30, 25) is the view point (10, 5). The
// logged y is one point less before scaling: (5 - 1) * 1 = 4 at scale 1 and (5 - 1) * 2 = 8 at
// scale 2, while x is simply 10 or 20.
const PointerCase kPointerCases[] = {
    {"a click gives enter, press and release in pixels, y one point up", 1.0,
     [](LCocoaWindow* w) { LHeadlessDriver::Click(w, 30, 25); }, "enter move@10,4 down@10,4 up@10,4"},
    {"at scale 2 the view point (10, 5) is the pixel (20, 8)", 2.0,
     [](LCocoaWindow* w) { LHeadlessDriver::Click(w, 30, 25); }, "enter move@20,8 down@20,8 up@20,8"},
    {"a double click: press, release, double click, release", 1.0,
     [](LCocoaWindow* w) {
       LHeadlessDriver::Click(w, 30, 25);
       // One point to the right and with no time passing, this still counts as the second half of
       // a double click. Its press is logged as dbl in place of down, after the move to 31 - 20 =
       // 11.
       LHeadlessDriver::Click(w, 31, 25);
     },
     "enter move@10,4 down@10,4 up@10,4 move@11,4 dbl@11,4 up@11,4"},
    {"presses far apart in time are two single clicks", 1.0,
     [](LCocoaWindow* w) {
       LHeadlessDriver::Click(w, 30, 25);
       // Moves the backend's clock, not real time, so the second press falls outside the
       // double-click interval without the test waiting.
       LHeadlessDriver::Backend()->AdvanceMs(600);
       LHeadlessDriver::Click(w, 30, 25);
     },
     "enter move@10,4 down@10,4 up@10,4 move@10,4 down@10,4 up@10,4"},
    {"the right button", 1.0, [](LCocoaWindow* w) { LHeadlessDriver::Click(w, 30, 25, 1); },
     "enter move@10,4 rdown@10,4 rup@10,4"},
    {"the secondary-click modifier makes a left click a right click", 1.0,
     [](LCocoaWindow* w) { LHeadlessDriver::Click(w, 30, 25, 0, kKeyModSuper); }, "enter move@10,4 rdown@10,4 rup@10,4"},
    {"a drag out of the view keeps its moves and holds the leave back until the release", 1.0,
     [](LCocoaWindow* w) {
       LHeadlessDriver::MovePointer(w, 30, 25);
       LHeadlessDriver::PressButton(w);
       // Already outside: 150 - 20 = 130 in a control 100 wide. The pressed view still gets the
       // move, and its leave appears in the log only after up.
       LHeadlessDriver::MovePointer(w, 150, 25);
       LHeadlessDriver::MovePointer(w, 160, 30);
       LHeadlessDriver::ReleaseButton(w);
     },
     "enter move@10,4 down@10,4 move@130,4 move@140,9 up@140,9 leave"},
    {"a drag that comes back ends inside without a leave", 1.0,
     [](LCocoaWindow* w) { LHeadlessDriver::Drag(w, 30, 25, 60, 45, 2); },
     "enter move@10,4 down@10,4 move@25,14 move@40,24 up@40,24"},
    {"moving across the view enters and leaves it", 1.0,
     [](LCocoaWindow* w) {
       // The first and last positions lie outside the control, so neither gives a move. Only the
       // middle one does, and leaving without a pressed button is reported at once.
       LHeadlessDriver::MovePointer(w, 5, 5);
       LHeadlessDriver::MovePointer(w, 30, 25);
       LHeadlessDriver::MovePointer(w, 300, 25);
     },
     "enter move@10,4 leave"},
    {"0.3 lines of a wheel mouse are 8; precise -2.5 points away from zero are -3", 1.0,
     [](LCocoaWindow* w) {
       LHeadlessDriver::MovePointer(w, 30, 25);
       // The handler sees the opposite sign of the delta on both axes: -0.3 gives 8, the precise
       // 2.5 gives -3, and 1 sideways gives -8.
       LHeadlessDriver::ScrollWheel(w, 0, -0.3);
       LHeadlessDriver::ScrollWheel(w, 0, 2.5, true);
       LHeadlessDriver::ScrollWheel(w, 1, 0);
     },
     "enter move@10,4 wheel:8 wheel:-3 hwheel:-8"},
};

TEST_F(PaintControlTest, PointerScriptsReachTheHandlerInWindowPixels) {
  for (const PointerCase& c : kPointerCases) {
    SCOPED_TRACE(c.name);
    Open(c.scale);
    // Moves are logged only on request. The other tests here leave this off, which is why their
    // expected logs go from enter straight to down.
    control.recordMoves = true;
    c.script(Screen());
    EXPECT_EQ(control.Log(), c.expected);
    window.Destroy();
    // Every expected log begins with enter, so each script has to start with no view under the
    // pointer. Without the reset, pointer state from the last case could carry over into the next
    // window.
    LHeadlessDriver::ResetPointer();
    control.Clear();
  }
}

TEST_F(PaintControlTest, ADisabledControlTakesNoPointerAndIsPaintedDimmed) {
  Open(1.0);
  LEnableControl(&window, kCanvas, false);
  EXPECT_FALSE(LIsControlEnabled(&window, kCanvas));
  LHeadlessDriver::Click(Screen(), 30, 25);
  LHeadlessDriver::ScrollWheel(Screen(), 0, 1);
  EXPECT_EQ(control.Log(), "");
  LRenderedView shot;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shot));
  // Pixels are alpha, red, green, blue. Opaque red is FFFF0000; at half opacity alpha becomes 80,
  // and premultiplying scales red from FF to 80 as well.
  EXPECT_EQ(shot.At(20, 25), 0x80800000u);  // red at half opacity, premultiplied
  LEnableControl(&window, kCanvas, true);
  // The disabled click had already moved the pointer into the control, and enabling does not make
  // up for the enter that was not sent then.
  LHeadlessDriver::Click(Screen(), 35, 25);
  EXPECT_EQ(control.Log(), "down@15,4 up@15,4");  // the pointer was inside already
}

TEST_F(PaintControlTest, AHandlerAttachedWhileThePointerIsInsideEntersAtOnce) {
  Open(1.0);
  LHeadlessDriver::MovePointer(Screen(), 30, 25);
  EXPECT_EQ(control.Log(), "enter");
  RecordingPaintControl other;
  // Attaching takes over the view's single mouse handler slot. The new handler gets an enter
  // although the pointer has not moved, and the old one gets no leave, as its log below shows.
  other.Attach(&window, view);
  EXPECT_EQ(other.Log(), "enter");
  LHeadlessDriver::Click(Screen(), 31, 25);
  EXPECT_EQ(other.Log(), "enter down@11,4 up@11,4");
  EXPECT_EQ(control.Log(), "enter");
  EXPECT_EQ(control.m_view, nullptr);  // replaced: it no longer leads to the view
  other.Detach();
  EXPECT_EQ(view->MouseHandler(), nullptr);
}

TEST_F(PaintControlTest, AViewThatGoesFirstDetachesItsHandlerAndAControlThatGoesFirstUnhooksItself) {
  Open(1.0);
  {
    RecordingPaintControl shortLived;
    // A control hangs on the view by two links: this one for painting and Attach for the mouse.
    // Both are made here, so that the end of the block has to clear both.
    view->SetPaintControl(&shortLived);
    shortLived.Attach(&window, view);
  }
  EXPECT_EQ(view->PaintControl(), nullptr);
  EXPECT_EQ(view->MouseHandler(), nullptr);
  LHeadlessDriver::Click(Screen(), 30, 25);  // reaches nothing, and nothing freed
  // The fixture's control was displaced by shortLived, so it is hooked up again by both links for
  // the other half of the test, where the view goes first.
  view->SetPaintControl(&control);
  control.Attach(&window, view);
  LHeadlessDriver::ResetPointer();  // the pointer's hold on the view
  window.Destroy();
  EXPECT_EQ(control.m_view, nullptr);
  EXPECT_EQ(control.m_paintView, nullptr);
}

TEST_F(PaintControlTest, TheMouseCaptureTakesReleasesAndDrags) {
  Open(1.0);
  RecordingPaintControl capturing;
  capturing.Attach(&window, view);
  // After the detach the two fields are filled in by hand. The object then knows its view but is
  // not the view's mouse handler, so whatever it logs can only have come through the capture.
  capturing.Detach();
  capturing.m_window = &window;
  capturing.m_view = view;
  LCocoaMouseCaptureImpl::SharedMouseCapture().SetCapture(&capturing, view);
  LHeadlessDriver::Drag(Screen(), 30, 25, 50, 25, 1);
  // The press is missing because the capture does not take it, and the drag is missing because
  // moves are not recorded. The release is at 50 - 20 = 30.
  EXPECT_EQ(capturing.Log(), "up@30,4");
  EXPECT_EQ(LCocoaViewBase::DraggedView(), nullptr);
  capturing.m_view = nullptr;
  // The capture is shared by the whole program and was given a pointer to a local object, so it
  // has to end before capturing goes out of scope.
  LCocoaMouseCaptureImpl::SharedMouseCapture().ReleaseCapture();
}

// Keys reach the first responder's control: key down first, then the character it types.
struct KeyCase {
  const char* name;
  uint32_t keysym;
  uint32_t modifiers;
  bool repeat;
  const char* expected;
};

// Letters are logged by the code of their capital, in hex: 'a' (61) becomes 41 and e9 becomes c9.
// The command modifier adds 10000, hence 10041. A keysym from 0x1000000 up carries a Unicode code
// point in its lower digits, so 0x1000416 is logged as 416.
const KeyCase kKeyCases[] = {
    {"a letter: key down, then its character", 'a', 0, false, "keydown:41 char:a keyup:41"},
    {"with the command modifier no character", 'a', kKeyModCtrl, false, "keydown:10041 keyup:10041"},
    {"a repeat goes to the repeat operation only", 'b', 0, true, "repeat:42 keyup:42"},
    {"a character above 255 never reaches the 8-bit operation", 0x1000416, 0, false, "keydown:416 keyup:416"},
    {"Latin-1 does", 0xe9, 0, false, "keydown:c9 char:\xe9 keyup:c9"},
};

TEST_F(PaintControlTest, KeysGoToTheControlWhenItHasTheFocus) {
  Open(1.0);
  LHeadlessDriver::Click(Screen(), 30, 25);  // the press makes it the first responder
  ASSERT_EQ(Screen()->FirstResponder(), view);
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    control.Clear();
    // The events are filled in field by field so that a case can also set isRepeat.
    LHeadlessInput down = LHeadlessInput::Of(LHeadlessInput::kKeyDown,
                                             static_cast<LHeadlessWindowPeer*>(Screen()->Peer()));
    down.key.keysym = c.keysym;
    down.key.baseKeysym = c.keysym;
    down.key.modifiers = c.modifiers;
    down.key.isRepeat = c.repeat;
    // The release copies the modifiers too, which is why the command case logs keyup:10041 and not
    // keyup:41.
    LHeadlessInput up = down;
    up.kind = LHeadlessInput::kKeyUp;
    Backend()->QueueInput(down);
    Backend()->QueueInput(up);
    LHeadlessDriver::Settle();
    EXPECT_EQ(control.Log(), c.expected);
  }
}

TEST_F(PaintControlTest, APressInTheControlEndsTheEditOfTheInputThatHadTheFocus) {
  Open(1.0);
  LCreateTextInput(&window, 40, "", {200, 200, 100, 24});
  LFocusControl(&window, 40);
  // Creating and focusing the input may log as well. Only what the click causes is to be compared.
  window.log.clear();
  LHeadlessDriver::Click(Screen(), 30, 25);
  EXPECT_EQ(window.Log(), "cmd:40 update update");  // its end-editing command (the control ID)
  EXPECT_EQ(Screen()->FirstResponder(), view);
}

TEST_F(PaintControlTest, ThePixelSizeFollowsTheFrameOnlyWhenItReallyChanges) {
  Open(2.0);
  // The log is not cleared between the steps of this test, so each expected string repeats the
  // earlier entries and shows that nothing was added.
  view->SetFrame({20, 20, 100, 50});
  EXPECT_EQ(control.Log(), "");  // the window's 200 x 100 pixels already
  // One point wider at scale 2 is two pixels: 101 * 2 = 202. The next call changes only the origin
  // and reports no size.
  view->SetFrame({20, 20, 101, 50});
  EXPECT_EQ(control.Log(), "size:202x100");
  view->SetFrame({30, 40, 101, 50});
  EXPECT_EQ(control.Log(), "size:202x100");
  view->SetHidden(true);
  view->SetHidden(false);
  EXPECT_EQ(control.Log(), "size:202x100 hide show");
}

TEST_F(PaintControlTest, APostedCommandReachesTheControlThroughItsView) {
  Open(1.0);
  view->PostCommandToPaintControl(77, 0, view);
  // The command is posted rather than called, so the event queue has to run before the log is
  // read.
  LHeadlessDriver::Settle();
  EXPECT_EQ(control.Log(), "cmd:77");
}

// The same control painted at both scales: every pixel where the picture says, and kept as a
// PNG file to look at.
TEST_F(PaintControlTest, ThePaintIsInPixelsAtEachScale) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    Open(scale);
    view->SetFrame({20, 20, 100, 50});
    LRenderedView shot;
    ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shot));
    // The green frame is two pixels wide at both scales and does not grow with them: 0 and 1 are
    // green and 2 is already red, and from the right w - 2 is green and w - 3 blue. The halves
    // meet at w / 2, so at scale 1 column 49 is red and column 50 blue.
    int w = static_cast<int>(100 * scale), h = static_cast<int>(50 * scale);
    ASSERT_EQ(shot.width, w);
    ASSERT_EQ(shot.height, h);
    EXPECT_EQ(shot.At(0, 0), 0xFF00A000u);
    EXPECT_EQ(shot.At(1, h - 1), 0xFF00A000u);
    EXPECT_EQ(shot.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(shot.At(w / 2 - 1, h / 2), 0xFFFF0000u);
    EXPECT_EQ(shot.At(w / 2, h / 2), 0xFF0000FFu);
    EXPECT_EQ(shot.At(w - 3, h - 3), 0xFF0000FFu);
    EXPECT_EQ(shot.At(w - 2, h - 3), 0xFF00A000u);
    // An unset and an empty variable both fall back to /tmp. The scale 2 picture gets its own
    // suffix, so it does not overwrite the first.
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/headless-paint-control" +
                       (scale > 1 ? "-2x" : "") + ".png";
    EXPECT_TRUE(shot.WritePng(path.c_str())) << path;
    window.Destroy();
  }
}

TEST_F(PaintControlTest, NothingIsPaintedForAWindowThatIsNotOpen) {
  Open(1.0);
  // Rendering still succeeds for a closing window, but the control is not asked to paint and the
  // pixels stay zero, which is fully transparent.
  window.m_closing = true;
  LRenderedView shot;
  ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shot));
  EXPECT_EQ(control.paints, 0);
  EXPECT_EQ(shot.At(10, 10), 0u);
  // Taken back before TearDown, which destroys the window in the ordinary way.
  window.m_closing = false;
}

// ---- The content view: key handler, modifiers, enabling ----

class RecordingKeys : public LKeyHandler {
 public:
  bool OnChar(char c) override { return Record(std::string("char:") + c); }
  bool OnKeyDown(uint32_t k) override { return Record("down:" + Hex(k)); }
  bool OnKeyRepeat(uint32_t k) override { return Record("repeat:" + Hex(k)); }
  bool OnKeyUp(uint32_t k) override { return Record("up:" + Hex(k)); }
  bool Record(const std::string& s) {
    log += (log.empty() ? "" : " ") + s;
    return takes;
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%x", v);
    return b;
  }
  std::string log;
  bool takes = false;
};

class ContentViewTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    content = static_cast<LCocoaWindowContentView*>(window.m_view);
    // A handler already attached is not replaced by another, so the slot has to be emptied before
    // keys can go in.
    content->SetKeyHandler(nullptr);
    content->SetKeyHandler(&keys);
  }
  void TearDown() override {
    // The content view belongs to the window, so the handler is taken off while that view still
    // exists.
    content->SetKeyHandler(nullptr);
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
  LCocoaWindowContentView* content = nullptr;
  RecordingKeys keys;
};

TEST_F(ContentViewTest, AnAttachedKeyHandlerIsNotReplacedByAnother) {
  RecordingKeys other;
  content->SetKeyHandler(&other);
  EXPECT_EQ(content->KeyHandler(), &keys);
  content->SetKeyHandler(nullptr);
  content->SetKeyHandler(&other);
  EXPECT_EQ(content->KeyHandler(), &other);
  // The local handler other is about to go out of scope, so the content view is given back the
  // fixture's handler, again by way of null.
  content->SetKeyHandler(nullptr);
  content->SetKeyHandler(&keys);
}

TEST_F(ContentViewTest, KeysReachTheKeyHandlerWithTheirCharacterUnlessTaken) {
  LHeadlessDriver::PressKey(window.m_platformWindow, 'q');
  EXPECT_EQ(keys.log, "down:51 char:q up:51");
  keys.log.clear();
  keys.takes = true;
  LHeadlessDriver::PressKey(window.m_platformWindow, 'q', kKeyModShift);
  // Shift adds 20000 to the key down, giving 20051, while the release arrives without it. The
  // character is missing because the handler took the key down.
  EXPECT_EQ(keys.log, "down:20051 up:51");
}

TEST_F(ContentViewTest, OnlyTheFirstChangedModifierIsReportedInTheOrderCommandShiftOptionControl) {
  // Shift and command change in the same event. Command comes first in the order, so only its
  // 10000 is reported and shift's 20000 is not.
  LHeadlessDriver::QueueModifiers(window.m_platformWindow, kKeyModShift | kKeyModCtrl);
  LHeadlessDriver::Settle();
  EXPECT_EQ(keys.log, "down:10000");
  keys.log.clear();
  // A modifier key pressed alone is a change of the modifiers, whichever backend reports it.
  LHeadlessDriver::QueueKeyDown(window.m_platformWindow, 0xffe9 /* Alt_L */, kKeyModShift | kKeyModCtrl);
  LHeadlessDriver::Settle();
  EXPECT_EQ(keys.log, "down:80000");
  keys.log.clear();
  // Three modifiers are released at once, and again only command is reported. The check after it
  // shows that no modifier bit remains in the last key, the unreported ones included.
  LHeadlessDriver::QueueModifiers(window.m_platformWindow, 0);
  LHeadlessDriver::Settle();
  EXPECT_EQ(keys.log, "up:10000");
  EXPECT_EQ(LCocoaViewBase::LastKeyPressed() & kLKeyModifierMask, 0u);
}

TEST_F(ContentViewTest, DisablingAllControlsKeepsTheOnesDisabledBeforeDisabled) {
  enum { kFirst = 10, kSecond = 11, kRadio = 12, kPaint = 13 };
  LCreateButton(&window, kFirst, "First", {10, 10, 80, 30});
  LCreateButton(&window, kSecond, "Second", {100, 10, 80, 30});
  LCreateRadioButton(&window, kRadio, "Radio", {10, 50, 80, 22});
  // This local control goes out of scope before TearDown destroys the window, so the test relies
  // on a control unhooking itself from its view.
  RecordingPaintControl paint;
  LCreatePaintControl(&window, kPaint, &paint, {10, 80, 100, 50});
  // Disabled on its own before the content view is. Enabling the content view later must bring
  // back the other three and leave this one as it was.
  LEnableControl(&window, kSecond, false);

  content->SetEnabled(false);
  for (int id : {kFirst, kSecond, kRadio, kPaint}) EXPECT_FALSE(LIsControlEnabled(&window, id)) << id;
  LHeadlessDriver::PressKey(window.m_platformWindow, 'q');
  EXPECT_EQ(keys.log, "");  // a disabled content view passes keys on
  content->SetEnabled(true);
  EXPECT_TRUE(LIsControlEnabled(&window, kFirst));
  EXPECT_FALSE(LIsControlEnabled(&window, kSecond));
  EXPECT_TRUE(LIsControlEnabled(&window, kRadio));
  EXPECT_TRUE(LIsControlEnabled(&window, kPaint));
}

TEST_F(ContentViewTest, RadioGroupsAreKeptOnceEachAndNullIsIgnored) {
  LStartRadioGroup(&window);
  LCocoaView* first = content->CurrentRadioButtonGroup();
  LStartRadioGroup(&window);
  LCocoaView* second = content->CurrentRadioButtonGroup();
  // Choosing a group that is already listed makes it current without adding it again, so the list
  // keeps its two entries in the order they were started.
  content->SetCurrentRadioButtonGroup(first);
  content->SetCurrentRadioButtonGroup(nullptr);
  EXPECT_EQ(content->CurrentRadioButtonGroup(), first);
  EXPECT_EQ(content->RadioButtonGroups(), (std::vector<LCocoaView*>{first, second}));
}

TEST_F(ContentViewTest, AnEmbeddedContentViewIsEnabledOnlyWhileItsParentIs) {
  RecordingWindow page;
  auto* inner = new LCocoaWindowContentView({0, 0, 100, 100}, &page);
  // With this set, the enabled state follows the view that holds the content view, although
  // SetEnabled is never called on inner itself.
  inner->SetIsParentEmbeddedWindow(true);
  content->AddSubview(inner);
  EXPECT_TRUE(inner->IsEnabled());
  content->SetEnabled(false);
  EXPECT_FALSE(inner->IsEnabled());
  content->SetEnabled(true);
  EXPECT_TRUE(inner->IsEnabled());
  inner->RemoveFromSuperview();
  // RemoveFromSuperview ends the parent's hold on the view; this gives up the test's own reference
  // from new.
  inner->Release();
}

TEST_F(ContentViewTest, AnEmbeddedContentViewScrolledInAScrollViewFollowsTheScrollViewsHolder) {
  RecordingWindow page;
  auto* scroll = new LCustomCocoaScrollView({0, 0, 100, 100}, 7);
  auto* inner = new LCocoaWindowContentView({0, 0, 300, 300}, &page);
  inner->SetIsParentEmbeddedWindow(true);
  // The scroll view now stands between inner and the outer content view, so the enabled state has
  // to be found further up than the direct holder.
  scroll->SetSubView(inner);
  content->AddSubview(scroll);
  EXPECT_TRUE(inner->IsEnabled());
  EXPECT_TRUE(scroll->IsEnabled());
  content->SetEnabled(false);
  EXPECT_FALSE(inner->IsEnabled());
  content->SetEnabled(true);
  EXPECT_TRUE(scroll->IsEnabled());
  scroll->RemoveFromSuperview();
  scroll->Release();
  // The scroll view and the view in it were created separately, so each needs its own release.
  inner->Release();
}

}  // namespace
