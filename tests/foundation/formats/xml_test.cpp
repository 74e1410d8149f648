// The XML reader and writer: the tree and first error for a table of texts, queries, writing
// checked by xmllint, files written by python3's xml module in UTF-8 and UTF-16, and hostile files.
#include "foundation/formats/xml.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/threads/wait_handler.h"
#include "tests/support/cpu_time.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace {

// Parses texts and files into LXmlElement trees and checks the tree, the first error, the written
// form, and the time and memory spent. Most tests put a text through ParseInto and compare the
// outcome with a compact picture from Dump or with the output of Written. The root handed to the
// reader is a nameless container, so a document's top-level nodes are its children and helpers
// work on those children. This handler counts calls of Idle and asks for a stop once the count
// passes m_cancelAfter: a limit of 3 makes the fourth call return true, while the default is too
// high to matter here.
class CountingWaitHandler : public LBlockingWaitHandler {
 public:
  bool Idle() override { return ++m_calls > m_cancelAfter; }
  int m_calls = 0;
  int m_cancelAfter = 1 << 30;
};

// A compact picture of a tree: elements as name[attr=value,...](children), text nodes quoted.
std::string Dump(const LXmlElement& e);

// Calls Dump for each sibling and Dump calls back for the children, so the pair walks the whole
// tree. One space separates siblings: <a><b/><b/></a> gives "a(b b)".
std::string DumpChildren(const LXmlElement& e) {
  std::string s;
  for (const LXmlElement* c = e.FirstChild(); c; c = c->Next()) s += (s.empty() ? "" : " ") + Dump(*c);
  return s;
}

std::string Dump(const LXmlElement& e) {
  if (e.IsText()) return "'" + std::string(e.GetText()) + "'";
  std::string s = e.Name();
  // Only these attributes appear, in this order whatever their order in the text. Any other name
  // is left out of the picture, so two trees that differ only in such an attribute dump alike.
  for (const char* a : {"v", "w", "version", "encoding", "id", "?"}) {
    // A null means the attribute is absent; one with an empty value still shows, as "[v=]".
    if (const char* value = e.FindAttribute(a)) s += std::string("[") + a + "=" + value + "]";
  }
  if (e.FirstChild()) s += "(" + DumpChildren(e) + ")";
  return s;
}

struct Parsed {
  LXmlElement root;
  LStringShortTemplate<char> error;
  // Starts at -1, so a result that was never set cannot pass for the 0 of a finished read.
  int result = -1;
};

void ParseInto(Parsed& p, const std::string& text, bool preserve = false) {
  CountingWaitHandler wait;
  // Has to be set before the read, which consults it when deciding whether tabs and line breaks
  // around text are kept.
  p.root.preserve = preserve;
  p.result = p.root.ParseText(wait, text.c_str(), p.error);
}

std::string Written(const LXmlElement& root) {
  LStringLongTemplate<char> out;
  out.AssignText("");
  // WriteChildren rather than Write, because the container itself has no tag to write.
  root.WriteChildren(out);
  return std::string(out.View());
}

// head, then piece repeated (an '@' in it numbered 0, 1, ...) until tail makes the text size bytes.
std::string RepeatedToSize(size_t size, const std::string& head, const std::string& piece, const std::string& tail) {
  // The result is at least size bytes and passes it by less than one piece, unless head and tail
  // alone are longer. With size 20, "<r>", "<a/>" and "</r>" the loop stops after four pieces, at
  // 23 bytes. The piece must not be empty, or the text would stop growing and the loop would not
  // end.
  std::string text = head;
  // Only the first '@' of a piece is numbered, which gives each attribute or field of a crafted
  // text a name or value of its own.
  const size_t mark = piece.find('@');
  for (int i = 0; text.size() + tail.size() < size; ++i)
    text += mark == std::string::npos ? piece : piece.substr(0, mark) + std::to_string(i) + piece.substr(mark + 1);
  return text + tail;
}

