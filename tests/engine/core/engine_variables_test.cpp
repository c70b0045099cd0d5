#include "engine/core/engine_variables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/system_paths.h"
#include "engine/assets/background.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/event_context.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"
#include "engine/core/timing.h"
#include "engine/data/gen8.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/view_mapping.h"
#include "engine/input/input_state.h"
#include "engine/run/frame_loop.h"
#include "engine/run/start.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/world/game_clock.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "tests/engine/core/variable_fixture.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tests/engine/world/world_test_support.h"
#include "tools/datafile/resource_chunks.h"
#include "engine/world/room.h"

namespace variable_test {
namespace {

constexpr int32_t kNone = ARRAY_INDEX_NONE;

// Engine-wide variables are read and written through no object at all.
RValue ReadVariable(const char* name, int32_t index = kNone)
{
    const int32_t slot = Variable_BuiltIn_Find(name);
    EXPECT_GE(slot, 0) << name;
    RValue result;
    if (!Variable_GetValue(nullptr, slot, index, &result, false, false)) RValue_SetUnset(&result);
    return result;
}

bool WriteVariable(const char* name, const RValue& value, int32_t index = kNone)
{
    return Variable_SetValue(nullptr, Variable_BuiltIn_Find(name), index, &value);
}

// The run's table (every owner attached) over the instance fixture, with
// every global the engine-wide owners keep saved and put back.
class EngineVariableTest : public VariableTest {
protected:
    void SetUp() override
    {
        VariableTest::SetUp();
        m_arguments = g_ScriptArguments;
        m_argumentCount = g_ScriptArgumentCount;
        m_roomCurrent = g_RoomCurrent;
        m_roomPending = g_RoomPending;
        m_occurred = g_ErrorState.occurred;
        m_lastError = g_ErrorState.lastError;
        if (m_lastError) m_lastError->Inc();
        m_event[0] = event_type;
        m_event[1] = event_number;
        m_event[2] = event_object;
        m_event[3] = event_action;
        m_header = g_GameHeader;
        m_clock = g_GameClock;
        m_fps = g_FrameLoop.fps;
        m_currentView = g_DrawFrame.currentView;
        m_argumentRelative = g_ArgumentRelative;
        m_savePrePend = g_RunState.savePrePend;
        m_order = Room_GetOrder();

        EngineVariables_TestReset();
        IO_TestResetState();
        EngineVariables_InitRunValues();
        Room_SetOrder({});
        g_ScriptArguments = nullptr;
        g_ScriptArgumentCount = 0;
    }

    void TearDown() override
    {
        EngineVariables_TestReset();
        EngineVariables_TestSetCalendar(nullptr);
        IO_TestResetState();
        g_ScriptArguments = m_arguments;
        g_ScriptArgumentCount = m_argumentCount;
        g_RoomCurrent = m_roomCurrent;
        g_RoomPending = m_roomPending;
        g_ErrorState.occurred = m_occurred;
        String_Release(g_ErrorState.lastError);
        g_ErrorState.lastError = m_lastError;
        event_type = m_event[0];
        event_number = m_event[1];
        event_object = m_event[2];
        event_action = m_event[3];
        g_GameHeader = m_header;
        g_GameClock = m_clock;
        g_FrameLoop.fps = m_fps;
        g_DrawFrame.currentView = m_currentView;
        g_ArgumentRelative = m_argumentRelative;
        g_RunState.savePrePend = m_savePrePend;
        Room_SetOrder(m_order);
        VariableTest::TearDown();
    }

