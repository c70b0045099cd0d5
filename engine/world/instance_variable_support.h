// Shared support of the per-instance built-in variable accessors: the
// instance cast, result writers and the value conversions every setter uses
// (a real unchanged, any other kind through the real conversion; halves to
// even where a value is rounded). Internal to the accessor sources.
#pragma once

#include <cstdint>

#include "platform/system/assert.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_services.h"
#include "engine/world/instance.h"

namespace instance_variables {

// The accessors of this group run only on instances.
inline CInstance* Inst(QXObjectBase* object)
{
    ENGINE_ASSERT(object && object->kind == OBJECT_KIND_INSTANCE);
    return static_cast<CInstance*>(object);
}

// Getters overwrite a result that holds nothing to release.
inline bool Real(RValue* result, double value)
{
    result->val = value;
    result->flags = 0;
    result->kind = VALUE_REAL;
    return true;
}

inline bool Undefined(RValue* result)
{
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    return true;
}

// A real unchanged; any other kind through the real conversion, whose
// error (when silenced) refuses the value.
inline bool TakeReal(const RValue* value, double* out)
{
    if (value->Kind() == VALUE_REAL) {
        *out = value->val;
        return true;
    }
    return RValue_TryToReal(*value, out);
}

inline const char* ObjectName(const CInstance* instance)
{
    if (instance->objectDef && instance->objectDef->name) return instance->objectDef->name;
    return Object_GetName(instance->objectIndex);
}

// The 28 phy_ variables (instance_physics_variables.cpp).
extern const BuiltinVariableRow kPhysicsVariables[28];

} // namespace instance_variables
