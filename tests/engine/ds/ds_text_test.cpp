#include "engine/ds/ds_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/memory_manager.h"
#include "engine/core/value_fixture.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/ds/stream.h"

using namespace value_test;

namespace {

class DsTextTest : public ValueTest {
protected:
    void TearDown() override
    {
        DS_FreeAll();
        ValueTest::TearDown();
    }
};

// Builds an image by hand and hands out its hex text.
class Image {
public:
    Image& I32(int32_t v)
    {
        m_stream.WriteInteger(v);
        return *this;
    }
    Image& I64(int64_t v)
    {
        m_stream.WriteInteger64(v);
        return *this;
    }
    Image& Real(double v)
    {
        m_stream.WriteReal(v);
        return *this;
    }
    Image& Str(const char* text)
    {
        m_stream.WriteString(text);
        return *this;
    }
    std::string Hex() const
    {
        char* text = m_stream.ToHexString();
        std::string out = text ? text : "";
        MemoryManager::Free(text);
        return out;
    }

private:
    CStream m_stream;
};

// One line per value: kind and payload, arrays with their elements.
std::string Describe(const RValue& v)
{
    std::string marks = v.kind & 0xFF000000u ? "marked " : "";
    switch (v.Kind()) {
    case VALUE_REAL: return marks + "real " + std::to_string(v.val);
    case VALUE_BOOL: return marks + "bool " + std::to_string(v.val);
    case VALUE_STRING: return marks + "string '" + (v.pRefString && v.pRefString->text ? v.pRefString->text : "") + "'";
    case VALUE_PTR: return marks + "ptr " + std::to_string(v.v64);
    case VALUE_INT32: return marks + "int32 " + std::to_string(v.v32);
    case VALUE_INT64: return marks + "int64 " + std::to_string(v.v64);
    case VALUE_UNDEFINED: return marks + "undefined";
    case VALUE_ARRAY: {
        std::string out = marks + "[";
        for (int32_t i = 0; v.pArray && i < v.pArray->length; ++i) out += (i ? ", " : "") + Describe(v.pArray->items[i]);
        return out + "]";
    }
    default: return marks + "kind " + std::to_string(v.Kind());
    }
}

std::vector<std::string> Entries(const CDS_List& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(Describe(list.items[i]));
    return out;
}

std::string TakeText(char* text)
{
    std::string out = text ? text : "<null>";
    MemoryManager::Free(text);
    return out;
}

RValue Marked(RValue v, uint32_t mark)
{
    v.kind |= mark;
    return v;
}

} // namespace

TEST_F(DsTextTest, WrittenTextsHaveTheDocumentedBytes)
{
    CDS_List list;
    list.Add(Real(1.0));
    EXPECT_EQ(TakeText(list.WriteText(nullptr)), "2F0100000100000000000000000000000000F03F");

    CDS_Map map;
    map.Add(Str("a"), Real(2.0));
    char* out = nullptr;
    char* text = map.WriteText(&out);
    EXPECT_EQ(out, text);
    EXPECT_EQ(TakeText(text), "9301000001000000010000000100000061000000000000000000000040");

    const RValue cells[2] = {Real(1.0), RValue()}; // (0, 0) and (1, 0)
    EXPECT_EQ(TakeText(DS_WriteGridText(2, 1, cells)), "5B020000020000000100000000000000000000000000F03F05000000");
}

TEST_F(DsTextTest, EveryWrittenKindReadsBack)
{
    CDS_List list;
    const RValue values[] = {
        Real(-2.5),
        Str("h\xC3\xA9llo"),
        Str(""),
        ArrayOf({Real(1), Str("x"), ArrayOf({Int32(2)})}),
        ArrayOf({}),
        Ptr(0xFFFFFFFFFFFFFFF0u),
        RValue(),
        Int32(-7),
        Int64(int64_t(1) << 40),
        Bool(1.0),
        Marked(Real(3), DS_MARK_LIST), // marks are not written
    };
    for (const RValue& v : values) list.Add(v);

    CDS_List copy;
    ASSERT_TRUE(copy.ReadText(TakeText(list.WriteText(nullptr)).c_str(), false));
    const std::vector<std::string> expected = {
        "real -2.500000", "string 'h\xC3\xA9llo'", "string ''",
        "[real 1.000000, string 'x', [int32 2]]", "[]", "ptr -16", "undefined", "int32 -7",
        "int64 1099511627776", "bool 1.000000", "real 3.000000",
    };
    EXPECT_EQ(Entries(copy), expected);
}

