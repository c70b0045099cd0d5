// Game-data files for the loader's tests, its fuzz target (as seeds) and
// make_data: valid games that load and run, and one file for each kind of
// file the loader refuses, with the words its one-line refusal must hold.
// Every file names its code entries from the one list kSampleCodeNames, so a
// test or the fuzz target hands the engine those rows as its compiled code;
// code entry 1 is the first room's creation code, where a test may end the
// game. Files are built in memory, whole, on each call; not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CompiledCodeInfo;

// The code entries of every sample, in code-index order.
extern const char* const kSampleCodeNames[];
constexpr int32_t kSampleCodeCount = 5;
constexpr int32_t kSampleRoomCreationCode = 1;

// The compiled code for the samples: one row per name, each doing nothing
// except the first room's creation code, which calls g_SampleRoomCreation
// when it is set (a test ends the game there). The rows outlive the run.
const CompiledCodeInfo& SampleGames_CodeInfo();
extern void (*g_SampleRoomCreation)();

struct SampleGame {
    std::string name;           // a file name: letters, digits and '-'
    std::vector<uint8_t> bytes;
    const char* reason = nullptr; // null: the file loads and runs; else words of its refusal
    bool needsDevice = false;     // refused only once a graphics device exists
};

// The small game make_data writes: one 32 x 32 sprite on a "RAW " page,
// object oMain (Create: entry 0) at the centre of the 480 x 270 room rmMain
// (creation code: entry 1) over a background layer of one colour.
std::vector<uint8_t> SampleGame_Small();

// Files that load and run: the small game, a game that uses every chunk the
// loader reads (options, objects with a parent, scripts, paths, rooms with
// every layer kind, sprites with per-frame and shared masks, backgrounds
// and a tile set, texture pages, groups and embedded images, variables of
// every kind, functions with code locals, start-up and game-end code), and
// the small game whose VARI names the built-in "x" with the built-in kind
// and record number -6.
std::vector<SampleGame> SampleGames_Valid();

// One file per kind of refused file.
std::vector<SampleGame> SampleGames_Refused();
