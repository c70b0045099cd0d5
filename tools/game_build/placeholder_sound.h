// Generated placeholder sound for the game's data: 16-bit mono samples at
// kPlaceholderRate. Effects are short (a tone, a noise burst or a sweep,
// chosen and pitched by the sound's index); music is a loop of a few
// seconds, an arpeggio whose notes and tempo follow the index, so tracks
// can be told apart (make_game_music encodes it as Ogg Vorbis). A pure
// function of the manifest row.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/game_build/game_manifest.h"

constexpr uint32_t kPlaceholderRate = 22050;

std::vector<int16_t> Sound_Placeholder(const ManifestSound& sound);
