// The sprite table: every sprite by its script-visible index, with a parallel
// array of names and a name map (text -> index). The table owns the sprites
// and the names it made (from the SPRT chunk or at run time); each sprite
// records its index and points at its name. Sprites are published through
// Sprite_Set, so Sprite_Get answers for them; a slot that a caller filled
// with Sprite_Set itself is not the table's and is left alone. Slots are never reused: new sprites are appended, a deleted one
// leaves an empty slot. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/assets/sprite.h"

class ChunkReader;

// The sprites by index, as everyone reads them. Null when the slot is empty.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// Puts sprite (not owned) under index; null empties the slot.
void Sprite_Set(int32_t index, CSprite* sprite);

// SPRT reader (second pass): count, then count record offsets (0 = empty
// slot). Replaces the table; a bad count or offset faults the chunk.
void Sprite_LoadChunk(ChunkReader& chunk);

// Slots in the table (the SPRT count plus the sprites appended since).
int32_t Sprite_Count();
// Sprites that exist, for the engine's resource statistics.
int32_t Sprite_ExistingCount();
// The name, "<undefined>" when the slot holds no sprite.
const char* Sprite_GetName(int32_t index);
// The index the name maps to, -1 when none (exact, case-sensitive).
int32_t Sprite_FindByName(const char* name);

// Appends an empty sprite named "__newsprite%d" (entered in the name map);
// the surface built-ins fill it. Answers its index.
int32_t Sprite_CreateFromSurface();
// A new slot holding a copy of the sprite at index (CSprite_Assign); -1 when
// there is none there. The copy shares the source's texture-page entries.
int32_t Sprite_Duplicate(int32_t index);
// Copies src over dest (an empty dest slot gets a new sprite); false when
// src holds no sprite or dest is outside the table.
bool Sprite_Assign(int32_t dest, int32_t src);
// Deletes the sprite and takes its name out of the map; false when the slot
// is empty or outside the table.
bool Sprite_Delete(int32_t index);
// Deletes every sprite and name and empties the map (the Reset stage: a new
// load starts from an empty table).
void Sprite_FreeAll();
// Shutdown: the same, also releasing the map itself.
void Sprite_FreeNames();

// Building the table (the SPRT reader): empties it and makes count empty
// slots; then puts a sprite with its name (copied) into an empty slot.
void Sprite_ResetTable(int32_t count);
void Sprite_Put(int32_t index, std::unique_ptr<CSprite> sprite, const char* name);

// Everything of src but the table identity (index, name) goes to dest.
void CSprite_Assign(CSprite* dest, const CSprite* src);

// Registers the SPRT reader (second pass) and the Reset stage.
void Sprite_Install();
