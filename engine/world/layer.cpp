// The layer operations: layers of a room by depth, their elements (insert,
// bind, move, unbind, remove), the instances standing on layers, a room's
// binding and release of its layers, and the layer scripts. Records come
// from the pools of layer_pool.cpp; the lists are linked by layer_links.h.
#include "engine/world/layer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/graphics/camera.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_table.h"
#include "engine/world/instance.h"
#include "engine/data/gen8.h"
#include "engine/world/instance_commands.h"
#include "engine/world/layer_links.h"
#include "engine/world/sequence_manager.h"

namespace {

using layer_links::EraseIf;
using layer_links::LinkBefore;
using layer_links::Unlink;

// The shared instance layer scripts run with; made on first use.
CInstance* g_ScriptInstance = nullptr;

void LinkLayerAfter(RoomLayers& rl, CLayer* layer, CLayer* after)
{
    LinkBefore(rl, layer, after ? after->next : rl.first);
}

bool IsDeactivatedInstanceElement(const CLayerElement* element)
{
    const CInstance* instance = Layer_ElementInstance(element);
    return instance && (instance->instanceFlags & INSTFLAG_DEACTIVATED);
}

bool IsActiveInstanceElement(const CLayerElement* element)
{
    const CInstance* instance = Layer_ElementInstance(element);
    return instance && !(instance->instanceFlags & INSTFLAG_DEACTIVATED);
}

void DetachInstance(CInstance* instance)
{
    instance->instanceFlags &= ~INSTFLAG_ON_LAYER;
    instance->layerId = -1;
}

void BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* e)
{
    CInstance* instance = Instance_FindById(e->instanceId);
    if (!instance) return;
    if (instance->instanceFlags & INSTFLAG_ON_LAYER) {
        // Its element on the other layer goes: an instance stands on one layer.
        RoomLayers& rl = Room_Layers(room);
        if (CLayer* other = Layer_FindByID(room, instance->layerId); other && other != layer) {
            for (CLayerElement* o = other->elements.first; o; o = o->next) {
                if (o->kind != LAYER_ELEMENT_INSTANCE || static_cast<CLayerInstanceElement*>(o)->instance != instance)
                    continue;
                Unlink(other->elements, o);
                EraseIf(rl.elementIds, o->id, o);
                EraseIf(rl.instanceElements, instance->id, o);
                if (rl.cachedElement == o) rl.cachedElement = nullptr;
                Layer_ReleaseElement(o);
                break;
            }
        }
        // The map keeps this element for the id.
        rl.instanceElements[instance->id] = e;
    }
    e->instance = instance;
    instance->instanceFlags |= INSTFLAG_ON_LAYER;
    instance->layerId = layer->id;
    e->bound = 1;
}

void MergeLayer(CRoom* room, CLayer* mover, CLayer* into)
{
    RoomLayers& rl = Room_Layers(room);
    for (CLayerElement* e = mover->elements.first; e; e = e->next) {
        e->layer = into;
        if (CInstance* instance = Layer_ElementInstance(e)) instance->layerId = into->id;
    }
    if (mover->elements.first) {
        LayerElementList& list = into->elements;
        mover->elements.first->prev = list.last;
        if (list.last) {
            list.last->next = mover->elements.first;
        } else {
            list.first = mover->elements.first;
        }
        list.last = mover->elements.last;
        list.count += mover->elements.count;
        mover->elements = LayerElementList{};
    }
    Layer_SortDeactivatedLast(into);
    Unlink(rl, mover);
    EraseIf(rl.layerIds, mover->id, mover);
    Layer_ReleaseRecord(mover);
}

} // namespace

// ---- Layers -------------------------------------------------------------------

void Layer_InsertByDepth(CRoom* room, CLayer* layer)
{
    RoomLayers& rl = Room_Layers(room);
    CLayer* before = rl.first;
    while (before && before->depth > layer->depth) before = before->next;
    LinkBefore(rl, layer, before);
    rl.layerIds[layer->id] = layer;
}

CLayer* Layer_New(CRoom* room, int32_t depth, const char* name)
{
    if (!room) return nullptr;
    CLayer* layer = Layer_TakeRecord();
    layer->id = Layer_NewId();
    layer->depth = depth;
    Layer_SetName(layer, name, false);
    Layer_InsertByDepth(room, layer);
    return layer;
}

CLayer* Layer_NewForDepth(CRoom* room, int32_t depth)
{
    CLayer* layer = Layer_New(room, depth, nullptr);
    if (layer) layer->dynamic = true;
    return layer;
}

