// The built-in constant table (Code_Constant): the engine's named constants,
// the game's option constants and the extensions' constants, as parallel
// arrays of names (memory-manager copies) and values, appended in order and
// freed only as a whole. A name may appear twice: look-ups search from the
// last entry, so a later entry wins. The engine's entries are built once the
// run's header is known (its major version and the store switch gate some
// families). Look-ups serve set-up and asset_get_index. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RValue;

struct ConstantTableOptions {
    bool major2 = false;        // header major version 2 or later
    bool externalCalls = true;  // neither -steam nor header info bit 12
    std::string caption{};      // the game's title, for the invalid-name box
};

// Frees any table, then registers the engine's constants in order.
void Code_Constant_Init(const ConstantTableOptions& options);
// Appends a copy of name and a counted copy of value.
void Code_Constant_Add(const char* name, const RValue& value);
void Code_Constant_AddReal(const char* name, double value);
// Not empty; an ASCII letter or '_' first, then letters, digits and '_'.
bool Code_Constant_IsValidName(const char* text);
// Trims bytes that read as signed at most 32 from both ends; a valid name
// is appended with the real 0 (true), an invalid one shows "Constant name
// %s  is not valid." and is not added (false).
bool Code_Constant_AddExtension(const char* text);
// The option constants' names in chunk order, each as AddExtension; false
// at the first invalid one (the start-up then fails with "Failed to define
// the constants.").
bool Code_Constant_Prepare(const std::vector<std::string>& optionNames);
// The value of the last entry whose name equals name ignoring ASCII case;
// null when none. Valid until the table changes.
const RValue* Code_Constant_Find(const char* name);
int32_t Code_Constant_Count();
// Entry i's name, null outside the table (the global object's set-up walks
// the table).
const char* Code_Constant_GetName(int32_t i);
const RValue* Code_Constant_GetValue(int32_t i);
// Frees every name and value; the count becomes 0.
void Code_Constant_Free();

#ifdef ENGINE_TESTING_HOOKS
// Replaces the invalid-name message box (null restores it).
using ConstantMessageRoutine = void (*)(const char* text, const char* caption);
void Code_Constant_TestSetMessage(ConstantMessageRoutine routine);
#endif
