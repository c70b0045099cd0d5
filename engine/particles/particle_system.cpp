#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "particle systems";

#ifdef ENGINE_TESTING_HOOKS
std::vector<float> g_StandInDepths;
void (*g_StandInDraw)(float depth) = nullptr;
#endif

} // namespace

int32_t ParticleSystem_Count()
{
    NotBuilt_Report(kModule, "ParticleSystem_Count");
    return 0;
}

int32_t ParticleType_Count()
{
    NotBuilt_Report(kModule, "ParticleType_Count");
    return 0;
}

int32_t ParticleEmitter_Count()
{
    NotBuilt_Report(kModule, "ParticleEmitter_Count");
    return 0;
}

void Particle_Init() { NotBuilt_Report(kModule, "Particle_Init"); }
void Particle_CreateTextures() { NotBuilt_Report(kModule, "Particle_CreateTextures"); }
void ParticleSystem_FreeAll() { NotBuilt_Report(kModule, "ParticleSystem_FreeAll"); }
void ParticleSystem_UpdateAll() { NotBuilt_Report(kModule, "ParticleSystem_UpdateAll"); }
void ParticleSystem_RoomEnd() { NotBuilt_Report(kModule, "ParticleSystem_RoomEnd"); }
void ParticleSystem_RoomStart() { NotBuilt_Report(kModule, "ParticleSystem_RoomStart"); }
void ParticleSystem_ApplyDepthChanges() { NotBuilt_Report(kModule, "ParticleSystem_ApplyDepthChanges"); }
void Effect_ClearAll() { NotBuilt_Report(kModule, "Effect_ClearAll"); }

float ParticleSystem_MaxDepth()
{
    NotBuilt_Report(kModule, "ParticleSystem_MaxDepth");
    float best = PARTICLE_DEPTH_NONE;
#ifdef ENGINE_TESTING_HOOKS
    for (float depth : g_StandInDepths) best = std::max(best, depth);
#endif
    return best;
}

float ParticleSystem_NextDepthBelow(float depth)
{
    NotBuilt_Report(kModule, "ParticleSystem_NextDepthBelow");
    float best = PARTICLE_DEPTH_NONE;
#ifdef ENGINE_TESTING_HOOKS
    for (float standIn : g_StandInDepths)
        if (standIn < depth) best = std::max(best, standIn);
#else
    (void)depth;
#endif
    return best;
}

void ParticleSystem_DrawAtDepth(float depth)
{
    NotBuilt_Report(kModule, "ParticleSystem_DrawAtDepth");
#ifdef ENGINE_TESTING_HOOKS
    for (float standIn : g_StandInDepths)
        if (g_StandInDraw && std::abs(standIn - depth) < 0.01f) g_StandInDraw(standIn);
#else
    (void)depth;
#endif
}

#ifdef ENGINE_TESTING_HOOKS
void ParticleSystem_TestSetStandIns(std::vector<float> depths, void (*draw)(float depth))
{
    g_StandInDepths = std::move(depths);
    g_StandInDraw = draw;
}
#endif
