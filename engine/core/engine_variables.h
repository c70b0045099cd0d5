// The engine-wide built-in variables the kernel itself owns: the script
// arguments, constants, the classic game values (score, captions, show
// flags, cursor, transition), folders the platform answers, the clocks, the
// event being run, the error state and the font page size. The kernel keeps
// lives and health too, but their variables are the world's: running out
// performs an event on every instance. The other engine-wide variables are
// attached by the modules that own their data (room, input, header,
// renderer, frame loop); the slot order is the kernel's list in
// builtin_variables.cpp. Setters round halves to even. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/builtin_variables.h"

struct RefString;
struct RValue;

constexpr int32_t ARGUMENT_VARIABLE_COUNT = 16; // argument0 .. argument15

// Attaches the kernel's accessors to their slots (after Variable_BuiltIn_Init).
void EngineVariables_Attach();

// The classic game values and the run-level texts the variables read and
// replace. Captions are counted strings this module holds one reference of.
struct ClassicGameValues {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    bool showScore = true;
    bool showScoreWasSet = false; // show_score was written
    bool showLives = false;
    bool showHealth = false;
    RefString* captionScore = nullptr;
    RefString* captionLives = nullptr;
    RefString* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t transitionKind = 0;
    int32_t fontTexturePageSize = 1024;
};
extern ClassicGameValues g_ClassicGameValues;

// Run_InitState: captions "Score: '", "Lives: ", "Health: " (earlier ones
// released), lives -1, health 100, show_score on, show_lives and
// show_health off, cursor_sprite -1, transition_kind 0. Score is kept.
void EngineVariables_InitRunValues();
// Releases the captions.
void EngineVariables_FreeRunValues();

// argument[i] in compiled code, with the rule of the argument variable:
// argument i, or for i outside 0..argc-1 the error "illegal access of
// argument, argument is not provided to script" (the shared undefined value
// while errors are silenced). argumentN reads use Argument (undefined, no
// error) and writes Argument_Write (compiled_code.h).
const RValue& Argument_Index(int argc, RValue** args, int i);

// The working directory: the data file's path up to and including its last
// '/' (else its last '\'), "" when it has neither. Derived once and logged
// framed by two rules of 73 '#'; later calls keep the first text.
void WorkingDirectory_Derive(const char* dataFilePath);
const char* WorkingDirectory_Get(); // "" before the derivation

// result (released) becomes a string of text (null: "") with the platform's
// separator '/' appended when the text ends in neither '/' nor '\'; an
// empty text stays empty.
void RValue_SetDirectoryString(RValue* result, const char* text);
// result becomes the folder string (as above) of path: the text before its
// last '/' or '\', "" when it has neither.
void RValue_SetFolderOf(RValue* result, const char* path);

// The calendar fields of a moment.
struct CalendarTime {
    int32_t year = 1900; // full year
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // day of the month
    int32_t weekday = 0; // 0 Sunday .. 6
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

#if defined(ENGINE_TESTING_HOOKS)
// Back to the start values, captions released and the working directory
// forgotten.
void EngineVariables_TestReset();
// The current_ date variables read this moment instead of the system's
// local time; null goes back to the system clock.
void EngineVariables_TestSetCalendar(const CalendarTime* moment);
#endif
