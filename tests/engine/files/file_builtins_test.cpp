#include "engine/files/file_builtins.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/files/zip_extract.h"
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


double Number(const RValue& value)
{
    return value.Kind() == VALUE_REAL ? value.val : -12345.0;
}

class FileBuiltinsTest : public file_test::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        file_test::EnsureRegistered(File_BuiltinRows());
        file_test::EnsureRegistered(Zip_BuiltinRows());
    }
};

TEST_F(FileBuiltinsTest, TextFilesWriteAndReadLineByLine)
{
    const RValue out = Call("file_text_open_write", {Str("save/game.txt")});
    ASSERT_EQ(Number(out), 1.0);
    Call("file_text_write_string", {out, Str("a")});
    Call("file_text_writeln", {out});
    Call("file_text_writeln", {out});
    EXPECT_FALSE(fs::exists(save / "save/game.txt")) << "written on close only";
    Call("file_text_close", {out});
    EXPECT_EQ(ReadAll(save / "save/game.txt"), "a\r\n\r\n");

    const RValue in = Call("file_text_open_read", {Str("save/game.txt")});
    EXPECT_EQ(Text(Call("file_text_read_string", {in})), "a");
    EXPECT_EQ(Number(Call("file_text_eoln", {in})), 1.0);
    EXPECT_EQ(Text(Call("file_text_readln", {in})), "\r\n");
    EXPECT_EQ(Number(Call("file_text_eof", {in})), 0.0);
    EXPECT_EQ(Text(Call("file_text_read_string", {in})), "");
    EXPECT_EQ(Text(Call("file_text_readln", {in})), "\r\n");
    EXPECT_EQ(Number(Call("file_text_eof", {in})), 1.0);
    EXPECT_EQ(Text(Call("file_text_readln", {in})), "\xFF") << "the end marker's byte";
    Call("file_text_close", {in});
    Call("file_text_close", {in});

    const RValue numbers = Call("file_text_open_write", {Str("n.txt")});
    Call("file_text_write_real", {numbers, Real(1.5)});
    Call("file_text_write_real", {numbers, Real(1e20)});
    Call("file_text_write_string", {numbers, Str("\nx\r\n")});
    Call("file_text_close", {numbers});
    EXPECT_EQ(ReadAll(save / "n.txt"), "1.5 1e+20 \r\nx\r\n");
    const RValue reread = Call("file_text_open_read", {Str("n.txt")});
    EXPECT_EQ(Number(Call("file_text_read_real", {reread})), 1.5);
    EXPECT_EQ(Number(Call("file_text_read_real", {reread})), 1e20);
    Call("file_text_close", {reread});

    // A game-folder file whose text starts with a byte-order mark.
    WriteAll(game / "in.txt", "\xEF\xBB\xBFline\xFF!");
    const RValue bom = Call("file_text_open_read", {Str("in.txt")});
    EXPECT_EQ(Text(Call("file_text_read_string", {bom})), "line!") << "0xFF bytes are dropped";
    Call("file_text_close", {bom});

    const RValue fromText = Call("file_text_open_from_string", {Str("x\ny")});
    EXPECT_EQ(Text(Call("file_text_read_string", {fromText})), "x");
    Call("file_text_close", {fromText});
    EXPECT_EQ(Number(Call("file_text_open_from_string", {Real(3)})), -1.0);
    EXPECT_NE(Console().find("ERROR!!! :: wrong type for filename"), std::string::npos);
    EXPECT_EQ(Number(Call("file_text_open_read", {Str("missing.txt")})), -1.0);
    EXPECT_NE(Console().find("ERROR!!! :: Failed to open file: missing.txt"), std::string::npos);
}

