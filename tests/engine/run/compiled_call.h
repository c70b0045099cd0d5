// Test support for the compiled rows of end-to-end games: a built-in called
// by its bound index, as compiled code calls it, with self as self and
// other; the arguments are the call's own copies.
#pragma once

#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/rvalue.h"

inline RValue Call(QXObjectBase* self, const FunctionRecord& function, std::vector<RValue> args = {})
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result;
    CallBuiltin(self, self, &result, int(args.size()), function.index, pointers.data());
    return result;
}
