#include "engine/ds/json.h"

#include <json-c/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/core/variable_names.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/core/c_locale.h"
#include "engine/object/gc.h"
#include "engine/object/object_base.h"

namespace {

constexpr int32_t kMemberAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kStructClass = "___struct___";
constexpr const char* kInt64Prefix = "@i64@";
constexpr const char* kInt64Suffix = "$i64$";
constexpr size_t kInt64MaxDigits = 16;

// The structures being converted on the way down from the outermost one: a
// structure met again here, or a path as deep as JSON_MAX_DEPTH, is null.
class WritePath {
public:
    bool Enter(const void* structure)
    {
        if (m_path.size() >= size_t(JSON_MAX_DEPTH)) return false;
        for (const void* open : m_path) {
            if (open == structure) return false;
        }
        m_path.push_back(structure);
        return true;
    }
    void Leave() { m_path.pop_back(); }

private:
    std::vector<const void*> m_path;
};

json_object* FromValue(const RValue& value, WritePath* path);

// The id a nested-structure entry holds.
int32_t NestedId(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL: return Real_TruncateToInt32(value.val);
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return int32_t(value.v64);
    default: return -1;
    }
}

json_object* NewDouble(double value)
{
    if (std::isnan(value)) return json_object_new_string("nan");
    if (std::isinf(value)) return json_object_new_string(value > 0 ? "infinity" : "-infinity");
    // As printf's "%.32g" in the C locale, without the locale switch.
    char text[64];
    char* end = std::to_chars(text, text + sizeof text - 3, value, std::chars_format::general, 32).ptr;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    *end = '\0';
    return json_object_new_double_s(value, text);
}

json_object* NewInt64(int64_t value)
{
    if (value >= -2147483647 && value <= 2147483646) return json_object_new_int(int32_t(value));
    const double asDouble = double(value);
    // 2^63 itself lies outside the int64 range: compare only below it.
    if (asDouble < 9223372036854775808.0 && int64_t(asDouble) == value) return NewDouble(asDouble);
    const std::string text = CLocale_Format("@i64@%llx$i64$", static_cast<unsigned long long>(value));
    return json_object_new_string(text.c_str());
}

json_object* MapToObject(const CDS_Map* map, WritePath* path)
{
    json_object* object = json_object_new_object();
    map->ForEach([&](const CDS_MapPair* entry) {
        const char* key = RValue_GetString(entry->key);
        std::string keyText;
        if (entry->key.Kind() == VALUE_STRING && key) {
            keyText = key;
        } else {
            TextWriterScope text(32);
            RValue_ToString(&text.writer, entry->key);
            keyText = text.writer.start;
        }
        json_object_object_add(object, keyText.c_str(), FromValue(entry->value, path));
    });
    return object;
}

json_object* ListToArray(const CDS_List* list, WritePath* path)
{
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < list->count; ++i) json_object_array_add(array, FromValue(list->items[i], path));
    return array;
}

json_object* StructToObject(QXObjectBase* object, WritePath* path)
{
    json_object* json = json_object_new_object();
    if (!object->propertyMap) return json;
    int index = 0;
    int32_t id = 0;
    while (PropertyMap::Entry* entry = object->propertyMap->NextEntry(index, &id)) {
        const RValue& member = *entry->value;
        if (member.Kind() == VALUE_UNSET) continue;
        // Methods have no JSON form: a struct's data round-trips without them.
        if (member.Kind() == VALUE_OBJECT && member.pObj && member.pObj->kind == OBJECT_KIND_METHOD) continue;
        json_object_object_add(json, Variable_GetName(id), FromValue(member, path));
    }
    return json;
}

// Runs convert inside structure's visit, or answers null when it is open
// already or the path is too deep.
template <class Convert>
json_object* Visit(const void* structure, WritePath* path, Convert convert)
{
    if (!structure || !path->Enter(structure)) return nullptr;
    json_object* json = convert();
    path->Leave();
    return json;
}

