// Speaker layouts by device format: the panning table's gains ahead, right,
// behind and left, the LFE column, and the output channel order.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/al_device.h"
#include "engine/audio/speaker_panning.h"

namespace {

constexpr float kCos45 = 0.70710677f;

std::unique_ptr<ALCdevice_struct> Panned(int32_t format)
{
    auto device = std::make_unique<ALCdevice_struct>();
    device->format = format;
    Speaker_SetupPanning(device.get());
    return device;
}

TEST(SpeakerPanning, GainsByLayoutAndDirection)
{
    struct Case {
        const char* name;
        int32_t format;
        int32_t position;
        int32_t channel;
        float gain;
    };
    const Case cases[] = {
        {"stereo ahead, left", AL_FORMAT_STEREO16, 0, kFrontLeft, kCos45},
        {"stereo ahead, right", AL_FORMAT_STEREO16, 0, kFrontRight, kCos45},
        {"stereo right, right", AL_FORMAT_STEREO16, 128, kFrontRight, 1.0f},
        {"stereo right, left", AL_FORMAT_STEREO16, 128, kFrontLeft, 0.0f},
        {"stereo behind, left", AL_FORMAT_STEREO_FLOAT32, 256, kFrontLeft, kCos45},
        {"stereo behind, right", AL_FORMAT_STEREO_FLOAT32, 256, kFrontRight, kCos45},
        {"stereo left, left", AL_FORMAT_STEREO8, 384, kFrontLeft, 1.0f},
        {"stereo left, right", AL_FORMAT_STEREO8, 384, kFrontRight, 0.0f},
        {"5.1 behind, back left", AL_FORMAT_51CHN16, 256, kBackLeft, kCos45},
        {"5.1 behind, back right", AL_FORMAT_51CHN16, 256, kBackRight, kCos45},
        {"5.1 ahead, centre", AL_FORMAT_51CHN32, 0, kFrontCenter, 1.0f},
        {"6.1 behind, back centre", AL_FORMAT_61CHN16, 256, kBackCenter, 1.0f},
        {"7.1 behind, back left", AL_FORMAT_71CHN16, 256, kBackLeft, kCos45},
        {"7.1 behind, back right", AL_FORMAT_71CHN16, 256, kBackRight, kCos45},
        {"7.1 left, side left", AL_FORMAT_71CHN8, 384, kSideLeft, 1.0f},
        {"quad ahead, front left", AL_FORMAT_QUAD16, 0, kFrontLeft, kCos45},
        {"mono anywhere", AL_FORMAT_MONO16, 300, kFrontCenter, 1.0f},
    };
    for (const Case& c : cases) {
        const auto device = Panned(c.format);
        EXPECT_NEAR(device->panning[c.position][c.channel], c.gain, 1e-6f) << c.name;
    }
}

TEST(SpeakerPanning, LfeIsNeverPannedAndEachRowHasConstantPower)
{
    for (int32_t format : {AL_FORMAT_STEREO16, AL_FORMAT_QUAD16, AL_FORMAT_51CHN16, AL_FORMAT_61CHN16,
                           AL_FORMAT_71CHN16}) {
        const auto device = Panned(format);
        for (int32_t p = 0; p < kPanningPositions; ++p) {
            EXPECT_EQ(device->panning[p][kLfe], 0.0f) << format << " row " << p;
            float power = 0.0f;
            for (float gain : device->panning[p]) power += gain * gain;
            EXPECT_NEAR(power, 1.0f, 1e-5f) << format << " row " << p;
        }
    }
}

TEST(SpeakerPanning, OutputChannelOrderByLayout)
{
    struct Case {
        int32_t format;
        std::vector<int32_t> map;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO_FLOAT32, {kFrontCenter}},
        {AL_FORMAT_STEREO16, {kFrontLeft, kFrontRight}},
        {AL_FORMAT_QUAD32, {kFrontLeft, kFrontRight, kBackLeft, kBackRight}},
        {AL_FORMAT_51CHN8, {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kBackLeft, kBackRight}},
        {AL_FORMAT_61CHN32, {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kSideLeft, kSideRight, kBackCenter}},
        {AL_FORMAT_71CHN16,
         {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kSideLeft, kSideRight, kBackLeft, kBackRight}},
    };
    for (const Case& c : cases) {
        const auto device = Panned(c.format);
        EXPECT_EQ(device->outputChannels, int32_t(c.map.size())) << c.format;
        EXPECT_EQ(std::vector<int32_t>(device->speakerMap, device->speakerMap + c.map.size()), c.map) << c.format;
    }
    // A format without a layout: zero gains, channel count as it was.
    const auto none = Panned(AL_FORMAT_STEREO_DOUBLE_EXT);
    EXPECT_EQ(none->outputChannels, 2);
    for (int32_t p = 0; p < kPanningPositions; ++p) EXPECT_EQ(none->panning[p][kFrontLeft], 0.0f);
}

TEST(SpeakerPanning, TablePositionsMapToAnglesAround)
{
    EXPECT_FLOAT_EQ(Panning_LutAngle(0), 0.0f);
    EXPECT_FLOAT_EQ(Panning_LutAngle(64), 0.78539819f);
    EXPECT_FLOAT_EQ(Panning_LutAngle(128), 1.5707964f);
    EXPECT_FLOAT_EQ(Panning_LutAngle(256), -3.1415927f);
    EXPECT_FLOAT_EQ(Panning_LutAngle(384), -1.5707964f);
}

} // namespace
