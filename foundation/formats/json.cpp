// The full JSON reader (tokens, escapes, scalars, containers, the root rule and fault positions),
// then the small path-query reader and its path lookup.
#include "foundation/formats/json.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"

// ---- LJsonValue storage ----

LJsonValue::~LJsonValue() { Reset(); }

void LJsonValue::Reset() {
  for (size_t i = m_count; i > 0; --i) m_elements[i - 1].~LJsonValue();
  ::operator delete(m_elements);
  m_elements = nullptr;
  m_count = m_capacity = 0;
  m_members.RemoveAll();
  m_text = LStringLongTemplate<char>();
  m_type = kObject;
  m_numberKind = kInteger;
  m_scalar.integer = 0;
}

LJsonValue::LJsonValue(LJsonValue&& other) noexcept { MoveFrom(other); }

LJsonValue& LJsonValue::operator=(LJsonValue&& other) noexcept {
  if (this != &other) MoveFrom(other);
  return *this;
}

void LJsonValue::MoveFrom(LJsonValue& other) {
  if (this == &other) return;
  Reset();
  m_type = other.m_type;
  m_numberKind = other.m_numberKind;
  m_scalar = other.m_scalar;
  m_text = std::move(other.m_text);
  m_members = std::move(other.m_members);
  m_elements = other.m_elements;
  m_count = other.m_count;
  m_capacity = other.m_capacity;
  other.m_elements = nullptr;
  other.m_count = other.m_capacity = 0;
  other.Reset();
}

const LJsonMember* LJsonValue::FindMember(const char* name) const {
  for (const LJsonMember* m = m_members.First(); m; m = m->next)
    if (strcmp(m->name.c_str(), name) == 0) return m;
  return nullptr;
}

LJsonMember* LJsonValue::FindMember(const char* name) {
  return const_cast<LJsonMember*>(static_cast<const LJsonValue*>(this)->FindMember(name));
}

size_t LJsonValue::MemberCount() const { return m_members.Count(); }

LJsonValue* LJsonValue::TakeElement(size_t index) {
  if (index >= m_count) return nullptr;
  LJsonValue* taken = new (std::nothrow) LJsonValue;
  if (!taken) return nullptr;
  taken->MoveFrom(m_elements[index]);
  for (size_t i = index + 1; i < m_count; ++i) m_elements[i - 1].MoveFrom(m_elements[i]);
  m_elements[--m_count].~LJsonValue();
  return taken;
}

LJsonValue* LJsonValue::AppendElement(LJsonValue&& value) {
  if (m_count == m_capacity) {
    size_t capacity = m_capacity ? m_capacity * 2 : 4;
    auto* grown = static_cast<LJsonValue*>(::operator new(capacity * sizeof(LJsonValue), std::nothrow));
    if (!grown) return nullptr;
    for (size_t i = 0; i < m_count; ++i) {
      new (&grown[i]) LJsonValue;
      grown[i].MoveFrom(m_elements[i]);
      m_elements[i].~LJsonValue();
    }
    ::operator delete(m_elements);
    m_elements = grown;
    m_capacity = capacity;
  }
  LJsonValue* slot = new (&m_elements[m_count]) LJsonValue;
  ++m_count;
  slot->MoveFrom(value);
  return slot;
}

// ---- The full reader ----

namespace {

const char kNotDelimited[] = "String isn't delimited by double quote.";
const char kNotBound[] = "Text isn't bound by double quotes.";
const char kFailedValue[] = "Failed to parse value.";
const char kBadHex[] = "Character isn't in range [0; F]";
const char kNotOneRoot[] = "Must be exactly one root value.";
const char kTooDeep[] = "Containers are nested too deeply.";
const char kCutShort[] = "The text ends inside an object or array.";
const char kTokenEnds[] = ",]} \t\r\n";


int JsonHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads four hexadecimal digits at p (bounded by end); -1 when one is missing or not a digit.
int ReadUnit(const char* p, const char* end) {
  if (end - p < 4) return -1;
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    int v = JsonHexValue(p[i]);
    if (v < 0) return -1;
    unit = unit * 16 + v;
  }
  return unit;
}

}  // namespace

// The parse of one document: the state, the wait handler and the container walk.
class LJsonReader {
 public:
  LJsonReader(LJsonParseState& state, LWaitHandler& wait, const char* end) : m_state(state), m_wait(wait), m_end(end) {}

  // Reads items into container until its end; 0 done, 1 cancelled, 2 fault.
  int ParseContainer(LJsonValue& container, bool objectMode, bool askIdle, int depth);

