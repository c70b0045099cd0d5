#include "engine/core/with_iterator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/object/object_base.h"

namespace {

QXObjectBase* NewObject()
{
    RValue holder;
    Struct_Create(&holder);
    return holder.pObj;
}

RValue ObjectValue(QXObjectBase* object)
{
    RValue value;
    value.pObj = object;
    value.kind = VALUE_OBJECT;
    return value;
}

// Stand-ins for instances: the room holds a, b, c in list order, object 5
// has d and e, instance id 100007 is f.
struct World {
    QXObjectBase* a = NewObject();
    QXObjectBase* b = NewObject();
    QXObjectBase* c = NewObject();
    QXObjectBase* d = NewObject();
    QXObjectBase* e = NewObject();
    QXObjectBase* f = NewObject();
    int collectCalls = 0;
};
World* g_World = nullptr;

// The world's collectTargets: all (-3) or an object index.
void CollectTargets(int32_t target, WithTargetList* list)
{
    ++g_World->collectCalls;
    if (target == WITH_ALL) {
        for (QXObjectBase* instance : {g_World->a, g_World->b, g_World->c}) WithTargetList_Add(list, instance);
        return;
    }
    if (target != 5) return;
    WithTargetList_Add(list, g_World->d);
    WithTargetList_Add(list, g_World->e);
}

QXObjectBase* FindInstance(int32_t id) { return id == 100007 ? g_World->f : nullptr; }

class WithIteratorTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_World = &world;
        saved = g_EngineHooks;
        g_EngineHooks.kernel.collectTargets = CollectTargets;
        g_EngineHooks.kernel.findInstance = FindInstance;
    }
    void TearDown() override
    {
        g_EngineHooks = saved;
        g_World = nullptr;
    }

    using Pass = std::pair<QXObjectBase*, QXObjectBase*>; // self, other during the body

    // Runs a with block the way compiled code writes it.
    std::vector<Pass> Run(const RValue& target, int32_t* count)
    {
        std::vector<Pass> passes;
        for (WithScope with(&self, &other, target); with.Next();) {
            *count = with.Count();
            passes.push_back({self, other});
        }
        return passes;
    }

    World world;
    EngineHooks saved;
    QXObjectBase* const selfAtStart = NewObject();
    QXObjectBase* const otherAtStart = NewObject();
    QXObjectBase* self = selfAtStart;
    QXObjectBase* other = otherAtStart;
};

TEST_F(WithIteratorTest, EveryKindOfTargetRunsTheRightPasses)
{
    QXObjectBase* const S = selfAtStart;
    QXObjectBase* const O = otherAtStart;
    QXObjectBase* structure = NewObject();
    QXObjectBase* globalObject = NewObject();
    RValue minusTwoText;
    minusTwoText = "-2";
    RValue truth;
    truth.val = 1;
    truth.kind = VALUE_BOOL;

    struct Case {
        const char* name;
        RValue target;
        int32_t count;
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        {"self", RValue(WITH_SELF), 1, {{S, S}}},
        {"-6", RValue(-6), 1, {{S, S}}},
        {"other", RValue(WITH_OTHER), 1, {{O, S}}},
        {"other as text", minusTwoText, 1, {{O, S}}},
        {"struct value", ObjectValue(structure), 1, {{structure, S}}},
        {"global object value", ObjectValue(globalObject), 1, {{globalObject, S}}},
        {"noone", RValue(WITH_NOONE), -1, {}},
        {"global", RValue(WITH_GLOBAL), -1, {}},
        {"-7", RValue(-7), -1, {}},
        {"-8", RValue(-8), 0, {}},
        {"all, last first", RValue(WITH_ALL), 3, {{world.c, S}, {world.b, S}, {world.a, S}}},
        {"object 5, last first", RValue(5), 2, {{world.e, S}, {world.d, S}}},
        {"object without instances", RValue(6), 0, {}},
        {"bool as object 1", truth, 0, {}},
        {"instance id", RValue(100007), 1, {{world.f, S}}},
        {"missing instance id", RValue(100008), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithIterator iterator;
        QXObjectBase* probeSelf = S;
        QXObjectBase* probeOther = O;
        EXPECT_EQ(With_Begin(&iterator, &probeSelf, &probeOther, c.target), c.count);
        With_End(&iterator, &probeSelf, &probeOther);

        int32_t count = 0;
        EXPECT_EQ(Run(c.target, &count), c.passes);
        EXPECT_EQ(self, S);
        EXPECT_EQ(other, O);
    }
}

TEST_F(WithIteratorTest, TargetsAreGatheredOnceBeforeTheBody)
{
    std::vector<QXObjectBase*> visited;
    QXObjectBase* const next = world.b;
    for (WithScope with(&self, &other, RValue(WITH_ALL)); with.Next();) {
        visited.push_back(self);
        // The body "destroys" the next target: it is still visited.
        if (self == world.c) world.b = nullptr;
    }
    EXPECT_EQ(world.collectCalls, 1);
    EXPECT_EQ(visited, (std::vector<QXObjectBase*>{world.c, next, world.a}));
}

TEST_F(WithIteratorTest, SelfAndOtherComeBackWhenAnExceptionLeavesTheBody)
{
    for (const RValue& target : {RValue(WITH_ALL), RValue(WITH_OTHER), ObjectValue(world.f)}) {
        int passes = 0;
        try {
            for (WithScope with(&self, &other, target); with.Next();) {
                ++passes;
                Error_Raise("body failed");
            }
        } catch (const QXDKLException&) {
        }
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(self, selfAtStart);
        EXPECT_EQ(other, otherAtStart);
    }
}

TEST_F(WithIteratorTest, TargetsOfOtherKindsAreRejected)
{
    RValue array;
    array.kind = VALUE_ARRAY;
    RValue pointer;
    pointer.kind = VALUE_PTR;
    const RValue* targets[] = {&g_UndefinedValue, &array, &pointer};
    for (const RValue* target : targets) {
        std::string message;
        try {
            WithScope with(&self, &other, *target);
        } catch (const QXDKLException& exception) {
            const RValue* text = exception.value.pObj->FindSlotByName("message");
            message = text && text->Kind() == VALUE_STRING ? text->pRefString->Get() : "";
        }
        EXPECT_EQ(message, "invalid with reference");
        EXPECT_EQ(self, selfAtStart);
        EXPECT_EQ(other, otherAtStart);
    }
    array.kind = VALUE_UNDEFINED;
    pointer.kind = VALUE_UNDEFINED;
}

} // namespace
