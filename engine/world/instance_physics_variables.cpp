// The phy_ per-instance variables: reads and writes of an instance's physics
// body through the physics services, in pixels and degrees.
#include <cmath>

#include "engine/core/error.h"
#include "engine/world/instance_variable_support.h"
#include "engine/world/instance_variables.h"

namespace instance_variables {
namespace {

constexpr float kPi = 3.1415927f;
constexpr double kDefaultStepsPerSecond = 30.0;

bool FlagAbove(double value)
{
    return value > 0.5;
}

// ---- Physics support ------------------------------------------------------

const InstanceVariableServices& Services()
{
    return g_InstanceVariableServices;
}

CPhysicsWorld* CurrentWorld()
{
    return g_RunRoom ? g_RunRoom->physicsWorld : nullptr;
}

float WorldScale(const CPhysicsWorld* world)
{
    return Services().worldScale ? Services().worldScale(world) : 1.0f;
}

float StepsPerSecond()
{
    return float(Services().stepsPerSecond ? Services().stepsPerSecond() : kDefaultStepsPerSecond);
}

// The body's state; false without a body (or without a way to read it).
bool ReadBody(const CInstance* instance, PhysicsBodyState* state)
{
    *state = PhysicsBodyState{};
    if (!instance->physicsObject || !Services().readBody) return false;
    Services().readBody(instance->physicsObject, state);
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
        if (Services().setPosition) {
            Services().setPosition(body, axis == Axis::X ? metres : s.x, axis == Axis::Y ? metres : s.y);
        }
    });
}

// perStep: the value is per step (phy_speed_), else per second.
bool SetBodyVelocity(QXObjectBase* object, const RValue* value, Axis axis, bool perStep)
{
    return SetInWorld(object, value, [axis, perStep](CPhysicsObject* body, const PhysicsBodyState& s, float velocity) {
        if (perStep) velocity *= StepsPerSecond();
        if (Services().setLinearVelocity) {
            Services().setLinearVelocity(body, axis == Axis::X ? velocity : s.linearVelocityX,
                                         axis == Axis::Y ? velocity : s.linearVelocityY);
        }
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

using RealSetter = void (*)(CPhysicsObject* body, float value);
using FlagSetter = void (*)(CPhysicsObject* body, bool on);

// A setter handing the real to one body service (nothing while it is unset).
bool SetBodyReal(QXObjectBase* object, const RValue* value, RealSetter InstanceVariableServices::*setter)
{
    return SetOnBody(object, value, [setter](CPhysicsObject* body, double v) {
        if (const RealSetter set = Services().*setter) set(body, float(v));
    });
}

// A setter handing "value > 0.5" to one body service.
bool SetBodyFlag(QXObjectBase* object, const RValue* value, FlagSetter InstanceVariableServices::*setter)
{
    return SetOnBody(object, value, [setter](CPhysicsObject* body, double v) {
        if (const FlagSetter set = Services().*setter) set(body, FlagAbove(v));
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
    return SetBodyReal(o, v, &InstanceVariableServices::setRotation);
}

bool GV_PhyPositionX(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::x); }

bool GV_PhyPositionY(QXObjectBase* o, int32_t, RValue* r) { return BodyPixels(o, r, &PhysicsBodyState::y); }

bool SV_PhyPositionX(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyPosition(o, v, Axis::X); }
bool SV_PhyPositionY(QXObjectBase* o, int32_t, const RValue* v) { return SetBodyPosition(o, v, Axis::Y); }

bool GV_PhyAngularVelocity(QXObjectBase* o, int32_t, RValue* r) { return BodyDegrees(o, r, &PhysicsBodyState::angularVelocity); }

bool SV_PhyAngularVelocity(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &InstanceVariableServices::setAngularVelocity);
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
    return SetBodyReal(o, v, &InstanceVariableServices::setAngularDamping);
}

bool GV_PhyLinearDamping(QXObjectBase* o, int32_t, RValue* r) { return BodyReal(o, r, &PhysicsBodyState::linearDamping); }

bool SV_PhyLinearDamping(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyReal(o, v, &InstanceVariableServices::setLinearDamping);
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
    return SetBodyFlag(o, v, &InstanceVariableServices::setBullet);
}

bool SV_PhyFixedRotation(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyFlag(o, v, &InstanceVariableServices::setFixedRotation);
}

bool SV_PhyActive(QXObjectBase* o, int32_t, const RValue* v)
{
    return SetBodyFlag(o, v, &InstanceVariableServices::setActive);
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
    const auto count = Services().collisionPointCount;
    return Real(r, count ? count(world, instance) : 0);
}

using ContactQuery = bool (*)(CPhysicsWorld*, CInstance*, int32_t, float*, float*);

// x or y of a contact point or normal; without such a point the result is
// left as it was.
bool ContactCoordinate(QXObjectBase* o, int32_t index, RValue* r, ContactQuery query, Axis axis)
{
    PhysicsBodyState s;
    CPhysicsWorld* world;
    CInstance* instance = Inst(o);
    if (!ReadBodyInWorld(instance, &s, &world)) return Undefined(r);
    float x = 0.0f;
    float y = 0.0f;
    if (query && query(world, instance, index, &x, &y)) Real(r, axis == Axis::X ? x : y);
    return true;
}

bool GV_PhyCollisionX(QXObjectBase* o, int32_t i, RValue* r)
{
    return ContactCoordinate(o, i, r, Services().collisionPoint, Axis::X);
}
bool GV_PhyCollisionY(QXObjectBase* o, int32_t i, RValue* r)
{
    return ContactCoordinate(o, i, r, Services().collisionPoint, Axis::Y);
}
bool GV_PhyColNormalX(QXObjectBase* o, int32_t i, RValue* r)
{
    return ContactCoordinate(o, i, r, Services().collisionNormal, Axis::X);
}
bool GV_PhyColNormalY(QXObjectBase* o, int32_t i, RValue* r)
{
    return ContactCoordinate(o, i, r, Services().collisionNormal, Axis::Y);
}

} // namespace

const InstanceVariableEntry kPhysicsVariables[28] = {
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
