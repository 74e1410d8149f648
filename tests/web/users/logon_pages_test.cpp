// The logon, main, choose-business and password pages through the real server on 127.0.0.1:
// the logon's answers and cookie, where it leads, the tiles by privilege, the access check against
// the session's business, log-off, password change, the user pages' administrator rule, brute force
// from several addresses, and two requests changing one account at once.
#include "web/users/logon_pages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/web_client.h"
#include "tests/web/users/users_fixture.h"
#include "web/server/page_registry.h"

namespace {

class LogonPagesTest : public UsersFixture {
 protected:
  // The hidden base of ann's account form as the session of cookie is shown it ("<none>" if absent).
  std::string AnnsFormBase(const std::string& cookie) {
    const std::string page = BodyOf(Get("/userprop?id=ann%40example.com", cookie));
    const std::string start = "name='formbase' id='formbase' value='";
    const size_t at = page.find(start);
    return at == std::string::npos ? std::string("<none>")
                                   : page.substr(at + start.size(), page.find('\'', at + start.size()) - at - start.size());
  }
};

TEST_F(LogonPagesTest, LogonAnswersAndTheCookieItSets) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("off@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  SetField("off@example.com", "Enabled", "0");
  StartServer();
  // One Login button, after the fields, so that the email field is the form's first Tab stop.
  const std::string form = BodyOf(Get("/logon"));
  const size_t login = form.find("type=submit name=submit value='  Login  '");
  EXPECT_NE(login, std::string::npos) << form;
  EXPECT_EQ(login, form.rfind("type=submit name=submit value='  Login  '")) << form;
  EXPECT_LT(form.find("type=password"), login) << form;
  const std::string failed = "Login failed. Please check you have the right password.";
  struct Case {
    std::string email, password, message;
  } cases[] = {
      {"   ", "secret1-long", "Please enter your email address."},
      {"ann at example", "secret1-long", "Please enter a valid email address."},
      {std::string(300, 'a') + "@example.com", "secret1-long", "Please enter a valid email address."},
      {"ann@example.com", "wrong", failed},
      {"ann@example.com", std::string(400, 'p'), failed},
      {"nobody@example.com", "secret1-long", failed},
      {"off@example.com", "secret1-long", failed},
  };
  for (const Case& c : cases) {
    std::string reply = SubmitLogon(c.email, c.password, false, "127.0.0.2");
    EXPECT_NE(BodyOf(reply).find("\"" + c.message + "\""), std::string::npos) << c.email << "\n" << reply;
    EXPECT_EQ(CookieOf(reply), "") << c.email;
  }

  // Typed in capitals with blanks; the cookie comes in the head only, never in the script.
  std::string reply = SubmitLogon("  ANN@Example.com ", "secret1-long");
  EXPECT_EQ(BodyOf(reply), "[\"go\", \"main\"]\n");
  size_t at = reply.find("Set-Cookie: quillmere_sess=s");
  ASSERT_NE(at, std::string::npos) << reply;
  std::string line = reply.substr(at, reply.find("\r\n", at) - at);
  EXPECT_TRUE(line.ends_with("; HttpOnly; SameSite=Lax; Path=/")) << line;
  EXPECT_EQ(reply.find("document.cookie"), std::string::npos);
  std::string remembered = SubmitLogon("ann@example.com", "secret1-long", true);
  EXPECT_NE(remembered.find("Set-Cookie: quillmere_sess=l"), std::string::npos);
  EXPECT_NE(remembered.find("; Max-Age=15768000"), std::string::npos);

  // Logged on, the logon page sends the browser on to a page of this site only.
  std::string cookie = CookieOf(reply);
  EXPECT_NE(Get("/logon?onok=userlist", cookie).find("\r\nLocation: userlist\r\n"), std::string::npos);
  for (const char* target : {"%20//evil.example/", "%09//evil.example/", "notapage", "main%3Fx%3D%20y"})
    EXPECT_NE(Get(std::string("/logon?onok=") + target, cookie).find("\r\nLocation: main\r\n"), std::string::npos)
        << target;
  EXPECT_NE(Get("/logon?onok=http%3A%2F%2Fevil.example%2F", cookie).find("\r\nLocation: main\r\n"), std::string::npos);
  EXPECT_NE(Get("/logon?onok=javascript%3Aalert(1)", cookie).find("\r\nLocation: main\r\n"), std::string::npos);
  // A tampered or unknown cookie is no session.
  std::string tampered = cookie;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'a' ? 'b' : 'a';
  EXPECT_NE(Get("/main", tampered).find("\r\nLocation: logon"), std::string::npos);
  EXPECT_NE(Get("/main", "Cookie: quillmere_sess=../../etc/passwd\r\n").find("\r\nLocation: logon"), std::string::npos);
}

TEST_F(LogonPagesTest, TheLastBusinessDecidesWhereTheLogonLeads) {
  AddBusiness("second", "Second Books");
  AddBusiness("third", "Third Books");
  MakeAccount("none@example.com", kLPrivUser, {"Main Books"});
  MakeAccount("main@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("moved@example.com", kLPrivUser, {"Main Books"}, "Second Books");
  MakeAccount("second@example.com", kLPrivUser, {"Second Books"}, "Second Books");
  MakeAccount("empty@example.com", kLPrivUser, {}, "Main Books");
  MakeAccount("two@example.com", kLPrivUser, {"Main Books", "Second Books"});
  MakeAccount("twomoved@example.com", kLPrivUser, {"Main Books", "Second Books"}, "Third Books");
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Third Books");
  StartServer();
  struct Case {
    const char* email;
    const char* body;
  } cases[] = {
      // One business only: nothing to choose.
      {"none@example.com", "[\"go\", \"main\"]\n"},
      {"main@example.com", "[\"go\", \"main\"]\n"},
      {"moved@example.com", "[\"go\", \"main\"]\n"},
      {"two@example.com", "[\"go\", \"chooseprofile\"]\n"},
      {"twomoved@example.com", "[\"go\", \"chooseprofile\"]\n"},
      {"second@example.com", "[\"go\", \"main\"]\n"},
      {"boss@example.com", "[\"go\", \"main\"]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyOf(SubmitLogon(c.email, "secret1-long")), c.body) << c.email;
  EXPECT_NE(BodyOf(SubmitLogon("empty@example.com", "secret1-long")).find("have allowed company profiles"),
            std::string::npos);

  // The drop-down lists only the allowed businesses; the choice is stored and opens the business.
  std::string cookie = LogOn("moved@example.com");
  std::string page = BodyOf(Get("/chooseprofile", cookie));
  // Its one business was taken at logon and remembered.
  EXPECT_NE(page.find("Current Company Profile: Main Books"), std::string::npos);
  EXPECT_NE(page.find(">Main Books</option>"), std::string::npos);
  EXPECT_EQ(page.find(">Second Books</option>"), std::string::npos);
  std::string token = TokenOf(cookie);
  EXPECT_EQ(BodyOf(Post("/chooseprofile", "104=0%24Main+Books&submit=++OK++&csrftoken=" + token, cookie)),
            "[\"go\", \"main\"]\n");
  EXPECT_EQ(Field("moved@example.com", "LastUsedProfiles"), "Main Books");
  EXPECT_EQ(StatusOf(Get("/main", cookie)), "HTTP/1.1 200 OK");
  // A business that is not the account's cannot be chosen.
  EXPECT_NE(BodyOf(Post("/chooseprofile", "104=0%24Second+Books&submit=++OK++&csrftoken=" + token, cookie))
                .find("[\"enable\"]"),
            std::string::npos);
  EXPECT_EQ(Field("moved@example.com", "LastUsedProfiles"), "Main Books");

  // The administrator sees every business.
  page = BodyOf(Get("/chooseprofile", LogOn("boss@example.com")));
  for (const char* name : {"Main Books", "Second Books", "Third Books"})
    EXPECT_NE(page.find(std::string(">") + name + "</option>"), std::string::npos) << name;
}

TEST_F(LogonPagesTest, TheAccessCheckEndsSessionsOfOtherBusinessesAndDisabledAccounts) {
  AddBusiness("second", "Second Books");
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Second Books");
  StartServer();
  std::string cookie = LogOn("ann@example.com");
  ASSERT_EQ(StatusOf(Get("/main", cookie)), "HTTP/1.1 200 OK");
  // The account loses the business of its session: the next page ends the session.
  SetField("ann@example.com", "Profiles", "\"Second Books\",");
  EXPECT_NE(Get("/main", cookie).find("\r\nLocation: logon\r\n"), std::string::npos);
  EXPECT_NE(Get("/main", cookie).find("\r\nLocation: logon?"), std::string::npos);  // no session any more
  // Case counts in business names.
  SetField("ann@example.com", "Profiles", "\"main books\",");
  EXPECT_EQ(LogOn("ann@example.com").empty(), false);
  EXPECT_NE(Get("/main", LogOn("ann@example.com")).find("\r\nLocation: logon\r\n"), std::string::npos);

  // An administrator passes for every business; disabling ends the session at its next page.
  std::string boss = LogOn("boss@example.com");
  EXPECT_EQ(StatusOf(Get("/main", boss)), "HTTP/1.1 200 OK");
  MakeAccount("deputy@example.com", kLPrivAdministrator);
  SetField("boss@example.com", "Enabled", "0");
  EXPECT_NE(Get("/main", boss).find("\r\nLocation: logon\r\n"), std::string::npos);
}

TEST_F(LogonPagesTest, AnAccountChangedByAnotherProcessIsRefusedFromItsNextRequest) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("vic@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  pages.Register("userchange", [](LWebRequest& r) { r.SendStatus("200 OK", "", false); },
                 kLPageNeedsSession | kLPageRefusesViewers);
  // The connections wait idle while the other process starts and writes, which on a loaded
  // machine can take longer than the fixture's shrunk idle bound: the server must not close them.
  settings.limits.idleMs = 120000;
  StartServer();
  const std::string ann = LogOn("ann@example.com"), vic = LogOn("vic@example.com"), boss = LogOn("boss@example.com");
  // Each session asks on one kept-alive connection, so that its requests meet on one thread.
  std::vector<int> connections;
  auto ask = [&](size_t session, const char* path) {
    const std::string* cookies[] = {&ann, &vic, &boss};
    while (connections.size() <= session) connections.push_back(LTestConnect(port));
    const int fd = connections[session];
    const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + *cookies[session] + "\r\n";
    EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string reply;
    char buffer[4096];
    for (size_t end = std::string::npos;;) {
      end = reply.find("\r\n\r\n");
      const size_t length = reply.find("Content-Length: ");
      if (end != std::string::npos && length != std::string::npos &&
          reply.size() >= end + 4 + strtoul(reply.c_str() + length + 16, nullptr, 10))
        return reply;
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return reply;
      reply.append(buffer, static_cast<size_t>(got));
    }
  };
  for (size_t session = 0; session < 3; ++session) ASSERT_EQ(StatusOf(ask(session, "/userchange")), "HTTP/1.1 200 OK");
  // A second process disables ann's account and makes vic a viewer (each field set once, to 0),
  // between two requests of each session.
  LTestWriteFile(shared + "/go", "");  // the peer waits for it
  for (const auto& [key, field] : {std::pair{"ann@example.com", "Enabled"}, {"vic@example.com", "Priviligies"}}) {
    std::string out;
    ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", table, key, field, "1"}, &out), 0) << out;
  }
  unlink((shared + "/go").c_str());
  EXPECT_NE(ask(0, "/userchange").find("\r\nLocation: logon\r\n"), std::string::npos);
  EXPECT_EQ(StatusOf(ask(1, "/main")), "HTTP/1.1 200 OK");
  EXPECT_EQ(StatusOf(ask(1, "/userchange")), "HTTP/1.1 403 Forbidden");
  // The administrator's record is removed outright.
  ASSERT_TRUE(LDeleteRecord(table.c_str(), "boss@example.com"));
  EXPECT_NE(ask(2, "/userchange").find("\r\nLocation: logon\r\n"), std::string::npos);
  for (int fd : connections) close(fd);
}

TEST_F(LogonPagesTest, MainPageOffersTilesAndActionsByPrivilege) {
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  StartServer();
  // Only links to pages the server serves are shown: of these pages, the account pages alone.
  std::string bare = BodyOf(Get("/", LogOn("boss@example.com")));
  EXPECT_EQ(Count(bare, "<li class=tile>"), 0);
  EXPECT_EQ(Count(bare, "<li class=action>"), 3) << bare;
  for (const char* page : {"userlist", "chooseprofile", "changepassword"})
    EXPECT_NE(bare.find(std::string("<a href='") + page), std::string::npos) << page;
  EXPECT_EQ(bare.find("help/index.html"), std::string::npos);
  EXPECT_EQ(bare.find("<img"), std::string::npos);
  // With every page of the tiles and actions served, the privilege decides.
  for (const char* page : {"invoicelistperiod", "journalentry", "journalperiod", "loadbankstatement", "quotelistperiod",
                           "orderlistperiod", "porderlistperiod", "paymentlistperiod", "billlistperiod", "itemlist",
                           "customerlist", "reports", "invoiceprop", "quoteprop", "orderprop", "porderprop",
                           "paymentprop", "creditnotelistperiod", "accpayable", "billpaymentlistperiod", "acclist",
                           "cashtxn", "checklist", "itemprop", "customerprop", "supplierlist", "vehiclelist",
                           "vehiclemileagelist", "budgetlist"})
    pages.Register(page, [](LWebRequest& r) { r.SendStatus("200 OK", "", false); }, kLPageNeedsSession);
  struct Case {
    const char* email;
    int tiles, actions;
    bool journalEntry, userList;
    const char* profileCaption;
  } cases[] = {
      {"boss@example.com", 12, 22, true, true, "Select company profile"},
      {"user@example.com", 12, 21, true, false, "Select Company Profile"},
      {"viewer@example.com", 10, 6, false, false, "Select Company Profile"},
  };
  // The addresses after each occurrence of opening in text, up to the end of the part that holds them.
  auto links = [](const std::string& text, const std::string& opening, size_t from, size_t to) {
    std::vector<std::string> found;
    for (size_t at = text.find(opening, from); at != std::string::npos && at < to; at = text.find(opening, at + 1)) {
      const size_t start = at + opening.size();
      found.push_back(text.substr(start, text.find('\'', start) - start));
    }
    return found;
  };
  for (const Case& c : cases) {
    const std::string cookie = LogOn(c.email);
    std::string page = BodyOf(Get("/", cookie));
    // Every other page carries the main page's sections as its navigation, in the same order.
    const std::vector<std::string> tiles = links(page, "<li class=tile><a href='", 0, std::string::npos);
    const std::string other = BodyOf(Get("/changepassword", cookie));
    const size_t nav = other.find("<nav class='sections noprint' aria-label='Sections'>");
    ASSERT_NE(nav, std::string::npos) << c.email << other.substr(0, 1500);
    EXPECT_EQ(links(other, "<li><a href='", nav, other.find("</nav>", nav)), tiles) << c.email;
    EXPECT_EQ(Count(page, "<li class=tile>"), c.tiles) << c.email;
    EXPECT_EQ(Count(page, "<li class=action>"), c.actions) << c.email;
    EXPECT_EQ(page.find("'journalentry'") != std::string::npos, c.journalEntry) << c.email;
    EXPECT_EQ(page.find("'userlist'") != std::string::npos, c.userList) << c.email;
    EXPECT_NE(page.find(c.profileCaption), std::string::npos) << c.email;
    EXPECT_NE(page.find("Current Company Profile:&nbsp;Main Books"), std::string::npos);
  }
  // The user's tiles come in their own order: Reconcile account is seventh.
  std::string user = BodyOf(Get("/main", LogOn("user@example.com")));
  EXPECT_LT(user.find("'porderlistperiod'"), user.find("'loadbankstatement'"));
  EXPECT_NE(user.find(">View journal<"), std::string::npos);
  EXPECT_NE(Get("/", "").find("\r\nLocation: logon"), std::string::npos);
}

// The main page's links to files of the web root follow files made and removed there while the
// server runs, also once the root has been quiet long enough for what was found in it to be kept.
TEST_F(LogonPagesTest, MainPageLinksFollowTheFilesOfTheWebRoot) {
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  StartServer();
  const std::string cookie = LogOn("boss@example.com");
  LTestWriteFile(PathOf("www/itemlist"), "items");
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (int i = 0; i < 2; ++i) {
    const std::string page = BodyOf(Get("/main", cookie));
    EXPECT_NE(page.find("href='itemlist'"), std::string::npos) << i;
    EXPECT_EQ(page.find("href='customerlist'"), std::string::npos) << i;
  }
  LTestWriteFile(PathOf("www/customerlist"), "customers");
  ASSERT_EQ(unlink(PathOf("www/itemlist").c_str()), 0);
  // At once, and once the root is quiet again.
  for (int i = 0; i < 2; ++i) {
    if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const std::string page = BodyOf(Get("/main", cookie));
    EXPECT_EQ(page.find("href='itemlist'"), std::string::npos) << i;
    EXPECT_NE(page.find("href='customerlist'"), std::string::npos) << i;
  }
}

// Pages keep a keep-alive client's connection: their length is counted, so several pages, asked
// one after another or two at once, come back whole on one connection; a request that asks to
// close gets its page ended by the connection's end.
TEST_F(LogonPagesTest, AKeepAliveClientGetsSeveralPagesOnOneConnection) {
  MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  const std::string cookie = LogOn("user@example.com");
  ASSERT_FALSE(cookie.empty());
  const int fd = LTestConnect(port);
  ASSERT_GE(fd, 0);
  auto ask = [&](const std::string& path, const char* extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + extra + "\r\n";
  };
  auto expectPage = [&](const std::string& reply, const char* needle) {
    EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << reply.substr(0, 300);
    const size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(reply.substr(0, end).find("Connection: close"), std::string::npos);
    EXPECT_NE(reply.find(needle, end), std::string::npos);
    EXPECT_EQ(reply.substr(reply.size() - 14), "</body></html>");
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(LTestSendAll(fd, ask("/main")));
    expectPage(LTestReadReply(fd, 5000), "<header class=topbar>");
  }
  ASSERT_TRUE(LTestSendAll(fd, ask("/changepassword") + ask("/main")));
  expectPage(LTestReadReply(fd, 5000), "name=csrftoken");
  expectPage(LTestReadReply(fd, 5000), "<header class=topbar>");
  ASSERT_TRUE(LTestSendAll(fd, ask("/main", "Connection: close\r\n")));
  bool closed = false;
  const std::string last = LTestReadAll(fd, 5000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(last.find("\r\nConnection: close\r\n"), std::string::npos);
  EXPECT_EQ(last.substr(last.size() - 14), "</body></html>");
  close(fd);
}

TEST_F(LogonPagesTest, LogoffEndsTheSessionAndADataChangeOfAViewerIsRefused) {
  MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  pages.Register("savething", [](LWebRequest& r) { r.SendStatus("200 OK", "saved\n", false); },
                 kLPageNeedsSession | kLPageChangesData);
  StartServer();
  std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(StatusOf(Post("/savething", "csrftoken=" + TokenOf(viewer), viewer)), "HTTP/1.1 403 Forbidden");
  std::string user = LogOn("user@example.com");
  EXPECT_EQ(BodyOf(Post("/savething", "csrftoken=" + TokenOf(user), user)), "saved\n");

  // Log-off changes data: a link, another site or a post without the token end nothing, and are
  // answered with the page of the one Log Off button.
  const std::string token = TokenOf(user);
  const std::string logOffForm =
      "<form method=post action=logoff class=logoff><input type=hidden name=csrftoken value='" + token + "'>";
  for (const std::string& asked :
       {Get("/logoff", user), Get("/logoff?csrftoken=" + token, user + "Sec-Fetch-Site: same-origin\r\n"),
        Post("/logoff", "", user),
        LTestExchange(port, "POST /logoff HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n" + user +
                                "Content-Length: " + std::to_string(10 + token.size()) + "\r\n\r\ncsrftoken=" + token)}) {
    EXPECT_EQ(StatusOf(asked), "HTTP/1.1 200 OK");
    const std::string body = BodyOf(asked);
    EXPECT_NE(body.find(logOffForm), std::string::npos) << body;
    EXPECT_EQ(body.find("Log Off</button>"), body.rfind("Log Off</button>")) << body;  // one button
    EXPECT_EQ(body.find("successfully logged out"), std::string::npos);
    EXPECT_EQ(asked.find("Set-Cookie"), std::string::npos);
  }
  EXPECT_EQ(StatusOf(Get("/main", user)), "HTTP/1.1 200 OK");
  // A viewer logs off as anybody does.
  EXPECT_NE(BodyOf(Post("/logoff", "csrftoken=" + TokenOf(viewer), viewer)).find("You have successfully logged out."),
            std::string::npos);
  EXPECT_NE(Get("/main", viewer).find("\r\nLocation: logon"), std::string::npos);
  // The main page's Log Off is a posted form with the token.
  EXPECT_NE(BodyOf(Get("/main", user)).find("<form method=post action=logoff class=logoff><input type=hidden name=csrftoken value='" + token + "'>"),
            std::string::npos);

  std::string logoff = Post("/logoff", "csrftoken=" + token, user);
  EXPECT_NE(BodyOf(logoff).find("You have successfully logged out."), std::string::npos);
  EXPECT_NE(logoff.find("Set-Cookie: quillmere_sess=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0"), std::string::npos);
  EXPECT_NE(Get("/main", user).find("\r\nLocation: logon"), std::string::npos);
}

TEST_F(LogonPagesTest, LogonChoosingABusinessAndPasswordsChangeNothingByGetOrFromAnotherSite) {
  AddBusiness("beta", "Beta Trading");
  MakeAccount("ann@example.com", kLPrivAdministrator, {}, "Main Books");
  StartServer();
  std::string cookie = LogOn("ann@example.com");
  ASSERT_FALSE(cookie.empty());
  const std::string token = TokenOf(cookie);
  std::string preToken;
  const std::string pre = PreSession(&preToken);
  ASSERT_FALSE(pre.empty());
  ASSERT_EQ(preToken.size(), 32u);
  const std::string logonBody = "101=ann%40example.com&102=secret1-long&submit=++Login++";
  auto postFrom = [&](const std::string& path, const std::string& body, const std::string& headers) {
    return LTestExchange(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                   "Content-Type: application/x-www-form-urlencoded\r\n" + headers +
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      {"choose a business by GET", Get("/chooseprofile?104=1%24Beta+Trading&submit=++OK++&csrftoken=" + token, cookie)},
      {"choose a business without the token", Post("/chooseprofile", "104=1%24Beta+Trading&submit=++OK++", cookie)},
      {"log on by GET", Get("/logon?" + logonBody + "&csrftoken=" + preToken, pre)},
      {"log on without the pre-session token", Post("/logon", logonBody, pre)},
      {"log on from another site",
       postFrom("/logon", logonBody + "&csrftoken=" + preToken,
                pre + "Origin: http://evil.example\r\nSec-Fetch-Site: cross-site\r\n")},
      {"change the password by GET",
       Get("/changepassword?101=secret1-long&102=newpass1-long&103=newpass1-long&submit=++OK++&csrftoken=" + token, cookie)},
      {"ask for a reset without the token", Post("/lostpassword", "101=ann%40example.com&submit=++OK++", pre)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(c.reply), "HTTP/1.1 403 Forbidden") << c.what << "\n" << c.reply;
    EXPECT_EQ(c.reply.find("Set-Cookie: quillmere_sess="), std::string::npos) << c.what;
  }
  EXPECT_EQ(Field("ann@example.com", "LastUsedProfiles"), "Main Books");
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonAccepted);
  // The page itself and a normal client are still served.
  EXPECT_NE(BodyOf(Get("/chooseprofile", cookie)).find("Select New Company Profile:"), std::string::npos);
  EXPECT_EQ(StatusOf(Get("/main", cookie)), "HTTP/1.1 200 OK");
  std::string chosen = Post("/chooseprofile", "104=1%24Beta+Trading&submit=++OK++&csrftoken=" + token, cookie);
  EXPECT_EQ(BodyOf(chosen), "[\"go\", \"main\"]\n");
  EXPECT_EQ(Field("ann@example.com", "LastUsedProfiles"), "Beta Trading");
}

TEST_F(LogonPagesTest, ALogonEndsTheSessionTheBrowserBroughtAndIssuesANewOne) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  MakeAccount("bob@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  const std::string planted = LogOn("ann@example.com");
  ASSERT_FALSE(planted.empty());
  std::string reply = SubmitLogon("bob@example.com", "secret1-long", false, "127.0.0.1", planted);
  const std::string bob = CookieOf(reply);
  ASSERT_FALSE(bob.empty()) << reply;
  EXPECT_NE(bob, planted);
  EXPECT_NE(Get("/main", planted).find("\r\nLocation: logon"), std::string::npos);
  EXPECT_NE(BodyOf(Get("/main", bob)).find("Logged on as bob@example.com"), std::string::npos);
}

TEST_F(LogonPagesTest, PasswordChangeChecksTheOldPasswordAndEndsTheOtherSessions) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  std::string here = LogOn("ann@example.com"), elsewhere = LogOn("ann@example.com");
  std::string token = TokenOf(here);
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"101=secret1-long&102=&103=", "A blank password is not allowed. Please enter a password"},
      {"101=secret1-long&102=12345&103=12345", "The password must have a minimum of 10 characters."},
      {"101=secret1-long&102=newpass1-long&103=newpass2-long",
       "The reentered new password does not match the first entry of the new password."},
      {"101=wrong&102=newpass1-long&103=newpass1-long", "Invalid password. Please try again."},
  };
  for (const Case& c : cases)
    EXPECT_NE(BodyOf(Post("/changepassword", std::string(c.body) + "&submit=++OK++&csrftoken=" + token, here))
                  .find(c.message),
              std::string::npos)
        << c.body;
  // Without the form token nothing changes.
  Post("/changepassword", "101=secret1-long&102=newpass1-long&103=newpass1-long&submit=++OK++", here);
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "secret1-long"), kLLogonAccepted);

  EXPECT_EQ(BodyOf(Post("/changepassword", "101=secret1-long&102=newpass1-long&103=newpass1-long&submit=++OK++&csrftoken=" + token, here)),
            "[\"go\", \"changepasswordchanged\"]\n");
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "newpass1-long"), kLLogonAccepted);
  EXPECT_EQ(StatusOf(Get("/main", here)), "HTTP/1.1 200 OK");
  EXPECT_NE(Get("/main", elsewhere).find("\r\nLocation: logon"), std::string::npos);
  EXPECT_EQ(Field("ann@example.com", "Password").find("newpass1-long"), std::string::npos);
}

