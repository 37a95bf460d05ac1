// zepra-table: many coils in one command. The rows come from CSV or TSV
// files, standard input or sweeps of the command line; each is designed by
// the calculation as a run of zepra would design it, on all cores, and
// written in row order as CSV, TSV, JSON Lines or an aligned table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/table_host.h"
#include "app/table_sweep.h"
#include "table/table_run.h"

namespace zepra {
namespace {

using table::TableRun;

// Carries one command from its arguments to an exit code. runTable parses the options, reads the
// inputs whole into memory, opens the run, and only then opens the output, so an error in any
// earlier step leaves an existing output file untouched. Header, rows and closing text all pass
// through one local writer, which designRows calls on this thread. That writer also puts out
// diagnostics and the progress line, so standard output and standard error stay in step when they
// share a terminal.
constexpr std::string_view kProgram = "zepra-table";
// Also returned when an input cannot be opened or read, or the output cannot be opened: in these
// cases no row has been written yet.
constexpr int kExitUsage = 2;
constexpr int kExitBadRows = 1;
// 128 + 2, the shell convention for a process ended by SIGINT.
constexpr int kExitInterrupted = 130;

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr bool kWindows = false;
constexpr std::string_view kLineEnd = "\n";
#endif

// Lines end in a bare LF here; runTable turns them into CR LF on Windows before writing.
std::string usageText() {
  std::string text =
      "Usage: zepra-table [OPTION]... [FILE]...\n"
      "Designs many multi-layer air-core coils, as zepra designs one, and writes one\n"
      "row per coil. The rows come from each FILE (CSV or TSV: inductance in mH, wire\n"
      "diameter and form diameter in mm; a header row is optional; - is standard input)\n"
      "and from a sweep, the cross product of three lists:\n"
      "  -L, --inductance LIST   target inductances, mH\n"
      "  -w, --wire LIST         wire diameters, mm\n"
      "  -f, --form LIST         form diameters, mm\n"
      "A LIST is items apart by commas: an answer as zepra reads it (1E3, &H10, 2.5#),\n"
      "A..B:STEP (linear), A..B@N (N values a decade), E6:A..B, E12:A..B, E24:A..B\n"
      "(preferred values); at most 1000000 rows. With no FILE and no sweep the rows\n"
      "come from standard input.\n"
      "  --format FORMAT   csv (RFC 4180, CR LF), tsv, jsonl or table (aligned);\n"
      "                    default: table on a terminal, csv otherwise\n"
      "  --figures STYLE   report (the figures zepra prints, the default) or shortest\n"
      "                    (the shortest text that reads back to the same number)\n"
      "  --best COLUMN     for each target inductance only the designed row least in\n"
      "                    COLUMN (resistance, overall_diameter, wire_length or any\n"
      "                    figure's column); of equal ones the first row\n"
      "  -j, --jobs N      design on N threads (default: one per core)\n"
      "  -o, --output FILE write the rows to FILE instead of standard output\n"
      "  --no-header       no header row\n"
      "  --progress, --no-progress   the progress line on standard error (default:\n"
      "                    when it is a terminal and the rows take over a second)\n"
      "  -h, --help        this text;  --version  the version\n"
      "Each row's status: designed, turn-limit, refused (the detail names the answer\n"
      "and why), failed (the detail is zepra's failure report) or bad-row.\n"
      "Exit codes: 0 every row was read, whatever its design's outcome; 1 a bad row\n"
      "or a write error; 2 a usage error (nothing written); 130 stopped by Ctrl+C.\n";
  if (kWindows) {
    text +=
        "In cmd and PowerShell: zepra-table /? gives this text;\n"
        "  zepra-table -L 1,2.2 -w 0.5 -f 20 -o coils.csv\n"
        "More in README.txt.\n";
  } else {
    text += "More in the manual page zepra-table(1).\n";
  }
  return text;
}

// The line is put together first and handed over in one call, so that an unbuffered stderr does
// not get it in pieces.
void message(std::string_view text) {
  std::string line(kProgram);
  line.append(": ").append(text).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Appends the rest of `stream` to `text`, from the current position on. Returns false when the
// position cannot be restored or a read fails; an empty stream is a success with nothing appended.
bool readWhole(std::FILE* stream, std::string& text) {
  // A file's size is known: its text takes its memory once.
  const long at = std::ftell(stream);
  // A pipe or terminal has no position: ftell gives -1, the reservation is skipped and the text
  // grows as it is read.
  if (at >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
    const long end = std::ftell(stream);
    if (std::fseek(stream, at, SEEK_SET) != 0) return false;
    if (end > at) text.reserve(static_cast<std::size_t>(end - at));
  }
  // Drops any error state left by the probing above, so that ferror below speaks of the reads
  // alone.
  std::clearerr(stream);
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
    text.append(buffer, got);
    // A short read means end of file or an error, and ferror tells which. 200000 bytes take three
    // full buffers (196608) and a short one of 3392; a size that is an exact multiple takes one
    // more read, of 0 bytes.
    if (got < sizeof buffer) return std::ferror(stream) == 0;
  }
}

// The progress line on standard error: rows done, rows in all, time left.
class Progress {
 public:
  Progress(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}

