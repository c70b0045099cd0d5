#include "engine/core/error.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/error_dialog.h"
#include "engine/core/event_context.h"
#include "engine/core/memory_manager.h"
#include "engine/core/stack_trace.h"
#include "engine/core/string_builder.h"
#include "engine/object/gc.h"
#include "engine/object/interpreter.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"
#include "engine/object/struct_text.h"
#include "platform/system/message_box.h"

ErrorState g_ErrorState;
UnhandledExceptionHook g_UnhandledExceptionHook = nullptr;

namespace {

constexpr size_t kMessageSize = 1024;
constexpr size_t kReportSize = 0x8000;
constexpr int32_t kMemberAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kExceptionClass = "QXDKLException";

// The "C" locale for parsing, made once; strtod alone follows the process locale.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// out (fresh storage) becomes a new array of length reals 0, held once, no owner.
RefDynamicArrayOfRValue* NewArrayValue(RValue* out, int32_t length)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, length);
    out->pArray = array;
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    GC_WriteBarrier(GCContext_Top(), array);
    return array;
}

// Numbers truncated toward zero; a real outside the int32 range (or NaN)
// gives the most negative int32. Other kinds give 0.
int32_t NumberToInt32(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!(value.val > -2147483649.0 && value.val < 2147483648.0)) return INT32_MIN;
        return int32_t(value.val);
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return int32_t(value.v64);
    default: return 0;
    }
}

bool IsExceptionStruct(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->className &&
           std::strcmp(value.pObj->className, kExceptionClass) == 0;
}

const char* StringMember(QXObjectBase* object, const char* name)
{
    const RValue* member = object->FindSlotByName(name);
    if (!member || member->Kind() != VALUE_STRING || !member->pRefString) return "";
    const char* text = member->pRefString->Get();
    return text ? text : "";
}

// The text that the uncaught-error report shows for a thrown value.
void BuildUnhandledText(TErrStreamConsole& console, const RValue& value)
{
    if (!IsExceptionStruct(value)) {
        StringBuilder builder;
        try {
            builder.AppendValue(value);
        } catch (const QXDKLException&) {
            // A value without a text form reports what was built of it.
        }
        console.Output("%s\n", builder.text ? builder.text : "");
        return;
    }
    const std::string rule(92, '#');
    QXObjectBase* object = value.pObj;
    const char* longMessage = StringMember(object, "longMessage");
    console.Output("%s\n", rule.c_str());
    console.Output("%s", longMessage);
    // Keeps the closing rule on a line of its own.
    const size_t length = std::strlen(longMessage);
    if (length == 0 || longMessage[length - 1] != '\n') console.Output("\n");
    console.Output("%s\n", rule.c_str());

    const RValue* trace = object->FindSlotByName("stacktrace");
    if (trace && trace->Kind() == VALUE_ARRAY && trace->pArray) {
        const RefDynamicArrayOfRValue* frames = trace->pArray;
        for (int32_t i = 0; i < frames->length; ++i) {
            StringBuilder builder;
            builder.AppendValue(frames->items[i]);
            console.Output("%s\n", builder.text ? builder.text : "");
        }
    }
}

[[noreturn]] void ReportAndExit(const RValue& value)
{
    {
        TErrStreamConsole console;
        BuildUnhandledText(console, value);
        Error_Output(console.Text());
    }
    std::exit(1);
}

std::string FrameReportText(const StackTraceFrame* frame)
{
    std::string text = frame->name ? frame->name : "";
    if (frame->line >= 0) text += " (line " + std::to_string(frame->line) + ")";
    return text;
}

bool EqualsIgnoringAsciiCase(const char* text, const char* word)
{
    for (; *text && *word; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return *text == '\0' && *word == '\0';
}

} // namespace

QXDKLException::QXDKLException(const char* message, const char* longMessage, const char* script, int32_t line,
                               const std::string* stacktrace, int32_t frameCount)
{
    QXObjectBase* prototype = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    prototype->className = "[[QXDKLException]]";
    Object_AddNativeMethod(prototype, "toString", Struct_DefaultToString, TOSTRING_ATTRIBUTES);
    QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
    object->className = kExceptionClass;

    object->AddString("message", message, kMemberAttributes);
    object->AddString("longMessage", longMessage, kMemberAttributes);
    object->AddString("script", script, kMemberAttributes);
    object->AddReal("line", double(line), kMemberAttributes);
    RValue trace;
    RefDynamicArrayOfRValue* frames = NewArrayValue(&trace, frameCount);
    for (int32_t i = 0; i < frameCount; ++i) RValue_NewString(&frames->items[i], stacktrace[i].c_str());
    object->AddValue("stacktrace", trace, kMemberAttributes);

    value.pObj = object;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    GC_WriteBarrier(GCContext_Top(), object);
}

void Error_Raise(const char* format, ...)
{
    if (g_ErrorState.silenced) {
        g_ErrorState.raised = true;
        return;
    }
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_ErrorState.silenced) return;
    Error_Report(message);
}

