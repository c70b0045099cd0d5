// Number objects of the script object runtime: the "Number" constructor
// (called: a number; constructed: a new Number object) with its constants,
// the Number prototype (class "Number", holding 0 in "[[PrimitiveValue]]")
// with toString (radix 2 to 36), toLocaleString, valueOf, toFixed,
// toExponential and toPrecision, and the wrapper F_JS_ToObject makes of a
// number. Texts are printf's in the "C" locale. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Builds the prototype, its methods and the "Number" constructor once.
void Number_InitPrototype();
// out (released first) becomes a new Number object holding value's number.
bool Number_CreateWrapper(RValue* out, const RValue& value);

#define JS_NUMBER_ROUTINE(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
JS_NUMBER_ROUTINE(F_JS_NumberCall);
JS_NUMBER_ROUTINE(F_JS_NumberConstruct);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_toString);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_toLocaleString);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_valueOf);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_toFixed);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_toExponential);
JS_NUMBER_ROUTINE(F_JS_NumberPrototype_toPrecision);
#undef JS_NUMBER_ROUTINE
