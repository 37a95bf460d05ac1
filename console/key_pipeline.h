#pragma once
// The one way from what a console hands over to the keys the line editor
// reads and the events the keyboard watch acts on: a terminal's bytes, or
// the keys a console's own map made of its key events (the Windows
// console, the page). In memory only: the caller reads its console, feeds
// in what it read and takes keys and events out; the rules below are
// written here once for every console.
//
// Each key decoded from the bytes (key_decoder.h), and each typed key fed,
// goes through the watch (watchKey in watch_keys.h): Ctrl+S becomes a
// pause event and is taken out, Ctrl+P becomes a printer echo event and
// goes on as Ctrl+PrtSc. A key press whose console knows the watched keys
// itself comes with its own event (feedPress). A bracketed paste (between
// CSI 200~ and CSI 201~, or a quiet time when the end marker is lost) is
// typed: its control bytes are keys, never events.
//
// Key waits (KeyWait): outside one (the calculation, the steps between
// answers, a pause) Ctrl+C (03) is the break event, taken out of the
// stream, as the terminal's INTR key and the PC's Ctrl+C are; on a
// terminal (SuspendKey::ctrlZ) Ctrl+Z (1A) there asks the owner to
// suspend the process (takeSuspend), as the terminal's own SUSP key would.
// Inside a key wait, and in a paste always, they are the keys with those
// codes; Ctrl+backslash (1C) is always a key (Right).
//
// The pause: decoding stops right after a pause event, so that what comes
// behind it can end the pause (takeResumingKey) rather than go to the
// reader. The first key other than Insert ends it and is taken out, and so
// does a break key; a console's own pause key does nothing there, as the
// PC's Ctrl+Num Lock does nothing during a pause.
//
// Bounded: the stage holds at most kKeyCapacity keys for the reader, and
// behind them at most kByteCapacity bytes or kKeyCapacity key presses not
// yet decoded. While the keys are full what is behind them waits; while
// that is full room() (or keyRoom()) is 0 and the caller leaves what its
// console has where it is (in the kernel, in the console's input, in the
// page) until a key is taken. Nothing is dropped: a flood of keys is only
// read later. The capacities are as large as a terminal's own input buffer
// in the kernel, so that keys typed ahead by hand never reach them and the
// watch's keys among them act at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/key_decoder.h"
#include "console/watch_keys.h"

namespace zepra {

// What Ctrl+Z read outside a key wait is: the terminal's SUSP key (a
// process under job control), or the key with code 26 like any other (the
// Windows console, the page).
enum class SuspendKey : bool { none, ctrlZ };

class KeyPipeline {
 public:
  static constexpr std::size_t kKeyCapacity = 4096;
  static constexpr std::size_t kByteCapacity = 4096;
  static_assert(kByteCapacity > kMaxSequenceLength, "a full buffer always decodes");

  // A terminal's pipeline: bytes decoded by `setup`, Ctrl+Z its SUSP key.
  explicit KeyPipeline(const KeyDecoderSetup& setup) : setup_(setup), suspend_(SuspendKey::ctrlZ) {}
  // A pipeline fed the keys of a console's own map.
  explicit KeyPipeline(SuspendKey suspend) : suspend_(suspend) {}

  // ---- bytes (a terminal)

  // How many bytes feed() takes now; 0 while the stage is full.
  std::size_t room() const { return kByteCapacity - heldBytes(); }
  // Appends the first room() of `bytes`; returns how many were taken.
  // `afterQuiet`: nothing came for kPasteQuietMilliseconds before them. A
  // terminal sends a paste at once, so a paste still open there has lost
  // its end marker: it ends before these bytes, and the watch's keys and
  // the signal keys among them act again.
  std::size_t feed(std::span<const unsigned char> bytes, bool afterQuiet = false);

  static constexpr int kPasteQuietMilliseconds = 500;

  // ---- key presses (a console that maps its own key events)

  // How many key presses feedKey() and feedPress() take now; 0 while the
  // stage is full. Each returns whether it took its press.
  std::size_t keyRoom() const { return kKeyCapacity - presses_.size(); }
  // A typed key, which the watch's stand-ins act on as on a decoded byte.
  bool feedKey(Key key);
  // A key press that the console's map routed itself: the watch's event it
  // raises and the key it passes on (either, both or neither; neither is
  // nothing to take), the key `repeat` times (a key held down repeats its
  // key, never its event). A pipeline is fed bytes or key presses.
  bool feedPress(WatchedKey press, unsigned repeat = 1);

