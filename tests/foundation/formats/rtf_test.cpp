// RTF in and out: our own round trip over a table of documents, what we write read by pandoc and
// unrtf, what pandoc writes read back with its formatting, hostile documents refused without a
// change, and the reader's treatment of fields, code pages, \u fallbacks and skipped groups.
#include "foundation/formats/rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/formats/json.h"
#include "foundation/threads/wait_handler.h"
#include "tests/support/temp_folder.h"

namespace {

LCharAttributes Plain() { return LCharAttributes(); }
// A lambda without captures converts to this function pointer, so a test can name the one
// attribute it changes and take the defaults for the rest.
LCharAttributes With(void (*set)(LCharAttributes&)) {
  LCharAttributes a;
  set(a);
  return a;
}

// Parts are appended in order, and a line feed inside a part starts a new paragraph.
LRichText Build(const std::vector<std::pair<std::string, LCharAttributes>>& parts) {
  LRichText t;
  for (const auto& [text, attributes] : parts) t.Append(text, attributes);
  return t;
}

// What a document reads as: each run as "[flags]text", flags b i u s, family, size, colours, link.
std::string Describe(const LRichText& t) {
  std::string out;
  // Runs store a length and no start, so the offset is the sum of the lengths before it.
  size_t pos = 0;
  for (const LRichRun& r : t.Runs()) {
    const LCharAttributes& a = r.attributes;
    out += "[";
    if (a.bold) out += "b";
    if (a.italic) out += "i";
    if (a.underline) out += "u";
    if (a.strikeOut) out += "s";
    if (!a.family.empty()) out += " " + a.family;
    // One part of each colour is enough to tell the test colours apart: {200, 10, 20} shows as
    // c200 and the background {255, 240, 0} as g240. The size is cut to a whole number.
    if (a.points) out += " " + std::to_string(static_cast<int>(a.points));
    if (a.hasColor) out += " c" + std::to_string(a.color.red);
    if (a.hasBackground) out += " g" + std::to_string(a.background.green);
    if (!a.link.empty()) out += " ->" + a.link;
    out += "]" + t.Text().substr(pos, r.length);
    pos += r.length;
  }
  return out;
}

// EXPECT is used because the ASSERT macros return without a value, which a function with a result
// does not allow. The message quotes at most 200 bytes of the document.
LRichText Read(const std::string& rtf, LRtfResult expected = kLRtfOk) {
  LRichText t;
  EXPECT_EQ(LReadRtf(rtf.data(), rtf.size(), &t), expected) << rtf.substr(0, 200);
  return t;
}

class QuietWait : public LBlockingWaitHandler {
 public:
  // Errors are not printed here; a failed parse shows up as the "(bad json)" text that
  // PandocBlocks returns.
  void ReportError(const char*) override {}
};

// pandoc's JSON blocks as lines, one a paragraph: Str text, spans as Name(...), spaces as ' '.
void Inlines(const LJsonValue& list, std::string* out) {
  for (size_t i = 0; i < list.ElementCount(); ++i) {
    const LJsonValue& e = list.Element(i);
    const LJsonMember* t = e.FindMember("t");
    const LJsonMember* c = e.FindMember("c");
    std::string kind = t ? t->value.Text().c_str() : "";
    // The node's kind is in "t" and its content in "c". For "Str" the content is the text itself,
    // while "Space" has none. A node without content that is neither of these adds nothing.
    if (kind == "Str") *out += c->value.Text().c_str();
    else if (kind == "Space") *out += " ";
    else if (c && c->value.GetType() == LJsonValue::kArray) {
      *out += kind + "(";
      // A formatting node holds a list of further nodes, so a bold word becomes "Strong(Bold)" and
      // nested formats become nested parentheses.
      Inlines(c->value, out);
      *out += ")";
    }
  }
}

std::string PandocBlocks(const std::string& json) {
  LJsonValue root;
  LJsonParseState state;
  QuietWait wait;
  // Parse returns 0 for success. The texts in parentheses equal no expected result, so a failing
  // comparison names its cause.
  if (LJsonValue::Parse(state, wait, root, json.c_str()) != 0) return "(bad json)";
  const LJsonMember* blocks = root.FindMember("blocks");
  if (!blocks) return "(no blocks)";
  std::string out;
  for (size_t i = 0; i < blocks->value.ElementCount(); ++i) {
    const LJsonValue& b = blocks->value.Element(i);
    const LJsonMember* c = b.FindMember("c");
    // A block without content still gets its line feed, so lines and blocks stay in step.
    if (c) Inlines(c->value, &out);
    out += "\n";
  }
  return out;
}

class RtfTest : public LTempFolderTest {};

TEST_F(RtfTest, WhatWeWriteReadsBackExactly) {
  LCharAttributes red = Plain(), big = Plain(), link = Plain(), marked = Plain();
  red.hasColor = true;
  red.color = {200, 10, 20};
  big.family = "Liberation Serif";
  big.points = 18;
  big.bold = true;
  link.link = "https://example.com/a?b=c";
  link.underline = true;
  marked.hasBackground = true;
  marked.background = {255, 240, 0};
  marked.strikeOut = true;
  LParagraphAttributes centred;
  centred.alignment = 1;
  centred.firstLineIndent = 12;
  centred.spaceBefore = 3;
  // The fraction matters: a writer that rounded this to a whole number would fail the exact
  // comparison of the paragraphs below.
  centred.spaceAfter = 6.5f;

  std::vector<LRichText> docs;
  // An empty document must also survive the round trip.
  docs.push_back(LRichText());
  docs.push_back(LRichText("plain words", Plain()));
  docs.push_back(Build({{"Bold", With([](LCharAttributes& a) { a.bold = true; })},
                        {" and ", Plain()},
                        {"italic", With([](LCharAttributes& a) { a.italic = true; })},
                        {"\n", Plain()},
                        {"under", With([](LCharAttributes& a) { a.underline = true; })}}));
  // The line feed belongs to the big serif run, so its formatting has to be kept across the
  // paragraph break.
  docs.push_back(Build({{"red ", red}, {"big serif\n", big}, {"marked", marked}, {" link", link}}));
  // Braces and the backslash are RTF syntax and have to be escaped, or they would open groups and
  // control words on reading.
  docs.push_back(LRichText("braces {} back\\slash\ttab; semi", Plain()));
  docs.push_back(LRichText("Grüße € 你好 😀 a\u00a0b", Plain()));
  // The final line feed must be neither lost nor doubled.
  docs.push_back(LRichText("ends with a line feed\n", Plain()));
  LRichText paragraphs("first\nsecond\nthird", Plain());
  // The first paragraph keeps its defaults and the third gets just an alignment, so the indent and
  // spacing of the second must not leak to either neighbour.
  paragraphs.Paragraph(1) = centred;
  paragraphs.Paragraph(2).alignment = 2;
  docs.push_back(paragraphs);

  for (const LRichText& doc : docs) {
    std::string rtf = LWriteRtf(doc);
    LRichText back = Read(rtf);
    EXPECT_EQ(back.Text(), doc.Text()) << rtf;
    EXPECT_EQ(Describe(back), Describe(doc)) << rtf;
    EXPECT_TRUE(back.Paragraphs() == doc.Paragraphs()) << rtf;
  }
  // A quote in an address is written so that it cannot end the field's address.
  link.link = "https://example.com/?q=\"x\" y";
  LRichText quoted("site", link);
  // The quote comes back as %22 and not as a quote, so this address does not return unchanged; the
  // blank stays as it is.
  EXPECT_EQ(Read(LWriteRtf(quoted)).Runs()[0].attributes.link, "https://example.com/?q=%22x%22 y");
}

TEST_F(RtfTest, PandocAndUnrtfReadWhatWeWrite) {
  LRichText doc = Build({{"Bold", With([](LCharAttributes& a) { a.bold = true; })},
                         {" then ", Plain()},
                         {"slanted", With([](LCharAttributes& a) { a.italic = true; })},
                         {" ", Plain()},
                         {"under", With([](LCharAttributes& a) { a.underline = true; })},
                         {" ", Plain()},
                         {"struck", With([](LCharAttributes& a) { a.strikeOut = true; })},
                         {"\nSecond paragraph, Grüße", Plain()}});
  std::string path = PathOf("ours.rtf");
  LTestWriteFile(path, LWriteRtf(doc));

  std::string json;
  // A mistake shared by our writer and reader would pass the round trip, so another program has to
  // find the same structure.
  ASSERT_EQ(LTestRun({"pandoc", "-f", "rtf", "-t", "json", path}, &json), 0);
  EXPECT_EQ(PandocBlocks(json),
            "Strong(Bold) then Emph(slanted) Underline(under) Strikeout(struck)\n"
            "Second paragraph, Grüße\n");

  std::string text;
  // The expected text breaks its literal after \xdf because the e that follows is a hex digit and
  // would be read into the escape.
  ASSERT_EQ(LTestRun({"unrtf", "--text", path}, &text), 0);
  // unrtf prints its own banner first, then the text in Latin-1.
  EXPECT_NE(text.find("Bold then slanted under struck\nSecond paragraph, Gr\xfc\xdf" "e"), std::string::npos) << text;
}

TEST_F(RtfTest, WhatPandocWritesReadsBackWithItsFormatting) {
  std::string markdown = "Hello **bold** and *slanted* ~~gone~~ [under]{.underline} "
                         "[a link](https://example.com/x)\n\nSecond *para* with € and 你\n";
  LTestWriteFile(PathOf("in.md"), markdown);
  std::string rtf;
  // -s asks for a whole document. Without it pandoc writes a fragment lacking the {\rtf1 header,
  // which the reader refuses.
  ASSERT_EQ(LTestRun({"pandoc", "-s", "-f", "markdown", "-t", "rtf", PathOf("in.md")}, &rtf), 0);
  LRichText t = Read(rtf);
  // pandoc ends the last paragraph like the others, so the text finishes with a line feed.
  EXPECT_EQ(t.Text(), "Hello bold and slanted gone under a link\nSecond para with € and 你\n");
  std::string d = Describe(t);
  // The bracket directly after the flag means that the word has this format and no other
  // attribute.
  EXPECT_NE(d.find("[b]bold"), std::string::npos) << d;
  EXPECT_NE(d.find("[i]slanted"), std::string::npos) << d;
  EXPECT_NE(d.find("[s]gone"), std::string::npos) << d;
  EXPECT_NE(d.find("[u]under"), std::string::npos) << d;
  EXPECT_NE(d.find("->https://example.com/x]a link"), std::string::npos) << d;
  EXPECT_NE(d.find("[i]para"), std::string::npos) << d;
  // Its Helvetica and Courier table never leaks into plain text as a family: \f0 is the default.
  EXPECT_EQ(d.find("Helvetica"), std::string::npos) << d;
}

TEST_F(RtfTest, HostileDocumentsAreRefusedAndLeaveTheTextAsItWas) {
  // A reader that called itself for each group could use up the stack here, so depth has to be
  // limited while reading.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  struct Case {
    const char* name;
    std::string rtf;
    LRtfResult result;
  };
  // 4000000000 is more than a signed 32-bit integer holds, and \bin10 asks for more bytes than are
  // left, so a count must be compared with the remaining input before it is skipped. A header
  // later in the text does not make it RTF.
  const Case cases[] = {
      {"nesting 100,000 deep", deep, kLRtfTooDeep},
      {"a huge \\bin", "{\\rtf1 {\\*\\pict\\bin4000000000 abc}}", kLRtfCutOff},
      {"\\bin past the end", "{\\rtf1 {\\pict\\bin10 abc}}", kLRtfCutOff},
      {"cut off inside a group", "{\\rtf1 {\\b bold", kLRtfCutOff},
      {"cut off in a control word", "{\\rtf1 text\\", kLRtfCutOff},
      {"cut off in a hex escape", "{\\rtf1 text\\'4", kLRtfCutOff},
      {"not RTF", "hello {\\rtf1}", kLRtfNotRtf},
      {"empty", "", kLRtfNotRtf},
  };
  for (const Case& c : cases) {
    // The caller's text may change just on success, so the "kept" content must survive each
    // refusal, even one found after many groups were read.
    LRichText kept("kept", Plain());
    EXPECT_EQ(LReadRtf(c.rtf.data(), c.rtf.size(), &kept), c.result) << c.name;
    EXPECT_EQ(kept.Text(), "kept") << c.name;
    EXPECT_STRNE(LRtfResultText(c.result), "") << c.name;
  }
  // The size limit counts the whole document.
  LRtfLimits small;
  small.maxBytes = 10;
  LRichText t;
  // The document has 14 bytes, 6 of them visible text, so the limit of 10 would not be passed if
  // just the text counted.
  EXPECT_EQ(LReadRtf("{\\rtf1 eleven}", 14, &t, small), kLRtfTooLarge);
  // Exactly the depth limit is still read.
  LRtfLimits shallow;
  shallow.maxDepth = 3;
  // The document group is level one, and the two inside it bring x to level three.
  std::string three = "{\\rtf1{{x}}}";
  EXPECT_EQ(LReadRtf(three.data(), three.size(), &t, shallow), kLRtfOk);
  EXPECT_EQ(t.Text(), "x");
}

