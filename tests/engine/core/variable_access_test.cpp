#include "engine/core/variable_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/with_iterator.h"
#include "engine/object/interpreter.h"
#include "tests/engine/core/variable_fixture.h"
#include "engine/world/room.h"

namespace variable_test {
namespace {

constexpr int32_t kNone = ARRAY_INDEX_NONE;
constexpr int32_t kVar = 100003; // a user variable id
constexpr int32_t kOther = 100004;

std::string PointerText(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

class VariableAccessTest : public VariableTest {
protected:
    void SetUp() override
    {
        VariableTest::SetUp();
        AddObject(5, Def("oEnemy"));
        AddObject(6, Def("oBoss", 5));
        AddObject(9, Def("oLonely"));
    }

    // Object 5 with three instances holding kVar = 1, 2, 3, and a child
    // (object 6) holding 4, all in a running room.
    void MakeRoomOfEnemies()
    {
        g_RunRoom = &m_room;
        for (int i = 0; i < 3; ++i) enemies[i] = Spawn(5);
        boss = Spawn(6);
        for (int i = 0; i < 3; ++i) Set(enemies[i], kVar, Real(i + 1));
        Set(boss, kVar, Real(4));
    }

    static double ReadVar(QXObjectBase* object, int32_t id = kVar)
    {
        const RValue v = Get(object, id);
        EXPECT_EQ(v.Kind(), uint32_t(VALUE_REAL));
        return v.val;
    }

    CInstance* enemies[3] = {};
    CInstance* boss = nullptr;
};

TEST_F(VariableAccessTest, UserVariableNeverSetIsNotFoundUnlessReadForWriting)
{
    CInstance* self = Spawn(5);
    RValue result = Real(1.0);
    EXPECT_FALSE(Variable_GetValue(self, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNSET));
    ASSERT_TRUE(Variable_GetValue(self, kVar, kNone, &result, true, false));
    const RValue* stored = self->FindSlot(kVar);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(stored->pArray->length, 0);
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(result.pArray, stored->pArray);
}

TEST_F(VariableAccessTest, StructReadsFallBackToThePrototypeAndWritesShadowIt)
{
    QXObjectBase* prototype = NewStruct();
    QXObjectBase* structure = NewStruct();
    structure->prototype = prototype;
    Set(prototype, kVar, Real(7.0));
    EXPECT_EQ(ReadVar(structure), 7.0);
    ASSERT_TRUE(Set(structure, kVar, Real(8.0)));
    EXPECT_EQ(ReadVar(structure), 8.0);
    EXPECT_EQ(ReadVar(prototype), 7.0);
}

TEST_F(VariableAccessTest, InstanceBuiltInsAreMembersOnStructs)
{
    CInstance* instance = Spawn(5, 11.0f, 0.0f);
    QXObjectBase* plain = NewStruct();
    const int32_t x = Slot("x");
    RValue result;
    EXPECT_FALSE(Variable_GetValue(plain, x, kNone, &result, false, false));
    QXObjectBase* withX = NewStruct();
    withX->AddReal("x", 42.0, 0);
    EXPECT_EQ(ReadVar(instance, x), 11.0);
    EXPECT_EQ(ReadVar(withX, x), 42.0);

    // A read-only instance variable is an ordinary member of a struct.
    const int32_t imageNumber = Slot("image_number");
    ASSERT_TRUE(Set(plain, imageNumber, Real(3.0)));
    EXPECT_EQ(ReadVar(plain, imageNumber), 3.0);
    EXPECT_EQ(RaisedBy([&] { Set(instance, imageNumber, Real(3.0)); }),
              "unable to set built in variable image_number\n");
    EXPECT_EQ(ReadVar(instance, imageNumber), 0.0);
}

TEST_F(VariableAccessTest, EngineWideSlotsRunForAnyObject)
{
    static int calls = 0;
    calls = 0;
    Variable_BuiltIn_Add(
        "test_wide",
        [](QXObjectBase*, int32_t, RValue* r) {
            ++calls;
            *r = 5;
            return true;
        },
        nullptr, false);
    const int32_t wide = Slot("test_wide");
    ASSERT_GE(wide, g_BuiltinVariables.instanceMark);
    EXPECT_EQ(ReadVar(NewStruct(), wide), 5.0);
    EXPECT_EQ(ReadVar(Spawn(5), wide), 5.0);
    EXPECT_EQ(ReadVar(nullptr, wide), 5.0);
    EXPECT_EQ(calls, 3);
    // Not settable, whatever the object.
    EXPECT_EQ(RaisedBy([&] { Set(NewStruct(), wide, Real(1.0)); }), "unable to set built in variable test_wide\n");
    // A slot beyond the table is no variable.
    RValue result;
    EXPECT_FALSE(Variable_GetValue(NewStruct(), 9999, kNone, &result, false, false));
    EXPECT_EQ(RaisedBy([&] { Set(NewStruct(), 9999, Real(1.0)); }),
              "unable to set built in variable <unknown built-in variable>\n");
}

TEST_F(VariableAccessTest, ArraysAreCopiedOnWriteAcrossOwners)
{
    QXObjectBase* a = NewStruct();
    QXObjectBase* b = NewStruct();
    Array_SetCurrentOwner(reinterpret_cast<intptr_t>(a));
    ASSERT_TRUE(Set(a, kVar, Real(1.0), 0));
    ASSERT_TRUE(Set(a, kVar, Real(2.0), 1));
    RefDynamicArrayOfRValue* original = a->FindSlot(kVar)->pArray;
    {
        // b.v = a.v: both hold the one array.
        const RValue shared = Get(a, kVar);
        ASSERT_TRUE(Set(b, kVar, shared));
    }
    EXPECT_EQ(b->FindSlot(kVar)->pArray, original);
    EXPECT_EQ(original->refCount, 2);

    // b writes as its own owner: it gets a copy, a keeps its values.
    Array_SetCurrentOwner(reinterpret_cast<intptr_t>(b));
    ASSERT_TRUE(Set(b, kVar, Real(99.0), 0));
    RefDynamicArrayOfRValue* copy = b->FindSlot(kVar)->pArray;
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->items[0].val, 99.0);
    EXPECT_EQ(copy->items[1].val, 2.0);
    EXPECT_EQ(original->items[0].val, 1.0);
    EXPECT_EQ(original->refCount, 1);

    // The owner writes in place, also while another of its variables shares it.
    Array_SetCurrentOwner(reinterpret_cast<intptr_t>(a));
    {
        const RValue shared = Get(a, kVar);
        ASSERT_TRUE(Set(a, kOther, shared));
    }
    ASSERT_TRUE(Set(a, kVar, Real(5.0), 0));
    EXPECT_EQ(a->FindSlot(kVar)->pArray, original);
    EXPECT_EQ(a->FindSlot(kOther)->pArray->items[0].val, 5.0);
}

TEST_F(VariableAccessTest, ReadsThroughObjectIndexTakeTheFirstAndWritesReachAll)
{
    MakeRoomOfEnemies();
    RValue result;
    ASSERT_TRUE(Variable_GetFromTarget(5, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 1.0);
    ASSERT_TRUE(Variable_GetFromTarget(6, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 4.0);

    const RValue nine = Real(9.0);
    ASSERT_TRUE(Variable_SetOnTargetChecked(5, kVar, kNone, &nine));
    for (CInstance* instance : enemies) EXPECT_EQ(ReadVar(instance), 9.0);
    EXPECT_EQ(ReadVar(boss), 9.0); // children included

    // Built-ins go through their setters on every instance.
    const RValue depth = Real(-3.0);
    ASSERT_TRUE(Variable_SetOnTargetChecked(5, Slot("depth"), kNone, &depth));
    for (CInstance* instance : enemies) EXPECT_EQ(instance->depth, -3.0f);
}

TEST_F(VariableAccessTest, TargetsByNumber)
{
    MakeRoomOfEnemies();
    const struct {
        int32_t target;
        bool found;
        double value;
    } reads[] = {
        {TARGET_ALL, true, 1.0},   {100001, true, 2.0},         {100003, true, 4.0}, {100123, false, 0.0},
        {TARGET_NOONE, false, 0.0}, {TARGET_SELF, false, 0.0}, {TARGET_OTHER, false, 0.0},
        {TARGET_GLOBAL, false, 0.0}, {9, false, 0.0},          {77, false, 0.0},
    };
    for (const auto& c : reads) {
        RValue result;
        EXPECT_EQ(Variable_GetFromTarget(c.target, kVar, kNone, &result, false, false), c.found) << c.target;
        EXPECT_EQ(Variable_InstanceNotFound(), !c.found) << c.target;
        if (c.found) {
            EXPECT_EQ(result.val, c.value) << c.target;
        }
    }

    // noone reads as undefined and succeeds; all takes the last that has it.
    RValue result = Real(3.0);
    ASSERT_TRUE(Variable_GetSlotFromTarget(TARGET_NOONE, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    ASSERT_TRUE(Variable_GetSlotFromTarget(TARGET_ALL, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 4.0);
    ASSERT_TRUE(Variable_GetSlotFromTarget(100002, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 3.0);

    // Writes to targets that name nothing.
    const RValue one = Real(1.0);
    EXPECT_FALSE(Variable_SetOnTargetChecked(TARGET_NOONE, kVar, kNone, &one));
    EXPECT_FALSE(Variable_SetOnTargetChecked(TARGET_SELF, kVar, kNone, &one));
    EXPECT_EQ(RaisedBy([&] { Variable_SetOnTargetChecked(100123, kVar, kNone, &one); }),
              "Unable to find any instance for object index '100123'");
    EXPECT_EQ(RaisedBy([&] { Variable_SetOnTargetChecked(9, kVar, kNone, &one); }),
              "Unable to find any instance for object index '9' name 'oLonely'");
    EXPECT_EQ(RaisedBy([&] { Variable_SetOnTargetChecked(77, kVar, kNone, &one); }),
              "Unable to find any instance for object index '77' name '(null)'");
}

TEST_F(VariableAccessTest, AnEmptyRoomHasNoInstanceForAll)
{
    g_RunRoom = &m_room;
    const RValue one = Real(1.0);
    EXPECT_EQ(RaisedBy([&] { Variable_SetOnTargetChecked(TARGET_ALL, kVar, kNone, &one); }),
              "Unable to find any instance for object index '-3'");
    RValue result;
    EXPECT_EQ(RaisedBy([&] { Variable_GetFromTargetChecked(TARGET_ALL, kVar, kNone, &result); }),
              "Unable to find any instance for object index '-3' name '<undefined>'");
    // Without a room, all is nothing and nothing is reported.
    g_RunRoom = nullptr;
    EXPECT_FALSE(Variable_SetOnTargetChecked(TARGET_ALL, kVar, kNone, &one));
    EXPECT_FALSE(Variable_GetSlotFromTarget(TARGET_ALL, kVar, kNone, &result, false, false));
}

TEST_F(VariableAccessTest, CheckedReadsByTargetSayWhyTheyFailed)
{
    MakeRoomOfEnemies();
    Set(enemies[0], kOther, Real(8.0), 1); // an array of two on the first enemy
    struct Case {
        const char* name;
        int32_t target, id, index;
        bool found;
        const char* message;
    };
    const Case cases[] = {
        {"found", 5, kVar, kNone, true, ""},
        {"index out of range", 5, kOther, 5, false, "Variable Index [5] out of range [2] - 5.100004(100004,5)"},
        {"no instance", 3, kVar, 5, false, "Unable to find any instance for object index '3' name '<undefined>'"},
        {"other targets are shown as given", TARGET_ALL, 100009, 5, false, "Variable Get -3 (100009, 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array_RecordIndexError(7, 7); // stale: must not be reported
        RValue result;
        bool found = false;
        EXPECT_EQ(RaisedBy([&] { found = Variable_GetFromTargetChecked(c.target, c.id, c.index, &result); }),
                  c.found ? "<nothing raised>" : c.message);
        EXPECT_EQ(found, c.found);
        if (c.found) EXPECT_EQ(result.val, 1.0);
    }
}

TEST_F(VariableAccessTest, FailedSlotReadsAreReported)
{
    MakeRoomOfEnemies();
    // The first instance of the object lacks kOther; a later one has it.
    Set(enemies[2], kOther, Real(1.0));
    RValue result;
    EXPECT_EQ(RaisedBy([&] { Variable_GetSlotFromTarget(5, kOther, kNone, &result, false, false); }),
              "Variable Get 5 (100004, -2147483648)");
    // all takes the one that has it.
    ASSERT_TRUE(Variable_GetSlotFromTarget(TARGET_ALL, kOther, kNone, &result, false, false));
    EXPECT_EQ(result.val, 1.0);

    EXPECT_EQ(RaisedBy([&] { Variable_GetSlotFromTarget(100123, kVar, kNone, &result, false, false); }),
              "Unable to find any instance for object index '100123' name '<undefined>'");

    // Self is printed as the running instance's id.
    static QXObjectBase* running = nullptr;
    running = enemies[1];
    InterpreterStandIn interpreter;
    interpreter.runningSelf = [] { return running; };
    const InterpreterStandIn saved = Interpreter_TestStandIn(interpreter);
    EXPECT_EQ(RaisedBy([&] { Variable_GetSlotFromTarget(TARGET_SELF, kVar, 4, &result, false, false); }),
              "Variable Get 100001 (100003, 4)");
    Interpreter_TestStandIn(saved);

    // An element beyond the array's end.
    Set(enemies[0], kOther, Real(8.0), 1);
    EXPECT_EQ(RaisedBy([&] { Variable_GetSlotFromTarget(100000, kOther, 6, &result, false, false); }),
              "Variable Index [6] out of range [2] - 100000.100004(100004,6)");
}

TEST_F(VariableAccessTest, ReadsByValue)
{
    MakeRoomOfEnemies();
    QXObjectBase* structure = NewStruct();
    Set(structure, kVar, Real(6.0));
    const struct {
        RValue target;
        bool found;
        double value;
    } reads[] = {
        {Object(structure), true, 6.0}, {Object(enemies[1]), true, 2.0}, {Real(100002), true, 3.0},
        {Real(6), true, 4.0},           {Str("100000"), false, 0.0},
    };
    for (const auto& c : reads) {
        RValue result;
        EXPECT_EQ(Variable_GetFromValue(c.target, kVar, kNone, &result), c.found);
        if (c.found) {
            EXPECT_EQ(result.val, c.value);
        }
    }
    RValue result;
    EXPECT_EQ(RaisedBy([&] { Variable_GetFromValueChecked(Object(structure), kOther, kNone, &result, false, false); }),
              "Unable to get variable <unknown variable> from object " + PointerText(structure) + "\n");
    EXPECT_EQ(RaisedBy([&] { Variable_GetFromValueChecked(Real(100123), kVar, kNone, &result, false, false); }),
              "Unable to find any instance for object index '100123' name '<undefined>'");

    const RValue seven = Real(7.0);
    ASSERT_TRUE(Variable_SetOnValueChecked(Real(100001), kVar, kNone, &seven));
    EXPECT_EQ(ReadVar(enemies[1]), 7.0);
    ASSERT_TRUE(Variable_SetOnValue(Object(structure), kVar, kNone, &seven));
    EXPECT_EQ(ReadVar(structure), 7.0);
    EXPECT_FALSE(Variable_SetOnValueChecked(Str("x"), kVar, kNone, &seven));
}

TEST_F(VariableAccessTest, DeactivatedInstancesAreReachedOnlyById)
{
    MakeRoomOfEnemies();
    enemies[0]->SetDeactivated(true);
    RValue result;
    ASSERT_TRUE(Variable_GetFromTarget(5, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 2.0);
    ASSERT_TRUE(Variable_GetFromTarget(TARGET_ALL, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 2.0);
    ASSERT_TRUE(Variable_GetFromTarget(enemies[0]->id, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 1.0);

    const RValue nine = Real(9.0);
    ASSERT_TRUE(Variable_SetOnTargetChecked(5, kVar, kNone, &nine));
    ASSERT_TRUE(Variable_SetOnTargetChecked(TARGET_ALL, kVar, kNone, &nine));
    Variable_SetOnTarget(5, kVar, kNone, &nine);
    EXPECT_EQ(ReadVar(enemies[0]), 1.0);
    ASSERT_TRUE(Variable_SetOnTargetChecked(enemies[0]->id, kVar, kNone, &nine));
    EXPECT_EQ(ReadVar(enemies[0]), 9.0);

    // A destroyed instance is not reached by its id either.
    enemies[1]->instanceFlags |= INSTFLAG_DESTROYED;
    EXPECT_FALSE(Variable_GetFromTarget(enemies[1]->id, kVar, kNone, &result, false, false));
    EXPECT_FALSE(Variable_SetOnTargetChecked(enemies[1]->id, kVar, kNone, &nine));
}

TEST_F(VariableAccessTest, PendingListsStandInForTheObjectsList)
{
    // An instance changed into object 9 this step is not in its lists yet.
    CInstance* changed = Spawn(5);
    changed->SetObjectIndex(9);
    Set(changed, kVar, Real(3.0));
    RValue result;
    ASSERT_TRUE(Variable_GetFromTarget(9, kVar, kNone, &result, false, false));
    EXPECT_EQ(result.val, 3.0);
    const RValue four = Real(4.0);
    ASSERT_TRUE(Variable_SetOnTargetChecked(9, kVar, kNone, &four));
    EXPECT_EQ(ReadVar(changed), 4.0);
    const RValue five = Real(5.0);
    ASSERT_TRUE(Variable_SetOnTarget(9, kVar, kNone, &five));
    EXPECT_EQ(ReadVar(changed), 5.0);
}

TEST_F(VariableAccessTest, FindFirstAndTypeNames)
{
    MakeRoomOfEnemies();
    EXPECT_EQ(Instance_FindFirst(5), enemies[0]);
    EXPECT_EQ(Instance_FindFirst(100002), enemies[2]);
    EXPECT_EQ(RaisedBy([&] { Instance_FindFirst(9); }), "Unable to find any instance for object index '9' name 'oLonely'");

    QXObjectBase* structure = NewStruct();
    QXObjectBase* named = NewStruct();
    QXObjectBase* scripted = NewStruct();
    named->className = "Date";
    scripted->className = "dkl_Script____struct___12_Point";
    const struct {
        int32_t target;
        QXObjectBase* self;
        const char* expected;
    } cases[] = {
        {5, nullptr, "oEnemy"},       {100003, nullptr, "oBoss"},     {TARGET_SELF, named, "Date"},
        {TARGET_SELF, scripted, "struct"}, {TARGET_SELF, structure, "<unknown_object>"},
        {9, nullptr, "<unknown_object>"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Target_GetTypeName(c.target, c.self, nullptr), c.expected) << c.target;
}

TEST_F(VariableAccessTest, WithBlocksVisitTheRoomsInstances)
{
    MakeRoomOfEnemies();
    enemies[1]->instanceFlags |= INSTFLAG_DEACTIVATED;
    const struct {
        const char* name;
        double target;
        std::vector<QXObjectBase*> visits;
    } cases[] = {
        // An object's instances, children included, from the last to the first.
        {"object", 5, {boss, enemies[2], enemies[0]}},
        {"child object", 6, {boss}},
        {"all", TARGET_ALL, {boss, enemies[2], enemies[0]}},
        {"instance id", double(enemies[2]->id), {enemies[2]}},
        {"deactivated id", double(enemies[1]->id), {}},
        {"noone", TARGET_NOONE, {}},
        {"object without instances", 9, {}},
    };
    for (const auto& c : cases) {
        QXObjectBase* self = enemies[0];
        QXObjectBase* other = nullptr;
        std::vector<QXObjectBase*> visits;
        for (WithScope with(&self, &other, Real(c.target)); with.Next();) {
            visits.push_back(self);
            EXPECT_EQ(other, enemies[0]) << c.name;
        }
        EXPECT_EQ(visits, c.visits) << c.name;
        EXPECT_EQ(self, enemies[0]) << c.name;
        EXPECT_EQ(other, nullptr) << c.name;
    }
}


} // namespace
} // namespace variable_test
