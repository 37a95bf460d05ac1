// The terminal's signal keys as the key pipeline reads them: outside a key
// wait Ctrl+C is the break and Ctrl+Z a suspend, inside one (and in a paste)
// they are keys; Ctrl+backslash is always Right's code.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "console/key_pipeline.h"

namespace zepra {
namespace {

std::span<const unsigned char> bytesOf(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

struct Decoded {
  std::vector<Key> keys;
  std::vector<WatchEvent> events;
  int suspends = 0;
};

// Decodes what `pipeline` holds as the terminal's reader does: every event
// taken, and a suspend carried out (counted) before decoding goes on.
Decoded decodeHeld(KeyPipeline& pipeline) {
  Decoded out;
  for (;;) {
    pipeline.decode(true);
    while (const auto event = pipeline.takeEvent()) out.events.push_back(*event);
    if (!pipeline.takeSuspend()) break;
    ++out.suspends;
  }
  while (const auto key = pipeline.takeKey()) out.keys.push_back(*key);
  return out;
}

Decoded decodeAll(std::string_view bytes, bool keyWait) {
  KeyPipeline pipeline({0x7F, CodePage::cp437});
  std::optional<KeyPipeline::KeyWait> wait;
  if (keyWait) wait.emplace(pipeline);
  pipeline.feed(bytesOf(bytes));
  return decodeHeld(pipeline);
}

constexpr Key ch(unsigned char c) { return Key::character(c); }

TEST(KeyPipelineSignalKeys, ReadOutsideOrInsideAKeyWait) {
  struct Row {
    std::string_view bytes;
    bool keyWait;
    std::vector<Key> keys;
    std::vector<WatchEvent> events;
    int suspends;
  };
  const std::string_view kPasted = "\x1b[200~\x03\x1a\x1c\x1b[201~";
  const std::vector<Row> rows = {
      // During the search: the break, taken out; the keys around it stay.
      {"1\x03" "2", false, {ch('1'), ch('2')}, {WatchEvent::breakKey}, 0},
      // Ctrl+Z suspends, and the keys behind it are decoded after it.
      {"a\x1a" "b", false, {ch('a'), ch('b')}, {}, 1},
      // Ctrl+backslash never quits: it is the key 28.
      {"\x1c", false, {ch(0x1c)}, {}, 0},
      // In an answer all three are the editor's keys.
      {"\x03\x1a\x1c", true, {ch(0x03), ch(0x1a), ch(0x1c)}, {}, 0},
      // A paste is typed, during the search too.
      {kPasted, false, {ch(0x03), ch(0x1a), ch(0x1c)}, {}, 0},
      // Behind the paste, the typed keys are the signal keys again.
      {std::string_view("\x1b[200~\x1a\x1b[201~\x1a\x03"), false, {ch(0x1a)},
       {WatchEvent::breakKey}, 1},
  };
  for (const Row& row : rows) {
    const Decoded out = decodeAll(row.bytes, row.keyWait);
    EXPECT_EQ(out.keys, row.keys) << "keyWait " << row.keyWait << " bytes " << row.bytes.size();
    EXPECT_EQ(out.events, row.events) << "keyWait " << row.keyWait << " bytes " << row.bytes.size();
    EXPECT_EQ(out.suspends, row.suspends) << "keyWait " << row.keyWait << " bytes " << row.bytes.size();
  }
}

// A paste whose end marker is lost ends once the terminal has been quiet:
// the signal keys and the pause typed after that act again, while those
// that come with the paste, or right behind it, are still pasted.
TEST(KeyPipelineSignalKeys, APasteWithoutItsEndEndsAfterAQuietTime) {
  struct Row {
    std::string_view later;
    bool afterQuiet;
    std::vector<Key> keys;
    std::vector<WatchEvent> events;
    int suspends;
  };
  const std::vector<Row> rows = {
      {"\x03", true, {ch('1')}, {WatchEvent::breakKey}, 0},
      {"\x1a", true, {ch('1')}, {}, 1},
      {"\x13", true, {ch('1')}, {WatchEvent::pause}, 0},
      {"\x03\x1a\x13", false, {ch('1'), ch(0x03), ch(0x1a), ch(0x13)}, {}, 0},
  };
  for (const Row& row : rows) {
    KeyPipeline pipeline({0x7F, CodePage::cp437});
    // The paste is not decoded before the later bytes come: the cut is
    // where they begin, not where decoding stood.
    pipeline.feed(bytesOf("\x1b[200~1"));
    pipeline.feed(bytesOf(row.later), row.afterQuiet);
    const Decoded out = decodeHeld(pipeline);
    EXPECT_EQ(out.keys, row.keys) << "after quiet " << row.afterQuiet << " bytes " << row.later.size();
    EXPECT_EQ(out.events, row.events) << "after quiet " << row.afterQuiet;
    EXPECT_EQ(out.suspends, row.suspends) << "after quiet " << row.afterQuiet;
  }
}

// While a pause holds (no key awaited), Ctrl+Z suspends and the pause goes
// on; the next key ends it.
TEST(KeyPipelineSignalKeys, CtrlZDuringAPauseSuspendsAndThePauseGoesOn) {
  KeyPipeline pipeline({0x7F, CodePage::cp437});
  pipeline.feed(bytesOf("\x13\x1ax"));
  pipeline.decode(false);
  EXPECT_EQ(pipeline.takeEvent(), WatchEvent::pause);
  EXPECT_FALSE(pipeline.takeResumingKey(false));
  EXPECT_TRUE(pipeline.takeSuspend());
  EXPECT_TRUE(pipeline.takeResumingKey(false));
  EXPECT_FALSE(pipeline.keysWaiting());
}

}  // namespace
}  // namespace zepra
