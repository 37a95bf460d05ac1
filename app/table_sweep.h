#pragma once
// zepra-table's rows designed and handed to the writer in row order: on
// this thread a row at a time, or on many threads.
#include <csignal>
#include <cstddef>
#include <functional>
#include <string_view>

#include "table/table_run.h"

namespace zepra {

// Takes rows' text, whole rows only, and the number of rows done with it;
// an empty text brings no rows, only a chance to show the progress.
using RowWriter = std::function<void(std::string_view text, std::size_t rowsDone)>;

// Designs the rows of `run` that are left on `threads` threads (1, and
// always under WebAssembly: on this one) and hands their text to `write`,
// on this thread, in row order. Ctrl+C (`interrupt` non-zero) stops it:
// what was handed over is whole rows. Returns false when Ctrl+C stopped it,
// true when every row was handed over.
bool designRows(table::TableRun& run, unsigned threads, const volatile std::sig_atomic_t* interrupt,
                const RowWriter& write);

}  // namespace zepra
