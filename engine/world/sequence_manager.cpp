#include "engine/world/sequence_manager.h"

#include <cmath>
#include <vector>

#include "engine/audio/audio_emitter.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/object/gc.h"
#include "engine/object/script_ref.h"
#include "engine/object/js_calls.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/instance_commands.h"
#include "engine/world/instance_variables.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"

#if defined(ENGINE_TESTING_HOOKS)
SequenceManager_TestDouble g_SequenceTestDouble;
#endif

namespace {

// The element's instance, null when either is gone.
CSequenceInstance* InstanceOf(CRoom* room, int32_t elementId, CLayerSequenceElement** out, CLayer** layerOut)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, elementId, &layer);
    if (!element || element->kind != LAYER_ELEMENT_SEQUENCE) return nullptr;
    auto* sequenceElement = static_cast<CLayerSequenceElement*>(element);
    if (out) *out = sequenceElement;
    if (layerOut) *layerOut = layer;
    return g_SequenceManager.GetInstance(sequenceElement->instanceId);
}

const char* BroadcastName(int32_t type, int32_t subtype)
{
    if (type == 3) {
        switch (subtype) {
        case 0: return "event_step";
        case 1: return "event_step_begin";
        case 2: return "event_step_end";
        default: return nullptr;
        }
    }
    if (type == 7 && subtype == 75) return "event_async_system";
    if (type == 7 && subtype == 76) return "event_broadcast_message";
    return nullptr;
}

// The root matrix of step 8: unit unless something moves it.
void RootMatrix(Matrix* out, const CSequence& sequence, const CLayerSequenceElement& element, const CLayer* layer)
{
    Matrix_SetIdentity(*out);
    const float layerX = layer ? layer->xOffset : 0.0f;
    const float layerY = layer ? layer->yOffset : 0.0f;
    if (sequence.xorigin == 0.0f && sequence.yorigin == 0.0f && element.x == 0.0f && element.y == 0.0f &&
        element.angle == 0.0f && element.xScale == 1.0f && element.yScale == 1.0f && layerX == 0.0f &&
        layerY == 0.0f)
        return;
    TrackEvalNode_BuildLocalMatrix(out, element.x + layerX, element.y + layerY, element.xScale, element.yScale,
                                   element.angle, sequence.xorigin, sequence.yorigin);
}

// event_data for one message: the map destroyed on every way out.
class EventDataScope {
public:
    explicit EventDataScope(int32_t map) { g_EventDataMap = map; }
    ~EventDataScope()
    {
        const int32_t map = g_EventDataMap;
        g_EventDataMap = -1;
        DS_LockGuard lock;
        if (map >= 0) DS_DestroyMap(map);
    }
    EventDataScope(const EventDataScope&) = delete;
    EventDataScope& operator=(const EventDataScope&) = delete;
};

void DispatchMessages(std::vector<SequenceMessageEvent>& queue, const char* eventType)
{
    // Taken whole: handlers may queue again without disturbing this walk.
    std::vector<SequenceMessageEvent> pending;
    pending.swap(queue);
    for (const SequenceMessageEvent& event : pending) {
        for (const std::string& message : event.messages) {
            const int32_t map = DS_CreateMapFromPairs(3, "event_type", 0.0, eventType, "element_id", double(event.id),
                                                      nullptr, "message", 0.0, message.c_str());
            EventDataScope scope(map);
            if (g_RunRoom) SequenceManager_BroadcastEvent(g_RunRoom, 7, 76);
            Perform_Event(7, 76);
        }
    }
}

// The game instance of an entry that still exists.
CInstance* LiveInstance(const SequenceTrackInstance& entry)
{
    if (entry.instanceId < 0) return nullptr;
    CInstance* instance = Instance_FindById(entry.instanceId);
    return instance && !(instance->instanceFlags & INSTFLAG_DESTROYED) ? instance : nullptr;
}

CInstance* MakeTrackInstance(CSequenceInstance* owner, int32_t object, int32_t layerId)
{
    if (layerId == -1) return Command_InstanceCreateDepth(object, 0.0f, 0.0f, 0, owner);
    return Command_InstanceCreateLayer(object, 0.0f, 0.0f, layerId, owner);
}

// Each key of the track with its keyframe and itself on the evaluation stack.
template <typename Visit>
void WalkKeys(CSequenceBaseTrack* track, Visit visit)
{
    KeyframeStore_ForEachKey(track->GetKeyframeStore(), [&](Keyframe* keyframe, CTrackKeyBase* key) {
        SequenceStack_Push(keyframe);
        SequenceStack_Push(key);
        visit(keyframe, key);
        SequenceStack_Pop();
        SequenceStack_Pop();
    });
}