TEST_F(DsTextTest, UnsupportedKindsWriteOnlyTheirKindAndReadAsUndefined)
{
    CDS_List list;
    list.Add(Real(1));
    list.Add(Object(NewStruct()));
    list.Add(Str("after"));
    const std::string text = TakeText(list.WriteText(nullptr));
    EXPECT_EQ(text, Image().I32(303).I32(3).I32(0).Real(1).I32(6).I32(1).Str("after").Hex());

    CDS_List copy;
    ASSERT_TRUE(copy.ReadText(text.c_str(), false));
    EXPECT_EQ(Entries(copy), (std::vector<std::string>{"real 1.000000", "undefined", "string 'after'"}));
}

TEST_F(DsTextTest, OlderVersionsAndTheLegacyLayoutRead)
{
    struct Case {
        const char* name;
        std::string text;
        bool legacy;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"X02 one row is a plain array", Image().I32(302).I32(1).I32(2).I32(1).I32(2).I32(0).Real(4).I32(1).Str("s").Hex(),
         false, {"[real 4.000000, string 's']"}},
        {"X02 two rows are arrays in an array",
         Image().I32(302).I32(1).I32(2).I32(2).I32(1).I32(0).Real(1).I32(0).Hex(), false, {"[[real 1.000000], []]"}},
        {"X01 arrays are always rows", Image().I32(301).I32(1).I32(2).I32(1).I32(1).I32(0).Real(5).Hex(), false,
         {"[[real 5.000000]]"}},
        {"X01 other kinds keep a sound kind without payload", Image().I32(301).I32(3).I32(7).I32(13).I32(5).Hex(),
         false, {"int32 0", "bool 0.000000", "undefined"}},
        {"X01 objects and marks are not trusted", Image().I32(301).I32(2).I32(6).I32(0x40000007).Hex(), false,
         {"undefined", "undefined"}},
        {"legacy values: kind, double and string", Image().I32(303).I32(2).I32(0).Real(9).Str("ignored").I32(1).Real(0).Str("t").Hex(),
         true, {"real 9.000000", "string 't'"}},
        {"lowercase digits", "2f0100000100000000000000000000000000f03f", false, {"real 1.000000"}},
        {"bytes after the last value are ignored", Image().I32(303).I32(1).I32(5).I32(99).Hex(), false, {"undefined"}},
        {"unknown kind in the current layout", Image().I32(303).I32(2).I32(4).I32(5).Hex(), false,
         {"undefined", "undefined"}},
    };
    for (const Case& c : cases) {
        CDS_List list;
        ASSERT_TRUE(list.ReadText(c.text.c_str(), c.legacy)) << c.name;
        EXPECT_EQ(Entries(list), c.expected) << c.name;
    }
}

// Every cut of a valid text and every corrupt count is refused, and the
// container keeps what it held.
TEST_F(DsTextTest, ShortOrCorruptTextsAreRefusedAndChangeNothing)
{
    CDS_List full;
    full.Add(Real(1));
    full.Add(Str("abc"));
    full.Add(ArrayOf({Int64(3), Str("")}));
    const std::string text = TakeText(full.WriteText(nullptr));

    CDS_List list;
    list.Add(Str("kept"));
    for (size_t length = 0; length < text.size(); length += 2) {
        EXPECT_FALSE(list.ReadText(text.substr(0, length).c_str(), false)) << "cut at " << length;
    }

    std::string deep = Image().I32(303).I32(1).Hex();
    for (int32_t i = 0; i <= DS_TEXT_MAX_DEPTH + 1; ++i) deep += Image().I32(2).I32(1).Hex();
    deep += Image().I32(5).Hex();

    struct Case {
        const char* name;
        std::string text;
        bool legacy = false;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not hex", "hello"},
        {"wrong class", Image().I32(403).I32(0).Hex()},
        {"version too new", Image().I32(304).I32(0).Hex()},
        {"version too old", Image().I32(300).I32(0).Hex()},
        {"count beyond the text", Image().I32(303).I32(0x7FFFFFFF).I32(5).Hex()},
        {"negative count", Image().I32(303).I32(-1).Hex()},
        {"string length beyond the text", Image().I32(303).I32(1).I32(1).I32(1000).I32(0).Hex()},
        {"negative string length", Image().I32(303).I32(1).I32(1).I32(-4).Hex()},
        {"array count beyond the text", Image().I32(303).I32(1).I32(2).I32(0x10000000).Hex()},
        {"legacy value cut after its double", Image().I32(303).I32(1).I32(0).Real(1).Hex(), true},
        {"real cut short", Image().I32(303).I32(1).I32(0).I32(0).Hex()},
        {"nested deeper than the limit", deep},
        {"bad digits inside", text.substr(0, 20) + "ZZ" + text.substr(22)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(list.ReadText(c.text.c_str(), c.legacy)) << c.name;
    }
    EXPECT_FALSE(list.ReadText(nullptr, false));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"string 'kept'"}));
}

