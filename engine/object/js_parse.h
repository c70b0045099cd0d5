// The global functions parseInt and parseFloat of the script object runtime
// (built-in routine signature; the global object registers them). The
// argument is converted with JS_ToString (failure: the TypeError
// "parseInt expects a string as the first argument" / "parseFloat expects a
// string as the first argument"; a pending exception returns at once); what
// does not parse gives NaN. Numbers read in the "C" locale. Main thread
// only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Digits of the radix (argument 1 by JS_ToInt32; 0 means 10, or 16 after
// "0x"), accumulated exactly as a real; a radix outside 2..36 gives NaN.
void F_JS_parseInt(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// strtod after leading blanks; NaN when nothing was read or on overflow.
void F_JS_parseFloat(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
