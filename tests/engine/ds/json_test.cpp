#include "engine/ds/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/memory_manager.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/object/object_base.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/core/value_fixture.h"
#include "tests/engine/files/file_sandbox_fixture.h"

using namespace value_test;
using builtin_call::Call;
using builtin_call::Raised;
using file_test::Text;

namespace {

class JsonTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        file_test::EnsureRegistered(Json_BuiltinRows());
        int32_t index = -1;
        if (!Function_FindByName("ds_map_create", &index)) DS_InitFunctions();
        DS_FreeAll();
    }
    void TearDown() override
    {
        DS_FreeAll();
        ValueTest::TearDown();
    }

    // A new map holding key -> value.
    static RValue MapWith(const char* key, const RValue& value)
    {
        const RValue map = Call("ds_map_create");
        Call("ds_map_add", {map, Str(key), value});
        return map;
    }
    static std::string Encode(const RValue& map) { return Text(Call("json_encode", {map})); }
    // The value under key of the map with that id.
    static const RValue* Member(double mapId, const char* key)
    {
        const CDS_Map* map = DS_GetMap(int32_t(mapId));
        const CDS_MapPair* pair = map ? map->Find(Str(key)) : nullptr;
        return pair ? &pair->value : nullptr;
    }
};

TEST_F(JsonTest, NumbersKeepTheirValueInTheText)
{
    struct Case {
        const char* name;
        RValue value;
        const char* text;
    };
    const Case cases[] = {
        {"2^40 as int64", Int64(int64_t(1) << 40), "{ \"v\": 1099511627776.0 }"},
        {"2^62 + 1", Int64((int64_t(1) << 62) + 1), "{ \"v\": \"@i64@4000000000000001$i64$\" }"},
        {"negative int64 beyond a double", Int64(-(int64_t(1) << 62) - 1), "{ \"v\": \"@i64@bfffffffffffffff$i64$\" }"},
        {"small int64", Int64(-5), "{ \"v\": -5 }"},
        {"int32", Int32(7), "{ \"v\": 7 }"},
        {"real one", Real(1), "{ \"v\": 1.0 }"},
        {"a tenth", Real(0.1), "{ \"v\": 0.10000000000000000555111512312578 }"},
        {"large real", Real(1e300), "{ \"v\": 1.0000000000000000525047602552044e+300 }"},
        {"infinity", Real(std::numeric_limits<double>::infinity()), "{ \"v\": \"infinity\" }"},
        {"minus infinity", Real(-std::numeric_limits<double>::infinity()), "{ \"v\": \"-infinity\" }"},
        {"NaN", Real(std::nan("")), "{ \"v\": \"nan\" }"},
        {"bool", Bool(1), "{ \"v\": true }"},
        {"undefined", RValue(), "{ \"v\": null }"},
        {"null pointer", Ptr(0), "{ \"v\": null }"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(MapWith("v", c.value)), c.text) << c.name;

    const RValue decoded = Call("json_decode", {Str("{ \"v\": \"@i64@4000000000000001$i64$\", "
                                                   "\"long\": \"@i64@10000000000000000$i64$\", \"bad\": \"@i64@zz$i64$\" }")});
    const RValue* v = Member(decoded.val, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, VALUE_INT64);
    EXPECT_EQ(v->v64, (int64_t(1) << 62) + 1);
    EXPECT_EQ(Member(decoded.val, "long")->Kind(), VALUE_STRING) << "17 digits stay a text";
    EXPECT_EQ(Member(decoded.val, "bad")->Kind(), VALUE_STRING);
}

TEST_F(JsonTest, NestedListsAndMapsAndTheCycleGuard)
{
    const RValue list = Call("ds_list_create");
    Call("ds_list_add", {list, Real(1), Str("a/b")});
    const RValue map = Call("ds_map_create");
    Call("ds_map_add_list", {map, Str("k"), list});
    EXPECT_EQ(Encode(map), "{ \"k\": [ 1.0, \"a\\/b\" ] }");
    EXPECT_EQ(Encode(Call("ds_map_create")), "{ }");
    EXPECT_EQ(Encode(Real(999)), "") << "no such map";

    const RValue self = Call("ds_map_create");
    Call("ds_map_add_map", {self, Str("self"), self});
    EXPECT_EQ(Encode(self), "{ \"self\": null }");

    // A map stored twice side by side is written twice; only its own
    // nesting path makes it null.
    const RValue inner = MapWith("x", Real(1));
    const RValue twice = Call("ds_map_create");
    const RValue pair = Call("ds_list_create");
    Call("ds_list_add", {pair, inner, inner});
    Call("ds_list_mark_as_map", {pair, Real(0)});
    Call("ds_list_mark_as_map", {pair, Real(1)});
    Call("ds_map_add_list", {twice, Str("p"), pair});
    EXPECT_EQ(Encode(twice), "{ \"p\": [ { \"x\": 1.0 }, { \"x\": 1.0 } ] }");
}

TEST_F(JsonTest, DeepNestingIsCutAtTheLimitWithoutRecursingForEver)
{
    // 1,100 lists, each holding the next.
    const RValue outer = Call("ds_list_create");
    RValue current = outer;
    for (int i = 0; i < 1100; ++i) {
        const RValue next = Call("ds_list_create");
        Call("ds_list_add", {current, next});
        Call("ds_list_mark_as_list", {current, Real(0)});
        current = next;
    }
    const RValue map = Call("ds_map_create");
    Call("ds_map_add_list", {map, Str("deep"), outer});
    const std::string text = Encode(map);
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), JSON_MAX_DEPTH - 1) << "the map is the first level";
    EXPECT_NE(text.find("[ null ]"), std::string::npos);
    EXPECT_GE(Call("json_decode", {Str(text.c_str())}).val, 0.0) << "the writer's text reads back";
}

