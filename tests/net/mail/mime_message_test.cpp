// MIME composition pieces into a recording sink: header encodings, data lines, boundaries; and
// the recipient tokenizer.
#include "net/mail/mime_message.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/mail/email_list.h"
#include "tests/net/mail/mail_peers.h"

namespace {

// Test sink that gathers all bytes LMailSink passes on in one string, so a test can compare the
// exact wire form. The defaults are those of an SMTP data phase, CR LF line ends with
// dot-stuffing. Line ends and stuffing are handled by the base class; SendRaw must add nothing, or
// the expected strings would no longer describe the code under test.
class StringSink final : public LMailSink {
 public:
  explicit StringSink(const char* lineEnd = "\r\n", bool dotStuff = true) : LMailSink(lineEnd, dotStuff) {}
  std::string text;

 protected:
  // Zero is the success code that the senders and Flush pass on, so this sink accepts every piece.
  // The length is used as given, because data need not end with a null byte.
  int SendRaw(LWaitHandler*, const char* data, size_t length) override {
    text.append(data, length);
    return 0;
  }
};

// Sends one body through a fresh sink and returns the result. Flush has to come before text is
// read, so that bytes the base class may still hold reach SendRaw. The checks are EXPECT, not
// ASSERT, because a fatal gtest check cannot be used in a function that returns a value.
std::string BodyLines(const char* body) {
  StringSink sink;
  LBlockingWaitHandler wait;
  EXPECT_EQ(LSmtpSendBodyLines(&wait, sink, body), 0);
  EXPECT_EQ(sink.Flush(&wait), 0);
  return sink.text;
}

TEST(MimeMessageTest, DataLines) {
  EXPECT_EQ(BodyLines(".\r\n"), "..\r\n");
  // LF, CR and CR LF each count as one line end. The last line has none and gets none added, but
  // its leading dot is still doubled.
  EXPECT_EQ(BodyLines("a\nb\rc\r\n.d"), "a\r\nb\r\nc\r\n..d");
  std::string noBlank(1000, 'x');
  // A line without a blank is cut hard at 700 characters: 1000 become 700 and 300.
  EXPECT_EQ(BodyLines(noBlank.c_str()), std::string(700, 'x') + "\r\n" + std::string(300, 'x'));
  std::string withBlank = std::string(600, 'a') + " " + std::string(200, 'b');
  // With a blank in reach the cut falls just after it. The line has 801 characters, the blank is
  // the 601st, and it stays at the end of the first piece so that no text is lost.
  EXPECT_EQ(BodyLines(withBlank.c_str()), std::string(600, 'a') + " \r\n" + std::string(200, 'b'));
  // A piece that begins with a dot after a break is stuffed too.
  std::string dotPiece = std::string(700, 'y') + ".z";
  EXPECT_EQ(BodyLines(dotPiece.c_str()), std::string(700, 'y') + "\r\n..z");
}

TEST(MimeMessageTest, HeaderForms) {
  LStringLongTemplate<char> out;
  // The same buffer is used for each call below, so every call has to replace the earlier content.
  LMimeEncodeWord(out, "Plain subject");
  EXPECT_STREQ(out, "Plain subject");
  LMimeEncodeWord(out, "café au lait");
  // Pure ASCII stays as it is, but one 8-bit character puts the whole text into an encoded word,
  // where blanks become =20.
  EXPECT_STREQ(out, "=?utf-8?q?caf=C3=A9=20au=20lait?=");
  // Long texts become several words of at most 75 characters, never splitting a character.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "é";
  LMimeEncodeWord(out, many.c_str());
  std::string encoded = out.c_str();
  size_t start = 0;
  int words = 0;
  while (start < encoded.size()) {
    // Words are separated by CR LF and one blank, a folded header line. These three characters
    // belong to no word, hence the step of 3 further down.
    size_t end = encoded.find("\r\n ", start);
    std::string word = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(word.size(), 75u) << word;
    EXPECT_EQ(word.rfind("=?utf-8?q?", 0), 0u);
    // The frame takes 10 characters in front and 2 behind, and each é takes 6. Ten of them give
    // 72, an eleventh would give 78 and pass the limit of 75. A remainder other than 0 would mean
    // that a character was split between two words.
    EXPECT_EQ(word.size() % 6, (10u + 2u) % 6) << word;  // whole =C3=A9 pairs only
    ++words;
    start = end == std::string::npos ? encoded.size() : end + 3;
  }
  // Without this the loop would also accept one single word, and the splitting would go untested.
  EXPECT_GT(words, 1);
  LMimeFileNameParameter(out, "filename", "Invoice 12.pdf");
  EXPECT_STREQ(out, "filename=\"Invoice 12.pdf\"");
  LMimeFileNameParameter(out, "filename", "Relevé \"1\".pdf");
  // Quotes or 8-bit characters switch to the extended parameter form: charset, an empty language
  // between the two apostrophes, then percent-encoded UTF-8 bytes. The é becomes two of them,
  // %C3%A9.
  EXPECT_STREQ(out, "filename*=utf-8''Relev%C3%A9%20%221%22.pdf");
  EXPECT_FALSE(LIsSafeHeaderValue("a\r\nb"));
  EXPECT_FALSE(LIsSafeHeaderValue("a\x7f"));
  // Tab and 8-bit text may pass, while line breaks and the DEL character above may not.
  EXPECT_TRUE(LIsSafeHeaderValue("tab\tand é"));
  EXPECT_STREQ(LMimeContentType("/x/SOUND.WAV"), "audio/wav");
  EXPECT_STREQ(LMimeContentType("/x/a.mp3"), "audio/mpeg");
  EXPECT_STREQ(LMimeContentType("/x/my file.PDF"), "application/pdf");
  EXPECT_STREQ(LMimeContentType("/x/data.bin"), "application/octet-stream");
  // Quoted-printable: '=' and 8-bit bytes encoded, a blank before the line end too, soft breaks
  // keep every line within 76 characters.
  std::string qp;
  LMimeQuotedPrintable(qp, "Caf\xc3\xa9 = 1 \nnext\r\n");
  EXPECT_EQ(qp, "Caf=C3=A9 =3D 1=20\r\nnext\r\n");
  LMimeQuotedPrintable(qp, std::string(100, 'a').c_str());
  // The soft break's "=" counts toward the line: 75 letters and the sign make 76, and 25 letters
  // are left.
  EXPECT_EQ(qp, std::string(75, 'a') + "=\r\n" + std::string(25, 'a'));
}

TEST(MimeMessageTest, Boundaries) {
  LShortString boundary;
  LMimeChooseBoundary(boundary, "gc0p4Jq0M2Yt08jU534c", "text gc0p4Jq0M2Yt08jU534c0 text");
  // A digit is appended to the given stem and counted up until the result does not occur in the
  // text. The text holds the stem with 0, so 1 is taken; an empty text leaves 0.
  EXPECT_STREQ(boundary, "gc0p4Jq0M2Yt08jU534c1");
  LMimeChooseBoundary(boundary, "gc0p4Jq0M2Yt08jU534c", "");
  EXPECT_STREQ(boundary, "gc0p4Jq0M2Yt08jU534c0");
}

TEST(MimeMessageTest, PlainMessageHasNoMultipart) {
  StringSink sink;
  LBlockingWaitHandler wait;
  LMimeContent content;
  content.to = "a@example.com";
  content.subject = "S";
  content.body = "B";
  ASSERT_EQ(LSmtpSendMimeMessage(&wait, content, sink, "s@example.org"), 0);
  ASSERT_EQ(sink.Flush(&wait), 0);
  EXPECT_EQ(sink.text.find("multipart"), std::string::npos);
  EXPECT_EQ(sink.text.find("Content-Transfer-Encoding"), std::string::npos);
  // One search over four header lines also fixes their order and that nothing stands between them.
  // Reply-To repeats the sender here.
  EXPECT_NE(sink.text.find("From: s@example.org\r\nReply-To: s@example.org\r\nTo: a@example.com\r\nSubject: S\r\n"),
            std::string::npos);
}

TEST(MimeMessageTest, ALongRecipientListIsFoldedAfterItsCommas) {
  StringSink sink;
  LBlockingWaitHandler wait;
  std::string to;
  for (int i = 0; i < 300; ++i) to += (i ? ", " : "") + std::string("person") + std::to_string(i) + "@example.com";
  LMimeContent content;
  content.to = to.c_str();
  content.subject = "S";
  content.body = "B";
  ASSERT_EQ(LSmtpSendMimeMessage(&wait, content, sink, "s@example.org"), 0);
  ASSERT_EQ(sink.Flush(&wait), 0);
  // The 2 skips the CR LF in front, so start stands on the "T" of "To:". The end is the CR LF
  // before Subject, which closes the last folded line.
  const size_t start = sink.text.find("\r\nTo: ") + 2;
  const size_t end = sink.text.find("\r\nSubject: ");
  ASSERT_LT(start, end);
  std::string unfolded;
  size_t longest = 0;
  for (size_t at = start; at < end;) {
    size_t next = sink.text.find("\r\n", at);
    if (next > end) next = end;
    longest = std::max(longest, next - at);
    // Only the CR LF is removed. The blank that starts a continuation line is the one that
    // followed the comma, so joining the pieces must give back the original list exactly.
    unfolded += sink.text.substr(at, next - at);
    at = next + 2;
    // After the last piece at lies past end and the character there is not looked at. Elsewhere a
    // line must begin with a blank, or a reader would take it for a new header.
    EXPECT_TRUE(at >= end || sink.text[at] == ' ');
  }
  EXPECT_LE(longest, 78u);
  EXPECT_EQ(unfolded, "To: " + to);
}

// One recipient text with the items the tokenizer yields before it stops, and whether the whole
// text may be used for sending.
struct ListCase {
  const char* text;
  std::vector<std::string> addresses;
  bool sendable;
};

TEST(EmailListTest, Tokenizer) {
  const ListCase cases[] = {
      {"a@x.com, b@y.com ,c@z.com", {"a@x.com", "b@y.com", "c@z.com"}, true},
      {"a@x.com b@y.com", {"a@x.com"}, false},
      {"   ", {}, false},
      {"a@x.com,,b@y.com", {"a@x.com"}, false},
      {"a@x.com", {"a@x.com"}, true},
      {"a@x", {"a@x"}, false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    LEmailListTokenizer list;
    std::vector<std::string> got;
    for (list.Begin(c.text); !list.current.IsEmpty(); list.Next()) got.push_back(list.current.c_str());
    EXPECT_EQ(got, c.addresses);
    EXPECT_EQ(LIsSendableRecipientList(c.text), c.sendable);
  }
  // An address too long for the 259-byte item would be cut; it is not sendable.
  std::string longAddress = std::string(60, 'a') + "@" + std::string(200, 'b') + ".com";
  // The address has 60 + 1 + 200 + 4 = 265 bytes.
  EXPECT_FALSE(LIsSendableRecipientList(longAddress.c_str()));
  EXPECT_TRUE(LIsEmailLocalPartChar('~'));
  EXPECT_FALSE(LIsEmailLocalPartChar('"'));
}

}  // namespace
