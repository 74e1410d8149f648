// The sending dialogs as real GTK windows: each opens modally with its labels, fields and buttons
// at their model frames (check boxes and radio buttons draw their marks inside a wider frame) and
// is kept as a screenshot (QM_SCREENSHOT_DIR); real typing into the address prompt is
// refused with its bubble, then accepted by Return.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/settings/settings_store.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/window.h"

namespace {

LWindow* Modal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

class GtkMailDialogsTest : public GtkTest {
 protected:
  // Escape on the real keyboard cancels the dialog that has the focus.
  void PressEscape() { EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0); }
  // Waits for the modal dialog to show, checks that its controls stand at their model frames,
  // keeps a screenshot, then runs then (in the dialog's loop).
  void ShowAndShoot(const char* name, const std::vector<int>& ids, std::function<void(LWindow*)> then) {
    LRunLater(nullptr, [=, this] {
      LWindow* w = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        w = Modal();
        return w && w->m_platformWindow->IsKeyWindow() && w->m_platformWindow->Peer()->ShownFrame().width > 0;
      }));
      for (int id : ids) {
        LCocoaView* v = LFindControl(w->m_view, id);
        ASSERT_TRUE(v) << id;
        EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); })) << name << " " << id;
      }
      ScreenshotOf(XidOf(w->m_platformWindow), name);
      then(w);
    });
  }
};

TEST_F(GtkMailDialogsTest, EachDialogShowsItsControlsWhereTheModelPutsThem) {
  LShortString address("ann@example.com");
  bool remember = true, attach = false;
  LLongString comment;
  ShowAndShoot("gtk-email-address", {102, 103, 106, 107, int(kLCmdOK), int(kLCmdCancel)},
               [this](LWindow*) { PressEscape(); });
  EXPECT_FALSE(LAskEmailAddress(nullptr, &address, &remember, &comment, "Save this as email address for Ann Baker"));

  LShortString number("01132000");
  ShowAndShoot("gtk-fax-number", {102, 103, int(kLCmdOK)}, [this](LWindow*) { PressEscape(); });
  EXPECT_FALSE(LAskFaxNumber(nullptr, &number, &remember, "Save as customer fax number"));

  ShowAndShoot("gtk-email-details", {102, 103, 106, 111, 112},
               [this](LWindow*) { PressEscape(); });
  EXPECT_FALSE(AskEmailDetails(nullptr, &address, &remember, &attach, &comment, nullptr, 0));

  ASSERT_TRUE(LSetCurrentUserSetting("Email", "DefaultsSet", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "UseSMTPHost", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "MailSMTPHost", "smtp.gmail.com"));
  ShowAndShoot("gtk-email-settings", {101, 111, 113, 114, 115, 116, 122, 123, 124},
               [this](LWindow*) { PressEscape(); });
  EXPECT_FALSE(LRunEmailSettingsDlg(nullptr));

  ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example"));
  ShowAndShoot("gtk-fax-settings", {103, 107, 108, 109}, [this](LWindow*) { PressEscape(); });
  EXPECT_FALSE(LRunFaxSettingsDlg(nullptr));
  for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost"}) {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
  }
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
}

TEST_F(GtkMailDialogsTest, RealTypingIsRefusedWithTheBubbleThenSentByReturn) {
  LShortString address;
  bool remember = false;
  LLongString comment;
  bool refused = false;
  ShowAndShoot("gtk-email-address-typed", {103}, [&](LWindow* w) {
    FocusForTyping(w, 103);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "30", "ann@example.com,"}), 0);
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    LRunLater(nullptr, [&, w] {
      refused = WaitFor([&] { return w->BubbleTipTarget() == 103; });
      EXPECT_EQ(w->BubbleTipText(), "Please enter a valid email address");
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-email-address-refused");
      FocusForTyping(w, 103);
      EXPECT_EQ(Run({"xdotool", "key", "BackSpace"}), 0);
      EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    });
  });
  ASSERT_TRUE(LAskEmailAddress(nullptr, &address, &remember, &comment, nullptr));
  EXPECT_TRUE(refused);
  EXPECT_STREQ(address.c_str(), "ann@example.com");
}

}  // namespace
