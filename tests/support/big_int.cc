/*
 * Does the integer arithmetic of the exact references on vectors of 32-bit limbs. Results carry no
 * high zero limb, and other functions lean on that: zero is recognised by an empty vector, bit
 * length is read from the last limb, and a longer vector counts as the larger number. An operation
 * whose top limb can turn out zero therefore ends in trim, while the rest keep the rule by
 * construction. Division combines the pieces: it lines the operands up by bit length, then shifts
 * in bits, compares and subtracts in place.
 */
#include "tests/support/big_int.h"

#include <algorithm>
#include <cassert>

namespace zepra::test {
namespace {

void trim(BigInt& value) {
  while (!value.limbs.empty() && value.limbs.back() == 0) value.limbs.pop_back();
}

BigInt multiplySmall(const BigInt& value, std::uint32_t factor) {
  BigInt result;
  result.limbs.reserve(value.limbs.size() + 1);
  std::uint64_t carry = 0;
  for (const std::uint32_t limb : value.limbs) {
    // At most (2^32 - 1)^2 + (2^32 - 1), so the sum fits 64 bits and the carry fits 32.
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    result.limbs.push_back(static_cast<std::uint32_t>(product));
    carry = product >> 32;
  }
  if (carry != 0) result.limbs.push_back(static_cast<std::uint32_t>(carry));
  // A factor of 0 yields nothing but zero limbs, which must go for the result to count as zero.
  trim(result);
  return result;
}

// value -= subtrahend, for value >= subtrahend.
void subtractInPlace(BigInt& value, const BigInt& subtrahend) {
  std::int64_t borrow = 0;
  // Limbs of the subtrahend beyond value's size are not looked at, hence the precondition. {0, 1}
  // - {1} borrows in limb 0, giving {4294967295, 0}, which trim shortens to one limb.
  for (std::size_t i = 0; i < value.limbs.size(); ++i) {
    std::int64_t difference = std::int64_t{value.limbs[i]} - borrow -
                              (i < subtrahend.limbs.size() ? std::int64_t{subtrahend.limbs[i]} : 0);
    borrow = 0;
    if (difference < 0) {
      difference += std::int64_t{1} << 32;
      borrow = 1;
    }
    value.limbs[i] = static_cast<std::uint32_t>(difference);
  }
  trim(value);
}

// value = 2 * value + bit.
void shiftInBit(BigInt& value, bool bit) {
  std::uint32_t carry = bit ? 1U : 0U;
  for (std::uint32_t& limb : value.limbs) {
    const std::uint32_t top = limb >> 31;
    limb = (limb << 1) | carry;
    carry = top;
  }
  // Shifting a 0 into zero adds no limb, so zero stays empty.
  if (carry != 0) value.limbs.push_back(carry);
}

}  // namespace

BigInt bigFromU64(std::uint64_t value) {
  BigInt result;
  result.limbs = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(result);
  return result;
}

BigInt bigPower(std::uint32_t base, int exponent) {
  BigInt result = bigFromU64(1);
  for (int i = 0; i < exponent; ++i) result = multiplySmall(result, base);
  return result;
}

BigInt bigFromDecimal(const std::string& digits) {
  BigInt result;
  for (const char digit : digits) {
    // Builds the number from the left: "305" passes through 3, 30 and 305.
    result = multiplySmall(result, 10) + bigFromU64(static_cast<std::uint64_t>(digit - '0'));
  }
  return result;
}

bool isZero(const BigInt& value) { return value.limbs.empty(); }

int bitLength(const BigInt& value) {
  if (value.limbs.empty()) return 0;
  int bits = static_cast<int>(value.limbs.size() - 1) * 32;
  // {0, 5} has 32 bits below the top limb and 3 in it, so 35.
  for (std::uint32_t top = value.limbs.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

bool testBit(const BigInt& value, int bit) {
  const auto limb = static_cast<std::size_t>(bit / 32);
  // Bits above the top limb read as 0. The sign needs its own test because -1 / 32 is 0 and would
  // pass as limb 0.
  if (bit < 0 || limb >= value.limbs.size()) return false;
  return ((value.limbs[limb] >> (bit % 32)) & 1U) != 0;
}

bool anyBitBelow(const BigInt& value, int bitCount) {
  const int limit = std::min(bitCount, bitLength(value));
  for (int bit = 0; bit < limit; ++bit) {
    if (testBit(value, bit)) return true;
  }
  return false;
}

std::uint64_t low64(const BigInt& value) {
  std::uint64_t result = 0;
  if (!value.limbs.empty()) result = value.limbs[0];
  if (value.limbs.size() > 1) result |= std::uint64_t{value.limbs[1]} << 32;
  return result;
}

BigInt operator+(const BigInt& a, const BigInt& b) {
  BigInt result;
  const std::size_t size = std::max(a.limbs.size(), b.limbs.size());
  result.limbs.reserve(size + 1);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // carry comes first, which makes the whole sum 64 bits wide.
    const std::uint64_t sum = carry + (i < a.limbs.size() ? a.limbs[i] : 0U) +
                              (i < b.limbs.size() ? b.limbs[i] : 0U);
    result.limbs.push_back(static_cast<std::uint32_t>(sum));
    carry = sum >> 32;
  }
  // No trim is needed: if the top limb wraps to 0, this carry becomes the new top limb.
  if (carry != 0) result.limbs.push_back(static_cast<std::uint32_t>(carry));
  return result;
}

BigInt operator-(const BigInt& a, const BigInt& b) {
  assert(a >= b);
  BigInt result = a;
  subtractInPlace(result, b);
  return result;
}

BigInt operator*(const BigInt& a, const BigInt& b) {
  if (isZero(a) || isZero(b)) return {};
  BigInt result;
  result.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs.size(); ++j) {
      // Even with all terms at their maximum this is exactly 2^64 - 1, so it cannot overflow.
      const std::uint64_t product =
          std::uint64_t{a.limbs[i]} * b.limbs[j] + result.limbs[i + j] + carry;
      result.limbs[i + j] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // Earlier rows end one limb lower, so this slot is still 0 and can be assigned instead of
    // added to.
    result.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
  }
  trim(result);
  return result;
}

BigInt operator<<(const BigInt& value, int shift) {
  // Zero must leave here, or the low zero limbs below would give it a non-empty vector. shift must
  // not be negative.
  if (isZero(value) || shift == 0) return value;
  BigInt result;
  result.limbs.reserve(static_cast<std::size_t>(shift / 32) + value.limbs.size() + 1);
  result.limbs.assign(static_cast<std::size_t>(shift / 32), 0);
  const int bits = shift % 32;
  std::uint32_t carry = 0;
  for (const std::uint32_t limb : value.limbs) {
    // A 32-bit limb may not be shifted by 32, so whole-limb shifts are a separate case. 1 << 35 is
    // one zero limb, then 1 << 3, giving {0, 8}.
    result.limbs.push_back(bits == 0 ? limb : (limb << bits) | carry);
    carry = bits == 0 ? 0 : limb >> (32 - bits);
  }
  if (carry != 0) result.limbs.push_back(carry);
  return result;
}

BigInt operator>>(const BigInt& value, int shift) {
  const auto skipped = static_cast<std::size_t>(shift / 32);
  if (skipped >= value.limbs.size()) return {};
  const int bits = shift % 32;
  BigInt result;
  result.limbs.reserve(value.limbs.size() - skipped);
  for (std::size_t i = skipped; i < value.limbs.size(); ++i) {
    std::uint32_t limb = value.limbs[i] >> bits;
    // Takes in the low bits of the next higher limb; bits that fall off the bottom are dropped, so
    // the result is rounded down.
    if (bits != 0 && i + 1 < value.limbs.size()) limb |= value.limbs[i + 1] << (32 - bits);
    result.limbs.push_back(limb);
  }
  trim(result);
  return result;
}

std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) {
  // More limbs means a larger value because the top limb is never zero.
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() <=> b.limbs.size();
  for (std::size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] <=> b.limbs[i];
  }
  return std::strong_ordering::equal;
}

