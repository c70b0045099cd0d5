#include "engine/scene/sequence_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/transform.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"

SequenceClipState g_SequenceLastClip;

namespace {

constexpr int32_t kLeaveAlone = int32_t(0xCAFEBABE);
// Stencil values are 8 bits: deeper masks cannot get a reference of their own.
constexpr int32_t kMaxClipDepth = 254;

// The nine states a clip mask changes, in block order.
constexpr int kClipStates[9] = {RS_STENCILREF,      RS_STENCILENABLE, RS_STENCILFUNC,
                                RS_STENCILPASS,     RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                RS_ALPHATESTENABLE, RS_ALPHATESTREF,  RS_ALPHATESTFUNC};
enum ClipSlot { REF, ENABLE, FUNC, PASS, COLOUR_WRITE, DEPTH_WRITE, ALPHA_TEST, ALPHA_REF, ALPHA_FUNC };

struct StencilBlock {
    int32_t states[9];
};

struct StencilStack {
    std::vector<StencilBlock> blocks;
    StencilBlock outer{};
};
StencilStack g_Stencil;

StencilBlock Capture()
{
    StencilBlock block;
    for (int i = 0; i < 9; ++i) block.states[i] = g_RenderStateManager.GetRenderState(kClipStates[i]);
    return block;
}

void ApplyBlock(const StencilBlock& block)
{
    for (int i = 0; i < 9; ++i) {
        if (block.states[i] != kLeaveAlone) g_RenderStateManager.SetRenderState(kClipStates[i], block.states[i]);
    }
}

void Set(int slot, int32_t value)
{
    g_RenderStateManager.SetRenderState(kClipStates[slot], value);
}

// What every draw of one element shares.
struct DrawContext {
    const DrawRect* view;
    const CLayer* layer;
    const CLayerSequenceElement* element;
};

// The world matrix for the scope of one node: node x previous world.
class WorldScope {
public:
    WorldScope() { GR_GetMatrix(MATRIX_WORLD, m_saved); }
    explicit WorldScope(const Matrix& local) : WorldScope()
    {
        Matrix world;
        Matrix_Multiply(world, local, m_saved);
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    ~WorldScope() { GR_SetMatrix(MATRIX_WORLD, m_saved); }
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;
    const Matrix& Saved() const { return m_saved; }

private:
    Matrix m_saved;
};

class StackScope {
public:
    explicit StackScope(QXObjectBase* object) { SequenceStack_Push(object); }
    ~StackScope() { SequenceStack_Pop(); }
    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;
};

void DrawTracks(const DrawContext& context, TrackEvalNode* node, float head, float previousHead, float direction,
                CSequenceBaseTrack* first, CSequence* sequence);

void DrawInstance(const DrawContext& context, TrackEvalNode* node, float head, float previousHead, float direction,
                  CSequence* sequence, bool withOrigin)
{
    WorldScope scope;
    if (withOrigin && (sequence->xorigin != 0.0f || sequence->yorigin != 0.0f)) {
        Matrix shift;
        Matrix_SetTranslation(shift, -sequence->xorigin, -sequence->yorigin, 0.0f);
        Matrix world;
        Matrix_Multiply(world, shift, scope.Saved());
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    DrawTracks(context, node, head, previousHead, direction, sequence->tracks, sequence);
}

float SpriteFrame(const CSprite& sprite, const TrackEvalNode& node, const Keyframe& key, float keyLength, float head,
                  float direction, const CSequence& outer)
{
    const int32_t count = sprite.frameCount;
    if (count <= 1) return 0.0f;
    const float t = std::clamp(head, key.frame, key.frame + keyLength) - key.frame;
    const CSequence* own = sprite.sequence.get();
    float m = 1.0f;
    if (own) {
        m = outer.playbackSpeed != 0.0f ? own->playbackSpeed / outer.playbackSpeed : 0.0f;
        if (own->playbackSpeedType == 1) m *= float(GameClock_GetFPS());
    } else {
        m = sprite.playbackSpeed == 0.0f ? 1.0f : sprite.playbackSpeed;
        if (sprite.playbackSpeed != 0.0f && sprite.playbackSpeedType == 0 && outer.playbackSpeed != 0.0f)
            m /= outer.playbackSpeed;
    }
    if (node.flags & EVAL_NODE_IMAGE_SPEED_GIVEN) m *= node.imagespeed;
    if (node.flags & EVAL_NODE_IMAGE_INDEX_GIVEN) {
        return std::clamp(std::trunc(node.imageindex), 0.0f, float(count - 1));
    }
    if (own) {
        float local = m * t;
        float localDirection = direction < 0.0f ? -1.0f : 1.0f;
        bool finished = false;
        bool wrapped = false;
        CSequence::WrapHeadPosition(own, local, localDirection, finished, wrapped);
        CSequenceBaseTrack* frames = own->tracks;
        IKeyframeStore* store = frames && frames->type == TRACK_TYPE_SPRITE_FRAMES ? frames->GetLinkedKeyframeStore()
                                                                                  : nullptr;
        if (!store || store->GetKeyframeCount() == 0) return 0.0f;
        const int32_t at = store->FindKeyframeIndexAt(local, own->length);
        const auto* frameKey = at >= 0 ? store->At(at)->FirstKey<CSpriteFramesTrackKey>() : nullptr;
        return frameKey ? float(frameKey->imageIndex) : -1.0f;
    }
    const double raw = std::trunc(double(m) * t);
    double frame = std::fmod(raw, double(count));
    if (frame < 0.0) frame += count;
    return float(frame);
}

void DrawGraphicTrack(const DrawContext& context, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                      float direction, CSequence* sequence)
{
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    const int32_t index = store ? store->FindKeyframeIndexAt(head, sequence->length) : -1;
    if (index < 0) return;
    const Keyframe& key = *store->At(index);
    const auto* graphic = key.FirstKey<CGraphicTrackKey>();
    const CSprite* sprite = graphic ? Sprite_Get(graphic->spriteIndex) : nullptr;
    if (!sprite) return;
    const float frame = SpriteFrame(*sprite, *node, key, store->GetKeyLength(index, sequence->length), head,
                                    direction, *sequence);

    const uint32_t blend = context.element ? context.element->blend : 0xFFFFFFFFu;
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        const float channel = float((blend >> (8 * c)) & 0xFFu);
        const float value = std::clamp((node->colormultiply[c] + node->coloradd[c]) * channel, 0.0f, 255.0f);
        colour |= uint32_t(value) << (8 * c);
    }
    const float elementAlpha = context.element ? context.element->alpha : 1.0f;
    const float alpha = std::clamp((node->colormultiply[3] + node->coloradd[3]) * elementAlpha, 0.0f, 1.0f);

    float xscale = 1.0f;
    float yscale = 1.0f;
    if ((node->flags & EVAL_NODE_WIDTH_GIVEN) && sprite->width != 0)
        xscale = node->width == 0.0f ? 1.0f : node->width / float(sprite->width);
    if ((node->flags & EVAL_NODE_HEIGHT_GIVEN) && sprite->height != 0)
        yscale = node->height == 0.0f ? 1.0f : node->height / float(sprite->height);
    const float layerX = context.layer ? context.layer->xOffset : 0.0f;
    const float layerY = context.layer ? context.layer->yOffset : 0.0f;
    sprite->Draw(frame, layerX + float(sprite->originX) * xscale, layerY + float(sprite->originY) * xscale, xscale,
                 yscale, 0.0f, colour, alpha);
}

void DrawSequenceTrack(const DrawContext& context, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                       float previousHead, CSequence* outer)
{
    int32_t first[2];
    int32_t last[2];
    SequenceTrack_FindKeysInRange(track, outer, head, previousHead, head < previousHead ? -1.0f : 1.0f, 1.0f, first,
                                  last);
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    SequenceKeyRanges_Walk(first, last, [&](int32_t k) {
        Keyframe* keyframe = store->At(k);
        auto* key = static_cast<CSequenceTrackKey*>(keyframe->GetFirstChannel());
        CSequence* nested = key ? g_SequenceManager.GetSequence(key->sequence) : nullptr;
        if (!nested || SequenceStack_Holds(nested)) return;
        StackScope keyframeScope(keyframe);
        StackScope keyScope(key);
        StackScope sequenceScope(nested);
        float span = keyframe->length;
        if (keyframe->stretch) {
            span = k + 1 < store->GetKeyframeCount() ? store->At(k + 1)->frame - keyframe->frame
                                                     : outer->length - keyframe->frame;
        }
        const float whole = std::trunc(head);
        if (!(keyframe->frame <= whole && whole < keyframe->frame + span)) return;
        const float lastFrame = std::max(keyframe->frame, keyframe->frame + span - 1.0f);
        float ratio = 1.0f;
        if (outer->playbackSpeed != 0.0f) {
            ratio = outer->playbackSpeedType == 0 ? nested->playbackSpeed / outer->playbackSpeed
                                                  : nested->playbackSpeed;
        }
        if (node->flags & EVAL_NODE_IMAGE_SPEED_GIVEN) ratio *= node->imagespeed;
        float localPrevious = (std::clamp(previousHead, keyframe->frame, lastFrame) - keyframe->frame) * ratio;
        float localHead = (std::clamp(head, keyframe->frame, lastFrame) - keyframe->frame) * ratio;
        float localDirection = head < previousHead ? -1.0f : 1.0f;
        bool finished = false;
        bool wrapped = false;
        CSequence::WrapHeadPosition(nested, localHead, localDirection, finished, wrapped);
        DrawInstance(context, node->activeTracks, localHead, localPrevious, localDirection, nested, false);
    });
}

void DrawInstanceTrack(const DrawContext& context, CSequenceBaseTrack* track, float head, CSequence* sequence)
{
    const CSequenceInstance* owner =
        context.element ? g_SequenceManager.GetInstance(context.element->instanceId) : nullptr;
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    const int32_t index = store && owner ? store->FindKeyframeIndexAt(head, sequence->length) : -1;
    if (index < 0) return;
    Keyframe* keyframe = store->At(index);
    WorldScope scope;
    Matrix identity;
    Matrix_SetIdentity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    int slot = 0;
    int32_t channel = 0;
    std::vector<int32_t> ids;
    while (auto* entry = keyframe->channels->NextEntry(slot, &channel)) {
        StackScope keyframeScope(keyframe);
        StackScope keyScope(entry->value);
        const auto found = owner->trackInstances.find(SequenceStack_GetPath());
        if (found != owner->trackInstances.end() && found->second.instanceId >= 0) ids.push_back(found->second.instanceId);
    }
    // Found by id at each draw: a Draw event may destroy the others.
    for (int32_t id : ids) {
        CInstance* instance = Instance_FindById(id);
        if (instance && Draw_IsDrawable(instance)) Draw_Instance(instance, false);
    }
}

// The first track of a kind among first's list and its node (nodes advance
// for enabled non-parameter tracks).
CSequenceBaseTrack* FindChild(CSequenceBaseTrack* first, TrackEvalNode* nodes, int32_t type, TrackEvalNode** node)
{
    *node = nullptr;
    TrackEvalNode* current = nodes;
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        if (track->IsParameterTrack()) continue;
        if (track->type == type) {
            *node = track->IsEnabled() ? current : nullptr;
            return track;
        }
        if (track->IsEnabled() && current) current = current->next;
    }
    return nullptr;
}

// A mask or subject track's children under its node's matrix.
void DrawPart(const DrawContext& context, CSequenceBaseTrack* part, TrackEvalNode* node, float head,
              float previousHead, float direction, CSequence* sequence)
{
    if (!part || !node || !part->IsEnabled() || !part->IsVisible()) return;
    StackScope stack(part);
    WorldScope scope(node->matrix);
    DrawTracks(context, node->activeTracks, head, previousHead, direction, part->tracks, sequence);
}

void DrawClipMaskTrack(const DrawContext& context, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                       float previousHead, float direction, CSequence* sequence)
{
    TrackEvalNode* maskNode = nullptr;
    TrackEvalNode* subjectNode = nullptr;
    CSequenceBaseTrack* mask = FindChild(track->tracks, node->activeTracks, TRACK_TYPE_CLIP_MASK_MASK, &maskNode);
    CSequenceBaseTrack* subject =
        FindChild(track->tracks, node->activeTracks, TRACK_TYPE_CLIP_MASK_SUBJECT, &subjectNode);
    const int32_t depth = int32_t(g_Stencil.blocks.size());
    if (depth >= kMaxClipDepth) {
        // No stencil value is left for this depth: the subject draws unclipped.
        DrawPart(context, subject, subjectNode, head, previousHead, direction, sequence);
        return;
    }
    if (g_Stencil.blocks.empty()) {
        g_Stencil.outer = Capture();
        g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 1);
    }
    StencilBlock block;
    std::fill(std::begin(block.states), std::end(block.states), kLeaveAlone);
    block.states[REF] = depth + 1;
    block.states[FUNC] = 5;
    block.states[PASS] = 3;
    block.states[COLOUR_WRITE] = 0;
    block.states[DEPTH_WRITE] = 0;
    g_Stencil.blocks.push_back(block);
    ApplyBlock(block);
    DrawPart(context, mask, maskNode, head, previousHead, direction, sequence);

