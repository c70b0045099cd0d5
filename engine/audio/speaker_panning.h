// Speaker layouts and the panning table of an output device. From the
// device format, Speaker_SetupPanning sets the output channel count, the
// speaker map (the channel id of each output channel) and, for each of 512
// directions around the listener, the gain of every channel id: a direction
// pans between its two neighbouring speakers with a constant-power
// (cosine/sine) law; LFE gets none. Directions: 0 ahead, 128 right, 256
// behind, 384 left. Built once when a device opens, before its thread
// starts, and read only afterwards.
#pragma once

#include <cstdint>

class ALCdevice_struct;

// Channel ids.
constexpr int32_t kFrontLeft = 0;
constexpr int32_t kFrontRight = 1;
constexpr int32_t kFrontCenter = 2;
constexpr int32_t kLfe = 3;
constexpr int32_t kBackLeft = 4;
constexpr int32_t kBackRight = 5;
constexpr int32_t kBackCenter = 6;
constexpr int32_t kSideLeft = 7;
constexpr int32_t kSideRight = 8;

// Formats with no layout (the double formats) get a table of zeros and keep
// their channel count and map.
void Speaker_SetupPanning(ALCdevice_struct* device);
// The angle in radians of table position p (0..511): positive to the right.
float Panning_LutAngle(int32_t position);
