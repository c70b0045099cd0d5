#include "tools/datafile/datafile_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>

#include "platform/system/assert.h"
#include "engine/core/compiled_code.h"

namespace {

// Texts of the file, each once, in first-use order.
struct StringPool {
    std::vector<std::string> texts;
    std::unordered_map<std::string, uint32_t> ids;

    uint32_t Intern(const std::string& text)
    {
        auto [it, added] = ids.try_emplace(text, static_cast<uint32_t>(texts.size()));
        if (added) texts.push_back(text);
        return it->second;
    }
};

// What chunks learn from each other while the file is built.
struct WriterContext {
    uint8_t formatVersion = 15;
    StringPool strings;
    int32_t highestInstanceId = 100000;
    std::vector<int32_t> roomsWritten;
};

[[maybe_unused]] uint32_t RoomOrderOffset(uint8_t v)
{
    if (v <= 9) return 100;
    if (v == 10) return 104;
    if (v == 11) return 112;
    if (v == 12) return 120;
    if (v == 13) return 124;
    return 128;
}

} // namespace

// One chunk's data while it is built: the bytes, and the u32 fields to patch
// once every chunk has its place (string offsets and record offsets).
class DataFileWriter::Builder {
public:
    explicit Builder(WriterContext& context) : ctx(context) {}

    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) { Put(&v, 2); }
    void I16(int16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void I32(int32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    void F32(float v) { Put(&v, 4); }
    void Bool(bool v) { I32(v ? 1 : 0); }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void Put(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void Align4()
    {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    // Pads to a multiple of 4 counted from the start of the file: the chunk's
    // data starts phase bytes past such a multiple.
    void AlignFile4()
    {
        while ((phase + bytes.size()) % 4) bytes.push_back(0);
    }

    // A string field: the file offset of text in STRG.
    void String(const std::string& text)
    {
        fixups.push_back({bytes.size(), FixupKind::String, ctx.strings.Intern(text)});
        U32(0);
    }
    // As String, but an empty text is written as offset 0 (no string).
    void OptionalString(const std::string& text)
    {
        if (text.empty()) {
            U32(0);
        } else {
            String(text);
        }
    }
    // A record-offset field, pointed by PointHere at the record once it is written.
    size_t Placeholder()
    {
        fixups.push_back({bytes.size(), FixupKind::Local, 0});
        U32(0);
        return fixups.size() - 1;
    }
    void PointHere(size_t placeholder) { fixups[placeholder].value = bytes.size(); }

    enum class FixupKind { String, Local };
    struct Fixup {
        size_t at;
        FixupKind kind;
        size_t value; // string id, or offset inside this chunk's data
    };

    WriterContext& ctx;
    size_t phase = 0; // the chunk data's file offset modulo 4
    std::vector<uint8_t> bytes;
    std::vector<Fixup> fixups;
};

struct DataFileWriter::Pending {
    char tag[4];
    ChunkKind kind;
    std::function<void(Builder&)> build;
    bool phased = false; // its bytes depend on where the chunk starts
};

namespace {

using Builder = DataFileWriter::Builder;

void WriteHeader(Builder& b, const DataFileHeader& h)
{
    const uint8_t v = h.formatVersion;
    ENGINE_ASSERT(v >= 8);
    b.U8(h.noDebug ? 1 : 0);
    b.U8(v);
    b.U16(0);
    b.U32(0);
    b.OptionalString(h.configName);
    b.I32(h.lastInstanceId >= 0 ? h.lastInstanceId : b.ctx.highestInstanceId);
    b.I32(h.lastTileId);
    b.U32(h.gameId);
    b.Put(h.guid.data(), h.guid.size());
    b.String(h.gameName);
    b.I32(h.majorVersion);
    b.Zeros(12); // minor version, release, build
    b.I32(h.windowWidth);
    b.I32(h.windowHeight);
    b.U32(h.infoFlags);
    b.Zeros(28);
    if (v >= 10) b.OptionalString(h.displayName);
    if (v >= 11) b.U64(0);
    if (v >= 12) b.U64(h.functionUseFlags);
    if (v >= 13) b.U32(h.applicationId);
    if (v >= 14) b.U32(h.debuggerPort);
    ENGINE_ASSERT(b.bytes.size() == RoomOrderOffset(v));

    const std::vector<int32_t>& order = h.roomOrder.empty() ? b.ctx.roomsWritten : h.roomOrder;
    b.U32(static_cast<uint32_t>(order.size()));
    for (int32_t room : order) b.I32(room);
    if (v >= 14) {
        b.Zeros(40);
        b.F32(h.gameSpeed);
    }
}

void WriteOptions(Builder& b, const DataFileOptions& o)
{
    b.I32(-1); // current layout
    b.I32(2);
    b.U64(o.flags);
    b.I32(o.scale);
    b.U32(o.windowColour);
    b.I32(o.colourDepth);
    b.I32(o.resolution);
    b.I32(o.frequency);
    b.I32(o.vsync);
    b.I32(o.priority);
    b.Zeros(8);
    b.OptionalString(o.loadBarImage);
    b.U32(o.loadBarAlpha);
    b.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        b.String(name);
        b.OptionalString(value);
    }
}

// An event record: a word (an object event's subtype), then one action
// whose code index sits at byte 32 of its record.
void WriteEventRecord(Builder& b, int32_t word, int32_t codeIndex)
{
    b.I32(word);
    b.I32(1); // one action
    const size_t action = b.Placeholder();
    b.PointHere(action);
    b.Zeros(32); // the action fields the engine does not read
    b.I32(codeIndex);
}

void WriteEventTable(Builder& b, const std::vector<DataFileEvent>& events)
{
    b.I32(EV_TYPE_COUNT);
    size_t typeLists[EV_TYPE_COUNT];
    for (size_t& list : typeLists) list = b.Placeholder();
    for (int32_t type = 0; type < EV_TYPE_COUNT; ++type) {
        b.PointHere(typeLists[type]);
        std::vector<const DataFileEvent*> ofType;
        for (const DataFileEvent& e : events) {
            ENGINE_ASSERT(e.type >= 0 && e.type < EV_TYPE_COUNT);
            if (e.type == type) ofType.push_back(&e);
        }
        b.I32(static_cast<int32_t>(ofType.size()));
        std::vector<size_t> entries;
        for (size_t i = 0; i < ofType.size(); ++i) entries.push_back(b.Placeholder());
        for (size_t i = 0; i < ofType.size(); ++i) {
            b.PointHere(entries[i]);
            WriteEventRecord(b, ofType[i]->subtype, ofType[i]->codeIndex);
        }
    }
}

// A list whose empty slots are written as offset 0.
template <typename Item, typename Write>
void WriteSlots(Builder& b, const std::vector<Item>& items, Write write)
{
    b.U32(static_cast<uint32_t>(items.size()));
    std::vector<size_t> records;
    for (const Item& item : items) {
        if (item.emptySlot) {
            b.U32(0);
            records.push_back(SIZE_MAX);
        } else {
            records.push_back(b.Placeholder());
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].emptySlot) continue;
        b.PointHere(records[i]);
        write(items[i]);
    }
}

void WriteObjects(Builder& b, const std::vector<DataFileObject>& objects)
{
    const uint8_t v = b.ctx.formatVersion;
    WriteSlots(b, objects, [&](const DataFileObject& o) {
        b.String(o.name);
        b.I32(o.sprite);
        b.Bool(o.visible);
        b.Bool(o.solid);
        b.I32(o.depth);
        b.Bool(o.persistent);
        b.I32(o.parent);
        b.I32(o.mask);
        if (v >= 6) {
            b.Bool(o.physics);
            b.Bool(o.sensor);
            b.I32(o.shape);
            b.F32(o.density);
            b.F32(o.restitution);
            b.I32(o.group);
            b.F32(o.linearDamping);
            b.F32(o.angularDamping);
            b.I32(static_cast<int32_t>(o.vertices.size()));
            if (v >= 9) {
                b.F32(o.friction);
                b.Bool(o.awake);
                b.Bool(o.kinematic);
            }
            for (const auto& [x, y] : o.vertices) {
                b.F32(x);
                b.F32(y);
            }
        }
        WriteEventTable(b, o.events);
    });
}

// A list of count fixed-size records: u32 count, the offsets, then each
// record as write(index) writes it.
template <typename Write> void WriteList(Builder& b, size_t count, Write write)
{
    b.U32(static_cast<uint32_t>(count));
    std::vector<size_t> records;
    for (size_t i = 0; i < count; ++i) records.push_back(b.Placeholder());
    for (size_t i = 0; i < count; ++i) {
        b.PointHere(records[i]);
        write(i);
    }
}

// Sprite and sequence records share one layout.
void WriteLayerSprite(Builder& b, const DataFileLayerSprite& s)
{
    b.String(s.name);
    b.I32(s.sprite);
    b.I32(s.x);
    b.I32(s.y);
    b.F32(s.scaleX);
    b.F32(s.scaleY);
    b.U32(s.colour);
    b.F32(s.imageSpeed);
    b.I32(s.speedType);
    b.F32(s.frameIndex);
    b.F32(s.angle);
}

void WriteLayer(Builder& b, const DataFileLayer& l)
{
    b.String(l.name);
    b.I32(l.id);
    b.U32(l.rawType != 0 ? l.rawType : static_cast<uint32_t>(l.type));
    b.I32(l.depth);
    b.F32(l.xOffset);
    b.F32(l.yOffset);
    b.F32(l.hSpeed);
    b.F32(l.vSpeed);
    b.Bool(l.visible);
    if (l.rawType != 0) return;
    switch (l.type) {
    case DataFileLayerType::Background: {
        const DataFileLayerBackground& g = l.background;
        b.Bool(g.visible);
        b.Bool(g.foreground);
        b.I32(g.sprite);
        b.Bool(g.tileX);
        b.Bool(g.tileY);
        b.Bool(g.stretch);
        b.U32(g.colour);
        b.F32(g.imageIndex);
        b.F32(g.imageSpeed);
        b.I32(g.speedType);
        break;
    }
    case DataFileLayerType::Instances:
        b.U32(static_cast<uint32_t>(l.instanceIds.size()));
        for (int32_t id : l.instanceIds) b.I32(id);
        break;
    case DataFileLayerType::Assets: {
        const size_t tiles = b.Placeholder();
        const size_t sprites = b.Placeholder();
        const size_t sequences = b.Placeholder();
        b.PointHere(tiles);
        WriteList(b, l.tiles.size(), [&](size_t i) {
            const DataFileLayerTile& t = l.tiles[i];
            for (int32_t field : {t.x, t.y, t.background, t.sourceX, t.sourceY, t.width, t.height, 0, 0}) b.I32(field);
            b.F32(t.scaleX);
            b.F32(t.scaleY);
            b.U32(t.colour);
        });
        b.PointHere(sprites);
        WriteList(b, l.sprites.size(), [&](size_t i) { WriteLayerSprite(b, l.sprites[i]); });
        b.PointHere(sequences);
        WriteList(b, l.sequences.size(), [&](size_t i) { WriteLayerSprite(b, l.sequences[i]); });
        break;
    }
    case DataFileLayerType::Tiles: {
        b.I32(l.tileSet);
        b.I32(l.tilesWide);
        b.I32(l.tilesHigh);
        const size_t count = static_cast<size_t>(std::max(l.tilesWide, 0)) * static_cast<size_t>(std::max(l.tilesHigh, 0));
        for (size_t i = 0; i < count; ++i) b.U32(i < l.cells.size() ? l.cells[i] : 0);
        break;
    }
    }
}

void WriteRoom(Builder& b, const DataFileRoom& r)
{
    b.String(r.name);
    b.OptionalString(r.caption);
    b.I32(r.width);
    b.I32(r.height);
    b.I32(r.speed);
    b.Bool(r.persistent);
    b.U32(r.backgroundColour);
    b.Bool(r.drawBackgroundColour);
    b.I32(r.creationCode);
    b.U16(r.flags);
    b.I16(r.layers.empty() ? 1 : 2); // format level 2: a layer list
    const size_t backgrounds = b.Placeholder();
    const size_t views = b.Placeholder();
    const size_t instances = b.Placeholder();
    const size_t tiles = b.Placeholder();
    b.Bool(r.physics);
    b.Zeros(16);
    b.F32(r.gravityX);
    b.F32(r.gravityY);
    b.F32(r.pixelsToMetres);
    const size_t layerList = r.layers.empty() ? SIZE_MAX : b.Placeholder();
    if (r.layers.empty()) b.U32(0);
    b.U32(0); // sequence list

    b.PointHere(backgrounds);
    WriteList(b, 8, [&](size_t) {
        // visible, foreground, index, x, y, tile h, tile v, speed h, speed v, stretch
        for (int32_t field : {0, 0, -1, 0, 0, 1, 1, 0, 0, 0}) b.I32(field);
    });
    b.PointHere(views);
    WriteList(b, 8, [&](size_t) {
        // visible, view x y w h, port x y w h, borders, speeds, object
        for (int32_t field : {0, 0, 0, r.width, r.height, 0, 0, r.width, r.height, 32, 32, -1, -1, -1}) b.I32(field);
    });
    b.PointHere(instances);
    WriteList(b, r.instances.size(), [&](size_t i) {
        const DataFileInstance& inst = r.instances[i];
        const int32_t id = inst.id != 0 ? inst.id : b.ctx.highestInstanceId + 1;
        b.ctx.highestInstanceId = std::max(b.ctx.highestInstanceId, id);
        b.I32(inst.x);
        b.I32(inst.y);
        b.I32(inst.object);
        b.I32(id);
        b.I32(inst.creationCode);
        b.F32(inst.scaleX);
        b.F32(inst.scaleY);
        b.F32(inst.imageSpeed);
        b.I32(inst.imageIndex);
        b.U32(inst.colour);
        b.F32(inst.rotation);
        b.I32(inst.preCreateCode);
    });
    b.PointHere(tiles);
    b.U32(0);
    if (layerList != SIZE_MAX) {
        b.PointHere(layerList);
        WriteList(b, r.layers.size(), [&](size_t i) { WriteLayer(b, r.layers[i]); });
    }
}

void WriteRooms(Builder& b, const std::vector<DataFileRoom>& rooms)
{
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (!rooms[i].emptySlot) b.ctx.roomsWritten.push_back(static_cast<int32_t>(i));
    }
    WriteSlots(b, rooms, [&](const DataFileRoom& room) { WriteRoom(b, room); });
}

void WriteScripts(Builder& b, const std::vector<DataFileScript>& scripts)
{
    WriteSlots(b, scripts, [&](const DataFileScript& s) {
        b.String("dkl_Script_" + s.name);
        b.U32(static_cast<uint32_t>(s.codeIndex) | (s.constructor ? 0x80000000u : 0u));
    });
}

void WritePaths(Builder& b, const std::vector<DataFilePath>& paths)
{
    WriteSlots(b, paths, [&](const DataFilePath& p) {
        b.String(p.name);
        b.I32(p.kind);
        b.Bool(p.closed);
        b.I32(p.precision);
        b.I32(static_cast<int32_t>(p.points.size()));
        for (const DataFilePathPoint& point : p.points) {
            b.F32(point.x);
            b.F32(point.y);
            b.F32(point.speed);
        }
    });
}

void WriteShaders(Builder& b, const std::vector<DataFileShader>& shaders)
{
    WriteSlots(b, shaders, [&](const DataFileShader& s) {
        b.String(s.name);
        b.U32(static_cast<uint32_t>(s.kind) | (s.version >= 0 ? 0x80000000u : 0));
        b.Zeros(6 * 4);
        const std::vector<uint8_t>* entries[2] = {&s.vertex, &s.pixel};
        size_t places[2] = {SIZE_MAX, SIZE_MAX};
        for (int i = 0; i < 2; ++i) {
            if (entries[i]->empty()) {
                b.U32(0);
            } else {
                places[i] = b.Placeholder();
            }
        }
        b.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& attribute : s.attributes) b.String(attribute);
        if (s.version >= 0) {
            b.I32(s.version);
            if (s.version >= 1) b.Zeros(8 * 4);
            if (s.version >= 2) b.Zeros(3 * 4);
        }
        for (int i = 0; i < 2; ++i) {
            if (places[i] == SIZE_MAX) continue;
            b.PointHere(places[i]);
            b.Put(entries[i]->data(), entries[i]->size());
            b.Align4();
        }
    });
}

