// The rows of a table designed on this thread or on many, and written in
// row order.
#include "app/table_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/table_host.h"
#include "calc/arithmetic_mode.h"

namespace zepra {
namespace {

using table::InputRow;
using table::RowOutcome;
using table::TableRun;

// A worker's stack: the design and its row's text take some kilobytes (the
// sanitizers' builds some times more).
[[maybe_unused]] constexpr std::size_t kWorkerStack = std::size_t{1} << 20;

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
  Sweep(TableRun& run, unsigned threads, const volatile std::sig_atomic_t* interrupt)
      : run_(run),
        threads_(threads),
        interrupt_(interrupt),
        total_(run.rowCount()),
        chunkCount_((total_ + kChunkRows - 1) / kChunkRows),
        chunks_(kChunks),
        // Untouched until a buffer is first taken from it.
        block_(new char[kChunks * kChunkBytes]),
        rowTexts_(threads),
        workersLeft_(threads) {
    freeBuffers_.reserve(kChunks);
    // Taken here, so that a worker takes no memory for an everyday row.
    for (RowText& rowText : rowTexts_) rowText.text.reserve(kRowTextRoom);
  }

  bool run(const RowWriter& write) {
    std::thread([this] { work(0); }).detach();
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
          run_.countRows(plain);
          plain = 0;
          const Kept& kept = (*chunk.kept)[place];
          run_.record(kept.row, kept.outcome);
          if (kept.outcome.status == table::RowStatus::badRow) break;
        }
        run_.countRows(plain);
        const char* text = chunk.text.load(std::memory_order_acquire);
        const std::uint32_t from = taken == 0 ? 0 : chunk.ends[taken - 1];
        write(std::string_view(text + from, chunk.ends[end - 1] - from), run_.rowsDone());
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
    stopped_.store(true);
    {
      std::lock_guard lock(mutex_);
      workerWake_.notify_all();
    }
    // The workers are done with the sweep once each has counted itself out
    // (their threads' own ends, which take some tens of microseconds each
    // and may wait for a sleeping core, are theirs alone).
    while (workersLeft_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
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
    std::atomic<std::uint32_t> ready{0};           // the rows whose text is in place
    std::array<std::uint32_t, kChunkRows> ends{};  // where each row's text ends
    std::array<bool, kChunkRows> keeps{};          // which rows are in `kept`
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
  bool waitForRow(Chunk& chunk, std::uint32_t taken, const RowWriter& write) {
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
      write(std::string_view(), run_.rowsDone());  // the progress line
    }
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
    design(rowTexts_[worker].text);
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
        workerWake_.wait(
            lock, [&] { return stopped_.load() || chunkIndex < writtenChunks_.load() + kChunks; });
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
        InputRow row = run_.row(index);
        RowOutcome outcome;
        try {
          outcome = TableRun::design(row, gate);
        } catch (const Interrupted&) {
          stopped_.store(true);
          wakeWriter();
          return;
        }
        text.clear();
        run_.appendText(text, row, outcome);
        append(chunk, text);
        chunk.ends[place] = static_cast<std::uint32_t>(chunk.used);
        chunk.keeps[place] = run_.keepsOf(outcome);
        if (chunk.keeps[place]) {
          if (!chunk.kept) chunk.kept = std::make_unique<std::array<Kept, kChunkRows>>();
          (*chunk.kept)[place] = {std::move(row), std::move(outcome)};
        }
        chunk.ready.store(static_cast<std::uint32_t>(place + 1), std::memory_order_release);
      }
      if (chunksMade_.fetch_add(1) + 1 == chunkCount_) wakeWriter();
    }
  }

  TableRun& run_;
  unsigned threads_;
  const volatile std::sig_atomic_t* interrupt_;
  std::size_t total_;
  std::size_t chunkCount_;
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

}  // namespace

bool designRows(TableRun& run, unsigned threads, const volatile std::sig_atomic_t* interrupt,
                const RowWriter& write) {
#ifdef __EMSCRIPTEN__
  threads = 1;  // node runs the module without threads
#endif
  if (threads > 1) {
#ifndef __EMSCRIPTEN__
    useThreadStacksOf(kWorkerStack);
    Sweep sweep(run, threads, interrupt);
    return sweep.run(write);
#endif
  }
  StepGate gate(interrupt, stopRow, nullptr);
  try {
    // A row at a time: a break in a row's search loses nothing written.
    while (!run.done()) write(run.next(1, gate), run.rowsDone());
  } catch (const Interrupted&) {
    return false;
  }
  return true;
}

}  // namespace zepra