  // ---- keys and events out

  // Decodes what was fed into keys and events, in order, until it ends (or
  // the bytes end inside a key), the keys are full, a pause event was
  // raised or a suspend asked for. `settle`: no further byte is coming (the
  // caller's short wait passed), so an unfinished sequence is settled; a
  // lone Esc is the Esc key. Does nothing while an event waits to be taken.
  void decode(bool settle);
  // The next event raised, in order of arrival.
  std::optional<WatchEvent> takeEvent();
  // The next key for the reader.
  std::optional<Key> takeKey();

  // While the watch holds a pause: decodes what is behind it as the pause
  // sees it, with no watch routing. Returns true at the first key that
  // resumes (resumesPause) or a break key; that one and those before it
  // that do not resume are taken out. The keys decoded before the pause
  // stay queued. Outside a key wait and a paste, a terminal's Ctrl+Z asks
  // for a suspend instead (false is returned; the pause goes on after it).
  bool takeResumingKey(bool settle);

  // Whether a Ctrl+Z asked for a suspend since the last call. Decoding
  // stops right after it, so that the owner suspends before going on.
  bool takeSuspend() { return std::exchange(suspendAsked_, false); }

  bool keysWaiting() const { return !keys_.empty(); }
  // Bytes fed and not yet decoded (the start of a key, or bytes behind a
  // pause or a full queue).
  bool bytesWaiting() const { return heldBytes() != 0; }
  std::size_t heldBytes() const { return bytes_.size() - head_; }
  // Anything fed and not yet decoded: bytes or key presses.
  bool inputWaiting() const { return bytesWaiting() || !presses_.empty(); }

  // Drops every byte, key press, key and event held, and ends a paste: the
  // typeahead thrown away.
  void discard();

  // ---- key waits

  // Told when a key wait begins and when it ends (a terminal whose own
  // signal keys serve outside the waits switches them).
  class KeyWaitListener {
   public:
    virtual void keyWaitChanged(bool waiting) = 0;

   protected:
    ~KeyWaitListener() = default;
  };
  void setKeyWaitListener(KeyWaitListener* listener) { listener_ = listener; }

  // A key wait for as long as it lives (left also when a break throws out
  // of the wait). One inside another changes nothing.
  class KeyWait {
   public:
    explicit KeyWait(KeyPipeline& pipeline);
    ~KeyWait();
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;

   private:
    KeyPipeline& pipeline_;
    bool outer_;  // a wait held already
  };
  bool inKeyWait() const { return keyWait_; }

 private:
  // One key as it reaches the router: what the watch made of it (or, in a
  // paste, the key alone), and the key as it arrived, which the pause sees.
  struct Typed {
    WatchedKey watched;
    std::optional<Key> arrived;
    bool pasted = false;
    unsigned repeat = 1;
  };
  // A key press fed and not yet decoded.
  struct Press {
    WatchedKey watched;
    std::optional<Key> arrived;  // a typed key's own, before the watch
    unsigned repeat = 1;
  };

  // The next key of what was fed, paste markers taken in passing.
  std::optional<Typed> next(bool settle);
  // The next key of the bytes.
  std::optional<Key> decodeOne(bool settle);
  // The rest of a held key's repeats, back at the front.
  void putBack(const Typed& typed, unsigned repeat);
  // Whether `typed` is the terminal's Ctrl+Z read outside a key wait.
  bool asksSuspend(const Typed& typed) const;
  // Whether `typed`, read during a pause, ends it.
  static bool resumes(const Typed& typed);
  void setKeyWait(bool waiting);

  KeyDecoderSetup setup_;
  SuspendKey suspend_;
  std::vector<unsigned char> bytes_;  // decoded up to head_
  std::size_t head_ = 0;
  std::deque<Press> presses_;
  std::deque<Key> keys_;
  std::deque<WatchEvent> events_;
  bool inPaste_ = false;
  // Where in bytes_ a paste still open ends for want of its end marker.
  std::size_t pasteCut_ = kNoCut;
  static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
  bool keyWait_ = false;
  bool suspendAsked_ = false;
  KeyWaitListener* listener_ = nullptr;
};

}  // namespace zepra