CLayer* Layer_FindByID(const CRoom* room, int32_t id)
{
    const RoomLayers* rl = Room_GetLayers(room);
    if (!rl) return nullptr;
    auto it = rl->layerIds.find(id);
    return it == rl->layerIds.end() ? nullptr : it->second;
}

CLayer* Layer_FindByName(const CRoom* room, const char* name)
{
    const RoomLayers* rl = Room_GetLayers(room);
    if (!rl || !name) return nullptr;
    for (CLayer* layer = rl->last; layer; layer = layer->prev) {
        if (layer->name && strcasecmp(layer->name, name) == 0) return layer;
    }
    return nullptr;
}

CLayer* Layer_FindByArg(const CRoom* room, const RValue* args, int32_t i)
{
    if (!room) return nullptr;
    if (args[i].Kind() == VALUE_STRING) return Layer_FindByName(room, QXGS(args, i));
    return Layer_FindByID(room, QXGI32(args, i));
}

CInstance* Layer_ElementInstance(const CLayerElement* element)
{
    if (element->kind != LAYER_ELEMENT_INSTANCE) return nullptr;
    const auto* e = static_cast<const CLayerInstanceElement*>(element);
    if (!e->instance) return nullptr;
    return Instance_FindById(e->instanceId) == e->instance ? e->instance : nullptr;
}

CLayerElement* Layer_FindElementByArg(CRoom* room, const RValue* args, int32_t i, uint32_t kind)
{
    if (!room) return nullptr;
    CLayerElement* element = Layer_FindElement(room, QXGI32(args, i), nullptr);
    return element && element->kind == kind ? element : nullptr;
}

CLayer* Layer_FindAtDepth(const CRoom* room, int32_t depth, bool dynamicOnly)
{
    const RoomLayers* rl = Room_GetLayers(room);
    if (!rl) return nullptr;
    for (CLayer* layer = rl->last; layer && layer->depth <= depth; layer = layer->prev) {
        if (layer->depth == depth && (!dynamicOnly || layer->dynamic)) return layer;
    }
    return nullptr;
}

void Layer_Destroy(CRoom* room, int32_t layerId)
{
    CLayer* layer = Layer_FindByID(room, layerId);
    if (!layer || layer->beingDestroyed) return;
    layer->beingDestroyed = true;
    while (CLayerElement* e = layer->elements.first) Layer_RemoveElement(room, layer, e, true);
    RoomLayers& rl = Room_Layers(room);
    Unlink(rl, layer);
    EraseIf(rl.layerIds, layer->id, layer);
    Layer_ReleaseRecord(layer);
}

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (!room || !layer || layer->depth == depth) return;
    RoomLayers& rl = Room_Layers(room);
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old) {
        // Towards the front: after every layer of the new depth or deeper.
        CLayer* before = layer->next;
        while (before && before->depth >= depth) before = before->next;
        if (before == layer->next) return;
        Unlink(rl, layer);
        LinkBefore(rl, layer, before);
        return;
    }
    // Towards the back: ahead of every layer of the new depth.
    CLayer* after = layer->prev;
    while (after && after->depth <= depth) {
        if (merge && after->depth == depth && after->dynamic && layer->dynamic) {
            MergeLayer(room, layer, after);
            return;
        }
        after = after->prev;
    }
    if (after == layer->prev) return;
    Unlink(rl, layer);
    LinkLayerAfter(rl, layer, after);
}

// ---- Elements -----------------------------------------------------------------

CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** outLayer)
{
    if (outLayer) *outLayer = nullptr;
    RoomLayers* rl = Room_GetLayers(room);
    if (!rl) return nullptr;
    CLayerElement* e = rl->cachedElement;
    if (!e || e->id != elementId) {
        auto it = rl->elementIds.find(elementId);
        if (it == rl->elementIds.end()) return nullptr;
        e = it->second;
        rl->cachedElement = e;
    }
    if (outLayer) *outLayer = e->layer;
    return e;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name)
{
    if (!layer || !name) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    }
    return nullptr;
}

void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append)
{
    if (!room || !layer || !element) return;
    element->layer = layer;
    if (append) {
        LinkBefore(layer->elements, element, nullptr);
    } else if (element->kind == LAYER_ELEMENT_INSTANCE) {
        LinkBefore(layer->elements, element, layer->elements.first);
    } else {
        CLayerElement* before = layer->elements.first;
        while (before && IsActiveInstanceElement(before)) before = before->next;
        LinkBefore(layer->elements, element, before);
    }
    RoomLayers& rl = Room_Layers(room);
    rl.elementIds[element->id] = element;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        rl.instanceElements[static_cast<CLayerInstanceElement*>(element)->instanceId] = element;
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bindNow)
{
    if (!room || !layer || !element) return -1;
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
    if (bindNow) Layer_BindElement(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool bindNow,
                                bool createLayer)
{
    if (!room || !element) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, createLayer);
    if (!layer) {
        if (!createLayer) return -1;
        layer = Layer_NewForDepth(room, depth);
    }
    return Layer_AddElement(room, layer, element, bindNow);
}

