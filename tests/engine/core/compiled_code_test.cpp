#include "engine/core/compiled_code.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/script.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"
#include "script_test_support.h"

// A small game, registered the way the real one is: one list per kind.
namespace cc_fake_game {

#define CC_ROWS(ROW)                                                                                                   \
    ROW(dkl_GlobalScript_add)                                                                                          \
    ROW(dkl_Script_add)                                                                                                \
    ROW(dkl_Object_obj_Step_0)                                                                                         \
    ROW(dkl_Script_level1)                                                                                             \
    ROW(dkl_Script_level2)                                                                                             \
    ROW(dkl_Script_level3)                                                                                             \
    ROW(dkl_Script_recordSelf)                                                                                         \
    ROW(dkl_Script_writeArgument1)
#define CC_BUILTINS(FN) FN(callstack, "debug_get_callstack") FN(missing, "cc_no_such_function")
#define CC_VARIABLES(VAR) VAR(argument_relative, "__argument_relative") VAR(hp, "hp") VAR(levSeq, "levSeq")
#define CC_BOUND_VARIABLES(VAR) VAR(x, "x") VAR(os_type, "os_type") VAR(layers, "__layers")

DKL_DECLARE_ROWS(CC_ROWS)
DKL_DECLARE_BUILTINS(CC_BUILTINS)
DKL_DECLARE_VARIABLES(CC_VARIABLES, CC_BOUND_VARIABLES)

DKL_DEFINE_ROWS(g_Rows, CC_ROWS)
DKL_DEFINE_BUILTINS(g_Builtins, CC_BUILTINS)
DKL_DEFINE_VARIABLES(g_Variables, CC_VARIABLES, CC_BOUND_VARIABLES)

void SetReal(RValue* value, double real)
{
    RValue_Release(value);
    value->val = real;
    value->kind = VALUE_REAL;
}

// add(a, b, [c = 100]) -> a + b + c
DKL_FUNCTION(dkl_Script_add)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 1;
    const RValue& third = Argument(argc, args, 2);
    const double c = third.Kind() == VALUE_UNDEFINED ? 100 : RValue_ToReal(third);
    SetReal(result, RValue_ToReal(Argument(argc, args, 0)) + RValue_ToReal(Argument(argc, args, 1)) + c);
    return result;
}

DKL_FUNCTION(dkl_GlobalScript_add)
{
    ScriptFrame frame(__func__, self, result);
    return result;
}

struct EventCall {
    QXObjectBase* self;
    QXObjectBase* other;
    int argc;
    RValue** args;
    int calls;
};
EventCall g_EventCall;

DKL_FUNCTION(dkl_Object_obj_Step_0)
{
    CompiledFrame frame(__func__, self);
    g_EventCall = {self, other, argc, args, g_EventCall.calls + 1};
    return result;
}

RValue g_Callstack;

DKL_FUNCTION(dkl_Script_level3)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 9;
    GCContextScope container(self);
    CallBuiltin(self, other, &g_Callstack, 0, g_FUNC_callstack.index, nullptr);
    Error_Raise("level three failed with %d", 3);
    return result;
}

DKL_FUNCTION(dkl_Script_level2)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 5;
    RValue inner;
    dkl_Script_level3(self, other, &inner, 0, nullptr);
    return result;
}

DKL_FUNCTION(dkl_Script_level1)
{
    ScriptFrame frame(__func__, self, result);
    frame.line = 2;
    RValue inner;
    dkl_Script_level2(self, other, &inner, 0, nullptr);
    return result;
}

QXObjectBase* g_RecordedSelf = nullptr;

DKL_FUNCTION(dkl_Script_recordSelf)
{
    ScriptFrame frame(__func__, self, result);
    g_RecordedSelf = self;
    return result;
}

// argument1 = "written"
DKL_FUNCTION(dkl_Script_writeArgument1)
{
    ScriptFrame frame(__func__, self, result);
    Argument_Write(argc, args, 1) = "written";
    return result;
}

} // namespace cc_fake_game

