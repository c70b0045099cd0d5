// The object and room built-ins on writer-made games loaded through both
// passes: run-time objects and rooms take the next index and their
// "__QXInternalObject__" / "__newroom" names, a refused parent (missing or
// a cycle) changes nothing while a cleared parent leaves only the object's
// own events, object_event_clear removes the own event and inherits the
// ancestor's again, and the missing values and view ranges of the rows.
#include "engine/world/object_room_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/builtin_groups.h"
#include "tests/engine/world/builtin_runner.h"
#include "tests/engine/world/room_test_support.h"

namespace {

using world_test::R;
using world_test::Text;

class ObjectRoomBuiltinsTest : public room_test::RoomGameTest {
protected:
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args = {})
    {
        return world_test::RunBuiltin(name, std::move(args), InitResourceFunctions);
    }
    static double Real(const char* name, std::vector<RValue> args = {}) { return Run(name, std::move(args)).result.val; }
    static std::string String(const char* name, std::vector<RValue> args)
    {
        const world_test::BuiltinOutcome out = Run(name, std::move(args));
        return out.result.Kind() == VALUE_STRING && out.result.pRefString ? out.result.pRefString->Get() : "<none>";
    }
    static std::vector<double> Reals(const RValue& array)
    {
        std::vector<double> values;
        if (array.Kind() != VALUE_ARRAY || !array.pArray) return values;
        for (int32_t i = 0; i < array.pArray->length; ++i) values.push_back(array.pArray->items[i].val);
        return values;
    }
    // Whether the object has an event of that key, own or inherited.
    static bool Has(int32_t object, int32_t type, int32_t subtype)
    {
        return Object_HasEvent(Object_GetDef(object), type, subtype);
    }
};

TEST_F(ObjectRoomBuiltinsTest, ObjectAddAppendsANamedInternalObject)
{
    std::vector<DataFileObject> objects;
    for (int i = 0; i < 252; ++i) objects.push_back({.name = "o" + std::to_string(i)});
    ASSERT_TRUE(Load(Game(objects, {{.name = "rm"}})));
    ASSERT_EQ(Object_GetCount(), 253) << "252 objects and the loader's internal one";
    EXPECT_EQ(Real("object_add"), 253);
    EXPECT_EQ(String("object_get_name", {R(253)}), "__QXInternalObject__253");
    EXPECT_EQ(Real("object_exists", {R(253)}), 1);
}

TEST_F(ObjectRoomBuiltinsTest, RefusedParentsChangeNothingAndAClearedParentKeepsOwnEvents)
{
    // grand <- parent <- child; each defines its own event.
    ASSERT_TRUE(Load(Game({{.name = "grand", .events = {{EVENT_STEP, 0, 0}}},
                           {.name = "parent", .parent = 0, .events = {{EVENT_CREATE, 0, 1}}},
                           {.name = "child", .parent = 1, .events = {{EVENT_DRAW, 0, 2}}}},
                          {{.name = "rm"}})));
    ASSERT_TRUE(Has(2, EVENT_STEP, 0));
    ASSERT_TRUE(Has(2, EVENT_CREATE, 0));

    EXPECT_EQ(Run("object_set_parent", {R(0), R(2)}).error, "Creating a cycle in the parent relation.");
    EXPECT_EQ(Real("object_get_parent", {R(0)}), -1);
    EXPECT_EQ(Run("object_set_parent", {R(2), R(77)}).error, "Setting a non-existing parent.");
    EXPECT_EQ(Real("object_get_parent", {R(2)}), 1);
    EXPECT_TRUE(Has(2, EVENT_STEP, 0)) << "a refused parent keeps the inherited events";
    EXPECT_TRUE(Has(2, EVENT_CREATE, 0));

    Run("object_set_parent", {R(2), R(-5)});
    EXPECT_EQ(Real("object_get_parent", {R(2)}), -1);
    EXPECT_FALSE(Has(2, EVENT_STEP, 0));
    EXPECT_FALSE(Has(2, EVENT_CREATE, 0));
    EXPECT_TRUE(Has(2, EVENT_DRAW, 0));
    EXPECT_EQ(Real("object_is_ancestor", {R(2), R(0)}), 0);

    Run("object_set_parent", {R(2), R(0)});
    EXPECT_EQ(Real("object_is_ancestor", {R(2), R(0)}), 1);
    EXPECT_TRUE(Has(2, EVENT_STEP, 0));
    EXPECT_FALSE(Has(2, EVENT_CREATE, 0));
    EXPECT_EQ(Real("object_is_ancestor", {R(2), R(2)}), 0);
}

TEST_F(ObjectRoomBuiltinsTest, AncestorWalkEndsOnALoopingStoredChain)
{
    ASSERT_TRUE(Load(Game({{.name = "a"}, {.name = "b"}}, {{.name = "rm"}})));
    Object_GetDef(0)->parentIndex = 1;
    Object_GetDef(1)->parentIndex = 0;
    EXPECT_EQ(Real("object_is_ancestor", {R(0), R(5)}), 0);
    EXPECT_EQ(Real("object_is_ancestor", {R(0), R(0)}), 1) << "the chain loops back to the object";
}

