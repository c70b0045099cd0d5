#include "engine/graphics/colour.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp255(float x)
{
    if (!(x >= 0.0f)) return 0.0f; // NaN and negatives
    return std::min(x, 255.0f);
}

// A channel 0..1 to a byte, rounded to nearest.
uint32_t ChannelToByte(float x)
{
    const float scaled = x * 255.0f + 0.5f;
    if (!(scaled >= 0.0f)) return 0;
    const int32_t truncated = scaled >= 256.0f ? 255 : int32_t(scaled);
    return truncated > 254 ? 255u : uint32_t(truncated);
}

} // namespace

void HSVColour_Set(HSVColour& out, float hue, float saturation, float value)
{
    out.hue = Clamp255(hue);
    out.saturation = Clamp255(saturation);
    out.value = Clamp255(value);
}

uint32_t HSVColour_ToRGB(const HSVColour& colour)
{
    const float s = colour.saturation / 255.0f;
    const float v = colour.value / 255.0f;
    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        float degrees = colour.hue * 360.0f / 255.0f;
        if (degrees >= 360.0f) degrees = 0.0f;
        const float sector = std::floor(degrees / 60.0f);
        const float f = degrees / 60.0f - sector;
        const float p = (1.0f - s) * v;
        const float q = (1.0f - f * s) * v;
        const float t = (1.0f - (1.0f - f) * s) * v;
        switch (int32_t(sector)) {
        case 0: red = v, green = t, blue = p; break;
        case 1: red = q, green = v, blue = p; break;
        case 2: red = p, green = v, blue = t; break;
        case 3: red = p, green = q, blue = v; break;
        case 4: red = t, green = p, blue = v; break;
        default: red = v, green = p, blue = q; break;
        }
    }
    return ChannelToByte(red) | ChannelToByte(green) << 8 | ChannelToByte(blue) << 16;
}

void Colour_ToHSV(HSVColour& out, uint32_t colour)
{
    const float r = float(colour & 0xFF) / 255.0f;
    const float g = float((colour >> 8) & 0xFF) / 255.0f;
    const float b = float((colour >> 16) & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    float hue = 0.0f, saturation = 0.0f;
    if (max != 0.0f) {
        saturation = (max - min) / max;
        if (saturation != 0.0f) {
            const float range = max - min;
            if (r == max)
                hue = 60.0f * (g - b) / range;
            else if (g == max)
                hue = 120.0f + 60.0f * (b - r) / range;
            else
                hue = 240.0f + 60.0f * (r - g) / range;
            if (hue < 0.0f) hue += 360.0f;
        }
    }
    HSVColour_Set(out, hue * 255.0f / 360.0f, saturation * 255.0f, max * 255.0f);
}

void RGBColour_Set(RGBColour& out, uint8_t red, uint8_t green, uint8_t blue)
{
    out.red = red;
    out.green = green;
    out.blue = blue;
}

uint32_t RGBColour_ToInt(const RGBColour& colour)
{
    return uint32_t(colour.red) | uint32_t(colour.green) << 8 | uint32_t(colour.blue) << 16;
}