template <typename OnTrack>
void WalkTracks(CSequenceBaseTrack* first, OnTrack onTrack);

// The walk of SequenceInstance_CreateTrackInstances and
// SequenceInstance_CreateAudioEmitters for one track: onTrack for it, then
// its clip mask's mask and subject, the tracks of the sequences its keys
// name and its sub-tracks, each with the track on the evaluation stack.
template <typename OnTrack>
void WalkTrack(CSequenceBaseTrack* track, OnTrack onTrack)
{
    SequenceStack_Push(track);
    onTrack(track);
    if (track->type == TRACK_TYPE_CLIP_MASK) {
        auto* clip = static_cast<CSequenceClipMaskTrack*>(track);
        if (clip->mask) WalkTrack(clip->mask, onTrack);
        if (clip->subject) WalkTrack(clip->subject, onTrack);
    } else if (track->type == TRACK_TYPE_SEQUENCE) {
        WalkKeys(track, [&](Keyframe*, CSequenceBaseClass* key) {
            CSequence* nested = g_SequenceManager.GetSequence(static_cast<CSequenceTrackKey*>(key)->sequence);
            if (!nested || SequenceStack_Holds(nested)) return;
            SequenceStack_Push(nested);
            WalkTracks(nested->tracks, onTrack);
            SequenceStack_Pop();
        });
    }
    if (track->tracks) WalkTracks(track->tracks, onTrack);
    SequenceStack_Pop();
}

template <typename OnTrack>
void WalkTracks(CSequenceBaseTrack* first, OnTrack onTrack)
{
    for (CSequenceBaseTrack* track = first; track; track = track->next) WalkTrack(track, onTrack);
}

} // namespace

bool SequenceManager_Prepare()
{
    return true;
}

void SequenceManager_Free()
{
    g_SequenceMessageQueue.clear();
    g_SequenceMomentQueue.clear();
    g_SpriteMessageQueue.clear();
}

void SequenceManager_BroadcastEvent(CRoom* room, int32_t type, int32_t subtype)
{
    const char* name = BroadcastName(type, subtype);
    if (!room || !name) return;
    RoomLayers* layers = Room_GetLayers(room);
    if (!layers) return;
    // A copy: the functions may add or remove elements.
    const std::vector<int32_t> ids = layers->sequenceElements;
    for (int32_t id : ids) {
        CSequenceInstance* instance = InstanceOf(room, id, nullptr, nullptr);
        if (!instance || instance->paused || instance->finished) continue;
        Sequence_CallEventFunction(g_SequenceManager.GetSequence(instance->sequence), name, instance);
    }
}

void Sequence_UpdateAll()
{
    Sequence_UpdateRoom(g_RunRoom);
}

void Sequence_UpdateRoom(CRoom* room)
{
    if (!room) return;
    g_SequenceMessageQueue.clear();
    g_SequenceMomentQueue.clear();
    const double rate = GameClock_GetFPS();
    RoomLayers* layers = Room_GetLayers(room);
    if (!layers) return;
    const std::vector<int32_t> ids = layers->sequenceElements;
    for (int32_t id : ids) {
        CLayerSequenceElement* element = nullptr;
        CLayer* layer = nullptr;
        CSequenceInstance* instance = InstanceOf(room, id, &element, &layer);
        if (!instance) continue;
        if (!element->updateRequested) {
            if (instance->finished || (instance->paused && instance->started)) continue;
        }
        instance->wrappedThisStep = false;
        if (!instance->started) {
            if (CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence)) {
                SequenceStack_Push(sequence);
                SequenceInstance_CreateTrackInstances(instance, sequence->tracks, -1, -1, layer ? layer->id : -1);
                SequenceInstance_CreateAudioEmitters(instance, sequence->tracks);
                SequenceStack_Pop();
            }
            instance->started = true;
            // The Create events of new game instances may have removed the
            // element or its instance.
            instance = InstanceOf(room, id, &element, &layer);
            if (!instance) continue;
        }
        CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence);
        if (!sequence) continue;
        SequenceStack_Push(sequence);
        instance->previousHeadPosition = instance->headPosition;
        if (!instance->paused && !instance->finished) {
            instance->headPosition +=
                float(instance->speedScale * instance->headDirection * Sequence_FramesPerStep(sequence, rate));
        }
        bool finished = false;
        bool wrapped = false;
        CSequence::WrapHeadPosition(sequence, instance->headPosition, instance->headDirection, finished, wrapped);
        instance->wrappedThisStep = wrapped;
        Matrix root;
        RootMatrix(&root, *sequence, *element, layer);
        Sequence_EvaluateTracks(&g_SequenceManager, element, sequence, instance, &instance->activeTracks, instance,
                                &root, nullptr, sequence->tracks, instance->headPosition,
                                instance->previousHeadPosition, instance->headDirection, false);
        if (!instance->paused && !instance->finished) {
            SequenceInstance_QueueMessageEvents(instance, sequence, id, rate);
            SequenceInstance_QueueMomentEvents(instance, sequence, rate);
        }
        if (finished) SequenceInstance_SetTrackInstancesOwner(instance, 0);
        instance->finished = finished;
        element->updateRequested = false;
        SequenceStack_Pop();
    }
    Sequence_DispatchMessageEvents();
    Sequence_DispatchMomentEvents();
}

