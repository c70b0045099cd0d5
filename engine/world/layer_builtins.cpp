// The layer built-ins: finding, creating, changing and destroying layers,
// moving elements between layers, instances on layers and their activation
// by layer, the forced draw depth and the layer target room. Every routine
// sets its first result, checks its argument count (a wrong count raises the
// row's message), then sets its not-found result and acts on
// Layer_GetTargetRoom. A layer argument is a name (a string, compared
// ignoring case) or an id. "Console" lines go to g_ErrorConsole and the
// routine returns; runtime errors go through Error_Raise, and every routine
// stops after it (it returns while errors are silenced). Main thread only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/world/asset_builtins.h"
#include "engine/world/instance.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

namespace {

void SetArray(RValue* result, const std::vector<int32_t>& ids)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int64_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) array->items[i] = RValue(ids[i]);
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
}

// ---- Layer settings and queries ---------------------------------------------------

// One layer argument: first before the count check, notFound after it;
// act runs on the layer found, missing (when given) is printed otherwise.
template <typename Act>
void OnLayer(RValue* result, int32_t argc, const RValue* args, int32_t expected, const char* countMessage,
             double first, double notFound, const char* missing, Act act)
{
    RValue_SetReal(result, first);
    if (!Arg_CountIs(argc, expected, countMessage)) return;
    RValue_SetReal(result, notFound);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        if (missing) g_ErrorConsole.Output("%s", missing);
        return;
    }
    act(room, layer);
}

void F_layer_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_exists() - wrong number of arguments", 0, 0, nullptr,
            [result](CRoom*, CLayer*) { RValue_SetReal(result, 1.0); });
}

void F_layer_get_id(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_get_id() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (const CLayer* layer = Layer_FindByName(room, QXGS(args, 0))) RValue_SetReal(result, double(layer->id));
}

void F_layer_get_name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_name() - wrong number of arguments", -1, -1, nullptr,
            [result](CRoom*, CLayer* layer) {
                RValue_Release(result);
                RValue_SetString(result, layer->name ? layer->name : "");
            });
}

void F_layer_get_depth(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_depth() - wrong number of arguments", -1, -1,
            "layer_get_depth() - layer not found in current room\n",
            [result](CRoom*, CLayer* layer) { RValue_SetReal(result, double(layer->depth)); });
}

void F_layer_get_visible(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_visible() - wrong number of arguments", 0, 0,
            "layer_get_visible() - could not find specified layer in current room\n",
            [result](CRoom*, CLayer* layer) { RValue_SetReal(result, layer->visible ? 1.0 : 0.0); });
}

void F_layer_set_visible(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 2, "layer_set_visible() - wrong number of arguments", -1, -1,
            "layer_set_visible() - could not find specified layer in current room\n",
            [args](CRoom*, CLayer* layer) { layer->visible = QXGB(args, 1); });
}

// A float field setter (result -1, silent when missing).
template <float CLayer::*Field>
void SetFloat(RValue* result, int32_t argc, const RValue* args, const char* countMessage)
{
    OnLayer(result, argc, args, 2, countMessage, -1, -1, nullptr,
            [args](CRoom*, CLayer* layer) { layer->*Field = QXGF(args, 1); });
}

template <float CLayer::*Field>
void GetFloat(RValue* result, int32_t argc, const RValue* args, const char* countMessage)
{
    OnLayer(result, argc, args, 1, countMessage, 0, 0, nullptr,
            [result](CRoom*, CLayer* layer) { RValue_SetReal(result, double(layer->*Field)); });
}

void F_layer_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFloat<&CLayer::xOffset>(result, argc, args, "layer_x() - wrong number of arguments");
}

void F_layer_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFloat<&CLayer::yOffset>(result, argc, args, "layer_y() - wrong number of arguments");
}

void F_layer_hspeed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFloat<&CLayer::hSpeed>(result, argc, args, "layer_hspeed() - wrong number of arguments");
}

void F_layer_vspeed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFloat<&CLayer::vSpeed>(result, argc, args, "layer_vspeed() - wrong number of arguments");
}

