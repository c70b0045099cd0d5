// Sprite, background and font chunks for the data-file writer: SPRT (sprite
// records in the legacy or the versioned layout, with frames, packed masks
// and nine-slice blocks), BGND (backgrounds and tile sets) and FONT (fonts
// with their glyph records; the ascender field from format version 17).
// Frames, backgrounds and fonts name texture-page entries by their index in the TPAG chunk of
// texture_chunks.h; the offsets become file offsets in
// DataFile_FinishWithResources, once the layout is known. Names are texts
// inside the chunks themselves. Every record is 4-byte aligned inside its
// chunk and each chunk's size is a multiple of 4. Header-only.
//
//   DataFileResources resources;
//   resources.sprites = {{.name = "sPlayer", .width = 8, .height = 8, .frames = {0, 1}}};
//   DataFileWriter writer;
//   writer.Gen8({});
//   DataFile_AddResourceChunks(writer, resources, textures);
//   DataFile_AddTextureChunks(writer, textures);
//   std::vector<uint8_t> file = DataFile_FinishWithResources(writer, textures, resources);
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/sequence_records.h"
#include "tools/datafile/texture_chunks.h"

struct DataFileNineSlice {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tileModes[5] = {};
};

struct DataFileSprite {
    bool empty = false; // record offset 0
    std::string name{};
    int32_t width = 0, height = 0;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 0; // 1 precise, 2 rotated rectangle
    int32_t originX = 0, originY = 0;
    bool legacy = false;       // frame count at 56 instead of the versioned layout
    int32_t layoutVersion = 3; // versioned layout only
    int32_t kind = 0;          // 0 bitmap (the only kind with frames written here)
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<int32_t> frames{}; // TPAG entry indices; -1: offset 0
    // Packed masks, each height rows of (width + 7) / 8 bytes (DataFile_PackMask).
    std::vector<std::vector<uint8_t>> masks{};
    bool hasNineSlice = false; // layout 3 and later
    DataFileNineSlice nineSlice{};
    std::shared_ptr<DataFileSequence> sequence{}; // layout 2 and later: the embedded sequence
};

struct DataFileBackground {
    bool empty = false; // record offset 0
    std::string name{};
    bool transparent = false, smooth = false, preload = false;
    int32_t entry = -1; // TPAG entry index; -1: offset 0
    uint32_t tileSetMarker = 0; // above 1: the tile-set fields follow
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    uint64_t frameLength = 0; // microseconds
    std::vector<uint32_t> tileIds{}; // tileCount x framesPerTile
};

struct DataFileGlyph {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning{}; // {other character, amount}
};

struct DataFileFont {
    bool empty = false; // record offset 0
    std::string name{};     // the resource name
    std::string fontName{}; // the family
    float size = 12.0f;
    bool sizeAsFloat = false; // written as the negated float's bits (a negative field)
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;
    uint8_t antialiasByte = 0; // level + 1; 0: none
    uint32_t last = 127;
    int32_t entry = -1; // TPAG entry index of the glyph page; -1: offset 0
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascenderOffset = 0; // format version 17 and later
    std::vector<DataFileGlyph> glyphs{}; // written in this order
};

struct DataFileResources {
    std::vector<DataFileSprite> sprites;         // no SPRT chunk when empty
    std::vector<DataFileBackground> backgrounds; // no BGND chunk when empty
    std::vector<DataFileFont> fonts;             // no FONT chunk when empty
    uint8_t formatVersion = 15; // the header's: FONT entries carry the ascender from 17
    // Records as read under a header of major version 2 and later (the
    // writer's default header).
    bool version2 = true;
};