    // The nesting depth now counts this mask: the outermost is 1.
    const int32_t nesting = depth + 1;
    const StencilBlock& outer = g_Stencil.outer;
    Set(PASS, 7);
    Set(FUNC, nesting < 2 ? 4 : 3);
    // A nested subject is what shows: it writes colour and depth as the
    // outermost one does.
    Set(COLOUR_WRITE, outer.states[COLOUR_WRITE]);
    Set(DEPTH_WRITE, outer.states[DEPTH_WRITE]);
    if (outer.states[ALPHA_TEST] == 0) {
        Set(ALPHA_TEST, 0);
        Set(ALPHA_REF, outer.states[ALPHA_REF]);
        Set(ALPHA_FUNC, outer.states[ALPHA_FUNC]);
    }
    g_SequenceLastClip = {g_RenderStateManager.GetRenderState(RS_STENCILREF),
                          g_RenderStateManager.GetRenderState(RS_STENCILFUNC)};
    DrawPart(context, subject, subjectNode, head, previousHead, direction, sequence);

    for (const StencilBlock& each : g_Stencil.blocks) ApplyBlock(each);
    Set(PASS, 2);
    Set(FUNC, 3);
    Set(COLOUR_WRITE, 0);
    Set(DEPTH_WRITE, 0);
    DrawPart(context, mask, maskNode, head, previousHead, direction, sequence);

