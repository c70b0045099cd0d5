// The tree's folders stand in the order of README.md's layers block: a file
// may include headers of its own layer and the layers below it, never one
// above. The check reads every source file of the listed folders; a table
// of small trees shows that it refuses what it must.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder -> layer number, from the block between "<!-- layers" and
// "<!-- /layers -->"; folders on one line share a layer.
std::map<std::string, int> ParseLayers(const std::string& readme)
{
    std::map<std::string, int> layers;
    std::istringstream in(readme);
    std::string line;
    bool inBlock = false;
    int layer = 0;
    while (std::getline(in, line)) {
        if (line.rfind("<!-- layers", 0) == 0) {
            inBlock = true;
        } else if (line.rfind("<!-- /layers -->", 0) == 0) {
            inBlock = false;
        } else if (inBlock && !line.empty() && line.rfind("```", 0) != 0) {
            std::istringstream words(line);
            std::string folder;
            while (words >> folder) layers[folder] = layer;
            ++layer;
        }
    }
    return layers;
}

// The listed folder a project path belongs to (the longest listed prefix),
// or "" when none.
std::string FolderOf(const std::map<std::string, int>& layers, const std::string& path)
{
    std::string best;
    for (const auto& [folder, layer] : layers) {
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
    }
    return best;
}

struct SourceFile {
    std::string path; // relative to the project
    std::string text;
};

// One line per include that climbs or names no listed folder, and per file
// outside every listed folder.
std::vector<std::string> Violations(const std::map<std::string, int>& layers, const std::vector<SourceFile>& files)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s+"([^"]+)\")");
    std::vector<std::string> found;
    for (const SourceFile& file : files) {
        const std::string from = FolderOf(layers, file.path);
        if (from.empty()) {
            found.push_back(file.path + ": folder is not in the layers block");
            continue;
        }
        std::istringstream in(file.text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, kInclude)) continue;
            const std::string header = match[1];
            const std::string to = FolderOf(layers, header);
            if (to.empty()) {
                // A header beside the file, or a library's own header.
                if (header.find('/') == std::string::npos) continue;
                const std::string top = header.substr(0, header.find('/'));
                if (top != "engine" && top != "platform" && top != "game" && top != "tools") continue;
                found.push_back(file.path + ":" + std::to_string(number) + ": " + header +
                                " names no folder of the layers block");
                continue;
            }
            if (layers.at(to) > layers.at(from)) {
                found.push_back(file.path + ":" + std::to_string(number) + ": " + from + " includes " + header +
                                " of " + to + ", a layer above it");
            }
        }
    }
    return found;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kLayers = "<!-- layers: bottom to top -->\n```text\n"
                            "platform/system\nengine/core engine/object\nengine/world\nengine/run\ngame\n```\n"
                            "<!-- /layers -->\n";

struct Case {
    const char* name;
    const char* path;
    const char* text;
    size_t violations;
};

const Case kCases[] = {
    {"down", "engine/world/room.cpp", "#include \"engine/core/rvalue.h\"\n", 0},
    {"same folder", "engine/world/room.cpp", "#include \"engine/world/room.h\"\n", 0},
    {"same layer both ways", "engine/core/rvalue.cpp", "#include \"engine/object/gc.h\"\n", 0},
    {"platform below", "engine/core/a.cpp", "#include \"platform/system/assert.h\"\n", 0},
    {"system headers", "engine/core/a.cpp", "#include <vector>\n#include \"gtest/gtest.h\"\n", 0},
    {"one up", "engine/core/rvalue.cpp", "#include \"engine/world/instance.h\"\n", 1},
    {"indented and spaced", "engine/world/a.h", "  #  include \"engine/run/start.h\"\n", 1},
    {"platform includes the engine", "platform/system/a.cpp", "#include \"engine/core/rvalue.h\"\n", 1},
    {"engine includes the game", "engine/run/main.cpp", "#include \"game/table.h\"\n", 1},
    {"unlisted target folder", "engine/world/a.cpp", "#include \"engine/nowhere/x.h\"\n", 1},
    {"unlisted source folder", "engine/nowhere/a.cpp", "#include \"engine/core/rvalue.h\"\n", 1},
    {"two climbs in one file", "engine/core/a.cpp", "#include \"engine/world/a.h\"\n#include \"engine/run/b.h\"\n", 2},
};

TEST(Layering, CheckRefusesWhatClimbs)
{
    const auto layers = ParseLayers(kLayers);
    ASSERT_EQ(layers.size(), 6u);
    EXPECT_EQ(layers.at("engine/core"), layers.at("engine/object"));
    for (const Case& c : kCases) {
        const auto found = Violations(layers, {{c.path, c.text}});
        EXPECT_EQ(found.size(), c.violations) << c.name;
    }
}

TEST(Layering, TreeIncludesOnlyItsOwnLayerAndBelow)
{
    const fs::path root = ENGINE_SOURCE_DIR;
    const auto layers = ParseLayers(ReadFile(root / "README.md"));
    ASSERT_FALSE(layers.empty()) << "README.md has no layers block";
    std::vector<SourceFile> files;
    for (const char* top : {"engine", "platform", "game", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            files.push_back({fs::relative(entry.path(), root).generic_string(), ReadFile(entry.path())});
        }
    }
    ASSERT_GT(files.size(), 100u);
    const auto found = Violations(layers, files);
    std::string report;
    for (const std::string& line : found) report += line + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

} // namespace
