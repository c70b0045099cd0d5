// What the object-definition loader shares inside the world library: the
// registry walk in registry order, the event pool and definition factory,
// and the internal object's index. Not for use outside engine/world. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/world/object_def.h"

// Calls f(index, def) for every definition in registry order (bucket by
// bucket, each bucket in insertion order). f must not add or remove
// definitions.
template <typename F>
void Object_ForEach(F f)
{
    CHash<CObjectDef>& table = Object_GetTable();
    for (int32_t b = 0; b <= table.mask; ++b) {
        for (CHash<CObjectDef>::Node* n = table.buckets[b].head; n; n = n->next) f(n->key, n->value);
    }
}

// A new event owned by the pool (freed by Object_FreeAll).
CEvent* Event_Create(int32_t owner);
// A reset, registry-owned definition registered under index.
CObjectDef* Object_NewDefinition(int32_t index);
void Object_SetInternalIndex(int32_t index);
