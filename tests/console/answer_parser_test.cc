#include "console/answer_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calc/bit_cast.h"
#include "tests/support/big_answer_reference.h"
#include "tests/support/big_format_reference.h"
#include "tests/support/big_int.h"

namespace zepra {

void PrintTo(Refusal refusal, std::ostream* out) {
  switch (refusal) {
    case Refusal::typeMismatch: *out << "typeMismatch"; return;
    case Refusal::overflow: *out << "overflow"; return;
    case Refusal::unreadable: *out << "unreadable"; return;
  }
  *out << "Refusal(" << static_cast<int>(refusal) << ')';
}

namespace {

constexpr std::uint32_t kPositiveZero = 0x0000'0000U;
constexpr std::uint32_t kNegativeZero = 0x8000'0000U;
constexpr std::uint32_t kTwelve = 0x4140'0000U;
constexpr std::uint32_t kLargestSingle = 0x7F7F'FFFFU;

// The parts one after the other. (GCC 12 at -O3 warns, wrongly, of an overlapping
// copy in `"text" + std::string(...)`; appending to one string gives it nothing to see.)
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

struct AcceptedCase {
  const char* line;
  std::uint32_t bits;
};

TEST(ParseAnswer, AcceptedAnswers) {
  const AcceptedCase cases[] = {
      // Zero, whatever the sign and exponent of a mantissa without a nonzero digit.
      {"", kPositiveZero}, {"   ", kPositiveZero}, {"+", kPositiveZero}, {"-", kPositiveZero},
      {".", kPositiveZero}, {"E5", kPositiveZero}, {"-0", kPositiveZero}, {"-0.000E-99", kPositiveZero},
      {"0E99999", kPositiveZero}, {"..", kPositiveZero}, {"- . .!", kPositiveZero}, {"!", kPositiveZero},
      // Twelve in many spellings.
      {"12", kTwelve}, {"+12", kTwelve}, {"12!", kTwelve}, {"12#", kTwelve}, {"12%", kTwelve},
      {"12&", kTwelve}, {"1.2E1", kTwelve}, {"1.2e+1", kTwelve}, {"120D-1", kTwelve},
      {"&HC", kTwelve}, {"&o14", kTwelve}, {"&14", kTwelve}, {"  12  ", kTwelve}, {"1 2", kTwelve},
      {"1 2 !  ", kTwelve}, {"1 . 2 E + 1", kTwelve}, {"0000012", kTwelve}, {"12d", kTwelve},
      {"&h+c", kTwelve}, {"  &O14% ", kTwelve}, {"000000000000000000000000000012%", kTwelve},
      // Blanks are ignored inside a decimal number: "1 2. 5" is 12.5.
      {"1 2. 5", 0x4148'0000U},
      {".5", 0x3F00'0000U}, {"5.", 0x40A0'0000U}, {"2.5E", 0x4020'0000U}, {"2.5E+", 0x4020'0000U},
      // Prefixed numbers: 16-bit reading up to FFFF unless the suffix is '&'.
      {"&HFFFF", 0xBF80'0000U}, {"&O177777", 0xBF80'0000U}, {"&H8000", 0xC700'0000U},
      {"&H10000", 0x4780'0000U}, {"&HFFFF&", 0x477F'FF00U}, {"&H-1", 0xBF80'0000U},
      {"&HFFFFFFFF", 0xBF80'0000U}, {"&H", kPositiveZero}, {"&", kPositiveZero}, {"&H-", kPositiveZero},
      {"&HFFFF%", 0xBF80'0000U}, {"&H7FFFFFFF", 0x4F00'0000U}, {"&H-80000000&", 0xCF00'0000U},
      {"&H000000000001", 0x3F80'0000U}, {"&H-FFFF&", 0xC77F'FF00U}, {"&H-FFFF", 0xC77F'FF00U},
      {"&HFFFF0001", 0xC77F'FF00U},  // -65535: above FFFF, so read as 32 bits
      {"&H1000001", 0x4B80'0000U},   // 16777217 rounds to even as a single
      // Suffix ranges at their ends.
      {"-32768%", 0xC700'0000U}, {"32767%", 0x46FF'FE00U}, {"-2147483648&", 0xCF00'0000U},
      {"2147483647&", 0x4F00'0000U}, {"-0%", kPositiveZero},
      // Nearest singles to ordinary decimals.
      {"0.1", 0x3DCC'CCCDU}, {"0.35", 0x3EB3'3333U}, {"25.4", 0x41CB'3333U}, {"-25.4", 0xC1CB'3333U},
      {"1", 0x3F80'0000U}, {"0.5", 0x3F00'0000U}, {"20", 0x41A0'0000U}, {"16777217", 0x4B80'0000U},
      {"16777219", 0x4B80'0002U},
      // The top of the range: the largest single, and the double rounding that
      // the two-step rounding implies just below the halfway point to 2^128.
      {"3.4028235E38", kLargestSingle}, {"340282356779733E24", kLargestSingle},
      {"3.40282356779733E38", kLargestSingle},
      // The bottom: 2^-150 is half the smallest subnormal and rounds to zero.
      {"1E-50", kPositiveZero}, {"1E-99999", kPositiveZero}, {"-1E-50", kNegativeZero},
      {"1E-45", 0x0000'0001U}, {"7E-46", kPositiveZero}, {"8E-46", 0x0000'0001U},
      {"7.00649232162408535E-46", kPositiveZero},  // 18 digits of 2^-150, truncated below it
      {"7.00649232162409E-46", 0x0000'0001U},      // above 2^-150 by more than half a double step
      // Above 2^-150 by only 2^-57 of it: rounding to double lands on 2^-150,
      // and the tie between zero and 2^-149 goes to zero.
      {"7.0064923216240854E-46", kPositiveZero},
      {"1.17549435E-38", 0x0080'0000U},            // smallest normal
      {"1.1754942E-38", 0x007F'FFFFU},             // largest subnormal
      {"1.1754941E-38", 0x007F'FFFEU},
      // Only 18 digits count, the dropped ones are not rounded; they still count for the size.
      {"1000000000000000000000000000000", 0x7149'F2CAU},
      {"0.00000000000000000000000000000000000000000000000000000000001E59", 0x3F80'0000U},
      {"1E-32767", kPositiveZero}, {"0.1E-32767", kPositiveZero},
  };
  for (const auto& c : cases) {
    const ParsedAnswer parsed = parseAnswer(c.line);
    EXPECT_EQ(parsed.refusal, std::nullopt) << '"' << c.line << '"';
    EXPECT_EQ(bitCast<std::uint32_t>(parsed.value), c.bits) << '"' << c.line << '"';
  }
}

// The grammar's record in short: form, sign, "digits/significant count" (the
// value alone for a prefixed number, "none" without any digit), "p" and the
// point (decimal, with a significant digit), "." for a point, "E" and the
// exponent after an exponent letter, "wide", the suffix, "trailing".
std::string describe(const AnswerText& text) {
  std::string out = text.form == NumberForm::decimal ? "dec" : text.form == NumberForm::octal ? "oct" : "hex";
  out += text.negative ? " -" : " +";
  if (!text.anyDigit) {
    out += " none";
  } else if (text.form == NumberForm::decimal) {
    out += ' ' + std::to_string(text.digits) + '/' + std::to_string(text.significantDigits);
  } else {
    out += ' ' + std::to_string(text.digits);
  }
  if (text.form == NumberForm::decimal && text.significantDigits > 0) out += " p" + std::to_string(text.point);
  if (text.anyPoint) out += " .";
  if (text.anyExponentLetter) out += " E" + std::to_string(text.exponent);
  if (text.tooWide) out += " wide";
  constexpr std::string_view kSuffixes[] = {"", " !", " #", " %", " &"};
  out += kSuffixes[static_cast<std::size_t>(text.suffix)];
  if (text.trailing) out += " trailing";
  return out;
}

TEST(ScanAnswer, RecordsWhereEachPartLands) {
  const struct {
    const char* line;
    const char* record;
  } cases[] = {
      {"", "dec + none"}, {"-", "dec - none"}, {"0", "dec + 0/0"}, {"-0.000E-99", "dec - 0/0 . E-99"},
      // Blanks inside a decimal are skipped; the point counts from the first significant digit.
      {"1 2. 5", "dec + 125/3 p2 ."}, {"  12  ", "dec + 12/2 p2"}, {"0000012", "dec + 12/2 p2"},
      {"000.00120E-3", "dec + 120/3 p-2 . E-3"}, {".5", "dec + 5/1 p0 ."}, {"5.", "dec + 5/1 p1 ."},
      {"-.5e+12!", "dec - 5/1 p0 . E12 !"}, {"100.001", "dec + 100001/6 p3 ."},
      {"1 . 2 E + 1", "dec + 12/2 p1 . E1"}, {"120D-1", "dec + 120/3 p3 E-1"},
      // Only 18 digits are kept, all are counted, and the point follows every one.
      {"12345678901234567890", "dec + 123456789012345678/20 p20"},
      {"0.00000000000000000000000000000000000000000000000000000000001E59", "dec + 1/1 p-58 . E59"},
      // The exponent: none without digits, stopped at 32767 either way.
      {"1E", "dec + 1/1 p1 E0"}, {"2.5E+", "dec + 25/2 p1 . E0"}, {"1E99999", "dec + 1/1 p1 E32767"},
      {"1e-32768", "dec + 1/1 p1 E-32767"}, {"E5%", "dec + none E5 %"},
      // A second point: the last character when no digit came before it, else the end of the number.
      {"..", "dec + none ."}, {"- . .!", "dec - none . !"}, {"..5", "dec + none . trailing"},
      {"..E5", "dec + none . trailing"}, {"1.2.3", "dec + 12/2 p1 . trailing"}, {"1E5.5", "dec + 1/1 p1 E5 trailing"},
      // Suffixes: after blanks for a decimal, only directly after a prefixed number.
      {"12 %", "dec + 12/2 p2 %"}, {"12%%", "dec + 12/2 p2 % trailing"}, {"1 2 !  ", "dec + 12/2 p2 !"},
      {"12#", "dec + 12/2 p2 #"}, {"12&H", "dec + 12/2 p2 & trailing"}, {"\t12", "dec + none trailing"},
      {"&H12 %", "hex + 18 trailing"}, {"  &O14% ", "oct + 12 %"}, {"&h+c", "hex + 12"}, {"&14", "oct + 12"},
      {"&H-FFFF&", "hex - 65535 &"}, {"&", "oct + none"}, {"&&", "oct + none &"}, {"& H1F", "oct + none trailing"},
      {"&O19", "oct + 1 trailing"}, {"&HFFFFFFFF", "hex + 4294967295"},
      // Beyond 32 bits: marked, the low 32 bits kept, and the rest still read.
      {"&H100000000", "hex + 0 wide"}, {"&H123456789%", "hex + 591751049 wide %"},
      {"&HFFFFFFFFFFFF&x", "hex + 4294967295 wide & trailing"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(scanAnswer(c.line)), c.record) << '"' << c.line << '"';
}

// What trails the number starts at its first byte that is not a blank, and
// the line up to there scans to the same record with nothing trailing.
TEST(ScanAnswer, MarksWhereTheTrailingBytesStart) {
  const struct {
    const char* line;
    std::size_t trailingAt;
  } cases[] = {{"", 0},         {"12", 2},        {" 12  ", 5},    {"12 mm", 3},
               {"1.2.3", 3},    {"12 % x", 5},    {"..5", 2},      {"&H1G", 3},
               {"&H12 %", 5},   {"1 E x", 4},     {"\t12", 0},     {"0,5", 1}};
  for (const auto& c : cases) EXPECT_EQ(scanAnswer(c.line).trailingAt, c.trailingAt) << c.line;

  constexpr std::string_view kBytes = "0123456789 .+-eEdD&hHoOfF%#!,x";
  std::mt19937_64 random(32);
  for (int count = 0; count < 100000; ++count) {
    std::string line(random() % 10, ' ');
    for (char& byte : line) byte = kBytes[random() % kBytes.size()];
    const AnswerText text = scanAnswer(line);
    ASSERT_EQ(text.trailing, text.trailingAt < line.size()) << '"' << line << '"';
    if (!text.trailing) continue;
    ASSERT_NE(line[text.trailingAt], ' ') << '"' << line << '"';
    const std::string_view start = std::string_view(line).substr(0, text.trailingAt);
    const AnswerText startText = scanAnswer(start);
    ASSERT_EQ(describe(startText) + " trailing", describe(text)) << '"' << line << '"';
    ASSERT_EQ(startText.trailingAt, start.size()) << '"' << line << '"';
  }
}

struct RefusedCase {
  const char* line;
  Refusal refusal;
};

TEST(ParseAnswer, RefusedAnswers) {
  const RefusedCase cases[] = {
      {"1.5%", Refusal::typeMismatch}, {"40000%", Refusal::typeMismatch}, {"12.0%", Refusal::typeMismatch},
      {"1E2%", Refusal::typeMismatch}, {"%", Refusal::typeMismatch}, {"1.5&", Refusal::typeMismatch},
      {"3000000000&", Refusal::typeMismatch}, {"&HFFFFFFFF&", Refusal::typeMismatch},
      {"32768%", Refusal::typeMismatch}, {"-32769%", Refusal::typeMismatch}, {"2147483648&", Refusal::typeMismatch},
      {"-2147483649&", Refusal::typeMismatch}, {"&H10000%", Refusal::typeMismatch}, {"&H%", Refusal::typeMismatch},
      {"&&", Refusal::typeMismatch}, {"E5%", Refusal::typeMismatch}, {"-&", Refusal::typeMismatch},
      {"12345678901%", Refusal::typeMismatch}, {"99999999999999999999&", Refusal::typeMismatch},
      {"1E%", Refusal::typeMismatch}, {".%", Refusal::typeMismatch},
      // The suffix check comes before the overflow check, which comes before the end check.
      {"1E39%", Refusal::typeMismatch}, {"1E39%x", Refusal::typeMismatch}, {"1E39x", Refusal::overflow},
      {"1E39!x", Refusal::overflow},
      {"1E39", Refusal::overflow}, {"3.5E38", Refusal::overflow}, {"1E400", Refusal::overflow},
      {"1D309", Refusal::overflow}, {"-1E39", Refusal::overflow}, {"1E32767", Refusal::overflow},
      {"3.4028236E38", Refusal::overflow},
      // Below the halfway point to 2^128, but the double rounding lands on it
      // and the tie goes to 2^128.
      {"3.4028235677973366E38", Refusal::overflow},
      {"1.7976931348623158E308", Refusal::overflow},
      // Trailing text.
      {"12abc", Refusal::unreadable}, {"1,5", Refusal::unreadable}, {"1.2.3", Refusal::unreadable}, {"..5", Refusal::unreadable}, {"abc", Refusal::unreadable}, {"&O19", Refusal::unreadable}, {"& H1F", Refusal::unreadable},
      {"12%%", Refusal::unreadable}, {"&H12 %", Refusal::unreadable}, {"1E+-5", Refusal::unreadable}, {"+-5", Refusal::unreadable}, {"1E5.5", Refusal::unreadable}, {"..E5", Refusal::unreadable},
      {"1.2.", Refusal::unreadable}, {"&H1G", Refusal::unreadable}, {"&HFFFFFFFFFFFF&x", Refusal::unreadable}, {"12&H", Refusal::unreadable}, {"\t12", Refusal::unreadable},
      // Prefixed digits beyond 32 bits are refused without a message.
      {"&H100000000", Refusal::unreadable}, {"&O40000000000", Refusal::unreadable}, {"&H123456789%", Refusal::unreadable},
  };
  for (const auto& c : cases) {
    const ParsedAnswer parsed = parseAnswer(c.line);
    EXPECT_EQ(parsed.refusal, c.refusal) << '"' << c.line << '"';
  }
}

TEST(ParseAnswer, LongLinesAreReadWhole) {
  // Ten thousand digits before the point: the size counts every digit.
  EXPECT_EQ(parseAnswer(joined({"1", std::string(37, '0'), ".", std::string(10000, '9')})).value, 1e37F);
  EXPECT_EQ(parseAnswer(std::string(5000, ' ') + "12" + std::string(5000, ' ')).value, 12.0F);
  EXPECT_EQ(parseAnswer(joined({".", std::string(10000, '0'), "1E10035"})).value, 1e34F);
  EXPECT_EQ(parseAnswer(std::string(100000, '9')).refusal, Refusal::overflow);
  // The written exponent stops at 32767, the digits' own place does not.
  EXPECT_EQ(parseAnswer(joined({".", std::string(32765, '0'), "1E99999"})).value, 10.0F);
  EXPECT_EQ(parseAnswer(joined({"1", std::string(32770, '0'), "E-99999"})).value, 1000.0F);
  EXPECT_EQ(parseAnswer(joined({"1", std::string(32770, '0'), "E-32767"})).value, 1000.0F);
}

// Each scaling power is the 64-bit-significand number nearest to the exact
// power: its distance to 10^n is less than half the spacing on either side.
// Checked from the definition by cross multiplication with big integers.
bool nearestToPowerOfTen(const Extended64& c, int n) {
  using test::BigInt;
  using test::bigFromU64;
  using test::bigPower;
  if (c.significand >> 63 != 1) return false;
  // Lower and upper midpoints: (4S - 1) x 2^(e-2) (or (2S - 1) x 2^(e-1)) and (2S + 1) x 2^(e-1).
  const bool lowestSignificand = c.significand == std::uint64_t{1} << 63;
  const BigInt s = bigFromU64(c.significand);
  const BigInt lower = lowestSignificand ? (s << 2) - bigFromU64(1) : (s << 1) - bigFromU64(1);
  const int lowerExponent = lowestSignificand ? c.exponent2 - 2 : c.exponent2 - 1;
  const BigInt upper = (s << 1) + bigFromU64(1);
  const int upperExponent = c.exponent2 - 1;
  // Compare m x 2^k with 10^n by moving the powers to the side where they are whole.
  auto lessThanPower = [n](const BigInt& m, int k) {
    BigInt left = m;
    BigInt right = bigFromU64(1);
    if (n >= 0) right = bigPower(10, n); else left = left * bigPower(10, -n);
    if (k >= 0) left = left << k; else right = right << -k;
    return left < right;
  };
  return lessThanPower(lower, lowerExponent) && !lessThanPower(upper, upperExponent);
}

// A power of ten with one base-8 digit, 10^(+-k 8^g), scales in one product
// by the scaling power, which must be the Extended64 nearest to 10^n: each
// mantissa scaled must give its product with that nearest value (a power one
// unit off changes most of these products). 10^320 itself is never used:
// larger exponents are limited to 314.
TEST(ParseAnswer, OneDigitScalingIsOneProductByTheNearestPower) {
  std::vector<int> exponents;
  for (int k = 1; k <= 7; ++k) exponents.insert(exponents.end(), {k, 8 * k});
  for (int k = 1; k <= 5; ++k) exponents.push_back(64 * k);
  std::mt19937_64 rng(31);
  constexpr std::uint64_t kLowest = 100000000000000000;  // 10^17
  for (const int magnitude : exponents) {
    for (const int n : {magnitude, -magnitude}) {
      if (n > 314) continue;
      const test::ReferenceBinary reference = test::referencePowerOfTen(n);
      const Extended64 nearest{test::low64(reference.significand), reference.exponent2};
      ASSERT_TRUE(nearestToPowerOfTen(nearest, n)) << "10^" << n;
      for (int i = 0; i < 64; ++i) {
        const std::uint64_t mantissa = kLowest + rng() % (9 * kLowest);
        const int zeros = std::countl_zero(mantissa);
        const Extended64 expected = multiplyRounded({mantissa << zeros, -zeros}, nearest);
        const Extended64 scaled = scaleDecimal(mantissa, n);
        EXPECT_TRUE(scaled.significand == expected.significand &&
                    scaled.exponent2 == expected.exponent2)
            << mantissa << " x 10^" << n;
      }
    }
  }
}

TEST(ParseAnswer, ProductsRoundToNearestEven) {
  const std::uint64_t threeQuarters = std::uint64_t{3} << 62;
  const std::uint64_t top = std::uint64_t{1} << 63;
  // 1.5 x 1.5 = 2.25 exactly.
  const Extended64 exact = multiplyRounded({threeQuarters, -63}, {threeQuarters, -63});
  EXPECT_EQ(exact.significand, std::uint64_t{9} << 60);
  EXPECT_EQ(exact.exponent2, -62);
  // 3 x 2^62 x (2^63 + 1): the dropped part is exactly one half and the kept
  // part is odd, so it rounds up to even.
  EXPECT_EQ(multiplyRounded({threeQuarters, 0}, {top + 1, 0}).significand, threeQuarters + 2);
  // 3 x 2^62 x (2^63 + 3): one half again, the kept part is even and stays.
  EXPECT_EQ(multiplyRounded({threeQuarters, 0}, {top + 3, 0}).significand, threeQuarters + 4);
  // (3 x 2^62 + 1)(2^63 + 1) = 3 x 2^125 + 5 x 2^62 + 1: more than one half rounds up.
  EXPECT_EQ(multiplyRounded({threeQuarters + 1, 0}, {top + 1, 0}).significand, threeQuarters + 3);
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1 keeps its top 64 bits.
  const Extended64 large = multiplyRounded({~std::uint64_t{0}, 0}, {~std::uint64_t{0}, 0});
  EXPECT_EQ(large.significand, ~std::uint64_t{0} - 1U);
  EXPECT_EQ(large.exponent2, 64);
}

bool sameExtended(const Extended64& x, const test::ReferenceBinary& expected) {
  return test::bitLength(expected.significand) == 64 && x.significand == test::low64(expected.significand) &&
         x.exponent2 == expected.exponent2;
}

// Every scaling step, q's limits included, against exact products rounded by
// the reference. Mantissas with long runs of trailing zeros make the exact
// products short enough to end in exact ties.
TEST(ParseAnswer, ScalingAgreesWithExactReference) {
  std::mt19937_64 random(99);
  constexpr std::uint64_t kLow = 100'000'000'000'000'000ULL;
  constexpr int kCount = 300'000 / test::kSweepDivisor;
  for (int i = 0; i < kCount; ++i) {
    std::uint64_t mantissa = kLow + random() % (9 * kLow);
    const std::uint64_t zeros = random() % 18;
    std::uint64_t scale = 1;
    for (std::uint64_t z = 0; z < zeros; ++z) scale *= 10;
    mantissa = mantissa / scale * scale;
    if (mantissa < kLow) mantissa = kLow;
    const auto q = static_cast<std::int64_t>(random() % 801) - 400;
    const Extended64 x = scaleDecimal(mantissa, q);
    const test::ReferenceBinary expected = test::referenceScale(test::bigFromU64(mantissa), q);
    ASSERT_TRUE(sameExtended(x, expected)) << mantissa << " x 10^" << q;
  }
}

// The rounding to double and then to single, against the reference, for
// significands next to the places where either rounding turns, across the
// whole exponent range.
TEST(ParseAnswer, RoundingToSingleAgreesWithExactReference) {
  std::mt19937_64 random(5);
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  constexpr std::uint64_t kDoubleLimit = ((std::uint64_t{1} << 54) - 1) << 10;
  for (int i = 0; i < 400'000 / test::kSweepDivisor; ++i) {
    std::uint64_t significand = kTop | random();
    const std::uint64_t nudge = random() % 5;
    switch (i % 5) {
      case 0: break;
      // Halfway for a 24-bit single: bit 39 set, the bits below it nearly clear or full.
      case 1: significand = (significand & ~((std::uint64_t{1} << 40) - 1)) | (std::uint64_t{1} << 39); break;
      // Halfway for double: bit 10 set and the 53-bit part's neighbours.
      case 2: significand = (significand & ~std::uint64_t{0x7FF}) | 0x400U; break;
      // A double that lies exactly halfway between two singles.
      case 3: significand = (significand & ~((std::uint64_t{1} << 40) - 1)) | (std::uint64_t{1} << 39) | 0x400U; break;
      default: significand = kDoubleLimit; break;
    }
    significand = (random() & 1) != 0 ? significand + nudge : significand - nudge;
    if (significand < kTop) significand = kTop;
    int exponent2 = 0;
    switch (random() % 6) {
      case 0: exponent2 = static_cast<int>(random() % 2300) - 1250; break;
      case 1: exponent2 = static_cast<int>(random() % 260) - 190; break;  // single range
      case 2: exponent2 = 64 - static_cast<int>(random() % 4); break;     // top of the single range
      case 3: exponent2 = -149 - 64 + static_cast<int>(random() % 30); break;  // single subnormals
      case 4: exponent2 = 960 - static_cast<int>(random() % 3); break;   // the double bound
      default: exponent2 = -1074 - 64 + static_cast<int>(random() % 70); break;  // double subnormals
    }
    const bool negative = (random() & 2) != 0;
    const SingleRounding rounded = roundToSingle(negative, {significand, exponent2});
    const test::ReferenceSingle expected =
        test::referenceRoundToSingle(negative, {test::bigFromU64(significand), exponent2});
    ASSERT_EQ(rounded.overflow, expected.overflow) << std::hex << significand << " x 2^" << std::dec << exponent2;
    if (!expected.overflow) {
      ASSERT_EQ(bitCast<std::uint32_t>(rounded.value), expected.bits)
          << std::hex << significand << " x 2^" << std::dec << exponent2;
    }
  }
  // The double bound itself and its lower neighbour.
  EXPECT_TRUE(roundToSingle(false, {kDoubleLimit, 960}).overflow);
  EXPECT_TRUE(roundToSingle(false, {kDoubleLimit - 1, 960}).overflow);  // still far above single
  // The halfway point between the largest single and 2^128 ties to 2^128.
  const std::uint64_t singleHalfway = ((std::uint64_t{1} << 25) - 1) << 39;
  EXPECT_TRUE(roundToSingle(false, {singleHalfway, 64}).overflow);
  // Just below halfway, but within half a double step (0x400 here): the
  // double is the halfway point, and the tie goes up.
  EXPECT_TRUE(roundToSingle(false, {singleHalfway - 1, 64}).overflow);
  EXPECT_TRUE(roundToSingle(false, {singleHalfway - 0x400, 64}).overflow);
  EXPECT_EQ(bitCast<std::uint32_t>(roundToSingle(false, {singleHalfway - 0x401, 64}).value), kLargestSingle);
  EXPECT_EQ(bitCast<std::uint32_t>(roundToSingle(true, {singleHalfway - 0x401, 64}).value),
            kLargestSingle | 0x8000'0000U);
}

// The 64-bit steps give the single nearest to the decimal written, except
// right next to a point halfway between two singles: checked against exact
// division on decimals of up to 18 digits across the whole single range.
TEST(ParseAnswer, OrdinaryAnswersGiveTheNearestSingle) {
  std::mt19937_64 random(31);
  int compared = 0;
  for (int i = 0; i < 100'000 / test::kSweepDivisor; ++i) {
    std::string digits(1, static_cast<char>('1' + random() % 9));
    const std::uint64_t length = random() % 18;
    for (std::uint64_t d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    const int exponent10 = static_cast<int>(random() % 88) - 46 - static_cast<int>(digits.size()) + 1;
    const test::ReferenceNearest nearest = test::referenceNearestSingle(digits, exponent10);
    if (nearest.nearHalfway) continue;
    ++compared;
    const std::string line = digits + "E" + std::to_string(exponent10);
    const ParsedAnswer parsed = parseAnswer(line);
    if (nearest.overflow) {
      ASSERT_EQ(parsed.refusal, Refusal::overflow) << line;
    } else {
      ASSERT_EQ(parsed.refusal, std::nullopt) << line;
      ASSERT_EQ(bitCast<std::uint32_t>(parsed.value), nearest.bits) << line;
    }
  }
  EXPECT_GT(compared, 95'000 / test::kSweepDivisor);
}

// ---------------------------------------------------------------------------
// Random answers against the exact reference.

class AnswerGenerator {
 public:
  explicit AnswerGenerator(std::uint64_t seed) : random_(seed) {}

  std::string next() {
    switch (below(10)) {
      case 0: return prefixed();
      case 1: case 2: return nearHalfway();
      case 3: return nearLimits();
      default: return decimal();
    }
  }

 private:
  std::size_t below(std::uint64_t n) { return static_cast<std::size_t>(random_() % n); }
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
  char pick(std::string_view from) { return from[below(from.size())]; }

  std::string digits(std::size_t count, std::string_view alphabet = "0123456789") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pick(alphabet);
    return text;
  }

  std::size_t digitCount() {
    switch (below(4)) {
      case 0: return below(3);
      case 1: return below(10);
      case 2: return below(30);
      default: return 15 + below(8);
    }
  }

  std::string sprinkleBlanks(std::string text) {
    if (!chance(20)) return text;
    for (int i = 0; i < 3; ++i) text.insert(below(text.size() + 1), 1, ' ');
    return text;
  }

  std::string ending() {
    std::string text;
    if (chance(25)) text += pick("!#%&");
    if (chance(20)) text += std::string(below(3), ' ');
    if (chance(8)) text += pick("x,.5&%E+- ");
    return text;
  }

  std::string exponentText() {
    std::string text(1, pick("EeDd"));
    if (chance(60)) text += pick("+-");
    switch (below(5)) {
      case 0: break;
      case 1: text += std::to_string(below(40)); break;
      case 2: text += std::to_string(300 + below(80)); break;
      case 3: text += std::to_string(32760 + below(20)); break;
      default: text += digits(below(7)); break;
    }
    return text;
  }

  std::string decimal() {
    std::string text;
    if (chance(30)) text += pick("+-");
    if (chance(20)) text += std::string(below(20), '0');
    text += digits(digitCount());
    if (chance(60)) {
      text += '.';
      if (chance(20)) text += std::string(below(40), '0');
      text += digits(digitCount());
      if (chance(5)) text += '.';
    }
    if (chance(50)) text += exponentText();
    return std::string(below(3), ' ') + sprinkleBlanks(text + ending());
  }

  std::string prefixed() {
    std::string text = "&";
    const char kind = pick("HhOo7+-x H");
    text += kind;
    if (chance(20)) text += pick("+-");
    const bool hex = kind == 'H' || kind == 'h';
    text += digits(below(hex ? 10 : 13), hex ? "0123456789ABCDEFabcdef" : "012345670");
    if (chance(5)) text += digits(1, "89G");
    if (chance(10)) text += ' ';
    return std::string(below(2), ' ') + text + ending();
  }

  // A decimal close to the point halfway between a random single and the
  // next one up: the exact halfway point's digits, cut and nudged.
  std::string nearHalfway() {
    std::uint32_t bits = static_cast<std::uint32_t>(random_()) & 0x7F7F'FFFFU;
    if (chance(25)) bits &= 0x00FF'FFFFU;  // subnormal and smallest normal
    if (chance(10)) bits |= 0x7F00'0000U;  // the top binades
    // halfway = (2m + 1) x 2^(e - 1) for the single m x 2^e.
    const std::uint32_t biased = bits >> 23;
    const std::uint64_t m = (bits & 0x7F'FFFFU) | (biased != 0 ? 0x80'0000U : 0U);
    const int e = biased != 0 ? static_cast<int>(biased) - 150 : -149;
    const std::uint64_t odd = 2 * m + 1;
    const int k = e - 1;
    std::string exact;
    int pointShift = 0;  // value = exact x 10^pointShift
    if (k >= 0) {
      exact = test::toDecimal(test::bigFromU64(odd) << k);
    } else {
      exact = test::toDecimal(test::bigFromU64(odd) * test::bigPower(5, -k));
      pointShift = k;
    }
    std::size_t keep = 14 + below(12);
    if (keep > exact.size()) keep = exact.size();
    pointShift += static_cast<int>(exact.size() - keep);
    std::string cut = exact.substr(0, keep);
    // Nudge the last kept digit to either side of the halfway point.
    if (chance(50) && cut.back() != '9' && cut.back() != '0') {
      cut.back() = static_cast<char>(cut.back() + (chance(50) ? 1 : -1));
    }
    if (chance(30)) cut += digits(below(6));  // more digits, same leading place
    const std::string sign = chance(20) ? "-" : "";
    // Written as d.ddd...Ex.
    const int shownExponent = pointShift + static_cast<int>(keep) - 1;
    return sign + cut.substr(0, 1) + "." + cut.substr(1) + "E" + std::to_string(shownExponent);
  }

  // Exponents and digit counts at the edges of q's range and of the double and single ranges.
  std::string nearLimits() {
    const std::string mantissa = digits(1 + below(25), "123456789") + (chance(50) ? joined({".", digits(below(20))}) : "");
    const char* exponents[] = {"38", "39", "-38", "-39", "-45", "-46", "-44", "307", "308", "309",
                               "-307", "-308", "-323", "-324", "-325", "-328", "-329", "-330",
                               "330", "331", "32767", "-32767", "32768", "-346", "-345", "-347", "314"};
    return mantissa + "E" + exponents[below(std::size(exponents))] + ending();
  }

  std::mt19937_64 random_;
};

// The refusal that the reference names by its message; none when it accepts.
std::optional<Refusal> refusalNamed(const test::ReferenceAnswer& answer) {
  if (answer.accepted) return std::nullopt;
  if (answer.message == "Type mismatch") return Refusal::typeMismatch;
  if (answer.message == "Overflow") return Refusal::overflow;
  EXPECT_EQ(answer.message, "");
  return Refusal::unreadable;
}

void expectAgrees(const std::string& line) {
  const ParsedAnswer parsed = parseAnswer(line);
  const test::ReferenceAnswer expected = test::referenceParseAnswer(line);
  ASSERT_EQ(parsed.refusal, refusalNamed(expected)) << '"' << line << '"';
  if (expected.accepted) {
    ASSERT_EQ(bitCast<std::uint32_t>(parsed.value), expected.bits) << '"' << line << '"';
  }
}

TEST(ParseAnswer, ReferenceAgreesOnDocumentedAnswers) {
  for (const char* line : {"12", "&HFFFF", "1E39x", "1E39%", "..5", "3.4028235677973366E38", "1E-45",
                           "&H-80000000&", "&H100000000", "1 2. 5", "-1E-50"}) {
    expectAgrees(line);
  }
}

TEST(ParseAnswer, AgreesWithExactReferenceOnRandomAnswers) {
#ifdef ZEPRA_LONG_SWEEPS
  constexpr int kCount = 20'000'000;
#else
  constexpr int kCount = 1'000'000 / test::kSweepDivisor;
#endif
  AnswerGenerator generator(1234);
  for (int i = 0; i < kCount; ++i) expectAgrees(generator.next());
}

}  // namespace
}  // namespace zepra
