// zepra-table: many coils in one command. The rows come from CSV or TSV
// files, standard input or sweeps of the command line; each is designed by
// the calculation as a run of zepra would design it, on all cores, and
// written in row order as CSV, TSV, JSON Lines or an aligned table.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/table_host.h"
#include "calc/arithmetic_mode.h"
#include "table/table_run.h"

namespace zepra {
namespace {

using table::InputRow;
using table::RowOutcome;
using table::TableRun;

constexpr std::string_view kProgram = "zepra-table";
constexpr int kExitUsage = 2;
constexpr int kExitBadRows = 1;
constexpr int kExitInterrupted = 130;
// A worker's stack: the design and its row's text take some kilobytes (the
// sanitizers' builds some times more); the web build runs its rows on one thread.
[[maybe_unused]] constexpr std::size_t kWorkerStack = std::size_t{1} << 20;
// A file of this many bytes holds a thousand rows or so, some milliseconds'
// work on one thread.
[[maybe_unused]] constexpr std::size_t kManyRowsBytes = 16384;

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr bool kWindows = false;
constexpr std::string_view kLineEnd = "\n";
#endif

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

void message(std::string_view text) {
  std::string line(kProgram);
  line.append(": ").append(text).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The bytes a stream holds from where it is, where that is known (a file);
// 0 otherwise.
std::size_t bytesLeft(std::FILE* stream) {
  std::size_t left = 0;
  const long at = std::ftell(stream);
  if (at >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
    const long end = std::ftell(stream);
    if (end > at) left = static_cast<std::size_t>(end - at);
    if (std::fseek(stream, at, SEEK_SET) != 0) left = 0;
  }
  std::clearerr(stream);
  return left;
}

// `expected`: the bytes it likely holds, for the memory taken at once.
bool readWhole(std::FILE* stream, std::string& text, std::size_t expected) {
  text.reserve(expected);
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
    text.append(buffer, got);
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
    if (elapsed < 1.0 || now - lastShown_ < std::chrono::milliseconds(200)) return;
    lastShown_ = now;
    char text[96];
    if (done == 0) {
      std::snprintf(text, sizeof text, "%zu of %zu rows", done, total_);
    } else {
      const double left = elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
      const auto seconds = static_cast<unsigned long>(left + 0.5);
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
    if (text.size() < width_) line.append(width_ - text.size(), ' ');
    width_ = text.size();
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

struct Interrupted {};
void stopRow(void*) { throw Interrupted{}; }

// Rows designed on `threads` threads and written in order by this one.
//
// The rows go in chunks of kChunkRows. A worker claims the next chunk,
// designs its rows one after another, puts each row's text after the one
// before in the chunk's buffer and then counts it ready; the writer takes
// the chunks in row order and writes a chunk's ready rows in one piece. A
// row thus costs no lock, no system call and no memory of its own, and a
// long search holds back only the rows after it: the rows before it in its
// chunk are ready and written meanwhile. The writer, when its next row is
// not ready, looks again kLookAgain later; the worker that finishes the
// last chunk wakes it, so the run ends as soon as its last row is made. A
// worker waits before a chunk more than kWindow rows ahead of the writer
// (memory stays bounded however many rows there are). Returns false when
// Ctrl+C stopped it.
class Sweep {
 public:
  // Starts the workers, which wait for run(): a sweep made before the input
  // is read has its threads started meanwhile.
  explicit Sweep(unsigned threads)
      : threads_(threads),
        gates_(threads),
        chunks_(kChunks),
        // Untouched until a buffer is first taken from it.
        block_(new char[kChunks * kChunkBytes]),
        rowTexts_(threads),
        workersLeft_(threads) {
    freeBuffers_.reserve(kChunks);
    // Taken here, so that a worker takes no memory for an everyday row.
    for (RowText& rowText : rowTexts_) rowText.text.reserve(kRowTextRoom);
    std::thread([this] { work(0); }).detach();
  }

  // Without run(), the workers end without a row.
  ~Sweep() {
    stop();
    waitForWorkers();
  }

  // Designs the rows of `run` and writes them in order: `write(text,
  // rowsDone)` writes rows' text (or, empty, shows progress).
  template <class Write>
  bool run(TableRun& run, const volatile std::sig_atomic_t* interrupt, Write write) {
    run_ = &run;
    interrupt_ = interrupt;
    total_ = run.rowCount();
    chunkCount_ = (total_ + kChunkRows - 1) / kChunkRows;
    openGates();
    bool whole = true;
    for (std::size_t chunkIndex = 0; chunkIndex * kChunkRows < total_ && whole; ++chunkIndex) {
      Chunk& chunk = chunks_[chunkIndex % kChunks];
      const auto rows = static_cast<std::uint32_t>(
          std::min<std::size_t>(kChunkRows, total_ - chunkIndex * kChunkRows));
      std::uint32_t taken = 0;
      while (taken < rows) {
        const std::uint32_t ready = chunk.ready.load(std::memory_order_acquire);
        if (ready == taken) {
          whole = waitForRow(chunk, taken, write);
          if (!whole) break;
          continue;
        }
        // The rows up to the next whose outcome the run keeps (a bad row's
        // message comes after its row), in one piece.
        std::uint32_t end = taken;
        std::size_t plain = 0;
        while (end < ready) {
          const std::uint32_t place = end++;
          if (!chunk.keeps[place]) {
            ++plain;
            continue;
          }
          run_->countRows(plain);
          plain = 0;
          const Kept& kept = (*chunk.kept)[place];
          run_->record(kept.row, kept.outcome);
          if (kept.outcome.status == table::RowStatus::badRow) break;
        }
        run_->countRows(plain);
        const char* text = chunk.text.load(std::memory_order_acquire);
        const std::uint32_t from = taken == 0 ? 0 : chunk.ends[taken - 1];
        write(std::string_view(text + from, chunk.ends[end - 1] - from), run_->rowsDone());
        taken = end;
      }
      if (!whole) break;
      giveBack(chunk.block);
      // The writer's own store: its next look at this place sees no rows of
      // this chunk, and the worker of the chunk kChunks later starts after it.
      chunk.ready.store(0, std::memory_order_relaxed);
      // Sequentially consistent, as the waiting worker's count and its look
      // at writtenChunks_: the writer sees the waiter, or the waiter the chunk.
      writtenChunks_.store(chunkIndex + 1);
      if (workersWaiting_.load() > 0) {
        std::lock_guard lock(mutex_);
        workerWake_.notify_all();
      }
    }
    stop();
    waitForWorkers();
    return whole;
  }

 private:
  static constexpr std::size_t kWindow = 8192;
  static constexpr std::size_t kChunkRows = 16;
  static constexpr std::size_t kChunks = kWindow / kChunkRows;
  // A chunk's buffer, from the block; a chunk whose text is longer (long
  // answers, long details) takes more from the heap.
  static constexpr std::size_t kChunkBytes = 16384;
  static constexpr std::size_t kRowTextRoom = 1024;
  static constexpr std::chrono::microseconds kLookAgain{200};

  // A worker's row text, on a cache line of its own.
  struct alignas(64) RowText {
    std::string text;
  };
  // A row whose outcome the run keeps (TableRun::keepsOf).
  struct Kept {
    InputRow row;
    RowOutcome outcome;
  };
  // The rows of one chunk on their way to the writer. Its worker writes
  // everything but `ready` before it counts a row ready (release); the
  // writer reads the rows that are ready (acquire).
  struct alignas(64) Chunk {
    std::atomic<std::uint32_t> ready{0};  // the rows whose text is in place
    std::array<std::uint32_t, kChunkRows> ends{};  // where each row's text ends
    std::array<bool, kChunkRows> keeps{};           // which rows are in `kept`
    std::unique_ptr<std::array<Kept, kChunkRows>> kept;
    // The text: in `block` or, when that was too small, in the last of
    // `grown`. A grown buffer holds the rows before it too, and the ones it
    // replaced stay until the chunk is used again (the writer may still be
    // reading them).
    std::atomic<char*> text{nullptr};
    char* block = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::vector<std::unique_ptr<char[]>> grown;
  };

  // Waits until the chunk has a row ready after the `taken` ones, or a stop;
  // false when the sweep stops before that row.
  template <class Write>
  bool waitForRow(Chunk& chunk, std::uint32_t taken, Write& write) {
    for (;;) {
      if (stopped_.load() || *interrupt_ != 0) {
        return chunk.ready.load(std::memory_order_acquire) > taken;
      }
      {
        std::unique_lock lock(mutex_);
        writerWake_.wait_for(lock, kLookAgain, [&] {
          return stopped_.load() || chunksMade_.load() == chunkCount_ ||
                 chunk.ready.load(std::memory_order_acquire) > taken;
        });
      }
      if (chunk.ready.load(std::memory_order_acquire) > taken) return true;
      write(std::string_view(), run_->rowsDone());  // the progress line
    }
  }

  void stop() {
    stopped_.store(true);
    {
      std::lock_guard lock(mutex_);
      workerWake_.notify_all();
    }
    openGates();  // workers that never began end as well
  }

  // Each worker waits for run() at a gate of its own: woken through one
  // condition variable, they would take its mutex one after another.
  void openGates() {
    for (Gate& gate : gates_) {
      {
        std::lock_guard lock(gate.mutex);
        if (gate.open) continue;
        gate.open = true;
      }
      gate.wake.notify_one();
    }
  }

  // The workers are done with the sweep once each has counted itself out
  // (their threads' own ends, which take some tens of microseconds each and
  // may wait for a sleeping core, are theirs alone).
  void waitForWorkers() {
    while (workersLeft_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }

  void wakeWriter() {
    std::lock_guard lock(mutex_);
    writerWake_.notify_one();
  }

  // The chunks' buffers: those the writer gave back, while there are (the
  // same few pages again, in the cache), else the next of the block. No
  // more than kChunks chunks are ever on their way, so the block is enough.
  char* takeBuffer() {
    {
      std::lock_guard lock(buffersMutex_);
      if (!freeBuffers_.empty()) {
        char* buffer = freeBuffers_.back();
        freeBuffers_.pop_back();
        return buffer;
      }
    }
    return block_.get() + buffersMade_.fetch_add(1) * kChunkBytes;
  }
  void giveBack(char* buffer) {
    std::lock_guard lock(buffersMutex_);
    freeBuffers_.push_back(buffer);
  }

  void append(Chunk& chunk, std::string_view text) {
    if (chunk.used + text.size() > chunk.capacity) {
      const std::size_t capacity = std::max(2 * chunk.capacity, chunk.used + text.size());
      auto& grown = chunk.grown.emplace_back(new char[capacity]);
      std::memcpy(grown.get(), chunk.text.load(std::memory_order_relaxed), chunk.used);
      chunk.text.store(grown.get(), std::memory_order_release);
      chunk.capacity = capacity;
    }
    std::memcpy(chunk.text.load(std::memory_order_relaxed) + chunk.used, text.data(), text.size());
    chunk.used += text.size();
  }

  // A worker first starts others while there are workers to start, so that
  // the threads start in a tree (a thread's start takes some tens of
  // microseconds, and the last one started after all the others would
  // begin late). Its last touch of the sweep is counting itself out.
  void work(unsigned worker) {
    for (unsigned next; (next = workersStarted_.fetch_add(1)) < threads_;)
      std::thread([this, next] { work(next); }).detach();
    {
      Gate& gate = gates_[worker];
      std::unique_lock lock(gate.mutex);
      gate.wake.wait(lock, [&] { return gate.open; });
    }
    if (!stopped_.load()) design(rowTexts_[worker].text);
    workersLeft_.fetch_sub(1, std::memory_order_release);
  }

  // Designs chunks while there are; `text` holds each row's text on its way.
  void design(std::string& text) {
    setArithmeticMode();  // per thread on x87
    StepGate gate(interrupt_, stopRow, nullptr);
    for (;;) {
      const std::size_t chunkIndex = claimed_.fetch_add(1);
      const std::size_t begin = chunkIndex * kChunkRows;
      if (begin >= total_) return;
      // The chunk's place is free once the writer has taken the chunk
      // kChunks before.
      if (chunkIndex >= writtenChunks_.load(std::memory_order_acquire) + kChunks) {
        std::unique_lock lock(mutex_);
        ++workersWaiting_;
        // Sequentially consistent after the count: see the writer's store.
        workerWake_.wait(lock, [&] {
          return stopped_.load() || chunkIndex < writtenChunks_.load() + kChunks;
        });
        --workersWaiting_;
      }
      if (stopped_.load()) return;
      Chunk& chunk = chunks_[chunkIndex % kChunks];
      chunk.grown.clear();
      chunk.block = takeBuffer();
      chunk.text.store(chunk.block, std::memory_order_relaxed);
      chunk.capacity = kChunkBytes;
      chunk.used = 0;
      const std::size_t end = std::min(total_, begin + kChunkRows);
      for (std::size_t index = begin; index < end; ++index) {
        const std::size_t place = index - begin;
        InputRow row = run_->row(index);
        RowOutcome outcome;
        try {
          outcome = TableRun::design(row, gate);
        } catch (const Interrupted&) {
          stopped_.store(true);
          wakeWriter();
          return;
        }
        text.clear();
        run_->appendText(text, row, outcome);
        append(chunk, text);
        chunk.ends[place] = static_cast<std::uint32_t>(chunk.used);
        chunk.keeps[place] = run_->keepsOf(outcome);
        if (chunk.keeps[place]) {
          if (!chunk.kept) chunk.kept = std::make_unique<std::array<Kept, kChunkRows>>();
          (*chunk.kept)[place] = {std::move(row), std::move(outcome)};
        }
        chunk.ready.store(static_cast<std::uint32_t>(place + 1), std::memory_order_release);
      }
      if (chunksMade_.fetch_add(1) + 1 == chunkCount_) wakeWriter();
    }
  }

  unsigned threads_;
  // Set by run() before the workers begin.
  TableRun* run_ = nullptr;
  const volatile std::sig_atomic_t* interrupt_ = nullptr;
  std::size_t total_ = 0;
  std::size_t chunkCount_ = 0;
  // Open once run() has set the members above (or the sweep stopped).
  struct alignas(64) Gate {
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
  };
  std::vector<Gate> gates_;
  std::vector<Chunk> chunks_;
  std::unique_ptr<char[]> block_;
  std::mutex buffersMutex_;
  std::vector<char*> freeBuffers_;
  std::vector<RowText> rowTexts_;  // each worker's
  std::atomic<std::size_t> buffersMade_{0};
  std::mutex mutex_;
  std::condition_variable workerWake_;
  std::condition_variable writerWake_;
  // Each on its own cache line: the workers change claimed_ and chunksMade_
  // with every chunk, and read writtenChunks_ before every chunk.
  alignas(64) std::atomic<unsigned> workersStarted_{1};
  std::atomic<unsigned> workersLeft_;
  alignas(64) std::atomic<std::size_t> claimed_{0};
  alignas(64) std::atomic<std::size_t> chunksMade_{0};
  alignas(64) std::atomic<std::size_t> writtenChunks_{0};
  std::atomic<int> workersWaiting_{0};
  std::atomic<bool> stopped_{false};
};

int runTable(int argc, char** argv) {
  useBinaryStandardStreams();
  keepFreedMemory();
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

  unsigned threads = options.jobs != 0 ? options.jobs : coreCount();
#ifdef __EMSCRIPTEN__
  threads = 1;
#else
  // The workers of many rows start while their file is read (their start
  // takes some tenths of a millisecond); they end without a row if there
  // is no work for them after all (a usage error).
  std::optional<Sweep> sweep;
  const auto startSweep = [&] {
    if (sweep) return;
    useThreadStacksOf(kWorkerStack);
    sweep.emplace(threads);
  };
#endif

  std::vector<table::InputText> inputs;
  std::vector<std::string> files = options.inputs;
  if (files.empty() && !options.inductances) files.push_back("-");
  for (const std::string& file : files) {
    table::InputText input{file, {}};
    std::FILE* stream = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
      message(file + ": cannot open: " + std::strerror(errno));
      return kExitUsage;
    }
    const std::size_t size = bytesLeft(stream);
#ifndef __EMSCRIPTEN__
    if (threads > 1 && size >= kManyRowsBytes) startSweep();
#endif
    const bool read = readWhole(stream, input.text, size);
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
    out = std::fopen(options.output->c_str(), "wb");
    if (out == nullptr) {
      message(*options.output + ": cannot open for writing: " + std::strerror(errno));
      return kExitUsage;
    }
  }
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
    if (!diagnostics.empty() || toTerminal) std::fflush(out);
    for (const std::string& line : diagnostics) {
      progress.clear();
      message(line);
    }
    progress.show(done);
  };
  write(run.header(), 0);
  bool whole = true;
  if (threads == 1 || total <= 1) {    // On this thread, as under WebAssembly (node runs it without threads).
    StepGate gate(interrupt, stopRow, nullptr);
    try {
      // A row at a time: a break in a row's search loses nothing written.
      while (!run.done()) write(run.next(1, gate), run.rowsDone());
    } catch (const Interrupted&) {
      whole = false;
    }
  } else {
#ifndef __EMSCRIPTEN__
    startSweep();
    whole = sweep->run(run, interrupt, write);
#endif
  }
  if (whole) write(run.finish(), run.rowsDone());
  progress.clear();
  if (std::fflush(out) != 0 || writeFailed || std::ferror(out) != 0) writeFailed = true;
  if (out != stdout && std::fclose(out) != 0) writeFailed = true;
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
