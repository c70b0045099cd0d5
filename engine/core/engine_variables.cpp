#include "engine/core/engine_variables.h"

#include <bit>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/system/system_paths.h"
#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/date_builtins.h"
#include "engine/core/engine_variable_support.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/core/script.h"
#include "engine/core/timing.h"

ClassicGameValues g_ClassicGameValues;

namespace {

constexpr const char* kArgumentNotProvided = "illegal access of argument, argument is not provided to script";
constexpr const char* kTransitionKindBug =
    "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n";
constexpr const char* kRule = "#########################################################################\n";

std::string g_workingDirectory;
bool g_workingDirectoryDerived = false;

#if defined(ENGINE_TESTING_HOOKS)
const CalendarTime* g_testCalendar = nullptr;
#endif

// The system's time broken down by the date built-ins' time-zone setting;
// a test build may fix the moment.
void CalendarNow(CalendarTime* out)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_testCalendar) {
        *out = *g_testCalendar;
        return;
    }
#endif
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    if (Date_UsesUTC()) gmtime_r(&now, &fields);
    else localtime_r(&now, &fields);
    out->year = fields.tm_year + 1900;
    out->month = fields.tm_mon + 1;
    out->day = fields.tm_mday;
    out->weekday = fields.tm_wday;
    out->hour = fields.tm_hour;
    out->minute = fields.tm_min;
    out->second = fields.tm_sec;
}

void ReplaceShared(RefString** stored, RefString* replacement)
{
    if (replacement) replacement->Inc();
    String_Release(*stored);
    *stored = replacement;
}

} // namespace

namespace engine_variables {
namespace {

// ---- Arguments -----------------------------------------------------------------

// Argument n of the running script call, or null when the call has none.
RValue* ScriptArgument(int32_t n)
{
    if (!g_ScriptArguments || n < 0 || n >= g_ScriptArgumentCount) return nullptr;
    return &g_ScriptArguments[n];
}

bool ArgumentNotProvided()
{
    Error_Raise("%s", kArgumentNotProvided);
    return false;
}

bool GV_Argument(QXObjectBase*, int32_t index, RValue* r)
{
    const RValue* argument = ScriptArgument(index);
    if (!argument) return ArgumentNotProvided();
    RValue_Release(r);
    r->AssignValue(*argument);
    return true;
}

bool SV_Argument(QXObjectBase*, int32_t index, const RValue* value)
{
    if (index < 0 || index >= ARGUMENT_VARIABLE_COUNT) index = 0;
    RValue* argument = ScriptArgument(index);
    if (!argument) return ArgumentNotProvided();
    Array_SetValue(argument, value, nullptr, ARRAY_INDEX_NONE);
    return true;
}

// argumentN: undefined when the call has fewer arguments.
template <int32_t N>
bool GV_ArgumentN(QXObjectBase*, int32_t index, RValue* r)
{
    RValue_Release(r);
    if (RValue* argument = ScriptArgument(N)) Variable_GetArrayElement(r, argument, nullptr, index, false, false);
    return true;
}

// The call's argument block holds exactly its count: there is no slot N to
// write beyond it.
template <int32_t N>
bool SV_ArgumentN(QXObjectBase*, int32_t index, const RValue* value)
{
    RValue* argument = ScriptArgument(N);
    if (!argument) return ArgumentNotProvided();
    Array_SetValue(argument, value, nullptr, index);
    return true;
}

bool GV_ArgumentCount(QXObjectBase*, int32_t, RValue* r)
{
    return Real(r, g_ScriptArguments ? g_ScriptArgumentCount : 0);
}

// ---- Constants -----------------------------------------------------------------

bool Pointer(RValue* r, intptr_t address)
{
    RValue_Release(r);
    r->ptr = reinterpret_cast<void*>(address);
    r->kind = VALUE_PTR;
    return true;
}

bool GV_PointerInvalid(QXObjectBase*, int32_t, RValue* r) { return Pointer(r, -1); }
bool GV_PointerNull(QXObjectBase*, int32_t, RValue* r) { return Pointer(r, 0); }
bool GV_Undefined(QXObjectBase*, int32_t, RValue* r) { return Undefined(r); }
bool GV_NaN(QXObjectBase*, int32_t, RValue* r) { return Real(r, std::bit_cast<double>(0xFFF8000000000000ull)); }
bool GV_Infinity(QXObjectBase*, int32_t, RValue* r) { return Real(r, std::bit_cast<double>(0x7FF0000000000000ull)); }

// ---- Classic game values -----------------------------------------------------------

bool GV_TransitionKind(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ClassicGameValues.transitionKind); }

// Transitions are not drawn: the kind is always put back to 0.
bool SV_TransitionKind(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    g_ClassicGameValues.transitionKind = Rounded(v);
    g_OutputConsole.Output("%s", kTransitionKindBug);
    g_ClassicGameValues.transitionKind = 0;
    return true;
}

bool GV_TransitionSteps(QXObjectBase*, int32_t, RValue* r) { return Real(r, 0.0); }
bool SV_TransitionSteps(QXObjectBase*, int32_t, const RValue*) { return true; }

bool GV_Score(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ClassicGameValues.score); }