    static RValue Read(const char* name, int32_t index = kNone) { return ReadVariable(name, index); }
    static double ReadReal(const char* name, int32_t index = kNone)
    {
        const RValue value = Read(name, index);
        EXPECT_EQ(value.Kind(), uint32_t(VALUE_REAL)) << name;
        return value.val;
    }
    static std::string ReadText(const char* name)
    {
        const RValue value = Read(name);
        EXPECT_EQ(value.Kind(), uint32_t(VALUE_STRING)) << name;
        const char* text = RValue_GetString(value);
        return text ? text : "<null>";
    }
    static bool Write(const char* name, const RValue& value, int32_t index = kNone)
    {
        return WriteVariable(name, value, index);
    }
    static bool WriteReal(const char* name, double value, int32_t index = kNone)
    {
        return Write(name, Real(value), index);
    }

private:
    RValue* m_arguments = nullptr;
    int32_t m_argumentCount = 0;
    int32_t m_roomCurrent = 0;
    int32_t m_roomPending = 0;
    bool m_occurred = false;
    RefString* m_lastError = nullptr;
    int32_t m_event[4] = {};
    GameHeader m_header;
    CGameClock m_clock;
    int32_t m_fps = 0;
    int32_t m_currentView = 0;
    bool m_argumentRelative = false;
    std::string m_savePrePend;
    std::vector<int32_t> m_order;
};

// The world's fixture (a running room, compiled rows that log what ran) with
// the run's built-in table, for the variables whose writes perform events.
class ClassicValueEventTest : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_hooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        m_tables = Variable_TestSwapTables(nullptr);
        EngineModules_AttachBuiltinVariables();
        EngineVariables_InitRunValues();
    }

    void TearDown() override
    {
        EngineVariables_TestReset();
        Variable_BuiltIn_Free();
        Variable_TestFreeTables(Variable_TestSwapTables(m_tables));
        g_EngineHooks = m_hooks;
        WorldTest::TearDown();
    }

private:
    EngineHooks m_hooks;
    VariableNameTables* m_tables = nullptr;
};

// ---- Registration ---------------------------------------------------------------

TEST_F(EngineVariableTest, GroupFollowsTheInstanceMarkInSlotOrderWithItsReadOnlySet)
{
    const int32_t mark = g_BuiltinVariables.instanceMark;
    ASSERT_EQ(g_BuiltinVariables.count, mark + ENGINE_VARIABLE_COUNT);
    const struct {
        const char* name;
        int32_t position;
    } anchors[] = {{"argument_relative", 0}, {"argument", 1},        {"argument0", 2},    {"argument15", 17},
                   {"argument_count", 18},   {"infinity", 24},       {"room", 25},        {"room_last", 27},
                   {"transition_kind", 28},  {"program_directory", 39}, {"instance_count", 40},
                   {"background_color", 47}, {"background_alpha", 65}, {"view_enabled", 66}, {"view_camera", 84},
                   {"mouse_x", 85},          {"caption_health", 99}, {"current_second", 109}, {"event_action", 113},
                   {"font_texture_page_size", 117}};
    for (const auto& anchor : anchors) EXPECT_EQ(Slot(anchor.name), mark + anchor.position) << anchor.name;

    const std::set<std::string> readOnly = {
        "argument_relative", "argument_count", "debug_mode", "pointer_invalid", "pointer_null", "undefined", "NaN",
        "infinity", "room_first", "room_last", "game_id", "game_display_name", "game_project_name", "game_save_id",
        "working_directory", "temp_directory", "program_directory", "instance_count", "instance_id",
        "background_width", "background_height", "view_current", "mouse_x", "mouse_y", "fps", "fps_real",
        "current_time", "current_year", "current_month", "current_day", "current_weekday", "current_hour",
        "current_minute", "current_second", "event_type", "event_number", "event_object", "event_action",
        "application_surface"};
    int32_t readOnlySeen = 0;
    for (int32_t slot = mark; slot < g_BuiltinVariables.count; ++slot) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
        const bool expectReadOnly = readOnly.count(variable->name) != 0;
        readOnlySeen += expectReadOnly ? 1 : 0;
        EXPECT_EQ(variable->settable, expectReadOnly ? 0 : 1) << variable->name;
        EXPECT_NE(variable->getter, nullptr) << variable->name;
    }
    EXPECT_EQ(readOnlySeen, int32_t(readOnly.size()));
    const BuiltinVariable* color = Variable_BuiltIn_Get(Slot("background_color"));
    const BuiltinVariable* colour = Variable_BuiltIn_Get(Slot("background_colour"));
    EXPECT_EQ(color->getter, colour->getter);
    EXPECT_EQ(color->setter, colour->setter);
}

// ---- Arguments ---------------------------------------------------------------------

