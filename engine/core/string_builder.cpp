#include "engine/core/string_builder.h"

#include <cstring>

#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

StringBuilder::~StringBuilder()
{
    MemoryManager::Free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}

void StringBuilder::Reserve(int32_t needed)
{
    if (length + needed + 1 <= capacity) return;
    int32_t grown = capacity ? capacity * 3 / 2 : needed * 3 / 2;
    if (grown < length + needed + 1) grown = (length + needed + 1) * 3 / 2;
    text = static_cast<char*>(MemoryManager::ReAlloc(text, size_t(grown), __FILE__, __LINE__));
    capacity = grown;
}

void StringBuilder::Append(const char* more)
{
    if (!more) return;
    const int32_t n = int32_t(std::strlen(more));
    // Reserved even for "": the text exists once anything was appended.
    Reserve(n);
    text[length] = 0;
    AppendBytes(more, n);
}

void StringBuilder::AppendBytes(const char* bytes, int32_t count)
{
    if (count <= 0) return;
    Reserve(count);
    std::memcpy(text + length, bytes, size_t(count));
    length += count;
    text[length] = 0;
}

namespace {

// Tells whether an error was raised (and returned, errors being silenced)
// while it lived; the flag set before it is kept on every path.
class RaisedWatch {
public:
    RaisedWatch() : saved(g_ErrorState.raised) { g_ErrorState.raised = false; }
    ~RaisedWatch() { g_ErrorState.raised = g_ErrorState.raised || saved; }
    RaisedWatch(const RaisedWatch&) = delete;
    RaisedWatch& operator=(const RaisedWatch&) = delete;
    bool Raised() const { return g_ErrorState.raised; }

private:
    bool saved;
};

} // namespace

bool StringBuilder::AppendValue(const RValue& value)
{
    if (value.Kind() == VALUE_UNDEFINED) {
        Error_Raise("unable to add undefined to a string");
        return false;
    }
    TextWriterScope scratch(256);
    {
        RaisedWatch watch;
        RValue_ToString(&scratch.writer, value);
        if (watch.Raised()) return false;
    }
    Append(scratch.writer.start);
    return true;
}
