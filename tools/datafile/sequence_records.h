// Sequence and animation-curve records for the data-file writer: the
// sequence record that SEQN chunks and sprite records share (header, event
// keyframes, tracks with tags, owned curves, sub-tracks and keys, event
// functions, moments) and the curve records of ACRV chunks, embedded in
// tracks and in real and colour keys. One template writes each record into
// any sink that takes words, optional text fields and a file alignment, so
// the SEQN chunk (texts in STRG) and the SPRT chunk (texts in the chunk)
// lay out records alike. Track keyframe data starts on a multiple of 4 from
// the file's start. Header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct DataFileCurvePoint {
    float x = 0.0f;
    float value = 0.0f;
    float inX = 0.0f, inY = 0.0f, outX = 0.0f, outY = 0.0f; // bezier handles
};

struct DataFileCurveChannel {
    std::string name{}; // empty: offset 0
    int32_t type = 0;   // 0 linear, 1 smooth, 2 bezier
    int32_t iterations = 16;
    std::vector<DataFileCurvePoint> points{};
};

struct DataFileCurve {
    std::string name{}; // ACRV records only; empty: offset 0
    std::vector<DataFileCurveChannel> channels{};
};

// One channel record of a keyframe; which fields count depends on the list
// it is in: graphic (value = sprite), audio (value = sound, emitter, mode),
// bool, sequence, sprite frames and instance (value), string (text), real
// (real, curve), colour (colour, curve), message (messages), moment (text =
// function name).
struct DataFileSequenceKey {
    int32_t channel = 0;
    int32_t value = 0;
    int32_t emitter = -1;
    int32_t mode = 0;
    float real = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t curveIndex = -1;
    std::shared_ptr<DataFileCurve> embeddedCurve{}; // set: the embedded-curve flag and the record
    std::string text{};                             // empty: offset 0
    std::vector<std::string> messages{};
};

struct DataFileKeyframe {
    float key = 0.0f;
    float length = 1.0f;
    bool stretch = false;
    bool disabled = false;
    std::vector<DataFileSequenceKey> channels{};
};

// An owned resource: "DKAnimCurve" is followed by its curve; any other type
// name is written alone.
struct DataFileOwnedResource {
    std::string type = "DKAnimCurve";
    DataFileCurve curve{};
};

struct DataFileTrack {
    // The type name after the two-character prefix of the model name, e.g.
    // "RealTrack"; an unknown name writes no keyframe data.
    std::string type = "GroupTrack";
    std::string name{};
    int32_t builtinName = 0;
    int32_t traits = 0;
    bool creationOnly = false;
    std::vector<std::pair<int32_t, int32_t>> tags{}; // {tag type, linked track id (type 0 only)}
    std::vector<DataFileOwnedResource> owned{};
    std::vector<DataFileTrack> tracks{};
    int32_t interpolation = 1; // real and colour tracks
    std::vector<DataFileKeyframe> keyframes{};
};

struct DataFileSequence {
    bool emptySlot = false; // SEQN: offset 0
    std::string name{};
    int32_t loopmode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 0.0f;
    int32_t xorigin = 0, yorigin = 0;
    float volume = 1.0f;
    std::vector<DataFileKeyframe> messages{};
    std::vector<DataFileTrack> tracks{};
    std::vector<std::pair<int32_t, std::string>> eventFunctions{}; // {event id, function name}
    std::vector<DataFileKeyframe> moments{};
};

