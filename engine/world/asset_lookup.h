// Assets by name across every resource table, and names by index and
// kind: the asset kinds 0..12 (9 unused) shared by asset_get_type, the tag
// built-ins and the tag manager's keys. The name search asks the tables in
// a fixed order and the first hit wins; asset_get_index falls back to the
// built-in constants. A script is found as its script index, not the
// 100000-based function id. Main thread only.
#pragma once

#include <cstdint>

struct RValue;

enum AssetKind : int32_t {
    ASSET_UNKNOWN = -1,
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_BACKGROUND = 4,
    ASSET_PATH = 5,
    ASSET_SCRIPT = 6,
    ASSET_FONT = 7,
    ASSET_TIMELINE = 8,
    ASSET_SHADER = 10,
    ASSET_SEQUENCE = 11,
    ASSET_ANIMCURVE = 12,
};

// Object, sprite, sound, background, path, font, timeline, script, room,
// shader, sequence, animation curve: the first index found, with its kind;
// -1 and kind untouched when none.
int32_t Asset_FindByName(const char* name, int32_t* kind);
// The name of the existing resource of kind at index; null otherwise (sounds
// have no name by index).
const char* Asset_GetName(int32_t index, int32_t kind);
// result -1, then the asset's index, else the value of the last built-in
// constant named exactly name; false when neither exists.
bool Asset_GetIndex(const char* name, RValue* result);