void WriteTimelines(Builder& b, const std::vector<DataFileTimeline>& timelines)
{
    WriteSlots(b, timelines, [&](const DataFileTimeline& t) {
        b.String(t.name);
        b.I32(static_cast<int32_t>(t.moments.size()));
        std::vector<size_t> records;
        for (const auto& [step, code] : t.moments) {
            b.I32(step);
            records.push_back(b.Placeholder());
        }
        for (size_t i = 0; i < t.moments.size(); ++i) {
            b.PointHere(records[i]);
            WriteEventRecord(b, 0, t.moments[i].second);
        }
    });
}

void WriteTags(Builder& b, const DataFileTags& tags)
{
    b.U32(tags.version);
    b.U32(static_cast<uint32_t>(tags.names.size()));
    for (const std::string& name : tags.names) b.String(name);
    WriteList(b, tags.assets.size(), [&](size_t i) {
        const DataFileTaggedAsset& asset = tags.assets[i];
        b.I32(asset.key);
        b.U32(static_cast<uint32_t>(asset.tags.size()));
        for (const std::string& tag : asset.tags) b.String(tag);
    });
}

void WriteLanguages(Builder& b, const DataFileLanguages& lang)
{
    b.U32(0);
    b.U32(static_cast<uint32_t>(lang.languages.size()));
    b.U32(static_cast<uint32_t>(lang.keys.size()));
    for (const std::string& key : lang.keys) b.String(key);
    for (const DataFileLanguage& language : lang.languages) {
        b.String(language.names[0]);
        b.String(language.names[1]);
        for (size_t i = 0; i < lang.keys.size(); ++i) b.String(i < language.strings.size() ? language.strings[i] : "");
    }
}

