// The String methods that take patterns: "split", "replace", "match" and
// "search", with texts and RegExp objects, reporting byte offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/regexp_object.h"
#include "engine/object/script_ref.h"
#include "engine/object/string_patterns.h"
#include "script_builtins_fixture.h"

namespace {

class StringPatternsTest : public ScriptBuiltinsTest {
protected:
    static RValue Pattern(const char* source, const char* flags = "")
    {
        RValue regexp = Call(RegExp_Construct, nullptr, {Str(source), Str(flags)});
        EXPECT_TRUE(RegExp_IsObject(regexp));
        return regexp;
    }
    // The routine with the text (a primitive string) as self, converted as
    // scripts convert it.
    static RValue On(BuiltinRoutine routine, const char* text, std::vector<RValue> args)
    {
        RValue wrapper;
        EXPECT_EQ(F_JS_ToObject(&wrapper, Str(text)), 0);
        GC_RegisterRoot(wrapper.pObj);
        return Call(routine, wrapper.pObj, std::move(args));
    }
    static std::vector<std::string> Split(const char* text, std::vector<RValue> args)
    {
        const RValue parts = On(F_JS_StringPrototype_split, text, std::move(args));
        EXPECT_EQ(parts.Kind(), uint32_t(VALUE_OBJECT));
        return Elements(parts);
    }
    static std::string Replace(const char* text, const RValue& pattern, const RValue& replacement)
    {
        return TextOf(On(F_JS_StringPrototype_replace, text, {pattern, replacement}));
    }
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(StringPatternsTest, SplitByText)
{
    struct Case {
        const char* text;
        std::vector<RValue> args;
        Texts parts;
    };
    const Case cases[] = {
        {"a,b,c", {Str(",")}, {"a", "b", "c"}},
        {"a,b,c", {Str(","), Real(2)}, {"a", "b"}},
        {"a,b,c", {Str(","), Real(0)}, {}},
        {"a,,b,", {Str(",")}, {"a", "", "b", ""}},
        {"ab", {Str("")}, {"a", "b"}},
        {"", {Str(",")}, {""}},
        {"", {Str("")}, {}},
        {"a::b", {Str("::")}, {"a", "b"}},
        {"ab", {}, {"ab"}},
        {"ab", {RValue()}, {"ab"}},
        {"\xC3\xA9", {Str("")}, {"\xC3", "\xA9"}}, // bytes, not characters
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.args), c.parts) << c.text;
}

TEST_F(StringPatternsTest, SplitByExpression)
{
    EXPECT_EQ(Split("a1b", {Pattern("(\\d)")}), (Texts{"a", "1", "b"}));
    EXPECT_EQ(Split("a1b2c", {Pattern("\\d")}), (Texts{"a", "b", "c"}));
    EXPECT_EQ(Split("a1b2c", {Pattern("(\\d)"), Real(2)}), (Texts{"a", "1"}));
    EXPECT_EQ(Split("a1b", {Pattern("(x)?\\d")}), (Texts{"a", "", "b"}));
    EXPECT_EQ(Split("ab", {Pattern("")}), (Texts{"a", "b"}));
    EXPECT_EQ(Split("", {Pattern("")}), Texts{});
    EXPECT_EQ(Split("", {Pattern("x")}), Texts{""});
    EXPECT_EQ(Split("abc", {Pattern("x")}), Texts{"abc"});
}

TEST_F(StringPatternsTest, ReplaceText)
{
    EXPECT_EQ(Replace("foo", Str("o"), Str("[$&]")), "f[o]o");
    EXPECT_EQ(Replace("foo", Str("o"), Str("$")), "f$o");
    EXPECT_EQ(Replace("abc", Str("b"), Str("$`$'$$$x")), "aac$$xc");
    EXPECT_EQ(Replace("abc", Str("x"), Str("-")), "abc");
    // A pattern that is not a RegExp is plain text here.
    EXPECT_EQ(Replace("a.c", Str("."), Str("-")), "a-c");
    EXPECT_EQ(Replace("\xC3\xA9o", Str("o"), FunctionValue(Recorder)), "\xC3\xA9#");
    ASSERT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(TextOf(Recorded()[0]), "o");
    EXPECT_EQ(Recorded()[1].val, 2);
    EXPECT_EQ(TextOf(Recorded()[2]), "\xC3\xA9o");
}

TEST_F(StringPatternsTest, ReplaceExpression)
{
    EXPECT_EQ(Replace("aXbX", Pattern("x", "i"), Str("-")), "a-bX");
    EXPECT_EQ(Replace("aXbX", Pattern("x", "gi"), Str("<$&>")), "a<X>b<X>");
    EXPECT_EQ(Replace("abc", Pattern("x", "g"), Str("-")), "abc");
    EXPECT_EQ(Replace("baa", Pattern("a*", "g"), Str("-")), "-b--");
    const RValue global = Pattern("a", "g");
    JS_PutProperty(global.pObj, Real(3), "lastIndex", false);
    EXPECT_EQ(Replace("aaaa", global, Str("b")), "bbbb"); // starts at 0 whatever lastIndex says
    std::string many(150, 'a');
    const std::string replaced = Replace(many.c_str(), Pattern("a", "g"), Str("b"));
    EXPECT_EQ(replaced, std::string(100, 'b') + std::string(50, 'a'));
    EXPECT_EQ(Replace("x\xC3\xA9o", Pattern("o"), FunctionValue(Recorder)), "x\xC3\xA9#");
    ASSERT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(Recorded()[1].val, 3);
}

TEST_F(StringPatternsTest, MatchAndSearch)
{
    const RValue all = On(F_JS_StringPrototype_match, "a1b22", {Pattern("\\d+", "g")});
    EXPECT_EQ(Elements(all), (Texts{"1", "22"}));
    // An empty match per byte position, the end included.
    EXPECT_EQ(Elements(On(F_JS_StringPrototype_match, "\xC3\xA9", {Pattern("", "g")})), (Texts{"", "", ""}));
    EXPECT_EQ(On(F_JS_StringPrototype_match, "abc", {Pattern("x", "g")}).Kind(), uint32_t(VALUE_NULL));
    const RValue one = On(F_JS_StringPrototype_match, "xabc", {Str("a.c")});
    EXPECT_EQ(Elements(one), (Texts{"abc"}));
    EXPECT_EQ(Get(one.pObj, "index").val, 1);
    EXPECT_EQ(On(F_JS_StringPrototype_search, "\xC3\xA9" "a", {Str("a")}).val, 2);
    EXPECT_EQ(On(F_JS_StringPrototype_search, "abc", {Pattern("x")}).val, -1);
    // search neither reads nor writes lastIndex.
    const RValue global = Pattern("b", "g");
    JS_PutProperty(global.pObj, Real(2), "lastIndex", false);
    EXPECT_EQ(On(F_JS_StringPrototype_search, "abc", {global}).val, 1);
    EXPECT_EQ(Get(global.pObj, "lastIndex").val, 2);
}

TEST_F(StringPatternsTest, TheMethodsAreOnThePrototype)
{
    RValue wrapper;
    ASSERT_EQ(F_JS_ToObject(&wrapper, Str("a-b")), 0);
    GC_RegisterRoot(wrapper.pObj);
    EXPECT_EQ(Elements(CallNamed(g_JSStringPrototype, "split", wrapper.pObj, {Str("-")})), (Texts{"a", "b"}));
    EXPECT_EQ(Get(Get(g_JSStringPrototype, "replace").pObj, "length").val, 2);
}
