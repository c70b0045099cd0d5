#include "engine/core/math_builtins.h"
#include "engine/core/string_builtins.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/function_table.h"
#include "tests/engine/core/builtin_call.h"
#include "engine/core/value_fixture.h"

using namespace value_test;

namespace {

class StringBuiltinsTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        static const bool registered = [] {
            Function_Math_Init();
            return true;
        }();
        (void)registered;
    }
};

using builtin_call::Call;

// Texts show their raw bytes between quotes; numbers bare; other kinds named.
std::string Show(const RValue& v)
{
    char buffer[64];
    switch (v.Kind()) {
    case VALUE_REAL: std::snprintf(buffer, sizeof buffer, "%.17g", v.val); return buffer;
    case VALUE_STRING:
        return std::string("'") + (v.pRefString && v.pRefString->text ? v.pRefString->text : "") + "'";
    case VALUE_BOOL: return v.val != 0.0 ? "bool 1" : "bool 0";
    case VALUE_INT64: return "int64 " + std::to_string(v.v64);
    case VALUE_PTR: std::snprintf(buffer, sizeof buffer, "ptr %p", v.ptr); return buffer;
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind " + std::to_string(v.Kind());
    }
}

std::string Q(const std::string& text) { return "'" + text + "'"; }

struct Case {
    const char* builtin;
    std::vector<RValue> args;
    std::string expected; // Show() of the result
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string args;
        for (const RValue& arg : c.args) args += (args.empty() ? "" : ", ") + Show(arg);
        EXPECT_EQ(Show(Call(c.builtin, c.args)), c.expected) << c.builtin << "(" << args << ")";
    }
}

const char* const EURO = "\xE2\x82\xAC";   // U+20AC
const char* const HELLO_E = "h\xC3\xA9llo"; // "héllo": 5 code points, 6 bytes

TEST_F(StringBuiltinsTest, LengthsBytesAndCodePoints)
{
    RunCases({
        {"string_length", {Str(HELLO_E)}, "5"},
        {"string_byte_length", {Str(HELLO_E)}, "6"},
        {"string_length", {Str("")}, "0"},
        {"string_byte_length", {Str("")}, "0"},
        {"string_length", {Real(123)}, "3"},            // numbers read in their text form
        {"string_length", {Str("\xC3")}, "1"},          // sequence cut short by the terminator
        {"string_length", {Str("\x80\x80" "a")}, "2"},  // stray continuation byte leads a pair
        {"string_byte_length", {Str("\x80\x80" "a")}, "3"},
        {"string_byte_at", {Str(""), Real(1)}, "0"},
        {"string_byte_at", {Str("abc"), Real(99)}, "99"}, // past the end: the last byte
        {"string_byte_at", {Str("abc"), Real(0)}, "97"},
        {"string_byte_at", {Str("abc"), Real(-2147483648.0)}, "97"},
        {"string_byte_at", {Str(HELLO_E), Real(3)}, "169"}, // bytes read unsigned
        {"ord", {Str(EURO)}, "8364"},
        {"ord", {Str("")}, "0"},
        {"ord", {Str("A")}, "65"},
        {"chr", {Real(0x20AC)}, Q(EURO)},
        {"chr", {Real(0x1F600)}, Q("\xF0\x9F\x98\x80")},
        {"chr", {Real(0x7FF)}, Q("\xDF\xBF")},
        {"chr", {Real(65)}, Q("A")},
        {"chr", {Real(0)}, Q("")},
        {"chr", {Real(-1)}, Q("\x7F")},
        {"chr", {Real(-128)}, Q("")},
        {"ansi_char", {Real(233)}, Q("\xE9")},
        {"ansi_char", {Real(0)}, Q("")},
        {"ansi_char", {Real(321)}, Q("A")},
    });
}

