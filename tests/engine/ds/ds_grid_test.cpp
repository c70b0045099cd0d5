#include "engine/ds/ds_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/function_table.h"
#include "engine/core/value_fixture.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_grid_builtins.h"
#include "engine/ds/ds_tables.h"
#include "engine/object/gc_object_container.h"
#include "engine/run/engine_modules.h"
#include "engine/runtime/runtime_variables.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/ds/ds_builtin_fixture.h"
#include "tests/engine/files/file_sandbox_fixture.h"

using namespace value_test;
using builtin_call::Call;
using builtin_call::Raised;

namespace {

constexpr const char* NO_DS = "Data structure with index does not exist.";

using DsGridTest = ds_test::BuiltinTest;
using ds_test::Text;

// The cells of a grid, row by row, as short texts ("0", "'a'", "u").
std::string Dump(const RValue& id)
{
    const CDS_Grid* grid = g_DSGrids.Get(int32_t(id.val));
    if (!grid) return "<no grid>";
    std::string out;
    for (int32_t y = 0; y < grid->height; ++y) {
        for (int32_t x = 0; x < grid->width; ++x) {
            const RValue& c = *grid->Cell(x, y);
            if (c.kind == VALUE_REAL) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", c.val);
                out += number;
            } else if (c.kind == VALUE_STRING) {
                out += std::string("'") + c.pRefString->text + "'";
            } else if (c.kind == VALUE_UNDEFINED) {
                out += "u";
            } else {
                out += "k" + std::to_string(c.kind);
            }
            out += x + 1 < grid->width ? " " : "";
        }
        out += y + 1 < grid->height ? "|" : "";
    }
    return out;
}

RValue NewGrid(int32_t w, int32_t h)
{
    return Call("ds_grid_create", {Real(w), Real(h)});
}

// A 3 x 1 grid holding the three values, row 0.
RValue Row(const RValue& a, const RValue& b, const RValue& c)
{
    const RValue g = NewGrid(3, 1);
    Call("ds_grid_set", {g, Real(0), Real(0), a});
    Call("ds_grid_set", {g, Real(1), Real(0), b});
    Call("ds_grid_set", {g, Real(2), Real(0), c});
    return g;
}


} // namespace

