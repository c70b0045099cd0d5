#include "engine/files/file_sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "engine/files/save_area.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using file_test::SandboxTest;
namespace fs = std::filesystem;

constexpr const char* kRefusal = "Error! not allowing file operation with filename";

struct Mapping {
    int32_t rc;
    std::string path;
    bool refusalLine;
};

class FileSandboxTest : public SandboxTest {
protected:
    Mapping Read(const char* name)
    {
        Mapping m;
        m.rc = LoadSave_MapReadPath(name, &m.path);
        m.refusalLine = Console().find(kRefusal) != std::string::npos;
        return m;
    }
    Mapping Save(const char* name)
    {
        Mapping m;
        m.rc = LoadSave_MapSavePath(name, &m.path);
        m.refusalLine = Console().find(kRefusal) != std::string::npos;
        return m;
    }

    // Every regular file below the root, as paths relative to it.
    std::set<std::string> FilesUnderRoot()
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().filename() != "console.log") {
                files.insert(fs::relative(entry.path(), root).string());
            }
        }
        return files;
    }
};

TEST_F(FileSandboxTest, HostileNamesAreRefusedByBothMappingsAndWriteNothing)
{
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    fs::create_directories(save);
    fs::create_directory_symlink(outside, save / "link");
    fs::create_directory_symlink(outside, game / "glink");
    const std::string tooLong(PATH_MAX + 10, 'a');
    const std::string besideGame = game.string() + "Bar/x";

    const char* names[] = {
        "../x", "a/../../x", "..\\x", "/etc/passwd", besideGame.c_str(), tooLong.c_str(),
    };
    for (const char* name : names) {
        const std::string shown = std::string(name).substr(0, 40);
        const Mapping save = Save(name);
        EXPECT_EQ(save.rc, 0) << shown;
        EXPECT_EQ(save.path, "") << shown;
        EXPECT_TRUE(save.refusalLine) << shown;
        const Mapping read = Read(name);
        EXPECT_EQ(read.rc, 0) << shown;
        EXPECT_EQ(read.path, "") << shown;
        EXPECT_TRUE(read.refusalLine) << shown;
        EXPECT_FALSE(LoadSave_WriteFile(name, "x", 1)) << shown;
        EXPECT_EQ(LoadSave_ReadFile(name, nullptr), nullptr) << shown;
    }

    // A symlink out of the save area: refused for writing, nothing lands
    // outside; read, the name lies in the game folder, where it is missing.
    const Mapping throughSave = Save("link/x");
    EXPECT_EQ(throughSave.path, "");
    EXPECT_TRUE(throughSave.refusalLine);
    EXPECT_FALSE(LoadSave_WriteFile("link/x", "x", 1));
    EXPECT_EQ(Read("link/x").path, (game / "link/x").string());
    // The same out of the game folder: refused for reading.
    const Mapping throughGame = Read("glink/x");
    EXPECT_EQ(throughGame.path, "");
    EXPECT_TRUE(throughGame.refusalLine);
    // A dangling link is refused: writing would create its target.
    fs::create_symlink(root / "nowhere.txt", save / "dangling");
    EXPECT_EQ(Save("dangling").path, "");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(FilesUnderRoot().empty());
}

