// The project's own writer of game-data files, chunk by chunk in call order.
// Chunks are laid out at Finish, when every size is known: string fields
// become offsets of texts in one STRG chunk (each text once; placed where
// Strg() was called, else last) and record offsets become file offsets, so
// the output always passes the loader's container checks. Code entry n is
// named after row n of the list given to Code(), the same table a test hands
// the engine as its compiled code. Records follow the header's format version
// (15 unless Gen8 says otherwise). One writer per file; not thread-safe.
//
//   const CompiledFunctionEntry rows[] = {...};      // code index n = rows[n]
//   DataFileObject player{.name = "oPlayer", .events = {{EV_CREATE, 0, 0}}};
//   DataFileRoom room{.name = "rmMain", .instances = {{.x = 16, .y = 32, .object = 0}}};
//   std::vector<uint8_t> bytes = DataFileWriter()
//       .Gen8({.gameName = "game"}).Optn({}).Objt({player}).Room({room})
//       .Code(rows).Vari({}).Func({}).Strg().Glob({}).Dken({})
//       .Finish();
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/datafile/sequence_records.h"

struct CompiledFunctionEntry;
struct CompiledCodeInfo;

// Event types of the object event table.
enum : int32_t {
    EV_CREATE = 0, EV_DESTROY = 1, EV_ALARM = 2, EV_STEP = 3, EV_COLLISION = 4, EV_KEYBOARD = 5,
    EV_MOUSE = 6, EV_OTHER = 7, EV_DRAW = 8, EV_KEYPRESS = 9, EV_KEYRELEASE = 10, EV_TRIGGER = 11,
    EV_CLEAN_UP = 12, EV_GESTURE = 13, EV_PRE_CREATE = 14, EV_TYPE_COUNT = 15
};

struct DataFileHeader {
    char tag[5] = "GEN8"; // or "GEN7", "GENL"
    bool noDebug = false;
    uint8_t formatVersion = 15; // 8 or more
    std::string configName = "Default"; // empty: offset 0
    int32_t lastInstanceId = -1;        // -1: the highest instance id the rooms use (100000 without rooms)
    int32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> guid{};
    std::string gameName = "game";
    int32_t majorVersion = 2;
    int32_t windowWidth = 480;
    int32_t windowHeight = 270;
    uint32_t infoFlags = 0;
    std::string displayName{}; // empty: offset 0
    uint64_t functionUseFlags = 0;
    uint32_t applicationId = 0;
    uint32_t debuggerPort = 6502;
    std::vector<int32_t> roomOrder{}; // empty: every room written, in index order
    float gameSpeed = 60.0f;
};

// OPTN in its current layout (version 2).
struct DataFileOptions {
    uint64_t flags = 0x10; // bit 4: show cursor
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t colourDepth = 0;
    int32_t resolution = 0;
    int32_t frequency = 0;
    int32_t vsync = 0;
    int32_t priority = 0;
    std::string loadBarImage{}; // empty: offset 0
    uint32_t loadBarAlpha = 0;
    std::vector<std::pair<std::string, std::string>> constants{}; // empty value: offset 0
};

struct DataFileEvent {
    int32_t type;
    int32_t subtype;
    int32_t codeIndex;
};

struct DataFileObject {
    std::string name{};
    int32_t sprite = -1;
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool physics = false;
    bool sensor = false;
    int32_t shape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> vertices{};
    std::vector<DataFileEvent> events{};
    bool emptySlot = false; // written as offset 0: no object at this index
};

