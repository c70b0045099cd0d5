// The collected object base of every script object (structs, instances,
// arrays, method values, weak references, containers, resource proxies).
// Properties live in pooled 16-byte cells reached through a map keyed by
// variable id, or in a direct slot array; a cell never moves, so callers may
// keep its address. Reads fall back to the direct prototype only; writes make
// an own property. An object owns its map, cells, slots and weak-reference
// list, never its prototype or the objects its values name. Main thread only,
// except the deferred freeing forms run by the collector thread.
#pragma once

#include <cstdint>

#include "engine/core/hash_map.h"
#include "engine/core/rvalue.h"
#include "engine/object/property_object.h"

class QXObjectBase;
class CWeakRef;
struct GC_DeferredList;

using PropertyMap = CHashMap<int32_t, RValue*>;

// Property hooks: a null hook sends the request on to the prototype's hook.
using GetOwnPropertyHook = void (*)(QXObjectBase* object, RValue* out, const char* name);
using DefineOwnPropertyHook = int32_t (*)(QXObjectBase* object, const char* name, RValue* value, bool throwFlag);
using DeletePropertyHook = void (*)(QXObjectBase* object, RValue* out, const char* name, bool throwFlag);

// Object flags.
constexpr uint32_t OBJFLAG_EXTENSIBLE = 1;
constexpr uint32_t OBJFLAG_DISPOSED = 2; // its "dispose" method has run
constexpr uint32_t OBJFLAG_CONSTRUCTOR = 4; // method values: the method is a constructor
constexpr uint32_t OBJFLAG_GRAY = 16; // waiting on the collector's gray list

// Object kinds; they select the free pool and a few special rules.
enum ObjectKind : int32_t {
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
    // The sequence objects (engine/sequence/sequence_object.h); 17 is unused.
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIM_CURVE = 11,
    OBJECT_KIND_ANIM_CURVE_CHANNEL = 12,
    OBJECT_KIND_CURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_SEQUENCE_EVAL_NODE = 18,
    OBJECT_KIND_NINESLICE = 20,
};
constexpr bool ObjectKind_IsSequence(int32_t kind)
{
    return kind >= OBJECT_KIND_SEQUENCE && kind <= OBJECT_KIND_SEQUENCE_EVAL_NODE;
}
constexpr int32_t OBJECT_KIND_COUNT = 21;

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual RValue* GetVarRef(int32_t id) = 0;
    virtual RValue* GetVarRefForWrite(int32_t id) = 0;
};

class QXObjectBase : public CInstanceBase {
public:
    // Not registered with the collector: subclass constructors (and
    // QXObjectBase_Alloc) register the object and stamp its generation.
    QXObjectBase(int32_t slotCount, int32_t initialKind);
    ~QXObjectBase() override;
    QXObjectBase(const QXObjectBase&) = delete;
    QXObjectBase& operator=(const QXObjectBase&) = delete;

    // Never null. Own map, then the direct prototype's map (that cell itself
    // is returned), else a new own cell of initialKind.
    RValue* GetVarRef(int32_t id) override;
    // Never null and never a prototype's cell: a missing own property is
    // created, as a counted copy of the direct prototype's value when it has one.
    RValue* GetVarRefForWrite(int32_t id) override;

    // Collector side: bitmap has one bit per table slot, bitCount valid bits.
    // Mark answers whether the object was newly marked and queues its children.
    virtual bool Mark(uint32_t* bitmap, int32_t bitCount);
    virtual bool MarkSelf(uint32_t* bitmap, int32_t bitCount);
    virtual bool MarkChildren(uint32_t* bitmap, int32_t bitCount);
    // Empties the object (deferred: drain the map entry by entry); the object
    // itself stays allocated for its pool. Subclasses that are not pooled
    // delete themselves here.
    virtual void Free(bool deferred);
    // The collector thread's Free: strings and arrays go to list untouched.
    virtual void FreeDeferred(bool deferred, GC_DeferredList* list);
    // Detaches what points at the object from outside (weak references).
    virtual void PreFree();

    // Own property by id, without the prototype; FindSlot answers null.
    RValue* FindOrAddSlot(int32_t id);
    RValue* FindSlot(int32_t id);
    // The slot of id when the slot array covers it, else the map cell
    // (created, or null for GetSlotDirect).
    RValue* GetSlot(int32_t id);
    RValue* GetSlotDirect(int32_t id);
    bool IsExtensible() const { return (flags & OBJFLAG_EXTENSIBLE) != 0; }

    // By name; FindSlotByName gives null and HasProperty false for a name
    // that has no variable id. HasProperty looks at the own map only and
    // counts an unset cell as absent.
    RValue* GetSlotByName(const char* name);
    RValue* FindSlotByName(const char* name);
    bool HasProperty(const char* name);

    // Named adds; each does nothing on an object that is not extensible.
    void AddString(const char* name, const char* text, int32_t attribute);
    int32_t AddValue(const char* name, const RValue& value, int32_t attribute);
    void AddInt(const char* name, int32_t value, int32_t attribute);
    void AddReal(const char* name, double value, int32_t attribute);
    void AddObject(const char* name, QXObjectBase* object, int32_t attribute);
    void AddPointer(const char* name, void* pointer, int32_t attribute);
    void AddBool(const char* name, bool value, int32_t attribute);
    // A native accessor property ("Property" object), extensible or not.
    // Static accessors have no owner and run on the self they are called with.
    void AddAccessor(const char* name, bool isStatic, PropertyRoutine getter, PropertyRoutine setter,
                     int32_t attribute);

    // A new map holding counted copies of every property of source, in the
    // source's entry order; the slot array is not copied.
    void CopyProperties(QXObjectBase* source);

    // Empties the object before it is freed or pooled. With a list (the
    // collector thread) strings and arrays are handed to it untouched.
    void Clear(bool deferred, GC_DeferredList* list);

    // The weak references that name this object.
    void AddWeakRef(CWeakRef* weakRef);
    void RemoveWeakRef(CWeakRef* weakRef);

    RValue* slots;
    QXObjectBase* nextLink; // next object in this kind's free pool
    QXObjectBase* outerLink; // enclosing scope of an interpreter locals object
    QXObjectBase* prototype;
    void* regexCode;
    void* regexExtra;
    const char* className; // not owned; null for plain structs
    GetOwnPropertyHook getOwnPropertyHook;
    DeletePropertyHook deletePropertyHook;
    DefineOwnPropertyHook defineOwnPropertyHook;
    PropertyMap* propertyMap; // created on first use with capacity 8
    CWeakRef** weakRefs;
    uint32_t weakRefCount;
    uint32_t slotCount;
    uint32_t flags;
    uint32_t slotCapacity;
    uint32_t visitMark; // recursion guard of the text forms
    uint32_t gcMark; // collection number of the last mark
    int32_t gcGeneration; // 0 youngest
    int32_t gcCreationCycle;
    int32_t tableSlot; // -1 when not in the object table
    int32_t kind;
    int32_t initialKind; // value kind of new cells and slots

private:
    PropertyMap* EnsureMap();
    // The value a named add writes into, or null when the object is closed.
    RValue* AddTarget(const char* name);
};

// Makes plain objects of kinds 0 to 4, reusing the kind's free pool. The
// object comes back registered, stamped, extensible and clean (no hooks,
// class name, prototype, regex or links from an earlier use).
QXObjectBase* QXObjectBase_Alloc(int32_t slotCount, int32_t initialKind, int32_t kind, bool withSlots);

