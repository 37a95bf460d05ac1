#pragma once
// The software extended format's wide steps on x86-64: the 128-bit product
// as the compiler makes it (one MUL), the 128 by 64 division as one DIVQ.

#include <cstdint>

#include "calc/wide_integer.h"

namespace zepra::soft::detail {

[[gnu::always_inline]] inline WideProduct multiplyWide(std::uint64_t a, std::uint64_t b) {
  return multiplyWideByUint128(a, b);
}

// hi < divisor, so the quotient fits 64 bits and DIVQ cannot fault.
[[gnu::always_inline]] inline QuotientRemainder divideWide(std::uint64_t hi, std::uint64_t lo,
                                                           std::uint64_t divisor) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(lo), "d"(hi), "rm"(divisor) : "cc");
  return {quotient, remainder};
}

}  // namespace zepra::soft::detail
