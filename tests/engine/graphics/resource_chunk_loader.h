// Test support: loads the texture, sprite and background chunks of a
// writer-built file the way the data-file loader would, in file order; a
// chunk walker for other reader sets; a writer-and-loader of resource files;
// and a tiny "RAW " texture page for fixtures whose pixels do not matter. The file's bytes must outlive what
// was loaded: entries and texts point into it.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/data/chunk_reader.h"
#include "engine/assets/sprite_table.h"
#include "engine/data/gen8.h"
#include "tools/datafile/resource_chunks.h"
#include "tools/datafile/texture_chunks.h"

// A 2 x 2 "RAW " page of opaque white.
inline std::vector<uint8_t> RawWhitePage2x2()
{
    std::vector<uint8_t> blob(16 + 16, 0xFF);
    const uint32_t header[4] = {0x20574152, 2, 2, 0}; // "RAW ", width, height, format
    std::memcpy(blob.data(), header, sizeof header);
    return blob;
}

// Where the first chunk tagged tag starts (past its header), 0 when none.
inline size_t ChunkStart(const std::vector<uint8_t>& file, const char* tag)
{
    return datafile_textures::ChunkDataStart(file, tag);
}

// A chunk tag and the reader that handles it.
struct ChunkLoad {
    const char* tag;
    void (*load)(ChunkReader& chunk);
};

// Runs the handlers' readers over file's chunks in file order (a reader may
// rewrite its chunk in place); the first fault's text, null when none.
inline const char* ReadChunks(std::vector<uint8_t>& file, std::initializer_list<ChunkLoad> handlers)
{
    ChunkFault fault;
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, file.data() + at + 4, 4);
        const std::string tag(reinterpret_cast<const char*>(file.data() + at), 4);
        ChunkReader chunk(file.data(), file.size(), at + 8, length, tag.c_str(), &fault);
        for (const ChunkLoad& handler : handlers) {
            if (tag == handler.tag) handler.load(chunk);
        }
        if (fault.what != nullptr) return fault.what;
        at += 8 + length;
    }
    return nullptr;
}

// Runs the TPAG, TXTR, SPRT and BGND readers over file's chunks (TXTR
// rewrites entries in place); the first fault's text, null when none.
inline const char* LoadResourceChunks(std::vector<uint8_t>& file)
{
    return ReadChunks(file, {{"TPAG", TexturePageEntries_LoadChunk},
                             {"TXTR", TexturePages_LoadChunk},
                             {"SPRT", Sprite_LoadChunk},
                             {"BGND", Background_LoadChunk}});
}

// Writes a file of the textures and resources alone into file and loads
// them as LoadResourceChunks does, read as new-format data (the writer's
// sprite records); the first fault's text, null when none.
inline const char* LoadWrittenResources(std::vector<uint8_t>& file, const DataFileTextures& textures,
                                        const DataFileResources& resources)
{
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    file = DataFile_FinishWithResources(writer, textures, resources);
    const int32_t major = g_GameHeader.majorVersion;
    g_GameHeader.majorVersion = 2;
    const char* fault = LoadResourceChunks(file);
    g_GameHeader.majorVersion = major;
    return fault;
}