TEST_F(ObjectRoomBuiltinsTest, EventClearRemovesTheOwnEventAndInheritsTheAncestorsAgain)
{
    ASSERT_TRUE(Load(Game({{.name = "parent", .events = {{EVENT_STEP, 0, 0}}},
                           {.name = "child", .parent = 0, .events = {{EVENT_STEP, 0, 1}, {EVENT_DRAW, 0, 2}}}},
                          {{.name = "rm"}})));
    const CEvent* own = Object_GetOwnEvent(Object_GetDef(1), EVENT_STEP, 0);
    ASSERT_NE(own, nullptr);
    Run("object_event_clear", {R(1), R(EVENT_STEP), R(0)});
    EXPECT_EQ(Object_GetOwnEvent(Object_GetDef(1), EVENT_STEP, 0), nullptr);
    EXPECT_EQ(Object_GetEvent(Object_GetDef(1), EVENT_STEP, 0), Object_GetOwnEvent(Object_GetDef(0), EVENT_STEP, 0));
    Run("object_event_clear", {R(1), R(EVENT_DRAW), R(0)});
    EXPECT_FALSE(Has(1, EVENT_DRAW, 0));
    EXPECT_EQ(Run("object_event_add", {R(0), R(0), R(0), R(0)}).console, "object_event_add :: deprecated function\n");
}

TEST_F(ObjectRoomBuiltinsTest, MissingObjectsGiveTheirRowsValues)
{
    ASSERT_TRUE(Load(Game({{.name = "a", .sprite = 4, .solid = true, .mask = 2}}, {{.name = "rm"}})));
    struct Case {
        const char* name;
        double existing, missing;
    };
    const Case cases[] = {
        {"object_get_sprite", 4, -1}, {"object_get_mask", 2, -1},   {"object_get_parent", -1, -1},
        {"object_get_solid", 1, 0},   {"object_get_visible", 1, 0}, {"object_get_persistent", 0, 0},
        {"object_exists", 1, 0},      {"object_get_physics", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.name, {R(0)}), c.existing) << c.name;
        EXPECT_EQ(Real(c.name, {R(40)}), c.missing) << c.name;
    }
    EXPECT_EQ(String("object_name", {R(40)}), "<undefined>");
    Run("object_set_solid", {R(0), R(0)});
    EXPECT_EQ(Real("object_get_solid", {R(0)}), 0);
    EXPECT_EQ(Run("object_delete", {R(40)}).error, "Trying to delete non-existing object.");
    EXPECT_EQ(Real("object_delete", {R(0)}), 1);
    EXPECT_EQ(Real("object_exists", {R(0)}), 0);
}

TEST_F(ObjectRoomBuiltinsTest, RoomsMadeAtRunTimeAndTheirViews)
{
    ASSERT_TRUE(Load(Game({{.name = "a"}}, {{.name = "rm"}})));
    const double first = Real("room_add");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Real("room_add"), 2);
    EXPECT_EQ(String("room_get_name", {R(1)}), "__newroom1");
    EXPECT_EQ(String("room_get_name", {R(2)}), "__newroom2");

    EXPECT_EQ(Real("room_instance_add", {R(9), R(1), R(2), R(0)}), -1);
    const double id = Real("room_instance_add", {R(1), R(10.7), R(20.2), R(0)});
    ASSERT_EQ(Room_Get(1)->stored->instances.size(), 1u);
    EXPECT_EQ(Room_Get(1)->stored->instances[0].id, id);
    EXPECT_EQ(Room_Get(1)->stored->instances[0].x, 10);
    Run("room_instance_clear", {R(1)});
    EXPECT_TRUE(Room_Get(1)->stored->instances.empty());

    Run("room_set_viewport", {R(1), R(3), R(1), R(5), R(6), R(70), R(80)});
    EXPECT_EQ(Reals(Run("room_get_viewport", {R(1), R(3)}).result), (std::vector<double>{1, 5, 6, 70, 80}));
    EXPECT_EQ(Reals(Run("room_get_viewport", {R(1), R(8)}).result), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Reals(Run("room_get_viewport", {R(9), R(0)}).result), (std::vector<double>{0, 0, 0, 0, 0}));
    Run("room_set_camera", {R(1), R(2), R(4)});
    EXPECT_EQ(Real("room_get_camera", {R(1), R(2)}), 4);
    EXPECT_EQ(Real("room_get_camera", {R(1), R(-1)}), -1);

    Run("room_set_caption", {R(1), Text("Hello")});
    EXPECT_STREQ(Room_Get(1)->caption, "Hello");
    Run("room_set_background_colour", {R(1), R(255), R(1)});
    EXPECT_EQ(Room_Get(1)->backgroundColour, 255);
    EXPECT_TRUE(Room_Get(1)->showBackgroundColour);
    EXPECT_EQ(Real("room_duplicate", {R(9)}), -1);
    EXPECT_EQ(Real("room_duplicate", {R(1)}), 3);
    EXPECT_STREQ(Room_Get(3)->caption, "Hello");
    EXPECT_EQ(Run("room_assign", {R(1), R(9)}).error, "Error assigning a room.");
}

} // namespace
