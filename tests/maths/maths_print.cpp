// Prints, for fixed argument sets, each argument with the maths library's
// result and the system library's, as the bits in hexadecimal:
//   <function> <argument> <ours> <system>
// Built for each platform (and cross-built for Windows), the "ours" columns
// must be identical everywhere; the "system" columns show how the platforms'
// own libraries differ. Plain C++ and stdio only, so it runs anywhere.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "maths/maths.h"
#include "sample_arguments.h"

namespace {

void printBits(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  std::printf(" %08lx%08lx", static_cast<unsigned long>(bits >> 32), static_cast<unsigned long>(bits & 0xffffffffu));
}

struct Function {
  const char* name;
  double (*ours)(double);
  double (*system)(double);
  double low, high;           // the show's range
  int lowBinade, highBinade;  // a sweep over the rest
};

double systemSin(double x) { return std::sin(x); }
double systemCos(double x) { return std::cos(x); }
double systemTan(double x) { return std::tan(x); }
double systemAcos(double x) { return std::acos(x); }
double systemExp2(double x) { return std::exp2(x); }
double systemPow2(double x) { return std::pow(2.0, x); }

const Function FUNCTIONS[] = {
    {"sin", maths::sin, systemSin, -10.0, 10.0, -30, 1023},
    {"cos", maths::cos, systemCos, -10.0, 10.0, -30, 1023},
    {"tan", maths::tan, systemTan, -10.0, 10.0, -30, 1023},
    {"acos", maths::acos, systemAcos, -1.0, 1.0, -60, -1},
    {"exp2", maths::exp2, systemExp2, -12.0, 12.0, -60, 10},
    {"pow2", maths::exp2, systemPow2, -12.0, 12.0, -60, 10},  // pow(2, x) against ours
};

const double SPECIAL[] = {
    0.0,     -0.0,    0x1p-1074, 1.0,         -1.0,     0.5,      1e22, 0x1.6ac5b262ca1ffp+849, 0x1.fffffffffffffp+1023,
    -1074.5, -1022.5, 1023.5,    216000000.0, HUGE_VAL, -HUGE_VAL};

}  // namespace

int main() {
  for (const Function& f : FUNCTIONS) {
    SampleArguments arguments(2024);
    auto line = [&](double x) {
      std::printf("%s", f.name);
      printBits(x);
      printBits(f.ours(x));
      printBits(f.system(x));
      std::printf("\n");
    };
    for (double x : SPECIAL) line(x);
    for (int i = 0; i < 20000; ++i) line(arguments.uniform(f.low, f.high));
    for (int i = 0; i < 5000; ++i) line(arguments.binades(f.lowBinade, f.highBinade, true));
  }
  return 0;
}