json_object* FromValue(const RValue& value, WritePath* path)
{
    if (value.kind & DS_MARK_MAP) {
        const CDS_Map* map = g_DSMaps.Get(NestedId(value));
        return Visit(map, path, [&] { return MapToObject(map, path); });
    }
    if (value.kind & DS_MARK_LIST) {
        const CDS_List* list = g_DSLists.Get(NestedId(value));
        return Visit(list, path, [&] { return ListToArray(list, path); });
    }
    switch (value.Kind()) {
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        return json_object_new_string(text ? text : "");
    }
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value.pArray;
        return Visit(array, path, [&] {
            json_object* json = json_object_new_array();
            for (int32_t i = 0; i < array->length; ++i) json_object_array_add(json, FromValue(array->items[i], path));
            return json;
        });
    }
    case VALUE_PTR:
        return value.ptr ? json_object_new_string(CLocale_Format("%p", value.ptr).c_str()) : nullptr;
    case VALUE_OBJECT:
        return Visit(value.pObj, path, [&] { return StructToObject(value.pObj, path); });
    case VALUE_INT32: return json_object_new_int(value.v32);
    case VALUE_INT64: return NewInt64(value.v64);
    case VALUE_REAL: return NewDouble(value.val);
    case VALUE_BOOL: return json_object_new_boolean(value.val != 0.0);
    default: return nullptr; // undefined, vectors, matrices, accessors, null, iterators
    }
}

// "@i64@" + 1 to 16 hexadecimal digits + "$i64$": that int64.
bool ParseInt64Text(const char* text, size_t length, int64_t* out)
{
    const size_t prefix = std::strlen(kInt64Prefix);
    const size_t suffix = std::strlen(kInt64Suffix);
    if (length <= prefix + suffix || length > prefix + suffix + kInt64MaxDigits) return false;
    if (std::strncmp(text, kInt64Prefix, prefix) != 0 || std::strcmp(text + length - suffix, kInt64Suffix) != 0) {
        return false;
    }
    uint64_t value = 0;
    for (size_t i = prefix; i < length - suffix; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = value << 4 | uint64_t(digit);
    }
    *out = int64_t(value);
    return true;
}

void SetNullPointer(RValue* out)
{
    RValue_Release(out);
    out->ptr = nullptr;
    out->kind = VALUE_PTR;
}

void SetNested(RValue* out, int32_t id, uint32_t mark)
{
    RValue_SetReal(out, id);
    out->kind = VALUE_REAL | mark;
}

// A member or element as a ds value: objects and arrays become new nested
// maps and lists, a JSON null a null pointer in a map and undefined in a list.
void DecodeItem(json_object* item, bool inMap, RValue* out)
{
    switch (json_object_get_type(item)) {
    case json_type_null:
        if (inMap) SetNullPointer(out);
        break;
    case json_type_object: SetNested(out, Json_ObjectToNewMap(item), DS_MARK_MAP); break;
    case json_type_array: SetNested(out, Json_ArrayToNewList(item), DS_MARK_LIST); break;
    default: Json_ToValue(item, out); break;
    }
}

void FillMap(CDS_Map* map, json_object* object)
{
    json_object_object_foreach(object, key, member)
    {
        RValue name;
        RValue_NewString(&name, key);
        RValue value;
        DecodeItem(member, true, &value);
        map->Add(name, value);
    }
}

void FillList(CDS_List* list, json_object* array)
{
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i) {
        RValue value;
        DecodeItem(json_object_array_get_idx(array, i), false, &value);
        list->Add(value);
    }
}

} // namespace

json_object* Json_Parse(const char* text)
{
    if (!text) return nullptr;
    // json-c refuses a text nested as deep as its limit: one more, so that
    // everything the writer writes reads back.
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_DEPTH + 1);
    if (!tokener) return nullptr;
    json_object* object = json_tokener_parse_ex(tokener, text, -1);
    if (json_tokener_get_error(tokener) != json_tokener_success) {
        json_object_put(object);
        object = nullptr;
    }
    json_tokener_free(tokener);
    return object;
}

