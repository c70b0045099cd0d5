#include "engine/graphics/render_state.h"

#include "platform/system/assert.h"
#include "engine/core/console.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"

#include <bit>
#include <cstring>

RenderStateManager g_RenderStateManager;

const int32_t g_RenderStateDefaults[RS_COUNT] = {
    0,                              // 0 not used
    0,                              // 1 ztestenable
    3,                              // 2 fill mode: solid
    2,                              // 3 shade mode
    1,                              // 4 zwriteenable
    0,                              // 5 alphatestenable
    5,                              // 6 srcblend: source alpha
    6,                              // 7 destblend: inverse source alpha
    0,                              // 8 cullmode: none
    4,                              // 9 zfunc: less or equal
    0,                              // 10 alphatestref
    5,                              // 11 alphatestfunc: greater
    1,                              // 12 blendenable
    0,                              // 13 fogenable
    0,                              // 14 not used
    0,                              // 15 fogcolor
    1,                              // 16 fog table mode
    std::bit_cast<int32_t>(0.0f),   // 17 fogstart
    std::bit_cast<int32_t>(1.0f),   // 18 fogend
    0,                              // 19 not used
    0,                              // 20 range fog
    0,                              // 21 lighting
    0,                              // 22 not used
    3,                              // 23 vertex fog mode
    15,                             // 24 colorwriteenable: all channels
    0,                              // 25 stencil enable
    1,                              // 26 stencil fail: keep
    1,                              // 27 stencil depth fail: keep
    1,                              // 28 stencil pass: keep
    8,                              // 29 stencil function: always
    0,                              // 30 stencil reference
    -1,                             // 31 stencil read mask
    -1,                             // 32 stencil write mask
    0,                              // 33 sepalphaenable
    5,                              // 34 srcblendalpha
    6,                              // 35 destblendalpha
};

const int32_t g_SamplerStateDefaults[SS_COUNT] = {
    1,                              // magfilter: linear
    1,                              // minfilter: linear
    1,                              // addressu: clamp
    1,                              // addressv: clamp
    1,                              // mipfilter: linear
    std::bit_cast<int32_t>(0.0f),   // mipmip
    std::bit_cast<int32_t>(16.0f),  // maxmip
    std::bit_cast<int32_t>(0.0f),   // mipbias
    16,                             // maxaniso
    2,                              // mipenable: only textures marked for it
};

namespace {
constexpr int SAMPLER_STATE_TOTAL = SAMPLER_COUNT * SS_COUNT;
}

bool RenderStateManager::SamplerDirty(int bit) const
{
    return (m_samplerDirty[bit >> 6] >> (bit & 63)) & 1u;
}

void RenderStateManager::SetSamplerDirty(int bit, bool dirty)
{
    const uint64_t mask = uint64_t{1} << (bit & 63);
    if (dirty)
        m_samplerDirty[bit >> 6] |= mask;
    else
        m_samplerDirty[bit >> 6] &= ~mask;
}

void RenderStateManager::UpdateAnyDirty()
{
    m_anyDirty = m_renderDirty;
    if (m_samplerDirty[0] != 0 || m_samplerDirty[1] != 0) m_anyDirty |= 1u;
}

void RenderStateManager::SetRenderState(int n, int32_t value)
{
    ENGINE_ASSERT(n >= 0 && n < RS_COUNT);
    if (m_requestedRender[n] == value) return;
    const uint64_t bit = uint64_t{1} << n;
    if (value != m_appliedRender[n])
        m_renderDirty |= bit;
    else
        m_renderDirty &= ~bit;
    m_requestedRender[n] = value;
    UpdateAnyDirty();
}

void RenderStateManager::SetSamplerState(int sampler, int k, int32_t value)
{
    ENGINE_ASSERT(sampler >= 0 && sampler < SAMPLER_COUNT && k >= 0 && k < SS_COUNT);
    const int index = sampler * SS_COUNT + k;
    if (m_requestedSampler[index] == value) return;
    SetSamplerDirty(index, value != m_appliedSampler[index]);
    m_requestedSampler[index] = value;
    UpdateAnyDirty();
}

