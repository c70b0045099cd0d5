#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/core/window_pump.h"
#include "engine/core/with_iterator.h"
#include "engine/core/script.h"
#include "engine/object/array_objects.h"
#include "engine/object/script_ref.h"
#include "vm_fixture.h"

namespace {

TEST_F(VmTest, CallsReturnTheirValues)
{
    struct Row {
        const char* program;
        const char* expected;
    };
    const Row rows[] = {
        // Falling off the end of a called script yields real 0.
        {".script main\ncall.i callee 0\nret.v\n.script callee\npush.i 1\npopz.i", "real 0"},
        // exit in a called script returns undefined to its caller only.
        {".script main\ncall.i callee 0\npopz.v\npush.d 4\nret.d\n.script callee\nexit.i", "real 4"},
        {".script main\ncall.i callee 0\nret.v\n.script callee\nexit.i", "undefined"},
        // A missing argument reads undefined.
        {".script main\npush.d 1\nconv.d.v\ncall.i callee 1\nret.v\n.script callee 2\npush.v argscope.1\nret.v",
         "undefined"},
        // Id 499999 calls the script its first argument names with the rest:
        // the two arguments keep their order (10 - 20).
        {".script main\npush.d 20\nconv.d.v\npush.d 10\nconv.d.v\npush.i 100001\nconv.i.v\ncall.i 499999 3\nret.v\n"
         ".script diff 2\npush.v argscope.0\npush.v argscope.1\nsub.v.v\nret.v",
         "real -10"},
        {".script main\npush.d 2\nconv.d.v\ncall.i 100009 1\nret.v", "raised: call to non-existent script\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(Outcome(row.program), row.expected) << row.program;
}

TEST_F(VmTest, ChkindexAcceptsTheArrayRange)
{
    struct Row {
        int32_t index;
        const char* expected;
    };
    const Row rows[] = {{0, "real 0"},
                        {31999, "real 31999"},
                        {-1, "raised: Array index must be positive"},
                        {32000, "raised: Array index must be < 32000"}};
    for (const Row& row : rows) {
        const std::string program = "push.i " + std::to_string(row.index) + "\nchkindex\nconv.i.v\nret.v";
        EXPECT_EQ(Outcome(program), row.expected) << row.index;
    }
}

// Three or two stand-in instances for target 5, each with a "tag".
class VmWithTest : public VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        g_Instances.clear();
        g_EngineHooks.kernel.collectTargets = [](int32_t target, WithTargetList* list) {
            if (target == 5) {
                for (QXObjectBase* instance : g_Instances) WithTargetList_Add(list, instance);
            }
        };
    }
    void Make(int count)
    {
        const int32_t tag = Variable_FindOrAddInstanceName("tag");
        for (int i = 0; i < count; ++i) {
            QXObjectBase* instance = NewStruct();
            RValue text = Str(std::string(1, char('a' + i)).c_str());
            Variable_SetValue(instance, tag, ARRAY_INDEX_NONE, &text);
            g_Instances.push_back(instance);
        }
    }
    // The tags in the order the body ran.
    std::string Order(int32_t target)
    {
        return Outcome("push.s \"\"\nconv.s.v\npop.v.v local.acc\npush.i " + std::to_string(target) +
                       "\npushenv end\nbody:\npush.v local.acc\npush.v self.tag\nadd.v.v\npop.v.v local.acc\n"
                       "end:\npopenv body\npush.v local.acc\nret.v");
    }
    static std::vector<QXObjectBase*> g_Instances;
};
std::vector<QXObjectBase*> VmWithTest::g_Instances;

TEST_F(VmWithTest, ThreeInstancesRunLastFirst)
{
    Make(3);
    EXPECT_EQ(Order(5), "string cba");
}

TEST_F(VmWithTest, TwoInstancesRunFirstFirst)
{
    Make(2);
    EXPECT_EQ(Order(5), "string ab");
}

TEST_F(VmWithTest, NooneAndEmptyTargetsSkipTheBody)
{
    Make(2);
    EXPECT_EQ(Order(-4), "string ");
    EXPECT_EQ(Order(6), "string ");
}

TEST_F(VmWithTest, GlobalIsRefused)
{
    EXPECT_EQ(Order(-5), "raised: Cannot use global in with statement");
}

TEST_F(VmWithTest, PopenvWithoutItsPushenvIsRefused)
{
    EXPECT_EQ(Outcome("push.i 1\npush.i 1\nl:\npopenv l\nret.i"), "raised: popenv without its with block in main");
}

int g_Pumps = 0;

TEST_F(VmTest, BranchesPumpMessagesEvery4096)
{
    g_Pumps = 0;
    const WinMessagePump saved = Win_SetMessagePump([]() { ++g_Pumps; });
    // 8192 executions of bt: two multiples of 4096 whatever the counter held.
    EXPECT_EQ(Outcome("push.d 0\npop.v.d local.n\ntop:\npush.v local.n\npush.d 1\nadd.d.v\npop.v.v local.n\n"
                      "push.v local.n\npush.d 8192\nset.d.v lt\nbt top\npush.v local.n\nret.v"),
              "real 8192");
    Win_SetMessagePump(saved);
    EXPECT_EQ(g_Pumps, 2);
}

const char* kRecursive = ".script main\npush.d 10000\nconv.d.v\ncall.i rec 1\nret.v\n"
                         ".script rec 1\npush.v argscope.0\npush.d 0\nset.d.v gt\nbf base\n"
                         "push.v argscope.0\npush.d 1\nsub.d.v\ncall.i rec 1\npush.d 1\nadd.d.v\nret.v\n"
                         "base:\npush.d 0\nconv.d.v\nret.v";

TEST_F(VmTest, DeepRecursionGrowsTheStack)
{
    EXPECT_EQ(Outcome(kRecursive), "real 10000");
}

TEST_F(VmTest, UnboundedRecursionIsAStackOverflow)
{
    g_ErrorState.headless = true;
    EXPECT_EQ(Outcome(".script main\ncall.i loop 0\nret.v\n.script loop\ncall.i loop 0\nret.v"),
              "raised: Stack overflow detected - loop");
}

TEST_F(VmTest, SilencedErrorEndsTheCode)
{
    g_ErrorState.silenced = true;
    BytecodeProgram& program = Load("push.i 1\npush.i 0\ndiv.i.i\npush.d 5\nret.d");
    RValue result = RValue::MakeReal(-1.0);
    EXPECT_FALSE(program.Run(&result));
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(Show(result), "real -1"); // nothing after the error ran
}

TEST_F(VmTest, UnhandledBreakIsRaised)
{
    EXPECT_EQ(Outcome("break -20\nret.i"), "raised: Unhandled break instruction 0000ffec");
    EXPECT_EQ(Outcome("push.d 3\nbreak 0\nret.d"), "real 3");
}

} // namespace

namespace {

TEST_F(VmTest, BoundArgumentsComeFirst)
{
    BytecodeProgram& program = Load(".script main\npush.d 3\nconv.d.v\npush.d 0\nconv.d.v\npush.v argscope.0\ncall.v 1\nret.v\n"
                                    ".script three 3\npush.v argscope.0\npush.d 100\nmul.d.v\npush.v argscope.1\npush.d 10\n"
                                    "mul.d.v\nadd.v.v\npush.v argscope.2\nadd.v.v\nret.v");
    RValue method;
    Method_CreateUnbound(&method);
    auto* ref = static_cast<CScriptRef*>(method.pObj);
    ref->script = Script_Get(1);
    ref->SetBoundSelf(NewStruct());
    RValue list;
    ASSERT_TRUE(JS_CreateArray(&list, 2));
    JS_ArrayStoreElement(Array_GetStore(list.pObj), 0, Real(1));
    JS_ArrayStoreElement(Array_GetStore(list.pObj), 1, Real(2));
    ref->AddValue("[[BoundArgs]]", list, 0);
    RValue result;
    std::vector<RValue> args = {method};
    program.Run(&result, "main", nullptr, nullptr, args);
    EXPECT_EQ(Show(result), "real 123");
}

} // namespace