namespace {

using namespace cc_fake_game;

std::string Text(const RValue& value)
{
    return value.Kind() == VALUE_STRING && value.pRefString && value.pRefString->Get() ? value.pRefString->Get()
                                                                                      : "<not text>";
}

std::string RaisedMessage(const QXDKLException& exception)
{
    const RValue* message = exception.value.pObj ? exception.value.pObj->FindSlotByName("message") : nullptr;
    return message ? Text(*message) : "<no message>";
}

template <class Body>
std::string MessageOf(Body body)
{
    try {
        body();
    } catch (const QXDKLException& exception) {
        return RaisedMessage(exception);
    }
    return "<nothing raised>";
}

std::vector<std::string> Texts(const RValue& array)
{
    std::vector<std::string> texts;
    if (array.Kind() != VALUE_ARRAY || !array.pArray) return texts;
    for (int32_t i = 0; i < array.pArray->length; ++i) {
        const RValue& item = array.pArray->items[i];
        texts.push_back(item.Kind() == VALUE_STRING ? Text(item) : "real " + std::to_string(item.val));
    }
    return texts;
}

// The fake game bound as the loader binds it: fresh name tables, one
// built-in variable ("x" in slot 0), scripts "add", "level1".."level3",
// "recordSelf" and "writeArgument1" in the table.
class CompiledCodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedTables = Variable_TestSwapTables(nullptr);
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add("x", [](QXObjectBase*, int32_t, RValue*) { return false; }, nullptr, false);
        int32_t index = -1;
        if (!Function_FindByName("debug_get_callstack", &index)) {
            Function_Add("debug_get_callstack", F_DebugGetCallstack, -1, false);
        }
        info = CompiledCode_MakeInfo(g_Rows, DKL_USER_VARIABLE_COUNT, g_Variables, g_Builtins);
        // The records are the program's own: every test starts from their
        // values as linked.
        for (int32_t i = 0; g_Variables[i]; ++i) {
            g_Variables[i]->id = i < DKL_USER_VARIABLE_COUNT ? VARIABLE_USER_BASE + i : -1;
        }
        for (int32_t i = 0; g_Builtins[i]; ++i) g_Builtins[i]->index = -1;
        for (int32_t row = 0; row < info.functionCount; ++row) g_Rows[row].record->index = FUNCTION_ID_SCRIPT_BASE + row;
        CompiledCode_SetInfo(&info);
        ASSERT_TRUE(scripts.Load());
    }
    void TearDown() override
    {
        CompiledCode_SetInfo(nullptr);
        Variable_BuiltIn_Free();
        Variable_TestFreeTables(Variable_TestSwapTables(savedTables));
    }

    // Binds scripts and records as the loader does around its chunk pass.
    void Bind()
    {
        CompiledCode_PrepareVariables(info, 0, 0);
        ASSERT_TRUE(CompiledCode_Bind(info));
        ScriptPrepareContext context;
        ASSERT_TRUE(Script_Prepare(context));
    }

    QXObjectBase* NewStruct()
    {
        RValue holder;
        Struct_Create(&holder);
        return holder.pObj;
    }

    CompiledCodeInfo info;
    VariableNameTables* savedTables = nullptr;
    ScriptImage scripts{{"dkl_Script_add", "dkl_Script_level1", "dkl_Script_level2", "dkl_Script_level3",
                         "dkl_Script_recordSelf", "dkl_Script_writeArgument1"},
                        {1, 3, 4, 5, 6, 7}};
};

TEST_F(CompiledCodeTest, DescriptorComesFromTheLists)
{
    EXPECT_EQ(info.functionCount, 8);
    EXPECT_EQ(info.globalCount, 3);
    EXPECT_EQ(info.instanceCount, 3);
    EXPECT_EQ(info.stackTraceHead, &g_StackTraceHead);
    const char* rows[] = {"dkl_GlobalScript_add", "dkl_Script_add", "dkl_Object_obj_Step_0",
                          "dkl_Script_level1", "dkl_Script_level2", "dkl_Script_level3",
                          "dkl_Script_recordSelf", "dkl_Script_writeArgument1"};
    for (int32_t row = 0; row < 8; ++row) {
        EXPECT_STREQ(info.table[row].name, rows[row]);
        EXPECT_EQ(info.table[row].record->index, 100000 + row);
        EXPECT_EQ(CompiledCode_GetEntry(row | INT32_MIN), &info.table[row]);
    }
    EXPECT_EQ(CompiledCode_GetEntry(8), nullptr);
    EXPECT_EQ(VAR_argument_relative, 100000);
    EXPECT_EQ(VAR_levSeq, 100002);
    EXPECT_EQ(g_VAR_x.id, -1);
}

