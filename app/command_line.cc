/*
 * Turns the first argument into a request, the request into a text, and the text into output with
 * an exit code. Working out the request and building its text touch no stream and take the style
 * as a parameter, so either system's usage can be produced on any host. Only answerCommandLine
 * writes, always in the host's style, and its empty result is what lets main go on to the
 * dialogue.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/windows_help.h"

namespace zepra {
namespace {

constexpr std::string_view kVersion = ZEPRA_VERSION;

// What an answer may be, and the refusals a newcomer meets first.
constexpr std::string_view kAnswersLine =
    "Each answer is a plain number with a decimal point and no unit: 0.1 for\n"
    "100 uH, .5, 1.5E-3; a comma or a unit (0,5  100u  10 mH) is refused.\n";

}  // namespace

CommandLineRequest commandLineRequest(std::span<const char* const> arguments,
                                      CommandLineStyle style) {
  // The null test has to come before the string_view below, since building one from a null pointer
  // is undefined. A size below 2 also covers an argc of 0, where even the program's name is
  // absent.
  if (arguments.size() < 2 || arguments[1] == nullptr) return CommandLineRequest::none;
  const std::string_view first = arguments[1];
  if (first == "--help" || first == "-h") return CommandLineRequest::usage;
  // The Windows spellings count in that style alone: under posix "/?" falls through to none and
  // the run goes on.
  if (style == CommandLineStyle::windows && isWindowsHelpSpelling(first))
    return CommandLineRequest::usage;
  if (first == "--version") return CommandLineRequest::version;
  return CommandLineRequest::none;
}

std::string commandLineAnswer(CommandLineRequest request, const EditionTexts& edition,
                              CommandLineStyle style) {
  const std::string_view program = edition.programName;
  const bool windows = style == CommandLineStyle::windows;
  std::string text;
  switch (request) {
    case CommandLineRequest::none: break;
    case CommandLineRequest::version:
      text.append(program).append(" ").append(kVersion).append("\n");
      break;
    case CommandLineRequest::usage:
      text.append("Usage: ").append(program).append(windows ? " [/? | --help | --version]\n"
                                                            : " [--help | --version]\n");
      text.append(
          "Designs a multi-layer air-core coil by Wheeler's formula: it asks for the\n"
          "inductance in millihenries, the diameter of the wire and the diameter of\n"
          "the coil form in millimetres, then prints the finished coil.\n");
      text.append(kAnswersLine);
      text.append(edition.usageNote);
      if (windows) {
        // cmd redirects both ways; PowerShell has no "<" but pipes a file.
        const std::string name(program);
        text.append("The answers can come from a file, one a line; in cmd:\n  ")
            .append(name +
                    " < answers.txt > coil.txt\nin cmd or PowerShell:\n  type answers.txt | ")
            .append(name)
            .append(
                "\n\n"
                "  /?, /h, /help, -?, -h, --help   show this usage and end\n"
                "  --version                       show the version and end\n\n"
                "Any other argument is ignored. More in README.txt, which comes with it.\n");
        break;
      }
      // Reached in the posix style only, as the Windows branch has left the switch. The doubled
      // backslashes put \n in the text for the shell's printf to expand, so the example gives
      // three answers in the order asked: 1 mH, a 0.5 mm wire, a 20 mm form.
      text.append("The answers can come from a pipe, one a line:\n  printf '1\\n0.5\\n20\\n' | ")
          .append(program)
          .append(
              "\n\n"
              "  -h, --help   show this usage and end\n"
              "  --version    show the version and end\n\n"
              "Any other argument is ignored. The manual page: man ")
          .append(program)
          .append("\n");
      break;
  }
  return text;
}

std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const EditionTexts& edition) {
  const CommandLineRequest request =
      commandLineRequest(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
  if (request == CommandLineRequest::none) return std::nullopt;
  const std::string text = commandLineAnswer(request, edition);
  // Cleared so that a value left by some earlier call is not reported as the reason for a failed
  // write.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush is part of the test because fwrite may only have filled stdio's buffer; a full disk
  // can first show here.
  if (written && std::fflush(stdout) == 0) return 0;
  // As common tools do: the reason on standard error, and a failure.
  const int error = errno != 0 ? errno : EIO;
  const std::string_view program = edition.programName;
  // The precision passes the length, since a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(program.size()), program.data(),
               std::strerror(error));
  return 1;
}

}  // namespace zepra
