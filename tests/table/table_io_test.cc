// The table's readers and writers: rows of CSV and TSV, value lists and
// sweeps, the command line, the output formats and --best.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/arithmetic_mode.h"
#include "table/input_rows.h"
#include "table/options.h"
#include "table/row_output.h"
#include "table/sweep.h"
#include "table/table_run.h"

namespace zepra::table {
namespace {

// Rows as "a|b|c" or the error.
std::vector<std::string> shown(const std::vector<InputRow>& rows) {
  std::vector<std::string> texts;
  // A row with an error shows the error alone. The bars keep blanks at the ends of a field
  // visible, as in "1|0,5| 20 ".
  for (const InputRow& row : rows)
    texts.push_back(row.error.empty() ? row.answers.inductanceMh + "|" + row.answers.wireDiameterMm +
                                            "|" + row.answers.formDiameterMm
                                      : row.error);
  return texts;
}

// Reads each text under the name "f", which then starts every error. A faulty row yields its error
// in its own place and the rows after it are still read, so most faulty cases carry a good row
// behind the bad one.
TEST(InputRows, FormsAndFaults) {
  using Rows = std::vector<std::string>;
  // Texts with zero bytes are given with their length, as a plain literal would end at the first
  // one; the literals are split where a digit after \0 would be taken into the escape. With tabs
  // between the fields a comma stays part of its field, as in "0,5". In the UTF-16 cases U+00B5
  // arrives as the byte E6, and U+0410 as a question mark.
  const struct {
    std::string text;
    Rows rows;
  } cases[] = {
      {"1,0.5,20\n2,0.5,20", {"1|0.5|20", "2|0.5|20"}},
      {"1,0.5,20\r\n2,0.5,20\r\n", {"1|0.5|20", "2|0.5|20"}},
      {"\xEF\xBB\xBFinductance,wire,form\r\n1,0.5,20\r\n", {"1|0.5|20"}},
      {"L (mH)\tw (mm)\tf (mm)\n1\t0,5\t 20 \n", {"1|0,5| 20 "}},
      {"\"1\",\"0,5\",\"a\"\"b\"\n", {"1|0,5|a\"b"}},
      {"1,0.5\n1,0.5,20\n", {"f: row 1: 3 fields expected (inductance, wire, form), 2 found",
                              "1|0.5|20"}},
      {"1,0.5,20,4\n", {"f: row 1: 3 fields expected (inductance, wire, form), 4 found"}},
      {"1,0.5,20\n\n   \n1,0.5,20\n",
       {"1|0.5|20", "f: row 2: an empty row", "f: row 3: a blank row", "1|0.5|20"}},
      {"1,\"0.5,20\n2,0.5,20\n", {"f: row 1, field 2: an unterminated quote", "2|0.5|20"}},
      {"1,\"0.5\"x,20\n", {"f: row 1, field 2: text after a closing quote"}},
      {std::string("1,0.5,2\0" "0\n1,1,1\n", 16), {"f: row 1, field 3: a NUL byte", "1|1|1"}},
      {"1,0.5," + std::string(1 << 20, '7') + "\n1,1,1",
       {"f: row 1, field 3: a field longer than 4096 bytes", "1|1|1"}},
      // UTF-16 with its mark, either endianness, as zepra reads it.
      {std::string("\xFF\xFEL\0,\0w\0,\0f\0\r\0\n\0" "1\0,\0.\0" "5\0,\0\xB5\0\r\0\n\0", 32),
       {"1|.5|\xE6"}},
      {std::string("\xFE\xFF\0" "1\0,\0" "2\0,\x04\x10", 12), {"1|2|?"}},
      // A first row with a number in it is data, not a header.
      {"1,wire,form\n", {"1|wire|form"}},
  };
  // Only the first 40 bytes name the case, which keeps the megabyte-long field out of the message.
  for (const auto& entry : cases) EXPECT_EQ(shown(readInputRows(entry.text, "f")), entry.rows) << entry.text.substr(0, 40);
  // The name "-" is written out as "standard input" in errors.
  EXPECT_EQ(shown(readInputRows("1,2\n", "-")),
            Rows{"standard input: row 1: 3 fields expected (inductance, wire, form), 2 found"});
}

// Plain items keep their text, blanks and suffixes included, while the values of ranges and series
// are written anew: 1e-3 comes out as 0.001.
TEST(Sweep, ListsRangesAndSeries) {
  using Values = std::vector<std::string>;
  // A range holds its end only if a step lands on it: 10..30:7 stops at 24, since 31 is past 30.
  // With @2 each value is the one before times the square root of 10, so 1 is followed by
  // 3.162278. A series gives its members between the two ends: E6:0.5..1.2 gives 0.68 and 1, and
  // the item after the comma adds the 3.
  const struct {
    std::string list;
    Values values;
  } cases[] = {
      {"0.1,0.22,0.47", {"0.1", "0.22", "0.47"}},
      {"1E3,&H10,2.5#, 20", {"1E3", "&H10", "2.5#", " 20"}},
      {"0.1..0.3:0.05", {"0.1", "0.15", "0.2", "0.25", "0.3"}},
      {"10..30:7", {"10", "17", "24"}},
      {"1..-1:-0.5", {"1", "0.5", "0", "-0.5", "-1"}},
      {"1e-3..3e-3:1e-3", {"0.001", "0.002", "0.003"}},
      {"1..100@2", {"1", "3.162278", "10", "31.62278", "100"}},
      {"100..10@1", {"100", "10"}},
      {"E6:1..10", {"1", "1.5", "2.2", "3.3", "4.7", "6.8", "10"}},
      {"E12:0.1..0.3", {"0.1", "0.12", "0.15", "0.18", "0.22", "0.27"}},
      {"e24:18..22", {"18", "20", "22"}},
      {"E6:0.5..1.2,3", {"0.68", "1", "3"}},
  };
  for (const auto& entry : cases) {
    const ValueList list = expandValues(entry.list);
    EXPECT_EQ(list.error, "") << entry.list;
    EXPECT_EQ(list.values, entry.values) << entry.list;
  }
  // One decade of E24 has 24 values, and the upper end 10 is the 25th.
  EXPECT_EQ(expandValues("E24:1..10").values.size(), 25U);
}

// An error quotes the item and then gives the reason; the whole text is compared, so a changed
// wording fails here.
TEST(Sweep, BadLists) {
  // A logarithmic range takes its direction from its ends, so 1..10@-2 is refused although
  // 100..10@1 may run downward. A series may not run downward at all. The last case asks for 10^18
  // + 1 values, so it must be refused without building them.
  const struct {
    std::string list;
    std::string error;
  } cases[] = {
      {"1..2:0", "\"1..2:0\": a zero step"},
      {"1..2:-1", "\"1..2:-1\": a step whose sign leads away from the end"},
      {"2..1:0.5", "\"2..1:0.5\": a step whose sign leads away from the end"},
      {"1..10@0", "\"1..10@0\": a zero step"},
      {"1..10@-2", "\"1..10@-2\": a step whose sign leads away from the end"},
      {"1..10@1.5", "\"1..10@1.5\": values a decade must be a whole number"},
      {"0..10@3", "\"0..10@3\": a logarithmic range needs positive ends"},
      {"1..2", "\"1..2\": a range needs a step: A..B:STEP or A..B@PER_DECADE"},
      {"&H1..2:1", "\"&H1..2:1\": a range's ends must be plain decimal numbers"},
      {"1..2:x", "\"1..2:x\": a range's step must be a plain decimal number"},
      {"E12:10..1", "\"E12:10..1\": a series runs upward: its first end must not be above its second"},
      {"E6:1..10:1", "\"E6:1..10:1\": a series takes no step"},
      {"E6:-1..10", "\"E6:-1..10\": a series needs positive ends"},
      {"0..1e18:1", "\"0..1e18:1\": more than 1000000 values"},
  };
  for (const auto& entry : cases) EXPECT_EQ(expandValues(entry.list).error, entry.error);
}

// The form changes fastest, then the wire, then the inductance. With 2, 3 and 2 values, index 7 is
// 1 * 6 + 0 * 2 + 1: the second inductance, the first wire and the second form, "2ay".
TEST(Sweep, CrossProductOrderAndLimit) {
  const ValueList l = expandValues("1,2"), w = expandValues("a,b,c"), f = expandValues("x,y");
  std::vector<std::string> rows;
  // 2 * 3 * 2 values make 12 rows. The letters are never read as numbers here; sweepRow only picks
  // texts.
  for (std::size_t index = 0; index < 12; ++index) {
    const RowAnswers row = sweepRow(l, w, f, index);
    rows.push_back(row.inductanceMh + row.wireDiameterMm + row.formDiameterMm);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1ax", "1ay", "1bx", "1by", "1cx", "1cy", "2ax",
                                            "2ay", "2bx", "2by", "2cx", "2cy"}));
  // Exactly the limit is allowed. Above it the count stays at one past the limit, whether the
  // product is two million or 10^18.
  EXPECT_EQ(sweepRowCount(1000, 1000, 1), kMaxSweepRows);
  EXPECT_EQ(sweepRowCount(1000, 1000, 2), kMaxSweepRows + 1);
  EXPECT_EQ(sweepRowCount(1'000'000, 1'000'000, 1'000'000), kMaxSweepRows + 1);