void WriteCode(Builder& b, const std::vector<std::string>& names)
{
    const bool current = b.ctx.formatVersion >= 15;
    WriteList(b, names.size(), [&](size_t i) {
        b.String(names[i]);
        b.U32(0); // no bytecode: the code is compiled into the program
        if (current) {
            b.U32(0);
            b.I32(0);
            b.U32(0);
        }
    });
}

void WriteVariables(Builder& b, const DataFileVariables& vars)
{
    if (b.ctx.formatVersion >= 15) {
        b.U32(vars.globalCount);
        b.U32(vars.instanceCount);
        b.U32(vars.localCount);
        for (const DataFileVariable& var : vars.records) {
            b.String(var.name);
            b.I32(var.kind);
            b.I32(var.id);
            b.U32(var.occurrences);
            b.U32(var.firstOccurrence);
        }
        b.Zeros(20); // a record with name 0 ends the list
    } else {
        for (const DataFileVariable& var : vars.records) {
            b.String(var.name);
            b.U32(var.occurrences);
            b.U32(var.firstOccurrence);
        }
    }
}

void WriteFunctions(Builder& b, const DataFileFunctions& funcs)
{
    const bool current = b.ctx.formatVersion >= 15;
    if (current) b.U32(static_cast<uint32_t>(funcs.names.size()));
    for (const std::string& name : funcs.names) {
        b.String(name);
        b.U32(0);
        b.U32(0);
    }
    if (!current) return;
    b.U32(static_cast<uint32_t>(funcs.codeLocals.size()));
    for (const DataFileCodeLocals& code : funcs.codeLocals) {
        b.U32(static_cast<uint32_t>(code.locals.size()));
        b.String(code.codeName);
        for (const auto& [index, name] : code.locals) {
            b.U32(index);
            b.String(name);
        }
    }
}

