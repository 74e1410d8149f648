// Session files: ids and digest names, private modes, the values' order, reading without writing,
// refused ids, the clean-up by age and its interval, and two requests of one browser at once.
#include "web/server/web_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

class WebSessionTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    store = std::make_unique<LWebSessionStore>(PathOf("SessionData").c_str(), [this] { return now.load(); });
  }
  // Makes a session holding the values and returns its id.
  std::string MakeSession(bool remember, std::initializer_list<std::pair<const char*, const char*>> values) {
    LWebSession session(store.get());
    EXPECT_TRUE(session.Create(remember));
    for (const auto& [name, value] : values) session.SetValue(name, value);
    EXPECT_TRUE(session.Save());
    return session.Id();
  }
  void Age(const std::string& path, int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::atomic<int64_t> now{1000};
  std::unique_ptr<LWebSessionStore> store;
};

TEST_F(WebSessionTest, IdsAreRandomAndFilesAreNamedByTheirDigest) {
  std::string id = MakeSession(false, {{"user", "ann@example.com"}});
  ASSERT_EQ(id.size(), 33u);
  EXPECT_EQ(id[0], 's');
  EXPECT_TRUE(LWebSessionStore::IsWellFormedId(id.c_str()));
  EXPECT_NE(MakeSession(false, {}), id);
  EXPECT_EQ(MakeSession(true, {})[0], 'l');

  LShortString path;
  ASSERT_TRUE(store->FilePathOf(id.c_str(), &path));
  // The file name does not hold the id: a listing of the folder gives no usable cookie.
  EXPECT_EQ(std::string(path.c_str()).find(id.substr(1)), std::string::npos);
  std::string name = std::string(path.c_str()).substr(PathOf("SessionData/").size());
  EXPECT_EQ(name.size(), 1 + 64 + 5u);
  EXPECT_EQ(name[0], 's');

  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(PathOf("SessionData").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(WebSessionTest, ValuesAreWrittenInNameOrderAndReadBack) {
  std::string id = MakeSession(false, {{"b", "two words"}, {"a", "x&y=z"}});
  LShortString path;
  store->FilePathOf(id.c_str(), &path);
  std::string text = LTestReadFile(path.c_str());
  EXPECT_EQ(text.rfind("a=x%26y%3Dz&b=two%20words&csrftoken=", 0), 0u) << text;

  LWebSession session(store.get());
  ASSERT_TRUE(session.Load(id.c_str()));
  EXPECT_STREQ(session.GetValue("a"), "x&y=z");
  EXPECT_STREQ(session.GetValue("b"), "two words");
  EXPECT_EQ(strlen(session.CsrfToken()), 32u);
  EXPECT_STREQ(session.GetValue("missing", "dflt"), "dflt");
}

TEST_F(WebSessionTest, ReadingOnlyLeavesTheFileAlone) {
  std::string id = MakeSession(false, {{"user", "u"}});
  LShortString path;
  store->FilePathOf(id.c_str(), &path);
  Age(path.c_str(), 3600);
  struct stat before, after;
  stat(path.c_str(), &before);
  {
    LWebSession session(store.get());
    ASSERT_TRUE(session.Load(id.c_str()));
    EXPECT_STREQ(session.GetValue("user"), "u");
  }
  stat(path.c_str(), &after);
  EXPECT_EQ(before.st_mtime, after.st_mtime);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// A session read once is looked up again from what the store kept, and every change of its file
// (a save of this store, of another process's store, the file's removal) is in the next look-up.
TEST_F(WebSessionTest, AKeptSessionShowsEveryChangeOfItsFile) {
  const std::string id = MakeSession(false, {{"user", "u"}});
  LWebSessionStore other(PathOf("SessionData").c_str());  // as another process sees the folder
  const auto valueNow = [&](const char* name) {
    LWebSession session(store.get());
    return session.Load(id.c_str()) ? std::string(session.GetValue(name, "-")) : std::string("no session");
  };
  ASSERT_EQ(valueNow("user"), "u");
  ASSERT_EQ(valueNow("user"), "u");
  {
    LWebSession session(store.get());
    ASSERT_TRUE(session.Load(id.c_str()));
    session.SetValue("user", "v");
    // Held for writing by this request: another request reads the file, and waits for the save.
    LShortString path;
    std::string text;
    EXPECT_FALSE(store->FindKept(id.c_str(), &path, &text));
  }
  EXPECT_EQ(valueNow("user"), "v");
  {
    LWebSession session(&other);
    ASSERT_TRUE(session.Load(id.c_str()));
    session.SetValue("user", "w");  // the same length as before
  }
  EXPECT_EQ(valueNow("user"), "w");
  {
    LWebSession session(&other);
    ASSERT_TRUE(session.Load(id.c_str()));
    session.End();
  }
  EXPECT_EQ(valueNow("user"), "no session");
}

TEST_F(WebSessionTest, MalformedOrUnknownIdsGiveNoSession) {
  std::string id = MakeSession(false, {});
  const std::string bad[] = {"", "../x", "s/" + id.substr(2), id + "a", "x" + id.substr(1), "s" + std::string(32, 'A'),
                             "s" + std::string(32, 'q')};
  for (const auto& candidate : bad) {
    LWebSession session(store.get());
    EXPECT_FALSE(session.Load(candidate.c_str())) << candidate;
    EXPECT_FALSE(session.IsValid());
  }
  LWebSession session(store.get());
  EXPECT_TRUE(session.Load(id.c_str()));
}

TEST_F(WebSessionTest, EndingDeletesTheFile) {
  std::string id = MakeSession(false, {{"user", "u"}});
  LShortString path;
  store->FilePathOf(id.c_str(), &path);
  LWebSession session(store.get());
  ASSERT_TRUE(session.Load(id.c_str()));
  session.End();
  EXPECT_FALSE(session.IsValid());
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  LWebSession again(store.get());
  EXPECT_FALSE(again.Load(id.c_str()));
}

TEST_F(WebSessionTest, CleanUpByAgeRunsAtMostOncePerInterval) {
  std::string shortId = MakeSession(false, {}), longId = MakeSession(true, {}), fresh = MakeSession(false, {});
  LShortString shortPath, longPath;
  store->FilePathOf(shortId.c_str(), &shortPath);
  store->FilePathOf(longId.c_str(), &longPath);
  LWebSession probe(store.get());
  probe.Load(fresh.c_str());  // the first look-up runs the clean-up: nothing is old yet
  EXPECT_EQ(store->CleanUpCount(), 1);

  Age(shortPath.c_str(), 30 * 86400);
  Age(longPath.c_str(), 30 * 86400);
  probe.Load(fresh.c_str());
  EXPECT_EQ(store->CleanUpCount(), 1);  // within the minute: no scan
  EXPECT_EQ(access(shortPath.c_str(), F_OK), 0);

  now += 60000;
  probe.Load(fresh.c_str());
  EXPECT_EQ(store->CleanUpCount(), 2);
  EXPECT_NE(access(shortPath.c_str(), F_OK), 0);  // an 's' session of 30 days is gone
  EXPECT_EQ(access(longPath.c_str(), F_OK), 0);   // an 'l' session of 30 days stays
  Age(longPath.c_str(), 183 * 86400);
  store->CleanUp();
  EXPECT_NE(access(longPath.c_str(), F_OK), 0);
  EXPECT_TRUE(probe.Load(fresh.c_str()));
}

TEST_F(WebSessionTest, TwoRequestsOfOneBrowserKeepBothChanges) {
  std::string id = MakeSession(false, {});
  LWebSession first(store.get()), second(store.get());
  ASSERT_TRUE(first.Load(id.c_str()));
  ASSERT_TRUE(second.Load(id.c_str()));
  first.SetValue("draftid", "7");  // holds the file's lock until it saves
  std::thread other([&] {
    second.SetValue("oldid", "3");  // waits for the first, then builds on what it saved
    second.Save();
  });
  ASSERT_TRUE(first.Save());
  other.join();
  LWebSession check(store.get());
  ASSERT_TRUE(check.Load(id.c_str()));
  EXPECT_STREQ(check.GetValue("draftid"), "7");
  EXPECT_STREQ(check.GetValue("oldid"), "3");
}

TEST_F(WebSessionTest, AFileLockedTooLongLeavesChangesUnsaved) {
  std::string id = MakeSession(false, {{"user", "u"}});
  store->lockTimeoutMs = 50;
  LWebSession holder(store.get()), late(store.get());
  ASSERT_TRUE(holder.Load(id.c_str()));
  ASSERT_TRUE(late.Load(id.c_str()));
  holder.SetValue("a", "1");
  late.SetValue("b", "2");
  EXPECT_FALSE(late.IsOpenForWrite());
  EXPECT_TRUE(late.Save());
  EXPECT_TRUE(holder.Save());
  LWebSession check(store.get());
  ASSERT_TRUE(check.Load(id.c_str()));
  EXPECT_STREQ(check.GetValue("a"), "1");
  EXPECT_STREQ(check.GetValue("b", "none"), "none");
}

}  // namespace