 private:
  bool Fail(const char* reason) {
    m_state.error.Assign(reason);
    return false;
  }
  char Peek() const { return *m_state.position; }
  void SkipBlanks() {
    while (LIsBlank(*m_state.position, LBlanks::kControlsAndSpaces)) ++m_state.position;
  }
  // After a value: blanks, then one ','.
  void SkipComma() {
    SkipBlanks();
    if (Peek() == ',') ++m_state.position;
  }
  // Finds the end of the string token at the position (an opening quote); false at end of text.
  bool ScanString(const char*& tokenEnd);
  bool Unescape(const char* begin, const char* end, LStringLongTemplate<char>& out);
  bool ParseScalar(const char* token, size_t length, LJsonValue& value);
  bool ReadStringValue(LJsonValue& value);
  bool ReadScalarValue(LJsonValue& value);
  // The members of one container as its parse finds them: by name, and where the next one goes.
  struct Members {
    explicit Members(LJsonValue& container) : appender(container.m_members) {
      for (LJsonMember* m = container.m_members.First(); m; m = m->next) byName.emplace(m->name.View(), m);
    }
    std::unordered_map<std::string_view, LJsonMember*> byName;
    LList<LJsonMember>::Appender appender;
  };
  // The member of the name, a new one at the end when there is none yet; a repeated name reuses
  // the first member, emptied for its new value. Null when memory is short.
  LJsonMember* MemberNamed(Members& members, const LStringShortTemplate<char>& name);

  LJsonParseState& m_state;
  LWaitHandler& m_wait;
  const char* m_end;
};

bool LJsonReader::ScanString(const char*& tokenEnd) {
  const char* p = m_state.position + 1;
  while (p < m_end && *p != '"') {
    if (*p == '\\') {
      size_t skip = (p + 1 < m_end && p[1] == 'u') ? 6 : 2;
      p = (size_t(m_end - p) < skip) ? m_end : p + skip;
    } else {
      ++p;
    }
  }
  if (p >= m_end) {
    m_state.position = m_end;
    return Fail(kNotDelimited);
  }
  tokenEnd = p + 1;
  return true;
}

bool LJsonReader::Unescape(const char* p, const char* end, LStringLongTemplate<char>& out) {
  out.Clear();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '\\') ++p;
    if (p > run) out.Append(std::string_view(run, size_t(p - run)));
    if (p >= end) break;
    if (p + 1 >= end) break;  // a lone backslash at the end is dropped
    char c = p[1];
    p += 2;
    switch (c) {
      case '"': out.AppendChar('"'); break;
      case '/': out.AppendChar('/'); break;
      case '\\': out.AppendChar('\\'); break;
      case 'b': out.AppendChar(8); break;
      case 'f': out.AppendChar(12); break;
      case 'n': out.AppendChar(10); break;
      case 'r': out.AppendChar(13); break;
      case 't': out.AppendChar(9); break;
      case 'u': {
        int unit = ReadUnit(p, end);
        if (unit < 0) return Fail(kBadHex);
        p += 4;
        char16_t units[3] = {char16_t(unit), 0, 0};
        if (unit >= 0xD800 && unit <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
          int low = ReadUnit(p + 2, end);
          if (low < 0) return Fail(kBadHex);
          p += 6;
          units[1] = char16_t(low);
        }
        char utf8[16];
        LUtf16ToUtf8(utf8, units, sizeof utf8);
        out.Append(utf8);
        break;
      }
      default: break;  // an unknown escape drops both bytes
    }
  }
  return true;
}

