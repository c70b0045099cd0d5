// Test support for the value built-ins: array literals, a compact text form
// of values for table expectations, a direct call of a built-in routine, and
// the message of a raised runtime error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/object/gc.h"

namespace value_test {

inline RValue Str(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

inline RValue Kind(uint32_t kind, double payload = 0)
{
    RValue v;
    v.val = payload;
    v.kind = kind;
    return v;
}

inline RValue ObjectValue(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// A new array value holding copies of items.
inline RValue Arr(std::initializer_list<RValue> items)
{
    RValue v;
    RefDynamicArrayOfRValue* array = Array_New();
    v.pArray = array;
    v.kind = VALUE_ARRAY;
    Array_Grow(array, int64_t(items.size()));
    GCContext_Push(array);
    int32_t i = 0;
    for (const RValue& item : items) array->items[i++] = item;
    GCContext_Pop(1);
    return v;
}

// "[1,2.5,"a",[3],undefined]"; reals print with %g.
inline std::string Describe(const RValue& v)
{
    char buffer[64];
    switch (v.Kind()) {
    case VALUE_REAL: std::snprintf(buffer, sizeof buffer, "%g", v.val); return buffer;
    case VALUE_BOOL: return v.val != 0 ? "true" : "false";
    case VALUE_STRING: return std::string("\"") + (v.pRefString->text ? v.pRefString->text : "") + "\"";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_ARRAY: {
        if (!v.pArray) return "[null]";
        std::string text = "[";
        for (int32_t i = 0; i < v.pArray->length; ++i) {
            if (i) text += ",";
            text += Describe(v.pArray->items[i]);
        }
        return text + "]";
    }
    case VALUE_OBJECT: return "object";
    default: std::snprintf(buffer, sizeof buffer, "kind%u", v.Kind()); return buffer;
    }
}

// Calls routine on copies of args; args afterwards hold what the routine
// left in them (arrays are shared, so argument 0 shows the array's state).
inline RValue Call(BuiltinRoutine routine, std::vector<RValue>& args, CInstance* self = nullptr)
{
    RValue result;
    routine(&result, self, self, int32_t(args.size()), args.data());
    return result;
}

inline std::string MessageOf(const QXDKLException& exception)
{
    QXObjectBase* object = exception.value.Kind() == VALUE_OBJECT ? exception.value.pObj : nullptr;
    const RValue* message = object ? object->FindSlotByName("message") : nullptr;
    return message && message->Kind() == VALUE_STRING ? message->pRefString->text : "<no message>";
}

// The raised message, or "" when body raised nothing.
template <class Body>
std::string Raised(Body body)
{
    try {
        body();
    } catch (const QXDKLException& exception) {
        return MessageOf(exception);
    }
    return "";
}

} // namespace value_test