struct DataFileInstance {
    int32_t x = 0;
    int32_t y = 0;
    int32_t object = 0;
    int32_t id = 0; // 0: the next id after the highest one given so far (from 100001)
    int32_t creationCode = -1;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

// Layer records of a room (format level 2). Colour words: low 24 bits the
// blend colour, high byte the alpha.
enum class DataFileLayerType : uint32_t { Background = 1, Instances = 2, Assets = 3, Tiles = 4 };

struct DataFileLayerBackground {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool tileX = false;
    bool tileY = false;
    bool stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
};

struct DataFileLayerTile {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = -1;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

// A sprite record; the same layout serves a sequence record, where sprite is
// the sequence index, imageSpeed the speed scale and frameIndex the starting
// head position.
struct DataFileLayerSprite {
    std::string name{};
    int32_t sprite = -1;
    int32_t x = 0;
    int32_t y = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float frameIndex = 0.0f;
    float angle = 0.0f;
};

struct DataFileLayer {
    std::string name{};
    int32_t id = 0;
    DataFileLayerType type = DataFileLayerType::Instances;
    uint32_t rawType = 0; // nonzero: written as the type word instead (no type-specific part)
    int32_t depth = 0;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float hSpeed = 0.0f;
    float vSpeed = 0.0f;
    bool visible = true;
    DataFileLayerBackground background{};             // Background
    std::vector<int32_t> instanceIds{};               // Instances
    std::vector<DataFileLayerTile> tiles{};           // Assets
    std::vector<DataFileLayerSprite> sprites{};       // Assets
    std::vector<DataFileLayerSprite> sequences{};     // Assets
    int32_t tileSet = -1;                             // Tiles
    int32_t tilesWide = 0;                            // Tiles
    int32_t tilesHigh = 0;                            // Tiles
    std::vector<uint32_t> cells{};                    // Tiles: row by row, padded with 0 to wide x high
};

// A room with its 8 background and 8 view records at their defaults and no
// tiles; format level 1 (no layer list) unless it has layers, then level 2
// with the layer list after the room's other lists.
struct DataFileRoom {
    std::string name{};
    std::string caption{}; // empty: offset 0
    int32_t width = 480;
    int32_t height = 270;
    int32_t speed = 60;
    bool persistent = false;
    uint32_t backgroundColour = 0;
    bool drawBackgroundColour = true;
    int32_t creationCode = -1;
    uint16_t flags = 0;
    bool physics = false;
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
    std::vector<DataFileInstance> instances{};
    std::vector<DataFileLayer> layers{};
    bool emptySlot = false;
};

// A script record: stored as "dkl_Script_" + name with its code index; a
// constructor script has the index's sign bit set.
struct DataFileScript {
    std::string name{};
    int32_t codeIndex = 0;
    bool constructor = false;
    bool emptySlot = false;
};

struct DataFilePathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

struct DataFilePath {
    std::string name{};
    int32_t kind = 0; // 1 smooth
    bool closed = true;
    int32_t precision = 4; // written as given
    std::vector<DataFilePathPoint> points{};
    bool emptySlot = false;
};

struct DataFileVariable {
    std::string name{};
    int32_t kind = -1; // instance kind (-1 self, -5 global, -7 local)
    int32_t id = -1;
    uint32_t occurrences = 0;     // uses of the name in the bytecode
    uint32_t firstOccurrence = 0; // file offset of the first use's instruction
};

struct DataFileVariables {
    uint32_t globalCount = 0;
    uint32_t instanceCount = 0; // 0 is read as 2
    uint32_t localCount = 0;
    std::vector<DataFileVariable> records{};
};

struct DataFileCodeLocals {
    std::string codeName{};
    std::vector<std::pair<uint32_t, std::string>> locals{}; // {local index, name}
};

struct DataFileFunctions {
    std::vector<std::string> names{};
    std::vector<DataFileCodeLocals> codeLocals{};
};

// TAGS: the tag names, then per asset its key (index in the low 24 bits,
// kind in the high 8) and its tag names.
struct DataFileTaggedAsset {
    int32_t key = 0;
    std::vector<std::string> tags{};
};
struct DataFileTags {
    uint32_t version = 1;
    std::vector<std::string> names{};
    std::vector<DataFileTaggedAsset> assets{};
};

// LANG: entry keys, and per language two names and one string per key.
struct DataFileLanguage {
    std::string names[2];
    std::vector<std::string> strings{};
};
struct DataFileLanguages {
    std::vector<std::string> keys{};
    std::vector<DataFileLanguage> languages{};
};

// A SOND record. kind: 101 a RIFF/WAVE entry, 103 Ogg decoded at load,
// 102 Ogg decoded while playing, 1..100 a file of its own.
struct DataFileSound {
    std::string name{};
    int32_t kind = 101;
    std::string fileName{}; // empty: offset 0
    float gain = 1.0f;
    int32_t group = 0;
    int32_t audioIndex = 0; // its entry in its group's AUDO chunk
    bool emptySlot = false; // written as offset 0
};

// A SHDR record. With both entries they are reflection blobs
// (DataFile_ShaderBlob, shader_blob.h); a lone entry is an error text (its
// bytes with the NUL). Entries are written inside the chunk after the
// record; the six source entries are written as 0.
struct DataFileShader {
    std::string name{};
    int32_t kind = 0; // 1 stores 4 x 4 matrix uniforms transposed
    std::vector<uint8_t> vertex{}; // empty: offset 0
    std::vector<uint8_t> pixel{};
    std::vector<std::string> attributes{};
    int32_t version = -1; // 0 and up: an extended record of that version
    bool emptySlot = false; // written as offset 0
};

class DataFileWriter {
public:
    DataFileWriter();
    ~DataFileWriter();
    DataFileWriter(const DataFileWriter&) = delete;
    DataFileWriter& operator=(const DataFileWriter&) = delete;

