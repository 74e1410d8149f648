// XML scripts of a second start: the answers, the words around "--xmlscript", the answer file
// checked by xmllint, and the answer file's lock and hostile paths.
#include "app/desktop/xml_script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/desktop/businesses.h"
#include "app/desktop/single_instance.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/temp_folder.h"

namespace {

class XmlScriptTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    // The scripts ask about the business the desktop has open: here one of the test's own.
    LShortString folder;
    ASSERT_TRUE(LCreateBusinessFolder(folder));
    m_business = folder.c_str();
    // The hook is a lambda without captures and cannot reach the fixture's members, so the folder
    // is copied to a static string. That string also keeps the returned pointer valid after the
    // hook returns.
    s_business = m_business;
    LSetCommandLineBusinessHook([]() -> const char* { return s_business.c_str(); });
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    struct Account {
      const char* number;
      const char* description;
      int type;
      bool header, cash, deleted;
    };
    // One account for each thing the query has to tell apart: a header, a cash account, an income
    // account and a deleted one. The ampersand, quotes and angle brackets in the descriptions
    // would break the answer's XML if they were written unescaped.
    for (const Account& a : {Account{"1000", "Current Assets & Cash", 1, true, false, false},
                             Account{"1010", "Checking \"Main\"", 1, false, true, false},
                             Account{"4110", "Sales", 4, false, false, false},
                             Account{"5990", "Old <expense>", 5, false, false, true}}) {
      LShortString table;
      ASSERT_TRUE(LOpenTable(table, m_business.c_str(), "Accounts", "ID"));
      LDataRecord account;
      account.Bind(table, a.number);
      account.SetString("Description", a.description);
      account.SetInt("Type", a.type);
      account.SetInt("Header", a.header);
      account.SetInt("Cash", a.cash);
      // The other accounts have no "Deleted" field at all, so a missing field has to count as not
      // deleted.
      if (a.deleted) account.SetInt("Deleted", 1);
      ASSERT_TRUE(account.Commit());
    }
  }
  void TearDown() override {
    // The hook is cleared before the base class cleans up, so that later tests in this process are
    // not answered with this test's business.
    LSetCommandLineBusinessHook(nullptr);
    LTempFolderTest::TearDown();
  }
  int RunWords(const std::vector<std::string>& words, std::string* reply) {
    std::vector<const char*> pointers;
    // The pointers are valid only while the caller's words live, which covers the call below.
    for (const std::string& w : words) pointers.push_back(w.c_str());
    LLongString text;
    const int status = RunCommandLine(static_cast<int>(pointers.size()), pointers.data(), text);
    *reply = text.c_str();
    return status;
  }
  // xmllint's own reading of an XPath expression over the answer file.
  static std::string XPath(const std::string& file, const std::string& expression) {
    std::string out;
    // The expressions in this file are wrapped in count(), string() or concat(), which yield a
    // value even when no node matches. xmllint ends its output with a newline, removed below so
    // that results can be compared exactly.
    EXPECT_EQ(LTestRun({"xmllint", "--xpath", expression, file}, &out), 0) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string m_business;
  static inline std::string s_business;
};

