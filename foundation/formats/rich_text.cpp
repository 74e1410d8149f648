// The rich text model: building, replacing, run splitting and merging, paragraphs and UTF-16
// offsets.
#include "foundation/formats/rich_text.h"

#include <algorithm>

namespace {

// Edits one text whose attributes lie in two side lists: runs that cover it by byte length, and
// one entry per paragraph. Neither list stores positions, so lookups add up run lengths or count
// line feeds from the start of the text. An edit cuts runs at the edges of its range with SplitAt,
// changes what lies between, and lets Merge join equal neighbours again. Paragraph entries follow
// the line feeds added or removed, which is why Replace counts them before it touches the text.
const LCharAttributes kDefaultAttributes;

size_t CountLineFeeds(const char* p, size_t n) { return static_cast<size_t>(std::count(p, p + n, '\n')); }

}  // namespace

// One paragraph must exist before Append runs, because Append copies the last entry for each line
// feed. An empty text keeps that single paragraph and has no runs.
LRichText::LRichText(std::string text, const LCharAttributes& attributes, const LParagraphAttributes& paragraph) {
  m_paragraphs.assign(1, paragraph);
  Append(text, attributes);
  for (LParagraphAttributes& p : m_paragraphs) p = paragraph;
}

void LRichText::Append(const std::string& text, const LCharAttributes& attributes) {
  if (text.empty()) return;
  // Growing the last run on equal attributes keeps neighbours different without a call to Merge.
  if (!m_runs.empty() && m_runs.back().attributes == attributes)
    m_runs.back().length += text.size();
  else
    m_runs.push_back({text.size(), attributes});
  m_text += text;
  size_t feeds = CountLineFeeds(text.data(), text.size());
  // The paragraph a line feed ends keeps its attributes; the new one starts with the same.
  for (size_t i = 0; i < feeds; ++i) m_paragraphs.push_back(m_paragraphs.back());
}

// An offset on a run boundary or beyond the end changes nothing, so no empty run arises. A run of
// 5 bytes cut at 2 becomes runs of 2 and 3 with equal attributes, which stay that way until the
// caller runs Merge.
void LRichText::SplitAt(size_t offset) {
  size_t pos = 0;
  for (size_t i = 0; i < m_runs.size(); ++i) {
    size_t end = pos + m_runs[i].length;
    if (offset > pos && offset < end) {
      LRichRun tail{end - offset, m_runs[i].attributes};
      m_runs[i].length = offset - pos;
      m_runs.insert(m_runs.begin() + static_cast<long>(i) + 1, std::move(tail));
      return;
    }
    if (offset <= pos) return;
    pos = end;
  }
}

bool LRichText::SplitRange(size_t start, size_t length) {
  // The start test comes first so that the subtraction cannot wrap below zero.
  if (length == 0 || start >= m_text.size() || length > m_text.size() - start) return false;
  SplitAt(start);
  SplitAt(start + length);
  return true;
}

// Compacts in place: out is the number of finished runs, and each later run is dropped, added to
// the last finished one, or moved down to out.
void LRichText::Merge() {
  size_t out = 0;
  for (size_t i = 0; i < m_runs.size(); ++i) {
    if (m_runs[i].length == 0) continue;
    if (out > 0 && m_runs[out - 1].attributes == m_runs[i].attributes) {
      m_runs[out - 1].length += m_runs[i].length;
      continue;
    }
    if (out != i) m_runs[out] = std::move(m_runs[i]);
    ++out;
  }
  m_runs.resize(out);
}

void LRichText::Replace(size_t start, size_t length, const std::string& text, const LCharAttributes& attributes) {
  start = std::min(start, m_text.size());
  length = std::min(length, m_text.size() - start);
  // Both counts read the old text. If paragraph 3 holds start and two line feeds go, entries 4 and
  // 5 are erased.
  size_t first = ParagraphOf(start);
  size_t removedFeeds = CountLineFeeds(m_text.data() + start, length);
  m_paragraphs.erase(m_paragraphs.begin() + static_cast<long>(first) + 1,
                     m_paragraphs.begin() + static_cast<long>(first + removedFeeds) + 1);
  size_t addedFeeds = CountLineFeeds(text.data(), text.size());
  m_paragraphs.insert(m_paragraphs.begin() + static_cast<long>(first) + 1, addedFeeds, m_paragraphs[first]);

  // Cut the runs at both ends, drop those between, put the new run there.
  SplitAt(start);
  SplitAt(start + length);
  size_t pos = 0, i = 0;
  while (i < m_runs.size() && pos < start) pos += m_runs[i++].length;
  size_t j = i, removed = 0;
  while (j < m_runs.size() && removed < length) removed += m_runs[j++].length;
  m_runs.erase(m_runs.begin() + static_cast<long>(i), m_runs.begin() + static_cast<long>(j));
  if (!text.empty()) m_runs.insert(m_runs.begin() + static_cast<long>(i), LRichRun{text.size(), attributes});
  m_text.replace(start, length, text);
  Merge();
}

const LCharAttributes& LRichText::AttributesAt(size_t offset) const {
  if (m_runs.empty()) return kDefaultAttributes;
  size_t pos = 0;
  for (const LRichRun& run : m_runs) {
    pos += run.length;
    if (offset < pos) return run.attributes;
  }
  return m_runs.back().attributes;
}

// The outputs are also written when the limits leave nothing of the run and the result is false.
bool LRichText::RunAt(size_t offset, size_t from, size_t to, size_t* start, size_t* end) const {
  size_t pos = 0;
  for (const LRichRun& run : m_runs) {
    size_t next = pos + run.length;
    if (offset >= pos && offset < next) {
      *start = std::max(pos, from);
      *end = std::min(next, to);
      return *start < *end;
    }
    pos = next;
  }
  return false;
}

std::vector<LRichRun> LRichText::RunsIn(size_t start, size_t length) const {
  std::vector<LRichRun> out;
  size_t pos = 0, end = start + length;
  for (const LRichRun& run : m_runs) {
    size_t a = std::max(pos, start), b = std::min(pos + run.length, end);
    if (a < b) out.push_back({b - a, run.attributes});
    pos += run.length;
  }
  return out;
}

size_t LRichText::ParagraphOf(size_t offset) const {
  offset = std::min(offset, m_text.size());
  return CountLineFeeds(m_text.data(), offset);
}

// For "ab\ncd", index 0 gives 0 to 3 and index 1 gives 3 to 5. An index past the last paragraph
// gives an empty range at the text's end.
void LRichText::ParagraphBounds(size_t index, size_t* start, size_t* end) const {
  size_t s = 0, seen = 0;
  while (seen < index) {
    size_t feed = m_text.find('\n', s);
    if (feed == std::string::npos) {
      s = m_text.size();
      break;
    }
    s = feed + 1;
    ++seen;
  }
  size_t feed = m_text.find('\n', s);
  *start = s;
  *end = feed == std::string::npos ? m_text.size() : feed + 1;
}

// A unit in the middle of a surrogate pair gives the byte after that character.
size_t LRichText::ByteOfUnit(size_t unit) const {
  size_t units = 0;
  for (size_t i = 0; i < m_text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(m_text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (units >= unit) return i;
    units += c >= 0xF0 ? 2 : 1;
  }
  return m_text.size();
}

size_t LRichText::UnitOfByte(size_t byte) const {
  size_t units = 0, n = std::min(byte, m_text.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(m_text[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}