void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    if (!room || !layer || !element) return;
    RoomLayers& rl = Room_Layers(room);
    EraseIf(rl.elementIds, element->id, element);
    if (rl.cachedElement == element) rl.cachedElement = nullptr;
    // Unlinked before any script runs (a sequence's Clean Up, the Destroy
    // event): a layer destroyed by that script must not find and release
    // this element a second time.
    if (element->layer) Unlink(element->layer->elements, element);
    CInstance* held = Layer_ElementInstance(element);
    Layer_UnbindElement(room, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        EraseIf(rl.instanceElements, e->instanceId, e);
        if (held) DetachInstance(held);
        if (destroyInstance && e->instanceId != LAYER_INSTANCE_ID_KEEP) {
            CInstance* target = Instance_FindById(e->instanceId);
            if (target && !(target->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED))) {
                Command_InstanceDestroy(target);
            }
        }
    }
    Layer_ReleaseElement(element);
}

void Layer_DestroyElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, elementId, &layer);
    if (!element || !layer) return;
    // The Destroy event may destroy the layer (its record may even hold a
    // new layer by now): look it up again by id.
    const int32_t layerId = layer->id;
    Layer_RemoveElement(room, layer, element, destroyInstance);
    layer = Layer_FindByID(room, layerId);
    if (destroyEmptyDynamicLayer && layer && layer->dynamic && layer->elements.count == 0) {
        Layer_Destroy(room, layerId);
    }
}

void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (!room || !layer || !element || element->bound) return;
    switch (element->kind) {
    case LAYER_ELEMENT_INSTANCE: BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element)); break;
    case LAYER_ELEMENT_OLD_TILEMAP:
        Layer_BuildTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
        element->bound = 1;
        break;
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = static_cast<CLayerSequenceElement*>(element);
        if (!SequenceManager_CreateElementInstance(room, e)) {
            g_ErrorConsole.Output("Couldn't create new sequence instance for layer element\n");
            return;
        }
        Room_Layers(room).sequenceElements.push_back(e->id);
        element->bound = 1;
        break;
    }
    case LAYER_ELEMENT_BACKGROUND:
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_TILEMAP:
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
    case LAYER_ELEMENT_TILE: element->bound = 1; break;
    default: break;
    }
}

void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* to)
{
    if (!room || !element || !to || element->layer == to) return;
    if (element->layer) Unlink(element->layer->elements, element);
    CInstance* held = Layer_ElementInstance(element);
    if (held) {
        held->layerId = to->id;
        held->instanceFlags |= INSTFLAG_ON_LAYER;
    }
    // Re-entering the maps is harmless: they already hold the element.
    Layer_InsertElement(room, to, element, false);
    if (held) Layer_PlaceInstanceElement(room, held);
}

void Layer_UnbindElement(CRoom* room, CLayerElement* element)
{
    if (!room || !element || !element->bound) return;
    // Cleared first: the Clean Up a release runs may remove the element,
    // whose removal must not release it a second time.
    element->bound = 0;
    switch (element->kind) {
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        if (CInstance* instance = Layer_ElementInstance(e)) DetachInstance(instance);
        e->instance = nullptr;
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: Layer_ReleaseTileBlocks(static_cast<CLayerOldTilemapElement*>(element)); break;
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = static_cast<CLayerSequenceElement*>(element);
        std::vector<int32_t>& ids = Room_Layers(room).sequenceElements;
        std::erase(ids, e->id);
        SequenceManager_DestroyElementInstance(room, e);
        break;
    }
    default: break;
    }
}

// ---- Instances on layers --------------------------------------------------------

