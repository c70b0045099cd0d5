#include "engine/object/js_arguments.h"

#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"

namespace {

constexpr uint32_t kLengthAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr uint32_t kElementAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

int32_t FunctionLength(QXObjectBase* function)
{
    const RValue* length = function ? JS_FindOwnSlot(function, "length") : nullptr;
    if (!length || length->Kind() != VALUE_REAL || !(length->val > 0)) return 0;
    return length->val < 65536 ? int32_t(length->val) : 65536;
}

} // namespace

void JS_CreateArgumentsObject(RValue* out, QXObjectBase* function, int32_t argc, const RValue* args,
                              bool suppressCallee)
{
    QXObjectBase* arguments = JS_CreateObject(out);
    GCContextScope keep(arguments);
    arguments->getOwnPropertyHook = Arguments_GetOwnProperty;
    arguments->className = "Arguments";
    arguments->AddReal("length", argc, int32_t(kLengthAttributes));

    const int32_t length = FunctionLength(function);
    const int32_t count = length > argc ? length : argc;
    QXObjectBase* store = ElementStore_Create(count);
    store->slotCount = uint32_t(count);
    for (int32_t i = 0; i < count; ++i) store->slots[i].kind = VALUE_UNDEFINED;
    RValue* slot = arguments->GetSlot(1);
    slot->pObj = store;
    slot->kind = VALUE_OBJECT;
    slot->flags = 0;
    GC_WriteBarrier(arguments, store);
    {
        GCContextScope container(store);
        for (int32_t i = argc - 1; i >= 0; --i) {
            store->slots[i].AssignValue(args[i]);
            store->slots[i].flags = kElementAttributes;
        }
    }
    if (suppressCallee || !function) return;
    RValue callee;
    callee.pObj = function;
    callee.kind = VALUE_OBJECT;
    callee.flags = kLengthAttributes;
    JS_DefineViaChain(arguments, "callee", &callee, false);
}

void Arguments_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name)
{
    int64_t index = 0;
    QXObjectBase* store = Array_GetStore(object);
    if (Name_IsIndex(name, true, &index) && store && index < int64_t(store->slotCount)) {
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(&store->slots[index]), sizeof(RValue));
        return;
    }
    JS_StdGetOwnProperty(object, out, name);
}

void Arguments_PutProperty(QXObjectBase* object, const char* name, const RValue& value)
{
    GCContextScope keep(object);
    int64_t index = 0;
    QXObjectBase* store = Array_GetStore(object);
    if (Name_IsIndex(name, true, &index) && store) {
        GCContextScope container(store);
        if (index >= int64_t(store->slotCapacity) && !ElementStore_Resize(store, index + 1, VALUE_UNDEFINED)) return;
        if (index >= int64_t(store->slotCount)) store->slotCount = uint32_t(index + 1);
        store->slots[index].AssignValue(value);
        store->slots[index].flags = value.flags;
        return;
    }
    RValue copy(value);
    copy.flags = value.flags;
    JS_DefineViaChain(object, name, &copy, false);
}
