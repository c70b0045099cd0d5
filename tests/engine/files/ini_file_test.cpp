#include "engine/files/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/ini_builtins.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using builtin_call::Call;
using builtin_call::Raised;
using file_test::ReadAll;
using file_test::Text;
using file_test::WriteAll;
using object_cleanup::Real;
using object_cleanup::Str;
namespace fs = std::filesystem;

IniFile IniText(const char* text)
{
    IniFile ini;
    ini.OpenFromString(text);
    return ini;
}


class IniBuiltinsTest : public file_test::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        file_test::EnsureRegistered(Ini_BuiltinRows());
    }
};

} // namespace

TEST(IniFile, ParsesTheEngineIniText)
{
    struct Case {
        const char* name;
        const char* text;
        const char* section;
        const char* key;
        const char* expected; // null: no such key
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[Windows]\nSleepMargin=3\n", "Windows", "SleepMargin", "3"},
        {"blanks and a comment", "[S]\n  key = some value  ; note\n", "S", "key", "some value"},
        {"one-letter key and value", "[S]\n k = v ; c", "S", "k", "v"},
        {"quoted keeps ;", "[S]\nkey=\"a;b\" rest\n", "S", "key", "a;b"},
        {"single quotes", "[S]\nkey='x y'\n", "S", "key", "x y"},
        {"nothing after =", "[S]\nkey=\nnext=2\n", "S", "key", nullptr},
        {"line after a dropped key", "[S]\nkey=\nnext=2\n", "S", "next", "2"},
        {"before the first section", "key=1\n[S]\nother=2\n", "S", "key", nullptr},
        {"later duplicate wins", "[S]\nkey=1\nkey=2\n", "S", "key", "2"},
        {"names are case-sensitive", "[S]\nKey=1\n", "S", "key", nullptr},
        {"section case", "[s]\nkey=1\n", "S", "key", nullptr},
        {"= as the last byte", "[S]\nkey=", "S", "key", ""},
        {"hash comments", "# head\n[S]\n; c\nkey=v#c\n", "S", "key", "v"},
        {"CR LF lines", "[S]\r\nkey=v\r\nk2=w\r\n", "S", "k2", "w"},
        {"second section", "[A]\nkey=1\n[B]\nkey=2\n", "A", "key", "1"},
        {"no closing bracket", "[S\nkey=1\n", "S", "key", nullptr},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniText(c.text);
        const IniKey* key = ini.FindKey(c.section, c.key);
        if (!c.expected) {
            EXPECT_EQ(key, nullptr) << c.name;
        } else {
            ASSERT_NE(key, nullptr) << c.name;
            EXPECT_EQ(key->value, c.expected) << c.name;
        }
    }
    EXPECT_EQ(IniText("[S]\nk=1\n").FindKey(nullptr, "k"), nullptr);
}

TEST(IniFile, DecimalTextAsTheOptionReadersTakeIt)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12", 12}, {"  -5", -5}, {"+7", 7}, {"abc", 0}, {"", 0}, {"12abc", 12}, {"- 3", 0},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Ini_ParseDecimal(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(Ini_ParseDecimal(nullptr), 0);
    EXPECT_EQ(IniText("[S]\nbig=99999999999\n").ReadInt("S", "big", 0), INT32_MAX);
}

TEST(IniFile, WrittenBackNewestFirstWithQuotedValues)
{
    IniFile ini = IniText("[A]\na1=1\na2=\"two\"\n[B]\nb1=x\nb1=y\n");
    const std::string text = ini.GetText();
    EXPECT_EQ(text, "[B]\r\nb1=\"y\"\r\nb1=\"x\"\r\n[A]\r\na2=\"two\"\r\na1=\"1\"\r\n");
    EXPECT_EQ(ini.GetTextLength(), text.size());
    EXPECT_EQ(IniText(text.c_str()).GetText(), "[A]\r\na1=\"1\"\r\na2=\"two\"\r\n[B]\r\nb1=\"x\"\r\nb1=\"y\"\r\n")
        << "a second round trip reverses again";

    EXPECT_TRUE(ini.WriteString("C", "new", nullptr));
    EXPECT_TRUE(ini.WriteString("A", "a1", "one"));
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_EQ(ini.GetText().substr(0, 16), "[C]\r\nnew=\"\"\r\n[B]");
    EXPECT_STREQ(ini.ReadString("A", "a1", "?"), "one");
    EXPECT_TRUE(ini.DeleteKey("A", "a1"));
    EXPECT_FALSE(ini.DeleteKey("A", "a1"));
    EXPECT_TRUE(ini.DeleteSection("B"));
    EXPECT_FALSE(ini.DeleteSection("B"));
    EXPECT_EQ(ini.GetText(), "[C]\r\nnew=\"\"\r\n[A]\r\na2=\"two\"\r\n");
}

