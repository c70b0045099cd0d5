#include "engine/input/virtual_buttons.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/builtin_constants.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/rvalue.h"
#include "engine/core/utf8.h"
#include "engine/core/value_buffer.h"
#include "engine/files/ini_file.h"
#include "engine/input/input_latch.h"

namespace {

constexpr const char* kSection = "IO_VIRTUAL_BUTTONS";
// Bit i of the touched mask is record i; the mask is 32 bits wide.
constexpr int32_t kMaskBits = 32;

struct VirtualButtonTable {
    VirtualButton records[IO_VIRTUAL_BUTTON_COUNT];
};

std::unique_ptr<VirtualButtonTable> g_table;
std::string g_texture;
uint32_t g_previousMask = 0;

bool InUse(const VirtualButton& b) { return (b.flags & VIRTUAL_BUTTON_IN_USE) != 0; }

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The low 8 bits of a constant's value (truncated); 0 when the table has
// no such name or the value is no number.
int32_t ConstantLowByte(const char* name)
{
    const RValue* value = Code_Constant_Find(name);
    if (!value) return 0;
    int64_t whole = 0;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: whole = Real_TruncateToInt32(value->val); break;
    case VALUE_INT32: whole = value->v32; break;
    case VALUE_INT64: whole = value->v64; break;
    default: return 0;
    }
    return int32_t(uint64_t(whole) & 0xFFu);
}

int32_t KeyFromText(const char* text)
{
    if (!text || !*text) return 0;
    if (StartsWith(text, "VK_")) return ConstantLowByte(text);
    if (StartsWith(text, "MB_")) return 0;
    if (std::isspace(static_cast<unsigned char>(*text))) return 0;
    return UTF8_Decode(&text);
}

int32_t ButtonFromText(const char* text)
{
    if (!text || !StartsWith(text, "MB_")) return 0;
    return ConstantLowByte(text);
}

int32_t ReadNumber(const IniFile& ini, const char* section, const char* key)
{
    return ini.ReadInt(section, key, 0);
}

uint32_t Bit(int32_t index) { return index < kMaskBits ? uint32_t(1) << index : 0u; }

} // namespace

void IO_CreateVirtualButtons()
{
    g_table = std::make_unique<VirtualButtonTable>();
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT; ++i) g_table->records[i].index = int16_t(i);
    g_previousMask = 0;
}

void IO_FreeVirtualButtons()
{
    g_table.reset();
    g_texture.clear();
    g_previousMask = 0;
}

VirtualButton* IO_FindFreeVirtualButton()
{
    if (!g_table) return nullptr;
    for (VirtualButton& b : g_table->records) {
        if (b.flags == 0) return &b;
    }
    return nullptr;
}

VirtualButton* IO_GetVirtualButton(int32_t index)
{
    if (!g_table || index < 0 || index >= IO_VIRTUAL_BUTTON_COUNT) return nullptr;
    return &g_table->records[index];
}

void IO_ResetVirtualButtons()
{
    if (!g_table) return;
    for (VirtualButton& b : g_table->records) b.flags = 0;
}

void IO_ResetVirtualButton(int32_t index)
{
    if (VirtualButton* b = IO_GetVirtualButton(index)) b->flags = 0;
}

void IO_LoadVirtualButtons(const IniFile& ini)
{
    const int32_t count = ReadNumber(ini, kSection, "NUM_BUTTONS");
    if (const IniKey* texture = ini.FindKey(kSection, "TEXTURE")) g_texture = texture->value;
    for (int32_t i = 0; i < count; ++i) {
        VirtualButton* b = IO_FindFreeVirtualButton();
        if (!b) continue;
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        b->x = ReadNumber(ini, section, "X");
        b->y = ReadNumber(ini, section, "Y");
        b->width = ReadNumber(ini, section, "W");
        b->height = ReadNumber(ini, section, "H");
        b->u = ReadNumber(ini, section, "U");
        b->v = ReadNumber(ini, section, "V");
        // Wrapping sums: a file's huge sizes must not be undefined.
        b->right = int32_t(uint32_t(b->x) + uint32_t(b->width));
        b->bottom = int32_t(uint32_t(b->y) + uint32_t(b->height));
        const IniKey* key = ini.FindKey(section, "KEY");
        b->key = key ? KeyFromText(key->value.c_str()) : 0;
        const IniKey* button = ini.FindKey(section, "BUTTON");
        b->button = button ? ButtonFromText(button->value.c_str()) : 0;
        b->flags = VIRTUAL_BUTTON_IN_USE;
    }
}

