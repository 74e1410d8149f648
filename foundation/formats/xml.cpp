// XML tree nodes and queries, then the reader (characters, names, entities, tags, content), the
// file loader, and the writer.
#include "foundation/formats/xml.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/allocate.h"
#include "foundation/threads/wait_handler.h"

// ---- The document's memory ----

// Blocks grow from 1 KB by doubling to 1 MB, so a small document stays small and a large one
// costs a few blocks; a piece larger than a block gets a block of its own. Names go through a
// small table of recent ones, so a name repeated over the document is mostly held once, while
// a document of distinct names costs no more than holding them.
class LXmlStore {
 public:
  LXmlStore() = default;
  ~LXmlStore() { Release(); }
  // A second store naming the same blocks would free them twice, so a store is never copied.
  LXmlStore(const LXmlStore&) = delete;
  LXmlStore& operator=(const LXmlStore&) = delete;

  // Rounds m_used up to align, which must be a power of two: with 13 bytes used and align 8, (13 +
  // 7) & ~7 gives 16. A piece that does not fit starts a new block, and the rest of the old block
  // is never used. Nothing is given back singly; memory returns only with Release.
  void* Allocate(size_t size, size_t align) {
    size_t at = (m_used + align - 1) & ~(align - 1);
    if (!m_block || at + size > m_blockSize) {
      NewBlock(size);
      at = 0;
    }
    m_used = at + size;
    return m_block + at;
  }

  // Nodes are built in place and their destructors never run, as Release only frees the blocks. A
  // node from here must therefore hold nothing that needs a destructor.
  LXmlElement* NewNode() { return new (Allocate(sizeof(LXmlElement), alignof(LXmlElement))) LXmlElement; }

  // A copy of text; an empty one is a shared "".
  const char* Keep(std::string_view text) {
    if (text.empty()) return "";
    char* copy = static_cast<char*>(Allocate(text.size() + 1, 1));
    memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
  }

  // Each name hashes to one slot, and a different name in that slot replaces it; the earlier copy
  // stays valid in its block. The same name can thus exist at two addresses, so names must be
  // compared by their bytes and not by pointer.
  const char* KeepName(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const char*& slot = m_names[hash % kNameSlots];
    if (slot && strlen(slot) == name.size() && memcmp(slot, name.data(), name.size()) == 0) return slot;
    slot = Keep(name);
    return slot;
  }

  // Frees every block: nothing the document held stays.
  void Release() {
    while (m_blocks) {
      Block* previous = m_blocks->previous;
      free(m_blocks);
      m_blocks = previous;
    }
    m_block = nullptr;
    m_blockSize = m_used = 0;
    m_nextSize = kFirstBlock;
    // The slots point into the blocks just freed; left as they were, the next KeepName would read
    // freed memory.
    std::fill(std::begin(m_names), std::end(m_names), nullptr);
  }

 private:
  struct Block {
    Block* previous;
  };
  static constexpr size_t kFirstBlock = 1024;
  static constexpr size_t kLargestBlock = 1u << 20;
  static constexpr size_t kNameSlots = 256;
  // The size of Block rounded up to the strictest alignment, so the bytes after it suit any
  // ordinary type. With an 8-byte pointer and an alignment of 16, (8 + 15) & ~15 gives 16.
  static constexpr size_t kHeader = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

  void NewBlock(size_t least) {
    // A large request widens only this block and leaves the doubling as it was: 5000 bytes asked
    // of a fresh store get a block of 5000, and the next block is 2048. Allocate places the piece
    // at offset 0, so no room for alignment is needed.
    const size_t size = std::max(m_nextSize, least);
    auto* block = static_cast<Block*>(malloc(kHeader + size));
    if (!block) {
      // As a failed new: the reader has no way to go on without the memory.
      fprintf(stderr, "Out of memory reading XML\n");
      abort();
    }
    block->previous = m_blocks;
    m_blocks = block;
    m_block = reinterpret_cast<char*>(block) + kHeader;
    m_blockSize = size;
    m_used = 0;
    if (m_nextSize < kLargestBlock) m_nextSize *= 2;
  }

  Block* m_blocks = nullptr;  // the newest; each names the one before it
  char* m_block = nullptr;    // the newest block's bytes
  size_t m_blockSize = 0;
  size_t m_used = 0;
  size_t m_nextSize = kFirstBlock;
  const char* m_names[kNameSlots] = {};
};

// ---- Nodes and queries ----

LXmlElement::~LXmlElement() {
  // Only the element that made the store frees it, and with it every node below. Pointers to
  // children, names, texts and attribute values are dead once that element is gone.
  if (m_ownsStore) delete m_store;
}

// The store is made on first need, and its maker becomes the owner. Appended children are handed
// their parent's store before use, so they never come to own one.
LXmlStore& LXmlElement::Store() {
  if (!m_store) {
    m_store = new LXmlStore;
    m_ownsStore = true;
  }
  return *m_store;
}

void LXmlElement::SetName(const char* name) {
  // m_chars holds the name of a named element and the text of an unnamed one, and m_named tells
  // which. Naming a text node therefore replaces its text.
  m_chars = Store().KeepName(name ? name : "");
  m_named = true;
}

// For a named element this is the text of its first child alone, not of all of them: <a>x<b/>y</a>
// gives "x" and <a><b/>y</a> gives "". The result is never null.
const char* LXmlElement::GetText() const {
  if (!m_named && m_chars) return m_chars;
  if (children && !children->m_named && children->m_chars) return children->m_chars;
  return "";
}

void LXmlElement::SetText(const char* text) {
  // A named element keeps its text in a child node, so setting it drops all children, elements
  // included. An unnamed one is itself the text.
  if (m_named) {
    RemoveChildren();
    AppendText(text);
    return;
  }
  m_chars = Store().Keep(text ? text : "");
}

void LXmlElement::RemoveChildren() {
  // Unlinks the children without freeing them; their memory stays in the store until the owner
  // releases it. Pointers to them must still not be used afterwards, because the release below may
  // free them at once.
  children = m_lastChild = nullptr;
  // A document whose own name, text and attributes are none holds nothing but its children.
  if (m_ownsStore && !m_chars && m_attributeCount == 0) m_store->Release();
}

LXmlElement* LXmlElement::FindChild(const char* name) const {
  for (LXmlElement* c = children; c; c = c->next)
    if (strcmp(c->Name(), name) == 0) return c;
  return nullptr;
}