TEST_F(StringBuiltinsTest, Positions)
{
    RunCases({
        {"string_pos", {Str(""), Str("abc")}, "0"},
        {"string_pos", {Str("a"), Str("")}, "0"},
        {"string_pos", {Str("c"), Str("abc")}, "3"},
        {"string_pos", {Str("l"), Str(HELLO_E)}, "3"}, // code points, not bytes
        {"string_pos", {Str("x"), Str("abc")}, "0"},
        {"string_pos", {Str("abcd"), Str("abc")}, "0"},
        {"string_pos_ext", {Str(""), Str("abc"), Real(1)}, "2"},
        {"string_pos_ext", {Str(""), Str("abc"), Real(3)}, "0"},
        {"string_pos_ext", {Str("b"), Str("banana"), Real(0)}, "1"},
        {"string_pos_ext", {Str("a"), Str("banana"), Real(1)}, "2"},
        {"string_pos_ext", {Str("a"), Str("banana"), Real(2)}, "4"},
        {"string_pos_ext", {Str("a"), Str("banana"), Real(-1)}, "0"},
        {"string_pos_ext", {Str("a"), Str("banana"), Real(6)}, "0"},
        {"string_pos_ext", {Str("l"), Str(HELLO_E), Real(3)}, "4"},
        {"string_last_pos", {Str("a"), Str("banana")}, "6"},
        {"string_last_pos", {Str("ana"), Str("banana")}, "4"},
        {"string_last_pos", {Str(""), Str("abc")}, "3"},
        {"string_last_pos", {Str("a"), Str("")}, "0"},
        {"string_last_pos", {Str("x"), Str("abc")}, "0"},
        {"string_last_pos", {Str("l"), Str(HELLO_E)}, "4"},
        {"string_last_pos_ext", {Str("a"), Str("banana"), Real(5)}, "4"},
        {"string_last_pos_ext", {Str("b"), Str("banana"), Real(0)}, "0"},
        {"string_last_pos_ext", {Str("a"), Str("banana"), Real(0)}, "-1"},
        {"string_last_pos_ext", {Str("a"), Str("banana"), Real(-1)}, "0"},
        {"string_last_pos_ext", {Str("n"), Str("banana"), Real(100)}, "5"},
        {"string_last_pos_ext", {Str("x"), Str("banana"), Real(3)}, "0"},
        {"string_last_pos_ext", {Str("bananas"), Str("banana"), Real(9)}, "0"},
        {"string_last_pos_ext", {Str("ana"), Str("banana"), Real(6)}, "4"}, // no start past length - 2
        {"string_count", {Str("aa"), Str("aaaa")}, "3"},
        {"string_count", {Str(""), Str("abc")}, "3"},
        {"string_count", {Str("a"), Str("")}, "0"},
        {"string_count", {Str("\xC3\xA9"), Str("\xC3\xA9x\xC3\xA9")}, "2"},
        {"string_count", {Str("ab"), Str("a")}, "0"},
    });
}

TEST_F(StringBuiltinsTest, CopiesAndCharacters)
{
    RunCases({
        {"string_copy", {Str("hello"), Real(2), Real(3)}, Q("ell")},
        {"string_copy", {Str("hello"), Real(-5), Real(2)}, Q("he")},
        {"string_copy", {Str("hello"), Real(4), Real(10)}, Q("lo")},
        {"string_copy", {Str("hello"), Real(9), Real(2)}, Q("")},
        {"string_copy", {Str("hello"), Real(1), Real(0)}, Q("")},
        {"string_copy", {Str("hello"), Real(1), Real(-3)}, Q("")},
        {"string_copy", {Str(HELLO_E), Real(2), Real(2)}, Q("\xC3\xA9l")},
        {"string_copy", {Str(""), Real(1), Real(5)}, Q("")},
        {"string_copy", {Str("hello"), Real(-2147483648.0), Real(2147483647.0)}, Q("hello")},
        {"string_char_at", {Str("abc"), Real(0)}, Q("a")},
        {"string_char_at", {Str("abc"), Real(4)}, Q("")},
        {"string_char_at", {Str(HELLO_E), Real(2)}, Q("\xC3\xA9")},
        {"string_char_at", {Str(""), Real(1)}, Q("")},
        {"string_ord_at", {Str("abc"), Real(4)}, "-1"},
        {"string_ord_at", {Str("abc"), Real(-7)}, "97"},
        {"string_ord_at", {Str(HELLO_E), Real(2)}, "233"},
        {"string_ord_at", {Str(""), Real(1)}, "-1"},
    });
}