bool SV_Score(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    g_ClassicGameValues.score = Rounded(v);
    return true;
}

// ---- Game and folders ------------------------------------------------------------

bool GV_WorkingDirectory(QXObjectBase*, int32_t, RValue* r)
{
    RValue_SetDirectoryString(r, WorkingDirectory_Get());
    return true;
}

bool GV_TempDirectory(QXObjectBase*, int32_t, RValue* r)
{
    RValue_SetDirectoryString(r, Platform_TempDirectory().c_str());
    return true;
}

bool GV_ProgramDirectory(QXObjectBase*, int32_t, RValue* r)
{
    // The program does not move while it runs.
    static const std::string path = Platform_ExecutablePath();
    RValue_SetFolderOf(r, path.c_str());
    return true;
}

// ---- Cursor -----------------------------------------------------------------------------

bool GV_CursorSprite(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ClassicGameValues.cursorSprite); }

bool SV_CursorSprite(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    g_ClassicGameValues.cursorSprite = Rounded(v);
    return true;
}

// ---- Score display -------------------------------------------------------------------

template <bool ClassicGameValues::*Field>
bool GV_Show(QXObjectBase*, int32_t, RValue* r)
{
    return Real(r, g_ClassicGameValues.*Field ? 1.0 : 0.0);
}

template <bool ClassicGameValues::*Field>
bool SV_Show(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    g_ClassicGameValues.*Field = RoundedAboveHalf(v);
    if (Field == &ClassicGameValues::showScore) g_ClassicGameValues.showScoreWasSet = true;
    return true;
}

template <RefString* ClassicGameValues::*Field>
bool GV_Caption(QXObjectBase*, int32_t, RValue* r)
{
    return Shared(r, g_ClassicGameValues.*Field);
}

// Values that are not strings are ignored.
template <RefString* ClassicGameValues::*Field>
bool SV_Caption(QXObjectBase*, int32_t, const RValue* value)
{
    if (value->Kind() == VALUE_STRING && value->pRefString) {
        ReplaceShared(&(g_ClassicGameValues.*Field), value->pRefString);
    }
    return true;
}

// ---- Frame rate and time ---------------------------------------------------------------

bool GV_CurrentTime(QXObjectBase*, int32_t, RValue* r)
{
    return Real(r, double(Timing_Time() / 1000));
}

template <int32_t CalendarTime::*Field>
bool GV_Calendar(QXObjectBase*, int32_t, RValue* r)
{
    CalendarTime now;
    CalendarNow(&now);
    return Real(r, now.*Field);
}

// ---- Events and errors -------------------------------------------------------------------

bool GV_EventType(QXObjectBase*, int32_t, RValue* r) { return Real(r, event_type); }
bool GV_EventNumber(QXObjectBase*, int32_t, RValue* r) { return Real(r, event_number); }
bool GV_EventObject(QXObjectBase*, int32_t, RValue* r) { return Real(r, event_object); }
bool GV_EventAction(QXObjectBase*, int32_t, RValue* r) { return Real(r, event_action); }

