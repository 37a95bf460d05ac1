/*
 * Connects the program to the Windows console, with breaks, keys and the screen all meeting in
 * file-level state. Breaks arrive on a thread of the system's and are only counted there, and the
 * watcher thread only raises the flag. Reading, mapping and recording keys is left to whoever
 * calls ConsoleKeys. ConsoleKeys waits on the wake event that ConsoleBreaks creates, so the
 * ConsoleBreaks must be built first and outlive it. Whatever is changed on the console is first
 * noted in gRestore, which the atexit function and the closing events write back.
 */
#include "os/windows/win32_console.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace zepra {

// Key events carry dwControlKeyState through unchanged, so the portable bits must equal the
// Windows ones; no translation step exists to hide a difference.
static_assert(control_key::kRightAlt == RIGHT_ALT_PRESSED &&
              control_key::kLeftAlt == LEFT_ALT_PRESSED &&
              control_key::kRightCtrl == RIGHT_CTRL_PRESSED &&
              control_key::kLeftCtrl == LEFT_CTRL_PRESSED && control_key::kShift == SHIFT_PRESSED &&
              control_key::kNumLock == NUMLOCK_ON && control_key::kScrollLock == SCROLLLOCK_ON &&
              control_key::kCapsLock == CAPSLOCK_ON && control_key::kEnhancedKey == ENHANCED_KEY);

namespace {

// The bits to take away: ConsoleKeys masks these out of the mode it finds.
constexpr DWORD kReadMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT;

// What every ending puts back, kept for the atexit and console handlers.
struct Restore {
  HANDLE input = nullptr;
  DWORD inputMode = 0;
  // Set after the handle and mode are stored, so restoreConsole() skips a part that was not
  // recorded. The other two flags work the same way.
  bool inputModeSaved = false;
  HANDLE output = nullptr;
  CONSOLE_CURSOR_INFO cursor{};
  bool cursorSaved = false;
  // Holds titles of up to 1022 characters; ConsoleTitle gives up on a longer one rather than put
  // back a cut one.
  wchar_t title[1024] = {};
  bool titleSaved = false;
};
Restore gRestore;

// May run more than once, as the flags stay set: a second run writes the same values again.
void restoreConsole() {
  if (gRestore.inputModeSaved) ::SetConsoleMode(gRestore.input, gRestore.inputMode);
  if (gRestore.cursorSaved) ::SetConsoleCursorInfo(gRestore.output, &gRestore.cursor);
  if (gRestore.titleSaved) ::SetConsoleTitleW(gRestore.title);
}

void registerAtExit() {
  // Several constructors call this; the static makes the registration happen once, on the first
  // call.
  static const bool registered = std::atexit(restoreConsole) == 0;
  (void)registered;
}

volatile std::sig_atomic_t gFlag = 0;
// Changed only by interlocked calls, because the handler's thread adds while another thread takes.
volatile LONG gBreaks = 0;
HANDLE gWake = nullptr;

// Runs on a thread the system starts for the event, so it does no more than count, flag and wake.
// TRUE keeps the default handler, which would end the process, from being asked.
BOOL WINAPI onConsoleEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::InterlockedIncrement(&gBreaks);
      // Raised after the count, so a reader brought here by the flag or the event finds the break
      // already counted.
      gFlag = 1;
      if (gWake != nullptr) ::SetEvent(gWake);
      return TRUE;
    default:  // close, logoff, shutdown: the process ends after this
      // Done here because such an ending need not reach the atexit functions. FALSE then lets the
      // default handler end the process.
      restoreConsole();
      return FALSE;
  }
}

}  // namespace