TEST_F(LogonPagesTest, OnlyAdministratorsManageUsers) {
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  SetField("user@example.com", "DisplayName", "");
  StartServer();
  std::string user = LogOn("user@example.com");
  std::string userToken = TokenOf(user);
  EXPECT_NE(Get("/userlist", user).find("\r\nLocation: main\r\n"), std::string::npos);
  EXPECT_NE(Get("/userprop?id=boss%40example.com", user).find("\r\nLocation: main\r\n"), std::string::npos);
  EXPECT_NE(Post("/userdelete", "id=boss%40example.com&confirmed=yes&csrftoken=" + userToken, user)
                .find("\r\nLocation: main\r\n"),
            std::string::npos);
  EXPECT_NE(Post("/userprop", "id=&101=Eve&102=eve%40example.com&103=secret1-long&104=secret1-long&200=1&rbg3=301&submit=++OK++"
                 "&csrftoken=" + userToken, user)
                .find("\r\nLocation: main\r\n"),
            std::string::npos);
  EXPECT_EQ(Field("eve@example.com", "ID"), "<none>");
  EXPECT_EQ(Field("boss@example.com", "Enabled"), "1");

  std::string boss = LogOn("boss@example.com");
  std::string token = TokenOf(boss);
  std::string list = BodyOf(Get("/userlist", boss));
  EXPECT_NE(list.find("<a href=\"userprop?id=user%40example.com\">user@example.com</a>"), std::string::npos) << list;
  EXPECT_NE(list.find("userdelete?id=user%40example.com"), std::string::npos);
  // A new account typed in capitals, its errors at the fields.
  std::string form = "id=&101=Eve&102=EVE%40Example.com&200=1&rbg3=302&400=1&submit=++OK++&csrftoken=" + token;
  EXPECT_NE(BodyOf(Post("/userprop", form + "&103=12345&104=12345", boss)).find("minimum of 10 characters"), std::string::npos);
  EXPECT_NE(BodyOf(Post("/userprop", form + "&103=secret1-long&104=secret2-long", boss)).find("The passwords must match."),
            std::string::npos);
  EXPECT_EQ(BodyOf(Post("/userprop", form + "&103=secret1-long&104=secret1-long", boss)), "[\"go\", \"userlist\"]\n");
  EXPECT_EQ(Field("eve@example.com", "Profiles"), "\"Main Books\",");
  EXPECT_EQ(Field("eve@example.com", "Priviligies"), "2");
  EXPECT_NE(BodyOf(Post("/userprop", form + "&103=secret1-long&104=secret1-long", boss)).find("currently being used"),
            std::string::npos);
  EXPECT_FALSE(LogOn("Eve@EXAMPLE.com").empty());
  // The edit form shows no password; the last administrator cannot be demoted.
  std::string edit = BodyOf(Get("/userprop?id=boss%40example.com", boss));
  EXPECT_NE(edit.find("Edit User Details"), std::string::npos);
  EXPECT_EQ(edit.find("pbkdf2"), std::string::npos);
  EXPECT_NE(BodyOf(Post("/userprop", "id=boss%40example.com&101=Boss&200=1&rbg3=302&submit=++OK++&csrftoken=" + token, boss))
                .find("last administrator"),
            std::string::npos);
  EXPECT_EQ(Field("boss@example.com", "Priviligies"), "1");
  // Deleting asks first, then removes the account and its sessions.
  std::string eve = LogOn("eve@example.com");
  EXPECT_NE(BodyOf(Get("/userdelete?id=eve%40example.com", boss)).find("Are you sure you want to delete"), std::string::npos);
  EXPECT_NE(Field("eve@example.com", "ID"), "<none>");
  EXPECT_NE(Post("/userdelete", "id=eve%40example.com&confirmed=yes&csrftoken=" + token, boss).find("Location: userlist"),
            std::string::npos);
  EXPECT_EQ(Field("eve@example.com", "DisplayName"), "<none>");
  EXPECT_NE(Get("/main", eve).find("\r\nLocation: logon?"), std::string::npos);
}