  void show(std::size_t done) {
    if (!enabled_) return;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Nothing is shown in the first second, so short runs leave no progress line; after that at
    // most one update every 200 ms, however often the writer calls.
    if (elapsed < 1.0 || now - lastShown_ < std::chrono::milliseconds(200)) return;
    lastShown_ = now;
    char text[96];
    // With no row done there is no rate to extrapolate from, and the division below would be by
    // zero.
    if (done == 0) {
      std::snprintf(text, sizeof text, "%zu of %zu rows", done, total_);
    } else {
      // Assumes the remaining rows take as long on average as those done: 300 of 1000 rows in 6 s
      // gives 6 / 300 * 700 = 14 s. `done` must not exceed total_, as the difference is unsigned.
      const double left = elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
      const auto seconds = static_cast<unsigned long>(left + 0.5);
      // The unit changes at 100 of the smaller one: 99 shows as "99 s", 100 as "1 min 40 s", 5999
      // as "99 min 59 s" and 6000 as "1 h 40 min".
      if (seconds < 100) {
        std::snprintf(text, sizeof text, "%zu of %zu rows, %lu s left", done, total_, seconds);
      } else if (seconds < 6000) {
        std::snprintf(text, sizeof text, "%zu of %zu rows, %lu min %02lu s left", done, total_,
                      seconds / 60, seconds % 60);
      } else {
        std::snprintf(text, sizeof text, "%zu of %zu rows, %lu h %02lu min left", done, total_,
                      seconds / 3600, seconds / 60 % 60);
      }
    }
    write(text);
  }
  // Clears the line, if one was shown.
  void clear() {
    if (width_ > 0) write("");
  }

