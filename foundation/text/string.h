#pragma once
// The three text containers of the system: the fixed 260-byte buffer (LStringShortTemplate), the
// growable text (LStringLongTemplate) and the list of owned texts (LStringListTemplate).
// All texts are UTF-8 byte strings. None of these types is thread-safe: each object belongs to the
// code that holds it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/text/format_arg.h"

// Number of bytes of s[0..len) to keep so that at most max bytes remain and no UTF-8 character is
// split: a cut that would fall inside a multi-byte sequence moves back to its lead byte.
inline size_t LUtf8CutLength(const char* s, size_t len, size_t max) {
  if (len <= max) return len;
  // The cut is the last byte at or before s[max] that is no continuation byte (10xxxxxx), else 0.
  // The bytes are read forward from s[0], each index below len, so that the compiler can see
  // that no read passes the text (a walk back from s[max] looks to it like a read past a short
  // literal on paths where len cannot exceed max).
  size_t cut = 0;
  for (size_t i = 0; i <= max && i < len; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) cut = i;
  }
  return cut;
}

// A fixed array of 260 bytes holding a NUL-terminated text. Every copy into it keeps at most 259
// bytes, cuts silently and never leaves half a UTF-8 character; the buffer is always terminated.
template <typename T>
class LStringShortTemplate;

template <>
class LStringShortTemplate<char> {
 public:
  static constexpr size_t kSize = 260;
  static constexpr size_t kMaxLength = kSize - 1;

  LStringShortTemplate() { m_data[0] = 0; }
  LStringShortTemplate(const char* text) { Assign(text); }  // NOLINT: implicit by design
  LStringShortTemplate(std::string_view text) { Assign(text); }  // NOLINT
  LStringShortTemplate(const LStringShortTemplate& other) { memcpy(m_data, other.m_data, kSize); }
  LStringShortTemplate& operator=(const LStringShortTemplate& other) {
    if (this != &other) memcpy(m_data, other.m_data, kSize);
    return *this;
  }
  LStringShortTemplate& operator=(const char* text) {
    Assign(text);
    return *this;
  }
  LStringShortTemplate& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  // Replaces the content by text (a null text empties the buffer).
  void Assign(const char* text) {
    if (!text) {
      m_data[0] = 0;
      return;
    }
    Assign(std::string_view(text, strnlen(text, kSize)));
  }
  void Assign(std::string_view text) {
    size_t n = LUtf8CutLength(text.data(), text.size(), kMaxLength);
    // The source may overlap this buffer (assigning a suffix of ourselves).
    memmove(m_data, text.data(), n);
    m_data[n] = 0;
  }
  // Appends text, cutting at 259 bytes in total.
  void Append(std::string_view text) {
    size_t len = Length();
    size_t n = LUtf8CutLength(text.data(), text.size(), kMaxLength - len);
    memmove(m_data + len, text.data(), n);
    m_data[len + n] = 0;
  }
  void Append(const char* text) {
    if (text) Append(std::string_view(text, strnlen(text, kSize)));
  }
  void AppendChar(char c) {
    size_t len = Length();
    if (len < kMaxLength) {
      m_data[len] = c;
      m_data[len + 1] = 0;
    }
  }
  // Cuts the text to at most n bytes (moving back to a character boundary).
  void Truncate(size_t n) {
    size_t len = Length();
    if (n < len) m_data[LUtf8CutLength(m_data, len, n)] = 0;
  }
  void Clear() { m_data[0] = 0; }

  size_t Length() const { return strnlen(m_data, kSize); }
  bool IsEmpty() const { return m_data[0] == 0; }
  const char* c_str() const { return m_data; }
  char* Buffer() { return m_data; }
  static constexpr size_t Capacity() { return kSize; }
  operator const char*() const { return m_data; }  // NOLINT: implicit by design
  std::string_view View() const { return std::string_view(m_data, Length()); }

  bool operator==(const LStringShortTemplate& other) const { return strcmp(m_data, other.m_data) == 0; }
  bool operator==(const char* text) const { return text && strcmp(m_data, text) == 0; }

 private:
  char m_data[kSize];
};

using LShortString = LStringShortTemplate<char>;

template <typename T>
class LStringLongTemplate;

// The formatter's core (foundation/text/format.cpp): appends format with its count arguments to
// text and returns the new length. The variadic entry points below pack their arguments for it.
uint64_t LFormatAppend(LStringLongTemplate<char>& text, const char* format, const LFormatArg* args, size_t count);

// A growable text: owned bytes, a length and a capacity. When data is set, length < capacity and
// data[length] is 0 after every operation; an unset text has length and capacity 0 and reads as "".

template <>
class LStringLongTemplate<char> {
 public:
  // Growable texts never grow past this many bytes; the byte writers drop what would not fit.
  static constexpr uint64_t kMaxCapacity = 0x20000000;

