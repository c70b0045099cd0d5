// Test support shared by the value, variable and array fixtures: value
// makers, the message a call raised, and clean-up of every collected object
// a test made. A fixture takes a snapshot of the object table in SetUp and
// hands it back in TearDown; objects go first (they may hold arrays), then
// every element of every new array while all arrays still live, then the
// arrays, so that no array frees another. Main thread only.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"

namespace object_cleanup {

inline RValue Real(double d)
{
    RValue v;
    v.val = d;
    v.kind = VALUE_REAL;
    return v;
}

inline RValue Str(const char* text)
{
    RValue v;
    RValue_NewString(&v, text);
    return v;
}

inline RValue Object(QXObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

inline QXObjectBase* NewStruct() { return QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false); }

// The "message" member of a raised runtime error.
inline std::string RaisedMessage(const QXDKLException& exception)
{
    const RValue& value = exception.value;
    if (value.Kind() != VALUE_OBJECT || !value.pObj) return "<not an error struct>";
    const RValue* message = value.pObj->FindSlotByName("message");
    if (!message || message->Kind() != VALUE_STRING || !message->pRefString) return "<no message>";
    return message->pRefString->Get();
}

// The message a call raised, or "<nothing raised>".
template <class Call>
std::string RaisedBy(Call call)
{
    try {
        call();
    } catch (const QXDKLException& exception) {
        return RaisedMessage(exception);
    }
    return "<nothing raised>";
}

// Every object in the object table now.
inline std::unordered_set<QXObjectBase*> SnapshotObjects()
{
    std::unordered_set<QXObjectBase*> objects;
    const ObjectTable* table = GC_GetObjectTable();
    for (int32_t i = 0; i < table->capacity; ++i) {
        if (table->entries[i]) objects.insert(table->entries[i]);
    }
    return objects;
}

// Disposes every object in the table that is not in before.
inline void DisposeObjectsSince(const std::unordered_set<QXObjectBase*>& before)
{
    std::vector<QXObjectBase*> arrays;
    std::vector<QXObjectBase*> others;
    const ObjectTable* table = GC_GetObjectTable();
    for (int32_t i = 0; i < table->capacity; ++i) {
        QXObjectBase* object = table->entries[i];
        if (!object || before.count(object)) continue;
        (object->kind == OBJECT_KIND_ARRAY ? arrays : others).push_back(object);
    }
    for (QXObjectBase* object : others) GC_DisposeObject(object, false);
    for (QXObjectBase* object : arrays) {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
        for (int32_t i = 0; i < array->length; ++i) RValue_Release(&array->items[i]);
    }
    for (QXObjectBase* object : arrays) GC_DisposeObject(object, false);
}

} // namespace object_cleanup
