// Top-level windows and their manager: what the close box, keys, activation, screens and full
// screen reach in the window object, and the panel rules.
#include "platform/views/window.h"

#include <gtest/gtest.h>

#include "platform/views/associated_data.h"
#include "platform/views/key_values.h"
#include "platform/views/window_manager.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

class WindowTest : public HeadlessTest {
 protected:
  void TearDown() override {
    // Several tests close the window themselves, so only a window that still has its view is
    // destroyed here.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
};

TEST_F(WindowTest, CreationCentresTheWindowOnWholePixelsAndTiesItToItsObject) {
  Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 25, 1000, 775}, 2.0}});
  // The size is in pixels: 401 x 301 at scale 2 is 200.5 x 150.5 points. Centred, x is (1000 -
  // 200.5) / 2 = 399.75 and y is 25 + (775 - 150.5) / 2 = 337.25. Both move to the next half
  // point, 400 and 337.5, so that the edges fall on whole pixels.
  window.CreateCocoaWindow(401, 301, 15, false, nullptr);
  LCocoaWindow* w = window.m_platformWindow;
  ASSERT_NE(w, nullptr);
  // 200.5 x 150.5 points centred in the visible frame, every edge on a half point.
  EXPECT_EQ(w->Frame(), (LPointRect{400, 337.5, 200.5, 150.5}));
  EXPECT_EQ(LWindowOfContentView(window.m_view), &window);
  EXPECT_TRUE(window.m_topLevel);
  EXPECT_EQ(w->CollectionBehavior() & kLCollectionFullScreenAuxiliary, kLCollectionFullScreenAuxiliary);
  // The character cell: 7 x 16 points measured, twice that in pixels at 2x.
  EXPECT_EQ(window.m_charWidthPoints, 7);
  EXPECT_EQ(window.m_charHeightPoints, 16);
  EXPECT_EQ(window.m_charWidthPixels, 14);
  EXPECT_EQ(window.m_charHeightPixels, 32);
  // Creating the window does not show it, yet it already counts as open.
  EXPECT_FALSE(w->IsVisible());
  EXPECT_TRUE(window.IsOpen());
}

TEST_F(WindowTest, TheCloseBoxAsksCanCloseThenOnClose) {
  window.Open();
  window.canClose = false;
  LHeadlessDriver::ClickCloseBox(window.m_platformWindow);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.m_platformWindow->IsKeyWindow());
  EXPECT_NE(window.Log().find("canclose"), std::string::npos);
  // The log contains canclose, so a plain search for close would find that. Blanks around the log
  // and around the word make it match whole entries only, the first and last included.
  std::string words = " ";
  words += window.Log();
  words += ' ';
  EXPECT_EQ(words.find(" close "), std::string::npos);  // no OnClose

  window.canClose = true;
  window.log.clear();
  LHeadlessDriver::ClickCloseBox(window.m_platformWindow);
  EXPECT_EQ(window.Log(), "canclose close destroy");
  EXPECT_FALSE(window.IsOpen());
  EXPECT_TRUE(Backend()->Windows().empty());
}

TEST_F(WindowTest, ActivationReportsInTheirOrder) {
  window.Open();
  window.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "tip-hidden update activate");
  RecordingWindow other;
  other.Open();
  window.log.clear();
  // Activating the other window is what takes the key state from the first, whose log then ends in
  // deactivate.
  LHeadlessDriver::Activate(other.m_platformWindow);
  EXPECT_EQ(window.Log(), "tip-hidden update deactivate");
  EXPECT_TRUE(other.m_platformWindow->IsKeyWindow());
  // The fixture destroys only its own window, so a test has to close any other it opens.
  other.Destroy();
}

TEST_F(WindowTest, ADisabledWindowNeverBecomesKey) {
  window.Open();
  window.m_platformWindow->SetEnabled(false);
  LHeadlessDriver::Activate(window.m_platformWindow);
  EXPECT_FALSE(window.m_platformWindow->IsKeyWindow());
  // Deactivate contains activate, so this one search rules out both entries.
  EXPECT_EQ(window.Log().find("activate"), std::string::npos);
}