  // Each list is far below the limit for itself; only the product, 1010000, is over it. The
  // options are filled in directly, so the refusal is openRun's.
  TableOptions options;
  options.inductances = "1..100:1";
  options.wires = "1..100:1";
  options.forms = "1..101:1";
  EXPECT_EQ(openRun(options, {}, {}).error, "the sweep has 100 x 100 x 101 rows, more than 1000000");
}

// The platform is an argument, so the rules of both can be tested on either one.
ParsedOptions parse(std::vector<std::string> arguments, bool windows = false) {
  return parseOptions(arguments, windows);
}

TEST(Options, ReadAndRefused) {
  // Covers a value as its own argument, after an equals sign and joined to a short option. After
  // "--" an argument with a leading dash is a file.
  const ParsedOptions good = parse({"-L", "1,2", "--wire=0.5", "-f20", "--format", "jsonl",
                                    "--best", "overall-diameter", "-j4", "-o", "out.csv", "--",
                                    "-rows.csv"});
  // Stops the test on an error, since the lines below dereference options that would then be
  // unset.
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(*good.options.inductances, "1,2");
  EXPECT_EQ(*good.options.wires, "0.5");
  EXPECT_EQ(*good.options.forms, "20");
  EXPECT_EQ(*good.options.format, OutputFormat::jsonLines);
  EXPECT_EQ(*good.options.best, Figure::overallDiameterMm);
  EXPECT_EQ(good.options.jobs, 4U);
  EXPECT_EQ(*good.options.output, "out.csv");
  EXPECT_EQ(good.options.inputs, std::vector<std::string>{"-rows.csv"});
  // The same argument asks for help on Windows and names a file elsewhere.
  EXPECT_TRUE(parse({"/?"}, true).options.help);
  EXPECT_EQ(parse({"/?"}).options.inputs, std::vector<std::string>{"/?"});

  // An error may name the long option although the short one was typed: "-j 0" is reported as
  // --jobs. The last case leaves out the form, and two of the three lists make no sweep.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--colour"}, "unknown option --colour"},
      {{"-x"}, "unknown option -x"},
      {{"--format", "xml"}, "unknown format \"xml\" (csv, tsv, jsonl or table)"},
      {{"--format"}, "option --format needs a value"},
      {{"--figures=all"}, "unknown figures \"all\" (report or shortest)"},
      {{"--best", "price"},
       "--best: unknown column \"price\" (resistance, overall_diameter, wire_length or a figure's column)"},
      {{"-j", "0"}, "--jobs: \"0\" is no whole number from 1 to 9999"},
      {{"--no-header=1"}, "option --no-header takes no value"},
      {{"-L", "1", "-w", "1"}, "a sweep needs all three of --inductance, --wire and --form"},
  };
  for (const auto& entry : cases) EXPECT_EQ(parse(entry.arguments).error, entry.error);
}