void F_layer_get_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFloat<&CLayer::xOffset>(result, argc, args, "layer_get_x() - wrong number of arguments");
}

void F_layer_get_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFloat<&CLayer::yOffset>(result, argc, args, "layer_get_y() - wrong number of arguments");
}

void F_layer_get_hspeed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFloat<&CLayer::hSpeed>(result, argc, args, "layer_get_hspeed() - wrong number of arguments");
}

void F_layer_get_vspeed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFloat<&CLayer::vSpeed>(result, argc, args, "layer_get_vspeed() - wrong number of arguments");
}

void F_layer_shader(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 2, "layer_shader() - wrong number of arguments", -1, -1, nullptr,
            [args](CRoom*, CLayer* layer) { layer->shader = QXGI32(args, 1); });
}

void F_layer_get_shader(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_shader() - wrong number of arguments", -1, -1, nullptr,
            [result](CRoom*, CLayer* layer) { RValue_SetReal(result, double(layer->shader)); });
}

// Stores through the checked setter; a stored script needs the shared
// instance layer scripts run with.
void SetScript(RValue* result, int32_t argc, const RValue* args, bool begin)
{
    OnLayer(result, argc, args, 2,
            begin ? "layer_script_begin() - wrong number of arguments" : "layer_script_end() - wrong number of arguments",
            -1, -1, nullptr, [args, begin](CRoom*, CLayer* layer) {
                if (begin) Layer_SetBeginScript(layer, args[1]);
                else Layer_SetEndScript(layer, args[1]);
                const RValue& stored = begin ? layer->beginScript : layer->endScript;
                if (Layer_IsScript(stored) && !Layer_HasScriptInstance()) Layer_GetScriptInstance();
            });
}

void F_layer_script_begin(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetScript(result, argc, args, true);
}

void F_layer_script_end(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetScript(result, argc, args, false);
}

void F_layer_get_script_begin(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_script_begin() - wrong number of arguments", -1, -1, nullptr,
            [result](CRoom*, CLayer* layer) { *result = layer->beginScript; });
}

void F_layer_get_script_end(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_script_end() - wrong number of arguments", -1, -1, nullptr,
            [result](CRoom*, CLayer* layer) { *result = layer->endScript; });
}

void F_layer_depth(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 2, "layer_depth() - wrong number of parameters", -1, -1,
            "layer_depth() - can't find specified layer\n", [args](CRoom* room, CLayer* layer) {
                const int32_t depth = QXGI32(args, 1);
                if (layer->depth == depth) return;
                Layer_SetDepth(room, layer, depth, false);
                for (CLayerElement* e = layer->elements.first; e; e = e->next) {
                    CInstance* instance = Layer_ElementInstance(e);
                    if (!instance) continue;
                    instance->depth = float(depth);
                    List_AddUnique(&g_InstanceRunLists.depthChanged, instance);
                }
            });
}

// ---- Layers and their elements ----------------------------------------------------

void F_layer_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (argc < 1) {
        Error_Raise("%s", "layer_create() - must have at least 1 argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t depth = QXGI32(args, 0);
    const char* name = argc >= 2 ? QXGS(args, 1) : nullptr;
    CLayer* layer = Layer_New(room, depth, name);
    if (!layer) {
        Error_Raise("%s", "layer_create() - can't create layer");
        return;
    }
    if (!name) {
        // "_layer_" and at most 8 hex digits fit the 16 bytes.
        char fallback[16];
        std::snprintf(fallback, sizeof fallback, "%s_%x", "_layer", uint32_t(layer->id));
        Layer_SetName(layer, fallback, false);
    }
    RValue_SetReal(result, double(layer->id));
}

void F_layer_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_destroy() - wrong number of arguments", -1, -1,
            "layer_destroy() - layer not found in current room\n",
            [](CRoom* room, CLayer* layer) { Layer_Destroy(room, layer->id); });
}

