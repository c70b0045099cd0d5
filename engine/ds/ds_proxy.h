// DS_GCProxy: the collected object that stands for one data structure, so
// that the collector sees the arrays, structs, methods and accessors it
// holds. A container gets its proxy just before the first such value is
// stored (or when it copies a source that has one) and keeps it until its
// next clear or its destruction; the proxy is a collector root while
// attached and, once detached (kind -1, out of the root set, the container's
// pointer cleared), marks nothing and is freed by the collector. The proxy
// never owns its container. Main thread, or under "DsMutex".
#pragma once

#include <cstdint>

#include "engine/object/object_base.h"

class DS_GCProxy : public QXObjectBase {
public:
    // Hands every value the structure holds to visit (the mark queues them).
    using VisitValues = void (*)(const void* structure, void (*visit)(const RValue& value));

    // Registered, stamped, object kind 7 and a collector root. owner is the
    // container's proxy field; a proxy freed while still attached clears it.
    DS_GCProxy(int32_t structureKind, const void* structure, VisitValues visitValues, DS_GCProxy** owner);
    ~DS_GCProxy() override;

    // Newly marked and attached: every value of the structure is queued.
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Empties and deletes the proxy.
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    bool IsAttached() const { return structureKind != -1; }

    int32_t structureKind; // DS_Type, -1 once detached
    const void* structure;
    VisitValues visitValues;
    DS_GCProxy** owner;
};

// The container's proxy, created when *proxy is null (proxy is the owner).
DS_GCProxy* DS_EnsureProxy(DS_GCProxy** proxy, int32_t structureKind, const void* structure,
                           DS_GCProxy::VisitValues visitValues);
// Detaches *proxy (if any) and clears the pointer; the collector frees it.
void DS_DetachProxy(DS_GCProxy** proxy);

// One container store: the proxy made first when the value needs one, then
// the counted copy (DS_StoreValue) between push and pop of it.
void DS_StoreWithProxy(DS_GCProxy** proxy, int32_t structureKind, const void* structure,
                       DS_GCProxy::VisitValues visitValues, RValue* slot, const RValue& value);

// Pushes a proxy (null allowed) on the GC context stack for the stores of
// one operation and pops it on scope exit, also when an error unwinds.
class DS_ProxyScope {
public:
    explicit DS_ProxyScope(DS_GCProxy* proxy);
    ~DS_ProxyScope();
    DS_ProxyScope(const DS_ProxyScope&) = delete;
    DS_ProxyScope& operator=(const DS_ProxyScope&) = delete;
};
