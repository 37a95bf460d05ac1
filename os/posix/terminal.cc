#include "os/posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zepra {
namespace {

constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
constexpr std::string_view kAutoWrapOn = "\x1b[?7h";
constexpr std::string_view kGreyOnBlack = "\x1b[0;37;40m";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kFullRegion = "\x1b[r";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kIndex = "\x1b"
                                    "D";
constexpr std::string_view kDefaultShape = "\x1b[0 q";
constexpr std::string_view kDefaultShapeLinux = "\x1b[?0c";

constexpr int kMaxDimension = 255;
constexpr int kMinRows = 2;

void appendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

std::string_view shapeSequence(CursorShape shape, bool linuxConsole) {
  if (linuxConsole) return shape == CursorShape::underline ? "\x1b[?2c" : "\x1b[?4c";
  return shape == CursorShape::underline ? "\x1b[3 q" : "\x1b[1 q";
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone: nothing more can be shown
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What restoreTerminalFromSignal() needs, prepared outside the handler.
struct SignalRestore {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  char sequence[64] = {};
  std::size_t length = 0;
  termios mode{};
  volatile std::sig_atomic_t modeChanged = 0;
};
SignalRestore gSignalRestore;

void armSignalRestore(int fd, bool linuxConsole, const termios& mode, bool modeChanged) {
  gSignalRestore.armed = 0;
  std::string sequence;
  // ESC 7 / ESC 8 keep the cursor where it stands across CSI r, which homes it.
  sequence += "\x1b"
              "7";
  sequence += kFullRegion;
  sequence += "\x1b"
              "8";
  sequence += kDefaultColours;
  sequence += kAutoWrapOn;
  sequence += linuxConsole ? kDefaultShapeLinux : kDefaultShape;
  sequence += kCursorShow;
  sequence += "\r\n";
  std::memcpy(gSignalRestore.sequence, sequence.data(), sequence.size());
  gSignalRestore.length = sequence.size();
  gSignalRestore.fd = fd;
  gSignalRestore.mode = mode;
  gSignalRestore.modeChanged = modeChanged ? 1 : 0;
  gSignalRestore.armed = 1;
}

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
      const bool ok = ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
                      ::iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
      const std::string_view result(converted, static_cast<std::size_t>(out - converted));
      if (ok && !result.empty() && result.size() <= glyph.bytes.size() && isControlFree(result)) {
        std::copy(result.begin(), result.end(), glyph.bytes.begin());
        glyph.size = static_cast<unsigned char>(result.size());
      } else {
        glyph = singleByte('?');
      }
    } else {
      glyph = singleByte(codePoint >= 0x20 && codePoint < 0x7F ? static_cast<char>(codePoint) : '?');
    }
  }
  if (converter != kNoConverter) ::iconv_close(converter);
  return table;
}

std::string localeCharset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string charset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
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
        charset = std::string(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
      }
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
  }
  return size;
}

bool sameTerminal(int fdA, int fdB) {
  struct stat a {};
  struct stat b {};
  return ::fstat(fdA, &a) == 0 && ::fstat(fdB, &b) == 0 && S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) &&
         a.st_rdev == b.st_rdev;
}

Terminal::Terminal(int fd, bool ownsFd, const TerminalSetup& setup)
    : fd_(fd),
      ownsFd_(ownsFd),
      size_(terminalSize(fd)),
      linuxConsole_(setup.linuxConsole),
      glyphs_(makeGlyphEncoding(setup.codePage, setup.charset)),
      sharesStandardOutput_(sameTerminal(fd, STDOUT_FILENO)) {
  hasSavedTermios_ = ::tcgetattr(fd_, &savedTermios_) == 0;
}

Terminal::~Terminal() { restore(); }

void Terminal::start() {
  if (started_) return;
  started_ = true;
  out_ += kAutoWrapOff;
  out_ += kGreyOnBlack;
  // The window's scroll region, set once; it homes the cursor. With two
  // rows the window is one row, scrolled by clearing it instead.
  if (size_.rows - 1 > 1) {
    setRegion(1, size_.rows - 1);
  } else {
    out_ += kFullRegion;
    regionTop_ = 1;
    regionBottom_ = size_.rows;
    termRow_ = 1;
    termColumn_ = 1;
  }
  armSignalRestore(fd_, linuxConsole_, savedTermios_, termiosChanged_);
}