void WriteIndices(Builder& b, const std::vector<int32_t>& indices)
{
    b.U32(static_cast<uint32_t>(indices.size()));
    for (int32_t index : indices) b.I32(index);
}

// STRG: count, the offsets of the records, then each {u32 length, text, NUL}
// on a 4-byte boundary. textAt[i] receives the data offset of text i.
void WriteStrings(Builder& b, std::vector<size_t>* textAt)
{
    const std::vector<std::string>& texts = b.ctx.strings.texts;
    b.U32(static_cast<uint32_t>(texts.size()));
    std::vector<size_t> records;
    for (size_t i = 0; i < texts.size(); ++i) records.push_back(b.Placeholder());
    textAt->clear();
    for (size_t i = 0; i < texts.size(); ++i) {
        b.Align4();
        b.PointHere(records[i]);
        b.U32(static_cast<uint32_t>(texts[i].size()));
        textAt->push_back(b.bytes.size());
        b.Put(texts[i].data(), texts[i].size());
        b.U8(0);
    }
}

// The sequence records' sink over a chunk builder: texts go to STRG.
struct SequenceSink {
    Builder& b;
    void U32(uint32_t value) { b.U32(value); }
    void Text(const std::string& text) { b.OptionalString(text); }
    void AlignFile() { b.AlignFile4(); }
};

