// MIME composition: the sink's buffer, header checks and encodings, then the part writers and the
// whole message.
#include "net/mail/mime_message.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "foundation/files/file_lock.h"
#include "foundation/formats/email_address.h"
#include "foundation/os/secrets.h"
#include "foundation/files/path.h"
#include "foundation/settings/base64.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/email_list.h"
#include "net/mail/send_email.h"
#include "net/mail/smtp_client.h"
#include "net/socket_ops.h"
#include "net/socket_stream.h"

// ---- Sinks ----

int LMailSink::Write(LWaitHandler* wait, const char* data, size_t length) {
  while (length > 0) {
    if (m_used == kBufferSize) {
      int rc = Flush(wait);
      if (rc != 0) return rc;
    }
    size_t n = kBufferSize - m_used;
    if (n > length) n = length;
    memcpy(m_buffer + m_used, data, n);
    m_used += n;
    data += n;
    length -= n;
  }
  return 0;
}

int LMailSink::Write(LWaitHandler* wait, const char* text) { return Write(wait, text, strlen(text)); }

int LMailSink::WriteLine(LWaitHandler* wait, const char* text) {
  int rc = Write(wait, text);
  return rc != 0 ? rc : EndLine(wait);
}

int LMailSink::Flush(LWaitHandler* wait) {
  if (m_used == 0) return 0;
  int rc = SendRaw(wait, m_buffer, m_used);
  m_used = 0;
  return rc;
}

int LStreamMailSink::SendRaw(LWaitHandler* wait, const char* data, size_t length) {
  return m_stream->SendAll(wait, data, length, m_timeoutMs);
}

// ---- Checks and encodings ----

bool LIsSafeHeaderValue(const char* text) {
  if (!text) return true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if ((*p < 32 && *p != '\t') || *p == 127) return false;
  }
  return true;
}

namespace {

bool IsPlainAscii(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 32 || *p >= 127) return false;
  }
  return true;
}

// Opens a file for reading with a shared lock; -1 with errno on failure.
int OpenLocked(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  if (LLockFile(fd, LOCK_SH | LOCK_NB, 1000) != 0) {
    close(fd);
    errno = EWOULDBLOCK;
    return -1;
  }
  return fd;
}

}  // namespace

int LCheckMailAddresses(LWaitHandler* wait, const char* to, const char* from) {
  if (!LIsSendableRecipientList(to)) {
    LWaitHandler::FormatError(wait, "Invalid email address to send to: %s", to);
    return 2;
  }
  if (!from || !*from) {
    wait->ReportError(kLNoSenderAddressText);
    return 2;
  }
  if (!LIsValidEmailAddress(from)) {
    LWaitHandler::FormatError(wait, "The sender address \"%s\" is not a valid email address. Please check your Email Settings.",
                              from);
    return 2;
  }
  return 0;
}

int LCheckMimeContent(LWaitHandler* wait, const LMimeContent& content, const char* sender) {
  struct {
    const char* name;
    const char* value;
  } headers[] = {{"sender address", sender}, {"recipient list", content.to}, {"subject", content.subject}};
  for (const auto& h : headers) {
    if (!LIsSafeHeaderValue(h.value)) {
      LWaitHandler::FormatError(wait, "The %s of the email holds a line break or a control character; the email was not sent.",
                                h.name);
      return 2;
    }
  }
  if (!content.attachments) return 0;
  for (uint64_t i = 0; i < content.attachmentCount; ++i) {
    const char* path = content.attachments[i];
    LShortString name;
    LGetFileName(name, path ? path : "");
    if (!path || !*path || name.IsEmpty() || !LIsSafeHeaderValue(name)) {
      LWaitHandler::FormatError(wait, "The attachment \"%s\" has no usable file name; the email was not sent.",
                                path ? path : "");
      return 2;
    }
    int fd = OpenLocked(path);
    if (fd < 0) {
      LWaitHandler::FormatError(wait, "The attachment \"%s\" cannot be read (%s); the email was not sent.", path,
                                strerror(errno));
      return 2;
    }
    close(fd);
  }
  return 0;
}

