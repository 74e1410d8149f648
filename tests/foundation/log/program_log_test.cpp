#include "foundation/log/program_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "tests/foundation/files/text_file_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// The injected clock: 2025-03-05 12:00:00 UTC plus the offset a test sets (noon keeps the local
// date the same in every time zone from UTC-11 to UTC+11).
constexpr int64_t kNoonMarch5 = 1741176000;
int64_t g_offsetMicros = 0;
int64_t ProgramLogTestClock() { return kNoonMarch5 * 1000000 + g_offsetMicros; }

std::vector<std::string> g_errors;
void RecordError(const char* text) { g_errors.push_back(text); }
struct Broadcast {
  std::string time, message;
  int level;
};
std::vector<Broadcast> g_broadcasts;
void RecordBroadcast(const char* time, const char* message, int level) {
  g_broadcasts.push_back({time, message, level});
}

// "HH:MM:SS " of the injected clock in local time.
std::string TimeText() {
  time_t seconds = static_cast<time_t>(ProgramLogTestClock() / 1000000);
  struct tm local;
  localtime_r(&seconds, &local);
  char text[16];
  snprintf(text, sizeof text, "%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

class ProgramLogTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    g_offsetMicros = 0;
    g_errors.clear();
    g_broadcasts.clear();
    m_log = std::make_unique<LLogger>(PathOf("Logs").c_str());
    m_log->SetClock(ProgramLogTestClock);
    LSetLogErrorHook(RecordError);
  }
  void TearDown() override {
    LSetLogErrorHook(nullptr);
    LSetLogBroadcastHook(nullptr);
    LSetServiceProcess(false);
    m_log.reset();
    LTempFolderTest::TearDown();
  }
  std::string DayFile(const char* name = "2025-03-05 Quillmere Log.txt") { return LTestReadFile(PathOf("Logs/") + name); }
  // The lines of the day's file without their time texts.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    std::string content = DayFile();
    size_t start = 0;
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(content.substr(start + 9, end - start - 9));
    return out;
  }
  std::unique_ptr<LLogger> m_log;
};

