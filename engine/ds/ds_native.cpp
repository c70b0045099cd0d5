#include "engine/ds/ds_native.h"

#include "engine/core/rvalue.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"

namespace {

using MapBuiltin = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);

RValue Text(const char* text)
{
    RValue value;
    RValue_NewString(&value, text);
    return value;
}

RValue Real(double number)
{
    RValue value;
    RValue_SetReal(&value, number);
    return value;
}

// A built-in called with (id, key, value); its result is dropped. The
// argument values release their strings on the way out.
void CallWithKey(MapBuiltin builtin, int32_t map, const char* key, RValue value)
{
    RValue args[3] = {Real(map), Text(key), value};
    RValue result;
    builtin(&result, nullptr, nullptr, 3, args);
}

template <typename Body>
void CallWithId(Body builtin, int32_t id)
{
    RValue args[1] = {Real(id)};
    RValue result;
    builtin(&result, nullptr, nullptr, 1, args);
}

bool AddLocked(int32_t id, const char* key, const RValue& value)
{
    DS_LockGuard lock;
    CDS_Map* map = DS_GetMap(id);
    return map && map->Add(Text(key), value);
}

} // namespace

int32_t DSNative_ListCreate()
{
    const int32_t id = DS_NewListIndex();
    g_DSLists.slots[id] = new CDS_List();
    return id;
}

void DSNative_ListClear(int32_t list)
{
    CallWithId(F_ds_list_clear, list);
}

void DSNative_ListAddInt64(int32_t list, int64_t value)
{
    if (CDS_List* l = DS_GetList(list)) {
        RValue v;
        v.v64 = value;
        v.kind = VALUE_INT64;
        l->Add(v);
    }
}

void DSNative_ListAddMap(int32_t list, int32_t map)
{
    CDS_List* l = DS_GetList(list);
    if (!l) return;
    l->Add(Real(map));
    l->GetItem(l->GetSize() - 1)->kind |= DS_MARK_MAP;
}

int32_t DSNative_MapCreate()
{
    DS_LockGuard lock;
    const int32_t id = DS_NewMapIndex();
    g_DSMaps.slots[id] = new CDS_Map(256);
    return id;
}

void DSNative_MapClear(int32_t map)
{
    CallWithId(F_ds_map_clear, map);
}

void DSNative_MapAddReal(int32_t map, const char* key, double value)
{
    CallWithKey(F_ds_map_add, map, key, Real(value));
}

void DSNative_MapAddInt(int32_t map, const char* key, int32_t value)
{
    CallWithKey(F_ds_map_add, map, key, Real(double(value)));
}

void DSNative_MapAddInt64(int32_t map, const char* key, int64_t value)
{
    RValue v;
    v.v64 = value;
    v.kind = VALUE_INT64;
    CallWithKey(F_ds_map_add, map, key, v);
}

void DSNative_MapAddString(int32_t map, const char* key, const char* value)
{
    CallWithKey(F_ds_map_add, map, key, Text(value));
}

void DSNative_MapAddList(int32_t map, const char* key, int32_t list)
{
    CallWithKey(F_ds_map_add_list, map, key, Real(list));
}

bool DS_MapAddStringLocked(int32_t map, const char* key, const char* value)
{
    return AddLocked(map, key, Text(value));
}

bool DS_MapAddRealLocked(int32_t map, const char* key, double value)
{
    return AddLocked(map, key, Real(value));
}
