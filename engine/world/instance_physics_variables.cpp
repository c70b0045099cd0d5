// The phy_ per-instance variables: reads and writes of an instance's physics
// body, in pixels and degrees, through direct calls to the physics module.
// No body exists while that module is not built, so every getter gives
// undefined and every setter raises the "physics have not been enabled"
// error; a test build can stand a body in (InstanceVariables_TestSetPhysics).
#include <cmath>

#include "engine/core/error.h"
#include "engine/data/gen8.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance_variable_support.h"
#include "engine/world/instance_variables.h"
#include "engine/world/room.h"

namespace instance_variables {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kRadiansPerDegree = kPi / 180.0f;
constexpr double kDefaultStepsPerSecond = 30.0;

#if defined(ENGINE_TESTING_HOOKS)
PhysicsBodyStandIn* g_standIn = nullptr;
#endif

bool FlagAbove(double value)
{
    return value > 0.5;
}

// ---- The body and the world ---------------------------------------------------

void ReadState(const CPhysicsObject* body, PhysicsBodyState* state)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_standIn) {
        *state = g_standIn->state;
        return;
    }
#endif
    body->ReadState(state);
}

// One write to a body: the physics call, or in a test build the stand-in's
// state.
template <typename Call, typename StandIn>
void WriteBody(CPhysicsObject* body, Call call, StandIn standIn)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_standIn) {
        standIn(g_standIn->state);
        return;
    }
#else
    (void)standIn;
#endif
    call(body);
}

float WorldScale(const CPhysicsWorld* world)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_standIn) return g_standIn->worldScale;
#endif
    return world->Scale();
}

enum class Contact { Point, Normal };

// Contact point or normal index of the collision event running for instance.
bool ContactOf(const CPhysicsWorld* world, CInstance* instance, int32_t index, Contact contact, float* x, float* y)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_standIn) return false;
#endif
    return contact == Contact::Point ? world->CollisionPoint(instance, index, x, y)
                                     : world->CollisionNormal(instance, index, x, y);
}

int32_t ContactCount(const CPhysicsWorld* world, CInstance* instance)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_standIn) return 0;
#endif
    return world->CollisionPointCount(instance);
}

CPhysicsWorld* CurrentWorld()
{
    return g_RunRoom ? g_RunRoom->physicsWorld : nullptr;
}

// The game clock's rate when the header uses it, else the running room's
// speed.
float StepsPerSecond()
{
    if (g_GameHeader.hasGameSpeed) return float(GameClock_GetFPS());
    return float(g_RunRoom ? double(g_RunRoom->speed) : kDefaultStepsPerSecond);
}

// The body's state; false without a body.
bool ReadBody(const CInstance* instance, PhysicsBodyState* state)
{
    *state = PhysicsBodyState{};
    if (!instance->physicsObject) return false;
    ReadState(instance->physicsObject, state);
    return true;
}

// As ReadBody, also requiring the current room's physics world.
bool ReadBodyInWorld(const CInstance* instance, PhysicsBodyState* state, CPhysicsWorld** world)
{
    *world = CurrentWorld();
    return ReadBody(instance, state) && *world;
}

bool RequireBody(const CInstance* instance)
{
    if (instance->physicsObject) return true;
    Error_Raise("Can not set the physics property for object \"%s\", as physics have not been enabled for this "
                "object.",
                ObjectName(instance));
    return false;
}

enum class WorldCheck { Proceed, Done, Refused };

// The position and velocity setters: without a room they do nothing, without
// a world they refuse, and they need a body.
WorldCheck RequireWorldAndBody(const CInstance* instance, CPhysicsWorld** world)
{
    if (!g_RunRoom) return WorldCheck::Done;
    *world = g_RunRoom->physicsWorld;
    if (!*world) {
        Error_Raise("Can not set any physics properties as physics has not been in this room.");
        return WorldCheck::Refused;
    }
    return RequireBody(instance) ? WorldCheck::Proceed : WorldCheck::Refused;
}

enum class Axis { X, Y };

// A position or velocity setter: takes the value, checks room, world and
// body, then hands the body, its state and the value in metres to apply.
template <typename Apply>
bool SetInWorld(QXObjectBase* object, const RValue* value, Apply apply)
{
    CInstance* instance = Inst(object);
    double v;
    if (!TakeReal(value, &v)) return false;
    CPhysicsWorld* world = nullptr;
    const WorldCheck check = RequireWorldAndBody(instance, &world);
    if (check != WorldCheck::Proceed) return check == WorldCheck::Done;
    PhysicsBodyState s;
    ReadBody(instance, &s);
    apply(instance->physicsObject, s, float(v) * WorldScale(world));
    return true;
}

