// The reply writer on a real socket pair: the page header for desktop and phone browsers,
// redirects (also to the logon page), text-area escaping, status replies with queued headers,
// downloads with hostile file names, formatted output with every escape, and the reply buffer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "foundation/threads/wait_handler.h"
#include "net/socket_stream.h"
#include "tests/support/web_client.h"
#include "web/server/static_files.h"
#include "web/server/web_request.h"

namespace {

class ReplyWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int fd = pair[0];
    stream.Attach(&fd);
    request = std::make_unique<LWebRequest>(&wait, &stream, htonl(0x7F000001), nullptr);
    request->SetKeepAlive(true);
  }
  void TearDown() override {
    request.reset();
    if (pair[1] >= 0) close(pair[1]);
  }
  // Everything written so far, the reply buffer flushed.
  std::string Written() {
    EXPECT_TRUE(request->Flush());
    return Arrived();
  }
  // What reached the peer without a flush.
  std::string Arrived() { return LTestReadAll(pair[1], 50); }

  int pair[2] = {-1, -1};
  LBlockingWaitHandler wait;
  LSocketStream stream;
  std::unique_ptr<LWebRequest> request;
};

TEST_F(ReplyWriterTest, PageHeaderForDesktopAndPhone) {
  request->SetKeepAlive(false);
  request->SetHeader("user-agent", "Mozilla/5.0 (X11; Linux x86_64)");
  request->WritePageHeader("<a href=main>Main</a>", "Invoices & <Quotes>", "ann's", "td{}");
  request->EndHtmlPage();
  std::string page = Written();
  EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n", 0), 0u) << page;
  // A request that does not keep its connection gets a page that says so and still has its length.
  EXPECT_NE(page.find("\r\nConnection: close\r\n"), std::string::npos) << page;
  const size_t length = page.find("\r\nContent-Length: ");
  ASSERT_NE(length, std::string::npos) << page;
  EXPECT_EQ(strtoul(page.c_str() + length + 18, nullptr, 10), page.size() - page.find("\r\n\r\n") - 4);
  EXPECT_NE(page.find("X-Frame-Options: DENY\r\n"), std::string::npos);
  EXPECT_NE(page.find("\r\n\r\n<!DOCTYPE html><html lang=en><head><meta charset=utf-8>"), std::string::npos);
  EXPECT_NE(page.find("<title>Quillmere - Invoices &amp; &lt;Quotes&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<link href=s.css rel=stylesheet>"), std::string::npos);
  EXPECT_NE(page.find("<style>td{}</style>"), std::string::npos);
  // The top bar names the product and the user; a request without a session has no Log Off.
  EXPECT_NE(page.find("<header class=topbar><a class=product href=main"), std::string::npos);
  EXPECT_NE(page.find("<span class=user>Logged on as ann&#39;s</span>"), std::string::npos);
  EXPECT_EQ(page.find("action=logoff"), std::string::npos);
  EXPECT_NE(page.find("<nav class='toplinks noprint' aria-label='Page links'><a href=main>Main</a></nav><main class=page>"
                      "<h1 class=pagetitle>Invoices &amp; &lt;Quotes&gt;</h1></main></body></html>"),
            std::string::npos)
      << page;
  EXPECT_FALSE(request->KeepAlive());

  // A phone gets the same page; the viewport makes it fit the screen.
  request->SetHeader("User-Agent", "Mozilla/5.0 (Linux; Android 14) Mobile Safari");
  request->WritePageHeader("", "T", nullptr, nullptr);
  page = Written();
  EXPECT_NE(page.find("<meta name=viewport content='width=device-width, initial-scale=1'>"), std::string::npos);
  EXPECT_EQ(page.find("toplinks"), std::string::npos);
  EXPECT_EQ(page.find("class=user"), std::string::npos);
}

