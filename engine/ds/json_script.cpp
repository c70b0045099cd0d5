#include "engine/ds/json_script.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/ds/json.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"

namespace {

constexpr int32_t kMemberAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

void JS_JsonToValue(json_object* value, RValue* out)
{
    switch (json_object_get_type(value)) {
    case json_type_object: {
        QXObjectBase* object = JS_CreateObject(out);
        GCContextScope keep(object);
        json_object_object_foreach(value, key, member)
        {
            RValue converted;
            JS_JsonToValue(member, &converted);
            object->AddValue(key, converted, kMemberAttributes);
        }
        break;
    }
    case json_type_array: {
        const size_t length = json_object_array_length(value);
        if (!JS_CreateArray(out, int32_t(length))) return;
        GCContextScope keep(out->pObj);
        QXObjectBase* store = Array_GetStore(out->pObj);
        for (size_t i = 0; i < length; ++i) {
            RValue converted;
            JS_JsonToValue(json_object_array_get_idx(value, i), &converted);
            JS_ArrayStoreElement(store, int64_t(i), converted);
        }
        break;
    }
    default: Json_ToValue(value, out); break;
    }
}

void Json_ScriptParse(RValue* result, int32_t argc, RValue* args)
{
    RValue text;
    const int32_t answer = JS_ToString(&text, argc > 0 ? args[0] : g_UndefinedValue);
    if (answer == 1) JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
    if (answer != 0) return;
    const char* chars = RValue_GetString(text);
    if (!chars) chars = "";
    const int length = int(std::strlen(chars));
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_DEPTH + 1);
    if (!tokener) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    json_object* tree = json_tokener_parse_ex(tokener, chars, length);
    const json_tokener_error error = json_tokener_get_error(tokener);
    int offset = int(json_tokener_get_parse_end(tokener));
    json_tokener_free(tokener);
    // Blanks after the value are no error.
    while (offset < length && IsJsonBlank(chars[offset])) ++offset;
    const char* syntaxError = nullptr;
    char message[96];
    if (error == json_tokener_success && offset < length) {
        std::snprintf(message, sizeof message,
                      "JSON.parse - unexpected non-whitespace character at pos %d of input", offset);
        syntaxError = message;
    } else if (error != json_tokener_success) {
        syntaxError = "JSON.parse - error parsing input data";
    }
    if (syntaxError) {
        json_object_put(tree);
        JS_ThrowSyntaxError(syntaxError);
        return;
    }
    JS_JsonToValue(tree, result);
    json_object_put(tree);
}

void Json_ScriptStringify(RValue* result, int32_t argc, RValue* args)
{
    json_object* tree = Json_FromValue(argc > 0 ? args[0] : g_UndefinedValue);
    RValue_SetString(result, json_object_to_json_string(tree));
    json_object_put(tree);
}
