// Texture chunks for the data-file writer: TPAG (texture-page entries), TGIN
// (texture groups), TXTR (pages holding "RAW " or PNG blobs) and EMBI
// (embedded images), in that order. They go in as raw chunks whose offset
// fields are relative to a chunk's start; DataFile_FinishWithTextures makes
// them file offsets once the layout is known. Every record is 4-byte
// aligned inside its chunk, so entries stay aligned while the chunks before
// them have sizes that are multiples of 4 (the string table goes last unless
// placed earlier). Header-only, so the writer library's build is unchanged.
//
//   DataFileTextures textures{.entries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}},
//                             .pages = {{.blob = pngBytes}}};
//   DataFileWriter writer;
//   writer.Gen8({});
//   DataFile_AddTextureChunks(writer, textures);
//   std::vector<uint8_t> file = DataFile_FinishWithTextures(writer, textures);
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/assert.h"
#include "engine/graphics/texture_group.h"
#include "tools/datafile/datafile_writer.h"

struct DataFileTexturePage {
    uint32_t flags = 1;    // bit 0: the global texture scale may halve it
    uint32_t mipCount = 0; // written only with mip counts
    std::vector<uint8_t> blob;
};

struct DataFileTextureGroup {
    std::string name;
    std::vector<int32_t> pages, sprites, skeletonSprites, fonts, tilesets;
};

struct DataFileEmbeddedImage {
    std::string name; // empty: offset 0
    int32_t entry = -1; // index into the entries; -1: offset 0
};

struct DataFileTextures {
    std::vector<TPageEntry> entries;
    std::vector<DataFileTextureGroup> groups; // no TGIN chunk when empty
    std::vector<DataFileTexturePage> pages;
    bool mipCounts = true; // page records of header major version 2 and later
    std::vector<DataFileEmbeddedImage> images; // no EMBI chunk when empty
    uint32_t groupVersion = 1;
    uint32_t imageVersion = 1;
};

namespace datafile_textures {

// One chunk's bytes and the u32 fields that hold offsets relative to the
// start of the chunk named by base.
struct Chunk {
    char tag[5];
    std::vector<uint8_t> bytes;
    struct Fixup {
        size_t at;
        const char* base;
    };
    std::vector<Fixup> fixups;

