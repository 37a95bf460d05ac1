// Runs the typical run of zepra.exe (the answers 1, 0.5 and 20) in a
// pseudo console of its own, typed key by key, and checks how it ends:
//   own_console_driver alone PROGRAM   the console is the program's alone,
//       as a double-click in Explorer makes one: after the report the
//       program asks for a key with "Hit any key to return to system" and
//       keeps the report shown until a key comes, then ends with 0;
//   own_console_driver typeahead PROGRAM   as alone, with a second Enter
//       typed 150 ms after the last answer's, as a hasty double press
//       does: it is no key for the request, which waits as before;
//   own_console_driver cmd PROGRAM     cmd /c starts the program in the
//       console, which cmd then shares: it ends right after the report,
//       with no key request.
//   own_console_driver break_in_answer PROGRAM   in a console of its own,
//       123, Home, Right and Ctrl+C come as the console's key events: Ctrl+C
//       read while an answer is typed is the editor's, which moves the
//       cursor behind the answer before the break writes *Break*, so the
//       row shows "(mH)? 123*Break*". The launcher puts the events into the
//       console's input itself (WriteConsoleInput), since a terminal's
//       Ctrl+C reaches the console as a break event, never as a key.
//   own_console_driver pause_in_search PROGRAM   in a console of its own,
//       the answers of a search of some seconds come as key events, then
//       during its dots the Pause key: the screen stands still, also after
//       a second Pause (which does not end a pause, as on the PC); the next
//       key ends it and the dots go on; Ctrl+C as a key event, read during
//       the search, is the break: *Break* and the key request.
// In every mode the console's title is the program's name during the run
// and is put back after it.
// The driver is attached to no console itself. In the pseudo console it
// starts itself as a launcher (own_console_driver launch MODE PROGRAM),
// which opens the console's handles as the standard ones, starts the
// program (or cmd) suspended with them, leaves the console and only then
// lets the program run: when it starts, the console is the program's alone
// (and cmd's). The launcher ends with the program's exit code, or in the
// modes break_in_answer and pause_in_search with its own verdict (0 when
// the console showed what was expected).
// Exit code 0 when the run is as expected. The launcher and all it starts
// run in a job that the driver kills on a failure, and that ends with the
// driver: a run that goes wrong, or takes longer than the driver's own
// deadline, ends in a minute with the step it waited for and what the
// console showed, instead of holding the pseudo console's output open.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A typical run takes a few seconds; a cold start of Wine beside other
// tests takes some more. The launcher's own waits end before the driver's,
// so that the driver hears which of them failed.
constexpr auto kDriverLimit = std::chrono::seconds(60);
constexpr auto kLauncherLimit = std::chrono::seconds(45);
// How long the console's host may take to end once the run is over.
constexpr DWORD kOutputEndMs = 10'000;

// The time left until a fixed point, for the waits of one run.
class Deadline {
 public:
  explicit Deadline(Clock::duration limit) : end_(Clock::now() + limit) {}
  bool passed() const { return Clock::now() > end_; }
  DWORD msLeft(DWORD atMost = INFINITE) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<DWORD>(std::min<long long>(left, atMost));
  }

 private:
  Clock::time_point end_;
};

std::mutex gLock;
std::string gShown;                   // the console's output, escape sequences taken out
std::string gRaw;                     // the console's output as it came
std::string gTitles;                  // the titles the console set (OSC 0 and 2), each ended by "|"
std::atomic<bool> gHostEnded{false};  // the console's host has ended: no more output comes

// Takes the escape sequences (CSI, OSC and two-byte ones) and the line
// ends out of the console's output, leaving the characters it shows.
class Plain {
 public:
  void add(const char* bytes, DWORD count) {
    for (DWORD i = 0; i < count; ++i) add(bytes[i]);
  }

