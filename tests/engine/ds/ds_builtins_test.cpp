#include "engine/ds/ds_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/core/function_table.h"
#include "tests/engine/core/builtin_call.h"
#include "engine/core/memory_manager.h"
#include "engine/core/value_fixture.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/core/random.h"
#include "engine/ds/secure_map.h"
#include "engine/files/digest_builtins.h"
#include "engine/files/machine_id.h"
#include "tests/engine/ds/ds_builtin_fixture.h"
#include "tests/engine/files/file_sandbox_fixture.h"

using namespace value_test;

namespace {

constexpr const char* NO_DS = "Data structure with index does not exist.";

using DsBuiltinsTest = ds_test::BuiltinTest;

using builtin_call::Call;
using builtin_call::Raised;

std::string Show(const RValue& v)
{
    switch (v.kind) {
    case VALUE_REAL: return "real " + std::to_string(v.val);
    case VALUE_BOOL: return v.val != 0.0 ? "true" : "false";
    case VALUE_STRING: return std::string("'") + (v.pRefString && v.pRefString->text ? v.pRefString->text : "") + "'";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_ARRAY: {
        std::string out = "[";
        for (int32_t i = 0; v.pArray && i < v.pArray->length; ++i) out += (i ? ", " : "") + Show(v.pArray->items[i]);
        return out + "]";
    }
    default: return "kind word " + std::to_string(v.kind);
    }
}

RValue NewList() { return Call("ds_list_create"); }
RValue NewMap() { return Call("ds_map_create"); }

std::vector<std::string> ListEntries(const RValue& id)
{
    std::vector<std::string> out;
    const int32_t size = int32_t(Call("ds_list_size", {id}).val);
    for (int32_t i = 0; i < size; ++i) out.push_back(Show(Call("ds_list_find_value", {id, Real(i)})));
    return out;
}

} // namespace

TEST_F(DsBuiltinsTest, EveryNameIsRegisteredWithItsCount)
{
    const struct {
        const char* name;
        int32_t count;
    } samples[] = {
        {"ds_list_create", 0},       {"ds_list_add", -1},        {"ds_list_read", 2},
        {"ds_list_set_pre", 3},      {"ds_map_create", 0},       {"ds_map_keys_to_array", -1},
        {"ds_map_values_to_array", -1}, {"ds_map_find_last", 1}, {"ds_map_secure_save_buffer", 2},
    };
    for (const auto& s : samples) {
        int32_t index = -1;
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = -9;
        ASSERT_TRUE(Function_FindByName(s.name, &index)) << s.name;
        ASSERT_TRUE(Function_GetInfo(index, &name, &routine, &count));
        EXPECT_EQ(count, s.count) << s.name;
    }
    // One more registration adds exactly the two families.
    const int32_t before = g_FunctionTable.count;
    DS_RegisterListMapBuiltins();
    int32_t lists = 0;
    int32_t maps = 0;
    for (int32_t i = before; i < g_FunctionTable.count; ++i) {
        lists += std::strncmp(g_FunctionTable.entries[i].name, "ds_list_", 8) == 0;
        maps += std::strncmp(g_FunctionTable.entries[i].name, "ds_map_", 7) == 0;
    }
    EXPECT_EQ(g_FunctionTable.count - before, 55);
    EXPECT_EQ(lists, 23);
    EXPECT_EQ(maps, 32);
}

TEST_F(DsBuiltinsTest, ExistsAnswersForEveryKindAndId)
{
    const RValue list = NewList();
    const RValue map = NewMap();
    const struct {
        const char* name;
        double id;
        double kind;
        double expected;
    } cases[] = {
        {"list", list.val, DS_TYPE_LIST, 1},   {"map", map.val, DS_TYPE_MAP, 1},
        {"list id as map", list.val + 1, DS_TYPE_MAP, 0}, {"negative id", -1, DS_TYPE_LIST, 0},
        {"id at the count", 1, DS_TYPE_LIST, 0}, {"huge id", 1e9, DS_TYPE_MAP, 0},
        {"kind 0", list.val, 0, 0},             {"kind 7", list.val, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("ds_exists", {Real(c.id), Real(c.kind)}).val, c.expected) << c.name;
    }
    Call("ds_list_destroy", {list});
    EXPECT_EQ(Call("ds_exists", {list, Real(DS_TYPE_LIST)}).val, 0.0);
}

