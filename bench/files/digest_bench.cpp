// Digests of 1 MiB: MD5 and SHA-1 against the kernel's CRC-32, in bytes per
// second.
#include "engine/files/digest.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/crc32.h"

namespace {

const std::vector<uint8_t>& MiB()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(1 << 20);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 131 + (i >> 9));
        return b;
    }();
    return bytes;
}

void BM_Md5OneMiB(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = MiB();
    for (auto _ : state) {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, bytes.data(), bytes.size());
        MD5Final(&context);
        benchmark::DoNotOptimize(context.digest[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Md5OneMiB);

void BM_Sha1OneMiB(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = MiB();
    for (auto _ : state) {
        SHA1Context context;
        SHA1Reset(&context);
        SHA1Input(&context, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(SHA1Result(&context));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Sha1OneMiB);

void BM_Crc32OneMiB(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = MiB();
    for (auto _ : state) benchmark::DoNotOptimize(CRC32_Buffer(bytes.data(), bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Crc32OneMiB);

} // namespace