// The common end of the messages about an element that was not closed by its own end tag.
const char kCheck[] = ". Check you have terminated your element properly.";

}  // namespace

// A malformed text still gives result 0 and a tree of what was read up to or around the error; the
// fault is told in the error text alone. Positions count from 1 and point just past what was read,
// so "<a>" with its end missing is reported at column 4.
TEST(XmlReader, TreesAndFirstErrors) {
  struct Case {
    const char* text;
    const char* tree;
    // Empty when the text must be read without complaint. It is a std::string because several rows
    // join their message with kCheck.
    std::string error;
  } cases[] = {
      {"<a>x &amp; y</a>", "a('x & y')", ""},
      {"<a><b/><b/></a>", "a(b b)", ""},
      {"<a>", "a", std::string("Ln 1, Col 4: (EOF) Element <a> should be terminated with </a>") + kCheck},
      {"<a></b>", "a", std::string("Ln 1, Col 8: Element <a> should be terminated with </a>, was with b") + kCheck},
      {"<a>1 < 2</a>", "a('1 ') '2'",
       "Ln 1, Col 8: Misplaced < without name. Use &lt; instead of < if appropriate."},
      {"</x>", "", "Ln 1, Col 5: Misplaced </x> which does not match a <x>."},
      {"<a>&#65;&#x41;&#X1F600;</a>", "a('AA\xF0\x9F\x98\x80')", ""},
      {"<a>&passwd;Acme</a>", "a", "Ln 1, Col 12: The entity \"&passwd;\" is not known: write a '&' as &amp;."},
      {"<a v='&x;'/>", "a[v=]", "Ln 1, Col 10: The entity \"&x;\" is not known: write a '&' as &amp;."},
      {"<a>&#x4G;</a>", "a", "Ln 1, Col 10: The entity \"&#x4G;\" is not known: write a '&' as &amp;."},
      {"<a>x& y</a>", "a('xy')",
       "Ln 1, Col 7: Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' "
       "with '&amp;' or add a ';' at the end of the control string."},
      {"<!-- c --><r/>", "!--(' c ') r", ""},
      {"<a><![CDATA[<raw> & ]]></a>", "a(![CDATA[('<raw> & '))", ""},
      {"<!DOCTYPE note [<!ELEMENT note (#PCDATA)>]><note/>", "!DOCTYPE(' note [<!ELEMENT note (#PCDATA)>]') note", ""},
      {"<a v=\"x\r\ny\" w=a\"b\"c/>", "a[v=x\ny][w=abc]", ""},
      {"<a v = 'q' w='&lt;&quot;'/>", "a[v=q][w=<\"]", ""},
      {"<?xml version=\"1.0\"?><r/>", "?xml[version=1.0] r", ""},
      {"<?xml version='1.0' encoding='utf-8' ?>\n<r/>", "?xml[version=1.0][encoding=utf-8] r", ""},
      {"<a>\n\t text \t\n</a>", "a(' text ')", ""},
      {"<a><b", "a(b)", "Ln 1, Col 6: Tag <b> does not have a closing '>'"},
      {"<a>\n<b>\n", "a(b)", std::string("Ln 3, Col 1: (EOF) Element <b> should be terminated with </b>") + kCheck},
      {"<!ENTITY x 'y'><a/>", "!ENTITY",
       std::string("Ln 1, Col 20: (EOF) Element <!ENTITY> should be terminated with </!ENTITY>") + kCheck},
  };
  for (const auto& c : cases) {
    Parsed p;
    ParseInto(p, c.text);
    EXPECT_EQ(p.result, 0) << c.text;
    std::string tree = DumpChildren(p.root);
    EXPECT_EQ(tree, c.tree) << c.text;
    // The error buffer holds at most 259 characters, so the expected message is cut to the same
    // length before comparing.
    EXPECT_EQ(std::string(p.error.c_str()), c.error.substr(0, 259)) << c.text;
  }
}

