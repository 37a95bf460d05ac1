#pragma once
// The key rules of the keyboard watch: the events a key can raise, the
// stand-in keys and what the watch makes of one key. Pure rules on keys, for
// the key maps and the key pipeline; the watch itself is keyboard_watch.h.

#include <cstdint>
#include <optional>

#include "console/key.h"

namespace zepra {

enum class WatchEvent : std::uint8_t {
  breakKey,     // Ctrl+Break: SIGINT from any source
  pause,        // Ctrl+Num Lock: pause on or off
  printerEcho,  // Ctrl+PrtSc: the printer echo on or off
};

// The terminal's stand-ins for the PC's watched keys, as they arrive from the
// key decoder. Ctrl+S (code 19, the XOFF habit) is the pause key and is taken
// out of the key stream; Ctrl+P (code 16, the PC's own second printer-echo
// chord) switches the printer echo and is passed on as Ctrl+PrtSc. The break
// is Ctrl+C read while no key is awaited (the key pipeline's rule,
// key_pipeline.h), or SIGINT.
inline constexpr std::uint8_t kPauseStandIn = 0x13;
inline constexpr std::uint8_t kPrinterEchoStandIn = 0x10;
inline constexpr std::uint8_t kBreakStandIn = 0x03;

// What the watch makes of one key of the stream: the event it raises, if
// any, and the key that goes on to the reader, if any.
struct WatchedKey {
  std::optional<WatchEvent> event;
  std::optional<Key> passedOn;
};
WatchedKey watchKey(Key key);

// Whether a key ends a pause. On the PC the shift, lock and Insert keys do
// not; of those only Insert reaches a terminal program as a key.
bool resumesPause(Key key);

}  // namespace zepra