void LMimeEncodeWord(LStringLongTemplate<char>& out, const char* text, const char* lineEnd) {
  out.Clear();
  if (!text) text = "";
  if (IsPlainAscii(text)) {
    out.AssignText(text);
    return;
  }
  static const char kHex[] = "0123456789ABCDEF";
  const char* kOpen = "=?utf-8?q?";
  const size_t kWordLimit = 75;
  size_t wordLength = 0;  // characters of the current encoded word, its opening included
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // One whole UTF-8 character at a time, so that no word splits one.
    size_t charLength = 1;
    if (*p >= 0xC0) {
      while (charLength < 4 && (p[charLength] & 0xC0) == 0x80) ++charLength;
    }
    char piece[16];
    size_t pieceLength = 0;
    for (size_t i = 0; i < charLength; ++i) {
      unsigned char c = p[i];
      if (c <= 0x20 || c >= 0x7F || c == '?' || c == '_' || c == '=' || c == '"' || c == '(' || c == ')' ||
          c == ',' || c == '.' || c == ':' || c == ';' || c == '<' || c == '>' || c == '@' || c == '[' ||
          c == ']' || c == '\\') {
        piece[pieceLength++] = '=';
        piece[pieceLength++] = kHex[c >> 4];
        piece[pieceLength++] = kHex[c & 15];
      } else {
        piece[pieceLength++] = static_cast<char>(c);
      }
    }
    if (wordLength > 0 && wordLength + pieceLength + 2 > kWordLimit) {
      out.Append("?=");
      out.Append(lineEnd);
      out.Append(" ");
      wordLength = 0;
    }
    if (wordLength == 0) {
      out.Append(kOpen);
      wordLength = strlen(kOpen);
    }
    out.Append(std::string_view(piece, pieceLength));
    wordLength += pieceLength;
    p += charLength;
  }
  out.Append("?=");
}

void LMimeFileNameParameter(LStringLongTemplate<char>& out, const char* parameter, const char* fileName) {
  out.Clear();
  bool plain = IsPlainAscii(fileName) && !strchr(fileName, '"') && !strchr(fileName, '\\');
  if (plain) {
    out.AppendFormat("%s=\"%s\"", parameter, fileName);
    return;
  }
  out.AppendFormat("%s*=utf-8''", parameter);
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(fileName); *p; ++p) {
    unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr("!#$&+-.^_`|~", c)) {
      out.AppendChar(static_cast<char>(c));
    } else {
      out.AppendChar('%');
      out.AppendChar(kHex[c >> 4]);
      out.AppendChar(kHex[c & 15]);
    }
  }
}

const char* LMimeContentType(const char* path) {
  LShortString extension;
  LGetFileExtension(extension, path ? path : "");
  if (strcasecmp(extension, ".pdf") == 0) return "application/pdf";
  if (strcasecmp(extension, ".wav") == 0) return "audio/wav";
  if (strcasecmp(extension, ".mp3") == 0) return "audio/mpeg";
  return "application/octet-stream";
}

void LMimeMakeMessageId(LStringShortTemplate<char>& out, const char* sender) {
  const char* at = sender ? strrchr(sender, '@') : nullptr;
  LShortString domain;
  if (at && LIsHostNameText(at + 1)) domain = at + 1;
  if (domain.IsEmpty()) LGetHeloHostName(&domain);
  unsigned char bytes[16] = {};
  if (!LRandomBytes(bytes, sizeof bytes)) {
    // Without the kernel's random source the time and the process keep the value unique enough.
    const uint64_t mix = static_cast<uint64_t>(LMonotonicMs()) ^ (static_cast<uint64_t>(getpid()) << 40);
    memcpy(bytes, &mix, sizeof mix);
  }
  char hex[33];
  for (size_t i = 0; i < sizeof bytes; ++i) LFormatToBuffer(hex + 2 * i, 3, "%02x", bytes[i]);
  char text[LStringShortTemplate<char>::kSize];
  LFormatToBuffer(text, sizeof text, "<%lld.%s@%s>", static_cast<long long>(time(nullptr)), hex, domain.c_str());
  out = text;
}

