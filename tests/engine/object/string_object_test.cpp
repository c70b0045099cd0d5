// UTF-16 views of UTF-8 texts and the String object: indexed reads through
// its get hook, "fromCharCode", the UTF-16-indexed methods, case mapping
// from the Unicode table and "trim".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_builder.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/string_object.h"
#include "engine/object/utf16_string.h"
#include "script_builtins_fixture.h"

namespace {

class StringObjectTest : public ScriptBuiltinsTest {
protected:
    static RValue NewString(const char* text)
    {
        RValue object = Call(String_Construct, nullptr, {Str(text)});
        EXPECT_EQ(object.Kind(), uint32_t(VALUE_OBJECT));
        return object;
    }
    // String.prototype[method] with a String object of text as self.
    static RValue Method(const char* text, const char* method, std::vector<RValue> args = {})
    {
        return CallNamed(g_JSStringPrototype, method, NewString(text).pObj, std::move(args));
    }
    static std::string Own(const RValue& object, const char* name)
    {
        RValue out;
        object.pObj->getOwnPropertyHook(object.pObj, &out, name);
        const uint32_t kind = out.Kind();
        std::string text = kind == VALUE_UNSET ? "<unset>" : kind == VALUE_UNDEFINED ? "<undefined>" : TextOf(out);
        RValue_SetUnset(&out); // a borrowed view
        return text;
    }
    static std::string FromCodes(std::vector<RValue> codes)
    {
        return Text(Call(F_JS_String_fromCharCode, nullptr, std::move(codes)));
    }
};

std::vector<uint16_t> Units(const char* text)
{
    const C_UTF16String utf16(text);
    return std::vector<uint16_t>(utf16.units, utf16.units + utf16.length);
}

std::string Substring(const char* text, int32_t start, int32_t count)
{
    const C_UTF16String utf16(text);
    RValue out;
    utf16.SubstringToUTF8(&out, start, count);
    return RValue_GetString(out);
}

} // namespace