// GetConsoleMode fails on files and pipes, so its success is the test; the mode itself is not
// used.
bool isConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}
bool consoleIsItsOwn() {
  // Two slots are enough: with more processes attached the call still returns their number. A
  // shell plus this program gives 2 and so false, and a failed call gives 0 and also false.
  DWORD processes[2] = {};
  if (::GetConsoleProcessList(processes, 2) != 1) return false;
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  // A negative status is a failure and counts as not its own. A parent id of 0 means that no
  // Windows process started this one.
  return ::NtQueryInformationProcess(::GetCurrentProcess(), ProcessBasicInformation, &basic,
                                     sizeof basic, &length) >= 0 &&
         basic.InheritedFromUniqueProcessId != 0;
}

void* standardInput() { return ::GetStdHandle(STD_INPUT_HANDLE); }
void* standardOutput() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

ConsoleBreaks::ConsoleBreaks() {
  // Auto-reset, so one wait uses up the signal and several breaks may share one wake; gBreaks
  // still has their number. Created before the handler is installed, so the first break can
  // already wake a waiter.
  gWake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  registerAtExit();
}

ConsoleBreaks::~ConsoleBreaks() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  // Closed after the handler is removed, so that later breaks do not try to set it.
  if (gWake != nullptr) ::CloseHandle(gWake);
  gWake = nullptr;
}

volatile std::sig_atomic_t& ConsoleBreaks::flag() { return gFlag; }

unsigned ConsoleBreaks::takeBreaks() {
  // Reads and clears in one step; a break arriving between a separate read and clear would be
  // lost.
  return static_cast<unsigned>(::InterlockedExchange(&gBreaks, 0));
}

void* ConsoleBreaks::wakeEvent() const { return gWake; }

void BreakFeed::gather(KeyboardWatch& watch) {
  for (unsigned n = breaks_.takeBreaks(); n > 0; --n) watch.record(WatchEvent::breakKey);
}

// ------------------------------------------------------------ the screen

Win32ConsoleApi::Win32ConsoleApi(void* output) : output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output_, &info) != 0) {
    // The window may lie anywhere in a larger buffer. Its corner is kept zero-based in buffer
    // cells, while the rows and columns handed out count from 1 inside the window. With the window
    // at rows 100 to 124 and the cursor at Y 105, there are 25 rows and the cursor is on row 6.
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    start_.width = info.srWindow.Right - info.srWindow.Left + 1;
    start_.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    start_.cursorRow = info.dwCursorPosition.Y - top_ + 1;
    start_.cursorColumn = info.dwCursorPosition.X - left_ + 1;
    // Must come before the cells are allocated: a negative size cast to size_t would ask for an
    // enormous vector.
    if (start_.width <= 0 || start_.rows <= 0) {
      start_.width = 80;
      start_.rows = 25;
    }
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(start_.width) *
                                 static_cast<std::size_t>(start_.rows));
    // A copy, because the call overwrites the region with the rectangle it really read. If the
    // read fails, start_.cells stays empty.
    SMALL_RECT region = info.srWindow;
    if (::ReadConsoleOutputW(
            output_, cells.data(),
            COORD{static_cast<SHORT>(start_.width), static_cast<SHORT>(start_.rows)}, COORD{0, 0},
            &region) != 0) {
      for (const CHAR_INFO& c : cells)
        start_.cells.push_back(static_cast<char16_t>(c.Char.UnicodeChar));
    }
  }
  CONSOLE_CURSOR_INFO cursor{};
  if (::GetConsoleCursorInfo(output_, &cursor) != 0) {
    start_.cursorSize = static_cast<int>(cursor.dwSize);
    start_.cursorVisible = cursor.bVisible != 0;
    // Only the first cursor found is kept; a later instance could find one the program has already
    // changed.
    if (!gRestore.cursorSaved) {
      gRestore.output = output_;
      gRestore.cursor = cursor;
      gRestore.cursorSaved = true;
      registerAtExit();
    }
  }
}

