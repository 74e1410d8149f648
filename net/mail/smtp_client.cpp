// SMTP sessions. Map: reply reading and helpers; the session object (connect, greet, TLS,
// authentication, envelope, data); LSmtpSendMessage with direct delivery; LSmtpTestSettings.
#include "net/mail/smtp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/formats/email_address.h"
#include "foundation/settings/base64.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "net/local_address.h"
#include "net/mail/email_list.h"
#include "net/mail/mime_message.h"
#include "net/mail/mx_lookup.h"
#include "net/socket_ops.h"
#include "net/socket_stream.h"

namespace {

std::atomic<LSmtpOAuthTokens*> g_oauthTokens{nullptr};

}  // namespace

void LSetSmtpOAuthTokens(LSmtpOAuthTokens* tokens) { g_oauthTokens = tokens; }

LSmtpOAuthTokens* LGetSmtpOAuthTokens() { return g_oauthTokens.load(); }

bool LIsOAuthSmtpHost(const char* host) {
  if (!host) return false;
  LShortString name;
  LSplitHostPort(host, &name, 0);
  static const char* const kHosts[] = {"smtp-mail.outlook.com", "smtp.office365.com", "smtp.gmail.com"};
  for (const char* h : kHosts) {
    if (strcasecmp(name, h) == 0) return true;
  }
  return false;
}

int LSmtpReadEhloReply(LWaitHandler* wait, LSocketStream* stream, bool* startTls, int* code,
                       LStringShortTemplate<char>* text, int timeoutMs, bool* eightBitMime) {
  *code = 0;
  if (startTls) *startTls = false;
  if (eightBitMime) *eightBitMime = false;
  if (text) text->Clear();
  for (int lines = 0; lines < 256; ++lines) {
    LShortString line;
    int rc = stream->ReadLine(wait, &line, timeoutMs, 4096);
    if (rc != 0) return rc;
    const char* s = line.c_str();
    if (startTls && strstr(s, "STARTTLS")) *startTls = true;
    if (eightBitMime && line.Length() > 4 && strncasecmp(s + 4, "8BITMIME", 8) == 0) *eightBitMime = true;
    size_t length = line.Length();
    if (text) {
      const char* words = length > 4 ? s + 4 : "";
      if (length > 0 && (s[0] < '0' || s[0] > '9')) words = s;  // not a reply line: keep it whole
      if (*words) {
        if (!text->IsEmpty()) text->Append(" ");
        text->Append(words);
      }
    }
    if (length < 4 || s[3] != '-') {
      int value = 0;
      for (const char* p = s; *p >= '0' && *p <= '9' && value < 100000; ++p) value = value * 10 + (*p - '0');
      *code = value;
      return 0;
    }
  }
  stream->SetLastError(LNetError::kLineTooLong);
  return 2;
}

int LSmtpReadReply(LWaitHandler* wait, LSocketStream* stream, int* code, LStringShortTemplate<char>* text,
                   int timeoutMs) {
  return LSmtpReadEhloReply(wait, stream, nullptr, code, text, timeoutMs);
}

void LGetHeloHostName(LStringShortTemplate<char>* out) {
  // Computed once per process: reverse look-ups can be slow where no name server answers.
  static std::once_flag once;
  static char name[260];
  std::call_once(once, [] {
    // Servers refuse a bare host name ("vm"): only a fully qualified name (one with a dot) is
    // given, and otherwise the machine's address as an address literal.
    auto take = [](const char* host) {
      if (!LIsHostNameText(host) || !strchr(host, '.') || strlen(host) >= sizeof name) return false;
      strcpy(name, host);
      return true;
    };
    strcpy(name, "[127.0.0.1]");
    uint32_t address = 0;
    const bool haveAddress = LGetLocalIPv4Address(&address);
    if (haveAddress) {
      struct sockaddr_in sa;
      LSetIPv4SocketAddress(&sa, address, 0);
      char host[NI_MAXHOST];
      if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0 &&
          take(host))
        return;
    }
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) == 0 && own[0]) {
      struct addrinfo hints = {};
      hints.ai_family = AF_INET;
      hints.ai_flags = AI_CANONNAME;
      struct addrinfo* info = nullptr;
      if (getaddrinfo(own, nullptr, &hints, &info) == 0 && info) {
        const bool taken = info->ai_canonname && take(info->ai_canonname);
        freeaddrinfo(info);
        if (taken) return;
      }
    }
    if (haveAddress) {
      LShortString text;
      LFormatIPv4Address(address, &text);
      snprintf(name, sizeof name, "[%s]", text.c_str());
    }
  });
  *out = name;
}

