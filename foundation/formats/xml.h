#pragma once
// The system's own small XML reader and writer: a forgiving, non-validating reader that builds a
// tree of LXmlElement nodes and reports the first syntax error with its line and column, and a
// writer that turns a tree back into indented XML.
//
// Safe forms: the reader expands only the five predefined entities and character references (any
// other reference stops the parse with an error); it
// never fetches anything named by the document, and a document type that declares entities is
// refused (error, parsing stops), so neither external entities nor growing entity expansions can
// be used against it. Elements nested deeper than kLXmlMaxDepth stop the parse with an error, so a
// crafted file cannot exhaust the stack.
//
// A tree belongs to the thread that built it; loading and writing may run on any thread. A tree
// costs a small multiple of the text it was read from: its nodes, names, texts and attribute lists
// are laid one after another in a few large blocks of its document, and each distinct name of
// elements and attributes is mostly held once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/string.h"

class LWaitHandler;

// Elements nested deeper than this are refused.
constexpr int kLXmlMaxDepth = 256;

// One attribute of an element: its name and value, both held by the document.
struct LXmlAttribute {
  const char* name;
  const char* value;
};

// The memory of one document: its nodes, names, texts and attribute lists, taken from blocks that
// are freed together when the document goes.
class LXmlStore;

// One node: an element (it has a name) or a text node (it has none). Comments, CDATA sections and
// the document type are elements named "!--", "![CDATA[" and "!DOCTYPE" with one text child
// holding their raw content; a name beginning with '?' is a processing instruction with attributes.
//
// A node made on its own (as a variable) is a document: it owns the memory of every node below it,
// which is freed with it; the nodes below it are never deleted one by one. Parsing into a document
// or removing its children frees what its old children held.
class LXmlElement {
 public:
  LXmlElement() = default;
  ~LXmlElement();
  LXmlElement(const LXmlElement&) = delete;
  LXmlElement& operator=(const LXmlElement&) = delete;

  bool IsText() const { return !m_named; }
  const char* Name() const { return m_named ? m_chars : ""; }
  void SetName(const char* name);
  // The node's own text, else the text of its first child, else "".
  const char* GetText() const;
  // A text node's text; an element's children become one text node holding text.
  void SetText(const char* text);

  LXmlElement* Next() const { return next; }
  LXmlElement* FirstChild() const { return children; }

  // The first child whose name equals name exactly (text nodes compare as the empty name), or null.
  LXmlElement* FindChild(const char* name) const;
  // The text of the first child named name (its own, else its first child's, else ""); for a
  // matching text node its text or def when it has none; def when there is no such child. Cut to
  // 259 bytes.
  void GetChildText(const char* name, const char* def, LStringShortTemplate<char>& out) const;
  // The same text read as a base-10 integer; def when there is no such child.
  int GetChildInt(const char* name, int def) const;
  // Appends a named child (preserve taken from this element) after the last child and returns it.
  LXmlElement* AppendChild(const char* name);
  // Appends a text node after the last child and returns it.
  LXmlElement* AppendText(const char* text);
  // Drops every child (and, for a document, frees what they held).
  void RemoveChildren();

  // Attributes, ordered by name (byte order). A repeated name replaces the value.
  void SetAttribute(const char* name, const char* value);
  // The value, or null when there is no such attribute.
  const char* FindAttribute(const char* name) const;
  std::span<const LXmlAttribute> Attributes() const { return {m_attributes, m_attributeCount}; }

  // Appends the node and its subtree as XML. indent >= 0 writes that many tabs before the start
  // tag and one more per level; a negative indent writes the subtree inline. Returns false (and
  // writes nothing) for a text node that holds nothing but tabs, line ends and blanks.
  bool Write(LStringLongTemplate<char>& out, int indent) const;
  // Writes every child of a document root with indent 0.
  void WriteChildren(LStringLongTemplate<char>& out) const;

  // Parses text (UTF-8, zero-terminated) as the content of this element, replacing its children.
  // The first syntax error goes into error as "Ln LINE, Col COLUMN: MESSAGE" (error is cleared
  // first); the tree holds what was understood. Returns 0, or 1 when the wait handler cancelled
  // (asked every 512 characters).
  int ParseText(LWaitHandler& wait, const char* text, LStringShortTemplate<char>& error);
  // The same for text that stood at line and column of a file: errors name their place in the file.
  int ParseTextAt(LWaitHandler& wait, const char* text, int line, int column, LStringShortTemplate<char>& error);

 private:
  friend class LXmlReader;
  friend class LXmlChildIterator;
  friend class LXmlStore;
  // The document's memory, made when the document first needs it.
  LXmlStore& Store();
  void AppendNode(LXmlElement* node);
  // Takes attributes (names and values held by the document already), ordered by name with the
  // last of a repeated name kept.
  void TakeAttributes(std::span<LXmlAttribute> attributes);

  LXmlElement* next = nullptr;
  LXmlElement* children = nullptr;
  LXmlElement* m_lastChild = nullptr;  // the last of children, so appending does not walk the list
  LXmlStore* m_store = nullptr;        // the document's memory (its owner is the document node)
  const char* m_chars = nullptr;       // an element's name or a text node's text; null: none
  const LXmlAttribute* m_attributes = nullptr;
  uint32_t m_attributeCount = 0;
  bool m_named = false;
  bool m_ownsStore = false;

