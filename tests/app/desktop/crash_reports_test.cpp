// Crash reports headless: the dialog shows the machine facts and the report it would send, uploads
// after "Send" to a loopback HTTPS server (python3 ssl) and deletes the report only when the server
// confirmed it; http:// addresses, failing, redirecting and stalling servers send nothing or keep
// the report. A run-lock file a killed run left makes the next start ask once.
#include "app/desktop/crash_reports.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>

#include "app/desktop/main_dialog.h"
#include "app/desktop/main_window.h"
#include "foundation/settings/settings_store.h"
#include "net/tls_session.h"
#include "platform/views/controls.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// Answers by its path: /ok 200, /fail 500, /moved 302 to /ok, /stall never; the last body received
// is kept as received.bin in the folder.
const char kServer[] = R"(
import http.server, os, ssl, sys, time
root = sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_POST(self):
        if self.path == "/stall":
            time.sleep(30)
            return
        data = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(root, "received.tmp"), "wb") as f:
            f.write(data)
        os.rename(os.path.join(root, "received.tmp"), os.path.join(root, "received.bin"))
        codes = {"/ok": 200, "/fail": 500, "/moved": 302}
        self.send_response(codes.get(self.path, 404))
        if self.path == "/moved":
            self.send_header("Location", "/ok")
        self.send_header("Content-Length", "0")
        self.end_headers()
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[3], sys.argv[4])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)";

std::string g_certs;
LTestPeerProcess* g_server = nullptr;
uint16_t g_port = 0;

class CrashReportsTest : public HeadlessTest {
 protected:
  static void SetUpTestSuite() {
    g_certs = LTestHome() + "/crash-peer";
    mkdir(g_certs.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(g_certs));
    LTestWriteFile(g_certs + "/server.py", kServer);
    g_server = new LTestPeerProcess;
    g_port = LTestFreePort();
    ASSERT_TRUE(g_server->Start({"/usr/bin/python3", g_certs + "/server.py", std::to_string(g_port), g_certs,
                                 g_certs + "/good.pem", g_certs + "/good.key"},
                                g_certs + "/server.log"));
    ASSERT_TRUE(LTestWaitForPort(g_port, 10000));
  }
  static void TearDownTestSuite() {
    delete g_server;
    g_server = nullptr;
  }
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(LTlsSetExtraTrustFile((g_certs + "/ca.pem").c_str()));
    LSetCrashUploadTimeout(1500);
    LShortString folder;
    ASSERT_TRUE(LGetCrashReportFolder(folder));
    m_folder = folder.c_str();
    m_report = m_folder + "/Quillmere-1765000000-4242.crash";
    LTestWriteFile(m_report, "Quillmere crash report\nSignal: 11 SIGSEGV\nBacktrace:\n#0 0x1234 /x+0x10\n");
    unlink((g_certs + "/received.bin").c_str());
  }
  void TearDown() override {
    unlink(m_report.c_str());
    (void)LDeleteSettingAndShadow("CrashReports", "UploadUrl");
    LSetCrashUploadTimeout(0);
    LTlsSetExtraTrustFile(nullptr);
    HeadlessTest::TearDown();
  }
  void SetUrl(const std::string& url) { ASSERT_TRUE(LSetCurrentUserSetting("CrashReports", "UploadUrl", url.c_str())); }
  std::string Https(const char* path) { return "https://127.0.0.1:" + std::to_string(g_port) + path; }
  bool ReportKept() { return access(m_report.c_str(), F_OK) == 0; }
  std::string Received() { return LTestReadFile(g_certs + "/received.bin"); }

  std::string m_folder, m_report;
};

TEST_F(CrashReportsTest, TheDialogShowsWhatItSendsAndAConfirmedUploadDeletesTheReport) {
  SetUrl(Https("/ok"));
  Backend()->ScriptAlertAnswer(0);  // "Send"
  Backend()->ScriptAlertAnswer(0);  // the thanks
  SendCrashReport(m_report.c_str(), nullptr);
  ASSERT_EQ(Backend()->ShownAlerts().size(), 2u);
  const auto& shown = Backend()->ShownAlerts()[0];
  EXPECT_EQ(shown.messageText, "Send Crash Report");
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Send", "Don't Send"}));
  for (const char* part : {"Program: Quillmere 13.00", "System: ", "Processor: ", "Memory: ", "Display adapters:",
                           "Signal: 11 SIGSEGV", "#0 0x1234 /x+0x10"})
    EXPECT_NE(shown.informativeText.find(part), std::string::npos) << part;
  EXPECT_NE(shown.informativeText.find(Https("/ok")), std::string::npos);
  // What arrived is what was shown, as the report's file.
  const std::string body = Received();
  EXPECT_NE(body.find("filename=\"Quillmere-1765000000-4242.crash\""), std::string::npos);
  EXPECT_NE(body.find("Signal: 11 SIGSEGV"), std::string::npos);
  EXPECT_NE(body.find("Processor: "), std::string::npos);
  EXPECT_FALSE(ReportKept());
  EXPECT_EQ(Backend()->ShownAlerts()[1].informativeText, "Thank you: the crash report was sent.");
}

