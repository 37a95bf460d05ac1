// The terminal's keys beyond the key waits: the signal keys read during the
// calculation, the locale's single-byte character sets, and the cursor shape
// put back at the end after a repaint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/keyboard_watch.h"
#include "os/posix/signals.h"
#include "os/posix/terminal.h"
#include "os/posix/terminal_keys.h"
#include "os/posix/terminal_restore.h"
#include "tests/support/pty.h"
#include "tests/support/stream_console.h"

namespace zepra {
namespace {

bool iconvHas(const char* charset) {
  const iconv_t converter = ::iconv_open("UTF-32LE", charset);
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return false;
  ::iconv_close(converter);
  return true;
}

TEST(SingleByteKeys, TypedBytesMapToTheCodePageAsTheOutputDoes) {
  for (const char* charset : {"ISO-8859-1", "KOI8-R", "EUC-JP"}) {
    if (!iconvHas(charset)) GTEST_SKIP() << "iconv has no converter for " << charset;
  }
  const std::optional<SingleByteKeys> latin1 = makeSingleByteKeys(CodePage::cp437, "ISO-8859-1");
  ASSERT_TRUE(latin1);
  EXPECT_EQ((*latin1)[0xE9 - 0x80], 0x82);  // é
  EXPECT_EQ((*latin1)[0xFC - 0x80], 0x81);  // ü
  EXPECT_EQ((*latin1)[0xA0 - 0x80], 0xFF);  // the no-break space
  EXPECT_EQ((*latin1)[0x85 - 0x80], 0);     // a C1 control types nothing
  EXPECT_EQ((*latin1)[0xC3 - 0x80], 0);     // Ã: not in code page 437
  const std::optional<SingleByteKeys> koi8 = makeSingleByteKeys(CodePage::cp866, "KOI8-R");
  ASSERT_TRUE(koi8);
  EXPECT_EQ((*koi8)[0xD6 - 0x80], 0xA6);  // ж
  EXPECT_EQ((*koi8)[0xF6 - 0x80], 0x86);  // Ж
  // UTF-8 and the sets of several bytes a character are read as UTF-8.
  EXPECT_FALSE(makeSingleByteKeys(CodePage::cp437, "UTF-8"));
  EXPECT_FALSE(makeSingleByteKeys(CodePage::cp437, "EUC-JP"));
  EXPECT_FALSE(makeSingleByteKeys(CodePage::cp437, "NO-SUCH-SET"));
}

class TerminalSignalKeys : public ::testing::Test {
 protected:
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(pty_.master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::usleep(20'000);
  }
  // Waits for SIGIO to raise the watch's flag, as during a search.
  void waitForFlag() {
    for (int i = 0; i < 200 && signals_.flag() == 0; ++i) ::usleep(5'000);
  }

  testing::Pty pty_{80, 25};
  SignalWatch signals_;
  testing::StreamConsole console_;
  KeyboardWatch watch_{signals_.flag(), console_.writer, console_.target};
};

TEST_F(TerminalSignalKeys, CtrlCTypedDuringTheCalculationBreaksAtTheNextCheck) {
  termios before{};
  ASSERT_EQ(::tcgetattr(pty_.slave(), &before), 0);
  before.c_lflag |= ISIG;
  ASSERT_EQ(::tcsetattr(pty_.slave(), TCSANOW, &before), 0);
  {
    TerminalKeys keys(pty_.slave(), nullptr, signals_, watch_, {});
    pty_.drain();
    type("\x03");
    waitForFlag();
    EXPECT_THROW(watch_.breakCheck(), RunStopped);
    EXPECT_EQ(console_.out.bytes(), "*Break*");
  }
  restoreTerminalMode();
}

TEST_F(TerminalSignalKeys, PastedCtrlCDuringTheCalculationIsTypeAhead) {
  TerminalKeys keys(pty_.slave(), nullptr, signals_, watch_, {});
  type("\x1b[200~\x03\x1c\x1b[201~");
  waitForFlag();
  watch_.breakCheck();
  EXPECT_EQ(console_.out.bytes(), "");
  EXPECT_EQ(keys.nextKey(), Key::character(0x03));
  EXPECT_EQ(keys.nextKey(), Key::character(0x1c));
}

class LocaleVariable {
 public:
  explicit LocaleVariable(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~LocaleVariable() {
    if (saved_) {
      ::setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(TerminalSignalKeys, KeysAreReadInTheLocalesSingleByteCharset) {
  if (!iconvHas("ISO-8859-1") || !iconvHas("KOI8-R")) GTEST_SKIP() << "no iconv converters";
  {
    // The locale need not be installed: its name says the set.
    const LocaleVariable locale("en_US.ISO-8859-1");
    TerminalKeys keys(pty_.slave(), nullptr, signals_, watch_,
                      decoderSetupFor(pty_.slave(), CodePage::cp437));
    type("\xe9\xfcx");
    EXPECT_EQ(keys.nextKey(), Key::character(0x82));
    EXPECT_EQ(keys.nextKey(), Key::character(0x81));
    EXPECT_EQ(keys.nextKey(), Key::character('x'));
  }
  {
    const LocaleVariable locale("ru_RU.KOI8-R");
    TerminalKeys keys(pty_.slave(), nullptr, signals_, watch_,
                      decoderSetupFor(pty_.slave(), CodePage::cp866));
    type("\xd6x");
    EXPECT_EQ(keys.nextKey(), Key::character(0xA6));
    EXPECT_EQ(keys.nextKey(), Key::character('x'));
  }
}

// A size changed without a signal is found by the end, whose repaint makes
// the terminal's cursor shape unknown: the end still puts the default back.
TEST(TerminalEnd, TheDefaultShapeComesAfterARepaintAtTheEnd) {
  testing::Pty pty(80, 25);
  {
    const volatile std::sig_atomic_t noResizes = 0;
    Terminal terminal(pty.slave(), false, TerminalSetup{CodePage::cp437, "UTF-8", false}, noResizes);
    terminal.clearRows(1, 25);
    terminal.placeCursor(1, 1);
    terminal.showCursor(CursorShape::halfBlock);
    terminal.flush();
    pty.drain();
    terminal.hideCursor();
    terminal.flush();
    pty.resize(60, 20);
    terminal.restore();
  }
  const std::string end = pty.drain();
  EXPECT_NE(end.find("\x1b[2J"), std::string::npos) << "no repaint at the end";
  EXPECT_NE(end.find("\x1b[0 q"), std::string::npos) << "no default cursor shape";
}

}  // namespace
}  // namespace zepra
