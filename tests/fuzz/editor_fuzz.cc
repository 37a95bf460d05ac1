// Random terminal bytes and random redirected input into the line editor.
// Properties checked after every key: no crash; the line stays within 255
// bytes and the cursor within the line; the writer's cursor stands on a
// real cell of the text window; the cells from the answer's start show the
// line, and blanks where a longer line stood; the editor gives the display
// bytes only as cell glyphs (never as plain console output). When an answer
// ends without Enter (the input's end, or Ctrl+C, which ends the input as a
// break ends the run) the cursor stands behind the line and the screen
// still shows it.
//
// The first input byte chooses the path, the Backspace code and the code
// page: terminal bytes through the key decoder (with the timeout applied
// whenever the bytes run out), or the bytes as a redirected input through
// ByteKeySource. The second chooses the screen size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/byte_keys.h"
#include "console/console_writer.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/screen_grid.h"
#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "editor_fuzz: %s\n", what);
  std::abort();
}

class CheckedDisplay final : public Display {
 public:
  explicit CheckedDisplay(ScreenGrid& grid) : grid_(grid) {}
  int width() const override { return grid_.width(); }
  int rows() const override { return grid_.rows(); }
  void putCells(int row, int column, std::string_view bytes) override {
    require(row >= 1 && row <= grid_.rows(), "putCells row outside the screen");
    require(column >= 1 && column + static_cast<int>(bytes.size()) - 1 <= grid_.width(),
            "putCells past the row");
    grid_.putCells(row, column, bytes);
  }
  void scrollUp(int top, int bottom) override {
    ++scrolls;
    grid_.scrollUp(top, bottom);
  }
  void clearRows(int top, int bottom) override { grid_.clearRows(top, bottom); }
  void placeCursor(int row, int column) override {
    require(row >= 1 && row <= grid_.rows() && column >= 1 && column <= grid_.width(),
            "cursor outside the screen");
    grid_.placeCursor(row, column);
  }
  void showCursor(CursorShape shape) override { grid_.showCursor(shape); }
  void hideCursor() override { grid_.hideCursor(); }
  void bell() override { grid_.bell(); }
  void writePlain(std::string_view) override { require(false, "plain output from the editor"); }
  void flush() override {}

  int scrolls = 0;

 private:
  ScreenGrid& grid_;
};

struct Stopped {};

class ThrowingBreaks final : public BreakControl {
 public:
  void breakCheck() override {}
  [[noreturn]] void breakNow() override { throw Stopped{}; }
};

// Keys decoded from terminal bytes, as the terminal's key source does it.
class DecodedKeys final : public KeySource {
 public:
  DecodedKeys(std::span<const unsigned char> bytes, const KeyDecoderSetup& setup)
      : bytes_(bytes), setup_(setup) {}

  std::optional<Key> nextKey() override {
    while (next_ < bytes_.size()) {
      const std::span<const unsigned char> rest = bytes_.subspan(next_);
      DecodeResult r = decodeKey(rest, setup_);
      if (r.status == DecodeStatus::needMore) r = decodeAfterTimeout(rest, setup_);
      require(r.status != DecodeStatus::needMore, "timeout left bytes pending");
      require(r.length >= 1 && r.length <= rest.size(), "decoded length out of range");
      next_ += r.length;
      if (r.status == DecodeStatus::key) return r.key;
    }
    return std::nullopt;
  }
  bool keyWaiting() override { return next_ < bytes_.size() && bytes_[next_] % 3 != 0; }

 private:
  std::span<const unsigned char> bytes_;
  KeyDecoderSetup setup_;
  std::size_t next_ = 0;
};

class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::optional<unsigned char> read() override {
    if (next_ == bytes_.size()) return std::nullopt;
    return bytes_[next_++];
  }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t next_ = 0;
};

// Wraps the key source and checks the screen against the line before every
// key the editor asks for.
class CheckingKeys final : public KeySource {
 public:
  CheckingKeys(KeySource& inner, LineEditor& editor, ConsoleWriter& writer, ScreenGrid& grid,
               CheckedDisplay& display)
      : inner_(inner), editor_(editor), writer_(writer), grid_(grid), display_(display) {}

  // The answer's start is where the writer's cursor stands at the first
  // wait, before any key (the editor may have moved off a pending wrap).
  void startAnswer() { started_ = false; }

  std::optional<Key> nextKey() override {
    check();
    return inner_.nextKey();
  }
  bool keyWaiting() override { return inner_.keyWaiting(); }

