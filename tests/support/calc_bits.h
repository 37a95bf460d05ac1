#pragma once
// Bit-exact comparison of singles for tests: +0 and -0 differ, and a failure
// shows both values with their bit patterns.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "calc/bit_cast.h"

namespace zepra {

inline std::string describeSingle(float x) {
  char text[80];
  std::snprintf(text, sizeof text, "%.9g (%a, bits %08X)", static_cast<double>(x),
                static_cast<double>(x), bitCast<std::uint32_t>(x));
  return text;
}

inline ::testing::AssertionResult sameSingle(float actual, float expected) {
  if (bitCast<std::uint32_t>(actual) == bitCast<std::uint32_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got " << describeSingle(actual) << ", expected " << describeSingle(expected);
}

}  // namespace zepra
