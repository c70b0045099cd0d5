// RegExp objects and their match loop: construction and flags, "exec" and
// "test" with byte offsets and "lastIndex", "toString", PCRE failures on the
// console, and the replacement templates and functions of "replace".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_builder.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/regexp_match.h"
#include "engine/object/regexp_object.h"
#include "engine/object/script_ref.h"
#include "script_builtins_fixture.h"

namespace {

class RegExpTest : public ScriptBuiltinsTest {
protected:
    static RValue NewRegExp(std::vector<RValue> args)
    {
        RValue regexp = Call(RegExp_Construct, nullptr, std::move(args));
        EXPECT_TRUE(RegExp_IsObject(regexp));
        return regexp;
    }
    static RValue Exec(const RValue& regexp, const char* subject)
    {
        return Call(F_JS_RegExpPrototype_exec, regexp.pObj, {Str(subject)});
    }
    static double LastIndex(const RValue& regexp) { return Get(regexp.pObj, "lastIndex").val; }
    // A SyntaxError's message (the construction leaves it pending).
    static std::string Refused(std::vector<RValue> args)
    {
        Catch();
        Call(RegExp_Construct, nullptr, std::move(args));
        return Caught();
    }
    // The replacement of every match of pattern (global) in subject.
    static std::string Expand(const char* pattern, const char* subject, const RValue& replace, bool isFunction)
    {
        const RValue regexp = NewRegExp({Str(pattern)});
        std::vector<int> vector = RegExp_NewVector(regexp.pObj);
        std::vector<RegExpMatch> matches;
        const int32_t length = int32_t(std::strlen(subject));
        int32_t pairs = 0;
        for (int32_t start = 0;;) {
            const int32_t end = RegExp_ExecAt(regexp.pObj, subject, length, vector, &pairs, start);
            if (end < 0) break;
            matches.push_back(RegExp_RecordMatch(subject, vector, pairs));
            start = end == vector[0] ? end + 1 : end;
        }
        StringBuilder out;
        RegExp_ExpandReplacement(out, isFunction, replace, Str(subject), 0, matches);
        return out.Text();
    }
};

} // namespace

TEST_F(RegExpTest, ConstructionAndFlags)
{
    const RValue regexp = NewRegExp({Str("a"), Str("mig")});
    EXPECT_EQ(Text(Call(F_JS_RegExpPrototype_toString, regexp.pObj)), "/a/gim");
    EXPECT_EQ(TextOf(Get(regexp.pObj, "source")), "a");
    EXPECT_EQ(LastIndex(regexp), 0);
    EXPECT_EQ(Get(regexp.pObj, "lastIndex").flags, uint32_t(RVFLAG_WRITABLE));
    const RValue copy = NewRegExp({regexp});
    EXPECT_EQ(Text(Call(F_JS_RegExpPrototype_toString, copy.pObj)), "/a/gim");
    EXPECT_NE(copy.pObj, regexp.pObj);
    const RValue empty = NewRegExp({});
    EXPECT_EQ(TextOf(Get(empty.pObj, "source")), "");
    const RValue matched = Exec(empty, "");
    ASSERT_EQ(matched.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(matched.pObj, "index").val, 0);
    // Called as a function it constructs the same way.
    EXPECT_TRUE(RegExp_IsObject(CallNamed(g_JSRegExpPrototype, "constructor", nullptr, {Str("x")})));
}

TEST_F(RegExpTest, RefusedPatternsAndFlags)
{
    EXPECT_EQ(Refused({Str("a"), Str("gg")}), "SyntaxError: malformed flags in RegExp");
    EXPECT_EQ(Refused({Str("a"), Str("x")}), "SyntaxError: malformed flags in RegExp");
    EXPECT_EQ(Refused({Str("(")}).rfind("SyntaxError: ", 0), 0u);
    const RValue regexp = NewRegExp({Str("a")});
    EXPECT_EQ(Raised([&] { Call(RegExp_Construct, nullptr, {regexp, Str("i")}); }),
              "flags is not undefined at RegExp construction");
    RValue plain;
    JS_CreateObject(&plain);
    GC_RegisterRoot(plain.pObj);
    EXPECT_EQ(Raised([&] { Call(F_JS_RegExpPrototype_exec, plain.pObj, {Str("a")}); }), "NoMessage");
    EXPECT_EQ(Raised([&] { Call(F_JS_RegExpPrototype_toString, plain.pObj); }), "NoMessage");
}