TEST_F(EngineVariableTest, TwoArgumentScriptReadsUndefinedForArgument2AndRaisesForArgumentIndex2)
{
    RValue arguments[2] = {Real(10), Str("second")};
    g_ScriptArguments = arguments;
    g_ScriptArgumentCount = 2;
    const std::string notProvided = "illegal access of argument, argument is not provided to script";

    EXPECT_EQ(ReadReal("argument_count"), 2.0);
    EXPECT_EQ(ReadReal("argument0"), 10.0);
    EXPECT_EQ(Read("argument2").Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Read("argument15").Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(ReadReal("argument", 0), 10.0);
    EXPECT_EQ(std::string(RValue_GetString(Read("argument", 1))), "second");
    for (int32_t index : {2, -1, kNone}) {
        EXPECT_EQ(RaisedBy([&] { Read("argument", index); }), notProvided) << index;
    }
    // The block holds exactly two values: there is no argument 2 to write.
    EXPECT_EQ(RaisedBy([&] { WriteReal("argument2", 5); }), notProvided);
    EXPECT_EQ(ReadReal("argument_count"), 2.0);
    // argument[20] is argument[0]; argumentN with an index writes an element.
    EXPECT_TRUE(WriteReal("argument", 7, 20));
    EXPECT_EQ(arguments[0].val, 7.0);
    EXPECT_TRUE(WriteReal("argument1", 4, 2));
    ASSERT_EQ(arguments[1].Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(ReadReal("argument1", 2), 4.0);

    // Compiled code keeps the same rules.
    RValue* pointers[2] = {&arguments[0], &arguments[1]};
    EXPECT_EQ(Argument(2, pointers, 2).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Argument_Index(2, pointers, 0).val, 7.0);
    EXPECT_EQ(RaisedBy([&] { Argument_Index(2, pointers, 2); }), notProvided);
    EXPECT_EQ(RaisedBy([&] { Argument_Write(2, pointers, 2); }), notProvided);

    // Silenced, the write is refused and the count is unchanged.
    g_ErrorState.silenced = true;
    EXPECT_FALSE(WriteReal("argument3", 1));
    EXPECT_EQ(Argument_Index(2, pointers, 5).Kind(), uint32_t(VALUE_UNDEFINED));
    g_ErrorState.silenced = false;
    EXPECT_EQ(ReadReal("argument_count"), 2.0);
}

TEST_F(EngineVariableTest, ConstantsHaveTheirKindsAndBits)
{
    g_GameHeader.noDebug = true;
    EXPECT_EQ(ReadReal("debug_mode"), 0.0);
    g_GameHeader.noDebug = false;
    EXPECT_EQ(ReadReal("debug_mode"), 1.0);
    const RValue invalid = Read("pointer_invalid");
    EXPECT_EQ(invalid.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(invalid.v64, -1);
    const RValue null = Read("pointer_null");
    EXPECT_EQ(null.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(null.ptr, nullptr);
    EXPECT_EQ(Read("undefined").Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(std::bit_cast<uint64_t>(ReadReal("NaN")), 0xFFF8000000000000ull);
    EXPECT_EQ(std::bit_cast<uint64_t>(ReadReal("infinity")), 0x7FF0000000000000ull);
    const RValue pageSize = Read("font_texture_page_size");
    EXPECT_EQ(pageSize.Kind(), uint32_t(VALUE_INT64));
    EXPECT_EQ(pageSize.v64, 1024);
}

// ---- Room speed, room changes, lives and health ----------------------------------------

TEST_F(EngineVariableTest, RoomSpeedBelowOneAfterRoundingRaisesAndStoresNothing)
{
    g_RunRoom = &m_room;
    m_room.speed = 30;
    for (double value : {0.4, 0.0, -5.0, 0.5}) {
        EXPECT_EQ(RaisedBy([&] { WriteReal("room_speed", value); }), "Trying to set the room speed to a value <= 0.")
            << value;
    }
    g_ErrorState.silenced = true;
    EXPECT_FALSE(WriteReal("room_speed", 0.4));
    g_ErrorState.silenced = false;
    EXPECT_EQ(ReadReal("room_speed"), 30.0);

    EXPECT_TRUE(WriteReal("room_speed", 59.9));
    EXPECT_EQ(m_room.speed, 59); // truncated
    // With the game clock in use the clock takes the value itself.
    g_GameHeader.hasGameSpeed = true;
    EXPECT_TRUE(WriteReal("room_speed", 50.5));
    EXPECT_EQ(g_GameClock.targetRate, 50.5);
    EXPECT_EQ(ReadReal("room_speed"), 50.5);
    EXPECT_EQ(m_room.speed, 59);
}

TEST_F(EngineVariableTest, RoomWritesTheRoomChangeOrRaisesForAnUnexistingRoom)
{
    for (int32_t index = 0; index < 4; ++index) Room_SetTemplate(index, new CRoom());
    g_RoomCurrent = 1;
    g_RoomPending = ROOM_PENDING_NONE;
    EXPECT_EQ(ReadReal("room"), 1.0);
    EXPECT_TRUE(WriteReal("room", 2.5)); // halves to even
    EXPECT_EQ(g_RoomPending, 2);
    EXPECT_EQ(RaisedBy([&] { WriteReal("room", 9); }), "Unexisting room number: 9");
    EXPECT_EQ(g_RoomPending, 2); // the raise left the earlier request
    // When the raise returns (errors silenced) the request becomes quit.
    g_ErrorState.silenced = true;
    EXPECT_TRUE(WriteReal("room", 9));
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_QUIT);
    g_ErrorState.silenced = false;
    for (int32_t index = 0; index < 4; ++index) Room_SetTemplate(index, nullptr);
}

TEST_F(ClassicValueEventTest, LivesAndHealthPerformTheirOtherEventOnceWhenTheyRunOut)
{
    // One instance whose object has both Other events; each logs what ran.
    CObjectDef* def = Def(0);
    AddEvent(def, EVENT_OTHER, 6, 0);
    AddEvent(def, EVENT_OTHER, 9, 1);
    Link();
    Object_BuildEventLists();
    New(0);

    using Event = std::pair<int32_t, int32_t>;
    const Event noLives{7, 6};
    const Event noHealth{7, 9};
    const struct {
        const char* name;
        double value;
        double stored;
        std::vector<Event> performed; // all events so far
    } steps[] = {
        {"lives", 3, 3, {}},                 // from -1: nothing
        {"lives", 0.4, 0, {noLives}},        // 3 -> 0
        {"lives", -3, -3, {noLives}},        // already out
        {"lives", 1, 1, {noLives}},
        {"lives", 0.5, 0, {noLives, noLives}}, // 0.5 rounds to 0
        {"health", 5, 5, {noLives, noLives}},
        {"health", 0, 0, {noLives, noLives, noHealth}},
        {"health", -3, -3, {noLives, noLives, noHealth}},
        {"health", 0.25, 0.25, {noLives, noLives, noHealth}},
        {"health", -0.25, -0.25, {noLives, noLives, noHealth, noHealth}},
    };
    EXPECT_EQ(ReadVariable("lives").val, -1.0);
    EXPECT_EQ(ReadVariable("health").val, 100.0);
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " = " + std::to_string(step.value));
        EXPECT_TRUE(WriteVariable(step.name, Real(step.value)));
        EXPECT_EQ(ReadVariable(step.name).val, step.stored);
        std::vector<Event> performed;
        for (const world_test::EventRecord& record : world_test::Log()) performed.emplace_back(record.type, record.number);
        EXPECT_EQ(performed, step.performed);
    }
}

// ---- Reads and writes ----------------------------------------------------------------------

TEST_F(EngineVariableTest, SettableVariablesStoreAndReadBack)
{
    g_RunRoom = &m_room;
    const struct {
        const char* name;
        int32_t index;
        double written;
        double read;
        int32_t readIndex;
    } cases[] = {
        {"score", kNone, 12.5, 12, kNone}, // halves to even
        {"score", kNone, 13.5, 14, kNone},
        {"cursor_sprite", kNone, 3.2, 3, kNone},
        {"show_lives", kNone, -1, 0, kNone},
        {"show_lives", kNone, 0.6, 1, kNone},
        {"show_health", kNone, 0.5, 0, kNone}, // round(0.5) = 0
        {"transition_kind", kNone, 5, 0, kNone},
        {"transition_steps", kNone, 7, 0, kNone},
        {"error_occurred", kNone, 0.5, 1, kNone},
        {"error_occurred", kNone, 0.49, 0, kNone},
        {"keyboard_key", kNone, 65.4, 65, kNone},
        {"keyboard_lastkey", kNone, 38, 38, kNone},
        {"mouse_button", kNone, 2, 2, kNone},
        {"mouse_lastbutton", kNone, 3, 3, kNone},
        {"room_width", kNone, 640.5, 640, kNone},
        {"room_height", kNone, 481.5, 482, kNone},
        {"room_persistent", kNone, 0.6, 1, kNone},
        {"background_colour", kNone, 255, 255, kNone},
        {"background_color", kNone, 128, 128, kNone}, // the same field
        {"background_showcolor", kNone, 1, 1, kNone},
        {"background_visible", 3, 1, 1, 3},
        {"background_x", 3, 1.25, 1.25, 3},
        {"background_alpha", 7, 0.5, 0.5, 7},
        {"background_index", 8, 4, 4, 0}, // index outside 0..7 is background 0
        {"background_blend", -1, 0xFF00, 0xFF00, 0},
        {"view_enabled", kNone, 1, 1, kNone},
        {"view_visible", 2, 1, 1, 2},
        {"view_xview", 9, 32.5, 32.5, 0}, // view 9 is view 0
        {"view_yview", kNone, 16, 16, 0},
        {"view_wport", 1, 320.5, 320, 1},
        {"view_angle", 1, 45.5, 45.5, 1},
        {"view_object", 1, 12, 12, 1},
        {"view_camera", 5, 3, 3, 5},
        {"view_surface_id", 5, -1, -1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(WriteReal(c.name, c.written, c.index));
        EXPECT_EQ(ReadReal(c.name, c.readIndex), c.read);
    }
    EXPECT_EQ(m_room.backgroundColour, 128);
    EXPECT_EQ(m_room.backgrounds[0].index, 4);
    EXPECT_EQ(m_room.views[0].xview, 32.5f);
    EXPECT_EQ(IO_GetKeyboardKey(), 65);
    EXPECT_TRUE(g_ClassicGameValues.showScoreWasSet == false);
    EXPECT_TRUE(WriteReal("show_score", 0));
    EXPECT_TRUE(g_ClassicGameValues.showScoreWasSet);
    EXPECT_EQ(ReadReal("show_score"), 0.0);

    const RValue pageSize = Str("2048");
    EXPECT_TRUE(Write("font_texture_page_size", pageSize));
    EXPECT_EQ(Read("font_texture_page_size").v64, 2048);
}

TEST_F(EngineVariableTest, ReadOnlyValuesComeFromTheirOwners)
{
    const TimingHooks clock = Timing_SetHooks({[] { return int64_t(987654321987); }, nullptr});
    const double nowMilliseconds = double(Timing_Time() / 1000);
    static const CalendarTime moment{2024, 1, 31, 3, 23, 59, 58};
    EngineVariables_TestSetCalendar(&moment);
    g_GameHeader.gameId = 4242;
    g_FrameLoop.fps = 58;
    g_DrawFrame.currentView = 3;
    event_type = 3;
    event_number = 1;
    event_object = 12;
    event_action = 2;
    g_ArgumentRelative = true;
    const struct {
        const char* name;
        double expected;
    } cases[] = {
        {"current_time", nowMilliseconds}, {"current_year", 2024}, {"current_month", 1}, {"current_day", 31},
        {"current_weekday", 3},   {"current_hour", 23},   {"current_minute", 59}, {"current_second", 58},
        // The room-coordinate mouse through the view mappings; the measured
        // rate is not built.
        {"mouse_x", double(Window_MouseRoomX(0))}, {"mouse_y", double(Window_MouseRoomY(0))},
        {"game_id", 4242},    {"fps", 58},
        {"fps_real", 0},       {"view_current", 3},    {"event_type", 3},    {"event_number", 1},
        {"event_object", 12},     {"event_action", 2},    {"argument_relative", 1},
        {"application_surface", double(Surface_GetApplicationSurface())},
        {"room_first", -1},       {"instance_count", -1}, {"argument_count", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadReal(c.name), c.expected) << c.name;
    EXPECT_EQ(Surface_GetApplicationSurface(), APPLICATION_SURFACE_NONE);
    Timing_SetHooks(clock);
    EXPECT_EQ(RaisedBy([&] { WriteReal("current_time", 1); }), "unable to set built in variable current_time\n");
}

TEST_F(EngineVariableTest, WithoutARoomGettersGiveMinusOneAndSettersDoNothing)
{
    g_RunRoom = nullptr;
    const int32_t widthBefore = m_room.width;
    int cullMarks = 0;
    for (const char* name : {"room_width", "room_height", "room_persistent", "room_speed", "background_color",
                             "background_visible", "background_x", "view_enabled", "view_xview", "view_xport",
                             "view_camera"}) {
        EXPECT_EQ(ReadReal(name), -1.0) << name;
        g_GraphicsLayer.cullRectStale = false;
        EXPECT_TRUE(WriteReal(name, 64)) << name;
        cullMarks += g_GraphicsLayer.cullRectStale ? 1 : 0;
        EXPECT_EQ(ReadReal(name), -1.0) << name;
    }
    EXPECT_EQ(ReadReal("background_width"), 0.0);
    EXPECT_EQ(ReadReal("background_height"), 0.0);
    EXPECT_EQ(ReadText("room_caption"), "");
    EXPECT_EQ(ReadReal("instance_id", 0), -4.0);
    // view_xview and view_xport marked the cull rectangle stale even so.
    EXPECT_EQ(cullMarks, 2);
    EXPECT_EQ(m_room.width, widthBefore);
}

TEST_F(EngineVariableTest, InstanceIdWalksTheActiveListIncludingUnusableEntries)
{
    AddObject(5, Def("oThing"));
    g_RunRoom = &m_room;
    CInstance* first = Spawn(5);
    CInstance* second = Spawn(5);
    second->instanceFlags |= INSTFLAG_DEACTIVATED;
    EXPECT_EQ(ReadReal("instance_count"), 2.0);
    EXPECT_EQ(ReadReal("instance_id", 0), double(m_room.activeInstances.head->id));
    EXPECT_EQ(ReadReal("instance_id", 1), double(m_room.activeInstances.tail->id));
    EXPECT_NE(first->id, second->id);
    for (int32_t index : {2, -1, kNone}) EXPECT_EQ(ReadReal("instance_id", index), -4.0) << index;
}

TEST_F(EngineVariableTest, BackgroundSizeComesFromTheResourceTheBackgroundNames)
{
    // Background 6 is a 128 x 96 image; 0 to 5 are empty.
    DataFileTextures textures;
    textures.entries = {{0, 0, 2, 2, 0, 0, 2, 2, 128, 96, 0}};
    textures.pages = {{0, 0, RawWhitePage2x2()}};
    DataFileResources resources;
    resources.backgrounds.assign(6, DataFileBackground{.empty = true});
    resources.backgrounds.push_back(DataFileBackground{.name = "bgSix", .entry = 0});
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    std::vector<uint8_t> file = DataFile_FinishWithResources(writer, textures, resources);
    ASSERT_EQ(LoadResourceChunks(file), nullptr);

    g_RunRoom = &m_room;
    m_room.backgrounds[2].index = 6;
    m_room.backgrounds[1].index = 3;
    EXPECT_EQ(ReadReal("background_width", 2), 128.0);
    EXPECT_EQ(ReadReal("background_height", 2), 96.0);
    EXPECT_EQ(ReadReal("background_width", 1), 0.0); // names no resource
    Background_FreeAll();
    Texture_FreeAll();
    TextureChunks_Reset();
}

// ---- Texts --------------------------------------------------------------------------------

TEST_F(EngineVariableTest, TextVariablesShareOrCopyTheirStrings)
{
    g_RunRoom = &m_room;
    EXPECT_EQ(ReadText("caption_score"), "Score: '");
    EXPECT_EQ(ReadText("caption_lives"), "Lives: ");
    EXPECT_EQ(ReadText("caption_health"), "Health: ");

    const RValue points = Str("Points: ");
    EXPECT_TRUE(Write("caption_score", points));
    EXPECT_EQ(g_ClassicGameValues.captionScore, points.pRefString); // shared, not copied
    EXPECT_EQ(points.pRefString->refCount, 2);
    EXPECT_TRUE(WriteReal("caption_score", 3)); // ignored
    EXPECT_EQ(ReadText("caption_score"), "Points: ");

    const RValue message = Str("boom");
    EXPECT_TRUE(Write("error_last", message));
    EXPECT_EQ(ReadText("error_last"), "boom");
    EXPECT_TRUE(WriteReal("error_last", 1));
    EXPECT_EQ(ReadText("error_last"), "boom");

    EXPECT_TRUE(Write("room_caption", Str("Level 1")));
    EXPECT_EQ(ReadText("room_caption"), "Level 1");
    EXPECT_TRUE(WriteReal("room_caption", 5)); // not a string: empty
    EXPECT_EQ(ReadText("room_caption"), "");

    EXPECT_TRUE(Write("keyboard_string", Str("typed")));
    EXPECT_EQ(ReadText("keyboard_string"), "typed");
    EXPECT_TRUE(WriteReal("keyboard_string", 1));
    EXPECT_EQ(ReadText("keyboard_string"), "");

    EXPECT_TRUE(Write("keyboard_lastchar", Str("Ab")));
    EXPECT_EQ(ReadText("keyboard_lastchar"), "A");
    EXPECT_TRUE(WriteReal("keyboard_lastchar", 66)); // ignored
    EXPECT_EQ(ReadText("keyboard_lastchar"), "A");
    IO_SetLastChar(200); // kept as a signed byte
    EXPECT_EQ(IO_GetLastChar(), -56);
    EXPECT_EQ(ReadText("keyboard_lastchar"), "\xC3\x88"); // U+00C8
}

TEST_F(EngineVariableTest, FolderVariablesEndInOneSeparator)
{
    // The folder texts' form, as every folder variable writes them.
    const struct {
        const char* input;
        const char* directory; // RValue_SetDirectoryString
        const char* folderOf;  // RValue_SetFolderOf
    } forms[] = {
        {"/tmp", "/tmp/", ""},
        {"/tmp/", "/tmp/", "/tmp/"},
        {"C:\\temp\\", "C:\\temp\\", "C:\\temp/"},
        {"", "", ""},
        {"/home/u/.local/share/game", "/home/u/.local/share/game/", "/home/u/.local/share/"},
        {"/opt/app/runner", "/opt/app/runner/", "/opt/app/"},
        {"runner", "runner/", ""},
    };
    for (const auto& f : forms) {
        RValue text;
        RValue_SetDirectoryString(&text, f.input);
        EXPECT_STREQ(RValue_GetString(text), f.directory) << f.input;
        RValue_SetFolderOf(&text, f.input);
        EXPECT_STREQ(RValue_GetString(text), f.folderOf) << f.input;
    }

    // Each variable reads its owner's folder in that form.
    g_RunState.savePrePend = "/home/u/.local/share/game";
    EXPECT_EQ(ReadText("game_save_id"), "/home/u/.local/share/game/");
    RValue expected;
    RValue_SetDirectoryString(&expected, Platform_TempDirectory().c_str());
    EXPECT_EQ(ReadText("temp_directory"), RValue_GetString(expected));
    RValue_SetFolderOf(&expected, Platform_ExecutablePath().c_str());
    EXPECT_EQ(ReadText("program_directory"), RValue_GetString(expected));

    const struct {
        const char* path;
        const char* expected;
    } derivations[] = {
        {"/games/x/data.win", "/games/x/"},
        {"C:\\games\\data.win", "C:\\games\\"},
        {"data.win", ""},
    };
    for (const auto& d : derivations) {
        EngineVariables_TestReset();
        WorkingDirectory_Derive(d.path);
        WorkingDirectory_Derive("/elsewhere/data.win"); // kept: derived once
        EXPECT_EQ(ReadText("working_directory"), d.expected) << d.path;
    }
}

} // namespace
} // namespace variable_test
