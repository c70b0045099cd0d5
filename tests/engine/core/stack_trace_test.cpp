#include "engine/core/stack_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(StackTraceTest, FramesNestAndUnlinkInOrder)
{
    ASSERT_EQ(g_StackTraceHead, nullptr);
    {
        StackTraceFrame outer("dkl_Script_outer");
        EXPECT_EQ(outer.line, 0);
        EXPECT_EQ(outer.previous, nullptr);
        {
            StackTraceFrame inner("abs", -1);
            EXPECT_EQ(g_StackTraceHead, &inner);
            EXPECT_EQ(inner.previous, &outer);
            EXPECT_EQ(inner.line, -1);
            EXPECT_EQ(StackTrace_Count(), 2);
        }
        EXPECT_EQ(g_StackTraceHead, &outer);
        EXPECT_EQ(StackTrace_Count(), 1);
    }
    EXPECT_EQ(g_StackTraceHead, nullptr);
    EXPECT_EQ(StackTrace_Count(), 0);
}

void ThrowThreeDeep(int depth, int* countAtThrow)
{
    StackTraceFrame frame("dkl_Script_recurse");
    frame.line = depth;
    if (depth == 3) {
        *countAtThrow = StackTrace_Count();
        throw std::runtime_error("unwind");
    }
    ThrowThreeDeep(depth + 1, countAtThrow);
}

TEST(StackTraceTest, ExceptionUnwindingPopsEveryFrame)
{
    StackTraceFrame caller("dkl_Object_obj_Step_0");
    int countAtThrow = 0;
    EXPECT_THROW(ThrowThreeDeep(1, &countAtThrow), std::runtime_error);
    EXPECT_EQ(countAtThrow, 4);
    EXPECT_EQ(g_StackTraceHead, &caller);
    EXPECT_EQ(StackTrace_Count(), 1);
}

} // namespace
