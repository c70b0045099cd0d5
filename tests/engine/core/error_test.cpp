#include "engine/core/error.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error_dialog.h"
#include "engine/core/event_context.h"
#include "engine/core/memory_manager.h"
#include "engine/core/stack_trace.h"
#include "engine/object/object_base.h"

namespace {

const std::string kRule(92, '#');

// Saves and restores every global the error path reads or writes.
class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHooks = g_EngineHooks;
        InstallQuietHooks();
        g_ErrorState.lastError = nullptr;
    }
    void TearDown() override
    {
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        g_EngineHooks = savedHooks;
        g_UnhandledExceptionHook = nullptr;
        event_type = event_number = event_object = event_action = 0;
        g_RoomCurrent = -1;
        g_RoomPending = ROOM_PENDING_NONE;
        g_ShaderErrorName = nullptr;
        g_ShaderErrorFragment = false;
        g_QuitRequested = false;
    }
    EngineHooks savedHooks;

public:
    // The modules above the kernel that the error path reaches: no
    // resources loaded, no input to reset, no window to quit, no debugger.
    static void InstallQuietHooks()
    {
        KernelHooks& k = g_EngineHooks.kernel;
        const auto noName = [](int32_t) -> const char* { return nullptr; };
        k.roomName = noName;
        k.objectName = noName;
        k.timeLineName = noName;
        k.resetInput = [] {};
        k.postQuit = [] {};
        k.debuggerConnected = [] { return false; };
    }
};

template <class Raise>
RValue CatchRaised(Raise raise)
{
    try {
        raise();
    } catch (const QXDKLException& exception) {
        return exception.value;
    }
    ADD_FAILURE() << "nothing was thrown";
    return RValue();
}

const RValue* Member(const RValue& exception, const char* name)
{
    if (exception.Kind() != VALUE_OBJECT || !exception.pObj) return nullptr;
    return exception.pObj->FindSlotByName(name);
}

std::string StringMember(const RValue& exception, const char* name)
{
    const RValue* member = Member(exception, name);
    if (!member || member->Kind() != VALUE_STRING || !member->pRefString) return "<not a string>";
    return member->pRefString->Get();
}

std::vector<std::string> StringElements(const RValue& array)
{
    std::vector<std::string> texts;
    if (array.Kind() != VALUE_ARRAY || !array.pArray) return texts;
    for (int32_t i = 0; i < array.pArray->length; ++i) {
        const RValue& item = array.pArray->items[i];
        texts.push_back(item.Kind() == VALUE_STRING ? item.pRefString->Get() : "<kind " + std::to_string(item.Kind()) + ">");
    }
    return texts;
}

const char* NameOfRoom(int32_t index) { return index == 2 ? "rm_title" : nullptr; }
const char* NameOfObject(int32_t index) { return index == 5 ? "obj_player" : nullptr; }
const char* NameOfTimeLine(int32_t index) { return index == 1 ? "tl_intro" : nullptr; }

// --- The report -------------------------------------------------------------

