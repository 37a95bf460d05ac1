#pragma once
// std::bit_cast for a standard library that predates it (the libc++ 13 of
// Debian's Emscripten): the compiler's own builtin, with the standard's
// constraints. Included before every source of the WebAssembly build.
#include <version>
#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
[[nodiscard]] constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
