#include "engine/core/value_buffer.h"

#include <utility>

#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"

namespace {

RValue RealValue(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

RValue Int64Value(int64_t i)
{
    RValue v;
    v.v64 = i;
    v.kind = VALUE_INT64;
    return v;
}

} // namespace

void RValue_WriteToBuffer(const RValue& value, IBuffer* buffer)
{
    const uint32_t kind = value.Kind();
    buffer->Write(eBuffer_S32, RealValue(double(int32_t(kind))));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: buffer->Write(eBuffer_F64, RealValue(value.val)); break;
    case VALUE_STRING: buffer->WriteString(RValue_GetString(value)); break;
    case VALUE_ARRAY: {
        // A holder without an array writes an empty one, so that the reader,
        // which reads a length after every array kind, stays in step.
        RefDynamicArrayOfRValue* array = value.pArray;
        const int32_t length = array ? Array_GetLength(array) : 0;
        buffer->Write(eBuffer_S32, RealValue(length));
        for (int32_t i = 0; i < length; ++i) RValue_WriteToBuffer(*Array_GetElement(array, i), buffer);
        break;
    }
    case VALUE_PTR: buffer->Write(eBuffer_U64, Int64Value(int64_t(reinterpret_cast<intptr_t>(value.ptr)))); break;
    case VALUE_INT32: buffer->Write(eBuffer_S32, RealValue(value.v32)); break;
    case VALUE_INT64: buffer->Write(eBuffer_U64, Int64Value(value.v64)); break;
    default: break;
    }
}

void RValue_ReadFromBuffer(RValue* value, IBuffer* buffer)
{
    RValue number;
    buffer->Read(eBuffer_S32, &number);
    RValue_Release(value);
    value->kind = uint32_t(RValue_ToInt32(number)) & KIND_MASK;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        buffer->Read(eBuffer_F64, &number);
        value->val = RValue_ToReal(number);
        break;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        RValue_NewString(value, text);
        MemoryManager::Free(text);
        break;
    }
    case VALUE_ARRAY: {
        buffer->Read(eBuffer_S32, &number);
        const int32_t length = RValue_ToInt32(number);
        RefDynamicArrayOfRValue* array = Array_New();
        value->pArray = array;
        if (length > 0) Array_Grow(array, length);
        // Elements stored into the array record their barrier against it.
        GCContext_Push(array);
        struct PopOnExit {
            ~PopOnExit() { GCContext_Pop(); }
        } pop;
        for (int32_t i = 0; i < length; ++i) {
            RValue element;
            RValue_ReadFromBuffer(&element, buffer);
            *Array_GetElement(array, i) = std::move(element);
        }
        break;
    }
    case VALUE_PTR:
        buffer->Read(eBuffer_U64, &number);
        value->ptr = reinterpret_cast<void*>(intptr_t(RValue_ToInt64(number)));
        break;
    case VALUE_INT32:
        buffer->Read(eBuffer_S32, &number);
        value->v32 = RValue_ToInt32(number);
        break;
    case VALUE_INT64:
        buffer->Read(eBuffer_U64, &number);
        value->v64 = RValue_ToInt64(number);
        break;
    default: break;
    }
}

void Buffer_WriteNumber(IBuffer* buffer, int32_t type, double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    buffer->Write(type, v);
}

double Buffer_ReadNumber(IBuffer* buffer, int32_t type)
{
    RValue v;
    buffer->Read(type, &v);
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return v.val;
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return 0.0;
    }
}

int32_t Buffer_ReadS32(IBuffer* buffer)
{
    return Real_TruncateToInt32(Buffer_ReadNumber(buffer, eBuffer_S32));
}

uint32_t Buffer_ReadU32(IBuffer* buffer)
{
    return uint32_t(Real_TruncateToInt64(Buffer_ReadNumber(buffer, eBuffer_U32)));
}

float Buffer_ReadF32(IBuffer* buffer)
{
    return float(Buffer_ReadNumber(buffer, eBuffer_F32));
}