bool LJsonReader::ParseScalar(const char* token, size_t length, LJsonValue& value) {
  if (length > 0 && token[0] == '"') {
    if (length > 1 && token[length - 1] != '"') return Fail(kNotBound);
    value.m_type = LJsonValue::kString;
    value.m_text.AssignText(length > 1 ? std::string_view(token + 1, length - 2) : std::string_view());
    return true;
  }
  if ((length >= 4 && memcmp(token, "true", 4) == 0) || (length >= 5 && memcmp(token, "false", 5) == 0)) {
    value.m_type = LJsonValue::kBoolean;
    value.m_scalar.integer = 0;
    value.m_scalar.boolean = token[0] == 't';
    return true;
  }
  if (length >= 4 && memcmp(token, "null", 4) == 0) {
    value.m_type = LJsonValue::kNull;
    return true;
  }
  bool digits = length > 0;
  for (size_t i = 0; i < length && digits; ++i) digits = token[i] >= '0' && token[i] <= '9';
  if (digits) {
    LStringShortTemplate<char> digitsText(std::string_view(token, length));
    int64_t v = LParseInt64(digitsText.c_str());
    value.m_type = LJsonValue::kNumber;
    value.m_numberKind = LJsonValue::kInteger;
    value.m_scalar.integer = v;
    return true;
  }
  // A real, read the same whatever the process locale.
  const char* begin = token;
  const char* end = token + length;
  if (begin < end && *begin == '+') ++begin;
  double d = 0;
  auto [ptr, ec] = std::from_chars(begin, end, d);
  if (ptr == begin || (ec != std::errc() && ec != std::errc::result_out_of_range)) return Fail(kFailedValue);
  value.m_type = LJsonValue::kNumber;
  value.m_numberKind = LJsonValue::kReal;
  value.m_scalar.real = d;
  return true;
}

bool LJsonReader::ReadStringValue(LJsonValue& value) {
  const char* tokenEnd;
  if (!ScanString(tokenEnd)) return false;
  LStringLongTemplate<char> decoded;
  if (!Unescape(m_state.position, tokenEnd, decoded)) return false;
  m_state.position = tokenEnd;
  while (*m_state.position && !strchr(kTokenEnds, *m_state.position)) ++m_state.position;
  return ParseScalar(decoded.c_str(), decoded.Length(), value);
}

bool LJsonReader::ReadScalarValue(LJsonValue& value) {
  const char* start = m_state.position;
  const char* p = start;
  while (*p && !strchr(kTokenEnds, *p)) ++p;
  m_state.position = p;
  size_t length = size_t(p - start);
  if (length == 0) return Fail("");
  // At most 259 bytes of a scalar token are kept.
  return ParseScalar(start, length > 259 ? 259 : length, value);
}

LJsonMember* LJsonReader::MemberNamed(Members& members, const LStringShortTemplate<char>& name) {
  auto found = members.byName.find(name.View());
  if (found != members.byName.end()) {
    found->second->value.Reset();
    return found->second;
  }
  LJsonMember* m = new (std::nothrow) LJsonMember;
  if (!m) return nullptr;
  m->name.AssignText(name.View());
  members.appender.Append(m);
  members.byName.emplace(m->name.View(), m);
  return m;
}

int LJsonReader::ParseContainer(LJsonValue& container, bool objectMode, bool askIdle, int depth) {
  LStringShortTemplate<char> name;
  bool namePending = false;
  Members members(container);
  for (;;) {
    if (askIdle && m_wait.Idle()) return 1;
    SkipBlanks();
    char c = Peek();
    if (c == 0) {
      // A document that breaks off inside a container is a cut reply, not a complete one.
      if (depth == 0) return 0;
      Fail(kCutShort);
      return 2;
    }
    if (c == ']' || c == '}') {
      ++m_state.position;
      SkipComma();
      return 0;
    }
    if (namePending && c != '{' && c != '[') {
      LJsonMember* m = MemberNamed(members, name);
      if (!m) return 2;
      bool ok = c == '"' ? ReadStringValue(m->value) : ReadScalarValue(m->value);
      if (!ok) return 2;
      namePending = false;
      SkipComma();
      continue;
    }
    if (c == '"') {
      const char* tokenEnd;
      if (!ScanString(tokenEnd)) return 2;
      const char* after = tokenEnd;
      while (LIsBlank(*after, LBlanks::kControlsAndSpaces)) ++after;
      if (objectMode || *after == ':') {
        LStringLongTemplate<char> decoded;
        if (!Unescape(m_state.position, tokenEnd, decoded)) return 2;
        std::string_view d = decoded.View();
        if (d.size() < 2 || d.front() != '"' || d.back() != '"') {
          Fail(kNotBound);
          return 2;
        }
        name.Assign(d.substr(1, d.size() - 2));
        namePending = true;
        // Blanks may stand between the name and its ':'.
        m_state.position = after;
        if (*m_state.position == ':') ++m_state.position;
        continue;
      }
      LJsonValue item;
      if (!ReadStringValue(item)) return 2;
      if (!container.AppendElement(std::move(item))) return 2;
      SkipComma();
      continue;
    }
    if (c == '[' || c == '{') {
      if (depth + 1 > kLJsonMaxDepth) {
        Fail(kTooDeep);
        return 2;
      }
      ++m_state.position;
      LJsonValue* target;
      bool nestedAsks;
      if (namePending) {
        LJsonMember* m = MemberNamed(members, name);
        if (!m) return 2;
        target = &m->value;
        namePending = false;
        nestedAsks = false;
      } else {
        target = container.AppendElement(LJsonValue());
        if (!target) return 2;
        nestedAsks = true;
      }
      target->m_type = c == '[' ? LJsonValue::kArray : LJsonValue::kObject;
      int r = ParseContainer(*target, c == '{', nestedAsks, depth + 1);
      if (r != 0) return r;
      continue;
    }
    LJsonValue item;
    if (!ReadScalarValue(item)) return 2;
    if (!container.AppendElement(std::move(item))) return 2;
    SkipComma();
  }
}

