#include "engine/core/memory_manager.h"

#include "platform/system/assert.h"
#include "engine/core/bucket.h"
#include "engine/core/console.h"
#include "engine/core/mutex.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

uint64_t CBucketBase::s_checkCount = 0;
int CBucketBase::s_corrupted = 0;

void CBucketBase::Corrupted(const void* block)
{
    if (s_corrupted == 0) s_corrupted = 1;
    g_ErrorConsole.Output("Memory corruption: free block %p lies outside its pool's pages\n", block);
    std::abort();
}

namespace {

// Large-block header. The markers sit 24 and 20 bytes before the caller's
// block; the 32-byte size keeps that block 16-byte aligned.
struct LargeHeader {
    uint64_t size;
    uint32_t marker1;
    uint32_t marker2;
    uint64_t unused[2]; // zeroed, so a large block never looks aligned
};
static_assert(sizeof(LargeHeader) == 32, "large-block header is 32 bytes");
constexpr uint32_t kLargeMarker1 = 0xDEADC0DE;
constexpr uint32_t kLargeMarker2 = 0xBAADB00B;

// An aligned block that moved forward by d bytes has d | kAlignedBit in the
// word before it and kAlignedMarker in the word before that.
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedBit = 0x80000000;

struct PageRange {
    uintptr_t first;
    uintptr_t last;
};

struct RegisteredPools {
    CBucket<8, 0x20000, true> p8;
    CBucket<16, 0x40000, true> p16;
    CBucket<32, 0x40000, true> p32;
    CBucket<64, 0x80000, true> p64;
    CBucket<128, 0x80000, true> p128;
    CBucket<256, 0x100000, true> p256;
    CBucket<512, 0x200000, true> p512;
    CBucket<16384, 0x40000, true> p16k;

    CBucketBase* all[8] = {&p8, &p16, &p32, &p64, &p128, &p256, &p512, &p16k};
};

struct ManagerState {
    Mutex lock{"MemoryManagerMutex"};
    uint64_t totalBytes = 0;
    int64_t blockCount = 0;
    bool poolsOn = false;
    bool poolsInitialised = false;
    MemoryManager::FailureCallback failureCallback = nullptr;
    PageRange* pages = nullptr; // sorted by first byte
    size_t pageCount = 0;
    size_t pageCapacity = 0;
    uint64_t frames = 0;
    int failHeapAllocs = 0;
};

// Function-local and never destroyed: blocks may be freed from any static
// destructor or thread until the process ends.
ManagerState& State()
{
    static ManagerState* state = new ManagerState();
    return *state;
}

RegisteredPools& Pools()
{
    static RegisteredPools* pools = new RegisteredPools();
    return *pools;
}

using Lock = std::lock_guard<Mutex>;

// Runs under the lock. The table read as one sorted run of 2 x count
// addresses: p lies in a page when the first address >= p is a page's last
// byte (odd position).
CBucketBase* FindPoolLocked(const void* p)
{
    ManagerState& s = State();
    auto* addresses = reinterpret_cast<const uintptr_t*>(s.pages);
    size_t n = 2 * s.pageCount;
    const uintptr_t* at = std::lower_bound(addresses, addresses + n, reinterpret_cast<uintptr_t>(p));
    if (at == addresses + n || ((at - addresses) & 1) == 0) return nullptr;
    return reinterpret_cast<const CBucketPageHeader*>(at[-1])->owner;
}

const LargeHeader* LargeHeaderOf(const void* p)
{
    auto* h = reinterpret_cast<const LargeHeader*>(static_cast<const uint8_t*>(p) - sizeof(LargeHeader));
    return (h->marker1 == kLargeMarker1 && h->marker2 == kLargeMarker2) ? h : nullptr;
}

// The raw block under an aligned block, or null when p is not one.
const void* AlignedRawOf(const void* p)
{
    auto* words = static_cast<const uint32_t*>(p);
    uint32_t offset = words[-1];
    if (!(offset & kAlignedBit) || words[-2] != kAlignedMarker) return nullptr;
    const void* raw = static_cast<const uint8_t*>(p) - (offset & ~kAlignedBit);
    return LargeHeaderOf(raw) ? raw : nullptr;
}

// Capacity of one of the manager's blocks, or 0 when p is none of them.
size_t CapacityOf(const void* p)
{
    if (CBucketBase* pool = FindPoolLocked(p)) return pool->BlockSize();
    if (const LargeHeader* h = LargeHeaderOf(p)) return size_t(h->size);
    if (const void* raw = AlignedRawOf(p)) {
        size_t offset = static_cast<const uint8_t*>(p) - static_cast<const uint8_t*>(raw);
        return CapacityOf(raw) - offset;
    }
    return 0;
}

} // namespace

void* MemoryManager::Alloc(size_t size, const char* file, int line, bool clear)
{
    if (size == 0) return nullptr;
    void* p = AllocBlock(size, clear);
    if (!p) ReportFailure(size);
    return p;
}

