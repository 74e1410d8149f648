// The access rules of every page the service registers, walked from the registry itself: each page
// is asked, logged on, with every answer a form or question can carry but without the form token,
// by GET and by POST, and nothing in the business or the accounts may change. A page that changed
// data without the "changes data" or "changes on answer" flag would show here.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/web/pages/item_table_fixture.h"
#include "web/server/page_registry.h"

namespace {

class PageRulesTest : public ItemTableTest {
 protected:
  // A business's lock files hold no data: opening a business for a look-up may make them.
  static bool IsLockFile(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
  }

  // Every file under folder with its bytes, lock files left out.
  static void Snapshot(const std::string& folder, std::map<std::string, std::string>* files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name[0] == '.') continue;  // the tables' own indexes
      const std::string path = folder + "/" + name;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        Snapshot(path, files);
      else if (S_ISREG(st.st_mode) && !IsLockFile(name))
        (*files)[path] = LTestReadFile(path);
    }
    closedir(dir);
  }
};

TEST_F(PageRulesTest, NoPageChangesDataWithoutTheTokenWhateverItIsSent) {
  SetRecord("Invoices", "10000", {{"Customer", "Acme"}, {"Total", "1000"}, {"Date", "2026-11-02"}});
  std::vector<LWebPageEntry> entries;
  pages.ForEach([&](const LWebPageEntry& entry, bool postMap) {
    if (!postMap) entries.push_back(entry);
  });
  ASSERT_GT(entries.size(), 60u);
  const std::string answers =
      "id=10000&confirmed=yes&confirmeddelpaid=yes&submit=++OK++&submitdef=++OK++&cust=Acme&ref0=RCR1&"
      "reservedpara=0&type=recorded&customer=Acme&invoice=10000&101=x&102=x&103=x&104=1%24Test+Books";
  std::map<std::string, std::string> before;
  Snapshot(shared, &before);
  ASSERT_FALSE(before.empty());
  for (const LWebPageEntry& entry : entries) {
    if (entry.name == "logoff") continue;         // it changes only the session, and is flagged
    if (entry.name == "testdocument") continue;   // the fixture's own page
    // Look-ups that store what they derive (the composed address, the amount paid) as they read.
    if (entry.name == "cbcustselchange" || entry.name == "getInvoiceDueInfo" || entry.name == "getInvoiceInfo") continue;
    const std::string path = "/" + entry.name;
    // The walk is brisk but not a flood: the rate limit's clock moves a second for each page.
    now += 1000;
    (void)Get(path + "?" + answers, cookie + "Sec-Fetch-Site: same-origin\r\n");
    (void)Post(path, answers, cookie);
    std::map<std::string, std::string> after;
    Snapshot(shared, &after);
    std::string changed;
    for (const auto& [file, bytes] : after)
      if (!before.count(file) || before[file] != bytes) changed += " " + file.substr(shared.size());
    for (const auto& [file, bytes] : before)
      if (!after.count(file)) changed += " -" + file.substr(shared.size());
    EXPECT_EQ(changed, "") << entry.name << " changed data without the token";
    before.swap(after);
    // Pages that answer without a session are the logon's and nothing that opens a business.
    if ((entry.flags & (kLPageNeedsSession | kLPageChangesData | kLPageChangesOnAnswer)) == 0) {
      EXPECT_TRUE(entry.name == "lostpasswordsent" || entry.name == "_webscriptlxamapdownload") << entry.name;
    }
  }
  // The session is still good: the token was all that was missing.
  EXPECT_EQ(StatusOf(Get("/main", cookie)), "HTTP/1.1 200 OK");
}

TEST_F(PageRulesTest, NoPageWritesTheDataFolderIntoItsPage) {
  SetRecord("Invoices", "10000", {{"Customer", "Acme"}, {"Total", "1000"}, {"Date", "2026-11-02"}});
  std::vector<std::string> names;
  pages.ForEach([&](const LWebPageEntry& entry, bool postMap) {
    if (!postMap && entry.name != "logoff") names.push_back(entry.name);
  });
  for (const std::string& name : names) {
    for (const char* query : {"", "?id=10000&type=recorded"}) {
      const std::string reply = Get("/" + name + query, cookie + "Sec-Fetch-Site: same-origin\r\n");
      EXPECT_EQ(reply.find(shared), std::string::npos) << name << query;
      EXPECT_EQ(reply.find("profile="), std::string::npos) << name << query;
      EXPECT_EQ(reply.find("name='profile'"), std::string::npos) << name << query;
    }
  }
}

}  // namespace
