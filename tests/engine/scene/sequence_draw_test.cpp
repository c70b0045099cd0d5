// Sequence element drawing on the GPU rig (8 x 8 target, room pixel =
// target pixel), after a playback step has evaluated the nodes: a graphic
// track's frame from the head and from an image-index override (clamped to
// the last frame), disabled and invisible tracks skipped with their
// children, and a clip mask keeping its subject inside the mask through the
// stencil (nested masks take the next reference and the equal test). Pixels
// read back are 0xAABBGGRR.
#include "engine/scene/sequence_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/gen8.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/game_clock.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tools/datafile/resource_chunks.h"

using namespace sequence_test;

namespace {

constexpr int32_t kFrames = 0; // red, green, blue frames, 2 x 2
constexpr int32_t kWhite2 = 1; // one white frame, 2 x 2

constexpr int32_t kImageIndex = 18;
constexpr int32_t kPosition = 14;
constexpr int32_t kScale = 15;

class SequenceDrawTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        GR_SetInterpolation(false);
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        // The pages are written without mip counts, as for old-format data.
        m_version2 = Game_Version2Flag;
        Game_Version2Flag = false;
        m_rate = GameClock_GetFPS();
        GameClock_SetFPS(60.0);
        Layer_InitPools();
        m_savedRoom = g_RunRoom;
        g_RunRoom = &m_room;
        LoadSprites();
        layer = Layer_New(&m_room, 0, "seq");
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        g_RunRoom = m_savedRoom;
        for (CSequence* s : g_SequenceManager.sequences) {
            if (s) g_SequenceManager.DestroySequence(s);
        }
        Sprite_FreeAll();
        for (int32_t slot : TexturePages_GetSlots()) Texture_FreeSlot(slot);
        TextureChunks_Reset();
        GameClock_SetFPS(m_rate);
        g_GameHeader.majorVersion = m_major;
        Game_Version2Flag = m_version2;
        GpuBackendTest::TearDown();
    }

    void LoadSprites()
    {
        const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
        std::vector<uint32_t> pixels(8 * 2);
        for (int i = 0; i < 16; ++i) pixels[size_t(i)] = colours[(i % 8) / 2];
        std::vector<uint8_t> blob(16 + pixels.size() * 4);
        const uint32_t header[4] = {0x20574152, 8, 2, 0};
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
        DataFileTextures textures;
        textures.mipCounts = false;
        for (uint16_t n = 0; n < 4; ++n) textures.entries.push_back({uint16_t(2 * n), 0, 2, 2, 0, 0, 2, 2, 2, 2, 0});
        textures.pages = {{0, 0, blob}};
        DataFileResources resources;
        resources.sprites = {{.name = "sFrames", .width = 2, .height = 2, .frames = {0, 1, 2}},
                             {.name = "sWhite", .width = 2, .height = 2, .frames = {3}}};
        DataFileWriter writer;
        writer.Gen8({});
        DataFile_AddResourceChunks(writer, resources, textures);
        DataFile_AddTextureChunks(writer, textures);
        m_file = DataFile_FinishWithResources(writer, textures, resources);
        const char* fault = LoadResourceChunks(m_file);
        ASSERT_EQ(fault, nullptr) << fault;
        // One frame per frame of the sequence.
        Sprite_Get(kFrames)->playbackSpeed = 1.0f;
        Sprite_Get(kFrames)->playbackSpeedType = 1;
    }

    CSequence* NewSequence()
    {
        CSequence* sequence = g_SequenceManager.CreateSequence();
        sequence->length = 10;
        sequence->playbackSpeed = 1;
        sequence->playbackSpeedType = 1;
        return sequence;
    }

    // A graphic track of sprite over the whole sequence, under parent or at
    // the top of sequence.
    static CSequenceGraphicTrack* Graphic(CSequence* sequence, CSequenceBaseTrack* parent, int32_t sprite)
    {
        auto* track = new CSequenceGraphicTrack();
        auto* key = new CGraphicTrackKey();
        key->channel = 0;
        key->spriteIndex = sprite;
        std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
        track->keyframes->AddKeyframe(0, 10, false, false, map);
        Attach(sequence, parent, track);
        return track;
    }

    static void Attach(CSequence* sequence, CSequenceBaseTrack* parent, CSequenceBaseTrack* track)
    {
        if (parent) {
            parent->AddSubTrackAtHead(track);
        } else {
            sequence->AddTrackAtHead(track);
        }
    }

    // A real parameter track under owner with channel values.
    static void Parameter(CSequenceBaseTrack* owner, int32_t subType, std::initializer_list<float> values)
    {
        auto* track = new CSequenceRealTrack();
        track->subType = subType;
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        int32_t channel = 0;
        for (float value : values) {
            auto* key = new CRealTrackKey();
            key->channel = channel;
            key->value = value;
            map->Insert(channel++, key);
        }
        track->keyframes->AddKeyframe(0, 10, false, false, map);
        owner->AddSubTrackAtHead(track);
    }

    // One step of playback, then the element drawn.
    std::string Draw(CSequence* sequence)
    {
        CLayerSequenceElement* element = Layer_NewSequenceElement();
        element->sequenceIndex = sequence->index;
        Layer_AddElement(&m_room, layer, element, true);
        Sequence_UpdateRoom(&m_room);
        Bind(target);
        Draw_SequenceElement(g_DrawView, layer, element);
        return Picture(Pixels(), kSize);
    }

    static std::string Rows(std::initializer_list<const char*> rows)
    {
        std::string text;
        for (const char* row : rows) text += std::string(row) + "\n";
        return text;
    }

    CLayer* layer = nullptr;
    CRoom m_room;

private:
    std::vector<uint8_t> m_file;
    CRoom* m_savedRoom = nullptr;
    int32_t m_major = 0;
    bool m_version2 = false;
    double m_rate = 60.0;
};

