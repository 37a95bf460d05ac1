/*
 * Turns input bytes into keys, keeping one flag for line ends across calls and an end flag that,
 * once set, stops further reads and makes keyWaiting() false.
 */
#include "console/byte_keys.h"

namespace zepra {

namespace {
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
}  // namespace

ByteKeySource::ByteKeySource(ByteSource& input, BreakControl& breaks, CodePage page)
    : input_(input, page), breaks_(breaks) {}

std::optional<Key> ByteKeySource::nextKey() {
  for (;;) {
    if (ended_) return std::nullopt;
    breaks_.breakCheck();
    const std::optional<unsigned char> byte = input_.read();
    if (!byte) {
      ended_ = true;
      return std::nullopt;
    }
    // Saved before this byte overwrites it: 13 10 10 gives 13, nothing, 13, because the dropped 10
    // clears the flag.
    const bool followsCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = *byte == kCarriageReturn;
    if (*byte == kLineFeed) {
      if (followsCarriageReturn) continue;
      return Key::character(kCarriageReturn);
    }
    if (*byte == 0) return Key::named(KeyName::other);
    return Key::character(*byte);
  }
}

}  // namespace zepra
