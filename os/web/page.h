#pragma once
// The web page's adapters: the screen of 80 by 25 cells, the keyboard and the
// printer panel of web/zepra-page.js, behind the interfaces of console/.
// The page's script owns the drawing and the key events; the program runs
// on the page's own thread and waits for keys with Asyncify: a wait returns
// to the browser's event loop and resumes when the page hands over a key.
// During a search the keyboard's feed gives the browser a turn every
// kSliceMs, so that the page draws the dots and takes the break key.
// The screen's cells and cursor live in the module's memory, where the
// page's script reads them when it draws, when the browser has its turn and
// before a row scrolls off the screen: a dot of the search costs the
// program no call into the page.

#include <array>
#include <string_view>

#include "console/answer_reader.h"
#include "console/byte_stream.h"
#include "console/code_page.h"
#include "console/display.h"
#include "console/edition_texts.h"
#include "console/key.h"
#include "console/key_pipeline.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/screen_grid.h"

namespace zepra {

inline constexpr double kSliceMs = 25;

// Whether the module runs on the page (rather than under node).
bool onPage();
// Tells the page that the run ended with `code`.
void pageRunEnded(int code);
// Hands the page the edition's report labels and turn-limit message, by
// which it tells from the screen how the run ended and reads the report's
// figures for its drawing of the coil.
void pageTellTexts(const EditionTexts& texts);
// Tells the page that the program ran out of memory: the run ends there.
void pageOutOfMemory();

class PageDisplay final : public Display {
 public:
  // Hands the page the glyphs of `page`'s 256 bytes. `updateFlag`: the
  // keys' flag, raised at every flush and at every 16th update of a run of
  // them (the search's dots), so that the check that follows gives the
  // browser its turn when the time slice is over.
  PageDisplay(CodePage page, volatile std::sig_atomic_t& updateFlag);
  PageDisplay(const PageDisplay&) = delete;
  PageDisplay& operator=(const PageDisplay&) = delete;

  int width() const override { return kWidth; }
  int rows() const override { return kRows; }
  void putCells(int row, int column, std::string_view bytes) override;
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  void bell() override;
  void writePlain(std::string_view bytes) override;
  void flush() override;
  void flushFrame() override;

 private:
  static constexpr int kWidth = 80;
  static constexpr int kRows = 25;

  // The visible cursor as the page reads it: three 32-bit numbers. The
  // shape: 0 hidden, 1 underline, 2 half block.
  struct Cursor {
    int row = 1;
    int column = 1;
    int shape = 0;
  };
  static_assert(sizeof(Cursor) == 3 * sizeof(int));

  // The grid's cursor into the one the page reads.
  void showGridCursor();

  static constexpr unsigned kUpdatesPerFrame = 16;
  volatile std::sig_atomic_t& updateFlag_;
  unsigned updates_ = 0;
  // What the page shows: the grid's cells, row after row, a byte each, which
  // the page copies from the grid's memory (it stays where it is for the
  // whole run), and its cursor.
  ScreenGrid grid_{kWidth, kRows};
  Cursor cursor_;
};

// The answers as the line editor returns them, each also handed to the page
// (its bytes in the edition's code page), which offers the link of the run.
class PageAnswers final : public AnswerReader {
 public:
  explicit PageAnswers(AnswerReader& editor) : editor_(editor) {}
  std::string readAnswerLine() override;

 private:
  AnswerReader& editor_;
};

// The printer: what is echoed goes to the page's printer panel.
class PagePrinter final : public ByteSink {
 public:
  void write(std::string_view bytes) override;
};

// The page's keyboard: the key source of the line editor, the keyboard of
// the common end and the keyboard watch's feed. The watch's flag goes up
// with every screen update (PageDisplay) and every return from the browser,
// so that the check after a dot of the search comes here, looks at the
// clock and gives the browser its turn; the keys that arrived meanwhile go
// through the watch's stand-ins. Between those the steps' checks cost
// nothing.
// The key presses go through a key pipeline (key_pipeline.h): Ctrl+C is
// the break, but for the line editor while it waits for a key, where it is
// the editor's own Ctrl+C (as on a terminal); the first key behind a pause
// ends it.
class PageKeys final : public KeySource, public Keyboard, public WatchFeed {
 public:
  PageKeys(CodePage page, KeyboardWatch& watch, volatile std::sig_atomic_t& flag);
  PageKeys(const PageKeys&) = delete;
  PageKeys& operator=(const PageKeys&) = delete;

  std::optional<Key> nextKey() override;
  bool keyWaiting() override;
  void discardTypeahead() override;
  void waitForKey() override;
  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch& watch) override;

 private:
  // Takes the key presses the page holds into the pipeline, as many as it
  // has room for.
  void pull();
  // The pipeline's decode, its events recorded into the watch.
  void decodeKeys();
  // What a wait for the page is for (the page's status says it).
  enum class WaitKind { answer = 0, pauseEnd = 1, anyKey = 2 };
  // Back to the browser until the page holds a key press.
  void waitForPage(WaitKind kind);
  // Back from the browser: keys may have arrived, the next check takes them.
  void resumed();

  CodePage page_;
  KeyboardWatch& watch_;
  volatile std::sig_atomic_t& flag_;
  KeyPipeline pipeline_{SuspendKey::none};
  double sliceStart_ = 0;
  unsigned checks_ = 0;
  bool mayHoldKeys_ = true;
};

}  // namespace zepra
