#pragma once
// Whether standard input and standard output are the console, found out
// once at start-up, and what follows from it for the whole run.

namespace zepra {

enum class OutputMode {
  screen,  // characters go into the display's cells
  stream,  // characters go as bytes to standard output
};

struct Redirection {
  bool inputRedirected = false;
  bool outputRedirected = false;
  // The console was opened for the program alone and closes when it ends
  // (a double-click on Windows).
  bool consoleOfItsOwn = false;

  // The console writer's mode: a redirected output receives bytes.
  constexpr OutputMode outputMode() const {
    return outputRedirected ? OutputMode::stream : OutputMode::screen;
  }
  // The answer is shown on the screen while it is typed, unless both
  // streams are redirected.
  constexpr bool echo() const { return !(inputRedirected && outputRedirected); }
  // An early end asks for a key only when both streams are the console.
  constexpr bool keyRequestAtEnd() const { return !inputRedirected && !outputRedirected; }
  // On a console of the program's own the normal end asks for one too, so
  // that the report stays readable.
  constexpr bool keyRequestAtNormalEnd() const { return consoleOfItsOwn && keyRequestAtEnd(); }
  // A finished answer's line end goes to the screen as well when the answer
  // was typed on the console and the output goes elsewhere.
  constexpr bool answerLineEndOnScreen() const { return !inputRedirected && outputRedirected; }
};

}  // namespace zepra
