// Throughput of the software extended format beside the processor's long
// double (the x87 format on x86; on other processors whatever long double is
// there) for the operations the coil model uses most.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "calc/soft_extended.h"

namespace {

namespace soft = zepra::soft;

constexpr std::size_t kOperandCount = 1024;  // a power of two, for the index mask

// Operands of the magnitudes a coil search meets: turn counts, diameters in
// inches, inductances in microhenries, as singles.
std::vector<float> coilMagnitudes() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> octave(-12, 14);
  std::vector<float> values(kOperandCount);
  for (float& v : values) v = std::ldexp(mantissa(rng), octave(rng));
  return values;
}

// Extended operands with full 64-bit significands: quotients of the singles,
// as inside an expression after its first division.
std::vector<soft::Float80> softOperands() {
  const std::vector<float> singles = coilMagnitudes();
  std::vector<soft::Float80> values(kOperandCount);
  for (std::size_t i = 0; i < kOperandCount; ++i) {
    values[i] = soft::div(soft::fromSingle(singles[i]),
                          soft::fromSingle(singles[(i * 7 + 3) % kOperandCount]))
                    .value;
  }
  return values;
}

std::vector<long double> nativeOperands() {
  const std::vector<float> singles = coilMagnitudes();
  std::vector<long double> values(kOperandCount);
  for (std::size_t i = 0; i < kOperandCount; ++i) {
    values[i] = static_cast<long double>(singles[i]) /
                static_cast<long double>(singles[(i * 7 + 3) % kOperandCount]);
  }
  return values;
}

template <soft::Result (*Operation)(soft::Float80, soft::Float80)>
void softBinary(benchmark::State& state) {
  const std::vector<soft::Float80> values = softOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    const soft::Result r = Operation(values[i], values[(i + 1) & (kOperandCount - 1)]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kOperandCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

enum class NativeOp { add, mul, div };

template <NativeOp op>
void nativeBinary(benchmark::State& state) {
  const std::vector<long double> values = nativeOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    const long double a = values[i];
    const long double b = values[(i + 1) & (kOperandCount - 1)];
    long double r = 0;
    if constexpr (op == NativeOp::add) r = a + b;
    if constexpr (op == NativeOp::mul) r = a * b;
    if constexpr (op == NativeOp::div) r = a / b;
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kOperandCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void softToSingle(benchmark::State& state) {
  const std::vector<soft::Float80> values = softOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    const soft::SingleResult r = soft::toSingle(values[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kOperandCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void nativeToSingle(benchmark::State& state) {
  const std::vector<long double> values = nativeOperands();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto r = static_cast<float>(values[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kOperandCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(softBinary<soft::add>)->Name("SoftExtended/add");
BENCHMARK(nativeBinary<NativeOp::add>)->Name("NativeLongDouble/add");
BENCHMARK(softBinary<soft::mul>)->Name("SoftExtended/mul");
BENCHMARK(nativeBinary<NativeOp::mul>)->Name("NativeLongDouble/mul");
BENCHMARK(softBinary<soft::div>)->Name("SoftExtended/div");
BENCHMARK(nativeBinary<NativeOp::div>)->Name("NativeLongDouble/div");
BENCHMARK(softToSingle)->Name("SoftExtended/toSingle");
BENCHMARK(nativeToSingle)->Name("NativeLongDouble/toSingle");

}  // namespace
