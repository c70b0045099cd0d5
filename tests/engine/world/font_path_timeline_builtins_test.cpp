// The path, timeline and font built-ins: points out of range read the
// shared empty point while a missing path reads -1, appending a path to
// itself doubles it, missing resources raise their messages, moments are
// kept one per step, and fonts (not built yet) give their missing values.
#include "engine/world/font_path_timeline_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/path.h"
#include "engine/assets/timeline.h"
#include "engine/core/error.h"
#include "engine/graphics/font.h"
#include "engine/run/builtin_groups.h"
#include "tests/engine/world/builtin_runner.h"

namespace {

using world_test::R;
using world_test::Text;

constexpr int32_t kTimeline = 6;

class FontPathTimelineBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        Path_InitTable();
        Path_TestPut(0, {{0, 0, 100}, {10, 0, 50}, {10, 20, 25}});
        TimeLine_Set(kTimeline, &m_timeline);
    }
    void TearDown() override
    {
        TimeLine_Set(kTimeline, nullptr);
        Path_FreeAll();
        Font_SetAddAntialias(true);
        g_ErrorState = ErrorState();
    }
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args = {})
    {
        return world_test::RunBuiltin(name, std::move(args), InitResourceFunctions);
    }
    static double Real(const char* name, std::vector<RValue> args = {}) { return Run(name, std::move(args)).result.val; }

    CTimeLine m_timeline;
};

TEST_F(FontPathTimelineBuiltinsTest, PathReadingsAndTheirMissingValues)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double value;
    };
    const Case cases[] = {
        {"path_get_point_x", {R(0), R(1)}, 10},     {"path_get_point_speed", {R(0), R(2)}, 25},
        {"path_get_point_x", {R(0), R(99)}, 0},     {"path_get_point_speed", {R(0), R(99)}, 1},
        {"path_get_point_x", {R(5), R(0)}, -1},     {"path_get_number", {R(0)}, 3},
        {"path_get_number", {R(5)}, -1},            {"path_get_closed", {R(5)}, 0},
        {"path_get_length", {R(5)}, -1},            {"path_get_x", {R(5), R(0.5)}, -1},
        {"path_exists", {R(5)}, 0},                 {"path_exists", {R(0)}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.value) << c.name;
}

TEST_F(FontPathTimelineBuiltinsTest, AppendingAPathToItselfDoublesIt)
{
    Run("path_append", {R(0), R(0)});
    ASSERT_EQ(Real("path_get_number", {R(0)}), 6);
    EXPECT_EQ(Real("path_get_point_y", {R(0), R(5)}), 20);
    EXPECT_EQ(Run("path_append", {R(5), R(0)}).error, "Appending to non-existing path.");
    EXPECT_EQ(Run("path_append", {R(0), R(5)}).error, "Appending a non-existing path.");
    EXPECT_EQ(Real("path_get_number", {R(0)}), 6) << "nothing appended after an error";
}

TEST_F(FontPathTimelineBuiltinsTest, PathTableChangesAndTheirMessages)
{
    const double added = Real("path_add");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Run("path_get_name", {R(1)}).result.pRefString->Get(), std::string("__newpath1"));
    Run("path_add_point", {R(1), R(3), R(4), R(100)});
    Run("path_shift", {R(1), R(1), R(1)});
    EXPECT_EQ(Real("path_get_point_x", {R(1), R(0)}), 4);
    EXPECT_EQ(Real("path_duplicate", {R(1)}), 2);
    EXPECT_EQ(Run("path_duplicate", {R(9)}).error, "Trying to duplicate non-existing path.");
    EXPECT_EQ(Run("path_assign", {R(1), R(9)}).error, "Error assigning a path.");
    EXPECT_EQ(Run("path_assign", {R(1), R(1)}).error, "ERROR: Can not assign a path to itself!");
    EXPECT_EQ(Run("path_delete", {R(9)}).error, "Trying to delete non-existing path.");
    EXPECT_EQ(Real("path_delete", {R(2)}), 1);
    EXPECT_EQ(Real("path_exists", {R(2)}), 0);
}

TEST_F(FontPathTimelineBuiltinsTest, MomentsStayOnePerStepInStepOrder)
{
    EXPECT_EQ(Real("timeline_max_moment", {R(kTimeline)}), 0) << "no moments";
    Run("timeline_moment_add_script", {R(kTimeline), R(30), R(100002)});
    Run("timeline_moment_add_script", {R(kTimeline), R(10), R(100000)});
    Run("timeline_moment_add_script", {R(kTimeline), R(30), R(100001)});
    ASSERT_EQ(Real("timeline_size", {R(kTimeline)}), 2);
    EXPECT_EQ(m_timeline.moments[0].time, 10);
    EXPECT_EQ(m_timeline.moments[1].entry, TimeLine_ScriptEntry(100001)) << "the second script replaced the first";
    EXPECT_EQ(Real("timeline_max_moment", {R(kTimeline)}), 30);
    Run("timeline_moment_clear", {R(kTimeline), R(10)});
    EXPECT_EQ(Real("timeline_size", {R(kTimeline)}), 1);

    EXPECT_EQ(Real("timeline_max_moment", {R(9)}), -1);
    EXPECT_EQ(Real("timeline_size", {R(9)}), -1);
    EXPECT_EQ(Run("timeline_delete", {R(9)}).error, "Trying to delete non-existing timeline.");
    EXPECT_EQ(Run("timeline_moment_add", {R(0), R(0), R(0)}).console,
              "timeline_moment_add :: deprecated function\n");
}

TEST_F(FontPathTimelineBuiltinsTest, MissingFontsAndTheAntiAliasSwitch)
{
    EXPECT_EQ(Real("font_get_first", {R(3)}), -1);
    EXPECT_EQ(Real("font_get_size", {R(3)}), 0);
    EXPECT_EQ(Real("font_exists", {R(3)}), 0);
    EXPECT_EQ(Run("font_get_name", {R(3)}).result.pRefString->Get(), std::string("<undefined>"));
    EXPECT_EQ(Run("font_delete", {R(3)}).error, "Trying to delete non-existing font.");
    EXPECT_EQ(Run("font_add_sprite", {R(3), R(32), R(1), R(0)}).error,
              "Trying to create font from non-existing sprite.");
    EXPECT_EQ(Run("font_replace_sprite", {R(3), R(3), R(32), R(1), R(0)}).error,
              "Trying to replace non-existing font.");
    Run("font_add_enable_aa", {R(0)});
    EXPECT_EQ(Real("font_add_get_enable_aa"), 0);
    Run("font_add_enable_aa", {R(1)});
    EXPECT_EQ(Real("font_add_get_enable_aa"), 1);
}

} // namespace
