#pragma once
// The two JSON readers of answers from web services.
//
// The full reader (LJsonValue::Parse) builds a typed tree: decoded strings, integers told apart from
// reals, booleans, null, objects with named members in document order and arrays. It insists on
// exactly one root value and reports the first fault with its line and column.
// The small reader (LJsonTextObject) keeps every value as its text and answers path queries such as
// "error/message" or "value[0]/id"; it decodes no escapes and never fails.
//
// Both readers cap the nesting of containers at kLJsonMaxDepth so that a crafted answer cannot
// exhaust the stack. Each parse works on its own state and tree: any thread, one tree per thread.

#include <cstddef>
#include <cstdint>

#include "foundation/text/list.h"
#include "foundation/text/string.h"

class LWaitHandler;
struct LJsonMember;

// Containers nested deeper than this are refused (full reader) or not read (small reader).
constexpr int kLJsonMaxDepth = 256;

// The parse state of the full reader: where it stands and the first fault.
struct LJsonParseState {
  const char* position = nullptr;
  // The reason of the fault, empty at the start; line and column are set with it.
  LStringShortTemplate<char> error;
  int line = 0;
  int column = 0;
};

class LJsonValue {
 public:
  enum Type : int { kNull = 1, kNumber = 2, kString = 3, kBoolean = 4, kArray = 5, kObject = 6 };
  enum NumberKind : int { kReal = 1, kInteger = 2 };

  // A new value is an empty object.
  LJsonValue() = default;
  ~LJsonValue();
  LJsonValue(LJsonValue&& other) noexcept;
  LJsonValue& operator=(LJsonValue&& other) noexcept;
  LJsonValue(const LJsonValue&) = delete;
  LJsonValue& operator=(const LJsonValue&) = delete;

  // Parses text into root (an empty object). Returns 0 when the root now holds the document's one
  // value, 1 when the wait handler cancelled, 2 on a fault: then the reason, line and column are in
  // state and "Error near(LINE:COLUMN): REASON" went to the wait handler's ReportError (except for a
  // document that is a bare name and value, refused without a report). After a fault the tree is
  // only fit to be destroyed.
  [[nodiscard]] static int Parse(LJsonParseState& state, LWaitHandler& wait, LJsonValue& root, const char* text);

  Type GetType() const { return m_type; }
  bool IsInteger() const { return m_type == kNumber && m_numberKind == kInteger; }
  bool IsReal() const { return m_type == kNumber && m_numberKind == kReal; }
  int64_t Integer() const { return m_scalar.integer; }
  double Real() const { return m_scalar.real; }
  bool Boolean() const { return m_scalar.boolean; }
  // The decoded text of a string (it may hold zero bytes: use Length()).
  const LStringLongTemplate<char>& Text() const { return m_text; }

  // The first member whose name equals name exactly, or null. Callers test the member value's type.
  const LJsonMember* FindMember(const char* name) const;
  LJsonMember* FindMember(const char* name);
  const LJsonMember* FirstMember() const { return m_members.First(); }
  size_t MemberCount() const;

  size_t ElementCount() const { return m_count; }
  const LJsonValue& Element(size_t i) const { return m_elements[i]; }
  LJsonValue& Element(size_t i) { return m_elements[i]; }
  // Removes the element at index and returns it as a new value (owned by the caller); null when the
  // index is out of range.
  LJsonValue* TakeElement(size_t index);
  // Moves value to the end of the elements and returns the stored element (null when memory is short).
  LJsonValue* AppendElement(LJsonValue&& value);
  // Moves everything of other into this value (dropping what this one held); other becomes empty.
  void MoveFrom(LJsonValue& other);

 private:
  friend class LJsonReader;
  void Reset();

  Type m_type = kObject;
  NumberKind m_numberKind = kInteger;
  union {
    bool boolean;
    double real;
    int64_t integer;
  } m_scalar{.integer = 0};
  LStringLongTemplate<char> m_text;
  LList<LJsonMember> m_members;
  LJsonValue* m_elements = nullptr;
  size_t m_count = 0;
  size_t m_capacity = 0;
};

// A member's name is cut to 259 bytes; it takes the memory of its length, not of the longest name.
struct LJsonMember {
  LJsonMember* next = nullptr;
  LStringLongTemplate<char> name;
  LJsonValue value;
};

// ---- The small reader ----

struct LJsonTextArray;

struct LJsonTextMember {
  LJsonTextMember* next = nullptr;
  LStringLongTemplate<char> name;  // cut to 259 bytes
  LStringLongTemplate<char> value;
  LJsonTextArray* array = nullptr;
  struct LJsonTextObject* object = nullptr;
  ~LJsonTextMember();
};

struct LJsonTextObject {
  LJsonTextObject() = default;
  LJsonTextObject(const LJsonTextObject&) = delete;
  LJsonTextObject& operator=(const LJsonTextObject&) = delete;

  // Fills this empty object from the text, starting at the first '{'; position moves past what was
  // read. Stops quietly at the first byte it does not expect, keeping what it has.
  void Parse(const char*& position);

  // Appends the text value at path (steps joined by '/', array items as name[index]) to out; true
  // when found. String values come without their quotes and with their escapes as written.
  bool GetPath(const char* path, LStringLongTemplate<char>& out) const;
  // The same, appended to a fixed buffer, cut at its remaining room.
  bool GetPathInto(const char* path, LStringShortTemplate<char>& out) const;

  LJsonTextObject* next = nullptr;  // the next object when this one is an item of an array
  LList<LJsonTextMember> members;

 private:
  friend class LJsonTextReader;
  const LStringLongTemplate<char>* FindPath(const char* path) const;
};

struct LJsonTextArray {
  LList<LJsonTextObject> objects;  // object items in order
  LList<LJsonTextMember> strings;  // string items, each held as a member named by the string
};
