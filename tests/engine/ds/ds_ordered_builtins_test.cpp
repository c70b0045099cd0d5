#include "engine/ds/ds_ordered_builtins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/value_fixture.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_native.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/ds/ds_builtin_fixture.h"

using namespace value_test;
using builtin_call::Call;
using builtin_call::Raised;

namespace {

constexpr const char* NO_DS = "Data structure with index does not exist.";

using DsOrderedTest = ds_test::BuiltinTest;
using ds_test::Text;

} // namespace

TEST_F(DsOrderedTest, StacksQueuesAndPriorities)
{
    const RValue s = Call("ds_stack_create");
    Call("ds_stack_push", {s, Real(1), Real(2), Real(3)});
    std::string popped;
    for (int32_t i = 0; i < 4; ++i) popped += Text(Call("ds_stack_pop", {s})) + " ";
    EXPECT_EQ(popped, "3 2 1 undefined ");
    EXPECT_EQ(Raised("ds_stack_push", {s}), NO_DS) << "a push of no value raises even for a valid stack";
    EXPECT_EQ(Text(Call("ds_stack_top", {s})), "undefined");

    const RValue q = Call("ds_queue_create");
    EXPECT_EQ(Raised("ds_queue_enqueue", {q}), "<nothing raised>");
    EXPECT_EQ(Text(Call("ds_queue_size", {q})), "0");
    Call("ds_queue_enqueue", {q, Str("a"), Str("b")});
    EXPECT_EQ(Text(Call("ds_queue_head", {q})), "'a'");
    EXPECT_EQ(Text(Call("ds_queue_tail", {q})), "'b'");
    EXPECT_EQ(Text(Call("ds_queue_size", {q})), "2");
    EXPECT_EQ(Text(Call("ds_queue_dequeue", {q})), "'a'");
    EXPECT_EQ(Text(Call("ds_queue_empty", {q})), "0");

    const RValue p = Call("ds_priority_create");
    EXPECT_EQ(Text(Call("ds_priority_delete_max", {p})), "undefined") << "empty";
    Call("ds_priority_add", {p, Str("x"), Real(5)});
    Call("ds_priority_add", {p, Str("y"), Real(5)});
    Call("ds_priority_add", {p, Str("z"), Real(1)});
    EXPECT_EQ(Text(Call("ds_priority_find_max", {p})), "'x'");
    EXPECT_EQ(Text(Call("ds_priority_find_priority", {p, Str("absent")})), "undefined");
    Call("ds_priority_change_priority", {p, Str("z"), Real(9)});
    EXPECT_EQ(Text(Call("ds_priority_delete_max", {p})), "'z'");
    EXPECT_EQ(Text(Call("ds_priority_delete_min", {p})), "'x'");
    EXPECT_EQ(Text(Call("ds_priority_size", {p})), "1");

    // Copies are whole: a second stack reads the same values.
    const RValue t = Call("ds_stack_create");
    Call("ds_stack_push", {s, Str("k")});
    Call("ds_stack_copy", {t, s});
    EXPECT_EQ(Text(Call("ds_stack_pop", {t})), "'k'");
    EXPECT_EQ(Text(Call("ds_stack_size", {s})), "1");
}

TEST_F(DsOrderedTest, DestroyedIdsRaiseAndIgnoredErrorsLeaveUndefined)
{
    const RValue s = Call("ds_stack_create");
    const RValue q = Call("ds_queue_create");
    const RValue l = Call("ds_list_create");
    Call("ds_stack_destroy", {s});
    Call("ds_queue_destroy", {q});
    Call("ds_list_destroy", {l});
    EXPECT_EQ(Raised("ds_stack_destroy", {s}), NO_DS);
    EXPECT_EQ(Raised("ds_queue_destroy", {q}), NO_DS);
    EXPECT_EQ(Raised("ds_list_destroy", {l}), "<nothing raised>") << "lists forgive a free slot";
    EXPECT_EQ(Raised("ds_priority_size", {Real(0)}), NO_DS);
    g_ErrorState.silenced = true;
    EXPECT_EQ(Text(Call("ds_queue_size", {q})), "undefined");
    EXPECT_EQ(Text(Call("ds_stack_empty", {s})), "undefined");
    g_ErrorState.silenced = false;
}

