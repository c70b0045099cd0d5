// Fixed-size block pools. A CBucket hands out blocks of BlockSize bytes from
// pages of about PoolSize bytes taken from operator new; pages are never
// returned, so a pool only grows and reuses freed blocks last-freed-first.
// Every block is aligned to its own size. Registered pools (the memory
// manager's size classes) enter their pages in the manager's page table and
// are used under its lock; unregistered pools (property cells, interpreter
// stacks) take no lock and refuse blocks that are not from their pages.
// With MM_POOLLESS each block is its own operator new allocation, so the
// sanitizers see every block.
#pragma once

#include "engine/core/memory_manager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#ifdef MM_POOLLESS
#include <unordered_set>
#endif

// The two pointer words at the start of every page.
struct CBucketPageHeader {
    CBucketPageHeader* next;
    CBucketBase* owner; // registered pools only
};

class CBucketBase {
public:
    virtual void Reset() = 0;
    // Every free block must lie in one of the pool's pages; a block outside
    // them is memory corruption and ends the process.
    virtual void Check() = 0;
    virtual size_t BlockSize() const = 0;
    // Takes a block back; false when an unregistered pool refuses it.
    virtual bool FreeBlock(void* p) = 0;

    int32_t InUse() const { return m_inUse; }
    int32_t FreeCount() const { return m_free; }

    // Process-wide: blocks examined by Check, and the corruption flag.
    static uint64_t s_checkCount;
    static int s_corrupted;

protected:
    CBucketBase() = default;
    ~CBucketBase() = default;
    [[noreturn]] static void Corrupted(const void* block);

    CBucketPageHeader* m_pages = nullptr;
    void* m_freeList = nullptr;
    int32_t m_inUse = 0;
    int32_t m_free = 0;
};

template <size_t BlockSizeBytes, size_t PoolSize, bool Registered>
class CBucket final : public CBucketBase {
    static_assert(BlockSizeBytes >= sizeof(void*) && (BlockSizeBytes & (BlockSizeBytes - 1)) == 0,
                  "blocks hold a link and are aligned to their size");
    static_assert(PoolSize % BlockSizeBytes == 0 && PoolSize / BlockSizeBytes >= 2, "a page holds blocks");

public:
    // One block less than PoolSize / BlockSize: the header pushes the first
    // aligned block past the page start.
    static constexpr size_t kBlocksPerPage = PoolSize / BlockSizeBytes - 1;
    static constexpr size_t kPageBytes = PoolSize + BlockSizeBytes + sizeof(CBucketPageHeader);

    void Reset() override
    {
        m_pages = nullptr;
        m_freeList = nullptr;
        m_inUse = 0;
        m_free = 0;
#ifdef MM_POOLLESS
        for (void* p : m_live) ::operator delete(p, std::align_val_t(BlockSizeBytes));
        m_live.clear();
#endif
    }

    void Check() override
    {
        for (void* block = m_freeList; block; block = *static_cast<void**>(block)) {
            ++s_checkCount;
            bool inside = false;
            for (CBucketPageHeader* page = m_pages; page && !inside; page = page->next) {
                auto* first = reinterpret_cast<uint8_t*>(page) + sizeof(CBucketPageHeader);
                inside = block >= first && block < first + PoolSize;
            }
            if (!inside) Corrupted(block);
        }
    }

    size_t BlockSize() const override { return BlockSizeBytes; }

    bool FreeBlock(void* p) override
    {
#ifdef MM_POOLLESS
        if (m_live.erase(p) == 0) return false;
        ::operator delete(p, std::align_val_t(BlockSizeBytes));
        --m_inUse;
        return true;
#else
        if constexpr (!Registered) {
            if (!OwnsBlock(p)) return false;
        }
        *static_cast<void**>(p) = m_freeList;
        m_freeList = p;
        ++m_free;
        --m_inUse;
        return true;
#endif
    }

    // Null only when a registered pool cannot get a page (the manager then
    // falls back to the heap); an unregistered pool reports the failure.
    void* Alloc(bool clear)
    {
#ifdef MM_POOLLESS
        void* p = ::operator new(BlockSizeBytes, std::align_val_t(BlockSizeBytes), std::nothrow);
        if (!p) return FailedPage();
        m_live.insert(p);
        if (clear) std::memset(p, 0, BlockSizeBytes);
        ++m_inUse;
        return p;
#else
        if (!m_freeList && !AddPage()) return FailedPage();
        void* p = m_freeList;
        m_freeList = *static_cast<void**>(p);
        ++m_inUse;
        --m_free;
        if (clear) std::memset(p, 0, BlockSizeBytes);
        return p;
#endif
    }

    // Adds one page and pushes its blocks in ascending order, so the highest
    // block of the newest page is handed out first. False when out of memory.
    bool AddPage()
    {
        auto* raw = static_cast<uint8_t*>(::operator new(kPageBytes, std::nothrow));
        if (!raw) return false;
        auto* page = reinterpret_cast<CBucketPageHeader*>(raw);
        std::memset(raw + sizeof(CBucketPageHeader), 'x', kPageBytes - sizeof(CBucketPageHeader));
        page->next = m_pages;
        page->owner = Registered ? this : nullptr;
        m_pages = page;
        if constexpr (Registered) MemoryManager::RegisterPage(raw, raw + kPageBytes - 1);

        uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + sizeof(CBucketPageHeader) + BlockSizeBytes) &
                          ~uintptr_t(BlockSizeBytes - 1);
        for (size_t i = 0; i < kBlocksPerPage; ++i) {
            void* block = reinterpret_cast<void*>(start + i * BlockSizeBytes);
            *static_cast<void**>(block) = m_freeList;
            m_freeList = block;
        }
        m_free += int32_t(kBlocksPerPage);
        return true;
    }

private:
    bool OwnsBlock(const void* p) const
    {
        for (CBucketPageHeader* page = m_pages; page; page = page->next) {
            auto* first = reinterpret_cast<const uint8_t*>(page);
            if (p >= first && p < first + kPageBytes) return true;
        }
        return false;
    }

    void* FailedPage()
    {
        if constexpr (!Registered) MemoryManager::ReportFailure(BlockSizeBytes);
        return nullptr;
    }

#ifdef MM_POOLLESS
    std::unordered_set<void*> m_live;
#endif
};