bool SetBodyPosition(QXObjectBase* object, const RValue* value, Axis axis)
{
    return SetInWorld(object, value, [axis](CPhysicsObject* body, const PhysicsBodyState& s, float metres) {
        const float x = axis == Axis::X ? metres : s.x;
        const float y = axis == Axis::Y ? metres : s.y;
        WriteBody(body, [&](CPhysicsObject* b) { b->SetPosition(x, y); },
                  [&](PhysicsBodyState& state) {
                      state.x = x;
                      state.y = y;
                  });
    });
}

// perStep: the value is per step (phy_speed_), else per second.
bool SetBodyVelocity(QXObjectBase* object, const RValue* value, Axis axis, bool perStep)
{
    return SetInWorld(object, value, [axis, perStep](CPhysicsObject* body, const PhysicsBodyState& s, float velocity) {
        if (perStep) velocity *= StepsPerSecond();
        const float vx = axis == Axis::X ? velocity : s.linearVelocityX;
        const float vy = axis == Axis::Y ? velocity : s.linearVelocityY;
        WriteBody(body, [&](CPhysicsObject* b) { b->SetLinearVelocity(vx, vy); },
                  [&](PhysicsBodyState& state) {
                      state.linearVelocityX = vx;
                      state.linearVelocityY = vy;
                  });
    });
}

// A setter that needs only the body: takes the value, checks the body, then
// hands the body and the real to apply.
template <typename Apply>
bool SetOnBody(QXObjectBase* object, const RValue* value, Apply apply)
{
    CInstance* instance = Inst(object);
    double v;
    if (!TakeReal(value, &v)) return false;
    if (!RequireBody(instance)) return false;
    apply(instance->physicsObject, v);
    return true;
}

using RealSetter = void (CPhysicsObject::*)(float);
using FlagSetter = void (CPhysicsObject::*)(bool);

// A setter handing the real to one body call; the state field it lands in
// holds value x toState (radians for degrees).
bool SetBodyReal(QXObjectBase* object, const RValue* value, RealSetter set, float PhysicsBodyState::*field,
                 float toState = 1.0f)
{
    return SetOnBody(object, value, [=](CPhysicsObject* body, double v) {
        WriteBody(body, [&](CPhysicsObject* b) { (b->*set)(float(v)); },
                  [&](PhysicsBodyState& state) { state.*field = float(v) * toState; });
    });
}

// A setter handing "value > 0.5" to one body call.
bool SetBodyFlag(QXObjectBase* object, const RValue* value, FlagSetter set, bool PhysicsBodyState::*field)
{
    return SetOnBody(object, value, [=](CPhysicsObject* body, double v) {
        const bool on = FlagAbove(v);
        WriteBody(body, [&](CPhysicsObject* b) { (b->*set)(on); }, [&](PhysicsBodyState& state) { state.*field = on; });
    });
}

// A body field as read (undefined without a body).
bool BodyReal(QXObjectBase* o, RValue* r, float PhysicsBodyState::*field)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    return Real(r, s.*field);
}

// A body angle in radians, read in degrees.
bool BodyDegrees(QXObjectBase* o, RValue* r, float PhysicsBodyState::*field)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    return Real(r, s.*field * 180.0f / kPi);
}

// A body coordinate in metres, read in pixels (undefined without a world).
bool BodyPixels(QXObjectBase* o, RValue* r, float PhysicsBodyState::*field)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    if (!ReadBodyInWorld(Inst(o), &s, &world)) return Undefined(r);
    return Real(r, s.*field / WorldScale(world));
}

// 1 when the body is of the given type (0 static, 1 kinematic, 2 dynamic).
bool BodyTypeIs(QXObjectBase* o, RValue* r, int32_t bodyType)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    return Real(r, s.bodyType == bodyType ? 1.0 : 0.0);
}

// ---- Physics --------------------------------------------------------------

bool GV_PhyRotation(QXObjectBase* o, int32_t, RValue* r) { return BodyDegrees(o, r, &PhysicsBodyState::angle); }

bool SV_PhyRotation(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &CPhysicsObject::SetRotation, &PhysicsBodyState::angle, kRadiansPerDegree);
}

bool GV_PhyPositionX(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::x); }

bool GV_PhyPositionY(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::y); }

