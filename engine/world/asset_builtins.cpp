#include "engine/world/asset_builtins.h"

#include <string>

#include "engine/assets/background.h"
#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/world/asset_lookup.h"
#include "engine/world/tag_manager.h"

namespace {

RefDynamicArrayOfRValue* SetNewArray(RValue* result, size_t length)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int64_t(length));
    RValue_Release(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    return array;
}

void SetStringArray(RValue* result, const std::vector<const char*>& texts)
{
    RefDynamicArrayOfRValue* array = SetNewArray(result, texts.size());
    for (size_t i = 0; i < texts.size(); ++i) RValue_SetString(&array->items[i], texts[i]);
}

// The tags argument: a string, or an array's string elements. Null and
// a debug line when it is neither; the texts stay owned by the argument.
bool ReadTags(const RValue* args, int32_t position, const char* name, std::vector<const char*>* tags)
{
    const RValue& value = args[position];
    if (value.Kind() == VALUE_STRING) {
        tags->push_back(value.pRefString ? value.pRefString->Get() : "");
        return true;
    }
    if (value.Kind() == VALUE_ARRAY) {
        const RefDynamicArrayOfRValue* array = value.pArray;
        if (!array || (array->length > 0 && !array->items)) {
            g_OutputConsole.Output("%s: array parameter %d invalid\n", name, position + 1);
            return false;
        }
        for (int32_t i = 0; i < array->length; ++i) {
            const RValue& element = array->items[i];
            if (element.Kind() == VALUE_STRING && element.pRefString) tags->push_back(element.pRefString->Get());
        }
        return true;
    }
    g_OutputConsole.Output("%s: parameter %d should be string or array of strings\n", name, position + 1);
    return false;
}

// The asset argument: a name finds index and kind; a number needs the kind
// argument at kindPosition (when argc reaches it).
bool ReadAsset(int32_t argc, const RValue* args, int32_t kindPosition, const char* messageName, int32_t* index,
               int32_t* kind)
{
    if (args[0].Kind() == VALUE_STRING) {
        *kind = ASSET_UNKNOWN;
        *index = Asset_FindByName(QXGS(args, 0), kind);
        if (*index < 0) *kind = ASSET_UNKNOWN;
        return true;
    }
    if (argc <= kindPosition) {
        Error_Raise("%s() - asset type argument is required", messageName);
        return false;
    }
    *index = QXGI32(args, 0);
    *kind = QXGI32(args, kindPosition);
    return true;
}

// The four built-ins of shape (asset, tags, [kind]) answering a flag.
template <typename Act>
void AssetTagsFlag(RValue* result, int32_t argc, RValue* args, const char* name, const char* messageName, Act act)
{
    RValue_SetReal(result, 0.0);
    if (argc != 2 && argc != 3) {
        Error_Raise("%s() - wrong number of arguments", messageName);
        return;
    }
    int32_t index = -1, kind = -1;
    if (!ReadAsset(argc, args, 2, messageName, &index, &kind)) return;
    std::vector<const char*> tags;
    if (!ReadTags(args, 1, name, &tags)) return;
    RValue_SetReal(result, act(index, kind, std::move(tags)) ? 1.0 : 0.0);
}

} // namespace

void Builtin_SetRealArray(RValue* result, const std::vector<double>& values)
{
    RefDynamicArrayOfRValue* array = SetNewArray(result, values.size());
    for (size_t i = 0; i < values.size(); ++i) RValue_SetReal(&array->items[i], values[i]);
}

ENGINE_BUILTIN(asset_get_index)
{
    Asset_GetIndex(QXGS(args, 0), result);
}

ENGINE_BUILTIN(asset_get_type)
{
    int32_t kind = ASSET_UNKNOWN;
    Asset_FindByName(QXGS(args, 0), &kind);
    RValue_SetReal(result, kind);
}

ENGINE_BUILTIN(tag_get_asset_ids)
{
    Builtin_SetRealArray(result, {});
    if (argc != 2) {
        Error_Raise("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!ReadTags(args, 0, "tag_get_asset_ids", &tags)) return;
    const std::vector<int32_t> ids = TagManager::GetAssetIds(std::move(tags), QXGI32(args, 1));
    Builtin_SetRealArray(result, std::vector<double>(ids.begin(), ids.end()));
}

ENGINE_BUILTIN(tag_get_assets)
{
    Builtin_SetRealArray(result, {});
    if (argc != 1) {
        Error_Raise("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!ReadTags(args, 0, "tag_get_assets", &tags)) return;
    const std::vector<std::string> names = TagManager::GetAssets(std::move(tags));
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    SetStringArray(result, texts);
}

ENGINE_BUILTIN(asset_get_tags)
{
    Builtin_SetRealArray(result, {});
    if (argc != 1 && argc != 2) {
        Error_Raise("asset_get_tags() - wrong number of arguments");
        return;
    }
    int32_t index = -1, kind = -1;
    if (!ReadAsset(argc, args, 1, "asset_get_tags", &index, &kind)) return;
    if (const TagList* list = TagManager::GetTags(index, kind)) SetStringArray(result, list->tags);
}

ENGINE_BUILTIN(asset_add_tags)
{
    AssetTagsFlag(result, argc, args, "asset_add_tags", "asset_add_tags",
                  [](int32_t i, int32_t k, std::vector<const char*> t) { return TagManager::AddTags(i, k, std::move(t)); });
}

ENGINE_BUILTIN(asset_remove_tags)
{
    AssetTagsFlag(result, argc, args, "asset_remove_tags", "asset_remove_tags", [](int32_t i, int32_t k, std::vector<const char*> t) {
        return TagManager::RemoveTags(i, k, std::move(t));
    });
}

ENGINE_BUILTIN(asset_has_tags)
{
    AssetTagsFlag(result, argc, args, "asset_has_tag", "asset_has_tag", [](int32_t i, int32_t k, std::vector<const char*> t) {
        return TagManager::HasTags(i, k, std::move(t), true);
    });
}

ENGINE_BUILTIN(asset_has_any_tag)
{
    AssetTagsFlag(result, argc, args, "asset_has_tag", "asset_has_any_tag", [](int32_t i, int32_t k, std::vector<const char*> t) {
        return TagManager::HasTags(i, k, std::move(t), false);
    });
}

ENGINE_BUILTIN(asset_clear_tags)
{
    RValue_SetReal(result, 0.0);
    if (argc != 1 && argc != 2) {
        Error_Raise("asset_clear_tags() - wrong number of arguments");
        return;
    }
    int32_t index = -1, kind = -1;
    if (!ReadAsset(argc, args, 1, "asset_clear_tags", &index, &kind)) return;
    RValue_SetReal(result, TagManager::ClearTags(index, kind) ? 1.0 : 0.0);
}

ENGINE_BUILTIN(tileset_get_name) { RValue_SetString(result, Background_GetName(QXGI32(args, 0))); }