bool GV_ErrorOccurred(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_ErrorState.occurred ? 1.0 : 0.0); }

bool SV_ErrorOccurred(QXObjectBase*, int32_t, const RValue* value)
{
    double v;
    if (!TakeReal(value, &v)) return false;
    g_ErrorState.occurred = v >= 0.5;
    return true;
}

bool GV_ErrorLast(QXObjectBase*, int32_t, RValue* r) { return Shared(r, g_ErrorState.lastError); }

// Values that are not strings are ignored.
bool SV_ErrorLast(QXObjectBase*, int32_t, const RValue* value)
{
    if (value->Kind() == VALUE_STRING && value->pRefString) ReplaceShared(&g_ErrorState.lastError, value->pRefString);
    return true;
}

// ---- Display -------------------------------------------------------------------------------

bool GV_FontTexturePageSize(QXObjectBase*, int32_t, RValue* r)
{
    RValue_Release(r);
    r->v64 = g_ClassicGameValues.fontTexturePageSize;
    r->kind = VALUE_INT64;
    return true;
}

// QXGI32 of the value as argument 0; a raise that returned refuses it.
bool SV_FontTexturePageSize(QXObjectBase*, int32_t, const RValue* value)
{
    const bool raisedBefore = g_ErrorState.raised;
    g_ErrorState.raised = false;
    const int32_t size = QXGI32(value, 0);
    const bool failed = g_ErrorState.raised;
    g_ErrorState.raised = raisedBefore || failed;
    if (failed) return false;
    g_ClassicGameValues.fontTexturePageSize = size;
    return true;
}

} // namespace
} // namespace engine_variables

