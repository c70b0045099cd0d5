#include "engine/sequence/sprite_sequence.h"

#include "engine/core/not_built.h"

CSpriteSequence* SpriteSequence_Load(ChunkReader&)
{
    NotBuilt_Report("sprite sequences", "SpriteSequence_Load");
    return nullptr;
}
