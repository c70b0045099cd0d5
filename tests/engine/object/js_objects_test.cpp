#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object/array_objects.h"
#include "engine/object/js_arguments.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_functions.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "script_object_fixture.h"

namespace {

constexpr uint32_t kAll = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

void Nothing(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

class JSObjectsTest : public ScriptObjectTest {
protected:
    QXObjectBase* NewObject()
    {
        RValue holder;
        QXObjectBase* object = JS_CreateObject(&holder);
        GC_RegisterRoot(object);
        return object;
    }
    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, QXObjectBase* self = nullptr)
    {
        RValue result;
        routine(&result, reinterpret_cast<CInstance*>(self), nullptr, int32_t(args.size()), args.data());
        if (result.Kind() == VALUE_OBJECT && result.pObj) GC_RegisterRoot(result.pObj);
        return result;
    }
    static RValue Get(QXObjectBase* object, const char* name)
    {
        RValue out;
        JS_GetProperty(object, &out, name);
        return out;
    }
    static double Length(const RValue& array) { return Get(array.pObj, "length").val; }
};

} // namespace

TEST_F(JSObjectsTest, OwnPropertyDescriptors)
{
    QXObjectBase* object = NewObject();
    object->AddValue("doUndefined", RValue(), kAll);
    object->AddReal("doValue", 3, RVFLAG_ENUMERABLE | RVFLAG_WRITABLE);
    EXPECT_EQ(Call(F_JS_Object_getOwnPropertyDescriptor, {ObjectValue(object), Str("doUndefined")}).Kind(),
              uint32_t(VALUE_UNDEFINED));
    RValue descriptor = Call(F_JS_Object_getOwnPropertyDescriptor, {ObjectValue(object), Str("doValue")});
    ASSERT_EQ(descriptor.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(descriptor.pObj, "value").val, 3.0);
    EXPECT_EQ(Get(descriptor.pObj, "writable").val, 1.0);
    EXPECT_EQ(Get(descriptor.pObj, "enumerable").val, 1.0);
    EXPECT_EQ(Get(descriptor.pObj, "configurable").val, 0.0);
    EXPECT_EQ(Raised([] { Call(F_JS_Object_getOwnPropertyDescriptor, {Real(1)}); }), "NoMessage");
}

TEST_F(JSObjectsTest, ToPropertyDescriptor)
{
    RValue getter = ObjectValue(JS_CreateNativeFunction(Nothing, 0, false));
    GC_RegisterRoot(getter.pObj);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, RValue>> fields;
        int32_t answer;
    };
    const Case cases[] = {
        {"get 5", {{"get", Real(5)}}, 1},
        {"value and callable get", {{"value", Real(1)}, {"get", getter}}, 1},
        {"writable and get", {{"writable", OfKind(VALUE_BOOL, 0)}, {"get", getter}}, 1},
        {"get undefined", {{"get", RValue()}, {"enumerable", OfKind(VALUE_BOOL, 0x3FF0000000000000)}}, 0},
        {"data", {{"value", Real(2)}, {"writable", Real(1)}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXObjectBase* descriptor = NewObject();
        for (const auto& [name, value] : c.fields) descriptor->AddValue(name, value, kAll);
        RValue property;
        EXPECT_EQ(ToPropertyDescriptor(&property, ObjectValue(descriptor)), c.answer);
    }
    QXObjectBase* lazy = NewObject();
    lazy->AddValue("get", RValue(), kAll);
    RValue property;
    ASSERT_EQ(ToPropertyDescriptor(&property, ObjectValue(lazy)), 0);
    ASSERT_EQ(property.Kind(), uint32_t(VALUE_OBJECT));
    ASSERT_EQ(property.pObj->kind, OBJECT_KIND_ACCESSOR);
    EXPECT_EQ(property.pObj->slots[0].Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(ToPropertyDescriptor(&property, Real(1)), 1);
}

TEST_F(JSObjectsTest, KeysListOnlyEnumerableNames)
{
    QXObjectBase* object = NewObject();
    object->AddReal("knA", 1, kAll);
    object->AddReal("knB", 2, kAll);
    object->AddReal("knHidden", 3, RVFLAG_WRITABLE);
    object->AddReal("[[Internal]]", 4, kAll);
    RValue keys = Call(F_JS_Object_keys, {ObjectValue(object)});
    RValue names = Call(F_JS_Object_getOwnPropertyNames, {ObjectValue(object)});
    ASSERT_EQ(keys.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_STREQ(keys.pObj->className, "Array");
    EXPECT_EQ(Length(keys), 2.0);
    EXPECT_EQ(Length(names), 3.0);
    std::vector<std::string> listed;
    for (int i = 0; i < 3; ++i) listed.push_back(Text(Get(names.pObj, std::to_string(i).c_str())));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"knA", "knB", "knHidden"}));
}

