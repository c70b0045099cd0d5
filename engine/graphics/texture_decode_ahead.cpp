#include "engine/graphics/texture_decode_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/memory_manager.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"

namespace {

struct Job {
    const CTexture* texture = nullptr;
    const uint8_t* source = nullptr; // identity only: the workers read the copy
    uint32_t size = 0;
    // The blob's own copy: the file block it came from may go (a new file
    // read) while a worker still decodes.
    std::shared_ptr<std::vector<uint8_t>> blob;
    int32_t scale = 1;
    bool done = false; // under the lock
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
};

struct DecodeAhead {
    std::vector<Job> jobs;
    std::vector<std::thread> workers;
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::condition_variable finished;
};

DecodeAhead& D()
{
    static DecodeAhead* state = new DecodeAhead();
    return *state;
}

bool IsPng(const uint8_t* data, uint32_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && size >= 8 && std::equal(kSignature, kSignature + 8, data);
}

// The decoded size of a page from its header: width and height at bytes 16
// and 20, big-endian.
uint64_t DecodedBytes(const uint8_t* data, uint32_t size)
{
    if (size < 24) return 0;
    auto be = [data](int at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    return uint64_t(be(16)) * be(20) * 4;
}

void Work(DecodeAhead* d)
{
    for (;;) {
        const size_t i = d->next.fetch_add(1);
        if (i >= d->jobs.size()) return;
        Job& job = d->jobs[i];
        int32_t width = 0, height = 0;
        uint32_t* pixels = PNG_DecodeDetached(job.blob->data(), uint32_t(job.blob->size()), job.scale, &width, &height);
        {
            std::lock_guard<std::mutex> hold(d->lock);
            job.pixels = pixels;
            job.width = width;
            job.height = height;
            job.done = true;
        }
        d->finished.notify_all();
    }
}

} // namespace

void TextureDecode_Start(const std::vector<CTexture*>& textures)
{
    TextureDecode_Reset();
    DecodeAhead& d = D();
    uint64_t budget = TEXTURE_DECODE_AHEAD_BUDGET;
    for (const CTexture* texture : textures) {
        if (!texture || !IsPng(texture->source, texture->sourceSize)) continue;
        const uint64_t bytes = DecodedBytes(texture->source, texture->sourceSize);
        if (bytes == 0 || bytes > budget) continue;
        budget -= bytes;
        Job job;
        job.texture = texture;
        job.source = texture->source;
        job.size = texture->sourceSize;
        job.blob = std::make_shared<std::vector<uint8_t>>(texture->source, texture->source + texture->sourceSize);
        job.scale = (texture->flags & TEX_NO_SCALE) ? 1 : std::max(g_TextureGlobalScale, 1);
        d.jobs.push_back(job);
    }
    if (d.jobs.empty()) return;
    const size_t cores = std::max(std::thread::hardware_concurrency(), 2u) - 1;
    const size_t count = std::min({cores, d.jobs.size(), size_t(8)});
    d.next = 0;
    for (size_t i = 0; i < count; ++i) d.workers.emplace_back(Work, &d);
}

uint32_t* TextureDecode_Take(const CTexture* texture, int32_t* width, int32_t* height)
{
    DecodeAhead& d = D();
    if (!texture || d.jobs.empty()) return nullptr;
    const int32_t scale = (texture->flags & TEX_NO_SCALE) ? 1 : std::max(g_TextureGlobalScale, 1);
    for (Job& job : d.jobs) {
        if (job.texture != texture) continue;
        if (job.source != texture->source || job.size != texture->sourceSize || job.scale != scale) return nullptr;
        std::unique_lock<std::mutex> hold(d.lock);
        d.finished.wait(hold, [&job] { return job.done; });
        uint32_t* pixels = job.pixels;
        job.pixels = nullptr;
        job.texture = nullptr; // taken once
        *width = job.width;
        *height = job.height;
        return pixels;
    }
    return nullptr;
}

void TextureDecode_Reset()
{
    DecodeAhead& d = D();
    for (std::thread& worker : d.workers) worker.join();
    d.workers.clear();
    for (Job& job : d.jobs) MemoryManager::Free(job.pixels);
    d.jobs.clear();
    d.next = 0;
}

int32_t TextureDecode_WorkerCount()
{
    return int32_t(D().workers.size());
}
