#include "engine/assets/sprite_runtime.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "run-time sprite operations";

} // namespace

void Sprite_SetBBoxMode(CSprite&, int32_t) { NotBuilt_Report(kModule, "Sprite_SetBBoxMode"); }
void Sprite_SetBBox(CSprite&, int32_t, int32_t, int32_t, int32_t) { NotBuilt_Report(kModule, "Sprite_SetBBox"); }

void Sprite_SetCollisionMask(CSprite&, bool, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
    NotBuilt_Report(kModule, "Sprite_SetCollisionMask");
}

void Sprite_SetAlphaFromSprite(CSprite&, const CSprite&) { NotBuilt_Report(kModule, "Sprite_SetAlphaFromSprite"); }
void Sprite_Merge(CSprite&, const CSprite&) { NotBuilt_Report(kModule, "Sprite_Merge"); }

int32_t Sprite_Add(const char*, int32_t, bool, bool, bool, bool, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "Sprite_Add");
    return -1;
}

bool Sprite_Replace(int32_t, const char*, int32_t, bool, bool, bool, bool, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "Sprite_Replace");
    return false;
}

bool Sprite_FillFromSurface(CSprite&, const SpriteFromSurface&, bool, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "Sprite_FillFromSurface");
    return false;
}

bool Sprite_AppendFrameFromSurface(CSprite&, const SpriteFromSurface&)
{
    NotBuilt_Report(kModule, "Sprite_AppendFrameFromSurface");
    return false;
}

bool Sprite_HasOwnBitmaps(const CSprite&)
{
    NotBuilt_Report(kModule, "Sprite_HasOwnBitmaps");
    return false;
}

SpriteSaveResult Sprite_SaveFrame(const CSprite&, int32_t, const char*)
{
    NotBuilt_Report(kModule, "Sprite_SaveFrame");
    return SpriteSaveResult::Failed;
}

SpriteSaveResult Sprite_SaveStrip(const CSprite&, const char*)
{
    NotBuilt_Report(kModule, "Sprite_SaveStrip");
    return SpriteSaveResult::Failed;
}

bool NineSlice_MakeValue(std::shared_ptr<CNineSliceData>, RValue*)
{
    NotBuilt_Report(kModule, "NineSlice_MakeValue");
    return false;
}

std::shared_ptr<CNineSliceData> NineSlice_FromValue(const RValue&)
{
    NotBuilt_Report(kModule, "NineSlice_FromValue");
    return nullptr;
}

int32_t Skeleton_AtlasPageCount(const CSkeletonData&)
{
    NotBuilt_Report(kModule, "Skeleton_AtlasPageCount");
    return 0;
}

int32_t Skeleton_AtlasPageTexture(const CSkeletonData&, int32_t)
{
    NotBuilt_Report(kModule, "Skeleton_AtlasPageTexture");
    return -1;
}