void F_layer_destroy_instances(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_destroy_instances() - takes one argument", -1, -1,
            "layer_destroy_instances() - can't find specified layer\n", [](CRoom* room, CLayer* layer) {
                // Destroy events may change the list or destroy the layer:
                // the walk goes by id and finds each element again.
                const int32_t layerId = layer->id;
                std::vector<int32_t> ids;
                for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
                    if (e->kind == LAYER_ELEMENT_INSTANCE) ids.push_back(e->id);
                }
                for (int32_t id : ids) {
                    CLayer* owner = nullptr;
                    CLayerElement* e = Layer_FindElement(room, id, &owner);
                    if (e && owner && owner->id == layerId && Layer_FindByID(room, layerId) == owner) {
                        Layer_RemoveElement(room, owner, e, true);
                    }
                }
            });
}

void F_layer_get_all(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    std::vector<int32_t> ids;
    // The room keeps the deepest first: walked back, depths ascend.
    if (const RoomLayers* rl = Room_GetLayers(room)) {
        for (const CLayer* layer = rl->last; layer; layer = layer->prev) {
            if (!layer->dynamic) ids.push_back(layer->id);
        }
    }
    SetArray(result, ids);
}

void F_layer_get_id_at_depth(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    const int32_t depth = QXGI32(args, 0);
    std::vector<int32_t> ids;
    if (const RoomLayers* rl = Room_GetLayers(Layer_GetTargetRoom())) {
        for (const CLayer* layer = rl->last; layer; layer = layer->prev) {
            if (!layer->dynamic && layer->depth == depth) ids.push_back(layer->id);
        }
    }
    if (ids.empty()) ids.push_back(-1);
    SetArray(result, ids);
}

void F_layer_get_all_elements(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "layer_get_all_elements() - takes one argument", -1, -1,
            "layer_get_all_elements() - can't find specified layer\n", [result](CRoom*, CLayer* layer) {
                std::vector<int32_t> ids;
                for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
                SetArray(result, ids);
            });
}

