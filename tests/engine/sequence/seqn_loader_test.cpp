// The SEQN and ACRV readers over writer-built files: sequence records with
// their event keyframes, tracks, tags, links, owned and embedded curves;
// preparation binding event functions and moments; sprites that embed a
// sequence. Damaged sequence data is among the sample games that a
// headless start refuses (tools/datafile/sample_games.cpp).
#include "engine/sequence/sequence_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/data/gen8.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_table.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/sequence/track_evaluation.h"
#include "tests/engine/core/script_test_support.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tools/datafile/resource_chunks.h"

using namespace sequence_test;

namespace {

constexpr int32_t kPosition = 14;

DataFileSequenceKey RealKey(int32_t channel, float value, int32_t curveIndex = -1)
{
    DataFileSequenceKey key;
    key.channel = channel;
    key.real = value;
    key.curveIndex = curveIndex;
    return key;
}

DataFileSequenceKey TextKey(int32_t channel, const std::string& text)
{
    DataFileSequenceKey key;
    key.channel = channel;
    key.text = text;
    return key;
}

DataFileSequenceKey ValueKey(int32_t channel, int32_t value)
{
    DataFileSequenceKey key;
    key.channel = channel;
    key.value = value;
    return key;
}

// The tracks of a list in list order.
std::vector<CSequenceBaseTrack*> Tracks(CSequenceBaseTrack* first)
{
    std::vector<CSequenceBaseTrack*> tracks;
    for (; first; first = first->next) tracks.push_back(first);
    return tracks;
}

const char* NameOf(const CSequenceBaseTrack* track)
{
    return track->name.Get();
}

// Loads the ACRV and SEQN chunks of writer-built files into the tables;
// the tables are emptied (everything deleted) afterwards.
class SeqnLoader : public testing::Test {
protected:
    void TearDown() override
    {
        CollectorOffScope off;
        Sequence_FreeTables();
    }

    // The fault's text, null when the chunks loaded.
    const char* Load(DataFileWriter& writer)
    {
        {
            CollectorOffScope off;
            Sequence_FreeTables();
        }
        file = writer.Strg().Finish();
        return ReadChunks(file, {{"ACRV", AnimCurve_LoadChunk}, {"SEQN", Sequence_LoadChunk}});
    }
    const char* Load(const std::vector<DataFileSequence>& sequences, const std::vector<DataFileCurve>& curves = {})
    {
        DataFileWriter writer;
        writer.Acrv(curves).Seqn(sequences);
        return Load(writer);
    }

    std::vector<uint8_t> file;
};

} // namespace

TEST_F(SeqnLoader, RecordHeaderAndEventKeyframes)
{
    DataFileSequence walk;
    walk.name = "walk";
    walk.loopmode = 2;
    walk.playbackSpeed = 15;
    walk.playbackSpeedType = 1;
    walk.length = 100;
    walk.xorigin = -5;
    walk.yorigin = 12;
    walk.volume = 0.5f;
    DataFileSequenceKey messages;
    messages.channel = 0;
    messages.messages = {"hello", "there"};
    walk.messages = {{99.99f, 3, false, false, {messages}}, {99.9999f, 7, true, true, {messages}}};
    walk.moments = {{99.9999f, 4, false, false, {TextKey(0, "scr_none")}}};
    DataFileSequence empty;
    empty.emptySlot = true;
    ASSERT_EQ(Load({walk, empty}), nullptr);

    ASSERT_EQ(g_SequenceManager.loadedCount, 2);
    CSequence* s = g_SequenceManager.GetSequence(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, 0);
    EXPECT_TRUE(s->loadedFromData);
    EXPECT_STREQ(s->name.Get(), "walk");
    EXPECT_EQ(s->loopmode, 2);
    EXPECT_EQ(s->playbackSpeed, 15.0f);
    EXPECT_EQ(s->playbackSpeedType, 1);
    EXPECT_EQ(s->length, 100.0f);
    EXPECT_EQ(s->xorigin, -5.0f);
    EXPECT_EQ(s->yorigin, 12.0f);
    EXPECT_EQ(s->volume, 0.5f);

    IKeyframeStore* events = s->messageEventKeyframes;
    ASSERT_EQ(events->GetKeyframeCount(), 2);
    EXPECT_EQ(events->At(0)->frame, 99.99f);
    EXPECT_EQ(events->At(1)->frame, 100.0f);
    EXPECT_EQ(events->At(0)->length, 0.0f);
    EXPECT_EQ(events->At(1)->length, 0.0f);
    EXPECT_TRUE(events->At(1)->stretch);
    EXPECT_TRUE(events->At(1)->disabled);
    const CMessageEventKey* key = events->At(0)->Key<CMessageEventKey>(0);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->EventCount(), 2);
    EXPECT_STREQ(key->events[0].Get(), "hello");
    EXPECT_STREQ(key->events[1].Get(), "there");
    ASSERT_EQ(s->momentKeyframes->GetKeyframeCount(), 1);
    EXPECT_EQ(s->momentKeyframes->At(0)->frame, 100.0f);
    EXPECT_EQ(s->momentKeyframes->At(0)->length, 0.0f);

    // A zero offset: a sequence as constructed.
    CSequence* d = g_SequenceManager.GetSequence(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->index, 1);
    EXPECT_TRUE(d->loadedFromData);
    EXPECT_EQ(d->name.Get(), nullptr);
    EXPECT_EQ(d->playbackSpeed, 30.0f);
    EXPECT_EQ(d->volume, 1.0f);
    EXPECT_EQ(d->length, 0.0f);
    EXPECT_EQ(d->tracks, nullptr);

    EXPECT_TRUE(Sequence_Exists(0));
    EXPECT_FALSE(Sequence_Exists(2));
    EXPECT_STREQ(Sequence_GetName(0), "walk");
    EXPECT_EQ(Sequence_GetName(1), nullptr);
    EXPECT_EQ(Sequence_FindIndex("walk"), 0);
    EXPECT_EQ(Sequence_FindIndex("run"), -1);
}

