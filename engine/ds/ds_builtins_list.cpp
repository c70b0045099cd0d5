#include "engine/ds/ds_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_text.h"
#include "engine/ds/ds_value.h"
#include "engine/ds/secure_map.h"

namespace {

// The list whose id is argument i; raises (null) for a bad id.
CDS_List* ListArg(const RValue* args, int32_t i)
{
    return DS_GetList(QXGI32(args, i));
}

void MarkEntry(RValue* result, const RValue* args, uint32_t mark)
{
    RValue_SetReal(result, -1.0);
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    RValue* entry = list->GetItem(QXGI32(args, 1));
    if (!entry) return;
    entry->kind |= mark;
    DS_SetResultUnmarked(result, *entry);
}

void EntryHasMark(RValue* result, const RValue* args, uint32_t mark)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    if (const RValue* entry = list->GetItem(QXGI32(args, 1))) RValue_SetBool(result, (entry->kind & mark) != 0);
}

} // namespace

void DS_SetResultUnmarked(RValue* result, const RValue& value)
{
    RValue_Release(result);
    RValue::CopyConstruct(result, &value);
    result->kind &= KIND_MASK;
}

void F_ds_list_create(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const int32_t id = DS_NewListIndex();
    g_DSLists.slots[id] = new CDS_List();
    RValue_SetReal(result, id);
}

void F_ds_list_destroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!DS_DestroyList(QXGI32(args, 0))) Error_Raise("Data structure with index does not exist.");
}

void F_ds_list_clear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) list->Clear();
}

void F_ds_list_copy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* destination = ListArg(args, 0);
    if (!destination) return;
    CDS_List* source = ListArg(args, 1);
    if (!source) return;
    destination->Assign(source);
}

void F_ds_list_size(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->GetSize());
}

void F_ds_list_empty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->IsEmpty() ? 1.0 : 0.0);
}

void F_ds_list_add(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        Error_Raise("Data structure with index does not exist.");
        return;
    }
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    for (int32_t i = 1; i < argc; ++i) list->Add(args[i]);
}

void F_ds_list_insert(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) list->Insert(QXGI32(args, 1), args[2]);
}

void F_ds_list_replace(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) list->Replace(QXGI32(args, 1), args[2]);
}

void F_ds_list_delete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) list->Delete(QXGI32(args, 1));
}

void F_ds_list_find_index(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->FindIndex(args[1]));
}

void F_ds_list_find_value(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    if (const RValue* entry = list->GetItem(QXGI32(args, 1))) DS_SetResultUnmarked(result, *entry);
}

void F_ds_list_is_map(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EntryHasMark(result, args, DS_MARK_MAP);
}

void F_ds_list_is_list(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    EntryHasMark(result, args, DS_MARK_LIST);
}

void F_ds_list_mark_as_list(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MarkEntry(result, args, DS_MARK_LIST);
}

void F_ds_list_mark_as_map(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MarkEntry(result, args, DS_MARK_MAP);
}

void F_ds_list_sort(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    list->Sort(QXGB(args, 1));
}

void F_ds_list_shuffle(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = ListArg(args, 0)) list->Shuffle();
}

void F_ds_list_write(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    char* text = list->WriteText(nullptr);
    RValue_SetString(result, text);
    MemoryManager::Free(text);
}

void F_ds_list_read(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    const char* text = QXGS(args, 1);
    const bool legacy = argc == 3 && QXGI32(args, 2) > 0;
    if (!text || !*text) return;
    list->ReadText(text, legacy);
}

void F_ds_list_set(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = QXGI32(args, 0);
    CDS_List* list = DS_GetList(id);
    if (!list) return;
    const int32_t position = QXGI32(args, 1);
    if (position < 0) {
        g_OutputConsole.Output("LIST %d index is negative (%d)\n", id, position);
        return;
    }
    list->Set(position, args[2], nullptr);
}

void F_ds_list_set_post(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    if (list->Set(QXGI32(args, 1), args[2], result)) result->kind &= KIND_MASK;
}

void F_ds_list_set_pre(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = ListArg(args, 0);
    if (!list) return;
    if (!list->Set(QXGI32(args, 1), args[2], nullptr)) return;
    DS_SetResultUnmarked(result, args[2]);
}

