// A sequence (kind 8): playback settings, its broadcast-message and moment
// event lists, a list of top-level tracks and the map of its event
// functions; the playing instance of a sequence (kind 9) with its head; and
// the evaluation node (kind 18) that holds one track's evaluated values and
// transform, chained in a tree under the instance. While the collector is
// off a sequence deletes its stores and tracks and an instance its nodes;
// with it in use the collector frees them once unreachable. Main thread only.
#pragma once

#include <cstdint>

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

// A playing sequence's state; its tables of sounds and driven instances
// come with playback.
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
