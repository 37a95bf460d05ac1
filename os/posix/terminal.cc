/*
 * Turns screen updates into bytes for a terminal in its own character set and decides when they
 * are sent. The conversion tables come from iconv and the locale; the geometry comes from the
 * window size ioctl, clamped to what the program can use. Drawing calls first catch up with a
 * resize, then let the VtScreen build bytes, which wait there until a flush writes them in one go.
 * The signal restore is armed between building and sending, and restore() ends the sequence once,
 * whether called directly or by the destructor.
 */
#include "os/posix/terminal.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "os/posix/terminal_restore.h"

namespace zepra {
namespace {

constexpr int kMaxDimension = 255;
constexpr int kMinRows = 2;

// Makes spellings comparable by dropping punctuation and raising letters: "utf-8" and "UTF_8" both
// become "UTF8", while "UTF-16" becomes "UTF16" and stays different. The explicit ASCII ranges
// keep the result independent of the current locale, which toupper() would not.
std::string upperAlnum(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') {
      key += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key += c;
    }
  }
  return key;
}

GlyphBytes singleByte(char byte) {
  GlyphBytes glyph;
  glyph.bytes[0] = byte;
  glyph.size = 1;
  return glyph;
}

// Whether a converted glyph is safe to send: no C0 control or DEL, and as a
// single byte no C1 control (80-9F), which 8-bit terminals act on (xterm
// outside UTF-8, the Linux console's 9B as CSI).
bool isControlFree(std::string_view bytes) {
  if (bytes.size() == 1) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b >= 0x80 && b <= 0x9F) return false;
  }
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

}  // namespace

bool isUtf8Charset(std::string_view charset) { return upperAlnum(charset) == "UTF8"; }

GlyphEncoding makeGlyphEncoding(CodePage page, std::string_view charset) {
  GlyphEncoding table;
  const bool utf8 = isUtf8Charset(charset);
  const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
  iconv_t converter = kNoConverter;
  // UTF-8 needs no converter, so the handle keeps the failure value and the close at the end is
  // skipped for it as well as for a failed open.
  if (!utf8) converter = ::iconv_open(std::string(charset).c_str(), "UTF-8");
  for (int b = 0; b < 256; ++b) {
    const char32_t codePoint = glyphCodePoint(page, static_cast<unsigned char>(b));
    std::string source;
    appendUtf8(source, codePoint);
    GlyphBytes& glyph = table[static_cast<std::size_t>(b)];
    if (utf8) {
      std::copy(source.begin(), source.end(), glyph.bytes.begin());
      glyph.size = static_cast<unsigned char>(source.size());
    } else if (converter != kNoConverter) {
      char converted[16];
      char* in = source.data();
      std::size_t inLeft = source.size();
      char* out = converted;
      std::size_t outLeft = sizeof converted;
      ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // The second call, without input, makes a stateful set return to its initial shift state, so
      // each glyph stands alone whatever is sent before or after it. The escape sequence this may
      // add is then refused by isControlFree().
      const bool ok =
          ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
          ::iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
      const std::string_view result(converted, static_cast<std::size_t>(out - converted));
      if (ok && !result.empty() && result.size() <= glyph.bytes.size() && isControlFree(result)) {
        std::copy(result.begin(), result.end(), glyph.bytes.begin());
        glyph.size = static_cast<unsigned char>(result.size());
      } else {
        glyph = singleByte('?');
      }
    } else {
      glyph =
          singleByte(codePoint >= 0x20 && codePoint < 0x7F ? static_cast<char>(codePoint) : '?');
    }
  }
  if (converter != kNoConverter) ::iconv_close(converter);
  return table;
}