 private:
  void add(char c) {
    switch (state_) {
      case State::text:
        if (c == '\x1b') {
          state_ = State::escape;
        } else if (c != '\r' && c != '\n') {
          gShown += c;
        }
        break;
      case State::escape:
        state_ = c == '[' ? State::csi : c == ']' ? State::osc : State::text;
        break;
      case State::csi:
        if (c >= 0x40 && c <= 0x7E) state_ = State::text;
        break;
      case State::osc:
        if (c == '\a' || c == '\x1b') {
          state_ = State::text;
          if (osc_.rfind("0;", 0) == 0 || osc_.rfind("2;", 0) == 0) gTitles += osc_.substr(2) + "|";
          osc_.clear();
        } else {
          osc_ += c;
        }
        break;
    }
  }
  enum class State { text, escape, csi, osc } state_ = State::text;
  std::string osc_;
};

// Reads the console's output until its host has ended and the pipe is
// empty. The pipe's closing is no sign of the end: under Wine, when no
// desktop runs yet, the console's host starts one (explorer.exe /desktop),
// which gets the host's standard error, the pipe's write end, and holds it
// for as long as the desktop has users. The driver is one (it loads user32
// for MapVirtualKeyW), so that pipe would close only after the driver ends.
DWORD WINAPI readOutput(void* output) {
  Plain plain;
  char buffer[4096];
  for (;;) {
    // Once the host has ended, everything it wrote is in the pipe.
    const bool hostEnded = gHostEnded.load();
    DWORD available = 0;
    if (::PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr) == 0) break;
    if (available == 0) {
      if (hostEnded) break;
      ::Sleep(10);
      continue;
    }
    DWORD count = 0;
    if (::ReadFile(output, buffer, std::min<DWORD>(available, sizeof buffer), &count, nullptr) ==
        0) {
      break;
    }
    const std::lock_guard<std::mutex> hold(gLock);
    gRaw.append(buffer, count);
    plain.add(buffer, count);
  }
  return 0;
}

// ClosePseudoConsole returns once the console's host has ended.
DWORD WINAPI closeConsole(void* console) {
  ::ClosePseudoConsole(static_cast<HPCON>(console));
  gHostEnded = true;
  return 0;
}

bool shows(const std::string& text) {
  const std::lock_guard<std::mutex> hold(gLock);
  return gShown.find(text) != std::string::npos;
}

// Whether `text` shows after `before` (blank rows and trailing blanks are
// not in the console's output).
bool showsAfter(const std::string& before, const std::string& text) {
  const std::lock_guard<std::mutex> hold(gLock);
  const std::size_t at = gShown.find(before);
  return at != std::string::npos && gShown.find(text, at + before.size()) != std::string::npos;
}

bool waitFor(const std::string& text, const Deadline& deadline, const std::string& after = "") {
  while (after.empty() ? !shows(text) : !showsAfter(after, text)) {
    if (deadline.passed()) return false;
    ::Sleep(20);
  }
  return true;
}

// The console's output with its control bytes written out (\e, \r, \n,
// \xNN), its last `limit` bytes.
std::string escapedTail(const std::string& bytes, std::size_t limit) {
  std::string text = bytes.size() > limit ? "..." : "";
  for (std::size_t i = bytes.size() > limit ? bytes.size() - limit : 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      text += "\\e";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::wstring widen(const char* text) {
  std::wstring wide;
  for (; *text != '\0'; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

// A key pressed and released, as the console's input records.
void pressKey(HANDLE input, WORD virtualKey, wchar_t character, DWORD controlKeys) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = controlKeys;
  }
  DWORD written = 0;
  ::WriteConsoleInputW(input, records, 2, &written);
  ::Sleep(50);
}

// The console's window, row after row, trailing blanks of each row cut.
std::string consoleRows(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output, &info) == 0) return {};
  std::string rows;
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  std::wstring cells(static_cast<std::size_t>(width), L' ');
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(output, cells.data(), static_cast<DWORD>(width),
                                  COORD{info.srWindow.Left, row}, &read);
    std::string line;
    for (DWORD i = 0; i < read; ++i) line += cells[i] < 0x80 ? static_cast<char>(cells[i]) : '?';
    line.erase(line.find_last_not_of(' ') + 1);
    rows += line + "\n";
  }
  return rows;
}

