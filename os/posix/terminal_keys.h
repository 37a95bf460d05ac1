#pragma once
// The keyboard of a terminal: the key source of the line editor, the
// keyboard of the common end, and the keyboard watch's feed.
//
// Mode. From construction to destruction the terminal is in raw mode: no
// echo, no line buffering, no IEXTEN, no CR/NL translation, no XON/XOFF
// (Ctrl+S and Ctrl+Q arrive as bytes), no signal keys (ISIG), VMIN 1 and
// VTIME 0 with poll() for every timeout, and NOFLSH. BRKINT stays, so the
// Linux console's Break key still raises SIGINT. Output processing is left
// as it was found. Bracketed paste is on (CSI ?2004h), so a paste is typed
// key by key and its control bytes are never taken for the watch's keys;
// one whose end marker never comes ends with the first bytes read after
// half a second without any (KeyPipeline::kPasteQuietMilliseconds). The
// found mode is armed for every ending (terminal_restore.h) before the
// mode is first changed.
//
// No key ever becomes a signal: what is typed or pasted while the program
// runs is read by the program alone, and never reaches the shell. While an
// answer is awaited (nextKey() from its first check on, keyWaiting()) Ctrl+C is the
// editor's own Ctrl+C (to the end of the answer, then the break), Ctrl+Z
// types code 26 and Ctrl+backslash is Right (28), as on the PC. Outside a
// key wait (the calculation, the steps between answers, a pause) the
// pipeline reads Ctrl+C as the break and Ctrl+Z as a suspend (the process
// stops as the terminal's SUSP key would stop it, and takes the terminal
// again when continued); pasted, they are keys there too. The typed keys
// are read in the locale's character set (UTF-8, or a single-byte set such
// as ISO-8859-1 or KOI8-R), as the display writes.
//
// Where the terminal gives no SIGIO (the O_ASYNC descriptor below cannot be
// had), nothing would read the keys between the waits: ISIG is then on
// outside the key waits, and the terminal's own signal keys serve there.
//
// The bytes read go through a KeyPipeline (key_pipeline.h), which decodes
// them and routes the watch's keys: Ctrl+S pauses and is taken out of the
// stream; Ctrl+P switches the printer echo and goes on as Ctrl+PrtSc.
// SIGINT (kill -INT) is the break too. While the pipeline is full the
// terminal is not read: the kernel holds the rest until keys are taken.
//
// Keys pressed during the calculation are noticed without a system call in
// the checks: the terminal is read through a descriptor of its own with
// O_ASYNC, so the kernel raises SIGIO when bytes arrive; the handler raises
// the watch's flag, and only then does the check read and decode them. A
// break typed during a search so takes effect at the search's next step.
//
// Esc: a lone 1B is the Esc key when no further byte follows within
// kEscapeTimeoutMs. 50 ms: the bytes of one key press are written together
// by the terminal, so they arrive well within it even over a slow remote
// link, while a lone Esc still takes effect faster than a user can notice
// (about 100 ms); vim and kilo wait 100 ms, tmux in front of us 500 ms.
//
// Mode changes are made only while the process is in the terminal's
// foreground group (no SIGTTOU); a background process that reads is
// stopped by SIGTTIN as usual, and when it is continued in the foreground
// the next check sets the raw mode and the display's screen mode up again.

#include <termios.h>

#include <optional>

#include "console/code_page.h"
#include "console/key.h"
#include "console/key_decoder.h"
#include "console/key_pipeline.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "os/posix/signals.h"

namespace zepra {

class Terminal;

inline constexpr int kEscapeTimeoutMs = 50;

// The decoder's setup for the terminal `fd`: `page`, the terminal's erase
// character (VERASE) when it has one, and the locale's character set when
// it is a single-byte one (makeSingleByteKeys of terminal.h).
KeyDecoderSetup decoderSetupFor(int fd, CodePage page);

class TerminalKeys final : public KeySource,
                           public Keyboard,
                           public WatchFeed,
                           private KeyPipeline::KeyWaitListener {
 public:
  // Reads the terminal `fd` (which stays the caller's); `display` is the
  // Terminal drawing on the same terminal, or null. Enters raw mode and
  // attaches itself to `watch` as its feed and keyboard.
  TerminalKeys(int fd, Terminal* display, SignalWatch& signals, KeyboardWatch& watch,
               const KeyDecoderSetup& setup);
  // Leaves raw mode (also on every other way out: atexit and the handlers of
  // signals.h).
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // KeySource: waits for the next key, running the break check on every
  // turn. Returns nothing only when the terminal is gone.
  std::optional<Key> nextKey() override;
  // Keys or bytes already read; otherwise one poll() with no timeout.
  bool keyWaiting() override;

  // Keyboard: tcflush(TCIFLUSH) and the pipeline emptied.
  void discardTypeahead() override;
  // Any key press ends it; a break meanwhile (SIGINT) does nothing.
  void waitForKey() override;

  // WatchFeed.
  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch& watch) override;

 private:
  enum class Arrival { bytes, timeout, signal };

  void keyWaitChanged(bool waiting) override;
  termios currentMode() const;
  void applyMode();
  // Ctrl+Z read outside a key wait: the process stops as by the terminal's
  // own SUSP key, and takes the terminal again when continued.
  void suspend();
  void resumeTerminal();
  // A continue: resumeTerminal(); a resize alone: the display drawn again.
  void takeScreenSignals();
  Arrival waitInput(int timeoutMs);
  // Reads what the pipeline has room for.
  void readBytes();
  // The pipeline's decode, its events recorded into the watch.
  void decodeBytes(bool settle);

  int fd_;       // the caller's: written to, and polled in key waits
  int asyncFd_;  // our own descriptor of the terminal, with O_ASYNC; or -1
  Terminal* display_;
  SignalWatch& signals_;
  KeyboardWatch& watch_;

  termios raw_{};
  bool haveMode_ = false;  // tcgetattr() worked
  bool rawSet_ = false;
  bool signalKeys_ = false;  // no SIGIO: ISIG on outside the key waits
  bool ended_ = false;
  bool leftInTerminal_ = false;  // a read was skipped while the pipeline was full
  // CLOCK_MONOTONIC of the last bytes read: a paste ends after a quiet time.
  long long lastBytesMs_ = -KeyPipeline::kPasteQuietMilliseconds;
  bool readAll_ = true;  // the last read took all the terminal had

  KeyPipeline pipeline_;
};

}  // namespace zepra
