// The sequence element built-ins (layer_sequence_*, sequence_instance_exists):
// placement setters and getters on the element, controls and queries on the
// sequence instance behind it. They follow the layer built-ins' conventions
// (first result, count check, Layer_GetTargetRoom); controls on an element
// that is missing, of another kind or without a live instance change and
// print nothing. Main thread only.
#include <algorithm>
#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/console.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/world/sequence_builtins.h"
#include "engine/world/sequence_manager.h"

namespace {

CLayerSequenceElement* ElementOf(const RValue* args)
{
    return static_cast<CLayerSequenceElement*>(
        Layer_FindElementByArg(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE));
}

CSequenceInstance* InstanceOf(const RValue* args)
{
    const CLayerSequenceElement* element = ElementOf(args);
    return element ? g_SequenceManager.GetInstance(element->instanceId) : nullptr;
}

void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
    result->flags = 0;
}

// The placement setters: the value and the override bit, or the message.
void Place(RValue* result, int32_t argc, const RValue* args, const char* name, float CLayerSequenceElement::*field,
           int32_t bit)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 2, name)) return;
    CLayerSequenceElement* element = ElementOf(args);
    if (!element) {
        g_ErrorConsole.Output("%s() - invalid sequence element specified", name);
        return;
    }
    element->*field = QXGF(args, 1);
    element->overrides |= bit;
}

template <typename Read>
void GetElement(RValue* result, int32_t argc, const RValue* args, const char* name, Read read)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 1, name)) return;
    if (const CLayerSequenceElement* element = ElementOf(args)) RValue_SetReal(result, read(*element));
}

template <typename Read>
void GetInstance(RValue* result, int32_t argc, const RValue* args, const char* name, double missing, Read read)
{
    RValue_SetReal(result, missing);
    if (!Arg_CountIsNamed(argc, 1, name)) return;
    if (CSequenceInstance* instance = InstanceOf(args)) read(result, instance);
}

template <typename Change>
void Control(RValue* result, int32_t argc, const RValue* args, const char* name, int32_t count, Change change)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, count, name)) return;
    if (CSequenceInstance* instance = InstanceOf(args)) change(instance);
}

#define BUILTIN(name) void F_##name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)

BUILTIN(layer_sequence_create)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        Error_Raise("%s", "layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    const CSequence* sequence = Sequence_FromValue(args[3]);
    if (!sequence) {
        Error_Raise("%s", "layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    CLayerSequenceElement* element = Layer_NewSequenceElement();
    element->x = float(QXGR(args, 1));
    element->y = float(QXGR(args, 2));
    element->sequenceIndex = sequence->index;
    RValue_SetReal(result, double(Layer_AddElement(room, layer, element, room == g_RunRoom)));
}

BUILTIN(layer_sequence_destroy)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const int32_t id = QXGI32(args, 0);
    if (CSequenceInstance* instance = InstanceOf(args)) SequenceInstance_PerformEvent(instance, 1, 0);
    // The Destroy event may have removed the element or changed room.
    if (CRoom* again = Layer_GetTargetRoom()) Layer_DestroyElement(again, id, true, false);
}

BUILTIN(layer_sequence_exists)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_CountIsNamed(argc, 2, "layer_sequence_exists")) return;
    const CLayer* layer = Layer_FindByArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const int32_t id = QXGI32(args, 1);
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->id == id) {
            RValue_SetReal(result, e->kind == LAYER_ELEMENT_SEQUENCE ? 1.0 : 0.0);
            return;
        }
    }
}

BUILTIN(layer_sequence_x) { Place(result, argc, args, "layer_sequence_x", &CLayerSequenceElement::x, SEQUENCE_OVERRIDE_POSITION); }
BUILTIN(layer_sequence_y) { Place(result, argc, args, "layer_sequence_y", &CLayerSequenceElement::y, SEQUENCE_OVERRIDE_POSITION); }
BUILTIN(layer_sequence_xscale)
{
    Place(result, argc, args, "layer_sequence_xscale", &CLayerSequenceElement::xScale, SEQUENCE_OVERRIDE_SCALE);
}
BUILTIN(layer_sequence_yscale)
{
    Place(result, argc, args, "layer_sequence_yscale", &CLayerSequenceElement::yScale, SEQUENCE_OVERRIDE_SCALE);
}
BUILTIN(layer_sequence_angle)
{
    Place(result, argc, args, "layer_sequence_angle", &CLayerSequenceElement::angle, SEQUENCE_OVERRIDE_ROTATION);
}

BUILTIN(layer_sequence_get_x) { GetElement(result, argc, args, "layer_sequence_get_x", [](const CLayerSequenceElement& e) { return e.x; }); }
BUILTIN(layer_sequence_get_y) { GetElement(result, argc, args, "layer_sequence_get_y", [](const CLayerSequenceElement& e) { return e.y; }); }
BUILTIN(layer_sequence_get_xscale)
{
    GetElement(result, argc, args, "layer_sequence_get_xscale", [](const CLayerSequenceElement& e) { return e.xScale; });
}
BUILTIN(layer_sequence_get_yscale)
{
    GetElement(result, argc, args, "layer_sequence_get_yscale", [](const CLayerSequenceElement& e) { return e.yScale; });
}
BUILTIN(layer_sequence_get_angle)
{
    GetElement(result, argc, args, "layer_sequence_get_angle", [](const CLayerSequenceElement& e) { return e.angle; });
}

BUILTIN(layer_sequence_headpos)
{
    Control(result, argc, args, "layer_sequence_headpos", 2, [args](CSequenceInstance* instance) {
        float head = std::max(QXGF(args, 1), 0.0f);
        if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence))
            head = std::min(head, sequence->length);
        instance->headPosition = head;
        instance->previousHeadPosition = head;
    });
}

