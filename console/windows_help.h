#pragma once
// The spellings of a request for help that Windows programs answer, read by
// both programs' command lines.

#include <cstddef>
#include <string_view>

namespace zepra {

// "/?", "-?", and "/h" or "/help" in any case.
constexpr bool isWindowsHelpSpelling(std::string_view argument) {
  if (argument == "/?" || argument == "-?") return true;
  if (argument.empty() || argument[0] != '/') return false;
  const std::string_view word = argument.substr(1);
  const auto sameLetters = [word](std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (std::size_t index = 0; index < word.size(); ++index) {
      const char c = word[index];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[index])
        return false;
    }
    return true;
  };
  return sameLetters("h") || sameLetters("help");
}

}  // namespace zepra
