// The Web Access page and its Advanced Routing Options dialog as real GTK windows under Xvfb,
// the sheet opened from the main window's Settings... command: a routing error shows the
// knowledge-base article it names beside it; in the dialog, worked with the keyboard only, choosing
// the public mode "automatic" behind a private address asks a real test service on loopback for
// the public address ("Determining Public IP"), a service that cannot be reached keeps the private
// address after "IP Detection Failed", and Help opens both routing articles through a recording
// stand-in for the desktop's opener; nothing is drawn across Test Connection. Screenshots kept in
// QM_SCREENSHOT_DIR (GDK_SCALE 1 and 2).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "app/service/web_access_setup.h"
#include "foundation/settings/settings_store.h"
#include "net/web_links.h"
#include "options/settings_pages.h"
#include "platform/views/controls.h"
#include "platform/views/view.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/support/net_peers.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"
#include "windows/options/options_sheet.h"

namespace {

// The address of an interface behind a router, as the dialog is to see this computer.
void GtkRoutingPrivateInterface(std::string* out, bool* isPrivate) {
  *out = "192.168.1.5";
  *isPrivate = true;
}

class GtkOptionsRoutingTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_saved = LGetWebAccessHooks();
    LInstallWebAccessHooks();
    LWebAccessHooks hooks = LGetWebAccessHooks();
    hooks.interfaceAddress = &GtkRoutingPrivateInterface;
    LSetWebAccessHooks(hooks);
    LInstallProgressWindow();
    // A stand-in for xdg-open that appends what it is given.
    m_bin = LTestHome() + "/routing-opener";
    mkdir(m_bin.c_str(), 0700);
    LTestWriteFile(m_bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.record\"\n");
    chmod((m_bin + "/xdg-open").c_str(), 0700);
    m_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_bin + ":" + m_path).c_str(), 1);
  }
  void TearDown() override {
    m_boxes.stopped = true;
    setenv("PATH", m_path.c_str(), 1);
    LSetWebAccessHooks(m_saved);
    LSetProgressTaskRunner(nullptr);
    for (const char* key : {"PublicEnabled"}) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
    for (const char* key : {"PublicAddressMode", "TestService", "Error", "ErrorKB", "Tested"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Routing", key);
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, kLWebLinksSection, kLKnowledgeBaseSetting);
    GtkWindowTest::TearDown();
  }
  void Shot(LWindow* w, const char* name) {
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), name);
  }
  // What the opener stand-in was given, once it has written count lines (patience, not a measure).
  std::string Opened(size_t count) {
    std::string got;
    for (int i = 0; i < 1000; ++i) {
      got = LTestReadFile(m_bin + "/xdg-open.record");
      size_t lines = 0;
      for (char c : got) lines += c == '\n';
      if (lines >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }

  LWebAccessHooks m_saved;
  std::string m_bin, m_path;
  LReturnOnMessageBoxes m_boxes;
};

TEST_F(GtkOptionsRoutingTest, TheRoutingErrorLinksItsArticleAndAutomaticPublicAddressesAreDetected) {
  OpenBusiness("gtk-options-routing", {{"Misc/Company.dat", "Name=Harbour%20Books"}});
  LTestScriptedServer service(
      [](int fd, const std::atomic<bool>&) {
        (void)LTestScriptedServer::ReadHead(fd);
        LTestScriptedServer::WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello\nIP 203.0.113.7\r\n");
      },
      4);
  const std::string serviceUrl = "http://127.0.0.1:" + std::to_string(service.Port()) + "/cgi-bin/pingme.exe";
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "TestService", serviceUrl.c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, kLKnowledgeBaseSetting, "https://support.example.org/kb/%d"));
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "Error", "The router did not answer the port mapping request."));
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "ErrorKB", "10240"));
  ASSERT_TRUE(LSetCurrentUserSetting("Routing", "PublicAddressMode", "3"));

  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  ASSERT_TRUE(WaitFor([&] { return main.m_platformWindow->IsVisible(); }));
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "PublicEnabled", "1"));
  ASSERT_TRUE(main.Business().Open(m_folder.c_str()));
  std::string detected, kept;
  WhenShown("Quillmere Settings", [&](LWindow* w) {
    auto* sheet = static_cast<LOptionsSheet*>(w);
    LOptionsPage* page = sheet->PageOfIndex(kOptionsWebAccess);
    ASSERT_TRUE(page);
    sheet->SelectPageOfTreeItem(page->TreeItem());
    Settle();
    char text[260];
    EXPECT_STREQ(LGetControlText(page, 10022, text, sizeof text), "https://support.example.org/kb/10240");
    // The status beside an error is red.
    auto* status = static_cast<LCocoaTextStaticImpl*>(LFindControl(page->m_view, 10019));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->HasTextColor());
    EXPECT_EQ(status->TextColor()[0], 1.0);
    EXPECT_EQ(status->TextColor()[1], 0.0);
    for (int id : {10021, 10022}) {
      LCocoaView* shown = LFindControl(page->m_view, id);
      ASSERT_NE(shown, nullptr) << id;
      EXPECT_FALSE(shown->IsHidden()) << id;
    }
    ASSERT_TRUE(WaitFor([&] { return sheet->m_platformWindow->IsKeyWindow(); }));
    LCocoaView* button = LFocusControl(page, 10024);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(WaitFor([&] { return sheet->m_platformWindow->FirstResponder() == button; }));
    Shot(sheet, "gtk-options-routing-page");
    WhenShown("Advanced Routing Options", [&](LWindow* d) {
      // "Automatic" (mode 0) behind a private address: the test service tells the public one.
      // Tab from the public port to its mode's pull-down, Home chooses "Static IP (auto detect)".
      FocusForTyping(d, 111);
      Key("Tab");
      Key("Home");
      EXPECT_TRUE(WaitFor([&] {
        char value[260];
        return std::string(LGetControlText(d, 116, value, sizeof value)) == "203.0.113.7";
      }));
      char value[260];
      detected = LGetControlText(d, 116, value, sizeof value);
      Shot(d, "gtk-options-routing-dialog");
      // The separator above the standard buttons runs below Test Connection, not across it.
      LCocoaView* test = LFindControl(d->m_view, 120);
      LCocoaView* line = LFindControl(d->m_view, kLSeparatorId);
      ASSERT_TRUE(test && line);
      EXPECT_GT(line->Peer()->ShownFrame().y, test->Peer()->ShownFrame().y + test->Peer()->ShownFrame().height);
      // A test service that cannot be reached: told, and the private address stays.
      const std::string closed = "http://127.0.0.1:" + std::to_string(LTestFreePort()) + "/x";
      ASSERT_TRUE(LSetCurrentUserSetting("Routing", "TestService", closed.c_str()));
      m_boxes.Start(this);
      FocusForTyping(d, 111);
      Key("Tab");
      Key("Down");
      EXPECT_TRUE(WaitFor([&] { return !m_boxes.titles.empty(); }));
      EXPECT_TRUE(WaitFor([&] {
        char now[260];
        return std::string(LGetControlText(d, 116, now, sizeof now)) == "192.168.1.5";
      }));
      kept = LGetControlText(d, 116, value, sizeof value);
      m_boxes.stopped = true;
      // Help opens both articles on routing.
      FocusForTyping(d, kLCmdHelp);
      Key("space");
      KeyTo(d, "Escape");
      EXPECT_TRUE(WaitFor([&] { return !d->IsOpen(); }));
      if (d->IsOpen()) d->EndDialog(kLCmdCancel);
    });
    Key("space");
    KeyTo(sheet, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(LDispatchMainCommand(main, 1042));
  EXPECT_EQ(detected, "203.0.113.7");
  EXPECT_EQ(kept, "192.168.1.5");
  EXPECT_EQ(m_boxes.titles, std::vector<std::string>{"IP Detection Failed"});
  // The two openers run apart, so either may write first.
  const std::string opened = Opened(2);
  EXPECT_TRUE(opened == "https://support.example.org/kb/10234\nhttps://support.example.org/kb/10235\n" ||
              opened == "https://support.example.org/kb/10235\nhttps://support.example.org/kb/10234\n")
      << opened;
  main.Business().CloseTables();
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
