#include "tools/datafile/sample_games.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

#include "engine/core/compiled_code.h"
#include "engine/core/variable_names.h"
#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"
#include "tools/datafile/texture_chunks.h"

void (*g_SampleRoomCreation)() = nullptr;

namespace sample_code {

DKL_FUNCTION(dkl_Object_oMain_Create_0) { return result; }
DKL_FUNCTION(dkl_Room_rmMain_Create)
{
    if (g_SampleRoomCreation) g_SampleRoomCreation();
    return result;
}
DKL_FUNCTION(dkl_Object_oChild_Step_0) { return result; }
DKL_FUNCTION(dkl_GlobalScript_init) { return result; }
DKL_FUNCTION(dkl_Script_scrGameEnd) { return result; }

#define SAMPLE_ROWS(ROW)                                                                                             \
    ROW(dkl_Object_oMain_Create_0) ROW(dkl_Room_rmMain_Create) ROW(dkl_Object_oChild_Step_0)                        \
    ROW(dkl_GlobalScript_init) ROW(dkl_Script_scrGameEnd)
DKL_DEFINE_ROWS(g_Rows, SAMPLE_ROWS)
static_assert(std::size(g_Rows) == kSampleCodeCount);
#define SAMPLE_VARIABLES(VAR) VAR(hp, "hp") VAR(score, "score")
#define SAMPLE_BOUND(VAR) VAR(x, "x")
DKL_DECLARE_VARIABLES(SAMPLE_VARIABLES, SAMPLE_BOUND)
DKL_DEFINE_VARIABLES(g_Variables, SAMPLE_VARIABLES, SAMPLE_BOUND)
#define SAMPLE_BUILTINS(FN) FN(abs, "abs")
DKL_DEFINE_BUILTINS(g_Builtins, SAMPLE_BUILTINS)

} // namespace sample_code

const char* const kSampleCodeNames[kSampleCodeCount] = {
    sample_code::g_Rows[0].name, sample_code::g_Rows[1].name, sample_code::g_Rows[2].name,
    sample_code::g_Rows[3].name, sample_code::g_Rows[4].name,
};

const CompiledCodeInfo& SampleGames_CodeInfo()
{
    static const CompiledCodeInfo info = CompiledCode_MakeInfo(
        sample_code::g_Rows, sample_code::DKL_USER_VARIABLE_COUNT, sample_code::g_Variables, sample_code::g_Builtins);
    return info;
}

namespace {

constexpr int32_t kRoomWidth = 480, kRoomHeight = 270;
constexpr int32_t kMainId = 100001;

std::vector<std::string> CodeNames(int32_t count)
{
    return std::vector<std::string>(kSampleCodeNames, kSampleCodeNames + count);
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// The data start of the first chunk tagged tag, or SIZE_MAX.
size_t ChunkData(const std::vector<uint8_t>& file, const char* tag)
{
    for (size_t pos = 8; pos + 8 <= file.size();) {
        uint32_t length;
        std::memcpy(&length, file.data() + pos + 4, 4);
        if (std::memcmp(file.data() + pos, tag, 4) == 0) return pos + 8;
        pos += 8 + length;
    }
    return SIZE_MAX;
}

// Appends a chunk whose data build makes knowing where the data starts (for
// the file offsets inside it), and mends the FORM length.
template <typename Build> void AppendChunk(std::vector<uint8_t>& file, const char* tag, Build build)
{
    const size_t start = file.size() + 8;
    const std::vector<uint8_t> data = build(start);
    file.insert(file.end(), tag, tag + 4);
    const auto length = uint32_t(data.size());
    file.insert(file.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    file.insert(file.end(), data.begin(), data.end());
    PutU32(file, 4, uint32_t(file.size() - 8));
}

uint32_t ReadU32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void AddU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
}

// A "RAW " page of width x height pixels of one colour (0xAABBGGRR) with a
// white border.
std::vector<uint8_t> RawPage(int32_t width, int32_t height, uint32_t colour)
{
    std::vector<uint8_t> blob(16 + size_t(width) * size_t(height) * 4);
    const uint32_t header[4] = {0x20574152, uint32_t(width), uint32_t(height), 0};
    std::memcpy(blob.data(), header, sizeof header);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const uint32_t pixel = border ? 0xFFFFFFFFu : colour;
            std::memcpy(blob.data() + 16 + (size_t(y) * size_t(width) + size_t(x)) * 4, &pixel, 4);
        }
    }
    return blob;
}

