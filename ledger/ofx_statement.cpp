// The OFX reader: the document's flat tree, the markup parser (content, tokens, entities, the
// matching of end tags), amounts and dates, then the header and character set of a file and the
// statement taken out of the tree.
#include "ledger/ofx_statement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_files.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"

namespace {

constexpr const char* kUnableToOpen = "Unable to open the OFX file.";
constexpr const char* kWrongFile = "The file is empty or it is wrong OFX file";
constexpr const char* kErrorReading = "Error reading the OFX file.";
constexpr const char* kNoTransactions = "The file holds no bank transactions that can be read.";
constexpr const char* kNoSemicolon =
    "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' with '&amp;' or "
    "add a ';' at the end of the control string.";
constexpr const char* kBadEntity =
    "Invalid escaped ampersand character. Make sure you use &amp; in place of any & characters!";

// Longest tag or attribute name kept, in bytes; the rest of a longer one is read and dropped.
constexpr size_t kTokenMaxBytes = 259;
// Longest text node kept, in bytes; the rest of a longer run of text is read and dropped.
constexpr size_t kTextMaxBytes = 64u << 10;



// code is a Unicode scalar value.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

// ---- The document ---------------------------------------------------------------------------

LOfxDocument::LOfxDocument() {
  m_nodes.emplace_back();
  m_names.emplace_back();
}

uint32_t LOfxDocument::InternName(std::string_view name) {
  // Statements use a few dozen names; a linear look-up from the newest is quicker than a map.
  for (size_t i = m_names.size(); i-- > 1;)
    if (m_names[i] == name) return static_cast<uint32_t>(i);
  m_names.emplace_back(name);
  return static_cast<uint32_t>(m_names.size() - 1);
}

std::string_view LOfxDocument::ElementText(uint32_t index) const {
  const Node& node = m_nodes[index];
  return std::string_view(m_text).substr(node.textOffset, node.textLength);
}

uint32_t LOfxDocument::FindChild(uint32_t parent, std::string_view name) const {
  for (uint32_t child = m_nodes[parent].firstChild; child; child = m_nodes[child].next)
    if (m_nodes[child].name != 0 && m_names[m_nodes[child].name] == name) return child;
  return 0;
}

uint32_t LOfxDocument::NextNamed(uint32_t node) const {
  const uint32_t name = m_nodes[node].name;
  for (uint32_t sibling = m_nodes[node].next; sibling; sibling = m_nodes[sibling].next)
    if (m_nodes[sibling].name == name) return sibling;
  return 0;
}

const std::string* LOfxDocument::Attribute(uint32_t index, std::string_view name) const {
  for (const AttributeEntry& a : m_attributes)
    if (a.node == index && m_names[a.name] == name) return &a.value;
  return nullptr;
}

// ---- The parser -----------------------------------------------------------------------------

class LOfxParser {
 public:
  LOfxParser(LOfxDocument& document, std::string_view text, LShortString& error)
      : m_doc(document), m_text(text.substr(0, std::min(text.size(), text.find('\0')))), m_error(error) {}
  LOfxParser(LOfxDocument& document, const LOfxDocument::Source& source, LShortString& error)
      : m_doc(document), m_source(&source), m_error(error) {}

  void Run();

 private:
  struct Open {
    uint32_t node;
    uint32_t lastChild;
    bool holdsText;
    uint32_t textStart;  // the size of the text pool when the element was opened
    uint32_t previous;   // the sibling before it, 0 when it is its parent's first child
  };
  // A point of the input as a line and a column; lastBreak is a line break that a following
  // break of the other kind joins into one.
  struct Where {
    int line = 1;
    int column = 1;
    char lastBreak = 0;
  };

  // Makes n bytes from m_pos readable when the input holds them; false when it ends before.
  bool Have(size_t n) { return m_pos + n <= m_text.size() || Refill(n); }
  bool Refill(size_t n);
  static void Count(Where& where, std::string_view text);
  bool AtEnd() { return !Have(1); }
  char Peek() { return AtEnd() ? '\0' : m_text[m_pos]; }
  // Consumes one byte, a CR LF or LF CR pair as one line break.
  char Take();
  void Error(const char* message);
  void Entity(std::string& out);
  // Reads a token; returns the byte that stopped it (consumed), 0 at the end of the text.
  char Token(std::string& out);
  // Appends child to the innermost open element.
  void AddChild(uint32_t child);
  void FlushText();
  void StartTag();
  void EndTag();
  // A CDATA section of the XML form: its bytes up to "]]>" are the element's text as they stand
  // (no markup, no entities inside).
  void CharacterData();
  // Closes the open elements down to depth open ones, handing over those the document watches.
  void CloseTo(size_t depth);
  // Hands the element, the newest node with its subtree after it, to the document's watcher
  // and drops it; the element is not open.
  void HandOver(const Open& element);

