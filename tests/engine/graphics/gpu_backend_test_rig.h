// Test rig for the renderer over the real GPU device layer: a GpuTest device
// (offscreen driver) with a GpuGraphicsBackend installed, the graphics
// layer's globals reset, default states applied, the default white texture
// bound to every stage, an 8 x 8 texture target bound with a whole-target
// viewport and a 2-D view area of the same size (room pixel (x, y) is target
// pixel (x, y)). Pixels read back are 0xAABBGGRR. Also a writer of shader
// reflection blobs whose code section is GLSL.
#pragma once

#include "tests/platform/gpu/gpu_test_rig.h"

#include "engine/graphics/draw_view.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct BlobSpec {
    struct Buffer {
        const char* name;
        uint32_t slot, size;
    };
    struct Uniform {
        const char* name;
        uint32_t buffer, offset, size, cls, columns, rows, elements;
    };
    struct Sampler {
        const char* name;
        uint32_t reg;
    };
    struct Input {
        const char* semantic;
        uint32_t index;
    };
    std::vector<Buffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::string code;
};

// Header, the four tables, the names, then the code.
inline std::vector<uint8_t> BuildReflectionBlob(const BlobSpec& spec)
{
    std::vector<uint32_t> words(13, 0);
    std::vector<uint8_t> names;
    std::vector<std::pair<size_t, const char*>> nameFixups; // word index, text
    auto table = [&](size_t headerWord, size_t count, size_t entryWords) {
        words[headerWord] = count ? uint32_t(words.size() * 4) : 0;
        const size_t at = words.size();
        words.resize(words.size() + count * entryWords, 0);
        return at;
    };
    words[1] = uint32_t(spec.buffers.size());
    words[2] = uint32_t(spec.uniforms.size());
    words[3] = uint32_t(spec.samplers.size());
    words[5] = uint32_t(spec.inputs.size());
    words[6] = uint32_t(spec.code.size());
    size_t at = table(7, spec.buffers.size(), 5);
    for (const auto& b : spec.buffers) {
        nameFixups.push_back({at, b.name});
        words[at + 1] = b.slot;
        words[at + 4] = b.size;
        at += 5;
    }
    at = table(8, spec.uniforms.size(), 8);
    for (const auto& u : spec.uniforms) {
        nameFixups.push_back({at, u.name});
        const uint32_t fields[7] = {u.buffer, u.offset, u.size, u.cls, u.columns, u.rows, u.elements};
        for (int i = 0; i < 7; ++i) words[at + 1 + size_t(i)] = fields[i];
        at += 8;
    }
    at = table(9, spec.samplers.size(), 3);
    for (const auto& s : spec.samplers) {
        nameFixups.push_back({at, s.name});
        words[at + 1] = s.reg;
        at += 3;
    }
    at = table(11, spec.inputs.size(), 5);
    for (const auto& i : spec.inputs) {
        nameFixups.push_back({at, i.semantic});
        words[at + 1] = i.index;
        at += 5;
    }
    const size_t namesStart = words.size() * 4;
    for (const auto& [word, text] : nameFixups) {
        words[word] = uint32_t(namesStart + names.size());
        names.insert(names.end(), text, text + std::strlen(text) + 1);
    }
    std::vector<uint8_t> blob(namesStart);
    std::memcpy(blob.data(), words.data(), namesStart);
    blob.insert(blob.end(), names.begin(), names.end());
    words[12] = uint32_t(blob.size());
    std::memcpy(blob.data() + 48, &words[12], 4);
    blob.insert(blob.end(), spec.code.begin(), spec.code.end());
    return blob;
}

// Two triangles of 16-byte vertices over room pixels [x0, x1) x [y0, y1).
inline void Quad16(float x0, float y0, float x1, float y1, uint32_t colour)
{
    const VertexPositionColour v[6] = {{x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour},
                                       {x0, y1, 0, colour}, {x1, y0, 0, colour}, {x1, y1, 0, colour}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_POSITION_COLOUR, 6), v, sizeof v);
}

// The same with 24-byte textured vertices over the whole texture.
inline void Quad24(float x0, float y0, float x1, float y1, uint32_t colour, CTexture* texture = nullptr)
{
    const VertexTextured v[6] = {{0, 0, colour, x0, y0, 0}, {1, 0, colour, x1, y0, 0},
                                 {0, 1, colour, x0, y1, 0}, {0, 1, colour, x0, y1, 0},
                                 {1, 0, colour, x1, y0, 0}, {1, 1, colour, x1, y1, 0}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, texture, VF_TEXTURED, 6), v, sizeof v);
}

class GpuBackendTest : public GpuTest {
protected:
    static constexpr int kSize = 8;

    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        g_RenderStateManager = RenderStateManager{};
        g_GraphicsLayer = GraphicsLayer{};
        g_Transform = TransformState{};
        Shader_FreeAll();
        for (int light = 0; light < LIGHT_COUNT; ++light) g_StateManager.EnableLight(light, false);
        g_StateManager.SetAmbient(0xFFFFFFFF);
        backend = std::make_unique<GpuGraphicsBackend>(*m_device);
        previous = GR_SetBackend(backend.get());
        Texture_CreateDefaults(kSize, kSize);
        Texture_RebindStages();
        target = MakeTarget(kSize, kSize);
        Bind(target);
        backend->SetViewport(0, 0, kSize, kSize);
        g_RenderStateManager.ResetDefaults();
        GR_ApplyDefaultStates();
        GR_SetViewArea(0.0f, 0.0f, float(kSize), float(kSize), 0.0f);
        g_DrawView = {0, 0, kSize, kSize};
    }

    void TearDown() override
    {
        if (backend) {
            GR_SetBackend(previous);
            Shader_FreeAll();
            Texture_FreeDefaults();
            backend.reset();
        }
        GpuTest::TearDown();
    }

    std::vector<uint32_t> Pixels()
    {
        GR_Batch_Flush();
        return Read(target.texture);
    }

    uint64_t DrawCalls() const { return GR_Batch_TestView().drawCalls; }

    std::unique_ptr<GpuGraphicsBackend> backend;
    GraphicsBackend* previous = nullptr;
    GpuTarget target;
};