  // The line and the screen as above; after every key and once more when
  // the answer has ended.
  void check() {
    const ConsoleState& s = writer_.state();
    const std::string& line = editor_.line();
    require(line.size() <= kMaxAnswerLength, "line longer than 255");
    require(s.cursorColumn >= 1 && s.cursorColumn <= s.width, "cursor column off a cell");
    require(s.cursorRow >= s.windowTop && s.cursorRow <= s.windowBottom, "cursor off the window");
    if (!started_) {
      require(line.empty(), "line not empty at the start");
      started_ = true;
      startRow_ = s.cursorRow;
      startColumn_ = s.cursorColumn;
      scrollsAtStart_ = display_.scrolls;
      drawnLength_ = 0;
    }
    const std::optional<int> index = shownIndex();
    require(!index || (*index >= 0 && *index <= static_cast<int>(line.size())),
            "cursor index past the line");
    drawnLength_ = std::max(drawnLength_, line.size());
    // Row by row from the answer's start: rows scrolled away above the
    // window are skipped, the rest must show the line, then blanks.
    int row = startRow_ - (display_.scrolls - scrollsAtStart_);
    int column = startColumn_;
    std::size_t i = 0;
    while (i < drawnLength_) {
      const std::size_t count =
          std::min(drawnLength_ - i, static_cast<std::size_t>(s.width - column + 1));
      if (row >= s.windowTop) {
        require(row <= s.windowBottom, "answer below the window");
        const std::string_view cells = grid_.row(row).substr(static_cast<std::size_t>(column - 1));
        for (std::size_t k = 0; k < count; ++k) {
          const unsigned char expected =
              i + k < line.size() ? static_cast<unsigned char>(line[i + k]) : ' ';
          require(static_cast<unsigned char>(cells[k]) == expected, "screen differs from line");
        }
      }
      i += count;
      ++row;
      column = 1;
    }
    drawnLength_ = line.size();
  }

  // The cursor index the screen cursor shows, unless the answer's start has
  // scrolled away and the cursor may wait on the window's top row for it.
  std::optional<int> shownIndex() const {
    const ConsoleState& s = writer_.state();
    const int start = startRow_ - (display_.scrolls - scrollsAtStart_);
    if (start < s.windowTop && s.cursorRow == s.windowTop) return std::nullopt;
    return (s.cursorRow - start) * s.width + s.cursorColumn - startColumn_;
  }
  bool cursorBehindLine() const {
    const std::optional<int> index = shownIndex();
    return !index || *index == static_cast<int>(editor_.line().size());
  }

 private:
  KeySource& inner_;
  LineEditor& editor_;
  ConsoleWriter& writer_;
  ScreenGrid& grid_;
  CheckedDisplay& display_;
  int startRow_ = 1;
  int startColumn_ = 1;
  int scrollsAtStart_ = 0;
  std::size_t drawnLength_ = 0;
  bool started_ = false;
};

void run(std::span<const unsigned char> data) {
  // A missing byte counts as 0: even the empty input reaches the editor, so
  // that a run from an empty corpus finds coverage (this file has none).
  const unsigned char choice = data.size() > 0 ? data[0] : 0;
  const unsigned char size = data.size() > 1 ? data[1] : 0;
  const std::span<const unsigned char> bytes = data.subspan(std::min<std::size_t>(data.size(), 2));
  const int width = 8 + size % 83;   // 8 to 90 columns
  const int rows = 2 + size / 83 % 29;  // 2 to 30 rows
  ScreenGrid grid(width, rows);
  CheckedDisplay display(grid);
  NullSink out;
  NullSink printer;
  ConsoleWriter writer(OutputMode::screen, display, out, printer);
  ThrowingBreaks breaks;
  const KeyDecoderSetup setup{(choice & 2) != 0 ? static_cast<unsigned char>(0x08)
                                                : static_cast<unsigned char>(0x7F),
                              (choice & 4) != 0 ? CodePage::cp866 : CodePage::cp437};
  DecodedKeys decoded(bytes, setup);
  SpanSource source(bytes);
  ByteKeySource redirected(source, breaks, setup.codePage);
  KeySource& inner = (choice & 1) != 0 ? static_cast<KeySource&>(redirected) : decoded;
  // The checking source needs the editor and the editor its source.
  struct Late final : KeySource {
    KeySource* target = nullptr;
    std::optional<Key> nextKey() override { return target->nextKey(); }
    bool keyWaiting() override { return target->keyWaiting(); }
  } late;
  LineEditor editor(writer, late, breaks, Redirection{});
  CheckingKeys checking(inner, editor, writer, grid, display);
  late.target = &checking;

  for (int answer = 0; answer < 1000; ++answer) {
    writer.writeText("Q");
    writer.writeChar('?');
    writer.writeChar(' ');
    checking.startAnswer();
    try {
      editor.readAnswerLine();
    } catch (const InputPastEnd&) {
      // What was typed is placed and the cursor stands behind it.
      require(checking.cursorBehindLine(), "end of input left the cursor inside");
      checking.check();
      return;
    } catch (const Stopped&) {
      // Ctrl+C: the cursor went behind the answer first. A break ends the
      // run, as in the program.
      require(checking.cursorBehindLine(), "Ctrl+C left the cursor inside");
      checking.check();
      return;
    }
    writer.lineEnd();
  }
}

}  // namespace
}  // namespace zepra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zepra::run(std::span<const unsigned char>(data, size));
  return 0;
}
