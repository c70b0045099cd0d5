// Shared support of the conversion and operator tests: value makers and a
// fixture that disposes every collected object a test made (found in the
// object table), releases array elements first, and restores the globals
// these modules read.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/core/operators.h"
#include "engine/object/gc.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"

namespace value_test {

inline RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

inline RValue Bool(double payload)
{
    RValue v = Real(payload);
    v.kind = VALUE_BOOL;
    return v;
}

inline RValue Int32(int32_t i)
{
    RValue v;
    v.v64 = 0;
    v.v32 = i;
    v.kind = VALUE_INT32;
    return v;
}

inline RValue Int64(int64_t i)
{
    RValue v;
    v.v64 = i;
    v.kind = VALUE_INT64;
    return v;
}

inline RValue Str(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

inline RValue Ptr(uintptr_t address)
{
    RValue v;
    v.ptr = reinterpret_cast<void*>(address);
    v.kind = VALUE_PTR;
    return v;
}

inline RValue OfKind(uint32_t kind)
{
    RValue v;
    v.kind = kind;
    return v;
}

inline RValue Object(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// A new array (count 1, no owner) holding copies of the values.
inline RValue ArrayOf(std::initializer_list<RValue> values)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int32_t(values.size()));
    int32_t i = 0;
    for (const RValue& value : values) array->items[i++] = value;
    RValue v;
    v.pArray = array;
    v.kind = VALUE_ARRAY;
    return v;
}

inline QXObjectBase* NewStruct() { return QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false); }

// The message a call raised, or "<nothing raised>".
template <class Call>
std::string RaisedBy(Call call)
{
    try {
        call();
    } catch (const QXDKLException& exception) {
        const RValue& value = exception.value;
        if (value.Kind() != VALUE_OBJECT || !value.pObj) return "<not an error struct>";
        const RValue* message = value.pObj->FindSlotByName("message");
        if (!message || message->Kind() != VALUE_STRING || !message->pRefString) return "<no message>";
        return message->pRefString->Get();
    }
    return "<nothing raised>";
}

class ValueTest : public testing::Test {
protected:
    void SetUp() override
    {
        const ObjectTable* table = GC_GetObjectTable();
        for (int32_t i = 0; i < table->capacity; ++i) {
            if (table->entries[i]) m_before.insert(table->entries[i]);
        }
    }
    void TearDown() override
    {
        std::vector<QXObjectBase*> arrays;
        std::vector<QXObjectBase*> others;
        const ObjectTable* table = GC_GetObjectTable();
        for (int32_t i = 0; i < table->capacity; ++i) {
            QXObjectBase* object = table->entries[i];
            if (!object || m_before.count(object)) continue;
            (object->kind == OBJECT_KIND_ARRAY ? arrays : others).push_back(object);
        }
        for (QXObjectBase* object : others) GC_DisposeObject(object, false);
        for (QXObjectBase* object : arrays) {
            auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
            for (int32_t i = 0; i < array->length; ++i) RValue_Release(&array->items[i]);
        }
        for (QXObjectBase* object : arrays) GC_DisposeObject(object, false);
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        g_MathEpsilon = MATH_EPSILON_DEFAULT;
        VM_ResetStack();
    }

    std::unordered_set<QXObjectBase*> m_before;
};

} // namespace value_test