// def stands in for a missing child, or for a text node without characters. An element that is
// there but empty gives "" and not def.
void LXmlElement::GetChildText(const char* name, const char* def, LStringShortTemplate<char>& out) const {
  const LXmlElement* c = FindChild(name);
  if (!c)
    out.Assign(def);
  else if (c->IsText())
    out.Assign(c->m_chars ? c->m_chars : def);
  else
    out.Assign(c->GetText());
}

// def is returned only when the child is missing. Text that is no number gives 0, and strtol stops
// at the first character that does not fit, so "12px" gives 12.
int LXmlElement::GetChildInt(const char* name, int def) const {
  if (!FindChild(name)) return def;
  LStringShortTemplate<char> text;
  GetChildText(name, "", text);
  return int(strtol(text.c_str(), nullptr, 10));
}

void LXmlElement::AppendNode(LXmlElement* node) {
  // m_lastChild has meaning only while children is set; it makes appending take the same time
  // however many siblings there are.
  if (!children)
    children = node;
  else
    m_lastChild->next = node;
  m_lastChild = node;
}

LXmlElement* LXmlElement::AppendChild(const char* name) {
  LXmlStore& store = Store();
  LXmlElement* child = store.NewNode();
  // The whole tree shares one store, so the child is valid as long as the store's owner. It also
  // takes over preserve as it is now; a later change in the parent does not reach it.
  child->m_store = &store;
  child->m_chars = store.KeepName(name ? name : "");
  child->m_named = true;
  child->preserve = preserve;
  AppendNode(child);
  return child;
}

LXmlElement* LXmlElement::AppendText(const char* text) {
  LXmlStore& store = Store();
  LXmlElement* child = store.NewNode();
  child->m_store = &store;
  child->m_chars = store.Keep(text ? text : "");
  child->preserve = preserve;
  AppendNode(child);
  return child;
}

namespace {

bool AttributeBefore(const LXmlAttribute& a, const LXmlAttribute& b) { return strcmp(a.name, b.name) < 0; }

}  // namespace

// Attributes are kept sorted by the bytes of their names, which the binary search here and in
// FindAttribute relies on. Setting b among a and c finds index 1, moves c to place 2 and writes b
// between them. When the name exists only its value changes, and the extra place in the new list
// goes unused.
void LXmlElement::SetAttribute(const char* name, const char* value) {
  LXmlStore& store = Store();
  const LXmlAttribute wanted{name ? name : "", nullptr};
  const LXmlAttribute* end = m_attributes + m_attributeCount;
  const LXmlAttribute* at = std::lower_bound(m_attributes, end, wanted, AttributeBefore);
  const size_t index = size_t(at - m_attributes);
  // The list is made anew (the old one stays in the document): elements built in code have few.
  auto* list = static_cast<LXmlAttribute*>(
      store.Allocate(sizeof(LXmlAttribute) * (m_attributeCount + 1), alignof(LXmlAttribute)));
  std::copy(m_attributes, end, list);
  const bool replaces = at != end && strcmp(at->name, wanted.name) == 0;
  if (!replaces) {
    std::copy_backward(list + index, list + m_attributeCount, list + m_attributeCount + 1);
    list[index].name = store.KeepName(wanted.name);
    ++m_attributeCount;
  }
  list[index].value = store.Keep(value ? value : "");
  m_attributes = list;
}

// Takes attributes in document order, reorders the caller's span while doing so, and stores a
// sorted list without repeats. Only the list is copied here, so names and values must already live
// as long as the element, as those ParseTag puts in the store do.
void LXmlElement::TakeAttributes(std::span<LXmlAttribute> attributes) {
  if (attributes.empty()) return;
  // The sort must be stable so that equal names keep their document order and the last value wins:
  // b=1 a=2 b=3 becomes a=2 b=1 b=3, then a=2 b=3.
  std::stable_sort(attributes.begin(), attributes.end(), AttributeBefore);
  // Of a repeated name the last value counts, at the name's place.
  size_t kept = 0;
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (kept > 0 && strcmp(attributes[kept - 1].name, attributes[i].name) == 0)
      attributes[kept - 1].value = attributes[i].value;
    else
      attributes[kept++] = attributes[i];
  }
  auto* list = static_cast<LXmlAttribute*>(Store().Allocate(sizeof(LXmlAttribute) * kept, alignof(LXmlAttribute)));
  std::copy(attributes.begin(), attributes.begin() + kept, list);
  m_attributes = list;
  m_attributeCount = uint32_t(kept);
}

// Returns null for a missing attribute but "" for one without a value, so callers can tell the two
// apart.
const char* LXmlElement::FindAttribute(const char* name) const {
  const LXmlAttribute* end = m_attributes + m_attributeCount;
  const LXmlAttribute* at = std::lower_bound(m_attributes, end, LXmlAttribute{name, nullptr}, AttributeBefore);
  return at != end && strcmp(at->name, name) == 0 ? at->value : nullptr;
}

LXmlElement* LXmlChildIterator::First(const LXmlElement& element, const char* name) {
  m_name.Assign(name);
  m_current = element.FindChild(name);
  return m_current;
}

// Goes on from the current child to the next sibling of the same name. Once it has returned false
// it keeps doing so until First is called again.
bool LXmlChildIterator::Next() {
  if (!m_current) return false;
  LXmlElement* c = m_current->next;
  while (c && strcmp(c->Name(), m_name.c_str()) != 0) c = c->next;
  m_current = c;
  return c != nullptr;
}

// Removes bytes 1 to 31 from both ends; spaces, and the bytes of characters beyond ASCII, stay.
// "\n\t a \n" becomes " a ".
void LXmlTrimControls(LStringLongTemplate<char>& text) {
  if (!text.IsSet()) return;
  const char* s = text.c_str();
  uint64_t len = text.Length();
  uint64_t end = len;
  while (end > 0 && s[end - 1] >= 1 && s[end - 1] <= 31) --end;
  uint64_t start = 0;
  while (start < end && s[start] >= 1 && s[start] <= 31) ++start;
  if (start == 0) {
    text.Truncate(end);
    return;
  }
  memmove(text.Data(), s + start, end - start);
  text.Truncate(end - start);
}

namespace {

// Hands append the text with " & < > as their entities, as runs of copied bytes and entities.
template <typename Append>
void AppendXmlEscaped(std::string_view text, Append append) {
  size_t run = 0;
  // The loop runs one step past the last byte, where entity stays null, so the final run is handed
  // over before the return. "a<b" comes out as "a", "&lt;" and "b". An apostrophe passes
  // unchanged, which is why the writer puts attribute values in double quotes.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char* entity = nullptr;
    if (i < text.size()) {
      switch (text[i]) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: continue;
      }
    }
    if (i > run) append(text.substr(run, i - run));
    if (!entity) return;
    append(std::string_view(entity));
    run = i + 1;
  }
}

}  // namespace