TEST_F(JsonTest, DecodeWrapsWhatIsNotAnObject)
{
    struct Case {
        const char* name;
        RValue argument;
        const char* defaultText; // null: "default" is not a text
    };
    const Case cases[] = {
        {"a bare number", Str("5"), "5"},
        {"a real argument", Real(3), "3.00"},
        {"an empty text", Str(""), ""},
        {"a blank text", Str("  \t"), "  \t"},
        {"a word", Str("hello"), "hello"},
        {"a byte-order mark", Str("\xEF\xBB\xBFok"), "ok"},
        {"no closing brace", Str("{ broken"), "{ broken"},
    };
    for (const Case& c : cases) {
        const RValue id = Call("json_decode", {c.argument});
        ASSERT_GE(id.val, 0.0) << c.name;
        const RValue* value = Member(id.val, "default");
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(Text(*value), c.defaultText) << c.name;
    }
    EXPECT_EQ(Call("json_decode", {Str("say \"hi\"")}).val, -1.0) << "quotes cannot be wrapped";
    EXPECT_EQ(Call("json_decode", {Str("{ \"a\": }")}).val, -1.0) << "a broken object holds quotes";

    const RValue array = Call("json_decode", {Str(" [1, null, {\"m\": null}, [2]] ")});
    const RValue* list = Member(array.val, "default");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->kind & DS_MARK_LIST);
    const CDS_List* items = g_DSLists.Get(int32_t(list->val));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->count, 4);
    EXPECT_EQ(items->items[0].val, 1.0);
    EXPECT_EQ(items->items[1].Kind(), VALUE_UNDEFINED) << "a JSON null in a list";
    ASSERT_TRUE(items->items[2].kind & DS_MARK_MAP);
    const RValue* m = Member(items->items[2].val, "m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Kind(), VALUE_PTR) << "a JSON null in a map";
    EXPECT_EQ(m->ptr, nullptr);
    EXPECT_TRUE(items->items[3].kind & DS_MARK_LIST);

    const RValue object = Call("json_decode", {Str("{\"t\": true, \"s\": \"x\"}")});
    EXPECT_EQ(Member(object.val, "t")->val, 1.0);
    EXPECT_EQ(Text(*Member(object.val, "s")), "x");
    EXPECT_EQ(Member(object.val, "default"), nullptr) << "an object's members stand directly";
}

TEST_F(JsonTest, StringifyAndParseValues)
{
    EXPECT_EQ(Raised("json_parse", {Str("null")}), "JSON parse error");
    EXPECT_EQ(Raised("json_parse", {Str("{")}), "JSON parse error");
    EXPECT_EQ(Raised("json_parse", {Real(1)}), "json_parse : expects a string argument");
    EXPECT_EQ(Call("json_parse", {Str("false")}).val, 0.0);

    const RValue parsed = Call("json_parse", {Str("{\"a\": [1, \"two\", {\"b\": null}], \"c\": 2.5}")});
    ASSERT_EQ(parsed.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(parsed.pObj->className, "___struct___");
    const RValue* a = parsed.pObj->FindSlotByName("a");
    ASSERT_TRUE(a && a->Kind() == VALUE_ARRAY);
    ASSERT_EQ(a->pArray->length, 3);
    EXPECT_EQ(a->pArray->items[0].val, 1.0);
    EXPECT_EQ(Text(a->pArray->items[1]), "two");
    EXPECT_EQ(a->pArray->items[2].Kind(), VALUE_OBJECT);

    const std::string text = Text(Call("json_stringify", {parsed}));
    const RValue again = Call("json_parse", {Str(text.c_str())});
    EXPECT_EQ(Text(Call("json_stringify", {again})), text) << "a struct stringifies to an object again";
    EXPECT_NE(text.find("\"c\": 2.5"), std::string::npos);
    EXPECT_NE(text.find("\"a\": [ 1.0, \"two\", { \"b\": null } ]"), std::string::npos);

    EXPECT_EQ(Text(Call("json_stringify", {ArrayOf({Real(1), Str("x")})})), "[ 1.0, \"x\" ]");
    EXPECT_EQ(Text(Call("json_stringify", {Str("q\"\n")})), "\"q\\\"\\n\"");
    EXPECT_EQ(Text(Call("json_stringify", {RValue()})), "null");
    EXPECT_EQ(builtin_call::Raised("json_stringify", {}), "json_stringify expects a parameter");
}

TEST_F(JsonTest, MapRoutinesOfTheSecureMaps)
{
    const RValue map = MapWith("k", Str("v"));
    char* text = nullptr;
    EXPECT_TRUE(Json_EncodeMapToString(int32_t(map.val), &text));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "{ \"k\": \"v\" }");
    MemoryManager::Free(text);
    EXPECT_TRUE(Json_EncodeMapToString(555, &text));
    EXPECT_EQ(text, nullptr);

    const int32_t fresh = Json_DecodeToMap("{\"n\": 4}", -1);
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(Member(fresh, "n")->val, 4.0);
    EXPECT_EQ(Json_DecodeToMap("{\"m\": 5}", int32_t(map.val)), -1) << "an existing map is filled";
    EXPECT_EQ(Member(map.val, "m")->val, 5.0);
    EXPECT_EQ(Json_DecodeToMap("[1]", -1), -1) << "not an object";
    EXPECT_EQ(Json_DecodeToMap("nonsense", -1), -1);
}

} // namespace