TEST_F(DsGridTest, EdgeCasesOfTheGridOperations)
{
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    };
    const Case cases[] = {
        {"corners in reverse cover the same cells",
         [] {
             const RValue a = NewGrid(4, 4);
             const RValue b = NewGrid(4, 4);
             Call("ds_grid_set_region", {a, Real(1), Real(2), Real(3), Real(0), Real(7)});
             Call("ds_grid_set_region", {b, Real(3), Real(0), Real(1), Real(2), Real(7)});
             return Dump(a) == Dump(b) ? Dump(a) : Dump(a) + " vs " + Dump(b);
         },
         "0 7 7 7|0 7 7 7|0 7 7 7|0 0 0 0"},
        {"disk of radius 0 at (2, 3) touches only (2, 3)",
         [] {
             const RValue g = NewGrid(4, 5);
             Call("ds_grid_add_disk", {g, Real(2.0), Real(3.0), Real(0), Real(1)});
             return Dump(g);
         },
         "0 0 0 0|0 0 0 0|0 0 0 0|0 0 1 0|0 0 0 0"},
        {"disk of radius 0 at (2.5, 3) touches nothing",
         [] {
             const RValue g = NewGrid(4, 5);
             Call("ds_grid_set_disk", {g, Real(2.5), Real(3.0), Real(0), Real(1)});
             return Dump(g);
         },
         "0 0 0 0|0 0 0 0|0 0 0 0|0 0 0 0|0 0 0 0"},
        {"string plus string joins, plus a number stores it, times a number leaves a string",
         [] {
             const RValue g = Row(Str("a"), Str("a"), Str("s"));
             Call("ds_grid_add", {g, Real(0), Real(0), Str("b")});
             Call("ds_grid_add", {g, Real(1), Real(0), Real(2)});
             Call("ds_grid_multiply", {g, Real(2), Real(0), Real(3)});
             return Dump(g);
         },
         "'ab' 2 's'"},
        {"a long join keeps the whole text",
         [] {
             const std::string half(900, 'x');
             const RValue g = Row(Str(half.c_str()), Real(0), Real(0));
             Call("ds_grid_add", {g, Real(0), Real(0), Str(half.c_str())});
             return std::to_string(std::strlen(g_DSGrids.Get(int32_t(g.val))->Cell(0, 0)->pRefString->text));
         },
         "1800"},
        {"mean and disk sum over 2, 's', 4 skip the string",
         [] {
             const RValue g = Row(Real(2), Str("s"), Real(4));
             return Text(Call("ds_grid_get_mean", {g, Real(0), Real(0), Real(2), Real(0)})) + " " +
                    Text(Call("ds_grid_get_disk_sum", {g, Real(1), Real(0), Real(1)}));
         },
         "3 6"},
        {"sum over 2, 's', 4 raises the argument error",
         [] {
             const RValue g = Row(Real(2), Str("s"), Real(4));
             return Raised("ds_grid_get_sum", {g, Real(0), Real(0), Real(2), Real(0)});
         },
         "ds_grid_get_sum argument 1 incorrect type (string) expecting a Number (QXGR)"},
        {"a rectangle moved one cell right onto its own grid equals a copy from an untouched grid",
         [] {
             const RValue g = NewGrid(4, 2);
             for (int32_t i = 0; i < 8; ++i) Call("ds_grid_set", {g, Real(i % 4), Real(i / 4), Real(i + 1)});
             const RValue untouched = NewGrid(4, 2);
             Call("ds_grid_copy", {untouched, g});
             const RValue expected = NewGrid(4, 2);
             Call("ds_grid_copy", {expected, g});
             Call("ds_grid_set_grid_region", {expected, untouched, Real(0), Real(0), Real(2), Real(1), Real(1), Real(0)});
             Call("ds_grid_set_grid_region", {g, g, Real(0), Real(0), Real(2), Real(1), Real(1), Real(0)});
             return Dump(g) == Dump(expected) ? Dump(g) : Dump(g) + " vs " + Dump(expected);
         },
         "1 1 2 3|5 5 6 7"},
        {"value_x and value_y give the first match, smallest x then y",
         [] {
             const RValue g = NewGrid(4, 5);
             for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 0}, {1, 4}, {1, 2}}) {
                 Call("ds_grid_set", {g, Real(x), Real(y), Str("m")});
             }
             return Text(Call("ds_grid_value_x", {g, Real(0), Real(0), Real(3), Real(4), Str("m")})) + "," +
                    Text(Call("ds_grid_value_y", {g, Real(0), Real(0), Real(3), Real(4), Str("m")})) + " " +
                    Text(Call("ds_grid_value_disk_x", {g, Real(2), Real(2), Real(9), Str("m")})) + "," +
                    Text(Call("ds_grid_value_disk_y", {g, Real(2), Real(2), Real(9), Str("m")})) + " " +
                    Text(Call("ds_grid_value_exists", {g, Real(2), Real(1), Real(2), Real(4), Str("m")}));
         },
         "1,2 1,2 0"},
        {"a size above the limit raises and leaves the grid as it was",
         [] {
             const RValue g = Row(Real(1), Str("b"), Real(3));
             std::string out = Raised("ds_grid_resize", {g, Real(4097), Real(4097)}) + " / ";
             // 65536 x 65536 wraps to 0 in 32 bits: it must be refused, not under-allocated.
             out += Raised("ds_grid_create", {Real(65536), Real(65536)}) + " / ";
             out += Raised("ds_grid_read", {g, Str("5B0200000000010001010000")}) + " / ";
             return out + Dump(g);
         },
         "ds_grid_resize() - grid size 4097 x 4097 is above the limit of 16777216 cells / "
         "ds_grid_create() - grid size 65536 x 65536 is above the limit of 16777216 cells / "
         "ds_grid_read() - grid size 65536 x 257 is above the limit of 16777216 cells / 1 'b' 3"},
        {"a grid of negative size keeps its numbers and has no cells",
         [] {
             const RValue g = NewGrid(-3, -4);
             Call("ds_grid_clear", {g, Real(5)});
             Call("ds_grid_shuffle", {g});
             Call("ds_grid_add_region", {g, Real(0), Real(0), Real(9), Real(9), Real(1)});
             Call("ds_grid_sort", {g, Real(0), Real(1)});
             return Text(Call("ds_grid_width", {g})) + "x" + Text(Call("ds_grid_height", {g})) + " " +
                    Text(Call("ds_grid_get_max", {g, Real(0), Real(0), Real(9), Real(9)})) + " " +
                    Text(Call("ds_grid_write", {g}));
         },
         "-3x-4 undefined '5B020000FDFFFFFFFCFFFFFF'"},
        {"resize to 3 x 3 after width 0 gives nine zeros; resize keeps the shared cells",
         [] {
             const RValue g = NewGrid(0, 2);
             Call("ds_grid_resize", {g, Real(3), Real(3)});
             Call("ds_grid_set", {g, Real(2), Real(2), Str("z")});
             Call("ds_grid_set", {g, Real(1), Real(2), Str("k")});
             Call("ds_grid_set", {g, Real(0), Real(0), Str("o")});
             Call("ds_grid_resize", {g, Real(2), Real(4)});
             std::string out = Dump(g);
             Call("ds_grid_resize", {g, Real(4), Real(1)});
             return out + " / " + Dump(g);
         },
         "'o' 0|0 0|0 'k'|0 0 / 'o' 0 0 0"},
        {"sort orders whole rows stably and ignores a negative column",
         [] {
             const RValue g = NewGrid(2, 4);
             const double keys[] = {3, 1, 3, 2};
             for (int32_t y = 0; y < 4; ++y) {
                 Call("ds_grid_set", {g, Real(0), Real(y), Real(keys[y])});
                 Call("ds_grid_set", {g, Real(1), Real(y), Str(std::string(1, char('a' + y)).c_str())});
             }
             Call("ds_grid_sort", {g, Real(-1), Real(1)});
             std::string out = Dump(g) + " / ";
             Call("ds_grid_sort", {g, Real(0), Real(0)});
             return out + Dump(g);
         },
         "3 'a'|1 'b'|3 'c'|2 'd' / 3 'a'|3 'c'|2 'd'|1 'b'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.name;
        DS_FreeAll();
    }
}

