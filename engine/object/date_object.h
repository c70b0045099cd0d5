// The Date object of the script runtime: the "Date" constructor with "now",
// "UTC" and "parse", and the Date prototype whose only working method is
// "toISOString" (every other Date method raises the ReferenceError
// "unimplemented function"). A Date object holds its time value (UTC
// milliseconds, fixed at construction) in "[[PrimitiveValue]]"; there is
// no local time zone. "now" has whole-second resolution. The prototype is
// made once per game and rooted (g_JSDatePrototype). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Builds the prototype, its methods and the constructor once.
void Date_InitPrototype();

// The construct routine: result becomes a new Date object (no arguments: now;
// one text: "parse" of it; one other value: its number unclipped; two or
// more: UTC components, clipped).
void Date_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Date called as a function: the text of such an object, through its
// "toString" (which raises "unimplemented function").
void Date_Call(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The current time: whole seconds since the epoch x 1000.
double Date_Now();
// The "parse" reading of text: "YYYY[-MM[-DD[THH[:mm[:ss[.sss[(+|-)hh[:mm]]]]]]]]";
// 0 for a text that does not begin with four digits.
double Date_Parse(const char* text);

void F_JS_Date_now(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Date_UTC(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Date_parse(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// "YYYY-MM-DDTHH:mm:ss.sssZ" of self's "[[PrimitiveValue]]"; the RangeError
// "NoMessage" without one, and for NaN, infinities and times beyond
// 8.64e15.
void F_JS_DatePrototype_toISOString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
