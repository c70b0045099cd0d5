// The per-instance built-in variables: slots 0 to 88 of the built-in table,
// whose accessors (GV_/SV_ plus the name in upper camel case) work on one
// instance's fields through CInstance and run only on instances. Setters
// take any value through the real conversion; rounding is halves to even.
// What they need of the layer, physics, clock, display and event subsystems
// comes through g_InstanceVariableServices, plain data those subsystems fill;
// unset hooks give the least behaviour stated on each. Main thread only.
#pragma once

#include <cstdint>

#include "engine/physics/physics_world.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
struct CRoom;
struct CLayer;

constexpr int32_t INSTANCE_VARIABLE_COUNT = 89;

// Registers the group, in slot order. Called by Variable_BuiltIn_Init.
void Variable_BuiltIn_RegisterInstance();

struct InstanceVariableServices {
    // Layers. Unset: no layer is ever found and nothing is inserted.
    CLayer* (*layerFindById)(CRoom* room, int32_t layerId) = nullptr;
    bool (*layerIsBeingRemoved)(const CLayer* layer) = nullptr;
    void (*layerInsertInstance)(CRoom* room, CLayer* layer, CInstance* instance) = nullptr;
    void (*layerRemoveInstance)(CRoom* room, CInstance* instance) = nullptr;

    // Physics bodies. Unset readBody: every phy_ getter gives undefined.
    void (*readBody)(const CPhysicsObject* body, PhysicsBodyState* out) = nullptr;
    void (*setRotation)(CPhysicsObject* body, float degrees) = nullptr;
    void (*setPosition)(CPhysicsObject* body, float x, float y) = nullptr; // metres
    void (*setLinearVelocity)(CPhysicsObject* body, float vx, float vy) = nullptr;
    void (*setAngularVelocity)(CPhysicsObject* body, float degreesPerSecond) = nullptr;
    void (*setLinearDamping)(CPhysicsObject* body, float value) = nullptr;
    void (*setAngularDamping)(CPhysicsObject* body, float value) = nullptr;
    void (*setBullet)(CPhysicsObject* body, bool on) = nullptr;
    void (*setFixedRotation)(CPhysicsObject* body, bool on) = nullptr;
    void (*setActive)(CPhysicsObject* body, bool on) = nullptr;

    // The physics world. Unset scale: 1 metre per pixel; unset contact
    // queries: no contacts.
    float (*worldScale)(const CPhysicsWorld* world) = nullptr; // metres per pixel
    int32_t (*collisionPointCount)(CPhysicsWorld* world, CInstance* instance) = nullptr;
    bool (*collisionPoint)(CPhysicsWorld* world, CInstance* instance, int32_t index, float* x, float* y) = nullptr;
    bool (*collisionNormal)(CPhysicsWorld* world, CInstance* instance, int32_t index, float* x, float* y) = nullptr;

    // Steps per second: GameClock_GetFPS when the game clock is in use,
    // else the current room's speed. Unset: 30.
    double (*stepsPerSecond)() = nullptr;

    // Engine-wide ids of the current asynchronous result map, event data
    // map and purchase data map; -1 when there is none.
    int32_t asyncLoadId = -1;
    int32_t eventDataId = -1;
    int32_t iapDataId = -1;
    int32_t displayAntialias = 0; // the display's antialiasing capability value
    int64_t deltaTimeMicros = 0;  // time between the last two frames
};
extern InstanceVariableServices g_InstanceVariableServices;