void LMimeChooseBoundary(LStringShortTemplate<char>& out, const char* prefix, const char* body) {
  for (int n = 0; n < 100; ++n) {
    char text[64];
    LFormatToBuffer(text, sizeof text, "%s%d", prefix, n);
    out = text;
    if (!body || !strstr(body, text)) return;
  }
}

void LMimeFormatDate(LStringShortTemplate<char>& out) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  long offset = local.tm_gmtoff / 60;
  char sign = offset >= 0 ? '+' : '-';
  if (offset < 0) offset = -offset;
  char text[64];
  LFormatToBuffer(text, sizeof text, "%s, %.2d %s %.4d %.2d:%.2d:%.2d %c%.2d%.2d", kDays[local.tm_wday], local.tm_mday,
                  kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  static_cast<int>(offset / 60), static_cast<int>(offset % 60));
  out = text;
}

// ---- Parts ----

int LSmtpSendBodyLines(LWaitHandler* wait, LMailSink& sink, const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p) {
    size_t lineLength = strcspn(p, "\r\n");
    const char* next = p + lineLength;
    bool hasEnd = *next != 0;
    if (*next == '\r' && next[1] == '\n') {
      next += 2;
    } else if (*next) {
      ++next;
    }
    // Break long lines into pieces of at most 700 bytes.
    const char* line = p;
    size_t rest = lineLength;
    for (;;) {
      size_t piece = rest;
      if (rest > 700) {
        piece = 0;
        for (size_t i = 700; i >= 2; --i) {
          if (line[i - 1] == ' ') {
            piece = i;
            break;
          }
        }
        if (piece == 0) piece = 700;
      }
      if (sink.DotStuff() && piece > 0 && line[0] == '.') {
        int rc = sink.Write(wait, ".", 1);
        if (rc != 0) return rc;
      }
      int rc = sink.Write(wait, line, piece);
      if (rc != 0) return rc;
      line += piece;
      rest -= piece;
      if (rest == 0) break;
      rc = sink.EndLine(wait);
      if (rc != 0) return rc;
    }
    if (hasEnd) {
      int rc = sink.EndLine(wait);
      if (rc != 0) return rc;
    }
    p = next;
  }
  return 0;
}

void LMimeQuotedPrintable(std::string& out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  out.clear();
  size_t column = 0;
  auto put = [&](const char* piece, size_t length) {
    if (column + length > 75) {
      out += "=\r\n";
      column = 0;
    }
    out.append(piece, length);
    column += length;
  };
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    const unsigned char c = *p;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p[1] == '\n') ++p;
      out += "\r\n";
      column = 0;
      continue;
    }
    const bool lineEnds = p[1] == 0 || p[1] == '\r' || p[1] == '\n';
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds)) {
      const char plain = static_cast<char>(c);
      put(&plain, 1);
    } else {
      const char encoded[3] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(encoded, 3);
    }
  }
}

int LSmtpSendTextPart(LWaitHandler* wait, LMailSink& sink, const char* text, bool sevenBit, const char* subtype) {
  if (!text) text = "";
  LShortString type;
  LFormatShortText(type, "Content-Type: text/%s; charset=\"utf-8\"", subtype);
  int rc = sink.WriteLine(wait, type.c_str());
  bool eightBit = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && !eightBit; ++p) eightBit = *p >= 0x80;
  if (rc == 0 && eightBit)
    rc = sink.WriteLine(wait, sevenBit ? "Content-Transfer-Encoding: quoted-printable" : "Content-Transfer-Encoding: 8bit");
  if (rc == 0) rc = sink.EndLine(wait);
  if (rc != 0) return rc;
  if (!eightBit || !sevenBit) return LSmtpSendBodyLines(wait, sink, text);
  std::string encoded;
  LMimeQuotedPrintable(encoded, text);
  return LSmtpSendBodyLines(wait, sink, encoded.c_str());
}