// On Windows zepra-table takes zepra's spellings of a request for help
// anywhere before "--"; elsewhere "/..." names a file and "-?" is no option.
TEST(Options, WindowsHelpSpellingsAsZepras) {
  // Letter case does not matter, but the word must be whole: "/HeLp" asks for help, "/he" and
  // "/helpx" are files. "-?x" is no request either, and its error names just the first letter of
  // the group, "-?".
  const struct {
    std::vector<std::string> arguments;
    bool windowsHelp;
    // Where windowsHelp is false, the same error is expected on Windows too.
    std::string posixError;  // empty: read, the argument a file
  } cases[] = {
      {{"/?"}, true, ""},
      {{"-?"}, true, "unknown option -?"},
      {{"/h"}, true, ""},
      {{"/H"}, true, ""},
      {{"/help"}, true, ""},
      {{"/HeLp"}, true, ""},
      {{"rows.csv", "/help"}, true, ""},
      {{"--", "/?"}, false, ""},
      {{"/he"}, false, ""},
      {{"/helpx"}, false, ""},
      {{"/??"}, false, ""},
      {{"/"}, false, ""},
      {{"-?x"}, false, "unknown option -?"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.arguments.back());
    const ParsedOptions windows = parse(entry.arguments, true);
    EXPECT_EQ(windows.options.help, entry.windowsHelp);
    // For a request for help only the flag is checked, not the error or the inputs.
    if (!entry.windowsHelp) {
      EXPECT_EQ(windows.error, entry.posixError);
      if (entry.posixError.empty()) {
        EXPECT_EQ(windows.options.inputs.back(), entry.arguments.back());
      }
    }
    // Without the Windows rules none of these spellings may set the help flag.
    const ParsedOptions posix = parse(entry.arguments);
    EXPECT_FALSE(posix.options.help);
    EXPECT_EQ(posix.error, entry.posixError);
    if (entry.posixError.empty()) {
      EXPECT_EQ(posix.options.inputs.back(), entry.arguments.back());
    }
  }
}