int LJsonValue::Parse(LJsonParseState& state, LWaitHandler& wait, LJsonValue& root, const char* text) {
  if (!text) text = "";
  state.position = text;
  state.error.Clear();
  state.line = state.column = 0;
  LJsonReader reader(state, wait, text + strlen(text));
  int r = reader.ParseContainer(root, true, false, 0);
  if (r == 1) return 1;
  if (r == 0) {
    size_t items = root.m_count + root.MemberCount();
    if (items == 1) {
      if (root.m_count == 1) {
        LJsonValue* value = root.TakeElement(0);
        if (!value) return 2;
        root.MoveFrom(*value);
        delete value;
        return 0;
      }
      return 2;  // the text began with a name and no braces
    }
    state.error.Assign(kNotOneRoot);
  }
  // Line and column of the fault: lines from 1, a line break being CR, LF or CR LF.
  int line = 1;
  const char* lineStart = text;
  for (const char* p = text; p < state.position; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p + 1 < state.position && p[1] == '\n') ++p;
      ++line;
      lineStart = p + 1;
    }
  }
  state.line = line;
  state.column = int(state.position - lineStart);
  char numbers[48];
  LStringLongTemplate<char> message("Error near(");
  auto put = [&](int v) {
    auto res = std::to_chars(numbers, numbers + sizeof numbers, v);
    message.Append(std::string_view(numbers, size_t(res.ptr - numbers)));
  };
  put(state.line);
  message.AppendChar(':');
  put(state.column);
  message.Append("): ");
  message.Append(state.error.c_str());
  wait.ReportError(message.c_str());
  return 2;
}

// ---- The small reader ----

LJsonTextMember::~LJsonTextMember() {
  delete array;
  delete object;
}


class LJsonTextReader {
 public:
  static void ReadObject(LJsonTextObject& object, const char*& p, int depth);
  static void ReadArray(LJsonTextArray& array, const char*& p, int depth);
  // Reads the name between the double quote at p and the next one; p moves past the closing quote.
  static void ReadName(LStringLongTemplate<char>& name, const char*& p);
  static void ReadMember(LJsonTextMember& member, const char*& p, int depth);
};

namespace {

bool IsSmallBlank(char c) { return c >= 1 && c <= 32; }

// Reads an object or an array: steps p past the first opening character, then reads items with
// item(), which returns false at a character that starts none of its items, skipping the blanks
// and commas between them, until the closing character (taken) or something else (left at p).
template <typename Item>
void ReadItems(const char*& p, char opening, char closing, Item item) {
  while (*p && *p != opening) ++p;
  if (!*p) return;
  ++p;
  for (;;) {
    while (IsSmallBlank(*p)) ++p;
    if (*p == ',') {
      ++p;
    } else if (*p == closing) {
      ++p;
      return;
    } else if (!item()) {
      return;
    }
  }
}


}  // namespace

void LJsonTextReader::ReadName(LStringLongTemplate<char>& name, const char*& p) {
  ++p;  // the opening quote
  const char* start = p;
  while (*p && *p != '"') ++p;
  name.AssignText(std::string_view(start, std::min<size_t>(size_t(p - start), LStringShortTemplate<char>::kMaxLength)));
  if (*p == '"') ++p;
}

