#include "engine/object/builtin_class.h"

#include <algorithm>
#include <vector>

#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"

namespace {

QXObjectBase* g_objectPrototype = nullptr;

std::vector<QXObjectBase**>& Remembered()
{
    static std::vector<QXObjectBase**> remembered;
    return remembered;
}

void SetStandardHooks(QXObjectBase* object)
{
    object->getOwnPropertyHook = JS_StdGetOwnProperty;
    object->defineOwnPropertyHook = JS_StdDefineOwnProperty;
    object->deletePropertyHook = JS_StdDeleteProperty;
}

QXObjectBase* NewPrototype(const char* className)
{
    QXObjectBase* prototype = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    prototype->className = className;
    prototype->getOwnPropertyHook = JS_StdGetOwnProperty;
    Object_AddNativeMethod(prototype, "toString", Struct_ToStringRoutine, TOSTRING_ATTRIBUTES);
    GC_AddRoot(prototype);
    return prototype;
}

} // namespace

void JS_InitGenericObject(QXObjectBase* object)
{
    if (!g_objectPrototype) {
        g_objectPrototype = NewPrototype("[[Object]]");
        SharedObject_Remember(&g_objectPrototype);
    }
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->className = "Object";
    SetStandardHooks(object);
    object->prototype = g_objectPrototype;
    GC_WriteBarrier(object, g_objectPrototype);
}

void Object_SetupBuiltinClass(QXObjectBase* object, QXObjectBase** sharedPrototype, const char* className,
                              const char* prototypeClassName, const ObjectAccessorEntry* accessors,
                              int32_t accessorCount)
{
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->className = className;
    SetStandardHooks(object);
    if (!*sharedPrototype) {
        QXObjectBase* prototype = NewPrototype(prototypeClassName);
        for (int32_t i = 0; i < accessorCount; ++i) {
            prototype->AddAccessor(accessors[i].name, true, accessors[i].getter, accessors[i].setter, 0);
        }
        *sharedPrototype = prototype;
        SharedObject_Remember(sharedPrototype);
    }
    object->prototype = *sharedPrototype;
    GC_WriteBarrier(object, *sharedPrototype);
}

void SharedObject_Remember(QXObjectBase** variable)
{
    std::vector<QXObjectBase**>& remembered = Remembered();
    if (std::find(remembered.begin(), remembered.end(), variable) == remembered.end()) remembered.push_back(variable);
}

void SharedObjects_Forget()
{
    for (QXObjectBase** variable : Remembered()) *variable = nullptr;
    Remembered().clear();
}
