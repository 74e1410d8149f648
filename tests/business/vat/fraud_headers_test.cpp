// The fraud-prevention headers checked against the published header rules on a table of machine
// states (login names, time zones, displays, device-identifier files): every header present once,
// in order, with values of the prescribed forms and percent-encoding; the UTC timestamp taken
// by gmtime_r across a daylight-saving change; the device identifier kept from run to run and
// left empty while another holds its file locked.

#include "business/vat/fraud_headers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

struct FraudHeadersLine {
  std::string name, value;
};

// Cuts the header text into name and value pairs at CR LF and at the first colon followed by a
// blank, keeping order and duplicates so that the caller can compare the exact sequence.
std::vector<FraudHeadersLine> SplitHeaders(const std::string& text) {
  std::vector<FraudHeadersLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // Without this break, npos + 2 would wrap round to 1 and the loop would read the text again
    // from near its start.
    if (end == std::string::npos) break;
    std::string line = text.substr(start, end - start);
    size_t colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << line;
    lines.push_back({line.substr(0, colon), line.substr(colon + 2)});
    start = end + 2;
  }
  return lines;
}

// A percent-encoded value: only unreserved bytes and %XX escapes.
const char kEncoded[] = "(?:[A-Za-z0-9!._~-]|%[0-9A-F]{2})*";