TEST_F(SeqnLoader, TracksTagsLinksAndKeys)
{
    // Ids run through the file in load order from the next free one.
    auto* probe = new CSequenceGroupTrack();
    const int32_t firstId = probe->trackId + 1;
    DeleteTree(probe);

    DataFileTrack a{.type = "RealTrack", .name = "A"};
    DataFileTrack b{.type = "RealTrack", .name = "B", .builtinName = kPosition, .traits = 1, .creationOnly = true};
    b.tags = {{3, 0}, {1, 0}, {0, firstId}}; // type 3 has no payload
    b.keyframes = {{2, 5, false, false, {RealKey(0, 4)}}};
    DataFileTrack graphic{.type = "GraphicTrack", .name = "G"};
    graphic.tracks = {DataFileTrack{.name = "G1"}, DataFileTrack{.name = "G2"}};
    graphic.keyframes = {{5, 1, false, false, {ValueKey(0, 7)}},
                         {5, 2, false, false, {ValueKey(0, 8)}}, // refused: the same frame
                         {1, 1, true, false, {ValueKey(0, 9), ValueKey(3, 10)}}};
    DataFileSequence q;
    q.length = 30;
    q.tracks = {a, b, graphic};
    ASSERT_EQ(Load({q}), nullptr);

    CSequence* s = g_SequenceManager.GetSequence(0);
    const std::vector<CSequenceBaseTrack*> tracks = Tracks(s->tracks);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_STREQ(NameOf(tracks[0]), "G");
    EXPECT_STREQ(NameOf(tracks[1]), "B");
    EXPECT_STREQ(NameOf(tracks[2]), "A");
    EXPECT_EQ(s->lastTrack, tracks[2]);

    CSequenceBaseTrack* trackA = tracks[2];
    CSequenceBaseTrack* trackB = tracks[1];
    EXPECT_EQ(trackA->trackId, firstId);
    EXPECT_EQ(trackA->type, TRACK_TYPE_REAL);
    EXPECT_EQ(trackB->subType, kPosition);
    EXPECT_EQ(trackB->traits, 1);
    EXPECT_TRUE(trackB->creationOnly);
    EXPECT_FALSE(trackB->IsVisible());
    EXPECT_TRUE(trackB->IsEnabled());
    EXPECT_EQ(trackB->GetLinkedTrack(), trackA);
    // B's keys went to the store of the track it links to.
    EXPECT_EQ(trackA->GetKeyframeStore()->GetKeyframeCount(), 1);
    EXPECT_EQ(trackB->GetKeyframeStore()->GetKeyframeCount(), 0);
    EXPECT_EQ(trackA->GetKeyframeStore()->At(0)->Key<CRealTrackKey>(0)->value, 4.0f);
    EXPECT_EQ(trackA->GetKeyframeStore()->At(0)->length, 5.0f);

    CSequenceBaseTrack* trackG = tracks[0];
    const std::vector<CSequenceBaseTrack*> subs = Tracks(trackG->tracks);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_STREQ(NameOf(subs[0]), "G2");
    EXPECT_STREQ(NameOf(subs[1]), "G1");
    EXPECT_EQ(subs[0]->parent, trackG);
    IKeyframeStore* keys = trackG->GetKeyframeStore();
    ASSERT_EQ(keys->GetKeyframeCount(), 2);
    EXPECT_EQ(keys->At(0)->frame, 1.0f);
    EXPECT_TRUE(keys->At(0)->stretch);
    EXPECT_EQ(keys->At(0)->Key<CGraphicTrackKey>(3)->spriteIndex, 10);
    EXPECT_EQ(keys->At(1)->Key<CGraphicTrackKey>(0)->spriteIndex, 7);
}

