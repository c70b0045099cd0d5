#include "engine/world/variable_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/engine_services.h"
#include "engine/core/global_scope.h"
#include "tests/engine/core/variable_fixture.h"

namespace {

using variable_test::NewStruct;
using variable_test::Object;
using variable_test::Real;
using variable_test::Str;

class VariableBuiltinsTest : public variable_test::VariableTest {
protected:
    void SetUp() override
    {
        VariableTest::SetUp();
        m_global = Global_CreateObject(8);
    }
    void TearDown() override
    {
        Global_Free();
        g_RoomCurrent = -1;
        VariableTest::TearDown();
    }

    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, CInstance* self = nullptr)
    {
        RValue result;
        BuiltinNameScope scope("variable");
        routine(&result, self, nullptr, int32_t(args.size()), args.data());
        return result;
    }
    static std::string Text(const RValue& value)
    {
        return value.Kind() == VALUE_STRING ? value.pRefString->Get() : "<not text>";
    }

    QXObjectBase* m_global = nullptr;
};

TEST_F(VariableBuiltinsTest, StructSetPreAndPostAnswerTheNewAndTheOldValue)
{
    QXObjectBase* s = NewStruct();
    Call(F_variable_struct_set, {Object(s), Str("a"), Real(2)});
    EXPECT_EQ(Call(F_variable_struct_set_post, {Object(s), Str("a"), Real(5)}).val, 2);
    EXPECT_EQ(Call(F_variable_struct_get, {Object(s), Str("a")}).val, 5);
    EXPECT_EQ(Call(F_variable_struct_set_pre, {Object(s), Str("a"), Real(7)}).val, 7);
    EXPECT_EQ(Call(F_variable_struct_exists, {Object(s), Str("a")}).val, 1);
    EXPECT_EQ(Call(F_variable_struct_exists, {Object(s), Str("nothing_here")}).val, 0);
    EXPECT_EQ(Call(F_variable_struct_get, {Object(s), Str("nothing_here")}).Kind(), uint32_t(VALUE_UNDEFINED));

    EXPECT_EQ(Call(F_variable_struct_names_count, {Object(s)}).val, 1);
    const RValue names = Call(F_variable_struct_get_names, {Object(s)});
    ASSERT_EQ(names.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(names.pArray->length, 1);
    EXPECT_EQ(Text(names.pArray->items[0]), "a");

    Call(F_variable_struct_remove, {Object(s), Str("a")});
    EXPECT_EQ(Call(F_variable_struct_names_count, {Object(s)}).val, 0);
    EXPECT_EQ(Call(F_variable_struct_exists, {Object(s), Str("a")}).val, 0);

    EXPECT_EQ(Call(F_variable_instance_names_count, {Real(-4)}).val, -1) << "noone: no object";
    EXPECT_EQ(Call(F_variable_struct_names_count, {Object(NewStruct())}).val, 0);
}

TEST_F(VariableBuiltinsTest, AStructReadFallsBackToItsPrototype)
{
    QXObjectBase* proto = NewStruct();
    QXObjectBase* s = NewStruct();
    s->prototype = proto;
    Call(F_variable_struct_set, {Object(proto), Str("inherited"), Real(9)});
    EXPECT_EQ(Call(F_variable_struct_get, {Object(s), Str("inherited")}).val, 9);
    EXPECT_EQ(Call(F_variable_struct_exists, {Object(s), Str("inherited")}).val, 1);
}

TEST_F(VariableBuiltinsTest, GlobalsByName)
{
    g_RoomCurrent = 3;
    EXPECT_EQ(Call(F_variable_global_get, {Str("x")}).Kind(), uint32_t(VALUE_UNDEFINED)) << "a per-instance built-in";
    EXPECT_EQ(Call(F_variable_global_get, {Str("room")}).val, 3);
    EXPECT_EQ(Call(F_variable_global_exists, {Str("score_total")}).val, 0);
    Call(F_variable_global_set, {Str("score_total"), Real(12)});
    EXPECT_EQ(Call(F_variable_global_exists, {Str("score_total")}).val, 1);
    EXPECT_EQ(Call(F_variable_global_get, {Str("score_total")}).val, 12);
    EXPECT_EQ(Call(F_variable_instance_get, {Real(-5), Str("score_total")}).val, 12) << "global as a target";
}

TEST_F(VariableBuiltinsTest, InstancesByTarget)
{
    AddObject(0, variable_test::Def("o"));
    CInstance* a = Spawn(0, 4, 5);
    Call(F_variable_instance_set, {Real(a->id), Str("hp"), Real(3)});
    EXPECT_EQ(Call(F_variable_instance_get, {Real(a->id), Str("hp")}).val, 3);
    EXPECT_EQ(Call(F_variable_instance_get, {Real(a->id), Str("x")}).val, 4) << "a per-instance built-in";
    EXPECT_EQ(Call(F_variable_instance_exists, {Real(a->id), Str("hp")}).val, 1);
    a->SetDeactivated(true);
    EXPECT_EQ(Call(F_variable_instance_exists, {Real(a->id), Str("hp")}).val, 0) << "deactivated ones are skipped";
}

} // namespace