void LXmlAppendEscaped(LStringLongTemplate<char>& out, const char* text) {
  if (text) AppendXmlEscaped(text, [&out](std::string_view piece) { out.Append(piece); });
}

void LXmlAppendEscaped(std::string& out, std::string_view text) {
  AppendXmlEscaped(text, [&out](std::string_view piece) { out.append(piece); });
}

// ---- The reader ----

namespace {

const char kAmpersandError[] =
    "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' with '&amp;' or "
    "add a ';' at the end of the control string.";

// A carriage return needs no place here, because NextChar turns every line end into '\n'. The 0 is
// what NextChar gives at the end of the text.
bool NameEnds(int c) { return c == 0 || c == '\t' || c == '\n' || c == ' ' || c == '/' || c == '=' || c == '>'; }

// Appends c, growing the buffer from 32 bytes by doubling.
void Accumulate(LStringLongTemplate<char>& text, char c) {
  uint64_t len = text.Length();
  // The 2 stands for the new byte and the terminating zero.
  if (len + 2 > text.Capacity()) {
    uint64_t cap = text.Capacity() < 32 ? 32 : text.Capacity() * 2;
    if (cap > LStringLongTemplate<char>::kMaxCapacity || !text.Reserve(cap)) return;
  }
  text.Data()[len] = c;
  text.SetLength(len + 1);
}

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

// The parse state: the text, the position with its line and column, the wait handler and the
// caller's error buffer (first error only).
class LXmlReader {
 public:
  // The text must outlive the reader, which keeps pointers into it, and must end with a zero byte.
  // line and column let a piece cut from a larger file report places in that file.
  LXmlReader(LWaitHandler& wait, const char* text, LStringShortTemplate<char>& error, int line = 1, int column = 1)
      : m_wait(wait), m_pos(text), m_end(text + strlen(text)), m_lastIdle(text), m_line(line), m_column(column),
        m_error(error) {}

  void ParseContent(LXmlElement& element, int depth);
  bool Cancelled() const { return m_cancelled; }

 private:
  int NextChar();
  int PeekChar() const { return m_pos < m_end ? static_cast<unsigned char>(*m_pos) : 0; }
  // Reads a name up to 259 bytes; returns the byte that ended it, or kSpecialName.
  int ReadName(LStringShortTemplate<char>& name);
  int ReadAttributeValue(LStringLongTemplate<char>& value);
  void ReadEntity(LStringLongTemplate<char>& out);
  void ParseTag(LXmlElement& element, int endChar, int depth);
  void ParseSpecial(LXmlElement& element);
  void FlushText(LXmlElement& element, LStringLongTemplate<char>& text);
  template <typename... Args>
  void Error(const char* format, const Args&... args);
  // Stops the whole parse after a refused construct.
  void Stop() {
    // With the position at the end, every loop in the reader gets 0 from NextChar and unwinds by
    // its normal path. m_stopped keeps ParseContent from calling that an unexpected end, so a
    // cancelled parse leaves no error.
    m_stopped = true;
    m_pos = m_end;
  }

  // One above the largest byte value, so it can't be taken for a byte that ended a name.
  static constexpr int kSpecialName = 256;

  LWaitHandler& m_wait;
  const char* m_pos;
  const char* m_end;
  const char* m_lastIdle;
  int m_line;
  int m_column;
  bool m_cancelled = false;
  bool m_stopped = false;
  LStringShortTemplate<char>& m_error;
  // The attributes of the tags being read, until each tag's end gives its own to its element.
  std::vector<LXmlAttribute> m_attributes;
};

template <typename... Args>
void LXmlReader::Error(const char* format, const Args&... args) {
  // Later errors are often results of the first, so only that one is kept. Reporting does not end
  // the parse; where it must end, the caller also calls Stop. The position given is that of the
  // reader, just past the last byte it took.
  if (!m_error.IsEmpty()) return;
  char message[LStringShortTemplate<char>::kSize];
  LFormatToBuffer(message, sizeof message, format, args...);
  char full[LStringShortTemplate<char>::kSize];
  LFormatToBuffer(full, sizeof full, "Ln %d, Col %d: %s", m_line, m_column, message);
  m_error.Assign(full);
}

// Gives 0 at the end of the text and '\n' for CR, LF, CR LF or LF CR, each counted as one line.
// Columns count bytes, so a two-byte UTF-8 character moves the column by two.
int LXmlReader::NextChar() {
  if (m_pos >= m_end) return 0;
  char c = *m_pos++;
  if (c == '\r' || c == '\n') {
    char pair = c == '\r' ? '\n' : '\r';
    if (m_pos < m_end && *m_pos == pair) ++m_pos;
    ++m_line;
    m_column = 1;
    return '\n';
  }
  ++m_column;
  return static_cast<unsigned char>(c);
}

// Called once the '&' has been taken; reads through the ';' and appends what the entity stands
// for. On a missing ';' it appends nothing and parsing goes on; on an unknown name it stops the
// parse.
void LXmlReader::ReadEntity(LStringLongTemplate<char>& out) {
  char name[24];
  size_t n = 0;
  for (;;) {
    int c = NextChar();
    if (c == ';') break;
    // 23 bytes leave room for the zero in name. The limit also keeps a stray '&' in long text from
    // swallowing all that follows.
    if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || n == 23) {
      Error("%s", kAmpersandError);
      return;
    }
    name[n++] = char(c);
  }
  name[n] = 0;
  static const struct {
    const char* name;
    char c;
  } kPredefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kPredefined) {
    if (strcmp(name, e.name) == 0) {
      Accumulate(out, e.c);
      return;
    }
  }
  if (name[0] == '#' && n > 1) {
    uint64_t code = 0;
    bool digits = false;
    if (name[1] == 'x' || name[1] == 'X') {
      for (size_t i = 2; i < n; ++i) {
        char d = name[i];
        int v = (d >= '0' && d <= '9') ? d - '0' : (d >= 'a' && d <= 'f') ? d - 'a' + 10 : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
        if (v < 0) {
          digits = false;
          break;
        }
        code = code * 16 + uint64_t(v);
        // Clamping just above the largest code point keeps a long row of digits from overflowing,
        // and the value still ends as U+FFFD below. In a normal case, x20AC builds up to 0x20AC
        // and is appended as the three bytes E2 82 AC.
        if (code > 0x10FFFF) code = 0x110000;
        digits = true;
      }
    } else {
      digits = true;
      for (size_t i = 1; i < n && digits; ++i) {
        if (name[i] < '0' || name[i] > '9') digits = false;
        code = code * 10 + uint64_t(name[i] - '0');
        if (code > 0x10FFFF) code = 0x110000;
      }
    }
    if (digits) {
      // Whole code points are decoded; a zero gives nothing and an invalid one the replacement character.
      if (code == 0) return;
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
      const char32_t points[2] = {char32_t(code), 0};
      char utf8[8];
      LUtf32ToUtf8(utf8, points, sizeof utf8);
      for (const char* b = utf8; *b; ++b) Accumulate(out, *b);
      return;
    }
  }
  // Any other name is an entity the document never declared (this reader takes no declarations):
  // the document is not well formed, and guessing at its text would change it silently.
  Error("The entity \"&%s;\" is not known: write a '&' as &amp;.", name);
  Stop();
}

