// Stand-ins for the services around game instances: object definitions and
// their instance lists, sprites with their precise masks, skeletons, paths,
// the collision tree, physics fixtures and the world, the running room, the
// step's pending lists, the profiler and the data-file values that instances
// read. Each is the least working form the instance
// code needs, kept small so that the world, room, sprite, physics and run
// subsystems can replace it. Tables and lists hold records they do not own.
// A null hook means its service does not exist yet: the call does nothing.
// Main thread only; everything here is plain global data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/world/instance_list.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class CPhysicsFixture;
class ChunkReader;
struct BoundingBox;
struct TPageEntry;

// Object definitions, their registry and instance lists (CObjectDef,
// PhysicsPoint, Object_GetDef, Object_AddInstance ...) live in the world's
// object_def.h; the registry core is defined in instance_services.cpp.
#include "engine/world/object_def.h"

constexpr int32_t SPRITE_COLLISION_BOX = 0;
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_ROTATED_RECT = 2;
constexpr int32_t SPRITE_KIND_SKELETON = 2;

struct CSkeletonData {
    int32_t durationFrames = 0; // frames of the animation on track 0
    // Stand-in for the bounding attachments: one box relative to the
    // instance's position (right and bottom inclusive), unscaled and
    // unrotated; none when hasBounds is unset.
    bool hasBounds = false;
    float boundsLeft = 0.0f;
    float boundsTop = 0.0f;
    float boundsRight = 0.0f;
    float boundsBottom = 0.0f;
};

// One key of a sprite sequence's frames track: the sequence time at which
// the frame starts and how long it lasts.
struct SpriteFrameKey {
    float start;
    float length;
};

// A sprite's sequence (stand-in): what the animation advance reads. When
// framesTrack is set the sequence has a frames track whose keys are the
// sprite's frameKeys, key k showing frame k.
struct CSpriteSequence {
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t playbackMode = 0; // 0 one-shot, 1 loop, 2 ping-pong
    float length = 0.0f;
    bool framesTrack = false;
};

// A sprite's nine-slice settings (SPRT record): the four border widths, the
// enabled flag and the tile modes of the left, top, right, bottom and centre.
struct CNineSliceData {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool enabled = false;
    int32_t tileModes[5] = {};
};

// A frame's rectangle inside the frame (right and bottom exclusive); all 0
// for a frame out of range.
struct SpriteFrameBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A frame's texture identifier: its texture-page entry, else a texture slot
// (-1 when there is none).
struct SpriteTexture {
    TPageEntry* entry = nullptr;
    int32_t slot = -1;
};

// The fields of a sprite that instances read. Bounding box and origin in
// pixels, right and bottom inclusive.
struct CSprite {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t bboxLeft = 0;
    int32_t bboxTop = 0;
    int32_t bboxRight = 0;
    int32_t bboxBottom = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t collisionKind = 0; // 0 box, 1 precise, 2 rotated rectangle
    int32_t spriteKind = 0; // 2 skeleton
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    const CSkeletonData* skeletonData = nullptr;
    // Keys of the sprite's frames track; none when it has no sequence.
    const SpriteFrameKey* frameKeys = nullptr;
    int32_t frameKeyCount = 0;
    // Null for a sprite whose frames do not come from a sequence.
    const CSpriteSequence* sequence = nullptr;
    // Stand-in collision mask: width x height bytes per frame, row-major,
    // nonzero solid; null means every pixel of the frame is solid.
    const uint8_t* mask = nullptr;

    // Resource fields, set by the sprite table and its SPRT reader
    // (engine/assets/sprite_table.h).
    int32_t index = -1;         // slot in the sprite table; -1 outside it
    const char* name = nullptr; // owned by the sprite table
    int32_t bboxMode = 0;       // 0 automatic, 1 full image, 2 manual
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t cullRadius = 0; // largest origin-to-corner distance, rounded up
    // One texture-page entry per frame (null entries allowed), pointing into
    // the game-data block; not owned. Drawn by engine/assets/sprite_draw.h.
    std::vector<TPageEntry*> frameEntries{};
    int32_t maskCount = 0; // masks in the record; mask holds frameCount of them
    // Owns the bytes mask points at when they came from a record; shared so
    // that copies of the sprite keep them alive.
    std::shared_ptr<const std::vector<uint8_t>> maskStorage{};
    std::shared_ptr<CNineSliceData> nineSlice{}; // null: none

