#pragma once
// The texts of one edition: constant tables that the dialogue only reads.
// Every text is a byte string in the edition's code page, without line ends
// or control characters; how it is printed decides where lines end.

#include <optional>
#include <span>
#include <string_view>

#include "calc/report_item.h"
#include "calc/step_gate.h"
#include "console/code_page.h"

namespace zepra {

struct BannerLineText {
  std::string_view text;
  StepLine line;  // the step that prints it
};

struct ReportLineText {
  ReportItem item;
  std::string_view label;
  std::optional<std::string_view> unit;  // absent for the three counts
  StepLine line;                         // the step that prints the row
};

// One edition: its program's name, the code page its texts and its screen
// are in, and its texts. A new edition is one more of these (and its entry
// in the list of editions of the top CMakeLists.txt).
struct EditionTexts {
  std::string_view programName;  // its executable and manual page
  CodePage codePage;
  std::string_view usageNote;  // the usage's line on the edition, with its line end; or empty
  std::span<const BannerLineText> bannerLines;
  std::string_view inductancePrompt;
  std::string_view wireDiameterPrompt;
  std::string_view formDiameterPrompt;
  std::string_view progressWord;
  std::string_view progressDot;
  std::string_view turnLimitMessage;
  std::span<const ReportLineText> reportLines;
};

// Each program links exactly one of these.
const EditionTexts& englishTexts();
const EditionTexts& russianTexts();

// The texts that are the same in both editions.
inline constexpr std::string_view kBannerBorder =
    "                 =======================================";
inline constexpr std::string_view kTurnLimitMessage = "ERROR - turns count larger than 10000";

}  // namespace zepra