  LOfxDocument& m_doc;
  const LOfxDocument::Source* m_source = nullptr;
  std::string m_buffer;  // the read part of a source's input not yet passed over
  bool m_ended = false;  // the source has given all it holds
  Where m_where;         // the point of m_text's first byte
  std::string_view m_text;
  LShortString& m_error;
  size_t m_pos = 0;
  std::vector<Open> m_open;
  std::string m_pending;
  std::string m_name;       // the tag name being read
  std::string m_attribute;  // an attribute being read
  std::string m_value;
  std::vector<uint32_t> m_ancestors;
  bool m_stop = false;
};

char LOfxParser::Take() {
  if (AtEnd()) return '\0';
  const char c = m_text[m_pos++];
  if (c == '\r' || c == '\n') {
    const char other = c == '\r' ? '\n' : '\r';
    if (Peek() == other) ++m_pos;
    return '\n';
  }
  return c;
}

bool LOfxParser::Refill(size_t n) {
  if (!m_source || m_ended) return false;
  // The bytes passed over are counted into the position and dropped: the buffer holds a piece
  // of the input, never the whole of it.
  const size_t passed = std::min(m_pos, m_buffer.size());
  Count(m_where, std::string_view(m_buffer).substr(0, passed));
  m_buffer.erase(0, passed);
  m_pos -= passed;
  while (m_pos + n > m_buffer.size() && !m_ended) {
    const size_t before = m_buffer.size();
    if (!(*m_source)(m_buffer)) m_ended = true;
    // A zero byte ends the text.
    const size_t zero = m_buffer.find('\0', before);
    if (zero != std::string::npos) {
      m_buffer.resize(zero);
      m_ended = true;
    }
  }
  m_text = m_buffer;
  return m_pos + n <= m_text.size();
}

void LOfxParser::Count(Where& where, std::string_view text) {
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (where.lastBreak && where.lastBreak != c) {
        where.lastBreak = 0;
        continue;
      }
      ++where.line;
      where.column = 1;
      where.lastBreak = c;
    } else {
      ++where.column;
      where.lastBreak = 0;
    }
  }
}

void LOfxParser::Error(const char* message) {
  if (!m_error.IsEmpty()) return;
  // The position is worked out only for the first error.
  Where where = m_where;
  Count(where, m_text.substr(0, std::min(m_pos, m_text.size())));
  LFormatShortText(m_error, "Ln %d, Col %d: %s", where.line, where.column, message);
}

