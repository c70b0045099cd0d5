#include "engine/object/builtin_class.h"

#include <gtest/gtest.h>

#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_free.h"
#include "engine/object/property_hooks.h"

namespace {

RValue* Get(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

const ObjectAccessorEntry kAccessors[] = {
    {"bcWidth", Get, Get},
    {"bcHeight", Get, nullptr},
};

} // namespace

// The shared prototype is made once, rooted, and carries one static
// accessor per entry; every object of the class links to it.
TEST(BuiltinClass, SharedPrototypeIsMadeOnceAndRooted)
{
    auto* root = new GCObjectContainer();
    GC_SetRootContainer(root);
    QXObjectBase* shared = nullptr;
    QXObjectBase* first = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* second = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    first->flags = 0;
    Object_SetupBuiltinClass(first, &shared, "NineSlice", "NineSlicePrototype", kAccessors, 2);
    ASSERT_NE(shared, nullptr);
    QXObjectBase* made = shared;
    Object_SetupBuiltinClass(second, &shared, "NineSlice", "NineSlicePrototype", kAccessors, 2);
    EXPECT_EQ(shared, made);

    for (QXObjectBase* object : {first, second}) {
        EXPECT_TRUE(object->IsExtensible());
        EXPECT_STREQ(object->className, "NineSlice");
        EXPECT_EQ(object->prototype, shared);
        EXPECT_EQ(object->getOwnPropertyHook, JS_StdGetOwnProperty);
        EXPECT_EQ(object->defineOwnPropertyHook, JS_StdDefineOwnProperty);
        EXPECT_EQ(object->deletePropertyHook, JS_StdDeleteProperty);
    }
    EXPECT_STREQ(shared->className, "NineSlicePrototype");
    EXPECT_EQ(shared->prototype, nullptr);
    EXPECT_EQ(shared->getOwnPropertyHook, JS_StdGetOwnProperty);
    EXPECT_EQ(shared->defineOwnPropertyHook, nullptr);
    EXPECT_NE(root->members->FindIndex(shared), -1);
    for (const ObjectAccessorEntry& entry : kAccessors) {
        SCOPED_TRACE(entry.name);
        RValue* value = shared->FindSlotByName(entry.name);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->Kind(), VALUE_OBJECT);
        EXPECT_EQ(value->flags, 0u);
        EXPECT_EQ(value->pObj->kind, OBJECT_KIND_PROPERTY);
        EXPECT_EQ(value->pObj->FindSlot(0)->ptr, nullptr); // static: no holder
        EXPECT_EQ(value->pObj->FindSlot(2)->ptr, reinterpret_cast<void*>(entry.setter));
        // Reads through an object of the class reach the prototype's cell.
        EXPECT_EQ(first->GetVarRef(Variable_FindName(entry.name)), value);
    }

    GC_RemoveRoot(shared);
    GC_SetRootContainer(nullptr);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) Generation_Reset(GC_GetGeneration(g));
    for (const ObjectAccessorEntry& entry : kAccessors) GC_DisposeObject(shared->FindSlotByName(entry.name)->pObj, false);
    for (QXObjectBase* object : {first, second, shared, static_cast<QXObjectBase*>(root)}) {
        GC_DisposeObject(object, false);
    }
}

TEST(BuiltinClass, GenericObjectsShareTheObjectPrototype)
{
    QXObjectBase* a = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    QXObjectBase* b = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    JS_InitGenericObject(a);
    JS_InitGenericObject(b);
    EXPECT_STREQ(a->className, "Object");
    ASSERT_NE(a->prototype, nullptr);
    EXPECT_EQ(a->prototype, b->prototype);
    EXPECT_STREQ(a->prototype->className, "[[Object]]");
    EXPECT_EQ(a->getOwnPropertyHook, JS_StdGetOwnProperty);
    GC_DisposeObject(a, false);
    GC_DisposeObject(b, false);
}
