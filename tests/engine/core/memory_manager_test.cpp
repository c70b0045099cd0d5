#include "engine/core/memory_manager.h"

#include "platform/system/assert.h"
#include "engine/core/bucket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#ifdef MM_POOLLESS
constexpr bool kPools = false;
#else
constexpr bool kPools = true;
#endif

// The size-class pool that serves a request, 0 for a large block.
size_t PoolClass(size_t size)
{
    if (!kPools) return 0;
    for (size_t c : {8, 16, 32, 64, 128, 256, 512})
        if (size <= c) return c;
    return size == 16384 ? 16384 : 0;
}

size_t Capacity(size_t size)
{
    size_t c = PoolClass(size);
    return c ? c : size;
}

bool AllZero(const void* p, size_t n)
{
    auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

struct AssertFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryManager::EnablePools();
        m_previous = Assert_SetHandler([](const char* expr, const char*, int) { throw AssertFailure(expr); });
        m_total = MemoryManager::GetTotalBytes();
        m_blocks = MemoryManager::GetBlockCount();
    }
    void TearDown() override
    {
        Assert_SetHandler(m_previous);
        EXPECT_EQ(MemoryManager::GetTotalBytes(), m_total) << "a test leaked a large block";
        EXPECT_EQ(MemoryManager::GetBlockCount(), m_blocks);
    }

    AssertHandler m_previous = nullptr;
    uint64_t m_total = 0;
    int64_t m_blocks = 0;
};

TEST_F(MemoryManagerTest, SizeClassesAndLargeBlocks)
{
    // 512 and 16384 are the pooled edges; 513..16383 and 16385 are large.
    const size_t sizes[] = {1, 7, 8, 9, 16, 17, 33, 100, 255, 256, 511, 512, 513, 1000, 16383, 16384, 16385};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        uint64_t total = MemoryManager::GetTotalBytes();
        int64_t blocks = MemoryManager::GetBlockCount();
        void* p = MemoryManager::Alloc(size, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllZero(p, size));
        EXPECT_TRUE(MemoryManager::IsOwned(p));
        size_t cls = PoolClass(size);
        if (cls) {
            CBucketBase* pool = MemoryManager::FindPool(p);
            ASSERT_NE(pool, nullptr);
            EXPECT_EQ(pool->BlockSize(), cls);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % cls, 0u);
            EXPECT_EQ(MemoryManager::GetTotalBytes(), total);
            EXPECT_EQ(MemoryManager::GetBlockCount(), blocks);
        } else {
            EXPECT_EQ(MemoryManager::FindPool(p), nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            EXPECT_EQ(MemoryManager::GetTotalBytes(), total + size);
            EXPECT_EQ(MemoryManager::GetBlockCount(), blocks + 1);
        }
        std::memset(p, 0xA5, size);
        MemoryManager::Free(p);
        EXPECT_EQ(MemoryManager::GetTotalBytes(), total);
        EXPECT_EQ(MemoryManager::GetBlockCount(), blocks);
    }
}

TEST_F(MemoryManagerTest, AllocZeroGivesNullWithoutReport)
{
    static int reports;
    reports = 0;
    auto previous = MemoryManager::SetFailureCallback([](const char*, int, size_t) { ++reports; });
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 128, __FILE__, __LINE__, true), nullptr);
    MemoryManager::SetFailureCallback(previous);
    EXPECT_EQ(reports, 0);
}

