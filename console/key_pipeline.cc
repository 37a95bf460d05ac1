#include "console/key_pipeline.h"

#include <algorithm>

namespace zepra {
namespace {

constexpr unsigned char kSuspendSignalKey = 0x1A;  // Ctrl+Z

}  // namespace

std::size_t KeyPipeline::feed(std::span<const unsigned char> bytes, bool afterQuiet) {
  const std::size_t taken = std::min(bytes.size(), room());
  // The decoded front is dropped here, once per feed, not once per key.
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
  if (pasteCut_ != kNoCut) pasteCut_ -= std::min(pasteCut_, head_);
  head_ = 0;
  if (afterQuiet && taken > 0) pasteCut_ = bytes_.size();
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
  return taken;
}

std::optional<Key> KeyPipeline::decodeOne(bool settle) {
  while (head_ < bytes_.size()) {
    if (head_ >= pasteCut_) {
      inPaste_ = false;
      pasteCut_ = kNoCut;
    }
    const std::span<const unsigned char> bytes = std::span(bytes_).subspan(head_);
    DecodeResult result = decodeKey(bytes, setup_);
    if (result.status == DecodeStatus::needMore) {
      if (!settle) return std::nullopt;
      result = decodeAfterTimeout(bytes, setup_);
      if (result.status == DecodeStatus::needMore)
        result = {DecodeStatus::invalid, {}, bytes.size()};
    }
    const std::size_t length = std::clamp<std::size_t>(result.length, 1, bytes.size());
    if (result.status == DecodeStatus::pasteStart) inPaste_ = true;
    if (result.status == DecodeStatus::pasteEnd) inPaste_ = false;
    head_ += length;
    if (result.status == DecodeStatus::key) return result.key;
  }
  return std::nullopt;
}

void KeyPipeline::decode(bool settle) {
  if (!events_.empty()) return;
  while (keys_.size() < kKeyCapacity) {
    const std::optional<Key> key = decodeOne(settle);
    if (!key) return;
    if (inPaste_) {
      keys_.push_back(*key);
      continue;
    }
    if (isBreakOutsideKeyWait(*key, keyWait_)) {
      events_.push_back(WatchEvent::breakKey);
      continue;
    }
    if (!keyWait_ && *key == Key::character(kSuspendSignalKey)) {
      suspend_ = true;
      return;
    }
    const WatchedKey watched = watchKey(*key);
    if (watched.passedOn) keys_.push_back(*watched.passedOn);
    if (watched.event) {
      events_.push_back(*watched.event);
      if (*watched.event == WatchEvent::pause) return;
    }
  }
}

std::optional<WatchEvent> KeyPipeline::takeEvent() {
  if (events_.empty()) return std::nullopt;
  const WatchEvent event = events_.front();
  events_.pop_front();
  return event;
}

std::optional<Key> KeyPipeline::takeKey() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyPipeline::takeResumingKey(bool settle) {
  while (const std::optional<Key> key = decodeOne(settle)) {
    if (!keyWait_ && !inPaste_ && *key == Key::character(kSuspendSignalKey)) {
      suspend_ = true;
      return false;
    }
    if (resumesPause(*key)) return true;
  }
  return false;
}

void KeyPipeline::discard() {
  bytes_.clear();
  head_ = 0;
  keys_.clear();
  events_.clear();
  inPaste_ = false;
  pasteCut_ = kNoCut;
}

}  // namespace zepra