// Takes the arguments through parsing, opening and writing, and returns the complete output as one
// string, so that a test can compare it byte for byte.
std::string rowsOf(const std::vector<std::string>& arguments, const std::string& input = "") {
  setArithmeticMode();
  const ParsedOptions parsed = parseOptions(arguments, false);
  EXPECT_EQ(parsed.error, "");
  // CSV is used when the arguments name no format.
  OutputStyle style{.format = parsed.options.format.value_or(OutputFormat::csv),
                    .figures = parsed.options.figures};
  std::vector<InputText> inputs;
  // "-" stands for standard input. A sweep passes no input text, so an empty string adds no entry.
  if (!input.empty()) inputs.push_back({"-", input});
  OpenedRun opened = openRun(parsed.options, style, inputs);
  EXPECT_EQ(opened.error, "");
  StepGate gate;
  // The output is the header, the pieces from next until the run is done, and what finish returns,
  // joined in this order.
  std::string text = opened.run->header();
  while (!opened.run->done()) text += opened.run->next(2, gate);
  return text + opened.run->finish();
}

TEST(Output, EachFormat) {
  // The wire list "0.5,0,5" holds three values, 0.5, 0 and 5, not decimal commas. The middle one
  // makes a failed row between two designed ones.
  const std::vector<std::string> sweep{"-L", "1", "-w", "0.5,0,5", "-f", "20"};
  const std::string header =
      "target_mh,wire_mm,form_mm,layers,turns,turns_per_layer,overall_diameter_mm,"
      "mean_diameter_mm,depth_mm,length_mm,wire_length_m,inductance_mh,resistance_ohm,status,"
      "detail\r\n";
  // A failed row leaves its ten figure fields empty, so the status stays in its column. CSV rows
  // end in CR LF, TSV rows in a line feed alone.
  EXPECT_EQ(rowsOf(sweep),
            header +
                "1,0.5,20,6,269,44,26,23,3,22.41667,19.43703,1.002192,1.706919,designed,\r\n"
                "1,0,20,,,,,,,,,,,failed,Division by zero in line 590 of module ZEPRA    at "
                "address 124E:0090\r\n"
                "1,5,20,23,111,4,250,135,115,24.13043,47.07677,0.997708,4.134181E-02,designed,\r\n");
  // The same sweep with shortest figures: the overall diameter that the report style rounds to 250
  // shows as 249.99998. The empty detail still has its tab before it.
  std::vector<std::string> tsv = sweep;
  tsv.insert(tsv.end(), {"--format", "tsv", "--no-header", "--figures", "shortest"});
  EXPECT_EQ(rowsOf(tsv),
            "1\t0.5\t20\t6\t269\t44\t26\t23\t3\t22.416666\t19.437033\t1.0021918\t1.7069187\tdesigned\t\n"
            "1\t0\t20\t\t\t\t\t\t\t\t\t\t\tfailed\tDivision by zero in line 590 of module ZEPRA    at address 124E:0090\n"
            "1\t5\t20\t23\t111\t4\t249.99998\t135\t114.99999\t24.130434\t47.076767\t0.99770796\t0.041341808\tdesigned\t\n");
  // The third field is a single backslash, an ordinary character in CSV that JSON must double.
  // Answers stay strings as typed, and figures without a value are null.
  EXPECT_EQ(rowsOf({"--format", "jsonl"}, "1,\"0,5\",\"\\\"\n"),
            "{\"target_mh\":\"1\",\"wire_mm\":\"0,5\",\"form_mm\":\"\\\\\",\"layers\":null,"
            "\"turns\":null,\"turns_per_layer\":null,\"overall_diameter_mm\":null,"
            "\"mean_diameter_mm\":null,\"depth_mm\":null,\"length_mm\":null,\"wire_length_m\":null,"
            "\"inductance_mh\":null,\"resistance_ohm\":null,\"status\":\"refused\","
            "\"detail\":\"wire \\\"0,5\\\": a comma is no decimal point\"}\n");
  // The plain table: each column starts where its name starts.
  const std::string plain = rowsOf({"-L", "1,5000", "-w", "0.5,0.05", "-f", "20", "--format", "table"});
  std::vector<std::string> lines;
  // Relies on a line feed after every line, the last one included, so that find always has one to
  // return.
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t end = plain.find('\n', at);
    lines.push_back(plain.substr(at, end - at));
    at = end + 1;
  }
  // The header and 2 * 2 rows. The lines below index up to 4, so a wrong count must stop the test.
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[1].find("designed"), lines[0].find("status"));
  // The last row pairs the second inductance with the second wire, 5000 with 0.05, which passes
  // the turn limit.
  EXPECT_EQ(lines[4].find("turn-limit"), lines[0].find("status"));
  // Figures end where their column's name ends.
  EXPECT_EQ(lines[1].find("1.706919") + 8, lines[0].find("resistance_ohm") + 14);
  // Both sides are the position just past the text: a blank and three digits make 4, the letters
  // of "turns" make 5.
  EXPECT_EQ(lines[1].find(" 269 ") + 4, lines[0].find("turns ") + 5);
  // CSV quotes what needs it.
  EXPECT_EQ(rowsOf({"--no-header"}, "\" 1\",0.5,\"x\"\"\"\n"),
            "\" 1\",0.5,\"x\"\"\",,,,,,,,,,,refused,\"form \"\"x\"\"\"\": no number\"\r\n");
}

