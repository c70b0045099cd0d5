// The process-wide memory manager. Requests of 1 to 512 bytes and of exactly
// 16384 bytes come from fixed-size pools (CBucket, bucket.h); every other size
// is a C-heap block behind a 32-byte header {size, 0xDEADC0DE, 0xBAADB00B}.
// The manager owns its pools, page table, accounting and failure callback;
// callers own the blocks they get until they hand them to Free. Every
// operation runs under the manager's own recursive lock, so any thread may
// allocate and free. An allocation failure is fatal (see Alloc). With
// MM_POOLLESS (the sanitizer build) every request is a separate heap block.
#pragma once

#include <cstddef>
#include <cstdint>

class CBucketBase;

class MemoryManager {
public:
    // Called with the failure text, 1 and the size of the failed request;
    // start-up installs the out-of-memory stop (Memory_OutOfMemory).
    using FailureCallback = void (*)(const char* message, int code, size_t size);

    // Size 0 gives null and nothing else. Any other failure is fatal: the
    // callback gets "Memory allocation failed: ..." and, if it returns, the
    // text goes to the output console and the process exits with code 1.
    // file and line are carried along only.
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    // alignment is a power of two. The block is freed with Free as usual.
    static void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
    // Never shrinks: a block whose capacity already covers size comes back
    // unchanged. Growth moves the contents into a new block whose extra bytes
    // are zero. A null block gives a cleared new block.
    static void* ReAlloc(void* p, size_t size, const char* file, int line);
    // Bytes the block can hold (at least what was asked for); 0 for null
    // and for a block the manager does not own.
    static size_t Capacity(const void* p);
    // ReAlloc of *pp, stored back into *pp and returned.
    static void* ReAllocRef(void** pp, size_t size, const char* file, int line);
    // Null is ignored. Only the manager's own blocks may be passed.
    static void Free(void* p);
    // True for the manager's blocks (pool, large or aligned). For any other
    // pointer the 32 bytes before it are read, so they must be readable.
    static bool IsOwned(const void* p);

    // "Total memory used = ..." (bytes in large blocks) on the output console.
    static void DumpTotal();
    // Bytes in free blocks of the eight size-class pools.
    static uint64_t GetFreePoolBytes();
    // Bytes requested by, and number of, live large blocks.
    static uint64_t GetTotalBytes();
    static int64_t GetBlockCount();

    // Until this runs every request takes the large-block path. Start-up
    // calls it before main; calling it again does nothing.
    static void EnablePools();
    // Returns the previous callback.
    static FailureCallback SetFailureCallback(FailureCallback callback);

    // Page table of the registered pools. RegisterPage takes the first and
    // last byte of a page; FindPool answers the pool whose page holds p.
    static void RegisterPage(const void* first, const void* last);
    static CBucketBase* FindPool(const void* p);

    // Reports a failed request of size bytes as Alloc does; never returns
    // unless the callback throws.
    [[noreturn]] static void ReportFailure(size_t size);

    // Named hooks that callers invoke; they keep no state beyond a frame count.
    static void SetContext(const char* label) {}
    static void ClearContext() {}
    static void DumpLeaks() {}
    static void StopTracking() {}
    static void Shutdown() {}
    static void NextFrame();
    static uint64_t GetFrameCount();
    // Writes only to a memory-event log, which nothing opens.
    [[gnu::format(printf, 1, 2)]] static void LogEvent(const char* format, ...) {}

#ifdef ENGINE_TESTING_HOOKS
    // The next count heap requests of the manager fail as if the heap were
    // exhausted.
    static void TestHook_FailHeapAllocs(int count);
#endif

private:
    static void* AllocBlock(size_t size, bool clear);
    static void* PoolAlloc(size_t size, bool clear);
    static void* HeapAlloc(size_t size, bool clear);
};

// The lock around string release, labelled "MemoryManagerMutex" like the
// manager's own lock but a different object. Init creates it when missing;
// Lock creates it first when needed.
void MemoryManager_InitMutex();
void MemoryManager_Lock();
void MemoryManager_Unlock();

// A growable heap text {text, capacity, length} for listings and debugger
// texts. Capacity grows to 3/2 of the current capacity (of the needed size
// when empty), or to 3/2 of length + needed when that is larger.
struct DebugTextBuffer {
    char* text = nullptr;
    size_t capacity = 0;
    size_t length = 0;

    DebugTextBuffer() = default;
    DebugTextBuffer(const DebugTextBuffer&) = delete;
    DebugTextBuffer& operator=(const DebugTextBuffer&) = delete;
    ~DebugTextBuffer();

    void Reserve(size_t needed);
    // Formats into a 4096-byte buffer (longer texts are cut) and appends.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
