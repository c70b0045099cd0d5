// The Array prototype's methods that call script functions: every, some,
// forEach, map, filter, reduce, reduceRight and sort, all store methods (a
// self without an element store throws the TypeError "NoMessage").
// Callbacks skip holes and indices the array no longer has; an exception in
// one ends the method with it pending. sort is a stable merge sort of a
// snapshot (a collected store on the GC context stack) written back only
// when the element count is unchanged, so a comparator that resizes the
// array cannot make it read freed slots. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define JS_ARRAY_ROUTINE(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
JS_ARRAY_ROUTINE(F_JS_Array_every);
JS_ARRAY_ROUTINE(F_JS_Array_some);
JS_ARRAY_ROUTINE(F_JS_Array_forEach);
JS_ARRAY_ROUTINE(F_JS_Array_map);
JS_ARRAY_ROUTINE(F_JS_Array_filter);
JS_ARRAY_ROUTINE(F_JS_Array_reduce);
JS_ARRAY_ROUTINE(F_JS_Array_reduceRight);
JS_ARRAY_ROUTINE(F_JS_Array_sort);
#undef JS_ARRAY_ROUTINE