// Rows are inclusive and count from 1, and the width follows from the cells: rows 3 to 4 with 160
// cells are 80 wide. With top_ at 100 they land on buffer rows 102 and 103.
void Win32ConsoleApi::writeRows(int top, int bottom, std::u16string_view cells) {
  const int rows = bottom - top + 1;
  // Also keeps the division below from a zero row count.
  if (rows <= 0) return;
  const auto width = static_cast<int>(cells.size() / static_cast<std::size_t>(rows));
  std::vector<CHAR_INFO> buffer(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    buffer[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i]);
    buffer[i].Attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  }
  SMALL_RECT region{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + top - 1),
                    static_cast<SHORT>(left_ + width - 1), static_cast<SHORT>(top_ + bottom - 1)};
  ::WriteConsoleOutputW(output_, buffer.data(),
                        COORD{static_cast<SHORT>(width), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &region);
}

void Win32ConsoleApi::setCursorPosition(int row, int column) {
  ::SetConsoleCursorPosition(
      output_, COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)});
}

void Win32ConsoleApi::setCursorInfo(int size, bool visible) {
  // The console accepts sizes from 1 to 100 percent of the cell and refuses the whole call for
  // others, visibility included.
  const CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(std::clamp(size, 1, 100)),
                                   visible ? TRUE : FALSE};
  ::SetConsoleCursorInfo(output_, &cursor);
}

void Win32ConsoleApi::bell() {
  DWORD written = 0;
  ::WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

// The tick count: a read of memory the system keeps up to date, cheap
// enough for every progress dot.
long long Win32ConsoleApi::milliseconds() { return static_cast<long long>(::GetTickCount64()); }

ConsoleDisplay openConsoleDisplay(CodePage page, bool inputIsConsole) {
  ConsoleDisplay display;
  HANDLE output = standardOutput();
  if (!isConsole(output)) {
    if (!inputIsConsole) return display;
    // Output is redirected but someone is at the keyboard: CONOUT$ reaches the console's screen
    // whatever standard output is.
    output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!isConsole(output)) return display;
  }
  // The screen is built on a reference to the api. ConsoleDisplay declares api first, so the
  // screen is destroyed before it.
  display.api = std::make_unique<Win32ConsoleApi>(output);
  display.screen = std::make_unique<ConsoleScreen>(*display.api, page, display.api->start());
  return display;
}

// ------------------------------------------------------------ the title

ConsoleTitle::ConsoleTitle(const wchar_t* name) {
  // A title too long for the record is left as it is.
  ::SetLastError(ERROR_SUCCESS);
  // A return of 0 means either an empty title or a failure; the last error, cleared beforehand,
  // tells them apart.
  const DWORD length = ::GetConsoleTitleW(gRestore.title, std::size(gRestore.title));
  if (length >= std::size(gRestore.title) - 1 || (length == 0 && ::GetLastError() != ERROR_SUCCESS))
    return;
  gRestore.titleSaved = true;
  registerAtExit();
  ::SetConsoleTitleW(name);
}

ConsoleTitle::~ConsoleTitle() {
  if (!gRestore.titleSaved) return;
  ::SetConsoleTitleW(gRestore.title);
  // Cleared so that the exit handler does not write the title a second time.
  gRestore.titleSaved = false;
}

// ------------------------------------------------------------ the keys

ConsoleKeys::ConsoleKeys(void* input, ConsoleBreaks& breaks, KeyboardWatch& watch, CodePage page)
    : input_(input), breaks_(breaks), watch_(watch), map_(page), pipeline_(SuspendKey::none) {
  DWORD mode = 0;
  // If the mode cannot be read, it is neither changed here nor put back by the destructor. The new
  // mode carries ENABLE_EXTENDED_FLAGS because the quick-edit bit is honoured only with it.
  if (::GetConsoleMode(input_, &mode) != 0) {
    savedMode_ = mode;
    haveMode_ = true;
    if (!gRestore.inputModeSaved) {
      gRestore.input = input_;
      gRestore.inputMode = mode;
      gRestore.inputModeSaved = true;
      registerAtExit();
    }
    ::SetConsoleMode(input_,
                     (mode & ~kReadMode) | ENABLE_EXTENDED_FLAGS | (mode & ENABLE_QUICK_EDIT_MODE));
  }
  readDone_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual-reset, unlike readDone_: it stays set, so the watcher sees it in whichever of its two
  // waits it stands.
  stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  watcher_ = std::thread([this] { watcher(); });
  watch_.attach(*this, *this);
}