// Without preserve the same text reads as ' x '. In the second text xml:space covers <b> and the
// <c> nested in it and ends with </b>, so the tab in the sibling <d> is dropped again.
TEST(XmlReader, PreserveKeepsControlBytesAndXmlSpaceSetsIt) {
  Parsed kept;
  ParseInto(kept, "<a>\n x \n</a>", true);
  EXPECT_EQ(DumpChildren(kept.root), "a('\n x \n')");
  Parsed spaced;
  ParseInto(spaced, "<a><b xml:space=\"default\">\tx\t<c>\ty</c></b><d>\tz</d></a>");
  EXPECT_EQ(DumpChildren(spaced.root), "a(b('\tx\t' c('\ty')) d('z'))");
}

// Crafted documents of about 200 KB, each a construct repeated, cost the reader less than 60 times
// what one element of plain text of the same size does (10 to 15 times under the sanitizers: the
// cost of making each node), however many nodes, attributes or open quotes they hold; a reader that
// looked each new attribute up among the earlier ones by walking them, walked the children to
// append one, or scanned ahead from every open quote, would take thousands of times as long.
TEST(XmlReader, CraftedDocumentsCostAboutWhatAPlainOneOfTheSameSizeDoes) {
  const size_t size = 200000;
  auto repeated = [&](const std::string& head, const std::string& piece, const std::string& tail) {
    return RepeatedToSize(size, head, piece, tail);
  };
  // The tags take 3 + 4 = 7 bytes, so this text is exactly size bytes long.
  const std::string plain = "<r>" + std::string(size - 7, 'x') + "</r>";
  auto parse = [](const std::string& text) {
    LXmlElement root;
    CountingWaitHandler wait;
    LStringShortTemplate<char> error;
    // The error text is not checked, since some of the crafted texts, such as the open quotes, are
    // malformed on purpose; the result is 0 all the same.
    EXPECT_EQ(root.ParseText(wait, text.c_str(), error), 0);
  };
  // The limit is a ratio to this measurement from the same run, so it does not depend on how fast
  // the machine is.
  const double plainSeconds = LTestLeastCpuSeconds([&] { parse(plain); });
  // The last case cuts its "<a>" run at 600 bytes, which is 200 open elements. That stays under
  // the reader's limit of 256 levels, so the long text after them is really read at that depth.
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"empty children", repeated("<r>", "<a/>", "</r>")},
      {"children with text", repeated("<r>", "<v>1</v>", "</r>")},
      {"distinct attributes", repeated("<r ", "a@='' ", "/>")},
      {"one attribute repeated", repeated("<r ", "a='' ", "/>")},
      {"entities", repeated("<r>", "&lt;&#x41;", "</r>")},
      {"comments", repeated("<r>", "<!---->", "</r>")},
      {"open quotes", repeated("", "<a b='", "")},
      {"deep then text", repeated(std::string(), "<a>", std::string()).substr(0, 600) + std::string(size - 600, 'y')},
  };
  for (const auto& c : kCases) {
    // A text that came out too short would meet the time limit without proving anything.
    ASSERT_GE(c.text.size(), size - 16) << c.what;
    const double seconds = LTestLeastCpuSeconds([&] { parse(c.text); });
    EXPECT_LT(seconds, 60 * plainSeconds) << c.what << ": " << seconds << " s against " << plainSeconds << " s";
  }
}

