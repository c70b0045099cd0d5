#include "engine/world/asset_lookup.h"

#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/path.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/timeline.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/builtin_constants.h"
#include "engine/core/engine_services.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/script.h"
#include "engine/graphics/font.h"
#include "engine/graphics/shader_manager.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace {

int32_t ScriptIndexByName(const char* name)
{
    const int32_t id = Script_FindByFunctionName(name);
    return id >= FUNCTION_ID_SCRIPT_BASE ? id - FUNCTION_ID_SCRIPT_BASE : -1;
}

struct NameLookup {
    int32_t kind;
    int32_t (*find)(const char* name);
};
const NameLookup kSearchOrder[] = {
    {ASSET_OBJECT, Object_FindByName},
    {ASSET_SPRITE, Sprite_FindByName},
    {ASSET_SOUND, Audio_FindSoundByName},
    {ASSET_BACKGROUND, Background_Find},
    {ASSET_PATH, Path_FindByName},
    {ASSET_FONT, Font_Find},
    {ASSET_TIMELINE, TimeLine_FindByName},
    {ASSET_SCRIPT, ScriptIndexByName},
    {ASSET_ROOM, Room_FindByName},
    {ASSET_SHADER, [](const char* name) { return int32_t(Shader_Find(name)); }},
    {ASSET_SEQUENCE, Sequence_FindIndex},
    {ASSET_ANIMCURVE, AnimCurve_GetIndexByName},
};

} // namespace

int32_t Asset_FindByName(const char* name, int32_t* kind)
{
    if (!name) return -1;
    for (const NameLookup& lookup : kSearchOrder) {
        const int32_t index = lookup.find(name);
        if (index >= 0) {
            *kind = lookup.kind;
            return index;
        }
    }
    return -1;
}

const char* Asset_GetName(int32_t index, int32_t kind)
{
    switch (kind) {
    case ASSET_OBJECT: return Object_Exists(index) ? Object_GetName(index) : nullptr;
    case ASSET_SPRITE: return Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
    case ASSET_ROOM: return Room_Exists(index) ? Room_GetName(index) : nullptr;
    case ASSET_BACKGROUND: return Background_Exists(index) ? Background_GetName(index) : nullptr;
    case ASSET_PATH: return Path_Exists(index) ? Path_GetName(index) : nullptr;
    case ASSET_SCRIPT: return Script_Exists(index) && index < FUNCTION_ID_SCRIPT_BASE ? Script_GetName(index) : nullptr;
    case ASSET_FONT: return Font_Exists(index) ? Font_GetName(index) : nullptr;
    case ASSET_TIMELINE: return TimeLine_Get(index) ? TimeLine_GetName(index) : nullptr;
    case ASSET_SHADER: return Shader_GetName(index);
    case ASSET_SEQUENCE: return Sequence_GetName(index);
    case ASSET_ANIMCURVE: return AnimCurve_GetName(index);
    default: return nullptr;
    }
}

bool Asset_GetIndex(const char* name, RValue* result)
{
    RValue_SetReal(result, -1.0);
    int32_t kind = ASSET_UNKNOWN;
    const int32_t index = Asset_FindByName(name, &kind);
    if (index >= 0) {
        RValue_SetReal(result, index);
        return true;
    }
    // Byte-exact, from the last constant added (Code_Constant_Find ignores case).
    for (int32_t i = Code_Constant_Count() - 1; i >= 0 && name; --i) {
        const char* constant = Code_Constant_GetName(i);
        if (constant && std::strcmp(constant, name) == 0) {
            result->AssignValue(*Code_Constant_GetValue(i));
            return true;
        }
    }
    return false;
}
