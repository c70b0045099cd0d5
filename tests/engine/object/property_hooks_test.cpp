#include "engine/object/property_hooks.h"

#include <gtest/gtest.h>

#include "engine/core/variable_names.h"
#include "engine/object/array_objects.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "script_object_fixture.h"

namespace {

class PropertyHooksTest : public ScriptObjectTest {
protected:
    QXObjectBase* NewObject()
    {
        RValue holder;
        QXObjectBase* object = JS_CreateObject(&holder);
        GC_RegisterRoot(object);
        return object;
    }
    static RValue Attributed(RValue value, uint32_t attributes)
    {
        value.flags = attributes;
        return value;
    }
    static RValue Own(QXObjectBase* object, const char* name)
    {
        RValue view;
        JS_StdGetOwnProperty(object, &view, name);
        RValue copy(view.Kind() == VALUE_UNSET ? Unset() : view);
        RValue_SetUnset(&view);
        return copy;
    }
};

constexpr uint32_t kAll = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

} // namespace

TEST_F(PropertyHooksTest, DefineOnAClosedObjectIsRejectedAndChangesNothing)
{
    QXObjectBase* object = NewObject();
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    RValue value = Attributed(Real(1), kAll);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phClosed", &value, false), 0);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phClosed", &value, true), 2);
    EXPECT_EQ(Own(object, "phClosed").Kind(), uint32_t(VALUE_UNSET));
}

TEST_F(PropertyHooksTest, AnUndefinedPropertyCountsAsAbsent)
{
    QXObjectBase* object = NewObject();
    object->AddValue("phUndefined", RValue(), 0); // neither writable nor configurable
    RValue value = Attributed(Real(5), kAll);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phUndefined", &value, false), 1);
    const RValue stored = Own(object, "phUndefined");
    EXPECT_EQ(stored.val, 5.0);
    EXPECT_EQ(stored.flags, kAll);
}

TEST_F(PropertyHooksTest, NonConfigurablePropertiesKeepTheirValue)
{
    QXObjectBase* object = NewObject();
    object->AddReal("phFixed", 1, 0);
    RValue same = Attributed(Real(1), 0);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phFixed", &same, false), 1);
    RValue other = Attributed(Real(2), 0);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phFixed", &other, false), 0);
    RValue writable = Attributed(Real(1), RVFLAG_WRITABLE);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phFixed", &writable, true), 2);
    RValue configurable = Attributed(Real(1), RVFLAG_CONFIGURABLE);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phFixed", &configurable, false), 0);
    EXPECT_EQ(Own(object, "phFixed").val, 1.0);

    // Writable but not configurable: a new value is accepted.
    object->AddReal("phWritable", 1, RVFLAG_WRITABLE);
    RValue next = Attributed(Real(3), RVFLAG_WRITABLE);
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phWritable", &next, false), 1);
    EXPECT_EQ(Own(object, "phWritable").val, 3.0);
}

