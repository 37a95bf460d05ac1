#include "os/windows/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepra {
namespace {

// The console as the calls leave it: its cells, its cursor, and the calls
// in order.
class FakeConsole final : public ConsoleApi {
 public:
  FakeConsole(int width, int rows) : width_(width), cells_(static_cast<std::size_t>(width * rows), u'.') {}

  void writeRows(int top, int bottom, std::u16string_view cells) override {
    calls.push_back("rows " + std::to_string(top) + "-" + std::to_string(bottom));
    ASSERT_EQ(cells.size(), static_cast<std::size_t>((bottom - top + 1) * width_));
    cells_.replace(static_cast<std::size_t>((top - 1) * width_), cells.size(), cells);
  }
  void setCursorPosition(int row, int column) override {
    calls.push_back("at " + std::to_string(row) + "," + std::to_string(column));
  }
  void setCursorInfo(int size, bool visible) override {
    calls.push_back("cursor " + std::to_string(size) + (visible ? " shown" : " hidden"));
  }
  void bell() override { calls.push_back("bell"); }
  long long milliseconds() override { return now; }

  std::u16string row(int r) const {
    return cells_.substr(static_cast<std::size_t>((r - 1) * width_), static_cast<std::size_t>(width_));
  }

  std::vector<std::string> calls;
  long long now = 1000;

