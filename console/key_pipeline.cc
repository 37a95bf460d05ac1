#include "console/key_pipeline.h"

#include <algorithm>

namespace zepra {
namespace {

constexpr Key kSuspendSignalKey = Key::character(0x1A);  // Ctrl+Z

// The break rule of every console that reads its own keys: Ctrl+C read
// while no key is awaited is the break, as the terminal's INTR key and the
// PC's Ctrl+C are; inside a key wait it is the key with that code.
constexpr bool isBreakOutsideKeyWait(Key key, bool keyWait) {
  return !keyWait && key == Key::character(kBreakStandIn);
}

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

bool KeyPipeline::feedKey(Key key) {
  if (keyRoom() == 0) return false;
  presses_.push_back({watchKey(key), key, 1});
  return true;
}

bool KeyPipeline::feedPress(WatchedKey press, unsigned repeat) {
  if (keyRoom() == 0) return false;
  if (press.event || press.passedOn)
    presses_.push_back({press, std::nullopt, press.event ? 1 : std::max(repeat, 1U)});
  return true;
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

std::optional<KeyPipeline::Typed> KeyPipeline::next(bool settle) {
  if (!presses_.empty()) {
    const Press press = presses_.front();
    presses_.pop_front();
    return Typed{press.watched, press.arrived, false, press.repeat};
  }
  const std::optional<Key> key = decodeOne(settle);
  if (!key) return std::nullopt;
  if (inPaste_) return Typed{{std::nullopt, *key}, *key, true, 1};
  return Typed{watchKey(*key), *key, false, 1};
}

void KeyPipeline::putBack(const Typed& typed, unsigned repeat) {
  presses_.push_front({{std::nullopt, typed.watched.passedOn}, typed.arrived, repeat});
}

bool KeyPipeline::asksSuspend(const Typed& typed) const {
  return suspend_ == SuspendKey::ctrlZ && !keyWait_ && !typed.pasted &&
         typed.watched.passedOn == kSuspendSignalKey;
}

void KeyPipeline::decode(bool settle) {
  if (!events_.empty()) return;
  while (keys_.size() < kKeyCapacity) {
    const std::optional<Typed> typed = next(settle);
    if (!typed) return;
    const WatchedKey& watched = typed->watched;
    if (!typed->pasted && !watched.event && watched.passedOn &&
        isBreakOutsideKeyWait(*watched.passedOn, keyWait_)) {
      events_.push_back(WatchEvent::breakKey);  // held down, it breaks once
      continue;
    }
    if (asksSuspend(*typed)) {
      suspendAsked_ = true;
      return;
    }
    if (watched.passedOn) {
      const unsigned fits =
          static_cast<unsigned>(std::min<std::size_t>(typed->repeat, kKeyCapacity - keys_.size()));
      keys_.insert(keys_.end(), fits, *watched.passedOn);
      if (fits < typed->repeat) putBack(*typed, typed->repeat - fits);
    }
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

bool KeyPipeline::resumes(const Typed& typed) {
  // A key as it arrived, before the watch: Ctrl+S and Ctrl+P end the pause
  // as keys. A press that a console's map routed: its break key ends it,
  // its pause key does nothing.
  if (typed.arrived) return resumesPause(*typed.arrived);
  if (typed.watched.event == WatchEvent::breakKey) return true;
  return typed.watched.passedOn && resumesPause(*typed.watched.passedOn);
}

bool KeyPipeline::takeResumingKey(bool settle) {
  while (const std::optional<Typed> typed = next(settle)) {
    if (asksSuspend(*typed)) {
      suspendAsked_ = true;
      return false;
    }
    if (resumes(*typed)) {
      if (typed->repeat > 1) putBack(*typed, typed->repeat - 1);
      return true;
    }
  }
  return false;
}

void KeyPipeline::discard() {
  bytes_.clear();
  head_ = 0;
  presses_.clear();
  keys_.clear();
  events_.clear();
  inPaste_ = false;
  pasteCut_ = kNoCut;
}

KeyPipeline::KeyWait::KeyWait(KeyPipeline& pipeline)
    : pipeline_(pipeline), outer_(pipeline.keyWait_) {
  if (!outer_) pipeline_.setKeyWait(true);
}

KeyPipeline::KeyWait::~KeyWait() {
  if (!outer_) pipeline_.setKeyWait(false);
}

void KeyPipeline::setKeyWait(bool waiting) {
  keyWait_ = waiting;
  if (listener_ != nullptr) listener_->keyWaitChanged(waiting);
}

}  // namespace zepra
