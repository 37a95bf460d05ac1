#pragma once
// A console writer in the stream mode with in-memory streams: what a
// report or a break writes lands in `out`.

#include "console/console_writer.h"
#include "console/display.h"
#include "console/run_end.h"
#include "tests/support/memory_streams.h"

namespace zepra::testing {

struct StreamConsole {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::stream, display, out, printer};
  ReportTarget target{writer};
};

}  // namespace zepra::testing
