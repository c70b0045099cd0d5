#include "engine/assets/background.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/textured_quad.h"
#include "engine/data/chunk_reader.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

struct BackgroundTable {
    std::vector<std::unique_ptr<CBackground>> backgrounds;
    std::vector<std::unique_ptr<std::string>> names; // null for an empty index
};

BackgroundTable& Table()
{
    static BackgroundTable table;
    return table;
}

} // namespace

bool CBackground::LoadFromChunk(ChunkReader& record)
{
    Reset();
    record.Skip(4); // name: the table reads it
    transparent = record.ReadU32() != 0;
    smooth = record.ReadU32() != 0;
    preload = record.ReadU32() != 0;
    entry = TexturePageEntry_At(record, record.ReadU32());
    if (entry) {
        width = entry->boundingWidth;
        height = entry->boundingHeight;
    }
    const uint32_t tileSetMarker = record.ReadU32();
    if (Game_Version2Flag && tileSetMarker > 1) {
        tileWidth = record.ReadI32();
        tileHeight = record.ReadI32();
        borderX = record.ReadI32();
        borderY = record.ReadI32();
        columns = record.ReadI32();
        framesPerTile = record.ReadCount("negative frames per tile");
        tileCount = record.ReadCount("negative tile count");
        record.Skip(4);
        const uint64_t low = record.ReadU32();
        const uint64_t high = record.ReadU32();
        frameLength = int64_t(low | high << 32);
        const uint64_t ids = uint64_t(tileCount) * uint64_t(framesPerTile);
        if (record.CheckCount(ids, 4)) tileIds = record.Data();
    }
    if (record.Failed()) {
        Reset();
        return false;
    }
    return true;
}

void CBackground::Reset()
{
    FreeTexture();
    static_cast<BackgroundFields&>(*this) = BackgroundFields{};
}

void CBackground::FreeTexture()
{
    if (textureSlot >= 0) Texture_FreeSlot(textureSlot);
    textureSlot = -1;
}

BackgroundTexture CBackground::GetTexture() const
{
    if (entry) return {entry, -1};
    return {nullptr, textureSlot};
}

uint32_t CBackground::GetTileId(int32_t i) const
{
    if (!tileIds || i < 0 || int64_t(i) >= int64_t(tileCount) * framesPerTile) return 0;
    uint32_t id = 0;
    std::memcpy(&id, tileIds + size_t(i) * 4, 4);
    return id;
}

bool CBackground::DrawGeneral(float left, float top, float partWidth, float partHeight, float x, float y,
                              float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, float alpha) const
{
    const float radians = angle * kDegreesToRadians;
    if (entry)
        return GR_TPE_DrawGeneral(entry, left, top, partWidth, partHeight, x, y, xscale, yscale, radians, c1, c2, c3,
                                  c4, alpha);
    return GR_Texture_DrawGeneral(textureSlot, left, top, partWidth, partHeight, x, y, xscale, yscale, radians, c1,
                                  c2, c3, c4, alpha);
}

bool CBackground::DrawPart(float left, float top, float partWidth, float partHeight, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha) const
{
    if (entry) return GR_TPE_DrawPart(entry, left, top, partWidth, partHeight, x, y, xscale, yscale, 0.0f, colour, alpha);
    return GR_Texture_DrawPart(textureSlot, left, top, partWidth, partHeight, x, y, xscale, yscale, 0.0f, colour,
                               alpha);
}

bool CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                            float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                            float alpha) const
{
    if (entry)
        return GR_TPE_DrawTiled(entry, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionLeft, regionTop,
                                regionWidth, regionHeight, colour, alpha);
    return GR_Texture_DrawTiled(textureSlot, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionLeft, regionTop,
                                regionWidth, regionHeight, colour, alpha);
}

void Background_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    Background_FreeAll();
    BackgroundTable& t = Table();
    t.backgrounds.resize(count);
    t.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        const char* name = record.ReadString(record.ReadU32());
        record.Seek(0);
        auto background = std::make_unique<CBackground>();
        if (!background->LoadFromChunk(record)) return;
        t.backgrounds[i] = std::move(background);
        t.names[i] = std::make_unique<std::string>(name ? name : "");
    }
}

CBackground* Background_Get(int32_t index)
{
    const BackgroundTable& t = Table();
    if (index < 0 || size_t(index) >= t.backgrounds.size()) return nullptr;
    return t.backgrounds[size_t(index)].get();
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

const char* Background_GetName(int32_t index)
{
    if (!Background_Get(index)) return "<undefined>";
    const std::string* name = Table().names[size_t(index)].get();
    return name ? name->c_str() : "<undefined>";
}

int32_t Background_Count()
{
    return int32_t(Table().backgrounds.size());
}

int32_t Background_Find(const char* name)
{
    if (!name) return -1;
    const BackgroundTable& t = Table();
    for (size_t i = 0; i < t.backgrounds.size(); ++i) {
        if (t.backgrounds[i] && t.names[i] && *t.names[i] == name) return int32_t(i);
    }
    return -1;
}

void Background_FreeAll()
{
    BackgroundTable& t = Table();
    t.backgrounds.clear();
    t.names.clear();
}

void Background_Shutdown()
{
    BackgroundTable& t = Table();
    for (std::unique_ptr<CBackground>& background : t.backgrounds) {
        if (background) background->FreeTexture();
    }
    Background_FreeAll();
    t.backgrounds.shrink_to_fit();
    t.names.shrink_to_fit();
}

bool Background_GetTileSetInfo(int32_t index, TileSetInfo* out)
{
    const CBackground* background = Background_Get(index);
    if (!background) return false;
    out->tileWidth = background->tileWidth;
    out->tileHeight = background->tileHeight;
    out->tileCount = background->tileCount;
    out->framesPerTile = background->framesPerTile;
    out->frameLength = background->frameLength;
    return true;
}