TEST_F(SeqnLoader, OwnedAndEmbeddedCurvesAndAPositionFollowingACurve)
{
    const DataFileCurve ramp{"ramp", {{"x", 0, 16, {{0, 0}, {1, 10}}}, {"y", 0, 16, {{0, 0}, {1, -20}}}}};
    DataFileTrack position{.type = "RealTrack", .name = "position", .builtinName = kPosition};
    position.keyframes = {{0, 10, false, false, {RealKey(0, 0, 0)}}};
    DataFileTrack scale{.type = "RealTrack", .name = "scale", .builtinName = 15};
    DataFileSequenceKey shaped = RealKey(0, 0);
    shaped.embeddedCurve = std::make_shared<DataFileCurve>(DataFileCurve{"", {{"", 0, 16, {{0, 1}, {1, 3}}}}});
    scale.owned = {DataFileOwnedResource{.curve = {"", {{"owned", 1, 4, {{0, 0}, {1, 1}}}}}}};
    scale.keyframes = {{0, 10, false, false, {shaped}}};
    DataFileTrack group{.type = "GroupTrack", .name = "body"};
    group.tracks = {position, scale};
    DataFileSequence q;
    q.length = 20;
    q.tracks = {group};
    ASSERT_EQ(Load({q}, {ramp}), nullptr);
    EXPECT_EQ(AnimCurve_LoadedCount(), 1);

    CSequence* s = g_SequenceManager.GetSequence(0);
    CSequenceBaseTrack* body = s->tracks;
    ASSERT_NE(body, nullptr);
    CSequenceBaseTrack* scaleTrack = body->tracks;
    ASSERT_STREQ(NameOf(scaleTrack), "scale");
    ASSERT_EQ(scaleTrack->ownedResources.size(), 1u);
    CAnimCurve* owned = scaleTrack->ownedResources[0];
    EXPECT_EQ(AnimCurve_Get(owned->index), owned); // in the curve table
    EXPECT_EQ(scaleTrack->FindOwnedCurve(owned->index), owned);
    EXPECT_STREQ(owned->channels[0]->name.Get(), "owned");
    const auto* key = scaleTrack->GetKeyframeStore()->At(0)->Key<CRealTrackKey>(0);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->hasEmbeddedCurve);
    ASSERT_NE(key->curve, nullptr);
    EXPECT_FALSE(AnimCurve_IsInTable(key->curve)); // private to the key

    auto instance = Owned(new CSequenceInstance());
    Matrix matrix;
    Matrix_SetIdentity(matrix);
    Sequence_EvaluateTracks(nullptr, nullptr, s, instance.get(), &instance->activeTracks, instance.get(), &matrix,
                            nullptr, s->tracks, 5, 5, 1, false);
    const TrackEvalNode* node = instance->activeTracks;
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->posx, 5.0f);   // the curve's first channel over 10 frames
    EXPECT_FLOAT_EQ(node->posy, -10.0f); // its second
    EXPECT_FLOAT_EQ(node->scalex, 2.0f); // the embedded curve
}

