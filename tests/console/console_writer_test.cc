#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

using testing::StringSink;

struct StreamFixture : ::testing::Test {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::stream, display, out, printer};
};

TEST_F(StreamFixture, ProgressDotsWrapBeforeColumn81) {
  writer.printText("calculating");
  for (int dot = 1; dot <= 70; ++dot) writer.printText(".");
  // 11 letters and 69 dots fill columns 1 to 80; the 70th dot starts a row.
  EXPECT_EQ(out.bytes(), "calculating" + std::string(69, '.') + "\r\n.");
  EXPECT_EQ(writer.state().streamColumn, 2);
}

TEST_F(StreamFixture, ItemThatExactlyFillsTheRowStaysOnIt) {
  const std::string message = "ERROR - turns count larger than 10000";
  writer.printText("calculating" + std::string(32, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(out.bytes(), "calculating" + std::string(32, '.') + message + "\r\n");

  out.clear();
  writer.printText("calculating" + std::string(33, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(out.bytes(), "calculating" + std::string(33, '.') + "\r\n" + message + "\r\n");
}

TEST_F(StreamFixture, NumberMovesWholeWithItsSignAndBlank) {
  writer.printText(std::string(69, 'x'));
  writer.printNumber(12345678.0F);  // " 1.234568E+07 " is 14 bytes, 11 columns are left
  EXPECT_EQ(out.bytes(), std::string(69, 'x') + "\r\n 1.234568E+07 ");
}

TEST_F(StreamFixture, TextLongerThanARowStartsAtColumnOneAndIsNotBroken) {
  writer.printText("ab");
  writer.printText(std::string(100, 'y'));
  // No wrapping in the stream: the long item only starts a fresh line.
  EXPECT_EQ(out.bytes(), "ab\r\n" + std::string(100, 'y'));
  EXPECT_EQ(writer.state().streamColumn, 101);
  writer.printText("");  // an empty text always fits
  EXPECT_EQ(out.bytes(), "ab\r\n" + std::string(100, 'y'));
}

TEST_F(StreamFixture, WriteTextIgnoresTheFitRule) {
  writer.printText(std::string(79, 'p'));
  writer.writeText("? ");
  EXPECT_EQ(out.bytes(), std::string(79, 'p') + "? ");
}

TEST_F(StreamFixture, ClearScreenWritesNothingAndKeepsTheStreamColumn) {
  writer.printText("abc");
  writer.clearScreen();
  EXPECT_EQ(out.bytes(), "abc");
  EXPECT_EQ(writer.state().streamColumn, 4);
}

TEST_F(StreamFixture, StreamOutputIsNeverCopiedToThePrinter) {
  writer.state().printerEcho = true;
  writer.printTextLine("abc");
  EXPECT_EQ(printer.bytes(), "");
}

}  // namespace
}  // namespace zepra
