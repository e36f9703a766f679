// Time per call of the maths library against the system library (glibc on
// Linux), on 4,096 arguments from the ranges the show uses. The "per_call"
// counter is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "maths/maths.h"

namespace {

// The per-iteration call count; the per_call counter uses it to turn iteration time into time per
// call.
constexpr int COUNT = 4096;

// Gives the same values for a given seed on every run, so each Maths/Std pair sees identical
// inputs; the state is a 64-bit linear congruential generator that wraps modulo 2^64.
std::vector<double> arguments(double low, double high, std::uint64_t seed) {
  std::vector<double> values(COUNT);
  std::uint64_t state = seed;
  for (double& v : values) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top 53 bits of the state, scaled by 2^-53, give a fraction in [0, 1) that a double holds
    // exactly; with low -8 and high 8, a fraction of 0.75 gives 4.0.
    v = low + (high - low) * std::ldexp(static_cast<double>(state >> 11), -53);
  }
  return values;
}

// The function is a template argument, so each instantiation calls it directly; summing the
// results and passing the sum to DoNotOptimize keeps the calls from being removed.
template <double (*F)(double)>
void run(benchmark::State& state, const std::vector<double>& values) {
  for (auto _ : state) {
    double sum = 0.0;
    for (double v : values) sum += F(v);
    benchmark::DoNotOptimize(sum);
  }
  // The rate flag multiplies COUNT by the iteration count and divides by the elapsed time, and
  // kInvert turns that into seconds per call: 4,096 calls in 40 µs give about 9.8 ns.
  state.counters["per_call"] =
      benchmark::Counter(COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// These wrappers give each standard function one double(double) address that can be the template
// argument.
double stdSin(double x) { return std::sin(x); }
double stdCos(double x) { return std::cos(x); }
double stdTan(double x) { return std::tan(x); }
double stdAcos(double x) { return std::acos(x); }
double stdExp2(double x) { return std::exp2(x); }
// pow(2, x) is a second system baseline for exp2 and has no maths counterpart.
double stdPow2(double x) { return std::pow(2.0, x); }

const std::vector<double> RADIANS = arguments(-8.0, 8.0, 1);   // angles, mesh and overlay
const std::vector<double> CUBES = arguments(1e6, 2.2e8, 2);    // the scenes' jitter (long reduction)
const std::vector<double> SINES = arguments(-1.0, 1.0, 3);     // tan(sin(...)), acos of cosines
const std::vector<double> OCTAVES = arguments(-6.0, 11.0, 4);  // pitches

// Each Maths/Std pair uses the same argument vector, so their per_call values compare directly.
void BM_SinMaths(benchmark::State& s) { run<maths::sin>(s, RADIANS); }
void BM_SinStd(benchmark::State& s) { run<stdSin>(s, RADIANS); }
void BM_SinLargeMaths(benchmark::State& s) { run<maths::sin>(s, CUBES); }
void BM_SinLargeStd(benchmark::State& s) { run<stdSin>(s, CUBES); }
void BM_CosMaths(benchmark::State& s) { run<maths::cos>(s, RADIANS); }
void BM_CosStd(benchmark::State& s) { run<stdCos>(s, RADIANS); }
void BM_TanMaths(benchmark::State& s) { run<maths::tan>(s, SINES); }
void BM_TanStd(benchmark::State& s) { run<stdTan>(s, SINES); }
void BM_AcosMaths(benchmark::State& s) { run<maths::acos>(s, SINES); }
void BM_AcosStd(benchmark::State& s) { run<stdAcos>(s, SINES); }
void BM_Exp2Maths(benchmark::State& s) { run<maths::exp2>(s, OCTAVES); }
void BM_Exp2Std(benchmark::State& s) { run<stdExp2>(s, OCTAVES); }
void BM_Pow2Std(benchmark::State& s) { run<stdPow2>(s, OCTAVES); }

BENCHMARK(BM_SinMaths);
BENCHMARK(BM_SinStd);
BENCHMARK(BM_SinLargeMaths);
BENCHMARK(BM_SinLargeStd);
BENCHMARK(BM_CosMaths);
BENCHMARK(BM_CosStd);
BENCHMARK(BM_TanMaths);
BENCHMARK(BM_TanStd);
BENCHMARK(BM_AcosMaths);
BENCHMARK(BM_AcosStd);
BENCHMARK(BM_Exp2Maths);
BENCHMARK(BM_Exp2Std);
BENCHMARK(BM_Pow2Std);

}  // namespace

BENCHMARK_MAIN();