bool SV_PhyPositionX(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyPosition(o, v, Axis::X); }
bool SV_PhyPositionY(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyPosition(o, v, Axis::Y); }

bool GV_PhyAngularVelocity(QXObjectBase* o, int32_t, RValue* r) { return BodyDegrees(o, r, &PhysicsBodyState::angularVelocity); }

bool SV_PhyAngularVelocity(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &CPhysicsObject::SetAngularVelocity, &PhysicsBodyState::angularVelocity,
                       kRadiansPerDegree);
}

// Linear velocity per second, or per step when perStep.
bool BodyVelocity(QXObjectBase* o, RValue* r, Axis axis, bool perStep)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    if (!ReadBodyInWorld(Inst(o), &s, &world)) return Undefined(r);
    float velocity = (axis == Axis::X ? s.linearVelocityX : s.linearVelocityY) / WorldScale(world);
    if (perStep) velocity /= StepsPerSecond();
    return Real(r, velocity);
}

bool GV_PhyLinearVelocityX(QXObjectBase* o, int32_t, RValue* r) { return BodyVelocity(o, r, Axis::X, false); }
bool GV_PhyLinearVelocityY(QXObjectBase* o, int32_t, RValue* r) { return BodyVelocity(o, r, Axis::Y, false); }
bool SV_PhyLinearVelocityX(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyVelocity(o, v, Axis::X, false); }
bool SV_PhyLinearVelocityY(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyVelocity(o, v, Axis::Y, false); }
bool GV_PhySpeedX(QXObjectBase* o, int32_t, RValue* r) { return BodyVelocity(o, r, Axis::X, true); }
bool GV_PhySpeedY(QXObjectBase* o, int32_t, RValue* r) { return BodyVelocity(o, r, Axis::Y, true); }
bool SV_PhySpeedX(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyVelocity(o, v, Axis::X, true); }
bool SV_PhySpeedY(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyVelocity(o, v, Axis::Y, true); }

bool GV_PhyAngularDamping(QXObjectBase* o, int32_t, RValue* r) { return BodyReal(o, r, &PhysicsBodyState::angularDamping); }

bool SV_PhyAngularDamping(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &CPhysicsObject::SetAngularDamping, &PhysicsBodyState::angularDamping);
}

bool GV_PhyLinearDamping(QXObjectBase* o, int32_t, RValue* r) { return BodyReal(o, r, &PhysicsBodyState::linearDamping); }

bool SV_PhyLinearDamping(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &CPhysicsObject::SetLinearDamping, &PhysicsBodyState::linearDamping);
}

// A body flag, read as 0 or 1.
bool BodyFlag(QXObjectBase* o, RValue* r, bool PhysicsBodyState::*flag)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    return Real(r, (s.*flag) ? 1.0 : 0.0);
}

bool GV_PhyBullet(QXObjectBase* o, int32_t, RValue* r) { return BodyFlag(o, r, &PhysicsBodyState::bullet); }
bool GV_PhyFixedRotation(QXObjectBase* o, int32_t, RValue* r) { return BodyFlag(o, r, &PhysicsBodyState::fixedRotation); }
bool GV_PhyActive(QXObjectBase* o, int32_t, RValue* r) { return BodyFlag(o, r, &PhysicsBodyState::active); }

bool SV_PhyBullet(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyFlag(o, v, &CPhysicsObject::SetBullet, &PhysicsBodyState::bullet);
}

bool SV_PhyFixedRotation(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyFlag(o, v, &CPhysicsObject::SetFixedRotation, &PhysicsBodyState::fixedRotation);
}

bool SV_PhyActive(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyFlag(o, v, &CPhysicsObject::SetActive, &PhysicsBodyState::active);
}

bool GV_PhyMass(QXObjectBase* o, int32_t, RValue* r) { return BodyReal(o, r, &PhysicsBodyState::mass); }

bool GV_PhyInertia(QXObjectBase* o, int32_t, RValue* r)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    const float cx = s.localCentreX;
    const float cy = s.localCentreY;
    return Real(r, s.mass * (cx * cx + cy * cy) + s.inertia);
}

bool GV_PhyComX(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::worldCentreX); }

bool GV_PhyComY(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::worldCentreY); }

bool GV_PhySpeed(QXObjectBase* o, int32_t, RValue* r)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    if (!ReadBodyInWorld(Inst(o), &s, &world)) return Undefined(r);
    const float steps = StepsPerSecond();
    const float scale = WorldScale(world);
    const float vx = s.linearVelocityX / scale / steps;
    const float vy = s.linearVelocityY / scale / steps;
    return Real(r, std::sqrt(vx * vx + vy * vy));
}