bool consoleShows(HANDLE output, const std::string& text, const Deadline& deadline) {
  while (consoleRows(output).find(text) == std::string::npos) {
    if (deadline.passed()) return false;
    ::Sleep(20);
  }
  return true;
}

// The launcher's verdicts in the modes break_in_answer and pause_in_search,
// besides 0 (the console showed what was expected), and the failure each
// stands for.
struct Verdict {
  int code;
  const char* failure;
};
constexpr Verdict kVerdicts[] = {
    {10, "the launcher saw no prompt (mH)? in the console"},
    {11, "the launcher saw no *Break* after Ctrl+C"},
    {12, "the row is not \"(mH)? 123*Break*\""},
    {13, "the launcher saw no key request after the break"},
    {14, "the program did not end after the key"},
    {20, "the launcher saw no prompt (mH)? in the console"},
    {21, "the launcher saw no prompt wire in mm? in the console"},
    {22, "the launcher saw no prompt form in mm? in the console"},
    {23, "the launcher saw no row of the search's dots"},
    {24, "the pause did not hold the screen"},
    {25, "the second Pause ended the pause"},
    {26, "the key after the pause did not end it"},
    {27, "the launcher saw no *Break* after Ctrl+C in the search"},
    {28, "the search ended with its report, unbroken"},
    {29, "the launcher saw no key request after the break"},
    {30, "the program did not end after the key"},
    {100, "the launcher could not start the program"},
};

// The mode break_in_answer, run by the launcher with the console's handles.
int breakInAnswer(HANDLE input, HANDLE output, HANDLE program, const Deadline& deadline) {
  if (!consoleShows(output, "(mH)?", deadline)) return 10;
  for (const char digit : std::string("123")) pressKey(input, static_cast<WORD>(digit), digit, 0);
  pressKey(input, VK_HOME, 0, ENHANCED_KEY);
  pressKey(input, VK_RIGHT, 0, ENHANCED_KEY);
  pressKey(input, 'C', 0x03, LEFT_CTRL_PRESSED);
  if (!consoleShows(output, "*Break*", deadline)) return 11;
  const int verdict = consoleRows(output).find("(mH)? 123*Break*\n") != std::string::npos ? 0 : 12;
  // The key request after the break, once its gate is open.
  if (!consoleShows(output, "Hit any key to return to system", deadline)) return 13;
  ::Sleep(700);
  pressKey(input, 'X', L'x', 0);
  if (::WaitForSingleObject(program, deadline.msLeft()) != WAIT_OBJECT_0) return 14;
  return verdict;
}

// Types `text` as the console's key events, one key a character (digits,
// capitals, '.' and Enter).
void typeKeys(HANDLE input, const std::string& text) {
  for (const char c : text) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    const WORD virtualKey = alphanumeric ? static_cast<WORD>(c)
                            : c == '.'   ? VK_OEM_PERIOD
                            : c == '\r'  ? VK_RETURN
                                         : 0;
    pressKey(input, virtualKey, static_cast<wchar_t>(c), 0);
  }
}