int LSmtpSendBase64(LWaitHandler* wait, LMailSink& sink, const void* bytes, size_t count) {
  if (count == 0) return 0;
  LStringLongTemplate<char> encoded;
  if (!LBase64EncodeToText(bytes, count, encoded, kLBase64NoLineBreaks)) return 2;
  const char* p = encoded.c_str();
  size_t left = encoded.Length();
  while (left > 0) {
    size_t n = left > 76 ? 76 : left;
    int rc = sink.Write(wait, p, n);
    if (rc == 0) rc = sink.EndLine(wait);
    if (rc != 0) return rc;
    p += n;
    left -= n;
  }
  return 0;
}

int LSmtpSendFileBase64(LWaitHandler* wait, LMailSink& sink, const char* path, double start, double share) {
  int fd = OpenLocked(path);
  if (fd < 0) {
    LWaitHandler::FormatError(wait, "The attachment \"%s\" cannot be read (%s); the email was not sent.", path,
                              strerror(errno));
    return 2;
  }
  struct stat st;
  uint64_t size = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  wait->SetProgress(start);
  // 256 lines of 76 characters per block.
  static constexpr size_t kBlock = 57 * 256;
  uint8_t block[kBlock];
  uint64_t done = 0;
  int64_t lastUpdate = LMonotonicMs();
  int result = 0;
  for (;;) {
    size_t have = 0;
    bool end = false;
    while (have < kBlock) {
      ssize_t n = read(fd, block + have, kBlock - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        LWaitHandler::FormatError(wait, "The attachment \"%s\" cannot be read (%s); the email was not sent.", path,
                                  strerror(errno));
        result = 2;
        break;
      }
      if (n == 0) {
        end = true;
        break;
      }
      have += static_cast<size_t>(n);
    }
    if (result != 0) break;
    result = LSmtpSendBase64(wait, sink, block, have);
    if (result != 0) break;
    done += have;
    if (wait->Idle()) {
      result = 1;
      break;
    }
    int64_t now = LMonotonicMs();
    if (now - lastUpdate > 500 && size > 0) {
      wait->SetProgress(start + static_cast<double>(done) * share / static_cast<double>(size));
      lastUpdate = now;
    }
    if (end) break;
  }
  close(fd);
  return result;
}

