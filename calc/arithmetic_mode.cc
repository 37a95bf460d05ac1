#include "calc/arithmetic_mode.h"

#include <cfenv>
#include <cstdint>

namespace zepra {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// x87 control word: bits 0-5 mask the six exceptions, bits 8-9 the precision
// control (3: 64-bit significand), bits 10-11 the rounding control (0: to
// nearest). Bit 6 is reserved and reads as 1. So 0x037F: all masked,
// extended precision, to nearest.
constexpr std::uint16_t kControlWordMask = 0x0F3F;
constexpr std::uint16_t kExtendedToNearest = 0x033F;

std::uint16_t readControlWord() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void writeControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

}  // namespace

void setArithmeticMode() {
  std::fesetround(FE_TONEAREST);
  const auto word =
      static_cast<std::uint16_t>((readControlWord() & ~kControlWordMask) | kExtendedToNearest);
  writeControlWord(word);
}

#else

// Without the x87 unit the extended format is the software one, which has no
// mode; only the rounding of the processor's own operations is set.
void setArithmeticMode() { std::fesetround(FE_TONEAREST); }

#endif

}  // namespace zepra