TEST_F(MemoryManagerTest, ReAllocGrowsOnlyPastCapacity)
{
    struct Case {
        const char* name;
        size_t from;
        size_t to;
    };
    const Case cases[] = {
        {"grow within the 32-byte class", 20, 30},
        {"grow past the class", 20, 40},
        {"shrink", 20, 10},
        {"size 0", 20, 0},
        {"same size", 20, 20},
        {"pool block to large", 500, 600},
        {"large shrink", 1000, 900},
        {"large grow", 1000, 2000},
        {"large to 16384", 1000, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t total = MemoryManager::GetTotalBytes();
        auto* p = static_cast<uint8_t*>(MemoryManager::Alloc(c.from, __FILE__, __LINE__, false));
        size_t capacity = Capacity(c.from);
        for (size_t i = 0; i < capacity; ++i) p[i] = uint8_t(i * 7 + 1);

        auto* q = static_cast<uint8_t*>(MemoryManager::ReAlloc(p, c.to, __FILE__, __LINE__));
        if (c.to <= capacity) {
            EXPECT_EQ(q, p);
        } else {
            EXPECT_NE(q, p);
            EXPECT_TRUE(MemoryManager::IsOwned(q));
            // The old capacity's bytes move; the rest of the new block is zero.
            for (size_t i = 0; i < capacity; ++i) ASSERT_EQ(q[i], uint8_t(i * 7 + 1)) << i;
            EXPECT_TRUE(AllZero(q + capacity, c.to - capacity));
            EXPECT_EQ(MemoryManager::GetTotalBytes(), total + (PoolClass(c.to) ? 0 : c.to));
        }
        MemoryManager::Free(q);
        EXPECT_EQ(MemoryManager::GetTotalBytes(), total);
    }
}

TEST_F(MemoryManagerTest, ReAllocOfNullAndReAllocRef)
{
    auto* p = static_cast<uint8_t*>(MemoryManager::ReAlloc(nullptr, 700, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 700));

    void* ref = p;
    void* grown = MemoryManager::ReAllocRef(&ref, 1400, __FILE__, __LINE__);
    EXPECT_EQ(ref, grown);
    EXPECT_NE(grown, static_cast<void*>(p));
    EXPECT_EQ(MemoryManager::ReAllocRef(&ref, 10, __FILE__, __LINE__), grown);
    MemoryManager::Free(ref);
}

TEST_F(MemoryManagerTest, FreedPoolBlockIsReusedFirst)
{
    if (!kPools) GTEST_SKIP() << "pool-less build: every block is separate";
    void* p = MemoryManager::Alloc(64, __FILE__, __LINE__, false);
    MemoryManager::Free(p);
    void* q = MemoryManager::Alloc(33, __FILE__, __LINE__, false);
    EXPECT_EQ(q, p);
    MemoryManager::Free(q);
}

TEST_F(MemoryManagerTest, FreeOfNullIsIgnored)
{
    EXPECT_NO_THROW(MemoryManager::Free(nullptr));
    EXPECT_FALSE(MemoryManager::IsOwned(nullptr));
}

TEST_F(MemoryManagerTest, ForeignPointersAreRejected)
{
    // Zeroed bytes before the pointer: no header, no aligned-block marker.
    alignas(16) static uint8_t buffer[256] = {};
    void* foreign = buffer + 128;
    EXPECT_FALSE(MemoryManager::IsOwned(foreign));
    EXPECT_THROW(MemoryManager::Free(foreign), AssertFailure);
    testing::internal::CaptureStdout(); // both consoles write to standard output
    EXPECT_THROW(MemoryManager::ReAlloc(foreign, 1000, __FILE__, __LINE__), AssertFailure);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Why are we reallocing a block that we didn't alloc?!"),
              std::string::npos);
}

TEST_F(MemoryManagerTest, AlignedBlocks)
{
    struct Case {
        size_t size;
        size_t alignment;
    };
    // 1000/128 is the skeletal-animation request; 16257 + 127 is exactly 16384.
    const Case cases[] = {{1000, 128}, {1, 128}, {100, 16}, {5000, 64}, {10, 4096}, {16257, 128}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " aligned to " << c.alignment);
        uint64_t total = MemoryManager::GetTotalBytes();
        auto* p = static_cast<uint8_t*>(MemoryManager::AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        EXPECT_TRUE(AllZero(p, c.size));
        EXPECT_TRUE(MemoryManager::IsOwned(p));
        size_t raw = c.size + c.alignment - 1;
        EXPECT_EQ(MemoryManager::GetTotalBytes(), total + (PoolClass(raw) ? 0 : raw));
        std::memset(p, 0xFF, c.size);
        MemoryManager::Free(p);
        EXPECT_EQ(MemoryManager::GetTotalBytes(), total);
    }
    EXPECT_THROW(MemoryManager::AllocAligned(100, 48, __FILE__, __LINE__, false), AssertFailure);
}