// Data to accessor: enumerable and configurable stay only where the old
// attributes had them too.
TEST_F(PropertyHooksTest, DataToAccessorKeepsOnlySharedBits)
{
    QXObjectBase* object = NewObject();
    object->AddReal("phData", 1, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    RValue accessor;
    accessor.pObj = JS_CreateNativeAccessor(nullptr, nullptr);
    accessor.kind = VALUE_OBJECT;
    accessor.flags = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE;
    EXPECT_EQ(JS_StdDefineOwnProperty(object, "phData", &accessor, false), 1);
    const RValue stored = Own(object, "phData");
    EXPECT_EQ(stored.pObj, accessor.pObj);
    EXPECT_EQ(stored.flags, uint32_t(RVFLAG_CONFIGURABLE));

    RValue another = accessor;
    another.pObj = JS_CreateNativeAccessor(nullptr, nullptr);
    EXPECT_EQ(Raised([&] { JS_StdDefineOwnProperty(object, "phData", &another, false); }),
              "these are both accessors i guess??");
}

TEST_F(PropertyHooksTest, DeletingAnArrayElementLeavesUndefined)
{
    RValue array;
    ASSERT_TRUE(JS_CreateArray(&array, 0));
    GC_RegisterRoot(array.pObj);
    QXObjectBase* store = Array_GetStore(array.pObj);
    for (int32_t i = 0; i < 5; ++i) JS_ArrayStoreElement(store, i, Real(i + 10));

    RValue gone;
    JS_StdDeleteProperty(array.pObj, &gone, "3", false);
    EXPECT_EQ(gone.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(gone.val, 1.0);
    EXPECT_EQ(store->slots[3].Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(store->slotCount, 5u);
    JS_StdDeleteProperty(array.pObj, &gone, "7", false);
    EXPECT_EQ(gone.val, 0.0);
}

TEST_F(PropertyHooksTest, DeleteHonoursConfigurable)
{
    QXObjectBase* object = NewObject();
    object->AddReal("phGone", 1, RVFLAG_CONFIGURABLE);
    object->AddReal("phStays", 1, 0);
    RValue answer;
    JS_StdDeleteProperty(object, &answer, "phGone", false);
    EXPECT_EQ(answer.val, 1.0);
    EXPECT_EQ(Own(object, "phGone").Kind(), uint32_t(VALUE_UNSET));
    JS_StdDeleteProperty(object, &answer, "phStays", false);
    EXPECT_EQ(answer.val, 0.0);
    EXPECT_EQ(Raised([&] { JS_StdDeleteProperty(object, &answer, "phStays", true); }),
              "Trying to delete a non-configurable variable in a strict mode script.");
    JS_StdDeleteProperty(object, &answer, "phNeverNamed", false);
    EXPECT_EQ(answer.val, 1.0);
}

TEST_F(PropertyHooksTest, SameValue)
{
    QXObjectBase* object = NewObject();
    struct Case {
        const char* name;
        RValue a;
        RValue b;
        bool same;
    };
    const Case cases[] = {
        {"equal bools", OfKind(VALUE_BOOL, 0), OfKind(VALUE_BOOL, 0), false},
        {"equal texts in two blocks", Str("same text"), Str("same text"), true},
        {"other texts", Str("a"), Str("b"), false},
        {"reals", Real(2), Real(2), true},
        {"real and int32", Real(2), OfKind(VALUE_INT32, 2), false},
        {"undefined", RValue(), RValue(), true},
        {"null", OfKind(VALUE_NULL), OfKind(VALUE_NULL), true},
        {"one object", ObjectValue(object), ObjectValue(object), true},
        {"two objects", ObjectValue(object), ObjectValue(NewObject()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JS_SameValue(c.a, c.b), c.same);
    }
}

// Reads of arbitrary names neither make a map nor grow the name list.
TEST_F(PropertyHooksTest, TheGetHookMakesNoMapAndNoName)
{
    QXObjectBase* object = NewStruct();
    RValue out;
    JS_StdGetOwnProperty(object, &out, "phNameNobodyEverUsed");
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(object->propertyMap, nullptr);
    EXPECT_EQ(Variable_FindName("phNameNobodyEverUsed"), -1);
}

TEST_F(PropertyHooksTest, CanPut)
{
    QXObjectBase* prototype = NewObject();
    prototype->AddReal("phInheritedFixed", 1, 0);
    prototype->AddReal("phInheritedOpen", 1, RVFLAG_WRITABLE);
    QXObjectBase* object = NewObject();
    object->prototype = prototype;
    object->AddReal("phOwnFixed", 1, 0);
    object->AddReal("phOwnOpen", 1, RVFLAG_WRITABLE);
    object->AddObject("phNoSetter", JS_CreateNativeAccessor(nullptr, nullptr), 0);
    object->AddObject("phSetter", JS_CreateNativeAccessor(nullptr, [](RValue*, CInstance*, CInstance*, int32_t,
                                                                       RValue*) {}), 0);
    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"phOwnFixed", false},       {"phOwnOpen", true},       {"phNoSetter", false},
        {"phSetter", true},          {"phInheritedFixed", false}, {"phInheritedOpen", true},
        {"phNowhere", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JS_CanPut(object, c.name), c.allowed);
    }
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(object, "phNowhere"));
}