// With keep-alive a page's body is gathered and sent with its length, so the connection carries the
// next request; a body past the gathering bound streams and closes the connection instead.
TEST_F(ReplyWriterTest, PagesKeepTheConnectionWithTheirLengthCounted) {
  request->SetKeepAlive(true);
  request->WritePageHeader("", "T", nullptr, nullptr);
  EXPECT_EQ(Arrived(), "");
  request->Printf("%s", std::string(40000, 'p').c_str());
  request->EndHtmlPage();
  std::string page = Written();
  const size_t end = page.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << page;
  const std::string head = page.substr(0, end + 2), body = page.substr(end + 4);
  EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Connection"), std::string::npos) << head;
  EXPECT_EQ(body.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(body.substr(body.size() - 14), "</body></html>");
  EXPECT_TRUE(request->KeepAlive());

  std::string streamed;
  std::thread reader([&] { streamed = LTestReadAll(pair[1], 10000); });
  request->WritePageHeader("", "T", nullptr, nullptr);
  const std::string big(LWebRequest::kOpenBodyBytes, 'q');
  EXPECT_TRUE(request->Send(big.data(), big.size(), 60000));
  EXPECT_TRUE(request->Flush());
  shutdown(pair[0], SHUT_WR);  // the reader ends at the end of what was sent
  reader.join();
  EXPECT_NE(streamed.find("\r\nConnection: close\r\n\r\n<!DOCTYPE html>"), std::string::npos);
  EXPECT_EQ(streamed.find("Content-Length"), std::string::npos);
  ASSERT_GT(streamed.size(), big.size());
  EXPECT_EQ(streamed.substr(streamed.size() - big.size()), big);
  EXPECT_FALSE(request->KeepAlive());
}

TEST_F(ReplyWriterTest, RedirectsKeepTheConnectionAndDropLineBreaks) {
  request->SendRedirect("main\r\nSet-Cookie: evil=1");
  std::string reply = Written();
  EXPECT_NE(reply.find("Location: mainSet-Cookie: evil=1\r\n"), std::string::npos) << reply;
  EXPECT_TRUE(request->KeepAlive());

  request->SetPageName("invoicelist");
  request->RedirectToLogon();
  EXPECT_NE(Written().find("Location: logon?onok=invoicelist%3F\r\n"), std::string::npos);
  request->Params().Add("c", "a b");
  request->Params().Add("b", "1");
  request->RedirectToLogon();
  EXPECT_NE(Written().find("Location: logon?onok=invoicelist%3Fb%3D1%26c%3Da%2520b\r\n"), std::string::npos);
  request->Params().Add("long", std::string(300, 'x').c_str());
  request->RedirectToLogon();
  EXPECT_NE(Written().find("Location: logon\r\n"), std::string::npos);
}

TEST_F(ReplyWriterTest, PrintfEscapesAndTextAreas) {
  const char* nothing = nullptr;
  uint64_t n = request->Printf("%s|%H|%J|%U|%V|%d|%s", "<b>", "a'b\n", "t\t\"", "a b/", "it's\n</script>", -7, nothing);
  std::string out = Written();
  EXPECT_EQ(out, "<b>|a&#39;b<br>|t\\t\\\"|a%20b%2F|it\\'s\\n\\u003C/script\\u003E|-7|");
  EXPECT_EQ(n, out.size());
  // Attribute values and text boxes keep their line breaks, as character references.
  request->Printf("<input value=\"%A\"><textarea>\n%A</textarea>", "it's \"q\" & <x>\r\n", "Main Street\nKinsale\r");
  EXPECT_EQ(Written(),
            "<input value=\"it&#39;s &quot;q&quot; &amp; &lt;x&gt;&#10;\"><textarea>\nMain Street&#10;Kinsale&#10;</textarea>");
}

TEST_F(ReplyWriterTest, QueuedHeadersGoOutOnceWithTheNextReply) {
  request->AddReplyHeader("Set-Cookie: a=1\r\nInjected: yes");
  request->SendStatus("403 Forbidden", "no\n", false);
  std::string first = Written();
  EXPECT_NE(first.find("\r\nSet-Cookie: a=1Injected: yes\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Content-Length: 3\r\n"), std::string::npos);
  EXPECT_TRUE(request->KeepAlive());
  request->SendStatus("200 OK", "", true);
  std::string second = Written();
  EXPECT_EQ(second.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(second.find("Connection: close\r\n"), std::string::npos);
  EXPECT_FALSE(request->KeepAlive());
}

TEST_F(ReplyWriterTest, DownloadNamesCannotBreakTheHeader) {
  ASSERT_TRUE(LSendDownload(*request, "%PDF", 4, "application/pdf", "Invoice \"7\"\r\nX: 1 é.pdf", false));
  std::string reply = Written();
  EXPECT_NE(reply.find("Content-Disposition: attachment; filename=\"Invoice 7X: 1 é.pdf\"; "
                       "filename*=UTF-8''Invoice%20%227%22%0D%0AX%3A%201%20%C3%A9.pdf\r\n"),
            std::string::npos)
      << reply;
  EXPECT_NE(reply.find("Cache-Control: private\r\n"), std::string::npos);
  EXPECT_EQ(reply.substr(reply.size() - 8), "\r\n\r\n%PDF");
}

TEST_F(ReplyWriterTest, SmallPiecesWaitAndEverythingLeavesInOrder) {
  ASSERT_TRUE(request->Send("head|", 5, 1000));
  request->Printf("%d|", 7);
  EXPECT_EQ(Arrived(), "");
  // A piece bigger than the buffer pushes out what waits, then goes itself.
  const std::string big(LWebRequest::kReplyBufferBytes + 100, 'b');
  ASSERT_TRUE(request->Send(big.data(), big.size(), 1000));
  EXPECT_EQ(Arrived(), "head|7|" + big);
  // Pieces that together pass the buffer's size leave at the crossing.
  const std::string half(LWebRequest::kReplyBufferBytes / 2 + 1, 'h');
  ASSERT_TRUE(request->Send(half.data(), half.size(), 1000));
  ASSERT_TRUE(request->Send(half.data(), half.size(), 1000));
  EXPECT_EQ(Arrived(), half);
  request->Printf("tail");
  // The end of the request sends what still waits.
  request.reset();
  EXPECT_EQ(Arrived(), half + "tail");
}

TEST_F(ReplyWriterTest, AFailedFlushEndsTheConnectionAndLaterPiecesFailAtOnce) {
  close(pair[1]);
  pair[1] = -1;
  EXPECT_TRUE(request->Send("waits", 5, 1000));
  EXPECT_TRUE(request->KeepAlive());
  EXPECT_FALSE(request->Flush());
  EXPECT_FALSE(request->KeepAlive());
  EXPECT_FALSE(request->Send("more", 4, 1000));
  EXPECT_FALSE(request->Flush());
}

// Nonces are 22 letters, never repeated, also not by a process forked from this one, which goes
// on from the same point of its parent.
TEST_F(ReplyWriterTest, ScriptNoncesAreNeverRepeatedAlsoAcrossAFork) {
  const auto nonceOf = [&] { return std::string(LWebRequest(&wait, &stream, htonl(0x7F000001), nullptr).ScriptNonce()); };
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string nonce = nonceOf();
    EXPECT_EQ(nonce.size(), 22u);
    EXPECT_EQ(nonce.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << nonce;
    EXPECT_TRUE(seen.insert(nonce).second) << nonce;
  }
  int fromChild[2];
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  if (child == 0) {
    const std::string nonce = nonceOf();
    _exit(write(fromChild[1], nonce.data(), nonce.size()) == static_cast<ssize_t>(nonce.size()) ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  close(fromChild[1]);
  const std::string parents = nonceOf();
  std::string childs(22, 0);
  EXPECT_EQ(read(fromChild[0], childs.data(), childs.size()), 22);
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(childs, parents);
  EXPECT_EQ(seen.count(childs), 0u);
}

TEST_F(ReplyWriterTest, EveryReplyCarriesThePolicyAndSessionRepliesAreNotStored) {
  request->WritePageHeader("", "Title", "", "");
  const std::string nonce = request->ScriptNonce();
  EXPECT_EQ(nonce.size(), 22u);
  std::string page = Written();
  const std::string head = page.substr(0, page.find("\r\n\r\n") + 2);
  // Script runs from the program's files and the page's own blocks only: no eval, no handler attributes.
  EXPECT_NE(head.find("\r\nContent-Security-Policy: default-src 'self'; script-src 'self' 'nonce-" + nonce +
                      "'; script-src-attr 'none'; "),
            std::string::npos)
      << head;
  EXPECT_EQ(head.find("unsafe-eval"), std::string::npos) << head;
  EXPECT_NE(head.find("object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'\r\n"),
            std::string::npos);
  EXPECT_NE(head.find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  EXPECT_EQ(head.find("Strict-Transport-Security"), std::string::npos);  // plain HTTP
  request->SendStatus("200 OK", "text", false);
  EXPECT_NE(Written().find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  // Over TLS every reply also asks the browser to come back over TLS only.
  request->SetTls(true);
  request->SendStatus("200 OK", "text", false);
  EXPECT_NE(Written().find("\r\nStrict-Transport-Security: max-age=31536000\r\n"), std::string::npos);
}

TEST_F(ReplyWriterTest, MobileBrowsers) {
  const std::pair<const char*, bool> agents[] = {
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)", true}, {"Mozilla/5.0 (Linux; Android 14) Mobile", true},
      {"Mozilla/5.0 (Linux; Android 14) Tablet", false},  {"BlackBerry9700", true},
      {"IEMobile/10.0", true},                             {"Mozilla/5.0 (Windows NT 10.0)", false},
  };
  EXPECT_FALSE(LIsMobileBrowser(*request));
  for (const auto& [agent, mobile] : agents) {
    request->SetHeader("User-Agent", agent);
    EXPECT_EQ(LIsMobileBrowser(*request), mobile) << agent;
  }
}

}  // namespace
