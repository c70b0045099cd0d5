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

namespace {

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

void AppendHex(std::string* out, unsigned char c)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    *out += "\\x";
    *out += kDigits[c >> 4];
    *out += kDigits[c & 15];
}

bool NeedsEscape(const char* text)
{
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (IsControl(c) && c != '\n' && c != '\t') return true;
    }
    return false;
}

// Line feeds and tabs stay (the engine's own lines use them); every other
// control character is written as \xNN.
std::string EscapeLine(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (IsControl(c) && c != '\n' && c != '\t') {
            AppendHex(&out, c);
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

std::string Console_EscapeText(const char* text)
{
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (IsControl(c)) {
                AppendHex(&out, c);
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

void TConsole::OutputV(const char* format, va_list args)
{
    Write(stdout, format, args);
}

void TConsole::Report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(stderr, format, args);
    va_end(args);
}

void TConsole::Write(std::FILE* stream, const char* format, va_list args)
{
    char buffer[4096];
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) return;
    std::string escaped;
    const char* line = buffer;
    if (NeedsEscape(buffer)) {
        escaped = EscapeLine(buffer);
        line = escaped.c_str();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    std::fputs(line, stream);
    std::fflush(stream);
    if (m_file) {
        std::fputs(line, m_file);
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
