#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/console_writer.h"

namespace zepra {
namespace {

// The PC character codes of the editing keys.
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kWordLeft = 2;     // Ctrl+B, Ctrl+Left
constexpr unsigned char kDeleteToEnd = 5;  // Ctrl+E, Ctrl+End
constexpr unsigned char kWordRight = 6;    // Ctrl+F, Ctrl+Right
constexpr unsigned char kBell = 7;         // Ctrl+G
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kCtrlJ = 10;
constexpr unsigned char kHome = 11;  // Ctrl+K
constexpr unsigned char kCtrlL = 12;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEnd = 14;     // Ctrl+N
constexpr unsigned char kInsert = 18;  // Ctrl+R
constexpr unsigned char kKeyLine = 20;  // Ctrl+T
constexpr unsigned char kCtrlU = 21;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kRight = 28;  // Ctrl+backslash
constexpr unsigned char kLeft = 29;   // Ctrl+right bracket
constexpr unsigned char kCtrl6 = 30;
constexpr unsigned char kCtrlMinus = 31;
constexpr std::size_t kTabStop = 8;

bool isTyped(Key key) {
  if (key.name != KeyName::character) return false;
  const unsigned char c = key.code;
  return c >= 32 || c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 ||
         (c >= 22 && c <= 26);
}

// The character code a named grey key has on the PC, where it has one.
std::optional<unsigned char> codeOf(Key key) {
  switch (key.name) {
    case KeyName::character: return key.code;
    case KeyName::left: return kLeft;
    case KeyName::right: return kRight;
    case KeyName::home: return kHome;
    case KeyName::end: return kEnd;
    case KeyName::ctrlLeft: return kWordLeft;
    case KeyName::ctrlRight: return kWordRight;
    case KeyName::ctrlEnd: return kDeleteToEnd;
    case KeyName::insert: return kInsert;
    default: return std::nullopt;
  }
}

bool ringsBell(KeyName name) {
  switch (name) {
    case KeyName::up:
    case KeyName::down:
    case KeyName::pageUp:
    case KeyName::pageDown:
    case KeyName::ctrlHome:
    case KeyName::ctrlPageUp:
    case KeyName::ctrlPageDown:
    case KeyName::shiftTab:
    case KeyName::ctrl2:
    case KeyName::ctrlPrintScreen:
    case KeyName::altCharacter:
    case KeyName::modifiedFunction:
      return true;
    default:
      return false;
  }
}

bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

LineEditor::LineEditor(ConsoleWriter& writer, KeySource& keys, BreakControl& breaks,
                       const Redirection& redirection)
    : writer_(writer), keys_(keys), breaks_(breaks), echo_(redirection.echo()) {}

std::string LineEditor::readAnswerLine() {
  begin();
  for (bool first = true;; first = false) {
    const bool waiting = keys_.keyWaiting();
    if (!waiting) placeGroup();
    if (!waiting) waitingCursor(true);
    // Everything is sent before a wait, and before the first key, which a
    // redirected input may still have to wait for; keys typed ahead are
    // drawn a frame at a time.
    if (!waiting || first) {
      writer_.flush();
    } else {
      writer_.flushFrame();
    }
    const std::optional<Key> key = keys_.nextKey();
    if (!waiting) waitingCursor(false);
    if (!key) {
      finish();
      moveCursor(line_.size());
      writer_.flush();
      throw InputPastEnd{};
    }
    if (feed(*key)) return line_;
  }
}

void LineEditor::begin() {
  line_.clear();
  index_ = 0;
  insert_ = false;
  group_.clear();
  shownLength_ = 0;
  const ConsoleState& state = writer_.state();
  if (echo_ && state.cursorColumn > state.width) writer_.screenLineEnd(false);
  startRow_ = state.cursorRow;
  startColumn_ = state.cursorColumn;
}

bool LineEditor::feed(Key key) {
  if (isTyped(key)) {
    group_.push_back(static_cast<char>(key.code));
    if (group_.size() == kMaxGroupLength) placeGroup();
    return false;
  }
  placeGroup();
  return carryOut(key);
}

void LineEditor::finish() { placeGroup(); }

bool LineEditor::carryOut(Key key) {
  if (key.name == KeyName::del) {
    if (index_ < line_.size()) eraseRange(index_, index_ + 1);
    return false;
  }
  if (ringsBell(key.name)) {
    writer_.bell();
    return false;
  }
  const std::optional<unsigned char> code = codeOf(key);
  if (!code) return false;  // F1-F12 and keys without a function
  switch (*code) {
    case kEnter:
      insert_ = false;
      return true;
    case kBackspace:
      if (line_.empty()) break;
      if (index_ == 0) {
        eraseRange(0, 1);
      } else {
        --index_;
        eraseRange(index_, index_ + 1);
      }
      break;
    case kLeft:
      insert_ = false;
      if (index_ > 0) moveCursor(index_ - 1);
      break;
    case kRight:
      insert_ = false;
      if (index_ < line_.size()) {
        moveCursor(index_ + 1);
      } else {
        typeText(" ");
      }
      break;
    case kHome:
      insert_ = false;
      moveCursor(0);
      break;
    case kEnd:
      insert_ = false;
      moveCursor(line_.size());
      break;
    case kWordLeft:
      insert_ = false;
      wordLeft();
      break;
    case kWordRight:
      insert_ = false;
      wordRight();
      break;
    case kDeleteToEnd:
      insert_ = false;
      eraseRange(index_, line_.size());
      break;
    case kEsc:
    case kCtrlU:
      insert_ = false;
      index_ = 0;
      eraseRange(0, line_.size());
      break;
    case kTab:
      typeText(std::string(kTabStop - index_ % kTabStop, ' '));
      break;
    case kInsert:
      insert_ = !insert_;
      break;
    case kCtrlJ:
      insert_ = false;
      break;
    case kKeyLine:
      flipKeyLine();
      break;
    case kCtrlC:
      insert_ = false;
      moveCursor(line_.size());
      breaks_.breakNow();
      break;
    case kBell:
    case kCtrlL:
    case kCtrl6:
    case kCtrlMinus:
      writer_.bell();
      break;
    default:
      break;  // code 0: no key
  }
  return false;
}

void LineEditor::placeGroup() {
  if (group_.empty()) return;
  typeText(group_);
  group_.clear();  // keeps its room: no allocation per group
}

bool LineEditor::typeText(const std::string& text) {
  const std::size_t newLength =
      insert_ ? line_.size() + text.size() : std::max(line_.size(), index_ + text.size());
  if (newLength > kMaxAnswerLength) {
    writer_.bell();
    return false;
  }
  if (insert_) {
    line_.insert(index_, text);
  } else {
    line_.replace(index_, std::min(text.size(), line_.size() - index_), text);
  }
  const std::size_t changed = index_;
  index_ += text.size();
  if (insert_) {
    redrawFrom(changed);
  } else {
    // Overwriting changes the typed cells alone.
    redrawRange(changed, index_);
  }
  return true;
}

void LineEditor::eraseRange(std::size_t from, std::size_t to) {
  line_.erase(from, to - from);
  redrawFrom(from);
}

void LineEditor::moveCursor(std::size_t index) {
  index_ = index;
  placeScreenCursor();
}

void LineEditor::wordLeft() {
  std::size_t i = index_;
  while (i > 0 && !isWordCharacter(line_[i - 1])) --i;
  while (i > 0 && isWordCharacter(line_[i - 1])) --i;
  moveCursor(i);
}

void LineEditor::wordRight() {
  std::size_t i = index_;
  while (i < line_.size() && isWordCharacter(line_[i])) ++i;
  while (i < line_.size() && !isWordCharacter(line_[i])) ++i;
  moveCursor(i);
}

void LineEditor::flipKeyLine() {
  keyLineShown_ = !keyLineShown_;
  drawKeyLine();
  placeScreenCursor();
}

void LineEditor::drawKeyLine() {
  const ConsoleState& state = writer_.state();
  if (!echo_ || state.rows <= state.windowBottom) return;
  std::string row(static_cast<std::size_t>(state.width), ' ');
  if (keyLineShown_) {
    const int fields = std::min(kKeyFieldCount, state.width / kKeyFieldWidth);
    for (int key = 1; key <= fields; ++key) {
      const std::string number = std::to_string(key);
      row.replace(static_cast<std::size_t>((key - 1) * kKeyFieldWidth), number.size(), number);
    }
  }
  writer_.screenPutCells(state.rows, 1, row);
}

LineEditor::ScreenPosition LineEditor::positionOf(std::size_t index) const {
  const int width = writer_.state().width;
  const int offset = startColumn_ - 1 + static_cast<int>(index);
  return {startRow_ + offset / width, offset % width + 1};
}

void LineEditor::scrollWindow() {
  writer_.screenScroll();
  --startRow_;
}

void LineEditor::redrawFrom(std::size_t index) { redrawRange(index, line_.size()); }

void LineEditor::redrawRange(std::size_t from, std::size_t to) {
  if (!echo_) return;
  run_.assign(line_, from, to - from);
  if (to == line_.size() && shownLength_ > line_.size()) {
    run_.append(shownLength_ - line_.size(), ' ');
  }
  drawRun(from, run_);
  shownLength_ = to == line_.size() ? to : std::max(shownLength_, to);
  placeScreenCursor();
}

void LineEditor::drawRun(std::size_t index, const std::string& bytes) {
  const ConsoleState& state = writer_.state();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ScreenPosition at = positionOf(index + done);
    if (at.row > state.windowBottom) {
      scrollWindow();
      continue;
    }
    const std::size_t room = static_cast<std::size_t>(state.width - at.column + 1);
    const std::size_t count = std::min(room, bytes.size() - done);
    if (at.row >= state.windowTop) {
      writer_.screenPutCells(at.row, at.column, std::string_view(bytes).substr(done, count));
    }
    done += count;
  }
}

void LineEditor::placeScreenCursor() {
  if (!echo_) return;
  const ConsoleState& state = writer_.state();
  ScreenPosition at = positionOf(index_);
  while (at.row > state.windowBottom) {
    scrollWindow();
    at = positionOf(index_);
  }
  // A cursor index whose row has scrolled away above the window: the cursor
  // waits on the window's top row.
  at.row = std::max(at.row, state.windowTop);
  writer_.moveCursor(at.row, at.column);
}

void LineEditor::waitingCursor(bool shown) {
  if (!echo_) return;
  if (shown) {
    writer_.showCursor(insert_ ? CursorShape::halfBlock : CursorShape::underline);
  } else {
    writer_.hideCursor();
  }
}

}  // namespace zepra
