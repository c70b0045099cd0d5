#include "engine/sequence/sequence_playback.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine_hooks.h"
#include "engine/object/js_calls.h"
#include "engine/object/script_ref.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"

std::vector<SequenceMessageEvent> g_SequenceMessageQueue;
std::vector<SequenceMomentEvent> g_SequenceMomentQueue;
std::vector<SequenceMessageEvent> g_SpriteMessageQueue;

namespace {

double PositiveMod(double a, double b)
{
    return b <= 0.0 ? a : std::fmod(std::fmod(a, b) + b, b);
}

// Every keyframe index of the reported ranges, walked from each range's
// first to its last in whichever direction they lie.
template <typename Visit>
void WalkBothWays(const int32_t first[2], const int32_t last[2], Visit visit)
{
    for (int r = 0; r < 2; ++r) {
        if (first[r] < 0) continue;
        const int32_t step = last[r] >= first[r] ? 1 : -1;
        for (int32_t i = first[r];; i += step) {
            visit(i);
            if (i == last[r]) break;
        }
    }
}

std::vector<std::string> MessagesOf(const Keyframe* keyframe)
{
    std::vector<std::string> texts;
    const CMessageEventKey* key = keyframe->FirstKey<CMessageEventKey>();
    if (!key) return texts;
    for (const SequenceText& text : key->events) texts.emplace_back(text ? text.Get() : "");
    return texts;
}

// The message store's keys crossed, onto queue under id.
bool QueueMessages(std::vector<SequenceMessageEvent>& queue, CSequence* sequence, int32_t id, double rate,
                   float factor, float direction, float from, float to, bool wrapped)
{
    IKeyframeStore* store = sequence->messageEventKeyframes;
    if (!store || store->GetKeyframeCount() == 0) return false;
    double a = Sequence_FramesPerStep(sequence, rate);
    if (factor != 0.0f) a *= factor;
    int32_t first[2];
    int32_t last[2];
    const float stepInverse = a != 0.0 ? float(1.0 / std::fabs(a)) : 0.0f;
    const bool found = store->FindKeysInRange(sequence->loopmode, stepInverse, sequence->length, from, to,
                                              a < 0.0 ? -direction : direction, first, last, true, wrapped);
    WalkBothWays(first, last, [&](int32_t i) { queue.push_back({MessagesOf(store->At(i)), id}); });
    return found;
}

void Collect(CSequence* sequence, std::vector<int32_t>& out);

void CollectTracks(CSequenceBaseTrack* first, std::vector<int32_t>& out)
{
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        if (track->type == TRACK_TYPE_INSTANCE) {
            KeyframeStore_ForEachKey(track->GetKeyframeStore(), [&](Keyframe*, CTrackKeyBase* base) {
                const auto* key = static_cast<CInstanceTrackKey*>(base);
                if (key->objectIndex != -1 && std::find(out.begin(), out.end(), key->objectIndex) == out.end())
                    out.push_back(key->objectIndex);
            });
        } else if (track->type == TRACK_TYPE_CLIP_MASK) {
            auto* clip = static_cast<CSequenceClipMaskTrack*>(track);
            if (clip->mask) CollectTracks(clip->mask->tracks, out);
            if (clip->subject) CollectTracks(clip->subject->tracks, out);
        } else if (track->type == TRACK_TYPE_SEQUENCE) {
            KeyframeStore_ForEachKey(track->GetKeyframeStore(), [&](Keyframe*, CTrackKeyBase* base) {
                Collect(g_SequenceManager.GetSequence(static_cast<CSequenceTrackKey*>(base)->sequence), out);
            });
        }
        CollectTracks(track->tracks, out);
    }
}

void Collect(CSequence* sequence, std::vector<int32_t>& out)
{
    // A sequence already being walked would nest in itself.
    if (!sequence || SequenceStack_Holds(sequence)) return;
    SequenceStack_Push(sequence);
    CollectTracks(sequence->tracks, out);
    SequenceStack_Pop();
}

} // namespace

void CSequence::WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished,
                                 bool& wrapped)
{
    finished = false;
    if (!sequence) return;
    const double L = sequence->length;
    switch (sequence->loopmode) {
    case SEQUENCE_LOOP_ONCE:
        if (head <= 0.0f) {
            head = 0.0f;
            if (direction < 0.0f) finished = wrapped = true;
        } else if (head >= L) {
            head = float(L);
            if (direction > 0.0f) finished = wrapped = true;
        }
        break;
    case SEQUENCE_LOOP_REPEAT:
        if (head < 0.0f || head >= L) {
            wrapped = true;
            head = float(PositiveMod(head, L));
        }
        break;
    case SEQUENCE_LOOP_PINGPONG:
        if (head < 0.0f || head >= L) {
            double h = head < 0.0f ? -double(head) : double(head);
            const double n = L > 0.0 ? std::trunc(h / L) : 0.0;
            h = PositiveMod(h, L);
            if (std::fmod(n, 2.0) != 0.0) {
                h = L - h;
                direction = -1.0f;
            } else {
                direction = 1.0f;
            }
            head = float(h);
            wrapped = true;
        }
        break;
    default: break;
    }
}

double Sequence_FramesPerStep(const CSequence* sequence, double frameRate)
{
    if (!sequence) return 0.0;
    double rate = sequence->playbackSpeed;
    if (sequence->playbackSpeedType == 0) rate = frameRate != 0.0 ? rate / frameRate : 0.0;
    return rate;
}