// Takes the byte that ends the name too, so the caller must act on the result and not read it
// again. Quotes are dropped while their content counts as part of the name, blanks included. Bytes
// beyond the limit are read but not kept.
int LXmlReader::ReadName(LStringShortTemplate<char>& name) {
  name.Clear();
  char buffer[LStringShortTemplate<char>::kSize];
  size_t n = 0;
  int quote = 0;
  auto store = [&](char c) {
    if (n < LStringShortTemplate<char>::kMaxLength) buffer[n++] = c;
  };
  int result;
  for (;;) {
    int c = NextChar();
    if (quote) {
      if (c == 0) {
        result = 0;
        break;
      }
      if (c == quote)
        quote = 0;
      else
        store(char(c));
      continue;
    }
    if (NameEnds(c)) {
      result = c;
      break;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c == '&') {
      LStringLongTemplate<char> decoded;
      ReadEntity(decoded);
      for (uint64_t i = 0; i < decoded.Length(); ++i) store(decoded.c_str()[i]);
    } else {
      store(char(c));
    }
    // These markers end the name by themselves, since their content may follow with nothing
    // between: <!--a--> must give the name !-- and leave "a-->" for ParseSpecial.
    if ((n == 3 && memcmp(buffer, "!--", 3) == 0) ||
        (n == 8 && (memcmp(buffer, "!DOCTYPE", 8) == 0 || memcmp(buffer, "![CDATA[", 8) == 0))) {
      result = kSpecialName;
      break;
    }
  }
  buffer[n] = 0;
  name.Assign(buffer);
  return result;
}

// Reads from just after the '=' and returns the byte that ended the value, already taken. Within
// quotes only the matching quote ends the quoted part, so blanks, '/' and '>' are kept there;
// outside them the same bytes end the value as end a name.
int LXmlReader::ReadAttributeValue(LStringLongTemplate<char>& value) {
  value.AssignText("");
  if (PeekChar() == ' ') NextChar();
  int quote = 0;
  for (;;) {
    int c = NextChar();
    if (quote) {
      if (c == 0) return 0;
      if (c == quote)
        quote = 0;
      else if (c == '&')
        ReadEntity(value);
      else
        Accumulate(value, char(c));
      continue;
    }
    if (NameEnds(c)) return c;
    if (c == '"' || c == '\'')
      quote = c;
    else if (c == '&')
      ReadEntity(value);
    else
      Accumulate(value, char(c));
  }
}

void LXmlReader::FlushText(LXmlElement& element, LStringLongTemplate<char>& text) {
  if (text.IsEmpty()) return;
  // Line ends and tabs between tags trim away to nothing and give no node. Spaces are not trimmed,
  // so an indent of "\n  " leaves a text node of two spaces, which Write later passes over as
  // blank.
  if (!element.preserve) LXmlTrimControls(text);
  if (!text.IsEmpty()) element.AppendText(text.c_str());
  text.Clear();
}

// Reads the content of a comment, CDATA section or DOCTYPE as it stands, with no entities decoded
// and nothing trimmed, into a single text child. The terminator is checked at each '>': in
// <!--a>b--> the first follows "a" and is kept, the second follows "a>b--" and closes, leaving
// "a>b".
void LXmlReader::ParseSpecial(LXmlElement& element) {
  const char* name = element.Name();
  bool comment = strcmp(name, "!--") == 0;
  bool cdata = strcmp(name, "![CDATA[") == 0;
  LStringLongTemplate<char> content;
  content.AssignText("");
  bool inBrackets = false;
  for (;;) {
    int c = NextChar();
    if (c == 0) {
      Error("(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your element properly.", name,
            name);
      return;
    }
    if (c == '>') {
      std::string_view s = content.View();
      if (comment && s.size() >= 2 && s.substr(s.size() - 2) == "--") {
        content.Truncate(s.size() - 2);
        break;
      }
      if (cdata && s.size() >= 2 && s.substr(s.size() - 2) == "]]") {
        content.Truncate(s.size() - 2);
        break;
      }
      // A DOCTYPE ends at the first '>' outside its square brackets, as the declarations inside
      // them have their own.
      if (!comment && !cdata && !inBrackets) break;
    } else if (!comment && !cdata) {
      if (c == '[') inBrackets = true;
      if (c == ']') inBrackets = false;
    }
    Accumulate(content, char(c));
  }
  if (!comment && !cdata && strstr(content.c_str(), "<!ENTITY")) {
    // Declared entities are never expanded, and a document that declares them is refused: such
    // documents are the carriers of external-entity and entity-expansion attacks.
    Error("Entity declarations in <!DOCTYPE> are refused; this reader does not expand entities.");
    Stop();
    return;
  }
  element.AppendText(content.c_str());
}