const std::string& IO_GetVirtualButtonTexture()
{
    return g_texture;
}

void IO_UpdateVirtualButtons()
{
    if (!g_table) return;
    const TouchPoint* points = IO_GetTouchPoints();
    uint32_t mask = 0;
    for (int32_t p = 0; p < IO_TOUCH_POINTS; ++p) {
        if (points[p].state >= 0) continue;
        int32_t gx = points[p].x, gy = points[p].y;
        g_EngineHooks.input.windowToGui(points[p].x, points[p].y, &gx, &gy);
        for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT; ++i) {
            const VirtualButton& b = g_table->records[i];
            if (InUse(b) && b.x <= gx && gx < b.right && b.y <= gy && gy < b.bottom) mask |= Bit(i);
        }
        IO_ReleaseTouchPoint(p);
    }

    const uint32_t changed = mask ^ g_previousMask;
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT; ++i) {
        const VirtualButton& b = g_table->records[i];
        if (!InUse(b)) continue;
        const bool now = (mask & Bit(i)) != 0;
        const bool change = (changed & Bit(i)) != 0;
        const bool pressed = now && change, down = now && !change, released = !now && change;
        if (b.key != 0) {
            IO_AddKeyFlags(b.key, down, pressed, released);
        } else {
            IO_AddButtonFlags(b.button, 0, down, pressed, released);
        }
    }
    g_previousMask = mask;
}

namespace {

constexpr int32_t kSavedVersion = 852;
constexpr int32_t kTypeS16 = 4;

void WriteInt(IBuffer* buffer, int32_t type, int32_t value)
{
    RValue number;
    number.val = value;
    number.kind = VALUE_REAL;
    buffer->Write(type, number);
}

// One typed integer; false when the read failed or gave no number.
bool ReadInt(IBuffer* buffer, int32_t type, int32_t* out)
{
    RValue value;
    if (buffer->Read(type, &value) != 0) return false;
    switch (value.Kind()) {
    case VALUE_INT32: *out = value.v32; return true;
    case VALUE_INT64: *out = int32_t(value.v64); return true;
    case VALUE_REAL: *out = Real_TruncateToInt32(value.val); return true;
    default: RValue_Release(&value); return false;
    }
}

} // namespace

void IO_WriteVirtualButtons(IBuffer* buffer)
{
    const int32_t count = g_table ? IO_VIRTUAL_BUTTON_COUNT : 0;
    WriteInt(buffer, eBuffer_S32, kSavedVersion);
    WriteInt(buffer, eBuffer_S32, count);
    for (int32_t i = 0; i < count; ++i) {
        const VirtualButton& b = g_table->records[i];
        WriteInt(buffer, kTypeS16, b.flags);
        WriteInt(buffer, kTypeS16, b.index);
        for (int32_t v : {b.x, b.y, b.right, b.bottom, b.width, b.height, b.u, b.v, b.key, b.button}) {
            WriteInt(buffer, eBuffer_S32, v);
        }
    }
}

bool IO_ReadVirtualButtons(IBuffer* buffer)
{
    int32_t version = 0, count = 0;
    if (!ReadInt(buffer, eBuffer_S32, &version) || version != kSavedVersion) return false;
    if (!ReadInt(buffer, eBuffer_S32, &count) || count < 0 || count > IO_VIRTUAL_BUTTON_COUNT) return false;
    VirtualButton read[IO_VIRTUAL_BUTTON_COUNT];
    for (int32_t i = 0; i < count; ++i) {
        VirtualButton& b = read[i];
        int32_t flags = 0, index = 0;
        if (!ReadInt(buffer, kTypeS16, &flags) || !ReadInt(buffer, kTypeS16, &index)) return false;
        b.flags = int16_t(flags);
        b.index = int16_t(index);
        for (int32_t* field : {&b.x, &b.y, &b.right, &b.bottom, &b.width, &b.height, &b.u, &b.v, &b.key, &b.button}) {
            if (!ReadInt(buffer, eBuffer_S32, field)) return false;
        }
    }
    if (count > 0 && !g_table) return false;
    for (int32_t i = 0; i < count; ++i) g_table->records[i] = read[i];
    return true;
}