// Records after the count and the offset list, one per entry (0 for an
// empty one when the entry type allows it).
template <typename T, typename Write>
void WriteRecordList(Builder& b, const std::vector<T>& records, bool (*empty)(const T&), Write write)
{
    b.U32(0); // a word the loaders do not read
    b.U32(static_cast<uint32_t>(records.size()));
    std::vector<size_t> fields;
    for (const T& record : records) fields.push_back(empty(record) ? (b.U32(0), SIZE_MAX) : b.Placeholder());
    for (size_t i = 0; i < records.size(); ++i) {
        if (fields[i] == SIZE_MAX) continue;
        b.PointHere(fields[i]);
        write(records[i]);
    }
}

void WriteSequences(Builder& b, const std::vector<DataFileSequence>& sequences)
{
    SequenceSink sink{b};
    WriteRecordList(
        b, sequences, +[](const DataFileSequence& q) { return q.emptySlot; },
        [&](const DataFileSequence& q) { datafile_sequences::WriteSequence(sink, q); });
}

void WriteCurves(Builder& b, const std::vector<DataFileCurve>& curves)
{
    SequenceSink sink{b};
    WriteRecordList(
        b, curves, +[](const DataFileCurve&) { return false; },
        [&](const DataFileCurve& curve) {
            b.OptionalString(curve.name);
            datafile_sequences::WriteCurveBody(sink, curve);
        });
}

} // namespace

