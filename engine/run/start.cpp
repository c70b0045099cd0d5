#include "engine/run/start.h"

#include "engine/core/memory_manager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string ExecutableFolder(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0 ? argv0 : ".", ec);
    return self.parent_path().string();
}

} // namespace

int Start_Run(int argc, char** argv)
{
    MemoryManager::EnablePools();
    std::string game = ExecutableFolder(argc > 0 ? argv[0] : nullptr) + "/data.win";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-game") == 0) game = argv[++i];
    }

    std::FILE* f = std::fopen(game.c_str(), "rb");
    char tag[4] = {};
    bool isForm = f && std::fread(tag, 1, 4, f) == 4 && std::memcmp(tag, "FORM", 4) == 0;
    if (f) std::fclose(f);
    if (!isForm) {
        std::printf("Unable to find game!!: %s\n", game.c_str());
        return 1;
    }
    std::printf("Game data found: %s (the loader is not built yet)\n", game.c_str());
    return 1;
}
