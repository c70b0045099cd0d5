// End to end: a writer-built game whose assets layer holds a sequence
// element at (8, 8). The sequence (one frame per step) has a graphic track
// of a 16 x 16 red sprite (origin 8, 8) with a position track keyed by an
// ACRV curve: x from 0 to 40 and y from 0 to 20 over frames 0 to 20. It runs
// through Start_Run on a real window and device (offscreen driver); at the
// chosen step the instance's Begin Step reads the window and asks
// layer_sequence_get_headpos. Pixels are 0xAABBGGRR.
#include "tests/engine/run/drawn_game_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/graphics/display.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/runtime/room_change.h"
#include "tools/datafile/resource_chunks.h"

namespace sequence_run_test {
namespace {

constexpr int kRoomWidth = 64, kRoomHeight = 48;
constexpr int32_t kReadAtStep = 6; // the frame drawn after step 5 shows head 5
constexpr int32_t I1 = 100001;
constexpr int kElementX = 8, kElementY = 8;

struct Seen {
    int32_t steps = 0;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    double head = -2;
};
Seen g_Seen;

double HeadOfTheRoomsSequence()
{
    const RoomLayers* layers = Room_GetLayers(g_RunRoom);
    if (!layers || layers->sequenceElements.empty()) return -3;
    int32_t index = -1;
    if (!Function_FindByName("layer_sequence_get_headpos", &index)) return -4;
    RValue args[1];
    RValue_SetReal(&args[0], layers->sequenceElements[0]);
    RValue result;
    g_FunctionTable.entries[index].routine(&result, nullptr, nullptr, 1, args);
    return result.val;
}

DKL_FUNCTION(CountStepsThenRead)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    if (!instance || instance->id != I1 || ++g_Seen.steps != kReadAtStep) return result;
    GR_D3D_GetDisplaySize(g_Seen.width, g_Seen.height);
    g_Seen.pixels = GR_D3D_ReadScreenPixels(0, 0, g_Seen.width, g_Seen.height);
    g_Seen.head = HeadOfTheRoomsSequence();
    Command_GameEnd();
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_SequenceRun_BeginStep", CountStepsThenRead, nullptr}};

class SequenceRunTest : public DrawnGameTest {
protected:
    void SetUp() override
    {
        SetUpGame(kRows, "sequence_run_test");
        g_Seen = Seen{};
    }

    std::string WriteGame()
    {
        std::vector<uint32_t> pixels(16 * 16, kRed);
        std::vector<uint8_t> blob(16 + pixels.size() * 4);
        const uint32_t header[4] = {0x20574152, 16, 16, 0};
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
        DataFileTextures textures;
        textures.entries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
        textures.pages = {{.blob = blob}};
        DataFileResources resources;
        resources.sprites = {{.name = "sRed", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15,
                              .originX = 8, .originY = 8, .frames = {0}}};

        const DataFileCurve path{"path", {{"x", 0, 16, {{0, 0}, {1, 40}}}, {"y", 0, 16, {{0, 0}, {1, 20}}}}};
        DataFileSequenceKey along{.channel = 0, .curveIndex = 0};
        DataFileTrack position{.type = "RealTrack", .name = "position", .builtinName = 14};
        position.keyframes = {{0, 20, false, false, {along}}};
        DataFileTrack graphic{.type = "GraphicTrack", .name = "ship"};
        graphic.tracks = {position};
        graphic.keyframes = {{0, 60, false, false, {DataFileSequenceKey{.channel = 0, .value = 0}}}};
        DataFileSequence sequence{.name = "seqFly", .playbackSpeed = 1, .playbackSpeedType = 1, .length = 60};
        sequence.tracks = {graphic};

        DataFileLayer assets{.name = "Assets", .id = 1, .type = DataFileLayerType::Assets, .depth = 100,
                             .sequences = {{.name = "fly", .sprite = 0, .x = kElementX, .y = kElementY}}};
        DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances, .depth = 0,
                                .instanceIds = {I1}};
        DataFileRoom room{.name = "rmFly", .width = kRoomWidth, .height = kRoomHeight,
                          .instances = {{.x = 0, .y = 0, .object = 0, .id = I1}},
                          .layers = {assets, instances}};
        DataFileWriter w;
        w.Gen8({.gameName = "sequenceRun", .windowWidth = kRoomWidth,
                .windowHeight = kRoomHeight})
            .Optn({})
            .Objt({DataFileObject{.name = "oWatch", .events = {{EV_STEP, 1, 0}}}})
            .Room({room})
            .Code(kRows)
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Glob({})
            .Dken({})
            .Acrv({path})
            .Seqn({sequence});
        DataFile_AddResourceChunks(w, resources, textures);
        DataFile_AddTextureChunks(w, textures);
        return WriteFile(DataFile_FinishWithResources(w, textures, resources));
    }
};

TEST_F(SequenceRunTest, TheSpriteStandsAtTheCurvesPointForTheHead)
{
    std::string printed;
    EXPECT_EQ(RunGame({"-game", WriteGame()}, &printed), 0) << printed;
    ASSERT_EQ(g_Seen.steps, kReadAtStep) << printed;
    ASSERT_EQ(g_Seen.width, kRoomWidth);
    EXPECT_EQ(g_Seen.head, 5.0) << "the head after five steps of one frame";

    // Head 5 of 20 on the curve: (10, 5); the sprite's origin lands there,
    // offset by the element's place. Red exactly there, nowhere else.
    const int cx = kElementX + 10, cy = kElementY + 5;
    std::string drawn, expected;
    for (int y = 0; y < kRoomHeight; ++y) {
        for (int x = 0; x < kRoomWidth; ++x) {
            drawn += g_Seen.pixels[size_t(y) * kRoomWidth + size_t(x)] == kRed ? 'R' : '.';
            expected += x >= cx - 8 && x < cx + 8 && y >= cy - 8 && y < cy + 8 ? 'R' : '.';
        }
        drawn += '\n';
        expected += '\n';
    }
    EXPECT_EQ(drawn, expected);
}

} // namespace
} // namespace sequence_run_test
