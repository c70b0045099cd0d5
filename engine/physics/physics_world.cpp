#include "engine/physics/physics_world.h"

#include "engine/core/not_built.h"
#include "engine/world/room.h"

namespace {

constexpr const char* kModule = "the physics world";

} // namespace

void CPhysicsFixture::SetPolygonShape()
{
    shape = Shape::Polygon;
    points.clear();
}

void CPhysicsFixture::AddPoint(float px, float py)
{
    points.push_back(PhysicsPoint{px, py});
}

void CPhysicsFixture::SetCircleShape(float r)
{
    shape = Shape::Circle;
    radius = r;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    return new CPhysicsFixture;
}

void PhysicsFixture_Delete(CPhysicsFixture* fixture)
{
    delete fixture;
}

// No world is ever made, so the members below are never reached with one;
// they report should that change before the world is built.

CPhysicsWorld* CPhysicsWorld::Create(const CRoom& room)
{
    if (room.physicsEnabled) NotBuilt_Report(kModule, "CPhysicsWorld::Create");
    return nullptr;
}

CPhysicsWorld* CPhysicsWorld::Clone() const
{
    NotBuilt_Report(kModule, "CPhysicsWorld::Clone");
    return nullptr;
}

void CPhysicsWorld::Free(CPhysicsWorld* world)
{
    if (world) NotBuilt_Report(kModule, "CPhysicsWorld::Free");
}

float CPhysicsWorld::Scale() const
{
    NotBuilt_Report(kModule, "CPhysicsWorld::Scale");
    return 1.0f;
}

void CPhysicsWorld::Update(int32_t, bool)
{
    NotBuilt_Report(kModule, "CPhysicsWorld::Update");
}

CPhysicsObject* CPhysicsWorld::BindFixture(CPhysicsFixture*, CInstance*, float, float)
{
    NotBuilt_Report(kModule, "CPhysicsWorld::BindFixture");
    return nullptr;
}

void CPhysicsWorld::DestroyBody(CInstance*)
{
    NotBuilt_Report(kModule, "CPhysicsWorld::DestroyBody");
}

int32_t CPhysicsWorld::CollisionPointCount(CInstance*) const
{
    NotBuilt_Report(kModule, "CPhysicsWorld::CollisionPointCount");
    return 0;
}

bool CPhysicsWorld::CollisionPoint(CInstance*, int32_t, float*, float*) const
{
    NotBuilt_Report(kModule, "CPhysicsWorld::CollisionPoint");
    return false;
}

bool CPhysicsWorld::CollisionNormal(CInstance*, int32_t, float*, float*) const
{
    NotBuilt_Report(kModule, "CPhysicsWorld::CollisionNormal");
    return false;
}

void CPhysicsObject::ReadState(PhysicsBodyState* out) const
{
    NotBuilt_Report(kModule, "CPhysicsObject::ReadState");
    *out = PhysicsBodyState{};
}

void CPhysicsObject::SetRotation(float) { NotBuilt_Report(kModule, "CPhysicsObject::SetRotation"); }
void CPhysicsObject::SetPosition(float, float) { NotBuilt_Report(kModule, "CPhysicsObject::SetPosition"); }
void CPhysicsObject::SetLinearVelocity(float, float) { NotBuilt_Report(kModule, "CPhysicsObject::SetLinearVelocity"); }
void CPhysicsObject::SetAngularVelocity(float) { NotBuilt_Report(kModule, "CPhysicsObject::SetAngularVelocity"); }
void CPhysicsObject::SetLinearDamping(float) { NotBuilt_Report(kModule, "CPhysicsObject::SetLinearDamping"); }
void CPhysicsObject::SetAngularDamping(float) { NotBuilt_Report(kModule, "CPhysicsObject::SetAngularDamping"); }
void CPhysicsObject::SetBullet(bool) { NotBuilt_Report(kModule, "CPhysicsObject::SetBullet"); }
void CPhysicsObject::SetFixedRotation(bool) { NotBuilt_Report(kModule, "CPhysicsObject::SetFixedRotation"); }
void CPhysicsObject::SetActive(bool) { NotBuilt_Report(kModule, "CPhysicsObject::SetActive"); }