// The mode pause_in_search, run by the launcher with the console's handles.
int pauseInSearch(HANDLE input, HANDLE output, HANDLE program, const Deadline& deadline) {
  const char* const prompts[] = {"(mH)?", "wire in mm?", "form in mm?"};
  const char* const answers[] = {"1.5E11\r", "2.54E7\r", "1\r"};
  for (int i = 0; i < 3; ++i) {
    if (!consoleShows(output, prompts[i], deadline)) return 20 + i;
    typeKeys(input, answers[i]);
  }
  // A row of dots (the search's dots scroll "calculating" off at once).
  if (!consoleShows(output, std::string(80, '.'), deadline)) return 23;
  pressKey(input, VK_PAUSE, 0, 0);
  ::Sleep(500);
  const std::string paused = consoleRows(output);
  ::Sleep(700);
  if (consoleRows(output) != paused) return 24;  // the pause did not hold
  pressKey(input, VK_PAUSE, 0, 0);
  ::Sleep(700);
  if (consoleRows(output) != paused) return 25;  // the second Pause ended it
  pressKey(input, 'X', L'x', 0);
  const Deadline resumed(std::chrono::seconds(10));
  while (consoleRows(output) == paused) {
    if (resumed.passed() || deadline.passed()) return 26;  // still paused
    ::Sleep(20);
  }
  pressKey(input, 'C', 0x03, LEFT_CTRL_PRESSED);
  // *Break* follows the dots, and may wrap at the row's end.
  const auto unwrapped = [&] {
    std::string text = consoleRows(output);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
  };
  while (unwrapped().find("*Break*") == std::string::npos) {
    if (consoleRows(output).find("Actual inductance") != std::string::npos) return 28;
    if (deadline.passed()) return 27;
    ::Sleep(20);
  }
  if (!consoleShows(output, "Hit any key to return to system", deadline)) return 29;
  ::Sleep(700);
  pressKey(input, 'X', L'x', 0);
  if (::WaitForSingleObject(program, deadline.msLeft()) != WAIT_OBJECT_0) return 30;
  return 0;
}

