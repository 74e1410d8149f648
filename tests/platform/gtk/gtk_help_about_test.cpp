// The About dialog and the command bar's View drop-down as real GTK windows under Xvfb
// (screenshots kept in QM_SCREENSHOT_DIR), and desktop notifications through libnotify to
// python3-dbusmock's notification server on a private session bus: the Notify arguments, a second
// notification closing the first, ActionInvoked and NotificationClosed reaching the main window,
// and nothing once it closed.
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "app/desktop/about_box.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/notifications.h"
#include "app/desktop/report_launchers.h"
#include "foundation/settings/shared_settings.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/window/menus.h"

namespace {

class GtkAboutBoxTest : public GtkTest {};

TEST_F(GtkAboutBoxTest, TheAboutAndLicenceTabsAsTheUserSeesThem) {
  ASSERT_TRUE(LSetSharedSetting("Distributor", "Name", "Harbour Books Ltd"));
  ASSERT_TRUE(LSetSharedSetting("Distributor", "URL", "www.harbour.example"));
  LAboutBox box;
  // Queued before DoModal, since DoModal does not return until EndDialog is called. The checks
  // therefore run inside the dialog's own loop, with the window really on screen.
  LRunLater(nullptr, [&] {
    LCocoaWindow* w = box.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    for (int id : {kLAboutIcon, kLAboutProductName, kLAboutVersion, kLAboutDistributor, kLAboutWebLink, kLCmdCancel}) {
      LCocoaView* v = LFindControl(box.m_view, id);
      ASSERT_NE(v, nullptr) << id;
      // The shown frame follows the model only after GTK has laid the widgets out, so each control
      // gets up to 3000 ms to reach its place before it counts as wrong.
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); }, 3000))
          << id << ": shown " << v->Peer()->ShownFrame().x << "," << v->Peer()->ShownFrame().y << " "
          << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height << " model " << v->Frame().x
          << "," << v->Frame().y << " " << v->Frame().width << "x" << v->Frame().height;
    }
    ScreenshotOf(XidOf(w), "gtk-about-box");
    // Kept as the reference for both switches: the licence tab must make the window wider than
    // this, and going back must restore exactly this width.
    const double aboutWidth = w->Peer()->ShownFrame().width;
    // Both steps are made by hand: tab index 1 is selected, then the dialog is given the tab
    // control's command. Index 0 below takes the same path back.
    LTabViewSelectTab(&box, kLAboutTabs, 1);
    box.OnCommand(kLAboutTabs, 0);
    EXPECT_TRUE(WaitFor([&] { return w->Peer()->ShownFrame().width > aboutWidth; }));
    LCocoaView* text = LFindControl(box.m_view, kLAboutText);
    EXPECT_TRUE(WaitFor([&] { return LShownAsModel(text->Peer()->ShownFrame(), text->Frame()); }));
    ScreenshotOf(XidOf(w), "gtk-about-box-licence");
    LTabViewSelectTab(&box, kLAboutTabs, 0);
    box.OnCommand(kLAboutTabs, 0);
    EXPECT_TRUE(WaitFor([&] { return w->Peer()->ShownFrame().width == aboutWidth; }));
    box.EndDialog(kLCmdCancel);
  });
  // Ending with kLCmdCancel makes DoModal return false, which also shows that the queued steps ran
  // to their end.
  EXPECT_FALSE(box.DoModal(nullptr));
}