void Terminal::setRegion(int top, int bottom) {
  if (regionTop_ == top && regionBottom_ == bottom) return;
  if (top == 1 && bottom == size_.rows) {
    out_ += kFullRegion;
  } else {
    out_ += "\x1b[";
    appendNumber(out_, top);
    out_ += ';';
    appendNumber(out_, bottom);
    out_ += 'r';
  }
  regionTop_ = top;
  regionBottom_ = bottom;
  termRow_ = 1;
  termColumn_ = 1;
}

void Terminal::hideForDrawing() {
  if (!termCursorVisible_) return;
  out_ += kCursorHide;
  termCursorVisible_ = false;
}

void Terminal::moveTo(int row, int column) {
  if (row == termRow_ && column == termColumn_) return;
  std::string position = "\x1b[";
  if (row != 1 || column != 1) appendNumber(position, row);
  if (column != 1) {
    position += ';';
    appendNumber(position, column);
  }
  position += 'H';
  if (row == termRow_ && column == 1) {
    out_ += '\r';
  } else if (column == 1 && termRow_ > 0 && row > termRow_ && termRow_ < regionBottom_ &&
             row <= regionBottom_) {
    // Line feeds that stay above the region's bottom move without
    // scrolling. The return comes first whether or not the tty maps LF to
    // CR LF: the mode may be changed behind this display's back.
    const bool needReturn = termColumn_ != 1;
    const std::size_t lines = static_cast<std::size_t>(row - termRow_);
    if (lines + (needReturn ? 1 : 0) <= position.size()) {
      if (needReturn) out_ += '\r';
      out_.append(lines, '\n');
    } else {
      out_ += position;
    }
  } else {
    out_ += position;
  }
  termRow_ = row;
  termColumn_ = column;
}

void Terminal::putGlyphs(std::string_view bytes) {
  for (const char byte : bytes) out_ += glyphs_[static_cast<unsigned char>(byte)].view();
}

void Terminal::putCells(int row, int column, std::string_view bytes) {
  if (row < 1 || row > size_.rows || column < 1 || column > size_.width) return;
  bytes = bytes.substr(0, static_cast<std::size_t>(size_.width - column + 1));
  if (bytes.empty()) return;
  start();
  // Typing at the visible cursor needs neither a move nor hiding it: the
  // glyph goes where the cursor stands, and the cursor moves on with it.
  if (!(termCursorVisible_ && row == termRow_ && column == termColumn_)) hideForDrawing();
  moveTo(row, column);
  putGlyphs(bytes);
  // With auto-wrap off the cursor stops in the last column.
  termColumn_ = std::min(column + static_cast<int>(bytes.size()), size_.width);
}

void Terminal::scrollUp(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size_.rows);
  if (top > bottom) return;
  if (top == bottom) {
    clearRows(top, bottom);
    return;
  }
  start();
  hideForDrawing();
  setRegion(top, bottom);
  moveTo(bottom, termRow_ == bottom ? termColumn_ : 1);
  out_ += kIndex;
}

void Terminal::clearRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size_.rows);
  if (top > bottom) return;
  start();
  hideForDrawing();
  // Erasing fills with the current colours, black here, and leaves the
  // cursor where it is.
  if (top == 1 && bottom == size_.rows) {
    out_ += "\x1b[2J";
  } else if (bottom == size_.rows) {
    moveTo(top, 1);
    out_ += "\x1b[J";
  } else if (top == 1) {
    moveTo(bottom, size_.width);
    out_ += "\x1b[1J";
  } else {
    for (int row = top; row <= bottom; ++row) {
      moveTo(row, 1);
      out_ += "\x1b[2K";
    }
  }
}

void Terminal::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, size_.rows);
  cursorColumn_ = std::clamp(column, 1, size_.width);
}

void Terminal::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void Terminal::hideCursor() { cursorVisible_ = false; }

