// The OBJT reader: one object record per entry of the chunk's offset list,
// laid out by the header's format version (physics block from version 6,
// friction, awake and kinematic from version 9), each with its event table.
// Every count and offset goes through the bounds-checked reader, so a bad
// record faults the chunk instead of overrunning the file.
#include <cstdint>

#include "engine/core/console.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"

namespace {

constexpr const char* kParentCycle = "Creating a cycle in the parent relation.";

// Bits 28-30 of a stored sprite value mark a plain value (such as -1);
// otherwise bit 31 is a marker over the index.
int32_t SpriteFromStored(uint32_t stored)
{
    if ((stored & 0x70000000u) == 0) return int32_t(stored & 0x7FFFFFFFu);
    return int32_t(stored);
}

void ReadPhysics(ChunkReader& record, CObjectDef* def, uint8_t version)
{
    def->usesPhysics = record.ReadU32() != 0;
    def->physicsSensor = record.ReadU32() != 0;
    def->physicsShapeKind = record.ReadI32();
    def->physicsDensity = record.ReadF32();
    def->physicsRestitution = record.ReadF32();
    def->physicsGroup = record.ReadI32();
    def->physicsLinearDamping = record.ReadF32();
    def->physicsAngularDamping = record.ReadF32();
    const uint32_t vertexCount = record.ReadU32();
    if (version >= 9) {
        def->physicsFriction = record.ReadF32();
        def->physicsStartAwake = record.ReadU32() != 0;
        def->physicsKinematic = record.ReadU32() != 0;
    }
    if (!record.CheckCount(vertexCount, 8)) return;
    def->physicsShapePoints.resize(vertexCount);
    for (PhysicsPoint& point : def->physicsShapePoints) {
        point.x = record.ReadF32();
        point.y = record.ReadF32();
    }
}

// Event table: int32 type count, then per type the offset of its list
// {int32 count, entry offsets}; an entry is {int32 subtype, action list}.
void ReadEvents(ChunkReader& record, CObjectDef* def)
{
    const uint32_t typeCount = record.ReadU32();
    if (!record.CheckCount(typeCount, 4)) return;
    for (uint32_t type = 0; type < typeCount && !record.Failed(); ++type) {
        ChunkReader list = record.At(record.ReadU32());
        const uint32_t count = list.ReadU32();
        if (!list.CheckCount(count, 4)) return;
        for (uint32_t i = 0; i < count && !list.Failed(); ++i) {
            ChunkReader entry = list.At(list.ReadU32());
            const int32_t subtype = entry.ReadI32();
            CEvent* event = Event_Create(def->objectIndex);
            if (!event->Load(entry)) return;
            def->events.Insert(Event_Key(int32_t(type), subtype), event);
        }
    }
}

void ReadRecord(ChunkReader& record, CObjectDef* def, uint8_t version)
{
    def->SetName(record.ReadStringField());
    def->spriteIndex = SpriteFromStored(record.ReadU32());
    const bool visible = record.ReadU32() != 0;
    const bool solid = record.ReadU32() != 0;
    def->depth = record.ReadI32();
    const bool persistent = record.ReadU32() != 0;
    def->parentIndex = record.ReadI32();
    def->maskIndex = record.ReadI32();
    def->flags &= ~(OBJDEF_SOLID | OBJDEF_VISIBLE | OBJDEF_PERSISTENT);
    if (solid) def->flags |= OBJDEF_SOLID;
    if (visible) def->flags |= OBJDEF_VISIBLE;
    if (persistent) def->flags |= OBJDEF_PERSISTENT;
    if (version >= 6) ReadPhysics(record, def, version);
    if (record.Failed()) return;
    ReadEvents(record, def);
}

} // namespace

void Object_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    Object_SetCount(int32_t(count));
    const uint8_t version = g_GameHeader.formatVersion;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        CObjectDef* def = Object_NewDefinition(int32_t(i));
        ChunkReader record = chunk.At(offset);
        ReadRecord(record, def, version);
    }
    if (chunk.Failed()) return;

    int32_t cycle = -1;
    if (!Object_LinkParents(&cycle)) {
        const CObjectDef* def = Object_GetDef(cycle);
        g_ErrorConsole.Output("Object %s (%d): %s\n", def && def->name ? def->name : "<unnamed>", cycle,
                              kParentCycle);
        chunk.Fail(kParentCycle);
        return;
    }
    Object_SetInternalIndex(Object_CreateInternal());
}
