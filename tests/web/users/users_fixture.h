#pragma once
// The web server of the tests with the pages of web/users registered, a clean WebAccounts table
// and businesses in the test HOME's Shared data folder, and a browser-like client: logon, cookie,
// and same-site POSTs that carry the session's form token.

#include <dirent.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/web/server/web_server_fixture.h"
#include "tests/web/users/account_data.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

class UsersFixture : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    LShortString folder;
    ASSERT_TRUE(LGetSharedFolder(folder));
    shared = folder.c_str();
    LTestRemoveTree(shared + "/WebAccounts");
    LTestRemoveTree(shared + "/MultiBus");
    ASSERT_TRUE(LOpenWebAccountsTable(folder));
    table = folder.c_str();
    LTestSetBusinessName(shared, "Main Books");
    LRegisterWebUserPages(pages);
  }
  void TearDown() override {
    LSetWebAccountClock(nullptr);
    WebServerFixture::TearDown();
  }

  // A further business under MultiBus; its folder.
  std::string AddBusiness(const char* folderName, const char* name) {
    std::string folder = shared + "/MultiBus/" + folderName;
    LTestRun({"mkdir", "-p", folder});
    LTestSetBusinessName(folder, name);
    return folder;
  }
  // An account saved through the one save operation, with its last business when given.
  void MakeAccount(const std::string& email, int privilege, const std::vector<std::string>& profiles = {},
                   const char* lastUsed = "", const char* password = "secret1-long") {
    std::string key;
    LTestMakeAccount(email, privilege, profiles, &key, password);
    if (*lastUsed) SetField(key, "LastUsedProfiles", lastUsed);
  }
  void SetField(const std::string& key, const char* name, const char* value) {
    LDataRecord account;
    ASSERT_TRUE(account.Load(table.c_str(), key.c_str()));
    account.SetString(name, value);
    ASSERT_TRUE(account.Commit());
  }
  std::string Field(const std::string& key, const char* name) {
    LDataRecord account;
    if (!account.Load(table.c_str(), key.c_str())) return "<none>";
    LLongString value;
    account.GetLongString(name, "", value);
    return value.c_str();
  }

  // The tests of a program share one Shared data folder: a test of a business's pages starts from
  // books without records, keeping only the web accounts, the business's name and the Misc records
  // not named in miscRecords.
  void ClearBooks(std::initializer_list<const char*> miscRecords) {
    DIR* dir = opendir(shared.c_str());
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names)
      if (name != "." && name != ".." && name != "WebAccounts" && name != "Misc") LTestRemoveTree(shared + "/" + name);
    for (const char* record : miscRecords) unlink((shared + "/Misc/" + record + ".dat").c_str());
  }

  static std::string Encode(const std::string& text) { return LTestUrlEncode(text); }
  std::string Post(const std::string& path, const std::string& body, const std::string& cookieLine = "",
                   const char* source = "127.0.0.1") {
    return LTestExchange(port,
                         "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nOrigin: http://127.0.0.1\r\n" +
                             cookieLine + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body,
                         5000, source);
  }
  // The pre-session cookie line ("Cookie: quillmere_pre=...\r\n") and form token of the logon form.
  std::string PreSession(std::string* token, const char* source = "127.0.0.1") {
    std::string cookie = LTestPreSession(port, token, source);
    return cookie.empty() ? "" : "Cookie: " + cookie + "\r\n";
  }
  // The logon form's submission, as a browser makes it, with the cookies of cookieLine (a
  // "Cookie: ...\r\n" line) as well when given; the reply.
  std::string SubmitLogon(const std::string& email, const std::string& password, bool remember = false,
                          const char* source = "127.0.0.1", const std::string& cookieLine = "") {
    std::string fields = "101=" + Encode(email) + "&102=" + Encode(password);
    if (remember) fields += "&103=1";
    const std::string cookies = cookieLine.empty() ? "" : cookieLine.substr(8, cookieLine.size() - 10);
    return LTestSubmitLogon(port, fields, source, cookies);
  }
  // "Cookie: quillmere_sess=...\r\n" of a reply's Set-Cookie, empty when it has none.
  static std::string CookieOf(const std::string& reply) {
    size_t at = reply.find("Set-Cookie: quillmere_sess=");
    if (at == std::string::npos) return "";
    at += 12;
    return "Cookie: " + reply.substr(at, reply.find(';', at) - at) + "\r\n";
  }
  // Logs on; the cookie line (empty when refused).
  std::string LogOn(const std::string& email, const std::string& password = "secret1-long") {
    return CookieOf(SubmitLogon(email, password));
  }
  // The form token of a session, read from a form page.
  std::string TokenOf(const std::string& cookieLine) {
    std::string body = BodyOf(Get("/changepassword", cookieLine));
    size_t at = body.find("name=csrftoken value='");
    if (at == std::string::npos) return "";
    at += 22;
    return body.substr(at, body.find('\'', at) - at);
  }
  static int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

  std::string shared;
  std::string table;
};