bool GV_PhyDynamic(QXObjectBase* o, int32_t, RValue* r) { return BodyTypeIs(o, r, 2); }

bool GV_PhyKinematic(QXObjectBase* o, int32_t, RValue* r) { return BodyTypeIs(o, r, 1); }

bool GV_PhySleeping(QXObjectBase* o, int32_t, RValue* r)
{
    PhysicsBodyState s;
    if (!ReadBody(Inst(o), &s)) return Undefined(r);
    return Real(r, s.awake ? 0.0 : 1.0);
}

bool GV_PhyPositionXprevious(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::xPrevious); }

bool GV_PhyPositionYprevious(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::yPrevious); }

bool GV_PhyCollisionPoints(QXObjectBase* o, int32_t, RValue* r)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    CInstance* instance = Inst(o);
    if (!ReadBodyInWorld(instance, &s, &world)) return Undefined(r);
    return Real(r, ContactCount(world, instance));
}

// x or y of a contact point or normal; without such a point the result is
// left as it was.
bool ContactCoordinate(QXObjectBase* o, int32_t index, RValue* r, Contact contact, Axis axis)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    CInstance* instance = Inst(o);
    if (!ReadBodyInWorld(instance, &s, &world)) return Undefined(r);
    float x = 0.0f;
    float y = 0.0f;
    if (ContactOf(world, instance, index, contact, &x, &y)) Real(r, axis == Axis::X ? x : y);
    return true;
}

bool GV_PhyCollisionX(QXObjectBase* o, int32_t i, RValue* r) { return ContactCoordinate(o, i, r, Contact::Point, Axis::X); }
bool GV_PhyCollisionY(QXObjectBase* o, int32_t i, RValue* r) { return ContactCoordinate(o, i, r, Contact::Point, Axis::Y); }
bool GV_PhyColNormalX(QXObjectBase* o, int32_t i, RValue* r) { return ContactCoordinate(o, i, r, Contact::Normal, Axis::X); }
bool GV_PhyColNormalY(QXObjectBase* o, int32_t i, RValue* r) { return ContactCoordinate(o, i, r, Contact::Normal, Axis::Y); }

} // namespace

const BuiltinVariableRow kPhysicsVariables[28] = {
    {"phy_rotation", GV_PhyRotation, SV_PhyRotation},
    {"phy_position_x", GV_PhyPositionX, SV_PhyPositionX},
    {"phy_position_y", GV_PhyPositionY, SV_PhyPositionY},
    {"phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity},
    {"phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX},
    {"phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY},
    {"phy_speed_x", GV_PhySpeedX, SV_PhySpeedX},
    {"phy_speed_y", GV_PhySpeedY, SV_PhySpeedY},
    {"phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping},
    {"phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping},
    {"phy_bullet", GV_PhyBullet, SV_PhyBullet},
    {"phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation},
    {"phy_active", GV_PhyActive, SV_PhyActive},
    {"phy_mass", GV_PhyMass, nullptr},
    {"phy_inertia", GV_PhyInertia, nullptr},
    {"phy_com_x", GV_PhyComX, nullptr},
    {"phy_com_y", GV_PhyComY, nullptr},
    {"phy_speed", GV_PhySpeed, nullptr},
    {"phy_dynamic", GV_PhyDynamic, nullptr},
    {"phy_kinematic", GV_PhyKinematic, nullptr},
    {"phy_sleeping", GV_PhySleeping, nullptr},
    {"phy_position_xprevious", GV_PhyPositionXprevious, nullptr},
    {"phy_position_yprevious", GV_PhyPositionYprevious, nullptr},
    {"phy_collision_points", GV_PhyCollisionPoints, nullptr},
    {"phy_collision_x", GV_PhyCollisionX, nullptr},
    {"phy_collision_y", GV_PhyCollisionY, nullptr},
    {"phy_col_normal_x", GV_PhyColNormalX, nullptr},
    {"phy_col_normal_y", GV_PhyColNormalY, nullptr},
};

} // namespace instance_variables

#if defined(ENGINE_TESTING_HOOKS)
void InstanceVariables_TestSetPhysics(PhysicsBodyStandIn* standIn)
{
    instance_variables::g_standIn = standIn;
}
#endif