TEST_F(JSObjectsTest, FreezeSealAndExtensibility)
{
    QXObjectBase* object = NewObject();
    object->AddReal("fzA", 1, kAll);
    EXPECT_EQ(Call(F_JS_Object_isFrozen, {ObjectValue(object)}).val, 0.0);
    Call(F_JS_Object_freeze, {ObjectValue(object)});
    EXPECT_EQ(Call(F_JS_Object_isFrozen, {ObjectValue(object)}).val, 1.0);
    EXPECT_EQ(Call(F_JS_Object_isSealed, {ObjectValue(object)}).val, 1.0);
    EXPECT_EQ(Call(F_JS_Object_isExtensible, {ObjectValue(object)}).val, 0.0);
    EXPECT_EQ(JS_FindOwnSlot(object, "fzA")->flags, uint32_t(RVFLAG_ENUMERABLE));

    QXObjectBase* sealed = NewObject();
    sealed->AddReal("fzB", 1, kAll);
    Call(F_JS_Object_seal, {ObjectValue(sealed)});
    EXPECT_EQ(Call(F_JS_Object_isSealed, {ObjectValue(sealed)}).val, 1.0);
    EXPECT_EQ(Call(F_JS_Object_isFrozen, {ObjectValue(sealed)}).val, 0.0);
}

TEST_F(JSObjectsTest, CreateWithPropertiesLeavesThePrototypeAlone)
{
    QXObjectBase* prototype = NewObject();
    QXObjectBase* list = NewObject();
    QXObjectBase* describeA = NewObject();
    describeA->AddReal("value", 1, kAll);
    describeA->AddBool("enumerable", true, kAll);
    list->AddObject("crA", describeA, kAll);
    RValue made = Call(F_JS_Object_create, {ObjectValue(prototype), ObjectValue(list)});
    ASSERT_EQ(made.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(made.pObj->prototype, prototype);
    const RValue* own = JS_FindOwnSlot(made.pObj, "crA");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->val, 1.0);
    EXPECT_EQ(own->flags, uint32_t(RVFLAG_ENUMERABLE));
    EXPECT_EQ(JS_FindOwnSlot(prototype, "crA"), nullptr);
    EXPECT_EQ(Raised([] { Call(F_JS_Object_create, {Real(1)}); }), "NoMessage");
}

