// A sequence (kind 8): playback settings, its broadcast-message and moment
// event lists, a list of top-level tracks and the map of its event
// functions; the playing instance of a sequence (kind 9) with its head; and
// the evaluation node (kind 18) that holds one track's evaluated values and
// transform, chained in a tree under the instance. While the collector is
// off a sequence deletes its stores and tracks and an instance its nodes;
// with it in use the collector frees them once unreachable. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/hash_map.h"
#include "engine/graphics/matrix.h"
#include "engine/sequence/sequence_track.h"

class ChunkReader;

constexpr int32_t SEQUENCE_LOOP_ONCE = 0;
constexpr int32_t SEQUENCE_LOOP_REPEAT = 1;
constexpr int32_t SEQUENCE_LOOP_PINGPONG = 2;

class CSequence : public CSequenceBaseClass {
public:
    CSequence();
    ~CSequence() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;

    // Reads one sequence record at the reader's cursor (seqn_reader.cpp);
    // a bad record faults the reader.
    void LoadFromChunk(ChunkReader& record);
    // Links a track in at the head of the top-level list.
    void AddTrackAtHead(CSequenceBaseTrack* track);
    // Applies the loop mode to a head moving in direction (sequence_playback
    // .cpp): finished is cleared first; wrapped is only ever set. Nothing
    // without a sequence.
    static void WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished,
                                 bool& wrapped);

    int32_t index = -1; // slot in the sequence table
    SequenceText name;
    int32_t loopmode = SEQUENCE_LOOP_ONCE;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    float length = 0.0f;
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    float volume = 1.0f;
    bool loadedFromData = false;
    IKeyframeStore* messageEventKeyframes; // of message keys
    IKeyframeStore* momentKeyframes;       // of moment keys
    CSequenceBaseTrack* tracks = nullptr;
    CSequenceBaseTrack* lastTrack = nullptr;
    int32_t eventFunctionCount = 0; // entries of the record with a name
    CHashMap<int32_t, int32_t> eventFunctions{128}; // event id to function id
};

class TrackEvalNode;
class CInstanceTrackKey;

// A track path: the evaluation stack's objects, outermost first; it tells
// apart one key reached through different nested sequences.
using SequencePath = std::vector<QXObjectBase*>;
// The fold of a path's words into 31 bits (word i rotated right by
// (i + 7) mod 32, pointers folded to 32 bits first); equal paths are told
// apart by comparing them whole.
struct SequencePathHash {
    size_t operator()(const SequencePath& path) const;
};

// The game instance an instance-track key drives.
struct SequenceTrackInstance {
    CInstanceTrackKey* key = nullptr;
    int32_t overrideObject = -1; // -1: the key's object
    int32_t instanceId = -1;     // -1: none
    bool owned = false;          // the sequence made the instance
};
// The emitter and voice an audio-track key plays on.
struct SequenceAudioEmitter {
    int32_t voice = -1;
    int32_t direction = 0; // the head direction the voice started in
    int32_t emitter = -1;
};

// A playing sequence's state, with the game instances and sounds its
// tracks drive, by track path.
class CSequenceInstance : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;

    int32_t id = -1;
    TrackEvalNode* activeTracks = nullptr;
    int32_t sequence = -1;
    float headPosition = 0.0f;
    float previousHeadPosition = 0.0f;
    float headDirection = 1.0f;
    float speedScale = 1.0f;
    float volume = 1.0f;
    bool paused = false;
    bool finished = false;
    bool started = false;
    bool wrappedThisStep = false;
    int32_t elementID = -1;
    std::unordered_map<SequencePath, SequenceTrackInstance, SequencePathHash> trackInstances;
    std::unordered_map<SequencePath, SequenceAudioEmitter, SequencePathHash> audioEmitters;
};

// Node flags.
constexpr uint8_t EVAL_NODE_XORIGIN_GIVEN = 1;
constexpr uint8_t EVAL_NODE_YORIGIN_GIVEN = 2;
constexpr uint8_t EVAL_NODE_IMAGE_SPEED_GIVEN = 4;
constexpr uint8_t EVAL_NODE_IMAGE_INDEX_GIVEN = 8;
constexpr uint8_t EVAL_NODE_WIDTH_GIVEN = 16;
constexpr uint8_t EVAL_NODE_HEIGHT_GIVEN = 32;

class TrackEvalNode : public CSequenceBaseClass {
public:
    TrackEvalNode();
    // Deletes its children while the collector is off.
    ~TrackEvalNode() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;

    CSequenceBaseTrack* track = nullptr;
    Matrix matrix; // row-vector convention, local first
    float lastHead = -1.0f; // forces the first evaluation
    uint8_t flags = 0;
    uint32_t creationApplied = 0;
    uint32_t valuesSet = 0;
    float posx = 0.0f;
    float posy = 0.0f;
    float rotation = 0.0f;
    float scalex = 1.0f;
    float scaley = 1.0f;
    float colormultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // r, g, b, a
    float coloradd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    float falloff = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float imageindex = 0.0f;
    float imagespeed = 1.0f;
    int32_t value0 = 0; // sprite index, emitter id or instance id
    int32_t value1 = 0; // voice id or nested sequence index
    CSequence* nestedSequence = nullptr; // the sequence a sequence track shows
    TrackEvalNode* next = nullptr;
    TrackEvalNode* parent = nullptr; // null directly under an instance
    TrackEvalNode* activeTracks = nullptr;
};
