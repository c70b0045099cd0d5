// The JSON text form of ds maps: a map (nested maps and lists included) to
// one JSON object text, and a text back into a map. Both take "DsMutex"
// themselves. The JSON module is not built yet: each routine reports once
// and fails, so no text is made and no map is filled. Main thread only.
#pragma once

#include <cstdint>

// The map's JSON in *outText, a new memory-manager text the caller frees;
// *outText is null when mapId names no live map. False when no text could
// be made at all.
bool Json_EncodeMapToString(int32_t mapId, char** outText);
// Parses text into the map mapId, or into a new map when mapId is -1;
// answers that map's id, or -1 when the text does not parse.
int32_t Json_DecodeToMap(const char* text, int32_t mapId);