void Layer_AddInstance(CRoom* room, CInstance* instance)
{
    if (!Layer_SystemActive() || !room || !instance || (instance->instanceFlags & INSTFLAG_ON_LAYER)) return;
    if (instance->layerId != -1) {
        if (CLayer* layer = Layer_FindByID(room, instance->layerId)) {
            Layer_InsertInstance(room, layer, instance);
            return;
        }
    }
    // A stored element waiting for this instance takes it where it stands,
    // without leaving an empty dynamic layer behind.
    if (const RoomLayers* rl = Room_GetLayers(room)) {
        auto it = rl->instanceElements.find(instance->id);
        if (it != rl->instanceElements.end() && it->second->layer) {
            Layer_InsertInstance(room, it->second->layer, instance);
            return;
        }
    }
    const int32_t depth = Real_TruncateToInt32(instance->depth);
    CLayer* layer = Layer_FindAtDepth(room, depth, true);
    if (!layer) layer = Layer_NewForDepth(room, depth);
    Layer_InsertInstance(room, layer, instance);
}

void Layer_InsertInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (!room || !layer || !instance || (instance->instanceFlags & INSTFLAG_ON_LAYER)) return;
    RoomLayers& rl = Room_Layers(room);
    CLayerInstanceElement* e = nullptr;
    if (auto it = rl.instanceElements.find(instance->id); it != rl.instanceElements.end()) {
        e = static_cast<CLayerInstanceElement*>(it->second);
        if (e->instance) {
            g_ErrorConsole.Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
            return;
        }
    }
    const bool reused = e != nullptr;
    if (!e) {
        e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        e->id = Layer_NextElementId();
        e->instanceId = instance->id;
    }
    // A reused element stays where it stands: the instance takes that layer.
    CLayer* home = reused && e->layer ? e->layer : layer;
    e->instance = instance;
    instance->instanceFlags |= INSTFLAG_ON_LAYER;
    instance->layerId = home->id;
    instance->depth = float(home->depth);
    e->bound = 1;
    if (!reused) {
        Layer_InsertElement(room, layer, e, (instance->instanceFlags & INSTFLAG_IN_DEACTIVATED_LIST) != 0);
    } else if (instance->instanceFlags & INSTFLAG_DEACTIVATED) {
        Layer_PlaceInstanceElement(room, instance);
    }
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !(instance->instanceFlags & INSTFLAG_ON_LAYER)) return;
    CLayer* layer = Layer_FindByID(room, instance->layerId);
    if (!layer) {
        DetachInstance(instance);
        return;
    }
    RoomLayers& rl = Room_Layers(room);
    auto it = rl.instanceElements.find(instance->id);
    CLayerElement* e = it == rl.instanceElements.end() ? nullptr : it->second;
    if (!e || e->layer != layer) {
        g_ErrorConsole.Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                              instance->layerId);
        return;
    }
    EraseIf(rl.elementIds, e->id, e);
    rl.instanceElements.erase(it);
    Unlink(layer->elements, e);
    if (rl.cachedElement == e) rl.cachedElement = nullptr;
    Layer_ReleaseElement(e);
    DetachInstance(instance);
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance)
{
    if (!room || !instance || !(instance->instanceFlags & INSTFLAG_ON_LAYER)) return;
    CLayer* layer = Layer_FindByID(room, instance->layerId);
    if (!layer) return;
    const int32_t depth = Real_TruncateToInt32(instance->depth);
    if (depth == layer->depth) return;
    // A dynamic layer holding only this instance follows it for small moves.
    if (std::fabs(instance->depth - float(layer->depth)) < 20.0f && layer->dynamic && layer->elements.count == 1) {
        if (Layer_ElementInstance(layer->elements.first) == instance) Layer_SetDepth(room, layer, depth, true);
        return;
    }
    const float keep = instance->depth;
    Layer_RemoveInstance(room, instance);
    instance->layerId = -1;
    instance->depth = keep;
    Layer_AddInstance(room, instance);
}

void Layer_PlaceInstanceElement(CRoom* room, CInstance* instance)
{
    if (!Layer_SystemActive() || !room || !instance || !(instance->instanceFlags & INSTFLAG_ON_LAYER)) return;
    CLayer* layer = Layer_FindByID(room, instance->layerId);
    RoomLayers* rl = Room_GetLayers(room);
    if (!layer || !rl) return;
    auto it = rl->instanceElements.find(instance->id);
    if (it == rl->instanceElements.end() || it->second->layer != layer) return;
    CLayerElement* e = it->second;
    Unlink(layer->elements, e);
    LinkBefore(layer->elements, e, (instance->instanceFlags & INSTFLAG_DEACTIVATED) ? nullptr : layer->elements.first);
}

void Layer_SortDeactivatedLast(CLayer* layer)
{
    if (!layer) return;
    CLayerElement* prev = nullptr;
    for (CLayerElement* e = layer->elements.last; e; e = prev) {
        prev = e->prev;
        if (!IsDeactivatedInstanceElement(e)) continue;
        Unlink(layer->elements, e);
        LinkBefore(layer->elements, e, nullptr);
    }
}