  LStringLongTemplate() = default;
  LStringLongTemplate(const char* text);  // NOLINT: implicit by design
  explicit LStringLongTemplate(size_t capacity);
  LStringLongTemplate(const LStringLongTemplate& other);
  LStringLongTemplate(LStringLongTemplate&& other) noexcept;
  LStringLongTemplate& operator=(const LStringLongTemplate& other);
  LStringLongTemplate& operator=(LStringLongTemplate&& other) noexcept;
  ~LStringLongTemplate();

  // Grows the buffer to exactly size bytes when its capacity is below size; never shrinks.
  bool Reserve(uint64_t size);
  // Reserve for sizes that may not be available (whole files): false, the text unchanged, when the
  // memory cannot be had.
  [[nodiscard]] bool TryReserve(uint64_t size);
  void AssignText(const char* text);
  void AssignText(std::string_view text);
  void Assign(const LStringLongTemplate& other);
  void Append(const char* text);
  void Append(std::string_view text);
  void AppendString(const LStringLongTemplate& other);
  void AppendChar(char c);
  // Replaces every occurrence of pattern, left to right, never searching inserted text again.
  void ReplaceAll(const char* pattern, const char* replacement);
  // Sets the length to n (n must not exceed the length) and terminates.
  void Truncate(uint64_t n);
  void Clear() { Truncate(0); }

  // printf-style formatting with the system's escapes (see foundation/text/format.h for the rules).
  // AppendFormat appends; Format replaces the content. Both reserve at least 260 bytes first and
  // return the new length. The format must be a constant of the program.
  template <typename... Args>
  uint64_t AppendFormat(const char* format, const Args&... args) {
    const LFormatArg packed[] = {LToFormatArg(args)..., LFormatArg()};
    Reserve(260);
    return LFormatAppend(*this, format, packed, sizeof...(Args));
  }
  template <typename... Args>
  uint64_t Format(const char* format, const Args&... args) {
    const LFormatArg packed[] = {LToFormatArg(args)..., LFormatArg()};
    Reserve(260);
    SetLength(0);
    return LFormatAppend(*this, format, packed, sizeof...(Args));
  }

  const char* c_str() const { return m_data ? m_data : ""; }
  char* Data() { return m_data; }
  uint64_t Length() const { return m_length; }
  uint64_t Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_length == 0; }
  bool IsSet() const { return m_data != nullptr; }
  std::string_view View() const { return std::string_view(c_str(), m_length); }
  operator const char*() const { return c_str(); }  // NOLINT: implicit by design

  // Low-level access for the byte writers: sets the length after writing into Data() and
  // terminates. A length that would leave no room for the terminator is cut to capacity - 1.
  void SetLength(uint64_t n) {
    if (!m_data) return;
    if (n >= m_capacity) n = m_capacity - 1;
    m_length = n;
    m_data[n] = 0;
  }

 private:
  char* m_data = nullptr;
  uint64_t m_length = 0;
  uint64_t m_capacity = 0;
};

using LLongString = LStringLongTemplate<char>;

// Free-function forms of the two formatting members.
template <typename... Args>
uint64_t LAppendFormat(LStringLongTemplate<char>& text, const char* format, const Args&... args) {
  return text.AppendFormat(format, args...);
}
template <typename... Args>
uint64_t LSetFormattedText(LStringLongTemplate<char>& text, const char* format, const Args&... args) {
  return text.Format(format, args...);
}

// Copies the leading word of text (its bytes above the blank, at most 259 kept, never half a UTF-8
// character) into word and returns the offset of the next word: the blanks and control bytes after
// the word are skipped; the end of the text when no word follows. A null text gives 0 and "".
size_t LSplitFirstWord(const char* text, LStringShortTemplate<char>& word);

// Empties out (making its capacity at least 260) and copies text into it up to the first stop byte
// or the end. Returns the number of bytes copied.
size_t LCopyUntilChar(const char* text, char stop, LStringLongTemplate<char>& out);

// A list of owned texts. The item array always holds a null entry after the last text.
template <typename T>
class LStringListTemplate;

template <>
class LStringListTemplate<char> {
 public:
  LStringListTemplate();
  LStringListTemplate(const LStringListTemplate& other);
  LStringListTemplate& operator=(const LStringListTemplate& other);
  ~LStringListTemplate();

  // Appends an empty text buffer of size bytes and returns it.
  char* AddBuffer(uint64_t size);
  // Appends a copy of text and returns the copy.
  char* Add(const char* text);
  char* Add(std::string_view text);
  // Index of the first text equal to text, or -1.
  int64_t IndexOf(const char* text) const;
  void RemoveAll();

  uint64_t Count() const { return m_count; }
  const char* operator[](uint64_t i) const { return m_items[i]; }
  char* At(uint64_t i) { return m_items[i]; }
  char** Items() const { return m_items; }

 private:
  char** m_items = nullptr;
  uint64_t m_count = 0;
  uint64_t m_capacity = 0;
};

using LStringList = LStringListTemplate<char>;
