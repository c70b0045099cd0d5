// json_encode, json_decode, json_stringify and json_parse.
#include <cctype>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/json.h"
#include "engine/core/c_locale.h"

#include <json-c/json.h>

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text json_decode parses: an object as it stands, an array or anything
// else wrapped as the member "default" (unescaped, as the text stands).
std::string WrapForDecode(std::string text)
{
    if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsSpace(text[last - 1])) --last;
    const bool any = first < last;
    if (any && text[first] == '{' && text[last - 1] == '}') return text;
    if (any && text[first] == '[' && text[last - 1] == ']') return "{ \"default\" : " + text + " }";
    return "{ \"default\" : \"" + text + "\" }";
}

// An object tree of text, or null.
json_object* ParseObject(const std::string& text)
{
    json_object* tree = Json_Parse(text.c_str());
    if (json_object_is_type(tree, json_type_object)) return tree;
    json_object_put(tree);
    return nullptr;
}

void F_json_encode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(result, "");
    const int32_t id = QXGI32(args, 0);
    DS_LockGuard lock;
    if (const CDS_Map* map = DS_GetMap(id)) {
        json_object* object = Json_MapToObject(map);
        RValue_SetString(result, Json_ToText(object).c_str());
        json_object_put(object);
    }
}

void F_json_decode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const std::string text = args[0].Kind() == VALUE_STRING
                                 ? std::string(QXGS(args, 0))
                                 : CLocale_Format("{ \"default\" : \"%.2f\" }", QXGR(args, 0));
    const std::string wrapped = WrapForDecode(text);
    json_object* tree = ParseObject(wrapped);
    if (!tree) tree = ParseObject("{ \"default\" : \"" + wrapped + "\" }");
    if (!tree) return;
    RValue_SetReal(result, Json_ObjectToNewMap(tree));
    json_object_put(tree);
}

void F_json_stringify(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        Error_Raise("json_stringify expects a parameter");
        return;
    }
    json_object* tree = Json_FromValue(args[0]);
    RValue_SetString(result, Json_ToText(tree).c_str());
    json_object_put(tree);
}

void F_json_parse(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (args[0].Kind() != VALUE_STRING) {
        Error_Raise("json_parse : expects a string argument");
        return;
    }
    json_object* tree = Json_Parse(QXGS(args, 0));
    if (!tree) {
        Error_Raise("JSON parse error");
        return;
    }
    Json_ToValueStruct(result, tree);
    json_object_put(tree);
}

constexpr BuiltinTableRow kRows[] = {
    {"json_encode", F_json_encode, 1},
    {"json_decode", F_json_decode, 1},
    {"json_stringify", F_json_stringify, 1},
    {"json_parse", F_json_parse, 1},
};

} // namespace

std::span<const BuiltinTableRow> Json_BuiltinRows()
{
    return kRows;
}
