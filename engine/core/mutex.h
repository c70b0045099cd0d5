// The engine's lock. It is recursive: the thread that holds it may lock it
// again (the memory manager's lock is re-entered by string release). The
// label ("MemoryManagerMutex", "DsMutex", "TermMutex") is kept for
// diagnostics only. Locks that other start-up code needs are function-local
// statics, so no lock depends on the order of static initialisation.
#pragma once

#include <mutex>

class Mutex {
public:
    explicit Mutex(const char* label = nullptr) : m_label(label) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Sets the label of a mutex that is embedded in another record.
    void Init(const char* label) { m_label = label; }
    bool Lock()
    {
        m_mutex.lock();
        return true;
    }
    void Unlock() { m_mutex.unlock(); }
    const char* Label() const { return m_label; }

    // BasicLockable, so std::lock_guard<Mutex> works.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex m_mutex;
    const char* m_label;
};
