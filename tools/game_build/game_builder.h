// The game's builder: from the manifest (game_manifest.h) it writes the
// game's data file over the project's data-file writer (placeholder art
// packed on PNG texture pages, fonts rasterised with FreeType, placeholder
// effects as RIFF/WAVE entries, music as Ogg Vorbis, objects, rooms, scripts and every code entry
// in the manifest's row order), the C++ source of the game's
// compiled-function table, and a contact sheet of every sprite. Outputs are
// pure functions of the manifest and the font file: the same inputs give the
// same bytes. Not thread-safe (FreeType per call).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/game_build/game_manifest.h"
#include "tools/game_build/placeholder_art.h"

struct GameBuildOptions {
    std::string fontFile;     // the TrueType file fonts and glyph strips are drawn from
    std::string musicFolder;  // the music's Ogg files, <name>.ogg (make_game_music)
    int32_t pageSize = 2048;  // texture page width and largest height
};

struct GameBuildReport {
    size_t fileBytes = 0;
    int32_t pageCount = 0;
    double fillRatio = 0; // packed image area over the pages' used area
    size_t imageCount = 0;
};

// The data file; false with a reason when the manifest cannot be built
// (an image larger than a page, an unreadable font or music file). Effects
// are RIFF/WAVE entries (kind 101), music Ogg decoded at load (kind 103).
bool GameBuild_DataFile(const GameManifest& manifest, const GameBuildOptions& options, std::vector<uint8_t>* file,
                        GameBuildReport* report, std::string* error);

// The generated sources of the compiled-function table: the header that
// declares every row, variable and built-in record, and the source that
// defines them with a reporting stub for each row not in writtenRows.
std::string GameBuild_TableHeader(const GameManifest& manifest);
std::string GameBuild_TableSource(const GameManifest& manifest, const std::vector<std::string>& writtenRows);
// Names of compiled functions defined in source text by DKL_FUNCTION(...).
std::vector<std::string> GameBuild_FindWrittenRows(const std::string& sourceText);

// Every sprite's first frame in a grid with its index written under it.
bool GameBuild_ContactSheet(const GameManifest& manifest, const GameBuildOptions& options, ArtImage* sheet,
                            std::string* error);