TEST_F(XmlScriptTest, TheAccountsQueryIsAnsweredAndXmllintReadsTheAnswer) {
  const std::string request = PathOf("request.xml"), answer = PathOf("answer.xml");
  LTestWriteFile(request, "<?xml version=\"1.0\"?>\n<query type=\"accounts\"/>\n");
  std::string reply;
  ASSERT_EQ(RunWords({"--xmlscript", request, answer}, &reply), 0) << reply;
  // The reply only says that the answer is in the file; the accounts themselves are not sent back
  // in it.
  EXPECT_EQ(reply, "FILE");
  EXPECT_EQ(LTestRun({"xmllint", "--noout", answer}), 0) << LTestReadFile(answer);
  // Four accounts are stored and one of them is deleted, which leaves three.
  EXPECT_EQ(XPath(answer, "count(/query/account)"), "3");
  // xmllint undoes the escaping, so getting the stored text back shows that the quotes were
  // escaped correctly inside the attribute.
  EXPECT_EQ(XPath(answer, "string(/query/account[@number='1010']/@description)"), "Checking \"Main\"");
  EXPECT_EQ(XPath(answer, "string(/query/account[@number='1000']/@description)"), "Current Assets & Cash");
  // Joins three attributes into one string to compare them at once: account 1000 is a header, is
  // not cash, and its type 1 is named "Asset". Below, type 4 is named "Income".
  EXPECT_EQ(XPath(answer, "concat(/query/account[@number='1000']/@header,' ',/query/account[@number='1000']/@cash,' ',"
                          "/query/account[@number='1000']/@typeName)"),
            "true false Asset");
  EXPECT_EQ(XPath(answer, "concat(/query/account[@number='1010']/@cash,' ',/query/account[@number='4110']/@typeName)"),
            "true Income");
  EXPECT_EQ(XPath(answer, "count(//account[@number='5990'])"), "0") << "a deleted account is left out";
  struct stat info = {};
  ASSERT_EQ(stat(answer.c_str(), &info), 0);
  // The mask drops the file type bits. Only the owner may read or write the answer, since it lists
  // the business's accounts.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each request gets its answer in order; unknown requests an empty element (the script failed);
// an unreadable script only "error"; a lone path after "--xmlscript" is read as a word.
TEST_F(XmlScriptTest, EveryRequestIsAnsweredInOrderAndTheFailuresSaySo) {
  const std::string answer = PathOf("answer.xml");
  // Status 1 does not mean that nothing was answered: in "unknown" the accounts query after two
  // unknown requests still gets its list. The "entity" case names an external file, and the script
  // has to end in an error instead of bringing that file's text into the answer.
  struct Case {
    const char* name;
    const char* request;  // null: no request file
    int status;
    const char* reply;
    const char* answerPattern;  // what the answer file starts with, null: no answer file
  } cases[] = {
      {"two", "<query type=\"accounts\"/><query type='accounts'></query>", 0, "FILE", "<query><account "},
      {"unknown", "<query type=\"customers\"/><report/><query type=\"accounts\"/>", 1, "FILE", "<query/><report/><query><account "},
      {"broken", "<query type=\"accounts\">", 1, "FILE", "<error>Ln "},
      {"entity", "<!DOCTYPE q [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><query type=\"accounts\">&x;</query>", 1,
       "FILE", "<error>"},
      {"missing", nullptr, 1, "FILE", "<error>File does not exist: "},
  };
  for (const Case& c : cases) {
    const std::string request = PathOf(std::string(c.name) + ".xml");
    if (c.request) LTestWriteFile(request, c.request);
    // All cases write to the same path, so the last answer is removed first; otherwise it could
    // pass for this case's.
    unlink(answer.c_str());
    std::string reply;
    EXPECT_EQ(RunWords({"--xmlscript", request, answer}, &reply), c.status) << c.name;
    EXPECT_EQ(reply, c.reply) << c.name;
    const std::string written = LTestReadFile(answer);
    EXPECT_EQ(written.rfind(c.answerPattern, 0), 0u) << c.name << ": " << written;
  }
  // Two answers in the order asked: the first query's account list again in the second.
  LTestWriteFile(PathOf("order.xml"), "<query type=\"accounts\"/><other/><query type=\"accounts\"/>");
  std::string reply;
  // The unknown request in the middle makes the status 1, and its empty element marks where the
  // first answer ends and the second begins.
  EXPECT_EQ(RunWords({"--xmlscript", PathOf("order.xml"), answer}, &reply), 1);
  const std::string written = LTestReadFile(answer);
  const size_t other = written.find("<other/>");
  ASSERT_NE(other, std::string::npos) << written;
  // Equal text on both sides of the marker shows that the second query got the complete list
  // again, not a shortened or empty one.
  EXPECT_EQ(written.substr(0, other), written.substr(other + strlen("<other/>"))) << written;

  unlink(answer.c_str());
  // The loop above wrote two.xml, so the file exists and is a valid script. It is refused only
  // because the switch needs two paths; with one, the path is taken for a command.
  EXPECT_EQ(RunWords({"--xmlscript", PathOf("two.xml")}, &reply), 1);
  EXPECT_EQ(reply, "ERROR: unknown command '" + PathOf("two.xml") + "'");
  EXPECT_NE(access(answer.c_str(), F_OK), 0) << "no script ran";
}

// The answer replaces a link instead of writing through it, is refused at a folder, waits for a
// reader's lock and leaves the file alone when the lock stays taken.
TEST_F(XmlScriptTest, HostileAnswerPathsAndALockedAnswerLeaveEverythingElseAlone) {
  const std::string request = PathOf("request.xml");
  LTestWriteFile(request, "<query type=\"accounts\"/>");
  const std::string victim = PathOf("victim.txt"), link = PathOf("link.xml");
  LTestWriteFile(victim, "keep me");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  LShortString result;
  // The answer takes over the link's name as a file of its own. Had it been written through the
  // link, victim.txt would have lost its text.
  EXPECT_TRUE(LRunXmlScript(m_business.c_str(), request.c_str(), link.c_str(), result, 100));
  EXPECT_EQ(LTestReadFile(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(LTestReadFile(link).rfind("<query><account", 0), 0u);

  mkdir(PathOf("folder").c_str(), 0700);
  EXPECT_FALSE(LRunXmlScript(m_business.c_str(), request.c_str(), PathOf("folder").c_str(), result, 100));
  EXPECT_STREQ(result.c_str(), "ERROR: the answer path is a folder");
  // Here the parent folder does not exist, which has its own message, apart from the one for a
  // path that is itself a folder.
  EXPECT_FALSE(LRunXmlScript(m_business.c_str(), request.c_str(), PathOf("no/such/answer.xml").c_str(), result, 100));
  EXPECT_STREQ(result.c_str(), "ERROR: the answer file could not be written");

  const std::string locked = PathOf("locked.xml");
  LTestWriteFile(locked, "old answer");
  // A flock lock belongs to the open file description, not to the process, so this shared lock
  // also holds off an exclusive lock taken through another open() in the same test.
  const int fd = open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_FALSE(LRunXmlScript(m_business.c_str(), request.c_str(), locked.c_str(), result, 200));
  EXPECT_STREQ(result.c_str(), "ERROR: the answer file stayed locked; it was not written");
  EXPECT_EQ(LTestReadFile(locked), "old answer");
  // Closing the only descriptor releases the lock. The same call then succeeds, which shows that
  // the lock alone had stopped it.
  close(fd);
  EXPECT_TRUE(LRunXmlScript(m_business.c_str(), request.c_str(), locked.c_str(), result, 200));
  EXPECT_STREQ(result.c_str(), "FILE");
}

}  // namespace
