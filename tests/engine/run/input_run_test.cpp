// End to end, on the offscreen and dummy drivers: a writer-built game whose
// player object has Key Press events for Escape (27) and M (77) and a
// left-press event, driven by SDL events the game's own End Step pushes.
// Each event runs in the step after its message. The same game is then run
// with -record under that input and with -playback and no input at all:
// every step's hash of the instance's position and variables is the same.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/variable_access.h"
#include "engine/input/input_recording.h"
#include "engine/object/builtin_class.h"
#include "engine/object/js_prototypes.h"
#include "engine/run/start.h"
#include "engine/world/instance.h"
#include "tests/engine/run/compiled_call.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"

namespace input_run_test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kLastStep = 14;
constexpr int32_t kPlayerX = 100, kPlayerY = 100;

#define INPUT_BUILTINS(FN) \
    FN(keyboard_check, "keyboard_check") FN(keyboard_check_pressed, "keyboard_check_pressed") FN(game_end, "game_end")
DKL_DECLARE_BUILTINS(INPUT_BUILTINS)
DKL_DEFINE_BUILTINS(g_InputBuiltins, INPUT_BUILTINS)

#define INPUT_VARIABLES(VAR)                                                                              \
    VAR(presses, "presses") VAR(escapes, "escapes") VAR(mKeys, "mKeys") VAR(clicks, "clicks") VAR(mx, "mx") \
    VAR(my, "my") VAR(typed, "typed")
#define INPUT_BOUND(VAR)
DKL_DECLARE_VARIABLES(INPUT_VARIABLES, INPUT_BOUND)
DKL_DEFINE_VARIABLES(g_InputVariables, INPUT_VARIABLES, INPUT_BOUND)

// What one run saw.
struct Seen {
    int32_t step = 0;
    bool push = false; // this run drives the input
    std::vector<int32_t> escapeSteps, mSteps, clickSteps;
    std::vector<uint64_t> hashes; // per step
};
Seen g_Seen;

RValue Get(QXObjectBase* self, int32_t id)
{
    RValue value;
    if (!Variable_GetValue(self, id, ARRAY_INDEX_NONE, &value, false, false)) RValue_SetReal(&value, 0);
    return value;
}

void Set(QXObjectBase* self, int32_t id, const RValue& value)
{
    Variable_SetValue(self, id, ARRAY_INDEX_NONE, &value);
}

void Add(QXObjectBase* self, int32_t id, double amount)
{
    RValue value = Get(self, id);
    RValue_SetReal(&value, value.val + amount);
    Set(self, id, value);
}

RValue BuiltinVariable(QXObjectBase* self, const char* name)
{
    RValue value;
    Variable_GetBuiltIn(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &value);
    return value;
}

void Push(const SDL_Event& event)
{
    SDL_Event copy = event;
    EXPECT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void Key(bool down, SDL_Scancode scancode)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    Push(e);
}

void MouseMove(int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
}

void LeftButton(bool down, int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void Text(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, text);
    Push(e);
}

// The scripted input, pushed at the end of a step: handled between frames,
// so the events come in the next step.
void PushInputAfterStep(int32_t step)
{
    switch (step) {
    case 3: Key(true, SDL_SCANCODE_ESCAPE); Key(false, SDL_SCANCODE_ESCAPE); break;
    case 5: Key(true, SDL_SCANCODE_M); Text("m"); break;
    case 6: Key(false, SDL_SCANCODE_M); break;
    case 7: MouseMove(kPlayerX + 8, kPlayerY + 8); LeftButton(true, kPlayerX + 8, kPlayerY + 8); break;
    case 8: LeftButton(false, kPlayerX + 8, kPlayerY + 8); Key(true, SDL_SCANCODE_RIGHT); break;
    case 11: Key(false, SDL_SCANCODE_RIGHT); break;
    default: break;
    }
}

uint64_t Mix(uint64_t hash, const void* bytes, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
    return hash;
}

