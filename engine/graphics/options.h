// The game's options: the process-wide values that the game-data file's OPTN
// chunk carries. Option_SetDefaults gives every one its default at the start
// of each chunk pass, before the OPTN reader overwrites them. Before the
// first pass the values already hold their defaults, except the window
// colour, which holds 0 until then. Switches are bools (0 or 1). Values the
// OPTN reader sets but the defaults leave alone (sleep margin, draw colour,
// version numbers, the new-audio switch) live with the OPTN reader
// (engine/run/game_options.h) and their subsystems.
// g_GameOptions is plain data; written only on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameOptions {
    bool fullScreen = false;
    bool interpolate = false;
    bool noBorder = false;
    bool showCursor = true;
    int32_t scale = 100;
    bool sizeable = false;
    bool stayOnTop = false;
    uint32_t windowColour = 0; // 0xFFFFFF once the defaults are set
    bool changeDisplayMode = false;
    int32_t colourDepthCode = 0; // 1 -> 16, 2 -> 32 bits per pixel
    int32_t resolutionCode = 0;  // 1 -> 320 x 240 ... 6 -> 1600 x 1200
    int32_t frequencyCode = 0;   // 1 -> 60 ... 5 -> 120 Hz
    bool noButtons = false;
    int32_t vsync = 0;
    bool screenKey = true; // Alt+Enter switches full screen
    bool helpKey = true;
    bool quitKey = true;
    bool saveKey = true;
    bool screenshotKey = true;
    bool closeButton = true;
    int32_t priority = 0;
    bool freezeOnLostFocus = false; // pause while the window is inactive
    bool showProgress = true;
    bool loadBarTransparent = false;
    int32_t loadBarAlpha = 255; // the OPTN reader stores 0 or 1
    bool scaleProgress = true;
    bool showErrorDialog = true; // not in the chunk; "-noerrors" clears it
    bool writeErrors = false;
    bool abortOnErrors = false;
    bool variableErrors = false;
    bool creationEventOrder = false; // read from OPTN with header format 5 or later
    bool noSandbox = false; // file names are used unchanged, not mapped into the sandbox
    bool frontTouch = false;
    bool rearTouch = false;
    uint32_t loadBarImageOffset = 0; // file offset of the load-bar image; 0: none
    // The OPTN name/value pairs other than the "@@" ones, in chunk order; the
    // constant count is their size.
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
};

extern GameOptions g_GameOptions;

// Gives every option its default; calls nothing else.
void Option_SetDefaults();