// --best: per target, the designed row least in the column; of equal
// figures the first row; a target without a designed row keeps its first.
TEST(Output, Best) {
  // Targets are matched by value, so 2.2 and 2.20 are one group. The wire of 0 belongs to target
  // 1, where a designed row exists.
  const std::string rows =
      "2.2,0.5,20\n"   // R 2.555
      "1,0.5,20\n"     // R 1.706919
      "2.2,1,20\n"     // R 0.7786, less
      "2.20,1,20\n"    // the same target and the same R: the first stays
      "5000,0.05,1\n"  // turn limit only
      "1,0,20\n";      // failed: never the best
  // Six rows shrink to three, in the order in which their targets first appear: 2.2, 1, 5000. The
  // first shows the wire of 1, whose 0.77855575 is below the 2.555 of the row before, and keeps
  // the target's text "2.2" from its own row.
  EXPECT_EQ(rowsOf({"--best", "resistance", "--no-header", "--format", "tsv", "--figures", "shortest"}, rows),
            "2.2\t1\t20\t14\t332\t23\t48\t34\t14\t23.714285\t35.462296\t2.2029772\t0.77855575\tdesigned\t\n"
            "1\t0.5\t20\t6\t269\t44\t26\t23\t3\t22.416666\t19.437033\t1.0021918\t1.7069187\tdesigned\t\n"
            "5000\t0.05\t1\t\t\t\t\t\t\t\t\t\t\tturn-limit\t\n");
}

}  // namespace
}  // namespace zepra::table