    // Reads one SPRT record (engine/assets/sprt_chunk.cpp); false after a
    // fault of the reader.
    bool LoadFromChunk(ChunkReader& record);

    // Drawing (engine/assets/sprite_draw.cpp): the frame is floored and
    // wrapped into the frame count; each answers whether a quad was queued.
    bool Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha) const;
    bool DrawSimple(float frame, float x, float y) const;
    bool DrawPart(float frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha) const;
    bool DrawGeneral(float frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha) const;
    bool DrawPos(float frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) const;
    bool DrawStretched(float frame, float x, float y, float width, float height, uint32_t colour, float alpha) const;
    bool DrawTiled(float frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                   float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                   float alpha) const;
    bool DrawInstance(const CInstance* instance) const;
    bool DrawInstanceSimple(const CInstance* instance) const;
    SpriteFrameBounds GetFrameBounds(int32_t frame) const;
    SpriteTexture GetTexture(int32_t frame) const;

    // Precise tests (stand-in). The instance is placed by its image index,
    // box, rounded position, scales and angle; shapes are in whole pixels,
    // inclusive, and only pixels inside box are tested.
    bool CollisionPoint(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, int32_t px, int32_t py) const;
    bool CollisionRectangle(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale,
                            float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionEllipse(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionLine(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                       float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollisionInstance(float imageIndex, const BoundingBox& box, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, const CSprite* other, float otherImageIndex, const BoundingBox& otherBox,
                           int32_t otherX, int32_t otherY, float otherXScale, float otherYScale,
                           float otherAngle) const;
    // Whether the mask pixel under world pixel (px, py) is solid.
    bool SolidAt(float imageIndex, int32_t x, int32_t y, float xscale, float yscale, float angle, int32_t px,
                 int32_t py) const;
};

// The sprite table, by sprite index. Null when the slot is empty.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// Puts sprite (not owned) under index; null empties the slot.
void Sprite_Set(int32_t index, CSprite* sprite);

// An instance's skeletal animation state.
// The collision tests are stand-ins that test the shape against the
// data's bounds box placed at the position.
class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonData* data);
    void Copy(const CSkeletonInstance* source);
    int32_t GetDurationFrames(int32_t track) const;

    // False (box untouched) when the skeleton has no bounding attachments.
    bool ComputeBoundingBox(BoundingBox* box, float imageIndex, float x, float y, float xscale, float yscale,
                            float angle) const;
    bool CollisionPoint(float imageIndex, float x, float y, float xscale, float yscale, float angle, float px,
                        float py) const;
    bool CollisionRectangle(float imageIndex, float x, float y, float xscale, float yscale, float angle, float x1,
                            float y1, float x2, float y2) const;
    bool CollisionEllipse(float imageIndex, int32_t x, int32_t y, float xscale, float yscale, float angle,
                          const BoundingBox& rect) const;
    bool CollisionLine(float imageIndex, float x, float y, float xscale, float yscale, float angle, float x1,
                       float y1, float x2, float y2) const;
    bool CollisionSkeleton(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                           const CSkeletonInstance* other, float otherImageIndex, float otherX, float otherY,
                           float otherXScale, float otherYScale, float otherAngle) const;
    bool CollisionInstance(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                           const CSprite* sprite, float otherImageIndex, float otherX, float otherY,
                           float otherXScale, float otherYScale, float otherAngle) const;

    const CSkeletonData* data;
    float frame = 0.0f;
};

// value wrapped into [0, count); count > 0.
float Float_PositiveMod(float value, float count);

// An instance's bounding box, right and bottom inclusive.
struct BoundingBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A path (stand-in): its points joined by straight segments, open. Each
// point carries a speed factor in percent. Fractions are of the total length
// and clamp to [0, 1].
struct PathPoint {
    float x;
    float y;
    float speed; // percent
};

