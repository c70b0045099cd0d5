// The per-instance built-in variables: the slots below the instance mark,
// whose accessors (GV_/SV_ plus the name in upper camel case) work on one
// instance's fields through CInstance and run only on instances. Setters
// take any value through the real conversion; rounding is halves to even.
// They call the room's layers, the physics bodies and the sprites directly;
// async_load and delta_time belong to the step (engine/runtime) and
// display_aa to the renderer, which attach those slots themselves. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/core/builtin_variables.h"
#include "engine/physics/physics_world.h"

// Engine-wide ids of the current event data map and purchase data map
// (event_data, iap_data); -1 when there is none. The modules that fill them
// (sequence events, the store) are not built yet.
extern int32_t g_EventDataMap;
extern int32_t g_IapDataMap;

// Attaches the group's accessors, the phy_ variables included, to their
// slots (after Variable_BuiltIn_Init).
void InstanceVariables_Attach();

#if defined(ENGINE_TESTING_HOOKS)
// The physics library is not built, so no body or world can exist in a
// test: while a stand-in is set, every body the phy_ variables reach reads
// and writes it, and every world has its scale and no contacts. Null
// restores the direct calls.
struct PhysicsBodyStandIn {
    PhysicsBodyState state;
    float worldScale = 1.0f; // metres per pixel
};
void InstanceVariables_TestSetPhysics(PhysicsBodyStandIn* standIn);
#endif
