#pragma once
// The console writer: everything the dialogue shows goes through it. It keeps
// its own cursor, moves an item that does not fit to the next row, wraps at
// the right edge and scrolls the text window, which spares the last row.
// Its state, the display and the standard output are changed only through
// its own operations; the others read the state.

#include <string_view>

#include "console/byte_stream.h"
#include "console/display.h"
#include "console/redirection.h"

namespace zepra {

struct ConsoleState {
  OutputMode outputMode = OutputMode::screen;
  int width = 80;  // columns found at start-up: the right edge in both modes
  int rows = 25;
  int windowTop = 1;
  int windowBottom = 24;  // rows - 1: the last row lies outside the window
  int cursorRow = 1;
  int cursorColumn = 1;  // width + 1 is the pending wrap
  int streamColumn = 1;
  bool printerEcho = false;
};

class ConsoleWriter {
 public:
  // `printer` receives the echo of screen output while printerEcho is set.
  ConsoleWriter(OutputMode mode, Display& display, ByteSink& out, ByteSink& printer);

  // The writer's state, for reading: only the operations below change it.
  const ConsoleState& state() const { return state_; }

  // Blanks the whole screen on the display (nothing goes to the stream),
  // homes the cursor and hides it.
  void clearScreen();

  // Printed items obey the fit rule: an item longer than the room left on
  // the row starts a new row first, unless it already stands at column 1.
  void printText(std::string_view text);
  void printTextLine(std::string_view text);
  void printNumber(float value);  // formatSingle, then one blank
  void printNumberLine(float value);
  void lineEnd();

  // Without the fit rule, for the prompts and messages of the input.
  void writeChar(unsigned char byte);
  void writeText(std::string_view text);

  // The screen alone, whatever the output mode: what the line editor shows
  // of an answer while it is typed. Nothing goes to the printer.
  void screenWriteChar(unsigned char byte);
  void screenLineEnd(bool echoToPrinter);
  // Bytes into the cells of one row from (row, column), kept within the row
  // by the caller; the writer's cursor stays.
  void screenPutCells(int row, int column, std::string_view bytes);
  // Scrolls the text window up one row; the cursor goes to column 1 of the
  // window's bottom row.
  void screenScroll();
  // Puts the cursor, the writer's and the display's, at a cell: a row of
  // the window, a column from 1 to the width (never the pending wrap).
  void moveCursor(int row, int column);
  // The display's cursor shown at the writer's cursor in `shape`, or hidden.
  void showCursor(CursorShape shape);
  void hideCursor();

  // The bell through the console output: the display's bell in the screen
  // mode, the bell character (07) on the standard output in the stream mode.
  void bell();

  // Switches the printer echo on or off.
  void togglePrinterEcho();

  // The finished answer, once: to the stream in the stream mode, and to the
  // printer while its echo is on (the screen already shows it as typed).
  void commitAnswer(std::string_view answer);

  // The visible cursor: the cursor, or the last column while a wrap is pending.
  int visibleColumn() const;

  // Plain console text, as the reports use it, outside the writer's own
  // cursor and column keeping. On the display, from the visible cursor:
  void writePlain(std::string_view text);
  // As bytes to the standard output, whatever the output mode:
  void writePlainToStream(std::string_view text);
  // Where the next output would go once the program ends: column 1 of the
  // row below the last printed row. Puts the display's cursor there; the
  // display's end (Terminal::restore) sends it with whatever it still holds.
  void placeCursorForNextOutput();

  // Sends what is buffered to the display: flush() at once, before a wait
  // or an end; flushFrame() when the display's frame is due (display.h).
  // The printing operations end with a flushFrame().
  void flush();
  void flushFrame();

 private:
  void printItem(std::string_view item);
  void makeRoomFor(std::size_t length);

  ConsoleState state_;
  bool plainWritten_ = false;
  bool plainEndsRow_ = false;
  Display& display_;
  ByteSink& out_;
  ByteSink& printer_;
};

}  // namespace zepra
