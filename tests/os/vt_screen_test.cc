// The VT bytes of the screen, built in memory: each case compares the exact
// bytes a terminal would receive.
#include "os/vt/vt_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/code_page.h"

namespace zepra {
namespace {

constexpr std::string_view kStart80x25 = "\x1b[?7l\x1b[0;37;40m\x1b[1;24r";

// Each byte as its UTF-8 glyph, as a UTF-8 terminal is sent it.
GlyphEncoding utf8Glyphs(CodePage page) {
  GlyphEncoding table;
  for (int b = 0; b < 256; ++b) {
    std::string bytes;
    appendUtf8(bytes, glyphCodePoint(page, static_cast<unsigned char>(b)));
    GlyphBytes& glyph = table[static_cast<std::size_t>(b)];
    std::copy(bytes.begin(), bytes.end(), glyph.bytes.begin());
    glyph.size = static_cast<unsigned char>(bytes.size());
  }
  return table;
}

VtScreen screenOf(int width, int rows, bool linuxConsole = false) {
  return VtScreen(width, rows, linuxConsole, utf8Glyphs(CodePage::cp437));
}

// What a flush sends: the frame with its cursor.
std::string frame(VtScreen& screen) {
  screen.finishFrame();
  return screen.take();
}

// The writer's screen clear: everything blanked, the cursor homed and hidden.
void clearScreen(VtScreen& screen) {
  screen.clearRows(1, screen.rows() - 1);
  screen.clearRows(screen.rows(), screen.rows());
  screen.placeCursor(1, 1);
  screen.hideCursor();
}

// An 80 x 25 screen, cleared, its bytes taken: the terminal's cursor is at
// (25, 1) and hidden, the scroll region rows 1-24.
VtScreen clearedScreen(bool linuxConsole = false) {
  VtScreen screen = screenOf(80, 25, linuxConsole);
  clearScreen(screen);
  frame(screen);
  return screen;
}

TEST(VtScreen, TheFirstDrawingSetsTheScreenModeAndTheClearErasesBothParts) {
  VtScreen screen = screenOf(80, 25);
  EXPECT_FALSE(screen.started());
  EXPECT_EQ(frame(screen), "");
  clearScreen(screen);
  EXPECT_TRUE(screen.started());
  // Auto-wrap off, grey on black, the window's scroll region (homes the
  // cursor); rows 1-24 erased from the start of the screen to 24,80; row 25
  // erased from its start to the end of the screen.
  EXPECT_EQ(frame(screen), std::string(kStart80x25) +
                               "\x1b[?25l"
                               "\x1b[24;80H\x1b[1J"
                               "\x1b[25H\x1b[J");
  EXPECT_EQ(frame(screen), "");

  // Two rows: the window is one row, the region the whole screen.
  VtScreen small = screenOf(40, 2);
  small.clearRows(1, 1);
  EXPECT_EQ(small.take(), "\x1b[?7l\x1b[0;37;40m\x1b[r\x1b[?25l\x1b[39C\x1b[1J");
}

// A glyph at `from` leaves the terminal's cursor right after it; the next
// glyph at `to` is reached by the cheapest move.
TEST(VtScreen, EachMoveIsTheShortestThatGetsThere) {
  const struct {
    int fromRow, fromColumn, toRow, toColumn;
    std::string_view sent;
  } cases[] = {
      {5, 10, 5, 11, "b"},               // where the cursor stands: no move
      {5, 10, 5, 1, "\rb"},              // column 1 of the same row
      {5, 10, 5, 20, "\x1b[9Cb"},        // forward on the row
      {5, 10, 5, 12, "\x1b[Cb"},         // one forward
      {5, 10, 5, 3, "\x1b[8Db"},         // backward on the row
      {5, 10, 5, 10, "\bb"},             // one back: a back space
      {5, 10, 5, 8, "\b\b\bb"},         // three back spaces, shorter than CSI 3 D
      {5, 10, 5, 7, "\x1b[4Db"},         // four: CSI 4 D
      {5, 70, 5, 2, "\x1b[69Db"},        // far back
      {5, 10, 6, 1, "\r\nb"},            // the next row
      {5, 10, 8, 1, "\r\n\n\nb"},        // CR and 3 LF: as long as CSI 8 H
      {5, 10, 9, 1, "\x1b[9Hb"},         // CR and 4 LF would be longer
      {5, 10, 6, 2, "\x1b[6;2Hb"},       // line feeds only reach column 1
      {23, 10, 24, 1, "\r\nb"},          // down to the region's bottom row
      {24, 10, 25, 1, "\x1b[25Hb"},      // a line feed there would scroll
      {9, 10, 5, 1, "\x1b[5Hb"},         // up
      {9, 10, 1, 1, "\x1b[Hb"},          // home
      {9, 10, 1, 5, "\x1b[1;5Hb"},
      {9, 80, 9, 80, "b"},               // the last column holds the cursor
      {9, 80, 9, 79, "\bb"},             // and a back space leaves it
      {9, 80, 10, 1, "\r\nb"},
  };
  for (const auto& c : cases) {
    VtScreen screen = clearedScreen();
    screen.putCells(c.fromRow, c.fromColumn, "a");
    screen.take();
    screen.putCells(c.toRow, c.toColumn, "b");
    EXPECT_EQ(screen.take(), c.sent) << c.fromRow << "," << c.fromColumn << " to " << c.toRow << ","
                                     << c.toColumn;
  }
}

TEST(VtScreen, RunsOfGlyphsCostOneCursorMoveAtMost) {
  VtScreen screen = clearedScreen();
  screen.putCells(9, 1, "calculating");
  screen.placeCursor(9, 12);
  screen.putCells(9, 12, ".");
  screen.putCells(9, 13, ".");
  screen.placeCursor(9, 14);
  EXPECT_EQ(frame(screen), "\x1b[9Hcalculating..");
  screen.putCells(10, 1, "Overall");  // the next row: CR LF
  screen.putCells(10, 20, "x");       // a gap: a cursor position
  screen.putCells(10, 5, "y");        // backwards on the row
  screen.putCells(10, 1, "z");        // column 1 of the same row: CR
  EXPECT_EQ(frame(screen), "\r\nOverall\x1b[12Cx\x1b[16Dy\rz");
}

TEST(VtScreen, CellsOutsideTheScreenAreCutOff) {
  VtScreen screen = clearedScreen();
  screen.putCells(24, 1, std::string(80, 'x'));  // the cursor stays in column 80
  screen.putCells(25, 80, "zz");                 // the bottom-right cell, no wrap
  screen.putCells(25, 1, "k");
  screen.putCells(26, 1, "n");
  screen.putCells(3, 81, "n");
  screen.putCells(0, 1, "n");
  EXPECT_EQ(screen.take(), "\x1b[24H" + std::string(80, 'x') + "\x1b[25;80Hz\rk");
}

TEST(VtScreen, ScrollingTheWindowIsOneIndexAtItsBottomRow) {
  VtScreen screen = screenOf(132, 43);
  clearScreen(screen);
  EXPECT_EQ(frame(screen), "\x1b[?7l\x1b[0;37;40m\x1b[1;42r\x1b[?25l\x1b[42;132H\x1b[1J\x1b[43H\x1b[J");

  screen.putCells(42, 1, "abc");
  screen.scrollUp(1, 42);
  screen.putCells(42, 1, "d");
  screen.scrollUp(1, 42);
  EXPECT_EQ(frame(screen), "\x1b[42Habc\x1b" "D\rd\x1b" "D");

  // Another range sets its own region first, which homes the cursor.
  screen.scrollUp(3, 6);
  screen.scrollUp(1, 42);
  EXPECT_EQ(frame(screen), "\x1b[3;6r\x1b[6H\x1b" "D\x1b[1;42r\x1b[42H\x1b" "D");

  // A range of one row is cleared instead.
  screen.scrollUp(43, 43);
  screen.scrollUp(50, 60);
  EXPECT_EQ(frame(screen), "\x1b[43H\x1b[J");
}

TEST(VtScreen, ClearRowsPicksTheShortestErase) {
  const struct {
    int top, bottom;
    std::string_view sent;
  } cases[] = {
      {1, 25, "\x1b[2J"},                        // everything
      {7, 25, "\x1b[7H\x1b[J"},                  // to the end of the screen
      {1, 7, "\x1b[7;80H\x1b[1J"},               // from the start of the screen
      {7, 8, "\x1b[7H\x1b[2K\n\x1b[2K"},         // row by row
      {0, 99, "\x1b[2J"},                        // clamped to the screen
      {9, 8, ""},
  };
  for (const auto& c : cases) {
    VtScreen screen = clearedScreen();
    screen.clearRows(c.top, c.bottom);
    EXPECT_EQ(screen.take(), c.sent) << c.top << ".." << c.bottom;
  }
}

TEST(VtScreen, CursorIsShownAtTheFrameEndWhereAndHowItWasAskedFor) {
  const struct {
    bool linuxConsole;
    std::string_view underline, halfBlock, defaultShape;
  } cases[] = {
      {false, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
      {true, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
  };
  for (const auto& c : cases) {
    VtScreen screen = clearedScreen(c.linuxConsole);
    screen.showCursor(CursorShape::underline);
    screen.placeCursor(5, 34);
    EXPECT_EQ(frame(screen), std::string(c.underline) + "\x1b[5;34H\x1b[?25h");

    // Typing at the visible cursor: only the glyph, the cursor moves with it.
    screen.putCells(5, 34, "1");
    screen.placeCursor(5, 35);
    EXPECT_EQ(frame(screen), "1");

    // Drawing elsewhere hides the cursor while it moves, and shows it back.
    screen.putCells(7, 1, "x");
    screen.placeCursor(5, 35);
    EXPECT_EQ(frame(screen), "\x1b[?25l\r\n\nx\x1b[5;35H\x1b[?25h");

    screen.showCursor(CursorShape::halfBlock);
    EXPECT_EQ(frame(screen), c.halfBlock);

    screen.hideCursor();
    EXPECT_EQ(frame(screen), "\x1b[?25l");

    // The end: the whole screen as region, the cursor where the next output
    // goes, the rest of the screen erased in the terminal's own colours, the
    // cursor in the terminal's default shape.
    screen.placeCursor(21, 1);
    screen.end();
    EXPECT_EQ(screen.take(),
              "\x1b[r\x1b[21H\x1b[0m\x1b[J\x1b[?7h" + std::string(c.defaultShape) + "\x1b[?25h");
  }
}

TEST(VtScreen, TheEndLeavesAShapeNeverSetAloneAndAnUndrawnScreenUntouched) {
  VtScreen screen = clearedScreen();
  screen.putCells(1, 1, "x");
  screen.placeCursor(2, 1);
  screen.end();
  EXPECT_EQ(screen.take(), "\x1b[Hx\x1b[r\n\x1b[0m\x1b[J\x1b[?7h\x1b[?25h");

  VtScreen untouched = screenOf(80, 25);
  untouched.placeCursor(5, 5);
  untouched.end();
  EXPECT_EQ(untouched.take(), "");
}

TEST(VtScreen, WritePlainBeforeAnyDrawingPassesTheBytesThrough) {
  VtScreen screen = screenOf(80, 25);
  screen.writePlain("\r\nOut of memory\x01\r\n");
  EXPECT_EQ(frame(screen), "\r\x1b" "DOut of memory\xE2\x98\xBA\r\x1b" "D");
  EXPECT_FALSE(screen.started());
  screen.end();
  EXPECT_EQ(screen.take(), "");
}

TEST(VtScreen, WritePlainAfterDrawingUsesTheWholeScreenFromTheVisibleCursor) {
  const struct {
    int row, column;
    std::string_view text, sent;
  } cases[] = {
      {9, 13, "*Break*", "\x1b[r\x1b[9;13H*Break*"},
      // At the last row a line feed scrolls everything, row 25 included.
      {25, 10, "\r\nHit\r\n", "\x1b[r\x1b[25H\x1b" "DHit\r\x1b" "D"},
      // A glyph in the last column wraps at once, as the PC's teletype does.
      {3, 79, "ab\r\nc", "\x1b[r\x1b[3;79Hab\r\n\nc"},
      {25, 80, "x", "\x1b[r\x1b[25;80Hx\r\x1b" "D"},
  };
  for (const auto& c : cases) {
    VtScreen screen = clearedScreen();
    screen.placeCursor(c.row, c.column);
    screen.writePlain(c.text);
    EXPECT_EQ(frame(screen), c.sent) << c.text;
  }
  // The region stays the whole screen for the next plain text.
  VtScreen screen = clearedScreen();
  screen.placeCursor(9, 13);
  screen.writePlain("a");
  screen.writePlain("b");
  EXPECT_EQ(frame(screen), "\x1b[r\x1b[9;13Hab");
}

TEST(VtScreen, RepaintSetsUpTheScreenModeAndDrawsEveryCellAgain) {
  VtScreen screen = clearedScreen();
  screen.putCells(1, 18, "====");
  screen.putCells(3, 1, "Inductance? 1");
  screen.putCells(3, 20, "x");  // a gap inside the row
  screen.putCells(25, 1, "1");  // the key line
  screen.scrollUp(1, 24);       // row 1 leaves, row 3 becomes row 2
  screen.placeCursor(2, 14);
  screen.writePlain("*B*");     // plain text lands in the cells too
  screen.showCursor(CursorShape::underline);
  frame(screen);
  screen.repaint(80, 25);
  // Hidden, the screen mode, everything erased, each row from its first to
  // its last glyph, then the cursor in its shape again.
  EXPECT_EQ(frame(screen), "\x1b[?25l" + std::string(kStart80x25) +
                               "\x1b[2J\nInductance? 1*B*   x\x1b[25H1"
                               "\x1b[3 q\x1b[2;17H\x1b[?25h");
  // Nothing drawn yet: only the size is taken.
  VtScreen untouched = screenOf(80, 25);
  untouched.repaint(60, 15);
  EXPECT_EQ(frame(untouched), "");
  EXPECT_EQ(untouched.terminalWidth(), 60);
}

// A terminal larger than the screen shows it at the top left; the scroll
// regions name their rows, since CSI r would now mean the larger terminal.
TEST(VtScreen, ALargerTerminalKeepsTheScreenAtTheTopLeft) {
  VtScreen screen = clearedScreen();
  screen.putCells(24, 1, "last");
  screen.placeCursor(25, 3);
  frame(screen);
  screen.repaint(100, 30);
  EXPECT_EQ(frame(screen), "\x1b[?25l" + std::string(kStart80x25) + "\x1b[2J\x1b[24Hlast");
  screen.scrollUp(1, 24);
  screen.writePlain("\r\n");
  screen.end();
  EXPECT_EQ(screen.take(), "\x1b" "D\x1b[1;25r\x1b[25H\x1b" "D"
                           "\x1b[r\x1b[25H\x1b[0m\x1b[J\x1b[?7h\x1b[?25h");
}

// A 20 x 6 screen (window rows 1-5) on a 10 x 3 terminal: the view shows
// the left 10 columns of the 3 rows around the cursor.
TEST(VtScreen, ASmallerTerminalShowsTheRowsAroundTheCursor) {
  VtScreen screen = screenOf(20, 6);
  screen.clearRows(1, 6);
  for (int row = 1; row <= 5; ++row) screen.putCells(row, 1, "row " + std::to_string(row) + " .........|");
  screen.placeCursor(4, 15);
  screen.hideCursor();
  frame(screen);
  screen.repaint(10, 3);
  // Rows 2-4: the cursor's row is the view's last row.
  EXPECT_EQ(frame(screen), "\x1b[?25l\x1b[?7l\x1b[0;37;40m\x1b[r\x1b[2J"
                           "row 2 ....\r\nrow 3 ....\r\nrow 4 ....");

  const struct {
    const char* what;
    void (*change)(VtScreen&);
    std::string_view sent;
  } cases[] = {
      // A change in the view paints its row again; one outside sends nothing.
      {"cells", [](VtScreen& s) { s.putCells(3, 2, "X"); s.putCells(1, 1, "Y"); s.putCells(6, 1, "Z"); },
       "\x1b[2H\x1b[2KrXw 3 ...."},
      // The window's scroll: the terminal scrolls the view's rows, and row 5
      // comes into its last row from the cells.
      {"scroll", [](VtScreen& s) { s.scrollUp(1, 5); },
       "\r\x1b" "D\x1b[2Krow 5 ...."},
      {"clear", [](VtScreen& s) { s.clearRows(2, 3); }, "\x1b[H\x1b[2K\n\x1b[2K"},
      // The cursor leaves the view: the view follows it and is painted again.
      {"cursor below", [](VtScreen& s) { s.placeCursor(6, 1); },
       "\x1b[H\x1b[2Krow 4 ....\r\n\x1b[2Krow 5 ....\r\n\x1b[2K"},
      {"cursor above", [](VtScreen& s) { s.placeCursor(1, 1); },
       "\x1b[H\x1b[2Krow 1 ....\r\n\x1b[2Krow 2 ....\r\n\x1b[2Krow 3 ...."},
  };
  for (const auto& c : cases) {
    VtScreen view = screen;
    c.change(view);
    EXPECT_EQ(frame(view), c.sent) << c.what;
  }

  // Shown, the cursor stops in the view's last column; the end puts it
  // there too, after the rows changed in the view, with the rest erased.
  screen.showCursor(CursorShape::underline);
  EXPECT_EQ(frame(screen), "\x1b[3 q\x1b[?25h");
  screen.writePlain("\r\n");
  screen.placeCursor(5, 1);
  screen.end();
  EXPECT_EQ(screen.take(), "\x1b[?25l\x1b[H\x1b[2Krow 3 ....\r\n\x1b[2Krow 4 ....\r\n\x1b[2Krow 5 ...."
                           "\x1b[r\n\n\x1b[0m\x1b[J\x1b[?7h\x1b[0 q\x1b[?25h");
}

TEST(VtScreen, TheSignalRestoreKeepsTheCursorAndEndsTheRow) {
  EXPECT_EQ(screenOf(80, 25).signalRestore(),
            "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\r\n\x1b[J");
  EXPECT_EQ(screenOf(80, 25, true).signalRestore(),
            "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[?0c\x1b[?25h\r\n\x1b[J");
}

TEST(VtScreen, TheBellGoesOutAmongTheDrawing) {
  VtScreen screen = clearedScreen();
  screen.bell();
  screen.putCells(25, 1, "x");
  EXPECT_EQ(screen.take(), "\ax");
}

// A run that shows the row shifted by one cell goes out as an insert
// (CSI @ and the new glyph) or a delete (CSI P), but only where the cells
// beyond the run come out right too; otherwise the run is drawn.
TEST(VtScreen, OneCellShiftsOfARowAreSentAsInsertOrDelete) {
  struct Case {
    const char* name;
    std::string before;  // row 5 from column 1
    int column;
    std::string_view run;
    std::string_view sent;  // after the move to (5, column)
  };
  const Case cases[] = {
      {"insert in the middle", "abcdefgh", 3, "Xcdefgh", "\x1b[@X"},
      {"delete in the middle", "abcdefgh", 3, "defgh ", "\x1b[P"},
      {"insert where the row's end holds text", "abcdefgh" + std::string(71, ' ') + "z", 3,
       "Xcdefgh", "Xcdefgh"},
      {"a run up to the row's end pushes its last cell off",
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzab", 75,
       "Xwxyza", "\x1b[@X"},
      {"too short to gain", "abcd", 2, "Xbcd", "Xbcd"},
      {"not a shift", "abcdefgh", 3, "XYZdefgh", "XYZdefgh"},
  };
  for (const Case& c : cases) {
    VtScreen screen = clearedScreen();
    screen.putCells(5, 1, c.before);
    frame(screen);
    screen.placeCursor(5, c.column);
    screen.putCells(5, c.column, c.run);
    // What comes after the move to the run's first cell, however it moved.
    const std::string sent = frame(screen);
    ASSERT_GE(sent.size(), c.sent.size()) << c.name;
    EXPECT_EQ(sent.substr(sent.size() - c.sent.size()), c.sent) << c.name;
    EXPECT_LE(sent.size(), c.sent.size() + 8) << c.name << ": more than a move before it";
  }

  // On a terminal wider than the screen the row goes on past the screen's
  // last column: an insert there would push the last cell into column 81,
  // where it would stay in sight. The run is drawn.
  VtScreen wider = clearedScreen();
  wider.repaint(100, 25);
  frame(wider);
  const std::string full = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzab";
  wider.putCells(5, 1, full);
  frame(wider);
  wider.placeCursor(5, 75);
  wider.putCells(5, 75, "Xwxyza");
  const std::string sent = frame(wider);
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(sent.substr(sent.size() - 6), "Xwxyza");
  EXPECT_EQ(sent.find("\x1b[@"), std::string::npos);
}

}  // namespace
}  // namespace zepra