void MemoryManager::ReportFailure(size_t size)
{
    DumpTotal();
    char message[1024];
    std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    FailureCallback callback;
    {
        Lock lock(State().lock);
        callback = State().failureCallback;
    }
    // The callback runs without the lock held: it may throw.
    if (callback) callback(message, 1, size);
    g_OutputConsole.Output("%s", message);
    std::fflush(nullptr);
    std::_Exit(1);
}

void* MemoryManager::AllocBlock(size_t size, bool clear)
{
    Lock lock(State().lock);
    if (void* p = PoolAlloc(size, clear)) return p;
    return HeapAlloc(size, clear);
}

void* MemoryManager::PoolAlloc(size_t size, bool clear)
{
#ifdef MM_POOLLESS
    return nullptr;
#else
    ManagerState& s = State();
    if (!s.poolsOn) return nullptr;
    RegisteredPools& pools = Pools();
    if (!s.poolsInitialised) {
        s.poolsInitialised = true;
        if (!s.pages) {
            s.pageCapacity = 16;
            s.pages = static_cast<PageRange*>(std::malloc(s.pageCapacity * sizeof(PageRange)));
            if (!s.pages) ReportFailure(s.pageCapacity * sizeof(PageRange));
        }
        for (CBucketBase* pool : pools.all) pool->Reset();
    }
    // 513..16383 and above 16384 are large blocks: the 16384 pool serves
    // exactly that size (texture and stream buffers of 16 KB).
    if (size <= 8) return pools.p8.Alloc(clear);
    if (size <= 16) return pools.p16.Alloc(clear);
    if (size <= 32) return pools.p32.Alloc(clear);
    if (size <= 64) return pools.p64.Alloc(clear);
    if (size <= 128) return pools.p128.Alloc(clear);
    if (size <= 256) return pools.p256.Alloc(clear);
    if (size <= 512) return pools.p512.Alloc(clear);
    if (size == 16384) return pools.p16k.Alloc(clear);
    return nullptr;
#endif
}

// Runs under the lock.
void* MemoryManager::HeapAlloc(size_t size, bool clear)
{
    ManagerState& s = State();
    if (size > SIZE_MAX - sizeof(LargeHeader)) return nullptr;
#ifdef ENGINE_TESTING_HOOKS
    if (s.failHeapAllocs > 0) {
        --s.failHeapAllocs;
        return nullptr;
    }
#endif
    auto* h = static_cast<LargeHeader*>(std::malloc(size + sizeof(LargeHeader)));
    if (!h) return nullptr;
    h->size = size;
    h->marker1 = kLargeMarker1;
    h->marker2 = kLargeMarker2;
    h->unused[0] = h->unused[1] = 0;
    s.totalBytes += size;
    ++s.blockCount;
    void* p = h + 1;
    if (clear) std::memset(p, 0, size);
    return p;
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear)
{
    ENGINE_ASSERT(alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= 0x40000000);
    if (size == 0) return nullptr;
    if (size > SIZE_MAX - alignment) ReportFailure(size);
    auto* raw = static_cast<uint8_t*>(AllocBlock(size + alignment - 1, false));
    if (!raw) ReportFailure(size + alignment - 1);
    // The raw block is the caller's alone from here on: no lock needed.
    auto* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~uintptr_t(alignment - 1));
    if (p != raw) {
        // Pool blocks are aligned to their size and never move; a large block
        // moves by a multiple of 16, so both marker words lie inside it. The
        // gap is zeroed so that stale bytes never look like a header.
        std::memset(raw, 0, p - raw);
        auto* words = reinterpret_cast<uint32_t*>(p);
        words[-1] = uint32_t(p - raw) | kAlignedBit;
        words[-2] = kAlignedMarker;
    }
    if (clear) std::memset(p, 0, size);
    return p;
}

void MemoryManager::Free(void* p)
{
    if (!p) return;
    ManagerState& s = State();
    Lock lock(s.lock);
    if (CBucketBase* pool = FindPoolLocked(p)) {
        ENGINE_ASSERT((reinterpret_cast<uintptr_t>(p) & (pool->BlockSize() - 1)) == 0);
        pool->FreeBlock(p);
        return;
    }
    const void* raw = LargeHeaderOf(p) ? p : AlignedRawOf(p);
    // Only the manager's blocks may come here; a foreign pointer is a caller's
    // mistake and is left alone.
    ENGINE_ASSERT(raw != nullptr);
    if (!raw) return;
    auto* h = const_cast<LargeHeader*>(LargeHeaderOf(raw));
    s.totalBytes -= h->size;
    --s.blockCount;
    h->marker1 = h->marker2 = 0;
    std::free(h);
}

