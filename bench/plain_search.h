#pragma once
// The layer and turn searches written as plainly as they can be: the same
// steps and the same Wheeler evaluations in long double, with no fault test,
// no step gate and no fault attribution. It is the yardstick of the search
// as the program runs it; on the x87 format it finds the same design.

#include <cstdint>

#include "calc/search.h"

namespace zepra::bench {

// The search's record, and what the search took.
struct PlainState : SearchState {
  std::uint64_t evaluations = 0;  // Wheeler evaluations
  std::uint64_t layerCountsTried = 0;
};

void plainSearchLayers(const CoilInputs& inputs, PlainState& state);

}  // namespace zepra::bench
