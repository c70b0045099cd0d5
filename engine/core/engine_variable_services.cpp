#include "engine/core/engine_variable_services.h"

#include <ctime>

#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/timing.h"
#include "engine/world/instance_services.h"

EngineVariableServices g_EngineVariableServices;

namespace {

struct InputState {
    int32_t mouseButton[MOUSE_DEVICE_COUNT] = {};
    int32_t mouseLastButton[MOUSE_DEVICE_COUNT] = {};
    int32_t lastChar = 0;
};

InputState g_input;

bool ValidDevice(int32_t device)
{
    return device >= 0 && device < MOUSE_DEVICE_COUNT;
}

} // namespace

// ---- Rooms -------------------------------------------------------------------

RoomSettings* Room_GetSettings()
{
    if (!g_RunRoom || !g_EngineVariableServices.roomSettings) return nullptr;
    return g_EngineVariableServices.roomSettings(g_RunRoom);
}

bool Room_Exists(int32_t index)
{
    return g_EngineVariableServices.roomExists && g_EngineVariableServices.roomExists(index);
}

int32_t Room_First()
{
    return g_EngineVariableServices.roomFirst ? g_EngineVariableServices.roomFirst() : -1;
}

int32_t Room_Last()
{
    return g_EngineVariableServices.roomLast ? g_EngineVariableServices.roomLast() : -1;
}

void Command_RoomGoto(int32_t index)
{
    if (g_EngineVariableServices.roomGoto) {
        g_EngineVariableServices.roomGoto(index);
        return;
    }
    if (Room_Exists(index)) {
        g_RoomPending = index;
        return;
    }
    // Set before raising: the raise does not come back unless silenced.
    g_RoomPending = ROOM_PENDING_QUIT;
    Error_Raise("Unexisting room number: %d", index);
}

// ---- Input -----------------------------------------------------------------------

int32_t IO_GetMouseButton(int32_t device)
{
    return ValidDevice(device) ? g_input.mouseButton[device] : 0;
}

void IO_SetMouseButton(int32_t device, int32_t button)
{
    if (ValidDevice(device)) g_input.mouseButton[device] = button;
}

int32_t IO_GetMouseLastButton(int32_t device)
{
    return ValidDevice(device) ? g_input.mouseLastButton[device] : 0;
}

void IO_SetMouseLastButton(int32_t device, int32_t button)
{
    if (ValidDevice(device)) g_input.mouseLastButton[device] = button;
}

int32_t IO_GetLastChar()
{
    return g_input.lastChar;
}

void IO_SetLastChar(int32_t character)
{
    g_input.lastChar = int8_t(uint8_t(character));
}

int32_t Window_MouseRoomX(int32_t device)
{
    return g_EngineVariableServices.mouseRoomX ? g_EngineVariableServices.mouseRoomX(device) : 0;
}

int32_t Window_MouseRoomY(int32_t device)
{
    return g_EngineVariableServices.mouseRoomY ? g_EngineVariableServices.mouseRoomY(device) : 0;
}

// ---- Clocks ----------------------------------------------------------------------

int64_t EngineVariables_TimeMicros()
{
    return g_EngineVariableServices.timeMicros ? g_EngineVariableServices.timeMicros() : Timing_Time();
}

void EngineVariables_CalendarNow(CalendarTime* out)
{
    if (g_EngineVariableServices.calendarNow) {
        g_EngineVariableServices.calendarNow(out);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    out->year = fields.tm_year + 1900;
    out->month = fields.tm_mon + 1;
    out->day = fields.tm_mday;
    out->weekday = fields.tm_wday;
    out->hour = fields.tm_hour;
    out->minute = fields.tm_min;
    out->second = fields.tm_sec;
}

#if defined(ENGINE_TESTING_HOOKS)
void EngineVariableServices_TestReset()
{
    g_input = InputState{};
}
#endif