TEST_F(WindowTest, KeysReachTheShortcutTableAndEscapeCancelsWhenAsked) {
  // The first row is the command bit 10000 plus 53, the code of a capital S. The second is the one
  // F5 reaches. Being static, the rows outlast the test body and are still there when TearDown
  // destroys the window.
  static const LShortcutRow rows[] = {{0x10053, 0, 0, 601}, {0x60000000, 0, 0, 602}};
  window.SetShortcutTable(rows, 2);
  window.Open();
  LHeadlessDriver::PressKey(window.m_platformWindow, 's', kKeyModCtrl);
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xffc2);  // F5
  EXPECT_EQ(window.Log(), "cmd:601 update update cmd:602 update update");

  // Escape without closing by Escape does nothing; with it, the Cancel code is sent.
  window.log.clear();
  LHeadlessDriver::PressKey(window.m_platformWindow, kLKeysymEscape);
  EXPECT_EQ(window.Log(), "");
  window.m_manager->SetCloseWindowByEsc(true);
  LHeadlessDriver::PressKey(window.m_platformWindow, kLKeysymEscape);
  // Unlike the close box, this path logs no close between canclose and destroy.
  EXPECT_EQ(window.Log(), "cmd:1852797985 canclose destroy");
}

TEST_F(WindowTest, ABareSpaceKeyEquivalentIsTakenByTheWindow) {
  static const LShortcutRow rows[] = {{0x20, 0, 0, 700}};
  window.SetShortcutTable(rows, 1);
  window.Open();
  // A bare space is reported as handled although row 700 asks for that very key, so the command is
  // never sent. With shift added, the window no longer claims it.
  LKeyEventData space;
  space.keysym = space.baseKeysym = 0x20;
  EXPECT_TRUE(window.m_platformWindow->PerformKeyEquivalent(space));
  LHeadlessDriver::PressKey(window.m_platformWindow, 0x20);
  EXPECT_EQ(window.Log(), "");
  space.modifiers = kKeyModShift;
  EXPECT_FALSE(window.m_platformWindow->PerformKeyEquivalent(space));
}

TEST_F(WindowTest, ClosingAWindowRemovesItsChildWindows) {
  window.Open();
  RecordingWindow a, b;
  a.Open(true);
  b.Open(true);
  window.m_platformWindow->AddChildWindow(a.m_platformWindow);
  window.m_platformWindow->AddChildWindow(b.m_platformWindow);
  EXPECT_EQ(window.m_platformWindow->ChildWindows().size(), 2u);
  // The children lose their parent link but are not closed with it, so the test still has to
  // destroy both.
  window.Destroy();
  EXPECT_EQ(a.m_platformWindow->ParentWindow(), nullptr);
  EXPECT_EQ(b.m_platformWindow->ParentWindow(), nullptr);
  EXPECT_TRUE(a.IsOpen());
  a.Destroy();
  b.Destroy();
}

TEST_F(WindowTest, MovingToAScreenOfAnotherScaleChangesThePixelCell) {
  // Three screens side by side, each 1000 points wide. The first move goes from scale 1 to 2, the
  // second between two screens of scale 2.
  Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1.0},
                         {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}, 2.0},
                         {{2000, 0, 1000, 800}, {2000, 0, 1000, 800}, 2.0}});
  window.Open();
  LCocoaView* control = new LCocoaView({0, 0, 10, 10});
  window.m_view->AddSubview(control);
  int remeasured = 0;
  // The observer hears about every view, so it counts only notices for this one. It refers to
  // local variables and must be removed before the test returns.
  uint64_t token = LCocoaApplication::Shared().Notifications().AddObserver(
      kLViewFrameDidChange, [&](LCocoaObject* o) { remeasured += o == control; });
  EXPECT_EQ(window.m_charWidthPixels, 7);
  // The control's frame stays the same in points, but the new scale makes the window announce it
  // once so that pixel sizes are worked out again. The next move keeps the scale and announces
  // nothing.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {1100, 100, 200, 150});
  EXPECT_EQ(window.m_charWidthPixels, 14);
  EXPECT_EQ(window.m_charHeightPixels, 32);
  EXPECT_EQ(remeasured, 1);
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {2100, 100, 200, 150});
  EXPECT_EQ(remeasured, 1);
  LCocoaApplication::Shared().Notifications().RemoveObserver(token);
  control->Release();
}

