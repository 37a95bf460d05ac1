#pragma once
// The command line of both programs. The dialogue takes no arguments; the
// only ones read are a request for the usage or for the version, which is
// answered on standard output instead of a run. Every other command line is
// ignored and the run goes on, so that callers that pass arguments keep
// working.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/edition_texts.h"

namespace zepra {

// The conventions of the system the program runs on: on Windows "/?", "-?",
// "/h" and "/help" (in any case) ask for the usage too, and the usage
// speaks of cmd and PowerShell.
enum class CommandLineStyle { posix, windows };
#ifdef _WIN32
inline constexpr CommandLineStyle kHostCommandLineStyle = CommandLineStyle::windows;
#else
inline constexpr CommandLineStyle kHostCommandLineStyle = CommandLineStyle::posix;
#endif

// What the first argument after the program's name asks for:
// "--help" or "-h" (and the Windows spellings above) the usage, "--version" the
// version, anything else (or no argument) nothing. Arguments after the
// first are not looked at.
enum class CommandLineRequest { none, usage, version };
CommandLineRequest commandLineRequest(std::span<const char* const> arguments,
                                      CommandLineStyle style = kHostCommandLineStyle);

// The answer to a request, in ASCII with LF line ends: for `usage` a short
// account of the edition's program (with the edition's own note) that says
// what an answer may be, how to give answers from a file and where to read
// more (its manual page; on Windows the README.txt that comes with it), for
// `version` the line "<program> <project version>". Empty for `none`.
std::string commandLineAnswer(CommandLineRequest request, const EditionTexts& edition,
                              CommandLineStyle style = kHostCommandLineStyle);

// For main: when the command line `argv` (argc entries) is a request, writes
// the answer to standard output and gives the exit code (0, or 1 when the
// answer could not be written, after "<program>: write error: <reason>" on
// standard error); otherwise nothing, and the run follows.
std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const EditionTexts& edition);

}  // namespace zepra
