#include "engine/object/object_functions.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/runtime_hooks.h"

namespace {

constexpr const char* kNoMessage = "NoMessage";
constexpr uint32_t kNameAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

const RValue& Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i >= 0 && i < argc ? args[i] : g_UndefinedValue;
}

QXObjectBase* Self(CInstance* self) { return reinterpret_cast<QXObjectBase*>(self); }

// Argument 0 as an object, or null after the TypeError "NoMessage".
QXObjectBase* ObjectArgument(int32_t argc, const RValue* args)
{
    const RValue& value = Arg(argc, args, 0);
    if (value.Kind() == VALUE_OBJECT && value.pObj) return value.pObj;
    JS_ThrowTypeError(kNoMessage);
    return nullptr;
}

void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
}

// The own property of name read through the object's get hook chain, as a
// counted copy (unset when none).
RValue OwnProperty(QXObjectBase* object, const char* name)
{
    RValue view;
    JS_GetOwnViaChain(object, &view, name);
    return JS_TakeView(&view);
}

std::vector<std::string> OwnNames(QXObjectBase* object, bool enumerableOnly)
{
    std::vector<std::string> names;
    PropertyNameIterator iterator(object, enumerableOnly);
    RValue name;
    while (iterator.Next(&name)) names.emplace_back(RValue_GetString(name) ? RValue_GetString(name) : "");
    return names;
}

// An Array of the names, each a string element with attributes 7.
void NamesArray(RValue* result, QXObjectBase* object, bool enumerableOnly)
{
    const std::vector<std::string> names = OwnNames(object, enumerableOnly);
    if (!JS_CreateArray(result, int32_t(names.size()))) return;
    QXObjectBase* store = Array_GetStore(result->pObj);
    GCContextScope container(store);
    for (size_t i = 0; i < names.size(); ++i) {
        RValue_NewString(&store->slots[i], names[i].c_str());
        store->slots[i].flags = kNameAttributes;
    }
    store->slotCount = uint32_t(names.size());
}

// The name text of a value; 2 an exception is pending, 1 no text.
int32_t NameOf(const RValue& value, std::string* name)
{
    RValue text;
    const int32_t answer = JS_ToString(&text, value);
    if (answer != 0) return answer;
    const char* chars = RValue_GetString(text);
    *name = chars ? chars : "";
    return 0;
}

// Converts every descriptor of properties before defining any; false after
// the TypeError "NoMessage".
bool DefineProperties(QXObjectBase* target, const RValue& properties)
{
    RValue source;
    if (JS_ToObjectNoWrap(&source, properties) != 0 || !source.pObj) {
        JS_ThrowTypeError(kNoMessage);
        return false;
    }
    std::vector<std::pair<std::string, RValue>> definitions;
    for (const std::string& name : OwnNames(source.pObj, true)) {
        RValue descriptor;
        JS_GetProperty(source.pObj, &descriptor, name.c_str());
        if (descriptor.Kind() == VALUE_UNSET) continue;
        RValue property;
        if (ToPropertyDescriptor(&property, descriptor) != 0) {
            JS_ThrowTypeError(kNoMessage);
            return false;
        }
        definitions.emplace_back(name, property);
    }
    for (auto& [name, property] : definitions) {
        if (JS_DefineViaChain(target, name.c_str(), &property, true) == 2) {
            JS_ThrowTypeError(kNoMessage);
            return false;
        }
    }
    return true;
}

// Clears the attribute bits of every own property, then the extensible bit.
void Restrict(RValue* result, int32_t argc, RValue* args, uint32_t cleared)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object) return;
    for (const std::string& name : OwnNames(object, false)) {
        RValue property = OwnProperty(object, name.c_str());
        property.flags &= ~cleared;
        if (JS_StdDefineOwnProperty(object, name.c_str(), &property, true) == 2) {
            JS_ThrowTypeError(kNoMessage);
            return;
        }
    }
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    result->AssignValue(args[0]);
}

// isSealed / isFrozen: false when an own enumerable property keeps a
// cleared bit, else whether the object is closed.
void TestRestricted(RValue* result, int32_t argc, RValue* args, bool frozen)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object) return;
    for (const std::string& name : OwnNames(object, true)) {
        const RValue property = OwnProperty(object, name.c_str());
        const bool open = (property.flags & RVFLAG_CONFIGURABLE) ||
                          (frozen && Value_IsDataDescriptor(property) && (property.flags & RVFLAG_WRITABLE));
        if (open) {
            RValue_SetBool(result, false);
            return;
        }
    }
    RValue_SetBool(result, !object->IsExtensible());
}

} // namespace

void F_JS_Object_getPrototypeOf(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (QXObjectBase* object = ObjectArgument(argc, args)) SetObject(result, object->prototype);
}

void F_JS_Object_getOwnPropertyDescriptor(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object) return;
    std::string name;
    const int32_t answer = NameOf(Arg(argc, args, 1), &name);
    if (answer == 2) return;
    if (answer != 0) {
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    FromPropertyDescriptor(result, OwnProperty(object, name.c_str()));
}

void F_JS_Object_getOwnPropertyNames(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (QXObjectBase* object = ObjectArgument(argc, args)) NamesArray(result, object, false);
}

