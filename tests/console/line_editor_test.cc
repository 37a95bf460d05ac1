/*
 * Runs scripted keys through the console line editor against a screen held in memory, and compares
 * the returned line, the drawn cells and the cursor. Keys go from ScriptedKeys into LineEditor,
 * which draws through ConsoleWriter into CountingDisplay, and that counts calls and passes them on
 * to ScreenGrid. A typical test writes a prompt, because the answer starts at the writer's cursor,
 * then queues its keys and calls read(), with the onWait hook looking at the state between two
 * keys. Other tests call begin(), feed() and finish() themselves, or read redirected bytes through
 * ByteKeySource. Rows and columns count from 1, and the bottom row lies outside the scrolling
 * window.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/byte_keys.h"
#include "console/console_writer.h"
#include "console/screen_grid.h"
#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

using zepra::testing::StringSink;
using zepra::testing::StringSource;

// The memory grid, counting the cell writes.
class CountingDisplay final : public Display {
 public:
  // Keeps a reference only, so the grid must outlive the display. Tests read the drawn cells from
  // the grid and the call counts from here.
  explicit CountingDisplay(ScreenGrid& grid) : grid_(grid) {}
  int width() const override { return grid_.width(); }
  int rows() const override { return grid_.rows(); }
  void putCells(int row, int column, std::string_view bytes) override {
    // Counts calls, not cells: one call that draws 16 characters adds 1, which is what lets tests
    // tell a grouped redraw from single ones.
    ++putCellsCalls;
    // The bytes are copied into a string because the view need not stay valid after the call.
    lastPut = {row, column, std::string(bytes)};
    grid_.putCells(row, column, bytes);
  }
  void scrollUp(int top, int bottom) override {
    ++scrolls;
    grid_.scrollUp(top, bottom);
  }
  void clearRows(int top, int bottom) override { grid_.clearRows(top, bottom); }
  void placeCursor(int row, int column) override { grid_.placeCursor(row, column); }
  void showCursor(CursorShape shape) override { grid_.showCursor(shape); }
  void hideCursor() override { grid_.hideCursor(); }
  void bell() override { grid_.bell(); }
  void writePlain(std::string_view bytes) override { grid_.writePlain(bytes); }
  void flush() override { grid_.flush(); }

  struct Put {
    int row = 0;
    int column = 0;
    std::string bytes;
    friend bool operator==(const Put&, const Put&) = default;
  };
  int putCellsCalls = 0;
  Put lastPut;
  int scrolls = 0;

 private:
  ScreenGrid& grid_;
};

// Keys as a script. Typed ahead: every key of the script counts as waiting;
// otherwise each key is typed after the editor has started to wait.
class ScriptedKeys final : public KeySource {
 public:
  // The hook runs before the queue is looked at. In a callback keys.size() therefore still
  // includes the key about to be handed out, and a key pushed by the callback is returned by this
  // same call. An empty queue afterwards means end of input.
  std::optional<Key> nextKey() override {
    if (onWait) onWait();
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  // With typedAhead off this is false even while the script holds keys, so the editor sees each
  // key as arriving alone and has no reason to collect a group.
  bool keyWaiting() override { return typedAhead && !keys.empty(); }

  void type(std::string_view text) {
    // The cast keeps bytes above 127 as codes 128 to 255; a plain char may be signed and would
    // turn them negative.
    for (const char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  }
  void press(Key key) { keys.push_back(key); }

  std::deque<Key> keys;
  bool typedAhead = false;
  std::function<void()> onWait;
};

// A type of its own, so that EXPECT_THROW can tell a break from InputPastEnd.
struct Broken {};

class FakeBreaks final : public BreakControl {
 public:
  void breakCheck() override { ++checks; }
  // Must not return, so it leaves by an exception. The hook runs first, while the editor's call is
  // still on the stack, and can record the cursor as it was at the moment of the break.
  [[noreturn]] void breakNow() override {
    if (onBreak) onBreak();
    throw Broken{};
  }
  int checks = 0;
  std::function<void()> onBreak;
};

constexpr Key kEnter = Key::character(13);
constexpr Key kBackspace = Key::character(8);
constexpr Key kEsc = Key::character(27);
constexpr Key kTab = Key::character(9);
constexpr Key kCtrlT = Key::character(20);
constexpr Key kCtrlC = Key::character(3);
constexpr Key kLeft = Key::named(KeyName::left);
constexpr Key kRight = Key::named(KeyName::right);
constexpr Key kHome = Key::named(KeyName::home);
constexpr Key kEnd = Key::named(KeyName::end);
constexpr Key kIns = Key::named(KeyName::insert);
constexpr Key kDel = Key::named(KeyName::del);

std::string trimmed(std::string row) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not the order written here: the grid before
  // the display that refers to it, both sinks before the writer, and the writer, keys and breaks
  // before the editor. Moving a declaration can leave a reference to an object not yet built.
  explicit LineEditorTest(int width = 80, int rows = 25)
      : grid(width, rows), display(grid), writer(OutputMode::screen, display, out, printer) {}

  // The prompt at the writer's cursor, as the input writes it.
  void prompt(int row, int column, std::string_view text = "Inductance") {
    writer.moveCursor(row, column);
    writer.writeText(text);
    writer.writeChar('?');
    writer.writeChar(' ');
  }

  // Returns once the script reaches Enter. A script without Enter ends in InputPastEnd, and one
  // with Ctrl+C in Broken.
  std::string read() { return editor.readAnswerLine(); }
  std::string row(int r) const { return trimmed(std::string(grid.row(r))); }
  // The cursor index the screen cursor shows, for an answer that started at
  // row `startRow`, column `startColumn` and has not scrolled.
  int shownIndex(int startRow, int startColumn) const {
    // Counts cells row by row: with the start at row 3, column 13 and the cursor at row 3, column
    // 17 the index is 4. One row further down adds the full width.
    return (grid.cursorRow() - startRow) * grid.width() + grid.cursorColumn() - startColumn;
  }

  ScreenGrid grid;
  CountingDisplay display;
  StringSink out;
  StringSink printer;
  ConsoleWriter writer;
  ScriptedKeys keys;
  FakeBreaks breaks;
  LineEditor editor{writer, keys, breaks, Redirection{}};
};

TEST_F(LineEditorTest, TypedAnswerIsShownAfterThePromptAndReturnedOnEnter) {
  // "Inductance? " takes columns 1 to 12, so the answer starts in column 13 and the four
  // characters of "12.5" leave the cursor in column 17. The same start column 13 is used in many
  // tests below.
  prompt(3, 1);
  keys.type("12.5");
  keys.press(kEnter);
  EXPECT_EQ(read(), "12.5");
  EXPECT_EQ(row(3), "Inductance? 12.5");
  // The cursor stands where it stood at Enter, hidden.
  EXPECT_EQ(writer.state().cursorRow, 3);
  EXPECT_EQ(writer.state().cursorColumn, 17);
  EXPECT_EQ(grid.cursorColumn(), 17);
  EXPECT_FALSE(grid.cursorVisible());
  // The echo is not the finished answer: nothing goes to the printer.
  writer.togglePrinterEcho();
  keys.type("7");
  keys.press(kEnter);
  EXPECT_EQ(read(), "7");
  EXPECT_EQ(printer.bytes(), "");
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(LineEditorTest, The256thCharacterIsRefusedWithTheBell) {
  prompt(1, 1);
  keys.type(std::string(256, '7'));
  keys.press(kEnter);
  EXPECT_EQ(read(), std::string(255, '7'));
  EXPECT_EQ(grid.bellCount(), 1);
  // In insert mode too, and in overwrite mode at the end but not inside.
  keys.type(std::string(255, '1'));
  keys.press(kHome);
  keys.press(kIns);
  // Refused, as the line already holds 255 characters and an insertion would add one. The Home
  // that follows switches insert mode off, so the "3" replaces the first character, the length
  // stays 255 and no further bell rings.
  keys.type("2");
  keys.press(kHome);
  keys.type("3");
  keys.press(kEnter);
  EXPECT_EQ(read(), "3" + std::string(254, '1'));
  EXPECT_EQ(grid.bellCount(), 2);
}

// Each case: keys pressed on an empty line, the line and cursor index after.
struct KeyCase {
  std::string name;
  std::vector<Key> keys;
  std::string line;
  std::size_t index;
};

// Builds the same keys as ScriptedKeys::type, but as a value that can be joined with named keys in
// a table.
std::vector<Key> typed(std::string_view text) {
  std::vector<Key> keys;
  for (const char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return keys;
}

// Lets a case read from left to right, typed text first and then named keys. The left side is
// taken by value and extended, so the operands of the caller stay as they are.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(LineEditorTest, EditingKeys) {
  const Key ctrlLeft = Key::named(KeyName::ctrlLeft);
  const Key ctrlRight = Key::named(KeyName::ctrlRight);
  // Some literals are split, as in "\x12" "1", because a hex escape takes in every hex digit that
  // follows it. For word moves, "ab, cd" has words at index 0 and 4: Ctrl+Left from the end at 6
  // goes to 4 and then 0, Ctrl+Right from 0 goes to 4 and then to the end.
  const std::vector<KeyCase> cases = {
      {"Backspace at index 0 deletes at the cursor", typed("12") + std::vector{kHome, kBackspace},
       "2", 0},
      {"Backspace deletes before the cursor", typed("123") + std::vector{kLeft, kBackspace}, "13", 1},
      {"Backspace on an empty line", {kBackspace}, "", 0},
      {"Ctrl+H is Backspace", typed("12\x08"), "1", 1},
      {"Del at the end does nothing", typed("12") + std::vector{kDel}, "12", 2},
      {"Del at the cursor", typed("123") + std::vector{kHome, kDel}, "23", 0},
      {"Right at the end appends a blank", typed("12") + std::vector{kRight}, "12 ", 3},
      {"Right inside moves", typed("12") + std::vector{kHome, kRight}, "12", 1},
      {"Ctrl+backslash is Right", typed("12\x1c"), "12 ", 3},
      {"Left at index 0 stays", typed("1") + std::vector{kLeft, kLeft}, "1", 0},
      {"Ctrl+right bracket is Left", typed("12\x1d"), "12", 1},
      {"Tab at index 0 types eight blanks", {kTab}, "        ", 8},
      {"Tab at index 5 types three", typed("12345") + std::vector{kTab}, "12345   ", 8},
      {"Tab over the line in overwrite mode", typed("123456789") + std::vector{kHome, kTab},
       "        9", 8},
      {"Ins, Home, 1 overwrites", typed("23") + std::vector{kIns, kHome} + typed("1"), "13", 1},
      {"Home, Ins, 1 inserts", typed("23") + std::vector{kHome, kIns} + typed("1"), "123", 1},
      {"Ctrl+R is Ins", typed("23\x0b\x12" "1"), "123", 1},
      {"Ctrl+K is Home, Ctrl+N is End", typed("23\x0b\x0e" "4"), "234", 3},
      {"Ctrl+E deletes to the end", typed("12345") + std::vector{kHome, kRight} + typed("\x05"),
       "1", 1},
      {"Ctrl+End deletes to the end",
       typed("12345") + std::vector{kLeft, kLeft, Key::named(KeyName::ctrlEnd)}, "123", 3},
      {"Esc empties", typed("12") + std::vector{kEsc} + typed("3"), "3", 1},
      {"Ctrl+U empties", typed("12\x15"), "", 0},
      {"Ctrl+J does nothing but switch insert off",
       typed("23") + std::vector{kHome, kIns} + typed("\x0a" "1"), "13", 1},
      {"Ctrl+T leaves insert mode on", typed("23") + std::vector{kHome, kIns, kCtrlT, kCtrlT} +
       typed("1"), "123", 1},
      {"Control characters that are typed", typed("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f"),
       "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f", 12},
      {"Codes 224 and 240 are typed", typed("\xe0\xf0"), "\xe0\xf0", 2},
      {"Ctrl+Left from the end", typed("ab, cd") + std::vector{ctrlLeft}, "ab, cd", 4},
      {"Ctrl+Left twice", typed("ab, cd") + std::vector{ctrlLeft, ctrlLeft}, "ab, cd", 0},
      {"Ctrl+Left from inside a word", typed("ab cd") + std::vector{kLeft, ctrlLeft}, "ab cd", 3},
      {"Ctrl+B over separators", typed("ab+-*") + typed("\x02"), "ab+-*", 0},
      {"Ctrl+Right to the next word", typed("ab, cd") + std::vector{kHome, ctrlRight}, "ab, cd", 4},
      {"Ctrl+Right from separators", typed("ab, cd") + std::vector{kHome, kRight, kRight, ctrlRight},
       "ab, cd", 4},
      {"Ctrl+F stops at the end", typed("ab, cd") + std::vector{kHome, ctrlRight} + typed("\x06"),
       "ab, cd", 6},
      {"Only 0-9, A-Z, a-z make words", typed("x\xe9y") + std::vector{kHome, ctrlRight}, "x\xe9y", 2},
      {"F1 does nothing", typed("1") + std::vector{Key::named(KeyName::function, 1)}, "1", 1},
  };
  for (const KeyCase& c : cases) {
    // The cases share one screen and one editor; without clearing, a longer answer of the case
    // before could stay visible behind a shorter one and fail the row check.
    writer.clearScreen();
    prompt(1, 1);
    for (const Key key : c.keys) keys.press(key);
    keys.press(kEnter);
    EXPECT_EQ(read(), c.line) << c.name;
    // Enter leaves the cursor where it stood, so the index can still be read off the screen after
    // the answer has been returned.
    EXPECT_EQ(shownIndex(1, 13), static_cast<int>(c.index)) << c.name;
    // Both sides are trimmed, so this does not see trailing blanks such as the one in "12 ". The
    // line and the cursor index checked above do.
    EXPECT_EQ(row(1), trimmed("Inductance? " + c.line)) << c.name;
  }
}

TEST_F(LineEditorTest, InsertModeColumn) {
  // Which keys switch insert mode off before they act.
  struct InsertCase {
    Key key;
    bool staysOn;
  };
  const std::vector<InsertCase> cases = {
      {kBackspace, true},  {kDel, true},        {kTab, true},   {kCtrlT, true},
      {Key::character(7), true}, {Key::named(KeyName::up), true},
      {Key::named(KeyName::function, 3), true}, {Key::named(KeyName::other), true},
      {kLeft, false},      {kRight, false},     {kHome, false}, {kEnd, false},
      {Key::named(KeyName::ctrlLeft), false},   {Key::named(KeyName::ctrlRight), false},
      {Key::character(5), false},               {kEsc, false},  {Key::character(21), false},
      {Key::character(10), false},
  };
  // The cursor shape while the editor waits for the key after it.
  for (const InsertCase& c : cases) {
    prompt(1, 1);
    keys.press(kIns);
    keys.press(c.key);
    keys.press(kEnter);
    // Stays empty if the wait is never reached, and an empty optional equals neither shape, so the
    // comparison then fails instead of passing by accident.
    std::optional<CursorShape> shape;
    keys.onWait = [&] {
      // Only Enter is left in the queue, so the key under test has already acted and the cursor
      // shows the mode it left behind.
      if (keys.keys.size() == 1) shape = grid.cursorShape();
    };
    read();
    EXPECT_EQ(shape, c.staysOn ? CursorShape::halfBlock : CursorShape::underline)
        << "key " << int(c.key.name) << "/" << int(c.key.code);
  }
  // The callback refers to a variable of the finished loop body and must not be called again.
  keys.onWait = nullptr;
}

TEST_F(LineEditorTest, BellKeysLeaveLineAndCursor) {
  const std::vector<Key> bellKeys = {
      Key::character(7),  Key::character(12), Key::character(30), Key::character(31),
      Key::named(KeyName::up),         Key::named(KeyName::down),
      Key::named(KeyName::pageUp),     Key::named(KeyName::pageDown),
      Key::named(KeyName::ctrlHome),   Key::named(KeyName::ctrlPageUp),
      Key::named(KeyName::ctrlPageDown), Key::named(KeyName::shiftTab),
      Key::named(KeyName::ctrl2),      Key::named(KeyName::ctrlPrintScreen),
      Key::named(KeyName::altCharacter, 'a'), Key::named(KeyName::altCharacter, '='),
      Key::named(KeyName::modifiedFunction, 12),
  };
  const std::vector<Key> silentKeys = {
      Key::named(KeyName::function, 1), Key::named(KeyName::function, 12),
      Key::named(KeyName::other), Key::character(0),
  };
  prompt(2, 1);
  // The keys are fed directly, without Enter, so the bell count can be compared after each single
  // key while the answer stays open.
  editor.begin();
  for (const Key key : typed("123") + std::vector{kLeft}) editor.feed(key);
  const std::string screen = grid.screenText();
  int bells = 0;
  for (const Key key : bellKeys) {
    editor.feed(key);
    EXPECT_EQ(grid.bellCount(), ++bells) << "key " << int(key.name) << "/" << int(key.code);
  }
  for (const Key key : silentKeys) editor.feed(key);
  EXPECT_EQ(grid.bellCount(), bells);
  EXPECT_EQ(editor.line(), "123");
  // Three characters and one Left put the cursor on index 2; neither the bell keys nor the silent
  // ones may have moved it.
  EXPECT_EQ(shownIndex(2, 13), 2);
  EXPECT_EQ(grid.screenText(), screen);
}

TEST_F(LineEditorTest, EscBlanksTheAnswerAndTypingStartsAfterThePrompt) {
  prompt(5, 1);
  keys.type(std::string(100, 'x'));  // onto the next row
  // The 100 characters fill columns 13 to 80 of row 5, which is 68 cells, and 32 cells of row 6.
  // Esc has to blank both rows and bring the cursor back up to row 5.
  keys.press(kEsc);
  keys.type("42");
  keys.press(kEnter);
  EXPECT_EQ(read(), "42");
  EXPECT_EQ(row(5), "Inductance? 42");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(grid.cursorRow(), 5);
  EXPECT_EQ(grid.cursorColumn(), 15);
}

TEST_F(LineEditorTest, ShorterLineIsBlankedBehindItsEnd) {
  prompt(5, 1);
  keys.type("1234567");
  keys.press(kHome);
  keys.press(kRight);
  keys.press(kDel);
  keys.press(kDel);
  keys.press(kEnter);
  EXPECT_EQ(read(), "14567");
  // Compared untrimmed and past the new end: the old line reached column 19, the new one ends in
  // column 17, so a "6" or "7" left behind would show here.
  EXPECT_EQ(grid.row(5).substr(0, 20), "Inductance? 14567   ");
}

TEST_F(LineEditorTest, CtrlTShowsAndHidesTheKeyLine) {
  prompt(3, 1);
  // Old text on the bottom row, which the key line has to cover completely and which must not come
  // back when the key line is hidden.
  grid.putCells(25, 1, "left over");
  keys.type("12");
  keys.press(kLeft);
  keys.press(kCtrlT);
  keys.onWait = [&] {
    // Two keys left are the second Ctrl+T and Enter, so the key line is on the screen at this
    // moment.
    if (keys.keys.size() == 2) {  // after the first Ctrl+T
      std::string expected;
      for (int k = 1; k <= 10; ++k) {
        std::string field = std::to_string(k);
        // Pads each number to a field of 8 columns. Ten fields fill the 80 columns, and the tenth
        // starts in column 73.
        field.resize(8, ' ');
        expected += field;
      }
      EXPECT_EQ(grid.row(25), expected);
      EXPECT_EQ(grid.cell(25, 73), '1');
      EXPECT_EQ(grid.cell(25, 74), '0');
      EXPECT_EQ(grid.cursorRow(), 3);
      EXPECT_EQ(grid.cursorColumn(), 14);
    }
  };
  keys.press(kCtrlT);
  keys.press(kEnter);
  EXPECT_EQ(read(), "12");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(row(3), "Inductance? 12");
  EXPECT_EQ(shownIndex(3, 13), 1);
  // The second answer also has a moment with two keys left, but before its Ctrl+T has acted, so
  // the old callback would fail there.
  keys.onWait = nullptr;
  // The flag outlives the answer; the text window is untouched.
  keys.press(kCtrlT);
  keys.press(kEnter);
  read();
  EXPECT_EQ(grid.row(25).substr(0, 10), "1       2 ");
  EXPECT_EQ(display.scrolls, 0);
}

class NarrowLineEditorTest : public LineEditorTest {
 protected:
  NarrowLineEditorTest() : LineEditorTest(44, 10) {}
};

TEST_F(NarrowLineEditorTest, KeyLineHasTheFieldsThatFit) {
  prompt(1, 1);
  keys.press(kCtrlT);
  keys.press(kEnter);
  read();
  std::string expected;
  for (int k = 1; k <= 5; ++k) expected += std::to_string(k) + "       ";
  expected += "    ";  // 44 columns: room for five fields only
  EXPECT_EQ(grid.row(10), expected);
}

TEST_F(LineEditorTest, CtrlCMovesBehindTheAnswerBeforeTheBreak) {
  prompt(4, 1);
  keys.type("123");
  keys.press(kHome);
  keys.press(kIns);
  keys.press(kCtrlC);
  int rowAtBreak = 0;
  int columnAtBreak = 0;
  // Called from breakNow() before it throws, so these values show where the editor had put the
  // cursor before asking for the break.
  breaks.onBreak = [&] {
    rowAtBreak = grid.cursorRow();
    columnAtBreak = grid.cursorColumn();
    EXPECT_EQ(writer.state().cursorColumn, columnAtBreak);
  };
  EXPECT_THROW(read(), Broken);
  EXPECT_EQ(rowAtBreak, 4);
  // Home had put the cursor on column 13, yet the break finds it in column 16, behind the three
  // characters, so whatever is written next does not land on the answer.
  EXPECT_EQ(columnAtBreak, 16);
}

TEST_F(LineEditorTest, AnswerWrapsAndScrollsAtTheWindowBottom) {
  prompt(24, 61);  // "Inductance? " fills columns 61 to 72
  keys.type("aaaaaaaa");  // columns 73 to 80
  keys.onWait = [&] {
    // The keys left are Right, "b", three times Left and Enter, so the eighth "a" has just been
    // drawn.
    if (keys.keys.size() == 6) {
      // Column 80 is filled: the cursor moved at once to column 1 below,
      // scrolling the window; the bottom row is not part of it.
      EXPECT_EQ(writer.state().cursorRow, 24);
      EXPECT_EQ(writer.state().cursorColumn, 1);
      EXPECT_EQ(grid.cursorRow(), 24);
      EXPECT_EQ(grid.cursorColumn(), 1);
      EXPECT_EQ(grid.row(23).substr(60), "Inductance? aaaaaaaa");
      EXPECT_EQ(row(24), "");
    }
  };
  keys.press(kRight);  // a blank in column 1 of the new row
  keys.type("b");
  keys.press(kLeft);
  keys.press(kLeft);
  keys.press(kLeft);  // from column 1 to the last column of the row above
  keys.press(kEnter);
  EXPECT_EQ(read(), "aaaaaaaa b");
  EXPECT_EQ(row(24), " b");
  // The last index is 7, the eighth "a". After the scroll the answer starts on row 23, so that
  // cell is row 23, column 80, and the cursor moves back over the wrap without another scroll.
  EXPECT_EQ(writer.state().cursorRow, 23);
  EXPECT_EQ(writer.state().cursorColumn, 80);
  EXPECT_EQ(grid.cursorColumn(), 80);
  EXPECT_EQ(display.scrolls, 1);
  EXPECT_EQ(row(25), "");
}

// A prompt that fills the row's last column leaves the cursor behind the
// row: the answer starts on the next row. One that ends a column before
// leaves the last column to the answer's first character, and the cursor
// goes on to the next row.
TEST_F(LineEditorTest, AnswerAfterAPromptEndingAtOrNextToTheRightEdge) {
  const struct {
    int row, promptColumn;  // where "Diameter? " starts
    std::string rowShown, nextRowShown;
    int cursorRow, cursorColumn;
  } cases[] = {
      {10, 71, std::string(70, ' ') + "Diameter?", "5", 11, 2},
      {15, 70, std::string(69, ' ') + "Diameter? 5", "", 16, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "prompt from column " << c.promptColumn);
    prompt(c.row, c.promptColumn, "Diameter");
    // "Diameter? " is 10 characters long. From column 71 it fills column 80 and the writer's
    // column becomes 81, one past the width; from column 70 it becomes 80, a cell that is still
    // free.
    ASSERT_EQ(writer.state().cursorColumn, c.promptColumn + 10);
    keys.type("5");
    keys.press(kEnter);
    EXPECT_EQ(read(), "5");
    EXPECT_EQ(row(c.row), c.rowShown);
    EXPECT_EQ(row(c.row + 1), c.nextRowShown);
    EXPECT_EQ(grid.cursorRow(), c.cursorRow);
    EXPECT_EQ(grid.cursorColumn(), c.cursorColumn);
  }
}

TEST_F(LineEditorTest, FastKeysArePlacedInGroupsOf16) {
  prompt(1, 1);
  // All 17 keys count as waiting from the start, so the editor collects them. A full group of 16
  // is drawn in one call, and the single key after it in a second one.
  keys.typedAhead = true;
  keys.type(std::string(17, '9'));
  const int before = display.putCellsCalls;
  keys.onWait = [&] {
    if (keys.keys.empty()) {
      // Two redraws: the 16, then the 17th once no key was waiting.
      EXPECT_EQ(display.putCellsCalls - before, 2);
      EXPECT_EQ(editor.line(), std::string(17, '9'));
      // Enter is added only now, so that no key is waiting behind the 17th. The push happens
      // inside nextKey(), which then returns this key instead of the end of input.
      keys.press(kEnter);
    }
  };
  EXPECT_EQ(read(), std::string(17, '9'));
}

TEST_F(LineEditorTest, GroupThatWouldPass255IsRefusedWholeWithOneBell) {
  prompt(1, 1);
  keys.type(std::string(250, '1'));
  keys.onWait = [&] {
    // Checking typedAhead makes this happen once. The first 250 characters arrive one by one, and
    // only the ten added here come as a group.
    if (keys.keys.empty() && editor.line().size() == 250 && !keys.typedAhead) {
      keys.typedAhead = true;  // ten keys typed at once
      keys.type("2345678901");
      keys.press(kEnter);
    }
  };
  // 250 + 10 would be 260, past the limit of 255. The group is not cut to the five characters that
  // would fit.
  EXPECT_EQ(read(), std::string(250, '1'));
  EXPECT_EQ(grid.bellCount(), 1);
}

TEST_F(LineEditorTest, TypingAtTheEndDrawsOneCellPerCharacter) {
  // What the terminal turns into one glyph and no cursor move: the cell at
  // the cursor, and the cursor placed right after it.
  prompt(3, 1);
  keys.type("1234567890");
  keys.press(kEnter);
  // The prompt has been drawn through the same counter, so its calls are taken off below.
  const int promptCells = display.putCellsCalls;
  int checked = 0;
  keys.onWait = [&] {
    // The script has 11 keys with Enter, and the key about to be read still counts. The first wait
    // gives 0, with nothing typed yet, and the last one, before Enter, gives 10.
    const int typed = 11 - static_cast<int>(keys.keys.size());
    if (typed < 1) return;
    const int column = 12 + typed;  // where the last one went
    const char last = static_cast<char>('0' + typed % 10);
    EXPECT_EQ(display.putCellsCalls - promptCells, typed);
    EXPECT_EQ(display.lastPut, (CountingDisplay::Put{3, column, std::string(1, last)}));
    EXPECT_EQ(grid.cursorRow(), 3);
    EXPECT_EQ(grid.cursorColumn(), column + 1);
    ++checked;
  };
  read();
  // Guards against a callback that never gets to its checks, which would let the test pass with
  // nothing tested.
  EXPECT_EQ(checked, 10);
  EXPECT_EQ(display.scrolls, 0);
}

TEST_F(LineEditorTest, CursorIsShownOnlyWhileWaitingInTheShapeOfTheMode) {
  prompt(1, 1);
  std::vector<std::pair<bool, CursorShape>> seen;
  // One entry for each wait: before "1", before Ins, before "2" and before Enter. The shape
  // changes between the second and the third, once Ins has acted.
  keys.onWait = [&] { seen.emplace_back(grid.cursorVisible(), grid.cursorShape()); };
  keys.type("1");
  keys.press(kIns);
  keys.type("2");
  keys.press(kEnter);
  const int flushesBefore = grid.flushCount();
  read();
  const std::vector<std::pair<bool, CursorShape>> expected = {
      {true, CursorShape::underline},
      {true, CursorShape::underline},
      {true, CursorShape::halfBlock},
      {true, CursorShape::halfBlock},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(grid.cursorVisible());
  // At least one flush for each of the four waits, so that drawn output is out before the editor
  // waits. More flushes are allowed.
  EXPECT_GE(grid.flushCount() - flushesBefore, 4);
}

TEST_F(LineEditorTest, EndOfInputPlacesTheGroupAndMovesBehindIt) {
  prompt(2, 1);
  keys.typedAhead = true;
  keys.type("123");
  keys.press(kHome);
  keys.type("9");
  // The script has no Enter. The "9" is still in an unfinished group when the keys run out; it
  // must replace the "1" before the exception leaves.
  EXPECT_THROW(read(), InputPastEnd);
  EXPECT_EQ(editor.line(), "923");
  EXPECT_EQ(row(2), "Inductance? 923");
  // The cursor index was 1 after the "9", but the end of input moves it behind all three
  // characters, to column 13 + 3.
  EXPECT_EQ(writer.state().cursorColumn, 16);
  EXPECT_EQ(grid.cursorColumn(), 16);
}

TEST_F(LineEditorTest, StreamModeShowsTheAnswerOnTheScreenAndRingsIntoTheStream) {
  ConsoleWriter streamWriter(OutputMode::stream, display, out, printer);
  // With only the output redirected the answer is still echoed on the display. It starts at row 1,
  // column 1, because the prompt went into the stream and never moved the screen cursor.
  LineEditor streamEditor(streamWriter, keys, breaks, Redirection{.outputRedirected = true});
  streamWriter.writeText("Inductance? ");
  keys.type("12");
  keys.press(Key::named(KeyName::up));
  keys.press(kEnter);
  EXPECT_EQ(streamEditor.readAnswerLine(), "12");
  EXPECT_EQ(row(1), "12");
  EXPECT_EQ(out.bytes(), "Inductance? \a");
  EXPECT_EQ(grid.bellCount(), 0);
}

TEST_F(LineEditorTest, WithoutEchoTheScreenIsUntouched) {
  // Echo goes away only when both directions are redirected. The keys still edit the line, as the
  // returned "3" after Esc shows.
  LineEditor quiet(writer, keys, breaks, {.inputRedirected = true, .outputRedirected = true});
  prompt(1, 1);
  const std::string screen = grid.screenText();
  keys.type("12");
  keys.press(kLeft);
  keys.press(kCtrlT);
  keys.press(kEsc);
  keys.type("3");
  keys.press(kEnter);
  EXPECT_EQ(quiet.readAnswerLine(), "3");
  EXPECT_EQ(grid.screenText(), screen);
}

// What the screen must show of the answer: the line from its start
// position, wrapped, as far as the window still holds it.
void expectScreenShowsLine(const ScreenGrid& grid, const ConsoleState& state, int startRow,
                           int startColumn, const std::string& line, std::size_t cleared) {
  // Runs past the end of the line when more cells had been drawn before; those further cells must
  // be blank.
  for (std::size_t i = 0; i < std::max(line.size(), cleared); ++i) {
    const int offset = startColumn - 1 + static_cast<int>(i);
    // The offset counts cells from column 1 of the start row. With width 13, start column 4 and
    // index 10 it is 13, which gives the next row, column 1.
    const int r = startRow + offset / state.width;
    const int c = offset % state.width + 1;
    // Cells that have scrolled out at the top cannot be checked. The start row may be zero or
    // negative here.
    if (r < state.windowTop) continue;
    ASSERT_LE(r, state.windowBottom);
    const unsigned char expected = i < line.size() ? static_cast<unsigned char>(line[i]) : ' ';
    ASSERT_EQ(grid.cell(r, c), expected) << "index " << i;
  }
}

class SmallLineEditorTest : public LineEditorTest {
 protected:
  // Rows 1 to 5 scroll and row 6 is left for the key line, so Ctrl+T can be among the random keys
  // without touching the answer.
  SmallLineEditorTest() : LineEditorTest(13, 6) {}
};

TEST_F(SmallLineEditorTest, RandomKeysKeepTheScreenEqualToTheLine) {
  // A screen of 13 x 6 (a window of 5 rows, 65 cells) so that long answers
  // scroll their start away. After every key the cells from the answer's
  // start show the line, and the cursor stands on its index.
  std::mt19937 random(20240611);
  const std::vector<Key> pool = {
      kEnter, kBackspace, kEsc, kTab, kCtrlT, kLeft, kRight, kHome, kEnd, kIns, kDel,
      Key::named(KeyName::ctrlLeft), Key::named(KeyName::ctrlRight), Key::character(5),
      Key::character(10), Key::character(21), Key::named(KeyName::up), Key::character(' '),
      Key::character(','), Key::character('+'),
  };
  for (int answer = 0; answer < 200; ++answer) {
    // The start moves through all five window rows, so some answers wrap several times before the
    // first scroll and others scroll at the first wrap. "Q? " puts the answer's start in column 4.
    prompt(1 + answer % 5, 1, "Q");
    editor.begin();
    const int startRow = writer.state().cursorRow;
    const int startColumn = writer.state().cursorColumn;
    const int scrollsBefore = display.scrolls;
    std::size_t drawnLength = 0;  // the longest the line was since the last check
    for (int step = 0; step < 400; ++step) {
      // The generator has a fixed seed and its sequence is set by the C++ standard, so a failing
      // step comes back on the next run. Six in ten keys are letters, which makes lines grow long
      // enough to scroll.
      const auto r = random() % 100;
      const Key key = r < 60 ? Key::character(static_cast<std::uint8_t>('a' + random() % 26))
                             : pool[random() % pool.size()];
      // Enter would end the answer in the middle of the loop, so drawing it from the pool just
      // uses up a step.
      if (key == kEnter) continue;
      editor.feed(key);
      drawnLength = std::max(drawnLength, editor.line().size());
      if (r % 4 != 0) continue;  // let groups build up between checks
      // Places characters that are still being collected. Without it the screen and the cursor
      // could lag behind the keys fed so far, and the checks below would compare two different
      // moments. The line can grow here, so its length is measured again.
      editor.finish();
      drawnLength = std::max(drawnLength, editor.line().size());
      // Each scroll call counts as one row, so the answer's start now stands this many rows higher
      // than at begin().
      const int scrolled = display.scrolls - scrollsBefore;
      const ConsoleState& state = writer.state();
      ASSERT_LE(editor.line().size(), kMaxAnswerLength);
      ASSERT_GE(state.cursorColumn, 1);
      ASSERT_LE(state.cursorColumn, state.width);
      ASSERT_GE(state.cursorRow, state.windowTop);
      ASSERT_LE(state.cursorRow, state.windowBottom);
      expectScreenShowsLine(grid, state, startRow - scrolled, startColumn, editor.line(),
                            drawnLength);
      // The index the cursor shows, where the answer's start is in sight or
      // the cursor below the window's top (else it may wait on the top row).
      const int shownStart = startRow - scrolled;
      if (shownStart >= state.windowTop || state.cursorRow > state.windowTop) {
        // With width 13, start column 4, the start on row 2 and the cursor at row 3, column 2 this
        // gives 13 + 2 - 4 = 11. An index equal to the line's length is valid: the cursor then
        // stands behind the last character.
        const int index = (state.cursorRow - shownStart) * state.width + state.cursorColumn -
                          startColumn;
        ASSERT_GE(index, 0);
        ASSERT_LE(index, static_cast<int>(editor.line().size()));
      }
      ASSERT_EQ(grid.cursorRow(), state.cursorRow);
      ASSERT_EQ(grid.cursorColumn(), state.cursorColumn);
      // The cells behind the line have just been found blank, so only what is drawn from here on
      // needs to be looked at next time.
      drawnLength = editor.line().size();
    }
    // Closes the answer without Enter and ends the row, so the next prompt starts from a finished
    // state.
    editor.finish();
    writer.lineEnd();
  }
}

// A redirected input of `size` bytes of one long line, made as it is read.
class LongLine final : public ByteSource {
 public:
  explicit LongLine(std::size_t size) : left_(size) {}
  std::optional<unsigned char> read() override {
    // Once the count is 0 each further call reports the end again, and the count is never taken
    // below 0.
    if (left_ == 0) return std::nullopt;
    // The count drops first, so the last byte is the line end and a size of 10 million gives
    // 9999999 digits. The digits count down, starting 9, 8, 7, which lets a test tell from a digit
    // which part of the input was kept.
    return --left_ == 0 ? '\n' : static_cast<unsigned char>('0' + left_ % 10);
  }

 private:
  std::size_t left_;
};

TEST_F(LineEditorTest, RedirectedInputGoesThroughTheEditor) {
  // The input is 22 bytes. Each has a break check before it and the first sight of the end has one
  // more, which makes the 23 expected at the bottom; reading again after the end adds none.
  StringSource input("12\r\n3\n\n\r4\x08" "5\r\n\n\x1b" "6\t7\r\n\n8");
  ByteKeySource bytes(input, breaks, CodePage::cp437);
  LineEditor redirected(writer, bytes, breaks, Redirection{.inputRedirected = true});
  prompt(1, 1, "A");
  EXPECT_EQ(redirected.readAnswerLine(), "12");
  // Moves to a new row, so that the following answers are not drawn behind "A? 12", which is
  // checked at the end.
  writer.lineEnd();
  EXPECT_EQ(redirected.readAnswerLine(), "3");  // the 10 after the 13 was dropped
  EXPECT_EQ(redirected.readAnswerLine(), "");   // a bare 10 ends an answer
  EXPECT_EQ(redirected.readAnswerLine(), "");   // and so does 13
  EXPECT_EQ(redirected.readAnswerLine(), "5");  // 8 deletes
  EXPECT_EQ(redirected.readAnswerLine(), "");   // the 10 after 13 10
  EXPECT_EQ(redirected.readAnswerLine(), "6       7");  // 27 empties, 9 tabs
  EXPECT_EQ(redirected.readAnswerLine(), "");
  EXPECT_THROW(redirected.readAnswerLine(), InputPastEnd);
  // The "8" has no line end behind it. It is placed in the line before the exception, but never
  // returned as an answer.
  EXPECT_EQ(redirected.line(), "8");
  EXPECT_THROW(redirected.readAnswerLine(), InputPastEnd);  // and stays ended
  EXPECT_EQ(row(1), "A? 12");
  // The break check runs before every byte, and before the end is seen.
  EXPECT_EQ(breaks.checks, 23);
}

TEST_F(LineEditorTest, LongRedirectedLineKeepsWholeGroupsOnly) {
  // Groups of 16 are placed as they are collected: 15 groups make 240
  // characters, and every later group of 16 would pass 255. The line holds
  // 9999999 characters, 240 + 624984 x 16 + 15: the last 15, placed before
  // the line end, make exactly 255 and fit.
  LongLine input(10'000'000);
  ByteKeySource bytes(input, breaks, CodePage::cp437);
  LineEditor redirected(writer, bytes, breaks, Redirection{.inputRedirected = true});
  prompt(1, 1, "A");
  const std::string answer = redirected.readAnswerLine();
  ASSERT_EQ(answer.size(), 255u);
  EXPECT_EQ(answer.substr(0, 3), "987");
  // The last three of the first 240 characters, then the final 15 of the input. Everything between
  // them was refused, so the digits jump from the 240th character straight to the countdown from
  // 15 to 1.
  EXPECT_EQ(answer.substr(237), "210" "543210987654321");
  EXPECT_EQ(grid.bellCount(), 624984);
}

TEST(ByteKeySourceTest, BytesAreKeysWithTheirCodes) {
  FakeBreaks breaks;
  // The length is given because the last byte is 0, at which a plain C string would end. The nine
  // bytes make eight keys: the 10 right after a 13 is dropped, the next 10 becomes a 13 of its
  // own, and 0 becomes KeyName::other.
  StringSource input(std::string("\x01\x1b\x7f\xff\r\r\n\n\x00", 9));
  ByteKeySource bytes(input, breaks, CodePage::cp437);
  std::vector<Key> got;
  while (const std::optional<Key> key = bytes.nextKey()) got.push_back(*key);
  const std::vector<Key> expected = {
      Key::character(1),  Key::character(27), Key::character(127), Key::character(255),
      Key::character(13), Key::character(13), Key::character(13),  Key::named(KeyName::other),
  };
  EXPECT_EQ(got, expected);
  // At the end of the input nothing counts as waiting, so an editor has no cause to go on
  // collecting a group.
  EXPECT_FALSE(bytes.keyWaiting());
}

}  // namespace
}  // namespace zepra