int LSmtpSendMimeMessage(LWaitHandler* wait, const LMimeContent& content, LMailSink& sink, const char* sender) {
  wait->SetProgress(0.2);
  wait->SetStatusText("Sending Message Text", 1);
  const char* lineEnd = sink.LineEnd();
  LShortString date;
  LMimeFormatDate(date);
  LShortString makerAddress;
  LGetSetting("Settings", "MakerWebAddress", "www.varnholtsoftware.com", &makerAddress);
  if (!LIsSafeHeaderValue(makerAddress)) makerAddress.Clear();
  LStringLongTemplate<char> subject;
  LMimeEncodeWord(subject, content.subject, lineEnd);
  // A long recipient list is folded after its commas, so that no header line passes 998 bytes.
  LStringLongTemplate<char> to;
  size_t lineLength = 4;
  for (const char* p = content.to ? content.to : ""; *p;) {
    const char* comma = strchr(p, ',');
    const size_t length = comma ? static_cast<size_t>(comma - p) + 1 : strlen(p);
    if (lineLength > 4 && lineLength + length > 76) {
      to.Append(lineEnd);
      lineLength = 0;
      while (*p == ' ') ++p;
      to.Append(" ");
      ++lineLength;
      continue;
    }
    to.Append(std::string_view(p, length));
    lineLength += length;
    p += length;
  }
  LStringLongTemplate<char> headers;
  headers.AppendFormat("MIME-Version: 1.0%sFrom: %s%s", lineEnd, sender, lineEnd);
  // Replies go to the sender, the user's own address.
  if (sender && *sender) headers.AppendFormat("Reply-To: %s%s", sender, lineEnd);
  LShortString messageId;
  LMimeMakeMessageId(messageId, sender);
  headers.AppendFormat("To: %s%sSubject: %s%sDate: %s%sMessage-ID: %s%sX-Mailer: Quillmere %s%s", to.c_str(), lineEnd,
                       subject.c_str(), lineEnd, date.c_str(), lineEnd, messageId.c_str(), lineEnd,
                       makerAddress.c_str(), lineEnd);
  int rc = sink.Write(wait, headers.c_str(), headers.Length());
  if (rc != 0) return rc;
  const char* htmlBody = content.htmlBody ? content.htmlBody : "";
  uint64_t count = content.attachments ? content.attachmentCount : 0;
  if (count == 0 && !*htmlBody) return LSmtpSendTextPart(wait, sink, content.body, content.sevenBit);

  LShortString mixed;
  LMimeChooseBoundary(mixed, "gc0p4Jq0M2Yt08jU534c", content.body);
  LStringLongTemplate<char> line;
  line.Format("Content-Type: multipart/mixed; boundary=\"%s\"%s%s--%s", mixed.c_str(), lineEnd, lineEnd, mixed.c_str());
  rc = sink.WriteLine(wait, line);
  if (rc != 0) return rc;
  if (*htmlBody) {
    LShortString alternative;
    LMimeChooseBoundary(alternative, "Bses3vkCxNEHyKdL6vcw", content.body);
    line.Format("Content-Type: multipart/alternative; boundary=\"%s\"%s%s--%s", alternative.c_str(), lineEnd, lineEnd,
                alternative.c_str());
    rc = sink.WriteLine(wait, line);
    if (rc == 0) rc = LSmtpSendTextPart(wait, sink, content.body, content.sevenBit);
    if (rc == 0) {
      line.Format("%s--%s", lineEnd, alternative.c_str());
      rc = sink.WriteLine(wait, line);
    }
    if (rc == 0) rc = LSmtpSendTextPart(wait, sink, htmlBody, content.sevenBit, "html");
    if (rc == 0) {
      line.Format("%s--%s--", lineEnd, alternative.c_str());
      rc = sink.WriteLine(wait, line);
    }
    if (rc != 0) return rc;
    wait->SetProgress(0.25);
  } else {
    rc = LSmtpSendTextPart(wait, sink, content.body, content.sevenBit);
    if (rc != 0) return rc;
  }
  wait->SetProgress(0.3);
  wait->SetStatusText("Sending Message Attachment(s)", 1);
  for (uint64_t j = 0; j < count; ++j) {
    const char* path = content.attachments[j];
    LShortString name;
    LGetFileName(name, path);
    LStringLongTemplate<char> nameParameter, fileNameParameter;
    LMimeFileNameParameter(nameParameter, "name", name);
    LMimeFileNameParameter(fileNameParameter, "filename", name);
    line.Format("%s--%s%sContent-Type: %s; %s%sContent-Transfer-Encoding: base64%sContent-Disposition: attachment; %s%s",
                lineEnd, mixed.c_str(), lineEnd, LMimeContentType(path), nameParameter.c_str(), lineEnd, lineEnd,
                fileNameParameter.c_str(), lineEnd);
    rc = sink.WriteLine(wait, line);
    if (rc == 0) {
      double n = static_cast<double>(count);
      rc = LSmtpSendFileBase64(wait, sink, path, 0.3 + 0.6 * static_cast<double>(j) / n, 0.6 / n);
    }
    if (rc != 0) return rc;
  }
  line.Format("%s--%s--", lineEnd, mixed.c_str());
  return sink.WriteLine(wait, line);
}
