// JSON.parse and JSON.stringify of the script object runtime over json-c
// (the kernel's JSON object reaches them through its jsonParse and
// jsonStringify hooks). parse makes plain "Object"s (members enumerable,
// configurable and writable, in member order) and Arrays; stringify writes
// json-c's default text of Json_FromValue. Main thread only.
#pragma once

#include <cstdint>

struct RValue;
struct json_object;

// out (released first) becomes the script value of a json-c tree: objects
// and arrays new script objects, the rest as Json_ToValue.
void JS_JsonToValue(json_object* value, RValue* out);
// The text of argument 0 parsed as one JSON value. A text left over after
// the value (white space aside) throws the SyntaxError "JSON.parse -
// unexpected non-whitespace character at pos %d of input"; any other parse
// error "JSON.parse - error parsing input data".
void Json_ScriptParse(RValue* result, int32_t argc, RValue* args);
void Json_ScriptStringify(RValue* result, int32_t argc, RValue* args);
