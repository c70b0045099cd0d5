// Conversions of values: kind names, the bool, integer, real and pointer
// readings of each kind with their error texts, the text parsers, and the
// text form of a value that string building, error messages and the debug
// output share. Every failure is raised through Error_Raise; while errors
// are silenced the routine returns the stated default. Conversions never
// depend on the process locale. Objects reach number and text through two
// seams that the script object runtime replaces (JS_ToNumber, "toString").
// Main thread only: the text form keeps its nesting state in globals.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

class QXObjectBase;

// "number", "string", ... "iterator"; kind 6 is "method" for a method value,
// else "struct"; unset and every other kind "unknown".
const char* RValue_TypeName(const RValue& value);

// The per-kind readings. Each raises its kind's message ("I32 argument is
// array", "unable to convert string \"%s\" to number", ...) and then returns
// false, 0 or null.
bool RValue_ToBool(const RValue& value);
int32_t RValue_ToInt32(const RValue& value);
int64_t RValue_ToInt64(const RValue& value);
double RValue_ToReal(const RValue& value);
// Pointers are 8 bytes: the whole pointer or integer, never its low half.
void* RValue_ToPointer(const RValue& value);

// The same readings, answering whether they succeeded (false after a raise
// that returned because errors are silenced). For callers that must stop.
bool RValue_TryToInt32(const RValue& value, int32_t* out);
bool RValue_TryToInt64(const RValue& value, int64_t* out);
bool RValue_TryToReal(const RValue& value, double* out);

// Truncation toward zero; NaN and values outside the width give the most
// negative value of the width.
int32_t Real_TruncateToInt32(double value);
int64_t Real_TruncateToInt64(double value);

// The text of a string value; null for other kinds or a string without text.
const char* RValue_GetString(const RValue& value);

// Parsers of a zero-terminated text: success when at least one character
// was read; what follows is ignored. ParseInt32 saturates at the int32 ends.
// ParseBool: a number reads as value > 0.5, else "true" or "false" in any
// case over the whole text.
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
bool String_ParseBool(const char* text, bool* out);

// value in radix 2..36 with lowercase digits; a minus sign only in radix 10,
// other radices show the 32-bit pattern. buffer holds at least 34 bytes.
char* IntToString(int32_t value, char* buffer, int32_t radix);

// A growable text in a memory-manager block that its user owns and frees:
// start is the block, position the terminator's place, capacity the size.
struct TextWriter {
    char* position;
    char* start;
    int32_t capacity;
};
// A writer over a new block of capacity bytes holding "".
TextWriter TextWriter_Make(int32_t capacity);
void TextWriter_Free(TextWriter* writer);
// Grows to the larger of used + length + 2 and twice the capacity when
// needed, copies text and terminator, advances the position by the length.
void Text_Append(TextWriter* writer, const char* text);
// A writer whose block is freed when the scope ends, a raised error included.
struct TextWriterScope {
    explicit TextWriterScope(int32_t capacity) : writer(TextWriter_Make(capacity)) {}
    ~TextWriterScope() { TextWriter_Free(&writer); }
    TextWriterScope(const TextWriterScope&) = delete;
    TextWriterScope& operator=(const TextWriterScope&) = delete;
    TextWriter writer;
};

// Appends the text form of value: reals "%lld" when integral, else "%.2f",
// NaN "NaN"; bools "1"/"0"; strings their text, quoted inside arrays and
// structs; arrays "[ a,b ]"; pointers "%p" or "null"; "undefined"; objects
// through the object text seam. An array or struct met again inside its own
// conversion appends "\"Warning: recursive array found\"" (or struct). An
// unset value raises "STRING argument is unset".
void RValue_ToString(TextWriter* writer, const RValue& value);

// Seam: the number conversion of the script object runtime (JS_ToNumber),
// answering 0 success, 1 failure, 2 a script exception is propagating. out
// is released first; it becomes a real, or an int64 for a large hexadecimal
// text. It is the script object runtime's JS_ToNumber; the plain form
// handles the plain kinds and texts and gives NaN for objects.
using ToNumberRoutine = int32_t (*)(RValue* out, const RValue& value, bool int64Wanted);
extern ToNumberRoutine g_ToNumberRoutine;
int32_t Conversion_ToNumberPlain(RValue* out, const RValue& value, bool int64Wanted);

// Seam: the text of a non-null object (its "toString", run by the script
// object runtime). result is released and receives the text; anything but a
// string with text appends nothing. The default is Object_ToText.
using ObjectToTextRoutine = void (*)(RValue* result, QXObjectBase* object);
extern ObjectToTextRoutine g_ObjectToTextRoutine;

// Interpreter stack data types.
enum VMDataType : int32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT32 = 2,
    VM_TYPE_INT64 = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VALUE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_UNDEFINED = 9,
};
// Turns the stack entry at slot into *value and returns the next slot.
// Numbers become reals, a bool a bool value. A whole value (16 bytes) and a
// string (a RefString pointer, 8 bytes) are bit copies sharing the stack's
// references: the caller must not release them. value is overwritten
// without release. Unknown types leave value and slot as they are.
const uint8_t* VM_ValueFromStack(RValue* value, int32_t type, const uint8_t* slot);