void Sequence_DispatchMessageEvents()
{
    DispatchMessages(g_SequenceMessageQueue, "sequence event");
}

void Sequence_DispatchMomentEvents()
{
    std::vector<SequenceMomentEvent> pending;
    pending.swap(g_SequenceMomentQueue);
    for (SequenceMomentEvent& event : pending) {
        CSequenceInstance* instance = g_SequenceManager.GetInstance(event.instanceId);
        const RValue& function = event.function;
        if (!instance || function.Kind() != VALUE_OBJECT || !function.pObj ||
            function.pObj->kind != OBJECT_KIND_METHOD)
            continue;
        static_cast<CScriptRef*>(function.pObj)->SetBoundSelf(nullptr);
        RValue result;
        JS_CallFunctionValue(instance, &result, function, 0, nullptr);
    }
}

void Sequence_DispatchQueuedEvents()
{
    DispatchMessages(g_SpriteMessageQueue, "sprite event");
    Sequence_ResetSpriteEvents();
}

void Sequence_ResetSpriteEvents()
{
    g_SpriteMessageQueue.clear();
}

void Sequence_QueueSpriteMessages(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                  float previous, float head)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto queue = g_SequenceTestDouble.queueSpriteMessages) {
        return queue(instance, sequence, rate, speed, previous, head);
    }
#endif
    if (!instance || !sequence) return;
    const float direction = speed < 0.0f ? -1.0f : 1.0f;
    Sequence_QueueSpriteMessageEvents(const_cast<CSequence*>(sequence), instance->id, rate, speed, direction,
                                      previous, head);
}

bool SequenceManager_CreateElementInstance(CRoom* room, CLayerSequenceElement* element)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto create = g_SequenceTestDouble.createElementInstance) return create(room, element);
#endif
    (void)room;
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    if (!instance) return false;
    instance->sequence = element->sequenceIndex;
    instance->headPosition = element->headPosition;
    instance->previousHeadPosition = element->headPosition;
    if (g_SequenceManager.GetSequence(element->sequenceIndex)) instance->speedScale = element->speedScale;
    instance->elementID = element->id;
    element->instanceId = instance->id;
    SequenceInstance_PerformEvent(instance, 0, 0);
    return true;
}

void SequenceManager_DestroyElementInstance(CRoom* room, CLayerSequenceElement* element)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto destroy = g_SequenceTestDouble.destroyElementInstance) return destroy(room, element);
#endif
    (void)room;
    const int32_t id = element->instanceId;
    element->instanceId = -1;
    CSequenceInstance* instance = g_SequenceManager.GetInstance(id);
    if (!instance) return;
    SequenceInstance_PerformEvent(instance, 12, 0);
    // The Clean Up may have let the slot go already.
    if (g_SequenceManager.GetInstance(id) == instance) g_SequenceManager.DestroyInstance(instance);
}

void SequenceInstance_CreateTrackInstances(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t filter,
                                           int32_t replacement, int32_t layerId)
{
    if (!instance) return;
    const int32_t instanceId = instance->id;
    WalkTracks(first, [&](CSequenceBaseTrack* track) {
        if (track->type != TRACK_TYPE_INSTANCE) return;
        WalkKeys(track, [&](Keyframe*, CSequenceBaseClass* base) {
            // A Create event may have destroyed the sequence instance.
            if (g_SequenceManager.GetInstance(instanceId) != instance) return;
            auto* key = static_cast<CInstanceTrackKey*>(base);
            if (key->objectIndex == -1) return;
            const SequencePath path = SequenceStack_GetPath();
            auto found = instance->trackInstances.find(path);
            if (filter == -3 || filter == key->objectIndex) {
                if (found != instance->trackInstances.end()) {
                    const SequenceTrackInstance old = found->second;
                    instance->trackInstances.erase(found);
                    if (old.owned) {
                        if (CInstance* made = LiveInstance(old)) Command_InstanceDestroy(made);
                    }
                }
                const bool object = replacement < 10000;
                instance->trackInstances[path] = {key, object ? replacement : -1, object ? -1 : replacement, object};
                return;
            }
            if (found != instance->trackInstances.end()) {
                if (found->second.overrideObject < 0 || found->second.instanceId >= 0) return;
                const int32_t object = found->second.overrideObject;
                CInstance* made = MakeTrackInstance(instance, object, layerId);
                if (made && g_SequenceManager.GetInstance(instanceId) == instance) {
                    auto again = instance->trackInstances.find(path);
                    if (again != instance->trackInstances.end()) again->second.instanceId = made->id;
                }
                return;
            }
            // Entered before the create, so the Create event finds it.
            instance->trackInstances[path] = {key, -1, -1, true};
            CInstance* made = MakeTrackInstance(instance, key->objectIndex, layerId);
            if (made && g_SequenceManager.GetInstance(instanceId) == instance) {
                auto again = instance->trackInstances.find(path);
                if (again != instance->trackInstances.end()) again->second.instanceId = made->id;
            }
        });
    });
}

