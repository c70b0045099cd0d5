// Seams between the engine-wide built-in variables and the owners of what
// they expose: room settings, backgrounds and views, room order, events for
// all instances, game clock, mouse and last-character input, renderer
// values, header, folders and clocks. Each is a hook or data field of
// g_EngineVariableServices that its owner installs (room, event dispatch,
// game clock, renderer, start-up); the free functions carry owners' names
// where no owner defines them yet. Unset hooks give the fallback stated on
// each. Main thread only; plain global data.
#pragma once

#include <cstdint>

struct CRoom;

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;
// The application surface id before the frame pipeline makes the surface.
constexpr int32_t APPLICATION_SURFACE_NONE = int32_t(0xFEEEDEAD);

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

// The settings of a room that the built-in variables read and write. The
// room owns its caption (a memory-manager text, or null for none).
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

// The calendar fields of a moment.
struct CalendarTime {
    int32_t year = 1900; // full year
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // day of the month
    int32_t weekday = 0; // 0 Sunday .. 6
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

struct EngineVariableServices {
    // ---- Rooms and events (room and frame subsystems) --------------------
    // The settings of a running room. Unset or null: the room has none, and
    // the room variables behave as without a room.
    RoomSettings* (*roomSettings)(CRoom* room) = nullptr;
    // Index in range and the slot holds a room. Unset: no room exists.
    bool (*roomExists)(int32_t index) = nullptr;
    // First and last entry of the room order. Unset: -1.
    int32_t (*roomFirst)() = nullptr;
    int32_t (*roomLast)() = nullptr;
    // PerformEventAll of event dispatch: runs the event on every usable
    // instance of the current room. Unset: nothing runs.
    void (*performEventAll)(int32_t type, int32_t subtype) = nullptr;
    // Room_RequestChange of the room commands: the one room_goto request
    // (transition reset, error for a missing room, pending code left as it
    // was when the error throws). Unset: the stand-in of Command_RoomGoto.
    void (*roomGoto)(int32_t index) = nullptr;

    // The argument-relative flag of the action being run (the object
    // definitions' g_ArgumentRelative). Unset: 0.
    bool (*argumentRelative)() = nullptr;

    // ---- Game clock (world) ----------------------------------------------
    // GameClock_GetFPS and GameClock_SetFPS. Unset: 30 steps per second,
    // and a rate set is dropped.
    double (*gameClockGetFPS)() = nullptr;
    void (*gameClockSetFPS)(double rate) = nullptr;

    // ---- Renderer --------------------------------------------------------
    // GR_MarkCullRectDirty of the graphics layer. Unset: nothing.
    void (*markCullRectDirty)() = nullptr;
    // Width and height of background resource index; false when it names
    // none (Background_Exists). Unset: no background exists.
    bool (*backgroundSize)(int32_t index, int32_t* width, int32_t* height) = nullptr;
    // Mouse position of a device in room coordinates (window coordinates
    // without a room). Unset: 0.
    int32_t (*mouseRoomX)(int32_t device) = nullptr;
    int32_t (*mouseRoomY)(int32_t device) = nullptr;
    int32_t viewCurrent = 0; // the view being drawn
    int32_t applicationSurface = APPLICATION_SURFACE_NONE;
    int32_t fps = 0;        // frames counted in the last whole second
    float fpsReal = 0.0f;   // the measured frame rate

    // ---- Shell: data-file header and folders (start-up installs) ----------
    // Unset answers: debug mode off, game id 0, texts "" and the game clock
    // not in use.
    bool (*debugMode)() = nullptr;
    uint32_t (*gameId)() = nullptr;
    const char* (*gameDisplayName)() = nullptr;
    const char* (*gameProjectName)() = nullptr;
    bool (*gameClockInUse)() = nullptr;
    const char* (*savePrePend)() = nullptr;    // the save-area folder
    const char* (*tempDirectory)() = nullptr;  // the temporary-files folder
    const char* (*executablePath)() = nullptr; // the program's own path

    // ---- Clocks ----------------------------------------------------------
    // The engine clock in microseconds. Unset: Timing_Time.
    int64_t (*timeMicros)() = nullptr;
    // The calendar time now as the date time-zone setting selects. Unset:
    // the system's local time.
    void (*calendarNow)(CalendarTime* out) = nullptr;
};
extern EngineVariableServices g_EngineVariableServices;

// ---- Rooms ---------------------------------------------------------------

// The settings of the running room (g_RunRoom), or null without one.
RoomSettings* Room_GetSettings();
bool Room_Exists(int32_t index);
int32_t Room_First();
int32_t Room_Last();
// room_goto: through the roomGoto service. Without it, the pending room
// change becomes index, or for an index that names no room it becomes
// ROOM_PENDING_QUIT and "Unexisting room number: %d" is raised.
void Command_RoomGoto(int32_t index);

// ---- Input ---------------------------------------------------------------

constexpr int32_t MOUSE_DEVICE_COUNT = 10;

// Current and last mouse button of a device (0..9); other devices read 0
// and ignore writes.
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t device, int32_t button);
// The last typed character, kept as a signed byte (200 reads back as -56).
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);
int32_t Window_MouseRoomX(int32_t device);
int32_t Window_MouseRoomY(int32_t device);

// ---- Clocks --------------------------------------------------------------

int64_t EngineVariables_TimeMicros();
void EngineVariables_CalendarNow(CalendarTime* out);

#if defined(ENGINE_TESTING_HOOKS)
// Clears the mouse and last-character state.
void EngineVariableServices_TestReset();
#endif
