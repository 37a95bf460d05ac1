/*
 * Routes text by output mode: to the display's cells, with a copy to the printer while the echo is
 * on, or as bytes to the standard output, where just a column is counted. Printed items first get
 * room by the fit rule and then go out in one piece or byte by byte; prompts and answers skip that
 * rule. The wrap is delayed: a byte in the last column leaves the cursor at width + 1, and the row
 * changes when the next byte arrives. Both the fit rule and the wrap depend on the column in
 * state_, so output that bypasses these methods would upset them.
 */
#include "console/console_writer.h"

#include <algorithm>
#include <string>

#include "console/number_format.h"

namespace zepra {

ConsoleWriter::ConsoleWriter(OutputMode mode, Display& display, ByteSink& out, ByteSink& printer)
    : display_(display), out_(out), printer_(printer) {
  state_.outputMode = mode;
  state_.width = display.width();
  state_.rows = display.rows();
  // At least 1, so that a display of one row still has a window; that row is then also the last
  // one.
  state_.windowBottom = std::max(1, state_.rows - 1);
}

void ConsoleWriter::clearScreen() {
  display_.clearRows(state_.windowTop, state_.windowBottom);
  // The last row lies outside the window and needs its own call, except on a display of one row,
  // where the first call covered it.
  if (state_.rows > state_.windowBottom) display_.clearRows(state_.rows, state_.rows);
  state_.cursorRow = 1;
  state_.cursorColumn = 1;
  display_.placeCursor(1, 1);
  display_.hideCursor();
  display_.flushFrame();
}

void ConsoleWriter::printText(std::string_view text) { printItem(text); }

void ConsoleWriter::printTextLine(std::string_view text) {
  printItem(text);
  lineEnd();
}

void ConsoleWriter::printNumber(float value) {
  std::string item = formatSingle(value);
  // The blank is part of the item and counts for the fit: a number of 5 characters needs 6 free
  // columns.
  item += ' ';
  printItem(item);
}

void ConsoleWriter::printNumberLine(float value) {
  printNumber(value);
  lineEnd();
}

// With width 80 and column 76 the room is 5: an item of 5 stays, one of 6 starts a new row. A
// pending wrap leaves room 0, so even one byte moves on, but an empty item does not. The clamp at
// 0 matters for the stream column, which can pass the width; a negative room would turn into a
// huge unsigned number.
void ConsoleWriter::makeRoomFor(std::size_t length) {
  const int column =
      state_.outputMode == OutputMode::screen ? state_.cursorColumn : state_.streamColumn;
  const int room = std::max(0, state_.width - (column - 1));
  if (length > static_cast<std::size_t>(room) && column != 1) lineEnd();
}

void ConsoleWriter::printItem(std::string_view item) {
  makeRoomFor(item.size());
  // The sum may reach width + 1, since an item that exactly fills the row leaves the wrap pending:
  // column 76 plus 5 bytes gives 81.
  const bool oneRun = state_.outputMode == OutputMode::screen &&
                      state_.cursorColumn + static_cast<int>(item.size()) <= state_.width + 1;
  if (oneRun && !item.empty()) {
    // The whole item fits on the rest of the row: one pass, one cursor update.
    display_.putCells(state_.cursorRow, state_.cursorColumn, item);
    state_.cursorColumn += static_cast<int>(item.size());
    display_.placeCursor(state_.cursorRow, visibleColumn());
    if (state_.printerEcho) printer_.write(item);
  } else {
    writeText(item);
  }
  display_.flushFrame();
}

void ConsoleWriter::writeText(std::string_view text) {
  for (const char c : text) writeChar(static_cast<unsigned char>(c));
}

void ConsoleWriter::writeChar(unsigned char byte) {
  if (state_.outputMode == OutputMode::stream) {
    out_.write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    ++state_.streamColumn;
    return;
  }
  screenWriteChar(byte);
  if (state_.printerEcho) printer_.write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void ConsoleWriter::screenWriteChar(unsigned char byte) {
  // Carries out the pending wrap; false, so the printer gets no line end for it. A line end that
  // comes first instead resets the column, and a full row is followed by one row change, not two.
  if (state_.cursorColumn > state_.width) screenLineEnd(false);
  display_.putCells(state_.cursorRow, state_.cursorColumn,
                    std::string_view(reinterpret_cast<const char*>(&byte), 1));
  ++state_.cursorColumn;
  display_.placeCursor(state_.cursorRow, visibleColumn());
}

void ConsoleWriter::lineEnd() {
  if (state_.outputMode == OutputMode::stream) {
    out_.write("\r\n");
    state_.streamColumn = 1;
    return;
  }
  screenLineEnd(true);
  display_.flushFrame();
}

void ConsoleWriter::screenLineEnd(bool echoToPrinter) {
  state_.cursorColumn = 1;
  if (state_.cursorRow < state_.windowBottom) {
    ++state_.cursorRow;
  } else {
    // On the bottom row the text moves up and the cursor's row stays.
    state_.cursorRow = state_.windowBottom;
    display_.scrollUp(state_.windowTop, state_.windowBottom);
  }
  display_.placeCursor(state_.cursorRow, 1);
  if (echoToPrinter && state_.printerEcho) printer_.write("\r\n");
}

void ConsoleWriter::screenPutCells(int row, int column, std::string_view bytes) {
  display_.putCells(row, column, bytes);
}

void ConsoleWriter::screenScroll() {
  // From the bottom row, screenLineEnd() takes its scrolling branch.
  state_.cursorRow = state_.windowBottom;
  screenLineEnd(false);
}

void ConsoleWriter::moveCursor(int row, int column) {
  state_.cursorRow = row;
  state_.cursorColumn = column;
  display_.placeCursor(row, column);
}

void ConsoleWriter::showCursor(CursorShape shape) {
  display_.placeCursor(state_.cursorRow, state_.cursorColumn);
  display_.showCursor(shape);
}

void ConsoleWriter::hideCursor() { display_.hideCursor(); }

void ConsoleWriter::bell() {
  if (state_.outputMode == OutputMode::stream) {
    out_.write(std::string_view("\a", 1));
  } else {
    display_.bell();
  }
}

void ConsoleWriter::togglePrinterEcho() { state_.printerEcho = !state_.printerEcho; }

void ConsoleWriter::commitAnswer(std::string_view answer) {
  if (state_.outputMode == OutputMode::stream) {
    // Through writeText() rather than straight to the stream, so that the stream column counts the
    // answer.
    writeText(answer);
  } else if (state_.printerEcho) {
    printer_.write(answer);
  }
}

int ConsoleWriter::visibleColumn() const { return std::min(state_.cursorColumn, state_.width); }

void ConsoleWriter::writePlain(std::string_view text) {
  // The last character is read below, and an empty text must not change the ending remembered from
  // the text before it.
  if (text.empty()) return;
  display_.writePlain(text);
  plainWritten_ = true;
  plainEndsRow_ = text.back() == '\n';
}

void ConsoleWriter::writePlainToStream(std::string_view text) { out_.write(text); }

void ConsoleWriter::placeCursorForNextOutput() {
  if (plainWritten_) {
    // The display's cursor follows the plain text.
    if (!plainEndsRow_) display_.writePlain("\r\n");
  } else {
    // A row that holds anything (an answer typed while the output went to
    // the stream, a pending wrap) is the last printed row: go below it.
    const bool rowUsed = state_.cursorColumn > 1;
    // From the window's bottom, row 24 of 25, this reaches the spared last row, so nothing has to
    // scroll.
    display_.placeCursor(rowUsed ? state_.cursorRow + 1 : state_.cursorRow, 1);
  }
  display_.flushFrame();
}

void ConsoleWriter::flush() {
  display_.flush();
  out_.flush();
}

void ConsoleWriter::flushFrame() { display_.flushFrame(); }

}  // namespace zepra
