#include "engine/object/script_ref.h"

#include <string>
#include <vector>

#include "platform/system/assert.h"
#include "engine/core/error.h"
#include "engine/core/script.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_table.h"
#include "engine/object/js_calls.h"
#include "engine/object/struct_text.h"

namespace {

constexpr const char* kNotAMethod = "argument is not a method, unable to call";

CScriptRef* AsScriptRef(QXObjectBase* method)
{
    ENGINE_ASSERT(method && method->kind == OBJECT_KIND_METHOD);
    ENGINE_ASSERT(dynamic_cast<CScriptRef*>(method) != nullptr);
    return static_cast<CScriptRef*>(method);
}

// A new method value stored into value, recorded against the current
// container like any new object.
CScriptRef* NewMethodValue(RValue* value)
{
    auto* method = new CScriptRef(Variable_GetInstanceCount(), VALUE_UNSET);
    RValue_Release(value);
    value->pObj = method;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
    GC_WriteBarrier(GCContext_Top(), method);
    return method;
}

// Runs a method that has no compiled function on contiguous copies of the
// arguments, as a function object of the script object runtime.
void CallWithoutCompiled(CScriptRef* method, QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                         RValue* args)
{
    if (!method->routine && !method->script) {
        Error_Raise("%s", kNotAMethod);
        return;
    }
    JS_CallFunction(self, other, result, method, argc, args);
}

} // namespace

bool Method_GetCompiled(QXObjectBase* method, CompiledFunction* function, QXObjectBase** boundSelf)
{
    CScriptRef* ref = AsScriptRef(method);
    *function = ref->function;
    *boundSelf = ref->BoundSelf();
    return ref->function != nullptr;
}

void Method_CallOther(QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* method, int argc,
                      RValue* args)
{
    CScriptRef* ref = AsScriptRef(method);
    QXObjectBase* bound = ref->BoundSelf();
    CallWithoutCompiled(ref, bound ? bound : self, other, result, argc, args);
}

CScriptRef::CScriptRef(int32_t slotCount, int32_t initialKind)
    : QXObjectBase(slotCount, initialKind),
      script(nullptr),
      routine(nullptr),
      function(nullptr),
      staticObject(nullptr),
      hasInstanceRoutine(nullptr),
      constructRoutine(nullptr),
      scriptName(nullptr)
{
    kind = OBJECT_KIND_METHOD;
    RValue_SetUnset(&scope);
    RValue_SetUnset(&boundSelf);
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
}

CScriptRef::~CScriptRef()
{
    RValue_Release(&scope);
    RValue_Release(&boundSelf);
}

bool CScriptRef::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    GC_RememberValue(scope);
    GC_RememberValue(boundSelf);
    GC_Remember(staticObject, false);
    return true;
}

QXObjectBase* CScriptRef::BoundSelf() const
{
    return boundSelf.Kind() == VALUE_OBJECT ? boundSelf.pObj : nullptr;
}

void CScriptRef::SetBoundSelf(QXObjectBase* self)
{
    RValue_Release(&boundSelf);
    if (!self) {
        RValue_SetUnset(&boundSelf);
        return;
    }
    boundSelf.pObj = self;
    boundSelf.flags = 0;
    boundSelf.kind = VALUE_OBJECT;
    GC_WriteBarrier(this, self);
}

void Method_Create(RValue* value, CompiledFunction function, QXObjectBase* boundSelf)
{
    CScriptRef* method = NewMethodValue(value);
    method->function = function;
    if (boundSelf) method->SetBoundSelf(boundSelf);

    const int32_t index = function ? Script_FindByFunction(function) : -1;
    CScript* script = index >= 0 ? Script_Get(index) : nullptr;
    if (!script) return;
    method->scriptName = Script_GetName(index);
    if (script->codeIndex < 0) method->flags |= OBJFLAG_CONSTRUCTOR;
    if (!script->staticObject) {
        script->staticObject = Script_NewStaticObject();
        script->staticObject->className = method->scriptName;
    }
    method->staticObject = script->staticObject;
    GC_WriteBarrier(method, method->staticObject);
}

void Method_CreateUnbound(RValue* value)
{
    NewMethodValue(value);
}

void Method_CreateNative(RValue* value, BuiltinRoutine routine)
{
    NewMethodValue(value)->routine = routine;
}

void Method_ToString(RValue* result, QXObjectBase* method)
{
    const char* name = method && method->kind == OBJECT_KIND_METHOD ? AsScriptRef(method)->scriptName : nullptr;
    if (!name || !*name) {
        RValue_SetString(result, "function");
        return;
    }
    std::string text = "function ";
    text += name;
    RValue_SetString(result, text.c_str());
}

RValue* Method_CallWithSelf(QXObjectBase* method, QXObjectBase* self, QXObjectBase* other, RValue* result,
                            int argc, RValue** args)
{
    CScriptRef* ref = AsScriptRef(method);
    RValue_Release(result);
    if (ref->function) return ref->function(self, other, result, argc, args);
    std::vector<RValue> copies;
    copies.reserve(size_t(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i) copies.emplace_back(*args[i]);
    CallWithoutCompiled(ref, self, other, result, argc, copies.data());
    return result;
}

void Object_AddNativeMethod(QXObjectBase* object, const char* name, BuiltinRoutine routine, int32_t attribute)
{
    if (!object->IsExtensible()) return;
    RValue method;
    Method_CreateNative(&method, routine);
    object->AddValue(name, method, attribute);
}

void Method_ToStringRoutine(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    Method_ToString(result, reinterpret_cast<QXObjectBase*>(self));
}

void Struct_ToStringRoutine(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    auto* object = reinterpret_cast<QXObjectBase*>(self);
    if (!object) {
        RValue_SetString(result, "null");
        return;
    }
    Struct_ToText(result, object);
}
