#include "engine/core/script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/object/object_base.h"
#include "script_test_support.h"

namespace {

std::string Text(const RValue& value)
{
    return value.Kind() == VALUE_STRING && value.pRefString && value.pRefString->Get() ? value.pRefString->Get()
                                                                                      : "<not text>";
}

void SetLastError(const char* text)
{
    String_Release(g_ErrorState.lastError);
    g_ErrorState.lastError = text ? RefString::Create(text) : nullptr;
}

TEST(ScriptTest, LookupsByNameAndIndex)
{
    ScriptImage image({"dkl_Script_x", "other", nullptr, "dkl_Script_x"});
    ASSERT_TRUE(image.Load());
    EXPECT_EQ(Script_GetCount(), 4);

    struct Find {
        const char* name;
        int32_t byFunctionName;
        int32_t byName;
    };
    const Find finds[] = {
        {"x", 100003, -1},
        {"dkl_Script_x", 100003, 3},
        {"other", 100001, 1},
        {"dkl_Script_other", -1, -1},
        {"missing", -1, -1},
    };
    for (const Find& f : finds) {
        EXPECT_EQ(Script_FindByFunctionName(f.name), f.byFunctionName) << f.name;
        EXPECT_EQ(Script_FindByName(f.name), f.byName) << f.name;
    }

    struct Named {
        int32_t index;
        const char* name;
        const char* fullName;
        bool exists;
    };
    const Named named[] = {
        {0, "x", "dkl_Script_x", true},
        {100000, "x", "dkl_Script_x", true},
        {100001, "other", "other", true},
        {2, "<undefined>", "<undefined>", false},
        {4, "<undefined>", "<undefined>", false},
        {-1, "<undefined>", "<undefined>", false},
    };
    for (const Named& n : named) {
        EXPECT_STREQ(Script_GetName(n.index), n.name) << n.index;
        EXPECT_STREQ(Script_GetFullName(n.index), n.fullName) << n.index;
        EXPECT_EQ(Script_Exists(n.index), n.exists) << n.index;
    }
    EXPECT_EQ(Script_Get(2), nullptr);
    EXPECT_EQ(Script_FindByCode(3), 3);
}

TEST(ScriptTest, StaticObjectsAreMadeOnceAndRooted)
{
    ScriptImage image({"dkl_Script_a"});
    ASSERT_TRUE(image.Load());
    QXObjectBase* first = Script_GetStatic(100000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Script_GetStatic(100000), first);
    EXPECT_STREQ(first->className, "[[Method]]");
    EXPECT_EQ(first->prototype, nullptr);
    EXPECT_TRUE(first->IsExtensible());
    EXPECT_EQ(Script_GetStatic(99999), nullptr);

    // An id with no script falls back to the code entry of that index.
    CCode code(50, false);
    EXPECT_EQ(Script_GetStatic(100050), CCode::GetStatic(&code));
    EXPECT_NE(CCode::GetStatic(&code), first);
    EXPECT_EQ(Script_GetStatic(100051), nullptr);
}

int g_InterpreterCalls = 0;
int32_t g_InterpreterArgumentCount = -1;
bool g_InterpreterAnswer = true;

bool FakeInterpreter(QXObjectBase*, QXObjectBase*, CCode*, RValue*, int32_t)
{
    ++g_InterpreterCalls;
    g_InterpreterArgumentCount = g_ScriptArgumentCount;
    return g_InterpreterAnswer;
}

class CodeRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved = g_CodeInterpreter;
        g_CodeInterpreter = FakeInterpreter;
        g_InterpreterCalls = 0;
        g_InterpreterAnswer = true;
    }
    void TearDown() override
    {
        g_CodeInterpreter = saved;
        SetLastError(nullptr);
    }
    CodeInterpreter saved;
};

TEST_F(CodeRunTest, KindsOfEntries)
{
    RValue result;
    result = "old";

    CCode value(1, false);
    value.kind = CODE_KIND_VALUE;
    value.value = "stored";
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &value, &result, 0));
    EXPECT_EQ(Text(result), "stored");
    EXPECT_EQ(value.value.pRefString->refCount, 2);

    CCode nothing(2, true);
    EXPECT_EQ(nothing.kind, CODE_KIND_RUN_FLAGGED);
    nothing.kind = CODE_KIND_NONE;
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &nothing, &result, 0));
    EXPECT_TRUE(Code_Run(nullptr, nullptr, nullptr, &result, 0));
    EXPECT_EQ(g_InterpreterCalls, 0);

    // Without a compiled function the entry goes to the interpreter.
    CCode bytecode(3, false);
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &bytecode, &result, 0));
    EXPECT_EQ(g_InterpreterCalls, 1);

    g_InterpreterAnswer = false;
    SetLastError("the last error");
    EXPECT_FALSE(Code_RunForResult(nullptr, nullptr, &bytecode, &result, 0));
    EXPECT_EQ(Text(result), "ERROR");
    std::string raised;
    try {
        Code_Execute(nullptr, nullptr, &bytecode, &result, 0);
    } catch (const QXDKLException& exception) {
        raised = Text(*exception.value.pObj->FindSlotByName("message"));
    }
    EXPECT_EQ(raised, "the last error");
}

