// The asset look-up and tag built-ins of the resource group: asset_get_index
// and asset_get_type by name, and the eight tag built-ins over the tag
// manager. An asset argument is a name (kind found with it) or an index
// with a required kind argument; a tags argument is a string or an array
// whose string elements count. Results are new arrays or reals. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/function_table.h"

struct RValue;

ENGINE_BUILTIN(asset_get_index);
ENGINE_BUILTIN(asset_get_type);
ENGINE_BUILTIN(tag_get_asset_ids);
ENGINE_BUILTIN(tag_get_assets);
ENGINE_BUILTIN(asset_get_tags);
ENGINE_BUILTIN(asset_add_tags);
ENGINE_BUILTIN(asset_remove_tags);
ENGINE_BUILTIN(asset_has_tags);
ENGINE_BUILTIN(asset_has_any_tag);
ENGINE_BUILTIN(asset_clear_tags);
// Registered by the layer group.
ENGINE_BUILTIN(tileset_get_name);

// result becomes a new array of reals holding values, in order.
void Builtin_SetRealArray(RValue* result, const std::vector<double>& values);
