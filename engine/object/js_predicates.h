// Small tests that several built-in objects of the script object runtime
// share: function objects, the unset value, radix digits, the not-finite
// mark of a double, the names of the global built-in variables (exposed on
// the global object rather than on instances), and the call routine of
// methods that are not implemented. No state: any thread, except
// JS_Unimplemented (main thread, it throws).
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// The object is a function object (object kind 3).
bool JS_IsFunction(const QXObjectBase* object);
bool Value_IsUnset(const RValue& value);
// The position of c in "0123456789abcdefghijklmnopqrstuvwxyz" (or its upper
// case form) when below radix, else -1.
int32_t Radix_DigitValue(int32_t c, int32_t radix);
bool Radix_IsDigit(int32_t c, int32_t radix);
// The exponent field of x's high word (high word AND 0x7FF00000), or
// DOUBLE_NOT_FINITE when the field is all ones (NaN or an infinity).
constexpr uint32_t DOUBLE_NOT_FINITE = 0x7FF00001;
uint32_t Double_ExponentBits(double x);
// True for the names of the global built-in variables (exact comparison).
bool Variable_IsGlobalBuiltIn(const char* name);
// Throws the ReferenceError "unimplemented function".
void JS_Unimplemented(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