TEST_F(WindowTest, AManagerWithoutAScreenKeepsZeroPixelCells) {
  auto* platform = new LCocoaWindowImpl({0, 0, 100, 100}, 3);
  // The cell in points comes from measuring the font and needs no screen. The cell in pixels needs
  // a screen's scale, so it stays 0.
  platform->SetHasScreen(false);
  auto* manager = new LMacWindowManager(platform, &window);
  EXPECT_EQ(manager->CharWidthPixels(), 0);
  EXPECT_EQ(manager->CharWidthPoints(), 7);
  // The fixture's window was never opened and only lent to this manager, so the link is cut before
  // the manager is released.
  manager->SetLlibWindow(nullptr);
  manager->Release();
  platform->Close();
}

TEST_F(WindowTest, ClosingInFullScreenLeavesFullScreenFirst) {
  window.Open();
  LCocoaWindow* platform = window.m_platformWindow;
  // The close box ends with the window object letting go of its platform window. This extra
  // reference keeps it valid for the checks afterwards and is given up on the last line.
  platform->Retain();
  platform->ToggleFullScreen();
  LHeadlessDriver::Settle();
  EXPECT_TRUE(platform->IsInFullScreen());
  window.log.clear();
  LHeadlessDriver::ClickCloseBox(platform);
  // CanClose agreed; the window left full screen and OnClose ran after the transition.
  EXPECT_FALSE(platform->IsInFullScreen());
  EXPECT_EQ(window.Log(), "canclose close destroy");
  EXPECT_TRUE(platform->IsClosed());
  platform->Release();
}

TEST_F(WindowTest, PanelRules) {
  // With true the platform window is a panel, which the cast below depends on; the style 0 makes
  // it borderless.
  window.Open(true, 0);
  auto* panel = static_cast<LCocoaPanelImpl*>(window.m_platformWindow);
  // A borderless panel becomes key exactly when enabled.
  EXPECT_TRUE(panel->CanBecomeKeyWindow());
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->CanBecomeKeyWindow());
  panel->SetEnabled(true);

  // Auto-close raises the level and gives back the old one; level 0 comes back as floating.
  panel->SetAutoCloseOnFocusLost(true);
  EXPECT_EQ(panel->Level(), kLPopUpMenuWindowLevel);
  panel->SetAutoCloseOnFocusLost(false);
  EXPECT_EQ(panel->Level(), kLFloatingWindowLevel);

  // A floating panel that is hidden when the program resigns active keeps floating.
  panel->SetFloatingPanel(true);
  // Whether the panel is visible when the program becomes inactive decides the outcome, so the
  // same round is run hidden first and then shown.
  panel->OrderOut();
  LCocoaApplication::Shared().SetActive(false);
  EXPECT_TRUE(panel->IsFloatingPanel());
  LCocoaApplication::Shared().SetActive(true);
  EXPECT_TRUE(panel->IsFloatingPanel());
  // A visible one stops floating while the program is inactive, and floats again afterwards.
  panel->OrderFront();
  LCocoaApplication::Shared().SetActive(false);
  EXPECT_FALSE(panel->IsFloatingPanel());
  LCocoaApplication::Shared().SetActive(true);
  EXPECT_TRUE(panel->IsFloatingPanel());
  panel->SetFloatingPanel(false);

  // While text is edited in a panel, an unhandled key equivalent is kept from the menus.
  struct TextField : LCocoaView {
    using LCocoaView::LCocoaView;
    // This override is all that makes the plain view count as a text editor for the panel.
    bool IsTextEditor() const override { return true; }
  };
  auto* field = new TextField({0, 0, 50, 20});
  window.m_view->AddSubview(field);
  LKeyEventData key;
  key.keysym = key.baseKeysym = 'q';
  key.modifiers = kKeyModCtrl;
  // The same key is tried before and after the field becomes first responder. Nothing handles it
  // either time, and only the focus turns the answer from false to true.
  EXPECT_FALSE(panel->PerformKeyEquivalent(key));
  panel->MakeFirstResponder(field);
  EXPECT_TRUE(panel->PerformKeyEquivalent(key));
  field->Release();
}

TEST_F(WindowTest, AppActivationCommandsReachTheWindow) {
  window.Open();
  window.m_manager->HandleAppActivation(801);
  // Registering the two commands sends nothing by itself. The log follows the order of the events,
  // so 802 for becoming inactive comes before 801, although 801 was registered first.
  window.m_manager->HandleAppDeactivation(802);
  LCocoaApplication::Shared().SetActive(false);
  LCocoaApplication::Shared().SetActive(true);
  EXPECT_EQ(window.Log(), "cmd:802 update update cmd:801 update update");
}

}  // namespace