// The element of argument 0 with its layer, printing the row's lines
// ("<name>() - room is invalid\n", "... can't find specified element\n").
CLayerElement* ElementArg(const char* name, const RValue* args, CRoom** outRoom)
{
    CRoom* room = Layer_GetTargetRoom();
    *outRoom = room;
    if (!room) {
        g_ErrorConsole.Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* element = Layer_FindElement(room, QXGI32(args, 0), nullptr);
    if (!element) g_ErrorConsole.Output("%s() - can't find specified element\n", name);
    return element;
}

void F_layer_get_element_layer(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = nullptr;
    const CLayerElement* element = ElementArg("layer_get_element_layer", args, &room);
    if (!element) return;
    if (!element->layer) {
        g_ErrorConsole.Output("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    RValue_SetReal(result, double(element->layer->id));
}

void F_layer_get_element_type(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = nullptr;
    if (const CLayerElement* element = ElementArg("layer_get_element_type", args, &room)) {
        RValue_SetReal(result, double(element->kind));
    }
}

void F_layer_element_move(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = nullptr;
    CLayerElement* element = ElementArg("layer_element_move", args, &room);
    if (!element) return;
    CLayer* target = Layer_FindByID(room, QXGI32(args, 1));
    if (!target) {
        g_ErrorConsole.Output("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, element, target);
}

void F_layer_instance_get_instance(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -4.0);
    if (!Arg_CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const CLayerElement* element = Layer_FindElement(room, QXGI32(args, 0), nullptr);
    if (element && element->kind == LAYER_ELEMENT_INSTANCE) {
        RValue_SetReal(result, double(static_cast<const CLayerInstanceElement*>(element)->instanceId));
    }
}

// ---- Instances on layers ---------------------------------------------------------

// A room that is not running: the instance's stored element (if any) leaves
// its layer and a new unbound element for the id joins layer.
void AddStoredInstance(CRoom* room, CLayer* layer, int32_t instanceId)
{
    RoomLayers& rl = Room_Layers(room);
    if (auto it = rl.instanceElements.find(instanceId); it != rl.instanceElements.end()) {
        CLayerElement* old = it->second;
        CLayer* owner = old->layer ? Layer_FindByID(room, old->layer->id) : nullptr;
        if (!owner || owner != old->layer) {
            g_ErrorConsole.Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                                  old->layer ? old->layer->id : -1);
            return;
        }
        const int32_t ownerId = owner->id;
        Layer_RemoveElement(room, owner, old, false);
        // The target itself is never destroyed here: it is about to be filled.
        if (owner != layer && owner->dynamic && owner->elements.count == 0) Layer_Destroy(room, ownerId);
    }
    auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
    e->id = Layer_NextElementId();
    e->instanceId = instanceId;
    Layer_InsertElement(room, layer, e, false);
}

void F_layer_add_instance(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        Error_Raise("%s", "layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = QXGI32(args, 1);
    if (room != g_RunRoom) {
        AddStoredInstance(room, layer, id);
        return;
    }
    CInstance* instance = Instance_FindById(id);
    if (!instance) {
        Error_Raise("%s", "layer_add_instance() - could not find specified instance");
        return;
    }
    // Already there: taking it off could destroy the emptied dynamic layer.
    if ((instance->instanceFlags & INSTFLAG_ON_LAYER) && instance->layerId == layer->id) return;
    Layer_RemoveInstance(room, instance);
    Layer_InsertInstance(room, layer, instance);
}

void F_layer_has_instance(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 2, "layer_has_instance() - wrong number of arguments", -1, -1,
            "layer_has_instance() - could not find specified layer in current room\n",
            [result, args](CRoom*, CLayer* layer) {
                const int32_t value = QXGI32(args, 1);
                if (value >= OBJECT_INDEX_LIMIT) {
                    const CInstance* instance = Instance_FindById(value);
                    if (!instance) {
                        g_ErrorConsole.Output("layer_has_instance() - could not find specified instance\n");
                        return;
                    }
                    if ((instance->instanceFlags & INSTFLAG_ON_LAYER) && instance->layerId == layer->id) {
                        RValue_SetReal(result, 1.0);
                    }
                    return;
                }
                for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
                    const CInstance* instance = Layer_ElementInstance(e);
                    if (instance && (instance->objectIndex == value || Object_IsChildOf(instance->objectDef, value))) {
                        RValue_SetReal(result, 1.0);
                        return;
                    }
                }
            });
}

void F_instance_activate_layer(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "instance_activate_layer() - wrong number of arguments", 0, 0, nullptr,
            [](CRoom*, CLayer* layer) {
                // Deactivated instances' elements stand last: the walk back
                // meets all of them before the first active one.
                for (CLayerElement* e = layer->elements.last; e; e = e->prev) {
                    CInstance* instance = Layer_ElementInstance(e);
                    if (!instance) continue;
                    if (!(instance->instanceFlags & INSTFLAG_DEACTIVATED)) break;
                    instance->SetDeactivated(false);
                    List_AddUnique(&g_InstanceRunLists.activationChanged, instance);
                }
            });
}

void F_instance_deactivate_layer(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OnLayer(result, argc, args, 1, "instance_deactivate_layer() - wrong number of arguments", 0, 0, nullptr,
            [](CRoom*, CLayer* layer) {
                for (CLayerElement* e = layer->elements.first; e; e = e->next) {
                    CInstance* instance = Layer_ElementInstance(e);
                    if (!instance) continue;
                    if (instance->instanceFlags & INSTFLAG_DEACTIVATED) break;
                    instance->SetDeactivated(true);
                    List_AddUnique(&g_InstanceRunLists.activationChanged, instance);
                }
            });
}

// ---- Forced depth and target room --------------------------------------------------

// The draw depth range of the renderer.
constexpr int32_t kDepthLimit = 16000;

void F_layer_force_draw_depth(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    Layer_DepthOverride.forced = QXGB(args, 0);
    Layer_DepthOverride.depth = float(std::clamp(QXGI32(args, 1), -kDepthLimit, kDepthLimit));
}

void F_layer_is_draw_depth_forced(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 0, "layer_is_draw_depth_forced() - wrong number of arguments")) return;
    RValue_SetReal(result, Layer_DepthOverride.forced ? 1.0 : 0.0);
}

