#pragma once
// The Windows console itself: its screen through the console API, its keys
// as key events, and the console's break events.
//
// Input mode. While the keys are read the console input has no processed
// input (Ctrl+C arrives as a key, code 3), no line input, no echo and no
// window or mouse events. During the calculation nobody reads, so Ctrl+C is
// the break there, as a key read by the break check; while the editor waits
// it is the editor's own Ctrl+C. Ctrl+Break is always the console's break
// event (and usually a VK_CANCEL key too; two breaks count as one).
//
// Keys pressed during the calculation are noticed without a call in the
// checks: a watcher thread waits on the console input and raises the
// keyboard watch's flag; only then does the check read the events. The
// key events read are mapped (console_key_map.h) into the key pipeline
// (key_pipeline.h), which holds the key waits, the break and the pause;
// while it is full the events stay in the console's input.
//
// The key request at the end takes only a key pressed after the request
// has been shown for a moment (EndKeyGate).
//
// Restoration: the input mode, the cursor's size and visibility and the
// console's title are put back by the destructors, at exit (atexit) and when the console is closed
// (the close, logoff and shutdown events).

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

#include "console/code_page.h"
#include "console/key.h"
#include "console/key_pipeline.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "os/windows/console_api.h"
#include "os/windows/console_key_map.h"
#include "os/windows/console_screen.h"

namespace zepra {

// Whether a standard handle (STD_INPUT_HANDLE ...) is a console.
bool isConsole(void* handle);

// Whether the process's console was created for it alone and closes when
// it ends, as a double-click in Explorer or a shortcut opens one: no other
// process is attached to it (GetConsoleProcessList counts this one only).
// Started from cmd, PowerShell or a shell in Windows Terminal, the shell
// shares the console. A process that no Windows process started (Wine's
// first process, run from a Unix shell on that shell's terminal) shares
// its terminal with that shell, and counts as started from it.
bool consoleIsItsOwn();
void* standardInput();
void* standardOutput();

// The console's break events (Ctrl+Break always, Ctrl+C while processed
// input is on): counted, and the watch's flag raised. One instance at a time.
class ConsoleBreaks {
 public:
  ConsoleBreaks();
  ~ConsoleBreaks();
  ConsoleBreaks(const ConsoleBreaks&) = delete;
  ConsoleBreaks& operator=(const ConsoleBreaks&) = delete;

  volatile std::sig_atomic_t& flag();
  // Break events since the last call.
  unsigned takeBreaks();
  // An event object (HANDLE) set by every break.
  void* wakeEvent() const;
};

// The watch's feed when the keys are the bytes of a redirected input: the
// console's breaks.
class BreakFeed final : public WatchFeed {
 public:
  explicit BreakFeed(ConsoleBreaks& breaks) : breaks_(breaks) {}
  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch&) override { return false; }

 private:
  ConsoleBreaks& breaks_;
};

// The console screen buffer: the real ConsoleApi.
class Win32ConsoleApi final : public ConsoleApi {
 public:
  // `output`: a console screen buffer handle; the window found now is the
  // screen.
  explicit Win32ConsoleApi(void* output);
  const ConsoleStart& start() const { return start_; }

  void writeRows(int top, int bottom, std::u16string_view cells) override;
  void setCursorPosition(int row, int column) override;
  void setCursorInfo(int size, bool visible) override;
  void bell() override;
  long long milliseconds() override;

 private:
  void* output_;
  int left_ = 0;  // the window's place in the buffer
  int top_ = 0;
  ConsoleStart start_;
};

// The console screen, or null when there is no console to draw on (neither
// standard output nor, with the input a console, CONOUT$).
struct ConsoleDisplay {
  std::unique_ptr<Win32ConsoleApi> api;
  std::unique_ptr<ConsoleScreen> screen;
};
ConsoleDisplay openConsoleDisplay(CodePage page, bool inputIsConsole);

// The console window's title: the program's name while it runs (instead of
// the path of its file, or the shell's command), the title found before put
// back at the end. One instance at a time.
class ConsoleTitle {
 public:
  explicit ConsoleTitle(const wchar_t* name);
  ~ConsoleTitle();
  ConsoleTitle(const ConsoleTitle&) = delete;
  ConsoleTitle& operator=(const ConsoleTitle&) = delete;
};

class ConsoleKeys final : public KeySource, public Keyboard, public WatchFeed {
 public:
  // Reads the console input `input`; attaches itself to `watch` as its feed
  // and keyboard.
  ConsoleKeys(void* input, ConsoleBreaks& breaks, KeyboardWatch& watch, CodePage page);
  ~ConsoleKeys() override;
  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

  std::optional<Key> nextKey() override;
  bool keyWaiting() override;

  void discardTypeahead() override;
  void waitForKey() override;

  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch& watch) override;

 private:
  enum class Arrival { events, timeout, wake };
  // Waits for the console's input or a break; reads nothing.
  Arrival waitInput(unsigned long timeoutMs);
  // Reads at most `most` key events of the console's input into `events`
  // (the others are passed over); returns how many.
  std::size_t readKeyEvents(ConsoleKeyEvent* events, std::size_t most);
  // Reads as many key events as the pipeline has room for, mapped.
  void readKeys();
  // The pipeline's decode, its events recorded into the watch.
  void decodeKeys();
  void watcher();

  void* input_;
  ConsoleBreaks& breaks_;
  KeyboardWatch& watch_;
  ConsoleKeyMap map_;
  // The keys that may end the wait at the end: set when the type-ahead is
  // discarded, just after the key request is shown.
  EndKeyGate endKeys_ = EndKeyGate::shownAt(0);
  unsigned long savedMode_ = 0;
  bool haveMode_ = false;
  bool ended_ = false;
  KeyPipeline pipeline_;

  void* readDone_ = nullptr;  // HANDLE: set after each read, the watcher waits again
  void* stop_ = nullptr;      // HANDLE: ends the watcher
  std::thread watcher_;
};

}  // namespace zepra
