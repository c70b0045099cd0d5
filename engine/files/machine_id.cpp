#include "engine/files/machine_id.h"

#include <cstdio>
#include <string>

#include "engine/data/gen8.h"
#include "engine/files/digest.h"
#include "platform/system/os_info.h"

const char* OS_GetMachineGuid()
{
    static std::string answer;
    std::string id;
    if (!Platform_ReadMachineId(&id)) return "NOT SUPPORTED";
    id += '\0'; // keeps the two texts apart in the digest
    if (g_GameHeader.gameName) id += g_GameHeader.gameName;
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, id.data(), id.size());
    if (!SHA1Result(&context)) return "NOT SUPPORTED";
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", unsigned(context.H0),
                  unsigned(context.H1 >> 16), unsigned(context.H1 & 0xFFFF), unsigned(context.H2 >> 16),
                  unsigned(context.H2 & 0xFFFF), unsigned(context.H3));
    answer = text;
    return answer.c_str();
}
