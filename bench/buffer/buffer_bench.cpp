// Buffers: 100,000 typed values through buffer_write and buffer_read (the
// built-in routines as the dispatcher calls them) and through
// Direct_buffer_write, against memcpy of the same bytes; compress and
// decompress of 1 MiB against zlib's compress and uncompress; MD5, SHA-1 and
// CRC-32 of 1 MiB through the buffer in bytes per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/buffer/buffer_builtins.h"
#include "engine/core/memory_manager.h"

namespace {

constexpr int32_t kValues = 100000;

int32_t TypeSize(int64_t type) { return Buffer_TypeSize(int32_t(type)); }

RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

void BM_BufferWriteBuiltin(benchmark::State& state)
{
    const int32_t id = Buffer_Create(kValues * TypeSize(state.range(0)), eBufferKind_Fixed, 1);
    RValue args[3] = {Real(id), Real(double(state.range(0))), Real(7)};
    RValue result;
    for (auto _ : state) {
        Buffer_Get(id)->Seek(eBufferSeek_Start, 0);
        for (int32_t i = 0; i < kValues; ++i) F_buffer_write(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    Buffer_Free(id);
}
BENCHMARK(BM_BufferWriteBuiltin)->Arg(eBufferType_U8)->Arg(eBufferType_U32)->Arg(eBufferType_F64);

void BM_BufferReadBuiltin(benchmark::State& state)
{
    const int32_t id = Buffer_Create(kValues * TypeSize(state.range(0)), eBufferKind_Fixed, 1);
    RValue args[2] = {Real(id), Real(double(state.range(0)))};
    RValue result;
    for (auto _ : state) {
        Buffer_Get(id)->Seek(eBufferSeek_Start, 0);
        for (int32_t i = 0; i < kValues; ++i) F_buffer_read(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.v64);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    Buffer_Free(id);
}
BENCHMARK(BM_BufferReadBuiltin)->Arg(eBufferType_U8)->Arg(eBufferType_U32)->Arg(eBufferType_F64);

void BM_DirectBufferWrite(benchmark::State& state)
{
    const int32_t id = Buffer_Create(kValues * TypeSize(state.range(0)), eBufferKind_Fixed, 1);
    const RValue value = Real(7);
    int32_t code = 0;
    for (auto _ : state) {
        Buffer_Get(id)->Seek(eBufferSeek_Start, 0);
        for (int32_t i = 0; i < kValues; ++i) code |= Direct_buffer_write(id, int32_t(state.range(0)), value);
        benchmark::DoNotOptimize(code);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    Buffer_Free(id);
}
BENCHMARK(BM_DirectBufferWrite)->Arg(eBufferType_U8)->Arg(eBufferType_U32)->Arg(eBufferType_F64);

// The floor: the same bytes stored one value at a time with memcpy.
void BM_MemcpyValues(benchmark::State& state)
{
    const int32_t size = TypeSize(state.range(0));
    std::vector<uint8_t> bytes(size_t(kValues) * size_t(size));
    const double value = 7;
    for (auto _ : state) {
        for (int32_t i = 0; i < kValues; ++i) std::memcpy(&bytes[size_t(i) * size_t(size)], &value, size_t(size));
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_MemcpyValues)->Arg(eBufferType_U8)->Arg(eBufferType_U32)->Arg(eBufferType_F64);

// 1 MiB of mildly compressible bytes in a fixed buffer.
int32_t MiBBuffer()
{
    const int32_t id = Buffer_Create(1 << 20, eBufferKind_Fixed, 1);
    Buffer_Standard* b = Buffer_Get(id);
    for (int32_t i = 0; i < b->size; ++i) b->data[i] = uint8_t((i * 131 + (i >> 9)) % 61);
    b->usedSize = b->size;
    return id;
}

void BM_BufferCompressMiB(benchmark::State& state)
{
    const int32_t id = MiBBuffer();
    for (auto _ : state) {
        int32_t length = 0;
        uint8_t* block = Buffer_Get(id)->Compress(0, -1, &length);
        benchmark::DoNotOptimize(length);
        MemoryManager::Free(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    Buffer_Free(id);
}
BENCHMARK(BM_BufferCompressMiB);

void BM_ZlibCompressMiB(benchmark::State& state)
{
    const int32_t id = MiBBuffer();
    const Buffer_Standard* b = Buffer_Get(id);
    std::vector<uint8_t> out(compressBound(uLong(b->size)));
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(compress(out.data(), &length, b->data, uLong(b->size)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    Buffer_Free(id);
}
BENCHMARK(BM_ZlibCompressMiB);

void BM_BufferDecompressMiB(benchmark::State& state)
{
    const int32_t source = MiBBuffer();
    int32_t length = 0;
    uint8_t* packed = Buffer_Get(source)->Compress(0, -1, &length);
    const int32_t id = Buffer_CreateFromMemory(packed, length, true, eBufferKind_Fixed, 1);
    for (auto _ : state) {
        int32_t out = 0;
        uint8_t* block = Buffer_Get(id)->Decompress(&out);
        benchmark::DoNotOptimize(out);
        MemoryManager::Free(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    Buffer_Free(id);
    Buffer_Free(source);
}
BENCHMARK(BM_BufferDecompressMiB);

void BM_ZlibUncompressMiB(benchmark::State& state)
{
    const int32_t source = MiBBuffer();
    const Buffer_Standard* b = Buffer_Get(source);
    std::vector<uint8_t> packed(compressBound(uLong(b->size)));
    uLongf packedLength = uLongf(packed.size());
    compress(packed.data(), &packedLength, b->data, uLong(b->size));
    std::vector<uint8_t> out(size_t(b->size));
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &length, packed.data(), packedLength));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    Buffer_Free(source);
}
BENCHMARK(BM_ZlibUncompressMiB);

template <void (Buffer_Standard::*Digest)(RValue*, int32_t, int32_t)>
void BM_BufferDigestMiB(benchmark::State& state)
{
    const int32_t id = MiBBuffer();
    RValue result;
    for (auto _ : state) (Buffer_Get(id)->*Digest)(&result, 0, -1);
    RValue_Release(&result);
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    Buffer_Free(id);
}
BENCHMARK(BM_BufferDigestMiB<&Buffer_Standard::MD5>)->Name("BM_BufferMd5MiB");
BENCHMARK(BM_BufferDigestMiB<&Buffer_Standard::SHA1>)->Name("BM_BufferSha1MiB");
BENCHMARK(BM_BufferDigestMiB<&Buffer_Standard::CRC32>)->Name("BM_BufferCrc32MiB");

} // namespace
