// CPath::GetPosition on a closed straight path of 199 points (200 samples),
// at positions spread over the whole length.
#include "engine/assets/path.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_PathGetPosition200Samples(benchmark::State& state)
{
    CPath path;
    for (int i = 0; i < 199; ++i) {
        const float a = float(i) * 0.0316f;
        path.AddPoint(100.0f * std::cos(a) + float(i), 100.0f * std::sin(a), 100.0f);
    }
    float t = 0.0f;
    for (auto _ : state) {
        float x, y, speed;
        path.GetPosition(t, &x, &y, &speed);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        t += 0.0137f;
        if (t > 1.0f) t -= 1.0f;
    }
    state.counters["samples"] = double(path.Samples().size());
}
BENCHMARK(BM_PathGetPosition200Samples);

} // namespace