int32_t RenderStateManager::GetRenderState(int n) const
{
    if (n < 0 || n >= RS_COUNT) return 0;
    return m_requestedRender[n];
}

int32_t RenderStateManager::GetSamplerState(int sampler, int k) const
{
    if (sampler < 0 || sampler >= SAMPLER_COUNT || k < 0 || k >= SS_COUNT) return 0;
    return m_requestedSampler[sampler * SS_COUNT + k];
}

int32_t RenderStateManager::GetAppliedSamplerState(int sampler, int k) const
{
    if (sampler < 0 || sampler >= SAMPLER_COUNT || k < 0 || k >= SS_COUNT) return 0;
    return m_appliedSampler[sampler * SS_COUNT + k];
}

void RenderStateManager::ApplyDirty()
{
    GraphicsBackend* backend = GR_GetBackend();
    for (int n = 0; n < RS_COUNT; ++n) {
        if (!((m_renderDirty >> n) & 1u)) continue;
        if (backend) backend->SetDeviceRenderState(n, m_requestedRender[n]);
        m_appliedRender[n] = m_requestedRender[n];
    }
    for (int index = 0; index < SAMPLER_STATE_TOTAL; ++index) {
        if (!SamplerDirty(index)) continue;
        if (backend) {
            backend->SetDeviceSamplerState(index / SS_COUNT, index % SS_COUNT,
                                           m_requestedSampler[index]);
        }
        m_appliedSampler[index] = m_requestedSampler[index];
    }
    m_renderDirty = 0;
    m_samplerDirty[0] = m_samplerDirty[1] = 0;
    m_anyDirty = 0;
}

void RenderStateManager::ForceApplyAll()
{
    m_renderDirty = ~uint64_t{0};
    m_samplerDirty[0] = m_samplerDirty[1] = ~uint64_t{0};
    UpdateAnyDirty();
    ApplyDirty();
}

void RenderStateManager::ResetDefaults()
{
    std::memcpy(m_appliedRender, g_RenderStateDefaults, sizeof m_appliedRender);
    std::memcpy(m_requestedRender, g_RenderStateDefaults, sizeof m_requestedRender);
    for (int sampler = 0; sampler < SAMPLER_COUNT; ++sampler) {
        std::memcpy(m_appliedSampler + sampler * SS_COUNT, g_SamplerStateDefaults,
                    sizeof g_SamplerStateDefaults);
        std::memcpy(m_requestedSampler + sampler * SS_COUNT, g_SamplerStateDefaults,
                    sizeof g_SamplerStateDefaults);
    }
    m_renderDirty = ~uint64_t{0};
    m_samplerDirty[0] = m_samplerDirty[1] = ~uint64_t{0};
    UpdateAnyDirty();
    GR_ResetLayerFlags();
}

void RenderStateManager::PushState()
{
    if (m_stackDepth >= STATE_STACK_SIZE) {
        g_OutputConsole.Output("GPU state stack has run out of space\n");
        return;
    }
    Block& block = m_stack[m_stackDepth++];
    std::memcpy(block.render, m_requestedRender, sizeof block.render);
    std::memcpy(block.sampler, m_requestedSampler, sizeof block.sampler);
}

void RenderStateManager::PopState()
{
    // An unbalanced pop keeps the current states: re-applying the bottom
    // block would restore whatever stale (or zeroed) values it holds.
    if (m_stackDepth == 0) {
        g_OutputConsole.Output("Attempting to drop below bottom of GPU state stack\n");
        return;
    }
    const Block& block = m_stack[--m_stackDepth];
    for (int n = 0; n < RS_COUNT; ++n) SetRenderState(n, block.render[n]);
    for (int sampler = 0; sampler < SAMPLER_COUNT; ++sampler) {
        for (int k = 0; k < SS_COUNT; ++k) {
            SetSamplerState(sampler, k, block.sampler[sampler * SS_COUNT + k]);
        }
    }
}