namespace datafile_sequences {

enum class KeyLayout { None, Graphic, Audio, Bool, String, Sequence, SpriteFrames, Instance, Real, Colour, Message,
                       Moment };

inline KeyLayout LayoutOf(const std::string& type)
{
    static const std::pair<const char*, KeyLayout> kTypes[] = {
        {"GraphicTrack", KeyLayout::Graphic},   {"AudioTrack", KeyLayout::Audio},
        {"RealTrack", KeyLayout::Real},         {"ColourTrack", KeyLayout::Colour},
        {"BoolTrack", KeyLayout::Bool},         {"StringTrack", KeyLayout::String},
        {"SequenceTrack", KeyLayout::Sequence}, {"SpriteFramesTrack", KeyLayout::SpriteFrames},
        {"InstanceTrack", KeyLayout::Instance},
    };
    for (const auto& [name, layout] : kTypes) {
        if (type == name) return layout;
    }
    return KeyLayout::None;
}

template <typename Sink>
void WriteF32(Sink& s, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    s.U32(bits);
}

// A curve record without its name: a word, the channel count, the channels.
template <typename Sink>
void WriteCurveBody(Sink& s, const DataFileCurve& curve)
{
    s.U32(0);
    s.U32(uint32_t(curve.channels.size()));
    for (const DataFileCurveChannel& channel : curve.channels) {
        s.Text(channel.name);
        s.U32(uint32_t(channel.type));
        s.U32(uint32_t(channel.iterations));
        s.U32(uint32_t(channel.points.size()));
        for (const DataFileCurvePoint& p : channel.points) {
            for (float value : {p.x, p.value, p.inX, p.inY, p.outX, p.outY}) WriteF32(s, value);
        }
    }
}

template <typename Sink>
void WriteKey(Sink& s, const DataFileSequenceKey& key, KeyLayout layout)
{
    s.U32(uint32_t(key.channel));
    switch (layout) {
    case KeyLayout::Audio:
        for (int32_t value : {key.value, key.emitter, key.mode}) s.U32(uint32_t(value));
        break;
    case KeyLayout::String: s.Text(key.text); break;
    case KeyLayout::Real:
    case KeyLayout::Colour:
        if (layout == KeyLayout::Real) {
            WriteF32(s, key.real);
        } else {
            s.U32(key.colour);
        }
        s.U32(key.embeddedCurve ? 1 : 0);
        s.U32(uint32_t(key.curveIndex));
        if (key.embeddedCurve) WriteCurveBody(s, *key.embeddedCurve);
        break;
    case KeyLayout::Message:
        s.U32(uint32_t(key.messages.size()));
        for (const std::string& message : key.messages) s.Text(message);
        break;
    case KeyLayout::Moment:
        s.U32(0);
        s.Text(key.text);
        break;
    default: s.U32(uint32_t(key.value)); break;
    }
}

template <typename Sink>
void WriteKeyframes(Sink& s, const std::vector<DataFileKeyframe>& keyframes, KeyLayout layout)
{
    s.U32(uint32_t(keyframes.size()));
    for (const DataFileKeyframe& keyframe : keyframes) {
        WriteF32(s, keyframe.key);
        WriteF32(s, keyframe.length);
        s.U32(keyframe.stretch ? 1 : 0);
        s.U32(keyframe.disabled ? 1 : 0);
        s.U32(uint32_t(keyframe.channels.size()));
        for (const DataFileSequenceKey& key : keyframe.channels) WriteKey(s, key, layout);
    }
}

template <typename Sink>
void WriteTrack(Sink& s, const DataFileTrack& track)
{
    s.Text("DK" + track.type);
    s.Text(track.name);
    for (int32_t value : {track.builtinName, track.traits, int32_t(track.creationOnly)}) s.U32(uint32_t(value));
    s.U32(uint32_t(track.tags.size()));
    s.U32(uint32_t(track.owned.size()));
    s.U32(uint32_t(track.tracks.size()));
    for (const auto& [type, linked] : track.tags) {
        s.U32(uint32_t(type));
        if (type == 0) s.U32(uint32_t(linked));
    }
    for (const DataFileOwnedResource& resource : track.owned) {
        s.Text(resource.type);
        if (resource.type == "DKAnimCurve") WriteCurveBody(s, resource.curve);
    }
    for (const DataFileTrack& sub : track.tracks) WriteTrack(s, sub);
    s.AlignFile();
    const KeyLayout layout = LayoutOf(track.type);
    if (layout == KeyLayout::None) return;
    if (layout == KeyLayout::Real || layout == KeyLayout::Colour) s.U32(uint32_t(track.interpolation));
    WriteKeyframes(s, track.keyframes, layout);
}

template <typename Sink>
void WriteSequence(Sink& s, const DataFileSequence& q)
{
    s.Text(q.name);
    s.U32(uint32_t(q.loopmode));
    WriteF32(s, q.playbackSpeed);
    s.U32(uint32_t(q.playbackSpeedType));
    WriteF32(s, q.length);
    s.U32(uint32_t(q.xorigin));
    s.U32(uint32_t(q.yorigin));
    WriteF32(s, q.volume);
    WriteKeyframes(s, q.messages, KeyLayout::Message);
    s.U32(uint32_t(q.tracks.size()));
    for (const DataFileTrack& track : q.tracks) WriteTrack(s, track);
    s.U32(uint32_t(q.eventFunctions.size()));
    for (const auto& [id, function] : q.eventFunctions) {
        s.U32(uint32_t(id));
        s.Text(function);
    }
    WriteKeyframes(s, q.moments, KeyLayout::Moment);
}

} // namespace datafile_sequences
