// The base of every collected sequence object (sequences, instances, tracks,
// keyframe stores, keyframes, keys, curves and evaluation nodes): the object
// kinds 8 to 18, the process-wide change-stamp counter behind cached samples,
// the two ownership regimes (collector in use: the collector frees children;
// off: each owner deletes what it owns), the evaluation stack and the packed
// colour components. Every object is registered with the collector when made
// and freed by it on the main thread. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object/builtin_class.h"
#include "engine/object/object_base.h"

// The counter: 1 at start, raised by every construction and MarkChanged.
// 64-bit, so that a counter that only grows never overflows.
int64_t SequenceStamp_Counter();

// True while the collector frees collected children (the regime of every
// owner's destructor).
bool Sequence_CollectorInUse();

class CSequenceBaseClass : public QXObjectBase {
public:
    ~CSequenceBaseClass() override;

    // Raises changeStamp to the newest stamp found below the object; the
    // base has nothing below it.
    virtual void UpdateChangeStamp();
    // Refreshes the subtree once per counter value, then: stamp < changeStamp.
    virtual bool HasChangedSince(int64_t stamp);
    // changeStamp = the counter, then the counter moves on.
    virtual void MarkChanged();

    // Collector frees: PreFree (tables let go of the object), the properties
    // emptied, then the object deleted.
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    int64_t changeStamp;
    int64_t refreshStamp;

protected:
    // Registered, stamped with the collector's generation and with the
    // counter (which then moves on); kind is the object kind.
    explicit CSequenceBaseClass(int32_t objectKind);
};

// The script view of one sequence class: its class name, its prototype's
// class name and the accessors its prototype carries. The prototype is made
// on first use and shared by every object of the class.
struct SequenceScriptClass {
    const char* className;
    const char* prototypeName;
    const ObjectAccessorEntry* accessors;
    int32_t accessorCount;
    QXObjectBase* prototype; // made on first use
};
void SequenceObject_SetupClass(QXObjectBase* object, SequenceScriptClass* scriptClass);

// An owned UTF-8 copy that may be absent (null), as the names and texts of
// the sequence objects are.
class SequenceText {
public:
    SequenceText() = default;
    explicit SequenceText(const char* text) { Set(text); }
    void Set(const char* text);
    const char* Get() const { return m_text.get(); }
    explicit operator bool() const { return m_text != nullptr; }

private:
    std::unique_ptr<char[]> m_text;
};

// Component n of a packed colour (red bits 0-7, green 8-15, blue 16-23,
// alpha 24-31) in 0..1: 0 alpha, 1 red, 2 green, 3 blue, any other n 0.
float ColourComponent(uint32_t colour, int32_t n);
// The low 8 bits of a colour channel value already scaled to 0..255,
// truncated; NaN and values outside the 32-bit range give 0.
uint32_t ColourByte(double value);

// The sequences, tracks, keyframes and keys being evaluated, outermost
// first. Pop on an empty stack does nothing; GetPath copies the stack.
void SequenceStack_Push(QXObjectBase* object);
void SequenceStack_Pop();
std::vector<QXObjectBase*> SequenceStack_GetPath();
int32_t SequenceStack_Depth();
