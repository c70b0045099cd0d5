// JSON and the engine's values over json-c: ds maps (nested maps and lists
// included) to JSON text and back, and any value with arrays and structs
// (methods left out). Doubles carry their own "%.32g" text, infinities and
// NaN become strings, int64 values a double cannot hold the string
// "@i64@<hex>$i64$", which the reader turns back. A structure met again
// inside its own conversion, or nested 1,000 deep, is written as null. Trees
// handed out are the caller's (json_object_put). Conversions hold "DsMutex"
// over maps and lists; main thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct BuiltinTableRow;
class CDS_Map;
class QXObjectBase;
struct RValue;
struct json_object;

// Nesting below which the writer writes null and the reader refuses a text.
constexpr int32_t JSON_MAX_DEPTH = 1000;

// json-c's parse of text, nested at most JSON_MAX_DEPTH deep; null when it
// does not parse (the JSON null too: there is no tree for it).
json_object* Json_Parse(const char* text);
// The spaced text of a tree; "null" for none.
std::string Json_ToText(json_object* object);

// A JSON tree for the value; null for kinds that have no JSON form.
json_object* Json_FromValue(const RValue& value);
// A JSON object with one member per set property of a struct, in map
// order, methods (function objects) left out.
json_object* JSON_StructToObject(QXObjectBase* object);
// A JSON object with one member per map entry, in the map's order.
json_object* Json_MapToObject(const CDS_Map* map);

// The JSON text of map mapId in *outText, a new memory-manager text the
// caller frees; *outText is null when mapId names no live map. False when
// no text could be made at all.
bool Json_EncodeMapToString(int32_t mapId, char** outText);
// Parses text (which must hold a JSON object). mapId below 0: a new map is
// filled and its id answered; else the map mapId is filled and the answer
// is -1. -1 as well when the text does not parse or mapId names no map.
int32_t Json_DecodeToMap(const char* text, int32_t mapId);

// The decoder's pieces: a new map of the object's members, a new list of
// the array's elements (nested objects and arrays become nested maps and
// lists), and a scalar's value (a JSON null a null pointer).
int32_t Json_ObjectToNewMap(json_object* object);
int32_t Json_ArrayToNewList(json_object* array);
void Json_ToValue(json_object* value, RValue* out);
// json_parse's conversion: objects become structs of class "___struct___",
// arrays arrays, the rest as Json_ToValue. out is released first.
void Json_ToValueStruct(RValue* out, json_object* value);

// The rows in registration order: json_encode, json_decode, json_stringify,
// json_parse.
std::span<const BuiltinTableRow> Json_BuiltinRows();