TEST_F(CrashReportsTest, NothingIsSentWithoutAYesAnHttpsAddressOrAConfirmation) {
  struct Case {
    const char* name;
    std::string url;
    int answer;  // to "Send Crash Report"
    int alerts;
    bool arrives;
    const char* says;  // a part of the last message
  } cases[] = {
      {"don't send", Https("/ok"), 1, 1, false, "Quillmere would send this"},
      {"plain http", "http://127.0.0.1:" + std::to_string(g_port) + "/ok", 0, 2, false, "only over HTTPS"},
      {"server fails", Https("/fail"), 0, 2, true, "could not be sent"},
      {"redirect", Https("/moved"), 0, 2, true, "could not be sent"},
      {"stall", Https("/stall"), 0, 2, false, "could not be sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUrl(c.url);
    const size_t before = Backend()->ShownAlerts().size();
    Backend()->ScriptAlertAnswer(c.answer);
    if (c.alerts == 2) Backend()->ScriptAlertAnswer(0);
    SendCrashReport(m_report.c_str(), nullptr);
    ASSERT_EQ(Backend()->ShownAlerts().size(), before + c.alerts);
    EXPECT_TRUE(ReportKept());
    EXPECT_EQ(!Received().empty(), c.arrives);
    unlink((g_certs + "/received.bin").c_str());
    EXPECT_NE(Backend()->ShownAlerts().back().informativeText.find(c.says), std::string::npos);
  }
  // With no address set, the dialog says where the reports stay and offers nothing to send.
  (void)LDeleteSettingAndShadow("CrashReports", "UploadUrl");
  Backend()->ScriptAlertAnswer(0);
  SendCrashReport(m_report.c_str(), nullptr);
  EXPECT_NE(Backend()->ShownAlerts().back().informativeText.find("No address for crash reports is set"), std::string::npos);
  EXPECT_EQ(Backend()->ShownAlerts().back().buttons, (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(ReportKept());
}

// While it sends, the upload shows the progress window "Uploading Crash Report"; its Cancel
// stops the upload and the report stays. (The headless clock is virtual, so the progress window
// is installed only here: a wait for the loopback server would pass at once.)
TEST_F(CrashReportsTest, TheUploadShowsItsProgressWindowWhoseCancelKeepsTheReport) {
  class Later : public LTimerCallback {
   public:
    explicit Later(std::function<void()> step) : m_step(std::move(step)) {}
    void OnTimer(uint64_t) override { m_step(); }
    std::function<void()> m_step;
  };
  LInstallProgressWindow();
  SetUrl(Https("/stall"));
  LSetCrashUploadTimeout(60000);
  std::string title, status;
  Later cancel([&] {
    LWindow* shown = LCurrentProgressWindow();
    ASSERT_NE(shown, nullptr) << "the window is up while the upload waits";
    title = shown->m_platformWindow->Title();
    char text[260] = "";
    (void)LGetControlText(shown, kLProgressStatusId, text, sizeof text);
    status = text;
    EXPECT_TRUE(LHeadlessDriver::ClickControl(shown, kLCmdCancel));
  });
  Backend()->AddTimer(100, &cancel);
  Backend()->ScriptAlertAnswer(0);  // "Send"
  Backend()->ScriptAlertAnswer(0);  // how it went
  SendCrashReport(m_report.c_str(), nullptr);
  LSetProgressTaskRunner(nullptr);
  EXPECT_EQ(title, "Uploading Crash Report");
  EXPECT_EQ(status, "Uploading the crash report");
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  EXPECT_TRUE(ReportKept());
  EXPECT_NE(Backend()->ShownAlerts().back().informativeText.find("The upload was stopped"), std::string::npos)
      << Backend()->ShownAlerts().back().informativeText;
}

TEST_F(CrashReportsTest, TheNewestRecentReportIsFound) {
  LTestWriteFile(m_folder + "/notes.txt", "x");
  LShortString found;
  ASSERT_TRUE(FindLatestCrashReport(m_folder.c_str(), 0, found));
  EXPECT_EQ(std::string(found.c_str()), m_report);
  EXPECT_FALSE(FindLatestCrashReport(m_folder.c_str(), time(nullptr) + 60, found));
  unlink((m_folder + "/notes.txt").c_str());
}

TEST(RunLockStampTest, OnlyAStampWhoseHalvesAreOneMomentCounts) {
  const int64_t now = 1765000000;
  struct Case {
    int64_t seconds, ms;
    bool agrees;
  } cases[] = {
      {now - 3600, (now - 3600) * 1000 + 250, true},  // an hour ago, both halves one moment
      {now, now * 1000, true},
      {now - 3600, 250, false},                       // only the fraction of a second
      {now - 3600, (now - 3590) * 1000, false},       // ten seconds apart
      {now, now * 1000 - 5000, false},
  };
  for (const Case& c : cases) {
    const int64_t stamp[2] = {c.seconds, c.ms};
    EXPECT_EQ(LRunLockStampAgrees(stamp, now, now * 1000 + 500), c.agrees) << c.seconds << " " << c.ms;
  }
}

// The run-lock left by a run that was killed (SIGKILL leaves the file, its lock gone with the
// process): the next start asks once, the start after a normal quit asks nothing.
class RunLockQuestionTest : public HeadlessTest {
 protected:
  // Leaves the run-lock file a run started secondsAgo would have left; gives its path.
  std::string LeaveRunLock(int64_t secondsAgo) {
    UseOneScreen();
    LShortString path;
    EXPECT_TRUE(LMainWindow::GetRunLockPath(path));
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t started = now.tv_sec - secondsAgo;
    const int64_t stamp[2] = {started, started * 1000 + 17};
    LTestWriteFile(path.c_str(), std::string(reinterpret_cast<const char*>(stamp), sizeof stamp));
    return path.c_str();
  }
};

TEST_F(RunLockQuestionTest, AKilledRunMakesTheNextStartAskOnce) {
  const std::string path = LeaveRunLock(60);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const size_t before = Backend()->ShownAlerts().size();
    if (start == 0) Backend()->ScriptAlertAnswer(1);  // "Something Else"
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(true));
    ASSERT_EQ(Backend()->ShownAlerts().size(), before + (start == 0 ? 1 : 0));
    if (start == 0) {
      EXPECT_EQ(Backend()->ShownAlerts().back().messageText, "Abnormal Termination Detected");
      EXPECT_EQ(Backend()->ShownAlerts().back().buttons, (std::vector<std::string>{"It Crashed", "Something Else"}));
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << "the run is watched";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    window.ShutDown();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

// "It Crashed" leads to the report dialog with what the dead run left: its own crash report, or
// for a run that hung and was ended by force (no report of its own) when it started and that it
// did not close. A report of an earlier run is never passed off as the dead run's.
TEST_F(RunLockQuestionTest, ItCrashedReportsTheDeadRunsCrashOrHang) {
  LShortString folder;
  ASSERT_TRUE(LGetCrashReportFolder(folder));
  const std::string earlier = std::string(folder.c_str()) + "/Quillmere-1700000000-11.crash";
  const std::string own = std::string(folder.c_str()) + "/Quillmere-1765000000-12.crash";
  struct Case {
    const char* name;
    bool ownReport;
  } cases[] = {{"hang", false}, {"crash", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTestWriteFile(earlier, "Quillmere crash report\nSignal: 8 SIGFPE\n");
    struct timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, earlier.c_str(), old, 0), 0);
    if (c.ownReport) LTestWriteFile(own, "Quillmere crash report\nSignal: 11 SIGSEGV\n");
    (void)LeaveRunLock(60);
    const size_t before = Backend()->ShownAlerts().size();
    Backend()->ScriptAlertAnswer(0);  // "It Crashed"
    Backend()->ScriptAlertAnswer(0);  // "Report Bug"
    Backend()->ScriptAlertAnswer(0);  // no address set: OK
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(true));
    ASSERT_EQ(Backend()->ShownAlerts().size(), before + 3);
    EXPECT_EQ(Backend()->ShownAlerts()[before + 1].buttons, (std::vector<std::string>{"Report Bug", "No"}));
    const std::string& text = Backend()->ShownAlerts()[before + 2].informativeText;
    EXPECT_NE(text.find("Processor: "), std::string::npos);
    EXPECT_NE(text.find("Abnormal end: the run started "), std::string::npos) << text;
    EXPECT_NE(text.find("did not close"), std::string::npos);
    EXPECT_EQ(text.find("SIGFPE"), std::string::npos) << "an earlier run's report";
    EXPECT_EQ(text.find("SIGSEGV") != std::string::npos, c.ownReport);
    EXPECT_EQ(text.find("No crash report file was found.") != std::string::npos, !c.ownReport);
    window.ShutDown();
    unlink(earlier.c_str());
    unlink(own.c_str());
  }
}

}  // namespace
