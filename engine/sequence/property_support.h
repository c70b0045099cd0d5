// What the script properties of the sequence objects share: the index pair
// a property routine gets (no index for a plain access), refusing an index
// on a plain property, reading and writing texts and numbers, and object
// lists read as fresh arrays and written whole (every element checked before
// anything changes). Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/sequence/sequence_object.h"

namespace sequence_property {

// The index the property routines get: a read passes it as argument 0, a
// write as argument 1; ARRAY_INDEX_NONE when none was given.
inline int64_t ReadIndex(int argc, RValue** args)
{
    return argc > 0 && args && args[0] ? args[0]->v64 : ARRAY_INDEX_NONE;
}
inline int64_t WriteIndex(RValue** args)
{
    return args && args[1] ? args[1]->v64 : ARRAY_INDEX_NONE;
}
inline const RValue& WrittenValue(RValue** args)
{
    return args && args[0] ? *args[0] : g_UndefinedValue;
}

inline bool RefuseIndex(int64_t index)
{
    if (index == ARRAY_INDEX_NONE) return false;
    Error_Raise("trying to index a property which is not an array");
    return true;
}

inline void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
    result->flags = 0;
}

// A new array of the objects, or element index of them.
template <typename T>
inline void ReadObjectList(RValue* result, const std::vector<T*>& objects, int64_t index)
{
    const int32_t count = int32_t(objects.size());
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count) {
            Error_Raise("Trying to access entry %d in an array with %d elements", int32_t(index), count);
            return;
        }
        SetObject(result, objects[size_t(index)]);
        return;
    }
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* item = Array_GetElement(array, i);
        item->pObj = objects[size_t(i)];
        item->kind = VALUE_OBJECT;
        item->flags = 0;
        GC_WriteBarrier(array, objects[size_t(i)]);
    }
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    result->flags = 0;
}

// The objects of a whole array written to a list property, every element
// checked to be of kind; false (nothing read) for a value that is not an
// array. Raises for an index, an array without storage or a wrong element.
template <typename T>
inline bool TakeObjectList(RValue** args, int32_t kind, const char* property, const char* entryError,
                    std::vector<T*>* out)
{
    if (WriteIndex(args) != ARRAY_INDEX_NONE) {
        Error_Raise("Can't currently set an individual element of the %s property", property);
        return false;
    }
    const RValue& value = WrittenValue(args);
    if (value.Kind() != VALUE_ARRAY || !value.pArray) return false;
    RefDynamicArrayOfRValue* array = value.pArray;
    if (array->length > 0 && !array->items) {
        Error_Raise("Invalid array passed to %s property", property);
        return false;
    }
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items[i];
        if (item.Kind() != VALUE_OBJECT || !item.pObj || item.pObj->kind != kind) {
            Error_Raise(entryError, i);
            return false;
        }
    }
    for (int32_t i = 0; i < array->length; ++i) out->push_back(static_cast<T*>(array->items[i].pObj));
    return true;
}

// Replaces list with fresh; with the collector off, the old members that
// are not in fresh are deleted (their owner was list's holder).
template <typename T>
inline void ReplaceList(QXObjectBase* holder, std::vector<T*>* list, std::vector<T*> fresh)
{
    if (!Sequence_CollectorInUse()) {
        for (T* old : *list) {
            if (std::find(fresh.begin(), fresh.end(), old) == fresh.end()) delete old;
        }
    }
    *list = std::move(fresh);
    for (T* member : *list) GC_WriteBarrier(holder, member);
}

inline void ReadText(RValue* result, const SequenceText& text, int64_t index)
{
    if (RefuseIndex(index)) return;
    RValue_SetString(result, text.Get());
}

inline void WriteText(SequenceText* text, const RValue& value)
{
    if (const char* plain = RValue_GetString(value)) {
        text->Set(plain);
        return;
    }
    TextWriterScope scope(64);
    RValue_ToString(&scope.writer, value);
    text->Set(scope.writer.start);
}

inline void ReadNumber(RValue* result, double number, int64_t index)
{
    if (RefuseIndex(index)) return;
    RValue_SetReal(result, number);
}


} // namespace sequence_property

// The signature of every accessor routine.
#define SEQUENCE_PROPERTY(name) \
    RValue* name(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args)
