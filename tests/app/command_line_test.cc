// The command line: which arguments are requests, and what is printed for them.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zepra {
namespace {

// One expectation of the table below; the vector stands in for argv, so the argument under test is
// at index 1.
struct RequestCase {
  std::vector<const char*> arguments;  // argv, the program's name first
  CommandLineRequest expected;
};

// The first argument after the name decides alone: "--help --version" is usage, "--version --help"
// is version, and "x --help" is none because "--help" comes second. The match is exact and covers
// the whole word, so "--HELP", "--help=" and "--versio" are none too. An empty list has to be
// handled like a lone program name.
TEST(CommandLineRequestTest, OnlyTheFirstArgumentIsRead) {
  const RequestCase cases[] = {
      {{"zepra"}, CommandLineRequest::none},
      {{}, CommandLineRequest::none},  // argc 0: no name at all
      {{"zepra", "--help"}, CommandLineRequest::usage},
      {{"zepra", "-h"}, CommandLineRequest::usage},
      {{"zepra", "--version"}, CommandLineRequest::version},
      {{"zepra", "--help", "--version"}, CommandLineRequest::usage},
      {{"zepra", "--version", "--help"}, CommandLineRequest::version},
      // Anything else is ignored, as the dialogue always ignored it.
      {{"zepra", "x", "--help"}, CommandLineRequest::none},
      {{"zepra", "-help"}, CommandLineRequest::none},
      {{"zepra", "--HELP"}, CommandLineRequest::none},
      {{"zepra", "--help="}, CommandLineRequest::none},
      {{"zepra", "-v"}, CommandLineRequest::none},
      {{"zepra", "-V"}, CommandLineRequest::none},
      {{"zepra", "--versio"}, CommandLineRequest::none},
      {{"zepra", ""}, CommandLineRequest::none},
      {{"zepra", "-"}, CommandLineRequest::none},
      {{"zepra", "--"}, CommandLineRequest::none},
  };
  for (const RequestCase& c : cases) {
    // Brackets make an empty argument visible in a failure message: {"zepra", ""} is shown as
    // [zepra][] and cannot be mistaken for {"zepra"}.
    std::string shown;
    for (const char* argument : c.arguments) shown.append("[").append(argument).append("]");
    // The style is left to its default here, and the table holds no spelling such as "/?" whose
    // result the next test shows to depend on the style.
    EXPECT_EQ(commandLineRequest(c.arguments), c.expected) << shown;
  }
}

// On Windows "/?", "-?", "/h" and "/help" (in any case) ask for the usage
// as well; elsewhere they are arguments like any other, and ignored.
TEST(CommandLineRequestTest, WindowsHelpSpellingsAreTheUsageOnWindowsOnly) {
  // Each row carries the result for both styles, and the loop passes the style explicitly, so both
  // columns are checked whatever system runs the test. Under the Windows style case is ignored
  // after a slash, as "/H" and "/HELP" show, while "-H" stays none. Whole words count there too:
  // "/he", "/helpx" and "-?x" are none.
  const struct {
    std::vector<const char*> arguments;
    CommandLineRequest windows;
    CommandLineRequest posix;
  } cases[] = {
      {{"zepra", "/?"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/?", "--version"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "--help"}, CommandLineRequest::usage, CommandLineRequest::usage},
      {{"zepra", "--version"}, CommandLineRequest::version, CommandLineRequest::version},
      {{"zepra", "-?"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/h"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/H"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/help"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/HELP"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "/Help", "x"}, CommandLineRequest::usage, CommandLineRequest::none},
      {{"zepra", "-h"}, CommandLineRequest::usage, CommandLineRequest::usage},
      {{"zepra", "/"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "/he"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "/helpx"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "/??"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "-?x"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "-H"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "--h"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "-v"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "/v"}, CommandLineRequest::none, CommandLineRequest::none},
      {{"zepra", "x", "/?"}, CommandLineRequest::none, CommandLineRequest::none},
  };
  for (const auto& c : cases) {
    // The failure message reads arguments[1], so a row added to this table needs at least two
    // entries, unlike the table of the test above, which has rows with one and with none.
    EXPECT_EQ(commandLineRequest(c.arguments, CommandLineStyle::windows), c.windows) << c.arguments[1];
    EXPECT_EQ(commandLineRequest(c.arguments, CommandLineStyle::posix), c.posix) << c.arguments[1];
  }
}

// ZEPRA_VERSION is joined to its neighbours as adjacent string literals, so it has to be defined
// as a quoted literal. The expected text then follows the version without an edit here.
TEST(CommandLineAnswerTest, VersionIsTheNameAndTheProjectVersion) {
  EXPECT_EQ(commandLineAnswer(CommandLineRequest::version, englishTexts()),
            "zepra " ZEPRA_VERSION "\n");
  EXPECT_EQ(commandLineAnswer(CommandLineRequest::version, russianTexts()),
            "zepra-ru " ZEPRA_VERSION "\n");
}

TEST(CommandLineAnswerTest, UsageOfTheEnglishEdition) {
  // The whole text is compared, so any change of wording or spacing has to be made here as well.
  // In the printf line "\\n" stands for a backslash and an n in the output: the shell's printf,
  // not this program, turns them into line ends, giving the answers 1, 0.5 and 20 in the order the
  // dialogue asks for them.
  EXPECT_EQ(commandLineAnswer(CommandLineRequest::usage, englishTexts(), CommandLineStyle::posix),
            "Usage: zepra [--help | --version]\n"
            "Designs a multi-layer air-core coil by Wheeler's formula: it asks for the\n"
            "inductance in millihenries, the diameter of the wire and the diameter of\n"
            "the coil form in millimetres, then prints the finished coil.\n"
            "Each answer is a plain number with a decimal point and no unit: 0.1 for\n"
            "100 uH, .5, 1.5E-3; a comma or a unit (0,5  100u  10 mH) is refused.\n"
            "The answers can come from a pipe, one a line:\n"
            "  printf '1\\n0.5\\n20\\n' | zepra\n"
            "\n"
            "  -h, --help   show this usage and end\n"
            "  --version    show the version and end\n"
            "\n"
            "Any other argument is ignored. The manual page: man zepra\n");
}

// On Windows the usage speaks of cmd and PowerShell and of the README
// that comes with the program, not of printf and man.
TEST(CommandLineAnswerTest, UsageOnWindows) {
  // The English text is compared whole; of the Russian edition's Windows text the test looks for
  // the lines that differ by edition: the code page note and the two commands with its program
  // name.
  EXPECT_EQ(commandLineAnswer(CommandLineRequest::usage, englishTexts(), CommandLineStyle::windows),
            "Usage: zepra [/? | --help | --version]\n"
            "Designs a multi-layer air-core coil by Wheeler's formula: it asks for the\n"
            "inductance in millihenries, the diameter of the wire and the diameter of\n"
            "the coil form in millimetres, then prints the finished coil.\n"
            "Each answer is a plain number with a decimal point and no unit: 0.1 for\n"
            "100 uH, .5, 1.5E-3; a comma or a unit (0,5  100u  10 mH) is refused.\n"
            "The answers can come from a file, one a line; in cmd:\n"
            "  zepra < answers.txt > coil.txt\n"
            "in cmd or PowerShell:\n"
            "  type answers.txt | zepra\n"
            "\n"
            "  /?, /h, /help, -?, -h, --help   show this usage and end\n"
            "  --version                       show the version and end\n"
            "\n"
            "Any other argument is ignored. More in README.txt, which comes with it.\n");
  const std::string russian =
      commandLineAnswer(CommandLineRequest::usage, russianTexts(), CommandLineStyle::windows);
  // The line breaks at both ends of the sought text make it match a complete line, not a part of a
  // longer one.
  EXPECT_NE(russian.find("\nThis is the Russian edition; its texts are in code page 866.\n"),
            std::string::npos) << russian;
  EXPECT_NE(russian.find("  zepra-ru < answers.txt > coil.txt\n"), std::string::npos) << russian;
  EXPECT_NE(russian.find("  type answers.txt | zepra-ru\n"), std::string::npos) << russian;
}

TEST(CommandLineAnswerTest, UsageOfTheRussianEditionNamesItsPageAndCodePage) {
  const std::string usage =
      commandLineAnswer(CommandLineRequest::usage, russianTexts(), CommandLineStyle::posix);
  // rfind with position 0 can match at the very start alone, so this is a test for a prefix; a
  // match further on gives npos, not 0.
  EXPECT_EQ(usage.rfind("Usage: zepra-ru [--help | --version]\n", 0), 0U) << usage;
  EXPECT_NE(usage.find("\nThis is the Russian edition; its texts are in code page 866.\n"),
            std::string::npos) << usage;
  EXPECT_NE(usage.find("| zepra-ru\n"), std::string::npos) << usage;
  const std::string end = "The manual page: man zepra-ru\n";
  // This has to stop the test: if usage were shorter than the 30 characters of `end`, the unsigned
  // subtraction below would wrap round and substr would throw std::out_of_range instead of
  // reporting a mismatch.
  ASSERT_GE(usage.size(), end.size());
  EXPECT_EQ(usage.substr(usage.size() - end.size()), end);
}

TEST(CommandLineAnswerTest, UsageFitsAnEightyColumnTerminalInPlainAscii) {
  // The pairs hold addresses, so the texts themselves are not copied. All four must have the same
  // pair type for the braced list to be usable in the loop.
  for (const auto& [edition, style] :
       {std::pair{&englishTexts(), CommandLineStyle::posix},
        std::pair{&russianTexts(), CommandLineStyle::posix},
        std::pair{&englishTexts(), CommandLineStyle::windows},
        std::pair{&russianTexts(), CommandLineStyle::windows}}) {
    const std::string usage = commandLineAnswer(CommandLineRequest::usage, *edition, style);
    const std::string_view program = edition->programName;
    std::size_t column = 0;
    for (const char c : usage) {
      // The range from space to '~' shuts out tabs, carriage returns and the letters of code page
      // 866. It does so whether char is signed or not, as a byte above 0x7F is then either
      // negative or greater than '~'. The cast makes the message give the byte's number, not an
      // unprintable character.
      EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << program << ": byte " << static_cast<int>(c);
      // column is the number of characters since the last line break, so a line of 79 passes and
      // one of 80 fails, which leaves the last column of the terminal free.
      column = c == '\n' ? 0 : column + 1;
      EXPECT_LE(column, 79U) << program;
    }
    EXPECT_EQ(usage.back(), '\n');
  }
}

// A plain `zepra` gives this request; its answer has no text at all, not even a line break.
TEST(CommandLineAnswerTest, NoRequestNoText) {
  EXPECT_EQ(commandLineAnswer(CommandLineRequest::none, englishTexts()), "");
}

}  // namespace
}  // namespace zepra
