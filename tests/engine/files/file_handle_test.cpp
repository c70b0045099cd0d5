#include "engine/files/file_handle.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using file_test::ReadAll;
using file_test::SandboxTest;
using file_test::WriteAll;
namespace fs = std::filesystem;

using FileHandleTest = SandboxTest;

std::string Bytes(const LoadSaveFile* file)
{
    return std::string(file->bytes.begin(), file->bytes.end());
}

TEST_F(FileHandleTest, OpenModesFindWriteAndSkipTheByteOrderMark)
{
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "r"), nullptr);
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "rb"), nullptr);
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "t"), nullptr) << "neither reads nor writes";

    LoadSaveFile* append = LoadSave_FOpen("missing.txt", "a");
    ASSERT_NE(append, nullptr);
    EXPECT_TRUE(append->bytes.empty());
    EXPECT_FALSE(fs::exists(save / "missing.txt")) << "nothing reaches the disk before the close";
    EXPECT_TRUE(LoadSave_FClose(append));
    EXPECT_TRUE(fs::exists(save / "missing.txt"));
    EXPECT_EQ(ReadAll(save / "missing.txt"), "");

    WriteAll(game / "bom.txt", "\xEF\xBB\xBFhi");
    LoadSaveFile* text = LoadSave_FOpen("bom.txt", "rt");
    LoadSaveFile* binary = LoadSave_FOpen("bom.txt", "rb");
    ASSERT_TRUE(text && binary);
    EXPECT_EQ(LoadSave_FTell(text), 3);
    EXPECT_EQ(LoadSave_FTell(binary), 0);
    LoadSave_FClose(text);
    LoadSave_FClose(binary);
    EXPECT_FALSE(fs::exists(save / "bom.txt")) << "read-only handles write nothing";

    // "a" keeps the bytes and appends; "w" starts empty.
    WriteAll(save / "log.txt", "one");
    LoadSaveFile* more = LoadSave_FOpen("log.txt", "a+");
    EXPECT_EQ(LoadSave_FTell(more), 3);
    LoadSave_FWrite("two", 1, 3, more);
    LoadSave_FClose(more);
    EXPECT_EQ(ReadAll(save / "log.txt"), "onetwo");
    LoadSave_FClose(LoadSave_FOpen("log.txt", "w"));
    EXPECT_EQ(ReadAll(save / "log.txt"), "");
}

TEST_F(FileHandleTest, ReadWriteHandlesChangeOnlyWhatWasWritten)
{
    const std::string ten = "0123456789";
    WriteAll(save / "ten.bin", ten);
    LoadSaveFile* file = LoadSave_FOpen("ten.bin", "rw");
    ASSERT_NE(file, nullptr);
    LoadSave_FSeek(file, 4, 0);
    LoadSave_FWrite("x", 1, 1, file);
    LoadSave_FClose(file);
    EXPECT_EQ(ReadAll(save / "ten.bin"), "0123x56789");

    // Only read: the file stays as it was.
    file = LoadSave_FOpen("ten.bin", "r+");
    uint8_t bytes[10];
    EXPECT_EQ(LoadSave_FRead(bytes, 1, 10, file), 10u);
    LoadSave_FClose(file);
    EXPECT_EQ(ReadAll(save / "ten.bin"), "0123x56789");

    // A game-folder file only read leaves no copy in the save area.
    WriteAll(game / "asset.bin", ten);
    LoadSave_FClose(LoadSave_FOpen("asset.bin", "rw"));
    EXPECT_FALSE(fs::exists(save / "asset.bin"));

    // Writing past the end fills the gap with zeros.
    file = LoadSave_FOpen("gap.bin", "wb");
    LoadSave_FSeek(file, 3, 0);
    LoadSave_FWrite("z", 1, 1, file);
    LoadSave_FClose(file);
    EXPECT_EQ(ReadAll(save / "gap.bin"), std::string("\0\0\0z", 4));
}

TEST_F(FileHandleTest, TextLineEndsBytesAndNumbers)
{
    LoadSaveFile* file = LoadSave_FOpen("lines.txt", "w");
    EXPECT_EQ(LoadSave_FPutText(file, "\nA\r\nB\n"), 8u);
    EXPECT_EQ(LoadSave_FPutText(file, ""), 0u);
    EXPECT_EQ(Bytes(file), "\r\nA\r\nB\r\n");
    LoadSave_FClose(file);
    EXPECT_EQ(ReadAll(save / "lines.txt"), "\r\nA\r\nB\r\n");

    WriteAll(game / "n.txt", " \t1.5e3x\n-2 abc 0x10 7");
    file = LoadSave_FOpen("n.txt", "rt");
    double value = -1;
    LoadSave_FReadReal(file, &value);
    EXPECT_EQ(value, 1500.0);
    EXPECT_EQ(LoadSave_FTell(file), 7);
    EXPECT_FALSE(LoadSave_FEoln(file));
    LoadSave_FGetC(file);
    EXPECT_TRUE(LoadSave_FEoln(file));
    LoadSave_FReadReal(file, &value);
    EXPECT_EQ(value, -2.0);
    LoadSave_FReadReal(file, &value);
    EXPECT_EQ(value, 0.0) << "no number";
    EXPECT_EQ(LoadSave_FTell(file), 12) << "only the white space was passed";
    LoadSave_FSeek(file, 3, 1);
    LoadSave_FReadReal(file, &value);
    EXPECT_EQ(value, 16.0) << "strtod reads hexadecimal";
    LoadSave_FReadReal(file, &value);
    EXPECT_EQ(value, 7.0) << "a number that ends the file";
    EXPECT_TRUE(LoadSave_FEof(file));

    // Past the end: -1 (low byte 0xFF) and the position still moves.
    const int64_t end = LoadSave_FTell(file);
    EXPECT_EQ(LoadSave_FGetC(file), -1);
    EXPECT_EQ(LoadSave_FTell(file), end + 1);
    EXPECT_EQ(LoadSave_FSeek(file, -100, 2), 0) << "clamped at the start";
    EXPECT_EQ(LoadSave_FSeek(file, 5, 9), 0) << "an unknown whence leaves the position";
    LoadSave_FClose(file);
}

} // namespace