void LOfxParser::Entity(std::string& out) {
  std::string name;
  for (;;) {
    const char c = Peek();
    if (c == ';') {
      ++m_pos;
      break;
    }
    if (AtEnd() || c == '\t' || c == '\n' || c == '\r' || c == ' ' || name.size() >= 23) {
      Error(kNoSemicolon);
      return;
    }
    name.push_back(c);
    ++m_pos;
  }
  static const struct {
    const char* name;
    char c;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& named : kNamed) {
    if (name == named.name) {
      out.push_back(named.c);
      return;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    uint32_t code = 0;
    bool any = false;
    for (size_t i = hex ? 2 : 1; i < name.size(); ++i) {
      const char c = name[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) {
        any = false;
        break;
      }
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      any = true;
      if (code > 0x10FFFF) break;
    }
    // A code point that is no character (zero, a surrogate, beyond U+10FFFF) is refused.
    if (any && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      AppendUtf8(out, code);
      return;
    }
  }
  Error(kBadEntity);
}

char LOfxParser::Token(std::string& out) {
  out.clear();
  char quote = 0;
  for (;;) {
    if (AtEnd()) return '\0';
    const char c = Take();
    if (quote) {
      if (c == quote) {
        quote = 0;
        continue;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      continue;
    } else if (c == '\t' || c == '\n' || c == ' ' || c == '/' || c == '=' || c == '>') {
      return c;
    }
    if (c == '&') {
      std::string decoded;
      Entity(decoded);
      for (char d : decoded)
        if (out.size() < kTokenMaxBytes) out.push_back(d);
      continue;
    }
    if (out.size() < kTokenMaxBytes) out.push_back(c);
  }
}

void LOfxParser::AddChild(uint32_t child) {
  Open& open = m_open.back();
  if (open.lastChild) m_doc.m_nodes[open.lastChild].next = child;
  else m_doc.m_nodes[open.node].firstChild = child;
  open.lastChild = child;
}

void LOfxParser::FlushText() {
  const std::string_view text = LTrimmedView(m_pending, LBlanks::kWhiteSpace);
  if (!text.empty() && m_doc.m_text.size() + text.size() < UINT32_MAX) {
    const uint32_t offset = static_cast<uint32_t>(m_doc.m_text.size());
    m_doc.m_text.append(text);
    Open& open = m_open.back();
    if (open.lastChild == 0 && !open.holdsText) {
      // The element's own text, kept in the element.
      m_doc.m_nodes[open.node].textOffset = offset;
      m_doc.m_nodes[open.node].textLength = static_cast<uint32_t>(text.size());
    } else {
      LOfxDocument::Node node;
      node.textOffset = offset;
      node.textLength = static_cast<uint32_t>(text.size());
      m_doc.m_nodes.push_back(node);
      AddChild(static_cast<uint32_t>(m_doc.m_nodes.size() - 1));
    }
    m_open.back().holdsText = true;
  }
  m_pending.clear();
}

void LOfxParser::CharacterData() {
  m_pos += 9;  // "<![CDATA["
  for (;;) {
    if (AtEnd()) {
      Error("A CDATA section does not end with ']]>'");
      return;
    }
    if (m_text[m_pos] == ']' && Have(3) && m_text.compare(m_pos, 3, "]]>") == 0) {
      m_pos += 3;
      return;
    }
    const char c = m_text[m_pos++];
    if (m_pending.size() < kTextMaxBytes) m_pending.push_back(c);
  }
}

void LOfxParser::EndTag() {
  ++m_pos;  // the '/'
  std::string& name = m_name;
  char stop = Token(name);
  while (stop != '>' && !AtEnd()) stop = Take();
  if (stop != '>') Error("An end tag does not have a closing '>'");
  if (name.empty()) {
    if (m_open.size() > 1) CloseTo(m_open.size() - 1);
    return;
  }
  // The end tag closes the innermost open element of its name and every element opened inside
  // it (the leaves of the SGML form have no end tags of their own). One that names no open
  // element is passed over.
  for (size_t i = m_open.size(); i-- > 1;) {
    if (m_doc.NameOf(m_open[i].node) == name) {
      CloseTo(i);
      return;
    }
  }
}

void LOfxParser::StartTag() {
  std::string& name = m_name;
  char stop = Token(name);
  if (name.empty()) {
    // "<>", "< X": not a tag; the element ends, as the grammar says of an empty name.
    if (m_open.size() > 1) CloseTo(m_open.size() - 1);
    return;
  }
  const bool declaration = name[0] == '!' || name[0] == '?';
  if (declaration && name.compare(0, 3, "!--") == 0) {
    // A comment runs to "-->", whatever it holds.
    // (The byte that ended the name is never a '-', so the search starts after it.)
    for (;;) {
      const size_t close = m_text.find("-->", m_pos);
      if (close != std::string_view::npos) {
        m_pos = close + 3;
        return;
      }
      m_pos = std::max(m_pos, m_text.size() >= 2 ? m_text.size() - 2 : 0);
      if (!Have(3)) {
        m_pos = m_text.size();
        return;
      }
    }
  }
  LOfxDocument::Node node;
  node.name = m_doc.InternName(name);
  m_doc.m_nodes.push_back(node);
  const uint32_t index = static_cast<uint32_t>(m_doc.m_nodes.size() - 1);
  const uint32_t previous = m_open.back().lastChild;
  AddChild(index);
  bool selfClosing = false;
  while (stop != '>') {
    if (stop == '\0') {
      LShortString message;
      LFormatShortText(message, "Tag <%s> does not have a closing '>'", name.c_str());
      Error(message.c_str());
      return;
    }
    if (stop == '/') {
      selfClosing = true;
      stop = Take();
      continue;
    }
    m_value.clear();
    stop = Token(m_attribute);
    if (stop == '=') stop = Token(m_value);
    if (!m_attribute.empty() && !declaration) m_doc.m_attributes.push_back({index, m_doc.InternName(m_attribute), m_value});
  }
  const Open element = {index, 0, false, static_cast<uint32_t>(m_doc.m_text.size()), previous};
  if (selfClosing || declaration) {
    if (!declaration && m_doc.m_handedOverName && node.name == m_doc.m_handedOverName) HandOver(element);
    return;
  }
  if (m_open.size() > static_cast<size_t>(kOfxMaxDepth)) {
    LShortString message;
    LFormatShortText(message, "The elements are nested deeper than %d levels.", kOfxMaxDepth);
    Error(message.c_str());
    m_stop = true;
    return;
  }
  m_open.push_back(element);
}

void LOfxParser::CloseTo(size_t depth) {
  while (m_open.size() > depth) {
    const Open element = m_open.back();
    m_open.pop_back();
    if (m_doc.m_handedOverName && m_doc.m_nodes[element.node].name == m_doc.m_handedOverName) HandOver(element);
  }
}

void LOfxParser::HandOver(const Open& element) {
  m_ancestors.clear();
  for (const Open& open : m_open) m_ancestors.push_back(open.node);
  if (m_doc.m_closed) m_doc.m_closed(m_doc, element.node, m_ancestors);
  // The element is its parent's last child, and its subtree is the tail of the nodes, of the
  // text pool and of the attributes.
  const uint32_t index = element.node;
  m_doc.m_nodes.resize(index);
  while (!m_doc.m_attributes.empty() && m_doc.m_attributes.back().node >= index) m_doc.m_attributes.pop_back();
  m_doc.m_text.resize(element.textStart);
  Open& parent = m_open.back();
  if (element.previous) m_doc.m_nodes[element.previous].next = 0;
  else m_doc.m_nodes[parent.node].firstChild = 0;
  parent.lastChild = element.previous;
}

void LOfxParser::Run() {
  m_open.push_back({0, 0, false, 0, 0});
  // Every node begins at a '<' (or holds text after one): reserving that many avoids the copies
  // and the spare capacity of a growing array. (A source's input is not all at hand.)
  if (!m_source && !m_doc.m_handedOverName) m_doc.m_nodes.reserve(static_cast<size_t>(std::count(m_text.begin(), m_text.end(), '<')) + 1);
  while (!AtEnd() && !m_stop) {
    const char c = Peek();
    if (c == '\r' || c == '\n') {
      // A line break and everything after it up to the next tag are passed over.
      Take();
      while (!AtEnd() && Peek() != '<') Take();
    } else if (c == '\t') {
      ++m_pos;
    } else if (c == '&') {
      ++m_pos;
      std::string decoded;
      Entity(decoded);
      if (m_pending.size() < kTextMaxBytes) m_pending += decoded;
    } else if (c == '<' && Have(9) && m_text.compare(m_pos, 9, "<![CDATA[") == 0) {
      CharacterData();
    } else if (c == '<') {
      FlushText();
      if (Have(2) && m_text[m_pos + 1] == '/') {
        ++m_pos;
        EndTag();
      } else if (m_open.size() > 1 && m_open.back().holdsText) {
        // An element that holds text ends at the next start tag (a leaf of the SGML form).
        CloseTo(m_open.size() - 1);
      } else {
        ++m_pos;
        StartTag();
      }
    } else {
      ++m_pos;
      if (m_pending.size() < kTextMaxBytes) m_pending.push_back(c);
    }
  }
  if (m_stop) return;
  FlushText();
  // A file that ends inside an aggregate of the statement (an element that holds elements, not
  // text) was cut off: what it lists may be only the start of the statement. An OFX element left
  // open at the end is taken as the sloppy end of a whole file.
  for (size_t i = m_open.size(); i-- > 1;) {
    if (m_open[i].holdsText || m_doc.NameOf(m_open[i].node) == "OFX") continue;
    if (m_error.IsEmpty())
      LFormatShortText(m_error, "The statement is cut off: the file ends inside its <%s> element.",
                       std::string(m_doc.NameOf(m_open[i].node).substr(0, 64)).c_str());
    break;
  }
}

void LOfxDocument::Clear() {
  m_nodes.assign(1, Node());
  m_names.assign(1, std::string());
  m_attributes.clear();
  m_text.clear();
  m_handedOverName = m_handedOver.empty() ? 0 : InternName(m_handedOver);
}

void LOfxDocument::HandOverElements(std::string_view element, Closed closed) {
  m_handedOver = element;
  m_closed = std::move(closed);
}

void LOfxDocument::Parse(std::string_view text, LShortString& error) {
  error.Clear();
  Clear();
  LOfxParser parser(*this, text, error);
  parser.Run();
}

void LOfxDocument::Parse(const Source& source, LShortString& error) {
  error.Clear();
  Clear();
  LOfxParser parser(*this, source, error);
  parser.Run();
}

// ---- Amounts and dates ----------------------------------------------------------------------

bool LParseOfxAmount(std::string_view text, int digits, int64_t* minorUnits) {
  if (digits < 0 || digits > 3) digits = 0;
  text = LTrimmedView(text, LBlanks::kWhiteSpace);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  __int128 units = 0;
  int fraction = -1;   // fraction digits read, -1 before the separator
  int roundDigit = -1; // the first digit beyond the kept ones
  bool any = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (fraction >= 0) return false;
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    if (fraction >= digits) {
      if (roundDigit < 0) roundDigit = c - '0';
      continue;
    }
    units = units * 10 + (c - '0');
    if (fraction >= 0) ++fraction;
    if (units > static_cast<__int128>(kLedgerMaxAmount) * 10) return false;
  }
  if (!any) return false;
  for (int f = fraction < 0 ? 0 : fraction; f < digits; ++f) units *= 10;
  if (roundDigit >= 5) ++units;
  if (units > kLedgerMaxAmount) return false;
  *minorUnits = static_cast<int64_t>(negative ? -units : units);
  return true;
}

namespace {

bool TakeDigits(std::string_view& text, size_t count, int* out) {
  if (text.size() < count) return false;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  *out = value;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseOfxDateTime(std::string_view text, time_t* out) {
  text = LTrimmedView(text, LBlanks::kWhiteSpace);
  int year = 0, month = 0, day = 0, hour = 11, minute = 59, second = 0;
  if (!TakeDigits(text, 4, &year) || !TakeDigits(text, 2, &month) || !TakeDigits(text, 2, &day)) return false;
  if (year < 1970 || year > 2999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  const bool timed = !text.empty() && text[0] != '[';
  if (timed) {
    if (!TakeDigits(text, 2, &hour) || !TakeDigits(text, 2, &minute)) return false;
    if (text.empty() || text[0] == '.' || text[0] == '[') second = 0;
    else if (!TakeDigits(text, 2, &second)) return false;
    if (hour > 23 || minute > 59 || second > 60) return false;
    if (!text.empty() && text[0] == '.') {
      text.remove_prefix(1);
      while (!text.empty() && text[0] >= '0' && text[0] <= '9') text.remove_prefix(1);
    }
  }
  bool zoned = false;
  double offsetHours = 0;
  if (!text.empty()) {
    if (text[0] != '[' || text.back() != ']') return false;
    std::string zone(text.substr(1, text.size() - 2));
    const size_t colon = zone.find(':');
    std::string offset = zone.substr(0, colon);
    char* end = nullptr;
    errno = 0;
    offsetHours = strtod(offset.c_str(), &end);
    if (offset.empty() || !end || *end || errno || offsetHours < -14 || offsetHours > 14) return false;
    zoned = true;
  }
  struct tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  if (zoned && timed) {
    // The moment in UTC, then the machine's own zone rules for that moment (daylight saving
    // included) decide the local time.
    const time_t utc = timegm(&parts) - static_cast<time_t>(offsetHours * 3600);
    *out = utc;
    return true;
  }
  parts.tm_isdst = -1;
  *out = mktime(&parts);
  return true;
}

// ---- The file -------------------------------------------------------------------------------

namespace {

enum class LCharset { kUtf8, kUtf8OrWindows1252, kWindows1252, kLatin1, kUnknown };

std::string Upper(std::string_view text) {
  std::string out(LTrimmedView(text, LBlanks::kWhiteSpace));
  for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

LCharset CharsetOfName(const std::string& name) {
  if (name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "USASCII" || name == "ASCII")
    return LCharset::kUtf8;
  if (name == "1252" || name == "WINDOWS-1252" || name == "CP1252") return LCharset::kWindows1252;
  if (name == "ISO-8859-1" || name == "8859-1" || name == "ISO8859-1" || name == "LATIN1" || name == "LATIN-1")
    return LCharset::kLatin1;
  return LCharset::kUnknown;
}

// The encoding named by an XML declaration in text, upper-cased; empty when none.
std::string XmlDeclaredEncoding(std::string_view text) {
  const size_t start = text.find("<?xml");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find("?>", start);
  std::string_view declaration = text.substr(start, end == std::string_view::npos ? 200 : end - start);
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  declaration.remove_prefix(at + 8);
  while (!declaration.empty() && (LIsBlank(declaration[0], LBlanks::kSpacesAndTabs) || declaration[0] == '='))
    declaration.remove_prefix(1);
  if (declaration.empty() || (declaration[0] != '"' && declaration[0] != '\'')) return "?";
  const char quote = declaration[0];
  declaration.remove_prefix(1);
  const size_t close = declaration.find(quote);
  return close == std::string_view::npos ? "?" : Upper(declaration.substr(0, close));
}

void SetMessage(LShortString& error, const char* message) {
  if (error.IsEmpty()) error.Assign(message);
}

// The text of a leaf of element, cut to 259 bytes.
std::string_view Leaf(const LOfxDocument& doc, uint32_t element, std::string_view name) {
  const uint32_t child = element ? doc.FindChild(element, name) : 0;
  const std::string_view text = child ? doc.ElementText(child) : std::string_view();
  if (text.empty()) return "";
  return text.substr(0, LUtf8CutLength(text.data(), text.size(), 259));
}

}  // namespace

namespace {

// What the header of a file says: where the body starts and its character set.
struct LOfxHeader {
  size_t body = 0;
  bool ended = false;  // the header ended within the bytes looked at
  LCharset set = LCharset::kUtf8OrWindows1252;
  std::string unknown;  // the name of a character set that cannot be read
};

// Reads the header of bytes (the file's start, after a byte order mark).
void ReadHeader(std::string_view bytes, LOfxHeader& header) {
  // The header: lines up to an empty one, one that holds "<OFX>", or the end.
  std::string encoding, charset;
  size_t pos = 0;
  header.body = bytes.size();
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string_view line = bytes.substr(pos, end - pos);
    size_t next = end;
    if (next < bytes.size()) {
      const char c = bytes[next++];
      if (next < bytes.size() && (bytes[next] == '\r' || bytes[next] == '\n') && bytes[next] != c) ++next;
    }
    if (line.find("<OFX>") != std::string_view::npos) {
      header.body = pos;
      header.ended = true;
      break;
    }
    if (line.empty()) {
      header.body = next;
      // A line break cut by the end of the bytes may still pair with the next byte.
      header.ended = next < bytes.size();
      break;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && line[0] != '<') {
      const std::string name = Upper(line.substr(0, colon));
      if (name == "ENCODING") encoding = Upper(line.substr(colon + 1));
      if (name == "CHARSET") charset = Upper(line.substr(colon + 1));
    }
    pos = next;
  }
  // The character set: the XML declaration's, else the header's ENCODING and CHARSET.
  const std::string declared =
      XmlDeclaredEncoding(bytes.substr(0, std::min<size_t>(bytes.size(), header.body + 4096)));
  std::string& unknown = header.unknown;
  if (!declared.empty()) {
    header.set = CharsetOfName(declared);
    if (header.set == LCharset::kUnknown) unknown = declared;
  } else if (!encoding.empty() && encoding != "USASCII" && encoding != "US-ASCII") {
    header.set = CharsetOfName(encoding);
    if (header.set != LCharset::kUtf8) unknown = encoding;
  } else if (!charset.empty() && charset != "NONE") {
    header.set = CharsetOfName(charset);
    if (header.set == LCharset::kUnknown) unknown = charset;
  }
}

// False with a message when the body is too short to be a statement or is written in a
// character set that cannot be read.
bool BodyReadable(const LOfxHeader& header, size_t length, LShortString& error) {
  if (length <= 5) {
    error.Assign(kErrorReading);
    return false;
  }
  if (!header.unknown.empty()) {
    LFormatShortText(error, "The OFX file is written in the character set %s, which cannot be read.",
                     header.unknown.substr(0, 64).c_str());
    return false;
  }
  return true;
}

constexpr const char* kNotUtf8 = "The OFX file says it is UTF-8 text but holds bytes that are not.";

// Whether the body is read as Windows-1252 or ISO-8859-1 bytes rather than as UTF-8; false with a
// message when it says it is UTF-8 and is not.
bool ConvertsBody(LCharset set, bool ascii, bool validUtf8, LShortString& error) {
  if (set == LCharset::kUtf8 && !validUtf8) {
    error.Assign(kNotUtf8);
    return false;
  }
  return !ascii && (set == LCharset::kWindows1252 || set == LCharset::kLatin1 ||
                    (set == LCharset::kUtf8OrWindows1252 && !validUtf8));
}

bool IsAscii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Checks UTF-8 fed in pieces: a sequence cut by the end of a piece is held for the next one.
class LUtf8Check {
 public:
  void Feed(std::string_view piece) {
    m_ascii = m_ascii && IsAscii(piece);
    if (!m_valid) return;
    std::string joined;
    if (!m_carry.empty()) {
      joined = m_carry + std::string(piece);
      piece = joined;
    }
    const size_t cut = CompleteLength(piece);
    m_valid = LIsValidUtf8(piece.data(), cut);
    m_carry.assign(piece.substr(cut));
  }
  bool Valid() const { return m_valid && m_carry.empty(); }
  bool Ascii() const { return m_ascii; }

 private:
  // The length of text without a multi-byte sequence cut short at its end.
  static size_t CompleteLength(std::string_view text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const unsigned char b = static_cast<unsigned char>(text[text.size() - back]);
      if ((b & 0xC0) == 0x80) continue;
      const size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      return needed > back ? text.size() - back : text.size();
    }
    return text.size();
  }

  std::string m_carry;
  bool m_valid = true;
  bool m_ascii = true;
};

// The element names of one statement message set.
struct LOfxSetNames {
  const char* transactions;
  const char* response;
  const char* account;
};

// The names for a child element of OFX, or null when it is not a bank or credit-card set.
const LOfxSetNames* SetNamesOf(std::string_view name) {
  static const LOfxSetNames kBank = {"STMTTRNRS", "STMTRS", "BANKACCTFROM"};
  static const LOfxSetNames kCard = {"CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM"};
  if (name.compare(0, 11, "BANKMSGSRSV") == 0) return &kBank;
  if (name.compare(0, 17, "CREDITCARDMSGSRSV") == 0) return &kCard;
  return nullptr;
}

// The statement response of a set, the first of its kind, or 0.
uint32_t ResponseOf(const LOfxDocument& doc, uint32_t set, const LOfxSetNames& names) {
  const uint32_t trnrs = doc.FindChild(set, names.transactions);
  return trnrs ? doc.FindChild(trnrs, names.response) : 0;
}

// The sets of a statement are read in order up to the first one without a statement response or
// a transaction list: whether that happened before the set.
bool SetIsRead(const LOfxDocument& doc, uint32_t ofx, uint32_t set) {
  for (uint32_t earlier = doc.At(ofx).firstChild; earlier && earlier != set; earlier = doc.At(earlier).next) {
    const LOfxSetNames* names = doc.IsText(earlier) ? nullptr : SetNamesOf(doc.NameOf(earlier));
    if (!names) continue;
    const uint32_t stmtrs = ResponseOf(doc, earlier, *names);
    if (!stmtrs || !doc.FindChild(stmtrs, "BANKTRANLIST")) return false;
  }
  return true;
}

// Whether a transaction that closes inside ancestors (the root first) is a line of the
// statement: it stands in the transaction list of the first statement response of a set read.
bool IsStatementLine(const LOfxDocument& doc, const std::vector<uint32_t>& ancestors) {
  if (ancestors.size() != 6) return false;
  const uint32_t ofx = ancestors[1], set = ancestors[2];
  if (doc.FindChild(0, "OFX") != ofx) return false;
  const LOfxSetNames* names = SetNamesOf(doc.NameOf(set));
  return names && doc.FindChild(set, names->transactions) == ancestors[3] &&
         doc.FindChild(ancestors[3], names->response) == ancestors[4] &&
         doc.FindChild(ancestors[4], "BANKTRANLIST") == ancestors[5] && SetIsRead(doc, ofx, set);
}

// Adds the line of a closed transaction to the statement; false with a message when its date or
// amount cannot be read.
// The reader's destination for lines: kept in the statement, or handed one at a time to each
// (which keeps only their count and identifiers, for the checks that need the whole file).
struct OfxLineSink {
  const std::function<void(const LBankStatementLine&)>* each = nullptr;
  size_t count = 0;
  std::vector<std::string> ids;
};

bool AddStatementLine(int currencyDigits, const LOfxDocument& doc, uint32_t txn, LBankStatement& statement,
                      OfxLineSink& sink, LShortString& error) {
  const std::string_view posted = Leaf(doc, txn, "DTPOSTED");
  const std::string_view amountText = Leaf(doc, txn, "TRNAMT");
  time_t when = 0;
  if (!ParseOfxDateTime(posted, &when)) {
    LFormatShortText(error, "The date '%s' of a transaction is not a date.", std::string(posted.substr(0, 64)).c_str());
    return false;
  }
  int64_t amount = 0;
  if (!amountText.empty() && !LParseOfxAmount(amountText, currencyDigits, &amount)) {
    LFormatShortText(error, "The amount '%s' of a transaction cannot be read or is too large.",
                     std::string(amountText.substr(0, 64)).c_str());
    return false;
  }
  const std::string id(Leaf(doc, txn, "FITID"));
  std::string description(Leaf(doc, txn, "NAME"));
  const std::string_view memo = Leaf(doc, txn, "MEMO");
  if (description.empty()) description = memo;
  else if (!memo.empty()) description.append("; ").append(memo);
  struct tm local = {};
  localtime_r(&when, &local);
  LShortString date;
  LFormatShortText(date, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  if (!sink.each) {
    statement.AddLine(date.c_str(), id.c_str(), description.c_str(), amount);
    return true;
  }
  const LBankStatementLine line(date.c_str(), id.c_str(), description.c_str(), amount);
  ++sink.count;
  if (!line.id.empty()) sink.ids.push_back(line.id);
  (*sink.each)(line);
  return true;
}

// Takes the account and the ledger balance out of a parsed document; false with a message when
// it holds no statement or its balance cannot be read.
bool TakeAccount(int currencyDigits, const LOfxDocument& doc, LBankStatement& statement, LShortString& error) {
  const uint32_t ofx = doc.FindChild(0, "OFX");
  if (!ofx) {
    SetMessage(error, kErrorReading);
    return false;
  }
  for (uint32_t set = doc.At(ofx).firstChild; set; set = doc.At(set).next) {
    const LOfxSetNames* names = doc.IsText(set) ? nullptr : SetNamesOf(doc.NameOf(set));
    if (!names) continue;
    const uint32_t stmtrs = ResponseOf(doc, set, *names);
    if (!stmtrs) break;
    const uint32_t from = doc.FindChild(stmtrs, names->account);
    statement.bankId.Assign(Leaf(doc, from, "BANKID"));
    statement.accountId.Assign(Leaf(doc, from, "ACCTID"));
    if (!doc.FindChild(stmtrs, "BANKTRANLIST")) break;
    const std::string_view balance = Leaf(doc, doc.FindChild(stmtrs, "LEDGERBAL"), "BALAMT");
    if (!balance.empty()) {
      int64_t amount = 0;
      if (!LParseOfxAmount(balance, currencyDigits, &amount)) {
        LFormatShortText(error, "The statement's ledger balance %s cannot be read as an amount.",
                         std::string(balance.substr(0, 64)).c_str());
        return false;
      }
      statement.ledgerBalance = amount;
      statement.hasBalance = true;
    }
  }
  return true;
}

// A transaction identifier names one line: a repeated one makes the file unfit to import.
void CheckIdentifiers(const LBankStatement& statement, const OfxLineSink& sink, LShortString& error) {
  std::vector<const std::string*> ids;
  for (const LBankStatementLine* line = statement.lines.First(); line; line = line->next)
    if (!line->id.empty()) ids.push_back(&line->id);
  for (const std::string& id : sink.ids) ids.push_back(&id);
  std::stable_sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (size_t i = 1; i < ids.size(); ++i) {
    if (*ids[i] == *ids[i - 1]) {
      LFormatShortText(error, "The transaction identifier %s appears twice in the statement.",
                       ids[i]->substr(0, 64).c_str());
      return;
    }
  }
}

// Parses a document through parse and reads the statement out of it. Each transaction becomes a
// line as it closes and is dropped from the tree, so only the statement's lines grow with the file.
void ParseStatement(int currencyDigits, LBankStatement& statement, OfxLineSink& sink, LShortString& error,
                    const std::function<void(LOfxDocument&)>& parse) {
  LOfxDocument doc;
  LShortString lineError;
  doc.HandOverElements("STMTTRN", [&](const LOfxDocument& d, uint32_t txn, const std::vector<uint32_t>& ancestors) {
    if (lineError.IsEmpty() && IsStatementLine(d, ancestors))
      AddStatementLine(currencyDigits, d, txn, statement, sink, lineError);
  });
  parse(doc);
  if (!TakeAccount(currencyDigits, doc, statement, error)) return;
  if (!lineError.IsEmpty()) {
    error.Assign(lineError.c_str());
    return;
  }
  CheckIdentifiers(statement, sink, error);
  // A file without a statement, or with one the reader cannot follow, is no statement of no
  // lines: the user is told rather than shown an empty list.
  if (error.IsEmpty() && statement.lines.IsEmpty() && sink.count == 0) error.Assign(kNoTransactions);
}

void ReadStatement(int currencyDigits, std::string_view bytes, LBankStatement& statement, OfxLineSink& sink,
                   LShortString& error) {
  error.Clear();
  if (bytes.size() >= 3 && memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
  LOfxHeader header;
  ReadHeader(bytes, header);
  std::string_view raw = bytes.substr(std::min(header.body, bytes.size()));
  if (!BodyReadable(header, raw.size(), error)) return;
  const bool convert = ConvertsBody(header.set, IsAscii(raw), LIsValidUtf8(raw.data(), raw.size()), error);
  if (!error.IsEmpty()) return;
  LLongString converted;
  if (convert) {
    LAssignLatin1(converted, raw, header.set != LCharset::kLatin1);
    raw = converted.View();
  }
  ParseStatement(currencyDigits, statement, sink, error, [&](LOfxDocument& doc) { doc.Parse(raw, error); });
}

}  // namespace

void ReadOfxStatementBytes(int currencyDigits, std::string_view bytes, LBankStatement& statement,
                           LShortString& error) {
  OfxLineSink kept;
  ReadStatement(currencyDigits, bytes, statement, kept, error);
}

namespace {

// Reads up to length bytes of fd from offset into out (replacing it); the count read.
size_t ReadAt(int fd, uint64_t offset, size_t length, std::string& out) {
  out.resize(length);
  size_t have = 0;
  while (have < length) {
    const ssize_t n = pread(fd, out.data() + have, length - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  out.resize(have);
  return have;
}

// The file is read in pieces of this size; a header must end within the first piece for the
// body to be read piece by piece, else the file is read whole.
constexpr size_t kOfxPieceBytes = 256u << 10;

void ReadStatementFile(int currencyDigits, int fd, uint64_t size, LBankStatement& statement, OfxLineSink& sink,
                       LShortString& error) {
  std::string piece;
  ReadAt(fd, 0, static_cast<size_t>(std::min<uint64_t>(size, kOfxPieceBytes)), piece);
  std::string_view start = piece;
  const size_t bom = start.size() >= 3 && memcmp(start.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  start.remove_prefix(bom);
  LOfxHeader header;
  ReadHeader(start, header);
  const bool whole = piece.size() >= size;
  if (!whole && (!header.ended || header.body + 4096 > start.size())) {
    std::string bytes;
    ReadAt(fd, 0, static_cast<size_t>(size), bytes);
    ReadStatement(currencyDigits, bytes, statement, sink, error);
    return;
  }
  const uint64_t body = bom + header.body;
  if (!BodyReadable(header, static_cast<size_t>(size - std::min(body, size)), error)) return;

  // The character set decides how every byte is read, so the body is checked once through.
  LUtf8Check check;
  for (uint64_t at = body; ReadAt(fd, at, kOfxPieceBytes, piece) > 0; at += piece.size()) check.Feed(piece);
  const bool convert = ConvertsBody(header.set, check.Ascii(), check.Valid(), error);
  if (!error.IsEmpty()) return;

  uint64_t at = body;
  LLongString converted;
  const LOfxDocument::Source source = [&](std::string& out) {
    if (ReadAt(fd, at, kOfxPieceBytes, piece) == 0) return false;
    at += piece.size();
    if (convert) {
      LAssignLatin1(converted, piece, header.set != LCharset::kLatin1);
      out.append(converted.View());
    } else {
      out.append(piece);
    }
    return true;
  };
  ParseStatement(currencyDigits, statement, sink, error, [&](LOfxDocument& doc) { doc.Parse(source, error); });
}

void ReadStatementAt(int currencyDigits, const char* path, LBankStatement& statement, OfxLineSink& sink,
                     LShortString& error) {
  error.Clear();
  if (!path || !*path) {
    error.Assign(kUnableToOpen);
    return;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat info = {};
  if (fd < 0 || flock(fd, LOCK_SH | LOCK_NB) != 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    error.Assign(kWrongFile);
    return;
  }
  if (static_cast<uint64_t>(info.st_size) > kOfxMaxFileBytes) {
    close(fd);
    LFormatShortText(error, "The file is larger than %d MB and is not read as a bank statement.",
                     static_cast<int>(kOfxMaxFileBytes >> 20));
    return;
  }
  ReadStatementFile(currencyDigits, fd, static_cast<uint64_t>(info.st_size), statement, sink, error);
  close(fd);
}

}  // namespace

void ReadOfxStatement(int currencyDigits, const char* path, LBankStatement& statement, LShortString& error) {
  OfxLineSink kept;
  ReadStatementAt(currencyDigits, path, statement, kept, error);
}

void ReadOfxStatementLines(int currencyDigits, const char* path, LBankStatement& statement,
                           const std::function<void(const LBankStatementLine& line)>& each, LShortString& error) {
  OfxLineSink handed;
  handed.each = &each;
  ReadStatementAt(currencyDigits, path, statement, handed, error);
}