TEST_F(MemoryManagerTest, FreePoolBytesFollowTheFreeLists)
{
    void* p = MemoryManager::Alloc(8, __FILE__, __LINE__, false);
    uint64_t before = MemoryManager::GetFreePoolBytes();
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::GetFreePoolBytes(), before + (kPools ? 8 : 0));
}

TEST_F(MemoryManagerTest, DumpTotalPrintsTheLargeBlockBytes)
{
    void* p = MemoryManager::Alloc(1000, __FILE__, __LINE__, false);
    uint64_t total = MemoryManager::GetTotalBytes();
    char expected[128];
    std::snprintf(expected, sizeof expected, "Total memory used = %ld(0x%08lx) bytes\n", long(total),
                  static_cast<unsigned long>(total));
    testing::internal::CaptureStdout();
    MemoryManager::DumpTotal();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    MemoryManager::Free(p);
}

// Runs a failing request in a child process; the callback echoes what it got
// on stderr, and the output console is sent there too.
TEST_F(MemoryManagerTest, AllocationFailureIsFatal)
{
    struct Case {
        const char* name;
        std::function<void()> request;
        unsigned long long size;
    };
    const Case cases[] = {
        {"size overflow", [] { MemoryManager::Alloc(SIZE_MAX - 8, __FILE__, __LINE__, false); }, SIZE_MAX - 8},
        {"heap refuses",
         [] {
             MemoryManager::TestHook_FailHeapAllocs(1);
             MemoryManager::Alloc(1000, __FILE__, __LINE__, false);
         },
         1000},
        {"aligned",
         [] {
             MemoryManager::TestHook_FailHeapAllocs(1);
             MemoryManager::AllocAligned(1000, 128, __FILE__, __LINE__, true);
         },
         1127},
        {"growth",
         [] {
             void* p = MemoryManager::Alloc(600, __FILE__, __LINE__, false);
             MemoryManager::TestHook_FailHeapAllocs(1);
             MemoryManager::ReAlloc(p, 5000, __FILE__, __LINE__);
         },
         5000},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "Memory allocation failed: Attempting to allocate " + std::to_string(c.size) + " bytes";
        EXPECT_EXIT(
            {
                dup2(2, 1);
                MemoryManager::SetFailureCallback(
                    [](const char* message, int code, size_t) { std::fprintf(stderr, "callback(%d): %s", code, message); });
                c.request();
            },
            testing::ExitedWithCode(1), "Total memory used = [0-9]+.*\ncallback\\(1\\): " + text + "\n" + text);
    }
    // Without a callback the text still reaches the output console.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MemoryManager::SetFailureCallback(nullptr);
            MemoryManager::Alloc(SIZE_MAX, __FILE__, __LINE__, false);
        },
        testing::ExitedWithCode(1), "Memory allocation failed: Attempting to allocate " + std::to_string(SIZE_MAX));
}

