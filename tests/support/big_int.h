// A plain, slow, unsigned arbitrary-precision integer for the exact test
// references. Written for obviousness, not speed: schoolbook multiplication
// and shift-and-subtract division.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace zepra::test {

// Sanitizer builds check memory safety, not numeric coverage; there the
// references, which allocate at every step, run a hundred times slower, so
// the random sweeps divide their case counts by this.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSweepDivisor = 50;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSweepDivisor = 50;
#else
inline constexpr int kSweepDivisor = 1;
#endif
#else
inline constexpr int kSweepDivisor = 1;
#endif

// Little-endian 32-bit limbs without high zero limbs; zero has no limbs.
struct BigInt {
  std::vector<std::uint32_t> limbs;
};

BigInt bigFromU64(std::uint64_t value);
BigInt bigPower(std::uint32_t base, int exponent);  // base^exponent, exponent >= 0
BigInt bigFromDecimal(const std::string& digits);    // digits '0'..'9' only

bool isZero(const BigInt& value);
int bitLength(const BigInt& value);  // 0 for zero
bool testBit(const BigInt& value, int bit);
bool anyBitBelow(const BigInt& value, int bitCount);  // any of bits 0..bitCount-1 set
std::uint64_t low64(const BigInt& value);

BigInt operator+(const BigInt& a, const BigInt& b);
BigInt operator-(const BigInt& a, const BigInt& b);  // requires a >= b
BigInt operator*(const BigInt& a, const BigInt& b);
BigInt operator<<(const BigInt& value, int shift);
BigInt operator>>(const BigInt& value, int shift);
std::strong_ordering operator<=>(const BigInt& a, const BigInt& b);
bool operator==(const BigInt& a, const BigInt& b);

struct BigDivision {
  BigInt quotient;
  BigInt remainder;
};
BigDivision divide(const BigInt& numerator, const BigInt& denominator);  // denominator != 0

std::string toDecimal(const BigInt& value);  // "0" for zero

}  // namespace zepra::test