DataFileWriter::DataFileWriter() = default;
DataFileWriter::~DataFileWriter() = default;

DataFileWriter& DataFileWriter::Add(const char* tag, ChunkKind kind, std::function<void(Builder&)> build)
{
    ENGINE_ASSERT(tag && std::strlen(tag) == 4);
    Pending p{{}, kind, std::move(build)};
    std::memcpy(p.tag, tag, 4);
    m_chunks.push_back(std::move(p));
    return *this;
}

DataFileWriter& DataFileWriter::Gen8(const DataFileHeader& header)
{
    m_formatVersion = header.formatVersion;
    return Add(header.tag, ChunkKind::Header, [header](Builder& b) { WriteHeader(b, header); });
}

DataFileWriter& DataFileWriter::Optn(const DataFileOptions& options)
{
    return Add("OPTN", ChunkKind::Plain, [options](Builder& b) { WriteOptions(b, options); });
}

DataFileWriter& DataFileWriter::Objt(const std::vector<DataFileObject>& objects)
{
    return Add("OBJT", ChunkKind::Plain, [objects](Builder& b) { WriteObjects(b, objects); });
}

DataFileWriter& DataFileWriter::Room(const std::vector<DataFileRoom>& rooms)
{
    return Add("ROOM", ChunkKind::Plain, [rooms](Builder& b) { WriteRooms(b, rooms); });
}

DataFileWriter& DataFileWriter::Scpt(const std::vector<DataFileScript>& scripts)
{
    return Add("SCPT", ChunkKind::Plain, [scripts](Builder& b) { WriteScripts(b, scripts); });
}

DataFileWriter& DataFileWriter::Path(const std::vector<DataFilePath>& paths)
{
    return Add("PATH", ChunkKind::Plain, [paths](Builder& b) { WritePaths(b, paths); });
}

DataFileWriter& DataFileWriter::Shdr(const std::vector<DataFileShader>& shaders)
{
    return Add("SHDR", ChunkKind::Plain, [shaders](Builder& b) { WriteShaders(b, shaders); });
}

DataFileWriter& DataFileWriter::Tmln(const std::vector<DataFileTimeline>& timelines)
{
    return Add("TMLN", ChunkKind::Plain, [timelines](Builder& b) { WriteTimelines(b, timelines); });
}