TEST_F(DsBuiltinsTest, PrecisionTakesTheMagnitude)
{
    Call("ds_set_precision", {Real(-0.5)});
    EXPECT_EQ(g_DSPrecision, 0.5);
    Call("ds_set_precision", {Real(0)});
    EXPECT_EQ(g_DSPrecision, 0.0);
}

TEST_F(DsBuiltinsTest, BadIdsRaiseAndSilencedCallsKeepTheirFirstResult)
{
    NewList();
    NewMap();
    const RValue bad = Real(5);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string silencedResult;
    };
    const Case cases[] = {
        {"ds_list_size", {bad}, "real 0.000000"},
        {"ds_list_clear", {bad}, "undefined"},
        {"ds_list_find_value", {bad, Real(0)}, "undefined"},
        {"ds_list_mark_as_map", {bad, Real(0)}, "real -1.000000"},
        {"ds_list_copy", {Real(0), bad}, "undefined"},
        {"ds_list_copy", {bad, Real(0)}, "undefined"},
        {"ds_list_set", {Real(-1), Real(0), Real(1)}, "undefined"},
        {"ds_list_destroy", {Real(1000)}, "undefined"},
        {"ds_map_add", {bad, Str("k"), Real(1)}, "real 0.000000"},
        {"ds_map_add_list", {bad, Str("k"), Real(0)}, "real 0.000000"},
        {"ds_map_replace_map", {bad, Str("k"), Real(0)}, "real 0.000000"},
        {"ds_map_set_pre", {bad, Str("k"), Str("v")}, "'v'"},
        {"ds_map_find_first", {bad}, "undefined"},
        {"ds_map_keys_to_array", {bad}, "undefined"},
        {"ds_map_destroy", {Real(-1)}, "undefined"},
        {"ds_map_copy", {Real(0), Real(-3)}, "undefined"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raised(c.name, c.args), NO_DS) << c.name;
        g_ErrorState.silenced = true;
        g_ErrorState.raised = false;
        EXPECT_EQ(Show(Call(c.name, c.args)), c.silencedResult) << c.name;
        EXPECT_TRUE(g_ErrorState.raised) << c.name;
        g_ErrorState.silenced = false;
    }
    // Too few arguments to ds_list_add raise even for a live list.
    EXPECT_EQ(Raised("ds_list_add", {Real(0)}), NO_DS);
}

TEST_F(DsBuiltinsTest, ListMainPaths)
{
    EXPECT_EQ(Show(NewList()), "real 0.000000");
    const RValue list = NewList();
    EXPECT_EQ(Show(list), "real 1.000000");
    EXPECT_EQ(Show(Call("ds_list_empty", {list})), "real 1.000000");

    Call("ds_list_add", {list, Real(3), Str("b"), Real(1)});
    Call("ds_list_insert", {list, Real(0), Str("first")});
    Call("ds_list_insert", {list, Real(9), Str("ignored")});
    EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"'first'", "real 3.000000", "'b'", "real 1.000000"}));
    EXPECT_EQ(Show(Call("ds_list_find_index", {list, Real(3.000000001)})), "real 1.000000");
    EXPECT_EQ(Show(Call("ds_list_find_index", {list, Str("zz")})), "real -1.000000");
    EXPECT_EQ(Show(Call("ds_list_find_value", {list, Real(4)})), "undefined") << "position equal to the size";

    Call("ds_list_replace", {list, Real(0), Real(7)});
    Call("ds_list_replace", {list, Real(4), Real(8)});
    Call("ds_list_delete", {list, Real(2)});
    Call("ds_list_delete", {list, Real(-1)});
    EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"real 7.000000", "real 3.000000", "real 1.000000"}));

    Call("ds_list_sort", {list, Real(1)});
    EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"real 1.000000", "real 3.000000", "real 7.000000"}));
    Call("ds_list_sort", {list, Bool(0)});
    EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"real 7.000000", "real 3.000000", "real 1.000000"}));

    const RValue copy = NewList();
    Call("ds_list_copy", {copy, list});
    Call("ds_list_clear", {list});
    EXPECT_EQ(Show(Call("ds_list_size", {list})), "real 0.000000");
    EXPECT_EQ(ListEntries(copy).size(), 3u);

    // Text through the built-ins; no text changes nothing.
    const RValue text = Call("ds_list_write", {copy});
    EXPECT_EQ(text.Kind(), VALUE_STRING);
    Call("ds_list_read", {list, text});
    EXPECT_EQ(ListEntries(list), ListEntries(copy));
    Call("ds_list_read", {list, Str("")});
    EXPECT_EQ(ListEntries(list), ListEntries(copy));

    // One legacy value {kind 1, 0.0, "t"}: the current layout reads kind 1
    // and a zero length there. The flag counts only as a third argument.
    const char* legacy = "2F010000" "01000000" "01000000" "0000000000000000" "01000000" "74";
    const struct {
        std::vector<RValue> args;
        const char* entry;
    } reads[] = {
        {{list, Str(legacy), Real(1)}, "'t'"},
        {{list, Str(legacy), Real(0)}, "''"},
        {{list, Str(legacy)}, "''"},
    };
    for (const auto& r : reads) {
        Call("ds_list_read", r.args);
        EXPECT_EQ(ListEntries(list), std::vector<std::string>{r.entry}) << r.args.size() << " arguments";
    }
}

