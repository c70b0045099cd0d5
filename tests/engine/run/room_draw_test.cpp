// End to end: a writer-built game with a 64 x 48 room of three layers (a
// green background colour, an assets layer with one tile cut from the middle
// of a red | blue texture page, and an instance layer with a red and a blue
// 16 x 16 sprite instance that have no Draw event) runs through Start_Run on
// a real window and device (offscreen driver). The first instance's Begin
// Step counts the steps; the fourth one reads the window's pixels (the screen
// render target the third frame presented) and ends the game. Pixels are
// 0xAABBGGRR.
#include "tests/engine/run/drawn_game_fixture.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/engine_services.h"
#include "engine/core/room_settings.h"
#include "engine/core/error.h"
#include "engine/world/instance_variables.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/present.h"
#include "engine/input/input_latch.h"
#include "engine/world/instance.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/data/game_file.h"
#include "engine/run/game_options.h"
#include "engine/run/game_window.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/runtime/step.h"
#include "engine/world/instance_commands.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/room.h"
#include "tools/datafile/resource_chunks.h"

namespace room_draw_test {
namespace {

constexpr int kRoomWidth = 64, kRoomHeight = 48;
constexpr int32_t kReadAtStep = 4; // three whole frames drawn and presented before it
constexpr int32_t I1 = 100001, I2 = 100002;

// What the Begin Step row saw.
struct Seen {
    int32_t steps = 0;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint64_t presents = 0;
    bool loopTimingFromPresent = false;
    bool windowShown = false;
    // At the first instance's Create, in the room start.
    bool created = false, deviceAtCreate = false, windowAtCreate = false;
};
Seen g_Seen;

DKL_FUNCTION(CountStepsThenRead)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    if (!instance || instance->id != I1 || ++g_Seen.steps != kReadAtStep) return result;
    GR_D3D_GetDisplaySize(g_Seen.width, g_Seen.height);
    g_Seen.pixels = GR_D3D_ReadScreenPixels(0, 0, g_Seen.width, g_Seen.height);
    g_Seen.presents = g_PresentTestCounters.presents;
    // The frame loop paces from the present's timing and leaves it the watchdog.
    g_Seen.loopTimingFromPresent = g_FrameLoop.presentWatchesVsync && g_FrameLoop.vsync == GR_D3D_GetVSync() &&
                                   g_FrameLoop.refreshRate == double(GR_D3D_GetRefreshRate());
    g_Seen.windowShown = g_GameWindow.window && (SDL_GetWindowFlags(g_GameWindow.window) & SDL_WINDOW_SHOWN);
    Command_GameEnd();
    return result;
}

DKL_FUNCTION(NoteGraphicsAtCreate)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    if (!instance || instance->id != I1) return result;
    g_Seen.created = true;
    g_Seen.deviceAtCreate = GR_HasDevice();
    g_Seen.windowAtCreate = g_GameWindow.window != nullptr;
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_RoomDraw_BeginStep", CountStepsThenRead, nullptr},
                                       {"dkl_RoomDraw_Create", NoteGraphicsAtCreate, nullptr}};

// Page 0 is 32 x 16: columns 0-15 red, 16-31 blue. Entries: 0 the red half,
// 1 the blue half, 2 the whole page.
DataFileTextures Textures()
{
    std::vector<uint32_t> pixels(32 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 32) < 16 ? kRed : kBlue;
    std::vector<uint8_t> blob(16 + pixels.size() * 4);
    const uint32_t header[4] = {0x20574152, 32, 16, 0}; // "RAW ", width, height, RGBA
    std::memcpy(blob.data(), header, sizeof header);
    std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
    DataFileTextures textures;
    textures.entries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0},
                        {16, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0},
                        {0, 0, 32, 16, 0, 0, 32, 16, 32, 16, 0}};
    textures.pages = {{.blob = blob}};
    return textures;
}

// Sprites: 0 sRed (origin 8, 8), 1 sBlue (origin 4, 2), 2 sPage.
DataFileResources Resources()
{
    DataFileResources resources;
    resources.sprites = {
        {.name = "sRed", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15, .originX = 8, .originY = 8,
         .frames = {0}},
        {.name = "sBlue", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15, .originX = 4, .originY = 2,
         .frames = {1}},
        {.name = "sPage", .width = 32, .height = 16, .bboxRight = 31, .bboxBottom = 15, .frames = {2}},
    };
    return resources;
}