class FraudHeadersTest : public LTempFolderTest {
 protected:
  // Pointing the data folder into the test's own temporary folder gives each test its own device
  // identifier file.
  void SetUp() override {
    LTempFolderTest::SetUp();
    const char* dataHome = getenv("XDG_DATA_HOME");
    // An unset variable and an empty one are different states, so the flag records which of them
    // TearDown has to bring back.
    m_hadDataHome = dataHome != nullptr;
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    m_dataHome = dataHome ? dataHome : "";
    setenv("XDG_DATA_HOME", PathOf("data").c_str(), 1);
  }
  // The data folder goes back to the suite's, which later tests and the helper processes they
  // start resolve their businesses under.
  void TearDown() override {
    if (m_hadDataHome) {
      setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    unsetenv("TZ");
    // The C library keeps the zone it last read, so it must read TZ again after the variable is
    // removed; otherwise a later test could still run in this test's zone.
    tzset();
    LTempFolderTest::TearDown();
  }

 private:
  bool m_hadDataHome = false;
  std::string m_dataHome;
};

TEST_F(FraudHeadersTest, EveryHeaderFollowsThePublishedRulesOnEachMachineState) {
  // One row is a machine state with the values expected from it. LOGNAME wins over USER, an empty
  // LOGNAME falls back to USER, and with neither set the identifier stays empty after "os=".
  // Reserved and non-ASCII bytes are escaped one by one, so the two bytes of an accented e become
  // %C3%A9.
  struct State {
    const char* logname;
    const char* user;
    // POSIX zone texts count hours west of Greenwich, so XYZ3:30 is expected as UTC-03:30 and
    // ABC-0:45 as UTC+00:45.
    const char* tz;
    // The values are screen width, height and colour depth, window width and height, then the
    // scale. The reported factor is 0.75 times the scale, with a scale below 1 counted as 1: 2.0
    // gives 1.50, 0.5 gives 0.75, and 1.5 gives 1.125, printed as 1.12. The window size is
    // multiplied by the scale and rounded, so 333 at 1.5 is 499.5 and becomes 500.
    LMTDDisplay display;
    const char* expectUser;
    // Null for Europe/London, whose offset depends on the day the test runs; there just the form
    // of the value is checked.
    const char* expectZone;
    const char* expectScreens;
    const char* expectWindow;
  } states[] = {
      {"j smith", "other", "XYZ3:30", {1920, 1080, 24, 800, 600, 1.0}, "os=j%20smith", "UTC-03:30",
       "width=1920&height=1080&scaling-factor=0.75&colour-depth=24", "width=800&height=600"},
      {"", "anna", "ABC-0:45", {2880, 1800, 32, 640, 480, 2.0}, "os=anna", "UTC+00:45",
       "width=2880&height=1800&scaling-factor=1.50&colour-depth=32", "width=1280&height=960"},
      {nullptr, nullptr, "UTC0", {0, 0, 0, 0, 0, 0.5}, "os=", "UTC+00:00",
       "width=0&height=0&scaling-factor=0.75&colour-depth=0", "width=0&height=0"},
      {"r\xc3\xa9mi&x=1", nullptr, "Europe/London", {1366, 768, 16, 333, 222, 1.5}, "os=r%C3%A9mi%26x%3D1", nullptr,
       "width=1366&height=768&scaling-factor=1.12&colour-depth=16", "width=500&height=333"},
  };
  // Declared outside the loop so that the identifier is also compared between machine states, not
  // just within one.
  std::string firstId;
  for (const State& s : states) {
    SCOPED_TRACE(s.expectUser);
    s.logname ? setenv("LOGNAME", s.logname, 1) : unsetenv("LOGNAME");
    s.user ? setenv("USER", s.user, 1) : unsetenv("USER");
    setenv("TZ", s.tz, 1);
    tzset();
    LLongString text;
    AppendMTDHeaders(s.display, text);
    std::vector<FraudHeadersLine> lines = SplitHeaders(text.c_str());
    std::vector<std::string> names;
    for (const FraudHeadersLine& l : lines) names.push_back(l.name);
    std::vector<std::string> expected = {"Gov-Client-Connection-Method", "Gov-Client-Device-ID",
                                         "Gov-Client-Local-IPs-Timestamp", "Gov-Client-Local-IPs",
                                         "Gov-Client-MAC-Addresses", "Gov-Client-Screens", "Gov-Client-Timezone",
                                         "Gov-Client-User-Agent", "Gov-Client-User-IDs", "Gov-Client-Window-Size",
                                         "Gov-Vendor-Version", "Gov-Vendor-Product-Name"};
    // The fifth name is dropped when the list is one short. If some other header were the missing
    // one, the comparison below would still fail, since the hardware address would then be
    // unexpected.
    if (names.size() == expected.size() - 1) expected.erase(expected.begin() + 4);  // no hardware address
    // This has to stop the test on a mismatch: the checks below run by header name, so a missing
    // header would simply skip its own check.
    ASSERT_EQ(names, expected);
    for (const FraudHeadersLine& l : lines) {
      SCOPED_TRACE(l.name);
      const std::string& v = l.value;
      if (l.name == "Gov-Client-Connection-Method") {
        EXPECT_EQ(v, "DESKTOP_APP_DIRECT");
      }
      if (l.name == "Gov-Client-Device-ID") {
        // The 4 that opens the third group and the 8, 9, a or b that opens the fourth are the
        // version and variant marks of a random UUID.
        EXPECT_TRUE(std::regex_match(v, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << v;
        if (firstId.empty()) firstId = v;
        EXPECT_EQ(v, firstId);  // kept from request to request
      }
      if (l.name == "Gov-Client-Local-IPs-Timestamp") {
        EXPECT_TRUE(std::regex_match(v, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.000Z)"))) << v;
      }
      if (l.name == "Gov-Client-Local-IPs") {
        EXPECT_TRUE(std::regex_match(v, std::regex(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})"))) << v;
      }
      if (l.name == "Gov-Client-MAC-Addresses") {
        EXPECT_TRUE(std::regex_match(v, std::regex("[0-9a-f]{2}(%3A[0-9a-f]{2}){5}"))) << v;
      }
      if (l.name == "Gov-Client-Screens") {
        EXPECT_EQ(v, s.expectScreens);
      }
      if (l.name == "Gov-Client-Timezone") {
        EXPECT_TRUE(std::regex_match(v, std::regex(R"(UTC[+-]\d{2}:\d{2})"))) << v;
        if (s.expectZone) {
          EXPECT_EQ(v, s.expectZone);
        }
      }
      if (l.name == "Gov-Client-User-Agent") {
        // The signs that join the pairs stay plain while the values between them are encoded, so
        // an ampersand inside a model name cannot start a new pair.
        EXPECT_TRUE(std::regex_match(v, std::regex(std::string("os-family=Linux&os-version=") + kEncoded +
                                                   "&device-manufacturer=" + kEncoded + "&device-model=" + kEncoded)))
            << v;
      }
      if (l.name == "Gov-Client-User-IDs") {
        EXPECT_EQ(v, s.expectUser);
      }
      if (l.name == "Gov-Client-Window-Size") {
        EXPECT_EQ(v, s.expectWindow);
      }
      if (l.name == "Gov-Vendor-Version") {
        EXPECT_EQ(v, "Quillmere=1.0.0build1");
      }
      if (l.name == "Gov-Vendor-Product-Name") {
        EXPECT_EQ(v, "Quillmere%20Accounting%20Software");
      }
      // A byte above 127 fails whether char is signed or not: it is either negative or too large.
      for (char c : v) EXPECT_TRUE(c > ' ' && c < 127) << "no blank or control byte in " << v;
    }
  }
}

TEST_F(FraudHeadersTest, TimestampIsUtcAcrossDaylightSavingAndOffsetsAreSigned) {
  // London is chosen because a conversion in local time would show: 1711846800 would read 02:00
  // there instead of 01:00, and time 0 would read 01:00, as Britain kept UTC+1 in 1970.
  setenv("TZ", "Europe/London", 1);
  tzset();
  struct {
    time_t t;
    const char* text;
  } cases[] = {{1711846799, "2024-03-31T00:59:59.000Z"},  // a second before the clocks go forward
               {1711846800, "2024-03-31T01:00:00.000Z"},
               {1729990800, "2024-10-27T01:00:00.000Z"},  // the hour that repeats in local time
               {0, "1970-01-01T00:00:00.000Z"}};
  for (const auto& c : cases) {
    LShortString text;
    LFormatFraudTimestamp(c.t, &text);
    EXPECT_STREQ(text.c_str(), c.text);
  }
  // Offsets are seconds east of UTC. -12600 is 3 hours and 30 minutes to the west, so the sign has
  // to be taken off before the split into hours and minutes; 2700 has no whole hour, and zero
  // takes the plus sign.
  struct {
    long offset;
    const char* text;
  } zones[] = {{19800, "UTC+05:30"}, {0, "UTC+00:00"}, {-18000, "UTC-05:00"}, {-12600, "UTC-03:30"}, {2700, "UTC+00:45"}};
  for (const auto& z : zones) {
    LShortString text;
    LFormatUtcOffset(z.offset, &text);
    EXPECT_STREQ(text.c_str(), z.text);
  }
}

TEST_F(FraudHeadersTest, PercentEncodingCutsWholeEscapes) {
  LShortString out;
  PercentEncodeText("0a:1b:2c:3d:4e:5f", &out);
  EXPECT_STREQ(out.c_str(), "0a%3A1b%3A2c%3A3d%3A4e%3A5f");
  // The same buffer is used again on purpose: the exact comparison shows that each call replaces
  // the earlier text instead of adding to it.
  PercentEncodeText("Apple Inc.!-._~", &out);
  EXPECT_STREQ(out.c_str(), "Apple%20Inc.!-._~");
  // The escape would bring the text to 260 bytes. It is dropped whole, because a cut "%3" would
  // not be a valid escape.
  PercentEncodeText((std::string(257, 'a') + ":").c_str(), &out);
  EXPECT_EQ(out.Length(), 257u);  // "%3A" does not fit whole after 257 bytes
}

TEST_F(FraudHeadersTest, DeviceIdFileIsMadeOnceKeptAndRepairedAndLockedMeansEmpty) {
  LShortString path, first, again;
  LGetMTDDeviceIdPath(&path);
  EXPECT_EQ(std::string(path.c_str()), PathOf("data") + "/device_id.txt");
  LGetMTDDeviceId(&first);
  EXPECT_EQ(first.Length(), 36u);
  EXPECT_EQ(LTestReadFile(path.c_str()), first.c_str());  // no line end
  LGetMTDDeviceId(&again);
  EXPECT_STREQ(again.c_str(), first.c_str());

  // A damaged file (a value that could break a header line) is replaced by a new identifier.
  LTestWriteFile(path.c_str(), "bad\r\nX-Injected: 1");
  LGetMTDDeviceId(&again);
  EXPECT_EQ(again.Length(), 36u);
  EXPECT_EQ(LTestReadFile(path.c_str()), again.c_str());

  int fd = open(path.c_str(), O_RDONLY);
  // The lock goes with this opening of the file, so an attempt to lock it through another opening
  // conflicts with it. An exclusive flock does not need a descriptor opened for writing.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  pid_t child = fork();
  if (child == 0) {
    LShortString locked;
    LGetMTDDeviceId(&locked);
    // _exit ends the child without running the test program's exit handlers a second time, and the
    // exit status carries the answer back to the parent.
    _exit(locked.IsEmpty() ? 0 : 1);
  }
  int status = 0;
  // The wait has no time limit, so a call that blocked on the lock instead of returning empty
  // would hang the test here.
  waitpid(child, &status, 0);
  close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