    g_Stencil.blocks.pop_back();
    if (g_Stencil.blocks.empty()) {
        ApplyBlock(g_Stencil.outer);
    } else {
        ApplyBlock(g_Stencil.blocks.back());
    }
}

void DrawTracks(const DrawContext& context, TrackEvalNode* node, float head, float previousHead, float direction,
                CSequenceBaseTrack* first, CSequence* sequence)
{
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        if (track->IsParameterTrack()) continue;
        const bool enabled = track->IsEnabled();
        if (enabled && track->IsVisible() && track->type != TRACK_TYPE_CLIP_MASK_MASK &&
            track->type != TRACK_TYPE_CLIP_MASK_SUBJECT && node) {
            StackScope stack(track);
            WorldScope scope(node->matrix);
            switch (track->type) {
            case TRACK_TYPE_GRAPHIC: DrawGraphicTrack(context, node, track, head, direction, sequence); break;
            case TRACK_TYPE_SEQUENCE: DrawSequenceTrack(context, node, track, head, previousHead, sequence); break;
            case TRACK_TYPE_CLIP_MASK:
                DrawClipMaskTrack(context, node, track, head, previousHead, direction, sequence);
                break;
            case TRACK_TYPE_INSTANCE: DrawInstanceTrack(context, track, head, sequence); break;
            default: break;
            }
            if (track->type != TRACK_TYPE_SEQUENCE && track->type != TRACK_TYPE_CLIP_MASK) {
                DrawTracks(context, node->activeTracks, head, previousHead, direction, track->tracks, sequence);
            }
        }
        if (enabled && node) node = node->next;
    }
}

} // namespace

void Draw_SequenceElement(const DrawRect& view, const CLayer* layer, const CLayerSequenceElement* element)
{
    if (!element) return;
    CSequenceInstance* instance = g_SequenceManager.GetInstance(element->instanceId);
    CSequence* sequence = instance ? g_SequenceManager.GetSequence(instance->sequence) : nullptr;
    if (!sequence || !instance->activeTracks) return;
    WorldScope scope;
    if (element->x != 0.0f || element->y != 0.0f || element->angle != 0.0f || element->xScale != 1.0f ||
        element->yScale != 1.0f) {
        Matrix local;
        TrackEvalNode_BuildLocalMatrix(&local, element->x, element->y, element->xScale, element->yScale,
                                       element->angle, 0.0f, 0.0f);
        Matrix world;
        Matrix_Multiply(world, local, scope.Saved());
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    const DrawContext context{&view, layer, element};
    StackScope stack(sequence);
    DrawInstance(context, instance->activeTracks, instance->headPosition, instance->previousHeadPosition,
                 instance->headDirection, sequence, true);
}