// Where the room puts things (room pixels = window pixels).
constexpr int kTileX = 40, kTileY = 4;       // source (12, 0, 8, 8) of sPage: 4 red, then 4 blue columns
constexpr int kRedX = 52, kRedY = 16;        // sRed: [44, 60) x [8, 24), over the tile's blue half
constexpr int kBlueX = 12, kBlueY = 30;      // sBlue: [8, 24) x [28, 44)

class RoomDrawTest : public DrawnGameTest {
protected:
    void SetUp() override
    {
        // The rig loads SDL video and the GL driver for the process; its own
        // device goes at once: the run makes the game's device on its window.
        SetUpGame(kRows, "room_draw_test");
        g_Seen = Seen{};
        g_PresentTestCounters = PresentTestCounters{};
    }

    // oRed (0, sprite 0, Begin Step row 0, Create row 1) and oBlue (1, sprite 1), neither
    // with a Draw event. Layers, deepest first: background (green colour, no
    // sprite), assets (the tile), instances (I1 oRed, I2 oBlue).
    std::string WriteGame()
    {
        DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background,
                                 .depth = 200, .background = {.colour = kGreen}};
        DataFileLayer assets{.name = "Assets", .id = 2, .type = DataFileLayerType::Assets, .depth = 100,
                             .tiles = {{.x = kTileX, .y = kTileY, .background = 2, .sourceX = 12, .sourceY = 0,
                                        .width = 8, .height = 8}}};
        DataFileLayer instances{.name = "Instances", .id = 3, .type = DataFileLayerType::Instances, .depth = 0,
                                .instanceIds = {I1, I2}};
        DataFileRoom room{.name = "rmDraw", .width = kRoomWidth, .height = kRoomHeight,
                          .instances = {{.x = kRedX, .y = kRedY, .object = 0, .id = I1},
                                        {.x = kBlueX, .y = kBlueY, .object = 1, .id = I2}},
                          .layers = {background, assets, instances}};
        return DrawnGameTest::WriteGame(
            {.gameName = "roomDraw", .windowWidth = kRoomWidth, .windowHeight = kRoomHeight},
            {DataFileObject{.name = "oRed", .sprite = 0, .events = {{EV_CREATE, 0, 1}, {EV_STEP, 1, 0}}},
             DataFileObject{.name = "oBlue", .sprite = 1}},
            room, kRows, Textures(), Resources());
    }

    // The picture the room must show: green, the tile's red and blue
    // halves, then the instances over it.
    static std::vector<uint32_t> Expected()
    {
        const Fill fills[] = {
            {kRed, kTileX, kTileY, kTileX + 4, kTileY + 8},
            {kBlue, kTileX + 4, kTileY, kTileX + 8, kTileY + 8},
            {kRed, kRedX - 8, kRedY - 8, kRedX + 8, kRedY + 8},
            {kBlue, kBlueX - 4, kBlueY - 2, kBlueX + 12, kBlueY + 14},
        };
        return Paint(kRoomWidth, kRoomHeight, kGreen, fills);
    }
};

TEST_F(RoomDrawTest, ThreeFramesShowTheBackgroundTheTileAndBothSpritesAtTheirOrigins)
{
    std::string printed;
    EXPECT_EQ(RunGame({"-game", WriteGame()}, &printed), 0) << printed;
    EXPECT_TRUE(g_Seen.deviceAtCreate && g_Seen.windowAtCreate);
    ASSERT_EQ(g_Seen.steps, kReadAtStep) << printed;
    EXPECT_EQ(g_Seen.width, kRoomWidth);
    EXPECT_EQ(g_Seen.height, kRoomHeight);
    EXPECT_EQ(g_Seen.presents, uint64_t(kReadAtStep - 1));
    EXPECT_TRUE(g_Seen.loopTimingFromPresent);
    EXPECT_TRUE(g_Seen.windowShown);
    EXPECT_EQ(Picture(g_Seen.pixels, kRoomWidth), Picture(Expected(), kRoomWidth));
    // Shutdown released the device and the window.
    EXPECT_EQ(g_GameWindow.window, nullptr);
    EXPECT_FALSE(g_Display.deviceReady);
}

TEST_F(RoomDrawTest, HeadlessRunMakesNoWindowAndNoDevice)
{
    std::string printed;
    EXPECT_EQ(RunGame({"-headless", "-game", WriteGame()}, &printed), 0) << printed;
    ASSERT_TRUE(g_Seen.created) << printed;
    EXPECT_FALSE(g_Seen.deviceAtCreate);
    EXPECT_FALSE(g_Seen.windowAtCreate);
    EXPECT_EQ(g_Seen.steps, 0);
    EXPECT_EQ(g_PresentTestCounters.presents, 0u);
}

} // namespace
} // namespace room_draw_test
