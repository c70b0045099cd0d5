#include "engine/input/input_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/utf8.h"
#include "engine/input/input_state.h"

namespace {

using namespace engine_variables;

// A rounded setter handing the value on.
template <void (*Store)(int32_t)>
bool SV_RoundedTo(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    Store(Rounded(v));
    return true;
}

void SetMouseButton(int32_t button) { IO_SetMouseButton(0, button); }
void SetMouseLastButton(int32_t button) { IO_SetMouseLastButton(0, button); }

bool GV_MouseButton(QXObjectBase*, int32_t, RValue* r) { return Real(r, IO_GetMouseButton(0)); }
bool GV_MouseLastButton(QXObjectBase*, int32_t, RValue* r) { return Real(r, IO_GetMouseLastButton(0)); }
bool GV_KeyboardKey(QXObjectBase*, int32_t, RValue* r) { return Real(r, IO_GetKeyboardKey()); }
bool GV_KeyboardLastKey(QXObjectBase*, int32_t, RValue* r) { return Real(r, IO_GetLastKey()); }

// The character is kept as a signed byte: a negative one stands for the
// byte it was set from.
bool GV_KeyboardLastChar(QXObjectBase*, int32_t, RValue* r)
{
    char text[8] = {};
    char* cursor = text;
    int32_t code = IO_GetLastChar();
    if (code < 0) code &= 0xFF;
    UTF8_Encode(&cursor, code);
    *cursor = '\0';
    return Text(r, text);
}

bool SV_KeyboardLastChar(QXObjectBase*, int32_t, const RValue* value)
{
    const char* text = value->Kind() == VALUE_STRING ? RValue_GetString(*value) : nullptr;
    if (text) IO_SetLastChar(uint8_t(text[0]));
    return true;
}

bool GV_KeyboardString(QXObjectBase*, int32_t, RValue* r) { return Text(r, IO_GetKeyboardString()); }

bool SV_KeyboardString(QXObjectBase*, int32_t, const RValue* value)
{
    IO_SetKeyboardString(value->Kind() == VALUE_STRING ? RValue_GetString(*value) : nullptr);
    return true;
}

} // namespace

void InputVariables_Attach()
{
    static const BuiltinVariableRow kRows[] = {
        {"mouse_button", GV_MouseButton, SV_RoundedTo<SetMouseButton>},
        {"mouse_lastbutton", GV_MouseLastButton, SV_RoundedTo<SetMouseLastButton>},
        {"keyboard_key", GV_KeyboardKey, SV_RoundedTo<IO_SetKeyboardKey>},
        {"keyboard_lastkey", GV_KeyboardLastKey, SV_RoundedTo<IO_SetLastKey>},
        {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
        {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