TEST_F(SeqnLoader, PrepareBindsEventFunctionsAndFirstMomentKeys)
{
    ScriptImage scripts({"scr_step", "scr_moment"});
    ASSERT_TRUE(scripts.Load());
    DataFileSequence q;
    q.length = 10;
    q.eventFunctions = {{3, "scr_step"}, {9, "scr_step"}, {0, "scr_unknown"}, {1, ""}};
    q.moments = {{1, 1, false, false, {TextKey(0, "scr_moment"), TextKey(1, "scr_moment")}},
                 {2, 1, false, false, {TextKey(0, "scr_unknown")}}};
    ASSERT_EQ(Load({q}), nullptr);
    CSequence* s = g_SequenceManager.GetSequence(0);
    EXPECT_EQ(s->eventFunctionCount, 3);

    EXPECT_TRUE(Sequence_Prepare());
    const RValue* step = s->FindSlotByName("event_step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Kind(), VALUE_OBJECT);
    EXPECT_EQ(s->FindSlotByName("event_create"), nullptr);

    IKeyframeStore* moments = s->momentKeyframes;
    Keyframe* both = moments->At(0);
    auto* first = static_cast<CMomentEventKey*>(both->GetFirstChannel());
    auto* other = both->Key<CMomentEventKey>(first->channel == 0 ? 1 : 0);
    EXPECT_EQ(first->FindSlotByName("event")->Kind(), VALUE_OBJECT);
    EXPECT_EQ(other->FindSlotByName("event")->Kind(), VALUE_REAL);
    EXPECT_EQ(other->FindSlotByName("event")->val, -1.0);
    auto* unknown = moments->At(1)->FirstKey<CMomentEventKey>();
    EXPECT_EQ(unknown->FindSlotByName("event")->val, -1.0);
    // The names are read once.
    EXPECT_EQ(first->eventName.Get(), nullptr);
    EXPECT_EQ(unknown->eventName.Get(), nullptr);
}

// ---- Sprites that embed a sequence ------------------------------------------------

namespace {

class SpriteSequence : public testing::Test {
protected:
    void SetUp() override
    {
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        Game_Version2Flag = true;
    }
    void TearDown() override
    {
        CollectorOffScope off;
        Sprite_FreeAll();
        Texture_FreeAll();
        TextureChunks_Reset();
        Game_Version2Flag = false;
        g_GameHeader.majorVersion = m_major;
    }

    std::vector<uint8_t> m_file;
    int32_t m_major = 0;
};

DataFileSequence FramesSequence(int32_t xorigin, int32_t yorigin, std::vector<std::pair<float, float>> keys)
{
    DataFileTrack frames{.type = "SpriteFramesTrack", .name = "frames"};
    int32_t image = 0;
    for (const auto& [start, length] : keys) frames.keyframes.push_back({start, length, false, false, {ValueKey(0, image++)}});
    DataFileSequence q;
    q.name = "odd-length name";
    q.length = 8;
    q.xorigin = xorigin;
    q.yorigin = yorigin;
    q.tracks = {DataFileTrack{.type = "GroupTrack", .name = "g"}, frames};
    return q;
}

} // namespace

TEST_F(SpriteSequence, SpriteTakesTheSequencesOriginAndFrames)
{
    DataFileTextures textures;
    textures.entries = {{0, 0, 1, 1, 0, 0, 1, 1, 16, 8, 0}};
    textures.pages = {{0, 0, RawWhitePage2x2()}};
    DataFileSprite plain{.name = "sPlain", .width = 10, .height = 6, .originX = 3, .originY = 4};
    plain.frames = {0, 0};
    DataFileSprite embedded = plain;
    embedded.name = "sSequenced";
    embedded.sequence = std::make_shared<DataFileSequence>(FramesSequence(7, -2, {{0, 2}, {2, 3}}));
    DataFileSprite second = embedded;
    second.name = "s2";
    second.sequence = std::make_shared<DataFileSequence>(FramesSequence(1, 1, {{0, 4}, {4, 4}}));
    DataFileResources resources;
    resources.version2 = true;
    resources.sprites = {plain, embedded, second};
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    m_file = DataFile_FinishWithResources(writer, textures, resources);
    const char* fault = LoadResourceChunks(m_file);
    ASSERT_EQ(fault, nullptr) << fault;

    const CSprite* without = Sprite_Get(0);
    const CSprite* with = Sprite_Get(1);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(without->sequence, nullptr);
    ASSERT_NE(with->sequence, nullptr);
    EXPECT_EQ(with->originX, 7);
    EXPECT_EQ(with->originY, -2);
    EXPECT_EQ(with->cullRadius, without->cullRadius);
    EXPECT_STREQ(with->sequence->name.Get(), "odd-length name");
    EXPECT_FALSE(with->sequence->loadedFromData);

    const std::pair<float, float> heads[] = {{0, 0}, {1.5f, 0}, {2, 1}, {4.9f, 1}};
    const IKeyframeStore* keys = SpriteSequence_FrameKeys(with->sequence.get());
    ASSERT_NE(keys, nullptr);
    for (const auto& [head, frame] : heads) EXPECT_EQ(SpriteSequence_FrameAt(keys, head), frame) << head;
    const CSprite* other = Sprite_Get(2);
    EXPECT_EQ(SpriteSequence_FrameAt(SpriteSequence_FrameKeys(other->sequence.get()), 5), 1.0f);
    EXPECT_EQ(other->originX, 1);
}
