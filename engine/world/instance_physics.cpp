// An instance's physics body: a fixture built from its object's physics
// shape and properties, scaled to metres and by the image scales, handed to
// the room's physics world. The fixture lives only for the call. The body
// is destroyed through the running room's world.
#include <cmath>
#include <memory>

#include "engine/core/console.h"
#include "engine/assets/sprite_table.h"
#include "engine/core/error.h"
#include "engine/physics/physics_world.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kShapeCircle = 0;
constexpr int32_t kShapePolygon = 1;
constexpr int32_t kShapePolygonToo = 2; // the second polygon kind is built the same way
constexpr float kCircleScaleTolerance = 0.0001f;

struct FixtureDeleter {
    void operator()(CPhysicsFixture* fixture) const { PhysicsFixture_Delete(fixture); }
};

} // namespace

bool CInstance::BuildPhysicsFixture(float metresPerPixel, CPhysicsFixture* fixture, float* offsetX,
                                    float* offsetY) const
{
    const CObjectDef& def = *objectDef;
    const char* name = def.name ? def.name : "<undefined>";
    const float s = metresPerPixel;
    const std::vector<PhysicsPoint>& points = def.physicsShapePoints;
    if (points.empty()) {
        g_OutputConsole.Output("Physics data with no vertices found, ignoring\n");
        return false;
    }

    *offsetX = 0.0f;
    *offsetY = 0.0f;
    switch (def.physicsShapeKind) {
    case kShapePolygon:
    case kShapePolygonToo: {
        fixture->SetPolygonShape();
        // A mirrored instance adds the points backwards to keep the winding.
        const bool mirrored = imageXScale * imageYScale < 0.0f;
        const size_t count = points.size();
        for (size_t k = 0; k < count; ++k) {
            const PhysicsPoint& p = points[mirrored ? count - 1 - k : k];
            fixture->AddPoint(p.x * s * imageXScale, p.y * s * imageYScale);
        }
        break;
    }
    case kShapeCircle: {
        if (points.size() < 2) {
            Error_Raise("Corrupt shape data for %s\n", name);
            return false;
        }
        float d = imageXScale;
        if (std::fabs(imageXScale - imageYScale) >= kCircleScaleTolerance) {
            Error_Raise("Image scale for physics object using circle collision should not vary across axes: %s\n",
                        name);
            d = 1.0f;
        }
        // A mirrored circle (both scales negative) keeps a positive radius.
        fixture->SetCircleShape(std::fabs(points[1].x * s * d));
        *offsetX = -points[0].x * d;
        *offsetY = -points[0].y * d;
        break;
    }
    default:
        break;
    }

    fixture->linearDamping = def.physicsLinearDamping;
    fixture->angularDamping = def.physicsAngularDamping;
    fixture->sensor = def.physicsSensor ? 1 : 0;
    fixture->collisionGroup = int16_t(def.physicsGroup);
    fixture->density = def.physicsDensity;
    fixture->restitution = def.physicsRestitution;
    fixture->friction = def.physicsFriction;
    fixture->awake = def.physicsStartAwake ? 1 : 0;
    if (def.physicsKinematic) fixture->kinematic = true;
    return true;
}

bool CInstance::CreatePhysicsBody(CRoom* room)
{
    if (!objectDef || !objectDef->usesPhysics) return false;
    if (!Sprite_Exists(spriteIndex) || !room || !room->physicsWorld) return false;
    // Freed on every way out, a raised error included.
    const std::unique_ptr<CPhysicsFixture, FixtureDeleter> fixture(PhysicsFixture_Create());
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (!BuildPhysicsFixture(room->physicsWorld->Scale(), fixture.get(), &offsetX, &offsetY)) return false;
    CPhysicsObject* body = room->physicsWorld->BindFixture(fixture.get(), this, offsetX, offsetY);
    if (body) physicsObject = body;
    return body != nullptr;
}

void CInstance::DestroyPhysicsObject()
{
    if (!physicsObject) return;
    // A body exists only in a world, the running room's.
    if (g_RunRoom && g_RunRoom->physicsWorld) g_RunRoom->physicsWorld->DestroyBody(this);
    physicsObject = nullptr;
}

void CInstance::RecreatePhysicsBody(CRoom* room)
{
    DestroyPhysicsObject();
    if (objectDef && objectDef->usesPhysics) CreatePhysicsBody(room);
}