TEST_F(StringBuiltinsTest, Edits)
{
    RunCases({
        {"string_delete", {Str("hello"), Real(2), Real(2)}, Q("hlo")},
        {"string_delete", {Str("hello"), Real(0), Real(2)}, Q("hello")},
        {"string_delete", {Str("hello"), Real(6), Real(1)}, Q("hello")},
        {"string_delete", {Str("hello"), Real(4), Real(10)}, Q("hel")},
        {"string_delete", {Str("hello"), Real(1), Real(0)}, Q("hello")},
        {"string_delete", {Str(HELLO_E), Real(2), Real(1)}, Q("hllo")},
        {"string_insert", {Str("X"), Str("abc"), Real(10)}, Q("abcX")},
        {"string_insert", {Str("X"), Str("abc"), Real(-1)}, Q("Xabc")},
        {"string_insert", {Str("X"), Str("abc"), Real(2)}, Q("aXbc")},
        {"string_insert", {Str("X"), Str(""), Real(1)}, Q("X")},
        {"string_insert", {Str("-"), Str(HELLO_E), Real(3)}, Q("h\xC3\xA9-llo")},
        {"string_set_byte_at", {Str("abc"), Real(2), Real(65)}, Q("aAc")},
        {"string_set_byte_at", {Str("abc"), Real(1), Real(0x142)}, Q("Bbc")},
        {"string_set_byte_at", {Str("abc"), Real(2), Real(0)}, Q("a")}, // a 0 byte ends the text
        {"string_replace", {Str("abab"), Str("ab"), Str("x")}, Q("xab")},
        {"string_replace_all", {Str("abab"), Str("ab"), Str("x")}, Q("xx")},
        {"string_replace_all", {Str("aaa"), Str("aa"), Str("b")}, Q("ba")},
        {"string_replace_all", {Str("abc"), Str(""), Str("x")}, Q("abc")},
        {"string_replace_all", {Str("aaa"), Str("a"), Str("aa")}, Q("aaaaaa")}, // never rescanned
        {"string_replace_all", {Str(HELLO_E), Str("\xC3\xA9"), Str("e")}, Q("hello")},
        {"string_replace", {Str("abc"), Str("x"), Str("y")}, Q("abc")},
        {"string_replace", {Str("abc"), Str("c"), Str("")}, Q("ab")},
        {"string_replace", {Str("ab"), Str("abc"), Str("y")}, Q("ab")},
        {"string_repeat", {Str("ab"), Real(3)}, Q("ababab")},
        {"string_repeat", {Str("ab"), Real(0)}, Q("")},
        {"string_repeat", {Str("ab"), Real(-2)}, Q("")},
        {"string_repeat", {Str(""), Real(5)}, Q("")},
        {"string_letters", {Str("a1-B\xC3\xA9" "2z")}, Q("aBz")},
        {"string_digits", {Str("a1-B\xC3\xA9" "2z")}, Q("12")},
        {"string_lettersdigits", {Str("a1-B\xC3\xA9" "2z")}, Q("a1B2z")},
        {"string_lettersdigits", {Str("")}, Q("")},
    });
}

TEST_F(StringBuiltinsTest, CaseMapping)
{
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    RunCases({
        {"string_upper", {Str("stra\xC3\x9F" "e")}, Q("STRA\xC3\x9F" "E")}, // sharp s maps alone
        {"string_upper", {Str(HELLO_E)}, Q("H\xC3\x89LLO")},
        {"string_lower", {Str("\xC3\x80" "BC")}, Q("\xC3\xA0" "bc")},
        {"string_upper", {Str("\xC4\xB1")}, Q("I")},                           // dotless i: 2 bytes to 1
        {"string_lower", {Str("\xF0\x90\x90\x80")}, Q("\xF0\x90\x90\x80")},   // above U+FFFF: unchanged
        {"string_lower", {Str("aB1!")}, Q("ab1!")},
        {"string_upper", {Str("")}, Q("")},
    });
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
}