// The error routine may throw; the manager's lock must not stay held.
TEST_F(MemoryManagerTest, ThrowingFailureCallbackReleasesTheLock)
{
    auto previous = MemoryManager::SetFailureCallback([](const char* message, int, size_t) { throw std::runtime_error(message); });
    MemoryManager::TestHook_FailHeapAllocs(1);
    testing::internal::CaptureStdout();
    EXPECT_THROW(MemoryManager::Alloc(2000, __FILE__, __LINE__, false), std::runtime_error);
    testing::internal::GetCapturedStdout();
    MemoryManager::SetFailureCallback(previous);

    std::atomic<bool> done{false};
    std::thread other([&done] {
        MemoryManager::Free(MemoryManager::Alloc(700, __FILE__, __LINE__, false));
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(done) << "the manager's lock is still held";
    other.join();
}

TEST(CBucketTest, BlocksPerPage)
{
    struct Case {
        const char* name;
        size_t blocks;
        size_t expected;
    };
    const Case cases[] = {
        {"8", CBucket<8, 0x20000, true>::kBlocksPerPage, 16383},
        {"16", CBucket<16, 0x40000, true>::kBlocksPerPage, 16383},
        {"32", CBucket<32, 0x40000, true>::kBlocksPerPage, 8191},
        {"64", CBucket<64, 0x80000, true>::kBlocksPerPage, 8191},
        {"128", CBucket<128, 0x80000, true>::kBlocksPerPage, 4095},
        {"256", CBucket<256, 0x100000, true>::kBlocksPerPage, 4095},
        {"512", CBucket<512, 0x200000, true>::kBlocksPerPage, 4095},
        {"16384", CBucket<16384, 0x40000, true>::kBlocksPerPage, 15},
        {"cells", CBucket<16, 0x100000, false>::kBlocksPerPage, 65535},
        {"stacks", CBucket<32768, 0x100000, false>::kBlocksPerPage, 31},
    };
    for (const Case& c : cases) EXPECT_EQ(c.blocks, c.expected) << c.name;
}

TEST(CBucketTest, UnregisteredPoolHandsOutAlignedBlocksAndRefusesForeignOnes)
{
    using Cells = CBucket<16, 0x100000, false>;
    static Cells cells; // pages live until the process ends
    std::vector<void*> blocks;
    for (size_t i = 0; i <= Cells::kBlocksPerPage; ++i) blocks.push_back(cells.Alloc(i % 2 == 0));
    EXPECT_EQ(cells.InUse(), int32_t(Cells::kBlocksPerPage + 1));
    for (void* p : blocks) ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    if (kPools) {
        // A full page, then one block from a second page.
        EXPECT_EQ(cells.FreeCount(), int32_t(Cells::kBlocksPerPage - 1));
        EXPECT_EQ(static_cast<uint8_t*>(blocks[0]) - static_cast<uint8_t*>(blocks[1]), 16);
    }
    EXPECT_TRUE(AllZero(blocks[0], 16));

    alignas(16) uint8_t foreign[16];
    EXPECT_FALSE(cells.FreeBlock(foreign));
    for (void* p : blocks) EXPECT_TRUE(cells.FreeBlock(p));
    EXPECT_EQ(cells.InUse(), 0);

    uint64_t checked = CBucketBase::s_checkCount;
    cells.Check();
    EXPECT_EQ(CBucketBase::s_checkCount - checked, uint64_t(cells.FreeCount()));
    EXPECT_EQ(CBucketBase::s_corrupted, 0);
}

TEST(CBucketTest, CheckEndsTheProcessOnACorruptFreeList)
{
    if (!kPools) GTEST_SKIP() << "pool-less build: no free lists";
    MemoryManager::EnablePools();
    void* p = MemoryManager::Alloc(8, __FILE__, __LINE__, false);
    CBucketBase* pool = MemoryManager::FindPool(p);
    ASSERT_NE(pool, nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // Registered pools take freed blocks unchecked.
            alignas(16) static uint8_t outside[16];
            dup2(2, 1);
            pool->FreeBlock(outside);
            pool->Check();
        },
        "Memory corruption");
    MemoryManager::Free(p);
}

TEST(DebugTextBufferTest, GrowthRule)
{
    struct Case {
        const char* name;
        size_t capacity;
        size_t length;
        size_t needed;
        size_t expected;
    };
    const Case cases[] = {
        {"empty", 0, 0, 10, 15},
        {"3/2 of capacity", 100, 10, 20, 150},
        {"3/2 of length + needed", 100, 90, 100, 285},
        {"one byte", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugTextBuffer buffer;
        if (c.capacity) {
            buffer.text = static_cast<char*>(std::malloc(c.capacity));
            std::memset(buffer.text, 'a', c.capacity);
            buffer.capacity = c.capacity;
            buffer.length = c.length;
        }
        buffer.Reserve(c.needed);
        EXPECT_EQ(buffer.capacity, c.expected);
        for (size_t i = 0; i < c.capacity; ++i) ASSERT_EQ(buffer.text[i], 'a');
    }
}

TEST(DebugTextBufferTest, AppendConcatenates)
{
    DebugTextBuffer buffer;
    buffer.Append("%s", "abc");
    buffer.Append("%d", 42);
    buffer.Append("%s", "");
    ASSERT_NE(buffer.text, nullptr);
    EXPECT_STREQ(buffer.text, "abc42");
    EXPECT_EQ(buffer.length, 5u);
    std::string big(5000, 'z');
    buffer.Append("%s", big.c_str());
    EXPECT_EQ(buffer.length, 5u + 4095u); // one append is cut to 4095 bytes
    EXPECT_EQ(std::strlen(buffer.text), buffer.length);
}

} // namespace