namespace {

enum class LSessionKind { kAccount, kDirect, kTest };

// One SMTP session over one stream; the stream closes with the object.
class LSmtpSession {
 public:
  LSmtpSession(LWaitHandler* wait, const LSmtpTimeouts& timeouts, const char* serverName)
      : m_wait(wait), m_timeouts(timeouts), m_serverName(serverName) {}

  LSocketStream& Stream() { return m_stream; }
  const char* ServerName() const { return m_serverName.c_str(); }
  void SetServerName(const char* name) { m_serverName = name; }

  // Reports a failed send or receive (nothing for a cancel) and passes its result on.
  int TransferFailed(int rc, const char* step) {
    if (rc == 1 || m_wait->Idle()) return 1;
    LNetError error = m_stream.LastError();
    LWaitHandler::FormatError(m_wait, "The connection to mail server \"%s\" failed while %s: %s.", m_serverName.c_str(),
                              step, error == LNetError::kNone ? "no answer" : LNetErrorText(error));
    return 2;
  }

  // Sends one command line (CR LF added); 0, 1 or 2 (reported).
  int Send(const char* line, const char* step) {
    std::string text = line;
    text += "\r\n";
    int rc = m_stream.SendAll(m_wait, text.data(), text.size(), m_timeouts.commandMs);
    return rc == 0 ? 0 : TransferFailed(rc, step);
  }
  int Reply(int* code, LShortString* text, const char* step, bool* startTls = nullptr, int timeoutMs = 0,
            bool* eightBitMime = nullptr) {
    int rc = LSmtpReadEhloReply(m_wait, &m_stream, startTls, code, text, timeoutMs ? timeoutMs : m_timeouts.replyMs,
                                eightBitMime);
    return rc == 0 ? 0 : TransferFailed(rc, step);
  }
  int Command(const char* line, int* code, LShortString* text, const char* step) {
    int rc = Send(line, step);
    return rc == 0 ? Reply(code, text, step) : rc;
  }

  // EHLO with the machine's name, then HELO when the server does not know EHLO (500, 502); the
  // reply's code and STARTTLS offer. Whether the server takes 8-bit message text (8BITMIME) is
  // kept for the message: without it the text goes in a 7-bit transfer encoding.
  int Hello(int* code, LShortString* text, bool* startTls) {
    LShortString name;
    LGetHeloHostName(&name);
    for (const char* verb : {"EHLO ", "HELO "}) {
      std::string line = verb;
      line += name.c_str();
      int rc = Send(line.c_str(), "greeting it");
      if (rc != 0) return rc;
      rc = Reply(code, text, "greeting it", startTls, m_timeouts.ehloReplyMs, &m_eightBitMime);
      if (rc != 0 || (*code != 500 && *code != 502)) return rc;
    }
    return 0;
  }
  bool EightBitMime() const { return m_eightBitMime; }

  // Upgrades to TLS after a 220 to STARTTLS; 2 (reported) when the handshake fails.
  int StartTls() {
    if (m_stream.StartTls(m_wait, m_timeouts.connectMs)) return 0;
    if (m_wait->Idle()) return 1;
    const char* detail = m_stream.LastErrorDetail();
    LWaitHandler::FormatError(m_wait,
                              "The secure connection to mail server \"%s\" could not be made: %s%s%s. Nothing was sent.",
                              m_serverName.c_str(), LNetErrorText(m_stream.LastError()), *detail ? " - " : "", detail);
    return 2;
  }