    size_t Size() const { return bytes.size(); }
    void U32(uint32_t value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }
    void Set(size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    // A u32 field to be patched later; returns its position.
    size_t Offset(const char* base, uint32_t relative = 0)
    {
        fixups.push_back({bytes.size(), base});
        U32(relative);
        return fixups.back().at;
    }
    void Align() { bytes.resize((bytes.size() + 3) & ~size_t(3), 0); }
    // Pads to a multiple of 4 from the file's start, the chunk's data
    // starting phase bytes past one.
    void AlignFile(size_t phase) { bytes.resize(((phase + bytes.size() + 3) & ~size_t(3)) - phase, 0); }
    uint32_t Text(const std::string& text)
    {
        const uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        Align();
        return at;
    }
    uint32_t List(const std::vector<int32_t>& values)
    {
        const uint32_t at = uint32_t(bytes.size());
        U32(uint32_t(values.size()));
        for (int32_t value : values) U32(uint32_t(value));
        return at;
    }
};

// Where entry index of count entries stands inside the TPAG chunk built
// below: after the count and the offset list, each entry padded to 24 bytes.
inline uint32_t EntryOffset(size_t count, size_t index)
{
    constexpr size_t kPaddedEntry = (sizeof(TPageEntry) + 3) & ~size_t(3);
    return uint32_t(4 + 4 * count + kPaddedEntry * index);
}

// Where the data of the first chunk tagged tag starts in file, 0 when none.
inline size_t ChunkDataStart(const std::vector<uint8_t>& file, const char* tag)
{
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
        at += 8 + length;
    }
    return 0;
}

// Adds to each chunk's fixup fields the file offset of its base chunk, once
// the writer has laid out the file (a base chunk that is missing adds 0).
inline void PatchChunks(std::vector<uint8_t>& file, const std::vector<Chunk>& chunks)
{
    auto startOf = [&file](const char* tag) { return ChunkDataStart(file, tag); };
    for (const Chunk& chunk : chunks) {
        const size_t start = startOf(chunk.tag);
        for (const Chunk::Fixup& fixup : chunk.fixups) {
            uint32_t value = 0;
            std::memcpy(&value, file.data() + start + fixup.at, 4);
            value += uint32_t(startOf(fixup.base));
            std::memcpy(file.data() + start + fixup.at, &value, 4);
        }
    }
}

inline std::vector<Chunk> Build(const DataFileTextures& t)
{
    std::vector<Chunk> chunks;
    std::vector<uint32_t> entryAt;
    {
        Chunk c{"TPAG", {}, {}};
        c.U32(uint32_t(t.entries.size()));
        std::vector<size_t> fields;
        for (size_t i = 0; i < t.entries.size(); ++i) fields.push_back(c.Offset("TPAG"));
        for (size_t i = 0; i < t.entries.size(); ++i) {
            entryAt.push_back(uint32_t(c.Size()));
            ENGINE_ASSERT(entryAt.back() == EntryOffset(t.entries.size(), i));
            c.Set(fields[i], entryAt.back());
            const auto* bytes = reinterpret_cast<const uint8_t*>(&t.entries[i]);
            c.bytes.insert(c.bytes.end(), bytes, bytes + sizeof(TPageEntry));
            c.Align();
        }
        chunks.push_back(std::move(c));
    }
    if (!t.groups.empty()) {
        Chunk c{"TGIN", {}, {}};
        c.U32(t.groupVersion);
        c.U32(uint32_t(t.groups.size()));
        std::vector<size_t> fields;
        for (size_t i = 0; i < t.groups.size(); ++i) fields.push_back(c.Offset("TGIN"));
        for (size_t i = 0; i < t.groups.size(); ++i) {
            const DataFileTextureGroup& g = t.groups[i];
            c.Set(fields[i], uint32_t(c.Size()));
            size_t record[6];
            for (size_t& field : record) field = c.Offset("TGIN");
            c.Set(record[0], c.Text(g.name));
            const std::vector<int32_t>* lists[5] = {&g.pages, &g.sprites, &g.skeletonSprites, &g.fonts, &g.tilesets};
            for (size_t k = 0; k < 5; ++k) c.Set(record[k + 1], c.List(*lists[k]));
        }
        chunks.push_back(std::move(c));
    }
    {
        Chunk c{"TXTR", {}, {}};
        c.U32(uint32_t(t.pages.size()));
        std::vector<size_t> fields;
        for (size_t i = 0; i < t.pages.size(); ++i) fields.push_back(c.Offset("TXTR"));
        std::vector<size_t> blobFields;
        for (size_t i = 0; i < t.pages.size(); ++i) {
            c.Set(fields[i], uint32_t(c.Size()));
            c.U32(t.pages[i].flags);
            if (t.mipCounts) c.U32(t.pages[i].mipCount);
            blobFields.push_back(c.Offset("TXTR"));
        }
        for (size_t i = 0; i < t.pages.size(); ++i) {
            c.Set(blobFields[i], uint32_t(c.Size()));
            c.bytes.insert(c.bytes.end(), t.pages[i].blob.begin(), t.pages[i].blob.end());
            c.Align();
        }
        chunks.push_back(std::move(c));
    }
    if (!t.images.empty()) {
        Chunk c{"EMBI", {}, {}};
        c.U32(t.imageVersion);
        c.U32(uint32_t(t.images.size()));
        std::vector<size_t> names;
        for (const DataFileEmbeddedImage& image : t.images) {
            names.push_back(image.name.empty() ? (c.U32(0), SIZE_MAX) : c.Offset("EMBI"));
            if (image.entry < 0) {
                c.U32(0);
            } else {
                c.Offset("TPAG", entryAt.at(size_t(image.entry)));
            }
        }
        for (size_t i = 0; i < t.images.size(); ++i) {
            if (names[i] != SIZE_MAX) c.Set(names[i], c.Text(t.images[i].name));
        }
        chunks.push_back(std::move(c));
    }
    return chunks;
}

} // namespace datafile_textures

inline void DataFile_AddTextureChunks(DataFileWriter& writer, const DataFileTextures& textures)
{
    for (datafile_textures::Chunk& chunk : datafile_textures::Build(textures))
        writer.Raw(chunk.tag, std::move(chunk.bytes));
}

// The writer's file with the texture chunks' offsets made file offsets.
inline std::vector<uint8_t> DataFile_FinishWithTextures(DataFileWriter& writer, const DataFileTextures& textures)
{
    std::vector<uint8_t> file = writer.Finish();
    datafile_textures::PatchChunks(file, datafile_textures::Build(textures));
    return file;
}