// A mask from rows of '#' (solid) and any other character, leftmost pixel
// in bit 7 of each row's first byte.
inline std::vector<uint8_t> DataFile_PackMask(int32_t width, const std::vector<std::string>& rows)
{
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<uint8_t> bytes(rowBytes * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size() && x < size_t(width); ++x) {
            if (rows[y][x] == '#') bytes[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return bytes;
}

namespace datafile_resources {

using datafile_textures::Chunk;

inline void EntryField(Chunk& c, int32_t entry, size_t entryCount)
{
    if (entry < 0) {
        c.U32(0);
    } else {
        c.Offset("TPAG", datafile_textures::EntryOffset(entryCount, size_t(entry)));
    }
}

// The sequence records' sink over a chunk: texts go into the chunk after
// the record (Flush). base names the chunk (a literal: fixups keep the
// pointer, and the chunk is copied).
struct ChunkSequenceSink {
    Chunk& c;
    const char* base;
    size_t phase;
    std::vector<std::pair<size_t, std::string>> texts{};
    void U32(uint32_t value) { c.U32(value); }
    void Text(const std::string& text)
    {
        if (text.empty()) {
            c.U32(0);
        } else {
            texts.emplace_back(c.Offset(base), text);
        }
    }
    void AlignFile() { c.AlignFile(phase); }
    void Flush()
    {
        for (const auto& [field, text] : texts) c.Set(field, c.Text(text));
    }
};

inline void SpriteRecord(Chunk& c, const DataFileSprite& s, bool version2, size_t entryCount, size_t phase)
{
    const size_t nameField = c.Offset("SPRT");
    const int32_t head[] = {s.width,    s.height,           s.bboxLeft,          s.bboxRight,
                            s.bboxBottom, s.bboxTop,        int32_t(s.transparent), int32_t(s.smooth),
                            int32_t(s.preload), s.bboxMode, s.collisionKind,     s.originX,
                            s.originY};
    for (int32_t value : head) c.U32(uint32_t(value));
    size_t nineSliceField = SIZE_MAX;
    size_t sequenceField = SIZE_MAX;
    if (s.legacy) {
        c.U32(uint32_t(s.frames.size()));
    } else {
        c.U32(uint32_t(-1));
        c.U32(uint32_t(s.layoutVersion));
        c.U32(uint32_t(s.kind));
        if (version2) {
            uint32_t speed = 0;
            std::memcpy(&speed, &s.playbackSpeed, 4);
            c.U32(speed);
            c.U32(uint32_t(s.playbackSpeedType));
            if (s.layoutVersion >= 2) sequenceField = s.sequence ? c.Offset("SPRT") : (c.U32(0), SIZE_MAX);
            if (s.layoutVersion >= 3) {
                if (s.hasNineSlice) {
                    nineSliceField = c.Offset("SPRT");
                } else {
                    c.U32(0);
                }
            }
            c.U32(uint32_t(s.frames.size()));
        }
    }
    // A versioned record under an older header has no frame count: no frames.
    if (s.legacy || version2) {
        for (int32_t frame : s.frames) EntryField(c, frame, entryCount);
    }
    c.U32(uint32_t(s.masks.size()));
    for (const std::vector<uint8_t>& mask : s.masks) c.bytes.insert(c.bytes.end(), mask.begin(), mask.end());
    c.Align();
    if (nineSliceField != SIZE_MAX) {
        c.Set(nineSliceField, uint32_t(c.Size()));
        const DataFileNineSlice& n = s.nineSlice;
        for (int32_t value : {n.left, n.top, n.right, n.bottom, int32_t(n.enabled)}) c.U32(uint32_t(value));
        for (int32_t mode : n.tileModes) c.U32(uint32_t(mode));
    }
    if (sequenceField != SIZE_MAX) {
        // A word, then the sequence record.
        c.Set(sequenceField, uint32_t(c.Size()));
        c.U32(0);
        ChunkSequenceSink sink{c, "SPRT", phase};
        datafile_sequences::WriteSequence(sink, *s.sequence);
        sink.Flush();
    }
    c.Set(nameField, c.Text(s.name));
}

inline void BackgroundRecord(Chunk& c, const DataFileBackground& b, size_t entryCount)
{
    const size_t nameField = c.Offset("BGND");
    c.U32(b.transparent);
    c.U32(b.smooth);
    c.U32(b.preload);
    EntryField(c, b.entry, entryCount);
    c.U32(b.tileSetMarker);
    if (b.tileSetMarker > 1) {
        for (int32_t value : {b.tileWidth, b.tileHeight, b.borderX, b.borderY, b.columns, b.framesPerTile,
                              b.tileCount, 0})
            c.U32(uint32_t(value));
        c.U32(uint32_t(b.frameLength));
        c.U32(uint32_t(b.frameLength >> 32));
        for (uint32_t id : b.tileIds) c.U32(id);
    }
    c.Set(nameField, c.Text(b.name));
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline void FontRecord(Chunk& c, const DataFileFont& f, uint8_t formatVersion, size_t entryCount)
{
    const size_t nameField = c.Offset("FONT");
    const size_t fontNameField = c.Offset("FONT");
    c.U32(f.sizeAsFloat ? FloatBits(-f.size) : uint32_t(int32_t(f.size)));
    c.U32(f.bold);
    c.U32(f.italic);
    c.U32(uint32_t(f.first) | uint32_t(f.charset) << 16 | uint32_t(f.antialiasByte) << 24);
    c.U32(f.last);
    EntryField(c, f.entry, entryCount);
    c.U32(FloatBits(f.scaleX));
    c.U32(FloatBits(f.scaleY));
    if (formatVersion >= 17) c.U32(uint32_t(f.ascenderOffset));
    c.U32(uint32_t(f.glyphs.size()));
    std::vector<size_t> fields;
    for (size_t i = 0; i < f.glyphs.size(); ++i) fields.push_back(c.Offset("FONT"));
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const DataFileGlyph& g = f.glyphs[i];
        c.Set(fields[i], uint32_t(c.Size()));
        const int16_t head[8] = {int16_t(g.character), g.x, g.y, g.width, g.height, g.shift, g.offset,
                                 int16_t(g.kerning.size())};
        const auto* bytes = reinterpret_cast<const uint8_t*>(head);
        c.bytes.insert(c.bytes.end(), bytes, bytes + sizeof head);
        for (const auto& [other, amount] : g.kerning) {
            const int16_t pair[2] = {other, amount};
            const auto* pairBytes = reinterpret_cast<const uint8_t*>(pair);
            c.bytes.insert(c.bytes.end(), pairBytes, pairBytes + sizeof pair);
        }
        c.Align();
    }
    c.Set(nameField, c.Text(f.name));
    c.Set(fontNameField, c.Text(f.fontName));
}

// One chunk of records: count, offsets, then the records (0 for an empty one).
template <typename T, typename F>
Chunk Records(const char* tag, const std::vector<T>& records, F write)
{
    Chunk c{"", {}, {}};
    std::memcpy(c.tag, tag, 5);
    c.U32(uint32_t(records.size()));
    std::vector<size_t> fields;
    for (const T& record : records) fields.push_back(record.empty ? (c.U32(0), SIZE_MAX) : c.Offset(tag));
    for (size_t i = 0; i < records.size(); ++i) {
        if (fields[i] == SIZE_MAX) continue;
        c.Set(fields[i], uint32_t(c.Size()));
        write(c, records[i]);
        c.Align();
    }
    return c;
}

// The SPRT chunk, its data starting phase bytes past a multiple of 4.
inline Chunk BuildSprites(const DataFileResources& r, size_t entryCount, size_t phase)
{
    return Records("SPRT", r.sprites,
                   [&](Chunk& c, const DataFileSprite& s) { SpriteRecord(c, s, r.version2, entryCount, phase); });
}

inline std::vector<Chunk> Build(const DataFileResources& r, size_t entryCount, size_t spritePhase)
{
    std::vector<Chunk> chunks;
    if (!r.sprites.empty()) chunks.push_back(BuildSprites(r, entryCount, spritePhase));
    if (!r.backgrounds.empty()) {
        chunks.push_back(Records("BGND", r.backgrounds, [&](Chunk& c, const DataFileBackground& b) {
            BackgroundRecord(c, b, entryCount);
        }));
    }
    if (!r.fonts.empty()) {
        chunks.push_back(Records("FONT", r.fonts, [&](Chunk& c, const DataFileFont& f) {
            FontRecord(c, f, r.formatVersion, entryCount);
        }));
    }
    return chunks;
}

} // namespace datafile_resources

// Adds SPRT, BGND and FONT (when they have records) as raw chunks; textures gives
// the entry count that frame and background entry indices refer to.
inline void DataFile_AddResourceChunks(DataFileWriter& writer, const DataFileResources& resources,
                                       const DataFileTextures& textures)
{
    const size_t entryCount = textures.entries.size();
    if (!resources.sprites.empty()) {
        writer.RawPhased("SPRT", [resources, entryCount](size_t phase) {
            return datafile_resources::BuildSprites(resources, entryCount, phase).bytes;
        });
    }
    for (datafile_textures::Chunk& chunk : datafile_resources::Build(resources, entryCount, 0)) {
        if (std::strcmp(chunk.tag, "SPRT") != 0) writer.Raw(chunk.tag, std::move(chunk.bytes));
    }
}

// The writer's file with the texture and resource chunks' offsets made file
// offsets.
inline std::vector<uint8_t> DataFile_FinishWithResources(DataFileWriter& writer, const DataFileTextures& textures,
                                                         const DataFileResources& resources)
{
    std::vector<uint8_t> file = DataFile_FinishWithTextures(writer, textures);
    const size_t spritePhase = datafile_textures::ChunkDataStart(file, "SPRT") % 4;
    datafile_textures::PatchChunks(file, datafile_resources::Build(resources, textures.entries.size(), spritePhase));
    return file;
}
