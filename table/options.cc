/*
 * Reads the argument list in one pass into TableOptions, stopping at the first usage error. Every
 * argument is taken as a request for help, an input, the "--" mark or an option, tested in that
 * order. An option is split into its name and an attached value, and the lambdas `value` and
 * `flag` then enforce whether it takes one. Words are turned into enumerators by the small tables
 * and bestColumn. The rule that ties the three sweep lists together is checked after the loop,
 * once all arguments are known.
 */
#include "table/options.h"

#include <array>
#include <utility>

#include "console/windows_help.h"

namespace zepra::table {
namespace {

// Lowers ASCII letters without regard to the locale and turns "-" into "_": "Wire-Length" becomes
// "wire_length".
std::string normalName(std::string_view name) {
  std::string normal(name);
  for (char& byte : normal) {
    if (byte == '-') byte = '_';
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return normal;
}

template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

constexpr std::array<Named<OutputFormat>, 5> kFormats{{{"csv", OutputFormat::csv},
                                                       {"tsv", OutputFormat::tsv},
                                                       {"jsonl", OutputFormat::jsonLines},
                                                       {"json-lines", OutputFormat::jsonLines},
                                                       {"table", OutputFormat::plain}}};
constexpr std::array<Named<FigureStyle>, 2> kFigureStyles{
    {{"report", FigureStyle::report}, {"shortest", FigureStyle::shortest}}};

// Compares exactly, case included, so "CSV" finds nothing; an unknown name gives nullopt and the
// caller words the error.
template <class Value, std::size_t kCount>
std::optional<Value> named(std::string_view name, const std::array<Named<Value>, kCount>& table) {
  for (const Named<Value>& entry : table)
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

}  // namespace

// The three short names are tried before the figures' own. Just the given name is normalized, so a
// figureName with a capital or a "-" could not be matched.
std::optional<Figure> bestColumn(std::string_view name) {
  const std::string normal = normalName(name);
  if (normal == "resistance") return Figure::resistanceOhm;
  if (normal == "overall_diameter") return Figure::overallDiameterMm;
  if (normal == "wire_length") return Figure::wireLengthM;
  for (std::size_t index = 0; index < kFigureCount; ++index) {
    // Relies on the enumerators of Figure running from 0 to kFigureCount - 1.
    const auto figure = static_cast<Figure>(index);
    if (normal == figureName(figure)) return figure;
  }
  return std::nullopt;
}

ParsedOptions parseOptions(std::span<const std::string> arguments, bool windowsHelp) {
  ParsedOptions parsed;
  TableOptions& options = parsed.options;
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size() && parsed.error.empty(); ++index) {
    const std::string& argument = arguments[index];
    if (windowsHelp && !optionsEnded && isWindowsHelpSpelling(argument)) {
      options.help = true;
      continue;
    }
    // Tested before "--", so a second "--" counts as an input. A lone "-" and an empty argument
    // are inputs too.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      options.inputs.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // The option's name and its value, if given in the same argument.
    std::string name;
    std::optional<std::string> attached;
    if (argument.starts_with("--")) {
      // Splits at the first "=", so a value may hold more of them. "--output=" attaches an empty
      // value, which is not the same as none. Without "=", substr runs to the end and the name is
      // the whole argument.
      const std::size_t equals = argument.find('=');
      name = argument.substr(0, equals);
      if (equals != std::string::npos) attached = argument.substr(equals + 1);
    } else {
      // A short option is two characters and the rest is its value: "-j4" gives "-j" and "4".
      name = argument.substr(0, 2);
      if (argument.size() > 2) attached = argument.substr(2);
    }
    // Taking the next argument advances the loop's own index, so that argument is not read again
    // as an option or input. It is taken whatever it looks like, even with a leading "-". Call
    // this at most once for an option.
    const auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (index + 1 < arguments.size()) return arguments[++index];
      parsed.error = "option " + name + " needs a value";
      return std::nullopt;
    };
    // Leaves the target alone when a value is attached, as in "--help=yes", and reports that
    // instead.
    const auto flag = [&](bool& target, bool setting) {
      if (attached) {
        parsed.error = "option " + name + " takes no value";
      } else {
        target = setting;
      }
    };
    if (name == "-h" || name == "--help") {
      flag(options.help, true);
    } else if (name == "--version") {
      flag(options.version, true);
    } else if (name == "-L" || name == "--inductance") {
      // The list is stored unread; a repeated option replaces the earlier list.
      if (auto list = value()) options.inductances = std::move(*list);
    } else if (name == "-w" || name == "--wire") {
      if (auto list = value()) options.wires = std::move(*list);
    } else if (name == "-f" || name == "--form") {
      if (auto list = value()) options.forms = std::move(*list);
    } else if (name == "--format") {
      if (auto format = value()) {
        options.format = named<OutputFormat>(*format, kFormats);
        if (!options.format)
          parsed.error = "unknown format \"" + *format + "\" (csv, tsv, jsonl or table)";
      }
    } else if (name == "--figures") {
      if (auto style = value()) {
        const auto figures = named<FigureStyle>(*style, kFigureStyles);
        if (figures) {
          options.figures = *figures;
        } else {
          parsed.error = "unknown figures \"" + *style + "\" (report or shortest)";
        }
      }
    } else if (name == "--best") {
      if (auto column = value()) {
        options.best = bestColumn(*column);
        if (!options.best)
          parsed.error = "--best: unknown column \"" + *column +
                         "\" (resistance, overall_diameter, wire_length or a figure's column)";
      }
    } else if (name == "-j" || name == "--jobs") {
      if (auto jobs = value()) {
        unsigned count = 0;
        // At most four characters keep the count within 9999, so it cannot overflow. Leading zeros
        // pass ("0008" is 8), while a sign or a blank fails the digit test.
        bool good = !jobs->empty() && jobs->size() <= 4;
        for (const char byte : *jobs) {
          good = good && byte >= '0' && byte <= '9';
          if (good) count = count * 10 + static_cast<unsigned>(byte - '0');
        }
        // Zero is refused because jobs == 0 already stands for the option not being given.
        if (!good || count == 0) {
          parsed.error = "--jobs: \"" + *jobs + "\" is no whole number from 1 to 9999";
        } else {
          options.jobs = count;
        }
      }
    } else if (name == "-o" || name == "--output") {
      if (auto file = value()) options.output = std::move(*file);
    } else if (name == "--no-header") {
      flag(options.header, false);
    } else if (name == "--progress" || name == "--no-progress") {
      // `flag` needs a plain bool, while the option is an optional whose empty state means that
      // neither spelling was given.
      bool on = false;
      flag(on, name == "--progress");
      options.progress = on;
    } else {
      parsed.error = "unknown option " + name;
    }
  }
  // A request for help or the version is honoured even beside an incomplete sweep.
  if (!parsed.error.empty() || options.help || options.version) return parsed;
  // Counts which lists were given, not what they hold: "--wire=" counts as given.
  const int sweeps = int{options.inductances.has_value()} + int{options.wires.has_value()} +
                     int{options.forms.has_value()};
  if (sweeps != 0 && sweeps != 3)
    parsed.error = "a sweep needs all three of --inductance, --wire and --form";
  return parsed;
}

}  // namespace zepra::table