TEST_F(DsGridTest, BadCellsAreConsoleLinesAndReleaseModeSwapsTheAccessors)
{
    file_test::ScopedSandbox sandbox;
    const RValue g = NewGrid(3, 2);
    const int32_t id = int32_t(g.val);
    Call("ds_grid_set", {g, Real(1), Real(1), Str("v")});

    EXPECT_EQ(Text(Call("ds_grid_get", {g, Real(3), Real(0)})), "undefined");
    EXPECT_EQ(sandbox.Console(), "Grid " + std::to_string(id) + ", index out of bounds reading [3,0] - size is [3,2]\n");
    EXPECT_EQ(Raised("ds_grid_set", {g, Real(-1), Real(0), Real(9)}), "<nothing raised>");
    Direct_ds_grid_set(id, -1, 0, Real(9));
    const std::string writing = "Grid " + std::to_string(id) + ", index out of bounds writing [-1,0] - size is [3,2]\n";
    EXPECT_EQ(sandbox.Console(), writing + writing);
    EXPECT_EQ(Dump(g), "0 0 0|0 'v' 0");
    RValue out = Real(5);
    EXPECT_EQ(Text(*Direct_ds_grid_get(&out, id, 1, 1)), "'v'");
    EXPECT_EQ(Text(*Direct_ds_grid_get(&out, id, 0, -1)), "undefined");
    EXPECT_EQ(Raised("ds_grid_get", {Real(id + 1), Real(0), Real(0)}), NO_DS);
    sandbox.Console();

    const auto routine = [](const char* name) {
        int32_t index = -1;
        const char* registered = nullptr;
        BuiltinRoutine r = nullptr;
        int32_t count = 0;
        EXPECT_TRUE(Function_FindByName(name, &index) && Function_GetInfo(index, &registered, &r, &count));
        return r;
    };
    const BuiltinRoutine checkingSet = routine("ds_grid_set");
    const BuiltinRoutine checkingGet = routine("ds_grid_get");
    DS_SetReleaseMode(false);
    EXPECT_NE(routine("ds_grid_set"), checkingSet);
    EXPECT_NE(routine("ds_grid_get"), checkingGet);
    // Release mode: valid cells work, bad ones and bad ids store nothing and
    // answer undefined, silently.
    Call("ds_grid_set", {g, Real(0), Real(0), Real(4)});
    Call("ds_grid_set", {g, Real(3), Real(0), Real(8)});
    Call("ds_grid_set", {Real(id + 7), Real(0), Real(0), Real(8)});
    Direct_ds_grid_set(id, 0, 2, Real(8));
    EXPECT_EQ(Text(Call("ds_grid_get", {g, Real(0), Real(0)})), "4");
    EXPECT_EQ(Text(Call("ds_grid_get", {g, Real(-1), Real(0)})), "undefined");
    EXPECT_EQ(Text(*Direct_ds_grid_get(&out, id + 7, 0, 0)), "undefined");
    EXPECT_EQ(Dump(g), "4 0 0|0 'v' 0");
    const RValue mixed = Row(Real(1), Str("x"), Real(3));
    Call("ds_grid_get_max", {mixed, Real(0), Real(0), Real(2), Real(0)});
    EXPECT_EQ(sandbox.Console(), "");
    DS_SetReleaseMode(true);
    EXPECT_EQ(routine("ds_grid_set"), checkingSet);
    EXPECT_EQ(routine("ds_grid_get"), checkingGet);

    // The script release-mode switch reaches the grids through the kernel hook.
    const auto savedHook = g_EngineHooks.kernel.dsSetChecking;
    g_EngineHooks.kernel.dsSetChecking = DS_SetReleaseMode;
    Code_SetReleaseMode(true);
    EXPECT_FALSE(g_DSGridChecking);
    EXPECT_NE(routine("ds_grid_get"), checkingGet);
    Code_SetReleaseMode(false);
    EXPECT_TRUE(g_DSGridChecking);
    EXPECT_EQ(routine("ds_grid_get"), checkingGet);
    g_EngineHooks.kernel.dsSetChecking = savedHook;

    // The mixed-kind warning, once per call, only while checking.
    const RValue max = Call("ds_grid_get_max", {mixed, Real(0), Real(0), Real(2), Real(0)});
    EXPECT_EQ(sandbox.Console(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    EXPECT_NE(max.kind, VALUE_UNDEFINED);
    Call("ds_grid_get_disk_min", {mixed, Real(1), Real(0), Real(1)});
    EXPECT_EQ(sandbox.Console(),
              "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
    EXPECT_EQ(Text(Call("ds_grid_get_min", {Row(Real(5), Real(2), Real(9)), Real(0), Real(0), Real(2), Real(0)})),
              "2");
    EXPECT_EQ(sandbox.Console(), "");

    // set_pre and set_post always check.
    const RValue cell = Row(Str("a"), Real(0), Real(0));
    EXPECT_EQ(Text(Call("ds_grid_set_post", {cell, Real(0), Real(0), Real(5)})), "'a'");
    EXPECT_EQ(Text(Call("ds_grid_set_pre", {cell, Real(1), Real(0), Real(6)})), "6");
    EXPECT_EQ(Text(Call("ds_grid_set_pre", {cell, Real(5), Real(0), Real(6)})), "undefined");
    EXPECT_EQ(Dump(cell), "5 6 0");
}

TEST_F(DsGridTest, TextFormsAndTheLegacyFlag)
{
    const RValue g = NewGrid(2, 1);
    Call("ds_grid_set", {g, Real(0), Real(0), Real(1.0)});
    Call("ds_grid_set", {g, Real(1), Real(0), RValue()});
    const RValue text = Call("ds_grid_write", {g});
    EXPECT_EQ(Text(text), "'5B020000020000000100000000000000000000000000F03F05000000'");
    const RValue back = NewGrid(1, 1);
    Call("ds_grid_read", {back, text});
    EXPECT_EQ(Dump(back), "1 u");

    // A current-layout text: 0.9 converts to 0 and reads it; 1 asks for the
    // legacy layout, which refuses it and leaves the grid as it was.
    const RValue other = Row(Real(7), Real(8), Real(9));
    Call("ds_grid_read", {other, text, Real(1)});
    EXPECT_EQ(Dump(other), "7 8 9");
    Call("ds_grid_read", {other, text, Real(0.9)});
    EXPECT_EQ(Dump(other), "1 u");
}

TEST_F(DsGridTest, IdsOfDestroyedGridsRaise)
{
    const RValue g = NewGrid(2, 2);
    Call("ds_grid_destroy", {g});
    EXPECT_EQ(Raised("ds_grid_destroy", {g}), NO_DS);
    EXPECT_EQ(Raised("ds_grid_set", {g, Real(0), Real(0), Real(1)}), NO_DS);
    g_ErrorState.silenced = true;
    EXPECT_EQ(Text(Call("ds_grid_width", {g})), "0");
    EXPECT_EQ(Text(Call("ds_grid_height", {Real(-4)})), "0");
    g_ErrorState.silenced = false;

    DS_FreeAll();
    for (int32_t i = 0; i < 16; ++i) NewGrid(1, 1);
    EXPECT_EQ(g_DSGrids.capacity, 16);
    EXPECT_EQ(Text(NewGrid(1, 1)), "16");
    EXPECT_EQ(g_DSGrids.capacity, 32);
}

TEST_F(DsGridTest, FreeAllReleasesGridsHoldingArraysAndClearsAsyncLoad)
{
    const EngineHooks saved = g_EngineHooks;
    EngineModules_InstallEngineHooks();
    auto* root = new GCObjectContainer();
    GC_SetRootContainer(root);
    const RValue a = NewGrid(2, 2);
    const RValue b = NewGrid(3, 1);
    Call("ds_grid_clear", {a, ArrayOf({Real(1), Str("s")})});
    Call("ds_grid_set", {b, Real(2), Real(0), ArrayOf({Real(2)})});
    const int32_t freed = int32_t(NewGrid(1, 1).val);
    Call("ds_grid_destroy", {Real(freed)});
    DS_GCProxy* proxies[] = {g_DSGrids.Get(int32_t(a.val))->proxy, g_DSGrids.Get(int32_t(b.val))->proxy};
    for (DS_GCProxy* proxy : proxies) {
        ASSERT_NE(proxy, nullptr);
        EXPECT_NE(root->members->FindIndex(proxy), -1);
    }
    g_AsyncLoadMap = 3;

    DS_FreeAll();
    const int32_t counts[] = {DS_CountLists(), DS_CountMaps(),       DS_CountQueues(),
                              DS_CountGrids(), DS_CountPriorities(), DS_CountStacks()};
    for (int32_t c : counts) EXPECT_EQ(c, 0);
    EXPECT_EQ(g_AsyncLoadMap, -1);
    for (DS_GCProxy* proxy : proxies) {
        EXPECT_FALSE(proxy->IsAttached());
        EXPECT_EQ(root->members->FindIndex(proxy), -1);
    }
    GC_SetRootContainer(nullptr);
    g_EngineHooks = saved;
}

TEST_F(DsGridTest, EveryDataStructureBuiltInIsRegisteredInGroupOrder)
{
    const struct Group {
        const char* prefix;
        std::vector<std::pair<const char*, int32_t>> members;
    } groups[] = {
        {"", {{"ds_set_precision", 1}, {"ds_exists", 2}}},
        {"ds_stack_",
         {{"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1}, {"ds_stack_copy", 2},
          {"ds_stack_size", 1}, {"ds_stack_empty", 1}, {"ds_stack_push", -1}, {"ds_stack_pop", 1},
          {"ds_stack_top", 1}, {"ds_stack_write", 1}, {"ds_stack_read", 2}}},
        {"ds_queue_",
         {{"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1}, {"ds_queue_copy", 2},
          {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", -1}, {"ds_queue_dequeue", 1},
          {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2}}},
        {"ds_list_", {}},
        {"ds_map_", {}},
        {"ds_priority_",
         {{"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1}, {"ds_priority_copy", 2},
          {"ds_priority_size", 1}, {"ds_priority_empty", 1}, {"ds_priority_add", 3},
          {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2}, {"ds_priority_delete_value", 2},
          {"ds_priority_delete_min", 1}, {"ds_priority_find_min", 1}, {"ds_priority_delete_max", 1},
          {"ds_priority_find_max", 1}, {"ds_priority_write", 1}, {"ds_priority_read", 2}}},
        {"ds_grid_",
         {{"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2}, {"ds_grid_resize", 3},
          {"ds_grid_width", 1}, {"ds_grid_height", 1}, {"ds_grid_clear", 2}, {"ds_grid_set", 4},
          {"ds_grid_set_pre", 4}, {"ds_grid_set_post", 4}, {"ds_grid_add", 4}, {"ds_grid_multiply", 4},
          {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6}, {"ds_grid_multiply_region", 6},
          {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5}, {"ds_grid_multiply_disk", 5},
          {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8}, {"ds_grid_multiply_grid_region", 8},
          {"ds_grid_get", 3}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5}, {"ds_grid_get_min", 5},
          {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4}, {"ds_grid_get_disk_max", 4},
          {"ds_grid_get_disk_min", 4}, {"ds_grid_get_disk_mean", 4}, {"ds_grid_value_exists", 6},
          {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6}, {"ds_grid_value_disk_exists", 5},
          {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5}, {"ds_grid_shuffle", 1}, {"ds_grid_write", 1},
          {"ds_grid_read", 2}, {"ds_grid_sort", 3}}},
    };
    // Lists and maps are checked member by member in the list and map tests;
    // here their place and number.
    const size_t listAndMapCounts[] = {23, 32};
    const int32_t before = g_FunctionTable.count;
    DS_InitFunctions();
    ASSERT_EQ(g_FunctionTable.count - before, 136);
    int32_t at = before;
    size_t listOrMap = 0;
    for (const Group& group : groups) {
        if (group.members.empty()) {
            const size_t n = listAndMapCounts[listOrMap++];
            for (size_t i = 0; i < n; ++i, ++at) {
                EXPECT_EQ(std::strncmp(g_FunctionTable.entries[at].name, group.prefix, std::strlen(group.prefix)), 0)
                    << at - before;
            }
            continue;
        }
        for (const auto& [name, count] : group.members) {
            const char* registered = nullptr;
            BuiltinRoutine routine = nullptr;
            int32_t argc = -9;
            ASSERT_TRUE(Function_GetInfo(at, &registered, &routine, &argc));
            EXPECT_STREQ(registered, name) << at - before;
            EXPECT_EQ(argc, count) << name;
            ++at;
        }
    }
}
