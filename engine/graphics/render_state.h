// The render-state cache: all fixed-function drawing state as numbered 32-bit
// render states (36) and sampler states (8 samplers x 10). Drawing code only
// writes requested values; every batch flush ends with ApplyDirty, which hands
// the changed ones to the device-state block. Invariant: a dirty bit is set
// exactly when a requested value differs from its applied one, and AnyDirty()
// is zero exactly when the device is up to date, so setting a state back costs
// no flush. Float states (17, 18; sampler 5, 6, 7) hold float bit patterns.
// One global instance, main thread only.
#pragma once

#include <cstdint>

enum RenderStateId : int {
    RS_ZTESTENABLE = 1,
    RS_FILLMODE = 2,
    RS_SHADEMODE = 3,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHATESTREF = 10,
    RS_ALPHATESTFUNC = 11,
    RS_BLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGTABLEMODE = 16,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_RANGEFOG = 20,
    RS_LIGHTING = 21,
    RS_VERTEXFOGMODE = 23,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPALPHAENABLE = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
    RS_COUNT = 36,
};

enum SamplerStateId : int {
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MIPMIN = 5,
    SS_MAXMIP = 6,
    SS_MIPBIAS = 7,
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
    SS_COUNT = 10,
};

constexpr int SAMPLER_COUNT = 8;
constexpr int STATE_STACK_SIZE = 32;

// The default tables, in state order.
extern const int32_t g_RenderStateDefaults[RS_COUNT];
extern const int32_t g_SamplerStateDefaults[SS_COUNT];

class RenderStateManager {
public:
    // n must be 0..35, sampler 0..7, k 0..9 (checked).
    void SetRenderState(int n, int32_t value);
    void SetSamplerState(int sampler, int k, int32_t value);
    // Requested values; 0 outside the ranges.
    int32_t GetRenderState(int n) const;
    int32_t GetSamplerState(int sampler, int k) const;
    int32_t GetAppliedSamplerState(int sampler, int k) const;

    // Hands every dirty render state (ascending), then every dirty sampler
    // state (ascending 10 x sampler + k) to the device-state block and marks
    // it applied. Called at the end of every batch flush.
    void ApplyDirty();
    // Marks everything dirty and applies it: all 36 + 80 states reach the
    // device-state block.
    void ForceApplyAll();
    // Defaults as both applied and requested values, everything dirty; also
    // resets the graphics layer's sampler flags and fog settings.
    void ResetDefaults();

    // Saves the requested states; with 32 blocks saved it prints "GPU state
    // stack has run out of space" and saves nothing.
    void PushState();
    // Restores the last saved block through the setters; on an empty stack it
    // prints "Attempting to drop below bottom of GPU state stack" and changes
    // nothing.
    void PopState();

    // Writes requested render states 1..35 as 35 32-bit words through the
    // buffer's WriteRaw (data, byte count); returns 35.
    template <class Buffer>
    int WriteStates(Buffer& buffer) const
    {
        for (int n = 1; n < RS_COUNT; ++n) buffer.WriteRaw(&m_requestedRender[n], 4);
        return RS_COUNT - 1;
    }

    // Zero means the device is up to date; bit 0 also stands for any dirty
    // sampler state. The batch tests this one word before every request.
    uint64_t AnyDirty() const { return m_anyDirty; }
    uint64_t RenderDirtyMask() const { return m_renderDirty; }
    int StackDepth() const { return m_stackDepth; }

private:
    struct Block {
        int32_t render[RS_COUNT];
        int32_t sampler[SAMPLER_COUNT * SS_COUNT];
    };

    void UpdateAnyDirty();
    bool SamplerDirty(int bit) const;
    void SetSamplerDirty(int bit, bool dirty);

    uint64_t m_renderDirty = 0;
    uint64_t m_samplerDirty[2] = {0, 0};
    int32_t m_appliedRender[RS_COUNT] = {};
    int32_t m_appliedSampler[SAMPLER_COUNT * SS_COUNT] = {};
    int32_t m_requestedRender[RS_COUNT] = {};
    int32_t m_requestedSampler[SAMPLER_COUNT * SS_COUNT] = {};
    uint64_t m_anyDirty = 0;
    Block m_stack[STATE_STACK_SIZE] = {};
    int m_stackDepth = 0;
};

extern RenderStateManager g_RenderStateManager;
