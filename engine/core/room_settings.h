// The settings of a room that scripts read and write through the room
// variables and the camera built-ins: size, caption, speed, background
// colour, eight legacy backgrounds and eight views. CRoom (engine/world)
// derives from RoomSettings, so the settings live in the room; the type sits
// in the kernel because the renderer and the draw pipeline below the world
// read them too. Room_GetSettings reaches the running room, which the world
// owns, through g_EngineHooks. Main thread only; plain data.
#pragma once

#include <cstdint>

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;

// A legacy background of a room.
struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1; // background resource
    float x = 0.0f;
    float y = 0.0f;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

// A view of a room.
struct RoomView {
    bool visible = false;
    float xview = 0.0f;
    float yview = 0.0f;
    float wview = 0.0f;
    float hview = 0.0f;
    int32_t xport = 0;
    int32_t yport = 0;
    int32_t wport = 0;
    int32_t hport = 0;
    float angle = 0.0f;
    int32_t hborder = 0;
    int32_t vborder = 0;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t camera = -1;
};

// The room owns its caption (a memory-manager text, or null for none).
struct RoomSettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t speed = 30;
    bool persistent = false;
    char* caption = nullptr;
    int32_t backgroundColour = 0;
    bool showBackgroundColour = false;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool viewsEnabled = false;
    RoomView views[ROOM_VIEW_COUNT];
};

// The settings of the running room, or null while no room runs.
RoomSettings* Room_GetSettings();