// The account form shows an account as it acts: its privilege among the radio buttons (a stored
// privilege outside the three acts as a viewer and is shown so), its businesses ticked; a form
// saved as shown changes nothing. A new account is enabled with the user privilege.
TEST_F(LogonPagesTest, TheAccountFormShowsThePrivilegeAndBusinessesTheAccountActsWith) {
  AddBusiness("second", "Second Books");
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  MakeAccount("ann@example.com", kLPrivViewer, {"Second Books"}, "Main Books");
  StartServer();
  const std::string boss = LogOn("boss@example.com");
  const auto checked = [](const std::string& page, int id) {
    return page.find("id=" + std::to_string(id) + " value=" + std::to_string(id) + " checked") != std::string::npos;
  };
  const auto ticked = [](const std::string& page, const char* business) {
    return page.find(std::string(" checked></td><td>") + business + "</td>") != std::string::npos;
  };
  std::string page = BodyOf(Get("/userprop?id=ann%40example.com", boss));
  EXPECT_TRUE(checked(page, 303)) << page;
  EXPECT_FALSE(checked(page, 301) || checked(page, 302));
  EXPECT_TRUE(ticked(page, "Second Books")) << page;
  EXPECT_FALSE(ticked(page, "Main Books"));
  EXPECT_NE(page.find("name=200 id=200 value=1 checked"), std::string::npos);

  {
    LDataRecord account;
    ASSERT_TRUE(account.Load(table.c_str(), "ann@example.com"));
    account.SetInt("Priviligies", 7);
    ASSERT_TRUE(account.Commit());
  }
  page = BodyOf(Get("/userprop?id=ann%40example.com", boss));
  EXPECT_TRUE(checked(page, 303)) << page;
  const std::string asShown = "id=ann%40example.com&formbase=" + Encode(AnnsFormBase(boss)) +
                              "&101=" + Encode(Field("ann@example.com", "DisplayName")) +
                              "&200=1&rbg3=303&submit=++OK++&csrftoken=" + TokenOf(boss);
  std::string boxes;
  for (int id = 400; id < 402; ++id)
    if (page.find("id=" + std::to_string(id) + " name=\"" + std::to_string(id) + "\" value=\"1\" checked") !=
        std::string::npos)
      boxes += "&" + std::to_string(id) + "=1";
  EXPECT_EQ(BodyOf(Post("/userprop", asShown + boxes, boss)), "[\"go\", \"userlist\"]\n");
  EXPECT_EQ(Field("ann@example.com", "Priviligies"), "7");
  EXPECT_EQ(Field("ann@example.com", "Profiles"), "\"Second Books\",");

  page = BodyOf(Get("/userprop", boss));
  EXPECT_TRUE(checked(page, 302)) << page;
  EXPECT_NE(page.find("name=200 id=200 value=1 checked"), std::string::npos);
}