// The same kinds of crafted documents, of about 1 MB, hold a small multiple of their size at once
// while read: 15 to 17 times for the worst (a node of 56 bytes for every four to seven bytes of
// text), where nodes allocated one by one with their names, texts and attributes allocated apart
// held 22 to 26 times (before the allocator's share of each). Text costs about its size.
TEST(XmlReader, CraftedDocumentsHoldASmallMultipleOfTheirSize) {
  const size_t size = 1 << 20;
  auto repeated = [&](const std::string& head, const std::string& piece, const std::string& tail) {
    return RepeatedToSize(size, head, piece, tail);
  };
  std::string nested;
  // The first pass builds 200 opening and 200 closing tags, 1400 bytes together, and the loop's
  // last clause appends one such block per pass. 749 blocks reach 1 MB. The blocks stand side by
  // side, so the depth never passes 200, below the limit of 256.
  for (std::string open, close; nested.size() < size; nested += open + close) {
    if (open.empty())
      for (int depth = 0; depth < 200; ++depth) open += "<n>", close += "</n>";
  }
  // Each construct has its own limit, because the cost depends on how many bytes of text pay for
  // one node. Entities may stay below 1: the ten bytes "&lt;&#x41;" shrink to the two characters
  // "<A".
  const struct {
    const char* what;
    std::string text;
    double most;  // times the text's size
  } kCases[] = {
      {"plain text", "<r>" + std::string(size - 7, 'x') + "</r>", 2.5},
      {"empty children", repeated("<r>", "<a/>", "</r>"), 16},
      {"children with text", repeated("<r>", "<v>1</v>", "</r>"), 17},
      {"records of named fields", repeated("<r>", "<item><code>A@</code><qty>2</qty><note>two boxes</note></item>", "</r>"), 8},
      {"distinct attributes", repeated("<r ", "a@='' ", "/>"), 6},
      {"one attribute repeated", repeated("<r ", "a='' ", "/>"), 7},
      {"valued attributes", repeated("<r>", "<a v='1' w='x'/>", "</r>"), 8},
      {"comments", repeated("<r>", "<!---->", "</r>"), 18},
      {"deep nesting", nested, 10},
      {"entities", repeated("<r>", "&lt;&#x41;", "</r>"), 1},
  };
  for (const auto& c : kCases) {
    ASSERT_GE(c.text.size(), size - 64) << c.what;
    const size_t peak = LTestPeakHeapBytes([&] {
      // The tree is made and destroyed inside the measured call, so its memory counts towards the
      // peak and is gone before the next case.
      LXmlElement root;
      CountingWaitHandler wait;
      LStringShortTemplate<char> error;
      EXPECT_EQ(root.ParseText(wait, c.text.c_str(), error), 0) << c.what;
      // Unlike in the timing test, all texts here are well formed. An error would mean that
      // reading ended early and the peak belongs to only part of the text.
      EXPECT_TRUE(error.IsEmpty()) << c.what << ": " << error.c_str();
    });
    const double times = double(peak) / double(c.text.size());
    EXPECT_LT(times, c.most) << c.what;
  }
}