TEST(UTF16String, UnitsOfUTF8Text)
{
    EXPECT_EQ(Units("A\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<uint16_t>{0x41, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Units("\xD0\x96"), (std::vector<uint16_t>{0x416}));
    EXPECT_TRUE(Units("").empty());
    // A sequence cut by the terminator ends the text there.
    EXPECT_EQ(Units("a\xE2\x82"), (std::vector<uint16_t>{0x61, 0x2080}));
}

TEST(UTF16String, IndexOfAndSubstring)
{
    const C_UTF16String text("abcd");
    const C_UTF16String empty("");
    const C_UTF16String cd("cd");
    const C_UTF16String cde("cde");
    EXPECT_EQ(text.IndexOf(empty, 10), 4);
    EXPECT_EQ(text.IndexOf(empty, 1), 1);
    EXPECT_EQ(text.IndexOf(cd, 0), 2);
    EXPECT_EQ(text.IndexOf(cd, 3), -1);
    EXPECT_EQ(text.IndexOf(cde, 0), -1);
    const char* smiley = "x\xF0\x9F\x98\x80y";
    EXPECT_EQ(Substring(smiley, 1, 2), "\xF0\x9F\x98\x80");
    // Cut after the high surrogate: it stands alone, three bytes.
    EXPECT_EQ(Substring(smiley, 0, 2), "x\xED\xA0\xBD");
    EXPECT_EQ(Substring(smiley, 2, 2), "\xED\xB8\x80y");
    EXPECT_EQ(Substring(smiley, 3, 10), "y");
}

TEST(UTF16String, CodeUnitAt)
{
    RValue text;
    RValue_NewString(&text, "A\xF0\x9F\x98\x80");
    EXPECT_EQ(UTF8_CodeUnitAt(text, 0), 0x41);
    EXPECT_EQ(UTF8_CodeUnitAt(text, 1), 0xD83D);
    EXPECT_EQ(UTF8_CodeUnitAt(text, 2), 0xDE00);
    EXPECT_EQ(UTF8_CodeUnitAt(text, 3), 0);
    EXPECT_EQ(UTF8_CodeUnitAt(text, -1), 0);
}

TEST_F(StringObjectTest, IndexedPropertiesAndLength)
{
    const RValue hello = NewString("h\xC3\xA9llo");
    EXPECT_EQ(Get(hello.pObj, "length").val, 5);
    EXPECT_EQ(Own(hello, "1"), "\xC3\xA9");
    EXPECT_EQ(Own(hello, "5"), "<undefined>");
    for (const char* name : {"-1", "1.5", "01", "x"}) EXPECT_EQ(Own(hello, name), "<unset>") << name;
    const RValue wide = NewString("\xF0\x9F\x98\x80");
    EXPECT_EQ(Get(wide.pObj, "length").val, 2);
    EXPECT_EQ(Method("\xF0\x9F\x98\x80", "charCodeAt", {Real(0)}).val, 0xD83D);
    EXPECT_EQ(Method("\xF0\x9F\x98\x80", "charCodeAt", {Real(1)}).val, 0xDE00);
    // The wrapper of the object conversion is a String object too.
    RValue wrapper;
    ASSERT_EQ(F_JS_ToObject(&wrapper, Str("ab")), 0);
    ASSERT_EQ(wrapper.Kind(), uint32_t(VALUE_OBJECT));
    GC_RegisterRoot(wrapper.pObj);
    EXPECT_EQ(Own(wrapper, "1"), "b");
    EXPECT_EQ(Text(Call(F_JS_StringPrototype_toString, wrapper.pObj)), "ab");
}

TEST_F(StringObjectTest, FromCharCode)
{
    EXPECT_EQ(FromCodes({Real(0xD83D), Real(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromCodes({Real(65), Real(0), Real(66)}), "A");
    EXPECT_EQ(FromCodes({Real(0x7F)}).size(), 1u);
    EXPECT_EQ(FromCodes({Real(0x7FF)}).size(), 2u);
    EXPECT_EQ(FromCodes({Real(65 + 65536), Real(-65536 + 66)}), "AB");
    // A high surrogate before a non-surrogate is dropped; a last one stays.
    EXPECT_EQ(FromCodes({Real(0xD83D), Real(67)}), "C");
    EXPECT_EQ(FromCodes({Real(67), Real(0xD83D)}), "C\xED\xA0\xBD");
}

TEST_F(StringObjectTest, PositionMethods)
{
    struct Case {
        const char* text;
        const char* method;
        std::vector<RValue> args;
        std::string expected; // a number result as text
    };
    const Case cases[] = {
        {"abcde", "charAt", {Real(10)}, ""},
        {"abcde", "charAt", {Real(1.9)}, "b"},
        {"abcde", "charCodeAt", {Real(10)}, "0"},
        {"abcde", "charCodeAt", {Real(-1)}, "0"},
        {"abcde", "indexOf", {Str(""), Real(99)}, "5"},
        {"abcde", "indexOf", {Str("cd"), Real(-5)}, "2"},
        {"abcde", "indexOf", {Str("x")}, "-1"},
        {"abcab", "lastIndexOf", {Str("ab")}, "3"},
        {"abcab", "lastIndexOf", {Str("ab"), Real(2)}, "0"},
        {"abcab", "lastIndexOf", {Str("ab"), Real(-1)}, "-1"},
        {"abcab", "lastIndexOf", {Str(""), Real(9)}, "5"},
        {"abcdef", "slice", {Real(-3)}, "def"},
        {"abcdef", "slice", {Real(1), Real(-1)}, "bcde"},
        {"abcdef", "slice", {Real(4), Real(2)}, ""},
        {"abcdef", "substring", {Real(4), Real(1)}, "bcd"},
        {"abcdef", "substring", {Real(-2), Real(2)}, "ab"},
        {"abcdef", "substring", {Real(3)}, "def"},
        {"a\xC3\xA9z", "slice", {Real(1), Real(2)}, "\xC3\xA9"},
        {"ab", "concat", {Str("c"), Real(1)}, "abc1"},
        {"b", "localeCompare", {Str("a")}, "1"},
        {"a", "localeCompare", {Str("\xC3\xA9")}, "-1"},
        {"a", "localeCompare", {Str("a")}, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(Method(c.text, c.method, c.args)), c.expected) << c.text << "." << c.method;
    }
}

TEST_F(StringObjectTest, CaseMappingAndTrim)
{
    EXPECT_EQ(Text(Method("stra\xC3\x9F" "e", "toUpperCase")), "STRA\xC3\x9F" "E");
    EXPECT_EQ(Text(Method("\xE1\x8E\xA0", "toLowerCase")), "\xEA\xAD\xB0");  // U+13A0 -> U+AB70
    EXPECT_EQ(Text(Method("\xEA\xAD\xB0", "toUpperCase")), "\xE1\x8E\xA0");
    EXPECT_EQ(Text(Method("\xF0\x9E\xA4\x80", "toLowerCase")), "\xF0\x9E\xA4\x80"); // U+1E900: none in 8.0
    EXPECT_EQ(Text(Method("", "toUpperCase")), "");
    EXPECT_EQ(Text(Method(" \t \t", "trim")), "");
    EXPECT_EQ(Text(Method("\v a \xC2\xA0", "trim")), "\v a");
    EXPECT_EQ(Text(Method("\xE2\x80\xA8x y\r\n", "trim")), "x y");
}

TEST_F(StringObjectTest, Errors)
{
    // TypeErrors raise as runtime errors while the JS-semantics option is off.
    EXPECT_EQ(Raised([] { Call(F_JS_StringPrototype_toString, g_JSStringPrototype); }), "NoMessage");
    RValue plain;
    JS_CreateObject(&plain);
    GC_RegisterRoot(plain.pObj);
    EXPECT_EQ(Raised([&] { Call(F_JS_StringPrototype_toString, plain.pObj); }), "NoMessage");
    Catch();
    CallNamed(g_JSStringPrototype, "toLocaleUpperCase", NewString("a").pObj);
    EXPECT_EQ(Caught(), "ReferenceError: unimplemented function");
}

// String called makes a text, constructed a String object.
TEST_F(StringObjectTest, CalledAndConstructed)
{
    const RValue called = CallNamed(g_JSStringPrototype, "constructor", nullptr, {Real(5)});
    EXPECT_EQ(called.Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(Text(called), "5");
    EXPECT_EQ(Text(CallNamed(g_JSStringPrototype, "constructor", nullptr)), "");
    const RValue empty = Call(String_Construct, nullptr);
    ASSERT_EQ(empty.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(empty.pObj, "length").val, 0);
    EXPECT_EQ(Text(Call(F_JS_StringPrototype_toString, empty.pObj)), "");
    const RValue constructor = Get(g_JSStringPrototype, "constructor");
    EXPECT_EQ(TextOf(CallNamed(constructor.pObj, "fromCharCode", nullptr, {Real(0x41)})), "A");
}
