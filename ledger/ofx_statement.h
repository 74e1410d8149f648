#pragma once
// Bank statements in the Open Financial Exchange format: the markup parser of its own (the SGML
// form, whose leaf elements have no end tags, and the XML form, whose end tags are matched against
// the elements they close) and the statement reader that takes the account, the ledger balance
// and the lines of the bank and credit-card message sets out of the tree.
//
// The files come from outside. The reader refuses a file over kOfxMaxFileBytes before reading
// it, converts the body from the character set its header or XML declaration names (UTF-8,
// US-ASCII, Windows-1252, ISO-8859-1; any other one is refused), and parses it in pieces without
// recursion, refusing nesting deeper than kOfxMaxDepth. Amounts are read as decimal text into
// 64-bit minor units (out of range is an error, never a wrapped number); dates must be real dates.
// A file with any markup error, unreadable amount or date, or a repeated transaction identifier
// gives a message and must not be imported; so does one cut off inside its statement (an
// aggregate other than OFX still open at the end) and one in which no statement line can be found.
// CDATA sections of the XML form are read as text.
//
// Reentrant: a document and a statement belong to the thread that made them.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/string.h"

struct LBankStatement;
struct LBankStatementLine;

inline constexpr size_t kOfxMaxFileBytes = 256u << 20;
inline constexpr int kOfxMaxDepth = 64;

// One parsed OFX tree, held in a few flat arrays: a statement of 100,000 lines costs a few bytes
// per element beside its text.
class LOfxDocument {
 public:
  // 20 bytes a node. An element's own text (the leaf's value) is kept in the element; only text
  // that follows a child element becomes a text node of its own.
  struct Node {
    uint32_t name = 0;          // index into the name table; 0 for a text node and the root
    uint32_t firstChild = 0;    // 0: none (the root is node 0 and never anyone's child)
    uint32_t next = 0;
    uint32_t textOffset = 0;    // the node's text in the text pool
    uint32_t textLength = 0;
  };

  // Appends the next piece of the input to the string; false when the input has ended (what it
  // appended then is still read).
  using Source = std::function<bool(std::string&)>;

  LOfxDocument();

  // Called as an element of the watched name closes, while the document still holds its whole
  // subtree; ancestors are the open elements around it, the root first. Called on the parsing
  // thread, during Parse.
  using Closed = std::function<void(const LOfxDocument& document, uint32_t element,
                                    const std::vector<uint32_t>& ancestors)>;

  // From the next parse on, every element of the name is handed to closed as it closes and then
  // dropped from the tree with all it holds: a long list of such elements costs no more than
  // its longest member.
  void HandOverElements(std::string_view element, Closed closed);

  // Parses text (UTF-8; a zero byte ends it) into the tree, replacing what it held. The first
  // markup error is left in error as "Ln %d, Col %d: ..." (error is emptied first); parsing goes
  // on after an error, except past kOfxMaxDepth, where it stops.
  void Parse(std::string_view text, LShortString& error);
  // The same for the pieces of a source, read as the parser needs them: a piece at a time is held.
  void Parse(const Source& source, LShortString& error);

  const Node& At(uint32_t index) const { return m_nodes[index]; }
  bool IsText(uint32_t index) const { return index != 0 && m_nodes[index].name == 0; }
  std::string_view NameOf(uint32_t index) const { return m_names[m_nodes[index].name]; }
  // The text of a text node, or the element's own text (empty when it holds none).
  std::string_view ElementText(uint32_t index) const;
  // The first child element of the name (exact bytes), or 0.
  uint32_t FindChild(uint32_t parent, std::string_view name) const;
  // The next sibling of the same name, or 0.
  uint32_t NextNamed(uint32_t node) const;
  // The value of an attribute of the element, or null.
  const std::string* Attribute(uint32_t index, std::string_view name) const;
  size_t NodeCount() const { return m_nodes.size(); }

 private:
  friend class LOfxParser;
  struct AttributeEntry {
    uint32_t node;
    uint32_t name;
    std::string value;
  };
  uint32_t InternName(std::string_view name);
  void Clear();

  std::vector<Node> m_nodes;
  std::vector<std::string> m_names;
  std::vector<AttributeEntry> m_attributes;
  std::string m_text;
  std::string m_handedOver;
  Closed m_closed;
  uint32_t m_handedOverName = 0;
};

// Iterates over the children of one name: it stands on the first at construction; Next moves to
// the following sibling of that name and returns false at the end.
class LOfxChildIterator {
 public:
  LOfxChildIterator(const LOfxDocument& document, uint32_t parent, std::string_view name)
      : m_document(document), m_node(document.FindChild(parent, name)) {}
  bool Valid() const { return m_node != 0; }
  uint32_t Node() const { return m_node; }
  bool Next() {
    if (m_node) m_node = m_document.NextNamed(m_node);
    return m_node != 0;
  }

 private:
  const LOfxDocument& m_document;
  uint32_t m_node;
};

// Reads an OFX amount: optional blanks and sign, digits with at most one '.' or ',' as the decimal
// separator, optional blanks. The result is in minor units of digits fraction digits (0 to 3),
// further fraction digits rounded to the nearest unit, halves away from zero. False for any other
// text or an amount beyond the ledger's limit.
[[nodiscard]] bool LParseOfxAmount(std::string_view text, int digits, int64_t* minorUnits);

// The local point in time of an OFX date-time: YYYYMMDD, optionally HHMMSS, optionally a dot and
// milliseconds, optionally "[offset:zone]" or "[offset]" with the zone's offset from UTC in hours.
// A date alone is taken at 11:59:00 local time; a time without a zone is local; a time with a zone
// is converted to local time. False for a text that is not a real date and time.
[[nodiscard]] bool ParseOfxDateTime(std::string_view text, time_t* out);

// Reads the OFX file at path into statement (which should be empty), with amounts in the minor
// units of currencyDigits. error is emptied first and holds a message when the file must not be
// imported; the statement may still hold lines then, which the caller discards.
void ReadOfxStatement(int currencyDigits, const char* path, LBankStatement& statement, LShortString& error);
// The same, but each line is handed to each as it is read, in the file's order, and not kept: the
// statement gets the account and the ledger balance only, and a long statement costs no more
// memory than a short one but for its transaction identifiers. The checks of the whole file (a
// repeated identifier, no line at all, an error after the last line) come after the last line
// is handed over, so whatever each did must wait for error to be empty.
void ReadOfxStatementLines(int currencyDigits, const char* path, LBankStatement& statement,
                           const std::function<void(const LBankStatementLine& line)>& each, LShortString& error);
// The same as ReadOfxStatement for the bytes of a whole file.
void ReadOfxStatementBytes(int currencyDigits, std::string_view bytes, LBankStatement& statement,
                           LShortString& error);