// The default is for a missing child only: a child whose text is no number gives 0, and an empty
// child gives an empty text rather than "dflt".
TEST(XmlElement, Queries) {
  Parsed p;
  ParseInto(p, "<r><n>7</n><s>text</s><e/><item id='1'/><x/><item id='2'/><item id='3'/></r>");
  ASSERT_TRUE(p.error.IsEmpty());
  LXmlElement* r = p.root.FindChild("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetChildInt("n", -1), 7);
  EXPECT_EQ(r->GetChildInt("missing", -1), -1);
  EXPECT_EQ(r->GetChildInt("s", -1), 0);
  LStringShortTemplate<char> out;
  r->GetChildText("s", "dflt", out);
  EXPECT_STREQ(out.c_str(), "text");
  r->GetChildText("e", "dflt", out);
  EXPECT_STREQ(out.c_str(), "");
  r->GetChildText("none", "dflt", out);
  EXPECT_STREQ(out.c_str(), "dflt");
  std::string ids;
  LXmlChildIterator it;
  // Next only tells whether there is another match and Current hands it out, hence the
  // conditional. The <x/> between the items is skipped.
  for (LXmlElement* item = it.First(*r, "item"); item; item = it.Next() ? it.Current() : nullptr)
    ids += item->FindAttribute("id");
  EXPECT_EQ(ids, "123");
  EXPECT_EQ(it.First(*r, "nothing"), nullptr);
  // After a First that found nothing, Next may still be called and returns false.
  EXPECT_FALSE(it.Next());

  LXmlElement root;
  root.preserve = true;
  LXmlElement* child = root.AppendChild("c");
  // A new child takes over the preserve setting of its parent when it is appended.
  EXPECT_TRUE(child->preserve);
  child->AppendText(std::string(300, 'z').c_str());
  root.GetChildText("c", "", out);
  // 300 characters are cut to the 259 that the short string can hold, without an error.
  EXPECT_EQ(out.Length(), 259u);
}

// An element holding only text stays on one line, while child elements each get a line of their
// own, indented by one tab per level.
TEST(XmlWriter, ExactForms) {
  Parsed p;
  ParseInto(p, "<a>x &amp; y</a>");
  EXPECT_EQ(Written(p.root), "<a>x &amp; y</a>\n");
  Parsed q;
  ParseInto(q, "<a><b/><b/></a>");
  EXPECT_EQ(Written(q.root), "<a>\n\t<b/>\n\t<b/>\n</a>\n");

  LXmlElement root;
  LXmlElement* decl = root.AppendChild("?xml");
  // Set in the opposite order to the expected output: in the declaration version has to come
  // before encoding.
  decl->SetAttribute("encoding", "UTF-8");
  decl->SetAttribute("version", "1.0");
  LXmlElement* comment = root.AppendChild("!--");
  comment->AppendText(" saved ");
  LXmlElement* doc = root.AppendChild("doc");
  // Set before "b" but written after it, as attributes come out sorted by name. The apostrophe
  // stays as it is, because values are written in double quotes.
  doc->SetAttribute("z", "a\"b'c<&>");
  doc->SetAttribute("b", "1");
  // Both "\r\n" and a lone "\r" are written as "\n".
  doc->AppendChild("line")->AppendText("one\r\ntwo\rthree");
  // Text of nothing but white space is not written, which leaves the element as <blank/>.
  doc->AppendChild("blank")->AppendText(" \t\r\n");
  EXPECT_EQ(Written(root),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- saved -->\n"
            "<doc b=\"1\" z=\"a&quot;b'c&lt;&amp;&gt;\">\n"
            "\t<line>one\ntwo\nthree</line>\n"
            "\t<blank/>\n"
            "</doc>\n");
  LStringLongTemplate<char> inlineOut;
  inlineOut.AssignText("");
  // A depth of -1 leaves out the tabs and the line break after the start tag.
  doc->Write(inlineOut, -1);
  EXPECT_EQ(std::string(inlineOut.View()),
            "<doc b=\"1\" z=\"a&quot;b'c&lt;&amp;&gt;\"><line>one\ntwo\nthree</line>\n<blank/></doc>\n");
  LXmlElement blankText;
  blankText.SetText("  \n");
  LStringLongTemplate<char> none;
  // Write returns false when it had nothing to write, and leaves the output empty.
  EXPECT_FALSE(blankText.Write(none, 0));
  EXPECT_TRUE(none.IsEmpty());
}

// Both forms of the escape, at the ends of the text and between entities.
TEST(XmlWriter, EscapedTextInBothForms) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {{"", ""},
               {"plain /path's", "plain /path's"},
               {"&", "&amp;"},
               {"<<a>>", "&lt;&lt;a&gt;&gt;"},
               {"\"x\" & y", "&quot;x&quot; &amp; y"}};
  for (const auto& c : cases) {
    // Starting from "[" shows that the escape appends to what the string holds instead of
    // replacing it.
    std::string out = "[";
    LXmlAppendEscaped(out, c.text);
    EXPECT_EQ(out, std::string("[") + c.escaped) << c.text;
    LStringLongTemplate<char> fixed;
    fixed.AssignText("[");
    LXmlAppendEscaped(fixed, c.text);
    EXPECT_EQ(std::string(fixed.View()), std::string("[") + c.escaped) << c.text;
  }
}

