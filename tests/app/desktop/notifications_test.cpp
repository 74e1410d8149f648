// User notifications headless: one at a time with numbered identifiers, removed after their
// time-out, a click and a dismissal reaching the main window on a later turn and nothing once it
// closes, texts made safe (markup escaped, megabytes cut at a character, broken bytes replaced),
// and no server leaving the manager idle.
#include <gtest/gtest.h>

#include <string>

#include "app/desktop/main_dialog.h"
#include "app/desktop/notifications.h"
#include "foundation/text/unicode.h"
#include "tests/support/headless_fixture.h"

namespace {

class HookCountingDialog : public MainDialog {
 public:
  void ReservedHook41() override { ++clicks; }
  void ReservedHook42() override { ++dismissals; }
  int clicks = 0, dismissals = 0;
};

class NotificationsTest : public HeadlessTest {
 protected:
  // Runs the loop until the virtual clock has moved on by ms.
  void RunFor(int64_t ms) {
    const int64_t end = Backend()->NowMs() + ms;
    while (Backend()->NowMs() < end) Backend()->RunOnce(end - Backend()->NowMs());
  }
  const LHeadlessBackend::NotificationEvent& Last() { return Backend()->NotificationEvents().back(); }
};

TEST_F(NotificationsTest, OneAtATimeEachRemovedAfterItsTimeOut) {
  HookCountingDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  window.PostUserNotification("The stock list could not be read.", "Synchronization Error", 10);
  ASSERT_EQ(Backend()->NotificationEvents().size(), 1u);
  const std::string first = Last().content.identifier;
  EXPECT_EQ(Last().content.title, "Synchronization Error");
  EXPECT_EQ(Last().content.text, "The stock list could not be read.");
  EXPECT_EQ(Last().content.subtitle, "");
  EXPECT_EQ(Last().content.timeoutSeconds, 10);
  EXPECT_EQ(first.rfind("LNOTIFICATION_Quillmere_", 0), 0u);

  // The second takes the first away; their numbers follow each other.
  window.PostUserNotification("Second", "Title", 10);
  const auto& events = Backend()->NotificationEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_FALSE(events[1].delivered);
  const std::string second = events[2].content.identifier;
  EXPECT_EQ(std::stoul(second.substr(24)), std::stoul(first.substr(24)) + 1);

  RunFor(9000);
  EXPECT_TRUE(Backend()->NotificationShown());
  RunFor(1500);
  EXPECT_FALSE(Backend()->NotificationShown());
  EXPECT_FALSE(window.Notifications()->IsShowing());
  ASSERT_TRUE(window.CloseForQuit());
}

TEST_F(NotificationsTest, AClickAndADismissalReachTheWindowLaterAndNothingOnceItCloses) {
  HookCountingDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  window.PostUserNotification("text", "title", 10);
  ASSERT_TRUE(Backend()->EndNotification(kLNotificationClicked));
  EXPECT_EQ(window.clicks, 0) << "reported on a later turn of the loop";
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.clicks, 1);
  EXPECT_FALSE(Backend()->NotificationShown());
  EXPECT_FALSE(Backend()->EndNotification(kLNotificationClicked)) << "nothing is on show any more";

  window.PostUserNotification("text", "title", 10);
  ASSERT_TRUE(Backend()->EndNotification(kLNotificationDismissed));
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.dismissals, 1);
  EXPECT_EQ(window.clicks, 1);

  // A click queued as the window closes arrives at a window that is gone: nothing happens.
  window.PostUserNotification("text", "title", 10);
  ASSERT_TRUE(Backend()->EndNotification(kLNotificationClicked));
  ASSERT_TRUE(window.CloseForQuit());
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.clicks, 1);
  window.PostUserNotification("after", "shut down", 10);
  EXPECT_FALSE(Backend()->NotificationShown());
}

TEST_F(NotificationsTest, TextsAreEscapedForTheBodyMarkupAndCutAtCharacters) {
  LUserNotificationManager manager(nullptr);
  manager.SendNotification("<b>Smith & Sons</b> \"owe\" 'you'", "A & B <i>", nullptr, 5);
  EXPECT_EQ(Last().content.text, "&lt;b&gt;Smith &amp; Sons&lt;/b&gt; &quot;owe&quot; &apos;you&apos;");
  EXPECT_EQ(Last().content.title, "A & B <i>") << "the title is plain text for the server";

  // A megabyte of three-byte characters: cut before the character that passes the limit.
  std::string big;
  for (int i = 0; i < 350000; ++i) big += "\xE2\x82\xAC";
  manager.SendNotification(big.c_str(), std::string(5000, 'T').c_str(), "", 5);
  EXPECT_EQ(Last().content.text.size(), kLNotificationTextLimit / 3 * 3);
  EXPECT_TRUE(LIsValidUtf8(Last().content.text.data(), Last().content.text.size()));
  EXPECT_EQ(Last().content.title.size(), 259u);

  // Broken bytes and control bytes never reach the server.
  manager.SendNotification("a\x01" "b\xFF" "c\xC3" "\nd\x7F", "t\tt", "", 0);
  EXPECT_EQ(Last().content.text, "a b\xEF\xBF\xBD" "c\xEF\xBF\xBD\nd ");
  EXPECT_EQ(Last().content.title, "t t");
  EXPECT_EQ(Last().content.timeoutSeconds, 1);
}

TEST_F(NotificationsTest, WithoutAServerNothingIsShownAndTheManagerStaysIdle) {
  Backend()->SetNotificationServer(false);
  LUserNotificationManager manager(nullptr);
  manager.SendNotification("text", "title", "", 5);
  manager.SendNotification("text", "title", "", 5);
  EXPECT_FALSE(manager.IsShowing());
  EXPECT_FALSE(Backend()->NotificationShown());
  EXPECT_EQ(manager.LastIdentifier().rfind("LNOTIFICATION_Quillmere_", 0), 0u);
}

}  // namespace
