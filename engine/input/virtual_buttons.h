// Virtual buttons: 128 on-screen rectangles in GUI coordinates that turn
// touches (the mouse's left button here) into key or mouse-button state. The
// table exists from IO_Init to IO_Shutdown; the options file's buttons are in
// use but invisible, and every room end frees every record. Each step's
// update only adds to the frame copy the poll has made: a touched button's
// key is pressed in the first step, held from the second and released in the
// step after the touch ends. The touched mask is 32 bits wide, so records
// from position 32 on never react. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;
class IniFile;

constexpr int32_t IO_VIRTUAL_BUTTON_COUNT = 128;
constexpr int16_t VIRTUAL_BUTTON_IN_USE = 0x1;
constexpr int16_t VIRTUAL_BUTTON_VISIBLE = 0x2;

struct VirtualButton {
    int16_t flags = 0; // 0: free
    int16_t index = 0; // position in the table; scripts see index + 1
    int32_t x = 0, y = 0;          // top-left, GUI coordinates
    int32_t right = 0, bottom = 0; // x + width, y + height
    int32_t width = 0, height = 0;
    int32_t u = 0, v = 0; // from the options file; stored, never drawn
    int32_t key = 0;      // key code driven (0: none)
    int32_t button = 0;   // device 0's mouse button driven when key is 0
};

// IO_Init: a fresh table, every record free with its index set, nothing
// touched. IO_Shutdown: the table freed.
void IO_CreateVirtualButtons();
void IO_FreeVirtualButtons();

// The first free record in table order; null when all are in use or there
// is no table.
VirtualButton* IO_FindFreeVirtualButton();
// Record index (0..127); null outside or without a table.
VirtualButton* IO_GetVirtualButton(int32_t index);
// Every record's flags cleared (room end); one record's for 0 <= index < 128.
void IO_ResetVirtualButtons();
void IO_ResetVirtualButton(int32_t index);

// Section "IO_VIRTUAL_BUTTONS" ("NUM_BUTTONS", "TEXTURE") and one section
// "IO_BUTTON_<i>" per button: "X", "Y", "W", "H", "U", "V", "KEY" (a "VK_"
// constant name, else the first character's code; "MB_" names and texts
// starting with white space give 0) and "BUTTON" (an "MB_" constant name).
// Constant names resolve through the built-in constant table, so this runs
// once that table exists. A button finding no free record is skipped.
void IO_LoadVirtualButtons(const IniFile& ini);
// The options file's "TEXTURE" text ("" when it had none).
const std::string& IO_GetVirtualButtonTexture();

// The step's update (after the poll): touches of the frame block, mapped to
// GUI coordinates through g_EngineHooks.input.windowToGui, set the touched
// mask and are consumed (state 0); then each record in use adds its key's or
// button's flags for the change against the previous mask. Nothing without
// a table.
void IO_UpdateVirtualButtons();

// The saved-game record: s32 852, s32 record count, then per record s16
// flags, s16 index, s32 x, y, right, bottom, width, height, u, v, key,
// button. The read takes the records into the existing table only when the
// version is 852, the count is 0..128 and every value was read; else false
// and the table is unchanged. Without a table the write gives count 0.
void IO_WriteVirtualButtons(IBuffer* buffer);
bool IO_ReadVirtualButtons(IBuffer* buffer);