BUILTIN(layer_sequence_headdir)
{
    Control(result, argc, args, "layer_sequence_headdir", 2, [args](CSequenceInstance* instance) {
        const float direction = QXGF(args, 1);
        if (direction > 0.0f) instance->headDirection = 1.0f;
        if (direction < 0.0f) instance->headDirection = -1.0f;
    });
}

BUILTIN(layer_sequence_speedscale)
{
    Control(result, argc, args, "layer_sequence_speedscale", 2,
            [args](CSequenceInstance* instance) { instance->speedScale = QXGF(args, 1); });
}

BUILTIN(layer_sequence_pause)
{
    Control(result, argc, args, "layer_sequence_pause", 1, [](CSequenceInstance* instance) {
        SequenceInstance_Pause(instance);
    });
}

BUILTIN(layer_sequence_play)
{
    Control(result, argc, args, "layer_sequence_play", 1, [](CSequenceInstance* instance) {
        SequenceInstance_Resume(instance);
        if (!instance->finished) return;
        float head = 0.0f;
        if (instance->headDirection < 0.0f) {
            const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence);
            head = sequence ? sequence->length - 1.0f : 0.0f;
        }
        instance->headPosition = head;
        instance->previousHeadPosition = head;
        instance->finished = false;
    });
}

BUILTIN(layer_sequence_get_headpos)
{
    GetInstance(result, argc, args, "layer_sequence_get_headpos", -1.0,
                [](RValue* r, CSequenceInstance* i) { RValue_SetReal(r, i->headPosition); });
}
BUILTIN(layer_sequence_get_headdir)
{
    GetInstance(result, argc, args, "layer_sequence_get_headdir", 1.0,
                [](RValue* r, CSequenceInstance* i) { RValue_SetReal(r, i->headDirection); });
}
BUILTIN(layer_sequence_get_speedscale)
{
    GetInstance(result, argc, args, "layer_sequence_get_speedscale", -1.0,
                [](RValue* r, CSequenceInstance* i) { RValue_SetReal(r, i->speedScale); });
}
BUILTIN(layer_sequence_get_length)
{
    GetInstance(result, argc, args, "layer_sequence_get_length", -1.0, [](RValue* r, CSequenceInstance* i) {
        if (const CSequence* sequence = g_SequenceManager.GetSequence(i->sequence)) RValue_SetReal(r, sequence->length);
    });
}
BUILTIN(layer_sequence_is_paused)
{
    GetInstance(result, argc, args, "layer_sequence_is_paused", -1.0,
                [](RValue* r, CSequenceInstance* i) { RValue_SetReal(r, i->paused ? 1.0 : 0.0); });
}
BUILTIN(layer_sequence_is_finished)
{
    GetInstance(result, argc, args, "layer_sequence_is_finished", -1.0,
                [](RValue* r, CSequenceInstance* i) { RValue_SetReal(r, i->finished ? 1.0 : 0.0); });
}
BUILTIN(layer_sequence_get_instance)
{
    GetInstance(result, argc, args, "layer_sequence_get_instance", -1.0,
                [](RValue* r, CSequenceInstance* i) { SetObject(r, i); });
}
BUILTIN(layer_sequence_get_sequence)
{
    GetInstance(result, argc, args, "layer_sequence_get_sequence", -1.0, [](RValue* r, CSequenceInstance* i) {
        if (CSequence* sequence = g_SequenceManager.GetSequence(i->sequence)) SetObject(r, sequence);
    });
}

BUILTIN(sequence_instance_exists)
{
    RValue_SetBool(result, false);
    if (!Arg_CountIsNamed(argc, 1, "sequence_instance_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    const RoomLayers* layers = room ? Room_GetLayers(room) : nullptr;
    if (!layers) return;
    const int32_t index = QXGI32(args, 0);
    for (int32_t id : layers->sequenceElements) {
        const CLayerElement* element = Layer_FindElement(room, id, nullptr);
        if (element && element->kind == LAYER_ELEMENT_SEQUENCE &&
            static_cast<const CLayerSequenceElement*>(element)->sequenceIndex == index) {
            RValue_SetBool(result, true);
            return;
        }
    }
}

#undef BUILTIN

} // namespace

void LayerSequence_RegisterFunctions()
{
#define ROW(name, count) {#name, F_##name, count}
    const BuiltinTableRow entries[] = {
        ROW(layer_sequence_create, 4),        ROW(layer_sequence_destroy, 1),       ROW(layer_sequence_exists, 2),
        ROW(layer_sequence_x, 2),             ROW(layer_sequence_y, 2),             ROW(layer_sequence_angle, 2),
        ROW(layer_sequence_xscale, 2),        ROW(layer_sequence_yscale, 2),        ROW(layer_sequence_headpos, 2),
        ROW(layer_sequence_headdir, 2),       ROW(layer_sequence_pause, 1),         ROW(layer_sequence_play, 1),
        ROW(layer_sequence_speedscale, 2),    ROW(layer_sequence_get_x, 1),         ROW(layer_sequence_get_y, 1),
        ROW(layer_sequence_get_angle, 1),     ROW(layer_sequence_get_xscale, 1),    ROW(layer_sequence_get_yscale, 1),
        ROW(layer_sequence_get_headpos, 1),   ROW(layer_sequence_get_headdir, 1),   ROW(layer_sequence_get_sequence, 1),
        ROW(layer_sequence_is_paused, 1),     ROW(layer_sequence_is_finished, 1),   ROW(layer_sequence_get_speedscale, 1),
        ROW(layer_sequence_get_length, 1),    ROW(layer_sequence_get_instance, 1),  ROW(sequence_instance_exists, 1),
    };
#undef ROW
    static_assert(std::size(entries) == 27);
    Function_AddTable(entries);
}