void SequenceInstance_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* first)
{
    if (!instance) return;
    WalkTracks(first, [&](CSequenceBaseTrack* track) {
        if (track->type != TRACK_TYPE_AUDIO) return;
        WalkKeys(track, [&](Keyframe*, CSequenceBaseClass* base) {
            auto* key = static_cast<CAudioTrackKey*>(base);
            if (key->soundIndex == -1) return;
            SequencePath path = SequenceStack_GetPath();
            if (instance->audioEmitters.count(path)) return;
            const int32_t emitter = Audio_CreateEmitter();
            if (emitter >= 0) instance->audioEmitters[std::move(path)] = {-1, 0, emitter};
        });
    });
}

void SequenceInstance_SetTrackInstancesOwner(CSequenceInstance* instance, int32_t mode)
{
    if (!instance) return;
    for (auto& [path, entry] : instance->trackInstances) {
        CInstance* driven = LiveInstance(entry);
        if (!driven) continue;
        if (mode != 0) {
            driven->instanceFlags |= INSTFLAG_IN_SEQUENCE;
            driven->sequenceInstance = mode == 1 ? instance : nullptr;
            if (mode == 1) GC_WriteBarrier(driven, instance);
        } else {
            driven->instanceFlags &= ~INSTFLAG_SEQUENCE;
            driven->sequenceInstance = nullptr;
        }
    }
}

void SequenceInstance_ReleaseTrackInstancesNow(CSequenceInstance* instance)
{
    if (!instance) return;
    // Collected first: a Destroy event may touch the map.
    std::vector<std::pair<int32_t, bool>> released;
    for (auto& [path, entry] : instance->trackInstances) {
        if (entry.instanceId < 0) continue;
        released.emplace_back(entry.instanceId, entry.owned);
        entry.instanceId = -1;
    }
    for (const auto& [id, owned] : released) {
        CInstance* driven = Instance_FindById(id);
        if (!driven || (driven->instanceFlags & INSTFLAG_DESTROYED)) continue;
        driven->instanceFlags &= ~INSTFLAG_SEQUENCE;
        driven->sequenceInstance = nullptr;
        if (owned) Command_InstanceDestroy(driven);
    }
}

void SequenceInstance_Pause(CSequenceInstance* instance)
{
    if (!instance || instance->paused) return;
    instance->paused = true;
    SequenceInstance_PauseAudio(instance);
    SequenceInstance_SetTrackInstancesOwner(instance, 0);
}

void SequenceInstance_Resume(CSequenceInstance* instance)
{
    if (!instance || !instance->paused) return;
    instance->paused = false;
    SequenceInstance_ResumeAudio(instance);
}

void SequenceInstance_ReplaceObject(CSequenceInstance* instance, int32_t object, int32_t replacement)
{
    if (!instance) return;
    CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence);
    if (!sequence) return;
    SequenceInstance_CreateTrackInstances(instance, sequence->tracks, object, replacement, -1);
}

void Room_AddSequenceLayer(CRoom* room, const int32_t* indices, int32_t count)
{
    if (!room || !indices || count <= 0) return;
    CLayer* layer = Layer_New(room, 0, "Sequence");
    if (!layer) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = indices[i];
        if (index < 0 || index >= g_SequenceManager.SequenceCount() || index >= g_SequenceManager.SequenceCapacity() ||
            !g_SequenceManager.GetSequence(index))
            continue;
        CLayerSequenceElement* element = Layer_NewSequenceElement();
        element->sequenceIndex = index;
        element->instanceId = -1;
        Layer_AddElement(room, layer, element, false);
    }
}