TEST_F(StringBuiltinsTest, Format)
{
    char huge[400];
    std::snprintf(huge, sizeof huge, "%.0f", 1e300);
    char wide[400];
    std::snprintf(wide, sizeof wide, "%303.2f", 1.0);
    RunCases({
        {"string_format", {Real(3.14159), Real(5), Real(2)}, Q("    3.14")},
        {"string_format", {Real(3.7), Real(0), Real(0)}, Q("4")},
        {"string_format", {Str("abc"), Real(5), Real(2)}, Q("abc")},
        {"string_format", {Real(-1.5), Real(0), Real(1)}, Q("-1.5")},
        {"string_format", {Real(2.5), Real(0), Real(0)}, Q("2")},        // ties by printf rules
        {"string_format", {Real(1234.5), Real(2), Real(-3)}, Q("1234")}, // integer part never cut
        {"string_format", {Real(1), Real(-5), Real(2)}, Q("1.00")},
        {"string_format", {Real(7), Real(3), Real(0)}, Q("  7")},
        {"string_format", {Int32(42), Real(4), Real(1)}, Q("  42.0")},
        {"string_format", {Real(1e300), Real(0), Real(0)}, Q(huge)}, // longer than 255 bytes
        {"string_format", {Real(1), Real(300), Real(2)}, Q(wide)},
    });
}

TEST_F(StringBuiltinsTest, ConversionsAndHashes)
{
    RunCases({
        {"real", {Str("12")}, "12"},
        {"real", {Real(5)}, "5"},
        {"real", {Int64(7)}, "7"},
        {"real", {Bool(1)}, "1"},
        {"bool", {Real(0.7)}, "bool 1"},
        {"bool", {Real(0.2)}, "bool 0"},
        {"int64", {Real(12)}, "int64 12"},
        {"int64", {Str("34")}, "int64 34"},
        {"ptr", {Real(16)}, "ptr 0x10"},
        {"string", {Real(3)}, Q("3")},
        {"string", {Real(0.5)}, Q("0.50")},
        {"string", {Bool(1)}, Q("1")},
        {"string", {RValue()}, Q("undefined")},
        {"string", {Str(HELLO_E)}, Q(HELLO_E)},
        {"string_hash_to_newline", {Str("a#b")}, Q("a\r\nb")},
        {"string_hash_to_newline", {Str("a\\#b")}, Q("a\\#b")},
        {"string_hash_to_newline", {Str("##")}, Q("\r\n\r\n")},
        {"string_hash_to_newline", {Str("\\\\#")}, Q("\\\\#")}, // each backslash arms the escape
        {"string_hash_to_newline", {Str("\\a#")}, Q("\\a\r\n")},
        {"string_hash_to_newline", {Real(5)}, Q("5")},
        {"qxAsm", {Str("nop")}, "undefined"},
    });
}