bool operator==(const BigInt& a, const BigInt& b) { return a.limbs == b.limbs; }

// The remainder starts as the numerator's top bits that stay below the
// denominator, takes in the remaining bits one per step and gives up the
// denominator whenever it holds it; all in place, as the calculation
// reference divides at every operation.
BigDivision divide(const BigInt& numerator, const BigInt& denominator) {
  assert(!isZero(denominator));
  // With a numerator shorter than the denominator this is already the answer: quotient 0,
  // remainder the numerator.
  BigDivision result{{}, numerator};
  const int steps = bitLength(numerator) - bitLength(denominator);
  if (steps < 0) return result;
  result.quotient.limbs.assign(static_cast<std::size_t>(steps / 32 + 1), 0);
  // Leaves one bit fewer than the denominator has, so the remainder starts below it. For 13 / 3,
  // steps is 2 and the start is 13 >> 3 = 1.
  result.remainder = numerator >> (steps + 1);
  result.remainder.limbs.reserve(denominator.limbs.size() + 1);
  for (int shift = steps; shift >= 0; --shift) {
    shiftInBit(result.remainder, testBit(numerator, shift));
    // The remainder was below the denominator before doubling, so one subtraction is enough. In 13
    // / 3 it goes 3 -> 0, 0, 1, which sets quotient bit 2: 4, remainder 1.
    if (result.remainder >= denominator) {
      subtractInPlace(result.remainder, denominator);
      result.quotient.limbs[static_cast<std::size_t>(shift / 32)] |= std::uint32_t{1} << (shift % 32);
    }
  }
  trim(result.quotient);
  return result;
}

std::string toDecimal(const BigInt& value) {
  if (isZero(value)) return "0";
  std::string digits;
  BigInt rest = value;
  while (!isZero(rest)) {
    // Divide by 10^9 limb by limb from the top.
    std::uint64_t remainder = 0;
    for (std::size_t i = rest.limbs.size(); i-- > 0;) {
      // remainder is below 10^9, so the quotient of this step fits one limb.
      const std::uint64_t current = (remainder << 32) | rest.limbs[i];
      rest.limbs[i] = static_cast<std::uint32_t>(current / 1'000'000'000U);
      remainder = current % 1'000'000'000U;
    }
    trim(rest);
    // Nine digits are written even when they are zeros, since inner groups need them: 1000000005
    // splits into 1 and 000000005. Digits come out lowest first.
    for (int i = 0; i < 9; ++i) {
      digits.push_back(static_cast<char>('0' + remainder % 10));
      remainder /= 10;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace zepra::test