// A game of one empty room whose creation code is entry 1, with the chunks
// the loader needs; each refused sample breaks one thing of it.
struct Minimal {
    DataFileHeader header{.gameName = "sample"};
    std::vector<DataFileRoom> rooms{{.name = "rmMain", .creationCode = kSampleRoomCreationCode}};
    DataFileVariables variables{};
    DataFileFunctions functions{};
};

DataFileWriter& Write(DataFileWriter& w, const Minimal& m)
{
    return w.Gen8(m.header).Room(m.rooms).Code(CodeNames(2)).Vari(m.variables).Func(m.functions).Strg().Glob({}).Dken(
        {});
}

std::vector<uint8_t> Build(const Minimal& m)
{
    DataFileWriter w;
    return Write(w, m).Finish();
}

DataFileTextures RichTextures()
{
    DataFileTextures textures;
    // {source x, y, w, h, target x, y, w, h, bounding w, h, page}
    textures.entries = {{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0},
                        {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 1},
                        {16, 16, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
    textures.pages = {{.blob = RawPage(32, 32, 0xFF2080FF)}, {.mipCount = 2, .blob = RawPage(16, 16, 0xFF80FF20)}};
    textures.groups = {
        {.name = "Default", .pages = {0, 1}, .sprites = {0, 1}, .skeletonSprites = {}, .fonts = {}, .tilesets = {1}}};
    textures.images = {{.name = "particle", .entry = 2}};
    return textures;
}

// A curve of two channels: linear and bezier.
DataFileCurve SampleCurve()
{
    return {"acRamp",
            {{"x", 0, 16, {{0, 0}, {1, 10}}}, {"y", 2, 8, {{0, 0, 0, 0, 0.2f, 0.5f}, {1, -4, -0.2f, 0, 0, 0}}}}};
}

// A sequence with every kind of track, tag, curve and event list.
DataFileSequence SampleSequence()
{
    const auto key = [](int32_t channel, int32_t value) {
        DataFileSequenceKey k;
        k.channel = channel;
        k.value = value;
        return k;
    };
    DataFileSequenceKey curved;
    curved.curveIndex = 0;
    DataFileSequenceKey embedded;
    embedded.real = 2;
    embedded.embeddedCurve = std::make_shared<DataFileCurve>(DataFileCurve{"", {{"", 1, 4, {{0, 1}, {0.5f, 3}, {1, 2}}}}});
    DataFileSequenceKey colour;
    colour.colour = 0x80FF4020u;
    DataFileSequenceKey text;
    text.text = "label";
    DataFileSequenceKey audio = key(0, 0);
    audio.emitter = 2;
    audio.mode = 1;
    DataFileSequenceKey message;
    message.messages = {"start", "go"};
    DataFileSequenceKey moment;
    moment.text = "scrGameEnd";

    DataFileTrack position{.type = "RealTrack", .name = "position", .builtinName = 14,
                           .keyframes = {{0, 10, false, false, {curved}}}};
    DataFileTrack scale{.type = "RealTrack", .name = "scale", .builtinName = 15, .creationOnly = true,
                        .owned = {DataFileOwnedResource{.curve = SampleCurve()}},
                        .keyframes = {{0, 1, true, false, {embedded}}}};
    DataFileTrack blend{.type = "ColourTrack", .name = "blend_multiply", .builtinName = 10, .interpolation = 0,
                        .keyframes = {{0, 4, false, false, {colour}}, {4, 4, false, true, {colour}}}};
    DataFileTrack graphic{.type = "GraphicTrack", .name = "sMain", .tags = {{1, 0}, {7, 0}},
                          .tracks = {position, scale, blend},
                          .keyframes = {{0, 20, false, false, {key(0, 0)}}}};
    DataFileTrack linked{.type = "RealTrack", .name = "gain", .builtinName = 5, .tags = {{0, 0}},
                         .keyframes = {{3, 1, false, false, {}}}};
    DataFileTrack clip{.type = "ClipMaskTrack", .name = "clip",
                       .tracks = {DataFileTrack{.type = "ClipMask_Mask"}, DataFileTrack{.type = "ClipMask_Subject"}}};
    DataFileTrack group{.type = "GroupTrack", .name = "group", .tags = {{2, 0}},
                        .tracks = {linked, clip,
                                   DataFileTrack{.type = "AudioTrack", .keyframes = {{1, 1, false, false, {audio}}}},
                                   DataFileTrack{.type = "BoolTrack", .keyframes = {{0, 1, true, false, {key(0, 1)}}}},
                                   DataFileTrack{.type = "StringTrack", .keyframes = {{0, 1, true, false, {text}}}},
                                   DataFileTrack{.type = "SequenceTrack", .keyframes = {{0, 1, false, false, {key(0, 1)}}}},
                                   DataFileTrack{.type = "InstanceTrack", .keyframes = {{0, 1, false, false, {key(0, 0)}}}}}};
    DataFileTrack frames{.type = "SpriteFramesTrack", .name = "frames",
                         .keyframes = {{0, 2, false, false, {key(0, 0)}}, {2, 2, false, false, {key(0, 1)}}}};
    DataFileSequence q;
    q.name = "seqSample";
    q.loopmode = 1;
    q.length = 20;
    q.xorigin = 8;
    q.yorigin = 8;
    q.messages = {{19.99999f, 2, false, false, {message}}};
    q.tracks = {frames, graphic, group};
    q.eventFunctions = {{3, "scrGameEnd"}, {12, "scrGameEnd"}, {0, ""}};
    q.moments = {{5, 1, false, false, {moment}}};
    return q;
}

std::vector<uint8_t> RichGame()
{
    DataFileResources resources;
    resources.sprites = {
        {.name = "sMain", .width = 4, .height = 2, .bboxRight = 3, .bboxBottom = 1, .collisionKind = 1,
         .originX = 2, .originY = 1, .frames = {0, 2},
         .masks = {DataFile_PackMask(4, {"####", ".##."}), DataFile_PackMask(4, {".##.", "####"})}},
        {.name = "sShared", .width = 3, .height = 1, .bboxRight = 2, .collisionKind = 1, .frames = {1, 2, 1},
         .masks = {DataFile_PackMask(3, {".#."})}},
        {.empty = true},
        // Not drawn: nine-slice drawing is not built.
        {.name = "sPanel", .width = 16, .height = 16, .frames = {1},
         .hasNineSlice = true, .nineSlice = {.left = 1, .top = 1, .right = 1, .bottom = 1, .enabled = true}},
        {.name = "sSequenced", .width = 16, .height = 16, .frames = {1, 1},
         .sequence = std::make_shared<DataFileSequence>(SampleSequence())},
    };
    resources.backgrounds = {
        {.name = "bgPlain", .entry = 0},
        {.name = "bgTiles", .entry = 1, .tileSetMarker = 2, .tileWidth = 8, .tileHeight = 8, .columns = 2,
         .framesPerTile = 1, .tileCount = 4, .frameLength = 66666, .tileIds = {0, 1, 2, 3}},
    };
    const DataFileTextures textures = RichTextures();

    const DataFileObject main{.name = "oMain", .sprite = 0, .depth = 10, .events = {{EV_CREATE, 0, 0}}};
    const DataFileObject child{.name = "oChild", .sprite = 1, .parent = 0, .events = {{EV_STEP, 0, 2}}};
    const DataFileObject ghost{.emptySlot = true};

    const DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background,
                                   .depth = 100, .background = {.sprite = -1, .colour = 0xFF402818}};
    const DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances,
                                  .instanceIds = {kMainId, kMainId + 1}};
    const DataFileLayer assets{.name = "Assets", .id = 3, .type = DataFileLayerType::Assets, .depth = 50,
                               .tiles = {{.x = 8, .y = 8, .background = 0, .width = 16, .height = 16}},
                               .sprites = {{.name = "decor", .sprite = 1, .x = 40, .y = 40}}};
    const DataFileLayer tiles{.name = "Tiles", .id = 4, .type = DataFileLayerType::Tiles, .depth = 60,
                              .tileSet = 1, .tilesWide = 2, .tilesHigh = 2, .cells = {1, 2, 3, 0}};
    DataFileRoom room{.name = "rmMain", .caption = "Main", .width = kRoomWidth, .height = kRoomHeight,
                      .creationCode = kSampleRoomCreationCode};
    room.instances = {{.x = 16, .y = 16, .object = 0, .id = kMainId},
                      {.x = 64, .y = 32, .object = 1, .id = kMainId + 1, .scaleX = 2.0f}};
    room.layers = {background, instances, assets, tiles};
    const DataFileRoom second{.name = "rmSecond", .persistent = true, .instances = {{.object = 1}}};

    DataFileWriter writer;
    writer
        .Gen8({.gameName = "sample", .windowWidth = kRoomWidth, .windowHeight = kRoomHeight, .infoFlags = 0x22,
               .displayName = "Sample"})
        .Optn({.constants = {{"VersionMajor", "1"}, {"@@SleepMargin", "2"}, {"LEVEL", "3"}}})
        .Objt({main, child, ghost})
        .Room({room, second})
        .Scpt({{.name = "scrGameEnd", .codeIndex = 4}, {.emptySlot = true}})
        .Path({{.name = "pSweep", .kind = 1, .closed = false, .points = {{0, 0}, {100, 0}, {100, 100, 50}}},
               {.emptySlot = true},
               {.name = "pLoop", .precision = 8, .points = {{0, 0}, {10, 10}}}})
        .Shdr({}) // the game draws with the built-in shaders only
        .Code(CodeNames(kSampleCodeCount))
        .Vari({.globalCount = 2,
               .instanceCount = 2,
               .localCount = 1,
               .records = {{"hp", -1, 0}, {"score", -5, 1}, {"x", -6, -6}, {"i", -7, 0}}})
        .Func({.names = {"abs"}, .codeLocals = {{"dkl_Script_scrGameEnd", {{0, "i"}}}}})
        .Glob({3})
        .Dken({4})
        .Acrv({SampleCurve()})
        .Seqn({SampleSequence(), DataFileSequence{.emptySlot = true}});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    return DataFile_FinishWithResources(writer, textures, resources);
}