void Error_Report(const char* message)
{
    if (!message) message = "";

    std::vector<std::string> frames;
    for (const StackTraceFrame* frame = g_StackTraceHead; frame; frame = frame->previous) {
        frames.push_back(FrameReportText(frame));
    }

    // Heap, not stack: the report may be built deep in script recursion.
    std::unique_ptr<char[]> report(new char[kReportSize]());
    const int32_t action = event_action + 1;
    switch (event_type) {
    case EVENT_ROOM_CREATION:
        std::snprintf(report.get(), kReportSize, "FATAL ERROR in Room Creation Code for room %s\n\n\n%s\n",
                      Room_GetName(g_RoomCurrent), message);
        break;
    case EVENT_SHADER_COMPILE:
        std::snprintf(report.get(), kReportSize, "%s%s\n\n\n%s\n",
                      g_ShaderErrorFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                            : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                      g_ShaderErrorName ? g_ShaderErrorName : "", message);
        break;
    case EVENT_TIMELINE:
        std::snprintf(report.get(), kReportSize, "ERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                      action, event_number, TimeLine_GetName(event_object), message);
        break;
    default:
        std::snprintf(report.get(), kReportSize, "ERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", action,
                      Event_GetName(event_type, event_number), Object_GetName(event_object), message);
        break;
    }

    const char* script = g_StackTraceHead && g_StackTraceHead->name ? g_StackTraceHead->name : "unknown";
    if (const char* code = Interpreter_RunningCodeName()) {
        // Without debug information the report names the running code only.
        std::string text = std::string(report.get()) + "\nat " + code + "\n";
        if (!g_StackTraceHead) script = code;
        throw QXDKLException(message, text.c_str(), script, 0, frames.data(), int32_t(frames.size()));
    }
    throw QXDKLException(message, report.get(), script, 0, frames.data(), int32_t(frames.size()));
}

void Exception_HandleUnhandled(const QXDKLException& exception)
{
    if (g_UnhandledExceptionHook) {
        RValue result(1);
        bool ran = false;
        try {
            ran = g_UnhandledExceptionHook(exception.value, &result);
        } catch (const QXDKLException& failure) {
            // The handler itself failed: report that error instead.
            ReportAndExit(failure.value);
        }
        if (ran) {
            g_ErrorState.silenced = true;
            std::exit(NumberToInt32(result));
        }
    }
    ReportAndExit(exception.value);
}

void Error_Output(const char* text)
{
    if (g_ErrorState.aborting) return;
    if (!text) text = "";
    if (!g_ErrorState.headless && g_ErrorState.showDialog) Error_ShowDialog(text);
    g_EngineHooks.kernel.resetInput();

    RefString* last = RefString::Create(text);
    String_Release(g_ErrorState.lastError);
    g_ErrorState.lastError = last;

    if (!g_ErrorState.silenced) g_OutputConsole.Output("ERROR!!! :: %s\n", text);

    g_ErrorState.occurred = true;
    g_ErrorState.aborting = true;
    g_RoomPending = ROOM_PENDING_QUIT;
    send_WM_QUIT();
}

std::string Error_BuildDialogText(const char* text)
{
    if (!text) text = "";
    const size_t limit = 2 * std::strlen(text) + 255;
    std::string out = "\r\n" + std::string(43, '_') + "\r\n";
    for (const char* p = text; *p && out.size() < limit; ++p) {
        const char c = *p;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (p[1] == '\r' || p[1] == '\n') ++p;
        } else if (c == '\t') {
            out.append(7, ' ');
        } else {
            out += c;
        }
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

void Error_ShowDialog(const char* text)
{
    const std::string dialogText = Error_BuildDialogText(text);
    if (g_EngineHooks.kernel.debuggerConnected()) {
        g_EngineHooks.kernel.debuggerSendError(dialogText.c_str());
    } else if (g_ErrorState.display) {
        // The report offers only to end the game.
        ErrorDialog_Show(dialogText.c_str(), false);
    }
}

void Error_StackOverflow(const char* codeName)
{
    static constexpr const char* kNotice = "Stack Overflow detected!!! exiting...";
    if (!codeName) codeName = "";
    std::fputs(kNotice, stdout);
    std::fflush(stdout);
    if (g_ErrorState.headless) {
        Error_Raise("Stack overflow detected - %s", codeName);
        return;
    }
    Platform_ShowMessage(codeName, "Stack overflow...");
    std::exit(1);
}

void F_DebugGetCallstack(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const int32_t maximum = argc > 0 ? NumberToInt32(args[0]) : 100;
    const int32_t count = std::max(0, std::min(StackTrace_Count(), maximum));
    RValue_Release(result);
    RefDynamicArrayOfRValue* array = NewArrayValue(result, count + 1);
    const StackTraceFrame* frame = g_StackTraceHead;
    for (int32_t i = 0; i < count; ++i, frame = frame->previous) {
        std::string text = frame->name ? frame->name : "";
        if (frame->line >= 0) text += ":" + std::to_string(frame->line + 1);
        RValue_NewString(&array->items[i], text.c_str());
    }
}

double String_ToRealOrRaise(const char* text, bool report, bool* failed)
{
    const char* source = text ? text : "";
    char* end = nullptr;
    const double value = strtod_l(source, &end, CLocale());
    if (end != source) return value;
    if (failed) *failed = true;
    if (report) Error_Raise("unable to convert string \"%s\" to float", source);
    return 0.0;
}

bool String_ToBoolOrRaise(const char* text, bool report, bool* failed)
{
    const char* source = text ? text : "";
    char* end = nullptr;
    const double value = strtod_l(source, &end, CLocale());
    if (end != source) return value > 0.5;
    if (EqualsIgnoringAsciiCase(source, "true")) return true;
    if (EqualsIgnoringAsciiCase(source, "false")) return false;
    if (failed) *failed = true;
    if (report) Error_Raise("unable to convert string \"%s\" to bool", source);
    return false;
}

int64_t String_ToInt64OrRaise(const char* text, bool report, bool* failed)
{
    const char* source = text ? text : "";
    char* end = nullptr;
    const long long value = strtoll_l(source, &end, 10, CLocale());
    if (end != source) return int64_t(value);
    if (failed) *failed = true;
    if (report) Error_Raise("unable to convert string \"%s\" to int64", source);
    return 0;
}
