#pragma once
// The way from the bytes a terminal sends to the keys the line editor reads
// and the events the keyboard watch acts on. In memory only: the caller
// reads the terminal, feeds the bytes in and takes keys and events out.
//
// Each key decoded (key_decoder.h) goes through the watch (watchKey in
// watch_keys.h): Ctrl+S becomes a pause event and is taken out, Ctrl+P
// becomes a printer echo event and goes on as Ctrl+PrtSc. A bracketed paste
// (between CSI 200~ and CSI 201~, or a quiet time when the end marker is
// lost) is typed: its control bytes are keys, never events. Decoding stops right after a pause
// event, so that the key behind it can end the pause (takeResumingKey) rather than go to the
// reader.
//
// The terminal's signal keys are the pipeline's to read: outside a key
// wait (setKeyWait(false): the calculation, the steps between answers, a
// pause) Ctrl+C (03) is the break event and Ctrl+Z (1A) asks the owner to
// suspend the process (takeSuspend), both taken out of the stream, as the
// terminal's own INTR and SUSP keys would be. Inside a key wait, and in a
// paste always, they are the keys with those codes; Ctrl+backslash (1C) is
// always a key (Right).
//
// Bounded: the stage holds at most kKeyCapacity keys and kByteCapacity
// bytes not yet decoded. While the keys are full the bytes wait; while the
// bytes are full room() is 0 and the caller leaves what the terminal has
// where it is (in the kernel) until a key is taken. Nothing is dropped: a
// flood of keys is only read later. Both capacities are as large as a
// terminal's own input buffer in the kernel, so that keys typed ahead by
// hand never reach them and the watch's keys among them act at once.

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/key_decoder.h"
#include "console/watch_keys.h"

namespace zepra {

class KeyPipeline {
 public:
  static constexpr std::size_t kKeyCapacity = 4096;
  static constexpr std::size_t kByteCapacity = 4096;
  static_assert(kByteCapacity > kMaxSequenceLength, "a full buffer always decodes");

  explicit KeyPipeline(const KeyDecoderSetup& setup) : setup_(setup) {}

  // How many bytes feed() takes now; 0 while the stage is full.
  std::size_t room() const { return kByteCapacity - heldBytes(); }
  // Appends the first room() of `bytes`; returns how many were taken.
  // `afterQuiet`: nothing came for kPasteQuietMilliseconds before them. A
  // terminal sends a paste at once, so a paste still open there has lost
  // its end marker: it ends before these bytes, and the watch's keys and
  // the signal keys among them act again.
  std::size_t feed(std::span<const unsigned char> bytes, bool afterQuiet = false);

  static constexpr int kPasteQuietMilliseconds = 500;

  // Decodes the bytes fed into keys and events, in order, until the bytes
  // end (or end inside a key), the keys are full, a pause event was raised
  // or a suspend asked for. `settle`: no further byte is coming (the caller's short wait
  // passed), so an unfinished sequence is settled; a lone Esc is the Esc
  // key. Does nothing while an event waits to be taken.
  void decode(bool settle);
  // The next event raised, in order of arrival.
  std::optional<WatchEvent> takeEvent();
  // The next key for the reader.
  std::optional<Key> takeKey();

  // While the watch holds a pause: decodes the bytes behind it as the pause
  // sees them, with no watch routing. Returns true at the first key that
  // resumes (resumesPause); that key and the ones before it that do not
  // resume are taken out. The keys decoded before the pause stay queued.
  // Outside a key wait and a paste, Ctrl+Z asks for a suspend instead
  // (false is returned; the pause goes on after it).
  bool takeResumingKey(bool settle);

  // Whether a key is awaited (the default): see above.
  void setKeyWait(bool waiting) { keyWait_ = waiting; }
  // Whether a Ctrl+Z asked for a suspend since the last call. Decoding
  // stops right after it, so that the owner suspends before going on.
  bool takeSuspend() { return std::exchange(suspend_, false); }

  bool keysWaiting() const { return !keys_.empty(); }
  // Bytes fed and not yet decoded (the start of a key, or bytes behind a
  // pause or a full queue).
  bool bytesWaiting() const { return heldBytes() != 0; }
  std::size_t heldBytes() const { return bytes_.size() - head_; }

  // Drops every byte, key and event held, and ends a paste.
  void discard();

 private:
  // The next key of the bytes, paste markers taken in passing.
  std::optional<Key> decodeOne(bool settle);

  KeyDecoderSetup setup_;
  std::vector<unsigned char> bytes_;  // decoded up to head_
  std::size_t head_ = 0;
  std::deque<Key> keys_;
  std::deque<WatchEvent> events_;
  bool inPaste_ = false;
  // Where in bytes_ a paste still open ends for want of its end marker.
  std::size_t pasteCut_ = kNoCut;
  static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
  bool keyWait_ = true;
  bool suspend_ = false;
};

}  // namespace zepra
