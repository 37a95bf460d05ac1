#pragma once
// A whole run of the coil calculation as the dialogue drives it, without the
// console: the three conversions, the layer search, the turn-limit test, the
// finishing computation and the ten report figures, each behind the step
// gate with its line number, so that a fault is reported with the line of the
// step in which it arose.

#include "tests/support/calc_reference.h"

namespace zepra {

reference::DesignOutcome runCalculation(float answerMh, float wireMm, float formMm);

}  // namespace zepra
