#include "tools/game_build/placeholder_sound.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed generator, so noise is the same on every build.
uint32_t NextRandom(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

int16_t Sample(double value)
{
    return int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, value)) * 20000.0));
}

} // namespace

std::vector<int16_t> Sound_Placeholder(const ManifestSound& sound)
{
    std::vector<int16_t> samples;
    const int32_t i = sound.index;
    if (sound.music) {
        // Four notes of a minor or major chord over a root that follows the index.
        const double root = 110.0 * std::pow(2.0, (i % 12) / 12.0);
        const double steps[2][4] = {{0, 3, 7, 12}, {0, 4, 7, 12}};
        const double noteSeconds = 0.18 + 0.02 * (i % 5);
        const int32_t notes = 16;
        const size_t noteLength = size_t(noteSeconds * kPlaceholderRate);
        double phase = 0;
        for (int32_t n = 0; n < notes; ++n) {
            const double frequency = root * std::pow(2.0, steps[i % 2][(n * (1 + i % 3)) % 4] / 12.0);
            for (size_t k = 0; k < noteLength; ++k) {
                const double envelope = 1.0 - double(k) / double(noteLength) * 0.6;
                phase += 2 * kPi * frequency / kPlaceholderRate;
                samples.push_back(Sample(0.5 * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase))));
            }
        }
        return samples;
    }
    const size_t length = size_t((0.08 + 0.02 * (i % 8)) * kPlaceholderRate);
    uint32_t state = uint32_t(i) * 2654435761u + 1u;
    double phase = 0;
    for (size_t k = 0; k < length; ++k) {
        const double t = double(k) / double(length);
        const double envelope = 1.0 - t;
        double value = 0;
        switch (i % 3) {
        case 0: // tone
            phase += 2 * kPi * (220.0 + 40.0 * (i % 17)) / kPlaceholderRate;
            value = std::sin(phase);
            break;
        case 1: // noise burst
            value = double(NextRandom(&state) % 2001) / 1000.0 - 1.0;
            break;
        default: // falling sweep
            phase += 2 * kPi * (1200.0 - 900.0 * t + 20.0 * (i % 13)) / kPlaceholderRate;
            value = std::sin(phase) > 0 ? 0.6 : -0.6;
            break;
        }
        samples.push_back(Sample(value * envelope));
    }
    return samples;
}