TEST_F(FileBuiltinsTest, AppendCopiesTheGameFolderFileFirst)
{
    WriteAll(game / "controls.txt", "left\r\n");
    const RValue file = Call("file_text_open_append", {Str("controls.txt")});
    Call("file_text_write_string", {file, Str("right")});
    Call("file_text_close", {file});
    EXPECT_EQ(ReadAll(save / "controls.txt"), "left\r\nright");
    EXPECT_EQ(ReadAll(game / "controls.txt"), "left\r\n");

    EXPECT_EQ(Number(Call("file_exists", {Str("controls.txt")})), 1.0);
    WriteAll(game / "only_here.txt", "x");
    EXPECT_EQ(Number(Call("file_exists", {Str("only_here.txt")})), 1.0);
    EXPECT_EQ(Number(Call("file_delete", {Str("only_here.txt")})), 0.0);
    EXPECT_TRUE(fs::exists(game / "only_here.txt"));
    EXPECT_EQ(Number(Call("file_delete", {Str("controls.txt")})), 1.0);
    EXPECT_FALSE(fs::exists(save / "controls.txt"));
    EXPECT_EQ(Number(Call("file_exists", {Str("nowhere.txt")})), 0.0);
}

TEST_F(FileBuiltinsTest, TheTablesHoldThirtyOneFilesEach)
{
    for (int i = 1; i <= 31; ++i) {
        ASSERT_EQ(Number(Call("file_bin_open", {Str(("b" + std::to_string(i)).c_str()), Real(1)})), i);
    }
    for (int i = 1; i <= 31; ++i) {
        ASSERT_EQ(Number(Call("file_text_open_write", {Str(("t" + std::to_string(i)).c_str())})), i);
    }
    EXPECT_EQ(Raised("file_text_open_write", {Str("t32")}), "Cannot open another file (maximum exceeded).");
    EXPECT_EQ(Raised("file_bin_open", {Str("b32"), Real(0)}), "Cannot open another file (maximum exceeded).");
    Call("file_text_close", {Real(7)});
    EXPECT_EQ(Number(Call("file_text_open_write", {Str("t32")})), 7.0) << "the lowest free id";

    // The game ends: binary files are written, text files are not.
    File_CloseAll();
    EXPECT_TRUE(fs::exists(save / "b31"));
    EXPECT_TRUE(fs::exists(save / "t7"));
    EXPECT_FALSE(fs::exists(save / "t1"));
    EXPECT_FALSE(fs::exists(save / "t32"));
}

