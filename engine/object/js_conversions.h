// The value conversions of the script object runtime: to a primitive
// through an object's "valueOf" and "toString", to an object (wrapping
// numbers, texts and bools), to bool, number, integer and text, and the
// small global functions built on them. Conversions that can run script
// code answer 0 success, 1 failure (the caller raises its TypeError) or 2 an
// exception is pending (the caller returns at once). Every out value is
// released first and owned by the caller afterwards. Kinds no rule names
// raise their runtime error. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Hints of F_JS_ToPrimitive: 1 string; 0, 7 and 10 number; others none
// (string order for "Date" objects, number order for the rest).
constexpr int32_t JS_HINT_STRING = 1;
constexpr int32_t JS_HINT_NUMBER = 0;
constexpr int32_t JS_HINT_NONE = 5;

int32_t F_JS_ToPrimitive(RValue* out, const RValue& value, int32_t hint);
// 0 found, 1 neither "valueOf" nor "toString" gave a primitive, 2 exception.
int32_t JS_Object_DefaultValue(QXObjectBase* object, RValue* out, int32_t hint);
// Numbers, texts and bools become wrapper objects, an object value is
// copied; undefined and null answer 1.
int32_t F_JS_ToObject(RValue* out, const RValue& value);
// As F_JS_ToObject for Object called as a function (int64 is not wrapped:
// "Calling ToObject on an unhandled type %d").
int32_t JS_ToObjectForCall(RValue* out, CInstance* self, CInstance* other, int32_t argc, const RValue& value);
// Only an object value converts; numbers and texts write a console line.
int32_t JS_ToObjectNoWrap(RValue* out, const RValue& value);

bool JS_ToBoolean(const RValue& value);
// A real, or an int64 for a hexadecimal text that needs one (always with
// int64Wanted). Texts follow the script rules (white space by
// JS_IsWhiteSpace, "0x" hexadecimal, "Infinity", nothing but white space
// after the number); instances give their id. It is the engine's
// g_ToNumberRoutine.
int32_t JS_ToNumber(RValue* out, const RValue& value, bool int64Wanted);
// NaN 0, infinities unchanged, else sign x floor(|x|).
double JS_ToInteger(const RValue& value);
// A real in -2^31..2^31-1 (reduced modulo 2^32 exactly); NaN and
// infinities 0.
int32_t JS_ToInt32(RValue* out, const RValue& value);
// The number truncated toward zero, saturated at the int64 range (not
// reduced: -1.5 gives -1).
int32_t JS_ToUint32(RValue* out, const RValue& value);
// Numbers in their shortest text ("NaN", "Infinity", "-0" as "0"), texts
// shared, "undefined", "null", "true"/"false", objects through
// "toString"/"valueOf", other kinds "[[unknown]]".
int32_t JS_ToString(RValue* out, const RValue& value);
bool JS_IsPrimitive(const RValue& value);
// 0 when the kinds count as equal (the same kind, or both among real,
// int32, int64 and bool), else 1.
int32_t JS_KindsDiffer(uint32_t a, uint32_t b);

// "isNaN", "isFinite", Boolean called as a function, String called as a
// function (built-in routines).
void F_JS_IsNaN(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_IsFinite(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_BooleanCall(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_StringCall(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
