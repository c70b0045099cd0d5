// Test support for end-to-end runs that draw: a GpuTest whose own device is
// dropped (the run makes the game's device on its window), a temporary
// folder for the written game, the compiled-code rows installed, the engine
// hooks saved and restored, and the run state reset afterwards. Writes a
// data file into the folder and runs it through Start_Run with standard
// output captured. Main thread only.
#pragma once

#include "tests/platform/gpu/gpu_test_rig.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/run/start.h"
#include "engine/scene/draw_pipeline.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tools/datafile/resource_chunks.h"

class DrawnGameTest : public GpuTest {
protected:
    // Call from the fixture's SetUp with its code rows and folder name.
    void SetUpGame(std::span<const CompiledFunctionEntry> rows, const char* name)
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        DropDevice();
        folder = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        m_info.functionCount = int32_t(rows.size());
        m_info.table = rows.data();
        CompiledCode_SetInfo(&m_info);
        m_hooks = EngineHooksSnapshot();
    }

    void TearDown() override
    {
        m_hooks.Restore();
        DrawPipeline_TestReset();
        ResetRunState();
        std::filesystem::remove_all(folder);
        GpuTest::TearDown();
    }

    // The file as folder/game.win; its path.
    std::string WriteFile(const std::vector<uint8_t>& file)
    {
        const std::string path = (folder / "game.win").string();
        FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out) {
            EXPECT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
            std::fclose(out);
        }
        return path;
    }

    // A game of one room with these objects, code rows and resources
    // (one global and one instance variable slot); its path.
    std::string WriteGame(const DataFileHeader& header, const std::vector<DataFileObject>& objects,
                          const DataFileRoom& room, std::span<const CompiledFunctionEntry> rows,
                          const DataFileTextures& textures, const DataFileResources& resources)
    {
        DataFileWriter w;
        w.Gen8(header).Optn({}).Objt(objects).Room({room}).Code(rows);
        w.Vari({.globalCount = 1, .instanceCount = 1}).Func({}).Glob({}).Dken({});
        DataFile_AddResourceChunks(w, resources, textures);
        DataFile_AddTextureChunks(w, textures);
        return WriteFile(DataFile_FinishWithResources(w, textures, resources));
    }

    struct Fill {
        uint32_t colour;
        int left, top, right, bottom; // right and bottom exclusive
    };
    // A width x height picture of the background with the fills over it, in order.
    static std::vector<uint32_t> Paint(int width, int height, uint32_t background, std::span<const Fill> fills)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), background);
        for (const Fill& f : fills)
            for (int y = f.top; y < f.bottom; ++y)
                for (int x = f.left; x < f.right; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = f.colour;
        return pixels;
    }

    // Start_Run with "game" and the options; what it printed in *printed.
    int RunGame(const std::vector<std::string>& options, std::string* printed)
    {
        std::vector<std::string> texts = {"game"};
        texts.insert(texts.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        testing::internal::CaptureStdout();
        const int rc = Start_Run(int(argv.size()), argv.data());
        *printed = testing::internal::GetCapturedStdout();
        return rc;
    }

    std::filesystem::path folder;

private:
    CompiledCodeInfo m_info;
    EngineHooksSnapshot m_hooks;
};
