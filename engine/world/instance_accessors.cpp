#include "engine/world/instance_accessors.h"

#include "engine/core/builtin_variables.h"
#include "engine/object/builtin_class.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/js_predicates.h"
#include "engine/object/native_functions.h"
#include "engine/world/instance.h"

namespace {

constexpr int32_t kAccessorAttributes = RVFLAG_ENUMERABLE;

// The shared accessor of each built-in variable slot, made on first use.
QXObjectBase* g_accessors[BUILTIN_VARIABLE_MAX] = {};

QXObjectBase* AccessorOf(int32_t slot, const BuiltinVariable& variable)
{
    QXObjectBase*& accessor = g_accessors[slot];
    if (!accessor) {
        accessor = JS_CreateAccessor(variable.getter, variable.setter);
        GC_AddRoot(accessor);
        SharedObject_Remember(&accessor);
    }
    return accessor;
}

} // namespace

void Instance_AddBuiltinAccessors(CInstance* instance)
{
    for (int32_t slot = 0; slot < g_BuiltinVariables.count && slot < BUILTIN_VARIABLE_MAX; ++slot) {
        const BuiltinVariable& variable = g_BuiltinVariables.entries[slot];
        if (!variable.name || !variable.getter || Variable_IsGlobalBuiltIn(variable.name)) continue;
        instance->AddObject(variable.name, AccessorOf(slot, variable), kAccessorAttributes);
    }
}