TEST_F(StringBuiltinsTest, RaisedErrors)
{
    struct ErrorCase {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    };
    const std::string longText(3000000, 'x');
    std::vector<ErrorCase> cases;
    cases.push_back({"string_set_byte_at", {Str("abc"), Real(0), Real(65)},
                     "string_set_byte_at : index beyond end of string"});
    cases.push_back({"string_set_byte_at", {Str("abc"), Real(4), Real(65)},
                     "string_set_byte_at : index beyond end of string"});
    cases.push_back({"string_set_byte_at", {Str(""), Real(1), Real(65)},
                     "string_set_byte_at : index beyond end of string"});
    cases.push_back({"string_length", {RValue()},
                     "string_length argument 1 incorrect type (undefined) expecting a String (QXGS)"});
    // A missing argument reads as undefined, not past the argument block.
    cases.push_back({"string_copy", {Str("abc"), Real(1)},
                     "string_copy argument 3 incorrect type (undefined) expecting a Number (QXGI32)"});
    cases.push_back({"string_pos", {}, "string_pos argument 1 incorrect type (undefined) expecting a String (QXGS)"});
    // Results that would not fit a shared string (lengths are 32-bit) raise
    // before anything is allocated.
    cases.push_back({"string_repeat", {Str("abc"), Real(1000000000)},
                     "string_repeat : result is too long (3000000000 bytes)"});
    cases.push_back({"string_repeat", {Str("ab"), Real(2147483647.0)},
                     "string_repeat : result is too long (4294967294 bytes)"});
    cases.push_back({"string_format", {Real(1), Real(2147483647.0), Real(0)},
                     "string_format : result is too long (2147483647 bytes)"});
    cases.push_back({"string_format", {Real(1), Real(2147483647.0), Real(2147483647.0)},
                     "string_format : result is too long (4294967295 bytes)"});
    cases.push_back({"string_replace_all", {Str(std::string(1000, 'a').c_str()), Str("a"), Str(longText.c_str())},
                     "string_replace_all : result is too long (3000000000 bytes)"});
    for (ErrorCase& c : cases) {
        EXPECT_EQ(RaisedBy([&] { Call(c.builtin, c.args); }), c.message) << c.builtin;
    }
}

TEST_F(StringBuiltinsTest, SilencedErrorLeavesResultUnset)
{
    g_ErrorState.silenced = true;
    const RValue result = Call("string_set_byte_at", {Str("abc"), Real(9), Real(65)});
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(Show(result), "undefined");
}

TEST_F(StringBuiltinsTest, FindReturnsPositionInText)
{
    const char* text = HELLO_E;
    struct {
        const char* text;
        const char* sub;
        int offset; // -1: none
    } cases[] = {
        {"", "", -1}, {"", "a", -1}, {"abc", "", 0}, {"abc", "c", 2}, {text, "l", 3}, {"abc", "x", -1}, {"ab", "abc", -1},
    };
    for (const auto& c : cases) {
        const char* found = UTF8_Find(c.text, c.sub);
        EXPECT_EQ(found ? int(found - c.text) : -1, c.offset) << "'" << c.text << "' / '" << c.sub << "'";
    }
    EXPECT_EQ(UTF8_Find(nullptr, "a"), nullptr);
}

TEST_F(StringBuiltinsTest, RegistersEveryBuiltinWithItsCount)
{
    const struct {
        const char* name;
        int32_t count;
    } expected[] = {
        {"qxAsm", 1}, {"real", 1}, {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1},
        {"string_format", 3}, {"chr", 1}, {"ansi_char", 1}, {"ord", 1}, {"string_length", 1},
        {"string_pos", 2}, {"string_pos_ext", 3}, {"string_last_pos", 2}, {"string_last_pos_ext", 3},
        {"string_copy", 3}, {"string_char_at", 2}, {"string_ord_at", 2}, {"string_byte_length", 1},
        {"string_byte_at", 2}, {"string_set_byte_at", 3}, {"string_delete", 3}, {"string_insert", 3},
        {"string_lower", 1}, {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1},
        {"string_digits", 1}, {"string_lettersdigits", 1}, {"string_replace", 3}, {"string_replace_all", 3},
        {"string_count", 2}, {"string_hash_to_newline", 1},
    };
    for (const auto& e : expected) {
        int32_t index = -1;
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = -2;
        ASSERT_TRUE(Function_FindByName(e.name, &index)) << e.name;
        ASSERT_TRUE(Function_GetInfo(index, &name, &routine, &count)) << e.name;
        EXPECT_NE(routine, nullptr) << e.name;
        EXPECT_EQ(count, e.count) << e.name;
    }
}

} // namespace
