// JSON of a 1,000-key ds map with nested lists: the engine's encode and
// decode against json-c alone on the same text (its parse and its write),
// in bytes of JSON text per second.
#include "engine/ds/json.h"

#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <string>

#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"

namespace {

// key_i -> i / 7 for even i; a list [i, "item i", true] marked as a list for odd i.
int32_t MakeMap()
{
    const int32_t id = DS_NewMapIndex();
    auto* map = new CDS_Map();
    g_DSMaps.slots[id] = map;
    for (int i = 0; i < 1000; ++i) {
        RValue key;
        RValue_NewString(&key, ("key_" + std::to_string(i)).c_str());
        RValue value;
        if (i % 2 == 0) {
            RValue_SetReal(&value, i / 7.0);
        } else {
            const int32_t listId = DS_NewListIndex();
            auto* list = new CDS_List();
            g_DSLists.slots[listId] = list;
            RValue item;
            RValue_SetReal(&item, i);
            list->Add(item);
            RValue_SetString(&item, ("item " + std::to_string(i)).c_str());
            list->Add(item);
            RValue_SetBool(&item, true);
            list->Add(item);
            RValue_SetReal(&value, listId);
            value.kind = VALUE_REAL | DS_MARK_LIST;
        }
        map->Add(key, value);
    }
    return id;
}

std::string EncodeText(int32_t id)
{
    char* text = nullptr;
    Json_EncodeMapToString(id, &text);
    std::string copy = text ? text : "";
    MemoryManager::Free(text);
    return copy;
}

void BM_JsonEngineEncodeDecode(benchmark::State& state)
{
    const int32_t id = MakeMap();
    const std::string text = EncodeText(id);
    for (auto _ : state) {
        char* encoded = nullptr;
        Json_EncodeMapToString(id, &encoded);
        const int32_t decoded = Json_DecodeToMap(encoded, -1);
        MemoryManager::Free(encoded);
        DS_DestroyMap(decoded);
    }
    DS_DestroyMap(id);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["text_bytes"] = double(text.size());
}
BENCHMARK(BM_JsonEngineEncodeDecode);

void BM_JsonCAloneParseWrite(benchmark::State& state)
{
    const int32_t id = MakeMap();
    const std::string text = EncodeText(id);
    DS_DestroyMap(id);
    for (auto _ : state) {
        json_object* tree = json_tokener_parse(text.c_str());
        benchmark::DoNotOptimize(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_SPACED));
        json_object_put(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonCAloneParseWrite);

} // namespace