void LJsonTextReader::ReadMember(LJsonTextMember& member, const char*& p, int depth) {
  ReadName(member.name, p);
  if (member.name.IsEmpty()) return;
  while (*p == ' ' || *p == '\t' || IsSmallBlank(*p)) ++p;
  if (*p == ':') ++p;
  while (IsSmallBlank(*p)) ++p;
  if (*p == '{') {
    if (depth + 1 > kLJsonMaxDepth) return;
    member.object = new LJsonTextObject;
    ReadObject(*member.object, p, depth + 1);
  } else if (*p == '[') {
    const char* q = p + 1;
    while (IsSmallBlank(*q)) ++q;
    if (*q == '[') {
      // An array of arrays is kept as its raw text, from the inner '[' to the outer closing ']'.
      int level = 1;
      const char* r = p + 1;
      while (*r && level > 0) {
        if (*r == '[') ++level;
        else if (*r == ']') --level;
        if (level > 0) ++r;
      }
      member.value.AssignText(std::string_view(q, size_t(r - q)));
      p = *r ? r + 1 : r;
    } else {
      if (depth + 1 > kLJsonMaxDepth) return;
      member.array = new LJsonTextArray;
      ReadArray(*member.array, p, depth + 1);
    }
  } else if (*p == '"') {
    const char* start = ++p;
    while (*p && !(*p == '"' && p[-1] != '\\')) ++p;
    member.value.AssignText(std::string_view(start, size_t(p - start)));
    if (*p) ++p;
  } else {
    // Numbers, true, false and null stay as their text, up to a blank, line end, ',', '}' or ']'.
    const char* start = p;
    while (*p && !IsSmallBlank(*p) && *p != ',' && *p != '}' && *p != ']') ++p;
    member.value.AssignText(std::string_view(start, size_t(p - start)));
  }
}

void LJsonTextReader::ReadObject(LJsonTextObject& object, const char*& p, int depth) {
  LList<LJsonTextMember>::Appender members(object.members);
  ReadItems(p, '{', '}', [&] {
    if (*p != '"') return false;
    auto* member = new LJsonTextMember;
    members.Append(member);
    ReadMember(*member, p, depth);
    return true;
  });
}

void LJsonTextReader::ReadArray(LJsonTextArray& array, const char*& p, int depth) {
  LList<LJsonTextMember>::Appender strings(array.strings);
  LList<LJsonTextObject>::Appender objects(array.objects);
  ReadItems(p, '[', ']', [&] {
    if (*p == '"') {
      auto* item = new LJsonTextMember;
      strings.Append(item);
      ReadName(item->name, p);
      return true;
    }
    if (*p != '{' || depth + 1 > kLJsonMaxDepth) return false;
    auto* item = new LJsonTextObject;
    objects.Append(item);
    ReadObject(*item, p, depth + 1);
    return true;
  });
}

void LJsonTextObject::Parse(const char*& position) {
  if (!position) return;
  LJsonTextReader::ReadObject(*this, position, 1);
}

const LStringLongTemplate<char>* LJsonTextObject::FindPath(const char* path) const {
  const LJsonTextObject* object = this;
  const char* p = path ? path : "";
  for (;;) {
    const char* stepEnd = p;
    while (*stepEnd && *stepEnd != '[' && *stepEnd != '/') ++stepEnd;
    LStringShortTemplate<char> step(std::string_view(p, size_t(stepEnd - p)));
    if (*stepEnd == 0) {
      for (const LJsonTextMember* m = object->members.First(); m; m = m->next)
        if (m->name.View() == step.View()) return &m->value;
      return nullptr;
    }
    const LJsonTextMember* found = nullptr;
    if (*stepEnd == '/') {
      for (const LJsonTextMember* m = object->members.First(); m && !found; m = m->next)
        if (m->object && m->name.View() == step.View()) found = m;
      if (!found) return nullptr;
      object = found->object;
      p = stepEnd + 1;
      continue;
    }
    int index = atoi(stepEnd + 1);
    const char* close = strchr(stepEnd, ']');
    if (!close) return nullptr;
    for (const LJsonTextMember* m = object->members.First(); m && !found; m = m->next)
      if (m->array && m->name.View() == step.View()) found = m;
    if (!found || index < 0) return nullptr;
    p = close + 1;
    if (*p == '/') ++p;
    if (*p == 0) return nullptr;  // a path that ends right after "]" names nothing
    const LJsonTextObject* item = found->array->objects.First();
    for (int i = 0; item && i < index; ++i) item = item->next;
    if (!item) return nullptr;
    object = item;
  }
}

bool LJsonTextObject::GetPath(const char* path, LStringLongTemplate<char>& out) const {
  const LStringLongTemplate<char>* value = FindPath(path);
  if (!value) return false;
  out.Append(value->View());
  return true;
}

bool LJsonTextObject::GetPathInto(const char* path, LStringShortTemplate<char>& out) const {
  const LStringLongTemplate<char>* value = FindPath(path);
  if (!value) return false;
  out.Append(value->View());
  return true;
}
