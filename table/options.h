#pragma once
// zepra-table's command line, read without any system call.
//
//   zepra-table [OPTION]... [FILE]...
//   -L, --inductance LIST  -w, --wire LIST  -f, --form LIST   (sweep.h)
//   --format csv|tsv|jsonl|table   --figures report|shortest
//   --best COLUMN   -j, --jobs N   -o, --output FILE   --no-header
//   --progress / --no-progress     -h, --help   --version
// A FILE of "-" is standard input; with neither a FILE nor a sweep the rows
// come from standard input. Options take their value as the next argument or
// after "=" ("--format=tsv", "-j4" too); "--" ends the options.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/design_row.h"
#include "table/figure_text.h"

namespace zepra::table {

enum class OutputFormat : unsigned char { csv, tsv, jsonLines, plain };

// The figure columns --best may name: each figure's column name, and
// "resistance", "overall_diameter", "wire_length" for the three usual ones
// (with "-" for "_" too).
std::optional<Figure> bestColumn(std::string_view name);

struct TableOptions {
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;  // files; "-" is standard input
  std::optional<std::string> inductances, wires, forms;
  std::optional<OutputFormat> format;  // none: the plain table on a terminal, CSV otherwise
  FigureStyle figures = FigureStyle::report;
  std::optional<Figure> best;
  std::optional<std::string> output;
  unsigned jobs = 0;  // 0: one a core
  bool header = true;
  std::optional<bool> progress;  // none: when standard error is a terminal
};

struct ParsedOptions {
  TableOptions options;
  std::string error;  // a usage error, one line; empty when read
};

// `arguments` without the program's name. `windowsHelp`: the spellings of
// Windows programs ask for help too ("/?", "-?", "/h", "/help": windows_help.h),
// as they do of zepra.
ParsedOptions parseOptions(std::span<const std::string> arguments, bool windowsHelp);

}  // namespace zepra::table
