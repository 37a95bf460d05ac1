#include "console/key_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zepra {
namespace {

std::span<const unsigned char> bytesOf(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

constexpr Key character(unsigned char c) { return Key::character(c); }
constexpr Key named(KeyName n, unsigned char code = 0) { return Key::named(n, code); }

const KeyDecoderSetup kSetup{0x7F, CodePage::cp437};

// How many keys the stage holds: those a reader could take now.
std::size_t heldKeys(KeyPipeline pipeline) {
  std::size_t count = 0;
  while (pipeline.takeKey()) ++count;
  return count;
}

struct Output {
  std::vector<Key> keys;
  std::vector<WatchEvent> events;
  friend bool operator==(const Output&, const Output&) = default;
};

std::string describe(const Output& out) {
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on a string
  // built from a literal plus a temporary.
  std::string text = "keys";
  for (const Key key : out.keys) {
    text += ' ';
    text += std::to_string(int(key.name));
    text += ':';
    text += std::to_string(int(key.code));
  }
  text += " events";
  for (const WatchEvent event : out.events) {
    text += ' ';
    text += std::to_string(int(event));
  }
  return text;
}

void takeAll(KeyPipeline& pipeline, Output& out) {
  while (const std::optional<WatchEvent> event = pipeline.takeEvent()) out.events.push_back(*event);
  while (const std::optional<Key> key = pipeline.takeKey()) out.keys.push_back(*key);
}

// Feeds each chunk and decodes it as the terminal's reader does, taking the
// events as they come (so that a pause does not hold the rest); `settle`:
// the escape timeout passes after the last chunk.
Output collect(const std::vector<std::string_view>& chunks, bool settle) {
  KeyPipeline pipeline(kSetup);
  // As the reader of an answer: Ctrl+C is a key.
  const KeyPipeline::KeyWait answer(pipeline);
  Output out;
  for (const std::string_view chunk : chunks) {
    EXPECT_EQ(pipeline.feed(bytesOf(chunk)), chunk.size());
    for (;;) {
      const std::size_t held = pipeline.heldBytes();
      pipeline.decode(false);
      takeAll(pipeline, out);
      if (pipeline.heldBytes() == held) break;
    }
  }
  if (settle) {
    pipeline.decode(true);
    takeAll(pipeline, out);
  }
  EXPECT_FALSE(pipeline.bytesWaiting());
  return out;
}

struct Row {
  std::string_view bytes;
  Output expected;
};

const std::vector<Row>& routingRows() {
  static const std::vector<Row> rows = {
      {"1\x1b[D2", {{character('1'), named(KeyName::left), character('2')}, {}}},
      // Ctrl+S pauses and is taken out; Ctrl+P switches the echo and goes on.
      {"\x13", {{}, {WatchEvent::pause}}},
      {"\x10", {{named(KeyName::ctrlPrintScreen)}, {WatchEvent::printerEcho}}},
      {"a\x13"
       "b\x10\x13",
       {{character('a'), character('b'), named(KeyName::ctrlPrintScreen)},
        {WatchEvent::pause, WatchEvent::printerEcho, WatchEvent::pause}}},
      // Ctrl+C (SIGINT is the break) and Ctrl+Q are plain keys.
      {"\x03\x11", {{character(0x03), character(0x11)}, {}}},
      // A paste is typed: Ctrl+S, Ctrl+P, CR and LF inside it are keys.
      {"\x1b[200~\x13\x10\r\n\x1b[201~\x10",
       {{character(0x13), character(0x10), character('\r'), character('\n'),
         named(KeyName::ctrlPrintScreen)},
        {WatchEvent::printerEcho}}},
      {"\x1b[200~x\x1b[201~\x13", {{character('x')}, {WatchEvent::pause}}},
      // UTF-8 to the code page; a character it lacks is skipped.
      {"\xc3\xa9\xe2\x82\xac.", {{character(0x82), character('.')}, {}}},
  };
  return rows;
}

TEST(KeyPipelineTest, BytesBecomeKeysAndTheWatchsEvents) {
  for (const Row& row : routingRows()) {
    const Output out = collect({row.bytes}, false);
    EXPECT_EQ(out, row.expected) << describe(out) << " for " << testing::PrintToString(row.bytes);
  }
}

TEST(KeyPipelineTest, ASplitAnywhereBetweenTwoReadsChangesNothing) {
  for (const Row& row : routingRows()) {
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
      const Output out = collect({row.bytes.substr(0, cut), row.bytes.substr(cut)}, false);
      EXPECT_EQ(out, row.expected) << describe(out) << " for "
                                   << testing::PrintToString(row.bytes) << " cut at " << cut;
    }
  }
}

TEST(KeyPipelineTest, AnUnfinishedSequenceWaitsAndIsSettledAfterTheTimeout) {
  const std::vector<Row> rows = {
      {"\x1b", {{character(0x1b)}, {}}},
      {"x\x1b", {{character('x'), character(0x1b)}, {}}},
      {"\x1bO", {{named(KeyName::altCharacter, 'O')}, {}}},
      {"\x1b[", {{named(KeyName::other)}, {}}},
      {"\x1b[1;", {{}, {}}},
      {"\xc3", {{}, {}}},
  };
  for (const Row& row : rows) {
    KeyPipeline pipeline(kSetup);
    pipeline.feed(bytesOf(row.bytes));
    pipeline.decode(false);
    EXPECT_TRUE(pipeline.bytesWaiting()) << testing::PrintToString(row.bytes);
    EXPECT_EQ(heldKeys(pipeline), row.bytes[0] == 'x' ? 1U : 0U);
    EXPECT_EQ(collect({row.bytes}, true), row.expected) << testing::PrintToString(row.bytes);
  }
}

TEST(KeyPipelineTest, DecodingStopsAfterAPauseAndTheNextKeyEndsIt) {
  struct Case {
    std::string_view bytes;  // typed with the pause (the first Ctrl+S)
    bool settle;
    bool resumes;
    std::vector<Key> after;  // the keys the reader gets, the pause ended
  };
  const Case cases[] = {
      {"1\x13x2", false, true, {character('1'), character('2')}},
      // Insert does not end a pause and is dropped; Ctrl+P, Ctrl+S and a
      // lone Esc (once settled) end it with no event.
      {"1\x13\x1b[2~y2", false, true, {character('1'), character('2')}},
      {"\x13\x1b[2~", false, false, {}},
      {"\x13\x10" "2", false, true, {character('2')}},
      {"\x13\x13" "2", false, true, {character('2')}},
      {"\x13\x1b", false, false, {character(0x1b)}},  // not yet the Esc key
      {"\x13\x1b", true, true, {}},
      // A paste behind the pause: its first key ends it.
      {"\x13\x1b[200~ab\x1b[201~", false, true, {character('b')}},
  };
  for (const Case& c : cases) {
    const std::string name = testing::PrintToString(c.bytes);
    KeyPipeline pipeline(kSetup);
    pipeline.feed(bytesOf(c.bytes));
    pipeline.decode(false);
    // Behind a pause nothing is decoded, also on a second call while the
    // event has not been taken.
    const std::size_t held = pipeline.heldBytes();
    pipeline.decode(false);
    EXPECT_EQ(pipeline.heldBytes(), held) << name;
    EXPECT_EQ(pipeline.takeEvent(), WatchEvent::pause) << name;
    EXPECT_EQ(pipeline.takeEvent(), std::nullopt) << name;
    EXPECT_EQ(pipeline.takeResumingKey(c.settle), c.resumes) << name;
    pipeline.decode(true);
    Output out;
    takeAll(pipeline, out);
    EXPECT_EQ(out.keys, c.after) << describe(out) << " for " << name;
    EXPECT_TRUE(out.events.empty()) << name;
  }
}

TEST(KeyPipelineTest, DiscardDropsEverythingAndEndsAPaste) {
  KeyPipeline pipeline(kSetup);
  pipeline.feed(bytesOf("ab\x1b[200~cd\x13\x1b["));
  pipeline.decode(false);
  ASSERT_TRUE(pipeline.keysWaiting());
  ASSERT_TRUE(pipeline.bytesWaiting());
  pipeline.discard();
  EXPECT_FALSE(pipeline.keysWaiting());
  EXPECT_FALSE(pipeline.bytesWaiting());
  EXPECT_EQ(pipeline.room(), KeyPipeline::kByteCapacity);
  // Typed after the discard, Ctrl+S is the pause again.
  pipeline.feed(bytesOf("\x13"));
  pipeline.decode(false);
  EXPECT_EQ(pipeline.takeEvent(), WatchEvent::pause);
  EXPECT_FALSE(pipeline.keysWaiting());
}

TEST(KeyPipelineTest, AFullStageTakesNoMoreBytes) {
  KeyPipeline pipeline(kSetup);
  const std::string flood(3 * KeyPipeline::kByteCapacity, 'a');
  EXPECT_EQ(pipeline.feed(bytesOf(flood)), KeyPipeline::kByteCapacity);
  pipeline.decode(false);
  EXPECT_EQ(heldKeys(pipeline), std::min(KeyPipeline::kKeyCapacity, KeyPipeline::kByteCapacity));
  while (pipeline.room() != 0) {
    ASSERT_GT(pipeline.feed(bytesOf(flood)), 0U);
    pipeline.decode(false);
  }
  EXPECT_EQ(heldKeys(pipeline), KeyPipeline::kKeyCapacity);
  EXPECT_EQ(pipeline.heldBytes(), KeyPipeline::kByteCapacity);
  EXPECT_EQ(pipeline.feed(bytesOf("b")), 0U);
  // A key taken makes room for one byte once it is decoded.
  ASSERT_TRUE(pipeline.takeKey());
  EXPECT_EQ(pipeline.room(), 0U);
  pipeline.decode(false);
  EXPECT_EQ(pipeline.room(), 1U);
  EXPECT_EQ(heldKeys(pipeline), KeyPipeline::kKeyCapacity);
}

TEST(KeyPipelineTest, AFloodReadThroughTheBoundLosesNothing) {
  // Keys, sequences, UTF-8 and the watch's keys, in pieces that fall across
  // the reads; the reader takes three keys for every read of 256 bytes.
  const std::string_view unit = "ab\x1b[D\xc3\xa9\x10z\x1b[1;5C";
  std::string flood;
  std::vector<Key> expected;
  for (int i = 0; i < 2000; ++i) {
    flood += unit;
    expected.insert(expected.end(), {character('a'), character('b'), named(KeyName::left),
                                     character(0x82), named(KeyName::ctrlPrintScreen),
                                     character('z'), named(KeyName::ctrlRight)});
  }
  KeyPipeline pipeline(kSetup);
  std::size_t read = 0;
  std::size_t echoes = 0;
  bool filled = false;
  Output out;
  while (out.keys.size() < expected.size()) {
    const std::size_t block = std::min<std::size_t>({256, flood.size() - read, pipeline.room()});
    read += pipeline.feed(bytesOf(std::string_view(flood).substr(read, block)));
    filled = filled || pipeline.room() == 0;
    pipeline.decode(false);
    ASSERT_LE(heldKeys(pipeline), KeyPipeline::kKeyCapacity);
    ASSERT_LE(pipeline.heldBytes(), KeyPipeline::kByteCapacity);
    while (pipeline.takeEvent()) ++echoes;
    for (int i = 0; i < 3; ++i) {
      if (const std::optional<Key> key = pipeline.takeKey()) out.keys.push_back(*key);
    }
  }
  EXPECT_TRUE(filled);
  EXPECT_EQ(read, flood.size());
  EXPECT_EQ(echoes, 2000U);
  EXPECT_TRUE(out.keys == expected);
  EXPECT_FALSE(pipeline.bytesWaiting());
}

// The pipeline fed keys, as the Windows console and the page feed it: the
// break in and out of a key wait, the pause and the key that ends it, the
// discard and the bound.

// One key press as a console hands it over: a typed key (the page's), which
// the watch's stand-ins act on, or one its own map routed (the Windows
// console's), with its event and a repeat count.
struct Input {
  std::optional<Key> typed;
  WatchedKey routed;
  unsigned repeat = 1;
};
Input typed(Key key) { return {key, {}, 1}; }
Input routed(std::optional<WatchEvent> event, std::optional<Key> key, unsigned repeat = 1) {
  return {std::nullopt, {event, key}, repeat};
}

void feedAll(KeyPipeline& pipeline, const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    const bool taken = input.typed ? pipeline.feedKey(*input.typed)
                                   : pipeline.feedPress(input.routed, input.repeat);
    ASSERT_TRUE(taken);
  }
}

