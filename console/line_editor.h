#pragma once
// The answer line editor: a state machine fed one key at a time, which draws
// the answer through the console writer's screen operations (so that the
// writer's cursor, wrapping and scrolling stay right). Its keys are the
// table kEditorKeys below.
//
// - Typed characters are grouped, at most kMaxGroupLength, and placed with
//   one redraw when no further key waits, when the group is full, or before
//   any other key is carried out. A group that would make the line longer
//   than kMaxAnswerLength is refused whole, with one bell. A redirected
//   input always counts as waiting.
// - After a change the line is drawn again from the first changed index to
//   its end (overwriting: the typed cells alone), with blanks over what a
//   shortened line no longer uses. The cursor never rests on the pending
//   wrap position; it is shown only while the editor waits for a key
//   (underline, or half block in insert mode).
// - The display is flushed before every wait and before the first key of
//   an answer; between keys typed ahead, a frame at a time.
// - The bell goes through the console output: the display in the screen
//   mode, the standard output in the stream mode.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/answer_reader.h"
#include "console/break_control.h"
#include "console/key.h"
#include "console/redirection.h"

namespace zepra {

class ConsoleWriter;

inline constexpr std::size_t kMaxAnswerLength = 255;
inline constexpr std::size_t kMaxGroupLength = 16;

// What a key of the editor does once it has switched insert mode off (when
// its row says so) and rung the bell (likewise).
enum class EditAction : std::uint8_t {
  none,
  endAnswer,     // the whole line, wherever the cursor stands
  deleteBefore,  // the character before the cursor; at index 0 the one at it
  deleteAt,      // the character at the cursor
  left,          // one left
  right,         // one right; at the end a blank is typed
  home,          // to index 0
  end,           // to the end
  wordLeft,      // to the start of the word before (words: runs of 0-9 A-Z a-z)
  wordRight,     // to the start of the next word
  deleteToEnd,   // from the cursor to the end
  emptyLine,     // the line emptied, the cursor to index 0
  tab,           // blanks up to the next multiple of 8 of the index
  flipInsert,    // insert mode on or off
  flipKeyLine,   // the function key numbers on the bottom row on or off
  breakOff,      // the cursor behind the line, then the break
};

// One key of the editor: its PC character code and, where it has one, the
// grey key of the same function; a terminal's keys arrive already decoded.
struct EditorKey {
  std::string_view names;  // as the manual names the key
  std::uint8_t code;       // 0: none
  KeyName grey;            // KeyName::character: none; a named key of any code
  bool insertOff;
  bool rings;
  EditAction action;
};

// Every key that is not typed into the line, in the manual's order. A
// character key without a row is typed (32-255, and 1 4 15 16 17 19 22-26
// as that code); code 0 and a named key without a row do nothing.
inline constexpr std::array kEditorKeys{
    EditorKey{"Enter", 13, KeyName::character, true, false, EditAction::endAnswer},
    EditorKey{"Backspace", 8, KeyName::character, false, false, EditAction::deleteBefore},
    EditorKey{"Delete", 0, KeyName::del, false, false, EditAction::deleteAt},
    EditorKey{"Left, Ctrl+]", 29, KeyName::left, true, false, EditAction::left},
    EditorKey{"Right, Ctrl+\\", 28, KeyName::right, true, false, EditAction::right},
    EditorKey{"Home, Ctrl+K", 11, KeyName::home, true, false, EditAction::home},
    EditorKey{"End, Ctrl+N", 14, KeyName::end, true, false, EditAction::end},
    EditorKey{"Ctrl+Left, Ctrl+B", 2, KeyName::ctrlLeft, true, false, EditAction::wordLeft},
    EditorKey{"Ctrl+Right, Ctrl+F", 6, KeyName::ctrlRight, true, false, EditAction::wordRight},
    EditorKey{"Ctrl+End, Ctrl+E", 5, KeyName::ctrlEnd, true, false, EditAction::deleteToEnd},
    EditorKey{"Esc", 27, KeyName::character, true, false, EditAction::emptyLine},
    EditorKey{"Ctrl+U", 21, KeyName::character, true, false, EditAction::emptyLine},
    EditorKey{"Tab, Ctrl+I", 9, KeyName::character, false, false, EditAction::tab},
    EditorKey{"Insert, Ctrl+R", 18, KeyName::insert, false, false, EditAction::flipInsert},
    EditorKey{"Ctrl+J", 10, KeyName::character, true, false, EditAction::none},
    EditorKey{"Ctrl+T", 20, KeyName::character, false, false, EditAction::flipKeyLine},
    EditorKey{"Ctrl+C", 3, KeyName::character, true, false, EditAction::breakOff},
    EditorKey{"Ctrl+G", 7, KeyName::character, false, true, EditAction::none},
    EditorKey{"Ctrl+L", 12, KeyName::character, false, true, EditAction::none},
    EditorKey{"Ctrl+^", 30, KeyName::character, false, true, EditAction::none},
    EditorKey{"Ctrl+_", 31, KeyName::character, false, true, EditAction::none},
    EditorKey{"Up", 0, KeyName::up, false, true, EditAction::none},
    EditorKey{"Down", 0, KeyName::down, false, true, EditAction::none},
    EditorKey{"Page Up", 0, KeyName::pageUp, false, true, EditAction::none},
    EditorKey{"Page Down", 0, KeyName::pageDown, false, true, EditAction::none},
    EditorKey{"Ctrl+Home", 0, KeyName::ctrlHome, false, true, EditAction::none},
    EditorKey{"Ctrl+Page Up", 0, KeyName::ctrlPageUp, false, true, EditAction::none},
    EditorKey{"Ctrl+Page Down", 0, KeyName::ctrlPageDown, false, true, EditAction::none},
    EditorKey{"Shift+Tab", 0, KeyName::shiftTab, false, true, EditAction::none},
    EditorKey{"Ctrl+Space", 0, KeyName::ctrl2, false, true, EditAction::none},
    // The manual tells of these in the text of the entry before, and of
    // Ctrl+PrtSc (which has switched the printer echo first) with the watch.
    EditorKey{"", 0, KeyName::altCharacter, false, true, EditAction::none},
    EditorKey{"", 0, KeyName::modifiedFunction, false, true, EditAction::none},
    EditorKey{"", 0, KeyName::ctrlPrintScreen, false, true, EditAction::none},
    EditorKey{"F1 to F12", 0, KeyName::function, false, false, EditAction::none},
};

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

 private:
  struct ScreenPosition {
    int row;
    int column;
  };

  bool carryOut(const EditorKey& row);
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