ConsoleKeys::~ConsoleKeys() {
  ::SetEvent(stop_);
  // The watcher waits on both events, so it must be gone before they are closed.
  if (watcher_.joinable()) watcher_.join();
  ::CloseHandle(stop_);
  ::CloseHandle(readDone_);
  if (haveMode_) ::SetConsoleMode(input_, savedMode_);
}

void ConsoleKeys::watcher() {
  for (;;) {
    const HANDLE inputOrStop[] = {stop_, input_};
    // With both signalled the lower index is reported, so stop_ wins over pending input. A failed
    // wait ends the thread too.
    if (::WaitForMultipleObjects(2, inputOrStop, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    breaks_.flag() = 1;
    const HANDLE readOrStop[] = {stop_, readDone_};
    // The input handle stays signalled while events lie unread; without this second wait the loop
    // would spin until someone read them.
    if (::WaitForMultipleObjects(2, readOrStop, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
  }
}

std::size_t ConsoleKeys::readKeyEvents(ConsoleKeyEvent* events, std::size_t most) {
  std::size_t taken = 0;
  DWORD count = 0;
  // ReadConsoleInputW blocks on an empty input, so the count is asked before each read.
  while (taken < most && ::GetNumberOfConsoleInputEvents(input_, &count) != 0 && count > 0) {
    INPUT_RECORD records[64];
    DWORD n = 0;
    // Never more than the caller's room: with most 64, taken 60 and 10 events pending, 4 are read.
    const DWORD asked = std::min<DWORD>({count, 64, static_cast<DWORD>(most - taken)});
    if (::ReadConsoleInputW(input_, records, asked, &n) == 0) {
      ended_ = true;
      break;
    }
    for (DWORD i = 0; i < n; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
      events[taken++] = {k.bKeyDown != 0,
                         k.wRepeatCount,
                         k.wVirtualKeyCode,
                         k.wVirtualScanCode,
                         static_cast<char16_t>(k.uChar.UnicodeChar),
                         k.dwControlKeyState};
    }
  }
  // The loop also stops when the count cannot be had; asking again tells that from an empty input.
  // readDone_ is then set even if no key was taken, or the watcher would stay in its second wait.
  if (::GetNumberOfConsoleInputEvents(input_, &count) == 0) ended_ = true;
  ::SetEvent(readDone_);
  return taken;
}

void ConsoleKeys::readKeys() {
  // While the pipeline is full the events stay in the console's input, and
  // the watcher waits for the read that takes them.
  while (pipeline_.keyRoom() > 0) {
    ConsoleKeyEvent events[64];
    const std::size_t asked = std::min(std::size(events), pipeline_.keyRoom());
    const std::size_t n = readKeyEvents(events, asked);
    for (std::size_t i = 0; i < n; ++i) {
      const ConsoleKey mapped = map_.map(events[i]);
      pipeline_.feedPress({mapped.event, mapped.key}, events[i].repeatCount);
    }
    if (n < asked) return;  // the console's input is empty
  }
}

ConsoleKeys::Arrival ConsoleKeys::waitInput(unsigned long timeoutMs) {
  const HANDLE handles[] = {input_, breaks_.wakeEvent()};
  const DWORD ready = ::WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
  if (ready == WAIT_OBJECT_0) return Arrival::events;
  if (ready == WAIT_OBJECT_0 + 1) return Arrival::wake;
  // Treated as the end of input, so that the endless loops calling this stop instead of spinning
  // on a failing wait.
  if (ready == WAIT_FAILED) ended_ = true;
  return Arrival::timeout;
}

void ConsoleKeys::decodeKeys() {
  pipeline_.decode(true);
  while (const std::optional<WatchEvent> event = pipeline_.takeEvent()) watch_.record(*event);
}

std::optional<Key> ConsoleKeys::nextKey() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  for (;;) {
    // Comes before takeKey(), so events already recorded are dealt with ahead of a key that is
    // ready.
    watch_.breakCheck();
    if (const std::optional<Key> key = pipeline_.takeKey()) return key;
    if (pipeline_.inputWaiting()) {
      decodeKeys();
      // Goes round again only if decoding yielded something; otherwise the pipeline needs more
      // input and the wait below is due.
      if (pipeline_.keysWaiting() || watch_.eventsWaiting() != 0) continue;
    }
    // Tested after the pipeline, so keys read before the input ended are still delivered.
    if (ended_) return std::nullopt;
    if (waitInput(INFINITE) == Arrival::events) {
      readKeys();
      decodeKeys();
    }
    // A wake brings no keys, only these; the breakCheck() at the top of the loop then acts on
    // them.
    for (unsigned n = breaks_.takeBreaks(); n > 0; --n) watch_.record(WatchEvent::breakKey);
  }
}

// Does not block: readKeys() takes only what the console already holds.
bool ConsoleKeys::keyWaiting() {
  if (pipeline_.keysWaiting()) return true;
  if (ended_) return false;
  const KeyPipeline::KeyWait waiting(pipeline_);
  readKeys();
  decodeKeys();
  return pipeline_.keysWaiting();
}

void ConsoleKeys::discardTypeahead() {
  ::FlushConsoleInputBuffer(input_);
  // Typed keys can sit in the console's input, in the pipeline and as state in the map, so all
  // three are cleared.
  pipeline_.discard();
  map_.reset();
  // The same clock as `now` in waitForKey(), which the gate compares with.
  endKeys_ = EndKeyGate::shownAt(static_cast<long long>(::GetTickCount64()));
}

void ConsoleKeys::waitForKey() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  watch_.dropEvents();
  // The key events themselves, for the gate: a key pressed before it opened
  // is refused through its auto-repeat.
  for (;;) {
    ConsoleKeyEvent events[64];
    const std::size_t n = readKeyEvents(events, std::size(events));
    const auto now = static_cast<long long>(::GetTickCount64());
    for (std::size_t i = 0; i < n; ++i) {
      if (!endKeys_.admits(events[i], now)) continue;
      const ConsoleKey mapped = map_.map(events[i]);
      // Presses that map to neither a key nor an event do not end the wait.
      if (mapped.key || mapped.event) {
        pipeline_.discard();
        return;
      }
    }
    if (ended_) return;
    // A full batch of 64 may have left more behind, so it reads again before waiting.
    if (n == std::size(events)) continue;  // more may be read at once
    waitInput(INFINITE);
    breaks_.takeBreaks();  // a break does nothing here
  }
}

void ConsoleKeys::gather(KeyboardWatch& watch) {
  for (unsigned n = breaks_.takeBreaks(); n > 0; --n) watch.record(WatchEvent::breakKey);
  readKeys();
  // Behind a pause the keys wait: the next key is the one that ends it.
  if (watch.eventsWaiting() == 0) decodeKeys();
}

bool ConsoleKeys::waitWhilePaused(KeyboardWatch& watch) {
  for (;;) {
    // Works on keys that were read but not decoded, which is why this loop calls readKeys()
    // without decodeKeys().
    if (pipeline_.takeResumingKey(true)) return true;
    // A break ends the pause as well, but is recorded first so that the caller's check finds it.
    if (const unsigned breaks = breaks_.takeBreaks(); breaks > 0) {
      for (unsigned n = breaks; n > 0; --n) watch.record(WatchEvent::breakKey);
      return false;
    }
    if (ended_) return false;
    if (waitInput(INFINITE) == Arrival::events) readKeys();
  }
}

}  // namespace zepra
