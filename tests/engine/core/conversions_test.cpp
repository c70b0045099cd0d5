#include "engine/core/conversions.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/memory_manager.h"
#include "engine/core/value_buffer.h"
#include "engine/core/value_fixture.h"

using namespace value_test;

namespace {

class ConversionTest : public ValueTest {};

std::string Format(bool b) { return b ? "true" : "false"; }
std::string Format(int32_t i) { return std::to_string(i); }
std::string Format(uint32_t i) { return std::to_string(i); }
std::string Format(int64_t i) { return std::to_string(i); }
std::string Format(const char* text) { return text; }
std::string Format(const std::string& text) { return text; }
std::string Format(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}
std::string Format(float f) { return Format(double(f)); }
std::string Format(void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return buffer;
}

// The result as text, or "!" and the message it raised.
template <class Call>
std::string Outcome(Call call)
{
    std::string result;
    const std::string raised = RaisedBy([&] { result = Format(call()); });
    return raised == "<nothing raised>" ? result : "!" + raised;
}

std::string TextOf(const RValue& value)
{
    TextWriterScope scope(4);
    RValue_ToString(&scope.writer, value);
    return scope.writer.start;
}

TEST_F(ConversionTest, KindNames)
{
    QXObjectBase* method = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_METHOD, false);
    const std::pair<RValue, const char*> cases[] = {
        {Real(1), "number"},      {Str("x"), "string"},          {OfKind(VALUE_ARRAY), "array"},
        {Ptr(0), "ptr"},          {OfKind(VALUE_VEC3), "vec3"},  {RValue(), "undefined"},
        {Object(NewStruct()), "struct"}, {Object(nullptr), "struct"}, {Object(method), "method"},
        {Int32(1), "int32"},      {OfKind(VALUE_VEC4), "vec4"},  {OfKind(VALUE_VEC44), "vec44"},
        {Int64(1), "int64"},      {OfKind(VALUE_ACCESSOR), "accessor"}, {OfKind(VALUE_NULL), "null"},
        {Bool(1), "bool"},        {OfKind(VALUE_ITERATOR), "iterator"}, {OfKind(15), "unknown"},
        {OfKind(VALUE_UNSET), "unknown"},
    };
    for (const auto& [value, name] : cases) EXPECT_STREQ(RValue_TypeName(value), name) << name;
}

