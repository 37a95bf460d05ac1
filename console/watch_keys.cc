#include "console/watch_keys.h"

namespace zepra {

WatchedKey watchKey(Key key) {
  if (key == Key::character(kPauseStandIn)) return {WatchEvent::pause, std::nullopt};
  if (key == Key::character(kPrinterEchoStandIn)) {
    return {WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)};
  }
  return {std::nullopt, key};
}

bool resumesPause(Key key) { return key.name != KeyName::insert; }

}  // namespace zepra