void F_layer_get_forced_depth(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 0, "layer_get_forced_depth() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Layer_DepthOverride.depth));
}

void F_layer_set_target_room(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_CountIs(argc, 1, "layer_set_target_room() - wrong number of arguments")) return;
    Layer_TargetRoom = QXGI32(args, 0);
}

void F_layer_get_target_room(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 0, "layer_get_target_room() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Layer_TargetRoom));
}

void F_layer_reset_target_room(RValue*, CInstance*, CInstance*, int32_t argc, RValue*)
{
    if (!Arg_CountIs(argc, 0, "layer_reset_target_room() - wrong number of arguments")) return;
    Layer_TargetRoom = -1;
}

} // namespace

void Layer_RegisterFunctions()
{
    Function_Add("layer_get_id", F_layer_get_id, 1, true);
    Function_Add("layer_get_id_at_depth", F_layer_get_id_at_depth, 1, true);
    Function_Add("layer_get_depth", F_layer_get_depth, 1, true);
    Function_Add("layer_create", F_layer_create, 2, true);
    Function_Add("layer_destroy", F_layer_destroy, 1, true);
    Function_Add("layer_destroy_instances", F_layer_destroy_instances, 1, true);
    Function_Add("layer_add_instance", F_layer_add_instance, 2, true);
    Function_Add("layer_has_instance", F_layer_has_instance, 2, true);
    Function_Add("layer_set_visible", F_layer_set_visible, 2, true);
    Function_Add("layer_get_visible", F_layer_get_visible, 1, true);
    Function_Add("layer_exists", F_layer_exists, 1, true);
    Function_Add("layer_x", F_layer_x, 2, true);
    Function_Add("layer_y", F_layer_y, 2, true);
    Function_Add("layer_get_x", F_layer_get_x, 1, true);
    Function_Add("layer_get_y", F_layer_get_y, 1, true);
    Function_Add("layer_hspeed", F_layer_hspeed, 2, true);
    Function_Add("layer_vspeed", F_layer_vspeed, 2, true);
    Function_Add("layer_get_hspeed", F_layer_get_hspeed, 1, true);
    Function_Add("layer_get_vspeed", F_layer_get_vspeed, 1, true);
    Function_Add("layer_script_begin", F_layer_script_begin, 2, true);
    Function_Add("layer_script_end", F_layer_script_end, 2, true);
    Function_Add("layer_shader", F_layer_shader, 2, true);
    Function_Add("layer_get_script_begin", F_layer_get_script_begin, 1, true);
    Function_Add("layer_get_script_end", F_layer_get_script_end, 1, true);
    Function_Add("layer_get_shader", F_layer_get_shader, 1, true);
    Function_Add("layer_set_target_room", F_layer_set_target_room, 1, true);
    Function_Add("layer_get_target_room", F_layer_get_target_room, 0, true);
    Function_Add("layer_reset_target_room", F_layer_reset_target_room, 0, true);
    Function_Add("layer_get_all", F_layer_get_all, 0, true);
    Function_Add("layer_get_all_elements", F_layer_get_all_elements, 1, true);
    Function_Add("layer_get_name", F_layer_get_name, 1, true);
    Function_Add("layer_depth", F_layer_depth, 2, true);
    Function_Add("layer_get_element_layer", F_layer_get_element_layer, 1, true);
    Function_Add("layer_get_element_type", F_layer_get_element_type, 1, true);
    Function_Add("layer_element_move", F_layer_element_move, 2, true);
    Function_Add("layer_force_draw_depth", F_layer_force_draw_depth, 2, true);
    Function_Add("layer_is_draw_depth_forced", F_layer_is_draw_depth_forced, 0, true);
    Function_Add("layer_get_forced_depth", F_layer_get_forced_depth, 0, true);
    Function_Add("instance_activate_layer", F_instance_activate_layer, 1, true);
    Function_Add("instance_deactivate_layer", F_instance_deactivate_layer, 1, true);
    Function_Add("layer_instance_get_instance", F_layer_instance_get_instance, 1, true);
    Function_Add("tileset_get_name", F_tileset_get_name, 1, true);
}
