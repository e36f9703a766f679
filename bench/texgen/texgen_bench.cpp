// Time to paint all nine generated textures (no GL), single-threaded.
#include <benchmark/benchmark.h>

#include "meshgen/mesh_recipe.h"
#include "texgen/texture_recipe.h"

namespace {

void BM_PaintAllTextures(benchmark::State& state) {
  for (auto _ : state) {
    // The state the mesh recipe leaves, without its time.
    RandomSource random;
    for (int i = 0; i < MESH_RECIPE_DRAWS; ++i) random.rand();
    std::size_t checksum = 0;
    paintTextures(random, [&](int, TextureCanvas& canvas) { checksum += canvas.pixels()[0]; });
    benchmark::DoNotOptimize(checksum);
  }
}
BENCHMARK(BM_PaintAllTextures)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
