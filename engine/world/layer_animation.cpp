#include "engine/world/layer_animation.h"

#include "engine/assets/background.h"
#include "engine/assets/skeleton.h"
#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/core/not_built.h"
#include "engine/graphics/graphics_services.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/world/tilemap.h"

namespace {

constexpr int32_t kSpeedPerStep = 1;

// A skeleton sprite counts the frames of its animation.
int32_t FrameCountOf(const CSprite* sprite)
{
    if (!sprite) return 0;
    if (sprite->spriteKind == SPRITE_KIND_SKELETON && sprite->skeletonData) {
        return sprite->skeletonData->durationFrames;
    }
    return sprite->frameCount;
}

void AdvanceBackground(CLayerBackgroundElement* element, double gameSpeed)
{
    LayerBackgroundRecord* b = element->background;
    if (!b) return;
    b->imageIndex = Layer_AdvanceImageIndex(b->imageIndex, b->imageSpeed, b->speedType,
                                            FrameCountOf(Sprite_Get(b->spriteIndex)), gameSpeed);
}

void AdvanceSprite(CLayerSpriteElement* element, double gameSpeed)
{
    const CSprite* sprite = Sprite_Get(element->spriteIndex);
    if (sprite && sprite->sequence) {
        NotBuilt_Report("the sequence player", "sequence-driven sprite elements");
        return;
    }
    element->imageIndex = Layer_AdvanceImageIndex(element->imageIndex, element->imageSpeed, element->speedType,
                                                  FrameCountOf(sprite), gameSpeed);
}

void AdvanceTilemap(CLayerTilemapElement* element, double gameSpeed)
{
    TileSetInfo set;
    if (Background_GetTileSetInfo(element->tileSet, &set)) Tilemap_AdvanceFrame(element, set, gameSpeed);
}

// False ends the walk of the layer's elements.
bool AdvanceElement(CLayerElement* element, double gameSpeed)
{
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND: AdvanceBackground(static_cast<CLayerBackgroundElement*>(element), gameSpeed); break;
    case LAYER_ELEMENT_SPRITE: AdvanceSprite(static_cast<CLayerSpriteElement*>(element), gameSpeed); break;
    case LAYER_ELEMENT_TILEMAP: AdvanceTilemap(static_cast<CLayerTilemapElement*>(element), gameSpeed); break;
    case LAYER_ELEMENT_INSTANCE: {
        const CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        return !(instance && (instance->instanceFlags & INSTFLAG_DEACTIVATED));
    }
    default: break;
    }
    return true;
}

} // namespace

float Layer_AdvanceImageIndex(float index, float speed, int32_t speedType, int32_t frameCount, double gameSpeed)
{
    if (frameCount <= 0) return index;
    if (speedType == kSpeedPerStep) {
        index += speed;
    } else if (gameSpeed > 0.0) {
        index += float(double(speed) / gameSpeed);
    } else {
        return index;
    }
    const float count = float(frameCount);
    if (index >= count) {
        index -= count;
    } else if (index < 0.0f) {
        index += count;
    }
    return index;
}

void CRoom::UpdateLayerAnimations()
{
    const double gameSpeed = GameClock_GetFPS();
    for (CLayer* layer = Room_FirstLayer(this); layer; layer = layer->next) {
        layer->xOffset += layer->hSpeed;
        layer->yOffset += layer->vSpeed;
        for (CLayerElement* element = layer->elements.first; element; element = element->next) {
            if (!AdvanceElement(element, gameSpeed)) break;
        }
    }
}

void Layer_UpdateAnimations()
{
    if (g_RunRoom && Game_Version2Flag) g_RunRoom->UpdateLayerAnimations();
}
