#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "vm_fixture.h"

namespace {

TEST_F(VmTest, NooneHasNoInstance)
{
    EXPECT_EQ(Outcome("push.v noone.x\nret.v"), "raised: Unable to find any instance for object index '-4' name '<undefined>'");
}

TEST_F(VmTest, UnsetReadRaisesUnlessTheOptionIsOn)
{
    QXObjectBase* self = NewStruct();
    const int32_t id = Variable_FindOrAddInstanceName("never");
    EXPECT_EQ(Outcome("push.v self.never\nret.v", self),
              "raised: Variable self.never(" + std::to_string(id) + ", -2147483648) not set before reading it.");
    JS_SetSemanticsOption(true);
    EXPECT_EQ(Outcome("push.v self.never\nret.v", self), "undefined");
}

TEST_F(VmTest, PopOfAnIntStoresAReal)
{
    QXObjectBase* self = NewStruct();
    EXPECT_EQ(Outcome("push.i 5\npop.v.i self.x\npush.v self.x\nret.v", self), "real 5");
}

TEST_F(VmTest, UnsetLocalSlotRaises)
{
    const std::string outcome = Outcome("push.loc 3\nret.v");
    EXPECT_EQ(outcome.rfind("raised: local variable ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find("(3) not set before reading it."), std::string::npos) << outcome;
}

TEST_F(VmTest, LocalsRoundTrip)
{
    EXPECT_EQ(Outcome("push.d 2.5\npop.v.d local.a\npush.loc a\nret.v"), "real 2.5");
}

TEST_F(VmTest, MemberAccessByKeyReadsTheStruct)
{
    QXObjectBase* object = NewStruct();
    object->AddReal("x", 42.0, 7);
    RValue arg;
    arg.kind = VALUE_OBJECT;
    arg.pObj = object;
    EXPECT_EQ(Outcome("push.v argscope.0\npush.s \"x\"\nconv.s.v\npushv member\nret.v", nullptr, {arg}), "real 42");
}

TEST_F(VmTest, BadReferencesIgnoredGiveUndefined)
{
    const char* program = "push.v argscope.0\npushv target\nret.v";
    EXPECT_EQ(Outcome(program, nullptr, {RValue()}).rfind("raised: Variable ", 0), 0u);
    g_DebugSwitches.ignoreBadCallTargets = true;
    EXPECT_EQ(Outcome(program, nullptr, {RValue()}), "undefined");
}

TEST_F(VmTest, StackRearrangementSwapsEntries)
{
    // pop.e.i 1 0: the top int moves below the int beneath it.
    EXPECT_EQ(Outcome("push.i 1\npush.i 2\npop.e.i 1 0\nsub.i.i\nconv.i.v\nret.v"), "real 1");
}

TEST_F(VmTest, ArrayElementsThroughPushacAndPopaf)
{
    // a[1][2] = 7 on an array argument, then read back through pushaf twice.
    RValue array;
    array.kind = VALUE_ARRAY;
    array.pArray = Array_New();
    EXPECT_EQ(Outcome("push.d 7\nconv.d.v\npush.v argscope.0\npush.i 1\npushac\npush.i 2\npopaf\n"
                      "push.v argscope.0\npush.i 1\npushaf\npush.i 2\npushaf\nret.v",
                      nullptr, {array}),
              "real 7");
}

TEST_F(VmTest, StackUnderflowIsRefused)
{
    EXPECT_EQ(Outcome("popz.v\nret.i"), "raised: Bytecode stack underflow in main");
}

} // namespace
