// The ds_list_* and ds_map_* built-ins: the script layer over CDS_List and
// CDS_Map. Each converts its arguments, finds the structure by id in its
// table (a bad id raises "Data structure with index does not exist." and the
// built-in stops with the result it had set so far), calls one container
// operation and shapes the result. No built-in hands a script a value that
// carries a nested-structure mark. Every map built-in but the secure ones
// holds "DsMutex" from its first argument conversion to its end, also while
// an error unwinds; the list built-ins take no lock and run on the main
// thread. The secure map built-ins are in secure_map.h.
#pragma once

#include <cstdint>
#include <span>

class CInstance;
struct BuiltinTableRow;
struct RValue;

// The data-structure group of the built-in table, all 136 in registration
// order: ds_set_precision, ds_exists, the 11 stack, 12 queue, 23 list, 32
// map, 16 priority and 40 grid built-ins.
void DS_InitFunctions();
// The 23 list rows and the 32 map rows, each in registration order.
std::span<const BuiltinTableRow> DS_ListRows();
std::span<const BuiltinTableRow> DS_MapRows();
// Adds the 23 list built-ins, then the 32 map built-ins.
void DS_RegisterListMapBuiltins();

// Makes result (released first) a counted copy of value without the marks:
// the top eight bits of the kind word are cleared.
void DS_SetResultUnmarked(RValue* result, const RValue& value);

#define DS_BUILTIN(name) void F_##name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

DS_BUILTIN(ds_exists);
DS_BUILTIN(ds_set_precision);
DS_BUILTIN(ds_list_create);
DS_BUILTIN(ds_list_destroy);
DS_BUILTIN(ds_list_clear);
DS_BUILTIN(ds_list_copy);
DS_BUILTIN(ds_list_size);
DS_BUILTIN(ds_list_empty);
DS_BUILTIN(ds_list_add);
DS_BUILTIN(ds_list_insert);
DS_BUILTIN(ds_list_replace);
DS_BUILTIN(ds_list_delete);
DS_BUILTIN(ds_list_find_index);
DS_BUILTIN(ds_list_find_value);
DS_BUILTIN(ds_list_is_map);
DS_BUILTIN(ds_list_is_list);
DS_BUILTIN(ds_list_mark_as_list);
DS_BUILTIN(ds_list_mark_as_map);
DS_BUILTIN(ds_list_sort);
DS_BUILTIN(ds_list_shuffle);
DS_BUILTIN(ds_list_write);
DS_BUILTIN(ds_list_read);
DS_BUILTIN(ds_list_set);
DS_BUILTIN(ds_list_set_post);
DS_BUILTIN(ds_list_set_pre);

DS_BUILTIN(ds_map_create);
DS_BUILTIN(ds_map_destroy);
DS_BUILTIN(ds_map_clear);
DS_BUILTIN(ds_map_copy);
DS_BUILTIN(ds_map_size);
DS_BUILTIN(ds_map_empty);
DS_BUILTIN(ds_map_add);
DS_BUILTIN(ds_map_set);
DS_BUILTIN(ds_map_set_pre);
DS_BUILTIN(ds_map_set_post);
DS_BUILTIN(ds_map_add_list);
DS_BUILTIN(ds_map_add_map);
DS_BUILTIN(ds_map_replace);
DS_BUILTIN(ds_map_replace_list);
DS_BUILTIN(ds_map_replace_map);
DS_BUILTIN(ds_map_delete);
DS_BUILTIN(ds_map_exists);
DS_BUILTIN(ds_map_keys_to_array);
DS_BUILTIN(ds_map_values_to_array);
DS_BUILTIN(ds_map_find_value);
DS_BUILTIN(ds_map_is_map);
DS_BUILTIN(ds_map_is_list);
DS_BUILTIN(ds_map_find_previous);
DS_BUILTIN(ds_map_find_next);
DS_BUILTIN(ds_map_find_first);
DS_BUILTIN(ds_map_find_last);
DS_BUILTIN(ds_map_write);
DS_BUILTIN(ds_map_read);

#undef DS_BUILTIN
