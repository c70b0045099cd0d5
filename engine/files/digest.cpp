#include "engine/files/digest.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the SHA-1 digest";

} // namespace

void SHA1Reset(SHA1Context* context)
{
    *context = SHA1Context{};
}

void SHA1Input(SHA1Context*, const void*, size_t)
{
    NotBuilt_Report(kModule, "SHA1Input");
}

bool SHA1Result(SHA1Context*)
{
    NotBuilt_Report(kModule, "SHA1Result");
    return false;
}