void* MemoryManager::ReAlloc(void* p, size_t size, const char* file, int line)
{
    if (!p) return Alloc(size, file, line, true);
    size_t capacity;
    {
        Lock lock(State().lock);
        capacity = CapacityOf(p);
    }
    if (capacity == 0) {
        g_ErrorConsole.Output("Why are we reallocing a block that we didn't alloc?!\n");
        ENGINE_ASSERT(!"ReAlloc of a block the memory manager does not own");
        return nullptr;
    }
    if (capacity >= size) return p;
    // A grown aligned block does not keep its alignment; nothing resizes one.
    // The old block belongs to the caller, so it needs no lock while it is
    // copied; Alloc and Free take the lock themselves.
    void* grown = Alloc(size, file, line, true);
    std::memcpy(grown, p, capacity);
    Free(p);
    return grown;
}

size_t MemoryManager::Capacity(const void* p)
{
    if (!p) return 0;
    Lock lock(State().lock);
    return CapacityOf(p);
}

void* MemoryManager::ReAllocRef(void** pp, size_t size, const char* file, int line)
{
    *pp = ReAlloc(*pp, size, file, line);
    return *pp;
}

bool MemoryManager::IsOwned(const void* p)
{
    if (!p) return false;
    Lock lock(State().lock);
    return FindPoolLocked(p) || LargeHeaderOf(p) || AlignedRawOf(p);
}

void MemoryManager::DumpTotal()
{
    ManagerState& s = State();
    Lock lock(s.lock);
    g_OutputConsole.Output("Total memory used = %ld(0x%08lx) bytes\n", long(s.totalBytes),
                           static_cast<unsigned long>(s.totalBytes));
}

uint64_t MemoryManager::GetFreePoolBytes()
{
    Lock lock(State().lock);
    uint64_t bytes = 0;
    for (CBucketBase* pool : Pools().all) bytes += uint64_t(pool->FreeCount()) * pool->BlockSize();
    return bytes;
}

uint64_t MemoryManager::GetTotalBytes()
{
    Lock lock(State().lock);
    return State().totalBytes;
}

int64_t MemoryManager::GetBlockCount()
{
    Lock lock(State().lock);
    return State().blockCount;
}

void MemoryManager::EnablePools()
{
    Lock lock(State().lock);
    State().poolsOn = true;
}

MemoryManager::FailureCallback MemoryManager::SetFailureCallback(FailureCallback callback)
{
    Lock lock(State().lock);
    FailureCallback old = State().failureCallback;
    State().failureCallback = callback;
    return old;
}

void MemoryManager::RegisterPage(const void* first, const void* last)
{
    ManagerState& s = State();
    Lock lock(s.lock);
    if (s.pageCount + 1 >= s.pageCapacity) {
        size_t capacity = std::max<size_t>(16, s.pageCapacity * 3 / 2);
        auto* grown = static_cast<PageRange*>(std::realloc(s.pages, capacity * sizeof(PageRange)));
        if (!grown) ReportFailure(capacity * sizeof(PageRange));
        s.pages = grown;
        s.pageCapacity = capacity;
    }
    PageRange range{reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)};
    PageRange* at = std::lower_bound(s.pages, s.pages + s.pageCount, range,
                                     [](const PageRange& a, const PageRange& b) { return a.first < b.first; });
    std::memmove(at + 1, at, (s.pages + s.pageCount - at) * sizeof(PageRange));
    *at = range;
    ++s.pageCount;
}

CBucketBase* MemoryManager::FindPool(const void* p)
{
    Lock lock(State().lock);
    return FindPoolLocked(p);
}

void MemoryManager::NextFrame()
{
    Lock lock(State().lock);
    ++State().frames;
}

uint64_t MemoryManager::GetFrameCount()
{
    Lock lock(State().lock);
    return State().frames;
}

#ifdef ENGINE_TESTING_HOOKS
void MemoryManager::TestHook_FailHeapAllocs(int count)
{
    Lock lock(State().lock);
    State().failHeapAllocs = count;
}
#endif

namespace {
// The string-release lock, made on first use and kept until the process ends.
Mutex& StringMutex()
{
    static Mutex* mutex = new Mutex("MemoryManagerMutex");
    return *mutex;
}
} // namespace

void MemoryManager_InitMutex()
{
    StringMutex();
}

void MemoryManager_Lock()
{
    StringMutex().Lock();
}

void MemoryManager_Unlock()
{
    StringMutex().Unlock();
}

DebugTextBuffer::~DebugTextBuffer()
{
    std::free(text);
}

void DebugTextBuffer::Reserve(size_t needed)
{
    size_t grown = (capacity == 0 ? needed : capacity) * 3 / 2;
    grown = std::max(grown, (length + needed) * 3 / 2);
    auto* block = static_cast<char*>(std::malloc(grown));
    if (!block) MemoryManager::ReportFailure(grown);
    if (text) std::memcpy(block, text, capacity);
    std::free(text);
    text = block;
    capacity = grown;
}

void DebugTextBuffer::Append(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    size_t added = std::min<size_t>(size_t(n), sizeof buffer - 1);
    if (int64_t(capacity) - int64_t(length) - 1 < int64_t(added) + 1) Reserve(added + 1);
    std::memcpy(text + length, buffer, added + 1);
    length += added;
}