TEST_F(DsOrderedTest, ReadLegacyFlagIsAnIntegerForStacksAndABoolForPriorities)
{
    // Current-layout texts: the legacy layout refuses them and leaves the
    // structure as it was, so what a read leaves shows the layout it used.
    const RValue s = Call("ds_stack_create");
    Call("ds_stack_push", {s, Real(4)});
    const RValue stackText = Call("ds_stack_write", {s});
    const RValue p = Call("ds_priority_create");
    Call("ds_priority_add", {p, Str("v"), Real(2)});
    const RValue priorityText = Call("ds_priority_write", {p});

    const RValue s2 = Call("ds_stack_create");
    Call("ds_stack_read", {s2, stackText, Real(0.7)});
    EXPECT_EQ(Text(Call("ds_stack_top", {s2})), "4") << "0.7 converts to 0: current layout";
    const RValue s3 = Call("ds_stack_create");
    Call("ds_stack_read", {s3, stackText, Real(1)});
    EXPECT_EQ(Text(Call("ds_stack_size", {s3})), "0");

    const RValue p2 = Call("ds_priority_create");
    Call("ds_priority_read", {p2, priorityText, Real(0.7)});
    EXPECT_EQ(Text(Call("ds_priority_size", {p2})), "0") << "0.7 is true: legacy layout";
    Call("ds_priority_read", {p2, priorityText});
    EXPECT_EQ(Text(Call("ds_priority_find_max", {p2})), "'v'");
}

TEST_F(DsOrderedTest, NativeEntryPointsBuildMapsAndLists)
{
    const int32_t map = DSNative_MapCreate();
    DSNative_MapAddReal(map, "k", 1.0);
    DSNative_MapAddReal(map, "k", 2.0);
    DSNative_MapAddInt(map, "neg", -5);
    DSNative_MapAddInt64(map, "big", int64_t(1) << 40);
    char* key = static_cast<char*>(std::malloc(8));
    char* value = static_cast<char*>(std::malloc(8));
    std::strcpy(key, "name");
    std::strcpy(value, "ada");
    DSNative_MapAddString(map, key, value);
    std::memset(key, 'X', 4);
    std::memset(value, 'Y', 3);
    std::free(key);
    std::free(value);

    const RValue id = Real(map);
    EXPECT_EQ(Text(Call("ds_map_find_value", {id, Str("k")})), "1") << "add keeps the first value";
    const RValue neg = Call("ds_map_find_value", {id, Str("neg")});
    EXPECT_EQ(neg.kind, VALUE_REAL);
    EXPECT_EQ(neg.val, -5.0);
    EXPECT_EQ(Text(Call("ds_map_find_value", {id, Str("big")})), "int64 1099511627776");
    EXPECT_EQ(Text(Call("ds_map_find_value", {id, Str("name")})), "'ada'");

    const int32_t list = DSNative_ListCreate();
    const int32_t inner = DSNative_MapCreate();
    DSNative_MapAddString(inner, "a", "b");
    DSNative_ListAddInt64(list, 7);
    DSNative_ListAddMap(list, inner);
    DSNative_MapAddList(map, "items", list);
    EXPECT_EQ(Text(Call("ds_map_is_list", {id, Str("items")})), "true");
    EXPECT_EQ(Text(Call("ds_list_is_map", {Real(list), Real(1)})), "true");
    EXPECT_EQ(Text(Call("ds_list_find_value", {Real(list), Real(0)})), "int64 7");
    EXPECT_EQ(Raised("ds_list_destroy", {Real(list)}), "<nothing raised>");
    EXPECT_EQ(DS_GetMap(inner), nullptr) << "the list owned the map";

    EXPECT_FALSE(DS_MapAddStringLocked(map, "name", "other"));
    EXPECT_TRUE(DS_MapAddRealLocked(map, "type", 3));
    EXPECT_FALSE(DS_MapAddRealLocked(map + 40, "type", 3)) << "no map in that slot";
    EXPECT_EQ(Text(Call("ds_map_find_value", {id, Str("name")})), "'ada'");
    EXPECT_EQ(Raised("ds_map_clear", {Real(map + 40)}), NO_DS);
    EXPECT_EQ(object_cleanup::RaisedBy([&] { DSNative_MapAddReal(map + 40, "x", 1); }), NO_DS);
    EXPECT_EQ(object_cleanup::RaisedBy([&] { DSNative_ListAddMap(list, map); }), NO_DS);
    DSNative_MapClear(map);
    EXPECT_EQ(Text(Call("ds_map_size", {id})), "0");
}