TEST_F(CodeRunTest, CodeTableAndGlobalList)
{
    const int32_t listed = g_CodeListCount;
    const int32_t position = Code_Add(7, false);
    EXPECT_EQ(Code_Add(-1, false), position + 1);
    EXPECT_EQ(Code_Get(position + 1), nullptr);
    CCode* added = Code_Get(position);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->codeIndex, 7);
    EXPECT_EQ(g_CodeList, added);
    EXPECT_EQ(g_CodeListCount, listed + 1);
    EXPECT_EQ(Code_Get(Code_GetCount()), nullptr);
    {
        CCode passing(8, false);
        EXPECT_EQ(g_CodeListCount, listed + 2);
    }
    EXPECT_EQ(g_CodeList, added);
    EXPECT_EQ(g_CodeListCount, listed + 1);
}

TEST_F(CodeRunTest, BytecodeScriptFailureNamesTheScriptAndReleasesArguments)
{
    ScriptImage image({"dkl_Script_broken"});
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(Script_Prepare(ScriptPrepareContext()));
    g_InterpreterAnswer = false;
    SetLastError("division by zero");
    RValue args[2];
    args[0] = "text";
    args[1] = 4;
    RValue result;
    EXPECT_FALSE(Script_Execute(100000, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(g_InterpreterArgumentCount, 2);
    EXPECT_STREQ(g_ErrorState.lastError->Get(), "In script dkl_Script_broken:\ndivision by zero");
    EXPECT_EQ(args[0].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(args[1].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(g_ScriptArgumentCount, 0);
}

QXObjectBase* g_StartupSelf = nullptr;
QXObjectBase* g_StartupOther = nullptr;

RValue* StartupRow(QXObjectBase* self, QXObjectBase* other, RValue* result, int, RValue**)
{
    g_StartupSelf = self;
    g_StartupOther = other;
    return result;
}

TEST(ScriptPrepareTest, RunsTheStartupListWithTheGlobalObject)
{
    const CompiledFunctionEntry rows[] = {{"dkl_GlobalScript_a", StartupRow, nullptr},
                                          {"dkl_Script_a", StartupRow, nullptr}};
    CompiledCodeInfo info;
    info.table = rows;
    info.functionCount = 2;
    CompiledCode_SetInfo(&info);
    ScriptImage image({"dkl_Script_a"}, {1});
    ASSERT_TRUE(image.Load());

    RValue global;
    Struct_Create(&global);
    ScriptPrepareContext context;
    context.globalObject = global.pObj;
    const int32_t startup[] = {0};
    context.startupCodes = startup;
    context.startupCount = 1;
    EXPECT_TRUE(Script_Prepare(context));
    EXPECT_EQ(Script_Get(0)->compiled, &rows[1]);
    EXPECT_EQ(g_StartupSelf, global.pObj);
    EXPECT_EQ(g_StartupOther, global.pObj);
    ASSERT_NE(g_MethodPrototype, nullptr);
    EXPECT_STREQ(g_MethodPrototype->className, "[[Method]]");
    Script_Free();
    CompiledCode_SetInfo(nullptr);
}

TEST(ScriptPrepareTest, AScriptWithoutARowFailsTheCompile)
{
    const CompiledFunctionEntry rows[] = {{"dkl_Script_a", StartupRow, nullptr}};
    CompiledCodeInfo info;
    info.table = rows;
    info.functionCount = 1;
    CompiledCode_SetInfo(&info);
    ScriptImage image({"dkl_Script_a", "dkl_Script_bad"}, {0, 5});
    ASSERT_TRUE(image.Load());
    std::string raised;
    try {
        Script_Prepare(ScriptPrepareContext());
    } catch (const QXDKLException& exception) {
        raised = Text(*exception.value.pObj->FindSlotByName("message"));
    }
    EXPECT_EQ(raised, "COMPILATION ERROR in Script: dkl_Script_bad\n");

    g_ErrorState.silenced = true;
    EXPECT_FALSE(Script_Prepare(ScriptPrepareContext()));
    g_ErrorState = ErrorState();
    CompiledCode_SetInfo(nullptr);
}

} // namespace