class CPath {
public:
    std::vector<PathPoint> points;

    float GetLength() const;
    // The point at fraction and its interpolated speed factor.
    void GetPosition(float fraction, float* x, float* y, float* speed) const;
    float GetX(float fraction) const;
    float GetY(float fraction) const;
};

// The path table, by path index. Null when the slot is empty.
CPath* Path_Get(int32_t index);
// Puts path (not owned) under index; null empties the slot.
void Path_Set(int32_t index, CPath* path);

// The collision tree's entry points. Enqueue answers nonzero when the
// instance was listed for a tree update.
int32_t Collision_Enqueue(CInstance* instance);
void Collision_Remove(CInstance* instance);
void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous);
// Set when the collision tree keeps every instance.
extern bool g_CollisionTrackAll;

// The running room (CRoom: its depth-ordered active list, deactivated list,
// settings and physics world) is the world's room.h; g_RunRoom is defined in
// instance_services.cpp because the instance code below the world uses it.
#include "engine/world/room.h"
extern CRoom* g_RunRoom; // null when no room runs

// The step's pending lists and the two flags that report changed instance
// lists; the run loop applies and clears them.
struct InstanceRunLists {
    std::vector<CInstance*> activationChanged;
    std::vector<CInstance*> depthChanged;
    std::vector<CInstance*> objectChanged;
    bool instanceListsChanged = false; // the deactivated list changed
    bool activeListsChanged = false;
    // Instances marked destroyed and not yet deleted.
    int32_t markedForDeletion = 0;
};
extern InstanceRunLists g_InstanceRunLists;
// Appends instance unless listed; answers its position.
int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance);
// Takes the instance off the three pending lists.
void Instance_RemoveFromRunLists(CInstance* instance);

// Values the data-file loader keeps.
struct DataFileSettings {
    int32_t format = 2; // header format field; 2 and up keep depth on an object change
    bool optionFlag = false; // header option bit 15: instances get accessor properties
    int32_t instanceVariableCount = 2; // slot count of new instances
};
extern DataFileSettings g_DataFileSettings;

// Copied into each new instance's creation stamp.
extern uint64_t g_EventPhaseCounter;

// Services that other subsystems install.
struct InstanceServices {
    int32_t (*collisionEnqueue)(CInstance* instance) = nullptr;
    void (*collisionRemove)(CInstance* instance) = nullptr;
    void (*collisionUpdate)(CInstance* instance, const BoundingBox& previous) = nullptr;
    // Destroys instance->physicsObject through the room's world.
    void (*destroyPhysicsObject)(CInstance* instance) = nullptr;
    // Gives the instance its body when its object uses physics.
    bool (*createPhysicsBody)(CInstance* instance, CRoom* room) = nullptr;
    // The physics world: metres per pixel (unset: 1), and the body it makes
    // for instance from fixture at a pixel offset (unset: no body).
    float (*physicsWorldScale)(const CPhysicsWorld* world) = nullptr;
    CPhysicsObject* (*physicsBindFixture)(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance,
                                          float offsetX, float offsetY) = nullptr;
    // The profiler span around a measured operation; called while set.
    void (*profilerPush)(int32_t kind, int32_t id) = nullptr;
    void (*profilerPop)() = nullptr;
    // Gives a new instance one accessor property per per-instance built-in
    // variable (header option bit 15).
    void (*addBuiltinAccessors)(CInstance* instance) = nullptr;
};
extern InstanceServices g_InstanceServices;

// The profiler kind of the engine's own sections.
constexpr int32_t kProfileKindEngine = 6;

// The profiler's section (kind, id) around a scope, closed on every exit;
// nothing while the profiler hooks are unset.
class ProfilerScope {
public:
    ProfilerScope(int32_t kind, int32_t id)
        : m_on(g_InstanceServices.profilerPush != nullptr && g_InstanceServices.profilerPop != nullptr)
    {
        if (m_on) g_InstanceServices.profilerPush(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_on) g_InstanceServices.profilerPop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_on;
};