TEST_F(IniBuiltinsTest, ScriptIniFilesLoadChangeAndWriteBack)
{
    WriteAll(game / "config.ini", "[Video]\nwidth = 640 ; px\nname=\"a;b\"\n[Audio]\nvolume=0.5\n");
    Call("ini_open", {Str("config.ini")});
    EXPECT_EQ(Text(Call("ini_read_string", {Str("Video"), Str("name"), Str("?")})), "a;b");
    EXPECT_EQ(Call("ini_read_real", {Str("Video"), Str("width"), Real(1)}).val, 640.0);
    EXPECT_EQ(Call("ini_read_real", {Str("Audio"), Str("volume"), Real(1)}).val, 0.5);
    EXPECT_EQ(Text(Call("ini_read_string", {Str("Video"), Str("missing"), Real(2.5)})), "2.50");
    EXPECT_EQ(Call("ini_key_exists", {Str("Video"), Str("width")}).val, 1.0);
    EXPECT_EQ(Call("ini_section_exists", {Str("video")}).val, 0.0);

    Call("ini_write_real", {Str("Audio"), Str("volume"), Real(2.5)});
    EXPECT_EQ(Text(Call("ini_read_string", {Str("Audio"), Str("volume"), Str("")})), "2.500000");
    // The flush writes at once, to the save area; its section never appears.
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    EXPECT_EQ(ReadAll(save / "config.ini"),
              "[Audio]\r\nvolume=\"2.500000\"\r\n[Video]\r\nname=\"a;b\"\r\nwidth=\"640\"\r\n");
    EXPECT_EQ(ReadAll(game / "config.ini").find("2.5"), std::string::npos) << "the game folder's file is untouched";

    Call("ini_key_delete", {Str("Video"), Str("name")});
    const std::string closed = Text(Call("ini_close"));
    EXPECT_EQ(closed, "[Audio]\r\nvolume=\"2.500000\"\r\n[Video]\r\nwidth=\"640\"\r\n");
    EXPECT_EQ(ReadAll(save / "config.ini"), closed) << "closed after a change: written";

    // The save area's copy is read first now.
    Call("ini_open", {Str("config.ini")});
    EXPECT_EQ(Call("ini_key_exists", {Str("Video"), Str("name")}).val, 0.0);
    Call("ini_open", {Str("")});
    EXPECT_EQ(Call("ini_section_exists", {Str("Audio")}).val, 1.0) << "an empty name keeps the file open";
    Call("ini_close");
}

TEST_F(IniBuiltinsTest, FromTextNeverWritesAndMisuseRaises)
{
    Call("ini_open_from_string", {Str("[S]\nk=\nj=1\n")});
    EXPECT_EQ(Call("ini_key_exists", {Str("S"), Str("k")}).val, 0.0) << "a key with nothing after its =";
    Call("ini_write_string", {Str("S"), Str("w"), Str("x")});
    EXPECT_EQ(Text(Call("ini_close")), "[S]\r\nw=\"x\"\r\nj=\"1\"\r\n");
    EXPECT_TRUE(fs::is_empty(game));
    EXPECT_FALSE(fs::exists(save));
    EXPECT_EQ(Text(Call("ini_close")), "");

    const char* reads[] = {"ini_read_string", "ini_read_real"};
    for (const char* name : reads) {
        EXPECT_EQ(Raised(name, {Str("S"), Str("k"), Real(3)}), "Trying to read from undefined INI file") << name;
    }
    EXPECT_EQ(Raised("ini_key_exists", {Str("S"), Str("k")}), "Trying to read from undefined INI file");
    EXPECT_EQ(Raised("ini_section_exists", {Str("S")}), "Trying to read from undefined INI file");
    EXPECT_EQ(Raised("ini_write_string", {Str("S"), Str("k"), Str("v")}), "Trying to write to undefined INI file");
    EXPECT_EQ(Raised("ini_write_real", {Str("S"), Str("k"), Real(1)}), "Trying to write to undefined INI file");
    EXPECT_EQ(Raised("ini_key_delete", {Str("S"), Str("k")}), "Trying to change undefined INI file");
    EXPECT_EQ(Raised("ini_section_delete", {Str("S")}), "Trying to change undefined INI file");
}
