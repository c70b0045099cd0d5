// Each library may use only what its own layer and the layers below it
// define: a symbol it leaves undefined must not be defined only by a
// library above it. The archives are read with nm after the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct LayerLibrary {
    const char* name;
    const char* path;
    int rank;
};

const LayerLibrary kLibraries[] = {
#include "layer_libraries.inc"
};

// The symbols nm lists for an archive, with the given option.
std::set<std::string> Symbols(const std::string& path, const char* option)
{
    std::set<std::string> symbols;
    const std::string command = "nm " + std::string(option) + " --format=just-symbols '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return symbols;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string symbol(line);
        while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == '\r')) symbol.pop_back();
        if (!symbol.empty() && symbol.back() != ':') symbols.insert(symbol);
    }
    pclose(pipe);
    return symbols;
}

TEST(Layering, NoLibraryUsesWhatOnlyAHigherLayerDefines)
{
    std::map<std::string, int> lowestDefinition; // symbol -> lowest rank defining it
    std::vector<std::pair<const LayerLibrary*, std::set<std::string>>> undefined;
    for (const LayerLibrary& library : kLibraries) {
        for (const std::string& symbol : Symbols(library.path, "--defined-only")) {
            auto [it, fresh] = lowestDefinition.emplace(symbol, library.rank);
            if (!fresh && library.rank < it->second) it->second = library.rank;
        }
        undefined.emplace_back(&library, Symbols(library.path, "--undefined-only"));
    }
    ASSERT_GT(lowestDefinition.size(), 1000u) << "nm found no symbols";
    std::string report;
    for (const auto& [library, symbols] : undefined) {
        for (const std::string& symbol : symbols) {
            const auto it = lowestDefinition.find(symbol);
            if (it != lowestDefinition.end() && it->second > library->rank) {
                report += std::string(library->name) + " uses " + symbol + "\n";
            }
        }
    }
    EXPECT_TRUE(report.empty()) << report;
}

} // namespace
