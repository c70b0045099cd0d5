// Texture identifiers: the values the texture built-ins hand to scripts and
// take back. A value is a texture-slot number (a whole texture) when it is
// -1 or, sign-extended and compared as unsigned, at most the slot count; any
// other value stands for a texture-page entry and is used only while it is
// one of the live entries, so a stale or made-up number reads as no texture
// and is never dereferenced. Main thread only.
#pragma once

#include <cstdint>

struct CTexture;
struct TPageEntry;

bool TextureId_IsSlot(intptr_t id);
// The live page entry the identifier names; null for a slot number or a
// value that is no live entry.
const TPageEntry* TextureId_Entry(intptr_t id);
// The slot of the whole texture: the number itself or the entry's page;
// -1 for none or one that is not a valid slot.
int32_t TextureId_Slot(intptr_t id);
// The texture record of that slot; null for none.
CTexture* TextureId_Texture(intptr_t id);

// The entry's rectangle on its page: left, top, right, bottom in texture
// coordinates of the page's texture record, then the trim offset (target x,
// y) and the trimmed share of the frame (source / bounding size). Without an
// entry or a valid page: [0, 0, 1, 1, 0, 0, 1, 1].
void TextureId_EntryUVs(const TPageEntry* entry, double out[8]);