TEST_F(ErrorTest, ReportContextNamesWhereTheErrorHappened)
{
    g_EngineHooks.kernel.roomName = NameOfRoom;
    g_EngineHooks.kernel.objectName = NameOfObject;
    g_EngineHooks.kernel.timeLineName = NameOfTimeLine;
    g_RoomCurrent = 2;
    g_ShaderErrorName = "sh_blur";
    struct Case {
        const char* name;
        int32_t type, number, object, action;
        bool fragment;
        const char* expected;
    };
    const Case cases[] = {
        {"step event", 3, 0, 5, 0, false, "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\nmsg"},
        {"alarm, third action, unknown object", 2, 4, 77, 2, false,
         "ERROR in\naction number 3\nof Alarm Event for alarm 4\nfor object <undefined>:\n\n\nmsg"},
        {"timeline moment", EVENT_TIMELINE, 30, 1, 0, false,
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nmsg"},
        {"room creation code", EVENT_ROOM_CREATION, 0, 0, 0, false,
         "FATAL ERROR in Room Creation Code for room rm_title\n\n\nmsg\n"},
        {"fragment shader", EVENT_SHADER_COMPILE, 0, 0, 0, true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_blur\n\n\nmsg\n"},
        {"vertex shader", EVENT_SHADER_COMPILE, 0, 0, 0, false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_blur\n\n\nmsg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        event_type = c.type;
        event_number = c.number;
        event_object = c.object;
        event_action = c.action;
        g_ShaderErrorFragment = c.fragment;
        const RValue exception = CatchRaised([] { Error_Raise("%s", "msg"); });
        EXPECT_EQ(StringMember(exception, "longMessage"), c.expected);
        EXPECT_EQ(StringMember(exception, "message"), "msg");
    }
}

TEST_F(ErrorTest, ExceptionStructCarriesTheCallStack)
{
    StackTraceFrame event("dkl_Object_obj_player_Step_0");
    event.line = 12;
    StackTraceFrame script("dkl_Script_scr_hit");
    script.line = 3;
    StackTraceFrame builtin("real", -1);

    const RValue exception = CatchRaised([] { Error_Raise("bad %d", 7); });
    ASSERT_EQ(exception.Kind(), uint32_t(VALUE_OBJECT));
    QXObjectBase* object = exception.pObj;
    EXPECT_STREQ(object->className, "QXDKLException");
    ASSERT_NE(object->prototype, nullptr);
    EXPECT_STREQ(object->prototype->className, "[[QXDKLException]]");
    EXPECT_EQ(StringMember(exception, "message"), "bad 7");
    EXPECT_EQ(StringMember(exception, "script"), "real");
    const RValue* line = Member(exception, "line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(line->val, 0.0);
    const RValue* trace = Member(exception, "stacktrace");
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(StringElements(*trace),
              (std::vector<std::string>{"real", "dkl_Script_scr_hit (line 3)", "dkl_Object_obj_player_Step_0 (line 12)"}));
    EXPECT_EQ(g_StackTraceHead, &builtin);
}

TEST_F(ErrorTest, WithoutFramesTheScriptIsUnknown)
{
    const RValue exception = CatchRaised([] { Error_Raise("x"); });
    EXPECT_EQ(StringMember(exception, "script"), "unknown");
    const RValue* trace = Member(exception, "stacktrace");
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(trace->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(trace->pArray->length, 0);
}

TEST_F(ErrorTest, MessageIsCutTo1023BytesAndReportTo0x7FFF)
{
    const std::string longText(2000, 'm');
    const RValue cut = CatchRaised([&] { Error_Raise("%s", longText.c_str()); });
    EXPECT_EQ(StringMember(cut, "message"), longText.substr(0, 1023));

    static const std::string hugeName(40000, 'r');
    g_EngineHooks.kernel.roomName = [](int32_t) { return hugeName.c_str(); };
    event_type = EVENT_ROOM_CREATION;
    const RValue report = CatchRaised([] { Error_Raise("x"); });
    const std::string longMessage = StringMember(report, "longMessage");
    EXPECT_EQ(longMessage.size(), 0x7FFFu);
    EXPECT_EQ(longMessage.rfind("FATAL ERROR in Room Creation Code for room rrr", 0), 0u);
}

TEST_F(ErrorTest, SilencedRaiseReturnsAndOnlySetsRaised)
{
    g_ErrorState.silenced = true;
    StackTraceFrame frame("dkl_Script_quiet");
    EXPECT_NO_THROW(Error_Raise("ignored %s", "text"));
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_FALSE(g_ErrorState.occurred);
    EXPECT_FALSE(g_ErrorState.aborting);
    EXPECT_EQ(g_ErrorState.lastError, nullptr);
    EXPECT_EQ(g_RoomPending, ROOM_PENDING_NONE);
    EXPECT_EQ(g_StackTraceHead, &frame);
}

// --- Error_Output and the dialog -------------------------------------------

std::vector<std::string> g_debuggerReports;
int g_inputResets = 0;
void RecordDebuggerReport(const char* text) { g_debuggerReports.push_back(text); }

std::vector<std::string> g_boxTexts;
ErrorBoxButton RecordBoxAndAbort(const char* text, bool offerIgnore)
{
    EXPECT_FALSE(offerIgnore) << "the report offers only to end the game";
    g_boxTexts.emplace_back(text);
    return ErrorBoxButton::Abort;
}

TEST_F(ErrorTest, OutputShowsTheDialogOnlyWithADisplayAndWithoutNoErrors)
{
    struct Case {
        const char* name;
        bool headless, showDialog, display, debugger;
        int dialogs, debuggerReports;
    };
    const Case cases[] = {
        {"dialog", false, true, true, false, 1, 0},
        {"-noerrors", false, false, true, false, 0, 0},
        {"-headless", true, true, true, false, 0, 0},
        {"no display", false, true, false, false, 0, 0},
        {"debugger takes the report", false, true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_debuggerReports.clear();
        g_inputResets = 0;
        String_Release(g_ErrorState.lastError);
        g_ErrorState = ErrorState();
        g_ErrorState.headless = c.headless;
        g_ErrorState.showDialog = c.showDialog;
        g_ErrorState.display = c.display;
        g_EngineHooks.kernel.debuggerConnected = c.debugger ? +[] { return true; } : +[] { return false; };
        g_EngineHooks.kernel.debuggerSendError = RecordDebuggerReport;
        g_EngineHooks.kernel.resetInput = [] { ++g_inputResets; };
        g_RoomPending = 3;
        g_QuitRequested = false;

        // The box is injected: it records what it shows and answers Abort.
        g_boxTexts.clear();
        const ErrorDialogPlatform box{RecordBoxAndAbort, [](const char*) { return true; }};
        ErrorDialog_TestSetPlatform(&box);
        testing::internal::CaptureStdout();
        Error_Output("line one\nline two");
        ErrorDialog_TestSetPlatform(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: line one\nline two\n");

        const std::string dialogText = Error_BuildDialogText("line one\nline two");
        EXPECT_EQ(g_boxTexts, std::vector<std::string>(size_t(c.dialogs), dialogText));
        EXPECT_EQ(g_debuggerReports, std::vector<std::string>(size_t(c.debuggerReports), dialogText));
        EXPECT_EQ(g_inputResets, 1);
        ASSERT_NE(g_ErrorState.lastError, nullptr);
        EXPECT_STREQ(g_ErrorState.lastError->Get(), "line one\nline two");
        EXPECT_TRUE(g_ErrorState.occurred);
        EXPECT_TRUE(g_ErrorState.aborting);
        EXPECT_EQ(g_RoomPending, ROOM_PENDING_QUIT);
        EXPECT_TRUE(g_QuitRequested);
    }
}

TEST_F(ErrorTest, OutputWhileAbortingDoesNothing)
{
    g_ErrorState.aborting = true;
    testing::internal::CaptureStdout();
    Error_Output("again");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_ErrorState.lastError, nullptr);
    EXPECT_FALSE(g_QuitRequested);
}

TEST_F(ErrorTest, SilencedOutputSkipsOnlyTheConsoleLine)
{
    g_ErrorState.silenced = true;
    testing::internal::CaptureStdout();
    Error_Output("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(g_ErrorState.lastError, nullptr);
    EXPECT_STREQ(g_ErrorState.lastError->Get(), "quiet");
    EXPECT_TRUE(g_ErrorState.aborting);
    EXPECT_TRUE(g_QuitRequested);
}

TEST(ErrorDialogTextTest, FoldsLineBreaksAndExpandsTabs)
{
    const std::string head = "\r\n" + std::string(43, '_') + "\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string body;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"CR LF", "a\r\nb", "a\r\nb"},
        {"LF CR", "a\n\rb", "a\r\nb"},
        {"LF LF", "a\n\nb", "a\r\nb"},
        {"CR CR", "a\r\rb", "a\r\nb"},
        {"three LFs give two breaks", "a\n\n\nb", "a\r\n\r\nb"},
        {"lone CR", "a\rb", "a\r\nb"},
        {"trailing break", "end\n", "end\r\n"},
        {"tab", "a\tb", "a       b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Error_BuildDialogText(c.text.c_str()), head + c.body);
    }
}

TEST(ErrorDialogTextTest, IsCutToTwiceTheTextPlus255)
{
    const std::string tabs(200, '\t');
    const std::string dialog = Error_BuildDialogText(tabs.c_str());
    EXPECT_EQ(dialog.size(), 2 * tabs.size() + 255);
    EXPECT_EQ(dialog.find_first_not_of(' ', 47), std::string::npos);
}

// --- debug_get_callstack ----------------------------------------------------

TEST_F(ErrorTest, DebugGetCallstackListsInnermostFramesThenZero)
{
    StackTraceFrame outer("dkl_Object_obj_Step_0");
    outer.line = 8;
    StackTraceFrame middle("dkl_Script_scr_a");
    middle.line = 0;
    StackTraceFrame inner("debug_get_callstack", -1);

    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"no argument", {}, {"debug_get_callstack", "dkl_Script_scr_a:1", "dkl_Object_obj_Step_0:9"}},
        {"maximum 1", {RValue(1)}, {"debug_get_callstack"}},
        {"maximum above the depth", {RValue(50)}, {"debug_get_callstack", "dkl_Script_scr_a:1", "dkl_Object_obj_Step_0:9"}},
        {"maximum 0", {RValue(0)}, {}},
        {"negative maximum", {RValue(-3)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue result;
        std::vector<RValue> args = c.args;
        F_DebugGetCallstack(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        ASSERT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
        const RefDynamicArrayOfRValue* array = result.pArray;
        ASSERT_EQ(array->length, int32_t(c.texts.size()) + 1);
        const RValue& last = array->items[array->length - 1];
        EXPECT_EQ(last.Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(last.val, 0.0);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            ASSERT_EQ(array->items[i].Kind(), uint32_t(VALUE_STRING));
            EXPECT_STREQ(array->items[i].pRefString->Get(), c.texts[i].c_str());
        }
    }
}

// --- Text conversions -------------------------------------------------------

TEST_F(ErrorTest, StringConversionsReportFailures)
{
    enum Kind { REAL, BOOL, INT64 };
    struct Case {
        Kind kind;
        const char* text;
        double value; // 1/0 for bools
        int64_t integer; // int64 cases
        bool fails;
        const char* message;
    };
    const Case cases[] = {
        {REAL, "12abc", 12.0, 0, false, nullptr},
        {REAL, " -2.5e1", -25.0, 0, false, nullptr},
        {REAL, "abc", 0.0, 0, true, "unable to convert string \"abc\" to float"},
        {REAL, "%d%s%n", 0.0, 0, true, "unable to convert string \"%d%s%n\" to float"},
        {REAL, "", 0.0, 0, true, "unable to convert string \"\" to float"},
        {BOOL, "0.7", 1, 0, false, nullptr},
        {BOOL, "0.5", 0, 0, false, nullptr},
        {BOOL, "TRUE", 1, 0, false, nullptr},
        {BOOL, "False", 0, 0, false, nullptr},
        {BOOL, "truest", 0, 0, true, "unable to convert string \"truest\" to bool"},
        {BOOL, "yes", 0, 0, true, "unable to convert string \"yes\" to bool"},
        {INT64, "9007199254740993", 9007199254740992.0, 9007199254740993, false, nullptr},
        {INT64, "-42x", -42, -42, false, nullptr},
        {INT64, "x42", 0, 0, true, "unable to convert string \"x42\" to int64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto convert = [&](bool report, bool* failed) -> double {
            switch (c.kind) {
            case REAL: return String_ToRealOrRaise(c.text, report, failed);
            case BOOL: return String_ToBoolOrRaise(c.text, report, failed) ? 1 : 0;
            case INT64: {
                const int64_t v = String_ToInt64OrRaise(c.text, report, failed);
                EXPECT_EQ(v, c.integer);
                return double(v);
            }
            }
            return -1;
        };
        bool failed = false;
        EXPECT_EQ(convert(false, &failed), c.value);
        EXPECT_EQ(failed, c.fails);
        if (c.fails) {
            const RValue exception = CatchRaised([&] { convert(true, nullptr); });
            EXPECT_EQ(StringMember(exception, "message"), c.message);
        } else {
            EXPECT_NO_THROW(convert(true, nullptr));
        }
    }
}

TEST_F(ErrorTest, HeadlessStackOverflowIsARuntimeError)
{
    g_ErrorState.headless = true;
    testing::internal::CaptureStdout();
    const RValue exception = CatchRaised([] { Error_StackOverflow("dkl_Script_deep"); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stack Overflow detected!!! exiting...");
    EXPECT_EQ(StringMember(exception, "message"), "Stack overflow detected - dkl_Script_deep");
}

// --- Event names ------------------------------------------------------------

TEST_F(ErrorTest, EventNames)
{
    g_EngineHooks.kernel.objectName = NameOfObject;
    struct Case {
        int32_t type, subtype;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 3, "Alarm Event for alarm 3"},
        {3, 0, " Step Event0"},
        {3, 2, " Step Event2"},
        {4, 5, " Step Eventobj_player"},
        {4, 9, " Step Event<undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 48, "Keyboard Event for 0-key Key"},
        {5, 200, "Keyboard Event for <unknown> Key"},
        {9, 13, "Key Press Event for <Enter> Key"},
        {9, 97, "Key Press Event for Keypad-1 Key"},
        {10, 112, "Key Release Event for F1 Key"},
        {10, 123, "Key Release Event for F12 Key"},
        {6, 0, "Mouse Event for Left Button"},
        {6, 23, "Mouse Event for Joystick 1 Button 3"},
        {6, 43, "Mouse Event for Joystick 2 Button 8"},
        {6, 12, "Mouse Event for <unknown>"},
        {7, 2, "Other Event: Game Start"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 59, "Other Event: <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {8, 0, "Draw Event"},
        {14, 0, "PreCreate Event"},
        {12, 0, "<Unknown Event>"},
        {-2, 0, "<Unknown Event>"},
        {15, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Event_GetName(c.type, c.subtype), c.name) << c.type << "," << c.subtype;
    }
}

// --- The uncaught-error path, in a child process ---------------------------
//
// Each ErrorChildTest ends the process; it runs only when the parent starts
// this binary again with kChildEnv set and a filter naming it.

constexpr const char* kChildEnv = "ENGINE_ERROR_TEST_CHILD";
constexpr const char* kMarker = "@@child-output@@\n";

struct ChildResult {
    int exitCode = -1;
    std::string output; // standard output after the marker
};

ChildResult RunChild(const std::string& testName)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv(kChildEnv, "1", 1);
        const std::string filter = "--gtest_filter=" + testName;
        execl("/proc/self/exe", "engine_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) all.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const size_t at = all.find(kMarker);
    result.output = at == std::string::npos ? "<no marker> " + all : all.substr(at + std::strlen(kMarker));
    return result;
}

#define CHILD_ONLY()                                   \
    do {                                               \
        if (!std::getenv(kChildEnv)) GTEST_SKIP();     \
        ErrorTest::InstallQuietHooks();                \
        std::fflush(stdout);                           \
        std::fputs(kMarker, stdout);                   \
        std::fflush(stdout);                           \
    } while (0)

void HandleUncaught(void (*raise)())
{
    try {
        raise();
    } catch (const QXDKLException& exception) {
        Exception_HandleUnhandled(exception);
    }
}

TEST(ErrorChildTest, StepEventError)
{
    CHILD_ONLY();
    g_EngineHooks.kernel.objectName = NameOfObject;
    event_type = 3;
    event_number = 0;
    event_object = 5;
    StackTraceFrame event("dkl_Object_obj_player_Step_0");
    event.line = 12;
    StackTraceFrame script("dkl_Script_scr_hit");
    script.line = 3;
    StackTraceFrame builtin("real", -1);
    HandleUncaught([] { String_ToRealOrRaise("abc", true, nullptr); });
}

TEST(ErrorChildTest, RoomCreationError)
{
    CHILD_ONLY();
    g_EngineHooks.kernel.roomName = NameOfRoom;
    g_RoomCurrent = 2;
    event_type = EVENT_ROOM_CREATION;
    StackTraceFrame code("dkl_Room_rm_title_Create");
    code.line = 4;
    HandleUncaught([] { Error_Raise("%s", "not set"); });
}

TEST(ErrorChildTest, ThrownStringValue)
{
    CHILD_ONLY();
    HandleUncaught([] {
        RValue thrown;
        RValue_NewString(&thrown, "oops");
        throw QXDKLException(thrown);
    });
}

TEST(ErrorChildTest, ThrownRealValue)
{
    CHILD_ONLY();
    HandleUncaught([] { throw QXDKLException(RValue(7)); });
}

TEST(ErrorChildTest, GameHandlerChoosesExitCode)
{
    CHILD_ONLY();
    g_UnhandledExceptionHook = [](const RValue& exception, RValue* result) {
        std::printf("handler saw %s\n", exception.pObj ? exception.pObj->className : "?");
        std::fflush(stdout);
        *result = 5;
        return true;
    };
    HandleUncaught([] { Error_Raise("boom"); });
}

TEST(ErrorChildTest, NoHandlerSetFallsBackToTheReport)
{
    CHILD_ONLY();
    g_UnhandledExceptionHook = [](const RValue&, RValue*) { return false; };
    HandleUncaught([] { throw QXDKLException(RValue(3)); });
}

// A display is claimed and the box is injected: Copy puts the dialog text
// on the clipboard and shows the box again; Abort ends the game.
TEST(ErrorChildTest, InjectedAbortEndsTheGame)
{
    CHILD_ONLY();
    g_ErrorState.display = true;
    static int shown = 0;
    static const ErrorDialogPlatform box{
        [](const char* text, bool) {
            std::printf("box %d: %s\n", ++shown, std::strstr(text, "boom") ? "boom" : "?");
            return shown == 1 ? ErrorBoxButton::Copy : ErrorBoxButton::Abort;
        },
        [](const char* text) {
            std::printf("clipboard: %s\n", std::strstr(text, "______") ? "dialog text" : "?");
            return true;
        }};
    ErrorDialog_TestSetPlatform(&box);
    HandleUncaught([] { Error_Raise("boom"); });
}

// The memory manager's failure point is armed; under the sanitizers an
// impossible request would abort inside the sanitizer instead.
TEST(ErrorChildTest, AllocationFailureStopsTheProcess)
{
    CHILD_ONLY();
    g_ErrorState.headless = true;
    MemoryManager::SetFailureCallback(Memory_FailureCallback);
    MemoryManager::TestHook_FailHeapAllocs(1);
    MemoryManager::Alloc(2000, __FILE__, __LINE__, false);
}

TEST(UncaughtErrorTest, ReportsAndExits)
{
    const std::string stepReport = kRule + "\n" +
                                   "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\n"
                                   "unable to convert string \"abc\" to float\n" +
                                   kRule + "\n" +
                                   "real\n"
                                   "dkl_Script_scr_hit (line 3)\n"
                                   "dkl_Object_obj_player_Step_0 (line 12)\n";
    const std::string roomReport = kRule + "\n" + "FATAL ERROR in Room Creation Code for room rm_title\n\n\nnot set\n" +
                                   kRule + "\n" + "dkl_Room_rm_title_Create (line 4)\n";
    struct Case {
        const char* test;
        int exitCode;
        std::string output;
    };
    const Case cases[] = {
        {"StepEventError", 1, "ERROR!!! :: " + stepReport + "\n"},
        {"RoomCreationError", 1, "ERROR!!! :: " + roomReport + "\n"},
        {"ThrownStringValue", 1, "ERROR!!! :: oops\n\n"},
        {"ThrownRealValue", 1, "ERROR!!! :: 7\n\n"},
        {"GameHandlerChoosesExitCode", 5, "handler saw QXDKLException\n"},
        {"NoHandlerSetFallsBackToTheReport", 1, "ERROR!!! :: 3\n\n"},
        {"InjectedAbortEndsTheGame", 1,
         "box 1: boom\nclipboard: dialog text\nbox 2: boom\nERROR!!! :: " + kRule +
             "\nERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nboom\n" + kRule + "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        const ChildResult child = RunChild(std::string("ErrorChildTest.") + c.test);
        EXPECT_EQ(child.exitCode, c.exitCode);
        EXPECT_EQ(child.output, c.output);
    }
}

TEST(UncaughtErrorTest, AllocationFailureExitsWith255AndItsLine)
{
    const ChildResult child = RunChild("ErrorChildTest.AllocationFailureStopsTheProcess");
    EXPECT_EQ(child.exitCode, 255);
    EXPECT_NE(child.output.find("Out of Memory allocating 2000 bytes\n"), std::string::npos) << child.output;
}

} // namespace