  void Quit() {
    if (!m_stream.IsConnected()) return;
    int code = 0;
    if (m_stream.SendAll(m_wait, "QUIT\r\n", 6, m_timeouts.commandMs) == 0) {
      (void)LSmtpReadReply(m_wait, &m_stream, &code, nullptr, m_timeouts.commandMs);
    }
  }

 private:
  LWaitHandler* m_wait;
  const LSmtpTimeouts& m_timeouts;
  LShortString m_serverName;
  LSocketStream m_stream;
  bool m_eightBitMime = false;
};

void AppendBase64Line(std::string& line, const void* bytes, size_t count) {
  LStringLongTemplate<char> encoded;
  (void)LBase64EncodeToText(bytes, count, encoded, kLBase64NoLineBreaks);
  line.append(encoded.c_str(), encoded.Length());
}

// Wipes a text that held a secret before it is freed.
void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

// Sends the line that carries the secret and wipes it; the server must answer 235. 0 signed in;
// the session's result when the exchange failed; 2, with refusal, the reply's code and text
// reported, on any other answer.
int SendSecretLine(LSmtpSession& session, LWaitHandler* wait, std::string& line, const char* refusal) {
  int code = 0;
  LShortString text;
  int rc = session.Command(line.c_str(), &code, &text, "signing in");
  Wipe(line);
  if (rc != 0) return rc;
  if (code != 235) {
    LWaitHandler::FormatError(wait, "%s (%d): %s", refusal, code, text.c_str());
    return 2;
  }
  return 0;
}

// Authentication of an account session over TLS. 0 goes on to the envelope.
int Authenticate(LSmtpSession& session, LWaitHandler* wait, const char* host, const char* userName,
                 const char* password, bool test) {
  int code = 0;
  LShortString text;
  if (LIsOAuthSmtpHost(host)) {
    LSmtpOAuthTokens* tokens = g_oauthTokens.load();
    if (!tokens) {
      LWaitHandler::FormatError(wait, "Signing in to the mail account at \"%s\" is not available in this program.", host);
      return 2;
    }
    int rc = tokens->EnsureToken(wait, host);
    if (rc != 0) return rc;
    LStringLongTemplate<char> token;
    if (!tokens->GetAccessToken(host, &token) || token.IsEmpty()) {
      LWaitHandler::FormatError(wait, "There is no sign-in for the mail account at \"%s\". Please sign in again in Email Settings.",
                                host);
      return 2;
    }
    std::string response = "user=";
    response += userName;
    response += '\x01';
    response += "auth=Bearer ";
    response += token.c_str();
    response += "\x01\x01";
    std::string line = "AUTH XOAUTH2 ";
    AppendBase64Line(line, response.data(), response.size());
    Wipe(response);
    return SendSecretLine(session, wait, line, "The mail server did not accept the sign-in");
  }
  if (!*userName) return 0;
  int rc = session.Command("AUTH LOGIN", &code, &text, "signing in");
  if (rc != 0) return rc;
  if (code == 503 && !test) {
    bool offered = false;
    rc = session.Hello(&code, &text, &offered);
    if (rc != 0) return rc;
    if (code == 250) {
      rc = session.Command("AUTH LOGIN", &code, &text, "signing in");
      if (rc != 0) return rc;
    }
  }
  if (code == 530) {
    LWaitHandler::FormatError(wait, "Encryption required for requested Email server. Please check your Email Settings. (%s)",
                              text.c_str());
    return 2;
  }
  if (code != 334) return 0;
  std::string line;
  AppendBase64Line(line, userName, strlen(userName));
  rc = session.Command(line.c_str(), &code, &text, "signing in");
  if (rc != 0 || code != 334) return rc;
  line.clear();
  AppendBase64Line(line, password, strlen(password));
  return SendSecretLine(session, wait, line, "Email authentication username or password not accepted");
}

// Greeting, hello, TLS and authentication of a connected session. implicitTls: the stream is
// TLS already. credentials: the session will authenticate, so it must be encrypted first.
int OpenSession(LSmtpSession& session, LWaitHandler* wait, const char* to, bool implicitTls, bool useTls,
                bool credentials, const char* host, const char* userName, const char* password, bool test) {
  int code = 0;
  LShortString text;
  int rc = session.Reply(&code, &text, "waiting for its greeting");
  if (rc != 0) return rc;
  if (code != 220) {
    if (test) {
      LWaitHandler::FormatError(wait, "Mail server not responding (%d): %s", code, text.c_str());
    } else {
      LWaitHandler::FormatError(wait, "Mail server not responding: %s (%d) %s", to, code, text.c_str());
    }
    return 2;
  }
  bool wantTls = !implicitTls && (useTls || credentials);
  bool offered = false;
  rc = session.Hello(&code, &text, &offered);
  if (rc != 0) return rc;
  if (code != 250) {
    if (test) {
      LWaitHandler::FormatError(wait, "Mail host server error (HELO not accepted): %d %s", code, text.c_str());
    } else if (code == 504) {
      LWaitHandler::FormatError(wait,
                                "Mail host server error (HELO not accepted, error code 504) for destination email %s - "
                                "usually this means the email address is not valid.",
                                to);
    } else {
      LWaitHandler::FormatError(wait, "Mail host server error (HELO not accepted): %d emailto: %s (%s)", code, to,
                                text.c_str());
    }
    return 2;
  }
  if (wantTls) {
    if (offered) {
      rc = session.Command("STARTTLS", &code, &text, "starting encryption");
      if (rc != 0) return rc;
      if (code == 220) {
        rc = session.StartTls();
        if (rc != 0) return rc;
        bool again = false;
        rc = session.Hello(&code, &text, &again);
        if (rc != 0) return rc;
        if (code != 250) {
          LWaitHandler::FormatError(wait, "Mail host server error (HELO not accepted): %d %s", code, text.c_str());
          return 2;
        }
      } else if (credentials) {
        LWaitHandler::FormatError(wait,
                                  "The mail server \"%s\" refused to start an encrypted connection (%d %s), so the user "
                                  "name and password were not sent.",
                                  session.ServerName(), code, text.c_str());
        return 2;
      } else {
        // "Use TLS" means encrypted or not at all: the message is not sent in clear.
        LWaitHandler::FormatError(wait,
                                  "The mail server \"%s\" refused to start an encrypted connection (%d %s), and the "
                                  "Email Settings ask for TLS, so nothing was sent.",
                                  session.ServerName(), code, text.c_str());
        return 2;
      }
    } else if (credentials) {
      LWaitHandler::FormatError(wait,
                                "The mail server \"%s\" does not offer an encrypted connection (STARTTLS), so the user "
                                "name and password were not sent. Please check your Email Settings.",
                                session.ServerName());
      return 2;
    } else {
      LWaitHandler::FormatError(wait,
                                "The mail server \"%s\" does not offer an encrypted connection (STARTTLS), and the "
                                "Email Settings ask for TLS, so nothing was sent. Turn off \"Use TLS\" only for a "
                                "server you trust on your own network.",
                                session.ServerName());
      return 2;
    }
  }
  if (!credentials) return 0;
  if (!session.Stream().IsTls()) return 2;  // unreachable: every path above ends or encrypts
  return Authenticate(session, wait, host, userName, password, test);
}

int ReportConnectFailure(LWaitHandler* wait, int rc, const char* format, const char* a, const char* b) {
  if (rc == 1 || wait->Idle()) return 1;
  LWaitHandler::FormatError(wait, format, a, b);
  return 2;
}

int SendOne(LWaitHandler* wait, const LSmtpJob& job);

// Delivers a job with a single recipient straight to the exchangers of its domain.
int ConnectDirect(LWaitHandler* wait, const LSmtpJob& job, LSmtpSession& session) {
  const char* at = strrchr(job.to, '@');
  LShortString domain;
  if (at) domain = at + 1;
  if (domain.IsEmpty()) {
    LWaitHandler::FormatError(wait, "Invalid email address to send to: %s", job.to);
    return 2;
  }
  std::vector<LMailExchanger> exchangers;
  LFindMailExchangers(domain, &exchangers);
  int rc = 2;
  for (int round = 0; round < 2 && rc == 2; ++round) {
    if (round == 1) {
      if (wait->Sleep(job.timeouts.directRetryPauseMs) != 0) return 1;
      LFindMailExchangers(domain, &exchangers);
    }
    for (const LMailExchanger& exchanger : exchangers) {
      rc = session.Stream().ConnectAddress(wait, exchanger.host, exchanger.address, exchanger.port, job.timeouts.connectMs);
      if (rc != 2) break;
    }
    if (rc == 1) return 1;
  }
  if (rc == 0) {
    session.SetServerName(session.Stream().PeerName());
    return 0;
  }
  if (*job.host) {
    return ReportConnectFailure(wait, rc, "Unable to connect to either mail server \"%s\" or the mail server at \"%s\".",
                                job.host, domain);
  }
  return ReportConnectFailure(wait, rc, "Unable to connect to mail server \"%s\".%s", domain, "");
}

// What the message of job holds (texts borrowed from the job).
LMimeContent ContentOf(const LSmtpJob& job) {
  LMimeContent content;
  content.to = job.to;
  content.subject = job.subject;
  content.body = job.body;
  content.htmlBody = job.htmlBody;
  content.attachments = job.attachments;
  content.attachmentCount = job.attachmentCount;
  return content;
}

int Deliver(LWaitHandler* wait, const LSmtpJob& job, LSmtpSession& session, bool account) {
  int code = 0;
  LShortString text;
  std::string line = "MAIL FROM:<";
  line += job.from;
  line += ">";
  if (session.EightBitMime()) line += " BODY=8BITMIME";
  int rc = session.Command(line.c_str(), &code, &text, "giving the sender");
  if (rc != 0) return rc;
  if (code != 250) {
    LWaitHandler::FormatError(wait,
                              "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. %s - (%d - %s)",
                              job.from, code, text.c_str());
    return 2;
  }
  std::string refused;
  LEmailListTokenizer list;
  for (list.Begin(job.to); !list.current.IsEmpty(); list.Next()) {
    line = "RCPT TO:<";
    line += list.current.c_str();
    line += ">";
    rc = session.Command(line.c_str(), &code, &text, "giving the recipients");
    if (rc != 0) return rc;
    if (code != 250 && code != 251) {
      if (!refused.empty()) refused += "; ";
      char item[600];
      LFormatToBuffer(item, sizeof item, "%s (%d %s)", list.current.c_str(), code, text.c_str());
      refused += item;
    }
  }
  if (!refused.empty()) {
    if (wait->Idle()) return 1;
    session.Quit();
    LWaitHandler::FormatError(wait,
                              "The mail server refused these recipients, so the email was not sent: %s. Email address may "
                              "be wrong or your SMTP server may require a username or password. Please check address "
                              "again and see Email Settings.",
                              refused.c_str());
    return 2;
  }
  wait->StopIndeterminate();
  rc = session.Command("DATA", &code, &text, "starting the message");
  if (rc != 0) return rc;
  if (code != 354) {
    LWaitHandler::FormatError(wait, "Mail host server error (DATA not accepted) (%d): %s", code, text.c_str());
    return 2;
  }
  LStreamMailSink sink(&session.Stream(), job.timeouts.dataMs);
  LMimeContent content = ContentOf(job);
  content.sevenBit = !session.EightBitMime();
  rc = LSmtpSendMimeMessage(wait, content, sink, job.from);
  if (rc == 0) rc = sink.Write(wait, "\r\n.\r\n", 5);
  if (rc == 0) rc = sink.Flush(wait);
  if (rc != 0 || wait->Idle()) {
    // Without the terminator the server discards what it has.
    if (rc == 2 && session.Stream().LastError() != LNetError::kNone) return session.TransferFailed(rc, "sending the message");
    return wait->Idle() ? 1 : rc;
  }
  rc = session.Reply(&code, &text, "finishing the message");
  if (rc != 0) return rc;
  if (code == 250) {
    wait->SetProgress(0.95);
    wait->SetStatusText("Email sent", 1);
    session.Quit();
    return 0;
  }
  if (wait->Idle()) return 1;
  const char* host = account ? job.host : session.ServerName();
  if (code == 554) {
    LWaitHandler::FormatError(wait,
                              "The recipient's email server rejected this email because of an unspecified reason.  Try "
                              "using an SMTP account for sending email to this address. (%s)",
                              text.c_str());
  } else if (code == 552) {
    LWaitHandler::FormatError(wait, "The email exceeds the size limits set for this account. (Subject %s) %s", job.subject,
                              text.c_str());
  } else if (code == 550) {
    LWaitHandler::FormatError(wait,
                              "The recipient's email server does not allow email to be received in this manner.  Please "
                              "use an SMTP account for sending email to this address. emailto: %s mailhost: %s error: %s",
                              job.to, host, text.c_str());
  } else {
    LWaitHandler::FormatError(wait,
                              "Mail host server error (data terminator not accepted) emailto: %s mailhost: %s error: %d %s",
                              job.to, host, code, text.c_str());
  }
  return 2;
}

// Checks made before any connection: recipients, sender, headers and attachments.
int CheckJob(LWaitHandler* wait, const LSmtpJob& job) {
  const int rc = LCheckMailAddresses(wait, job.to, job.from);
  if (rc != 0) return rc;
  return LCheckMimeContent(wait, ContentOf(job), job.from);
}

int SendOne(LWaitHandler* wait, const LSmtpJob& job) {
  wait->SetStatusText("Connecting to server", 1);
  wait->SetProgress(0);
  bool account = false;
  bool implicitTls = false;
  LSmtpSession session(wait, job.timeouts, job.host);
  if (*job.host) {
    LShortString name;
    uint16_t port = LSplitHostPort(job.host, &name, 587);
    LResolvedHost resolved;
    LResolveHost(&resolved, name);
    resolved.port = port;
    int rc = session.Stream().ConnectToHost(wait, name, resolved, job.timeouts.connectMs);
    if (rc == 2 && port == 587 && !strchr(job.host, ':')) {
      port = 25;
      resolved.port = port;
      rc = session.Stream().ConnectToHost(wait, name, resolved, job.timeouts.connectMs);
    }
    if (rc == 1) return 1;
    if (rc == 0) {
      account = true;
      implicitTls = port == 465;
      session.SetServerName(name);
    } else if (!job.fallBackToDirect) {
      LWaitHandler::FormatError(wait, "Unable to connect to mail server \"%s\" when sending an email to \"%s\".", job.host,
                                job.to);
      return 2;
    }
  }
  if (!account) {
    LEmailListTokenizer list;
    list.Begin(job.to);
    if (list.Next()) {
      // One session per recipient; every failure is reported, and the result is 2 when any failed.
      int worst = 0;
      for (list.Begin(job.to); !list.current.IsEmpty(); list.Next()) {
        LSmtpJob single = job;
        LShortString address = list.current;
        single.to = address;
        int rc = SendOne(wait, single);
        if (rc == 1) return 1;
        if (rc == 2) worst = 2;
      }
      return worst;
    }
    int rc = ConnectDirect(wait, job, session);
    if (rc != 0) return rc;
  }
  wait->SetProgress(0.1);
  wait->SetStatusText("Connected to server", 1);
  if (implicitTls) {
    int rc = session.StartTls();
    if (rc != 0) return rc;
  }
  bool credentials = account && (*job.userName || LIsOAuthSmtpHost(job.host));
  int rc = OpenSession(session, wait, job.to, implicitTls, job.useTls, credentials, job.host, job.userName, job.password,
                       false);
  if (rc != 0) return rc;
  return Deliver(wait, job, session, account);
}

}  // namespace

