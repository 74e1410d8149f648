// Pages, form pages and confirmation pages served by the real server on 127.0.0.1 and asked by
// raw HTTP clients: the life cycle and its short-cut, return targets, the form driver's script
// replies, error rows and the POST answers of the confirmation pages; the Host check.
#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "tests/support/form_sheet.h"
#include "tests/web/pages/test_pages.h"
#include "tests/web/server/web_server_fixture.h"
#include "web/install/web_root_install.h"
#include "web/pages/form_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/web_page.h"

namespace {

class SidePage : public LWebPage {
 public:
  explicit SidePage(LWebRequest& r) : LWebPage(r, "Side") { SetSideWidth(6); }
  void WriteBody() override {
    m_request.Printf("BODY");
    AddScriptText("var twice = 1;");
    AddScriptText("var twice = 1;");
    WriteScripts();
    WriteScripts();
  }
  void WriteSidePanel() override { m_request.Printf("SIDE"); }
  void OnAjax(int id, const char*) override { m_request.Printf("ajax %d", id); }
};

class NameForm : public LWebFormPage {
 public:
  explicit NameForm(LWebRequest& r) : LWebFormPage(r, 0) {
    dialogCaption = "Name";
    AddSubmitButton("Save and New", "namepage?new=1");
  }
  void BuildForm() override { SetFieldText(101, "Ann <b>"); }
  void WriteBody() override { WriteTextField(101, "Name:", 40, 20); }
  bool OnSubmit() override {
    if (GetFieldTextTrimmed(101).empty()) {
      SetFieldError(101, "Please enter a name.");
      return false;
    }
    return true;
  }
};

// A form of every binding kind read and written by its field table, in a business whose decimal
// symbol is a comma: the page shows each field's value as "id=value;"; a submission answers with
// the values it read as the form error, members in table order with line ends as [CR] and [LF].
LProfile& CommaBusiness() {
  static LProfile* profile = [] {
    auto* p = new LProfile;
    p->m_regional.m_decimalSymbol = ",";
    p->m_regional.m_thousandsSymbol = ".";
    return p;
  }();
  return *profile;
}

class SheetForm : public LWebFormPage {
 public:
  explicit SheetForm(LWebRequest& r) : LWebFormPage(r, 0) { SetFieldItems(kLTestRegions, {"North", "South", "West"}); }
  void BuildForm() override {
    LTestSheet sheet;
    sheet.name = " Acme ";
    sheet.code = "W1";
    sheet.price = "1,50";
    sheet.date = "2026-03-07";
    sheet.terms = 1;
    sheet.days = 45;
    sheet.account = "Till";
    sheet.active = true;
    sheet.notes = "one\ntwo";
    sheet.tier = 3;
    sheet.regions = {"West", "Gone"};
    LWriteFormFields(*this, CommaBusiness(), LTestSheetFields(), sheet);
  }
  void WriteBody() override {
    for (int id : std::initializer_list<int>{kLTestNameOnPage, kLTestName, kLTestCode, kLTestPrice, kLTestDate,
                                             kLTestTerms, kLTestDays, kLTestAccount, kLTestActive, kLTestNotes,
                                             kLTestRegions, kLTestRegions + 1, kLTestRegions + 2})
      m_request.Printf("%d=%H;", id, GetFieldText(id));
    m_request.Printf("rbg1=%H;", m_request.Param("rbg1"));
  }
  bool OnSubmit() override {
    LTestSheet sheet;
    sheet.active = true;  // an unchecked box sends nothing
    LReadFormFields(*this, CommaBusiness(), LTestSheetFields(), sheet);
    std::string read;
    for (const char* text : {sheet.name.c_str(), sheet.code.c_str(), sheet.price.c_str(), sheet.date.c_str()})
      read += std::string(text) + "|";
    read += std::to_string(sheet.terms) + "|" + std::to_string(sheet.days) + "|" + sheet.account.c_str() + "|" +
            (sheet.active ? "1" : "0") + "|";
    for (const char* p = sheet.notes.c_str(); *p; ++p) read += *p == '\r' ? "[CR]" : *p == '\n' ? "[LF]" : std::string(1, *p);
    read += "|" + std::to_string(sheet.tier) + "|";
    for (const std::string& region : sheet.regions) read += region + ",";
    ShowFormError(read.c_str());
    return false;
  }
};

// The form of NameForm without a logon, which submits itself once loaded: for a browser that has
// no session.
class OpenNameForm : public NameForm {
 public:
  explicit OpenNameForm(LWebRequest& r) : NameForm(r) {}
  bool Authenticate() override { return true; }
  void BuildForm() override { SetFieldText(101, ""); }
  void WriteFormExtras() override {
    AddScriptText("LAddEventListener(window, 'onload', function() {document.pressed = '  OK  '; CmSubmit();});");
  }
};

class PagesTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    pages.Register("logon", [](LWebRequest& r) {
      ASSERT_TRUE(r.CreateSession(false));
      r.Session().SetValue("user", "ann@example.com");
      r.SendStatus("200 OK", r.Session().CsrfToken(), false);
    }, kLPageNoFlags);
    pages.Register("side", [](LWebRequest& r) { SidePage(r).Serve(); }, kLPageNoFlags);
    pages.Register("namepage", [](LWebRequest& r) { NameForm(r).Serve(); }, kLPageNoFlags);
    pages.Register("sheetform", [](LWebRequest& r) { SheetForm(r).Serve(); }, kLPageNoFlags);
    pages.Register("delete", [](LWebRequest& r) {
      if (LConfirmDelete(r, "delete", "list?x=1", "list=open&page=2")) return;
      r.SendStatus("200 OK", (std::string("deleted ") + r.Param("id") + " " + r.Param("list")).c_str(), false);
    }, kLPageNeedsSession);
    pages.Register("deletedo", [](LWebRequest& r) { r.SendStatus("200 OK", r.Param("id"), false); },
                   kLPageNeedsSession | kLPageChangesData);
    // Pages the forms lead back to.
    for (const char* name : {"main", "list", "customers", "invoices"})
      pages.Register(name, [](LWebRequest& r) { r.SendStatus("200 OK", "", false); }, kLPageNeedsSession);
  }
  void LogOn() {
    std::string reply = Get("/logon");
    token = BodyOf(reply);
    size_t at = reply.find("quillmere_sess=");
    ASSERT_NE(at, std::string::npos);
    cookie = "Cookie: " + reply.substr(at, reply.find(';', at) - at) + "\r\n";
  }
  std::string Post(const std::string& path, const std::string& body, const std::string& headers = "") {
    return LTestExchange(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + cookie +
                                   headers + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string token, cookie;
};

TEST_F(PagesTest, PageLifeCycleFrameAndAjaxShortcut) {
  StartServer();
  EXPECT_NE(Get("/side").find("\r\nLocation: logon?onok=side"), std::string::npos);
  LogOn();
  std::string page = Get("/side", cookie);
  std::string body = BodyOf(page);
  EXPECT_NE(body.find("<div class='contenttable withside'><div class=mainside>BODY"), std::string::npos) << body;
  EXPECT_NE(body.find("</div><aside class=sidepanel>SIDE</aside></div>"), std::string::npos);
  EXPECT_NE(body.find("<script src=events.js></script>"), std::string::npos);
  for (const char* once : {"var twice = 1;", "src='popup.js'", "src='datepicker.js'"}) {
    size_t first = body.find(once);
    ASSERT_NE(first, std::string::npos) << once;
    EXPECT_EQ(body.find(once, first + 1), std::string::npos) << once;
  }
  // The shared helpers come with their files, not in the page's own script.
  for (const char* shared : {"function getOffset", "aMonthNames"}) EXPECT_EQ(body.find(shared), std::string::npos) << shared;
  EXPECT_TRUE(body.ends_with("</script></main></body></html>")) << body;

  // A phone gets the body alone.
  std::string phone = BodyOf(Get("/side", cookie + "User-Agent: Mozilla (iPhone)\r\n"));
  EXPECT_EQ(phone.find("SIDE"), std::string::npos);
  EXPECT_NE(phone.find("<div class=contenttable>BODY"), std::string::npos);

  // The short-cut answers only with a control id.
  std::string ajax = Get("/side?isComAJAX=1&MainControlId=42", cookie);
  EXPECT_TRUE(HasHeader(ajax, "Content-Type: text/plain"));
  EXPECT_EQ(BodyOf(ajax), "ajax 42");
  EXPECT_NE(BodyOf(Get("/side?isComAJAX=1&MainControlId=", cookie)).find("BODY"), std::string::npos);
}

TEST(ReturnTargets, OnlyRegisteredPagesOfTheSiteAreKept) {
  LWebPageRegistry pages;
  for (const char* name : {"main", "invoices", "page", "customers"})
    pages.Register(name, [](LWebRequest&) {}, kLPageNoFlags);
  struct Case {
    const char* target;
    const char* kept;
  } cases[] = {
      {"main", "main"},
      {"invoices?list=open&page=2", "invoices?list=open&page=2"},
      {"/customers", "main"},
      {"", "main"},
      {nullptr, "main"},
      {"unknown", "main"},
      {"unknown?x=1", "main"},
      {"http://evil.example/", "main"},
      {"javascript:alert(1)", "main"},
      {"JavaScript:alert(1)", "main"},
      {"//evil.example/x", "main"},
      {" //evil.example/", "main"},
      {"\t//evil.example/", "main"},
      {"/\\evil.example", "main"},
      {"a\\b", "main"},
      {"main\r\nSet-Cookie: x=1", "main"},
      {"main?next= x", "main"},
      {"page?next=http://x", "main"},
      {"page?next=http%3A%2F%2Fx", "page?next=http%3A%2F%2Fx"},
  };
  for (const Case& c : cases) EXPECT_STREQ(LSafeReturnTarget(pages, c.target), c.kept) << (c.target ? c.target : "null");
}

TEST_F(PagesTest, FormFirstDisplayHoldsFieldsTargetsAndToken) {
  StartServer();
  LogOn();
  std::string body = BodyOf(Get("/namepage", cookie));
  EXPECT_NE(body.find("<form id=dialogform action='namepage' method=post"), std::string::npos);
  EXPECT_NE(body.find("value='Ann &lt;b&gt;'"), std::string::npos) << body;
  EXPECT_NE(body.find("<table id=controltable class='boxed w0'>"), std::string::npos);
  EXPECT_NE(body.find("<tr class=dc><td>Name</td>"), std::string::npos);
  EXPECT_NE(body.find("<input type=hidden name=onok value='main'><input type=hidden name=oncancel value='main'>"),
            std::string::npos);
  EXPECT_NE(body.find("name=csrftoken value='" + token + "'"), std::string::npos);
  EXPECT_NE(body.find("value='Save and New'"), std::string::npos);

  // A same-site Referer becomes the target; a foreign one or a foreign onok does not.
  body = BodyOf(Get("/namepage", cookie + "Referer: http://127.0.0.1/invoices?page=2\r\n"));
  EXPECT_NE(body.find("name=onok value='invoices?page=2'"), std::string::npos);
  body = BodyOf(Get("/namepage?onok=http%3A%2F%2Fevil.example%2F", cookie + "Referer: http://evil.example/x\r\n"));
  EXPECT_NE(body.find("name=onok value='main'><input type=hidden name=oncancel value='main'>"), std::string::npos);
}

TEST_F(PagesTest, FormSubmissionsAnswerWithScript) {
  StartServer();
  LogOn();
  struct Case {
    std::string body;
    std::string reply;
  } cases[] = {
      {"101=Bob&submit=++OK++&onok=customers", "[\"go\", \"customers\"]\n"},
      {"101=Bob&submit=&submitdef=++OK++&onok=customers", "[\"go\", \"customers\"]\n"},
      {"101=Bob&submit=++OK++&onok=javascript%3Aalert(1)", "[\"go\", \"main\"]\n"},
      {"101=Bob&submit=Cancel&oncancel=list", "[\"go\", \"list\"]\n"},
      {"101=Bob&submit=SAVE+AND+NEW", "[\"go\", \"namepage?new=1\"]\n"},
      {"101=Bob&submit=Nothing", ""},
  };
  for (const Case& c : cases) {
    std::string reply = Post("/namepage", c.body);
    EXPECT_TRUE(HasHeader(reply, "Content-Type: text/plain")) << c.body;
    EXPECT_EQ(BodyOf(reply), c.reply) << c.body;
  }
  // An empty name: the error row and the buttons back, no redirect.
  std::string reply = BodyOf(Post("/namepage", "101=++&submit=++OK++"));
  EXPECT_NE(reply.find("\"Please enter a name.\""), std::string::npos) << reply;
  EXPECT_NE(reply.find("[\"fielderror\", \"101\", \"Please enter a name.\"]"), std::string::npos) << reply;
  EXPECT_TRUE(reply.ends_with("[\"enable\"]\n")) << reply;
  EXPECT_EQ(reply.find("[\"go\""), std::string::npos);
}

// Every binding kind written into the page's field and read back from what the browser posts.
TEST_F(PagesTest, AFieldTableWritesAndReadsEveryBindingKind) {
  StartServer();
  LogOn();
  const std::string body = BodyOf(Get("/sheetform", cookie));
  for (const char* shown : {"201= Acme ;", "101=;", "102=W1;", "103=1,50;", "104=2026-03-07;", "105=0;", "106=45;",
                            "110=$Till;", "108=1;", "109=one<br>two;", "120=;121=;122=1;", "rbg1=113;"})
    EXPECT_NE(body.find(shown), std::string::npos) << shown << "\n" << body;
  const struct {
    const char* posted;
    const char* read;
  } cases[] = {
      // As a browser sends the form: selects as "place$text", a text box's line ends as CR LF.
      {"201=+Bea+&102=%09W2++&103=12%2C5x&104=+2026-03-10+&105=1%24Pay+in+Days&106=2%2C5&110=1%24Cash&108=on&"
       "109=a%0D%0Ab&rbg1=111&120=on&122=on",
       " Bea |W2|12,5x|2026-03-10|2|2|Cash|1|a[CR][LF]b|1|North,West,"},
      // An unchecked box and empty fields; a place outside the list is the list's default, no
      // button chosen or one of another group is the radio group's.
      {"201=&102=&103=&104=&105=9%24X&106=&110=&109=a%0Ab", "||||2|0||0|a[CR][LF]b|3|"},
      {"201=&105=9%24X&109=a&rbg1=199", "||||2|0||0|a|3|"},
  };
  for (const auto& c : cases) {
    const std::string reply = BodyOf(Post("/sheetform", std::string(c.posted) + "&submit=++OK++"));
    EXPECT_NE(reply.find(c.read), std::string::npos) << c.read << "\n" << reply;
  }
}

TEST_F(PagesTest, ConfirmationAsksWithAPostFormAndActsOnTheAnswer) {
  StartServer();
  LogOn();
  std::string body = BodyOf(Get("/delete?id=INV%3C7%3E", cookie));
  EXPECT_NE(body.find("Are you sure you want to delete the selected item?"), std::string::npos);
  EXPECT_NE(body.find("<form method=post action='delete'"), std::string::npos);
  EXPECT_NE(body.find("name=id value='INV&lt;7&gt;'"), std::string::npos) << body;
  EXPECT_NE(body.find("name=confirmed value=yes"), std::string::npos);
  EXPECT_NE(body.find("name=csrftoken value='" + token + "'"), std::string::npos);
  EXPECT_NE(body.find("name='list' value='open'"), std::string::npos);
  EXPECT_NE(body.find("value='Yes, delete it'"), std::string::npos);
  EXPECT_NE(body.find("<a href=\"list?x=1\">No, do not delete it</a>"), std::string::npos);
  EXPECT_EQ(BodyOf(Post("/delete", "id=INV7&confirmed=yes&list=open&csrftoken=" + token)), "deleted INV7 open");
}

// The standard top links in their order, with the list only when one is named and "Main" left
// out for a phone's form.
TEST(TopLinks, TheStandardTablesNameMainTheListLogOffAndHelpInOrder) {
  auto entries = [](const LWebTopLink* links) {
    std::string out;
    for (; links->caption; ++links)
      out += std::string(links->address) + "|" + links->caption + (links->newWindow ? "+ " : " ");
    return out;
  };
  EXPECT_EQ(entries(LStandardTopLinks("help/a.html")), "main|Main logoff|Log Off help/a.html|Help+ ");
  EXPECT_EQ(entries(LStandardTopLinks("itemlist", "Items List", "help/b.html")),
            "main|Main itemlist|Items List logoff|Log Off help/b.html|Help+ ");
  EXPECT_EQ(entries(LStandardTopLinks::WithoutMain("itemlist", "Items", "help/b.html")),
            "itemlist|Items logoff|Log Off help/b.html|Help+ ");
}

TEST(LineEnds, LoneLineFeedsBecomeCrLf) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"one line", "one line"}, {"\nlead", "\r\nlead"}, {"a\r\nb\nc\n", "a\r\nb\r\nc\r\n"},
               {"\n\n", "\r\n\r\n"}};
  for (const Case& c : cases) {
    LLongString text(c.in);
    LConvertLineEndsToCrLf(text);
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

TEST_F(PagesTest, HostsOtherThanTheAllowedNamesGet421) {
  settings.allowedHosts = {"127.0.0.1", "quillmere.local"};
  StartServer();
  auto ask = [this](const std::string& host) {
    return StatusOf(LTestExchange(port, "GET /logon HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n"));
  };
  EXPECT_EQ(ask("127.0.0.1:8080"), "HTTP/1.1 200 OK");
  EXPECT_EQ(ask("Quillmere.Local"), "HTTP/1.1 200 OK");
  EXPECT_EQ(ask("evil.example"), "HTTP/1.1 421 Misdirected Request");
  EXPECT_EQ(StatusOf(LTestExchange(port, "GET /logon HTTP/1.0\r\n\r\n")), "HTTP/1.1 421 Misdirected Request");
}

TEST_F(PagesTest, ChromiumSubmitsTheFormAndShowsTheFieldError) {
  for (const char* script : {"ajax.js", "events.js"})
    LTestWriteFile(PathOf("www/") + script, LTestReadFile(std::string(QM_SOURCE_DIR) + "/web/root/" + script));
  pages.Register("openname", [](LWebRequest& r) { OpenNameForm(r).Serve(); }, kLPageNoFlags);
  StartServer();
  std::string dom;
  ASSERT_EQ(LTestRun({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                      "--disable-background-networking", "--no-first-run", "--user-data-dir=" + PathOf("chrome"),
                      "--virtual-time-budget=5000", "--dump-dom", Url("/openname")},
                     &dom),
            0);
  // The message stands beside its field, which is marked and names it.
  EXPECT_NE(dom.find("aria-invalid=\"true\" aria-describedby=\"invalidTag\"><div id=\"invalidTag\" "
                     "class=\"fielderror\" role=\"alert\">Please enter a name.</div>"),
            std::string::npos)
      << dom;
}

// ---- The list, form and upload test pages in Chromium, driven by playwright-core ----

// Runs tests/browser/pages.mjs in a mode against the test pages with the installed web root, and
// fails with its report unless every check passed. Screenshots go to the build's screenshots
// folder (QM_SCREENSHOT_DIR when set).
class BrowserPagesTest {
 public:
  static std::string ScreenshotDir(const char* mode) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    return std::string(dir && *dir ? dir : std::string(QM_HELPER_DIR) + "/../screenshots") + "/pages-" + mode;
  }
  static std::string Run(const char* mode, const std::string& base, const std::string& foreign = "") {
    std::vector<std::string> argv = {"node", std::string(QM_SOURCE_DIR) + "/tests/browser/pages.mjs", mode, base,
                                     ScreenshotDir(mode)};
    if (!foreign.empty()) argv.push_back(foreign);
    std::string out;
    int status = LTestRun(argv, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
    EXPECT_NE(out.find("PASS"), std::string::npos) << out;
    return out;
  }
};

TEST_F(PagesTest, ChromiumSortsListTablesInTheServersOrder) {
  ASSERT_GT(LInstallWebRoot(PathOf("www").c_str()), 0);
  LRegisterTestPages(pages);
  StartServer();
  BrowserPagesTest::Run("tables", Url(""));
}

TEST_F(PagesTest, ChromiumSubmitsAsynchronouslyWithSubmitsDisabledAndShowsTheErrorRow) {
  ASSERT_GT(LInstallWebRoot(PathOf("www").c_str()), 0);
  LRegisterTestPages(pages);
  StartServer();
  BrowserPagesTest::Run("form", Url(""));
  EXPECT_EQ(LTestPages().slowRunning.load(), 0);
}

TEST_F(PagesTest, ChromiumUploadsTwoFilesWhileProgressIsPolled) {
  ASSERT_GT(LInstallWebRoot(PathOf("www").c_str()), 0);
  LRegisterTestPages(pages);
  StartServer();
  BrowserPagesTest::Run("upload", Url(""));
  std::lock_guard<std::mutex> hold(LTestPages().mutex);
  EXPECT_NE(LTestPages().lastUpload.find(";301:first.bin:3145728:"), std::string::npos) << LTestPages().lastUpload;
}

// A page of a second origin, served by python3's http.server, posts a form to an action that
// changes data and loads it as an image; neither reaches the handler.
TEST_F(PagesTest, ChromiumCrossSiteRequestsAreRefused) {
  ASSERT_GT(LInstallWebRoot(PathOf("www").c_str()), 0);
  LRegisterTestPages(pages);
  StartServer();
  const std::string site = PathOf("foreign");
  ASSERT_EQ(mkdir(site.c_str(), 0700), 0);
  LTestWriteFile(site + "/attack.html",
                 "<!DOCTYPE html><title>Prize</title><form id=f method=post action='" + Url("/testchange") +
                     "'><input name=csrftoken value=guessed></form><img src='" + Url("/testchange?amount=1") +
                     "' onerror=\"document.getElementById('f').submit()\" onload=\"document.getElementById('f').submit()\">");
  const uint16_t foreignPort = LTestFreePort();
  LTestPeerProcess python;
  ASSERT_TRUE(python.Start({"python3", "-m", "http.server", std::to_string(foreignPort), "--bind", "127.0.0.1",
                            "--directory", site},
                           PathOf("http.server.log")));
  ASSERT_TRUE(LTestWaitForPort(foreignPort, 10000));
  LTestPages().changes = 0;
  BrowserPagesTest::Run("crosssite", Url(""), "http://127.0.0.1:" + std::to_string(foreignPort));
  // Only the site's own request with its token was taken.
  EXPECT_EQ(LTestPages().changes.load(), 1);
}

}  // namespace