// One row per value; each column is the result of one conversion, or "!"
// and the raised message.
TEST_F(ConversionTest, EveryKindThroughEveryConversion)
{
    struct Row {
        const char* name;
        RValue value;
        const char *toBool, *toInt32, *toInt64, *toReal, *toPointer;
    };
    const Row rows[] = {
        {"real", Real(2.7), "true", "2", "2", "2.7", "0x2"},
        {"negative real", Real(-2.7), "false", "-2", "-2", "-2.7", "0xfffffffffffffffe"},
        {"half", Real(0.5), "false", "0", "0", "0.5", "0x0"},
        {"beyond int32", Real(3e9), "true", "-2147483648", "3000000000", "3000000000", "0xb2d05e00"},
        {"beyond int64", Real(1e20), "true", "-2147483648", "-9223372036854775808", "1e+20", "0x8000000000000000"},
        {"NaN", Real(std::nan("")), "false", "-2147483648", "-9223372036854775808", "nan", "0x8000000000000000"},
        {"bool", Bool(1), "true", "1", "1", "1", "0x1"},
        {"number text with tail", Str("12abc"), "true", "12", "12", "12", "0x12abc"},
        {"word", Str("abc"), "!unable to convert string \"abc\" to bool",
         "!unable to convert string \"abc\" to integer", "!unable to convert string \"abc\" to int64",
         "!unable to convert string \"abc\" to number", "0xabc"},
        {"TRUE", Str("TRUE"), "true", "!unable to convert string \"TRUE\" to integer",
         "!unable to convert string \"TRUE\" to int64", "!unable to convert string \"TRUE\" to number", "0x0"},
        {"False", Str("False"), "false", "!unable to convert string \"False\" to integer",
         "!unable to convert string \"False\" to int64", "!unable to convert string \"False\" to number", "0xfa"},
        {"yes", Str("yes"), "!unable to convert string \"yes\" to bool", "!unable to convert string \"yes\" to integer",
         "!unable to convert string \"yes\" to int64", "!unable to convert string \"yes\" to number", "0x0"},
        {"0.7", Str("0.7"), "true", "0", "0", "0.7", "0x0"},
        {"large integer text", Str("99999999999"), "true", "2147483647", "99999999999", "99999999999",
         "0x99999999999"},
        {"string without text", Str(nullptr), "false", "0", "0", "0", "0x0"},
        {"array", OfKind(VALUE_ARRAY), "!bool argument is array", "!I32 argument is array", "!INT64 argument is array",
         "!REAL argument is array", "!PTR argument is array"},
        {"pointer", Ptr(0x1234), "!bool argument is ptr", "4660", "4660", "4660", "0x1234"},
        {"pointer above 4 GB", Ptr(0x123480000000), "!bool argument is ptr", "-2147483648", "-2147483648",
         "-2147483648", "0x123480000000"},
        {"undefined", RValue(), "false", "!I32 argument is undefined", "!I64 argument is undefined",
         "!REAL argument is undefined", "!PTR argument is undefined"},
        {"null object", Object(nullptr), "false", "-2147483648", "-9223372036854775808", "nan", "0x0"},
        {"int32", Int32(-5), "false", "-5", "-5", "-5", "0xfffffffffffffffb"},
        {"int64", Int64(0x100000005), "true", "5", "4294967301", "4294967301", "0x100000005"},
        {"unset", OfKind(VALUE_UNSET), "!bool argument is unset", "!I32 argument is unset", "!I64 argument is unset",
         "!REAL argument is unset", "!PTR argument is unset"},
        {"vec3", OfKind(VALUE_VEC3), "!bool argument incorrect type 4", "!I32 argument incorrect type 4",
         "!I64 argument incorrect type 4", "!REAL argument incorrect type 4", "!PTR argument incorrect type 4"},
        {"null", OfKind(VALUE_NULL), "!bool argument incorrect type 12", "!I32 argument incorrect type 12",
         "!I64 argument incorrect type 12", "!REAL argument incorrect type 12", "!PTR argument incorrect type 12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RValue& v = row.value;
        EXPECT_EQ(Outcome([&] { return RValue_ToBool(v); }), row.toBool);
        EXPECT_EQ(Outcome([&] { return RValue_ToInt32(v); }), row.toInt32);
        EXPECT_EQ(Outcome([&] { return RValue_ToInt64(v); }), row.toInt64);
        EXPECT_EQ(Outcome([&] { return RValue_ToReal(v); }), row.toReal);
        EXPECT_EQ(Outcome([&] { return RValue_ToPointer(v); }), row.toPointer);
    }

    // A live object: true, and its own address as a pointer.
    QXObjectBase* object = NewStruct();
    EXPECT_TRUE(RValue_ToBool(Object(object)));
    EXPECT_EQ(RValue_ToPointer(Object(object)), object);
}

TEST_F(ConversionTest, SilencedErrorsGiveTheDefaults)
{
    g_ErrorState.silenced = true;
    const RValue array = OfKind(VALUE_ARRAY);
    EXPECT_FALSE(RValue_ToBool(array));
    EXPECT_EQ(RValue_ToInt32(Str("abc")), 0);
    EXPECT_EQ(RValue_ToInt64(array), 0);
    EXPECT_EQ(RValue_ToReal(RValue()), 0.0);
    EXPECT_EQ(RValue_ToPointer(array), nullptr);
    double d = 1;
    EXPECT_FALSE(RValue_TryToReal(array, &d));
    EXPECT_TRUE(g_ErrorState.raised);
}

TEST_F(ConversionTest, TextParsers)
{
    struct Case {
        const char* text;
        const char *real, *int32, *int64, *boolean; // "-" marks a failed parse
    };
    const Case cases[] = {
        {"12abc", "12", "12", "12", "true"},
        {"  -3.5", "-3.5", "-3", "-3", "false"},
        {"1e3", "1000", "1", "1", "true"},
        {"0.3", "0.3", "0", "0", "false"},
        {"0x1A", "26", "0", "0", "true"},
        {"99999999999", "99999999999", "2147483647", "99999999999", "true"},
        {"-99999999999", "-99999999999", "-2147483648", "-99999999999", "false"},
        {"TRUE", "-", "-", "-", "true"},
        {"fAlSe", "-", "-", "-", "false"},
        {"truex", "-", "-", "-", "-"},
        {"yes", "-", "-", "-", "-"},
        {"", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double real;
        int32_t i32;
        int64_t i64;
        bool b;
        EXPECT_EQ(String_ParseReal(c.text, &real) ? Format(real) : "-", c.real);
        EXPECT_EQ(String_ParseInt32(c.text, &i32) ? Format(i32) : "-", c.int32);
        EXPECT_EQ(String_ParseInt64(c.text, &i64) ? Format(i64) : "-", c.int64);
        EXPECT_EQ(String_ParseBool(c.text, &b) ? Format(b) : "-", c.boolean);
    }
}

TEST_F(ConversionTest, IntToStringRadices)
{
    struct Case {
        int32_t value, radix;
        const char* expected;
    };
    const Case cases[] = {
        {0, 10, "0"},          {-42, 10, "-42"},      {INT32_MIN, 10, "-2147483648"}, {255, 16, "ff"},
        {-1, 16, "ffffffff"},  {5, 2, "101"},         {35, 36, "z"},                   {INT32_MAX, 8, "17777777777"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        EXPECT_STREQ(IntToString(c.value, buffer, c.radix), c.expected) << c.value << " radix " << c.radix;
    }
}

TEST_F(ConversionTest, GetString)
{
    const RValue text = Str("words");
    EXPECT_STREQ(RValue_GetString(text), "words");
    EXPECT_EQ(RValue_GetString(Str(nullptr)), nullptr);
    EXPECT_EQ(RValue_GetString(Real(1)), nullptr);
}

// --- Text form ---------------------------------------------------------------

TEST_F(ConversionTest, TextFormOfEachKind)
{
    QXObjectBase* record = NewStruct();
    record->AddString("name", "x", 0);
    const RValue inner = ArrayOf({Real(1), Real(2)});
    const std::pair<RValue, const char*> cases[] = {
        {Real(3), "3"},
        {Real(2.5), "2.50"},
        {Real(-0.004), "-0.00"},
        {Real(-0.0), "0"},
        {Real(1e20), "100000000000000000000.00"},
        {Real(-9223372036854775808.0), "-9223372036854775808"},
        {Real(std::nan("")), "NaN"},
        {Real(INFINITY), "inf"},
        {Bool(1), "1"},
        {Bool(0), "0"},
        {Int32(-5), "-5"},
        {Int64(-5000000000LL), "-5000000000"},
        {Str("hi"), "hi"},
        {Str(nullptr), ""},
        {RValue(), "undefined"},
        {Ptr(0), "null"},
        {Ptr(0x1234), "0x1234"},
        {Object(nullptr), "null"},
        {OfKind(VALUE_VEC3), ""},
        {OfKind(VALUE_NULL), ""},
        {OfKind(VALUE_ITERATOR), ""},
        {ArrayOf({}), "[  ]"},
        {OfKind(VALUE_ARRAY), "[  ]"},
        {ArrayOf({Str("hi"), Real(1)}), "[ \"hi\",1 ]"},
        {ArrayOf({inner, Str("a"), RValue(), Bool(1)}), "[ [ 1,2 ],\"a\",undefined,1 ]"},
        {ArrayOf({inner, inner}), "[ [ 1,2 ],[ 1,2 ] ]"},
        {Object(record), "{ name : \"x\" }"},
        {ArrayOf({Object(record), Real(0.5)}), "[ { name : \"x\" },0.50 ]"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(TextOf(value), expected) << expected;
    EXPECT_EQ(RaisedBy([] { TextOf(OfKind(VALUE_UNSET)); }), "STRING argument is unset");
}

TEST_F(ConversionTest, RecursionGuard)
{
    // a = [1, a, 2]
    RValue a = ArrayOf({Real(1), Real(0), Real(2)});
    a.pArray->items[1] = a;
    EXPECT_EQ(TextOf(a), "[ 1,\"Warning: recursive array found\",2 ]");

    // b = [[3], b]: an earlier array element does not hide the recursion.
    RValue b = ArrayOf({ArrayOf({Real(3)}), Real(0)});
    b.pArray->items[1] = b;
    EXPECT_EQ(TextOf(b), "[ [ 3 ],\"Warning: recursive array found\" ]");

    // c = [d], d = [c]
    RValue c = ArrayOf({Real(0)});
    RValue d = ArrayOf({c});
    c.pArray->items[0] = d;
    EXPECT_EQ(TextOf(c), "[ [ \"Warning: recursive array found\" ] ]");
    // The marks are restored: the same array prints again in full.
    EXPECT_EQ(TextOf(b), "[ [ 3 ],\"Warning: recursive array found\" ]");

    // A struct holding itself, and one reached again through an array.
    QXObjectBase* self = NewStruct();
    self->AddObject("me", self, 0);
    EXPECT_EQ(TextOf(Object(self)), "{ me : \"Warning: recursive struct found\" }");
    QXObjectBase* holder = NewStruct();
    holder->AddValue("list", ArrayOf({Object(holder)}), 0);
    EXPECT_EQ(TextOf(Object(holder)), "{ list : [ \"Warning: recursive struct found\" ] }");
}

TEST_F(ConversionTest, TextAppendGrowth)
{
    TextWriterScope scope(4);
    TextWriter& w = scope.writer;
    Text_Append(&w, "abcdef"); // needs 7: max(0 + 6 + 2, 2 x 4)
    EXPECT_EQ(w.capacity, 8);
    Text_Append(&w, "gh"); // needs 9: max(6 + 2 + 2, 2 x 8)
    EXPECT_EQ(w.capacity, 16);
    Text_Append(&w, "");
    EXPECT_STREQ(w.start, "abcdefgh");
    EXPECT_EQ(w.position - w.start, 8);
}

// --- Number seam -----------------------------------------------------------------

TEST_F(ConversionTest, PlainNumberConversionOfTexts)
{
    struct Case {
        const char* text;
        bool int64Wanted;
        const char* expected; // kind name and number
    };
    const Case cases[] = {
        {" 0x1F\t", false, "number 31"},
        {"0x1FFFFFFFF", false, "int64 8589934591"},
        {"0x10", true, "int64 16"},
        {"0x", false, "number nan"},
        {"1X5", false, "number nan"},
        {"+Infinity", false, "number inf"},
        {"-Infinity ", false, "number -inf"},
        {"Infinity", false, "number inf"},
        {"Infinityx", false, "number nan"},
        {"-inf", false, "number nan"},
        {"\t", false, "number 0"},
        {"", false, "number 0"},
        {"12abc", false, "number nan"},
        {" 1.5e3 ", false, "number 1500"},
        {"1e", false, "number nan"},
        {".5", false, "number 0.5"},
        {"-0x10", false, "number nan"},
        {"\xC2\xA0" "5\xE2\x80\xA8", false, "number 5"},
    };
    for (const Case& c : cases) {
        RValue out;
        EXPECT_EQ(Conversion_ToNumberPlain(&out, Str(c.text), c.int64Wanted), 0);
        const std::string number = out.Kind() == VALUE_INT64 ? Format(out.v64) : Format(out.val);
        EXPECT_EQ(std::string(RValue_TypeName(out)) + " " + number, c.expected) << c.text;
    }
    RValue out;
    Conversion_ToNumberPlain(&out, Object(NewStruct()), false);
    EXPECT_TRUE(std::isnan(out.val));
    Conversion_ToNumberPlain(&out, OfKind(VALUE_NULL), false);
    EXPECT_EQ(out.val, 0.0);
}

// --- Argument readers ---------------------------------------------------------------

enum Reader { R_QXGB, R_QXGF, R_QXGI32, R_QXGU32, R_QXGR, R_QXGS, R_INT64, R_PTR_OR_INT };

std::string Read(Reader reader, const RValue* args, int32_t i)
{
    switch (reader) {
    case R_QXGB: return Outcome([&] { return QXGB(args, i); });
    case R_QXGF: return Outcome([&] { return QXGF(args, i); });
    case R_QXGI32: return Outcome([&] { return QXGI32(args, i); });
    case R_QXGU32: return Outcome([&] { return QXGU32(args, i); });
    case R_QXGR: return Outcome([&] { return QXGR(args, i); });
    case R_QXGS: return Outcome([&] { return QXGS(args, i); });
    case R_INT64: return Outcome([&] { return Arg_GetInt64(args, i); });
    case R_PTR_OR_INT: return Outcome([&] { return int64_t(Arg_GetPtrOrInt(args, i)); });
    }
    return "";
}

TEST_F(ConversionTest, ArgumentReaders)
{
    QXObjectBase* object = NewStruct();
    struct Case {
        Reader reader;
        RValue value;
        const char* expected;
    };
    const Case cases[] = {
        {R_QXGR, Real(2.5), "2.5"},
        {R_QXGR, Bool(1), "1"},
        {R_QXGR, Int32(7), "7"},
        {R_QXGR, Int64(1LL << 40), "1099511627776"},
        {R_QXGR, Str("12"), "12"},
        {R_QXGR, Str("0x1F"), "31"},
        {R_QXGR, Str("12abc"), "nan"},
        {R_QXGR, Object(object), "nan"},
        {R_QXGR, Str("-5"), "!string_length argument 2 incorrect type (string) expecting a Number (QXGR)"},
        {R_QXGR, RValue(), "!string_length argument 2 incorrect type (undefined) expecting a Number (QXGR)"},
        {R_QXGR, OfKind(VALUE_ARRAY), "!string_length argument 2 incorrect type (array) expecting a Number (QXGR)"},
        {R_QXGR, Ptr(1), "!string_length argument 2 incorrect type (ptr) expecting a Number (QXGR)"},
        {R_QXGF, Real(0.1), "0.100000001490116"},
        {R_QXGF, Str("-5"), "-5"},
        {R_QXGF, Str("-x"), "!string_length argument 2 incorrect type (string) expecting a Number (QXGF)"},
        {R_QXGF, Str(nullptr), "!string_length argument 2 incorrect type (string) expecting a Number (QXGF)"},
        {R_QXGI32, Real(3e9), "-1294967296"},
        {R_QXGI32, Real(-2.7), "-2"},
        {R_QXGI32, Int64(0x100000005), "5"},
        {R_QXGI32, Str("42"), "42"},
        {R_QXGI32, Str("4x"),
         "!string_length argument 2 unable to convert to integer from provided string (4x), result is nan"},
        {R_QXGI32, Object(object), "!string_length argument 2 unable to convert to integer, result is nan"},
        {R_QXGI32, RValue(), "!string_length argument 2 incorrect type (undefined) expecting a Number (QXGI32)"},
        {R_QXGU32, Real(-1), "4294967295"},
        {R_QXGU32, Real(4294967295.0), "4294967295"},
        {R_QXGU32, Real(3.9), "3"},
        {R_QXGU32, Int32(-1), "4294967295"},
        {R_QXGU32, Str("7"), "7"},
        {R_QXGU32, OfKind(VALUE_UNSET), "!string_length argument 2 incorrect type (unknown) expecting a Number (QXGU32)"},
        {R_QXGB, Real(0.6), "true"},
        {R_QXGB, Real(0.5), "false"},
        {R_QXGB, Bool(0.3), "true"},
        {R_QXGB, Int32(0), "false"},
        {R_QXGB, Int64(2), "true"},
        {R_QXGB, RValue(), "false"},
        {R_QXGB, Object(nullptr), "false"},
        {R_QXGB, Object(object), "true"},
        {R_QXGB, Str("1"), "!string_length argument 2 incorrect type (string) expecting a Boolean (QXGB)"},
        {R_QXGS, Str("hi"), "hi"},
        {R_QXGS, Str(nullptr), ""},
        {R_QXGS, Real(2.5), "2.50"},
        {R_QXGS, Bool(1), "1"},
        {R_QXGS, Int32(-5), "-5"},
        {R_QXGS, Int64(5000000000LL), "5000000000"},
        {R_QXGS, Object(object), "{  }"},
        {R_QXGS, RValue(), "!string_length argument 2 incorrect type (undefined) expecting a String (QXGS)"},
        {R_QXGS, OfKind(VALUE_ARRAY), "!string_length argument 2 incorrect type (array) expecting a String (QXGS)"},
        {R_INT64, Real(-2.7), "-2"},
        {R_INT64, Int32(-5), "-5"},
        {R_INT64, Int64(1LL << 40), "1099511627776"},
        {R_INT64, Str("12"), "12"},
        {R_INT64, Str("x"), "!string_length argument 2 incorrect type (string) expecting a Number"},
        {R_PTR_OR_INT, Real(3.9), "3"},
        {R_PTR_OR_INT, Ptr(0x123480000000), "20016695083008"},
        {R_PTR_OR_INT, Int32(-1), "-1"},
        {R_PTR_OR_INT, Bool(1), "!string_length argument 2 incorrect type (bool) expecting a Number or Pointer"},
    };
    BuiltinNameScope name("string_length");
    for (const Case& c : cases) {
        const RValue args[2] = {RValue(), c.value};
        EXPECT_EQ(Read(c.reader, args, 1), c.expected) << "reader " << int(c.reader) << ", " << c.expected;
    }
}

TEST_F(ConversionTest, ReadersReturnTheirFallbackAfterASilencedError)
{
    const RValue args[1] = {OfKind(VALUE_VEC3)};
    g_ErrorState.silenced = true;
    EXPECT_FALSE(QXGB(args, 0));
    EXPECT_EQ(QXGF(args, 0), 0.0f);
    EXPECT_EQ(QXGI32(args, 0), 0);
    EXPECT_EQ(QXGU32(args, 0), 0u);
    EXPECT_EQ(QXGR(args, 0), 0.0);
    EXPECT_STREQ(QXGS(args, 0), "");
    EXPECT_EQ(Arg_GetInt64(args, 0), 0);
    EXPECT_EQ(Arg_GetPtrOrInt(args, 0), -1);
    EXPECT_TRUE(g_ErrorState.raised);
}

TEST_F(ConversionTest, BuiltinNameScopeRestoresTheOuterName)
{
    const RValue args[1] = {RValue()};
    BuiltinNameScope outer("outer_fn");
    {
        BuiltinNameScope inner("inner_fn");
        EXPECT_EQ(Read(R_QXGR, args, 0), "!inner_fn argument 1 incorrect type (undefined) expecting a Number (QXGR)");
    }
    EXPECT_EQ(Read(R_QXGR, args, 0), "!outer_fn argument 1 incorrect type (undefined) expecting a Number (QXGR)");
}

// Texts made by QXGS never move while the scratch area grows.
TEST_F(ConversionTest, ScratchTextsStayValidUntilTheRewind)
{
    std::vector<const char*> texts;
    for (int i = 0; i < 2000; ++i) {
        const RValue args[1] = {Int32(i)};
        texts.push_back(QXGS(args, 0));
    }
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(std::string(texts[size_t(i)]), std::to_string(i));
    VM_ResetStack();
    const RValue args[1] = {Real(1.5)};
    EXPECT_STREQ(QXGS(args, 0), "1.50");
}

// --- Buffers and interpreter stack slots -----------------------------------------------

// Records every typed item; reads hand them back in order.
class RecordingBuffer : public IBuffer {
public:
    struct Item {
        int32_t type; // -1 for a string
        RValue value;
        std::string text;
    };
    int32_t Write(int32_t type, const RValue& value) override
    {
        items.push_back({type, value, ""});
        return 0;
    }
    int32_t Read(int32_t type, RValue* out) override
    {
        EXPECT_EQ(items[next].type, type);
        *out = items[next++].value;
        return 0;
    }
    int32_t WriteString(const char* text) override
    {
        items.push_back({-1, RValue(), text ? text : ""});
        return 0;
    }
    char* ReadString() override
    {
        if (items[next].type != -1) return nullptr;
        return String_Duplicate(items[next++].text.c_str());
    }
    std::vector<Item> items;
    size_t next = 0;
};

TEST_F(ConversionTest, BufferRoundTrip)
{
    const RValue values[] = {Real(1.5), Bool(1), Str("text"), Int32(-3), Int64(-5000000000LL), Ptr(0x123480000000),
                             RValue(), OfKind(VALUE_UNSET),
                             ArrayOf({Real(1), ArrayOf({Str("in")}), Int32(2)})};
    RecordingBuffer buffer;
    for (const RValue& v : values) RValue_WriteToBuffer(v, &buffer);
    for (const RValue& v : values) {
        RValue back = Str("old content");
        RValue_ReadFromBuffer(&back, &buffer);
        EXPECT_EQ(back.Kind(), v.Kind());
        EXPECT_EQ(Outcome([&] { return TextOf(back); }), Outcome([&] { return TextOf(v); }));
    }
    EXPECT_EQ(buffer.next, buffer.items.size());

    // Layout of an array: kind, length, then each element the same way.
    RecordingBuffer layout;
    RValue_WriteToBuffer(ArrayOf({Int32(7)}), &layout);
    ASSERT_EQ(layout.items.size(), 4u);
    const int32_t types[] = {eBuffer_S32, eBuffer_S32, eBuffer_S32, eBuffer_S32};
    const double numbers[] = {VALUE_ARRAY, 1, VALUE_INT32, 7};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.items[i].type, types[i]);
        EXPECT_EQ(RValue_ToReal(layout.items[i].value), numbers[i]);
    }

    // A holder without an array writes and reads as an empty array.
    RecordingBuffer empty;
    RValue_WriteToBuffer(OfKind(VALUE_ARRAY), &empty);
    RValue back;
    RValue_ReadFromBuffer(&back, &empty);
    ASSERT_EQ(back.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_NE(back.pArray, nullptr);
    EXPECT_EQ(back.pArray->length, 0);
}

TEST_F(ConversionTest, InterpreterStackSlots)
{
    alignas(16) uint8_t slots[64] = {};
    const double d = 2.25;
    const float f = 1.5f;
    const int32_t i = -7;
    const int64_t l = 1LL << 40;
    const int32_t b = 5;
    struct Case {
        int32_t type;
        const void* bytes;
        size_t size;
        const char* expected; // kind name and text form
        size_t advance;
    };
    const Case cases[] = {
        {VM_TYPE_DOUBLE, &d, 8, "number 2.25", 8}, {VM_TYPE_FLOAT, &f, 4, "number 1.50", 4},
        {VM_TYPE_INT32, &i, 4, "number -7", 4},    {VM_TYPE_INT64, &l, 8, "number 1099511627776", 8},
        {VM_TYPE_BOOL, &b, 4, "bool 1", 4},        {VM_TYPE_UNDEFINED, nullptr, 0, "undefined undefined", 0},
    };
    for (const Case& c : cases) {
        if (c.size) std::memcpy(slots, c.bytes, c.size);
        RValue v;
        const uint8_t* next = VM_ValueFromStack(&v, c.type, slots);
        EXPECT_EQ(std::string(RValue_TypeName(v)) + " " + TextOf(v), c.expected);
        EXPECT_EQ(size_t(next - slots), c.advance) << c.expected;
    }

    // A string slot shares the stack's reference.
    RValue owner = Str("shared");
    std::memcpy(slots, &owner.pRefString, sizeof(RefString*));
    alignas(RValue) unsigned char storage[sizeof(RValue)];
    auto* view = reinterpret_cast<RValue*>(storage);
    EXPECT_EQ(VM_ValueFromStack(view, VM_TYPE_STRING, slots), slots + sizeof(RefString*));
    EXPECT_EQ(view->Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(view->pRefString, owner.pRefString);
    EXPECT_EQ(owner.pRefString->refCount, 1);

    // Unknown types change nothing.
    RValue untouched = Real(4);
    EXPECT_EQ(VM_ValueFromStack(&untouched, 7, slots), slots);
    EXPECT_EQ(untouched.val, 4.0);
}

} // namespace
