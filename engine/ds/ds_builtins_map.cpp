#include "engine/ds/ds_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"

// Every routine here takes "DsMutex" (DS_LockGuard) before its first argument
// conversion; the guard also releases it when an error unwinds.

namespace {

// The map with this id; raises (null) for a bad id. The caller holds
// "DsMutex".
CDS_Map* MapById(int32_t id)
{
    CDS_Map* map = g_DSMaps.Get(id);
    if (!map) Error_Raise("Data structure with index does not exist.");
    return map;
}

// The map whose id is argument i, as MapById.
CDS_Map* MapArg(const RValue* args, int32_t i)
{
    return MapById(QXGI32(args, i));
}

void SetResultKey(RValue* result, const CDS_MapPair* entry)
{
    if (entry) DS_SetResultUnmarked(result, entry->key);
}

void ValueHasMark(RValue* result, const RValue* args, uint32_t mark)
{
    DS_LockGuard lock;
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    if (const CDS_MapPair* entry = map->Find(args[1])) RValue_SetBool(result, (entry->value.kind & mark) != 0);
}

// ds_map_add_list / ds_map_add_map: the id must be a plain real (kind word
// exactly 0) naming a live structure; it is stored carrying the mark.
void AddNested(RValue* result, const RValue* args, uint32_t mark)
{
    DS_LockGuard lock;
    RValue_SetReal(result, 0.0);
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    const RValue& id = args[2];
    const bool isList = mark == DS_MARK_LIST;
    const int32_t number = id.kind == VALUE_REAL ? Real_TruncateToInt32(id.val) : -1;
    const bool valid = id.kind == VALUE_REAL &&
                       (isList ? g_DSLists.Get(number) != nullptr : g_DSMaps.Get(number) != nullptr);
    if (!valid) {
        Error_Raise(isList ? "Invalid list index for value" : "Invalid map index for value");
        return;
    }
    RValue marked = id;
    marked.kind = mark;
    if (map->Add(args[1], marked)) RValue_SetReal(result, 1.0);
}

// ds_map_replace_list / ds_map_replace_map: any number naming a live
// structure; its kind stays and gains the mark.
void ReplaceNested(RValue* result, const RValue* args, uint32_t mark)
{
    DS_LockGuard lock;
    RValue_SetReal(result, 0.0);
    const int32_t mapId = QXGI32(args, 0);
    CDS_Map* map = MapById(mapId);
    if (!map) return;
    const bool isList = mark == DS_MARK_LIST;
    const int32_t number = QXGI32(args, 2);
    if (!isList && number == mapId) {
        Error_Raise("Unable to use same map for replace");
        return;
    }
    if (isList ? !g_DSLists.Get(number) : !g_DSMaps.Get(number)) {
        Error_Raise(isList ? "Invalid list index for value" : "Invalid map index for value");
        return;
    }
    RValue marked = args[2];
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    if (map->Replace(args[1], marked)) RValue_SetReal(result, 1.0);
}

// Keys or values in bucket order, written from the end of an array given as
// argument 1 (copy-on-write decides whether the caller's array grows in
// place); undefined for an empty map without an array.
void EntriesToArray(RValue* result, int32_t argc, const RValue* args, bool keys)
{
    DS_LockGuard lock;
    RValue_Release(result);
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    int32_t index = 0;
    if (argc >= 2) {
        if (args[1].Kind() == VALUE_ARRAY) {
            RValue::CopyConstruct(result, &args[1]);
            index = args[1].pArray ? args[1].pArray->length : 0;
        } else {
            Error_Raise("expected array got %s\n", RValue_TypeName(args[1]));
        }
    }
    map->ForEach([&](const CDS_MapPair* entry) {
        RValue element;
        DS_SetResultUnmarked(&element, keys ? entry->key : entry->value);
        Array_SetValue(result, &element, nullptr, index++);
    });
}

} // namespace

void F_ds_map_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DS_LockGuard lock;
    const int32_t buckets = argc == 1 ? QXGI32(args, 0) : DS_MAP_BUCKETS_DEFAULT;
    const int32_t id = DS_NewMapIndex();
    g_DSMaps.slots[id] = new CDS_Map(buckets);
    RValue_SetReal(result, id);
}

void F_ds_map_destroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (!DS_DestroyMap(QXGI32(args, 0))) Error_Raise("Data structure with index does not exist.");
}

void F_ds_map_clear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) map->Clear();
}

void F_ds_map_copy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    CDS_Map* destination = MapArg(args, 0);
    if (!destination) return;
    CDS_Map* source = MapArg(args, 1);
    if (!source) return;
    destination->Assign(source);
}

void F_ds_map_size(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Size());
}

void F_ds_map_empty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->IsEmpty() ? 1.0 : 0.0);
}

void F_ds_map_add(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    RValue_SetReal(result, 0.0);
    CDS_Map* map = MapArg(args, 0);
    if (map && map->Add(args[1], args[2])) RValue_SetReal(result, 1.0);
}

void F_ds_map_set(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) map->Set(args[1], args[2], nullptr);
}

void F_ds_map_set_pre(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    DS_SetResultUnmarked(result, args[2]);
    if (CDS_Map* map = MapArg(args, 0)) map->Set(args[1], args[2], nullptr);
}

void F_ds_map_set_post(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    map->Set(args[1], args[2], result);
    result->kind &= KIND_MASK;
}

void F_ds_map_add_list(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AddNested(result, args, DS_MARK_LIST);
}

void F_ds_map_add_map(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AddNested(result, args, DS_MARK_MAP);
}

void F_ds_map_replace(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    RValue_SetReal(result, 0.0);
    CDS_Map* map = MapArg(args, 0);
    if (map && map->Replace(args[1], args[2])) RValue_SetReal(result, 1.0);
}

void F_ds_map_replace_list(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReplaceNested(result, args, DS_MARK_LIST);
}

void F_ds_map_replace_map(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReplaceNested(result, args, DS_MARK_MAP);
}

void F_ds_map_delete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) map->Delete(args[1]);
}

void F_ds_map_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Exists(args[1]) ? 1.0 : 0.0);
}

void F_ds_map_keys_to_array(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    EntriesToArray(result, argc, args, true);
}

void F_ds_map_values_to_array(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    EntriesToArray(result, argc, args, false);
}

void F_ds_map_find_value(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    if (const CDS_MapPair* entry = map->Find(args[1])) DS_SetResultUnmarked(result, entry->value);
}

void F_ds_map_is_map(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ValueHasMark(result, args, DS_MARK_MAP);
}

void F_ds_map_is_list(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ValueHasMark(result, args, DS_MARK_LIST);
}

void F_ds_map_find_previous(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) SetResultKey(result, map->FindPrevious(args[1]));
}

void F_ds_map_find_next(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) SetResultKey(result, map->FindNext(args[1]));
}

void F_ds_map_find_first(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) SetResultKey(result, map->FindFirst());
}

void F_ds_map_find_last(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    if (CDS_Map* map = MapArg(args, 0)) SetResultKey(result, map->FindLast());
}

void F_ds_map_write(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    char* text = map->WriteText(nullptr);
    RValue_SetString(result, text);
    MemoryManager::Free(text);
}

void F_ds_map_read(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DS_LockGuard lock;
    CDS_Map* map = MapArg(args, 0);
    if (!map) return;
    const char* text = QXGS(args, 1);
    const bool legacy = argc == 3 && QXGI32(args, 2) > 0;
    map->ReadText(text, legacy);
}