// endChar is the byte that ended the tag's name, so the loop starts as if it had just read it. For
// <a b="1"/> it comes in as ' '; b then ends with '=', its value ends with '/', which sets empty,
// and the next, empty name ends with '>', which leaves the loop.
void LXmlReader::ParseTag(LXmlElement& element, int endChar, int depth) {
  const char* name = element.Name();
  if (endChar == kSpecialName) {
    ParseSpecial(element);
    return;
  }
  if (name[0] == '!') {
    // No terminator is known for any other declaration: it reads to the end of the text.
    while (NextChar() != 0) {
    }
    Error("(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your element properly.", name,
          name);
    return;
  }
  bool empty = false;
  int c = endChar;
  const size_t firstAttribute = m_attributes.size();
  const auto giveAttributes = [&] {
    element.TakeAttributes(std::span<LXmlAttribute>(m_attributes).subspan(firstAttribute));
    m_attributes.resize(firstAttribute);
  };
  LStringShortTemplate<char> attr;
  LStringLongTemplate<char> value;
  for (;;) {
    if (c == '>') break;
    if (c == 0) {
      Error("Tag <%s> does not have a closing '>'", name);
      giveAttributes();
      return;
    }
    if (c == '/') empty = true;
    int ended = ReadName(attr);
    value.AssignText("");
    // Allows one space before the '='; ReadAttributeValue allows one after it. A name with no '='
    // becomes an attribute with the value "".
    if (ended == ' ' && PeekChar() == '=') ended = NextChar();
    if (ended == '=') ended = ReadAttributeValue(value);
    if (ended == kSpecialName) ended = ' ';
    // Set while the tag is still being read, so that it already holds when FlushText handles the
    // content and when AppendChild passes it on to the children.
    if (EqualsNoCase(attr.c_str(), "xml:space")) {
      element.preserve = true;
    } else if (!attr.IsEmpty()) {
      // The '?' that closes a declaration is not an attribute.
      bool closesDeclaration = name[0] == '?' && ended == '>' && attr == "?";
      if (!closesDeclaration) {
        if (ended == '>' && value.Length() > 0 && value.c_str()[value.Length() - 1] == '?') value.Truncate(value.Length() - 1);
        // attr and value are reused for the next attribute, so both are copied into the store
        // before they are listed.
        LXmlStore& store = element.Store();
        m_attributes.push_back({store.KeepName(attr.View()), store.Keep(value.View())});
      }
    }
    c = ended;
  }
  // Must come before ParseContent: the tags inside add to the same m_attributes, and this
  // element's part has to be gone from it by then.
  giveAttributes();
  if (empty || name[0] == '!' || name[0] == '?') return;
  ParseContent(element, depth);
}

// Reads until the end tag of element or the end of the text, and calls itself through ParseTag for
// each child. Earlier children are dropped first, so an element can be parsed into again. The wait
// handler is asked between pieces of content, once at least 512 bytes have passed; one long tag or
// comment is read without asking.
void LXmlReader::ParseContent(LXmlElement& element, int depth) {
  element.RemoveChildren();
  LStringLongTemplate<char> text;
  LStringShortTemplate<char> name;
  for (;;) {
    if (m_stopped) break;
    if (m_pos - m_lastIdle >= 512) {
      m_lastIdle = m_pos;
      if (m_wait.Idle()) {
        m_cancelled = true;
        Stop();
        break;
      }
    }
    int c = NextChar();
    if (c == '&') {
      ReadEntity(text);
      continue;
    }
    if (c == 0) {
      // An element that is text has no tag to be closed by, so for it the end of the text is the
      // normal end.
      if (!element.IsText() && !m_stopped)
        Error("(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your element properly.",
              element.Name(), element.Name());
      break;
    }
    if (c != '<') {
      Accumulate(text, char(c));
      continue;
    }
    int ended = ReadName(name);
    if (!name.IsEmpty()) {
      // The text gathered so far must become a node before the child is appended, or the two would
      // change order.
      FlushText(element, text);
      // Each level of nesting takes stack through ParseTag and ParseContent, so the limit also
      // bounds the stack a document can use.
      if (depth + 1 > kLXmlMaxDepth) {
        Error("Elements are nested more than %d levels deep.", kLXmlMaxDepth);
        Stop();
        break;
      }
      LXmlElement* child = element.AppendChild(name.c_str());
      ParseTag(*child, ended, depth + 1);
      continue;
    }
    if (ended == '/') {
      // An end tag closes the current element even when its name differs; the mismatch is only
      // reported. In <a><b></a> the end tag closes b, and a then meets the end of the text, but
      // the error kept is the first one.
      LStringShortTemplate<char> endName;
      int last = ReadName(endName);
      if (element.IsText())
        Error("Misplaced </%s> which does not match a <%s>.", endName.c_str(), endName.c_str());
      else if (strcmp(element.Name(), endName.c_str()) != 0)
        Error("Element <%s> should be terminated with </%s>, was with %s. Check you have terminated your element "
              "properly.",
              element.Name(), element.Name(), endName.c_str());
      while (last != '>' && last != 0) last = NextChar();
      break;
    }
    Error("Misplaced < without name. Use &lt; instead of < if appropriate.");
    break;
  }
  // All ways out of the loop arrive here, so text before an end tag, an error or a cancel is still
  // kept in the tree.
  FlushText(element, text);
}

int LXmlElement::ParseText(LWaitHandler& wait, const char* text, LStringShortTemplate<char>& error) {
  return ParseTextAt(wait, text, 1, 1, error);
}

// Returns 1 when the wait handler cancelled and 0 otherwise, malformed text included: the caller
// must look at error to learn whether the parse succeeded. What was read before an error or a
// cancel stays in the tree.
int LXmlElement::ParseTextAt(LWaitHandler& wait, const char* text, int line, int column,
                             LStringShortTemplate<char>& error) {
  // Error writes only into an empty string, so one left from an earlier call would hide the errors
  // of this parse.
  error.Clear();
  LXmlReader reader(wait, text ? text : "", error, line, column);
  reader.ParseContent(*this, 0);
  if (reader.Cancelled()) return 1;
  // A text shorter than 512 bytes never reaches the check in ParseContent, so the handler is asked
  // at least once here.
  return wait.Idle() ? 1 : 0;
}

// ---- The writer ----

namespace {

// True for an empty string too.
bool OnlyBlank(const char* s) {
  for (; *s; ++s)
    if (*s != '\t' && *s != '\r' && *s != '\n' && *s != ' ') return false;
  return true;
}

// A negative n, the inline mode of Write, writes nothing.
void Tabs(LStringLongTemplate<char>& out, int n) {
  for (int i = 0; i < n; ++i) out.AppendChar('\t');
}

// Writes text escaped with every CR, LF, CR LF and LF CR as one "\n".
void WriteLines(LStringLongTemplate<char>& out, const char* text) {
  LStringLongTemplate<char> line;
  line.AssignText("");
  for (const char* p = text;; ++p) {
    if (*p == '\r' || *p == '\n' || *p == 0) {
      LXmlAppendEscaped(out, line.c_str());
      line.Clear();
      if (!*p) return;
      out.AppendChar('\n');
      char pair = *p == '\r' ? '\n' : '\r';
      if (p[1] == pair) ++p;
      continue;
    }
    Accumulate(line, *p);
  }
}

}  // namespace