 public:
  // When false, text read directly inside this element loses its leading and trailing bytes 1-31.
  // A new child takes its parent's value; an "xml:space" attribute sets it; the caller chooses the
  // root's value. (Last, so that the node packs into 56 bytes.)
  bool preserve = false;
};

// Walks the children of one name: First places the iterator on the first such child; Next moves on
// to the following one. Current() is null at the end.
class LXmlChildIterator {
 public:
  LXmlElement* First(const LXmlElement& element, const char* name);
  bool Next();
  LXmlElement* Current() const { return m_current; }

 private:
  LXmlElement* m_current = nullptr;
  LStringShortTemplate<char> m_name;
};

// Loads an XML file into root (a nameless element). Returns 2 with "File does not exist: PATH",
// "Not a regular file: PATH" (a FIFO or a device is never opened for reading), "Not enough memory
// available to load PATH", "Cannot open xml file: PATH" or, for a declared encoding it cannot
// read, a text naming it, in error; 1 when the wait handler cancelled; else 0, with the first
// syntax error (if any) left in error. A NUL character anywhere in the file is such an error, with
// its line and column. UTF-16 files with a byte-order mark are converted to UTF-8; a UTF-8
// byte-order mark is dropped; an unmarked file that declares ISO-8859-1 or Windows-1252 is
// converted from it, one that declares UTF-8, US-ASCII or UTF-16 (or nothing) is read as UTF-8.
int LLoadXmlFile(LXmlElement& root, LWaitHandler& wait, const char* path, LStringShortTemplate<char>& error);

// Reads an XML file one top-level node at a time (an element with everything it holds, a comment,
// a processing instruction, a document type), so that a file of any length is read in the memory
// of its largest node. Text between the nodes is read and dropped. Only a UTF-8 file is read so:
// one marked UTF-16, or declaring ISO-8859-1 or Windows-1252 or an encoding the reader cannot
// read, is for LLoadXmlFile (WholeLoadNeeded). A node that the file ends inside of is given as far
// as it goes, for the parser to report where it stops.
class LXmlNodeStream {
 public:
  // A node longer than this is refused.
  static constexpr size_t kMaxNodeBytes = 32u << 20;

  LXmlNodeStream() = default;
  ~LXmlNodeStream();
  LXmlNodeStream(const LXmlNodeStream&) = delete;
  LXmlNodeStream& operator=(const LXmlNodeStream&) = delete;

  // Opens path with the refusals of LLoadXmlFile ("File does not exist: PATH", "Not a regular file:
  // PATH", "Cannot open xml file: PATH"): 0, or 2 with the message in error. Reading starts at the
  // beginning; a second Open of the same path starts it again.
  int Open(const char* path, LStringShortTemplate<char>& error);
  // The file is not UTF-8 as it stands: LLoadXmlFile reads it.
  bool WholeLoadNeeded() const { return m_wholeLoad; }
  // The next node into text, with the line and column of its first byte: 0; 1 at the end of the
  // file; 2 with the message in error for a NUL character (as LLoadXmlFile words it), a node longer
  // than kMaxNodeBytes, or a failed read. Reading stops after a 2.
  int Next(LStringLongTemplate<char>& text, int* line, int* column, LStringShortTemplate<char>& error);

 private:
  // Reads more of the file behind what is held; false at its end or on a failed read.
  bool Fill();
  // The byte at index of m_held, reading more when needed; -1 past the end of the file or of a
  // node's longest length from m_at (m_tooLong then set).
  int At(size_t index);
  // The index of the first mark at or after from, reading more as needed; npos when the file ends
  // first (or the node grows too long).
  size_t Find(size_t from, const char* mark);
  // The index of the '>' that ends the tag whose name starts at from (quoted values skipped; with
  // bracketed, a '>' within brackets too, as in a document type's declarations).
  size_t TagEnd(size_t from, bool bracketed);
  // The index past the node that starts at m_at; npos when the file ends inside it.
  size_t NodeEnd();
  // Moves m_at to end, counting lines as the parser does (CR, LF, CR LF and LF CR end one line);
  // false at a NUL.
  bool Advance(size_t end);

  std::string m_path;
  int m_fd = -1;
  bool m_wholeLoad = false;
  bool m_failed = false;  // a read failed
  std::string m_held;     // the bytes read; those from m_at not yet given
  size_t m_at = 0;
  bool m_ended = false;
  int m_line = 1;  // of m_at
  int m_column = 1;
  bool m_tooLong = false;
};

// Appends text with " & < > written as &quot; &amp; &lt; &gt;; every other byte is copied.
void LXmlAppendEscaped(LStringLongTemplate<char>& out, const char* text);
void LXmlAppendEscaped(std::string& out, std::string_view text);

// Removes leading and trailing bytes 1 to 31 in place; blanks stay.
void LXmlTrimControls(LStringLongTemplate<char>& text);