TEST_F(DsBuiltinsTest, ShuffleDrawsFromTheSeededGenerator)
{
    const RValue a = NewList();
    const RValue b = NewList();
    for (int32_t i = 0; i < 10; ++i) {
        Call("ds_list_add", {a, Real(i)});
        Call("ds_list_add", {b, Real(i)});
    }
    Random_Seed(1234);
    Call("ds_list_shuffle", {a});
    Random_Seed(1234);
    Call("ds_list_shuffle", {b});
    const std::vector<std::string> shuffled = ListEntries(a);
    EXPECT_EQ(shuffled, ListEntries(b));
    Call("ds_list_sort", {a, Real(1)});
    EXPECT_EQ(ListEntries(a).size(), 10u);
    EXPECT_NE(shuffled, ListEntries(a)) << "80 exchanges leave the order changed";
}

TEST_F(DsBuiltinsTest, ListSetForms)
{
    const RValue list = NewList();
    Call("ds_list_set", {list, Real(3), Str("x")});
    EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"real 0.000000", "real 0.000000", "real 0.000000", "'x'"}));
    EXPECT_EQ(Raised("ds_list_set", {list, Real(-1), Real(5)}), "<nothing raised>") << "only a console line";
    EXPECT_EQ(ListEntries(list).size(), 4u);

    const RValue other = NewList();
    EXPECT_EQ(Show(Call("ds_list_set_post", {other, Real(2), Str("new")})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_list_size", {other})), "real 3.000000");
    EXPECT_EQ(Show(Call("ds_list_set_post", {other, Real(2), Real(1)})), "'new'");
    EXPECT_EQ(Show(Call("ds_list_set_pre", {other, Real(0), Str("pre")})), "'pre'");
    EXPECT_EQ(Raised("ds_list_set_post", {other, Real(-1), Real(1)}), "DS_LIST index is negative (-1)\n");
    EXPECT_EQ(Raised("ds_list_set_pre", {other, Real(-2), Real(1)}), "DS_LIST index is negative (-2)\n");
}

TEST_F(DsBuiltinsTest, MarksAreSetTestedAndNeverHandedOut)
{
    const RValue list = NewList();
    const RValue map = NewMap();
    Call("ds_list_add", {list, map, Real(42)});
    EXPECT_EQ(Show(Call("ds_list_is_map", {list, Real(0)})), "false");
    EXPECT_EQ(Show(Call("ds_list_mark_as_map", {list, Real(0)})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_list_mark_as_list", {list, Real(0)})), "real 0.000000") << "marks add up";
    EXPECT_EQ(Show(Call("ds_list_is_map", {list, Real(0)})), "true");
    EXPECT_EQ(Show(Call("ds_list_is_list", {list, Real(0)})), "true");
    EXPECT_EQ(Show(Call("ds_list_is_list", {list, Real(1)})), "false");
    EXPECT_EQ(Show(Call("ds_list_is_map", {list, Real(2)})), "undefined");
    EXPECT_EQ(Show(Call("ds_list_find_value", {list, Real(0)})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_list_mark_as_map", {list, Real(5)})), "real -1.000000");
    EXPECT_EQ(Show(Call("ds_list_set_post", {list, Real(0), Real(9)})), "real 0.000000");

    const RValue holder = NewMap();
    const RValue inner = NewList();
    Call("ds_map_add_list", {holder, Str("l"), inner});
    EXPECT_EQ(Show(Call("ds_map_is_list", {holder, Str("l")})), "true");
    EXPECT_EQ(Show(Call("ds_map_is_map", {holder, Str("l")})), "false");
    EXPECT_EQ(Show(Call("ds_map_is_map", {holder, Str("absent")})), "undefined");
    EXPECT_EQ(Show(Call("ds_map_find_value", {holder, Str("l")})), Show(inner));
    EXPECT_EQ(Show(Call("ds_map_values_to_array", {holder})), "[" + Show(inner) + "]");
    EXPECT_EQ(Show(Call("ds_map_set_post", {holder, Str("l"), inner})), Show(inner));
}

TEST_F(DsBuiltinsTest, DestroyFollowsMarkedStructures)
{
    const RValue outer = NewList();
    const RValue nestedMap = NewMap();
    const RValue deepList = NewList();
    Call("ds_list_add", {outer, nestedMap, outer});
    Call("ds_list_mark_as_map", {outer, Real(0)});
    Call("ds_list_mark_as_list", {outer, Real(1)}); // the list itself
    Call("ds_map_add_list", {nestedMap, Str("deep"), deepList});

    Call("ds_list_destroy", {outer});
    EXPECT_EQ(Raised("ds_list_destroy", {outer}), "<nothing raised>") << "a free slot is no error";
    const struct {
        const char* name;
        int32_t id;
        int32_t kind;
    } gone[] = {
        {"outer", int32_t(outer.val), DS_TYPE_LIST},
        {"nested map", int32_t(nestedMap.val), DS_TYPE_MAP},
        {"list in the nested map", int32_t(deepList.val), DS_TYPE_LIST},
        {"negative", -1, DS_TYPE_LIST},
        {"beyond the table", g_DSLists.count, DS_TYPE_LIST},
    };
    for (const auto& g : gone) EXPECT_FALSE(DS_Exists(g.id, g.kind)) << g.name;
    EXPECT_EQ(Raised("ds_list_destroy", {Real(g_DSLists.count)}), NO_DS);

    // A map nested through ds_map_add_map goes with its holder; a plain
    // number naming a map does not.
    const RValue holder = NewMap();
    const RValue child = NewMap();
    const RValue bystander = NewMap();
    Call("ds_map_add_map", {holder, Str("child"), child});
    Call("ds_map_add", {holder, Str("plain"), bystander});
    Call("ds_map_destroy", {holder});
    EXPECT_FALSE(DS_Exists(int32_t(child.val), DS_TYPE_MAP));
    EXPECT_TRUE(DS_Exists(int32_t(bystander.val), DS_TYPE_MAP));
}

TEST_F(DsBuiltinsTest, MapAddSetReplaceAndDelete)
{
    const RValue map = Call("ds_map_create", {Real(8)});
    EXPECT_EQ(Show(Call("ds_map_add", {map, Str("k"), Real(1)})), "real 1.000000");
    EXPECT_EQ(Show(Call("ds_map_add", {map, Str("k"), Real(2)})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_map_find_value", {map, Str("k")})), "real 1.000000") << "add keeps the old value";
    Call("ds_map_set", {map, Str("k"), Real(3)});
    EXPECT_EQ(Show(Call("ds_map_find_value", {map, Str("k")})), "real 3.000000");
    EXPECT_EQ(Show(Call("ds_map_replace", {map, Str("new"), Real(4)})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_map_replace", {map, Str("new"), Real(5)})), "real 1.000000");
    EXPECT_EQ(Show(Call("ds_map_set_post", {map, Str("absent"), Str("v")})), "'v'");
    EXPECT_EQ(Show(Call("ds_map_set_post", {map, Str("absent"), Str("w")})), "'v'");
    EXPECT_EQ(Show(Call("ds_map_set_pre", {map, Str("pre"), Real(6)})), "real 6.000000");
    EXPECT_EQ(Show(Call("ds_map_size", {map})), "real 4.000000");
    Call("ds_map_delete", {map, Str("absent")});
    Call("ds_map_delete", {map, Str("never")});
    EXPECT_EQ(Show(Call("ds_map_exists", {map, Str("absent")})), "real 0.000000");
    EXPECT_EQ(Show(Call("ds_map_exists", {map, Str("pre")})), "real 1.000000");
    EXPECT_EQ(Show(Call("ds_map_find_value", {map, Str("absent")})), "undefined");
    Call("ds_map_clear", {map});
    EXPECT_EQ(Show(Call("ds_map_empty", {map})), "real 1.000000");
    EXPECT_EQ(Raised("ds_map_set", {map, RValue(), Real(1)}), "<nothing raised>");
    EXPECT_EQ(Raised("ds_map_set", {map, OfKind(VALUE_NULL), Real(1)}), "Illegal key type for ds_map");
}

TEST_F(DsBuiltinsTest, NestedIdsAreChecked)
{
    const RValue map = NewMap();
    const RValue list = NewList();
    struct Case {
        const char* name;
        RValue id;
        std::string raised;
    };
    const Case cases[] = {
        {"ds_map_add_list", Int32(int32_t(list.val)), "Invalid list index for value"},
        {"ds_map_add_list", Real(7), "Invalid list index for value"},
        {"ds_map_add_map", Real(7), "Invalid map index for value"},
        {"ds_map_add_map", Str("0"), "Invalid map index for value"},
        {"ds_map_replace_list", Int32(int32_t(list.val)), "<nothing raised>"},
        {"ds_map_replace_list", Real(9), "Invalid list index for value"},
        {"ds_map_replace_map", map, "Unable to use same map for replace"},
        {"ds_map_replace_map", Real(9), "Invalid map index for value"},
        {"ds_map_add_map", map, "<nothing raised>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Raised(c.name, {map, Str(c.name), c.id}), c.raised) << c.name;
    EXPECT_EQ(Show(Call("ds_map_size", {map})), "real 2.000000");
    EXPECT_EQ(Show(Call("ds_map_is_list", {map, Str("ds_map_replace_list")})), "true");
    // Removed before the map's own destruction reaches itself.
    Call("ds_map_delete", {map, Str("ds_map_add_map")});
}

TEST_F(DsBuiltinsTest, WalksAndArrays)
{
    const RValue map = NewMap();
    EXPECT_EQ(Show(Call("ds_map_find_first", {map})), "undefined");
    EXPECT_EQ(Show(Call("ds_map_keys_to_array", {map})), "undefined") << "empty map, no array";
    Call("ds_map_add", {map, Str("only"), Real(1)});
    EXPECT_EQ(Show(Call("ds_map_find_first", {map})), "'only'");
    EXPECT_EQ(Show(Call("ds_map_find_next", {map, Str("only")})), "undefined");

    // Default 256 buckets: 2.0 and "b" share bucket 6, "a" is in bucket 188.
    const RValue ordered = NewMap();
    for (const RValue& key : {Str("a"), Real(2), Str("b")}) Call("ds_map_add", {ordered, key, Real(0)});
    std::vector<std::string> walk;
    for (RValue key = Call("ds_map_find_first", {ordered}); key.Kind() != VALUE_UNDEFINED;
         key = Call("ds_map_find_next", {ordered, key})) {
        walk.push_back(Show(key));
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"real 2.000000", "'b'", "'a'"}));
    EXPECT_EQ(Show(Call("ds_map_find_last", {ordered})), "'a'");
    EXPECT_EQ(Show(Call("ds_map_find_previous", {ordered, Str("b")})), "real 2.000000");
    EXPECT_EQ(Show(Call("ds_map_find_previous", {ordered, Real(2)})), "undefined");

    RValue into = ArrayOf({Str("x"), Str("y")});
    EXPECT_EQ(Show(Call("ds_map_keys_to_array", {ordered, into})), "['x', 'y', real 2.000000, 'b', 'a']");
    EXPECT_EQ(Show(Call("ds_map_values_to_array", {ordered})), "[real 0.000000, real 0.000000, real 0.000000]");
    EXPECT_EQ(Raised("ds_map_keys_to_array", {ordered, Str("no")}), "expected array got string\n");
    g_ErrorState.silenced = true;
    EXPECT_EQ(Show(Call("ds_map_keys_to_array", {ordered, Real(3)})), "[real 2.000000, 'b', 'a']");
    g_ErrorState.silenced = false;
}

TEST_F(DsBuiltinsTest, MapTextAndCopy)
{
    const RValue map = NewMap();
    Call("ds_map_add", {map, Str("a"), Real(2)});
    const RValue text = Call("ds_map_write", {map});
    EXPECT_EQ(Show(text), "'9301000001000000010000000100000061000000000000000000000040'");
    const RValue copy = NewMap();
    Call("ds_map_copy", {copy, map});
    Call("ds_map_add", {map, Str("later"), Real(1)});
    EXPECT_EQ(Show(Call("ds_map_size", {copy})), "real 1.000000");

    const RValue read = NewMap();
    Call("ds_map_read", {read, text});
    EXPECT_EQ(Show(Call("ds_map_find_value", {read, Str("a")})), "real 2.000000");
    Call("ds_map_read", {read, Str("0:3FF0000000000000:4004000000000000"), Real(1)});
    EXPECT_EQ(Show(Call("ds_map_find_value", {read, Real(1)})), "real 2.500000");
    Call("ds_map_read", {read, Str("2F0100000100000000000000000000000000F03F")});
    EXPECT_EQ(Show(Call("ds_map_size", {read})), "real 0.000000") << "a list text empties the map";
}

TEST_F(DsBuiltinsTest, MapBuiltinsLeaveDsMutexWhenAnErrorPasses)
{
    EXPECT_EQ(Raised("ds_map_find_value", {Real(77), Str("k")}), NO_DS);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread other([done] {
        DS_Lock();
        DS_Unlock();
        *done = true;
    });
    for (int32_t i = 0; i < 500 && !*done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(*done);
    if (*done) {
        other.join();
    } else {
        other.detach();
    }
}

// --- Secure map files over the real JSON, SHA-1 and save area, with stand-ins for
// the machine identifier and the buffers, which are not built yet -------------------

namespace {

std::string g_machine = "machine-A";
std::string g_buffer;
size_t g_bufferPosition = 0;

const char* FakeMachineId() { return g_machine.c_str(); }

int32_t FakeBufferWrite(int32_t buffer, const char* text)
{
    g_buffer.insert(g_bufferPosition, text);
    g_bufferPosition += std::strlen(text);
    return buffer == 0 ? 0 : -1;
}

int32_t FakeBufferSize(int32_t buffer) { return buffer == 0 ? int32_t(g_buffer.size()) : -1; }

int32_t FakeBufferRead(int32_t, void* out, int32_t n)
{
    const size_t count = std::min(size_t(n), g_buffer.size() - g_bufferPosition);
    std::memcpy(out, g_buffer.data() + g_bufferPosition, count);
    g_bufferPosition += count;
    return int32_t(count);
}

void InstallFakes()
{
    g_machine = "machine-A";
    g_buffer.clear();
    g_bufferPosition = 0;
    static const SecureMapTestSeam kFakes = {FakeMachineId, FakeBufferWrite, FakeBufferSize, FakeBufferRead};
    SecureMap_TestSetSeam(&kFakes);
}

// The tag: the words of SHA-1 (id) and SHA-1 (id reversed), alternating.
std::string ExpectedTag(const std::string& id)
{
    const std::string second(id.rbegin(), id.rend());
    const std::string a = Digest_SHA1Hex(id.data(), id.size());
    const std::string b = Digest_SHA1Hex(second.data(), second.size());
    std::string tag;
    for (size_t i = 0; i < 5; ++i) tag += a.substr(8 * i, 8) + b.substr(8 * i, 8);
    return tag;
}

} // namespace

TEST_F(DsBuiltinsTest, SecureFilesAreBoundToTheMachine)
{
    file_test::ScopedSandbox sandbox;
    InstallFakes();
    const RValue map = NewMap();
    Call("ds_map_add", {map, Str("score"), Real(12)});
    EXPECT_EQ(Show(Call("ds_map_secure_save", {map, Str("save.dat")})), "real 0.000000");
    const std::string file = file_test::ReadAll(sandbox.save / "save.dat");
    ASSERT_GT(file.size(), DS_SECURE_TAG_LENGTH);
    EXPECT_EQ(file.substr(0, DS_SECURE_TAG_LENGTH), ExpectedTag("machine-A"));
    EXPECT_EQ(file.substr(0, DS_SECURE_TAG_LENGTH).find_first_not_of("0123456789abcdef"), std::string::npos)
        << "80 lowercase hex digits";

    const RValue loaded = Call("ds_map_secure_load", {Str("save.dat")});
    ASSERT_EQ(loaded.kind, VALUE_REAL);
    EXPECT_NE(loaded.val, map.val);
    EXPECT_EQ(Show(Call("ds_map_find_value", {loaded, Str("score")})), "real 12.000000");

    struct Case {
        const char* name;
        std::string machine;
        std::string file;
    };
    std::string damaged = file;
    damaged[3] = damaged[3] == '0' ? '1' : '0';
    const Case refused[] = {
        {"another machine", "machine-B", file},
        {"damaged tag", "machine-A", damaged},
        {"shorter than a tag", "machine-A", file.substr(0, 40)},
        {"text that does not parse", "machine-A", file.substr(0, DS_SECURE_TAG_LENGTH) + "!!!"},
    };
    for (const Case& c : refused) {
        g_machine = c.machine;
        file_test::WriteAll(sandbox.save / "x", c.file);
        EXPECT_EQ(Show(Call("ds_map_secure_load", {Str("x")})), "real -1.000000") << c.name;
    }
    EXPECT_EQ(Show(Call("ds_map_secure_load", {Str("missing")})), "real -1.000000");

    // A destroyed map saves the text "{ }" and its zero byte.
    g_machine = "machine-A";
    Call("ds_map_destroy", {map});
    Call("ds_map_secure_save", {map, Str("empty.dat")});
    const std::string empty = file_test::ReadAll(sandbox.save / "empty.dat");
    EXPECT_EQ(empty.substr(DS_SECURE_TAG_LENGTH), "eyB9AA==");
    EXPECT_EQ(empty.substr(0, DS_SECURE_TAG_LENGTH), file.substr(0, DS_SECURE_TAG_LENGTH));
}

TEST_F(DsBuiltinsTest, SecureBuffersAndMissingServices)
{
    file_test::ScopedSandbox sandbox;
    InstallFakes();
    const RValue map = NewMap();
    Call("ds_map_add", {map, Real(1), Str("one")});
    EXPECT_EQ(Show(Call("ds_map_secure_save_buffer", {map, Real(0)})), "real 0.000000");
    g_bufferPosition = 0;
    const RValue loaded = Call("ds_map_secure_load_buffer", {Real(0)});
    EXPECT_EQ(Show(Call("ds_map_find_value", {loaded, Str("1")})), "'one'") << "JSON keys are texts";
    EXPECT_EQ(Show(Call("ds_map_secure_load_buffer", {Real(4)})), "real -1.000000");

    // Without stand-ins: a missing buffer refuses; a real one round-trips;
    // files work, bound to the identifier this platform reports.
    SecureMap_TestSetSeam(nullptr);
    Buffer_FreeAll();
    EXPECT_EQ(Show(Call("ds_map_secure_save_buffer", {map, Real(0)})), "real -1.000000");
    EXPECT_EQ(Show(Call("ds_map_secure_load_buffer", {Real(0)})), "real -1.000000");
    const int32_t buffer = Buffer_Create(1, eBufferKind_Grow, 1);
    EXPECT_EQ(Show(Call("ds_map_secure_save_buffer", {map, Real(buffer)})), "real 0.000000");
    Buffer_Get(buffer)->Seek(eBufferSeek_Start, 0);
    const RValue fromBuffer = Call("ds_map_secure_load_buffer", {Real(buffer)});
    EXPECT_EQ(Show(Call("ds_map_find_value", {fromBuffer, Str("1")})), "'one'");
    Buffer_FreeAll();
    Call("ds_map_secure_save", {map, Str("f")});
    EXPECT_EQ(file_test::ReadAll(sandbox.save / "f").substr(0, DS_SECURE_TAG_LENGTH), ExpectedTag(OS_GetMachineGuid()));
    const RValue again = Call("ds_map_secure_load", {Str("f")});
    EXPECT_EQ(Show(Call("ds_map_find_value", {again, Str("1")})), "'one'");
}
