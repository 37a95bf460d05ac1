// zepra-ru: the Russian edition.
#include "console/edition_texts.h"
#include "app/command_line.h"
#include "app/program.h"

// A request is answered before any run is set up, and its exit code ends the program.
int main(int argc, char* argv[]) {
  if (const auto answered = zepra::answerCommandLine(argc, argv, "zepra-ru")) return *answered;
  return zepra::runProgram(zepra::russianTexts());
}
