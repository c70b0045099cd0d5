#include "engine/object/boolean_object.h"

#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kLinkAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

const JSMethodRow kMethods[] = {
    {"toString", F_JS_BooleanPrototype_toString, 0},
    {"valueOf", F_JS_BooleanPrototype_valueOf, 0},
};

void NewBoolean(RValue* result, bool value)
{
    QXObjectBase* object = JS_CreateObject(result);
    GCContextScope keep(object);
    object->prototype = g_JSBooleanPrototype;
    GC_WriteBarrier(object, g_JSBooleanPrototype);
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->className = "Boolean";
    object->AddBool("[[PrimitiveValue]]", value, 0);
    JS_AddConstructorLink(object, kLinkAttributes);
}

// The "[[PrimitiveValue]]" of a "Boolean" self: null after message is
// thrown for any other self; *present false when it has none.
const RValue* PrimitiveOf(CInstance* self, const char* message, bool* present)
{
    auto* object = reinterpret_cast<QXObjectBase*>(self);
    if (!object || !object->className || std::strcmp(object->className, "Boolean") != 0) {
        JS_ThrowTypeError(message);
        return nullptr;
    }
    const RValue* primitive = object->FindSlotByName("[[PrimitiveValue]]");
    *present = primitive && primitive->Kind() != VALUE_UNSET;
    return primitive ? primitive : &g_UndefinedValue;
}

} // namespace

void Boolean_InitPrototype()
{
    if (g_JSBooleanPrototype) return;
    QXObjectBase* prototype = JS_NewPrototype("Boolean", g_JSObjectPrototype);
    prototype->AddBool("[[PrimitiveValue]]", false, 0);
    JS_AddMethods(prototype, kMethods, 0);
    g_JSBooleanPrototype = prototype;
    JS_AddGlobal("Boolean", JS_CreateConstructor(F_JS_BooleanCall, F_JS_BooleanConstruct, 0, prototype,
                                                 kLinkAttributes, 0));
}

void F_JS_BooleanConstruct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    NewBoolean(result, argc > 0 && JS_ToBoolean(args[0]));
}

bool Boolean_CreateWrapper(RValue* out, const RValue& value)
{
    NewBoolean(out, JS_ToBoolean(value));
    return true;
}

void F_JS_BooleanPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    bool present = false;
    const RValue* primitive = PrimitiveOf(self, "Boolean.toString : object is not a Boolean", &present);
    if (!primitive) return;
    RValue_SetString(result, !present ? "unknown-bool" : primitive->v64 != 0 ? "true" : "false");
}

void F_JS_BooleanPrototype_valueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    bool present = false;
    const RValue* primitive = PrimitiveOf(self, "Boolean.valueOf : object is not a Boolean", &present);
    if (primitive && present) RValue_SetBool(result, primitive->v64 != 0);
}