void F_JS_Object_keys(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (QXObjectBase* object = ObjectArgument(argc, args)) NamesArray(result, object, true);
}

void F_JS_Object_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& prototype = Arg(argc, args, 0);
    if (prototype.Kind() != VALUE_OBJECT && prototype.Kind() != VALUE_NULL) {
        JS_ThrowTypeError(kNoMessage);
        return;
    }
    RValue made;
    QXObjectBase* object = JS_CreateObject(&made);
    GCContextScope keep(object);
    object->prototype = prototype.Kind() == VALUE_OBJECT ? prototype.pObj : nullptr;
    GC_WriteBarrier(object, object->prototype);
    if (argc >= 2 && !DefineProperties(object, args[1])) return;
    *result = std::move(made);
}

void F_JS_Object_defineProperty(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object) return;
    std::string name;
    const int32_t answer = NameOf(Arg(argc, args, 1), &name);
    if (answer == 2) return;
    RValue property;
    if (answer != 0 || ToPropertyDescriptor(&property, Arg(argc, args, 2)) != 0 ||
        JS_DefineViaChain(object, name.c_str(), &property, true) == 2) {
        JS_ThrowTypeError(kNoMessage);
        return;
    }
    result->AssignValue(args[0]);
}

void F_JS_Object_defineProperties(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object || !DefineProperties(object, Arg(argc, args, 1))) return;
    result->AssignValue(args[0]);
}

void F_JS_Object_seal(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Restrict(result, argc, args, RVFLAG_CONFIGURABLE);
}

void F_JS_Object_freeze(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Restrict(result, argc, args, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
}

void F_JS_Object_preventExtensions(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = ObjectArgument(argc, args);
    if (!object) return;
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    result->AssignValue(args[0]);
}

void F_JS_Object_isSealed(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TestRestricted(result, argc, args, false);
}

void F_JS_Object_isFrozen(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TestRestricted(result, argc, args, true);
}

void F_JS_Object_isExtensible(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (QXObjectBase* object = ObjectArgument(argc, args)) RValue_SetBool(result, object->IsExtensible());
}

void F_JS_ObjectPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    const char* className = Self(self) && Self(self)->className ? Self(self)->className : "";
    RValue_SetString(result, (std::string("[object ") + className + "]").c_str());
}

void F_JS_ObjectPrototype_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    RValue view;
    if (Self(self)) JS_GetPropertyRaw(Self(self), &view, "toString");
    const RValue method(view.Kind() == VALUE_UNSET ? g_UndefinedValue : view);
    RValue_SetUnset(&view);
    if (!JS_IsCallable(method)) {
        JS_ThrowTypeError(kNoMessage);
        return;
    }
    JS_CallFunction(Self(self), Self(self), result, method.pObj, 0, nullptr);
}

void F_JS_ObjectPrototype_valueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    SetObject(result, Self(self));
}

void F_JS_ObjectPrototype_hasOwnProperty(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    std::string name;
    if (!Self(self) || NameOf(Arg(argc, args, 0), &name) != 0) {
        RValue_SetBool(result, false);
        return;
    }
    RValue_SetBool(result, OwnProperty(Self(self), name.c_str()).Kind() != VALUE_UNSET);
}

void F_JS_ObjectPrototype_isPrototypeOf(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const RValue& value = Arg(argc, args, 0);
    if (value.Kind() != VALUE_OBJECT) {
        RValue_SetReal(result, 0);
        return;
    }
    bool found = false;
    for (QXObjectBase* o = value.pObj ? value.pObj->prototype : nullptr; o && !found; o = o->prototype) {
        found = o == Self(self);
    }
    RValue_SetBool(result, found);
}

void F_JS_ObjectPrototype_propertyIsEnumerable(RValue* result, CInstance* self, CInstance*, int32_t argc,
                                               RValue* args)
{
    std::string name;
    if (!Self(self) || NameOf(Arg(argc, args, 0), &name) != 0) {
        RValue_SetReal(result, 0);
        return;
    }
    const RValue property = OwnProperty(Self(self), name.c_str());
    const bool present = property.Kind() != VALUE_UNSET && property.Kind() != VALUE_UNDEFINED;
    RValue_SetReal(result, present && (property.flags & RVFLAG_ENUMERABLE) ? 1 : 0);
}

void F_JS_Object_Call(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const RValue& value = Arg(argc, args, 0);
    if (argc > 0 && value.Kind() != VALUE_UNDEFINED && value.Kind() != VALUE_NULL) {
        if (JS_ToObjectForCall(result, self, other, argc, value) == 1) JS_ThrowTypeError(kNoMessage);
        return;
    }
    JS_CreateObject(result);
}

void F_JS_Object_Construct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& value = Arg(argc, args, 0);
    switch (argc > 0 ? value.Kind() : VALUE_UNDEFINED) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        if (F_JS_ToObject(result, value) != 0) JS_ThrowTypeError("Could not convert argument to new Object");
        return;
    case VALUE_OBJECT: result->AssignValue(value); return;
    default: JS_CreateObject(result); return;
    }
}