TEST_F(SequenceDrawTest, TheFrameFollowsTheHeadOrAnImageIndexOverrideClampedToTheLastFrame)
{
    struct Case {
        const char* name;
        bool overridden;
        float index;
        uint32_t colour;
    };
    const Case cases[] = {
        {"from the head (1 frame in)", false, 0, kGreen},
        {"override 1", true, 1, kGreen},
        {"override past the frames", true, 7, kBlue},
    };
    for (const Case& c : cases) {
        CSequence* sequence = NewSequence();
        CSequenceGraphicTrack* graphic = Graphic(sequence, nullptr, kFrames);
        if (c.overridden) Parameter(graphic, kImageIndex, {c.index});
        const std::string drawn = Draw(sequence);
        std::vector<uint32_t> expected(kSize * kSize, kBlack);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) expected[size_t(y * kSize + x)] = c.colour;
        EXPECT_EQ(drawn, Picture(expected, kSize)) << c.name;
        Room_FreeLayers(&m_room);
        layer = Layer_New(&m_room, 0, "seq");
    }
}

TEST_F(SequenceDrawTest, DisabledAndInvisibleTracksAreNotDrawnNorTheirChildren)
{
    for (int32_t tag : {TRACK_TAG_DISABLE, TRACK_TAG_INVISIBLE}) {
        CSequence* sequence = NewSequence();
        // Read from the head: the hidden group (white child at 0, 0), then a
        // green sprite at (4, 0) whose node must stay its own.
        CSequenceGraphicTrack* shown = Graphic(sequence, nullptr, kFrames);
        Parameter(shown, kPosition, {4, 0});
        Parameter(shown, kImageIndex, {1});
        auto* group = new CSequenceGroupTrack();
        sequence->AddTrackAtHead(group);
        Graphic(sequence, group, kWhite2);
        group->AddTag(tag == TRACK_TAG_DISABLE ? static_cast<TrackTag*>(new TagDisable())
                                               : static_cast<TrackTag*>(new TagInvisible()));
        std::vector<uint32_t> expected(kSize * kSize, kBlack);
        for (int y = 0; y < 2; ++y)
            for (int x = 4; x < 6; ++x) expected[size_t(y * kSize + x)] = kGreen;
        EXPECT_EQ(Draw(sequence), Picture(expected, kSize)) << tag;
        Room_FreeLayers(&m_room);
        layer = Layer_New(&m_room, 0, "seq");
    }
}

TEST_F(SequenceDrawTest, AClipMaskKeepsItsSubjectInsideTheMaskAndNestedMasksTestEqual)
{
    GpuTarget stencilled = MakeTarget(kSize, kSize, true);
    Bind(stencilled);
    m_context->ClearDepthStencilView(stencilled.depthView.get(), GPU_CLEAR_STENCIL, 1.0f, 0);

    CSequence* sequence = NewSequence();
    auto* clip = new CSequenceClipMaskTrack();
    sequence->AddTrackAtHead(clip);
    auto* mask = new CSequenceClipMask_MaskTrack();
    auto* subject = new CSequenceClipMask_SubjectTrack();
    clip->AddSubTrackAtHead(subject);
    clip->AddSubTrackAtHead(mask);
    clip->mask = mask;
    clip->subject = subject;
    CSequenceGraphicTrack* hole = Graphic(sequence, mask, kWhite2);
    Parameter(hole, kPosition, {2, 2});
    CSequenceGraphicTrack* cover = Graphic(sequence, subject, kFrames);
    Parameter(cover, kScale, {4, 4});

    CLayerSequenceElement* element = Layer_NewSequenceElement();
    element->sequenceIndex = sequence->index;
    Layer_AddElement(&m_room, layer, element, true);
    Sequence_UpdateRoom(&m_room);
    Draw_SequenceElement(g_DrawView, layer, element);
    std::vector<uint32_t> expected(kSize * kSize, kBlack);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) expected[size_t(y * kSize + x)] = kGreen; // frame 1: one step in
    GR_Batch_Flush();
    EXPECT_EQ(Picture(Read(stencilled.texture), kSize), Picture(expected, kSize));
    EXPECT_EQ(g_SequenceLastClip.subjectReference, 1);
    EXPECT_EQ(g_SequenceLastClip.subjectCompare, 4);
    EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_STENCILENABLE), 0) << "the outer states come back";

    // The same clip mask inside the subject of another.
    auto* outer = new CSequenceClipMaskTrack();
    auto* outerMask = new CSequenceClipMask_MaskTrack();
    auto* outerSubject = new CSequenceClipMask_SubjectTrack();
    outer->AddSubTrackAtHead(outerSubject);
    outer->AddSubTrackAtHead(outerMask);
    outer->mask = outerMask;
    outer->subject = outerSubject;
    CSequence* nested = NewSequence();
    nested->AddTrackAtHead(outer);
    CSequenceGraphicTrack* big = Graphic(nested, outerMask, kWhite2);
    Parameter(big, kScale, {4, 4});
    // Move the first sequence's clip mask under the outer subject.
    sequence->tracks = nullptr;
    sequence->lastTrack = nullptr;
    outerSubject->AddSubTrackAtHead(clip);
    CLayerSequenceElement* second = Layer_NewSequenceElement();
    second->sequenceIndex = nested->index;
    Layer_AddElement(&m_room, layer, second, true);
    Sequence_UpdateRoom(&m_room);
    Draw_SequenceElement(g_DrawView, layer, second);
    EXPECT_EQ(g_SequenceLastClip.subjectReference, 2);
    EXPECT_EQ(g_SequenceLastClip.subjectCompare, 3);
    GR_Batch_Flush();
    Bind(target);
}

} // namespace