// In the pseudo console: starts the program with the console's handles,
// leaves the console before the program runs, and waits for its end.
int launch(const std::string& mode, const char* program) {
  const Deadline deadline(kLauncherLimit);
  const bool alone = mode != "cmd";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const auto open = [&](const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inheritable, OPEN_EXISTING, 0, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(L"CONIN$");
  startup.hStdOutput = open(L"CONOUT$");
  startup.hStdError = startup.hStdOutput;
  std::wstring command = L"\"" + widen(program) + L"\"";
  if (!alone) command = L"cmd.exe /c \"" + command + L"\"";
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                       nullptr, &startup, &process) == 0) {
    return 100;
  }
  // In the modes break_in_answer and pause_in_search the console's handles
  // stay the launcher's: its input takes key records, its output is read,
  // while the console is the program's alone.
  if (mode == "break_in_answer" || mode == "pause_in_search") {
    ::FreeConsole();
    ::ResumeThread(process.hThread);
    return mode == "break_in_answer"
               ? breakInAnswer(startup.hStdInput, startup.hStdOutput, process.hProcess, deadline)
               : pauseInSearch(startup.hStdInput, startup.hStdOutput, process.hProcess, deadline);
  }
  ::CloseHandle(startup.hStdInput);
  ::CloseHandle(startup.hStdOutput);
  ::FreeConsole();
  ::ResumeThread(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 101;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

// The run in the pseudo console: the launcher in a job of its own, so
// that everything it starts ends with it, and the console's output read
// until the console is closed.
class Run {
 public:
  // `reader`: the thread that reads the console's output.
  Run(HANDLE job, HPCON console, HANDLE reader, HANDLE process, HANDLE inputWrite)
      : job_(job), console_(console), reader_(reader), process_(process), inputWrite_(inputWrite) {}

  HANDLE process() const { return process_; }

  // Names what the driver waits for now, for the report of a failure.
  void step(const std::string& what) {
    const std::lock_guard<std::mutex> hold(gLock);
    step_ = what;
  }

  void type(const std::string& keys) {
    DWORD written = 0;
    for (const char key : keys) {
      ::WriteFile(inputWrite_, &key, 1, &written, nullptr);
      ::Sleep(50);
    }
  }

  // Kills the launcher's tree on a failure, closes the console and waits a
  // moment for its host to end and its output to be read.
  void close(bool failed) {
    if (failed) ::TerminateJobObject(job_, 1);
    if (closed_) return;
    closed_ = true;
    ::CloseHandle(inputWrite_);
    // In a thread of its own, so that a host that never ends is reported.
    const HANDLE closer = ::CreateThread(nullptr, 0, closeConsole, console_, 0, nullptr);
    outputEnded_ = ::WaitForSingleObject(reader_, kOutputEndMs) == WAIT_OBJECT_0 &&
                   ::WaitForSingleObject(closer, kOutputEndMs) == WAIT_OBJECT_0;
  }
  bool outputEnded() const { return outputEnded_; }

  // Ends the run as failed: the tree killed, then what the driver waited
  // for and what the console showed. Exit code 1.
  int fail(const std::string& what) {
    close(true);
    const std::lock_guard<std::mutex> hold(gLock);
    std::printf("FAIL: %s\n", what.c_str());
    std::printf("waiting for: %s (%.1f s into the run)\n", step_.c_str(),
                std::chrono::duration<double>(Clock::now() - started_).count());
    if (!outputEnded_) std::printf("the console's host had not ended when the driver gave up\n");
    std::printf("the console showed: %s\n", gShown.c_str());
    std::printf("its output (%zu bytes): %s\n", gRaw.size(), escapedTail(gRaw, 3000).c_str());
    std::fflush(stdout);
    return 1;
  }

 private:
  HANDLE job_;
  HPCON console_;
  HANDLE reader_;
  HANDLE process_;
  HANDLE inputWrite_;
  Clock::time_point started_ = Clock::now();
  std::string step_ = "the start";
  bool closed_ = false;
  bool outputEnded_ = false;
};

// The modes alone, typeahead and cmd: the answers typed, the report and
// the ending checked.
int typedRun(Run& run, const std::string& mode, const Deadline& deadline) {
  const bool alone = mode != "cmd";
  const char* const prompts[] = {"(mH)?", "wire in mm?", "form in mm?"};
  const char* const answers[] = {"1\r", "0.5\r", "20\r"};
  for (int i = 0; i < 3; ++i) {
    run.step(std::string("the prompt ") + prompts[i]);
    if (!waitFor(prompts[i], deadline)) return run.fail(std::string("no prompt ") + prompts[i]);
    run.type(answers[i]);
  }
  if (mode == "typeahead") {
    ::Sleep(100);
    run.type("\r");
  }
  const std::string lastRow = "Coil DC resistance.......... 1.706919 Ohms";
  run.step("the report's last row");
  if (!waitFor(lastRow, deadline)) return run.fail("no report");

  if (alone) {
    run.step("the key request after the report");
    if (!waitFor("Hit any key to return to system", deadline, lastRow)) {
      return run.fail("no key request after the report");
    }
    run.step("no end before a key");
    if (::WaitForSingleObject(run.process(), 1500) != WAIT_TIMEOUT) {
      return run.fail("the program ended before a key was pressed");
    }
    run.type("x");
    run.step("the end after the key");
    if (::WaitForSingleObject(run.process(), deadline.msLeft()) != WAIT_OBJECT_0) {
      return run.fail("the program did not end after the key");
    }
  } else {
    run.step("the end after the report");
    if (::WaitForSingleObject(run.process(), deadline.msLeft()) != WAIT_OBJECT_0) {
      return run.fail("the program did not end after the report");
    }
    ::Sleep(300);  // the last output
    if (shows("Hit any key")) return run.fail("a key request in a console that cmd shares");
  }
  DWORD code = 1;
  if (::GetExitCodeProcess(run.process(), &code) == 0 || code != 0) {
    return run.fail("exit code " + std::to_string(code));
  }
  run.step("the end of the console's host");
  run.close(false);
  if (!run.outputEnded()) return run.fail("the console's host did not end after the run");
  const std::lock_guard<std::mutex> hold(gLock);
  const std::string name = "zepra|";
  if (gTitles.find(name) == std::string::npos) {
    std::printf("FAIL: the title was never the program's name; titles: %s\n", gTitles.c_str());
    return 1;
  }
  if (gTitles.size() >= name.size() && gTitles.substr(gTitles.size() - name.size()) == name) {
    std::printf("FAIL: the title was not put back; titles: %s\n", gTitles.c_str());
    return 1;
  }
  std::printf("PASS: %s\n", mode == "typeahead"
                                ? "a key typed ahead does not close a console of its own"
                            : alone ? "a console of its own waits for a key"
                                    : "a console that cmd shares ends at once");
  return 0;
}

// The modes break_in_answer and pause_in_search: the launcher checks the
// console's rows and ends with its verdict.
int injectedRun(Run& run, const std::string& mode, const Deadline& deadline) {
  run.step("the launcher's verdict");
  DWORD verdict = 1;
  if (::WaitForSingleObject(run.process(), deadline.msLeft()) != WAIT_OBJECT_0) {
    return run.fail("the launcher gave no verdict");
  }
  ::GetExitCodeProcess(run.process(), &verdict);
  if (verdict != 0) {
    std::string failure = "the launcher's verdict " + std::to_string(verdict) + " (0 passes)";
    for (const Verdict& known : kVerdicts) {
      if (known.code == static_cast<int>(verdict)) failure += ": " + std::string(known.failure);
    }
    return run.fail(failure);
  }
  run.close(false);
  std::printf("PASS: %s\n", mode == "break_in_answer"
                                ? "Ctrl+C while an answer is typed breaks behind the answer"
                                : "Pause holds the search, a key ends it, Ctrl+C breaks it");
  return 0;
}

int fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "launch") {
    return launch(argv[2], argv[3]);
  }
  const Deadline deadline(kDriverLimit);
  const std::string mode = argc == 3 ? argv[1] : "";
  const bool injects = mode == "break_in_answer" || mode == "pause_in_search";
  if (mode != "alone" && mode != "typeahead" && mode != "cmd" && !injects) {
    std::printf(
        "usage: own_console_driver alone|typeahead|cmd|break_in_answer|pause_in_search PROGRAM\n");
    return 2;
  }
  // The launcher's tree ends with the job, at the latest when the driver ends.
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr || ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                                  sizeof limits) == 0) {
    return fail("no job object: error " + std::to_string(::GetLastError()));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, FALSE};
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  if (::CreatePipe(&inputRead, &inputWrite, &inherit, 0) == 0 ||
      ::CreatePipe(&outputRead, &outputWrite, &inherit, 0) == 0) {
    return fail("no pipes");
  }
  HPCON console = nullptr;
  if (FAILED(::CreatePseudoConsole(COORD{80, 25}, inputRead, outputWrite, 0, &console))) {
    return fail("no pseudo console");
  }
  // The console's host holds its own ends of the pipes.
  ::CloseHandle(inputRead);
  ::CloseHandle(outputWrite);
  const HANDLE reader = ::CreateThread(nullptr, 0, readOutput, outputRead, 0, nullptr);

  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // No standard handles of the driver's: the program's are the console's.
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  ::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
  ::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                              console, sizeof console, nullptr, nullptr);
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" launch " + widen(mode.c_str()) + L" \"" +
                         widen(argv[2]) + L"\"";
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                       EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr, nullptr,
                       &startup.StartupInfo, &process) == 0) {
    return fail("the launcher did not start: error " + std::to_string(::GetLastError()));
  }
  Run run(job, console, reader, process.hProcess, inputWrite);
  if (::AssignProcessToJobObject(job, process.hProcess) == 0) {
    ::TerminateProcess(process.hProcess, 1);
    return run.fail("the launcher is in no job: error " + std::to_string(::GetLastError()));
  }
  ::ResumeThread(process.hThread);
  return injects ? injectedRun(run, mode, deadline) : typedRun(run, mode, deadline);
}
