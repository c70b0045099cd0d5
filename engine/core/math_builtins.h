// The math group of built-ins: rounding, powers and logarithms, trigonometry
// in radians and degrees, 2-D and 3-D vector functions, functions over
// argument lists, the engine-wide math epsilon (g_MathEpsilon, operators.h)
// and the random built-ins over the shared generator (random.h). Results are
// reals unless stated; the steps documented as single precision round every
// intermediate to float, and trigonometric results below the epsilon are
// returned as exactly 0. Errors go through Error_Raise; a routine stops after
// it. Main thread only: the epsilon and the generator are unguarded.
#pragma once

#include <cstdint>

struct RValue;

// Registers the whole group in its table order. The math parts are the three
// routines below; the type/array/method, text and weak-reference groups
// registered by the same routine belong to their own modules.
void Function_Math_Init();

// random .. randomise (8 entries).
void Math_RegisterRandomFunctions();
// abs .. lerp (37 entries).
void Math_RegisterNumberFunctions();
// point_distance .. angle_difference (14 entries).
void Math_RegisterVectorFunctions();

// Entry points that compiled code calls without an argument array; same
// rules as the built-ins of the same name.
double Direct_abs(double x);
// values: count pointers to values; result gets a copy of one of them (real
// 0 when count is 0).
void Direct_choose(RValue* result, int32_t count, RValue** values);
// As max over count value pointers; returns result. A refused argument is
// reported as argument 1 (the readers take a contiguous array).
RValue* Direct_max(RValue* result, int32_t count, RValue** values);
float Direct_point_direction(float x1, float y1, float x2, float y2);
double Direct_random(double x);
double Direct_random_range(double a, double b);
double Direct_degtorad(double x);
