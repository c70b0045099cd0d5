#include "engine/world/resource_names.h"

#include <cstdint>

#include "engine/assets/background.h"
#include "engine/assets/path.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/timeline.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_services.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/data/gen8.h"
#include "engine/graphics/font.h"
#include "engine/graphics/shader_manager.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace {

struct ResourceKind {
    int32_t (*count)();
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};

int32_t ShaderCount() { return Shader_Count(); }
bool ShaderExists(int32_t index) { return Shader_Exists(index); }
const char* ShaderName(int32_t index)
{
    const ShaderResource* shader = Shader_Get(index);
    return shader ? shader->name.c_str() : nullptr;
}

// In this order, so that a later kind's resource wins a shared name.
const ResourceKind kKinds[] = {
    {Object_GetCount, Object_Exists, Object_GetName},
    {Sprite_Count, Sprite_Exists, Sprite_GetName},
    {Audio_GetSoundCount, Audio_IsValidId, Audio_GetSoundName},
    {Background_Count, Background_Exists, Background_GetName},
    {Path_Count, Path_Exists, Path_GetName},
    {Font_Count, Font_Exists, Font_GetName},
    {TimeLine_Count, TimeLine_Exists, TimeLine_GetName},
    {Script_GetCount, Script_Exists, Script_GetFullName},
    {Room_Count, Room_Exists, Room_GetName},
    {ShaderCount, ShaderExists, ShaderName},
};

} // namespace

void Resource_CreateNameObject()
{
    QXObjectBase* global = Global_GetObject();
    if (!global) return;
    RValue holder;
    QXObjectBase* names = JS_CreateObject(&holder);
    {
        GCContextScope keep(names);
        for (const ResourceKind& kind : kKinds) {
            const int32_t count = kind.count();
            for (int32_t i = 0; i < count; ++i) {
                if (!kind.exists(i)) continue;
                const char* name = kind.name(i);
                if (name) names->AddReal(name, i, RVFLAG_ENUMERABLE);
            }
        }
    }
    GCContextScope keep(global);
    global->AddObject("resource", names, RVFLAG_ENUMERABLE);
}

void Resource_CreateNameObjectIfEnabled()
{
    if (g_GameHeader.infoFlags & HEADER_INFO_SCRIPT_OBJECTS) Resource_CreateNameObject();
}
