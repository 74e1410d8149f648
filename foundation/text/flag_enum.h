#pragma once
// Enums whose values are flags or-ed together. An enum takes part by setting kLFlagEnum for itself
// beside its declaration:
//
//   template <> inline constexpr bool kLFlagEnum<LScrollers> = true;
//
// and a | b of two of its values is then a value of the enum, not of its underlying type.

#include <type_traits>

template <class E>
inline constexpr bool kLFlagEnum = false;

template <class E>
  requires kLFlagEnum<E>
constexpr E operator|(E a, E b) {
  using Bits = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<Bits>(a) | static_cast<Bits>(b));
}
