// The game's compiled code as the engine sees it: Game_CodeInfo is the
// descriptor of the compiled-function table that make_game generates from
// the manifest (game/data), one row per code entry of the data file in the
// same order. A row whose function is not written yet is a generated stub
// (GAME_UNWRITTEN) that reports once, the first time it runs, and returns
// undefined. Also generated: the object depth table and each sound's class.
// Main thread only, like all compiled code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/compiled_code.h"

// The descriptor to hand CompiledCode_SetInfo; it outlives the run.
const CompiledCodeInfo& Game_CodeInfo();

// "<row>: not written yet" on the error console.
void Game_ReportUnwritten(const char* row);

#define GAME_UNWRITTEN(fn)                                                                                          \
    DKL_FUNCTION(fn)                                                                                                \
    {                                                                                                               \
        static bool reported = false;                                                                               \
        if (!reported) {                                                                                            \
            reported = true;                                                                                        \
            Game_ReportUnwritten(#fn);                                                                              \
        }                                                                                                           \
        RValue_Release(result);                                                                                     \
        return result;                                                                                              \
    }

namespace game {

// A row of the object depth table: the name asset_get_index looks up.
struct ObjectDepthRow {
    const char* name;
    int32_t depth;
};
extern const ObjectDepthRow kObjectDepthTable[];
extern const size_t kObjectDepthTableSize;

// Volume class (music or effect) and looping of each sound, by index.
struct SoundClass {
    bool music;
    bool looped;
};
extern const SoundClass kSoundClasses[];
extern const size_t kSoundClassCount;

} // namespace game
