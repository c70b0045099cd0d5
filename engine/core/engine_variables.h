// The engine-wide built-in variables: the second group of the built-in table,
// 118 entries from the instance mark on, whose accessors never consult the
// object they are read through: arguments, constants, the room with its
// backgrounds and views, score, lives and health, input, times, the event
// being run, error state and settings. This module owns the classic game
// values, the working directory and the font page size; everything else is
// read through its owner's seam (engine_variable_services.h and others).
// Setters round halves to even. Main thread only.
#pragma once

#include <cstdint>

struct RefString;
struct RValue;

constexpr int32_t ENGINE_VARIABLE_COUNT = 118;
constexpr int32_t ARGUMENT_VARIABLE_COUNT = 16; // argument0 .. argument15

// Registers the group in slot order; installed as g_BuiltInRegisterGlobal.
void Variable_BuiltIn_RegisterGlobal();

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

#if defined(ENGINE_TESTING_HOOKS)
// Back to the start values, captions released and the working directory
// forgotten.
void EngineVariables_TestReset();
#endif
