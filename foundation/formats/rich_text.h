#pragma once
// LRichText: a UTF-8 text with character attributes in runs and paragraph attributes per
// paragraph, as an edit view keeps it and as RTF carries it (foundation/formats/rtf.h). Offsets
// are byte offsets into the UTF-8 text; callers that count UTF-16 code units convert with
// LRichText::ByteOfUnit and UnitOfByte.
//
// Invariants kept by every operation: the runs cover the text exactly, no run is empty, two
// neighbouring runs never have equal attributes (an empty text has no runs); there is one
// paragraph entry per paragraph, a paragraph ending at a line feed (so a text with n line feeds
// has n + 1 entries).
//
// Any thread; an object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LRichColor {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const LRichColor&) const = default;
};

struct LCharAttributes {
  std::string family;  // empty: the view's font
  double points = 0;   // 0: the view's font size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool hasColor = false;  // without it the text colour of the view
  LRichColor color;
  bool hasBackground = false;
  LRichColor background;
  std::string link;  // the address a click opens; empty for no link
  bool detectedLink = false;  // the link was found in the text by an edit view, not given to it
  bool operator==(const LCharAttributes&) const = default;
};

struct LParagraphAttributes {
  int alignment = 0;  // 0 left, 1 centre, 2 right, 3 justified
  float firstLineIndent = 0;  // points
  float spaceBefore = 0;
  float spaceAfter = 0;
  bool operator==(const LParagraphAttributes&) const = default;
};

struct LRichRun {
  size_t length = 0;  // bytes
  LCharAttributes attributes;
  bool operator==(const LRichRun&) const = default;
};

class LRichText {
 public:
  LRichText() { m_paragraphs.emplace_back(); }
  // Plain text in one set of attributes; every paragraph takes paragraph.
  LRichText(std::string text, const LCharAttributes& attributes,
            const LParagraphAttributes& paragraph = LParagraphAttributes());

  const std::string& Text() const { return m_text; }
  const std::vector<LRichRun>& Runs() const { return m_runs; }
  const std::vector<LParagraphAttributes>& Paragraphs() const { return m_paragraphs; }
  bool operator==(const LRichText&) const = default;

  // ---- Building (the RTF reader) ----
  // Appends text in attributes; a line feed ends the present paragraph, which takes paragraph,
  // as does the last one when no line feed follows.
  void Append(const std::string& text, const LCharAttributes& attributes);
  void SetLastParagraph(const LParagraphAttributes& paragraph) { m_paragraphs.back() = paragraph; }

  // ---- Editing ----
  // Replaces length bytes at start with text in attributes; start and length are cut to the
  // text. The paragraphs the replaced bytes touched become one with the first one's attributes,
  // and each line feed of text starts a paragraph with those attributes too.
  void Replace(size_t start, size_t length, const std::string& text, const LCharAttributes& attributes);

  // ---- Character attributes ----
  // The attributes of the byte at offset (the last byte's at or beyond the end; the default ones
  // for an empty text).
  const LCharAttributes& AttributesAt(size_t offset) const;
  // The run holding offset as [*start, *end) limited to [from, to); false when offset lies outside.
  bool RunAt(size_t offset, size_t from, size_t to, size_t* start, size_t* end) const;
  // Calls change on a copy of the attributes of each run part within [start, start + length) and
  // stores the result; neighbours with equal attributes merge afterwards.
  template <typename F>
  void ChangeAttributes(size_t start, size_t length, F change) {
    if (!SplitRange(start, length)) return;
    size_t pos = 0;
    for (LRichRun& run : m_runs) {
      if (pos >= start && pos < start + length) change(run.attributes);
      pos += run.length;
    }
    Merge();
  }
  // The runs of [start, start + length), cut to it.
  std::vector<LRichRun> RunsIn(size_t start, size_t length) const;

  // ---- Paragraphs ----
  size_t ParagraphCount() const { return m_paragraphs.size(); }
  // The paragraph that holds the byte at offset (a line feed belongs to the paragraph it ends).
  size_t ParagraphOf(size_t offset) const;
  // The first byte of paragraph index and the byte after its line feed (or the text's end).
  void ParagraphBounds(size_t index, size_t* start, size_t* end) const;
  LParagraphAttributes& Paragraph(size_t index) { return m_paragraphs[index]; }
  const LParagraphAttributes& Paragraph(size_t index) const { return m_paragraphs[index]; }

  // ---- UTF-16 code units ----
  // The byte where unit offset unit starts (the text's length at or beyond its end).
  size_t ByteOfUnit(size_t unit) const;
  size_t UnitOfByte(size_t byte) const;
  size_t UnitLength() const { return UnitOfByte(m_text.size()); }

 private:
  // Makes start and start + length run boundaries; false when the range is empty or outside.
  bool SplitRange(size_t start, size_t length);
  void SplitAt(size_t offset);
  void Merge();

  std::string m_text;
  std::vector<LRichRun> m_runs;
  std::vector<LParagraphAttributes> m_paragraphs;
};