// Decodes as a console's reader does, the events taken as they come.
Output decodeKeys(KeyPipeline& pipeline) {
  Output out;
  for (;;) {
    pipeline.decode(true);
    bool any = false;
    while (const std::optional<WatchEvent> event = pipeline.takeEvent()) {
      out.events.push_back(*event);
      any = true;
    }
    if (!any) break;
  }
  while (const std::optional<Key> key = pipeline.takeKey()) out.keys.push_back(*key);
  return out;
}

TEST(KeyPipelineKeys, TheBreakOutsideAKeyWaitAndTheWatchsKeys) {
  struct Case {
    const char* what;
    bool keyWait;
    std::vector<Input> inputs;
    Output expected;
  };
  const Key ctrlC = character(0x03);
  const Key ctrlPrtSc = named(KeyName::ctrlPrintScreen);
  const std::vector<Case> rows = {
      {"typed Ctrl+C during the search: the break, taken out",
       false,
       {typed(character('a')), typed(ctrlC), typed(character('b'))},
       {{character('a'), character('b')}, {WatchEvent::breakKey}}},
      {"typed Ctrl+C in an answer: the editor's key",
       true,
       {typed(character('a')), typed(ctrlC), typed(character('b'))},
       {{character('a'), ctrlC, character('b')}, {}}},
      {"a routed Ctrl+C held down during the search breaks once",
       false,
       {routed(std::nullopt, ctrlC, 3)},
       {{}, {WatchEvent::breakKey}}},
      {"a routed Ctrl+C held down in an answer is the key three times",
       true,
       {routed(std::nullopt, ctrlC, 3)},
       {{ctrlC, ctrlC, ctrlC}, {}}},
      {"the console's own break key, in an answer too",
       true,
       {routed(WatchEvent::breakKey, std::nullopt)},
       {{}, {WatchEvent::breakKey}}},
      {"typed stand-ins: Ctrl+P switches the echo and goes on, Ctrl+S pauses",
       true,
       {typed(character(0x10)), typed(character(0x13))},
       {{ctrlPrtSc}, {WatchEvent::printerEcho, WatchEvent::pause}}},
      {"a routed key is final: an Alt+keypad 19 is no pause",
       false,
       {routed(std::nullopt, character(0x13)), routed(std::nullopt, character(0x10))},
       {{character(0x13), character(0x10)}, {}}},
      {"a routed event with its key, held down: once",
       false,
       {routed(WatchEvent::printerEcho, ctrlPrtSc, 5)},
       {{ctrlPrtSc}, {WatchEvent::printerEcho}}},
      {"Ctrl+Z without job control is a key, also during the search",
       false,
       {typed(character(0x1A)), routed(std::nullopt, character(0x1A))},
       {{character(0x1A), character(0x1A)}, {}}},
      {"a press that gives nothing is no key",
       false,
       {routed(std::nullopt, std::nullopt), typed(character('x'))},
       {{character('x')}, {}}},
  };
  for (const Case& row : rows) {
    KeyPipeline pipeline(SuspendKey::none);
    std::optional<KeyPipeline::KeyWait> wait;
    if (row.keyWait) wait.emplace(pipeline);
    feedAll(pipeline, row.inputs);
    const Output out = decodeKeys(pipeline);
    EXPECT_EQ(out, row.expected) << row.what << ": " << describe(out);
    EXPECT_FALSE(pipeline.takeSuspend()) << row.what;
    EXPECT_FALSE(pipeline.inputWaiting()) << row.what;
  }
}