TEST_F(RegExpTest, ExecReportsByteOffsetsAndGroups)
{
    const RValue b = NewRegExp({Str("b")});
    const RValue found = Exec(b, "abc");
    ASSERT_EQ(found.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Elements(found), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Get(found.pObj, "index").val, 1);
    EXPECT_EQ(TextOf(Get(found.pObj, "input")), "abc");
    EXPECT_EQ(LastIndex(b), 2); // although not global

    const RValue groups = Exec(NewRegExp({Str("(a)(x)?")}), "ab");
    EXPECT_EQ(Elements(groups), (std::vector<std::string>{"a", "a", "undefined"}));
    EXPECT_EQ(Get(groups.pObj, "length").val, 3);

    const RValue accent = NewRegExp({Str("\xC3\xA9")});
    EXPECT_EQ(Get(Exec(accent, "a\xC3\xA9").pObj, "index").val, 1);
    EXPECT_EQ(LastIndex(accent), 3);

    std::string sixty, subject;
    for (int i = 0; i < 60; ++i) {
        sixty += "(.)";
        subject += char('0' + i % 10);
    }
    const RValue many = Exec(NewRegExp({Str(sixty.c_str())}), subject.c_str());
    const std::vector<std::string> elements = Elements(many);
    ASSERT_EQ(elements.size(), 61u);
    EXPECT_EQ(elements[60], "9");
    EXPECT_EQ(elements[0], subject);
}

TEST_F(RegExpTest, GlobalSearchesStartAtLastIndex)
{
    const RValue a = NewRegExp({Str("a"), Str("g")});
    EXPECT_EQ(Get(Exec(a, "aba").pObj, "index").val, 0);
    EXPECT_EQ(Get(Exec(a, "aba").pObj, "index").val, 2);
    EXPECT_EQ(Exec(a, "aba").Kind(), uint32_t(VALUE_NULL));
    EXPECT_EQ(LastIndex(a), 0);
    JS_PutProperty(a.pObj, Real(9), "lastIndex", false);
    EXPECT_EQ(Exec(a, "aba").Kind(), uint32_t(VALUE_NULL));
    EXPECT_EQ(LastIndex(a), 0);
    // test reads lastIndex but never moves it.
    JS_PutProperty(a.pObj, Real(1), "lastIndex", false);
    for (int i = 0; i < 2; ++i) {
        const RValue tested = Call(F_JS_RegExpPrototype_test, a.pObj, {Str("aba")});
        EXPECT_EQ(tested.Kind(), uint32_t(VALUE_BOOL));
        EXPECT_TRUE(RValue_ToBool(tested));
        EXPECT_EQ(LastIndex(a), 1);
    }
    EXPECT_FALSE(RValue_ToBool(Call(F_JS_RegExpPrototype_test, NewRegExp({Str("x")}).pObj, {Str("aba")})));
}

TEST_F(RegExpTest, ExecOnThePrototypeLogsTheNullError)
{
    testing::internal::CaptureStdout();
    const RValue result = Call(F_JS_RegExpPrototype_exec, g_JSRegExpPrototype, {Str("a")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PCRE_ERROR_NULL error\n");
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_NULL));
}

TEST_F(RegExpTest, ExecAtKeepsLastIndex)
{
    const RValue regexp = NewRegExp({Str("a(b)c")});
    std::vector<int> vector = RegExp_NewVector(regexp.pObj);
    int32_t pairs = 0;
    EXPECT_EQ(RegExp_ExecAt(regexp.pObj, "xabcx", 5, vector, &pairs, 0), 4);
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(LastIndex(regexp), 4);
    EXPECT_EQ(RegExp_ExecAt(regexp.pObj, "xabcx", 5, vector, &pairs, 2), -1);
    EXPECT_EQ(LastIndex(regexp), 0);
    EXPECT_EQ(RegExp_ExecAt(regexp.pObj, "xabcx", 5, vector, &pairs, 6), -1);
}

TEST_F(RegExpTest, ReplacementTemplates)
{
    struct Case {
        const char* pattern;
        const char* subject;
        const char* replace;
        const char* expected;
    };
    const std::string twelve = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)";
    const Case cases[] = {
        {"a(b)c", "xabcx", "$$-$&-$1", "x$-abc-bx"},
        {twelve.c_str(), "abcdefghijkl", "[$12]", "[l]"},
        {"(a)(b)(c)", "abc", "[$12]", "[a2]"},
        {"(a)(b)(c)", "abc", "[$4$0]", "[abc]"},
        {"b", "abc", "[$`|$']", "a[a|c]c"},
        {"b", "abc", "$x$", "a$x$c"},
        {"b", "abcb", "-", "a-c-"},
        {"(x)?b", "ab", "[$1]", "a[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.pattern, c.subject, Str(c.replace), false), c.expected) << c.pattern << " " << c.replace;
    }
}

TEST_F(RegExpTest, ReplacementFunctionReceivesTheMatch)
{
    EXPECT_EQ(Expand("(a)", "xa", FunctionValue(Recorder), true), "x#");
    const std::vector<RValue>& received = Recorded();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(TextOf(received[0]), "a");
    EXPECT_EQ(TextOf(received[1]), "a");
    EXPECT_EQ(received[2].val, 1);
    EXPECT_EQ(TextOf(received[3]), "xa");
}
