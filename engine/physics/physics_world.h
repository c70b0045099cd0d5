// The physics world of a room and the bodies of its instances, over Box2D.
// A room owns at most one CPhysicsWorld; an instance whose object uses
// physics owns one CPhysicsObject in its room's world. The wrapper converts
// between the engine's pixels and degrees and the library's metres and
// radians (a length in metres is pixels x the world's scale).
// The physics world is not built yet: no world is ever made (Create answers
// null after its report), so no body exists and rooms move their instances
// with the ordinary motion phase. CPhysicsFixture is built: the shape and
// properties from which a world makes a body. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/world/object_def.h"

class CInstance;
struct CRoom;

// The shape and properties from which a world makes a body; it only
// records what it is given.
class CPhysicsFixture {
public:
    enum class Shape { None, Polygon, Circle };

    void SetPolygonShape();
    void AddPoint(float px, float py);
    void SetCircleShape(float radius);

    Shape shape = Shape::None;
    std::vector<PhysicsPoint> points;
    float radius = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    uint8_t awake = 1;
    bool kinematic = false;
    float friction = 0.0f;
    float restitution = 0.0f;
    float density = 0.0f;
    uint8_t sensor = 0;
    int16_t collisionGroup = 0;
};
CPhysicsFixture* PhysicsFixture_Create();
void PhysicsFixture_Delete(CPhysicsFixture* fixture);

// What the phy_ variables read of a body. Positions and velocities are in
// metres, angles in radians, the centre of mass both local and in world
// coordinates.
struct PhysicsBodyState {
    float x, y;
    float xPrevious, yPrevious;
    float angle;
    float linearVelocityX, linearVelocityY;
    float angularVelocity; // radians per second
    float linearDamping, angularDamping;
    float mass;
    float inertia; // rotational inertia about the centre of mass
    float localCentreX, localCentreY;
    float worldCentreX, worldCentreY;
    int32_t bodyType; // 0 static, 1 kinematic, 2 dynamic
    bool awake, bullet, fixedRotation, active;
};

// One instance's body.
class CPhysicsObject {
public:
    void ReadState(PhysicsBodyState* out) const;
    void SetRotation(float degrees);
    void SetPosition(float x, float y); // metres
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearDamping(float value);
    void SetAngularDamping(float value);
    void SetBullet(bool on);
    void SetFixedRotation(bool on);
    void SetActive(bool on);
};

class CPhysicsWorld {
public:
    // The world of a room whose settings enable physics; null when none.
    static CPhysicsWorld* Create(const CRoom& room);
    // An empty world with this one's settings (a room copy).
    CPhysicsWorld* Clone() const;
    static void Free(CPhysicsWorld* world);

    float Scale() const; // metres per pixel
    // One game step of the world at the given steps per second; it moves
    // the instances of physics objects.
    void Update(int32_t stepsPerSecond, bool anyOnPath);
    // The body made for instance from fixture at a pixel offset; null when
    // none was made.
    CPhysicsObject* BindFixture(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // Destroys the instance's body (instance->physicsObject).
    void DestroyBody(CInstance* instance);
    // The contact points of the collision event running for instance.
    int32_t CollisionPointCount(CInstance* instance) const;
    bool CollisionPoint(CInstance* instance, int32_t index, float* x, float* y) const;
    bool CollisionNormal(CInstance* instance, int32_t index, float* x, float* y) const;
};
