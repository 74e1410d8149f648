#pragma once
// One argument of the printf-style formatter: a small tagged value. The variadic entry points
// (LAppendFormat, LFormatToBuffer, LStringLongTemplate<char>::Format ...) turn each of their
// arguments into an LFormatArg and hand the array to one non-template core, which checks every
// conversion against the kind of its argument. Nothing here allocates; any thread may use it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

struct LFormatArg {
  enum class Kind : uint8_t { kNone, kInt, kUint, kDouble, kLongDouble, kText, kPointer };

  Kind kind = Kind::kNone;
  // Size in bytes of the integer the caller passed (1, 2, 4 or 8), so that "%u" of an int -1
  // prints 4294967295 and "%d" of an unsigned 0xFFFFFFFF prints -1, as C does.
  uint8_t size = 0;
  // Length of a text argument, or kTerminated when it ends at its first zero byte.
  size_t textLength = 0;
  // Kept beside the union: a union holding a long double draws an ABI note from the compiler
  // wherever the argument is returned by value.
  long double ld = 0;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char* text;  // may be null: text conversions then append nothing
    const void* pointer;
  };

  static constexpr size_t kTerminated = static_cast<size_t>(-1);

  LFormatArg() : u(0) {}
};

template <typename T>
inline constexpr bool kLFormatUnsupported = false;

// Turns one formatter argument into its tagged form. Integers (and enums, bool and char) keep
// their signedness and size; float widens to double; anything convertible to const char* (C
// strings, character arrays, the text containers) is a text; string views are texts with a length;
// other pointers are pointers. Any other type is refused at compile time.
template <typename T>
LFormatArg LToFormatArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  LFormatArg arg;
  if constexpr (std::is_same_v<U, std::nullptr_t>) {
    arg.kind = LFormatArg::Kind::kText;
    arg.text = nullptr;
    arg.textLength = LFormatArg::kTerminated;
  } else if constexpr (std::is_enum_v<U>) {
    return LToFormatArg(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_integral_v<U>) {
    arg.size = static_cast<uint8_t>(sizeof(U));
    if constexpr (std::is_signed_v<U>) {
      arg.kind = LFormatArg::Kind::kInt;
      arg.i = static_cast<int64_t>(value);
    } else {
      arg.kind = LFormatArg::Kind::kUint;
      arg.u = static_cast<uint64_t>(value);
    }
  } else if constexpr (std::is_same_v<U, long double>) {
    arg.kind = LFormatArg::Kind::kLongDouble;
    arg.ld = value;
  } else if constexpr (std::is_floating_point_v<U>) {
    arg.kind = LFormatArg::Kind::kDouble;
    arg.d = static_cast<double>(value);
  } else if constexpr (std::is_convertible_v<const U&, const char*>) {
    arg.kind = LFormatArg::Kind::kText;
    arg.text = static_cast<const char*>(value);
    arg.textLength = LFormatArg::kTerminated;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    std::string_view view = value;
    arg.kind = LFormatArg::Kind::kText;
    arg.text = view.data();
    arg.textLength = view.size();
  } else if constexpr (std::is_pointer_v<U>) {
    arg.kind = LFormatArg::Kind::kPointer;
    arg.pointer = static_cast<const void*>(value);
  } else {
    static_assert(kLFormatUnsupported<T>, "this type cannot be an argument of the formatter");
  }
  return arg;
}