// VARI records whose occurrence chains all walk one stretch of words, each
// record over the words the one before it patched: the chains would patch
// records x words words, far more than the file has.
std::vector<uint8_t> OverlappingChains()
{
    constexpr uint32_t kRecords = 2000;
    constexpr uint32_t kWords = 40000;
    // Every word is the distance 4 to the next: a chain steps over each.
    std::vector<uint8_t> code;
    for (uint32_t i = 0; i < kWords; ++i) AddU32(code, 4);
    Minimal m;
    m.variables = {.globalCount = 1, .instanceCount = 1};
    const auto build = [&](uint32_t first) {
        m.variables.records.assign(kRecords, {"hp", -1, 0, kWords - 1, first});
        DataFileWriter w;
        Write(w, m).Raw("DAFL", code);
        return w.Finish();
    };
    // The layout does not depend on the fields: the second build points the
    // chains at where the first put the words.
    const std::vector<uint8_t> probe = build(0);
    return build(uint32_t(ChunkData(probe, "DAFL")));
}

// TGIN: thousands of group offsets that all name one group, whose five
// lists all name one long list: a few bytes that would read (and keep)
// groups x lists x entries numbers.
std::vector<uint8_t> SharedRecords()
{
    constexpr uint32_t kGroups = 20000;
    constexpr uint32_t kListLength = 20000;
    std::vector<uint8_t> file = Build(Minimal{});
    AppendChunk(file, "TGIN", [&](size_t start) {
        std::vector<uint8_t> data;
        AddU32(data, 1);
        AddU32(data, kGroups);
        const size_t group = start + 8 + 4 * size_t(kGroups);
        for (uint32_t i = 0; i < kGroups; ++i) AddU32(data, uint32_t(group));
        const size_t list = group + 24;
        AddU32(data, 0); // no name
        for (int i = 0; i < 5; ++i) AddU32(data, uint32_t(list));
        AddU32(data, kListLength);
        for (uint32_t i = 0; i < kListLength; ++i) AddU32(data, 0);
        return data;
    });
    return file;
}

} // namespace