 private:
  int width_;
  std::u16string cells_;
};

ConsoleStart startOf(int width, int rows) {
  ConsoleStart start;
  start.width = width;
  start.rows = rows;
  start.cells.assign(static_cast<std::size_t>(width * rows), u'.');
  start.cursorRow = 2;
  start.cursorColumn = 3;
  start.cursorSize = 25;
  start.cursorVisible = true;
  return start;
}

using Calls = std::vector<std::string>;

TEST(ConsoleScreen, NothingReachesTheConsoleBeforeDrawing) {
  FakeConsole console(4, 3);
  {
    ConsoleScreen screen(console, CodePage::cp437, startOf(4, 3));
    screen.flush();
  }
  EXPECT_EQ(console.calls, Calls{});
}

// Glyphs of both code pages are the same Unicode characters as on Linux.
TEST(ConsoleScreen, CellsShowTheCodePagesGlyphs) {
  const struct {
    CodePage page;
    std::string bytes;
    std::u16string row;
  } cases[] = {
      {CodePage::cp437, "\x01\xC9\xCD\xBB", u"\u263A\u2554\u2550\u2557"},
      {CodePage::cp437, std::string("\x00\x7F\xE0\xFF", 4), u" \u2302\u03B1\u00A0"},
      {CodePage::cp866, "\x80\xA0\xF0\xFC", u"\u0410\u0430\u0401\u2116"},
  };
  for (const auto& c : cases) {
    FakeConsole console(4, 3);
    ConsoleScreen screen(console, c.page, startOf(4, 3));
    screen.putCells(2, 1, c.bytes);
    screen.flush();
    EXPECT_EQ(console.row(2), c.row);
    EXPECT_EQ(console.row(1), u"....");  // the window as it was
  }
}

TEST(ConsoleScreen, OneWritePerFlushOfTheChangedRows) {
  FakeConsole console(3, 4);
  ConsoleScreen screen(console, CodePage::cp437, startOf(3, 4));
  screen.putCells(2, 1, "ab");
  screen.putCells(3, 2, "cd");
  screen.flush();
  EXPECT_EQ(console.calls, Calls{"rows 2-3"});
  EXPECT_EQ(console.row(2), u"ab.");
  EXPECT_EQ(console.row(3), u".cd");
}

// Output without a wait between is sent a frame at a time: the first
// flushFrame() that finds changes starts the frame, the first one a frame's
// time later sends them, and a flush() sends at once and ends the frame.
TEST(ConsoleScreen, OutputBetweenWaitsIsSentPerFrame) {
  FakeConsole console(3, 4);
  ConsoleScreen screen(console, CodePage::cp437, startOf(3, 4));
  screen.flushFrame();  // nothing to send: no frame starts
  // The first change, the run's screen clear, goes out at once and alone.
  screen.clearRows(1, 4);
  screen.placeCursor(1, 1);
  screen.flushFrame();
  EXPECT_EQ(console.calls, (Calls{"rows 1-4", "at 1,1"}));
  console.calls.clear();
  console.now += 100;
  screen.putCells(1, 1, "a");
  screen.placeCursor(1, 2);
  screen.flushFrame();
  console.now += ConsoleScreen::kFrameMilliseconds - 1;
  screen.putCells(2, 1, "b");
  screen.flushFrame();
  EXPECT_EQ(console.calls, Calls{});
  console.now += 1;
  screen.flushFrame();
  EXPECT_EQ(console.calls, (Calls{"rows 1-2", "at 1,2"}));
  EXPECT_EQ(console.row(2), u"b  ");
  // A cursor move alone waits for the flush.
  screen.placeCursor(3, 1);
  console.now += 100;
  screen.flushFrame();
  EXPECT_EQ(console.calls.size(), 2u);
  screen.putCells(3, 1, "c");
  screen.flushFrame();
  screen.flush();
  EXPECT_EQ(console.calls, (Calls{"rows 1-2", "at 1,2", "rows 3-3", "at 3,1"}));
  // The flush ended the frame: the next change starts a new one.
  console.now += 100;
  screen.putCells(4, 1, "d");
  screen.flushFrame();
  EXPECT_EQ(console.calls.size(), 4u);
}

// A long search: a dot every 0.1 ms for a second of dots is some 60 frames,
// each one row write and one cursor move (the first dot is the screen's
// first change, sent at once), and every dot shows by the end.
TEST(ConsoleScreen, ALongRunOfDotsIsAFewCallsAFrame) {
  FakeConsole console(80, 25);
  ConsoleScreen screen(console, CodePage::cp437, startOf(80, 25));
  int row = 1;
  int column = 1;
  for (int dot = 0; dot < 10'000; ++dot) {
    if (dot % 10 == 0) ++console.now;
    writeTeletype(screen, row, column, ".");
    screen.placeCursor(row, column);
    screen.flushFrame();
  }
  screen.flush();
  const long long frames = 10'000 / 10 / ConsoleScreen::kFrameMilliseconds;
  EXPECT_LE(static_cast<long long>(console.calls.size()), 2 * (frames + 2));
  EXPECT_GE(static_cast<long long>(console.calls.size()), frames);
  EXPECT_EQ(console.row(24), std::u16string(80, u'.'));
}

TEST(ConsoleScreen, ScrollAndClearKeepOtherRows) {
  FakeConsole console(2, 4);
  ConsoleScreen screen(console, CodePage::cp437, startOf(2, 4));
  screen.putCells(1, 1, "11");
  screen.putCells(2, 1, "22");
  screen.putCells(3, 1, "33");
  screen.putCells(4, 1, "44");
  screen.scrollUp(1, 3);
  screen.flush();
  EXPECT_EQ(console.row(1), u"22");
  EXPECT_EQ(console.row(2), u"33");
  EXPECT_EQ(console.row(3), u"  ");
  EXPECT_EQ(console.row(4), u"44");
  screen.clearRows(4, 4);
  screen.flush();
  EXPECT_EQ(console.row(4), u"  ");
  EXPECT_EQ(console.row(1), u"22");
}

TEST(ConsoleScreen, CursorShapesAndTheRestore) {
  FakeConsole console(4, 3);
  {
    ConsoleScreen screen(console, CodePage::cp437, startOf(4, 3));
    screen.placeCursor(1, 4);
    screen.showCursor(CursorShape::underline);
    screen.flush();
    screen.showCursor(CursorShape::halfBlock);
    screen.flush();
    screen.hideCursor();
    screen.bell();
    screen.flush();
    screen.flush();  // nothing changed
    screen.placeCursor(3, 1);
  }  // the destructor restores
  EXPECT_EQ(console.calls, (Calls{"at 1,4", "cursor 12 shown", "cursor 50 shown", "bell",
                                  "cursor 50 hidden", "at 3,1", "cursor 25 shown"}));
}

TEST(ConsoleScreen, RestoreActsOnce) {
  FakeConsole console(4, 3);
  ConsoleScreen screen(console, CodePage::cp437, startOf(4, 3));
  screen.hideCursor();
  screen.flush();
  screen.restore();
  screen.restore();
  EXPECT_EQ(console.calls, (Calls{"cursor 25 hidden", "cursor 25 shown"}));
}

TEST(ConsoleScreen, PlainOutputIsTeletypeFromTheCursor) {
  FakeConsole console(3, 3);
  ConsoleScreen screen(console, CodePage::cp437, startOf(3, 3));
  // From (2,3): the cursor wraps right after the last column, scrolling the
  // whole window at its last row, and so does the line feed.
  screen.writePlain("abcd\r\nef");
  screen.flush();
  EXPECT_EQ(console.row(1), u"bcd");
  EXPECT_EQ(console.row(2), u"   ");
  EXPECT_EQ(console.row(3), u"ef ");
  EXPECT_EQ(console.calls.back(), "at 3,3");
}

TEST(ConsoleScreen, GeometryIsTheStartWindowWithinLimits) {
  const struct {
    int width, rows, expectedWidth, expectedRows;
  } cases[] = {{80, 25, 80, 25}, {300, 300, 255, 255}, {40, 1, 40, 2}};
  for (const auto& c : cases) {
    FakeConsole console(c.expectedWidth, c.expectedRows);
    ConsoleStart start;
    start.width = c.width;
    start.rows = c.rows;
    ConsoleScreen screen(console, CodePage::cp437, start);
    EXPECT_EQ(screen.width(), c.expectedWidth);
    EXPECT_EQ(screen.rows(), c.expectedRows);
  }
}

}  // namespace
}  // namespace zepra