class XmlFileTest : public LTempFolderTest {
 protected:
  // Makes a new handler for each load, so calls counted in one load cannot cancel another.
  int Load(const std::string& path, LXmlElement& root, LStringShortTemplate<char>& error) {
    CountingWaitHandler wait;
    return LLoadXmlFile(root, wait, path.c_str(), error);
  }
};

// What we write is well formed for xmllint, and reads back to the same tree.
TEST_F(XmlFileTest, WrittenXmlIsWellFormedForXmllint) {
  const char* source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- settings of one user -->\n"
      "<Settings kind=\"shared\">\n"
      "<Value name=\"Company &amp; Sons\" quote='say \"hi\"'>5 &lt; 6 &gt; 4 caf\xC3\xA9</Value>\n"
      "<Empty/>\n<Note><![CDATA[a <b> & c]]></Note>\n"
      "<List><Item>1</Item><Item>2</Item></List>\n"
      "</Settings>\n";
  Parsed p;
  ParseInto(p, source);
  ASSERT_TRUE(p.error.IsEmpty()) << p.error.c_str();
  std::string written = Written(p.root);
  LTestWriteFile(PathOf("out.xml"), written);
  std::string lint;
  ASSERT_EQ(LTestRun({"xmllint", "--noout", PathOf("out.xml")}, &lint), 0) << written;
  Parsed again;
  ParseInto(again, written);
  EXPECT_TRUE(again.error.IsEmpty());
  EXPECT_EQ(DumpChildren(again.root), DumpChildren(p.root));
  // The picture leaves out attributes such as kind, name and quote, so comparing the written texts
  // is what covers them.
  EXPECT_EQ(Written(again.root), written);
}

// Files made by python3's xml module, as UTF-8 and, through iconv, as UTF-16 with a byte-order mark.
TEST_F(XmlFileTest, ReadsFilesOfOtherToolsInUtf8AndUtf16) {
  const std::string script =
      "import sys, xml.etree.ElementTree as ET\n"
      "r = ET.Element('Invoices', {'version': '2'})\n"
      "i = ET.SubElement(r, 'Invoice', {'id': 'INV-7', 'note': 'Fish & \"Chips\" <hot>'})\n"
      "ET.SubElement(i, 'Customer').text = 'Jos\\u00e9 M\\u00fcller \\u20ac \\U0001F600'\n"
      "ET.SubElement(i, 'Amount').text = '1234'\n"
      "ET.ElementTree(r).write(sys.argv[1], encoding='utf-8', xml_declaration=True)\n";
  ASSERT_EQ(LTestRun({"python3", "-c", script, PathOf("utf8.xml")}), 0);
  std::string utf16;
  ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", "UTF-16", PathOf("utf8.xml")}, &utf16), 0);
  LTestWriteFile(PathOf("utf16.xml"), utf16);
  std::string be;
  ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", "UTF-16BE", PathOf("utf8.xml")}, &be), 0);
  // With the byte order named in the encoding, iconv writes no byte-order mark, so the mark FE FF
  // is put in front here.
  LTestWriteFile(PathOf("utf16be.xml"), std::string("\xFE\xFF", 2) + be);
  for (const char* name : {"utf8.xml", "utf16.xml", "utf16be.xml"}) {
    LXmlElement root;
    LStringShortTemplate<char> error;
    ASSERT_EQ(Load(PathOf(name), root, error), 0) << name;
    EXPECT_TRUE(error.IsEmpty()) << name << ": " << error.c_str();
    // Tests the outer element first, so that a failed read ends in the assertion below and not in
    // a null pointer.
    LXmlElement* invoice = root.FindChild("Invoices") ? root.FindChild("Invoices")->FindChild("Invoice") : nullptr;
    ASSERT_NE(invoice, nullptr) << name;
    EXPECT_STREQ(invoice->FindAttribute("id"), "INV-7");
    EXPECT_STREQ(invoice->FindAttribute("note"), "Fish & \"Chips\" <hot>");
    LStringShortTemplate<char> customer;
    invoice->GetChildText("Customer", "", customer);
    // The last character, U+1F600, is the surrogate pair D83D DE00 in UTF-16, which the reader
    // must join into the four bytes F0 9F 98 80.
    EXPECT_STREQ(customer.c_str(), "Jos\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80") << name;
    EXPECT_EQ(invoice->GetChildInt("Amount", 0), 1234);
  }
}

