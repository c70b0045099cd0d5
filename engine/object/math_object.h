// The Math object of the script object runtime (class "Math", on the
// global object as "Math"): its eight constants and eighteen functions
// (native functions of "length" 0, attributes 0). Arguments go through
// JS_ToNumber (a failure throws the TypeError "NoMessage"); too few give
// NaN; no epsilon snapping. round is ties-to-even, pow follows the script
// rules for NaN, infinities and signed zeros, random draws from the
// engine's generator in [0, 32767). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Builds the object once (rooted).
void Math_InitObject();
// The object, or null before Math_InitObject and after Math_ForgetObject.
QXObjectBase* Math_GetObject();
void Math_ForgetObject();

// The two-argument rules of Math.pow.
double Math_Pow(double x, double y);
// Math.round: ties to even, through int32 inside its range.
double Math_Round(double x);