// Guesses from eight addresses at once: the account's lock-out counts them all, and the right
// password is refused while it lasts.
TEST_F(LogonPagesTest, BruteForceFromSeveralAddressesLocksTheAccount) {
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  std::vector<std::thread> guessers;
  for (int i = 0; i < 8; ++i) {
    guessers.emplace_back([this, i] {
      std::string source = "127.0.0." + std::to_string(10 + i);
      std::string reply = SubmitLogon("ann@example.com", "guess" + std::to_string(i), false, source.c_str());
      EXPECT_NE(reply.find("Login failed."), std::string::npos) << reply;
    });
  }
  for (auto& t : guessers) t.join();
  EXPECT_EQ(Field("ann@example.com", "LogonFailures"), "6");  // the seventh and eighth met the lock
  std::string reply = SubmitLogon("ann@example.com", "secret1-long", false, "127.0.0.30");
  EXPECT_NE(reply.find("Login failed. Please check you have the right password."), std::string::npos);
  EXPECT_EQ(CookieOf(reply), "");

  // One address alone meets its logon limit before the account's: its later tries are not checked.
  MakeAccount("bob@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  for (int i = 0; i < 8; ++i) SubmitLogon("bob@example.com", "guess", false, "127.0.0.40");
  EXPECT_EQ(Field("bob@example.com", "LogonFailures"), "5");
  const std::string limited = SubmitLogon("bob@example.com", "secret1-long", false, "127.0.0.40");
  EXPECT_EQ(CookieOf(limited), "");
  // Over its limit the address is told so, and when to try again, instead of a wrong password.
  EXPECT_EQ(StatusOf(limited), "HTTP/1.1 429 Too Many Requests") << limited;
  EXPECT_TRUE(HasHeader(limited, "Retry-After: 90")) << limited;
  EXPECT_NE(CookieOf(SubmitLogon("bob@example.com", "secret1-long", false, "127.0.0.41")), "");
}

// Two administrators edit one account from the forms they opened: each save writes only what its
// user changed; the same field changed by both is refused the second time, by name.
TEST_F(LogonPagesTest, TwoAdministratorsEditingOneAccountKeepEachOthersChanges) {
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  const std::string a = LogOn("boss@example.com"), b = LogOn("boss@example.com");
  const auto save = [&](const std::string& cookie, const std::string& base, const std::string& name, bool enabled) {
    return BodyOf(Post("/userprop",
                       "id=ann%40example.com&formbase=" + Encode(base) + "&101=" + Encode(name) + (enabled ? "&200=1" : "") +
                           "&rbg3=302&400=1&submit=++OK++&csrftoken=" + TokenOf(cookie),
                       cookie));
  };
  const std::string shown = Field("ann@example.com", "DisplayName");
  std::string baseA = AnnsFormBase(a), baseB = AnnsFormBase(b);
  ASSERT_NE(baseA, "<none>");
  EXPECT_EQ(save(a, baseA, "Ann Smith", true).find("Another user"), std::string::npos);
  EXPECT_EQ(save(b, baseB, shown, false).find("Another user"), std::string::npos);  // B disables only
  EXPECT_EQ(Field("ann@example.com", "DisplayName"), "Ann Smith");
  EXPECT_EQ(Field("ann@example.com", "Enabled"), "0");
  baseA = AnnsFormBase(a);
  baseB = AnnsFormBase(b);
  EXPECT_EQ(save(a, baseA, "Ann Jones", false).find("Another user"), std::string::npos);
  EXPECT_NE(save(b, baseB, "Ann Brown", false).find("Another user changed the User Name of this account since you opened it"),
            std::string::npos);
  EXPECT_EQ(Field("ann@example.com", "DisplayName"), "Ann Jones");
}

// A password change and an administrator's edit of the same account at the same moment: both land,
// whether the administrator's form carries its base (the merged save) or not.
TEST_F(LogonPagesTest, TwoRequestsChangingOneAccountAtOnceLoseNothing) {
  MakeAccount("boss@example.com", kLPrivAdministrator, {}, "Main Books");
  MakeAccount("ann@example.com", kLPrivUser, {"Main Books"}, "Main Books");
  StartServer();
  std::string boss = LogOn("boss@example.com"), ann = LogOn("ann@example.com");
  std::string bossToken = TokenOf(boss), annToken = TokenOf(ann);
  for (int round = 0; round < 6; ++round) {
    const bool withBase = round % 2 == 1;
    const std::string base = withBase ? AnnsFormBase(boss) : "";
    ASSERT_NE(base, "<none>");
    std::string name = "Ann " + std::to_string(round), password = "newpass-long" + std::to_string(round);
    std::string old = round == 0 ? "secret1-long" : "newpass-long" + std::to_string(round - 1);
    std::thread edit([&] {
      Post("/userprop",
           "id=ann%40example.com" + (withBase ? "&formbase=" + Encode(base) : std::string()) + "&101=" + Encode(name) +
               "&200=1&rbg3=302&400=1&submit=++OK++&csrftoken=" + bossToken,
           boss);
    });
    std::thread change([&] {
      Post("/changepassword",
           "101=" + old + "&102=" + password + "&103=" + password + "&submit=++OK++&csrftoken=" + annToken, ann);
    });
    edit.join();
    change.join();
    EXPECT_EQ(Field("ann@example.com", "DisplayName"), name) << round;
    ASSERT_EQ(LCheckWebAccountPassword("ann@example.com", password.c_str()), kLLogonAccepted) << round;
  }
}

TEST_F(LogonPagesTest, LanguageFilesComeFromTheLangFolderOnly) {
  LShortString lang;
  ASSERT_TRUE(LGetSharedSubfolder("Lang", lang));
  LTestWriteFile(std::string(lang.c_str()) + "/de.xml", "<lang/>");
  LTestWriteFile(shared + "/secret.txt", "no");
  StartServer();
  EXPECT_EQ(BodyOf(Get("/_webscriptlxamapdownload?file=de.xml")), "<lang/>");
  EXPECT_EQ(BodyOf(Get("/_webscriptlxamapdownload?file=..%2F..%2Fde.xml")), "<lang/>");
  EXPECT_EQ(StatusOf(Get("/_webscriptlxamapdownload?file=..%2Fsecret.txt")), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(StatusOf(Get("/_webscriptlxamapdownload?file=..")), "HTTP/1.1 404 Not Found");
}

}  // namespace
