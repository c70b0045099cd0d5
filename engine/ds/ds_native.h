// Entry points for engine code outside the data structures that builds maps
// and lists for scripts from plain values (platform-service results, network
// events). Texts are the caller's zero-terminated UTF-8: each call makes its
// own string values and releases them before returning, so the caller may
// free its texts at once. The DSNative_Map* adders (not the creator) go
// through the ds_map_* built-ins and inherit their id check, their
// add-only rule and their "DsMutex" hold; the list entry points take no lock
// (main thread, or a caller that holds "DsMutex"). The two *Locked adders
// hold "DsMutex" themselves and answer false for an id that names no map.
#pragma once

#include <cstdint>

int32_t DSNative_ListCreate();
void DSNative_ListClear(int32_t list);
void DSNative_ListAddInt64(int32_t list, int64_t value);
// Appends the map id as a real and marks that entry as an owned map.
void DSNative_ListAddMap(int32_t list, int32_t map);

// Holding "DsMutex": a new map of 256 buckets in a new slot.
int32_t DSNative_MapCreate();
void DSNative_MapClear(int32_t map);
void DSNative_MapAddReal(int32_t map, const char* key, double value);
// The int32 stored as a real.
void DSNative_MapAddInt(int32_t map, const char* key, int32_t value);
// Stored as an int64 (kind 10).
void DSNative_MapAddInt64(int32_t map, const char* key, int64_t value);
void DSNative_MapAddString(int32_t map, const char* key, const char* value);
// The list id as a real, marked as an owned list.
void DSNative_MapAddList(int32_t map, const char* key, int32_t list);

// Holding "DsMutex": CDS_Map::Add of (key, value) on the map in slot map;
// true when stored, false when the key was present or no map is there.
bool DS_MapAddStringLocked(int32_t map, const char* key, const char* value);
bool DS_MapAddRealLocked(int32_t map, const char* key, double value);
