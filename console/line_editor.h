#pragma once
// The answer line editor: a state machine fed one key at a time. It keeps
// the answer line (at most 255 bytes, codes 1 to 255), the cursor index,
// the insert mode flag and the group of typed characters not yet placed,
// and draws the answer through the console writer's screen operations, so
// that the writer's cursor, wrapping and scrolling stay right.
//
// Keys (the PC's codes; a terminal's keys arrive already decoded):
//   typed        32-255, and 1 4 15 16 17 19 22-26 127 as that code
//   13           Enter: ends the answer, the cursor stays
//   8            Backspace: the character before the cursor, at index 0
//                the one at it
//   Del          the character at the cursor
//   29 / Left    one left          28 / Right  one right; at the end a blank
//   11 / Home    to index 0        14 / End    to the end
//   2 / Ctrl+Left   to the start of the word before
//   6 / Ctrl+Right  to the start of the next word
//   5 / Ctrl+End    deletes to the end of the line
//   27, 21       empties the line
//   9            blanks up to the next multiple of 8 of the index
//   18 / Ins     insert mode on or off
//   10           nothing (but insert mode goes off)
//   20           the key line on the bottom row on or off
//   3            to the end of the line, then the break
//   7 12 30 31, Up Down PgUp PgDn Ctrl+Home Ctrl+PgUp Ctrl+PgDn Shift+Tab
//   Ctrl+2 Ctrl+PrtSc, Alt+letter or top-row key, F1-F12 with a modifier:
//                the bell
//   F1-F12, anything else: nothing
// Enter, the moves, Ctrl+E, Esc, Ctrl+U, Ctrl+J and Ctrl+C switch insert
// mode off before they act; the others leave it.
//
// A word is a run of 0-9, A-Z, a-z.
//
// Grouping: typed characters are collected, at most 16, and placed with one
// redraw when no further key is waiting, when 16 are collected, or before
// any other key is carried out. A group that would make the line longer
// than 255 is refused whole, with one bell. A redirected input counts as
// always waiting, so its groups are placed at 16 or before an editing byte.
//
// Drawing: after a change the line is written again from the first changed
// index to its end (overwriting: the typed characters alone), blanks cover
// what a shortened line no longer uses, and the cursor goes to the cursor
// index. The answer wraps over rows and
// scrolls the text window at its bottom; the cursor never rests on the
// pending-wrap position. The cursor is shown only while the editor waits
// for a key (underline in overwrite mode, half block in insert mode) and
// the display is flushed before every wait and before the first key of an
// answer; between keys typed ahead it is flushed a frame at a time.
//
// The bell is the bell character written through the console output: the
// display in the screen mode, the standard output stream in the stream mode
// (where the PC's console output would put it).

#include <string>

#include "console/answer_reader.h"
#include "console/break_control.h"
#include "console/key.h"
#include "console/redirection.h"

namespace zepra {

class ConsoleWriter;

inline constexpr std::size_t kMaxAnswerLength = 255;
inline constexpr std::size_t kMaxGroupLength = 16;
inline constexpr int kKeyFieldWidth = 8;  // columns per function key number
inline constexpr int kKeyFieldCount = 10;

class LineEditor final : public AnswerReader {
 public:
  // The answer is shown on the screen while it is typed when
  // `redirection` says so (Redirection::echo()).
  // The editor lives for the whole run: the key line flag outlives answers.
  LineEditor(ConsoleWriter& writer, KeySource& keys, BreakControl& breaks,
             const Redirection& redirection);

  // Edits one answer from the writer's cursor. Returns it when Enter ends
  // it, the cursor hidden where it stood. When the key source ends, places
  // what was typed, moves the cursor behind the last character and throws
  // InputPastEnd. A break throws out of it (Ctrl+C after moving the cursor
  // behind the last character).
  std::string readAnswerLine() override;

  // One answer, step by step, for tests and for readAnswerLine: begin()
  // starts an empty line at the writer's cursor; feed() carries out one key
  // and says whether it ended the answer; finish() places a pending group.
  void begin();
  bool feed(Key key);
  void finish();

  const std::string& line() const { return line_; }
  std::size_t cursorIndex() const { return index_; }
  bool insertMode() const { return insert_; }
  bool keyLineShown() const { return keyLineShown_; }

 private:
  struct ScreenPosition {
    int row;
    int column;
  };

  bool carryOut(Key key);
  void placeGroup();
  bool typeText(const std::string& text);  // false, with the bell, past 255
  void eraseRange(std::size_t from, std::size_t to);
  void moveCursor(std::size_t index);
  void wordLeft();
  void wordRight();
  void flipKeyLine();
  void drawKeyLine();

  // Drawing.
  ScreenPosition positionOf(std::size_t index) const;
  void scrollWindow();
  void redrawFrom(std::size_t index);
  // Draws the indexes from..to-1 (and, when `to` is the end, the blanks
  // that cover what a shortened line no longer uses), then the cursor.
  void redrawRange(std::size_t from, std::size_t to);
  void drawRun(std::size_t index, const std::string& bytes);
  void placeScreenCursor();
  void waitingCursor(bool shown);

  ConsoleWriter& writer_;
  KeySource& keys_;
  BreakControl& breaks_;
  bool echo_;
  bool keyLineShown_ = false;

  std::string line_;
  std::size_t index_ = 0;
  bool insert_ = false;
  std::string group_;
  std::string run_;  // what a redraw writes, kept so that a redraw allocates nothing
  // Where index 0 of the line stands: its row goes up as the window
  // scrolls, above the window when a long answer on a small screen has
  // scrolled its start away.
  int startRow_ = 1;
  int startColumn_ = 1;
  std::size_t shownLength_ = 0;  // characters the screen shows of the line
};

}  // namespace zepra
