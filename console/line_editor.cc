#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/console_writer.h"

namespace zepra {
namespace {

constexpr std::size_t kTabStop = 8;
constexpr int kKeyFieldWidth = 8;  // columns per function key number
constexpr int kKeyFieldCount = 10;

// Plain range tests, independent of the locale: codes above 127 count as separators, whether char
// is signed or not.
bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The row of a key; none for a typed character and for a key that does
// nothing.
const EditorKey* editorKeyOf(Key key) {
  for (const EditorKey& row : kEditorKeys) {
    // Rows with code 0 have no character code, so a character key with code 0 must not be compared
    // with them: it would match the first such row, Delete.
    if (key.name == KeyName::character ? key.code != 0 && row.code == key.code
                                       : row.grey == key.name) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

LineEditor::LineEditor(ConsoleWriter& writer, KeySource& keys, BreakControl& breaks,
                       const Redirection& redirection)
    : writer_(writer), keys_(keys), breaks_(breaks), echo_(redirection.echo()) {}

std::string LineEditor::readAnswerLine() {
  begin();
  for (bool first = true;; first = false) {
    // Asked once per key, so that a cursor shown for the wait is hidden again even if more keys
    // have arrived by then.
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
  // A cursor in the pending wrap position (column 81 of 80) goes to a new line first, since
  // positionOf() counts from a start column within the width.
  if (echo_ && state.cursorColumn > state.width) writer_.screenLineEnd(false);
  startRow_ = state.cursorRow;
  startColumn_ = state.cursorColumn;
}

bool LineEditor::feed(Key key) {
  const EditorKey* row = editorKeyOf(key);
  if (row == nullptr && key.name == KeyName::character && key.code != 0) {  // typed
    group_.push_back(static_cast<char>(key.code));
    if (group_.size() == kMaxGroupLength) placeGroup();
    return false;
  }
  // The group goes in before the row can switch insert mode off, so its characters are placed in
  // the mode they were typed in.
  placeGroup();
  return row != nullptr && carryOut(*row);
}

void LineEditor::finish() { placeGroup(); }

bool LineEditor::carryOut(const EditorKey& row) {
  if (row.insertOff) insert_ = false;
  if (row.rings) writer_.bell();
  switch (row.action) {
    case EditAction::none: break;
    case EditAction::endAnswer: return true;
    case EditAction::deleteBefore:
      if (line_.empty()) break;
      if (index_ > 0) --index_;
      eraseRange(index_, index_ + 1);
      break;
    case EditAction::deleteAt:
      if (index_ < line_.size()) eraseRange(index_, index_ + 1);
      break;
    case EditAction::left:
      if (index_ > 0) moveCursor(index_ - 1);
      break;
    case EditAction::right:
      if (index_ < line_.size()) {
        moveCursor(index_ + 1);
      } else {
        typeText(" ");
      }
      break;
    case EditAction::home: moveCursor(0); break;
    case EditAction::end: moveCursor(line_.size()); break;
    case EditAction::wordLeft: wordLeft(); break;
    case EditAction::wordRight: wordRight(); break;
    case EditAction::deleteToEnd: eraseRange(index_, line_.size()); break;
    case EditAction::emptyLine:
      index_ = 0;
      eraseRange(0, line_.size());
      break;
    case EditAction::tab: typeText(std::string(kTabStop - index_ % kTabStop, ' ')); break;
    case EditAction::flipInsert: insert_ = !insert_; break;
    case EditAction::flipKeyLine: flipKeyLine(); break;
    case EditAction::breakOff: moveCursor(line_.size()); breaks_.breakNow();
  }
  return false;
}

// The result of typeText() is not used: a refused group is cleared like a placed one.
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
    // Overwriting replaces what is there and appends the rest: "wxyz" at index 3 of "abcde"
    // replaces two characters and gives "abcwxyz".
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

// The caller must already have index_ within the shortened line, because the redraw places the
// cursor there.
void LineEditor::eraseRange(std::size_t from, std::size_t to) {
  line_.erase(from, to - from);
  redrawFrom(from);
}

void LineEditor::moveCursor(std::size_t index) {
  index_ = index;
  placeScreenCursor();
}

// Skips separators, then the word before them: in "ab cd" index 5 goes to 3, and 3 goes to 0.
void LineEditor::wordLeft() {
  std::size_t i = index_;
  while (i > 0 && !isWordCharacter(line_[i - 1])) --i;
  while (i > 0 && isWordCharacter(line_[i - 1])) --i;
  moveCursor(i);
}

// Leaves the current word, then skips separators: in "ab, cd" index 0 goes to 4. With no further
// word it stops at the end of the line.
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
  // Drawn only when the bottom row lies below the text window, so the numbers never cover text.
  // The flag flips even when nothing is drawn.
  if (!echo_ || state.rows <= state.windowBottom) return;
  std::string row(static_cast<std::size_t>(state.width), ' ');
  if (keyLineShown_) {
    // Only whole fields are shown: a width of 40 gives keys 1 to 5, a width of 80 all ten.
    const int fields = std::min(kKeyFieldCount, state.width / kKeyFieldWidth);
    for (int key = 1; key <= fields; ++key) {
      const std::string number = std::to_string(key);
      row.replace(static_cast<std::size_t>((key - 1) * kKeyFieldWidth), number.size(), number);
    }
  }
  writer_.screenPutCells(state.rows, 1, row);
}

// Rows and columns count from 1. With start column 75 and width 80, index 10 has offset 84: one
// row down, column 5. The row may lie outside the window, which the callers handle.
LineEditor::ScreenPosition LineEditor::positionOf(std::size_t index) const {
  const int width = writer_.state().width;
  const int offset = startColumn_ - 1 + static_cast<int>(index);
  return {startRow_ + offset / width, offset % width + 1};
}

void LineEditor::scrollWindow() {
  writer_.screenScroll();
  // The text has moved up a row, and its start with it. Without this the loops that scroll until a
  // row fits would not end.
  --startRow_;
}

void LineEditor::redrawFrom(std::size_t index) { redrawRange(index, line_.size()); }

void LineEditor::redrawRange(std::size_t from, std::size_t to) {
  if (!echo_) return;
  run_.assign(line_, from, to - from);
  if (to == line_.size() && shownLength_ > line_.size()) {
    // If 10 characters were shown and 7 remain, three blanks cover the old tail.
    run_.append(shownLength_ - line_.size(), ' ');
  }
  drawRun(from, run_);
  // A redraw to the end has also blanked the tail, so the length is exact; a partial one leaves
  // later cells showing, so the length can only grow.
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
    // Pieces above the window are not written but still count as done, so the run goes on to the
    // rows that are visible.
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
  // The cursor can need a row that the text does not: 80 characters from column 1 fill a row of
  // 80, and index 80 is column 1 of the next.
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