// indent is the number of tabs before the tag; a negative one asks for inline output. Returns
// false only for a text node that is empty or blank, which is not written.
bool LXmlElement::Write(LStringLongTemplate<char>& out, int indent) const {
  bool inlineMode = indent < 0;
  if (IsText()) {
    const char* t = GetText();
    if (!*t || OnlyBlank(t)) return false;
    WriteLines(out, t);
    return true;
  }
  const char* name = Name();
  Tabs(out, indent);
  out.AppendChar('<');
  out.Append(name);
  if (name[0] == '!') {
    // The content goes out unescaped, since ParseSpecial stored it undecoded. It also holds any
    // blank after the marker, so "<!DOCTYPE" and " html" join correctly.
    for (const LXmlElement* c = children; c; c = c->next) out.Append(c->GetText());
    if (strcmp(name, "!--") == 0)
      out.Append("-->");
    else if (EqualsNoCase(name, "![CDATA["))
      out.Append("]]>");
    else
      out.AppendChar('>');
    if (!inlineMode) out.AppendChar('\n');
    return true;
  }
  // An XML declaration must name its version first, but attributes are sorted by name and would
  // give encoding, standalone, version. The version is therefore written ahead and passed over
  // below; the sorted order of the other two is already the required one.
  bool declaration = strcmp(name, "?xml") == 0;
  if (declaration) {
    for (const LXmlAttribute& a : Attributes()) {
      if (EqualsNoCase(a.name, "version") && *a.value) {
        out.Append(" version=\"");
        LXmlAppendEscaped(out, a.value);
        out.AppendChar('"');
        break;
      }
    }
  }
  for (const LXmlAttribute& a : Attributes()) {
    if (declaration && EqualsNoCase(a.name, "version")) continue;
    out.AppendChar(' ');
    out.Append(a.name);
    out.Append("=\"");
    LXmlAppendEscaped(out, a.value);
    out.AppendChar('"');
  }
  // The children decide the form: with an element among them each goes to its own indented place,
  // with text alone everything stays on the tag's line, and with neither the tag closes itself. An
  // element holding just blanks is thus written as <a/>.
  bool hasElement = false, hasText = false;
  for (const LXmlElement* c = children; c; c = c->next) {
    if (!c->IsText())
      hasElement = true;
    else if (!OnlyBlank(c->GetText()))
      hasText = true;
  }
  if (hasElement) {
    out.AppendChar('>');
    if (!inlineMode) out.AppendChar('\n');
    // The indentation added around text consists of tabs and newlines, which LXmlTrimControls
    // removes when the result is read back, unless the element preserves its space.
    for (const LXmlElement* c = children; c; c = c->next) c->Write(out, inlineMode ? -1 : indent + 1);
    Tabs(out, indent);
    out.Append("</");
    out.Append(name);
    out.Append(">\n");
  } else if (hasText) {
    out.AppendChar('>');
    for (const LXmlElement* c = children; c; c = c->next) c->Write(out, -1);
    out.Append("</");
    out.Append(name);
    out.Append(">\n");
  } else {
    out.Append(name[0] == '?' ? "?>" : "/>");
    if (!inlineMode) out.AppendChar('\n');
  }
  return true;
}

void LXmlElement::WriteChildren(LStringLongTemplate<char>& out) const {
  for (const LXmlElement* c = children; c; c = c->next) c->Write(out, 0);
}

// ---- Loading a file ----

namespace {

// The declared encoding of an unmarked text: the value of "encoding" in an XML declaration at the
// very start, or empty when there is none.
std::string_view DeclaredEncoding(std::string_view text) {
  // The blank after "<?xml" is required so that an instruction such as <?xml-stylesheet is not
  // taken for the declaration.
  if (text.substr(0, 6) != "<?xml " && text.substr(0, 6) != "<?xml\t" && text.substr(0, 6) != "<?xml\r" &&
      text.substr(0, 6) != "<?xml\n")
    return {};
  const size_t close = text.find("?>");
  if (close == std::string_view::npos) return {};
  std::string_view declaration = text.substr(0, close);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  auto skipBlanks = [&] {
    while (at < declaration.size() && strchr(" \t\r\n", declaration[at])) ++at;
  };
  skipBlanks();
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  skipBlanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const char quote = declaration[at++];
  const size_t end = declaration.find(quote, at);
  if (end == std::string_view::npos) return {};
  return declaration.substr(at, end - at);
}

// Compares whole names without regard to case. The length is checked first because name is a view
// into the declaration with no zero at its end.
bool IsOneOf(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (name.size() == strlen(candidate) && strncasecmp(name.data(), candidate, name.size()) == 0) return true;
  }
  return false;
}

enum class DeclaredCharset { kUtf8, kLatin1, kWindows1252, kUnknown };

DeclaredCharset CharsetOf(std::string_view name) {
  // No name means UTF-8, the default of XML. The UTF-16 names belong here as well: a declaration
  // found by comparing single bytes cannot itself be in UTF-16, so the text needs no conversion.
  if (name.empty() || IsOneOf(name, {"UTF-8", "UTF8", "US-ASCII", "ASCII", "UTF-16", "UTF-16LE", "UTF-16BE"}))
    return DeclaredCharset::kUtf8;
  if (IsOneOf(name, {"ISO-8859-1", "ISO_8859-1", "ISO8859-1", "LATIN1", "LATIN-1", "L1"})) return DeclaredCharset::kLatin1;
  if (IsOneOf(name, {"WINDOWS-1252", "CP1252"})) return DeclaredCharset::kWindows1252;
  return DeclaredCharset::kUnknown;
}

// XML cannot hold U+0000, and the reader would take a zero byte for the end of the text: the
// first one is reported where the reader would have met it (lines counted as the reader counts
// them: CR, LF, CR LF and LF CR each end one line).
void ZeroByteError(int line, int column, LStringShortTemplate<char>& error) {
  char message[LStringShortTemplate<char>::kSize];
  LFormatToBuffer(message, sizeof message, "Ln %d, Col %d: The file holds a NUL character, which XML does not allow",
                  line, column);
  error.Assign(message);
}