TEST_F(CompiledCodeTest, BindingKeepsUserIdsAndNumbersTheRestAfterThem)
{
    CompiledCode_PrepareVariables(info, 0, 0);
    EXPECT_EQ(g_VAR_x.id, 0);
    EXPECT_EQ(g_VAR_os_type.id, -1);
    EXPECT_EQ(Variable_GetGlobalNameCount(), 3);
    EXPECT_TRUE(CompiledCode_Bind(info));

    struct Case {
        const VariableRecord& record;
        int32_t id;
    };
    const Case cases[] = {
        {g_VARREC_argument_relative, VAR_argument_relative},
        {g_VARREC_hp, VAR_hp},
        {g_VARREC_levSeq, VAR_levSeq},
        {g_VAR_x, 0},
        {g_VAR_os_type, 100003},
        {g_VAR_layers, 100004},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record.id, c.id) << c.record.name;
        if (c.id >= VARIABLE_USER_BASE) {
            EXPECT_STREQ(Variable_GetName(c.id), c.record.name);
        }
    }
    EXPECT_EQ(Variable_FindName("x"), -1);
    // The first name made at run time comes after every record.
    EXPECT_EQ(Variable_FindOrAddInstanceName("runTimeMember"), 100005);

    int32_t callstack = -1;
    ASSERT_TRUE(Function_FindByName("debug_get_callstack", &callstack));
    EXPECT_EQ(g_FUNC_callstack.index, callstack);
    EXPECT_EQ(g_FUNC_missing.index, -1);
    // Script rows take their script's id; other rows keep their own.
    EXPECT_EQ(dkl_Script_add_Ref.index, 100000);
    EXPECT_EQ(dkl_Script_level3_Ref.index, 100003);
    EXPECT_EQ(dkl_Object_obj_Step_0_Ref.index, 100002);
}

TEST_F(CompiledCodeTest, NamesMadeDuringLoadingNeverShareARecordsId)
{
    CompiledCode_PrepareVariables(info, 0, 0);
    // A struct member named while the chunks are processed.
    EXPECT_EQ(Variable_FindOrAddInstanceName("madeWhileLoading"), 100003);
    EXPECT_TRUE(CompiledCode_Bind(info));
    EXPECT_EQ(g_VAR_os_type.id, 100004);
    EXPECT_EQ(g_VAR_layers.id, 100005);
    EXPECT_STREQ(Variable_GetName(100003), "madeWhileLoading");
}

TEST_F(CompiledCodeTest, ABoundRecordThatMovesIsReported)
{
    CompiledCode_PrepareVariables(info, 0, 0);
    // A record whose constant id names another position than its name's.
    VariableRecord stray{"hp", 100002};
    VariableRecord* const strayList[] = {&stray, nullptr};
    CompiledCodeInfo strayInfo = info;
    strayInfo.variables = strayList;
    EXPECT_FALSE(CompiledCode_Bind(strayInfo));
    EXPECT_EQ(stray.id, VAR_hp);
}

TEST_F(CompiledCodeTest, CodeEntriesRunTheirRowWithTheEventSignature)
{
    Bind();
    QXObjectBase* self = NewStruct();
    QXObjectBase* other = NewStruct();
    CCode event(2 | INT32_MIN, false);
    EXPECT_EQ(event.compiled, &info.table[2]);
    EXPECT_STREQ(event.codeName, "dkl_Object_obj_Step_0");
    EXPECT_EQ(event.codeIndex, 2);
    g_EventCall = {};
    RValue result;
    EXPECT_TRUE(Code_Run(self, other, &event, &result, 0));
    EXPECT_EQ(g_EventCall.calls, 1);
    EXPECT_EQ(g_EventCall.self, self);
    EXPECT_EQ(g_EventCall.other, other);
    EXPECT_EQ(g_EventCall.argc, 0);
    EXPECT_EQ(g_EventCall.args, nullptr);

    g_CodeExecutionOff = true;
    EXPECT_TRUE(Code_Run(self, other, &event, &result, 0));
    g_CodeExecutionOff = false;
    EXPECT_EQ(g_EventCall.calls, 1);
}

TEST_F(CompiledCodeTest, AScriptCalledWithTwoArgumentsReadsTheThirdAsUndefined)
{
    Bind();
    RValue args[3] = {RValue(1), RValue(2), RValue(30)};
    struct Case {
        int32_t argc;
        double sum;
    };
    const Case cases[] = {{2, 103}, {3, 33}};
    for (const Case& c : cases) {
        RValue result;
        ASSERT_TRUE(Script_Execute(100000, nullptr, nullptr, c.argc, &result, args));
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, c.sum) << c.argc;
        EXPECT_EQ(g_ScriptArguments, nullptr);
    }
    RValue result;
    EXPECT_FALSE(Script_Execute(100000 + Script_GetCount(), nullptr, nullptr, 0, &result, nullptr));
}