TEST_F(DsTextTest, QueueAndGridHeadersAreChecked)
{
    CDS_Queue queue;
    queue.Enqueue(Real(1));
    const std::vector<std::string> bad = {
        Image().I32(203).I32(1).I32(2).I32(2).I32(5).I32(5).Hex(),   // head after tail
        Image().I32(203).I32(3).I32(0).I32(2).I32(5).I32(5).Hex(),   // tail past the slots
        Image().I32(203).I32(0).I32(-1).I32(0).Hex(),                // negative head
        Image().I32(203).I32(0).I32(0).I32(1000).Hex(),              // slots beyond the text
    };
    for (const std::string& text : bad) EXPECT_FALSE(queue.ReadText(text.c_str(), false)) << text;
    EXPECT_EQ(queue.Size(), 1);

    int32_t width = -9;
    int32_t height = -9;
    std::vector<RValue> cells;
    EXPECT_FALSE(DS_ReadGridText(Image().I32(603).I32(50000).I32(50000).Hex().c_str(), false, &width, &height, &cells));
    EXPECT_FALSE(DS_ReadGridText(Image().I32(303).I32(0).Hex().c_str(), false, &width, &height, &cells));
    EXPECT_EQ(width, -9);

    // Column by column in the text, row by row in the cells.
    const RValue grid[6] = {Real(0), Real(1), Real(2), Real(10), Real(11), Real(12)}; // 3 x 2
    const std::string text = TakeText(DS_WriteGridText(3, 2, grid));
    ASSERT_TRUE(DS_ReadGridText(text.c_str(), false, &width, &height, &cells));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(cells.size(), 6u);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Describe(cells[size_t(i)]), Describe(grid[i])) << i;
    EXPECT_EQ(text.substr(24, 48), Image().I32(0).Real(0).I32(0).Real(10).Hex()) << "column x = 0 first";
}

TEST_F(DsTextTest, ContainersRoundTripTheirShape)
{
    CDS_Queue queue;
    for (int32_t i = 0; i < 20; ++i) queue.Enqueue(Real(i));
    for (int32_t i = 0; i < 5; ++i) queue.Dequeue();
    CDS_Queue queueCopy;
    ASSERT_TRUE(queueCopy.ReadText(TakeText(queue.WriteText(nullptr)).c_str(), false));
    EXPECT_EQ(queueCopy.head, queue.head);
    EXPECT_EQ(queueCopy.tail, queue.tail);
    EXPECT_EQ(queueCopy.Size(), 15);
    EXPECT_EQ(Describe(*queueCopy.Head()), "real 5.000000");

    CDS_Stack stack;
    stack.Push(Str("bottom"));
    stack.Push(Real(2));
    CDS_Stack stackCopy;
    ASSERT_TRUE(stackCopy.ReadText(TakeText(stack.WriteText(nullptr)).c_str(), false));
    EXPECT_EQ(stackCopy.Size(), 2);
    EXPECT_EQ(Describe(*stackCopy.Top()), "real 2.000000");

    CDS_Priority priority;
    priority.Add(Str("low"), Real(1));
    priority.Add(Str("high"), Real(9));
    const std::string text = TakeText(priority.WriteText(nullptr));
    EXPECT_EQ(text.substr(0, 16), Image().I32(503).I32(2).Hex()) << "priorities come before values";
    CDS_Priority priorityCopy;
    ASSERT_TRUE(priorityCopy.ReadText(text.c_str(), false));
    EXPECT_EQ(Describe(*priorityCopy.FindMax()), "string 'high'");

    // A list text read into another class is refused: the stack keeps its
    // entries, the map is left empty.
    const std::string listText = "2F0100000100000000000000000000000000F03F";
    EXPECT_FALSE(stackCopy.ReadText(listText.c_str(), false));
    EXPECT_EQ(stackCopy.Size(), 2);
    CDS_Map map;
    map.Add(Real(1), Real(1));
    EXPECT_FALSE(map.ReadText(listText.c_str(), false));
    EXPECT_EQ(map.Size(), 0);
}