    DataFileWriter& Gen8(const DataFileHeader& header);
    DataFileWriter& Optn(const DataFileOptions& options);
    DataFileWriter& Objt(const std::vector<DataFileObject>& objects);
    DataFileWriter& Room(const std::vector<DataFileRoom>& rooms);
    DataFileWriter& Scpt(const std::vector<DataFileScript>& scripts);
    DataFileWriter& Path(const std::vector<DataFilePath>& paths);
    DataFileWriter& Tags(const DataFileTags& tags);
    // The counts are written as given; a language with fewer strings than
    // keys is padded with empty ones.
    DataFileWriter& Lang(const DataFileLanguages& languages);
    // Code entry n is named after rows[n].
    DataFileWriter& Code(std::span<const CompiledFunctionEntry> rows);
    DataFileWriter& Code(const CompiledCodeInfo& info);
    DataFileWriter& Code(const std::vector<std::string>& names);
    DataFileWriter& Vari(const DataFileVariables& variables);
    DataFileWriter& Func(const DataFileFunctions& functions);
    // Places the string table here; without it, it goes last.
    DataFileWriter& Strg();
    DataFileWriter& Glob(const std::vector<int32_t>& codeIndices);
    DataFileWriter& Dken(const std::vector<int32_t>& codeIndices);
    DataFileWriter& Sond(const std::vector<DataFileSound>& sounds);
    // Group names in group order; an empty name is written as offset 0.
    DataFileWriter& Agrp(const std::vector<std::string>& names);
    // The data file's AUDO chunk: group 0's entries (each a length word,
    // then the bytes); entry offsets are file offsets.
    DataFileWriter& Audo(const std::vector<std::vector<uint8_t>>& entries);
    DataFileWriter& Shdr(const std::vector<DataFileShader>& shaders);
    // A chunk whose data is given as is (tests of unknown, empty or damaged chunks).
    DataFileWriter& Raw(const char* tag, std::vector<uint8_t> data);
    // A chunk whose data depends on its start's file offset modulo 4 (phase),
    // built again once its place is known.
    DataFileWriter& RawPhased(const char* tag, std::function<std::vector<uint8_t>(size_t phase)> build);
    // SEQN: the sequence records (sequence_records.h); ACRV: the curves.
    DataFileWriter& Seqn(const std::vector<DataFileSequence>& sequences);
    DataFileWriter& Acrv(const std::vector<DataFileCurve>& curves);

    // The whole file; the writer can finish again with the same result.
    std::vector<uint8_t> Finish();
    // Finish() written to path; false when the file cannot be written.
    bool WriteFile(const std::string& path);

    class Builder;

private:
    // The header is built after the plain chunks, the string table last.
    enum class ChunkKind : uint8_t { Plain, Header, Strings };
    struct Pending;
    DataFileWriter& Add(const char* tag, ChunkKind kind, std::function<void(Builder&)> build);
    std::vector<Pending> m_chunks;
    uint8_t m_formatVersion = 15; // the last header's
};