TEST_F(XmlFileTest, HostileFilesFailClearly) {
  LTestWriteFile(PathOf("secret.txt"), "TOP-SECRET");
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  laughs += " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  // Each entity names the one before it ten times, so lol9 would expand to 10^9 copies of "lol",
  // about 3 GB.
  for (int i = 2; i <= 9; ++i) {
    laughs += " <!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>\n";
  std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + PathOf("secret.txt") +
                         "\">]>\n<r>&xxe;</r>\n";
  std::string deep;
  // The 257th "<d>" is one level too many and ends at byte 257 * 3 = 771, hence column 772 in the
  // expected error.
  for (int i = 0; i < 100000; ++i) deep += "<d>";
  std::string truncated = "<?xml version=\"1.0\"?>\n<Settings>\n<Value name=\"x\">abc</Val";
  struct Case {
    const char* name;
    const std::string* text;
    // Only the start of the message is compared. For external.xml it stops before the column,
    // which varies with the length of the temporary folder's path.
    const char* error;
  } cases[] = {
      {"laughs.xml", &laughs, "Ln 13, Col 3: Entity declarations in <!DOCTYPE> are refused"},
      {"external.xml", &external, "Ln 2, Col"},
      {"deep.xml", &deep, "Ln 1, Col 772: Elements are nested more than 256 levels deep."},
      {"truncated.xml", &truncated, "Ln 3, Col 25: Element <Value> should be terminated with </Value>, was with Val"},
  };
  for (const auto& c : cases) {
    LTestWriteFile(PathOf(c.name), *c.text);
    LXmlElement root;
    LStringShortTemplate<char> error;
    // 0 says that the file could be read; the refusal is in the error text.
    EXPECT_EQ(Load(PathOf(c.name), root, error), 0) << c.name;
    EXPECT_EQ(std::string(error.c_str()).substr(0, strlen(c.error)), c.error) << c.name << ": " << error.c_str();
    std::string written = Written(root);
    // Would find the other file's content if the external entity had been followed.
    EXPECT_EQ(written.find("TOP-SECRET"), std::string::npos);
    EXPECT_LT(written.size(), 100000u) << c.name;  // bounded: nothing expanded
  }
}

// A missing file gives 2 and a cancelled load gives 1, unlike malformed XML, which gives 0.
TEST_F(XmlFileTest, LoadFailuresAndCancel) {
  LXmlElement root;
  LStringShortTemplate<char> error;
  std::string missing = PathOf("missing.xml");
  EXPECT_EQ(Load(missing, root, error), 2);
  EXPECT_EQ(std::string(error.c_str()), "File does not exist: " + missing);

  std::string big = "<r>";
  for (int i = 0; i < 2000; ++i) big += "<v>0123456789</v>";
  big += "</r>";
  LTestWriteFile(PathOf("big.xml"), big);
  CountingWaitHandler wait;
  // The fourth call of Idle asks for the stop, well before the end of the roughly 34,000 bytes.
  wait.m_cancelAfter = 3;
  LXmlElement partial;
  EXPECT_EQ(LLoadXmlFile(partial, wait, PathOf("big.xml").c_str(), error), 1);
  ASSERT_NE(partial.FindChild("r"), nullptr);
  // What was read before the stop stays in the tree. The count is only bounded, as the exact
  // number depends on how often the reader calls Idle.
  size_t kept = 0;
  for (LXmlElement* c = partial.FindChild("r")->FirstChild(); c; c = c->Next()) ++kept;
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 2000u);
}