bool ReportZeroByte(const LStringLongTemplate<char>& text, LStringShortTemplate<char>& error) {
  const char* begin = text.c_str();
  const char* zero = static_cast<const char*>(memchr(begin, 0, text.Length()));
  if (!zero) return false;
  int line = 1, column = 1;
  for (const char* p = begin; p < zero; ++p) {
    if (*p == '\r' || *p == '\n') {
      const char pair = *p == '\r' ? '\n' : '\r';
      // The second half of a pair counts only when it stands before the zero, as nothing from the
      // zero on is looked at.
      if (p + 1 < zero && p[1] == pair) ++p;
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  ZeroByteError(line, column, error);
  return true;
}

}  // namespace

// Returns 2 when the file can't be loaded, 1 when the wait handler cancelled, and 0 once the
// content was looked at. With 0, error still tells whether the content was well formed.
int LLoadXmlFile(LXmlElement& root, LWaitHandler& wait, const char* path, LStringShortTemplate<char>& error) {
  char message[LStringShortTemplate<char>::kSize];
  if (!LFileExists(path)) {
    LFormatToBuffer(message, sizeof message, "File does not exist: %s", path);
    error.Assign(message);
    return 2;
  }
  // Parsing needs up to about 20 bytes of memory per byte of file; a size that can't be read counts as 0.
  struct stat st;
  const bool known = stat(path, &st) == 0;
  // A FIFO, a device or a folder is no XML file: reading one could block or never end.
  if (known && !S_ISREG(st.st_mode)) {
    LFormatToBuffer(message, sizeof message, "Not a regular file: %s", path);
    error.Assign(message);
    return 2;
  }
  uint64_t size = known ? uint64_t(st.st_size) : 0;
  // The product is taken in 128 bits so that no file size can overflow it. A file of 100 MB needs
  // more than 2000 MB available.
  if ((unsigned __int128)size * 20 >= LGetAvailableMemory()) {
    LFormatToBuffer(message, sizeof message, "Not enough memory available to load %s", path);
    error.Assign(message);
    return 2;
  }
  if (wait.Idle()) return 1;
  LStringLongTemplate<char> bytes, text;
  if (!LReadWholeFile(path, bytes)) {
    LFormatToBuffer(message, sizeof message, "Cannot open xml file: %s", path);
    error.Assign(message);
    return 2;
  }
  const LTextMark mark = LDecodeTextBytes(bytes, text);
  bytes = LStringLongTemplate<char>();  // a converted file is not held twice while it is parsed
  // A byte order mark decides the encoding by itself; the declaration is consulted only without
  // one.
  if (mark == LTextMark::kNone) {
    const std::string_view declared = DeclaredEncoding(text.View());
    switch (CharsetOf(declared)) {
      case DeclaredCharset::kUtf8: break;
      case DeclaredCharset::kLatin1: LAssignLatin1(text, text.View(), false); break;
      case DeclaredCharset::kWindows1252: LAssignLatin1(text, text.View(), true); break;
      case DeclaredCharset::kUnknown: {
        // The copy supplies the terminating zero that the view lacks, and the cut at 64 bytes
        // keeps an overlong name from filling the message.
        const std::string name(declared.substr(0, 64));
        LFormatToBuffer(message, sizeof message,
                        "The encoding \"%s\" of %s cannot be read: use UTF-8, UTF-16, ISO-8859-1 or Windows-1252",
                        name.c_str(), path);
        error.Assign(message);
        return 2;
      }
    }
  }
  if (wait.Idle()) return 1;
  // Must come before ParseText, whose reader measures the text with strlen and would take the part
  // before the zero for the whole. It returns 0 with error set, as for any other malformed
  // content.
  if (ReportZeroByte(text, error)) return 0;
  return root.ParseText(wait, text.c_str(), error);
}

// ---- The node stream ----

LXmlNodeStream::~LXmlNodeStream() {
  if (m_fd >= 0) close(m_fd);
}

// Starts over completely, so one stream can be opened on several files in turn. Returns 0 when the
// file is open and 2 with error set when it is not.
int LXmlNodeStream::Open(const char* path, LStringShortTemplate<char>& error) {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_held.clear();
  m_at = 0;
  m_ended = m_failed = m_tooLong = m_wholeLoad = false;
  m_line = m_column = 1;
  m_path = path ? path : "";
  char message[LStringShortTemplate<char>::kSize];
  if (!LFileExists(m_path.c_str())) {
    LFormatToBuffer(message, sizeof message, "File does not exist: %s", m_path.c_str());
    error.Assign(message);
    return 2;
  }
  struct stat st;
  if (stat(m_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    LFormatToBuffer(message, sizeof message, "Not a regular file: %s", m_path.c_str());
    error.Assign(message);
    return 2;
  }
  m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) {
    LFormatToBuffer(message, sizeof message, "Cannot open xml file: %s", m_path.c_str());
    error.Assign(message);
    return 2;
  }
  // The marks and the declaration stand at the very start.
  while (m_held.size() < 4096 && Fill()) {
  }
  const std::string_view start(m_held);
  // NodeEnd looks for marks byte by byte, which works for UTF-8 but not for two-byte characters,
  // so such a file is flagged to be loaded whole. Another declared encoding is flagged below,
  // since nodes are given out unconverted. Open still returns 0, and Next does not look at the
  // flag.
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") {
    m_wholeLoad = true;
  } else {
    if (start.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;
    m_wholeLoad = CharsetOf(DeclaredEncoding(std::string_view(m_held).substr(m_at))) != DeclaredCharset::kUtf8;
  }
  return 0;
}

// Appends the next piece of the file to m_held. False means the end or a failed read, which
// m_failed tells apart. Growing can move the bytes, so places are kept as indexes and not as
// pointers.
bool LXmlNodeStream::Fill() {
  if (m_ended || m_fd < 0) return false;
  char block[65536];
  for (;;) {
    const ssize_t n = read(m_fd, block, sizeof block);
    if (n > 0) {
      m_held.append(block, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) m_failed = true;
    m_ended = true;
    return false;
  }
}

// Gives the byte at an index of m_held, reading on as needed, or -1 at the end, on a failed read
// or beyond the size limit. index must not lie before m_at: the unsigned difference would wrap and
// count as too long.
int LXmlNodeStream::At(size_t index) {
  if (index - m_at > kMaxNodeBytes) {
    m_tooLong = true;
    return -1;
  }
  while (index >= m_held.size())
    if (!Fill()) return -1;
  return static_cast<unsigned char>(m_held[index]);
}

// Gives the index of the mark's first byte, or npos. If "-->" is sought and the held bytes end in
// "--", the next search starts at size - 3 + 1, which is the first of those dashes, so the mark is
// found after the next read without searching everything again.
size_t LXmlNodeStream::Find(size_t from, const char* mark) {
  const size_t length = strlen(mark);
  for (size_t at = from;;) {
    const size_t found = m_held.find(mark, at, length);
    if (found != std::string::npos && found - m_at <= kMaxNodeBytes) return found;
    if (found != std::string::npos || m_held.size() - m_at > kMaxNodeBytes) break;
    // A mark cut by the end of what is held is found once more is read.
    if (m_held.size() >= length) at = std::max(at, m_held.size() - length + 1);
    if (!Fill()) return std::string::npos;
  }
  m_tooLong = true;
  return std::string::npos;
}

// Finds the '>' that closes a tag, passing over any in quotes, as in <a b="x>y">. With bracketed
// set, those inside a DOCTYPE's square brackets are passed over too.
size_t LXmlNodeStream::TagEnd(size_t from, bool bracketed) {
  char quote = 0;
  int brackets = 0;
  for (size_t i = from;; ++i) {
    const int c = At(i);
    if (c < 0) return std::string::npos;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = static_cast<char>(c);
    } else if (bracketed && (c == '[' || c == ']')) {
      brackets += c == '[' ? 1 : -1;
    } else if (c == '>' && brackets <= 0) {
      return i;
    }
  }
}

// Gives the index just past the node that starts at m_at, which must be a '<'. On npos, m_tooLong
// and m_failed tell a node over the limit or a failed read from a file that ends inside the node.
size_t LXmlNodeStream::NodeEnd() {
  const auto startsWith = [this](size_t at, const char* text) {
    for (size_t k = 0; text[k]; ++k)
      if (At(at + k) != static_cast<unsigned char>(text[k])) return false;
    return true;
  };
  // The end of the node: the index past its last byte, or npos when the file ends inside it.
  const auto past = [](size_t at, size_t markLength) { return at == std::string::npos ? at : at + markLength; };
  const size_t start = m_at;
  // The order matters: "<!" also begins comments and CDATA sections, so it is tried after them.
  if (startsWith(start, "<?")) return past(Find(start + 2, "?>"), 2);
  if (startsWith(start, "<!--")) return past(Find(start + 4, "-->"), 3);
  if (startsWith(start, "<![CDATA[")) return past(Find(start + 9, "]]>"), 3);
  if (startsWith(start, "<!")) return past(TagEnd(start + 2, true), 1);
  if (startsWith(start, "</")) return past(Find(start + 2, ">"), 1);
  // An element: its start tag, then tags and text until the depth falls back to nothing.
  int depth = 0;
  // In <a><b/>x</a> the depth becomes 1 at <a>, stays there over <b/> and x, and falls to 0 at
  // </a>, giving 12. Comments, CDATA sections and instructions are skipped whole so that tags
  // inside them are not counted. Names are not matched here; the parser does that.
  for (size_t i = start;;) {
    const int c = At(i);
    if (c < 0) return std::string::npos;
    if (c != '<') {
      ++i;
      continue;
    }
    if (startsWith(i, "</")) {
      i = past(TagEnd(i + 2, false), 1);
      if (i == std::string::npos || --depth <= 0) return i;
    } else if (startsWith(i, "<!--")) {
      i = past(Find(i + 4, "-->"), 3);
    } else if (startsWith(i, "<![CDATA[")) {
      i = past(Find(i + 9, "]]>"), 3);
    } else if (startsWith(i, "<?")) {
      i = past(Find(i + 2, "?>"), 2);
    } else if (startsWith(i, "<!")) {
      i = past(TagEnd(i + 2, true), 1);
    } else {
      const size_t end = TagEnd(i + 1, false);
      if (end == std::string::npos) return end;
      // A '/' right before the '>' closes the element at once, so it adds no depth; at the
      // outermost level the node then ends here.
      if (m_held[end - 1] != '/') ++depth;
      i = end + 1;
      if (depth == 0) return i;
    }
    if (i == std::string::npos) return i;
  }
}

// Moves m_at to end and counts lines and columns as NextChar does, so that positions agree with
// the parser's. At a NUL it returns false with m_line and m_column still naming the NUL's own
// place.
bool LXmlNodeStream::Advance(size_t end) {
  while (m_at < end) {
    const char c = m_held[m_at++];
    if (c == 0) return false;
    if (c == '\r' || c == '\n') {
      const char pair = c == '\r' ? '\n' : '\r';
      if (At(m_at) == pair) ++m_at;
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
  }
  return true;
}

// Gives the next top-level node and the place where it starts, which ParseTextAt can take to
// report errors by their place in the file. Returns 0 with a node, 1 at the end of the file and 2
// with error set on failure.
int LXmlNodeStream::Next(LStringLongTemplate<char>& text, int* line, int* column, LStringShortTemplate<char>& error) {
  text.Clear();
  char message[LStringShortTemplate<char>::kSize];
  const auto stop = [this]() {
    // Closing the file makes the failure last: until the next Open, every call finds m_fd below 0
    // and fails again.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    return 2;
  };
  const auto failed = [&]() {
    LFormatToBuffer(message, sizeof message, "Cannot open xml file: %s", m_path.c_str());
    error.Assign(message);
    return stop();
  };
  if (m_fd < 0) return failed();
  // What was given goes once it is most of what is held (between nodes only: a node being read
  // is found by its place in what is held).
  if (m_at > (1u << 20) && m_at > m_held.size() / 2) {
    // More than half of the buffer is dropped, so fewer bytes are moved than removed, and over the
    // whole file the moving costs less than one copy of it.
    m_held.erase(0, m_at);
    m_at = 0;
  }
  // The text before the node is dropped, but for a NUL in it.
  for (;;) {
    const int c = At(m_at);
    // Running out of bytes between nodes is the normal end unless a read failed.
    if (c < 0) return m_failed ? failed() : 1;
    if (c == '<') break;
    const int at[2] = {m_line, m_column};
    if (!Advance(m_at + 1)) {
      ZeroByteError(at[0], at[1], error);
      return stop();
    }
  }
  *line = m_line;
  *column = m_column;
  // This must come before Advance moves m_at, because the node and its size limit are both
  // measured from there.
  size_t end = NodeEnd();
  if (m_tooLong) {
    LFormatToBuffer(message, sizeof message, "Ln %d, Col %d: A node of the file is longer than %u MB", *line, *column,
                    static_cast<unsigned>(kMaxNodeBytes >> 20));
    error.Assign(message);
    return stop();
  }
  if (m_failed) return failed();
  // A file that ends inside a node still gives what there is, so the parser can report the
  // unclosed element at its place.
  if (end == std::string::npos) end = m_held.size();
  text.Append(std::string_view(m_held).substr(m_at, end - m_at));
  // A NUL in the node is reported where the parser would have met it.
  const size_t zero = std::string_view(m_held).substr(m_at, end - m_at).find('\0');
  if (zero != std::string_view::npos) {
    (void)Advance(m_at + zero);
    ZeroByteError(m_line, m_column, error);
    return stop();
  }
  (void)Advance(end);
  return 0;
}
