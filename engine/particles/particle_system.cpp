#include "engine/particles/particle_system.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "particle systems";

} // namespace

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
    return PARTICLE_DEPTH_NONE;
}

float ParticleSystem_NextDepthBelow(float)
{
    NotBuilt_Report(kModule, "ParticleSystem_NextDepthBelow");
    return PARTICLE_DEPTH_NONE;
}

void ParticleSystem_DrawAtDepth(float) { NotBuilt_Report(kModule, "ParticleSystem_DrawAtDepth"); }
