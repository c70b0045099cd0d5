#include "engine/object/object_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_hooks.h"
#include "engine/object/struct_text.h"

namespace {

// Plain objects made by a test and disposed (pooled) at its end.
class ObjectBaseTest : public testing::Test {
protected:
    QXObjectBase* NewStruct()
    {
        QXObjectBase* object = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
        m_objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        for (QXObjectBase* object : m_objects) GC_DisposeObject(object, false);
    }

    std::vector<QXObjectBase*> m_objects;
};

int32_t Id(const char* name)
{
    return Variable_FindOrAddInstanceName(name);
}

std::string Text(const RValue& v)
{
    return v.Kind() == VALUE_STRING && v.pRefString->text ? v.pRefString->text : "<not text>";
}

std::string ToText(QXObjectBase* object)
{
    RValue result;
    Struct_ToText(&result, object);
    std::string text = Text(result);
    return text;
}

RValue* Getter(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

} // namespace

// Reads see the own map, then the direct prototype's map only; writes never
// touch the prototype.
TEST_F(ObjectBaseTest, VariableLookupGoesOneLevelUpThePrototypeChain)
{
    QXObjectBase* grand = NewStruct();
    QXObjectBase* parent = NewStruct();
    QXObjectBase* child = NewStruct();
    parent->prototype = grand;
    child->prototype = parent;
    grand->AddReal("lkOnlyGrand", 7, 0);
    parent->AddString("lkInherited", "from parent", 6);

    // Read of an inherited property answers the prototype's own cell.
    EXPECT_EQ(child->GetVarRef(Id("lkInherited")), parent->FindSlot(Id("lkInherited")));

    // A property only two levels up is not found: an unset own cell appears.
    RValue* unseen = child->GetVarRef(Id("lkOnlyGrand"));
    EXPECT_EQ(unseen->Kind(), VALUE_UNSET);
    EXPECT_EQ(child->FindSlot(Id("lkOnlyGrand")), unseen);
    EXPECT_FALSE(child->HasProperty("lkOnlyGrand"));
    EXPECT_TRUE(grand->HasProperty("lkOnlyGrand"));

    // A write shadows the inherited value with a counted own copy.
    RValue* inheritedCell = parent->FindSlot(Id("lkInherited"));
    RValue* own = child->GetVarRefForWrite(Id("lkInherited"));
    ASSERT_NE(own, inheritedCell);
    EXPECT_EQ(Text(*own), "from parent");
    EXPECT_EQ(own->flags, 6u);
    EXPECT_EQ(own->pRefString, inheritedCell->pRefString);
    EXPECT_EQ(inheritedCell->pRefString->refCount, 2);
    own->AssignValue(RValue(5));
    EXPECT_EQ(Text(*parent->FindSlot(Id("lkInherited"))), "from parent");
    EXPECT_EQ(child->GetVarRef(Id("lkInherited")), own);
    EXPECT_EQ(inheritedCell->pRefString->refCount, 1);
}

TEST_F(ObjectBaseTest, PrototypeWithoutMapReadsAsEmpty)
{
    QXObjectBase* parent = NewStruct();
    QXObjectBase* child = NewStruct();
    child->prototype = parent;
    EXPECT_EQ(child->GetVarRef(Id("pmAnything"))->Kind(), VALUE_UNSET);
    EXPECT_EQ(child->GetVarRefForWrite(Id("pmOther"))->Kind(), VALUE_UNSET);
    EXPECT_EQ(parent->propertyMap, nullptr);
}

TEST_F(ObjectBaseTest, NamedAddsStoreTheirValueAndAreIgnoredOnClosedObjects)
{
    QXObjectBase* target = NewStruct();
    struct Case {
        const char* name;
        std::function<void(QXObjectBase*, const char*)> add;
        uint32_t kind;
        double real; // payload of real and bool kinds
    };
    const Case cases[] = {
        {"addInt", [](QXObjectBase* o, const char* n) { o->AddInt(n, -3, 4); }, VALUE_REAL, -3},
        {"addReal", [](QXObjectBase* o, const char* n) { o->AddReal(n, 2.5, 4); }, VALUE_REAL, 2.5},
        {"addBoolTrue", [](QXObjectBase* o, const char* n) { o->AddBool(n, true, 4); }, VALUE_BOOL, 1},
        {"addBoolFalse", [](QXObjectBase* o, const char* n) { o->AddBool(n, false, 4); }, VALUE_BOOL, 0},
        {"addString", [](QXObjectBase* o, const char* n) { o->AddString(n, "s", 4); }, VALUE_STRING, 0},
        {"addValue", [](QXObjectBase* o, const char* n) { o->AddValue(n, RValue(9), 4); }, VALUE_REAL, 9},
        {"addObject", [target](QXObjectBase* o, const char* n) { o->AddObject(n, target, 4); }, VALUE_OBJECT, 0},
        {"addPointer", [](QXObjectBase* o, const char* n) { o->AddPointer(n, &n, 4 | RVFLAG_OWNED); }, VALUE_PTR,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXObjectBase* open = NewStruct();
        open->AddString(c.name, "old", 0); // replaced, and released, by the add
        c.add(open, c.name);
        RValue* stored = open->FindSlotByName(c.name);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Kind(), c.kind);
        EXPECT_EQ(stored->flags, 4u); // a pointer never becomes owned
        if (c.kind == VALUE_REAL || c.kind == VALUE_BOOL) {
            EXPECT_EQ(stored->val, c.real);
        }

        QXObjectBase* closed = NewStruct();
        closed->flags &= ~OBJFLAG_EXTENSIBLE;
        c.add(closed, c.name);
        EXPECT_EQ(closed->propertyMap, nullptr);
        EXPECT_FALSE(closed->HasProperty(c.name));
    }
}

// The new text is made before the old one is released, so a text taken from
// the property itself stays readable.
TEST_F(ObjectBaseTest, AddStringFromItsOwnOldText)
{
    QXObjectBase* object = NewStruct();
    object->AddString("selfText", "same words", 0);
    object->AddString("selfText", object->FindSlotByName("selfText")->pRefString->text, 2);
    EXPECT_EQ(Text(*object->FindSlotByName("selfText")), "same words");
    object->AddValue("selfText", *object->FindSlotByName("selfText"), 1);
    EXPECT_EQ(Text(*object->FindSlotByName("selfText")), "same words");
    EXPECT_EQ(object->FindSlotByName("selfText")->pRefString->refCount, 1);
}

TEST_F(ObjectBaseTest, ByNameLookupsOfUnknownNames)
{
    QXObjectBase* object = NewStruct();
    EXPECT_EQ(object->FindSlotByName("neverNamedAnywhere"), nullptr);
    EXPECT_FALSE(object->HasProperty("neverNamedAnywhere"));
    EXPECT_EQ(Variable_FindName("neverNamedAnywhere"), -1);
    RValue* made = object->GetSlotByName("namedByGetSlot");
    EXPECT_EQ(made->Kind(), VALUE_UNSET);
    EXPECT_EQ(object->FindSlotByName("namedByGetSlot"), made);
}

TEST_F(ObjectBaseTest, SlotArrayHoldsTheIdsItCoversAndTheMapTheRest)
{
    QXObjectBase* object = QXObjectBase_Alloc(4, VALUE_UNDEFINED, OBJECT_KIND_PLAIN, true);
    m_objects.push_back(object);
    ASSERT_NE(object->slots, nullptr);
    EXPECT_EQ(object->GetSlot(2), &object->slots[2]);
    EXPECT_EQ(object->GetSlotDirect(3), &object->slots[3]);
    EXPECT_EQ(object->slots[3].Kind(), VALUE_UNDEFINED);
    // A user id lies beyond the slots and is kept in the map.
    EXPECT_EQ(object->GetSlotDirect(Id("beyondSlots")), nullptr);
    RValue* cell = object->GetSlot(Id("beyondSlots"));
    EXPECT_EQ(object->GetSlotDirect(Id("beyondSlots")), cell);
}

TEST_F(ObjectBaseTest, AddAccessorMakesAPropertyObjectEvenWhenClosed)
{
    QXObjectBase* object = NewStruct();
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    object->AddAccessor("acc", false, Getter, nullptr, 0);
    object->AddAccessor("accStatic", true, Getter, Getter, 1);
    struct Case {
        const char* name;
        QXObjectBase* holder;
        PropertyRoutine setter;
        uint32_t attribute;
    };
    const Case cases[] = {{"acc", object, nullptr, 0}, {"accStatic", nullptr, Getter, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue* value = object->FindSlotByName(c.name);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->Kind(), VALUE_OBJECT);
        EXPECT_EQ(value->flags, c.attribute);
        QXObjectBase* property = value->pObj;
        m_objects.push_back(property);
        EXPECT_EQ(property->kind, OBJECT_KIND_PROPERTY);
        EXPECT_STREQ(property->className, "Property");
        EXPECT_EQ(property->FindSlot(0)->ptr, c.holder);
        EXPECT_EQ(property->FindSlot(1)->ptr, reinterpret_cast<void*>(Getter));
        EXPECT_EQ(property->FindSlot(2)->ptr, reinterpret_cast<void*>(c.setter));
    }
}

TEST_F(ObjectBaseTest, CopyPropertiesMakesCountedCopiesInOwnCells)
{
    QXObjectBase* source = NewStruct();
    QXObjectBase* inner = NewStruct();
    source->AddString("cpText", "shared", 7);
    source->AddReal("cpReal", 1.5, 0);
    source->AddObject("cpObject", inner, 0);
    source->GetVarRef(Id("cpUnset"));

    QXObjectBase* copy = NewStruct();
    copy->GetVarRef(Id("cpDropped"));
    copy->CopyProperties(source);
    EXPECT_EQ(copy->propertyMap->count, source->propertyMap->count);
    EXPECT_EQ(copy->FindSlot(Id("cpDropped")), nullptr);
    for (const char* name : {"cpText", "cpReal", "cpObject", "cpUnset"}) {
        SCOPED_TRACE(name);
        RValue* mine = copy->FindSlot(Id(name));
        RValue* theirs = source->FindSlot(Id(name));
        ASSERT_NE(mine, nullptr);
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(std::memcmp(mine, theirs, sizeof(RValue)), 0);
    }
    EXPECT_EQ(source->FindSlot(Id("cpText"))->pRefString->refCount, 2);
}

TEST_F(ObjectBaseTest, StructText)
{
    QXObjectBase* plain = NewStruct();
    plain->GetVarRef(Id("stNeverSet")); // unset cells are skipped
    QXObjectBase* one = NewStruct();
    one->AddReal("stHalf", 2.5, 0);
    QXObjectBase* undef = NewStruct();
    undef->AddValue("stUndef", RValue(), 0);
    QXObjectBase* self = NewStruct();
    self->AddObject("stSelf", self, 0);
    QXObjectBase* proto = NewStruct();
    proto->AddInt("stX", 1, 0);
    QXObjectBase* derived = NewStruct();
    derived->prototype = proto;
    QXObjectBase* text = NewStruct();
    text->AddString("stText", "hi", 0);

    struct Case {
        const char* name;
        QXObjectBase* object;
        const char* expected;
    };
    const Case cases[] = {
        {"no entries", plain, "{  }"},
        {"real", one, "{ stHalf : 2.50 }"},
        {"undefined", undef, "{ stUndef : undefined }"},
        {"holds itself", self, "{ stSelf : \"Warning: recursive struct found\" }"},
        {"only inherited", derived, "{ , stX : 1 }"},
        {"string", text, "{ stText : hi }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToText(c.object), c.expected);
    }
}

TEST_F(ObjectBaseTest, StructTextOfANestedStructOlderThanItsHolder)
{
    QXObjectBase* inner = NewStruct();
    QXObjectBase* outer = NewStruct();
    outer->AddObject("stInner", inner, 0);
    outer->visitMark = 5;
    inner->visitMark = 4;
    EXPECT_EQ(ToText(outer), "{ stInner : {  } }");
    inner->visitMark = 5;
    EXPECT_EQ(ToText(outer), "{ stInner : \"Warning: recursive struct found\" }");
}

TEST_F(ObjectBaseTest, PooledObjectComesBackClean)
{
    QXObjectBase* used = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_ACCESSOR, false);
    QXObjectBase* other = NewStruct();
    used->className = "Used";
    used->prototype = other;
    used->outerLink = other;
    used->getOwnPropertyHook = JS_StdGetOwnProperty;
    used->defineOwnPropertyHook = JS_StdDefineOwnProperty;
    used->deletePropertyHook = JS_StdDeleteProperty;
    used->flags |= OBJFLAG_DISPOSED;
    used->AddString("poolText", "x", 0);
    GC_DisposeObject(used, false);
    EXPECT_EQ(used->tableSlot, -1);

    QXObjectBase* reused = QXObjectBase_Alloc(3, VALUE_UNDEFINED, OBJECT_KIND_ACCESSOR, true);
    m_objects.push_back(reused);
    ASSERT_EQ(reused, used);
    EXPECT_EQ(reused->kind, OBJECT_KIND_ACCESSOR);
    EXPECT_EQ(reused->className, nullptr);
    EXPECT_EQ(reused->prototype, nullptr);
    EXPECT_EQ(reused->outerLink, nullptr);
    EXPECT_EQ(reused->nextLink, nullptr);
    EXPECT_EQ(reused->getOwnPropertyHook, nullptr);
    EXPECT_EQ(reused->defineOwnPropertyHook, nullptr);
    EXPECT_EQ(reused->deletePropertyHook, nullptr);
    EXPECT_EQ(reused->flags, OBJFLAG_EXTENSIBLE);
    EXPECT_EQ(reused->propertyMap, nullptr);
    EXPECT_FALSE(reused->HasProperty("poolText"));
    ASSERT_NE(reused->slots, nullptr);
    EXPECT_EQ(reused->slotCount, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reused->slots[i].Kind(), VALUE_UNDEFINED);
    ASSERT_GE(reused->tableSlot, 0);
    EXPECT_EQ(GC_GetObjectTable()->entries[reused->tableSlot], reused);
    EXPECT_EQ(reused->gcGeneration, GC_GetCurrentGeneration());
}

TEST_F(ObjectBaseTest, DestructionReleasesCellsAndSlots)
{
    auto* object = new QXObjectBase(2, VALUE_UNSET);
    object->slots = static_cast<RValue*>(MemoryManager::Alloc(2 * sizeof(RValue), __FILE__, __LINE__, true));
    RValue shared;
    RValue_NewString(&shared, "kept");
    RValue::CopyConstruct(&object->slots[0], &shared);
    object->slots[1].kind = VALUE_UNDEFINED;
    object->AddValue("dtText", shared, 0);
    EXPECT_EQ(shared.pRefString->refCount, 3);
    delete object;
    EXPECT_EQ(shared.pRefString->refCount, 1);
}