TEST_F(JSObjectsTest, ObjectPrototypeRoutines)
{
    QXObjectBase* parent = NewObject();
    QXObjectBase* child = NewObject();
    child->prototype = parent;
    child->AddReal("opHidden", 1, RVFLAG_WRITABLE);
    child->AddReal("opShown", 1, kAll);
    RValue answer = Call(F_JS_ObjectPrototype_isPrototypeOf, {Real(1)}, parent);
    EXPECT_EQ(answer.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(answer.val, 0.0);
    EXPECT_EQ(Call(F_JS_ObjectPrototype_isPrototypeOf, {ObjectValue(child)}, parent).val, 1.0);
    answer = Call(F_JS_ObjectPrototype_propertyIsEnumerable, {Str("opShown")}, child);
    EXPECT_EQ(answer.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(answer.val, 1.0);
    EXPECT_EQ(Call(F_JS_ObjectPrototype_propertyIsEnumerable, {Str("opHidden")}, child).val, 0.0);
    EXPECT_EQ(Call(F_JS_ObjectPrototype_hasOwnProperty, {Str("opHidden")}, child).val, 1.0);
    EXPECT_EQ(Call(F_JS_ObjectPrototype_hasOwnProperty, {Str("opElsewhere")}, child).val, 0.0);
    EXPECT_EQ(Text(Call(F_JS_ObjectPrototype_toString, {}, child)), "[object Object]");
}

TEST_F(JSObjectsTest, TheArrayConstructor)
{
    RValue three = Call(F_JS_ArrayConstructor, {Real(3)});
    EXPECT_EQ(Length(three), 3.0);
    QXObjectBase* store = Array_GetStore(three.pObj);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(store->slots[i].Kind(), uint32_t(VALUE_UNSET)) << i;
    RValue text = Call(F_JS_ArrayConstructor, {Str("only")});
    EXPECT_EQ(Length(text), 1.0);
    EXPECT_EQ(Text(Get(text.pObj, "0")), "only");
    EXPECT_EQ(Length(Call(F_JS_ArrayConstructor, {Real(1), Real(2)})), 2.0);
    EXPECT_EQ(three.pObj->prototype, g_JSArrayPrototype);

    for (double bad : {3.5, -1.0, 4294967296.0, double(ARRAY_OBJECT_MAX_ELEMENTS + 1)}) {
        SCOPED_TRACE(bad);
        const std::string raised = Raised([&] { Call(F_JS_ArrayConstructor, {Real(bad)}); });
        EXPECT_EQ(raised.rfind("Unable to find a handler for exception ", 0), 0u) << raised;
        EXPECT_NE(raised.find("RangeError"), std::string::npos) << raised;
    }
}

TEST_F(JSObjectsTest, LengthResizesTheStore)
{
    RValue array = Call(F_JS_ArrayConstructor, {Str("a"), Str("b"), Str("c")});
    QXObjectBase* store = Array_GetStore(array.pObj);
    RefString* dropped = store->slots[2].pRefString;
    dropped->Inc();
    const int32_t before = dropped->refCount;
    JS_CallSetter(array.pObj, Real(1), *JS_FindOwnSlot(array.pObj, "length"));
    EXPECT_EQ(Length(array), 1.0);
    EXPECT_EQ(dropped->refCount, before - 1);
    dropped->Release();

    JS_CallSetter(array.pObj, Real(5), *JS_FindOwnSlot(array.pObj, "length"));
    EXPECT_EQ(Length(array), 5.0);
    EXPECT_EQ(store->slots[4].Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Text(store->slots[0]), "a");
}

TEST_F(JSObjectsTest, ElementsReadAndWrite)
{
    RValue array = Call(F_JS_ArrayConstructor, {});
    QXObjectBase* store = Array_GetStore(array.pObj);
    ASSERT_TRUE(JS_ArrayPutElement(array, Real(4), Str("four")));
    EXPECT_EQ(Length(array), 5.0);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(store->slots[i].Kind(), uint32_t(VALUE_UNDEFINED)) << i;

    RValue out = Real(7);
    EXPECT_TRUE(JS_ArrayGetElement(&out, array, Real(-1)));
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(JS_ArrayGetElement(&out, array, Real(1e300)));
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(JS_ArrayGetElement(&out, array, Real(4)));
    EXPECT_EQ(Text(out), "four");
    EXPECT_FALSE(JS_ArrayGetElement(&out, Real(1), Real(0)));

    // Digit names are elements: "01" is element 1, "" element 0.
    RValue value = Real(11);
    EXPECT_EQ(JS_DefineViaChain(array.pObj, "01", &value, false), 1);
    EXPECT_EQ(store->slots[1].val, 11.0);
    EXPECT_EQ(Get(array.pObj, "1").val, 11.0);
    EXPECT_TRUE(Array_PutByName(array.pObj, Real(12), ""));
    EXPECT_EQ(Get(array.pObj, "0").val, 12.0);
    Array_PutByName(array.pObj, Real(13), "named");
    EXPECT_EQ(Get(array.pObj, "named").val, 13.0);
}

TEST_F(JSObjectsTest, IsArray)
{
    RValue array = Call(F_JS_ArrayConstructor, {});
    RValue arguments;
    JS_CreateArgumentsObject(&arguments, nullptr, 0, nullptr, true);
    GC_RegisterRoot(arguments.pObj);
    EXPECT_EQ(Call(F_JS_ArrayIsArray, {array}).val, 1.0);
    EXPECT_EQ(Call(F_JS_ArrayIsArray, {arguments}).val, 0.0);
    EXPECT_EQ(Call(F_JS_ArrayIsArray, {}).val, 0.0);
}

// Marking reaches internal keys 0 and 1: a function's prototype slot, an
// Array's store and through it the elements, an accessor's routines.
TEST_F(JSObjectsTest, ACollectionKeepsInternalSlots)
{
    RValue function = ObjectValue(JS_CreateNativeFunction(Nothing, 0, true));
    QXObjectBase* prototypeSlot = JS_AddConstructorLink(function.pObj, 6);
    RValue array = Call(F_JS_ArrayConstructor, {});
    QXObjectBase* element = NewStruct();
    JS_ArrayPutElement(array, Real(0), ObjectValue(element));
    QXObjectBase* store = Array_GetStore(array.pObj);
    QXObjectBase* accessor = JS_CreateNativeAccessor(Nothing, Nothing);
    QXObjectBase* getter = accessor->slots[0].pObj;
    QXObjectBase* holder = NewStruct();
    holder->AddObject("gcAccessor", accessor, 0);
    for (QXObjectBase* root : {function.pObj, holder}) GC_RegisterRoot(root);

    std::vector<CWeakRef*> watched;
    for (QXObjectBase* object : {prototypeSlot, store, element, getter}) watched.push_back(Watch(object));
    QXObjectBase* dropped = NewStruct();
    CWeakRef* droppedWatch = Watch(dropped);
    GC_Collect(4);
    for (CWeakRef* weak : watched) EXPECT_TRUE(Alive(weak));
    EXPECT_FALSE(Alive(droppedWatch));
}
