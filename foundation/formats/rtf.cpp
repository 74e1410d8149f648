// RTF in and out: the reader (tokens, group states, destinations, tables, fields, characters)
// first, then the writer.
#include "foundation/formats/rtf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "foundation/text/unicode.h"

namespace {

// Windows code page 1252, bytes 0x80 to 0x9F (0 where the code page has no character); the
// bytes from 0xA0 are the Latin-1 code points.
const char16_t kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Gives 0 for the unassigned bytes, which RtfReader::Character then drops.
char32_t FromCp1252(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

// The control words that stand for one character of the text.
struct SymbolWord {
  // Matched against the whole control word without its number, so the case and every letter count.
  std::string_view word;
  char32_t character;
};
// Tables flatten to tabs and line feeds: two cells and a row end, "a\cell b\cell\row", read as a,
// tab, b, tab, line feed.
constexpr SymbolWord kSymbolWords[] = {
    {"par", '\n'},        {"line", '\n'},        {"page", '\n'},        {"sect", '\n'},
    {"row", '\n'},        {"tab", '\t'},         {"cell", '\t'},        {"emdash", 0x2014},
    {"endash", 0x2013},   {"bullet", 0x2022},    {"lquote", 0x2018},    {"rquote", 0x2019},
    {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
};

// The character a control word stands for, 0 for the other words.
char32_t SymbolOf(std::string_view word) {
  for (const SymbolWord& symbol : kSymbolWords)
    if (symbol.word == word) return symbol.character;
  return 0;
}

enum Destination {
  kText,        // shown text
  kSkip,        // read for its braces and binary data only
  kFontTable,
  kColorTable,
  kField,       // a field group: only its instruction and result count
  kFieldInst,   // a field's instruction text
};

// Formatting and destination of one open group. An opening brace copies the parent's state and a
// closing brace drops the copy, so changes inside a group end with it.
struct GroupState {
  LCharAttributes chars;
  LParagraphAttributes paragraph;
  Destination destination = kText;
  int uc = 1;           // fallback characters after \u
  int field = -1;       // index into the reader's field instructions
  bool starOpen = false;  // "\*" read as the group's first token
  bool firstToken = true;
};

// The destinations whose text is never shown (without "\*" as well).
const char* const kSkippedDestinations[] = {
    "stylesheet", "info",       "pict",      "object",      "header",      "headerl",     "headerr",
    "headerf",    "footer",     "footerl",   "footerr",     "footerf",     "footnote",    "annotation",
    "xe",         "tc",         "txe",       "rxe",         "bkmkstart",   "bkmkend",     "themedata",
    "colorschememapping", "latentstyles", "datastore", "listtable", "listoverridetable", "rsidtbl",
    "generator",  "filetbl",    "revtbl",    "nonshppict",  "shppict",     "shp",         "shpinst",
    "sp",         "sn",         "sv",        "pn",          "pntext",      "listtext",    "xmlnstbl",
    "userprops",  "docvar",     "template",  "ftnsep",      "ftnsepc",     "ftncn",       "aftnsep",
    "aftnsepc",   "aftncn",     "objdata",   "result",      "atnid",       "atnauthor",   "mmathPr",
    "title",      "subject",    "author",    "operator",    "keywords",    "comment",     "doccomm",
    "company",    "category",   "manager",   "hlinkbase",   "pgdsctbl",    "expandedcolortbl",
    "fldtype",    "wgrffmtfilter", "passwordhash", "protusertbl", "ud",        "upr",
};

// Asked only for the first token of a group, so that a listed word later in a group does not hide
// text.
bool IsSkippedDestination(const std::string& word) {
  for (const char* d : kSkippedDestinations)
    if (word == d) return true;
  return false;
}

// The address of a HYPERLINK field instruction: its first quoted text (or first word), empty
// for other fields. Local anchors (\l) give no address.
std::string HyperlinkOf(const std::string& instruction) {
  size_t p = instruction.find_first_not_of(" \t");
  // Without the keyword at the front the field is of another kind, and its result is shown as text
  // without a link.
  if (p == std::string::npos || instruction.compare(p, 9, "HYPERLINK") != 0) return "";
  p += 9;
  while (p < instruction.size()) {
    while (p < instruction.size() && instruction[p] == ' ') ++p;
    if (p >= instruction.size()) break;
    if (instruction[p] == '\\') {  // a switch and, for \l and \o, its argument
      bool local = p + 1 < instruction.size() && instruction[p + 1] == 'l';
      if (local) return "";
      p += 2;
      continue;
    }
    if (instruction[p] == '"') {
      // A missing closing quote takes the rest of the instruction as the address.
      size_t end = instruction.find('"', p + 1);
      return instruction.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
    }
    size_t end = instruction.find(' ', p);
    return instruction.substr(p, end == std::string::npos ? std::string::npos : end - p);
  }
  return "";
}

// Reads the document in one pass. Read handles braces and plain bytes and hands each backslash to
// ControlWord, which deals with escapes and destinations and passes ordinary words to Word. Word
// changes the state on top of m_stack, while characters go through Character to Emit, which sends
// them to the font table, colour table, field instruction or text by the group's destination.
// Shown text gathers in m_pending and reaches m_text through Flush. An object serves for one Read,
// since the result is moved out.
class RtfReader {
 public:
  RtfReader(const char* data, size_t size, const LRtfLimits& limits) : m_p(data), m_end(data + size), m_limits(limits) {}

  LRtfResult Read(LRichText* out) {
    // The size is compared first so that memcmp stays inside the data. The opening brace is not
    // consumed here; the loop reads it again and pushes the outermost group.
    if (m_end - m_p < 5 || memcmp(m_p, "{\\rtf", 5) != 0) return kLRtfNotRtf;
    if (static_cast<size_t>(m_end - m_p) > m_limits.maxBytes) return kLRtfTooLarge;
    m_stack.reserve(64);
    while (m_p < m_end) {
      char c = *m_p++;
      if (c == '{') {
        // Checked before the push, so the stack holds at most maxDepth groups.
        if (m_stack.size() >= static_cast<size_t>(m_limits.maxDepth)) return kLRtfTooDeep;
        // A waiting high surrogate belongs to the outer group and is written with that group's
        // state, so this comes before the push. State() needs a group on the stack, hence the
        // test.
        if (!m_stack.empty()) FlushSurrogate();
        Flush();
        m_skip = 0;
        GroupState next = m_stack.empty() ? GroupState() : m_stack.back();
        next.starOpen = false;
        next.firstToken = true;
        m_stack.push_back(std::move(next));
      } else if (c == '}') {
        if (m_stack.empty()) break;
        // These steps still use the closing group's state, so the pop comes last.
        FlushSurrogate();
        Flush();
        m_skip = 0;
        EndGroup();
        m_stack.pop_back();
        // The brace that closes the outermost group ends the document; bytes after it are ignored.
        if (m_stack.empty()) {
          m_closed = true;
          break;
        }
      } else if (m_stack.empty()) {
        continue;
      } else if (c == '\\') {
        LRtfResult r = ControlWord();
        if (r != kLRtfOk) return r;
      } else if (c == '\r' || c == '\n') {
        // Line breaks of the source are layout, not text. They neither use up a fallback character
        // nor count as the group's first token.
        continue;
      } else {
        State().firstToken = false;
        if (m_skip > 0) {
          --m_skip;
          continue;
        }
        Character(FromCp1252(static_cast<unsigned char>(c)));
      }
    }
    // The data ended with a group still open. The caller's object has not been written at this
    // point, so it keeps its old content.
    if (!m_closed) return kLRtfCutOff;
    Flush();
    // The last paragraph has no line feed that would hand over its attributes in Emit.
    m_text.SetLastParagraph(m_paragraph);
    *out = std::move(m_text);
    return kLRtfOk;
  }

 private:
  GroupState& State() { return m_stack.back(); }

  // Text waiting in the present attributes.
  void Flush() {
    // Must run before m_pendingAttributes changes, or the waiting text would get the wrong
    // attributes.
    if (m_pending.empty()) return;
    m_text.Append(m_pending, m_pendingAttributes);
    m_pending.clear();
  }

  // The single point where characters are routed. Font names, colour separators and field
  // instructions are taken out first; text in the kSkip and kField destinations is dropped.
  void Emit(char32_t c) {
    GroupState& s = State();
    if (s.destination == kFontTable) {
      if (c == ';') {
        // The semicolon ends a font name: "{\f1\fnil Arial;}" stores Arial under number 1, set
        // earlier by \f in Word.
        m_fonts[m_fontNumber] = m_fontName;
        m_fontName.clear();
      } else {
        LAppendUtf8(&m_fontName, c);
      }
      return;
    }
    if (s.destination == kColorTable) {
      if (c == ';') {
        // An entry without any component is stored as unset. "\colortbl;\red255\green0\blue0;"
        // gives an unset entry 0 and red as entry 1, so \cf1 finds red.
        m_colors.emplace_back(m_color, m_colorSet);
        m_color = LRichColor();
        m_colorSet = false;
      }
      return;
    }
    if (s.destination == kFieldInst) {
      if (s.field >= 0) LAppendUtf8(&m_fields[s.field], c);
      return;
    }
    if (s.destination != kText) return;
    // Control characters other than tab and line feed never reach the text.
    if (c < 0x20 && c != '\t' && c != '\n') return;
    if (c == 0x7F || (c >= 0x80 && c < 0xA0)) return;
    // Comparing here, not when a control word arrives, means that attributes switched on and off
    // without text between them cut no run.
    if (!(m_pendingAttributes == s.chars)) {
      Flush();
      m_pendingAttributes = s.chars;
    }
    if (c == '\n') {
      // The paragraph ending here takes the paragraph attributes last set; the next one starts
      // from those of the present group.
      Flush();
      // Set before the line feed is appended, because Append copies the last entry for the new
      // paragraph. That copy is replaced when the new paragraph ends.
      m_text.SetLastParagraph(m_paragraph);
      m_text.Append(std::string(1, '\n'), m_pendingAttributes);
      m_paragraph = s.paragraph;
      return;
    }
    LAppendUtf8(&m_pending, c);
  }

  // A high surrogate that got no low one becomes U+FFFD. It is cleared before Emit so that it is
  // written once.
  void FlushSurrogate() {
    if (m_highSurrogate) {
      m_highSurrogate = 0;
      Emit(0xFFFD);
    }
  }

  // Entry for whole characters: any of them ends a wait for a low surrogate, and 0, an unassigned
  // byte, shows nothing.
  void Character(char32_t c) {
    FlushSurrogate();
    if (c) Emit(c);
  }

  void Unicode(long value) {
    char32_t unit = static_cast<char32_t>(static_cast<uint16_t>(static_cast<int16_t>(value & 0xFFFF)));
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (m_highSurrogate) {
        char32_t c = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        m_highSurrogate = 0;
        Emit(c);
      } else {
        Emit(0xFFFD);
      }
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      FlushSurrogate();
      m_highSurrogate = unit;
    } else {
      Character(unit);
    }
    m_skip = State().uc;
  }

  // Keeps a font whose name lacks the closing semicolon. With the semicolon m_fontName is already
  // empty here.
  void EndGroup() {
    GroupState& s = State();
    if (s.destination == kFontTable && !m_fontName.empty()) {
      m_fonts[m_fontNumber] = m_fontName;
      m_fontName.clear();
    }
  }

  // Changes the state of the innermost group only; groups opened inside it inherit the destination
  // and the field index.
  void SetDestination(const std::string& word) {
    GroupState& s = State();
    if (word == "fonttbl") {
      s.destination = kFontTable;
    } else if (word == "colortbl") {
      s.destination = kColorTable;
      m_colors.clear();
      m_color = LRichColor();
      m_colorSet = false;
    } else if (word == "field") {
      // A field inside hidden content stays hidden. Inside a shown field result the destination is
      // kText again, so nested fields work and get their own entry in m_fields.
      s.destination = s.destination == kText ? kField : kSkip;
      m_fields.emplace_back();
      s.field = static_cast<int>(m_fields.size()) - 1;
    } else if (word == "fldinst") {
      s.destination = s.destination == kField ? kFieldInst : kSkip;
    } else if (word == "fldrslt") {
      if (s.destination == kField) {
        s.destination = kText;
        // The link is worked out when the result group opens, so the instruction must have been
        // read by then. Groups within the result inherit the link with the other attributes.
        if (s.field >= 0) s.chars.link = HyperlinkOf(m_fields[s.field]);
      } else {
        s.destination = kSkip;
      }
    } else {
      s.destination = kSkip;
    }
  }

  // After the backslash.
  LRtfResult ControlWord() {
    if (m_p >= m_end) return kLRtfCutOff;
    GroupState& s = State();
    bool first = s.firstToken;
    s.firstToken = false;
    char c = *m_p;
    if (!isalpha(static_cast<unsigned char>(c))) {
      ++m_p;
      if (c == '*') {
        if (first) s.starOpen = true;
        s.firstToken = first;  // the destination word still counts as the group's first
        return kLRtfOk;
      }
      if (c == '\'') {
        if (m_end - m_p < 2) return kLRtfCutOff;
        // Both bytes are consumed even if they are not hex digits; such a pair adds no character.
        // During a fallback the whole escape counts as one.
        int hi = HexValue(m_p[0]), lo = HexValue(m_p[1]);
        m_p += 2;
        if (m_skip > 0) {
          --m_skip;
          return kLRtfOk;
        }
        if (hi >= 0 && lo >= 0) Character(FromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
        return kLRtfOk;
      }
      if (m_skip > 0) {
        --m_skip;
        return kLRtfOk;
      }
      switch (c) {
        case '\\': case '{': case '}': Character(static_cast<unsigned char>(c)); break;
        case '~': Character(0xA0); break;
        case '_': Character(0x2011); break;
        // A backslash before a source line break acts like \par. With CR LF the CR makes the line
        // feed, and Read passes over the LF.
        case '\n': case '\r': Character('\n'); break;
        default: break;  // \- \| \: and the rest show nothing
      }
      return kLRtfOk;
    }
    // Letters beyond 32 are consumed but not stored, which bounds the memory a long word can take.
    std::string word;
    while (m_p < m_end && isalpha(static_cast<unsigned char>(*m_p)) && word.size() < 32) word += *m_p++;
    while (m_p < m_end && isalpha(static_cast<unsigned char>(*m_p))) ++m_p;
    bool hasValue = false, negative = false;
    long value = 0;
    if (m_p < m_end && *m_p == '-') {
      negative = true;
      ++m_p;
    }
    int digits = 0;
    while (m_p < m_end && isdigit(static_cast<unsigned char>(*m_p))) {
      // Digits after the tenth are consumed without effect, so a long number cannot leak into the
      // text.
      if (digits < 10) value = value * 10 + (*m_p - '0');
      ++digits;
      ++m_p;
      hasValue = true;
    }
    // Limited before the sign is applied, so the value lies between -2147483647 and 2147483647.
    if (value > 2147483647L) value = 2147483647L;
    if (negative) value = -value;
    // One blank ends the word and belongs to it; a second blank is text.
    if (m_p < m_end && *m_p == ' ') ++m_p;

    // Handled ahead of destinations and fallback skipping, since the raw bytes may contain braces
    // or backslashes that would upset the group structure if read as RTF.
    if (word == "bin") {
      // Binary data follows; it is never shown or decoded, wherever it stands.
      if (value < 0) value = 0;
      // Compared with the bytes left, so m_p cannot pass m_end. The word and its data count as one
      // fallback character.
      if (value > m_end - m_p) return kLRtfCutOff;
      m_p += value;
      if (m_skip > 0) --m_skip;
      return kLRtfOk;
    }
    // Destinations count only as a group's first token, with "\*" allowed in front. After "\*" a
    // word not handled by SetDestination hides the group, so unknown extensions do not show up as
    // text.
    if (first && (s.starOpen || IsSkippedDestination(word) || word == "fonttbl" || word == "colortbl" ||
                  word == "field" || word == "fldinst" || word == "fldrslt")) {
      if (word == "fonttbl" || word == "colortbl" || word == "field" || word == "fldinst" || word == "fldrslt")
        SetDestination(word);
      else
        s.destination = kSkip;
      return kLRtfOk;
    }
    // A control word within the fallback counts as one character and has no effect.
    if (m_skip > 0) {
      --m_skip;
      return kLRtfOk;
    }
    Word(word, hasValue, value);
    return kLRtfOk;
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Entry 0, unset entries and indexes outside the table are not found; the caller then clears its
  // flag and the view's own colour applies.
  LRichColor ColorOf(long index, bool* found) const {
    *found = index > 0 && static_cast<size_t>(index) < m_colors.size() && m_colors[index].second;
    return *found ? m_colors[index].first : LRichColor();
  }

  void Word(const std::string& w, bool hasValue, long value) {
    GroupState& s = State();
    // A toggle word without a number switches on: \b and \b1 set bold, \b0 clears it.
    bool on = !hasValue || value != 0;
    LCharAttributes& a = s.chars;
    bool paragraphWord = false;
    // Inside the tables formatting words have no meaning, so both branches return before the
    // attributes can change.
    if (s.destination == kColorTable) {
      if (w == "red") m_color.red = static_cast<uint8_t>(value & 0xFF), m_colorSet = true;
      else if (w == "green") m_color.green = static_cast<uint8_t>(value & 0xFF), m_colorSet = true;
      else if (w == "blue") m_color.blue = static_cast<uint8_t>(value & 0xFF), m_colorSet = true;
      return;
    }
    if (s.destination == kFontTable) {
      if (w == "f") m_fontNumber = value;
      return;
    }
    if (w == "u") {
      Unicode(value);
    } else if (w == "uc") {
      s.uc = value < 0 ? 0 : value > 10 ? 10 : static_cast<int>(value);
    } else if (const char32_t symbol = SymbolOf(w)) {
      Character(symbol);
    } else if (w == "b") {
      a.bold = on;
    } else if (w == "i") {
      a.italic = on;
    } else if (w == "ul") {
      a.underline = on;
    } else if (w == "ulnone") {
      a.underline = false;
    } else if (w == "strike") {
      a.strikeOut = on;
    } else if (w == "fs") {
      // The number is in half points, so \fs24 gives 12 points. Values outside 1 to 20000 give 0,
      // the view's size.
      a.points = hasValue && value > 0 && value <= 20000 ? value / 2.0 : 0;
    } else if (w == "f") {
      auto it = m_fonts.find(value);
      // The document's default font and unknown numbers give an empty family, which leaves the
      // choice to the view.
      a.family = value == m_defaultFont || it == m_fonts.end() ? "" : it->second;
    } else if (w == "deff") {
      m_defaultFont = value;
    } else if (w == "cf") {
      bool found;
      a.color = ColorOf(value, &found);
      a.hasColor = found;
    } else if (w == "cb" || w == "highlight" || w == "chcbpat") {
      bool found;
      a.background = ColorOf(value, &found);
      a.hasBackground = found;
    } else if (w == "plain") {
      // The link comes from the surrounding field, not from character formatting, so it outlives
      // the reset.
      std::string link = a.link;
      a = LCharAttributes();
      a.link = link;
    } else {
      // Measures are in twentieths of a point: \fi720 gives 36 points. An unknown word clears the
      // flag again and has no effect.
      paragraphWord = true;
      if (w == "pard") s.paragraph = LParagraphAttributes();
      else if (w == "ql") s.paragraph.alignment = 0;
      else if (w == "qc") s.paragraph.alignment = 1;
      else if (w == "qr") s.paragraph.alignment = 2;
      else if (w == "qj") s.paragraph.alignment = 3;
      else if (w == "fi") s.paragraph.firstLineIndent = static_cast<float>(value) / 20.0f;
      else if (w == "sb") s.paragraph.spaceBefore = static_cast<float>(value) / 20.0f;
      else if (w == "sa") s.paragraph.spaceAfter = static_cast<float>(value) / 20.0f;
      else paragraphWord = false;
    }
    // The paragraph in progress takes the paragraph attributes set last before its end.
    if (paragraphWord && s.destination == kText) m_paragraph = s.paragraph;
  }

  const char* m_p;
  const char* m_end;
  LRtfLimits m_limits;
  std::vector<GroupState> m_stack;
  bool m_closed = false;
  int m_skip = 0;
  char32_t m_highSurrogate = 0;
  LRichText m_text;
  // Attributes for the paragraph being read, kept apart from the group state so that they outlast
  // a group that closes before the paragraph ends.
  LParagraphAttributes m_paragraph;
  std::string m_pending;
  LCharAttributes m_pendingAttributes;
  std::map<long, std::string> m_fonts;
  long m_fontNumber = 0, m_defaultFont = 0;
  std::string m_fontName;
  // The flag tells whether the entry named any component.
  std::vector<std::pair<LRichColor, bool>> m_colors;
  LRichColor m_color;
  bool m_colorSet = false;
  // Instruction texts, addressed by GroupState::field. They lie outside the stack because the
  // instruction's group is closed before the result needs it.
  std::vector<std::string> m_fields;
};

}  // namespace

LRtfResult LReadRtf(const char* data, size_t size, LRichText* out, const LRtfLimits& limits) {
  if (!data || !out) return kLRtfNotRtf;
  RtfReader reader(data, size, limits);
  return reader.Read(out);
}

const char* LRtfResultText(LRtfResult result) {
  switch (result) {
    case kLRtfOk: return "";
    case kLRtfNotRtf: return "The file is not an RTF document.";
    case kLRtfTooLarge: return "The RTF document is too large to open.";
    case kLRtfTooDeep: return "The RTF document nests its groups too deeply to open.";
    case kLRtfCutOff: return "The RTF document is cut off before its end.";
  }
  // Reached for a value outside the enumeration.
  return "";
}

// ---- Writer ----

namespace {

// The code page 1252 byte of a code point from U+00A0, or -1.
int ToCp1252(char32_t code) {
  if (code >= 0xA0 && code <= 0xFF) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] && kCp1252High[i] == code) return 0x80 + i;
  return -1;
}

// Builds the body first and the header after it, because Run asks FontIndex and ColorIndex for
// table numbers. It holds a reference, so the text must outlive the writer, and one object serves
// for one Write.
class RtfWriter {
 public:
  explicit RtfWriter(const LRichText& text) : m_text(text) {}

  std::string Write() {
    // The tables first: fonts (the default font is number 0) and colours of every run.
    m_fonts.push_back("");
    for (const LRichRun& run : m_text.Runs()) {
      if (!run.attributes.family.empty()) FontIndex(run.attributes.family);
      if (run.attributes.hasColor) ColorIndex(run.attributes.color);
      if (run.attributes.hasBackground) ColorIndex(run.attributes.background);
    }
    std::string body;
    // An estimate to save reallocations; a longer body still grows as needed.
    body.reserve(m_text.Text().size() + m_text.Runs().size() * 24 + 64);
    size_t paragraph = 0;
    Paragraph(&body, m_text.Paragraph(0));
    const std::string& t = m_text.Text();
    size_t pos = 0;
    for (const LRichRun& run : m_text.Runs()) {
      size_t end = pos + run.length;
      while (pos < end) {
        // Each piece ends at a paragraph's line feed, written as \par inside the run's group so
        // that it keeps the run's attributes.
        size_t feed = t.find('\n', pos);
        // A run "a\nb" at 0 gives the piece 0 to 1 with \par, then the piece 2 to 3 without. The
        // line feed itself is not passed to Run.
        bool par = feed != std::string::npos && feed < end;
        size_t stop = par ? feed + 1 : end;
        Run(&body, run.attributes, pos, par ? feed : stop, par);
        pos = stop;
        if (par) {
          body += '\n';
          ++paragraph;
          if (paragraph < m_text.ParagraphCount()) Paragraph(&body, m_text.Paragraph(paragraph));
        }
      }
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil ";
      Escape(&out, i == 0 ? std::string("Liberation Sans") : m_fonts[i], true);
      out += ";}";
    }
    // The first semicolon is the empty entry 0, so the stored colours count from 1, as ColorIndex
    // returns them.
    out += "}\n{\\colortbl;";
    for (const LRichColor& c : m_colors)
      out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" + std::to_string(c.blue) + ";";
    out += "}\n";
    out += body;
    out += "}\n";
    return out;
  }

 private:
  // Returns the number of a family and adds it when it is new. The search starts at 1 because 0 is
  // the placeholder for the default font.
  size_t FontIndex(const std::string& family) {
    for (size_t i = 1; i < m_fonts.size(); ++i)
      if (m_fonts[i] == family) return i;
    m_fonts.push_back(family);
    return m_fonts.size() - 1;
  }

  size_t ColorIndex(const LRichColor& c) {
    for (size_t i = 0; i < m_colors.size(); ++i)
      if (m_colors[i] == c) return i + 1;
    m_colors.push_back(c);
    return m_colors.size();
  }

  // Rounds to a whole number, halves away from zero: 12.25 points are passed as 24.5 and become
  // \fs25, which reads back as 12.5.
  static void Number(std::string* out, const char* word, double value) {
    char buffer[48];
    snprintf(buffer, sizeof buffer, "\\%s%ld", word, std::lround(value));
    *out += buffer;
  }

  // \pard resets everything, so zero values need no word. An alignment outside 0 to 3 is written
  // as left.
  void Paragraph(std::string* out, const LParagraphAttributes& p) {
    *out += "\\pard";
    static const char* const kAlign[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    *out += kAlign[p.alignment >= 0 && p.alignment <= 3 ? p.alignment : 0];
    if (p.firstLineIndent != 0) Number(out, "fi", p.firstLineIndent * 20.0);
    if (p.spaceBefore != 0) Number(out, "sb", p.spaceBefore * 20.0);
    if (p.spaceAfter != 0) Number(out, "sa", p.spaceAfter * 20.0);
    *out += ' ';
  }

  // The inner braces confine the attributes to this piece, so the next one starts from the
  // defaults. A link wraps the piece in a field of its own, and a linked run over several
  // paragraphs becomes several fields.
  void Run(std::string* out, const LCharAttributes& a, size_t from, size_t to, bool par) {
    if (!a.link.empty()) {
      *out += "{\\field{\\*\\fldinst{HYPERLINK \"";
      // A quote would end the address early; it is written percent-encoded.
      std::string link;
      for (char c : a.link) link += c == '"' ? std::string("%22") : std::string(1, c);
      Escape(out, link, false);
      *out += "\"}}{\\fldrslt";
    }
    *out += '{';
    if (a.bold) *out += "\\b";
    if (a.italic) *out += "\\i";
    if (a.underline) *out += "\\ul";
    if (a.strikeOut) *out += "\\strike";
    if (!a.family.empty()) Number(out, "f", static_cast<double>(FontIndex(a.family)));
    if (a.points > 0) Number(out, "fs", a.points * 2);
    if (a.hasColor) Number(out, "cf", static_cast<double>(ColorIndex(a.color)));
    if (a.hasBackground) Number(out, "cb", static_cast<double>(ColorIndex(a.background)));
    // A control word ends at a blank, which the reader drops; after the brace none is needed.
    if (out->back() != '{') *out += ' ';
    Escape(out, m_text.Text().substr(from, to - from), false);
    if (par) *out += "\\par";
    *out += '}';
    // Closes the result group and the field group opened above.
    if (!a.link.empty()) *out += "}}";
  }

  // Text as RTF: the three specials escaped, tabs as \tab, characters of code page 1252 as \'hh
  // (which readers without \u support show too), everything else as \u with a '?' fallback (two
  // units beyond the basic plane).
  static void Escape(std::string* out, const std::string& text, bool inTable) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x80) {
        if (c == '\\' || c == '{' || c == '}') {
          *out += '\\';
          *out += static_cast<char>(c);
        } else if (c == '\t') {
          *out += "\\tab ";
        } else if (c == ';' && inTable) {
          // A font name cannot hold the table's separator.
        } else if (c >= 0x20) {
          *out += static_cast<char>(c);
        }
        ++p;
        continue;
      }
      char32_t code;
      int len = LDecodeUtf8Char(p, &code);
      // A byte that does not decode becomes U+FFFD and advances by one, so the loop moves on and
      // the following text is kept.
      if (!len) {
        code = 0xFFFD;
        len = 1;
      }
      p += len;
      auto unit = [out](unsigned u) {
        char buffer[16];
        snprintf(buffer, sizeof buffer, "\\u%d?", static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(u))));
        *out += buffer;
      };
      // U+00E9 becomes \'e9, and the euro sign U+20AC becomes \'80 through the table.
      if (int byte = ToCp1252(code); byte >= 0) {
        char buffer[16];
        snprintf(buffer, sizeof buffer, "\\'%02x", byte);
        *out += buffer;
      } else if (code >= 0x10000) {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        unit(code);
      }
    }
  }

  const LRichText& m_text;
  std::vector<std::string> m_fonts;
  std::vector<LRichColor> m_colors;
};

}  // namespace

std::string LWriteRtf(const LRichText& text) { return RtfWriter(text).Write(); }
