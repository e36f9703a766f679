// Start-up cost of the mesh generator: the whole twelve-mesh recipe, and its
// largest single steps (a 10-segment welded box, normals and texture mapping).
#include <benchmark/benchmark.h>

#include "meshgen/mesh_recipe.h"

namespace {

void buildAllMeshes(benchmark::State& state) {
  for (auto _ : state) {
    MeshBank bank;
    RandomSource random;
    buildMeshes(bank, random, nullptr);
    benchmark::DoNotOptimize(bank);
  }
}
BENCHMARK(buildAllMeshes)->Unit(benchmark::kMillisecond);

void buildWeldedBox(benchmark::State& state) {
  Mesh mesh;
  for (auto _ : state) {
    mesh.buildBox(5, 5, 5, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(mesh.positions.data());
  }
  state.counters["vertices"] = mesh.vertexCount();
}
BENCHMARK(buildWeldedBox)->Arg(8)->Arg(10)->Arg(64)->Unit(benchmark::kMicrosecond);

void normalsAndTextureMapping(benchmark::State& state) {
  Mesh mesh;
  mesh.buildBox(5, 5, 5, 10);
  for (auto _ : state) {
    mesh.computeNormals();
    mesh.texCoords.clear();
    mesh.mapTexCoords(3, 3);
    benchmark::DoNotOptimize(mesh.texCoords.data());
  }
}
BENCHMARK(normalsAndTextureMapping)->Unit(benchmark::kMicrosecond);

}  // namespace
