#include "engine/core/argument_checks.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"

const char* g_CurrentBuiltinName = nullptr;

namespace {

const char* BuiltinName() { return g_CurrentBuiltinName ? g_CurrentBuiltinName : ""; }

void RaiseIncorrectType(const RValue& arg, int32_t i, const char* expecting)
{
    Error_Raise("%s argument %d incorrect type (%s) expecting a %s", BuiltinName(), i + 1, RValue_TypeName(arg),
                expecting);
}

bool StartsWithDigit(const char* text) { return text && text[0] >= '0' && text[0] <= '9'; }

// Texts that start with a digit and objects go through the number seam.
bool TakesNumberConversion(const RValue& arg)
{
    return arg.Kind() == VALUE_OBJECT || (arg.Kind() == VALUE_STRING && StartsWithDigit(RValue_GetString(arg)));
}

// The seam's number as a double; anything but a real or an int64 is NaN.
double ConvertedNumber(const RValue& arg)
{
    RValue number;
    g_ToNumberRoutine(&number, arg, false);
    if (number.Kind() == VALUE_INT64) return double(number.v64);
    if (number.Kind() == VALUE_REAL) return number.val;
    return std::nan("");
}

int32_t LowWord(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

uint32_t RealToUInt32(double value)
{
    if (value < 0) return uint32_t(Real_TruncateToInt32(value));
    return uint32_t(uint64_t(Real_TruncateToInt64(value)));
}

// Scratch area: the current block, and the full ones kept until the rewind.
char* s_scratch = nullptr;
size_t s_scratchSize = 0;
size_t s_scratchUsed = 0;
std::vector<char*> s_scratchFull;

} // namespace

bool QXGB(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL: return arg.val > 0.5;
    case VALUE_BOOL: return arg.val != 0.0;
    case VALUE_INT32: return arg.v32 > 0;
    case VALUE_INT64: return arg.v64 > 0;
    case VALUE_OBJECT: return arg.pObj != nullptr;
    case VALUE_UNDEFINED: return false;
    default: RaiseIncorrectType(arg, i, "Boolean (QXGB)"); return false;
    }
}

float QXGF(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return float(arg.val);
    case VALUE_INT32: return float(arg.v32);
    case VALUE_INT64: return float(arg.v64);
    case VALUE_STRING: {
        const char* text = RValue_GetString(arg);
        if (StartsWithDigit(text) || (text && text[0] == '-' && StartsWithDigit(text + 1))) {
            return float(ConvertedNumber(arg));
        }
        break;
    }
    case VALUE_OBJECT: return float(ConvertedNumber(arg));
    default: break;
    }
    RaiseIncorrectType(arg, i, "Number (QXGF)");
    return 0.0f;
}

int32_t QXGI32(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return LowWord(Real_TruncateToInt64(arg.val));
    case VALUE_INT32: return arg.v32;
    case VALUE_INT64: return LowWord(arg.v64);
    default: break;
    }
    if (!TakesNumberConversion(arg)) {
        RaiseIncorrectType(arg, i, "Number (QXGI32)");
        return 0;
    }
    const double number = ConvertedNumber(arg);
    if (std::isnan(number)) {
        if (arg.Kind() == VALUE_STRING) {
            Error_Raise("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                        BuiltinName(), i + 1, RValue_GetString(arg));
        } else {
            Error_Raise("%s argument %d unable to convert to integer, result is nan", BuiltinName(), i + 1);
        }
        return 0;
    }
    return LowWord(Real_TruncateToInt64(number));
}

uint32_t QXGU32(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return RealToUInt32(arg.val);
    case VALUE_INT32: return uint32_t(arg.v32);
    case VALUE_INT64: return uint32_t(uint64_t(arg.v64));
    default: break;
    }
    if (TakesNumberConversion(arg)) return RealToUInt32(ConvertedNumber(arg));
    RaiseIncorrectType(arg, i, "Number (QXGU32)");
    return 0;
}

double QXGR(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return arg.val;
    case VALUE_INT32: return arg.v32;
    case VALUE_INT64: return double(arg.v64);
    default: break;
    }
    if (TakesNumberConversion(arg)) return ConvertedNumber(arg);
    RaiseIncorrectType(arg, i, "Number (QXGR)");
    return 0.0;
}

int64_t Arg_GetInt64(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return Real_TruncateToInt64(arg.val);
    case VALUE_INT32: return arg.v32;
    case VALUE_INT64: return arg.v64;
    default: break;
    }
    if (TakesNumberConversion(arg)) return Real_TruncateToInt64(ConvertedNumber(arg));
    RaiseIncorrectType(arg, i, "Number");
    return 0;
}

intptr_t Arg_GetPtrOrInt(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_REAL: return intptr_t(Real_TruncateToInt64(arg.val));
    case VALUE_PTR: return reinterpret_cast<intptr_t>(arg.ptr);
    case VALUE_INT32: return arg.v32;
    case VALUE_INT64: return intptr_t(arg.v64);
    default: RaiseIncorrectType(arg, i, "Number or Pointer"); return -1;
    }
}

const char* QXGS(const RValue* args, int32_t i)
{
    const RValue& arg = args[i];
    switch (arg.Kind()) {
    case VALUE_STRING: {
        const char* text = RValue_GetString(arg);
        return text ? text : "";
    }
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_OBJECT: {
        TextWriterScope scope(16);
        RValue_ToString(&scope.writer, arg);
        const size_t length = size_t(scope.writer.position - scope.writer.start);
        auto* copy = static_cast<char*>(VM_AllocScratch(length + 1));
        std::memcpy(copy, scope.writer.start, length + 1);
        return copy;
    }
    default: RaiseIncorrectType(arg, i, "String (QXGS)"); return "";
    }
}

void* VM_AllocScratch(size_t n)
{
    const size_t size = (n + 15) & ~size_t(15);
    if (s_scratchUsed + size > s_scratchSize) {
        const size_t needed = s_scratchUsed + size;
        if (s_scratch) s_scratchFull.push_back(s_scratch);
        s_scratchSize = needed + needed / 2;
        s_scratch = static_cast<char*>(MemoryManager::Alloc(s_scratchSize, __FILE__, __LINE__, false));
        s_scratchUsed = 0;
    }
    void* block = s_scratch + s_scratchUsed;
    s_scratchUsed += size;
    return block;
}

void VM_ResetStack()
{
    for (char* block : s_scratchFull) MemoryManager::Free(block);
    s_scratchFull.clear();
    s_scratchUsed = 0;
}

bool Arg_CountIs(int32_t argc, int32_t expected, const char* message)
{
    if (argc == expected) return true;
    Error_Raise("%s", message);
    return false;
}

bool Arg_CountIsNamed(int32_t argc, int32_t expected, const char* name)
{
    if (argc == expected) return true;
    Error_Raise("%s() - wrong number of arguments", name);
    return false;
}

bool Arg_AtLeast(int32_t argc, int32_t needed)
{
    if (argc >= needed) return true;
    Error_Raise("%s() - wrong number of arguments", g_CurrentBuiltinName ? g_CurrentBuiltinName : "");
    return false;
}