TEST_F(RtfTest, TheReaderDecodesCharactersAndSkipsWhatItDoesNotShow) {
  // Skipping a group covers all that is nested in it, even an object's \result. \bin3 takes the
  // three bytes after its blank as data, so three of the four braces are no syntax and the last
  // one closes the picture.
  struct Case {
    const char* name;
    const char* rtf;
    const char* text;
  };
  const Case cases[] = {
      {"code page 1252 escapes and bytes", "{\\rtf1\\ansi \\'e4\\'80 \x93q\x94}", "ä€ “q”"},
      {"\\u with its fallback skipped", "{\\rtf1 a\\u8364?b\\uc2\\u20320\\'3f\\'3fc}", "a€b你c"},
      {"negative \\u", "{\\rtf1 \\u-3913?}", "\uf0b7"},
      {"a surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
      {"a stray high surrogate", "{\\rtf1 \\u-10179?x}", "\xef\xbf\xbdx"},
      {"a stray low surrogate", "{\\rtf1 x\\u-8704?}", "x\xef\xbf\xbd"},
      {"a high surrogate before a group ends", "{\\rtf1 {\\u-10179?}y}", "\xef\xbf\xbdy"},
      {"pictures, objects and unknown destinations skipped",
       "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\object\\objemb{\\*\\objdata 0102}{\\result shown?}}"
       "{\\*\\unknown hidden}{\\info{\\title T}}b}",
       "ab"},
      {"binary data in a picture skipped", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"},
      {"control characters dropped", "{\\rtf1 a\\'07\\'00b\\tab c\\line d}", "ab\tc\nd"},
      {"escaped specials and symbols", "{\\rtf1 \\{\\}\\\\\\~\\emdash\\bullet}", "{}\\\u00a0—•"},
      {"text after the document ignored", "{\\rtf1 in}out", "in"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.rtf).Text(), c.text) << c.name;

  // A HYPERLINK field gives its result the address; other fields show their result only.
  LRichText t = Read("{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://a.example/\"}}{\\fldrslt{\\ul site}}} "
                     "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}"
                     "{\\field{\\*\\fldinst HYPERLINK \\\\l \"anchor\"}{\\fldrslt here}}}");
  // The page field shows its stored 3. A link to an anchor within the document gets no address, so
  // its text has the same plain attributes as the blank and the 3, and all three form one run.
  EXPECT_EQ(Describe(t), "[u ->https://a.example/]site[] 3here");
  // \plain resets the characters; \pard the paragraph; colour 0 is the automatic colour.
  t = Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\qc\\b\\cf1 A\\plain B\\cf0 C\\par\\pard D}");
  // The colour table's first entry is empty, so \cf1 is the red one. After \plain the B has no
  // colour, and \cf0 changes nothing, so B, C and D share a run that goes on across the paragraph
  // break.
  EXPECT_EQ(Describe(t), "[b c255]A[]BC\nD");
  // \plain does not touch the centring set by \qc; the second paragraph loses it through \pard.
  EXPECT_EQ(t.Paragraph(0).alignment, 1);
  EXPECT_EQ(t.Paragraph(1).alignment, 0);
}

}  // namespace
