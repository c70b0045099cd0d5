// Particle systems: the engine's particle systems, their types and emitters,
// updated once per step, drawn by depth (legacy rooms) or as layer elements,
// and the ready-made effects built on them. Systems belong to the running
// game, not to rooms: a room change keeps them, except for the effects.
// Particle systems are not built yet: no system exists, so the depth queries
// answer "none" and the per-step and per-room calls have nothing to do
// (each reports once that it is not built). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// No system is at or below this depth.
constexpr float PARTICLE_DEPTH_NONE = -1.0e9f;

// Early start-up: the tables; "Part Create Textures": the particle shapes.
void Particle_Init();
void Particle_CreateTextures();
// Shutdown: every system and type.
void ParticleSystem_FreeAll();

// The step's particle phase: every automatic system advances one step.
void ParticleSystem_UpdateAll();
// Room end and start: the effects' systems are cleared at the end and
// re-made at the start.
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
// Applies the depth changes queued during the step.
void ParticleSystem_ApplyDepthChanges();
// Effects: every ready-made effect removed.
void Effect_ClearAll();

// Legacy rooms draw systems merged with instances by depth: the greatest
// depth of a system, the greatest below depth, and every system within
// 0.01 of depth.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// The resource report: systems and types (non-empty slots), emitters.
int32_t ParticleSystem_Count();
int32_t ParticleType_Count();
int32_t ParticleEmitter_Count();

#ifdef ENGINE_TESTING_HOOKS
// Until particle systems are built, stand-in systems for the callers'
// tests: the depth queries answer from these depths, and drawing at a depth
// calls draw with each stand-in depth within 0.01 of it. Empty: none.
void ParticleSystem_TestSetStandIns(std::vector<float> depths, void (*draw)(float depth));
#endif