void Terminal::bell() { out_ += '\a'; }

void Terminal::plainLineFeed(int& row, int column) {
  if (row < size_.rows) {
    ++row;
    return;
  }
  // The last row: the index scrolls the whole screen.
  moveTo(row, column);
  out_ += kIndex;
}

void Terminal::writePlain(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!started_) {
    for (const char byte : bytes) {
      if (byte == '\r') {
        out_ += '\r';
      } else if (byte == '\n') {
        out_ += kIndex;
      } else {
        out_ += glyphs_[static_cast<unsigned char>(byte)].view();
      }
    }
    return;
  }
  hideForDrawing();
  setRegion(1, size_.rows);
  int row = cursorRow_;
  int column = cursorColumn_;
  for (const char byte : bytes) {
    if (byte == '\r') {
      column = 1;
    } else if (byte == '\n') {
      plainLineFeed(row, column);
    } else {
      moveTo(row, column);
      out_ += glyphs_[static_cast<unsigned char>(byte)].view();
      termColumn_ = std::min(column + 1, size_.width);
      if (++column > size_.width) {
        column = 1;
        plainLineFeed(row, column);
      }
    }
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Terminal::flush() {
  if (started_) {
    if (cursorVisible_) {
      if (!shapeSet_ || termShape_ != cursorShape_) {
        out_ += shapeSequence(cursorShape_, linuxConsole_);
        shapeSet_ = true;
        termShape_ = cursorShape_;
      }
      moveTo(cursorRow_, cursorColumn_);
      if (!termCursorVisible_) {
        out_ += kCursorShow;
        termCursorVisible_ = true;
      }
    } else {
      hideForDrawing();
    }
  }
  writeBuffer();
}

void Terminal::writeBuffer() {
  if (out_.empty()) return;
  writeAll(fd_, out_);
  out_.clear();
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  if (started_) {
    out_ += kFullRegion;
    regionTop_ = 1;
    regionBottom_ = size_.rows;
    termRow_ = 1;
    termColumn_ = 1;
    moveTo(cursorRow_, cursorColumn_);
    out_ += kDefaultColours;
    out_ += kAutoWrapOn;
    if (shapeSet_) out_ += linuxConsole_ ? kDefaultShapeLinux : kDefaultShape;
    out_ += kCursorShow;
  }
  writeBuffer();
  if (gSignalRestore.fd == fd_) gSignalRestore.armed = 0;
  if (termiosChanged_) ::tcsetattr(fd_, TCSAFLUSH, &savedTermios_);
  if (ownsFd_) ::close(fd_);
}

void Terminal::resume() {
  if (restored_) return;
  started_ = false;
  termRow_ = 0;
  termColumn_ = 0;
  regionTop_ = 0;
  regionBottom_ = 0;
  shapeSet_ = false;
  start();
  // Whatever the cursor's state now, it is hidden until flush() shows it.
  out_ += kCursorHide;
  termCursorVisible_ = false;
}

bool Terminal::setTermios(const termios& mode) {
  if (!hasSavedTermios_ || restored_) return false;
  if (::tcsetattr(fd_, TCSADRAIN, &mode) != 0) return false;
  termiosChanged_ = true;
  armSignalRestore(fd_, linuxConsole_, savedTermios_, true);
  return true;
}

void restoreTerminalFromSignal() {
  if (gSignalRestore.armed == 0) return;
  const int savedErrno = errno;
  gSignalRestore.armed = 0;
  const char* bytes = gSignalRestore.sequence;
  std::size_t left = gSignalRestore.length;
  while (left > 0) {
    const ssize_t n = ::write(gSignalRestore.fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  if (gSignalRestore.modeChanged != 0) ::tcsetattr(gSignalRestore.fd, TCSAFLUSH, &gSignalRestore.mode);
  errno = savedErrno;
}

std::unique_ptr<Terminal> openTerminal(CodePage page) {
  if (::isatty(STDOUT_FILENO) != 0) {
    return std::make_unique<Terminal>(STDOUT_FILENO, false, detectTerminalSetup(page));
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<Terminal>(fd, true, detectTerminalSetup(page));
}

}  // namespace zepra