TEST_F(FileSandboxTest, AllowedNamesMapIntoTheGameFolderAndTheSaveArea)
{
    const std::string inSave = (save / "abs.txt").string();
    const std::string chosen = (root / "chosen.txt").string();
    LoadSave_AllowSave(chosen.c_str(), false);

    struct Case {
        const char* name;
        int32_t readRc;
        std::string read;
        int32_t saveRc;
        std::string saved;
    };
    const Case cases[] = {
        {"sub/../ok.txt", 0, (game / "ok.txt").string(), 0, (save / "ok.txt").string()},
        {"dir/a.txt", 0, (game / "dir/a.txt").string(), 0, (save / "dir/a.txt").string()},
        {inSave.c_str(), 0, "", 0, inSave},
        {nullptr, -1, "", -1, ""},
        {"", 0, game.string(), -1, ""},
        {chosen.c_str(), 0, "", 0, chosen},
    };
    for (const Case& c : cases) {
        const char* shown = c.name ? c.name : "(null)";
        const Mapping read = Read(c.name);
        EXPECT_EQ(read.rc, c.readRc) << shown;
        EXPECT_EQ(read.path, c.read) << shown;
        const Mapping saved = Save(c.name);
        EXPECT_EQ(saved.rc, c.saveRc) << shown;
        EXPECT_EQ(saved.path, c.saved) << shown;
        EXPECT_FALSE(saved.refusalLine) << shown;
    }
    // A path outside every folder is refused by the read side with the line;
    // the chosen file was only allowed for saving.
    EXPECT_TRUE(Read(chosen.c_str()).refusalLine);

    EXPECT_TRUE(LoadSave_WriteFile("sub/../ok.txt", "ok", 2));
    EXPECT_TRUE(LoadSave_WriteFile(inSave.c_str(), "in", 2));
    EXPECT_TRUE(LoadSave_WriteFile(chosen.c_str(), "ch", 2));
    EXPECT_EQ(FilesUnderRoot(), (std::set<std::string>{"chosen.txt", "data/game/abs.txt", "data/game/ok.txt"}));
    EXPECT_EQ(Console(), "") << "an allowed file is written without a warning";
}

TEST_F(FileSandboxTest, FolderEntriesAndTheUnrestrictedOption)
{
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    const std::string inside = (shared / "f.txt").string();
    EXPECT_EQ(Save(inside.c_str()).path, "");
    LoadSave_AllowSave((root / "shared").c_str(), true);
    EXPECT_EQ(Save(inside.c_str()).path, inside);
    // Whole components: the folder entry does not let a sibling through.
    EXPECT_EQ(Save((root / "sharedX/f.txt").c_str()).path, "");

    // A listed path inside the working directory is still redirected into
    // the save area, with the warning.
    LoadSave_AllowSave(game.c_str(), true);
    std::string mapped;
    LoadSave_MapSavePath((game / "w.txt").c_str(), &mapped);
    EXPECT_EQ(mapped, (save / "w.txt").string());
    EXPECT_NE(Console().find("Warning! Save location - redirected to: '" + mapped + "'"), std::string::npos);

    LoadSave_AllowRead((root / "picked.txt").c_str(), false);
    EXPECT_EQ(Read((root / "picked.txt").c_str()).path, (root / "picked.txt").string());

    LoadSave_SetUnrestrictedAccess(true);
    EXPECT_EQ(Save("/etc/x").path, "/etc/x");
    EXPECT_EQ(Read("/etc/passwd").path, "/etc/passwd");
    EXPECT_EQ(Save("../y").path, (root / "y").string());
}

TEST_F(FileSandboxTest, NoSaveAreaRefusesEverySave)
{
    LoadSave_SetFolders("", game.string() + "/");
    const Mapping m = Save("hiscore.dat");
    EXPECT_EQ(m.path, "");
    EXPECT_TRUE(m.refusalLine);
    EXPECT_EQ(Read("hiscore.dat").path, (game / "hiscore.dat").string());
}

TEST_F(FileSandboxTest, ReadsFromTheGameFolderWhenTheWorkingDirectoryIsElsewhere)
{
    fs::create_directories(root / "elsewhere");
    fs::current_path(root / "elsewhere");
    // Relative to the working directory: the same relative place.
    EXPECT_EQ(Read("a.txt").path, (game / "a.txt").string());
    EXPECT_EQ(Save("a.txt").path, (save / "a.txt").string());
    // Under the game folder text: the same.
    EXPECT_EQ(Read((game / "b.txt").c_str()).path, (game / "b.txt").string());
    EXPECT_EQ(Save((game / "b.txt").c_str()).path, (save / "b.txt").string());
    fs::current_path(game);
}

} // namespace