void SequenceInstance_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId,
                                         double frameRate)
{
    if (!instance || !sequence) return;
    QueueMessages(g_SequenceMessageQueue, sequence, elementId, frameRate, instance->speedScale,
                  instance->headDirection, instance->previousHeadPosition, instance->headPosition,
                  instance->wrappedThisStep);
}

void SequenceInstance_QueueMomentEvents(CSequenceInstance* instance, CSequence* sequence, double frameRate)
{
    if (!instance || !sequence) return;
    IKeyframeStore* store = sequence->momentKeyframes;
    if (!store || store->GetKeyframeCount() == 0) return;
    double a = Sequence_FramesPerStep(sequence, frameRate);
    if (instance->speedScale != 0.0f) a *= instance->speedScale;
    int32_t first[2];
    int32_t last[2];
    const float stepInverse = a != 0.0 ? float(1.0 / std::fabs(a)) : 0.0f;
    const float direction = a < 0.0 ? -instance->headDirection : instance->headDirection;
    store->FindKeysInRange(sequence->loopmode, stepInverse, sequence->length, instance->previousHeadPosition,
                           instance->headPosition, direction, first, last, true, instance->wrappedThisStep);
    WalkBothWays(first, last, [&](int32_t i) {
        SequenceMomentEvent event{};
        if (QXObjectBase* key = store->At(i)->GetFirstChannel()) {
            if (RValue* function = key->FindSlotByName("event")) event.function = *function;
        }
        event.instanceId = instance->id;
        g_SequenceMomentQueue.push_back(event);
    });
}

bool Sequence_QueueSpriteMessageEvents(CSequence* sequence, int32_t id, double frameRate, float speedFactor,
                                       float direction, float from, float to)
{
    if (!sequence) return false;
    return QueueMessages(g_SpriteMessageQueue, sequence, id, frameRate, speedFactor, direction, from, to, false);
}

bool SequenceTrack_FindKeysInRange(CSequenceBaseTrack* track, const CSequence* sequence, float head,
                                   float previousHead, float direction, float speedFactor, int32_t first[2],
                                   int32_t last[2])
{
    first[0] = first[1] = last[0] = last[1] = -1;
    if (!track || !sequence) return false;
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    if (!store) return false;
    const float s = sequence->playbackSpeed * speedFactor;
    return store->FindKeysInRange(sequence->loopmode, std::fabs(s), sequence->length, previousHead, head,
                                  s < 0.0f ? -direction : direction, first, last, false, false);
}

std::vector<int32_t> Sequence_GetObjects(CSequence* sequence)
{
    std::vector<int32_t> out;
    Collect(sequence, out);
    return out;
}

bool SequenceStack_Holds(const QXObjectBase* object)
{
    const SequencePath path = SequenceStack_GetPath();
    return std::find(path.begin(), path.end(), object) != path.end();
}

bool Sequence_CallEventFunction(QXObjectBase* object, const char* name, QXObjectBase* self)
{
    if (!object) return false;
    RValue* slot = object->FindSlotByName(name);
    if (!slot || slot->Kind() != VALUE_OBJECT || !slot->pObj || slot->pObj->kind != OBJECT_KIND_METHOD) return false;
    // Copied: the call may overwrite the property.
    RValue function = *slot;
    static_cast<CScriptRef*>(function.pObj)->SetBoundSelf(nullptr);
    RValue result;
    JS_CallFunctionValue(self, &result, function, 0, nullptr);
    return true;
}

void SequenceInstance_PerformEvent(CSequenceInstance* instance, int32_t type, int32_t subtype)
{
    const char* name = nullptr;
    switch (type) {
    case 0: name = "event_create"; break;
    case 1: name = "event_destroy"; break;
    case 3:
        name = subtype == 0 ? "event_step" : subtype == 1 ? "event_step_begin" : subtype == 2 ? "event_step_end" : nullptr;
        break;
    case 12: name = "event_clean_up"; break;
    default: break;
    }
    if (!name || !instance) return;
    Sequence_CallEventFunction(g_SequenceManager.GetSequence(instance->sequence), name, instance);
}

void SequenceInstance_ReleaseAudio(CSequenceInstance* instance)
{
    if (!instance) return;
    for (auto& [path, entry] : instance->audioEmitters) {
        if (entry.emitter < 0) continue;
        if (entry.voice >= 0) Audio_StopSound(entry.voice);
        Audio_FreeEmitter(entry.emitter);
        entry.voice = -1;
        entry.emitter = -1;
    }
}

void SequenceInstance_ReleaseTrackInstances(CSequenceInstance* instance)
{
    if (instance && !instance->trackInstances.empty()) g_EngineHooks.sequence.releaseTrackInstances(instance);
}

void SequenceInstance_PauseAudio(CSequenceInstance* instance)
{
    for (auto& [path, entry] : instance->audioEmitters) {
        if (entry.voice >= 0 && !Audio_IsPaused(entry.voice)) Audio_PauseSound(entry.voice);
    }
}

void SequenceInstance_ResumeAudio(CSequenceInstance* instance)
{
    for (auto& [path, entry] : instance->audioEmitters) {
        if (entry.voice >= 0 && Audio_IsPaused(entry.voice)) Audio_ResumeSound(entry.voice);
    }
}

size_t SequencePathHash::operator()(const SequencePath& path) const
{
    uint32_t hash = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto word = uintptr_t(path[i]);
        const auto v = uint32_t(word ^ (uint64_t(word) >> 32));
        const uint32_t s = uint32_t(i + 7) % 32;
        hash ^= s == 0 ? v : (v << (32 - s)) | (v >> s);
    }
    return hash & 0x7FFFFFFFu;
}
