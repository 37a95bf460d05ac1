#include "os/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "os/web/browser_keys.h"

namespace zepra {

namespace {

// The page's side: Module.zepraPage, set by web/zepra-page.js before the
// module starts.
// The JavaScript bodies are the page's, in its own style.
// clang-format off
EM_JS(int, page_present, (), { return typeof Module.zepraPage === 'object' ? 1 : 0; });
EM_JS(void, page_ended, (int code), { Module.zepraPage.ended(code); });
EM_JS(void, page_glyphs, (const char32_t* table), {
  Module.zepraPage.glyphs(Array.from(HEAPU32.subarray(table >> 2, (table >> 2) + 256)));
});
// Hands the page the screen in the module's memory: `count` cells from
// `cells`, row after row, and the cursor's row, column and shape at
// `cursor`. The page reads them through the function it is given, which
// takes the memory's current views: they are new ones after the memory
// grows.
EM_JS(void, page_attach, (const unsigned char* cells, int count, const int* cursor), {
  let views = null;
  Module.zepraPage.attach(() => {
    if (!views || views.heap !== HEAPU8) {
      views = { heap: HEAPU8, cells: HEAPU8.subarray(cells, cells + count),
                cursor: HEAP32.subarray(cursor >> 2, (cursor >> 2) + 3) };
    }
    return views;
  });
});
// Before the program moves the rows: the page speaks the row that leaves
// the screen.
EM_JS(void, page_scroll, (int top), { Module.zepraPage.scroll(top); });
EM_JS(void, page_bell, (), { Module.zepraPage.bell(); });
EM_JS(void, page_print, (const char* bytes, int count), {
  Module.zepraPage.print(HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, page_answer, (const char* bytes, int count), {
  Module.zepraPage.answer(HEAPU8.slice(bytes, bytes + count));
});
// The oldest key press the page holds: its code and key as UTF-8 and the
// modifiers (1 Ctrl, 2 Shift, 4 Alt), or -1 when there is none.
EM_JS(int, page_take_key, (char* code, int codeSize, char* key, int keySize), {
  const press = Module.zepraPage.takeKey();
  if (!press) return -1;
  stringToUTF8(press.code, code, codeSize);
  stringToUTF8(press.key, key, keySize);
  return (press.ctrl ? 1 : 0) | (press.shift ? 2 : 0) | (press.alt ? 4 : 0);
});
EM_JS(void, page_discard_keys, (), { Module.zepraPage.discardKeys(); });
// Back to the browser until the page holds a key press. `kind`: what the
// program waits for, which the page's status tells (0 an answer's keys,
// 1 the key that ends a pause, 2 the key that ends the run).
EM_ASYNC_JS(void, page_wait_key, (int kind), { await Module.zepraPage.waitKey(kind); });
// Back to the browser for one turn of its event loop (the page's own
// message to itself, so that the module holds no channel). The page takes
// the screen as it stands and draws it at its next frame.
EM_ASYNC_JS(void, page_yield, (), { await Module.zepraPage.turn(); });
// The texts the page looks for on the screen when the run ends: a report
// row's label (with its item's number) and the turn-limit message.
EM_JS(void, page_report_label, (int item, const char* bytes, int count), {
  Module.zepraPage.reportLabel(item, HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, page_turn_limit, (const char* bytes, int count), {
  Module.zepraPage.turnLimit(HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, page_out_of_memory, (), { Module.zepraPage.outOfMemory(); });
// clang-format on

int size(std::string_view bytes) { return static_cast<int>(bytes.size()); }

}  // namespace

bool onPage() { return page_present() != 0; }

void pageRunEnded(int code) { page_ended(code); }

void pageTellTexts(const EditionTexts& texts) {
  for (const ReportLineText& line : texts.reportLines) {
    page_report_label(static_cast<int>(line.item), line.label.data(), size(line.label));
  }
  page_turn_limit(texts.turnLimitMessage.data(), size(texts.turnLimitMessage));
}

void pageOutOfMemory() { page_out_of_memory(); }

PageDisplay::PageDisplay(CodePage page, volatile std::sig_atomic_t& updateFlag)
    : updateFlag_(updateFlag) {
  std::array<char32_t, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[static_cast<std::size_t>(byte)] = glyphCodePoint(page, static_cast<unsigned char>(byte));
  }
  page_glyphs(glyphs.data());
  page_attach(reinterpret_cast<const unsigned char*>(grid_.cells()), kWidth * kRows, &cursor_.row);
}

void PageDisplay::showGridCursor() {
  cursor_.row = grid_.cursorRow();
  cursor_.column = grid_.cursorColumn();
  cursor_.shape = !grid_.cursorVisible()                          ? 0
                  : grid_.cursorShape() == CursorShape::underline ? 1
                                                                  : 2;
}

void PageDisplay::putCells(int row, int column, std::string_view bytes) {
  grid_.putCells(row, column, bytes);
}

void PageDisplay::scrollUp(int top, int bottom) {
  page_scroll(top);
  grid_.scrollUp(top, bottom);
}

void PageDisplay::clearRows(int top, int bottom) { grid_.clearRows(top, bottom); }

void PageDisplay::placeCursor(int row, int column) {
  grid_.placeCursor(row, column);
  showGridCursor();
}

void PageDisplay::showCursor(CursorShape shape) {
  grid_.showCursor(shape);
  showGridCursor();
}

void PageDisplay::hideCursor() {
  grid_.hideCursor();
  showGridCursor();
}

void PageDisplay::bell() { page_bell(); }

// Through this display's own scroll, so that the page speaks a row that
// leaves the screen.
void PageDisplay::writePlain(std::string_view bytes) {
  int row = grid_.cursorRow();
  int column = grid_.cursorColumn();
  writeTeletype(*this, row, column, bytes);
  placeCursor(row, column);
}

// The page draws when the browser has its turn; the raised flag brings the
// next check to the keyboard's feed, which gives it that turn once the time
// slice is over.
void PageDisplay::flush() { updateFlag_ = 1; }

// A run of updates (the search's dots) raises the flag at every
// kUpdatesPerFrame-th only: each raised flag costs the search a check, and
// the feed reads the clock at every 64th check, so the browser still gets
// its turn within a few hundred dots of the slice's end. Whatever waits or
// ends flushes, and the page takes the whole screen then.
void PageDisplay::flushFrame() {
  if (++updates_ % kUpdatesPerFrame == 0) flush();
}

std::string PageAnswers::readAnswerLine() {
  std::string line = editor_.readAnswerLine();
  page_answer(line.data(), size(std::string_view(line)));
  return line;
}

void PagePrinter::write(std::string_view bytes) { page_print(bytes.data(), size(bytes)); }

PageKeys::PageKeys(CodePage page, KeyboardWatch& watch, volatile std::sig_atomic_t& flag)
    : page_(page), watch_(watch), flag_(flag), sliceStart_(emscripten_get_now()) {
  watch_.attach(*this, *this);
  flag_ = 1;
}

void PageKeys::waitForPage(WaitKind kind) {
  page_wait_key(static_cast<int>(kind));
  resumed();
}

void PageKeys::resumed() {
  mayHoldKeys_ = true;
  flag_ = 1;
}

void PageKeys::pull() {
  std::array<char, 64> code{};
  std::array<char, 64> key{};
  // While the pipeline is full the page keeps the rest.
  while (pipeline_.keyRoom() > 0) {
    const int modifiers = page_take_key(code.data(), static_cast<int>(code.size()), key.data(),
                                        static_cast<int>(key.size()));
    if (modifiers < 0) {
      mayHoldKeys_ = false;
      return;
    }
    const BrowserKey press{code.data(), key.data(), (modifiers & 1) != 0, (modifiers & 2) != 0,
                           (modifiers & 4) != 0};
    const BrowserInput input = browserKey(press, page_);
    if (input.breakKey) {
      pipeline_.feedPress({WatchEvent::breakKey, std::nullopt});
    } else if (input.key) {
      pipeline_.feedKey(*input.key);
    }
  }
}

void PageKeys::decodeKeys() {
  pipeline_.decode(true);
  while (const std::optional<WatchEvent> event = pipeline_.takeEvent()) watch_.record(*event);
}

std::optional<Key> PageKeys::nextKey() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  for (;;) {
    watch_.breakCheck();
    if (const std::optional<Key> key = pipeline_.takeKey()) return key;
    if (pipeline_.inputWaiting()) {
      decodeKeys();
      if (pipeline_.keysWaiting() || watch_.eventsWaiting() != 0) continue;
    }
    waitForPage(WaitKind::answer);
  }
}

bool PageKeys::keyWaiting() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  pull();
  if (watch_.eventsWaiting() == 0) decodeKeys();
  return pipeline_.keysWaiting();
}

void PageKeys::discardTypeahead() {
  page_discard_keys();
  pipeline_.discard();
}

void PageKeys::waitForKey() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  for (;;) {
    pull();
    // Any key press ends it, a watched one too.
    if (pipeline_.inputWaiting() || pipeline_.keysWaiting()) {
      pipeline_.discard();
      return;
    }
    waitForPage(WaitKind::anyKey);
  }
}

void PageKeys::gather(KeyboardWatch& watch) {
  // Keys reach the page only while the browser has its turn: after a wait
  // or a yield. The flag goes up again with the next screen update (a dot of
  // the search) or the next return from the browser; the clock is read at
  // every 64th check only.
  if (!pipeline_.inKeyWait() && ++checks_ % 64 == 0) {
    const double now = emscripten_get_now();
    if (now - sliceStart_ >= kSliceMs) {
      page_yield();
      resumed();
      sliceStart_ = emscripten_get_now();
    }
  }
  if (mayHoldKeys_) pull();
  // Behind a pause the keys wait: the next key is the one that ends it.
  if (pipeline_.inputWaiting() && watch.eventsWaiting() == 0) decodeKeys();
}

bool PageKeys::waitWhilePaused(KeyboardWatch&) {
  for (;;) {
    pull();
    if (pipeline_.takeResumingKey(true)) return true;
    waitForPage(WaitKind::pauseEnd);
  }
}

}  // namespace zepra