TEST(KeyPipelineKeys, ThePauseAndTheKeyThatEndsIt) {
  struct Case {
    const char* what;
    std::vector<Input> inputs;  // the first pause among them is the one held
    std::vector<Key> before;    // decoded ahead of the pause
    bool resumes;
    std::vector<Key> after;  // the keys the reader gets, the pause ended
  };
  const Input ctrlS = typed(character(0x13));
  const Input pauseKey = routed(WatchEvent::pause, std::nullopt);
  const std::vector<Case> rows = {
      {"the next key ends it and is taken out",
       {typed(character('1')), ctrlS, typed(character('x')), typed(character('2'))},
       {character('1')},
       true,
       {character('2')}},
      {"Insert does not end it and is dropped",
       {ctrlS, typed(named(KeyName::insert)), typed(character('y')), typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"nothing but Insert: still paused", {ctrlS, typed(named(KeyName::insert))}, {}, false, {}},
      {"typed Ctrl+S ends it as a key",
       {ctrlS, ctrlS, typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"typed Ctrl+P ends it as a key, the echo left as it was",
       {ctrlS, typed(character(0x10)), typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"typed Ctrl+C ends it, and no more",
       {ctrlS, typed(character(0x03)), typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"the console's own pause key does nothing during a pause",
       {pauseKey, pauseKey, typed(character('x')), typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"the console's own pause key alone: still paused", {pauseKey, pauseKey}, {}, false, {}},
      {"the console's break key ends it",
       {pauseKey, routed(WatchEvent::breakKey, std::nullopt), typed(character('2'))},
       {},
       true,
       {character('2')}},
      {"a held key ends it with its first press; its repeats go on",
       {pauseKey, routed(std::nullopt, character('x'), 3)},
       {},
       true,
       {character('x'), character('x')}},
  };
  for (const Case& row : rows) {
    KeyPipeline pipeline(SuspendKey::none);
    feedAll(pipeline, row.inputs);
    pipeline.decode(true);
    // Behind the pause nothing is decoded, also on a second call while the
    // event has not been taken.
    pipeline.decode(true);
    EXPECT_EQ(pipeline.takeEvent(), WatchEvent::pause) << row.what;
    EXPECT_EQ(pipeline.takeEvent(), std::nullopt) << row.what;
    std::vector<Key> before;
    while (const std::optional<Key> key = pipeline.takeKey()) before.push_back(*key);
    EXPECT_EQ(before, row.before) << row.what;
    EXPECT_EQ(pipeline.takeResumingKey(true), row.resumes) << row.what;
    const Output out = decodeKeys(pipeline);
    EXPECT_EQ(out.keys, row.after) << row.what << ": " << describe(out);
    EXPECT_TRUE(out.events.empty()) << row.what << ": " << describe(out);
  }
}

TEST(KeyPipelineKeys, DiscardDropsEveryKeyHeld) {
  KeyPipeline pipeline(SuspendKey::none);
  feedAll(pipeline, {typed(character('a')), typed(character(0x13)), typed(character('b')),
                     routed(std::nullopt, character('c'), 9)});
  pipeline.decode(true);
  ASSERT_TRUE(pipeline.keysWaiting());
  ASSERT_TRUE(pipeline.inputWaiting());
  pipeline.discard();
  EXPECT_FALSE(pipeline.keysWaiting());
  EXPECT_FALSE(pipeline.inputWaiting());
  EXPECT_EQ(pipeline.takeEvent(), std::nullopt);
  EXPECT_EQ(pipeline.keyRoom(), KeyPipeline::kKeyCapacity);
  // What is typed after the discard is read as usual.
  feedAll(pipeline, {typed(character('d'))});
  EXPECT_EQ(decodeKeys(pipeline), (Output{{character('d')}, {}}));
}

TEST(KeyPipelineKeys, TheBoundHoldsAndLosesNothing) {
  constexpr std::size_t kCapacity = KeyPipeline::kKeyCapacity;
  KeyPipeline pipeline(SuspendKey::none);
  std::size_t fed = 0;
  while (fed <= kCapacity && pipeline.feedKey(character('a'))) ++fed;
  EXPECT_EQ(fed, kCapacity);
  EXPECT_EQ(pipeline.keyRoom(), 0U);
  EXPECT_FALSE(pipeline.feedPress({std::nullopt, character('b')}));
  pipeline.decode(true);
  EXPECT_EQ(heldKeys(pipeline), kCapacity);
  EXPECT_EQ(pipeline.keyRoom(), kCapacity);
  // Behind the full keys a held key's repeats wait as one press, and go on
  // as keys are taken.
  ASSERT_TRUE(pipeline.feedPress({std::nullopt, character('b')}, 3 * kCapacity));
  ASSERT_TRUE(pipeline.feedKey(character('c')));
  pipeline.decode(true);
  EXPECT_EQ(pipeline.keyRoom(), kCapacity - 2);
  ASSERT_TRUE(pipeline.takeKey());
  pipeline.decode(true);
  EXPECT_EQ(heldKeys(pipeline), kCapacity);
  std::string read = "a";
  while (const std::optional<Key> key = pipeline.takeKey()) {
    read += static_cast<char>(key->code);
    pipeline.decode(true);
  }
  EXPECT_EQ(read, std::string(kCapacity, 'a') + std::string(3 * kCapacity, 'b') + "c");
  EXPECT_FALSE(pipeline.inputWaiting());
}

// The key wait: begun and ended once however deep the waits are nested,
// and ended when a break throws out of it.
TEST(KeyPipelineKeys, AKeyWaitIsHeldByItsOutermostGuard) {
  struct Listener final : KeyPipeline::KeyWaitListener {
    std::vector<bool> changes;
    void keyWaitChanged(bool waiting) override { changes.push_back(waiting); }
  } listener;
  KeyPipeline pipeline(SuspendKey::none);
  pipeline.setKeyWaitListener(&listener);
  try {
    const KeyPipeline::KeyWait outer(pipeline);
    {
      const KeyPipeline::KeyWait inner(pipeline);
      EXPECT_TRUE(pipeline.inKeyWait());
    }
    EXPECT_TRUE(pipeline.inKeyWait());
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(pipeline.inKeyWait());
  EXPECT_EQ(listener.changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zepra