TEST_F(CompiledCodeTest, WritingAnArgumentBeyondTheCountRaises)
{
    Bind();
    RValue first(1);
    RValue second(2);
    RValue* args[] = {&first, &second};
    RValue result;
    dkl_Script_writeArgument1(nullptr, nullptr, &result, 2, args);
    EXPECT_EQ(Text(second), "written");

    EXPECT_EQ(MessageOf([&] { dkl_Script_writeArgument1(nullptr, nullptr, &result, 1, args); }),
              "illegal access of argument, argument is not provided to script");
    EXPECT_EQ(g_UndefinedValue.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(MessageOf([&] { Argument_Write(0, nullptr, -1) = 5; }),
              "illegal access of argument, argument is not provided to script");
}

TEST_F(CompiledCodeTest, AnErrorThreeCallsDeepReportsThreeFramesInnermostFirst)
{
    Bind();
    QXObjectBase* self = NewStruct();
    const int64_t ownerBefore = Array_GetCurrentOwner();
    const int32_t contextBefore = GCContext_Depth();
    RValue_Release(&g_Callstack);
    RValue result;
    try {
        dkl_Script_level1(self, self, &result, 0, nullptr);
        FAIL() << "nothing raised";
    } catch (const QXDKLException& exception) {
        EXPECT_EQ(RaisedMessage(exception), "level three failed with 3");
        const RValue* trace = exception.value.pObj->FindSlotByName("stacktrace");
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(Texts(*trace), (std::vector<std::string>{"dkl_Script_level3 (line 9)", "dkl_Script_level2 (line 5)",
                                                           "dkl_Script_level1 (line 2)"}));
        EXPECT_EQ(Text(*exception.value.pObj->FindSlotByName("script")), "dkl_Script_level3");
    }
    EXPECT_EQ(Texts(g_Callstack), (std::vector<std::string>{"dkl_Script_level3:10", "dkl_Script_level2:6",
                                                            "dkl_Script_level1:3", "real 0.000000"}));
    // Every scope was undone by the unwinding.
    EXPECT_EQ(g_StackTraceHead, nullptr);
    EXPECT_EQ(Array_GetCurrentOwner(), ownerBefore);
    EXPECT_EQ(GCContext_Depth(), contextBefore);
    RValue_Release(&g_Callstack);
}

TEST_F(CompiledCodeTest, FrameSetsTheArrayOwnerFromSelfForItsDuration)
{
    QXObjectBase* self = NewStruct();
    Array_SetCurrentOwner(77);
    {
        CompiledFrame frame("dkl_Script_owner", self);
        EXPECT_EQ(Array_GetCurrentOwner(), int64_t(reinterpret_cast<intptr_t>(self)));
        EXPECT_EQ(g_StackTraceHead, &frame);
        EXPECT_EQ(frame.line, 0);
    }
    EXPECT_EQ(Array_GetCurrentOwner(), 77);
    Array_SetCurrentOwner(0);
}

struct ProbeCall {
    std::string builtinName;
    int32_t argc = -1;
    bool resultWasUndefined = false;
    std::vector<RValue*> argumentAddresses;
    std::string firstText;
};
ProbeCall g_Probe;

void ProbeRoutine(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_Probe.builtinName = g_CurrentBuiltinName ? g_CurrentBuiltinName : "";
    g_Probe.argc = argc;
    g_Probe.resultWasUndefined = result->Kind() == VALUE_UNDEFINED;
    g_Probe.argumentAddresses.clear();
    for (int32_t i = 0; i < argc; ++i) g_Probe.argumentAddresses.push_back(&args[i]);
    g_Probe.firstText = argc > 0 ? Text(args[0]) : "";
    RValue_SetString(result, "probed");
}

TEST_F(CompiledCodeTest, CallBuiltinPassesContiguousCopiesAndNamesTheBuiltin)
{
    Function_Add("cc_probe", ProbeRoutine, -1, false);
    const int32_t probe = g_FunctionTable.count - 1;
    for (int argc : {0, 2, 20}) {
        std::vector<RValue> values(static_cast<size_t>(argc));
        std::vector<RValue*> pointers;
        for (RValue& value : values) {
            value = "argument";
            pointers.push_back(&value);
        }
        RValue result;
        result = "old result";
        EXPECT_EQ(CallBuiltin(nullptr, nullptr, &result, argc, probe, pointers.data()), &result);
        EXPECT_EQ(g_Probe.builtinName, "cc_probe");
        EXPECT_EQ(g_Probe.argc, argc);
        EXPECT_TRUE(g_Probe.resultWasUndefined);
        EXPECT_EQ(Text(result), "probed");
        for (int i = 1; i < argc; ++i) {
            EXPECT_EQ(g_Probe.argumentAddresses[size_t(i)], g_Probe.argumentAddresses[0] + i);
        }
        // Raw copies: the caller's strings are still held once.
        for (const RValue& value : values) EXPECT_EQ(value.pRefString->refCount, 1);
    }
    EXPECT_EQ(g_CurrentBuiltinName, nullptr);

    // s = probe(s): the argument stays readable although it is the result.
    RValue text;
    text = "shared text";
    RValue* args[] = {&text};
    CallBuiltin(nullptr, nullptr, &text, 1, probe, args);
    EXPECT_EQ(g_Probe.firstText, "shared text");
    EXPECT_EQ(Text(text), "probed");
}

TEST_F(CompiledCodeTest, CallBuiltinWithAnIndexOutsideTheTableRaises)
{
    const int32_t indices[] = {-1, INT32_MIN, g_FunctionTable.count, g_FunctionTable.count + 1, INT32_MAX};
    for (int32_t index : indices) {
        RValue result;
        EXPECT_EQ(MessageOf([&] { CallBuiltin(nullptr, nullptr, &result, 0, index, nullptr); }),
                  "attempting to call invalid function with script index " + std::to_string(index));
    }
}

TEST_F(CompiledCodeTest, MethodCallRunsScriptsUnboundAndMethodsOnTheirBoundSelf)
{
    Bind();
    QXObjectBase* caller = NewStruct();
    QXObjectBase* bound = NewStruct();
    RValue script(100000 + Script_FindByFunction(dkl_Script_recordSelf));
    RValue unbound;
    Method_Create(&unbound, dkl_Script_recordSelf, nullptr);
    RValue boundMethod;
    Method_Create(&boundMethod, dkl_Script_recordSelf, bound);

    struct Case {
        const char* what;
        const RValue& callee;
        QXObjectBase* self;
    };
    const Case cases[] = {
        {"script id", script, caller},
        {"unbound method", unbound, caller},
        {"bound method", boundMethod, bound},
    };
    for (const Case& c : cases) {
        g_RecordedSelf = nullptr;
        RValue result;
        Method_Call(caller, caller, &result, 0, c.callee, nullptr);
        EXPECT_EQ(g_RecordedSelf, c.self) << c.what;
    }

    // A built-in index calls the built-in.
    RValue builtin(g_FUNC_callstack.index);
    RValue result;
    Method_Call(caller, caller, &result, 0, builtin, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_ARRAY);

    RValue nothingToRun;
    Method_CreateUnbound(&nothingToRun);
    RValue notCallable;
    notCallable = "text";
    const RValue noFunction(99999);
    const RValue negative(-1);
    struct Failure {
        const RValue& callee;
        std::string message;
    };
    const Failure failures[] = {
        {noFunction, "attempting to call invalid function with script index 99999"},
        {negative, "attempting to call invalid function with script index -1"},
        {notCallable, "argument is not a method, unable to call"},
        {nothingToRun, "argument is not a method, unable to call"},
    };
    for (const Failure& f : failures) {
        EXPECT_EQ(MessageOf([&] { Method_Call(caller, caller, &result, 0, f.callee, nullptr); }), f.message);
    }
}

TEST_F(CompiledCodeTest, StructCreateMakesAnEmptyExtensibleStruct)
{
    RValue value;
    value = "replaced";
    Struct_Create(&value);
    ASSERT_EQ(value.Kind(), VALUE_OBJECT);
    EXPECT_EQ(value.pObj->kind, OBJECT_KIND_PLAIN);
    EXPECT_TRUE(value.pObj->IsExtensible());
    EXPECT_EQ(value.pObj->prototype, nullptr);
    EXPECT_EQ(value.pObj->className, nullptr);
    EXPECT_EQ(value.pObj->FindSlotByName("anything"), nullptr);
}

} // namespace
