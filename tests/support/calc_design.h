#pragma once
// A design straight from the calculation's functions, for the calculation's
// own tests: the three conversions, the layer search, and (when the search
// ends within the turn limit) the finishing computation and the ten report
// figures. A fault in the search or the finishing carries the line of its
// step (faultLine); one in a conversion or a figure carries line 0, since
// those steps belong to the dialogue.

#include "tests/support/calc_reference.h"

namespace zepra {

reference::DesignOutcome designOf(float answerMh, float wireMm, float formMm);

}  // namespace zepra