std::optional<SingleByteKeys> makeSingleByteKeys(CodePage page, std::string_view charset) {
  if (isUtf8Charset(charset)) return std::nullopt;
  // The byte order is named so that iconv puts no byte order mark in front: each character is
  // exactly four bytes, lowest first.
  const iconv_t converter = ::iconv_open("UTF-32LE", std::string(charset).c_str());
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::nullopt;
  SingleByteKeys keys{};
  bool singleByte = true;
  for (int b = 0x80; b < 0x100 && singleByte; ++b) {
    char source = static_cast<char>(b);
    unsigned char converted[16];
    char* in = &source;
    std::size_t inLeft = 1;
    char* out = reinterpret_cast<char*>(converted);
    std::size_t outLeft = sizeof converted;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
      // The first byte of a longer character: no single-byte set.
      if (errno == EINVAL) singleByte = false;
      continue;  // EILSEQ: a byte the set leaves unused
    }
    // Anything but a single character leaves the entry at the zero it was initialised with, as do
    // unused bytes and characters the code page lacks.
    if (sizeof converted - outLeft != 4) continue;
    // For KOI8-R, byte C1 converts to 30 04 00 00, which gives 0x30 | 0x04 << 8 = U+0430; its code
    // page byte goes to index 0xC1 - 0x80 = 65.
    const char32_t codePoint =
        static_cast<char32_t>(converted[0]) | static_cast<char32_t>(converted[1]) << 8 |
        static_cast<char32_t>(converted[2]) << 16 | static_cast<char32_t>(converted[3]) << 24;
    // C1 controls type nothing; the code page has no glyph for them anyway.
    if (const std::optional<unsigned char> code = byteForCodePoint(page, codePoint);
        code && *code >= 0x20) {
      keys[static_cast<std::size_t>(b - 0x80)] = *code;
    }
  }
  ::iconv_close(converter);
  // One lead byte of a longer character voids the whole table, entries already filled included.
  if (!singleByte) return std::nullopt;
  return keys;
}

std::string localeCharset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale() may overwrite the string it returned.
  const std::string saved = current != nullptr ? current : "C";
  std::string charset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    // Read and copied while the user's locale is active; after the old one is put back the answer
    // would describe that instead.
    const char* name = ::nl_langinfo(CODESET);
    if (name != nullptr) charset = name;
  } else {
    // A locale that is not installed still says what the terminal shows.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value == nullptr || *value == '\0') continue;
      const std::string_view locale(value);
      const std::size_t dot = locale.find('.');
      if (dot != std::string_view::npos) {
        // In "de_DE.ISO-8859-15@euro" the dot is at 5 and the "@" at 17, so 17 - 5 - 1 = 11
        // characters remain: "ISO-8859-15". Without an "@" the length is huge and substr() stops
        // at the end of the name.
        charset = std::string(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
      }
      // The first variable that is set and not empty decides, even when it has no dot: a later one
      // would not be the locale in force.
      break;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset.empty() ? "ANSI_X3.4-1968" : charset;
}

TerminalSetup detectTerminalSetup(CodePage page) {
  TerminalSetup setup;
  setup.codePage = page;
  setup.charset = localeCharset();
  const char* term = std::getenv("TERM");
  setup.linuxConsole = term != nullptr && std::string_view(term) == "linux";
  return setup;
}

TerminalSize terminalSize(int fd) {
  TerminalSize size;
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.width = std::min<int>(ws.ws_col, kMaxDimension);
    size.rows = std::clamp<int>(ws.ws_row, kMinRows, kMaxDimension);
    // Taken from the raw count, since size.rows has already been raised: a 300 x 1 window gives
    // width 255, rows 2 and oneRow true.
    size.oneRow = ws.ws_row == 1;
  }
  return size;
}

