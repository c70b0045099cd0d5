#include "engine/files/save_area.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "engine/core/memory_manager.h"
#include "platform/system/file_system.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using file_test::ReadAll;
using file_test::SandboxTest;
using file_test::WriteAll;
namespace fs = std::filesystem;

using SaveAreaTest = SandboxTest;

// Names in folder other than those given (left-over temporary files).
std::vector<std::string> Others(const fs::path& folder, const std::set<std::string>& expected)
{
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!expected.count(name)) others.push_back(name);
    }
    return others;
}

TEST_F(SaveAreaTest, AWriterKilledBeforeTheRenameKeepsTheOldSaveWhole)
{
    const std::string old(100000, 'o');
    WriteAll(save / "slot.sav", old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new bytes are written and flushed, then the process dies.
        Platform_TestSetWriteFault([] { raise(SIGKILL); });
        const std::string fresh(200000, 'n');
        LoadSave_WriteFile("slot.sav", fresh.data(), fresh.size());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the fault point was not reached";
    EXPECT_EQ(ReadAll(save / "slot.sav"), old);

    EXPECT_TRUE(LoadSave_WriteFile("slot.sav", "new", 3));
    EXPECT_EQ(ReadAll(save / "slot.sav"), "new");
}

TEST_F(SaveAreaTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    WriteAll(save / "keep.txt", "kept");
    fs::create_directories(save / "folder.txt");
    EXPECT_FALSE(LoadSave_WriteFile("folder.txt", "x", 1));
    EXPECT_TRUE(fs::is_directory(save / "folder.txt"));
    EXPECT_EQ(Others(save, {"keep.txt", "folder.txt"}), std::vector<std::string>{});

    // Missing folders are made; the mode of a replaced file stays.
    fs::permissions(save / "keep.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(LoadSave_WriteFile("keep.txt", "new", 3));
    EXPECT_EQ(fs::status(save / "keep.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(LoadSave_WriteFile("a/b/c.txt", "deep", 4));
    EXPECT_EQ(ReadAll(save / "a/b/c.txt"), "deep");
}

TEST_F(SaveAreaTest, WholeFilesReadTheSaveAreaAndTheGameFolder)
{
    WriteAll(game / "g.txt", "game");
    WriteAll(save / "s.txt", "saved");
    fs::create_directories(game / "folder");
    size_t length = 99;
    char* bytes = static_cast<char*>(LoadSave_ReadFile("g.txt", &length));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(bytes, "game") << "followed by a NUL";
    MemoryManager::Free(bytes);
    bytes = static_cast<char*>(LoadSave_ReadSaveFile("s.txt", &length));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes, "saved");
    MemoryManager::Free(bytes);

    EXPECT_EQ(LoadSave_ReadFile("s.txt", &length), nullptr) << "the read mapping names the game folder";
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(LoadSave_ReadFile("folder", nullptr), nullptr) << "a folder is no file";
    EXPECT_TRUE(LoadSave_ReadFileExists("g.txt"));
    EXPECT_FALSE(LoadSave_ReadFileExists("folder"));
    EXPECT_TRUE(LoadSave_SaveFileExists("s.txt"));
    EXPECT_FALSE(LoadSave_SaveFileExists("g.txt"));

    EXPECT_TRUE(LoadSave_DeleteFile("s.txt"));
    EXPECT_FALSE(fs::exists(save / "s.txt"));
    EXPECT_FALSE(LoadSave_DeleteFile("g.txt")) << "only the save area's files are deleted";
    EXPECT_TRUE(fs::exists(game / "g.txt"));
}

TEST_F(SaveAreaTest, FoldersAreMadeWholeAndRemovedWithoutFollowingLinks)
{
    const fs::path deep = root / "one" / "two" / "three";
    EXPECT_TRUE(Directory_Create(deep.c_str()));
    EXPECT_TRUE(Directory_Exists(deep.c_str()));
    EXPECT_TRUE(Directory_Create((deep.string() + "/").c_str())) << "an existing folder";
    EXPECT_FALSE(Directory_Create("bare")) << "no separator";
    EXPECT_FALSE(Directory_Create(""));

    const fs::path outside = root / "outside";
    WriteAll(outside / "precious.txt", "keep me");
    WriteAll(deep / "file.txt", "x");
    fs::create_directory_symlink(outside, deep / "link");
    fs::create_symlink(outside / "precious.txt", root / "one" / "filelink");
    fs::permissions(deep / "file.txt", fs::perms::owner_read);

    EXPECT_TRUE(Directory_Delete((root / "one").c_str()));
    EXPECT_FALSE(fs::exists(root / "one"));
    EXPECT_EQ(ReadAll(outside / "precious.txt"), "keep me");

    // A link given as the folder itself is not followed either.
    fs::create_directory_symlink(outside, root / "alias");
    EXPECT_FALSE(Directory_Delete((root / "alias").c_str()));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

} // namespace
