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
#include "tests/engine/core/object_cleanup.h"
#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/core/operators.h"
#include "engine/object/gc.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"

namespace value_test {

using object_cleanup::NewStruct;
using object_cleanup::Object;
using object_cleanup::RaisedBy;
using object_cleanup::Real;
using object_cleanup::Str;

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

class ValueTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_before = object_cleanup::SnapshotObjects();
    }
    void TearDown() override
    {
        object_cleanup::DisposeObjectsSince(m_before);
        g_ErrorState.silenced = false;
        g_ErrorState.raised = false;
        g_MathEpsilon = MATH_EPSILON_DEFAULT;
        VM_ResetStack();
    }

    std::unordered_set<QXObjectBase*> m_before;
};

} // namespace value_test