// ---- Rooms --------------------------------------------------------------------

namespace {

// The ids of the room's elements, layers in list order from the front-most,
// each layer's elements in list order. Binding and unbinding can run scripts
// (a sequence's instances, its Clean Up) that destroy elements or whole
// layers, so those walks go by id, not by link.
std::vector<int32_t> ElementIdsInOrder(const RoomLayers& rl)
{
    std::vector<int32_t> ids;
    for (const CLayer* layer = rl.last; layer; layer = layer->prev) {
        for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
    }
    return ids;
}

} // namespace

void Room_BindLayers(CRoom* room)
{
    RoomLayers* rl = Room_GetLayers(room);
    if (rl) {
        for (int32_t id : ElementIdsInOrder(*rl)) {
            CLayer* layer = nullptr;
            if (CLayerElement* e = Layer_FindElement(room, id, &layer)) Layer_BindElement(room, layer, e);
        }
    }
    for (InstanceList* list : {&room->activeInstances, &room->deactivatedInstances}) {
        CInstance* next = nullptr;
        for (CInstance* instance = list->head; instance; instance = next) {
            next = instance->roomNext;
            Layer_AddInstance(room, instance);
        }
    }
    if ((rl = Room_GetLayers(room))) {
        for (CLayer* layer = rl->first; layer; layer = layer->next) Layer_SortDeactivatedLast(layer);
    }
}

void Room_CleanupLayerElements(CRoom* room)
{
    if (RoomLayers* rl = Room_GetLayers(room)) {
        for (int32_t id : ElementIdsInOrder(*rl)) Layer_UnbindElement(room, Layer_FindElement(room, id, nullptr));
    }
    Layer_ReleaseScriptInstance();
}

void Room_FreeLayers(CRoom* room)
{
    if (!room->layers) return;
    RoomLayers& rl = *room->layers;
    // Each layer and element leaves the lists and maps before an unbind can
    // run a script, so that script finds neither.
    while (CLayer* layer = rl.first) {
        Unlink(rl, layer);
        EraseIf(rl.layerIds, layer->id, layer);
        while (CLayerElement* e = layer->elements.first) {
            Unlink(layer->elements, e);
            EraseIf(rl.elementIds, e->id, e);
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                EraseIf(rl.instanceElements, static_cast<CLayerInstanceElement*>(e)->instanceId, e);
            }
            if (rl.cachedElement == e) rl.cachedElement = nullptr;
            if (e->bound) Layer_UnbindElement(room, e);
            Layer_ReleaseElement(e);
        }
        Layer_ReleaseRecord(layer);
    }
    delete room->layers;
    room->layers = nullptr;
}

// ---- Scripts ------------------------------------------------------------------

namespace {

void StoreScript(CLayer* layer, RValue& slot, const RValue& value, const char* name)
{
    if (!CheckScriptReference(value, name)) return;
    if (value.Kind() == VALUE_OBJECT && !layer->proxy) layer->proxy = new Layer_GCProxy(layer);
    // The proxy is the container of the store's write barrier.
    GCContextScope container(layer->proxy);
    slot = value;
}

} // namespace

void Layer_SetBeginScript(CLayer* layer, const RValue& value)
{
    if (layer) StoreScript(layer, layer->beginScript, value, "layer_script_begin");
}

void Layer_SetEndScript(CLayer* layer, const RValue& value)
{
    if (layer) StoreScript(layer, layer->endScript, value, "layer_script_end");
}

bool Layer_IsScript(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return value.val >= 0.0 && Real_TruncateToInt32(value.val) >= 0;
    case VALUE_INT32: return value.v32 >= 0;
    case VALUE_INT64: return value.v64 >= 0;
    case VALUE_OBJECT: return value.pObj && value.pObj->kind == OBJECT_KIND_METHOD;
    default: return false;
    }
}

CInstance* Layer_GetScriptInstance()
{
    if (!g_ScriptInstance) g_ScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    return g_ScriptInstance;
}

bool Layer_HasScriptInstance()
{
    return g_ScriptInstance != nullptr;
}

void Layer_ReleaseScriptInstance()
{
    delete g_ScriptInstance;
    g_ScriptInstance = nullptr;
}

CRoom* Layer_GetTargetRoom()
{
    if (Layer_TargetRoom != -1) {
        if (CRoom* room = Room_Get(Layer_TargetRoom)) return room;
    }
    return g_RunRoom;
}