void EngineVariables_Attach()
{
    using namespace engine_variables;
    using G = ClassicGameValues;
    using C = CalendarTime;
    static const BuiltinVariableRow kRows[] = {
        {"argument", GV_Argument, SV_Argument},
        {"argument0", GV_ArgumentN<0>, SV_ArgumentN<0>},
        {"argument1", GV_ArgumentN<1>, SV_ArgumentN<1>},
        {"argument2", GV_ArgumentN<2>, SV_ArgumentN<2>},
        {"argument3", GV_ArgumentN<3>, SV_ArgumentN<3>},
        {"argument4", GV_ArgumentN<4>, SV_ArgumentN<4>},
        {"argument5", GV_ArgumentN<5>, SV_ArgumentN<5>},
        {"argument6", GV_ArgumentN<6>, SV_ArgumentN<6>},
        {"argument7", GV_ArgumentN<7>, SV_ArgumentN<7>},
        {"argument8", GV_ArgumentN<8>, SV_ArgumentN<8>},
        {"argument9", GV_ArgumentN<9>, SV_ArgumentN<9>},
        {"argument10", GV_ArgumentN<10>, SV_ArgumentN<10>},
        {"argument11", GV_ArgumentN<11>, SV_ArgumentN<11>},
        {"argument12", GV_ArgumentN<12>, SV_ArgumentN<12>},
        {"argument13", GV_ArgumentN<13>, SV_ArgumentN<13>},
        {"argument14", GV_ArgumentN<14>, SV_ArgumentN<14>},
        {"argument15", GV_ArgumentN<15>, SV_ArgumentN<15>},
        {"argument_count", GV_ArgumentCount, nullptr},
        {"pointer_invalid", GV_PointerInvalid, nullptr},
        {"pointer_null", GV_PointerNull, nullptr},
        {"undefined", GV_Undefined, nullptr},
        {"NaN", GV_NaN, nullptr},
        {"infinity", GV_Infinity, nullptr},
        {"transition_kind", GV_TransitionKind, SV_TransitionKind},
        {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
        {"score", GV_Score, SV_Score},
        {"working_directory", GV_WorkingDirectory, nullptr},
        {"temp_directory", GV_TempDirectory, nullptr},
        {"program_directory", GV_ProgramDirectory, nullptr},
        {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
        {"show_score", GV_Show<&G::showScore>, SV_Show<&G::showScore>},
        {"show_lives", GV_Show<&G::showLives>, SV_Show<&G::showLives>},
        {"show_health", GV_Show<&G::showHealth>, SV_Show<&G::showHealth>},
        {"caption_score", GV_Caption<&G::captionScore>, SV_Caption<&G::captionScore>},
        {"caption_lives", GV_Caption<&G::captionLives>, SV_Caption<&G::captionLives>},
        {"caption_health", GV_Caption<&G::captionHealth>, SV_Caption<&G::captionHealth>},
        {"current_time", GV_CurrentTime, nullptr},
        {"current_year", GV_Calendar<&C::year>, nullptr},
        {"current_month", GV_Calendar<&C::month>, nullptr},
        {"current_day", GV_Calendar<&C::day>, nullptr},
        {"current_weekday", GV_Calendar<&C::weekday>, nullptr},
        {"current_hour", GV_Calendar<&C::hour>, nullptr},
        {"current_minute", GV_Calendar<&C::minute>, nullptr},
        {"current_second", GV_Calendar<&C::second>, nullptr},
        {"event_type", GV_EventType, nullptr},
        {"event_number", GV_EventNumber, nullptr},
        {"event_object", GV_EventObject, nullptr},
        {"event_action", GV_EventAction, nullptr},
        {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
        {"error_last", GV_ErrorLast, SV_ErrorLast},
        {"font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize},
    };
    Variable_BuiltIn_AttachTable(kRows);
}

void EngineVariables_InitRunValues()
{
    ClassicGameValues& values = g_ClassicGameValues;
    EngineVariables_FreeRunValues();
    values.captionScore = RefString::Create("Score: '");
    values.captionLives = RefString::Create("Lives: ");
    values.captionHealth = RefString::Create("Health: ");
    values.lives = -1;
    values.health = 100.0;
    values.showScore = true;
    values.showLives = false;
    values.showHealth = false;
    values.cursorSprite = -1;
    values.transitionKind = 0;
}

void EngineVariables_FreeRunValues()
{
    ReplaceShared(&g_ClassicGameValues.captionScore, nullptr);
    ReplaceShared(&g_ClassicGameValues.captionLives, nullptr);
    ReplaceShared(&g_ClassicGameValues.captionHealth, nullptr);
}

const RValue& Argument_Index(int argc, RValue** args, int i)
{
    if (i >= 0 && i < argc) return *args[i];
    Error_Raise("%s", kArgumentNotProvided);
    return g_UndefinedValue;
}

void WorkingDirectory_Derive(const char* dataFilePath)
{
    if (g_workingDirectoryDerived) return;
    const std::string path = dataFilePath ? dataFilePath : "";
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    g_workingDirectory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    g_workingDirectoryDerived = true;
    g_OutputConsole.Output("%s", kRule);
    g_OutputConsole.Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.c_str());
    g_OutputConsole.Output("%s", kRule);
}

const char* WorkingDirectory_Get()
{
    return g_workingDirectory.c_str();
}

void RValue_SetDirectoryString(RValue* result, const char* text)
{
    std::string folder = text ? text : "";
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    RValue_SetString(result, folder.c_str());
}

void RValue_SetFolderOf(RValue* result, const char* path)
{
    const std::string text = path ? path : "";
    const size_t cut = text.find_last_of("/\\");
    RValue_SetDirectoryString(result, cut == std::string::npos ? "" : text.substr(0, cut).c_str());
}

#if defined(ENGINE_TESTING_HOOKS)
void EngineVariables_TestReset()
{
    EngineVariables_FreeRunValues();
    g_ClassicGameValues = ClassicGameValues{};
    g_workingDirectory.clear();
    g_workingDirectoryDerived = false;
}

void EngineVariables_TestSetCalendar(const CalendarTime* moment)
{
    g_testCalendar = moment;
}
#endif
