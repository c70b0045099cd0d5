// JSON.parse followed by JSON.stringify of a 1 MB document (an object of
// small objects) against json-c's own parse and serialise of the same
// text, in bytes of JSON text per second.
#include "engine/ds/json_script.h"

#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <string>

#include "engine/core/rvalue.h"
#include "engine/object/js_prototypes.h"

namespace {

// {"k0": {"name": "item 0", "value": 0.0, "flag": true, "nested": {...}}, ...}
// until the text passes 1 MB.
const std::string& Document()
{
    static const std::string text = [] {
        std::string built = "{";
        for (int i = 0; built.size() < 1000000; ++i) {
            if (i) built += ", ";
            built += "\"k" + std::to_string(i) + "\": {\"name\": \"item " + std::to_string(i) +
                     "\", \"value\": " + std::to_string(i / 7.0) + ", \"flag\": true, \"nested\": {\"depth\": " +
                     std::to_string(i % 5) + "}}";
        }
        return built + "}";
    }();
    return text;
}

void BM_JsonScriptParseStringify(benchmark::State& state)
{
    JS_InitPrototypes();
    RValue text;
    RValue_NewString(&text, Document().c_str());
    for (auto _ : state) {
        RValue parsed;
        Json_ScriptParse(&parsed, 1, &text);
        RValue written;
        Json_ScriptStringify(&written, 1, &parsed);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Document().size()));
}

void BM_JsonCParseSerialise(benchmark::State& state)
{
    const std::string& document = Document();
    for (auto _ : state) {
        json_object* tree = json_tokener_parse(document.c_str());
        const char* written = json_object_to_json_string(tree);
        benchmark::DoNotOptimize(written);
        json_object_put(tree);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

} // namespace

BENCHMARK(BM_JsonScriptParseStringify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonCParseSerialise)->Unit(benchmark::kMillisecond);