int LSmtpSendMessage(LWaitHandler* wait, const LSmtpJob& job) {
  wait->StartIndeterminate();
  if (!job.to || !*job.to) {
    wait->ReportError("No recipients listed to receive email.");
    return 2;
  }
  LWaitHandler::FormatStatusText(wait, 0, "To: %s", job.to);
  int rc = CheckJob(wait, job);
  if (rc != 0) return rc;
  return SendOne(wait, job);
}

int LSmtpTestSettings(LWaitHandler* wait, const LSmtpTestRecord& test) {
  wait->SetStatusText("Checking SMTP Settings", 0);
  wait->SetStatusText("Connecting to server", 1);
  wait->SetProgress(0);
  if (!test.from || !*test.from || !LIsValidEmailAddress(test.from)) {
    wait->ReportError("Please enter a valid reply-to email address.");
    return 2;
  }
  LShortString name;
  uint16_t port = LSplitHostPort(test.host, &name, 587);
  LSmtpSession session(wait, test.timeouts, name);
  uint32_t address = 0;
  int rc = 2;
  if (LResolveMailHost(name, &address)) {
    rc = session.Stream().ConnectAddress(wait, name, address, port, test.timeouts.connectMs);
    if (rc == 2 && port == 587) rc = session.Stream().ConnectAddress(wait, name, address, 25, test.timeouts.connectMs);
  }
  if (rc == 1) return 1;
  if (rc != 0) {
    LWaitHandler::FormatError(wait, "Unable to connect to mail server \"%s\".", test.host);
    return 2;
  }
  wait->SetProgress(0.3);
  wait->SetStatusText("Connected to server", 1);
  bool credentials = *test.userName || LIsOAuthSmtpHost(test.host);
  rc = OpenSession(session, wait, "", false, test.useTls, credentials, test.host, test.userName, test.password, true);
  if (rc != 0) return rc;
  wait->SetProgress(0.6);
  wait->SetStatusText("Sending test commands to server", 1);
  int code = 0;
  LShortString text;
  std::string line = "MAIL FROM:<";
  line += test.from;
  line += ">";
  rc = session.Command(line.c_str(), &code, &text, "giving the sender");
  if (rc != 0) return rc;
  if (code != 250) {
    LWaitHandler::FormatError(wait, "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. (%d) %s",
                              code, text.c_str());
    return 2;
  }
  LShortString recipient;
  LGetSetting("Email", "TestRecipient", "test@varnholtsoftware.com", &recipient);
  if (!LIsValidEmailAddress(recipient)) recipient = "test@varnholtsoftware.com";
  line = "RCPT TO:<";
  line += recipient.c_str();
  line += ">";
  rc = session.Command(line.c_str(), &code, &text, "giving the recipient");
  if (rc != 0) return rc;
  if (code == 250 || code == 251) {
    wait->SetProgress(0.95);
    wait->SetStatusText("Disconnecting from server", 1);
    session.Quit();
    return 0;
  }
  if (!text.IsEmpty()) {
    LWaitHandler::FormatError(wait,
                              "Error while trying to send email:\r\n[%s]\r\n\r\nEmail address may be wrong or your SMTP "
                              "server may require a username or password.\r\nPlease check address again and see Email "
                              "Settings.",
                              text.c_str());
  } else {
    wait->ReportError(
        "Error while trying to send email. Email address may be wrong or your SMTP server may require a username or "
        "password. Please check address again and see Email Settings.");
  }
  return 2;
}
