#include "engine/audio/al_enums.h"

#include <cmath>

namespace {

struct FormatRow {
    int32_t format;
    int32_t channels;
    int32_t bytesPerSample;
};
constexpr FormatRow kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1},           {AL_FORMAT_MONO16, 1, 2},
    {AL_FORMAT_STEREO8, 2, 1},         {AL_FORMAT_STEREO16, 2, 2},
    {AL_FORMAT_QUAD8, 4, 1},           {AL_FORMAT_QUAD16, 4, 2},
    {AL_FORMAT_QUAD32, 4, 4},          {AL_FORMAT_51CHN8, 6, 1},
    {AL_FORMAT_51CHN16, 6, 2},         {AL_FORMAT_51CHN32, 6, 4},
    {AL_FORMAT_61CHN8, 7, 1},          {AL_FORMAT_61CHN16, 7, 2},
    {AL_FORMAT_61CHN32, 7, 4},         {AL_FORMAT_71CHN8, 8, 1},
    {AL_FORMAT_71CHN16, 8, 2},         {AL_FORMAT_71CHN32, 8, 4},
    {AL_FORMAT_QUAD8_LOKI, 4, 1},      {AL_FORMAT_QUAD16_LOKI, 4, 2},
    {AL_FORMAT_MONO_FLOAT32, 1, 4},    {AL_FORMAT_STEREO_FLOAT32, 2, 4},
    {AL_FORMAT_MONO_DOUBLE_EXT, 1, 8}, {AL_FORMAT_STEREO_DOUBLE_EXT, 2, 8},
};

const FormatRow* FindFormat(int32_t format)
{
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

} // namespace

int32_t AudioFormat_Channels(int32_t format)
{
    const FormatRow* row = FindFormat(format);
    return row ? row->channels : 0;
}

int32_t AudioFormat_BytesPerSample(int32_t format)
{
    const FormatRow* row = FindFormat(format);
    return row ? row->bytesPerSample : 0;
}

bool AudioFormat_IsBufferFormat(int32_t format)
{
    return (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
           (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE_EXT);
}

int64_t AL_FloatToInt(double value, int64_t lo, int64_t hi)
{
    if (std::isnan(value)) value = 0.0;
    if (value <= double(lo)) return lo;
    if (value >= double(hi)) return hi;
    return int64_t(value);
}
