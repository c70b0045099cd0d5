// Matrix products and inverses: the work of every camera change, surface
// switch and transformed sprite.
#include "engine/graphics/matrix.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MatrixMultiply(benchmark::State& state)
{
    Matrix a, b, out;
    Matrix_BuildTRS(a, 1, 2, 3, 0.3f, -0.7f, 1.1f, 2, 0.5f, 1.5f);
    Matrix_BuildOrtho(b, 480, -270, 1, 32000);
    for (auto _ : state) {
        Matrix_Multiply(out, a, b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state)
{
    Matrix source;
    Matrix_BuildTRS(source, 1, 2, 3, 0.3f, -0.7f, 1.1f, 2, 0.5f, 1.5f);
    for (auto _ : state) {
        Matrix m = source;
        benchmark::DoNotOptimize(Matrix_Inverse(m));
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_ViewSetUp(benchmark::State& state)
{
    Matrix view, projection, product;
    for (auto _ : state) {
        Matrix_BuildLookAt(view, {240, 135, -16000}, {240, 135, 0}, {0, 1, 0});
        Matrix_BuildOrtho(projection, 480, -270, 1, 32000);
        Matrix_Multiply(product, view, projection);
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_ViewSetUp);

} // namespace
