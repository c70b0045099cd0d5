// The debug built-ins: long messages cut into 1023-byte pieces byte for
// byte, values printed through the value printer, debug_event's prefix
// matching (six letters for DumpMemory, fifteen for the collector thread)
// and the resource report's lines in order, with the Instances line only
// while a room runs; show_debug_overlay's bit.
#include "engine/debug/debug_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/debug_switches.h"
#include "engine/object/gc_collector.h"
#include "engine/world/room.h"
#include "tests/engine/core/value_fixture.h"

using namespace value_test;

namespace {

class DebugBuiltinsTest : public ValueTest {};

std::string StdoutOf(BuiltinRoutine routine, std::vector<RValue> args)
{
    testing::internal::CaptureStdout();
    RValue result;
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return testing::internal::GetCapturedStdout();
}

TEST_F(DebugBuiltinsTest, LongMessageGoesOutInPiecesByteForByte)
{
    std::string text(3000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = char('0' + i % 10);
    text[1500] = '%';
    text[1501] = 's';
    EXPECT_EQ(StdoutOf(F_show_debug_message, {Str(text.c_str())}), text + "\n");

    // Longer than the console's line buffer: nothing is cut.
    const std::string longer(9000, 'x');
    testing::internal::CaptureStdout();
    Direct_show_debug_message(Str(longer.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), longer + "\n");
}

TEST_F(DebugBuiltinsTest, NonStringValuesPrintThroughTheValuePrinter)
{
    EXPECT_EQ(StdoutOf(F_show_debug_message, {Real(12)}), "12\n");
    EXPECT_EQ(StdoutOf(F_show_debug_message, {Real(0.5)}), "0.50\n");
}

TEST_F(DebugBuiltinsTest, EventCommandsMatchByTheirLeadingCharacters)
{
    EXPECT_NE(StdoutOf(F_debug_event, {Str("DumpMe")}).find("Total memory used"), std::string::npos);
    EXPECT_EQ(StdoutOf(F_debug_event, {Str("DumpM")}), "");

    const bool wasThreaded = GC_IsMultithreaded();
    StdoutOf(F_debug_event, {Str("MultithreadGCOff")});
    EXPECT_FALSE(GC_IsMultithreaded());
    StdoutOf(F_debug_event, {Str("MultithreadGCOn")});
    EXPECT_TRUE(GC_IsMultithreaded());
    GC_SetMultithreaded(wasThreaded);

    StdoutOf(F_debug_event, {Str("VMTraceOnPlease")});
    EXPECT_TRUE(g_DebugSwitches.vmTrace);
    StdoutOf(F_debug_event, {Str("VMTraceOff")});
    EXPECT_FALSE(g_DebugSwitches.vmTrace);

    StdoutOf(F_show_debug_overlay, {Real(1)});
    EXPECT_EQ(g_DebugSwitches.flags & DEBUG_FLAG_OVERLAY, DEBUG_FLAG_OVERLAY);
    StdoutOf(F_show_debug_overlay, {Real(0)});
    EXPECT_EQ(g_DebugSwitches.flags & DEBUG_FLAG_OVERLAY, 0u);
}

std::vector<std::string> ReportLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.find(" is not built yet") == std::string::npos) lines.push_back(line.substr(0, line.find(':')));
    }
    return lines;
}

TEST_F(DebugBuiltinsTest, ResourceCountsListTheirLinesInOrder)
{
    const std::vector<std::string> withoutRoom = {
        "Resource Counts", "DS Lists", "DS Maps", "DS Queues", "DS Grids", "DS Priority", "DS Stacks",
        "MP Grids", "Sprites", "Surfaces", "Paths", "Buffers", "Fonts", "Rooms", "Timelines",
        "Audio Emitters", "Particle Systems", "Particle Types", "Particle Emitters"};
    CRoom* saved = g_RunRoom;
    g_RunRoom = nullptr;
    EXPECT_EQ(ReportLines(StdoutOf(F_debug_event, {Str("ResourceCounts")})), withoutRoom);

    CRoom room;
    g_RunRoom = &room;
    std::vector<std::string> withRoom = withoutRoom;
    withRoom.insert(withRoom.begin() + 8, "Instances");
    EXPECT_EQ(ReportLines(StdoutOf(F_debug_event, {Str("ResourceCounts")})), withRoom);
    g_RunRoom = saved;
}

} // namespace
