// zepra: the English edition.
#include "console/edition_texts.h"
#include "app/program.h"

int main() { return zepra::runProgram(zepra::englishTexts()); }