TEST_F(GtkAboutBoxTest, TheViewDropDownPopsUpWithItsItems) {
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  LCocoaWindow* w = main.m_platformWindow;
  ASSERT_TRUE(WaitFor([&] { return w->IsVisible() && w->Peer()->ShownFrame().width > 0; }));
  // The test owns the menu. PopUpAt gets only a raw pointer, so the menu has to live until that
  // call has returned.
  std::unique_ptr<LMenu> menu(BuildCommandBarDropDownMenu(3000, &main));
  ASSERT_NE(menu, nullptr);
  // Queued ahead of PopUpAt so that it runs while the menu is up. The Escape it sends dismisses
  // the menu and lets the test go on to CloseForQuit.
  LRunLater(nullptr, [&] {
    (void)WaitFor([] { return false; }, 700);  // the menu is mapped and drawn
    // The whole screen is taken because a GTK menu is an X window of its own and would be absent
    // from a picture of the main window.
    ScreenshotOf("root", "gtk-view-drop-down");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  LMenu::PopUpAt(menu.get(), &main, nullptr, false, 60, 60);
  ASSERT_TRUE(main.CloseForQuit());
}

// ---- Notifications on a private session bus ----

constexpr const char kBusName[] = "org.freedesktop.Notifications";
constexpr const char kPath[] = "/org/freedesktop/Notifications";

// Stands in for the main window and counts what reaches it: a click on a notification ends in
// ReservedHook41, a dismissal by the user in ReservedHook42.
class HookCountingDialog : public MainDialog {
 public:
  void ReservedHook41() override { ++clicks; }
  void ReservedHook42() override { ++dismissals; }
  int clicks = 0, dismissals = 0;
};

// One call recorded by the mock server, flattened for comparison. Calls() fills only what the
// method carries: CloseNotification sets just the id, and methods other than these two set the
// name alone.
struct NotifyCall {
  std::string method;
  std::string appName, summary, body;
  uint32_t id = 0;  // Notify's replaces_id, CloseNotification's id
  // Keys and labels alternate, so one action takes two entries: "default", "Open".
  std::vector<std::string> actions;
  // In milliseconds, while PostUserNotification takes seconds: 10 there arrives as 10000 here.
  int32_t timeout = 0;
};

// Runs a mock notification server as a child process and looks at it over the session bus. Tests
// post through the program's code, read back what the server recorded with Calls(), and answer as
// the server with Emit().
class GtkNotificationsTest : public GtkTest {
 protected:
  void SetUp() override {
    if (!getenv("QM_PRIVATE_SESSION_BUS")) GTEST_SKIP() << "needs a session bus of its own (scripts/xvfb-run-tests.sh)";
    GtkTest::SetUp();
    if (HasFatalFailure()) return;
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(m_bus, nullptr);
    std::vector<std::string> args = {"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"};
    // The pointers lead into the strings of args, so args must stay unchanged until posix_spawn
    // has returned. The list ends with a null pointer, as exec needs.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns the error number itself, so 0 means that the child was started.
    ASSERT_EQ(posix_spawn(&m_mock, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The spawn returns long before Python has claimed the bus name. A notification sent before
    // that would find no server, so the tests start only once the name is owned.
    ASSERT_TRUE(Poll([&] { return HasOwner(); }));
  }
  void TearDown() override {
    // Also runs after a skipped or failed SetUp, hence the guards. The one on m_mock matters most:
    // kill with -1 would signal every process the user may signal. waitpid then reaps the child so
    // that no zombie is left.
    if (m_mock > 0) {
      kill(m_mock, SIGTERM);
      waitpid(m_mock, nullptr, 0);
    }
    if (m_bus) g_object_unref(m_bus);
    GtkTest::TearDown();
  }
  // Turns the loop until the condition holds: the bus's replies are no events of the loop.
  bool Poll(const std::function<bool()>& condition, int patienceMs = kPatienceMs) {
    const int64_t start = backend->NowMs();
    while (!condition()) {
      // The condition is tested before the clock, so it is tried at least once. A condition that
      // is always false turns this into a plain pause that keeps the loop running, as the 500 ms
      // one below.
      if (backend->NowMs() - start > patienceMs) return false;
      backend->RunOnce(20);
    }
    return true;
  }
  bool HasOwner() {
    // Asks the bus itself, not the server, so it works while no server is running. A failed call
    // leaves owned at FALSE and reads as "no owner", which a polling caller simply tries again.
    GVariant* r = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kBusName),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    // Must be a gboolean: g_variant_get writes an int-sized value for "b", more than a bool holds.
    gboolean owned = FALSE;
    if (r) {
      g_variant_get(r, "(b)", &owned);
      g_variant_unref(r);
    }
    return owned;
  }
  // The calls the mock server took, in order (org.freedesktop.DBus.Mock.GetCalls).
  std::vector<NotifyCall> Calls() {
    std::vector<NotifyCall> calls;
    GVariant* r = g_dbus_connection_call_sync(m_bus, kBusName, kPath, "org.freedesktop.DBus.Mock", "GetCalls", nullptr,
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // A failed call looks like an empty record, so a condition that waits for a number of calls
    // just polls on.
    if (!r) return calls;
    GVariant* list = g_variant_get_child_value(r, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      GVariant* call = g_variant_get_child_value(list, i);
      NotifyCall c;
      const char* method = nullptr;
      GVariant* args = nullptr;
      guint64 stamp = 0;
      // "&s" lends a pointer into call, which is why the name is copied before call is released.
      // "@av" hands over a reference of its own, released below. The time stamp is not used but
      // needs its 64-bit place.
      g_variant_get(call, "(t&s@av)", &stamp, &method, &args);
      c.method = method;
      auto arg = [&](gsize n) { return g_variant_get_variant(g_variant_get_child_value(args, n)); };
      // Of Notify's eight arguments, 2 (the icon) and 6 (the hints) are not read. The count is
      // checked first because the indices below go up to 7.
      if (c.method == "Notify" && g_variant_n_children(args) == 8) {
        GVariant* v = nullptr;
        c.appName = g_variant_get_string(v = arg(0), nullptr), g_variant_unref(v);
        c.id = g_variant_get_uint32(v = arg(1)), g_variant_unref(v);
        c.summary = g_variant_get_string(v = arg(3), nullptr), g_variant_unref(v);
        c.body = g_variant_get_string(v = arg(4), nullptr), g_variant_unref(v);
        v = arg(5);
        for (gsize k = 0; k < g_variant_n_children(v); ++k) {
          GVariant* s = g_variant_get_child_value(v, k);
          c.actions.push_back(g_variant_get_string(s, nullptr));
          g_variant_unref(s);
        }
        g_variant_unref(v);
        c.timeout = g_variant_get_int32(v = arg(7)), g_variant_unref(v);
      } else if (c.method == "CloseNotification" && g_variant_n_children(args) == 1) {
        GVariant* v = arg(0);
        // The id is accepted as signed or unsigned, since a GVariant getter may be used only on a
        // value of its own type.
        c.id = g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(v)
                                                               : static_cast<uint32_t>(g_variant_get_int32(v));
        g_variant_unref(v);
      }
      g_variant_unref(args);
      g_variant_unref(call);
      calls.push_back(c);
    }
    g_variant_unref(list);
    g_variant_unref(r);
    return calls;
  }
  // Fetches the whole record anew at each call and keeps its order, so a condition built on it
  // sees calls that arrived since the last try.
  std::vector<NotifyCall> CallsOf(const char* method) {
    std::vector<NotifyCall> out;
    for (const NotifyCall& c : Calls())
      if (c.method == method) out.push_back(c);
    return out;
  }
  // The server's signal, sent from the server's own name as a real one would.
  void Emit(const char* signal, uint32_t id, GVariant* second) {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
    // The builder takes over a floating value, so callers pass a fresh g_variant_new_... result
    // and do not release it.
    g_variant_builder_add(&args, "v", second);
    // The signature follows the second argument: a string gives "us", as ActionInvoked's id and
    // action key, anything else "uu", as NotificationClosed's id and reason.
    GVariant* r = g_dbus_connection_call_sync(
        m_bus, kBusName, kPath, "org.freedesktop.DBus.Mock", "EmitSignal",
        g_variant_new("(sssav)", "org.freedesktop.Notifications", signal,
                      g_variant_is_of_type(second, G_VARIANT_TYPE_STRING) ? "us" : "uu", &args),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(r, nullptr) << signal;
    g_variant_unref(r);
  }
  // The server's id of the last Notify: it numbers them from 1.
  uint32_t LastId() { return static_cast<uint32_t>(CallsOf("Notify").size()); }

  GDBusConnection* m_bus = nullptr;
  pid_t m_mock = -1;
};

TEST_F(GtkNotificationsTest, TheServerGetsOneAtATimeAndItsSignalsReachTheMainWindow) {
  HookCountingDialog main;
  ASSERT_TRUE(main.CreateMainWindow(false));
  // The text comes first and the title second; they arrive as the body and the summary.
  main.PostUserNotification("Stock <b>list</b> & more", "Synchronization Error", 10);
  ASSERT_TRUE(Poll([&] { return CallsOf("Notify").size() == 1; }));
  NotifyCall first = CallsOf("Notify")[0];
  EXPECT_EQ(first.appName, "Quillmere");
  EXPECT_EQ(first.id, 0u);
  EXPECT_EQ(first.summary, "Synchronization Error");
  // The body is escaped because servers may read it as markup; the tags must appear to the user as
  // typed.
  EXPECT_EQ(first.body, "Stock &lt;b&gt;list&lt;/b&gt; &amp; more");
  EXPECT_EQ(first.actions, (std::vector<std::string>{"default", "Open"}));
  EXPECT_EQ(first.timeout, 10000);

  // A second notification closes the first before it is shown.
  main.PostUserNotification("Second", "Title", 10);
  ASSERT_TRUE(Poll([&] { return CallsOf("Notify").size() == 2; }));
  // Other methods the server recorded are left out, so only the order of showing and closing is
  // compared.
  std::vector<std::string> order;
  for (const NotifyCall& c : Calls())
    if (c.method == "Notify" || c.method == "CloseNotification") order.push_back(c.method);
  EXPECT_EQ(order, (std::vector<std::string>{"Notify", "CloseNotification", "Notify"}));
  ASSERT_EQ(CallsOf("CloseNotification").size(), 1u);
  EXPECT_EQ(CallsOf("CloseNotification")[0].id, 1u);

  // A click on it: the server's ActionInvoked, then activation 1.
  Emit("ActionInvoked", LastId(), g_variant_new_string("default"));
  EXPECT_TRUE(Poll([&] { return main.clicks == 1; }));
  // A dismissal by the user: NotificationClosed with reason 2, then activation 2.
  main.PostUserNotification("Third", "Title", 10);
  // LastId() counts the recorded Notify calls, so the new one must have arrived first; otherwise
  // the signal would carry the previous notification's id.
  ASSERT_TRUE(Poll([&] { return CallsOf("Notify").size() == 3; }));
  Emit("NotificationClosed", LastId(), g_variant_new_uint32(2));
  EXPECT_TRUE(Poll([&] { return main.dismissals == 1; }));
  // An expiry (reason 1) reports nothing.
  main.PostUserNotification("Fourth", "Title", 10);
  ASSERT_TRUE(Poll([&] { return CallsOf("Notify").size() == 4; }));
  Emit("NotificationClosed", LastId(), g_variant_new_uint32(1));
  // Once the window closed, a click on what it showed reaches nothing.
  main.PostUserNotification("Fifth", "Title", 10);
  ASSERT_TRUE(Poll([&] { return CallsOf("Notify").size() == 5; }));
  // Taken while the window is still open, so that the late click names the notification it really
  // showed.
  const uint32_t fifth = LastId();
  ASSERT_TRUE(main.CloseForQuit());
  Emit("ActionInvoked", fifth, g_variant_new_string("default"));
  (void)Poll([] { return false; }, 500);
  Settle();
  // Still the one click from the second notification: the click sent after closing was not
  // counted.
  EXPECT_EQ(main.clicks, 1);
  // Only the reason 2 closing counted. Had the expiry been reported as well, this would be 2.
  EXPECT_EQ(main.dismissals, 1);
}

TEST_F(GtkNotificationsTest, WithoutAServerTheManagerStaysIdle) {
  kill(m_mock, SIGTERM);
  waitpid(m_mock, nullptr, 0);
  // The child is already reaped, so TearDown must not signal that process number again; it may
  // belong to another process by then.
  m_mock = -1;
  // The bus has to notice that the server is gone before the manager is tried, or the name could
  // still seem to be owned.
  ASSERT_TRUE(Poll([&] { return !HasOwner(); }));
  LUserNotificationManager manager(nullptr);
  manager.SendNotification("text", "title", "", 5);
  EXPECT_FALSE(manager.IsShowing());
}

}  // namespace
