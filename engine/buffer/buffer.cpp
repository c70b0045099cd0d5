#include "engine/buffer/buffer.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the buffer module";

} // namespace

IBuffer* Buffer_Get(int32_t)
{
    NotBuilt_Report(kModule, "Buffer_Get");
    return nullptr;
}

int32_t Buffer_WriteText(IBuffer*, const char*)
{
    NotBuilt_Report(kModule, "Buffer_WriteText");
    return -1;
}

int32_t Buffer_GetSize(IBuffer*)
{
    NotBuilt_Report(kModule, "Buffer_GetSize");
    return 0;
}

int32_t Buffer_ReadBytes(IBuffer*, void*, int32_t)
{
    NotBuilt_Report(kModule, "Buffer_ReadBytes");
    return 0;
}

void Buffer_FreeAll()
{
    NotBuilt_Report(kModule, "Buffer_FreeAll");
}

int32_t Buffer_Count()
{
    NotBuilt_Report(kModule, "Buffer_Count");
    return 0;
}