DataFileWriter& DataFileWriter::Tags(const DataFileTags& tags)
{
    return Add("TAGS", ChunkKind::Plain, [tags](Builder& b) { WriteTags(b, tags); });
}

DataFileWriter& DataFileWriter::Lang(const DataFileLanguages& languages)
{
    return Add("LANG", ChunkKind::Plain, [languages](Builder& b) { WriteLanguages(b, languages); });
}

DataFileWriter& DataFileWriter::Code(std::span<const CompiledFunctionEntry> rows)
{
    std::vector<std::string> names;
    for (const CompiledFunctionEntry& row : rows) names.emplace_back(row.name);
    return Code(names);
}

DataFileWriter& DataFileWriter::Code(const CompiledCodeInfo& info)
{
    return Code(std::span<const CompiledFunctionEntry>(info.table, static_cast<size_t>(info.functionCount)));
}

DataFileWriter& DataFileWriter::Code(const std::vector<std::string>& names)
{
    return Add("CODE", ChunkKind::Plain, [names](Builder& b) { WriteCode(b, names); });
}

DataFileWriter& DataFileWriter::Vari(const DataFileVariables& variables)
{
    return Add("VARI", ChunkKind::Plain, [variables](Builder& b) { WriteVariables(b, variables); });
}

DataFileWriter& DataFileWriter::Func(const DataFileFunctions& functions)
{
    return Add("FUNC", ChunkKind::Plain, [functions](Builder& b) { WriteFunctions(b, functions); });
}

DataFileWriter& DataFileWriter::Strg()
{
    return Add("STRG", ChunkKind::Strings, nullptr);
}

DataFileWriter& DataFileWriter::Glob(const std::vector<int32_t>& codeIndices)
{
    return Add("GLOB", ChunkKind::Plain, [codeIndices](Builder& b) { WriteIndices(b, codeIndices); });
}

DataFileWriter& DataFileWriter::Dken(const std::vector<int32_t>& codeIndices)
{
    return Add("DKEN", ChunkKind::Plain, [codeIndices](Builder& b) { WriteIndices(b, codeIndices); });
}

DataFileWriter& DataFileWriter::Sond(const std::vector<DataFileSound>& sounds)
{
    return Add("SOND", ChunkKind::Plain, [sounds](Builder& b) {
        b.U32(static_cast<uint32_t>(sounds.size()));
        std::vector<size_t> records;
        for (const DataFileSound& s : sounds) records.push_back(s.emptySlot ? (b.U32(0), SIZE_MAX) : b.Placeholder());
        for (size_t i = 0; i < sounds.size(); ++i) {
            if (records[i] == SIZE_MAX) continue;
            const DataFileSound& s = sounds[i];
            b.PointHere(records[i]);
            b.String(s.name);
            b.I32(s.kind);
            b.U32(0);
            b.OptionalString(s.fileName);
            b.U32(0);
            b.F32(s.gain);
            b.U32(0);
            b.I32(s.group);
            b.I32(s.audioIndex);
        }
    });
}

DataFileWriter& DataFileWriter::Agrp(const std::vector<std::string>& names)
{
    return Add("AGRP", ChunkKind::Plain, [names](Builder& b) {
        b.U32(static_cast<uint32_t>(names.size()));
        std::vector<size_t> records;
        for (const std::string& name : names) records.push_back(name.empty() ? (b.U32(0), SIZE_MAX) : b.Placeholder());
        for (size_t i = 0; i < names.size(); ++i) {
            if (records[i] == SIZE_MAX) continue;
            b.PointHere(records[i]);
            b.String(names[i]);
        }
    });
}

DataFileWriter& DataFileWriter::Audo(const std::vector<std::vector<uint8_t>>& entries)
{
    return Add("AUDO", ChunkKind::Plain, [entries](Builder& b) {
        b.U32(static_cast<uint32_t>(entries.size()));
        std::vector<size_t> records;
        for (size_t i = 0; i < entries.size(); ++i) records.push_back(b.Placeholder());
        for (size_t i = 0; i < entries.size(); ++i) {
            b.Align4();
            b.PointHere(records[i]);
            b.U32(static_cast<uint32_t>(entries[i].size()));
            b.Put(entries[i].data(), entries[i].size());
        }
        b.Align4();
    });
}

