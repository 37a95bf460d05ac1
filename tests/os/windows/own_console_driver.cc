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
// Exit code 0 when the run is as expected.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr DWORD kWaitMs = 60'000;

std::mutex gLock;
std::string gShown;  // the console's output, escape sequences taken out
std::string gTitles;  // the titles the console set (OSC 0 and 2), each ended by "|"
bool gOutputEnded = false;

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

void readOutput(HANDLE output) {
  Plain plain;
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(output, buffer, sizeof buffer, &count, nullptr) != 0 && count > 0) {
    const std::lock_guard<std::mutex> hold(gLock);
    plain.add(buffer, count);
  }
  const std::lock_guard<std::mutex> hold(gLock);
  gOutputEnded = true;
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

bool waitFor(const std::string& text, DWORD ms, const std::string& after = "") {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (after.empty() ? !shows(text) : !showsAfter(after, text)) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(20);
  }
  return true;
}

int fail(const std::string& what) {
  const std::lock_guard<std::mutex> hold(gLock);
  std::printf("FAIL: %s\nthe console showed: %s\n", what.c_str(), gShown.c_str());
  return 1;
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

bool consoleShows(HANDLE output, const std::string& text, DWORD ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (consoleRows(output).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(20);
  }
  return true;
}

// The mode break_in_answer, run by the launcher with the console's handles.
int breakInAnswer(HANDLE input, HANDLE output, HANDLE program) {
  if (!consoleShows(output, "(mH)?", kWaitMs)) return 10;
  for (const char digit : std::string("123")) pressKey(input, static_cast<WORD>(digit), digit, 0);
  pressKey(input, VK_HOME, 0, ENHANCED_KEY);
  pressKey(input, VK_RIGHT, 0, ENHANCED_KEY);
  pressKey(input, 'C', 0x03, LEFT_CTRL_PRESSED);
  if (!consoleShows(output, "*Break*", kWaitMs)) return 11;
  const int verdict = consoleRows(output).find("(mH)? 123*Break*\n") != std::string::npos ? 0 : 12;
  // The key request after the break, once its gate is open.
  if (!consoleShows(output, "Hit any key to return to system", kWaitMs)) return 13;
  ::Sleep(700);
  pressKey(input, 'X', L'x', 0);
  if (::WaitForSingleObject(program, kWaitMs) != WAIT_OBJECT_0) return 14;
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
int pauseInSearch(HANDLE input, HANDLE output, HANDLE program) {
  const char* const prompts[] = {"(mH)?", "wire in mm?", "form in mm?"};
  const char* const answers[] = {"1.5E11\r", "2.54E7\r", "1\r"};
  for (int i = 0; i < 3; ++i) {
    if (!consoleShows(output, prompts[i], kWaitMs)) return 20 + i;
    typeKeys(input, answers[i]);
  }
  // A row of dots (the search's dots scroll "calculating" off at once).
  if (!consoleShows(output, std::string(80, '.'), kWaitMs)) return 23;
  pressKey(input, VK_PAUSE, 0, 0);
  ::Sleep(500);
  const std::string paused = consoleRows(output);
  ::Sleep(700);
  if (consoleRows(output) != paused) return 24;  // the pause did not hold
  pressKey(input, VK_PAUSE, 0, 0);
  ::Sleep(700);
  if (consoleRows(output) != paused) return 25;  // the second Pause ended it
  pressKey(input, 'X', L'x', 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (consoleRows(output) == paused) {
    if (std::chrono::steady_clock::now() > end) return 26;  // still paused
    ::Sleep(20);
  }
  pressKey(input, 'C', 0x03, LEFT_CTRL_PRESSED);
  // *Break* follows the dots, and may wrap at the row's end.
  const auto unwrapped = [&] {
    std::string text = consoleRows(output);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
  };
  const auto breakEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (unwrapped().find("*Break*") == std::string::npos) {
    if (consoleRows(output).find("Actual inductance") != std::string::npos) return 28;
    if (std::chrono::steady_clock::now() > breakEnd) return 27;
    ::Sleep(20);
  }
  if (!consoleShows(output, "Hit any key to return to system", kWaitMs)) return 29;
  ::Sleep(700);
  pressKey(input, 'X', L'x', 0);
  if (::WaitForSingleObject(program, kWaitMs) != WAIT_OBJECT_0) return 30;
  return 0;
}

// In the pseudo console: starts the program with the console's handles,
// leaves the console before the program runs, and waits for its end.
int launch(const std::string& mode, const char* program) {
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
    const int verdict =
        mode == "break_in_answer"
            ? breakInAnswer(startup.hStdInput, startup.hStdOutput, process.hProcess)
            : pauseInSearch(startup.hStdInput, startup.hStdOutput, process.hProcess);
    if (verdict != 0) ::TerminateProcess(process.hProcess, 1);
    return verdict;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "launch") {
    return launch(argv[2], argv[3]);
  }
  const std::string mode = argc == 3 ? argv[1] : "";
  const bool injects = mode == "break_in_answer" || mode == "pause_in_search";
  if (mode != "alone" && mode != "typeahead" && mode != "cmd" && !injects) {
    std::printf(
        "usage: own_console_driver alone|typeahead|cmd|break_in_answer|pause_in_search PROGRAM\n");
    return 2;
  }
  const bool alone = mode != "cmd";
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
  std::thread reader(readOutput, outputRead);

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
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, nullptr, &startup.StartupInfo, &process) == 0) {
    return fail("the program did not start: error " + std::to_string(::GetLastError()));
  }

  const auto type = [&](const std::string& keys) {
    DWORD written = 0;
    for (const char key : keys) {
      ::WriteFile(inputWrite, &key, 1, &written, nullptr);
      ::Sleep(50);
    }
  };
  if (injects) {
    // The launcher checks the console's rows and ends with its verdict.
    DWORD verdict = 1;
    if (::WaitForSingleObject(process.hProcess, 2 * kWaitMs) != WAIT_OBJECT_0 ||
        ::GetExitCodeProcess(process.hProcess, &verdict) == 0) {
      ::TerminateProcess(process.hProcess, 1);
    }
    ::ClosePseudoConsole(console);
    ::CloseHandle(outputWrite);
    ::CloseHandle(inputWrite);
    reader.join();
    if (verdict != 0) return fail("the launcher's verdict " + std::to_string(verdict) + " (0 passes)");
    std::printf("PASS: %s\n", mode == "break_in_answer"
                                  ? "Ctrl+C while an answer is typed breaks behind the answer"
                                  : "Pause holds the search, a key ends it, Ctrl+C breaks it");
    return 0;
  }
  const char* const prompts[] = {"(mH)?", "wire in mm?", "form in mm?"};
  const char* const answers[] = {"1\r", "0.5\r", "20\r"};
  for (int i = 0; i < 3; ++i) {
    if (!waitFor(prompts[i], kWaitMs)) return fail(std::string("no prompt ") + prompts[i]);
    type(answers[i]);
  }
  if (mode == "typeahead") {
    ::Sleep(100);
    type("\r");
  }
  const std::string lastRow = "Coil DC resistance.......... 1.706919 Ohms";
  if (!waitFor(lastRow, kWaitMs)) return fail("no report");

  int result = 0;
  if (alone) {
    if (!waitFor("Hit any key to return to system", kWaitMs, lastRow)) {
      result = fail("no key request after the report");
    } else if (::WaitForSingleObject(process.hProcess, 1500) != WAIT_TIMEOUT) {
      result = fail("the program ended before a key was pressed");
    } else {
      type("x");
      if (::WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        result = fail("the program did not end after the key");
      }
    }
  } else if (::WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
    result = fail("the program did not end after the report");
  } else {
    ::Sleep(300);  // the last output
    if (shows("Hit any key")) result = fail("a key request in a console that cmd shares");
  }
  DWORD code = 1;
  if (result == 0 && (::GetExitCodeProcess(process.hProcess, &code) == 0 || code != 0)) {
    result = fail("exit code " + std::to_string(code));
  }
  if (result != 0) ::TerminateProcess(process.hProcess, 1);
  ::ClosePseudoConsole(console);
  ::CloseHandle(outputWrite);
  ::CloseHandle(inputWrite);
  reader.join();
  if (result == 0) {
    ::Sleep(300);  // the last output
    const std::lock_guard<std::mutex> hold(gLock);
    const std::string name = "zepra|";
    if (gTitles.find(name) == std::string::npos) {
      std::printf("FAIL: the title was never the program's name; titles: %s\n", gTitles.c_str());
      result = 1;
    } else if (gTitles.size() >= name.size() && gTitles.substr(gTitles.size() - name.size()) == name) {
      std::printf("FAIL: the title was not put back; titles: %s\n", gTitles.c_str());
      result = 1;
    }
  }
  if (result == 0) {
    std::printf("PASS: %s\n", mode == "typeahead" ? "a key typed ahead does not close a console of its own"
                               : alone             ? "a console of its own waits for a key"
                                                   : "a console that cmd shares ends at once");
  }
  return result;
}