 private:
  using Clock = std::chrono::steady_clock;
  void write(std::string_view text) {
    // Blanks over what the line before had more; no terminal sequence, so
    // that the Windows console shows it as any terminal does.
    std::string line = "\r";
    line += text;
    // width_ still holds the previous line's length here: after 30 characters, a text of 26 gets 4
    // blanks. It may be updated only after this.
    if (text.size() < width_) line.append(width_ - text.size(), ' ');
    width_ = text.size();
    // Leaves the cursor in the first column without starting a new line, so the next output
    // overwrites this one; a shorter one would leave its tail visible, hence clear() before rows
    // and messages.
    line += '\r';
    if (text.empty()) width_ = 0;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  bool enabled_;
  std::size_t total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastShown_{};
  std::size_t width_ = 0;
};

int runTable(int argc, char** argv) {
  useBinaryStandardStreams();
  keepFreedMemory();
  // Skips the program name; the min keeps the range valid, and empty, when argc is 0.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const table::ParsedOptions parsed = table::parseOptions(arguments, kWindows);
  if (!parsed.error.empty()) {
    message(parsed.error + " (zepra-table --help gives the usage)");
    return kExitUsage;
  }
  const table::TableOptions& options = parsed.options;
  if (options.help || options.version) {
    std::string text =
        options.help ? usageText() : std::string(kProgram) + " " + ZEPRA_VERSION + "\n";
    if (kWindows) {
      std::string crlf;
      for (const char byte : text)
        crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
      text = crlf;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  std::vector<table::InputText> inputs;
  std::vector<std::string> files = options.inputs;
  // Standard input is the fallback only when neither a file nor an inductance list is given; a
  // sweep alone must not wait for input.
  if (files.empty() && !options.inductances) files.push_back("-");
  for (const std::string& file : files) {
    table::InputText input{file, {}};
    std::FILE* stream = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
      message(file + ": cannot open: " + std::strerror(errno));
      return kExitUsage;
    }
    const bool read = readWhole(stream, input.text);
    if (stream != stdin) std::fclose(stream);
    if (!read) {
      message(file + ": cannot read");
      return kExitUsage;
    }
    inputs.push_back(std::move(input));
  }

  std::FILE* out = stdout;
  const bool toTerminal = !options.output && isTerminal(stdout);
  table::OutputStyle style{.format = options.format.value_or(toTerminal ? table::OutputFormat::plain
                                                                        : table::OutputFormat::csv),
                           .figures = options.figures,
                           .lineEnd = kLineEnd};
  table::OpenedRun opened = table::openRun(options, style, std::move(inputs));
  if (!opened.error.empty()) {
    message(opened.error);
    return kExitUsage;
  }
  if (options.output) {
    // "wb" truncates the file. The inputs are already in memory by now, so the output may even
    // name one of them.
    out = std::fopen(options.output->c_str(), "wb");
    if (out == nullptr) {
      message(*options.output + ": cannot open for writing: " + std::strerror(errno));
      return kExitUsage;
    }
  }
  // Must precede the first write to `out`. It buffers fully even on a terminal, which is why the
  // writer below flushes there itself.
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  TableRun& run = *opened.run;
  const std::size_t total = run.rowCount();
  const volatile std::sig_atomic_t* interrupt = watchInterrupt();
  Progress progress(options.progress.value_or(isTerminal(stderr)), total);

  bool writeFailed = false;
  const auto write = [&](std::string_view text, std::size_t done) {
    // On one terminal with the rows, the progress line goes before a row
    // comes and after the rows before it are out.
    if (!text.empty()) {
      if (toTerminal) progress.clear();
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) writeFailed = true;
    }
    std::vector<std::string> diagnostics = run.takeDiagnostics();
    // Rows still in the buffer would otherwise appear after the diagnostics or progress that
    // follow them.
    if (!diagnostics.empty() || toTerminal) std::fflush(out);
    for (const std::string& line : diagnostics) {
      progress.clear();
      message(line);
    }
    progress.show(done);
  };
  write(run.header(), 0);
  unsigned threads = options.jobs != 0 ? options.jobs : coreCount();
  // No more threads than rows, but at least one: 3 rows on 8 cores use 3 threads, and 0 rows use
  // 1.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(total, 1)));
  const bool whole = designRows(run, threads, interrupt, write);
  if (whole) write(run.finish(), run.rowsDone());
  progress.clear();
  // Buffered text may fail only when it is flushed, and a file's last error may surface only at
  // fclose, so success is decided after both.
  if (std::fflush(out) != 0 || writeFailed || std::ferror(out) != 0) writeFailed = true;
  if (out != stdout && std::fclose(out) != 0) writeFailed = true;
  // The order of these tests sets the precedence: a write error hides an interruption, and an
  // interruption hides bad rows.
  if (writeFailed) {
    message("write error: " + std::string(std::strerror(errno)));
    return kExitBadRows;
  }
  if (!whole) {
    message("stopped by Ctrl+C after " + std::to_string(run.rowsDone()) + " of " +
            std::to_string(total) + " rows");
    return kExitInterrupted;
  }
  if (run.badRows() > 0) {
    message(std::to_string(run.badRows()) + " bad row" + (run.badRows() == 1 ? "" : "s") + " of " +
            std::to_string(total));
    return kExitBadRows;
  }
  return 0;
}

}  // namespace
}  // namespace zepra

int main(int argc, char** argv) { return zepra::runTable(argc, argv); }