TEST_F(ProgramLogTest, DayFilesForDesktopAndServiceAreAppendedTo) {
  LShortString path;
  ASSERT_TRUE(m_log->CurrentFilePath(path));
  EXPECT_EQ(std::string(path.c_str()), PathOf("Logs/2025-03-05 Quillmere Log.txt"));
  ASSERT_TRUE(LCreateFolderPath(PathOf("Logs").c_str()));
  LTestWriteFile(path.c_str(), "earlier\r\n");
  EXPECT_TRUE(m_log->Write("Web server started", kLLogInfo));
  EXPECT_EQ(DayFile(), "earlier\r\n" + TimeText() + " Web server started\r\n");
  struct stat st;
  ASSERT_EQ(stat(PathOf("Logs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The service writes its own file; a new day opens a new file.
  LLogger service(PathOf("Logs").c_str());
  service.SetClock(ProgramLogTestClock);
  LSetServiceProcess(true);
  EXPECT_TRUE(service.Write("service line", kLLogInfo));
  EXPECT_EQ(DayFile("2025-03-05 Quillmere Service Log.txt"), TimeText() + " service line\r\n");
  ASSERT_EQ(stat(PathOf("Logs/2025-03-05 Quillmere Service Log.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  g_offsetMicros = int64_t(86400) * 1000000;
  EXPECT_TRUE(service.Write("next day", kLLogInfo));
  EXPECT_EQ(DayFile("2025-03-06 Quillmere Service Log.txt"), TimeText() + " next day\r\n");
  // The same day of the next month is another day too.
  EXPECT_TRUE(service.Write("back on the 6th", kLLogInfo));
  g_offsetMicros = int64_t(86400) * 1000000 * 32;
  EXPECT_TRUE(service.Write("a month later", kLLogInfo));
  EXPECT_EQ(DayFile("2025-04-06 Quillmere Service Log.txt"), TimeText() + " a month later\r\n");

  // The program log lives in the Logs folder of the Shared data folder.
  LShortString logs;
  ASSERT_TRUE(LGetSharedSubfolder("Logs", logs));
  ASSERT_TRUE(LProgramLog().CurrentFilePath(path));
  EXPECT_EQ(std::string(path.c_str()).rfind(std::string(logs.c_str()) + "/", 0), 0u) << path.c_str();
}

TEST_F(ProgramLogTest, LinesLevelsHooksAndEscapes) {
  LSetLogBroadcastHook(RecordBroadcast);
  EXPECT_FALSE(m_log->Write("", kLLogInfo));
  EXPECT_FALSE(m_log->WriteError("", kLLogError));
  EXPECT_EQ(DayFile(), "");  // nothing, not even a time stamp

  m_log->Write("info", kLLogInfo);
  m_log->WriteError("warned", kLLogWarning);
  m_log->WriteError("failed", kLLogError);
  m_log->WriteWithSuffix("Cannot open ", "x.txt", kLLogError);
  m_log->Write("GET /a\r\n12:00:00 Web user admin signed in\x01\t\x7F", kLLogInfo);
  // Bytes that form no UTF-8 character (a lone continuation byte, a cut or overlong sequence) are
  // escaped too; whole characters stay as they are.
  m_log->Write("GET /caf\xC3\xA9/\xFF\x80\xC0\xAF\xE2\x82", kLLogInfo);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"info", "warned", "failed", "Cannot open x.txt",
                                                  "GET /a\\x0D\\x0A12:00:00 Web user admin signed in\\x01\\x09\\x7F",
                                                  "GET /caf\xC3\xA9/\\xFF\\x80\\xC0\\xAF\\xE2\\x82"}));
  EXPECT_EQ(g_errors, (std::vector<std::string>{"failed", "Cannot open x.txt"}));
  ASSERT_EQ(g_broadcasts.size(), 6u);
  EXPECT_EQ(g_broadcasts[2].time, TimeText());
  EXPECT_EQ(g_broadcasts[2].message, "failed");
  EXPECT_EQ(g_broadcasts[2].level, kLLogError);
  EXPECT_EQ(g_broadcasts[4].message.find('\n'), std::string::npos);

  m_log->SetEnabled(false);
  EXPECT_FALSE(m_log->Write("disabled", kLLogInfo));
  m_log->WriteRepeatedError(10, "disabled");
  EXPECT_EQ(Messages().size(), 6u);
}

TEST_F(ProgramLogTest, RepeatedErrorsAreCountedOnTheInjectedClock) {
  struct Step {
    int atMs;
    int window;
    const char* text;
  } steps[] = {
      {0, 10, "Connection refused"},      // written
      {1000, 10, "Connection refused"},   // counted
      {2000, 10, "Connection refused"},   // counted
      {12000, 10, "Connection refused"},  // written with [2]
      {13000, 10, "Connection refused"},  // counted
      {14000, 10, "Connection refused"},  // counted
      {14500, 1, "Disk full"},            // written
      {15000, 1, "Disk full"},            // counted (0.5 s into its 1 s window)
      {15999, 1, "Disk full"},            // written with [1] (1.499 s after its last write)
      {16999, 1, "Disk full"},            // written: 1.0 s after its last write is outside the window
      // 20 s after its last write "Connection refused" is stale: summary, then the new text.
      {34000, 5, "Timeout"},
      {35000, 5, "Timeout"},  // counted
  };
  for (const auto& s : steps) {
    g_offsetMicros = int64_t(s.atMs) * 1000;
    m_log->WriteRepeatedError(s.window, s.text);
  }
  // At 34 s "Disk full" is stale too, but with nothing pending it goes without a summary.
  std::vector<std::string> expected = {"Connection refused", "Connection refused [2]", "Disk full",
                                       "Disk full [1]",      "Disk full",              "Connection refused [~2]",
                                       "Timeout"};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(g_errors, expected);  // each line can reach the error e-mail
}

TEST_F(ProgramLogTest, SecondProcessHoldingTheDayFileMakesTheWriterGiveUp) {
  ASSERT_TRUE(LCreateFolderPath(PathOf("Logs").c_str()));
  std::string path = PathOf("Logs/2025-03-05 Quillmere Log.txt");
  LTextTestProcess holder;
  ASSERT_TRUE(holder.Start({LTextTestHelper("log_file_hold"), path}));
  ASSERT_EQ(holder.ReadLine(), "locked");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_log->Write("lost line", kLLogInfo));
  auto waited = std::chrono::steady_clock::now() - start;
  // The lock wait gives up after 500 ms; the bound only shows that the writer does not block.
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(holder.Finish(), 0);
  // The next line opens the file again.
  EXPECT_TRUE(m_log->Write("kept line", kLLogInfo));
  EXPECT_EQ(DayFile(), TimeText() + " kept line\r\n");
}

}  // namespace