std::vector<uint8_t> SampleGame_Small()
{
    DataFileObject object;
    object.name = "oMain";
    object.sprite = 0;
    object.events = {{EV_CREATE, 0, 0}};

    DataFileResources resources;
    resources.sprites = {{.name = "sMain", .width = 32, .height = 32, .bboxRight = 31, .bboxBottom = 31,
                          .originX = 16, .originY = 16, .frames = {0}}};

    DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background, .depth = 100,
                             .background = {.colour = 0xFF402818}};
    DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances, .depth = 0,
                            .instanceIds = {kMainId}};
    DataFileRoom room;
    room.name = "rmMain";
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    room.creationCode = kSampleRoomCreationCode;
    room.instances = {{.x = kRoomWidth / 2, .y = kRoomHeight / 2, .object = 0, .id = kMainId}};
    room.layers = {background, instances};

    // One 32 x 32 page: an orange square with a white border.
    DataFileTextures textures;
    textures.entries = {{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}};
    textures.pages = {{.blob = RawPage(32, 32, 0xFF2080FF)}};

    DataFileWriter writer;
    writer
        .Gen8({.gameName = "make_data", .windowWidth = kRoomWidth, .windowHeight = kRoomHeight,
               .displayName = "make_data"})
        .Optn({})
        .Objt({object})
        .Room({room})
        .Code(CodeNames(2))
        .Vari({})
        .Func({})
        .Glob({})
        .Dken({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    return DataFile_FinishWithResources(writer, textures, resources);
}

std::vector<SampleGame> SampleGames_Valid()
{
    Minimal builtIn;
    builtIn.variables = {.globalCount = 1, .instanceCount = 1, .records = {{"x", -6, -6}, {"hp", -1, 0}}};
    return {
        {"small", SampleGame_Small()},
        {"rich", RichGame()},
        {"builtin-kind-negative-record", Build(builtIn)},
    };
}

std::vector<SampleGame> SampleGames_Refused()
{
    std::vector<SampleGame> games;
    const auto add = [&](const char* name, std::vector<uint8_t> bytes, const char* reason, bool device = false) {
        games.push_back({name, std::move(bytes), reason, device});
    };
    const auto with = [](auto change) {
        Minimal m;
        change(m);
        return Build(m);
    };

    std::vector<uint8_t> notForm = SampleGame_Small();
    std::memcpy(notForm.data(), "FROM", 4);
    add("not-form", std::move(notForm), "it does not begin with FORM");
    {
        DataFileWriter w;
        add("no-header", w.Room({{.name = "rmMain"}}).Code(CodeNames(2)).Vari({}).Finish(), "no GEN8 header chunk");
    }
    add("empty-room-order", with([](Minimal& m) { m.rooms.clear(); }), "the room order is empty");
    add("room-order-names-no-room", with([](Minimal& m) { m.header.roomOrder = {1952539755}; }),
        "names a room that has no ROOM record: 1952539755");
    add("vari-record-int32-max",
        with([](Minimal& m) { m.variables = {.globalCount = 1, .instanceCount = 1, .records = {{"hp", -1, 2147483647}}}; }),
        "variable record number beyond the chunk's counts: hp");
    add("vari-record-2-28-builtin-kind",
        with([](Minimal& m) { m.variables = {.globalCount = 1, .instanceCount = 1, .records = {{"hp", -6, 1 << 28}}}; }),
        "variable record number beyond the chunk's counts: hp");
    add("vari-instance-count-2-28", with([](Minimal& m) { m.variables = {.instanceCount = 1u << 28}; }),
        "variable count larger than the chunk's records");
    add("vari-global-count-2-31", with([](Minimal& m) { m.variables = {.globalCount = 0x7FFFFFFF}; }),
        "variable count larger than the chunk's records");
    {
        DataFileWriter w;
        w.Gen8({}).Room({{.name = "rmMain"}}).Code(CodeNames(2)).Raw("VARI", std::vector<uint8_t>(16, 0)).Func({});
        add("vari-shorter-than-its-header", w.Finish(), "chunk VARI: chunk shorter than its 32-byte header");
    }
    add("unknown-variable",
        with([](Minimal& m) { m.variables = {.globalCount = 1, .instanceCount = 1, .records = {{"hp", -6, -6}}}; }),
        "chunk VARI: Unable to find variable hp");
    add("unknown-function", with([](Minimal& m) { m.functions = {.names = {"abs", "no_such_function"}}; }),
        "chunk FUNC: Unable to find function no_such_function");
    {
        DataFileWriter w;
        w.Objt({{.name = "oMain"}});
        Write(w, Minimal{}).Objt({{.name = "oOther"}});
        add("repeated-chunk", w.Finish(), "repeats the OBJT chunk");
    }
    add("window-width-zero", with([](Minimal& m) { m.header.windowWidth = 0; }), "window size is not positive: 0 x 270");
    add("window-height-negative", with([](Minimal& m) { m.header.windowHeight = -16; }),
        "window size is not positive: 480 x -16");
    add("window-above-largest-texture", with([](Minimal& m) { m.header.windowWidth = 1 << 20; }),
        "larger than the graphics device's largest texture", true);
    add("game-speed-not-a-number",
        with([](Minimal& m) { m.header.gameSpeed = std::numeric_limits<float>::quiet_NaN(); }),
        "game speed is not a frame rate");
    add("overlapping-occurrence-chains", OverlappingChains(), "occurrence chain comes back to a word it has patched");
    add("records-shared-by-offsets", SharedRecords(), "chunk TGIN: the chunk reads its data over and over");
    const auto withSequence = [](void (*change)(DataFileSequence&)) {
        DataFileSequence q = SampleSequence();
        change(q);
        DataFileWriter w;
        Write(w, Minimal{});
        w.Seqn({q});
        return w.Finish();
    };
    {
        std::vector<uint8_t> file = withSequence([](DataFileSequence&) {});
        PutU32(file, ChunkData(file, "SEQN") + 4, 1000);
        add("seqn-count-beyond-chunk", std::move(file), "chunk SEQN: count too large for the chunk");
    }
    {
        std::vector<uint8_t> file = withSequence([](DataFileSequence&) {});
        const size_t record = ReadU32At(file, ChunkData(file, "SEQN") + 8);
        PutU32(file, record, 0xFFFFFF00u);
        add("seqn-name-outside-file", std::move(file), "chunk SEQN: string offset past the end of the file");
    }
    add("seqn-unknown-track-type",
        withSequence([](DataFileSequence& q) { q.tracks.push_back(DataFileTrack{.type = "NoSuchTrack"}); }),
        "chunk SEQN: unknown sequence track type");
    add("seqn-unknown-owned-resource",
        withSequence([](DataFileSequence& q) { q.tracks[0].owned = {DataFileOwnedResource{.type = "DKOther"}}; }),
        "chunk SEQN: unknown sequence track resource type");
    add("seqn-tracks-nested-65-deep", withSequence([](DataFileSequence& q) {
            DataFileTrack nested;
            for (int i = 0; i < 64; ++i) nested = DataFileTrack{.tracks = {nested}};
            q.tracks = {nested};
        }),
        "chunk SEQN: sequence tracks nested more than 64 deep");
    {
        DataFileWriter w;
        Write(w, Minimal{}).Acrv({SampleCurve()});
        std::vector<uint8_t> file = w.Finish();
        const size_t record = ReadU32At(file, ChunkData(file, "ACRV") + 8);
        PutU32(file, record + 8, 0x10000000u); // the channel count
        add("acrv-count-beyond-chunk", std::move(file), "chunk ACRV: count too large for the chunk");
    }
    {
        DataFileWriter w;
        Write(w, Minimal{}).Shdr({{.name = "shBroken", .pixel = {'e', 0}, .attributes = {"in_Position"}}});
        std::vector<uint8_t> file = w.Finish();
        const size_t record = ReadU32At(file, ChunkData(file, "SHDR") + 4);
        PutU32(file, record + 40, 0x40000000u); // the attribute count
        add("shdr-attribute-count-beyond-file", std::move(file), "chunk SHDR: count too large for the chunk");
    }
    {
        DataFileWriter w;
        Write(w, Minimal{}).Raw("ZZZZ", {1, 2, 3, 4});
        add("unknown-chunk", w.Finish(), "chunk ZZZZ at file offset");
    }
    return games;
}
