#include "engine/core/console.h"

#include <cstring>

#include "engine/core/memory_manager.h"

constinit TConsole g_OutputConsole;
constinit TConsole g_ErrorConsole;

TConsole::~TConsole()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void TConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args)
{
    char buffer[4096];
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) return;
    std::lock_guard<std::mutex> guard(m_lock);
    std::fputs(buffer, stdout);
    std::fflush(stdout);
    if (m_file) {
        std::fputs(buffer, m_file);
        std::fflush(m_file);
    }
}

bool TConsole::SetOutputFile(const char* path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    if (!path || !*path) return true;
    m_file = std::fopen(path, "a");
    return m_file != nullptr;
}

namespace {

constexpr int32_t kInitialCapacity = 102400;
constexpr int kScratchSize = 0x4000;

} // namespace

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity),
      m_text(static_cast<char*>(MemoryManager::Alloc(kInitialCapacity, "VM_Exec", __LINE__, true)))
{
}

TErrStreamConsole::~TErrStreamConsole()
{
    MemoryManager::Free(m_text);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    // Per thread rather than process-wide, so two threads never share it.
    thread_local char scratch[kScratchSize];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    if (written < 0) return;
    const int32_t added = written < kScratchSize ? written : kScratchSize - 1;

    if (m_length + added + 2 >= m_capacity) {
        m_capacity += added + 1024;
        m_text = static_cast<char*>(MemoryManager::ReAlloc(m_text, m_capacity, "VM_Exec", __LINE__));
    }
    std::memcpy(m_text + m_length, scratch, added + 1);
    m_length += added;
}