uint64_t InstanceHash(QXObjectBase* self)
{
    const auto* instance = static_cast<const CInstance*>(self);
    uint64_t hash = 0xCBF29CE484222325ull;
    hash = Mix(hash, &instance->x, sizeof instance->x);
    hash = Mix(hash, &instance->y, sizeof instance->y);
    for (int32_t id = VARIABLE_USER_BASE; id < VARIABLE_USER_BASE + DKL_USER_VARIABLE_COUNT; ++id) {
        const RValue value = Get(self, id);
        if (value.Kind() == VALUE_STRING) {
            const char* text = RValue_GetString(value);
            hash = Mix(hash, text, std::strlen(text));
        } else {
            hash = Mix(hash, &value.val, sizeof value.val);
        }
    }
    return hash;
}

DKL_FUNCTION(dkl_Object_oPlayer_BeginStep_0)
{
    ++g_Seen.step;
    return result;
}

DKL_FUNCTION(dkl_Object_oPlayer_Step_0)
{
    auto* player = static_cast<CInstance*>(self);
    if (Call(self, g_FUNC_keyboard_check, {RValue(39)}).val != 0) player->SetPosition(player->x + 4, player->y);
    Add(self, VAR_presses, Call(self, g_FUNC_keyboard_check_pressed, {RValue(1)}).val);
    Set(self, VAR_mx, BuiltinVariable(self, "mouse_x"));
    Set(self, VAR_my, BuiltinVariable(self, "mouse_y"));
    Set(self, VAR_typed, BuiltinVariable(self, "keyboard_string"));
    return result;
}

DKL_FUNCTION(dkl_Object_oPlayer_EndStep_0)
{
    g_Seen.hashes.push_back(InstanceHash(self));
    if (g_Seen.push) PushInputAfterStep(g_Seen.step);
    if (g_Seen.step == kLastStep) Call(self, g_FUNC_game_end);
    return result;
}

DKL_FUNCTION(dkl_Object_oPlayer_KeyPress_27)
{
    g_Seen.escapeSteps.push_back(g_Seen.step);
    Add(self, VAR_escapes, 1);
    return result;
}

DKL_FUNCTION(dkl_Object_oPlayer_KeyPress_77)
{
    g_Seen.mSteps.push_back(g_Seen.step);
    Add(self, VAR_mKeys, 1);
    return result;
}

DKL_FUNCTION(dkl_Object_oPlayer_Mouse_4)
{
    g_Seen.clickSteps.push_back(g_Seen.step);
    Add(self, VAR_clicks, 1);
    return result;
}

#define INPUT_ROWS(ROW)                                                                                       \
    ROW(dkl_Object_oPlayer_BeginStep_0) ROW(dkl_Object_oPlayer_Step_0) ROW(dkl_Object_oPlayer_EndStep_0)    \
    ROW(dkl_Object_oPlayer_KeyPress_27) ROW(dkl_Object_oPlayer_KeyPress_77) ROW(dkl_Object_oPlayer_Mouse_4)
DKL_DEFINE_ROWS(g_InputRows, INPUT_ROWS)

class InputRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder = fs::temp_directory_path() / ("input_run_test_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        m_info = CompiledCode_MakeInfo(g_InputRows, DKL_USER_VARIABLE_COUNT, g_InputVariables, g_InputBuiltins);
        CompiledCode_SetInfo(&m_info);
        m_hooks = EngineHooksSnapshot();
        // As in a fresh process: shared prototypes that earlier tests made
        // outside a game carry member ids of another variable-name table,
        // and an unset variable of this game would read their members.
        JS_ForgetPrototypes();
        SharedObjects_Forget();
    }
    void TearDown() override
    {
        m_hooks.Restore();
        ResetRunState();
        fs::remove_all(m_folder);
    }

    // A white 16 x 16 sprite so that the player has a shape under the mouse.
    std::string WriteGame()
    {
        std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
        std::vector<uint8_t> blob(16 + pixels.size() * 4);
        const uint32_t header[4] = {0x20574152, 16, 16, 0}; // "RAW ", width, height, RGBA
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
        DataFileTextures textures;
        textures.entries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0}};
        textures.pages = {{.blob = blob}};
        DataFileResources resources;
        resources.sprites = {{.name = "sPlayer", .width = 16, .height = 16, .bboxRight = 15, .bboxBottom = 15,
                              .frames = {0}}};

        std::vector<std::string> rows;
        for (const CompiledFunctionEntry& row : g_InputRows) rows.emplace_back(row.name);
        std::vector<std::string> functions;
        for (FunctionRecord* const* f = g_InputBuiltins; *f; ++f) functions.emplace_back((*f)->name);
        DataFileObject player{.name = "oPlayer", .sprite = 0,
                              .events = {{EV_STEP, 1, DKL_ROW_dkl_Object_oPlayer_BeginStep_0},
                                         {EV_STEP, 0, DKL_ROW_dkl_Object_oPlayer_Step_0},
                                         {EV_STEP, 2, DKL_ROW_dkl_Object_oPlayer_EndStep_0},
                                         {EV_KEYPRESS, 27, DKL_ROW_dkl_Object_oPlayer_KeyPress_27},
                                         {EV_KEYPRESS, 77, DKL_ROW_dkl_Object_oPlayer_KeyPress_77},
                                         {EV_MOUSE, 4, DKL_ROW_dkl_Object_oPlayer_Mouse_4}}};
        DataFileRoom room{.name = "rmInput", .width = 320, .height = 240,
                          .instances = {{.x = kPlayerX, .y = kPlayerY, .object = 0}}};
        DataFileWriter w;
        w.Gen8({.gameName = "inputRun", .windowWidth = 320, .windowHeight = 240})
            .Optn({})
            .Objt({player})
            .Room({room})
            .Code(rows)
            .Vari({}) // the code's descriptor gives the variable counts; VARI lists no records
            .Func({.names = functions})
            .Glob({})
            .Dken({});
        DataFile_AddResourceChunks(w, resources, textures);
        DataFile_AddTextureChunks(w, textures);
        const std::vector<uint8_t> file = DataFile_FinishWithResources(w, textures, resources);
        const std::string path = (m_folder / "game.win").string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    Seen Run(const std::string& game, std::vector<std::string> options, bool push)
    {
        g_Seen = Seen{};
        g_Seen.push = push;
        std::vector<std::string> texts = {"game", "-game", game};
        texts.insert(texts.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        testing::internal::CaptureStdout();
        const int rc = Start_Run(int(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(g_Seen.step, kLastStep) << out;
        return g_Seen;
    }

    fs::path m_folder;
    CompiledCodeInfo m_info;
    EngineHooksSnapshot m_hooks;
};

TEST_F(InputRunTest, EventsRunTheStepAfterTheirMessageAndAPlaybackRepeatsTheRun)
{
    const std::string game = WriteGame();
    const std::string record = (m_folder / "input.rec").string();

    const Seen live = Run(game, {"-record", record}, true);
    EXPECT_EQ(live.escapeSteps, std::vector<int32_t>{4});
    EXPECT_EQ(live.mSteps, std::vector<int32_t>{6});
    EXPECT_EQ(live.clickSteps, std::vector<int32_t>{8});
    ASSERT_EQ(live.hashes.size(), size_t(kLastStep));
    EXPECT_EQ(fs::file_size(record), uintmax_t(kLastStep) * INPUT_RECORD_SIZE);

    const Seen replayed = Run(game, {"-playback", record}, false);
    EXPECT_EQ(fs::file_size(record), uintmax_t(kLastStep) * INPUT_RECORD_SIZE) << "a playback writes nothing";
    EXPECT_EQ(replayed.escapeSteps, live.escapeSteps);
    EXPECT_EQ(replayed.mSteps, live.mSteps);
    EXPECT_EQ(replayed.clickSteps, live.clickSteps);
    ASSERT_EQ(replayed.hashes.size(), live.hashes.size());
    for (size_t i = 0; i < live.hashes.size(); ++i) EXPECT_EQ(replayed.hashes[i], live.hashes[i]) << "step " << i + 1;

    const Seen unrecorded = Run(game, {}, false);
    EXPECT_TRUE(unrecorded.clickSteps.empty());
    EXPECT_NE(unrecorded.hashes.back(), live.hashes.back()) << "the input changed the run";
}

} // namespace
} // namespace input_run_test
