// The entry point of an edition. app/CMakeLists.txt builds it once per
// edition of the list in the top CMakeLists.txt, with ZEPRA_EDITION_TEXTS
// naming the function of the edition's texts (englishTexts, russianTexts),
// whose library it links.
#include "app/command_line.h"
#include "app/program.h"
#include "console/edition_texts.h"

int main(int argc, char* argv[]) {
  const zepra::EditionTexts& texts = zepra::ZEPRA_EDITION_TEXTS();
  if (const auto answered = zepra::answerCommandLine(argc, argv, texts)) return *answered;
  return zepra::runProgram(texts);
}
