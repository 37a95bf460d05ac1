// zepra-table's engine for the page's table panel: a WebAssembly module
// that web/zepra-table-worker.js runs in a worker. One table at a time: the
// worker opens it with the three value lists, takes its CSV rows a batch at
// a time (posting each to the page) and asks what went wrong, if anything.
// The functions return texts that stay valid until the next call.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/arithmetic_mode.h"
#include "calc/step_gate.h"
#include "table/table_run.h"

namespace {

std::unique_ptr<zepra::table::TableRun> table;
std::string text;

const char* give(std::string value) {
  text = std::move(value);
  return text.c_str();
}

}  // namespace

extern "C" {

// Opens the sweep of `inductances` x `wires` x `forms` (value lists as
// zepra-table's --inductance, --wire and --form take them), its rows as
// CSV. Returns the usage error, or an empty text when the table is open.
EMSCRIPTEN_KEEPALIVE const char* table_open(const char* inductances, const char* wires,
                                            const char* forms) {
  zepra::setArithmeticMode();
  table.reset();
  const std::vector<std::string> arguments{"--inductance", inductances, "--wire",   wires,
                                           "--form",       forms,       "--format", "csv"};
  const zepra::table::ParsedOptions parsed = zepra::table::parseOptions(arguments, false);
  if (!parsed.error.empty()) return give(parsed.error);
  const zepra::table::OutputStyle style{.format = zepra::table::OutputFormat::csv};
  zepra::table::OpenedRun opened = zepra::table::openRun(parsed.options, style, {});
  if (!opened.error.empty()) return give(opened.error);
  table = std::move(opened.run);
  return give("");
}

EMSCRIPTEN_KEEPALIVE const char* table_header() { return give(table ? table->header() : ""); }

EMSCRIPTEN_KEEPALIVE double table_row_count() {
  return table ? static_cast<double>(table->rowCount()) : 0;
}

EMSCRIPTEN_KEEPALIVE double table_rows_done() {
  return table ? static_cast<double>(table->rowsDone()) : 0;
}

// Designs up to `rows` further rows; their CSV text.
EMSCRIPTEN_KEEPALIVE const char* table_next(int rows) {
  if (!table || table->done()) return give("");
  zepra::StepGate gate;
  return give(table->next(static_cast<std::size_t>(rows), gate));
}

}  // extern "C"