std::string Json_ToText(json_object* object)
{
    const char* text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED);
    return text ? text : "";
}

json_object* Json_FromValue(const RValue& value)
{
    DS_LockGuard lock;
    WritePath path;
    return FromValue(value, &path);
}

json_object* JSON_StructToObject(QXObjectBase* object)
{
    DS_LockGuard lock;
    WritePath path;
    return Visit(object, &path, [&] { return StructToObject(object, &path); });
}

json_object* Json_MapToObject(const CDS_Map* map)
{
    DS_LockGuard lock;
    WritePath path;
    return Visit(map, &path, [&] { return MapToObject(map, &path); });
}

bool Json_EncodeMapToString(int32_t mapId, char** outText)
{
    *outText = nullptr;
    DS_LockGuard lock;
    const CDS_Map* map = DS_GetMap(mapId);
    if (!map) return true;
    json_object* object = Json_MapToObject(map);
    const std::string text = Json_ToText(object);
    json_object_put(object);
    *outText = String_Duplicate(text.c_str());
    return true;
}

int32_t Json_DecodeToMap(const char* text, int32_t mapId)
{
    json_object* object = Json_Parse(text);
    if (!json_object_is_type(object, json_type_object)) {
        json_object_put(object);
        return -1;
    }
    DS_LockGuard lock;
    int32_t result = -1;
    if (mapId < 0) {
        result = Json_ObjectToNewMap(object);
    } else if (CDS_Map* map = DS_GetMap(mapId)) {
        FillMap(map, object);
    }
    json_object_put(object);
    return result;
}

int32_t Json_ObjectToNewMap(json_object* object)
{
    DS_LockGuard lock;
    auto* map = new CDS_Map();
    const int32_t id = DS_NewMapIndex();
    g_DSMaps.slots[id] = map;
    FillMap(map, object);
    return id;
}

int32_t Json_ArrayToNewList(json_object* array)
{
    DS_LockGuard lock;
    auto* list = new CDS_List();
    const int32_t id = DS_NewListIndex();
    g_DSLists.slots[id] = list;
    FillList(list, array);
    return id;
}

void Json_ToValue(json_object* value, RValue* out)
{
    switch (json_object_get_type(value)) {
    case json_type_boolean: RValue_SetReal(out, json_object_get_boolean(value) ? 1.0 : 0.0); break;
    case json_type_double: RValue_SetReal(out, json_object_get_double(value)); break;
    case json_type_int: RValue_SetReal(out, double(json_object_get_int64(value))); break;
    case json_type_string: {
        const char* text = json_object_get_string(value);
        int64_t number = 0;
        if (ParseInt64Text(text, size_t(json_object_get_string_len(value)), &number)) {
            RValue_Release(out);
            out->v64 = number;
            out->kind = VALUE_INT64;
        } else {
            RValue_SetString(out, text);
        }
        break;
    }
    default: SetNullPointer(out); break; // null (objects and arrays have their own routines)
    }
}

void Json_ToValueStruct(RValue* out, json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_object: {
        Struct_Create(out);
        QXObjectBase* object = out->pObj;
        object->className = kStructClass;
        json_object_object_foreach(value, key, member)
        {
            RValue converted;
            Json_ToValueStruct(&converted, member);
            object->AddValue(key, converted, kMemberAttributes);
        }
        break;
    }
    case json_type_array: {
        const int32_t length = int32_t(json_object_array_length(value));
        RValue_Release(out);
        RefDynamicArrayOfRValue* array = Array_New();
        Array_Grow(array, length);
        out->pArray = array;
        out->kind = VALUE_ARRAY;
        GC_WriteBarrier(GCContext_Top(), array);
        for (int32_t i = length - 1; i >= 0; --i) {
            RValue converted;
            Json_ToValueStruct(&converted, json_object_array_get_idx(value, size_t(i)));
            GCContext_Push(array);
            array->items[i] = converted;
            GCContext_Pop();
        }
        break;
    }
    default: Json_ToValue(value, out); break;
    }
}
