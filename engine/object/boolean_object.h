// Boolean objects of the script object runtime: the Boolean prototype
// (class "Boolean", itself holding false in "[[PrimitiveValue]]") with
// "toString" and "valueOf", the "Boolean" constructor (called: a bool;
// constructed: a new Boolean object), and the wrapper F_JS_ToObject makes
// of a bool. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Builds the prototype, its methods and the "Boolean" constructor once.
void Boolean_InitPrototype();
// Boolean as a constructor: result becomes a new Boolean object holding
// JS_ToBoolean of argument 0 (false without one).
void F_JS_BooleanConstruct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// out (released first) becomes a new Boolean object holding value's truth.
bool Boolean_CreateWrapper(RValue* out, const RValue& value);

void F_JS_BooleanPrototype_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_BooleanPrototype_valueOf(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