namespace {

// A vDSO call, cheap enough for every progress dot. The coarse clock (a few
// milliseconds' resolution, ample for 16 ms frames) spares the reading of
// the processor's time stamp counter, where the system has it.
long long monotonicNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec now{};
  ::clock_gettime(kClock, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

VtScreen screenFor(int fd, const TerminalSetup& setup) {
  const TerminalSize size = terminalSize(fd);
  VtScreen screen(size.width, size.rows, setup.linuxConsole,
                  makeGlyphEncoding(setup.codePage, setup.charset));
  screen.setOneRowTerminal(size.oneRow);
  return screen;
}

}  // namespace

Terminal::Terminal(int fd, bool ownsFd, const TerminalSetup& setup,
                   const volatile std::sig_atomic_t& windowChanges)
    : fd_(fd),
      ownsFd_(ownsFd),
      screen_(screenFor(fd, setup)),
      windowChanges_(windowChanges),
      windowChangesSeen_(windowChanges) {}

Terminal::~Terminal() { restore(); }

// Called after the bytes are built but before flush() sends them, so the record is in place before
// the terminal changes.
void Terminal::armRestoreWhenStarted() {
  if (armed_ || !screen_.started()) return;
  armed_ = true;
  armScreenRestore(fd_, screen_.signalRestore());
}

void Terminal::putCells(int row, int column, std::string_view bytes) {
  followWindow();
  screen_.putCells(row, column, bytes);
  armRestoreWhenStarted();
}

void Terminal::followWindow() {
  // Compared for inequality, so several resizes since the last look cost one redraw.
  if (windowChanges_ != windowChangesSeen_) redraw();
}

void Terminal::scrollUp(int top, int bottom) {
  followWindow();
  screen_.scrollUp(top, bottom);
  armRestoreWhenStarted();
}

void Terminal::clearRows(int top, int bottom) {
  followWindow();
  screen_.clearRows(top, bottom);
  armRestoreWhenStarted();
}

// The cursor calls and bell() make no resize check of their own; flush() makes it before sending.
void Terminal::placeCursor(int row, int column) { screen_.placeCursor(row, column); }

void Terminal::showCursor(CursorShape shape) { screen_.showCursor(shape); }

void Terminal::hideCursor() { screen_.hideCursor(); }

void Terminal::bell() { screen_.bell(); }

void Terminal::writePlain(std::string_view bytes) {
  followWindow();
  screen_.writePlain(bytes);
}

void Terminal::flush() {
  // Must precede finishFrame(), because a redraw throws away the bytes built so far.
  followWindow();
  screen_.finishFrame();
  const std::string bytes = screen_.take();
  pacer_.sent();
  if (!bytes.empty()) writeAll(fd_, bytes);
}

void Terminal::flushFrame() {
  if (screen_.pendingBytes() == 0) return;
  // With bytes first found at 0 ms, a call at 10 ms keeps them and one at 17 ms sends them; 16384
  // pending bytes go out without waiting.
  const bool frameOver = pacer_.due(monotonicNanoseconds());
  if (frameOver || screen_.pendingBytes() >= kFrameBytes) {
    flush();
  }
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  // A resize whose signal came after the last check.
  const TerminalSize size = terminalSize(fd_);
  if (size.width != screen_.terminalWidth() || size.rows != screen_.terminalRows()) {
    // Repaints directly, since redraw() does nothing once restored_ is set.
    screen_.repaint(size.width, size.rows);
  }
  screen_.end();
  writeAll(fd_, screen_.take());
  // Disarmed only after the closing bytes are written, so a signal during the write still finds
  // the record, and before the descriptor is closed.
  disarmScreenRestore(fd_);
  if (ownsFd_) ::close(fd_);
}

void Terminal::redraw() {
  if (restored_) return;
  // What was built for the terminal as it was before is dropped, not drawn
  // wherever the cursor stands now: the repaint draws it all from the cells.
  screen_.take();
  // Noted before the size is read: a resize arriving between the two leaves the counts different
  // and brings another redraw, where the reverse order would miss it.
  windowChangesSeen_ = windowChanges_;
  const TerminalSize size = terminalSize(fd_);
  screen_.setOneRowTerminal(size.oneRow);
  screen_.repaint(size.width, size.rows);
  // After a stop the handler has used the restore up.
  armed_ = false;
  armRestoreWhenStarted();
}

std::unique_ptr<Terminal> openTerminal(CodePage page,
                                       const volatile std::sig_atomic_t& windowChanges) {
  if (::isatty(STDOUT_FILENO) != 0) {
    // Standard output is not owned, so restore() leaves it open; the descriptor opened below is
    // closed there.
    return std::make_unique<Terminal>(STDOUT_FILENO, false, detectTerminalSetup(page),
                                      windowChanges);
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<Terminal>(fd, true, detectTerminalSetup(page), windowChanges);
}

}  // namespace zepra
