#include "engine/audio/speaker_panning.h"

#include <cmath>
#include <cstring>

#include "engine/audio/al_device.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kMaxSpeakers = 8;

struct Layout {
    int32_t channels;      // output channels
    int32_t tableSpeakers; // speakers the table pans between
    int32_t speakers[kMaxSpeakers];
    float degrees[kMaxSpeakers];
    bool reorder;          // the speaker map becomes outputOrder
    int32_t outputOrder[kMaxSpeakers];
};

// Speakers in ascending angle order; LFE, where present, last at 0.
constexpr Layout kMono = {1, 1, {kFrontCenter}, {0}, false, {}};
constexpr Layout kStereo = {2, 2, {kFrontLeft, kFrontRight}, {-90, 90}, false, {}};
constexpr Layout kQuad = {4, 4, {kBackLeft, kFrontLeft, kFrontRight, kBackRight}, {-135, -45, 45, 135}, true,
                          {kFrontLeft, kFrontRight, kBackLeft, kBackRight}};
constexpr Layout k51 = {6, 5, {kBackLeft, kFrontLeft, kFrontCenter, kFrontRight, kBackRight, kLfe},
                        {-110, -30, 0, 30, 110, 0}, true,
                        {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kBackLeft, kBackRight}};
constexpr Layout k61 = {7, 6, {kSideLeft, kFrontLeft, kFrontCenter, kFrontRight, kSideRight, kBackCenter, kLfe},
                        {-90, -30, 0, 30, 90, 180, 0}, true,
                        {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kSideLeft, kSideRight, kBackCenter}};
constexpr Layout k71 = {8, 7,
                        {kBackLeft, kSideLeft, kFrontLeft, kFrontCenter, kFrontRight, kSideRight, kBackRight, kLfe},
                        {-150, -90, -30, 0, 30, 90, 150, 0}, true,
                        {kFrontLeft, kFrontRight, kFrontCenter, kLfe, kSideLeft, kSideRight, kBackLeft, kBackRight}};

const Layout* LayoutOf(int32_t format)
{
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
        return &kMono;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
        return &kStereo;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
        return &kQuad;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return &k51;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return &k61;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return &k71;
    default:
        return nullptr;
    }
}

// Angles are multiples of pi held in single precision.
float Radians(float degrees)
{
    return float(double(degrees) / 180.0 * double(kPi));
}

void PanRow(const Layout& layout, const float* angles, int32_t position, float* row)
{
    const int32_t count = layout.tableSpeakers;
    if (count == 1) {
        row[layout.speakers[0]] = 1.0f;
        return;
    }
    const float theta = Panning_LutAngle(position);
    for (int32_t i = 0; i < count - 1; ++i) {
        if (angles[i] <= theta && theta < angles[i + 1]) {
            const float t = (theta - angles[i]) * kHalfPi / (angles[i + 1] - angles[i]);
            row[layout.speakers[i]] = float(std::cos(double(t)));
            row[layout.speakers[i + 1]] = float(std::sin(double(t)));
            return;
        }
    }
    // The wrap segment from the last speaker round to the first.
    const int32_t last = count - 1;
    const float wrapped = angles[0] > theta ? theta + kTwoPi : theta;
    const float t = (wrapped - angles[last]) * kHalfPi / (angles[0] + kTwoPi - angles[last]);
    row[layout.speakers[last]] = float(std::cos(double(t)));
    row[layout.speakers[0]] = float(std::sin(double(t)));
}

} // namespace

float Panning_LutAngle(int32_t p)
{
    double angle;
    if (p < 128) {
        angle = std::atan(double(float(p) / float(128 - p)));
    } else if (p < 256) {
        angle = std::atan(double(float(p - 128) / float(256 - p))) + double(kHalfPi);
    } else if (p < 384) {
        angle = std::atan(double(float(p - 256) / float(384 - p))) - double(kPi);
    } else {
        angle = std::atan(double(float(p - 384) / float(512 - p))) - double(kHalfPi);
    }
    return float(angle);
}

void Speaker_SetupPanning(ALCdevice_struct* device)
{
    std::memset(device->panning, 0, sizeof device->panning);
    const Layout* layout = LayoutOf(device->format);
    if (!layout) return;
    device->outputChannels = layout->channels;
    float angles[kMaxSpeakers];
    for (int32_t i = 0; i < layout->channels; ++i) {
        device->speakerMap[i] = layout->speakers[i];
        angles[i] = Radians(layout->degrees[i]);
    }
    for (int32_t p = 0; p < kPanningPositions; ++p) PanRow(*layout, angles, p, device->panning[p]);
    if (layout->reorder) {
        for (int32_t i = 0; i < layout->channels; ++i) device->speakerMap[i] = layout->outputOrder[i];
    }
}
