// The growable text and the string list: construction, growth, assignment and search.
#include "foundation/text/string.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

// ---- LStringLongTemplate<char> -------------------------------------------------------------

LStringLongTemplate<char>::LStringLongTemplate(const char* text) { AssignText(text); }

// A capacity of 0 leaves the text unset, with no buffer at all; a larger one gives a set, empty
// text, so IsSet() tells the two apart.
LStringLongTemplate<char>::LStringLongTemplate(size_t capacity) {
  if (capacity > 0) {
    m_data = new char[capacity];
    m_data[0] = 0;
    m_capacity = capacity;
  }
}

LStringLongTemplate<char>::LStringLongTemplate(const LStringLongTemplate& other) { Assign(other); }

LStringLongTemplate<char>::LStringLongTemplate(LStringLongTemplate&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity) {
  // The source goes back to the unset state, so its destructor deletes a null pointer and the
  // buffer keeps a single owner.
  other.m_data = nullptr;
  other.m_length = 0;
  other.m_capacity = 0;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(const LStringLongTemplate& other) {
  if (this != &other) Assign(other);
  return *this;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(LStringLongTemplate&& other) noexcept {
  if (this != &other) {
    // The old buffer must go before its pointer is overwritten. The self-check above keeps a
    // self-move from freeing the bytes it is about to take.
    delete[] m_data;
    m_data = other.m_data;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    other.m_data = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
  }
  return *this;
}

LStringLongTemplate<char>::~LStringLongTemplate() { delete[] m_data; }

bool LStringLongTemplate<char>::Reserve(uint64_t size) {
  if (!TryReserve(size)) abort();  // as a failed new would end the program
  return true;
}

bool LStringLongTemplate<char>::TryReserve(uint64_t size) {
  // A size of 0 always returns here, so a new buffer has at least one byte. Past this point size
  // also exceeds m_length, which leaves room for the terminator.
  if (m_capacity >= size) return true;
  char* grown = new (std::nothrow) char[size];
  // No member has been touched yet, which is how a failed call leaves the text unchanged.
  if (!grown) return false;
  if (m_data) memcpy(grown, m_data, m_length);
  grown[m_length] = 0;
  delete[] m_data;
  m_data = grown;
  m_capacity = size;
  return true;
}

void LStringLongTemplate<char>::AssignText(std::string_view text) {
  // The copy is complete before the old buffer is freed, so text may point into this object. The
  // new buffer is exactly length + 1 bytes, even if the old one was larger: capacity reserved
  // earlier is lost.
  char* copy = new char[text.size() + 1];
  if (!text.empty()) memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  delete[] m_data;
  m_data = copy;
  m_length = text.size();
  m_capacity = text.size() + 1;
}

void LStringLongTemplate<char>::AssignText(const char* text) { AssignText(std::string_view(text ? text : "")); }

void LStringLongTemplate<char>::Assign(const LStringLongTemplate& other) {
  if (this == &other) return;
  // An unset source makes this text unset too; going through AssignText would turn it into a set,
  // empty one.
  if (!other.m_data) {
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
    return;
  }
  AssignText(other.View());
}

void LStringLongTemplate<char>::Append(std::string_view text) {
  if (text.empty()) return;
  uint64_t need = m_length + text.size() + 1;
  const char* source = text.data();
  if (m_capacity < need) {
    // The text may lie inside this buffer (appending the text to itself): find it again after
    // the buffer moved.
    bool inside = m_data && source >= m_data && source < m_data + m_capacity;
    uint64_t offset = inside ? static_cast<uint64_t>(source - m_data) : 0;
    // Growth adds the old capacity to the need, so repeated appends seldom reallocate. The first
    // "abc" on an unset text needs 4 bytes and gets 260; 20 bytes added to 250 in a 260-byte
    // buffer need 271 and get 531.
    Reserve(std::max<uint64_t>(m_capacity + need, 260));
    if (inside) source = m_data + offset;
  }
  memmove(m_data + m_length, source, text.size());
  m_length += text.size();
  m_data[m_length] = 0;
}

void LStringLongTemplate<char>::Append(const char* text) { Append(std::string_view(text ? text : "")); }

void LStringLongTemplate<char>::AppendString(const LStringLongTemplate& other) {
  if (other.m_length == 0) return;
  Append(other.View());
}

void LStringLongTemplate<char>::AppendChar(char c) {
  // Room is needed for the character and the terminator: at length 259 and capacity 260, 261 bytes
  // are required and 521 are reserved.
  if (m_capacity < m_length + 2) Reserve(std::max<uint64_t>(m_length + m_capacity + 2, 260));
  m_data[m_length++] = c;
  m_data[m_length] = 0;
}

void LStringLongTemplate<char>::ReplaceAll(const char* pattern, const char* replacement) {
  if (!m_data || !pattern || !*pattern) return;
  // Own copies: the pattern or the replacement may point into this text, which is reallocated.
  const std::string pat(pattern);
  const std::string rep(replacement ? replacement : "");
  uint64_t pos = 0;
  while (pos + pat.size() <= m_length) {
    std::string_view rest(m_data + pos, m_length - pos);
    size_t hit = rest.find(std::string_view(pat));
    if (hit == std::string_view::npos) break;
    uint64_t at = pos + hit;
    // Each hit builds a new buffer of exact size. Replacing "a" by "aa" in "aba" gives "aaba" with
    // pos 2, then "aabaa" with pos 5, where the loop ends.
    uint64_t newLength = m_length - pat.size() + rep.size();
    char* next = new char[newLength + 1];
    memcpy(next, m_data, at);
    memcpy(next + at, rep.data(), rep.size());
    memcpy(next + at + rep.size(), m_data + at + pat.size(), m_length - at - pat.size());
    next[newLength] = 0;
    delete[] m_data;
    m_data = next;
    m_length = newLength;
    m_capacity = newLength + 1;
    pos = at + rep.size();
  }
}

void LStringLongTemplate<char>::Truncate(uint64_t n) {
  // An unset text has no byte to hold the terminator, so it stays unset.
  if (!m_data) return;
  if (n < m_length) m_length = n;
  m_data[m_length] = 0;
}

// ---- LStringListTemplate<char> -------------------------------------------------------------

LStringListTemplate<char>::LStringListTemplate() {
  m_items = new char*[256];
  m_items[0] = nullptr;
  // The capacity counts texts only; the 256th entry is kept for the closing null.
  m_capacity = 255;
}

LStringListTemplate<char>::LStringListTemplate(const LStringListTemplate& other) : LStringListTemplate() {
  // Add takes each item as a plain C string and copies up to its first zero byte, so a large
  // buffer from AddBuffer shrinks to its text in the copy.
  for (uint64_t i = 0; i < other.m_count; ++i) Add(other.m_items[i]);
}

LStringListTemplate<char>& LStringListTemplate<char>::operator=(const LStringListTemplate& other) {
  if (this != &other) {
    RemoveAll();
    for (uint64_t i = 0; i < other.m_count; ++i) Add(other.m_items[i]);
  }
  return *this;
}

LStringListTemplate<char>::~LStringListTemplate() {
  RemoveAll();
  delete[] m_items;
}

// The returned pointer stays valid until RemoveAll, because growth moves only the array of
// pointers. A pointer obtained from Items() does not survive that growth.
char* LStringListTemplate<char>::AddBuffer(uint64_t size) {
  if (m_count == m_capacity) {
    // From the initial 255 texts this gives 2048 entries, hence a capacity of 2047 plus the null
    // entry.
    uint64_t entries = 8 * m_count + 8;
    char** grown = new char*[entries];
    memcpy(grown, m_items, m_count * sizeof(char*));
    delete[] m_items;
    m_items = grown;
    m_capacity = entries - 1;
  }
  char* text = new char[size > 0 ? size : 1];
  text[0] = 0;
  m_items[m_count++] = text;
  m_items[m_count] = nullptr;
  return text;
}

char* LStringListTemplate<char>::Add(std::string_view text) {
  char* copy = AddBuffer(text.size() + 1);
  if (!text.empty()) memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

char* LStringListTemplate<char>::Add(const char* text) { return Add(std::string_view(text ? text : "")); }

// The search is linear and compares bytes, so case matters and the lowest index wins among
// duplicates.
int64_t LStringListTemplate<char>::IndexOf(const char* text) const {
  if (!text) return -1;
  for (uint64_t i = 0; i < m_count; ++i)
    if (strcmp(m_items[i], text) == 0) return static_cast<int64_t>(i);
  return -1;
}

void LStringListTemplate<char>::RemoveAll() {
  // The item array itself is kept at its grown size for reuse; only the texts are freed.
  for (uint64_t i = 0; i < m_count; ++i) delete[] m_items[i];
  m_count = 0;
  m_items[0] = nullptr;
}

// ---- Word and delimiter copies ---------------------------------------------------------------

size_t LSplitFirstWord(const char* text, LStringShortTemplate<char>& word) {
  word.Clear();
  if (!text) return 0;
  // Read as unsigned, UTF-8 bytes from 0x80 up count as part of the word; as signed char they
  // would be negative and end it.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t end = 0;
  while (p[end] > ' ') ++end;
  word.Assign(std::string_view(text, end));
  // Skipping starts at the word's real end, even if word kept only 259 bytes of it. "ab  cd" gives
  // "ab" and 4; a leading blank gives an empty word and the offset of the first word.
  size_t next = end;
  while (p[next] != 0 && p[next] <= ' ') ++next;
  return next;
}

size_t LCopyUntilChar(const char* text, char stop, LStringLongTemplate<char>& out) {
  // Reserving comes first because SetLength does nothing on an unset text. Since out is emptied
  // before text is read, text must not point into out.
  out.Reserve(260);
  out.SetLength(0);
  if (!text) return 0;
  size_t n = 0;
  while (text[n] != 0 && text[n] != stop) ++n;
  out.Append(std::string_view(text, n));
  // The offset n is that of the stop byte or the final zero, so the caller can test text[n] to
  // tell which ended the copy.
  return n;
}
