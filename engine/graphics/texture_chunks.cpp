#include "engine/graphics/texture_chunks.h"

#include "engine/graphics/texture_decode_ahead.h"

#include "engine/core/console.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/data/chunk_reader.h"

namespace {

std::vector<uint8_t*> g_entries;
std::vector<int32_t> g_pageSlots;

// The 22 bytes of the entry at fileOffset, or null after a fault.
uint8_t* EntryAt(ChunkReader& chunk, uint32_t fileOffset)
{
    ChunkReader entry = chunk.At(fileOffset);
    if (entry.Failed()) return nullptr;
    if (entry.Remaining() < sizeof(TPageEntry) || fileOffset % 2 != 0) {
        chunk.Fail("texture-page entry outside the file or misaligned");
        return nullptr;
    }
    return entry.Data();
}

std::vector<int32_t> ReadList(ChunkReader& chunk, uint32_t fileOffset)
{
    ChunkReader list = chunk.At(fileOffset);
    const uint32_t count = list.ReadU32();
    std::vector<int32_t> values;
    if (!list.CheckCount(count, 4)) return values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) values.push_back(list.ReadI32());
    return values;
}

void ForgetEntries()
{
    for (uint8_t* entry : g_entries) TPageEntry_Unregister(reinterpret_cast<TPageEntry*>(entry));
    g_entries.clear();
}

} // namespace

void TexturePageEntries_LoadChunk(ChunkReader& chunk)
{
    ForgetEntries();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = EntryAt(chunk, chunk.ReadU32());
        if (entry == nullptr) return;
        g_entries.push_back(entry);
        TPageEntry_Register(reinterpret_cast<TPageEntry*>(entry));
    }
}

void TextureGroup_LoadChunk(ChunkReader& chunk)
{
    TextureGroup_Clear();
    if (chunk.ReadU32() > 1) {
        chunk.Fail("texture group version above 1");
        return;
    }
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        ChunkReader group = chunk.At(chunk.ReadU32());
        const char* name = group.ReadStringField();
        std::vector<int32_t> pages = ReadList(group, group.ReadU32());
        std::vector<int32_t> sprites = ReadList(group, group.ReadU32());
        std::vector<int32_t> skeletons = ReadList(group, group.ReadU32());
        std::vector<int32_t> fonts = ReadList(group, group.ReadU32());
        std::vector<int32_t> tilesets = ReadList(group, group.ReadU32());
        if (group.Failed()) return;
        TextureGroup_Add(name, std::move(pages), std::move(sprites), std::move(skeletons), std::move(fonts),
                         std::move(tilesets));
    }
}

void TexturePages_LoadChunk(ChunkReader& chunk)
{
    g_pageSlots.clear();
    const size_t chunkStart = chunk.FileOffset() - chunk.Position();
    const size_t chunkEnd = chunkStart + chunk.Length();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t page = 0; page < count && !chunk.Failed(); ++page) {
        ChunkReader record = chunk.At(chunk.ReadU32());
        const uint32_t flags = record.ReadU32();
        const uint32_t mipCount = Game_Version2Flag ? record.ReadU32() : 0;
        const uint32_t blobOffset = record.ReadU32();
        ChunkReader blob = record.At(blobOffset);
        if (blob.Failed()) return;
        // A blob inside the chunk ends with it; one elsewhere with the file.
        const size_t limit = blobOffset >= chunkStart && blobOffset < chunkEnd ? chunkEnd : blobOffset + blob.Remaining();
        const int32_t slot = Texture_AddFromData(blob.Data(), uint32_t(limit - blobOffset), (flags & 1) != 0);
        if (slot < 0) g_ErrorConsole.Output("Texture page %u is not an image\n", page);
        CTexture* texture = Texture_GetRecord(slot);
        if (texture != nullptr && mipCount != 0) {
            texture->flags |= TEX_WANTS_MIPS;
            texture->mipCap = int32_t(mipCount);
        }
        g_pageSlots.push_back(slot);
    }
    if (chunk.Failed()) return;
    for (uint8_t* entry : g_entries) TPageEntry_RemapPage(entry, g_pageSlots);
    TextureGroup_RemapPages(g_pageSlots);
    // With a device the pages will be uploaded on first use: decode them
    // meanwhile.
    if (Texture_GetDevice() != nullptr) {
        std::vector<CTexture*> pages;
        for (int32_t slot : g_pageSlots) pages.push_back(Texture_GetRecord(slot));
        TextureDecode_Start(pages);
    }
}

void EmbeddedImage_LoadChunk(ChunkReader& chunk)
{
    EmbeddedImage_Clear();
    if (chunk.ReadU32() != 1) {
        chunk.Fail("embedded image version is not 1");
        return;
    }
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 8)) return;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const char* name = chunk.ReadStringField();
        const uint32_t entryOffset = chunk.ReadU32();
        uint8_t* entry = entryOffset != 0 ? EntryAt(chunk, entryOffset) : nullptr;
        if (chunk.Failed()) return;
        EmbeddedImage_Add(name, reinterpret_cast<TPageEntry*>(entry));
    }
}

void TextureChunks_Reset()
{
    TextureDecode_Reset();
    ForgetEntries();
    g_pageSlots.clear();
    TextureGroup_Clear();
    EmbeddedImage_Clear();
}

int32_t TexturePageEntries_Count()
{
    return int32_t(g_entries.size());
}

TPageEntry* TexturePageEntries_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_entries.size()) return nullptr;
    return reinterpret_cast<TPageEntry*>(g_entries[size_t(index)]);
}

const std::vector<int32_t>& TexturePages_GetSlots()
{
    return g_pageSlots;
}

TPageEntry* TexturePageEntry_At(ChunkReader& record, uint32_t fileOffset)
{
    if (fileOffset == 0) return nullptr;
    ChunkReader entry = record.At(fileOffset);
    if (entry.Failed()) return nullptr;
    if (entry.Remaining() < sizeof(TPageEntry) || fileOffset % 2 != 0) {
        record.Fail("texture-page entry outside the file or misaligned");
        return nullptr;
    }
    return reinterpret_cast<TPageEntry*>(entry.Data());
}