TEST_F(FileBuiltinsTest, BinaryFilesByteByByte)
{
    WriteAll(save / "ten.bin", "0123456789");
    RValue file = Call("file_bin_open", {Str("ten.bin"), Real(2)});
    EXPECT_EQ(Number(Call("file_bin_size", {file})), 10.0);
    Call("file_bin_seek", {file, Real(4)});
    Call("file_bin_write_byte", {file, Real(0x178)});
    EXPECT_EQ(Number(Call("file_bin_position", {file})), 5.0);
    EXPECT_EQ(Number(Call("file_bin_read_byte", {file})), double('5'));
    Call("file_bin_close", {file});
    EXPECT_EQ(ReadAll(save / "ten.bin"), "0123x56789");

    file = Call("file_bin_open", {Str("ten.bin"), Real(2)});
    for (int i = 0; i < 10; ++i) Call("file_bin_read_byte", {file});
    EXPECT_EQ(Raised("file_bin_read_byte", {file}), "Error reading byte.");
    Call("file_bin_close", {file});
    EXPECT_EQ(ReadAll(save / "ten.bin"), "0123x56789") << "only read: unchanged";

    file = Call("file_bin_open", {Str("ten.bin"), Real(0)});
    Call("file_bin_write_byte", {file, Real(65)});
    Call("file_bin_close", {file});
    EXPECT_EQ(ReadAll(save / "ten.bin"), "0123x56789") << "mode 0 ignores writes";

    file = Call("file_bin_open", {Str("new.bin"), Real(1)});
    Call("file_bin_write_byte", {file, Real(1)});
    EXPECT_EQ(Raised("file_bin_read_byte", {file}), "Error reading byte.");
    Call("file_bin_rewrite", {file});
    Call("file_bin_write_byte", {file, Real(2)});
    Call("file_bin_seek", {file, Real(-5)});
    EXPECT_EQ(Number(Call("file_bin_position", {file})), 0.0);
    Call("file_bin_close", {file});
    EXPECT_EQ(ReadAll(save / "new.bin"), "\x02");

    EXPECT_EQ(Number(Call("file_bin_open", {Str("missing.bin"), Real(0)})), -1.0);
    EXPECT_NE(Console().find("Error opening binary file missing.bin"), std::string::npos);

    struct Misuse {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const Misuse misuses[] = {
        {"file_bin_close", {Real(3)}, "Trying to close unopened file."},
        {"file_bin_rewrite", {Real(0)}, "Trying to rewrite unopened file."},
        {"file_bin_position", {Real(32)}, "File is not opened."},
        {"file_bin_read_byte", {Real(-1)}, "File is not opened."},
        {"file_text_close", {Real(32)}, "Trying to close text file that has not been opened."},
        {"file_text_read_string", {Real(1)}, "File is not opened for reading."},
        {"file_text_eof", {Real(0)}, "File is not opened for reading."},
        {"file_text_writeln", {Real(1)}, "File not opened for writing."},
    };
    for (const Misuse& m : misuses) EXPECT_EQ(Raised(m.name, m.args), m.message) << m.name;
}

TEST_F(FileBuiltinsTest, CopyRenameFoldersAndSearch)
{
    WriteAll(game / "level.dat", "L1");
    EXPECT_EQ(Number(Call("file_copy", {Str("level.dat"), Str("copies/level.dat")})), 0.0);
    EXPECT_EQ(ReadAll(save / "copies/level.dat"), "L1");
    EXPECT_EQ(Number(Call("file_copy", {Str("none.dat"), Str("x.dat")})), -1.0);
    EXPECT_NE(Console().find("Unable to open source file none.dat"), std::string::npos);
    EXPECT_EQ(Number(Call("file_copy", {Str("level.dat"), Str("../out.dat")})), -1.0);
    EXPECT_NE(Console().find("Unable to open destination file ../out.dat"), std::string::npos);

    EXPECT_EQ(Number(Call("file_rename", {Str("copies/level.dat"), Str("copies/l2.dat")})), 1.0);
    EXPECT_TRUE(fs::exists(save / "copies/l2.dat"));
    EXPECT_EQ(Number(Call("file_rename", {Str("level.dat"), Str("l3.dat")})), 0.0) << "not in the save area";

    EXPECT_EQ(Number(Call("directory_create", {Str("a/b")})), 1.0);
    EXPECT_EQ(Number(Call("directory_exists", {Str("a/b")})), 1.0);
    fs::create_directories(game / "assets");
    EXPECT_EQ(Number(Call("directory_exists", {Str("assets")})), 1.0);
    EXPECT_EQ(Number(Call("directory_exists", {Str("level.dat")})), 0.0);

    WriteAll(save / "a/one.txt", "1");
    WriteAll(save / "a/.hidden", "h");
    WriteAll(game / "a/two.txt", "2");
    WriteAll(game / "a/one.txt", "game copy");
    auto search = [&](const char* mask, int32_t attr) {
        std::set<std::string> names;
        for (std::string name = Text(Call("file_find_first", {Str(mask), Real(attr)})); !name.empty();
             name = Text(Call("file_find_next"))) {
            names.insert(name);
        }
        Call("file_find_close");
        return names;
    };
    EXPECT_EQ(search("a/*.txt", 0), (std::set<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(search("a/*.*", 0), (std::set<std::string>{".hidden", "one.txt", "two.txt"}));
    EXPECT_EQ(search("a/*", 16), (std::set<std::string>{"b", ".hidden", "one.txt", "two.txt"}));
    EXPECT_EQ(search("a/*", 2), (std::set<std::string>{".hidden"})) << "hidden: a leading dot";
    EXPECT_EQ(search("a/*", 32), (std::set<std::string>{".hidden", "one.txt", "two.txt"}));
    EXPECT_EQ(Number(Call("file_attributes", {Str("a/one.txt"), Real(0)})), 32.0);
    EXPECT_EQ(Number(Call("file_attributes", {Str("a/none"), Real(0)})), 0.0);

    Call("directory_destroy", {Str("a")});
    EXPECT_FALSE(fs::exists(save / "a"));
    EXPECT_TRUE(fs::exists(game / "a/two.txt")) << "the game folder is never touched";
    Call("directory_destroy", {Str(".")});
    EXPECT_TRUE(fs::exists(save / "copies/l2.dat")) << "the save area itself stays";
    EXPECT_NE(Console().find("not allowing directory_destroy"), std::string::npos);
}

TEST_F(FileBuiltinsTest, FileNameTexts)
{
    struct Case {
        const char* builtin;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"filename_name", "C:\\dir/sub\\file.txt", "file.txt"},
        {"filename_name", "plain", "plain"},
        {"filename_ext", "a.b/c.tar.gz", ".gz"},
        {"filename_ext", "noext", ""},
        {"filename_drive", "C:\\x", "C:"},
        {"filename_drive", "/x", ""},
        {"filename_dir", "/a/b\\c.txt", "/a/b"},
        {"filename_path", "/a/b\\c.txt", "/a/b\\"},
        {"filename_dir", "nowhere.txt", ""},
        {"filename_path", "nowhere.txt", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Call(c.builtin, {Str(c.name)})), c.expected) << c.builtin << " " << c.name;
    WriteAll(game / "here.txt", "x");
    EXPECT_EQ(Text(Call("filename_dir", {Str("here.txt")})), game.string());
    EXPECT_EQ(Text(Call("filename_path", {Str("here.txt")})), game.string() + "/");

    const Case changes[] = {
        {"name.txt", "dat", "namedat"},
        {"name.txt", ".dat", "name.dat"},
        {"name", "dat", "name.dat"},
        {"name", ".dat", "name.dat"},
        {"name", "", "name"},
    };
    for (const Case& c : changes) {
        EXPECT_EQ(Text(Call("filename_change_ext", {Str(c.builtin), Str(c.name)})), c.expected) << c.builtin;
    }
}

// An archive with plain entries, a folder entry and three entries that must
// not be extracted.
void WriteZip(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    auto add = [&](const char* name, const char* bytes) {
        zip_source_t* source = zip_source_buffer(archive, bytes, std::strlen(bytes), 0);
        return zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    };
    add("plain.txt", "plain");
    zip_dir_add(archive, "dir/", ZIP_FL_ENC_UTF_8);
    add("dir/inner.txt", "inner");
    add("../evil", "evil");
    add("/abs", "abs");
    const zip_int64_t link = add("link", "/etc/passwd");
    zip_file_set_external_attributes(archive, zip_uint64_t(link), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(FileBuiltinsTest, UnzipExtractsOnlyThePlainEntries)
{
    WriteZip(save / "pack.zip");
    EXPECT_EQ(Number(Call("zip_unzip", {Str("pack.zip"), Str("out")})), 6.0) << "the archive's entry count";
    EXPECT_EQ(ReadAll(save / "out/plain.txt"), "plain");
    EXPECT_EQ(ReadAll(save / "out/dir/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(save / "evil"));
    EXPECT_FALSE(fs::exists(root / "abs"));
    EXPECT_FALSE(fs::exists("/abs"));
    EXPECT_FALSE(fs::exists(save / "out/link"));
    std::set<std::string> extracted;
    for (const auto& entry : fs::recursive_directory_iterator(save / "out")) {
        extracted.insert(fs::relative(entry.path(), save / "out").string());
    }
    EXPECT_EQ(extracted, (std::set<std::string>{"plain.txt", "dir", "dir/inner.txt"}));

    EXPECT_EQ(Number(Call("zip_unzip", {Str("missing.zip"), Str("out")})), 0.0);
    EXPECT_EQ(Number(Call("zip_unzip", {Str("pack.zip"), Str("../escape")})), 0.0);
    EXPECT_FALSE(fs::exists(root / "escape"));
}

} // namespace
