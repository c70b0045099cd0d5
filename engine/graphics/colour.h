// Colour conversions between the engine's packed colour (0xBBGGRR, red in
// the low byte; alpha is neither read nor produced) and hue, saturation and
// value. All three HSV components use the range 0..255, hue included, so a
// hue of 255 is a full turn and equals 0. Conversions to packed colours
// round each channel to nearest; conversions to HSV keep fractions. Pure
// functions over small value types: no state, any thread.
#pragma once

#include <cstdint>

struct HSVColour {
    float hue = 0.0f;        // 0..255 (255 = 360 degrees)
    float saturation = 0.0f; // 0..255
    float value = 0.0f;      // 0..255
};

// Stored blue, green, red.
struct RGBColour {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
};

// Each component clamped to 0..255 (NaN becomes 0).
void HSVColour_Set(HSVColour& out, float hue, float saturation, float value);
uint32_t HSVColour_ToRGB(const HSVColour& colour);
// The HSV triple of the packed colour's low 24 bits; grey gives hue and
// saturation 0.
void Colour_ToHSV(HSVColour& out, uint32_t colour);

void RGBColour_Set(RGBColour& out, uint8_t red, uint8_t green, uint8_t blue);
// red | green << 8 | blue << 16.
uint32_t RGBColour_ToInt(const RGBColour& colour);