TEST_F(DsTextTest, MapTextsIncludingTheOldForm)
{
    CDS_Map source;
    source.Add(Str("k"), ArrayOf({Real(1)}));
    source.Add(Real(7), Str("v"));
    CDS_Map map;
    ASSERT_TRUE(map.ReadText(TakeText(source.WriteText(nullptr)).c_str(), false));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(Describe(map.Find(Str("k"))->value), "[real 1.000000]");
    EXPECT_EQ(Describe(map.Find(Real(7))->value), "string 'v'");

    // A repeated key in the stream form keeps its first value.
    const std::string repeated =
        Image().I32(403).I32(2).I32(0).Real(1).I32(0).Real(10).I32(0).Real(1).I32(0).Real(20).Hex();
    ASSERT_TRUE(map.ReadText(repeated.c_str(), false));
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(Describe(map.Find(Real(1))->value), "real 10.000000");

    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, std::string>> entries; // in text order
    };
    const Case cases[] = {
        {"reals", "0:3FF0000000000000:4004000000000000", {{"real 1.000000", "real 2.500000"}}},
        {"both texts", "3:61:6263", {{"string 'a'", "string 'bc'"}}},
        {"two entries, string key", "1:6B:4000000000000000,2:4008:78",
         {{"string 'k'", "real 2.000000"}, {"real 3.000000", "string 'x'"}}},
        {"lone digits are ignored", "0:4:3", {{"real 0.000000", "real 0.000000"}}},
        {"cut before the value", "0:3FF0000000000000", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(map.ReadText(c.text, false)) << c.name;
        std::vector<std::pair<std::string, std::string>> entries;
        map.ForEach([&](const CDS_MapPair* e) { entries.emplace_back(Describe(e->key), Describe(e->value)); });
        std::sort(entries.begin(), entries.end());
        auto expected = c.entries;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries, expected) << c.name;
    }

    // Repeats in the old form are not looked for.
    ASSERT_TRUE(map.ReadText("0:4000000000000000:3FF0000000000000,0:4000000000000000:0", false));
    EXPECT_EQ(map.Size(), 2);

    for (const char* refused : {"", "0", "ZZ", "9401000000000000"}) {
        map.Add(Real(1), Real(1));
        EXPECT_FALSE(map.ReadText(refused, false)) << refused;
        EXPECT_EQ(map.Size(), 0) << refused;
    }
    EXPECT_FALSE(map.ReadText(nullptr, false));
}

TEST_F(DsTextTest, HexFieldsOfTheOldMapText)
{
    struct Case {
        const char* field;
        double real;
        const char* text;
        size_t consumed;
    };
    const Case cases[] = {
        {"3FF0000000000000:rest", 1.0, "?\xF0", 16},
        {"C000000000000000", -2.0, "\xC0", 16},
        {"4000000000000000FFFF,", 2.0, "@", 20},
        {"40", 2.0, "@", 2},
        {"404", 2.0, "@", 3},
        {"", 0.0, "", 0},
    };
    for (const Case& c : cases) {
        const char* cursor = c.field;
        EXPECT_EQ(DS_ReadHexReal(&cursor), c.real) << c.field;
        EXPECT_EQ(size_t(cursor - c.field), c.consumed) << c.field;
        cursor = c.field;
        char* text = DS_ReadHexString(&cursor);
        EXPECT_EQ(std::string(text), std::string(c.text)) << c.field;
        EXPECT_EQ(size_t(cursor - c.field), c.consumed) << c.field;
        MemoryManager::Free(text);
    }
}

TEST_F(DsTextTest, ArraysDeeperThanTheLimitAreWrittenEmpty)
{
    // An array that holds itself would never end.
    RValue self = ArrayOf({Real(1)});
    self.pArray->items[0] = self;
    CDS_List list;
    list.Add(self);
    const std::string text = TakeText(list.WriteText(nullptr));
    CDS_List copy;
    ASSERT_TRUE(copy.ReadText(text.c_str(), false));
    const RValue* v = &copy.items[0];
    int32_t depth = 0;
    while (v->Kind() == VALUE_ARRAY && v->pArray->length > 0) {
        v = &v->pArray->items[0];
        ++depth;
    }
    EXPECT_EQ(depth, DS_TEXT_MAX_DEPTH);
    RValue_Release(&self.pArray->items[0]);
}
