// Base64Decode of 1 MiB of decoded bytes (the menu texts and secure map
// files are Base64) against a memcpy of the same 1 MiB, in decoded bytes
// per second.
#include "engine/core/base64.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBytes = 1 << 20;

const std::vector<uint8_t>& Plain()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kBytes);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 131 + (i >> 9));
        return b;
    }();
    return bytes;
}

const std::string& Encoded()
{
    static const std::string text = [] {
        std::string t(Base64EncodedSize(kBytes), '\0');
        Base64Encode(Plain().data(), kBytes, t.data());
        t.pop_back();
        return t;
    }();
    return text;
}

void BM_Base64DecodeOneMiB(benchmark::State& state)
{
    const std::string& text = Encoded();
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64Decode(text.c_str(), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Base64DecodeOneMiB);

void BM_MemcpyOneMiB(benchmark::State& state)
{
    const std::vector<uint8_t>& in = Plain();
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemcpyOneMiB);

} // namespace