DataFileWriter& DataFileWriter::Raw(const char* tag, std::vector<uint8_t> data)
{
    return Add(tag, ChunkKind::Plain, [data = std::move(data)](Builder& b) { b.Put(data.data(), data.size()); });
}

DataFileWriter& DataFileWriter::RawPhased(const char* tag, std::function<std::vector<uint8_t>(size_t phase)> build)
{
    Add(tag, ChunkKind::Plain, [build = std::move(build)](Builder& b) {
        const std::vector<uint8_t> data = build(b.phase);
        b.Put(data.data(), data.size());
    });
    m_chunks.back().phased = true;
    return *this;
}

DataFileWriter& DataFileWriter::Seqn(const std::vector<DataFileSequence>& sequences)
{
    Add("SEQN", ChunkKind::Plain, [sequences](Builder& b) { WriteSequences(b, sequences); });
    m_chunks.back().phased = true;
    return *this;
}

DataFileWriter& DataFileWriter::Acrv(const std::vector<DataFileCurve>& curves)
{
    return Add("ACRV", ChunkKind::Plain, [curves](Builder& b) { WriteCurves(b, curves); });
}

std::vector<uint8_t> DataFileWriter::Finish()
{
    WriterContext ctx;
    ctx.formatVersion = m_formatVersion;

    // The layout, in call order; the string table goes last unless placed.
    std::vector<const Pending*> order;
    for (const Pending& p : m_chunks) order.push_back(&p);
    const Pending trailingStrings{{'S', 'T', 'R', 'G'}, ChunkKind::Strings, nullptr};
    const auto stringsCount = std::count_if(order.begin(), order.end(),
                                            [](const Pending* p) { return p->kind == ChunkKind::Strings; });
    ENGINE_ASSERT(stringsCount <= 1);
    if (stringsCount == 0) order.push_back(&trailingStrings);

    // Plain chunks first: the header takes the rooms' order and highest
    // instance id; the string table last, once every text is known.
    std::vector<std::unique_ptr<Builder>> built;
    for (size_t i = 0; i < order.size(); ++i) built.push_back(std::make_unique<Builder>(ctx));
    for (const ChunkKind pass : {ChunkKind::Plain, ChunkKind::Header}) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i]->kind == pass) order[i]->build(*built[i]);
        }
    }
    std::vector<size_t> textAt;
    size_t stringsIndex = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->kind == ChunkKind::Strings) {
            WriteStrings(*built[i], &textAt);
            stringsIndex = i;
        }
    }

    std::vector<size_t> starts;
    size_t size = 8;
    const auto layOut = [&] {
        starts.clear();
        size = 8;
        for (const auto& b : built) {
            starts.push_back(size + 8);
            size += 8 + b->bytes.size();
        }
    };
    // A chunk whose bytes depend on where it starts is built again at its
    // place; chunks before it no longer move, so one pass in order settles.
    layOut();
    for (size_t i = 0; i < order.size(); ++i) {
        if (!order[i]->phased || starts[i] % 4 == built[i]->phase) continue;
        built[i] = std::make_unique<Builder>(ctx);
        built[i]->phase = starts[i] % 4;
        order[i]->build(*built[i]);
        layOut();
    }
    ENGINE_ASSERT(size <= UINT32_MAX);

    std::vector<uint8_t> file;
    file.reserve(size);
    const auto putU32 = [&file](uint32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        file.insert(file.end(), p, p + 4);
    };
    file.insert(file.end(), {'F', 'O', 'R', 'M'});
    putU32(static_cast<uint32_t>(size - 8));
    for (size_t i = 0; i < order.size(); ++i) {
        Builder& b = *built[i];
        for (const Builder::Fixup& f : b.fixups) {
            const size_t target = f.kind == Builder::FixupKind::String ? starts[stringsIndex] + textAt[f.value]
                                                                        : starts[i] + f.value;
            const auto value = static_cast<uint32_t>(target);
            std::memcpy(b.bytes.data() + f.at, &value, 4);
        }
        file.insert(file.end(), order[i]->tag, order[i]->tag + 4);
        putU32(static_cast<uint32_t>(b.bytes.size()));
        file.insert(file.end(), b.bytes.begin(), b.bytes.end());
    }
    return file;
}

bool DataFileWriter::WriteFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = Finish();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
