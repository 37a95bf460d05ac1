#pragma once
// The bits of one trivially copyable value as another type of the same
// size: std::bit_cast, from the compiler's builtin, since not every build's
// standard library has it yet (the libc++ 13 of Debian's Emscripten).

#include <type_traits>

namespace zepra {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) [[nodiscard]] constexpr To
    bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace zepra
