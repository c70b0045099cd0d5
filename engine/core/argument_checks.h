// Argument readers of built-ins: argument i (0-based) of the contiguous
// argument array read as a bool, number, integer, pointer or text. Each
// reader accepts its own set of kinds, and for any other raises
// "%s argument %d incorrect type (%s) expecting ..." with the running
// built-in's name, i + 1 and the kind name, then returns its fallback.
// Texts that QXGS makes from non-strings live in the scratch area until the
// next VM_ResetStack. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/rvalue.h"

// Name of the built-in that is running, for the readers' messages. The call
// runtime sets it through BuiltinNameScope for the duration of each call;
// null (printed as "") outside built-ins.
extern const char* g_CurrentBuiltinName;

class BuiltinNameScope {
public:
    explicit BuiltinNameScope(const char* name) : saved(g_CurrentBuiltinName) { g_CurrentBuiltinName = name; }
    ~BuiltinNameScope() { g_CurrentBuiltinName = saved; }
    BuiltinNameScope(const BuiltinNameScope&) = delete;
    BuiltinNameScope& operator=(const BuiltinNameScope&) = delete;

private:
    const char* saved;
};

// Argument counts of built-ins that check them: true when argc is expected;
// otherwise raises message (Arg_CountIs) or "<name>() - wrong number of
// arguments" (Arg_CountIsNamed) and answers false (when silenced).
bool Arg_CountIs(int32_t argc, int32_t expected, const char* message);
bool Arg_CountIsNamed(int32_t argc, int32_t expected, const char* name);
// Built-ins that read their first needed arguments: true when argc covers
// them; otherwise raises "<running built-in>() - wrong number of arguments"
// and answers false (when silenced), so nothing past the block is read.
bool Arg_AtLeast(int32_t argc, int32_t needed);

// Bool: real > 0.5, bool not 0, int32 and int64 > 0, object not null,
// undefined false. Fallback false.
bool QXGB(const RValue* args, int32_t i);
// Single precision: numbers; texts starting with a digit or "-" and a digit
// and objects through the number conversion. Fallback 0.
float QXGF(const RValue* args, int32_t i);
// Reals truncated through int64 to the low 32 bits; int32, int64 low 32
// bits; texts starting with a digit and objects through the number
// conversion (NaN raises its own message). Fallback 0.
int32_t QXGI32(const RValue* args, int32_t i);
// As QXGI32; a negative real is truncated as int32 and taken as unsigned.
uint32_t QXGU32(const RValue* args, int32_t i);
// Numbers; texts starting with a digit and objects through the number
// conversion. Fallback 0.
double QXGR(const RValue* args, int32_t i);
// A string's text ("" without one); numbers, bools and objects in their
// text form, placed in the scratch area. Fallback "".
const char* QXGS(const RValue* args, int32_t i);
// Reals truncated, int32 sign-extended, int64; texts starting with a digit
// and objects through the number conversion. Fallback 0.
int64_t Arg_GetInt64(const RValue* args, int32_t i);
// A pointer or a number as a pointer-sized integer (a bool is refused).
// Fallback -1.
intptr_t Arg_GetPtrOrInt(const RValue* args, int32_t i);

// n bytes (rounded up to 16) at the top of the scratch area. A full area
// moves on to a new block of 3/2 of the needed size; earlier blocks stay
// valid until the next rewind, so no text handed out moves.
void* VM_AllocScratch(size_t n);
// Rewinds the scratch area; the texts it held are gone.
void VM_ResetStack();
