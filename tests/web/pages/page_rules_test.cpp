// The access rules of every page the service registers, walked from the registry itself: each page
// is asked, logged on, with every answer a form or question can carry. Without the form token, by
// GET and by POST, nothing in the business or the accounts may change; with it, a page that changes
// anything must carry a flag that makes the registry check the token. Handlers check nothing
// themselves, so a page that changed data without its flag would show here.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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

  // The files that differ between before and after (" -name" for one that is gone).
  std::string ChangedFiles(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) const {
    std::string changed;
    for (const auto& [file, bytes] : after) {
      auto it = before.find(file);
      if (it == before.end() || it->second != bytes) changed += " " + file.substr(shared.size());
    }
    for (const auto& [file, bytes] : before)
      if (!after.count(file)) changed += " -" + file.substr(shared.size());
    return changed;
  }

  // Every page of both maps (the POST map's with postMap true), less those the walk leaves out:
  // log-off changes only the session (and is flagged), and the fixture's own page.
  std::vector<std::pair<LWebPageEntry, bool>> WalkedPages() const {
    std::vector<std::pair<LWebPageEntry, bool>> entries;
    pages.ForEach([&](const LWebPageEntry& entry, bool postMap) {
      for (const char* left : {"logoff", "testdocument"})
        if (entry.name == left) return;
      entries.emplace_back(entry, postMap);
    });
    // The deletes last, so that the pages before them find the records the answers name.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const auto& e) { return e.first.name.find("delete") == std::string::npos; });
    return entries;
  }

  static constexpr unsigned kChangeFlags = kLPageChangesData | kLPageChangesOnAnswer | kLPageChangesIfAdmitted;
  // The records the walk names: the invoice, the customer and an item.
  static constexpr const char* kIds[] = {"10000", "Acme", "WIDGET"};
  // Every answer a form or question can carry, naming the record id.
  static std::string Answers(const std::string& id) {
    return "id=" + id +
           "&confirmed=yes&confirmeddelpaid=yes&submit=++OK++&submitdef=++OK++&cust=Acme&ref0=RCR1&"
           "reservedpara=0&type=recorded&customer=Acme&invoice=10000&101=x&102=x&103=x&104=1%24Test+Books";
  }
};

TEST_F(PageRulesTest, NoPageChangesDataWithoutTheTokenWhateverItIsSent) {
  SetRecord("Invoices", "10000", {{"Customer", "Acme"}, {"Total", "1000"}, {"Date", "2026-11-02"}});
  // The look-ups compose what the records keep apart (the address) or lack (the amount paid)
  // without storing it.
  SetRecord("Customers", "Acme", {{"Address", "1 Main St"}, {"City", "Springfield"}});
  const auto entries = WalkedPages();
  ASSERT_GT(entries.size(), 60u);
  std::map<std::string, std::string> before;
  Snapshot(shared, &before);
  ASSERT_FALSE(before.empty());
  for (const char* id : kIds) {
    const std::string answers = Answers(id);
    for (const auto& [entry, postMap] : entries) {
      const std::string path = "/" + entry.name;
      // The walk is brisk but not a flood: the rate limit's clock moves a second for each page.
      now += 1000;
      if (!postMap) (void)Get(path + "?" + answers, cookie + "Sec-Fetch-Site: same-origin\r\n");
      (void)Post(path, answers, cookie);
      std::map<std::string, std::string> after;
      Snapshot(shared, &after);
      EXPECT_EQ(ChangedFiles(before, after), "") << entry.name << " changed data without the token, id " << id;
      before.swap(after);
    }
  }
  // Pages that answer without a session are the logon's and nothing that opens a business.
  for (const auto& [entry, postMap] : entries) {
    if ((entry.flags & (kLPageNeedsSession | kChangeFlags)) == 0) {
      EXPECT_TRUE(entry.name == "lostpasswordsent" || entry.name == "_webscriptlxamapdownload") << entry.name;
    }
  }
  // The session is still good: the token was all that was missing.
  EXPECT_EQ(StatusOf(Get("/main", cookie)), "HTTP/1.1 200 OK");
}

TEST_F(PageRulesTest, EveryPageThatChangesDataWithTheTokenCarriesAChangeFlag) {
  SetRecord("Invoices", "10000", {{"Customer", "Acme"}, {"Total", "1000"}, {"Date", "2026-11-02"}});
  const auto entries = WalkedPages();
  std::map<std::string, std::string> before;
  Snapshot(shared, &before);
  std::vector<std::string> changing;
  for (const char* id : kIds) {
    for (const auto& [entry, postMap] : entries) {
      now += 1000;
      const std::string body = Answers(id) + "&csrftoken=" + token;
      (void)Post("/" + entry.name, body, cookie + "X-CSRF-Token: " + token + "\r\n");
      std::map<std::string, std::string> after;
      Snapshot(shared, &after);
      const std::string changed = ChangedFiles(before, after);
      if (!changed.empty()) {
        changing.push_back(entry.name);
        EXPECT_NE(entry.flags & kChangeFlags, 0u) << entry.name << " changed" << changed << " and carries no change flag";
      }
      before.swap(after);
      // A page that ended the session or changed its business: the walk goes on logged on afresh.
      if (StatusOf(Get("/main", cookie)) != "HTTP/1.1 200 OK") {
        cookie = LogOn("ann@example.com");
        ASSERT_FALSE(cookie.empty()) << "after " << entry.name;
        token = TokenOf(cookie);
      }
    }
  }
  // The walk reaches real changes: the answered deletes remove what they name.
  for (const char* page : {"invoicedelete", "customerdelete", "itemdelete"})
    EXPECT_NE(std::find(changing.begin(), changing.end(), page), changing.end()) << page;
}

// The fixture's user is no administrator: the registry sends her from the administrators' pages
// to "main", whatever the request carries, and no handler of them runs.
TEST_F(PageRulesTest, TheAdministratorsPagesSendEveryoneElseToMain) {
  std::vector<std::string> names;
  pages.ForEach([&](const LWebPageEntry& entry, bool) {
    if ((entry.flags & kLPageAdministratorsOnly) != 0) names.push_back(entry.name);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"userdelete", "userlist", "userprop"}));
  std::map<std::string, std::string> before, after;
  Snapshot(shared + "/WebAccounts", &before);
  for (const std::string& name : names) {
    now += 1000;
    const std::string answers = "id=ann%40example.com&confirmed=yes&submit=++OK++&101=Ann&200=1&rbg3=301";
    EXPECT_NE(Get("/" + name + "?id=ann%40example.com", cookie).find("\r\nLocation: main\r\n"), std::string::npos)
        << name;
    EXPECT_NE(Post("/" + name, answers + "&csrftoken=" + token, cookie).find("\r\nLocation: main\r\n"),
              std::string::npos)
        << name;
  }
  Snapshot(shared + "/WebAccounts", &after);
  EXPECT_EQ(ChangedFiles(before, after), "");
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