namespace {

constexpr BuiltinTableRow kListRows[] = {
    {"ds_list_create", F_ds_list_create, 0},
    {"ds_list_destroy", F_ds_list_destroy, 1},
    {"ds_list_clear", F_ds_list_clear, 1},
    {"ds_list_copy", F_ds_list_copy, 2},
    {"ds_list_size", F_ds_list_size, 1},
    {"ds_list_empty", F_ds_list_empty, 1},
    {"ds_list_add", F_ds_list_add, -1},
    {"ds_list_insert", F_ds_list_insert, 3},
    {"ds_list_replace", F_ds_list_replace, 3},
    {"ds_list_delete", F_ds_list_delete, 2},
    {"ds_list_find_index", F_ds_list_find_index, 2},
    {"ds_list_find_value", F_ds_list_find_value, 2},
    {"ds_list_is_map", F_ds_list_is_map, 2},
    {"ds_list_is_list", F_ds_list_is_list, 2},
    {"ds_list_mark_as_list", F_ds_list_mark_as_list, 2},
    {"ds_list_mark_as_map", F_ds_list_mark_as_map, 2},
    {"ds_list_sort", F_ds_list_sort, 2},
    {"ds_list_shuffle", F_ds_list_shuffle, 1},
    {"ds_list_write", F_ds_list_write, 1},
    {"ds_list_read", F_ds_list_read, 2},
    {"ds_list_set", F_ds_list_set, 3},
    {"ds_list_set_post", F_ds_list_set_post, 3},
    {"ds_list_set_pre", F_ds_list_set_pre, 3},
};
static_assert(sizeof(kListRows) / sizeof(kListRows[0]) == 23);

constexpr BuiltinTableRow kMapRows[] = {
    {"ds_map_create", F_ds_map_create, 0},
    {"ds_map_destroy", F_ds_map_destroy, 1},
    {"ds_map_clear", F_ds_map_clear, 1},
    {"ds_map_copy", F_ds_map_copy, 2},
    {"ds_map_size", F_ds_map_size, 1},
    {"ds_map_empty", F_ds_map_empty, 1},
    {"ds_map_add", F_ds_map_add, 3},
    {"ds_map_set", F_ds_map_set, 3},
    {"ds_map_set_pre", F_ds_map_set_pre, 3},
    {"ds_map_set_post", F_ds_map_set_post, 3},
    {"ds_map_add_list", F_ds_map_add_list, 3},
    {"ds_map_add_map", F_ds_map_add_map, 3},
    {"ds_map_replace", F_ds_map_replace, 3},
    {"ds_map_replace_list", F_ds_map_replace_list, 3},
    {"ds_map_replace_map", F_ds_map_replace_map, 3},
    {"ds_map_delete", F_ds_map_delete, 2},
    {"ds_map_exists", F_ds_map_exists, 2},
    {"ds_map_keys_to_array", F_ds_map_keys_to_array, -1},
    {"ds_map_values_to_array", F_ds_map_values_to_array, -1},
    {"ds_map_find_value", F_ds_map_find_value, 2},
    {"ds_map_is_map", F_ds_map_is_map, 2},
    {"ds_map_is_list", F_ds_map_is_list, 2},
    {"ds_map_find_previous", F_ds_map_find_previous, 2},
    {"ds_map_find_next", F_ds_map_find_next, 2},
    {"ds_map_find_first", F_ds_map_find_first, 1},
    {"ds_map_find_last", F_ds_map_find_last, 1},
    {"ds_map_write", F_ds_map_write, 1},
    {"ds_map_read", F_ds_map_read, 2},
    {"ds_map_secure_save", F_ds_map_secure_save, 2},
    {"ds_map_secure_load", F_ds_map_secure_load, 1},
    {"ds_map_secure_load_buffer", F_ds_map_secure_load_buffer, 1},
    {"ds_map_secure_save_buffer", F_ds_map_secure_save_buffer, 2},
};
static_assert(sizeof(kMapRows) / sizeof(kMapRows[0]) == 32);

} // namespace

std::span<const BuiltinTableRow> DS_ListRows()
{
    return kListRows;
}

std::span<const BuiltinTableRow> DS_MapRows()
{
    return kMapRows;
}

void DS_RegisterListMapBuiltins()
{
    Function_AddTable(kListRows);
    Function_AddTable(kMapRows);
}
