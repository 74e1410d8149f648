#pragma once
// MIME composition of an outgoing message, written straight to its transport as it is made: the
// header lines, then one plain-text part, or a multipart/mixed body with an optional
// multipart/alternative HTML part and Base64 attachments. Nothing is assembled whole in memory;
// the sink keeps one bounded buffer.
//
// Contents: LMailSink (where the text goes, with its line end and dot-stuffing), LMimeContent (the
// parts of a message), the header checks and encodings, and the writers of the parts.
//
// Results: 0 done, 1 cancelled through the wait handler, 2 failed; a failure that is not the
// sink's own (an attachment that cannot be read) has been reported through the wait handler.
// Any thread; a sink belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/string.h"

class LWaitHandler;
class LSocketStream;

// Destination of message text. Text handed to Write is buffered (at most kBufferSize bytes) and
// passed on in large pieces; Flush passes on what is buffered.
class LMailSink {
 public:
  static constexpr size_t kBufferSize = 32768;

  // lineEnd: "\r\n" for SMTP, "\n" for a local mail program. dotStuff: a line that begins with
  // "." gets one more in front (SMTP transparency).
  LMailSink(const char* lineEnd, bool dotStuff) : m_lineEnd(lineEnd), m_dotStuff(dotStuff) {}
  virtual ~LMailSink() = default;
  LMailSink(const LMailSink&) = delete;
  LMailSink& operator=(const LMailSink&) = delete;

  [[nodiscard]] int Write(LWaitHandler* wait, const char* data, size_t length);
  [[nodiscard]] int Write(LWaitHandler* wait, const char* text);
  // Writes text followed by the line end.
  [[nodiscard]] int WriteLine(LWaitHandler* wait, const char* text);
  [[nodiscard]] int EndLine(LWaitHandler* wait) { return Write(wait, m_lineEnd); }
  [[nodiscard]] int Flush(LWaitHandler* wait);

  const char* LineEnd() const { return m_lineEnd; }
  bool DotStuff() const { return m_dotStuff; }

 protected:
  // Sends the whole piece: 0, 1 or 2.
  virtual int SendRaw(LWaitHandler* wait, const char* data, size_t length) = 0;

 private:
  const char* m_lineEnd;
  bool m_dotStuff;
  char m_buffer[kBufferSize];
  size_t m_used = 0;
};

// A sink over a connected socket stream (plain or TLS); each piece within timeoutMs.
class LStreamMailSink final : public LMailSink {
 public:
  LStreamMailSink(LSocketStream* stream, int timeoutMs) : LMailSink("\r\n", true), m_stream(stream), m_timeoutMs(timeoutMs) {}

 protected:
  int SendRaw(LWaitHandler* wait, const char* data, size_t length) override;

 private:
  LSocketStream* m_stream;
  int m_timeoutMs;
};

// The parts of one message; all texts borrowed.
struct LMimeContent {
  const char* to = "";
  const char* subject = "";
  const char* body = "";
  const char* htmlBody = "";
  const char* const* attachments = nullptr;
  uint64_t attachmentCount = 0;
  // The transport takes 7-bit text only (an SMTP server that offers no 8BITMIME): text parts
  // with bytes of 0x80 and above go quoted-printable instead of 8bit.
  bool sevenBit = false;
};

// True when text may stand in a header line: no CR, LF or other control byte (a tab is allowed).
bool LIsSafeHeaderValue(const char* text);

// The address checks every transport makes first: a recipient list it can send to, a sender, and
// a valid sender address. On the first problem reports it through the wait handler and returns 2,
// else 0.
[[nodiscard]] int LCheckMailAddresses(LWaitHandler* wait, const char* to, const char* from);

// Checks what the message will put in its headers (sender, recipients, subject, attachment names)
// and that every attachment can be opened, locked and read; on the first problem reports it
// through the wait handler and returns 2, else 0. Run before any transport is reached, so that a
// message is refused whole rather than sent in part.
[[nodiscard]] int LCheckMimeContent(LWaitHandler* wait, const LMimeContent& content, const char* sender);

// The header form of a text: unchanged when every byte is printable ASCII, otherwise RFC 2047
// encoded words in the Q encoding ("=?utf-8?q?...?="), each at most 75 characters and never
// splitting a UTF-8 character, joined by line end + blank (folding). Replaces out.
void LMimeEncodeWord(LStringLongTemplate<char>& out, const char* text, const char* lineEnd = "\r\n");

// The parameter form of a file name for Content-Type name and Content-Disposition filename:
// name="file.pdf" for printable ASCII without quotes or backslashes, else the RFC 2231 form
// name*=utf-8''%XX... Replaces out.
void LMimeFileNameParameter(LStringLongTemplate<char>& out, const char* parameter, const char* fileName);

// "application/pdf", "audio/wav", "audio/mpeg" or "application/octet-stream" by the extension
// (any case).
const char* LMimeContentType(const char* path);

// The boundary prefix followed by the first number 0 to 99 whose boundary text does not occur in
// body (99 when all do).
void LMimeChooseBoundary(LStringShortTemplate<char>& out, const char* prefix, const char* body);

// The Date header value of now: "Tue, 15 Dec 2026 04:11:15 +0100" (local time).
void LMimeFormatDate(LStringShortTemplate<char>& out);

// A new Message-ID header value, "<time.random@domain>": 16 random bytes in hex, and the domain
// of the sender's address (the machine's name when it has none that can stand there).
void LMimeMakeMessageId(LStringShortTemplate<char>& out, const char* sender);

// Writes the whole message (headers and body) with sender in the From header. Progress and status
// line 1 as the message goes; the attachments' share of progress is 0.3 to 0.9.
[[nodiscard]] int LSmtpSendMimeMessage(LWaitHandler* wait, const LMimeContent& content, LMailSink& sink,
                                       const char* sender);
// "Content-Type: text/SUBTYPE; charset="utf-8"" (with a transfer encoding when the text holds
// bytes of 0x80 and above: 8bit, or quoted-printable when sevenBit), an empty line, then the text
// as data lines.
[[nodiscard]] int LSmtpSendTextPart(LWaitHandler* wait, LMailSink& sink, const char* text, bool sevenBit = false,
                                    const char* subtype = "plain");
// The quoted-printable form of text (RFC 2045): every line end CR LF, lines of at most 76
// characters with soft breaks, blanks before a line end encoded. Replaces out.
void LMimeQuotedPrintable(std::string& out, const char* text);
// Data lines: the text cut at every CR LF, bare LF or bare CR, each line written with the sink's
// line end; lines over 700 bytes broken after their last blank among bytes 2 to 700 (else at 700);
// a line or piece that begins with "." doubled when the sink stuffs dots. A last line without a
// line end is written without one.
[[nodiscard]] int LSmtpSendBodyLines(LWaitHandler* wait, LMailSink& sink, const char* text);
// Base64 text of the bytes in lines of at most 76 characters, each followed by the line end.
[[nodiscard]] int LSmtpSendBase64(LWaitHandler* wait, LMailSink& sink, const void* bytes, size_t count);
// The file's bytes in Base64 lines. The file is opened read-only and shared-locked within 1000 ms;
// one that cannot be opened, locked or read fails the message (2, reported). Progress goes from
// start to start + share, updated at most every 500 ms; a cancel gives 1.
[[nodiscard]] int LSmtpSendFileBase64(LWaitHandler* wait, LMailSink& sink, const char* path, double start,
                                      double share);
