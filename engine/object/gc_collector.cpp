#include "engine/object/gc_collector.h"
#include "engine/object/vm_context.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/chash.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/thread.h"
#include "engine/core/timing.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_base.h"
#include "engine/object/object_free.h"
#include "engine/object/object_table.h"
#include "engine/object/property_cell.h"

namespace {

constexpr int64_t kDefaultBudget = 100; // microseconds of marking per frame
constexpr int32_t kClockInterval = 32;  // gray entries between clock reads once the quota is done
constexpr int32_t kDeepestPolicyDepth = 3; // generation 4 only by an explicit depth
constexpr int32_t kOldestGeneration = GC_GENERATION_COUNT - 1;

// Main-thread state of the collector. Never destroyed: objects may reach
// the collector during static destruction.
struct Collector {
    uint32_t* bitmap = nullptr;
    int32_t bitmapWords = 0;
    int32_t depth = GC_DEPTH_IDLE; // of the collection in progress
    int32_t gcFrame = 0;
    int32_t plannedDepth = 0;
    int32_t lastDepth = 0;
    bool lastStepCompleted = false;
    float quota = 0.0f;
    int32_t previousLive = -1;
    int32_t foundMaxAge = 0;
    bool disposeScanDone = false;
    bool automatic = true;
    bool forced = false;
    bool multithreadOption = true;
    bool multithreadInForce = false;
    int64_t budget = kDefaultBudget;
    bool stress = false;
    bool busy = false; // a step is running (dispose methods may call back)
    uint32_t disposeRuns = 0;
    GCObjectSet* roots = new GCObjectSet(16); // key and value the same root
    GC_ObjectList disposeQueue; // unreachable structs whose "dispose" is to run; roots meanwhile
    GC_ObjectList batch;        // the sweep's objects for the thread
    std::vector<GCExtraRootsRoutine> extraRoots;

    Collector()
    {
        const char* stressSetting = std::getenv("ENGINE_GC_STRESS");
        stress = stressSetting && std::strcmp(stressSetting, "1") == 0;
    }
};

Collector& C()
{
    static Collector* collector = new Collector();
    return *collector;
}

// The "GC Thread" and what it shares with the main thread. Between a request
// and its done the thread alone touches handed, handedCount, list and the
// deferred pools; the main thread reads them only once done equals requests.
struct CollectorThread {
    Thread thread;
    std::mutex lock;
    std::condition_variable wake;     // the thread: work owed or stop asked
    std::condition_variable finished; // the main thread: a batch is done
    std::atomic<uint32_t> requests{0}; // raised by the main thread only
    std::atomic<uint32_t> done{0};     // raised by the thread only
    std::atomic<int64_t> workTime{0};  // microseconds of its last batch
    QXObjectBase** handed = nullptr;
    int32_t handedCount = 0;
    GC_DeferredList list;
    bool started = false;
    bool queuesPending = false; // main thread: a batch's queues still to run
};

CollectorThread& T()
{
    // Never destroyed: the thread is stopped explicitly (GC_StopThread).
    static CollectorThread* thread = new CollectorThread();
    return *thread;
}

bool ThreadOwesWork()
{
    CollectorThread& t = T();
    return t.done.load(std::memory_order_acquire) != t.requests.load(std::memory_order_relaxed);
}

int GC_ThreadMain(Thread* self)
{
    CollectorThread& t = T();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(t.lock);
            t.wake.wait(hold, [&] {
                return t.done.load(std::memory_order_relaxed) != t.requests.load(std::memory_order_acquire) ||
                       self->stopRequested.load();
            });
            // A batch taken is always finished before the thread stops.
            if (t.done.load(std::memory_order_relaxed) == t.requests.load(std::memory_order_acquire)) return 0;
        }
        const int64_t start = Timing_Time();
        for (int32_t i = 0; i < t.handedCount; ++i) GC_DisposeObjectDeferred(t.handed[i], true, &t.list);
        t.workTime.store(Timing_Time() - start, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> hold(t.lock);
            t.done.fetch_add(1, std::memory_order_release);
        }
        t.finished.notify_all();
    }
}

void HandOverBatch()
{
    Collector& c = C();
    CollectorThread& t = T();
    t.handed = c.batch.items;
    t.handedCount = c.batch.count;
    t.queuesPending = true;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.requests.fetch_add(1, std::memory_order_release);
    }
    t.wake.notify_one();
}

void WaitForBatch()
{
    CollectorThread& t = T();
    std::unique_lock<std::mutex> hold(t.lock);
    while (ThreadOwesWork()) {
        if (!t.thread.running.load()) {
            // The thread ended without finishing (it reported why): what it
            // did not free stays allocated.
            g_ErrorConsole.Output("GC Thread ended with a batch unfinished\n");
            t.done.store(t.requests.load(std::memory_order_relaxed), std::memory_order_release);
            break;
        }
        t.finished.wait_for(hold, std::chrono::milliseconds(50), [] { return !ThreadOwesWork(); });
    }
}

// The reference-count work the thread's frees left (main thread, once the
// thread is done): pools, values, arrays, slot blocks and cells.
void RunThreadQueues()
{
    CollectorThread& t = T();
    if (!t.queuesPending) return;
    t.queuesPending = false;
    GC_SpliceDeferredPools();

    GC_DeferredList& list = t.list;
    for (int32_t i = list.valueCount - 1; i >= 0; --i) {
        RValue* value = list.values[i];
        switch (value->Kind()) {
        case VALUE_STRING:
            RValue_Release(value);
            break;
        case VALUE_ARRAY:
            if (value->pArray) Array_DecRef(value->pArray);
            break;
        default:
            g_ErrorConsole.Output("Invalid rval found in decref list\n");
            break;
        }
        if (list.valueFlags[i]) {
            PropertyCell_Recycle(value);
        } else {
            RValue_SetUnset(value);
        }
    }
    list.valueCount = 0;
    for (int32_t i = list.arrayCount - 1; i >= 0; --i) {
        if (!list.arrays[i]) {
            g_ErrorConsole.Output("NULL array found in free list\n");
            continue;
        }
        delete list.arrays[i];
    }
    list.arrayCount = 0;
    for (int32_t i = 0; i < list.blockCount; ++i) MemoryManager::Free(list.blocks[i]);
    list.blockCount = 0;
    PropertyCell_SpliceChain(list.cellHead, list.cellTail);
    list.cellHead = nullptr;
    list.cellTail = nullptr;

    t.handed = nullptr;
    t.handedCount = 0;
    GC_ListClear(&C().batch);
}

class BusyScope {
public:
    BusyScope() { C().busy = true; }
    ~BusyScope() { C().busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void RemoveFromList(GC_ObjectList* list, QXObjectBase* object)
{
    for (int32_t i = list->count - 1; i >= 0; --i) {
        if (list->items[i] == object) {
            list->items[i] = list->items[list->count - 1];
            --list->count;
        }
    }
}

// Runs every queued "dispose" (each entry leaves the queue before its call,
// so an error in one leaves the rest queued and still rooted).
void RunDisposeQueue()
{
    Collector& c = C();
    while (c.disposeQueue.count > 0) {
        QXObjectBase* object = c.disposeQueue.items[--c.disposeQueue.count];
        RValue method;
        GC_FindDispose(&method, object);
        object->flags |= OBJFLAG_DISPOSED;
        if (method.Kind() == VALUE_UNSET) continue;
        ++c.disposeRuns;
        GC_CallDispose(object, method);
    }
}

void ClearGrayList()
{
    GCGrayList& gray = GC_GetGrayList();
    for (int32_t i = gray.next; i < gray.count; ++i) {
        if (QXObjectBase* object = gray.entries[i].object) object->flags &= ~OBJFLAG_GRAY;
    }
    gray.count = 0;
    gray.next = 0;
}

void AbandonCollection()
{
    GCState& gc = GC_GetState();
    ClearGrayList();
    gc.inProgress = false;
    gc.currentDepth = GC_DEPTH_IDLE;
    gc.sweepStart = 0;
    gc.sweepEnd = 0;
    gc.young = true;
    C().disposeScanDone = false;
}

// Resizes the bitmap to the table; clearAll also clears the old words.
void PrepareBitmap(bool clearAll)
{
    Collector& c = C();
    const int32_t words = (GC_GetObjectTable()->capacity + 31) / 32;
    if (words > c.bitmapWords) {
        c.bitmap = static_cast<uint32_t*>(
            MemoryManager::ReAlloc(c.bitmap, size_t(words) * sizeof(uint32_t), "MemoryManager", 73));
        std::memset(c.bitmap + c.bitmapWords, 0, size_t(words - c.bitmapWords) * sizeof(uint32_t));
        c.bitmapWords = words;
    }
    if (clearAll && c.bitmap) std::memset(c.bitmap, 0, size_t(c.bitmapWords) * sizeof(uint32_t));
}

int32_t BitCount()
{
    return std::min(GC_GetObjectTable()->capacity, C().bitmapWords * 32);
}

bool IsMarkedBit(int32_t slot)
{
    return (C().bitmap[slot >> 5] >> (slot & 31)) & 1u;
}

void StartCollection(int32_t depth)
{
    GCState& gc = GC_GetState();
    Collector& c = C();
    ++gc.collectionNumber;
    gc.currentDepth = depth;
    gc.markedCount = 0;
    c.depth = depth;
    c.disposeScanDone = false;
    c.foundMaxAge = 0;
    GCGeneration* record = GC_GetGeneration(depth);
    record->traversalTime = 0;

    GCSlotRange range{INT_MAX, -1};
    for (int32_t g = 0; g <= depth; ++g) {
        const GCSlotRange& own = GC_GetGeneration(g)->slotRange;
        range.lowest = std::min(range.lowest, own.lowest);
        range.highest = std::max(range.highest, own.highest);
    }
    gc.sweepStart = range.highest < 0 ? 0 : range.lowest;
    gc.sweepEnd = range.highest < 0 ? 0 : range.highest + 1;
    ClearGrayList();
    gc.inProgress = true;

    int index = 0;
    while (GCObjectSet::Entry* entry = record->rememberedSet->NextEntry(index, nullptr)) {
        QXObjectBase* object = entry->value;
        if (object->gcGeneration == depth) {
            c.foundMaxAge = std::max(c.foundMaxAge, int32_t(gc.collectionNumber) - object->gcCreationCycle);
        }
        GC_Remember(object, true);
    }
}

// Every call, new or continuing: the roots outside the remembered sets.
void QueueRoots(GCGeneration* record)
{
    Collector& c = C();
    GC_ObjectList* extra = &record->extraRoots;
    GC_ListClear(extra);
    for (GCExtraRootsRoutine routine : c.extraRoots) routine(extra);
    for (int32_t i = 0; i < extra->count; ++i) GC_Remember(extra->items[i], true);

    GC_Remember(GC_GetRootContainer(), true);
    int index = 0;
    while (GCObjectSet::Entry* entry = c.roots->NextEntry(index, nullptr)) GC_Remember(entry->value, true);
    for (int32_t i = 0; i < GCContext_Depth(); ++i) GC_Remember(GCContext_At(i), true);
    for (int32_t i = 0; i < c.disposeQueue.count; ++i) GC_Remember(c.disposeQueue.items[i], true);
}

// Drains the gray list; false when the budget ran out first.
bool DrainGrayList(bool budgeted, int64_t deadline, int32_t quota)
{
    GCState& gc = GC_GetState();
    GCGrayList& gray = GC_GetGrayList();
    uint32_t* bitmap = C().bitmap;
    const int32_t bitCount = BitCount();
    int32_t processed = 0;
    while (gray.next < gray.count) {
        const GCGrayEntry entry = gray.entries[gray.next++];
        QXObjectBase* object = entry.object;
        if (!object) continue;
        gc.young = entry.young != 0;
        object->Mark(bitmap, bitCount);
        object->flags &= ~OBJFLAG_GRAY;
        ++processed;
        if (budgeted && processed >= quota && (processed - quota) % kClockInterval == 0 &&
            Timing_Time() > deadline) {
            return false;
        }
    }
    gray.count = 0;
    gray.next = 0;
    return true;
}

// Keeps alive, with all they hold, the unreachable structs whose "dispose"
// is still to run: they are queued and freed by a later collection, so the
// method never sees a freed child and no script runs inside the sweep.
// Answers whether it queued any.
bool QueueDisposeMethods(int32_t depth)
{
    if (!GC_IsDisposeHonoured()) return false;
    const GCState& gc = GC_GetState();
    ObjectTable* table = GC_GetObjectTable();
    Collector& c = C();
    bool queued = false;
    for (int32_t slot = gc.sweepStart; slot < gc.sweepEnd; ++slot) {
        QXObjectBase* object = table->entries[slot];
        if (!object || IsMarkedBit(slot) || object->gcGeneration > depth || object->gcMark == gc.collectionNumber) {
            continue;
        }
        RValue method;
        GC_FindDispose(&method, object);
        if (method.Kind() == VALUE_UNSET) continue;
        GC_ListPush(&c.disposeQueue, object, true);
        GC_Remember(object, true);
        queued = true;
    }
    return queued;
}

// Instances leave the room's lists and the collision tree, so they are freed
// in the sweep itself, as are method values (deleted at once) and sequence
// objects (their frees change the unguarded track-id map and curve table).
// Everything else goes through the batch, on the thread or right after the
// sweep: a freed array is deleted only after every value naming it was
// released.
bool FreedInTheSweep(const QXObjectBase* object)
{
    return object->kind == OBJECT_KIND_METHOD || object->kind == OBJECT_KIND_INSTANCE ||
           ObjectKind_IsSequence(object->kind);
}

// The thread's work, done here when the thread is not in force.
void FreeBatchHere()
{
    Collector& c = C();
    CollectorThread& t = T();
    for (int32_t i = 0; i < c.batch.count; ++i) GC_DisposeObjectDeferred(c.batch.items[i], true, &t.list);
    t.queuesPending = true;
    RunThreadQueues();
}

int32_t Sweep(int32_t depth)
{
    const GCState& gc = GC_GetState();
    ObjectTable* table = GC_GetObjectTable();
    Collector& c = C();
    const int32_t start = gc.sweepStart;
    const int32_t end = std::min(gc.sweepEnd, table->capacity);
    int32_t collected = 0;
    for (int32_t word = start >> 5; word < (end + 31) >> 5; ++word) {
        const uint32_t bits = word < c.bitmapWords ? c.bitmap[word] : 0;
        if (bits == 0xFFFFFFFFu) continue;
        for (int32_t bit = 0; bit < 32; ++bit) {
            const int32_t slot = word * 32 + bit;
            if (slot < start || slot >= end || ((bits >> bit) & 1u)) continue;
            QXObjectBase* object = table->entries[slot];
            if (!object || object->gcGeneration > depth || object->gcMark == gc.collectionNumber) continue;
            if (object->tableSlot != slot) {
                g_ErrorConsole.Output("Entry in wrong slot - entry = %d, actual = %d\n", object->tableSlot, slot);
                object->tableSlot = slot;
            }
            if (FreedInTheSweep(object)) {
                GC_DisposeObject(object, false);
            } else {
                GC_CallPreFree(object);
                GC_ReleaseSlot(slot);
                object->tableSlot = -1;
                GC_ListPush(&c.batch, object, true);
            }
            ++collected;
        }
    }
    return collected;
}

// After a collection of depth 2 or more: the survivors of generations below
// depth - 1 move up one generation (their remembered sets with them), and the
// objects of the collected range move down into the lowest free slots.
void PromoteAndCompact(int32_t depth)
{
    for (int32_t g = depth - 2; g >= 0; --g) Generation_MoveSet(GC_GetGeneration(g), GC_GetGeneration(g + 1));

    GCSlotRange range{INT_MAX, -1};
    for (int32_t g = 0; g <= depth; ++g) {
        GCSlotRange& own = GC_GetGeneration(g)->slotRange;
        range.lowest = std::min(range.lowest, own.lowest);
        range.highest = std::max(range.highest, own.highest);
        own = GCSlotRange{INT_MAX, -1};
    }
    if (range.highest < 0) return;

    ObjectTable* table = GC_GetObjectTable();
    const int32_t last = std::min(range.highest, table->capacity - 1);
    int32_t placed = range.lowest - 1;
    for (int32_t slot = range.lowest; slot <= last; ++slot) {
        QXObjectBase* object = table->entries[slot];
        if (!object) continue;
        if (object->gcGeneration < depth - 1) ++object->gcGeneration;
        // Every slot between the last placed object and this one is empty.
        const int32_t target = ++placed;
        if (target != slot) {
            table->entries[target] = object;
            table->entries[slot] = nullptr;
            object->tableSlot = target;
        }
        Range_Include(&GC_GetGeneration(std::min(object->gcGeneration, kOldestGeneration))->slotRange, target);
    }
    ObjectTable_RebuildFreeSlots(table);
}

void UpdateRecord(int32_t depth, int32_t touched, int32_t collected, int64_t elapsed)
{
    Collector& c = C();
    GCGeneration* record = GC_GetGeneration(depth);
    if (record->lastGCFrame == -1) {
        record->refTouched = touched;
        record->refCollected = collected;
        record->refDepth = depth;
    } else if (record->lastGCFrame + 1 < c.gcFrame) {
        record->refDepth = depth;
        for (int32_t k = depth + 1; k < GC_GENERATION_COUNT; ++k) {
            if (GC_GetGeneration(k)->lastGCFrame <= record->lastGCFrame) continue;
            record->refTouched = touched;
            record->ratio = touched > 0 ? float(collected) / float(touched) : 4096.0f;
            record->savedMaxAge = record->maxAge;
            record->refDepth = k;
        }
    }
    record->maxAge = c.foundMaxAge;
    record->lastGCFrame = c.gcFrame;
    record->touched = touched;
    record->collected = collected;
    record->traversalTime += elapsed;
}

// The depth of the next per-frame collection, from the record just updated.
int32_t NextDepth(int32_t g)
{
    GCGeneration* record = GC_GetGeneration(g);
    const double touched = record->touched;
    const double collected = record->collected;
    const double refTouched = record->refTouched;
    const double refCollected = record->refCollected;
    const int64_t time = record->traversalTime;
    if (record->refTouched == 0) return 0;
    if (record->touched <= 200 && time <= 500) return 0;

    bool deepen = false;
    const double survivorsBefore = refTouched - refCollected;
    const double growth = survivorsBefore > 0 ? (touched - collected) / survivorsBefore : 0.0;
    if (growth > 2.0) {
        deepen = true;
    } else if (g < 3 && record->touched > 0) {
        if (record->ratio == 0.0f) {
            deepen = true;
        } else {
            const double yield = collected / touched;
            deepen = yield < 4.0 && yield / record->ratio < 0.5;
            record->ratio *= 1.1f;
        }
    }
    if (!deepen && (g == 1 || g == 2)) {
        const int64_t younger = GC_GetGeneration(g - 1)->traversalTime;
        deepen = younger > 0 && double(time) / double(younger) > 2.0;
    }
    return deepen ? std::min(g + 1, kDeepestPolicyDepth) : 0;
}

// One step of the collection of the given depth; true when it completed.
bool MarkAndSweep(int32_t depth, bool noBudget)
{
    GCState& gc = GC_GetState();
    Collector& c = C();
    const int64_t start = Timing_Time();
    const bool starting = !gc.inProgress;
    PrepareBitmap(starting);
    if (starting) {
        if (depth > kOldestGeneration) return false;
        StartCollection(depth);
    }
    GCGeneration* record = GC_GetGeneration(depth);
    QueueRoots(record);

    const int32_t live = GC_GetObjectTable()->liveCount;
    c.quota = 0.98f * c.quota + 3.0f * 0.02f * float(std::max(live - c.previousLive, 0));
    c.previousLive = live;
    const int64_t deadline = start + c.budget;

    for (;;) {
        if (!DrainGrayList(!noBudget, deadline, int32_t(c.quota))) {
            record->traversalTime += Timing_Time() - start;
            return false;
        }
        if (c.disposeScanDone) break;
        c.disposeScanDone = true;
        if (!QueueDisposeMethods(depth)) break;
    }

    if (ThreadOwesWork()) {
        if (!noBudget) {
            record->traversalTime += Timing_Time() - start;
            return false;
        }
        WaitForBatch();
    }
    RunThreadQueues();
    c.multithreadInForce = c.multithreadOption && GC_IsThreadRunning();
    gc.currentDepth = GC_DEPTH_IDLE;

    const int32_t touched = gc.markedCount;
    const int32_t collected = Sweep(depth);
    if (c.multithreadInForce) {
        if (c.batch.count > 0) {
            HandOverBatch();
        } else {
            T().workTime.store(0, std::memory_order_relaxed);
        }
    } else if (c.batch.count > 0) {
        FreeBatchHere();
    }
    gc.inProgress = false;
    gc.sweepStart = 0;
    gc.sweepEnd = 0;
    gc.young = true;
    if (depth >= 2) PromoteAndCompact(depth);
    UpdateRecord(depth, touched, collected, Timing_Time() - start);
    return true;
}

} // namespace

void GC_Collect(int32_t depth)
{
    // The interpreter's byte stack holds values the collector cannot find.
    ENGINE_ASSERT(!g_VMContext);
    GCState& gc = GC_GetState();
    Collector& c = C();
    if (!gc.enabled || c.busy) return;
    if (!c.automatic && !c.forced) return;
    BusyScope busy;

    if (c.stress && depth < 0) depth = kOldestGeneration;
    depth = std::min(depth, kOldestGeneration);
    bool noBudget = false;
    if (c.forced || depth >= 0) {
        if (gc.inProgress) AbandonCollection();
        noBudget = true;
        c.forced = false;
    }
    if (!gc.inProgress) {
        if (depth >= 0) c.plannedDepth = depth;
        for (int32_t g = 0; g < c.plannedDepth; ++g) Generation_ShrinkSet(GC_GetGeneration(g));
    }
    const int32_t collecting = gc.inProgress ? c.depth : c.plannedDepth;
    if (!MarkAndSweep(collecting, noBudget)) {
        c.lastStepCompleted = false;
        return;
    }
    c.plannedDepth = NextDepth(collecting);
    ++c.gcFrame;
    c.lastDepth = collecting;
    c.lastStepCompleted = true;
    RunDisposeQueue();
}

namespace {

void CollectEveryGeneration()
{
    Collector& c = C();
    struct AutomaticScope {
        bool saved = C().automatic;
        AutomaticScope() { C().automatic = true; }
        ~AutomaticScope() { C().automatic = saved; }
    } automatic;
    const uint32_t disposeRuns = c.disposeRuns;
    GC_Collect(kOldestGeneration);
    GC_WaitForThread();
    if (c.disposeRuns != disposeRuns) {
        GC_Collect(kOldestGeneration);
        GC_WaitForThread();
    }
}

} // namespace

void GC_CollectAll()
{
    if (!GC_GetState().enabled || g_ErrorState.headless || C().busy) return;
    CollectEveryGeneration();
}

void GC_CollectAllAtExit()
{
    if (!GC_GetState().enabled || C().busy) return;
    CollectEveryGeneration();
}

bool GC_StartThread()
{
    CollectorThread& t = T();
    if (t.started && t.thread.running.load()) return true;
    if (t.thread.handle.joinable()) t.thread.Join();
    t.thread.stopRequested.store(false);
    t.started = Thread_Create(&t.thread, GC_ThreadMain, nullptr, "GC Thread", 1);
    return t.started;
}

void GC_StopThread()
{
    CollectorThread& t = T();
    if (!t.started) return;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.thread.stopRequested.store(true);
    }
    t.wake.notify_one();
    t.thread.Join();
    t.started = false;
    // The thread finishes a batch it took before it stops.
    RunThreadQueues();
}

bool GC_IsThreadRunning()
{
    CollectorThread& t = T();
    return t.started && t.thread.running.load();
}

void GC_WaitForThread()
{
    if (ThreadOwesWork()) WaitForBatch();
    RunThreadQueues();
}

void GC_Shutdown()
{
    GC_WaitForThread();
    RunDisposeQueue();
    GC_StopThread();
    if (GC_GetState().inProgress) AbandonCollection();
    Collector& c = C();
    c.plannedDepth = 0;
    c.gcFrame = 0;
    c.lastDepth = 0;
    c.lastStepCompleted = false;
    c.forced = false;
    c.quota = 0.0f;
    c.previousLive = -1;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) Generation_Reset(GC_GetGeneration(g));
}

void GC_Finish()
{
    GC_WaitForThread();
    RunDisposeQueue();
    Collector& c = C();
    int index = 0;
    while (GCObjectSet::Entry* entry = c.roots->NextEntry(index, nullptr)) {
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) GC_ForgetInGeneration(GC_GetGeneration(g), entry->value);
    }
    delete c.roots;
    c.roots = new GCObjectSet(16);
    GC_SetRootContainer(nullptr);
}

void GC_RegisterRoot(QXObjectBase* object)
{
    if (object) C().roots->Insert(object, object);
}

void GC_UnregisterRoot(QXObjectBase* object)
{
    if (object) C().roots->Remove(object);
}

void GC_AddExtraRoots(GCExtraRootsRoutine routine)
{
    std::vector<GCExtraRootsRoutine>& routines = C().extraRoots;
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void GC_RemoveExtraRoots(GCExtraRootsRoutine routine)
{
    std::vector<GCExtraRootsRoutine>& routines = C().extraRoots;
    routines.erase(std::remove(routines.begin(), routines.end(), routine), routines.end());
}

void GC_ForgetObject(QXObjectBase* object)
{
    if (!object) return;
    const int32_t oldest = std::clamp(object->gcGeneration, 0, kOldestGeneration);
    for (int32_t g = 0; g <= oldest; ++g) GC_ForgetInGeneration(GC_GetGeneration(g), object);
    GC_UnqueueObject(object);
    Collector& c = C();
    if (c.disposeQueue.count > 0) RemoveFromList(&c.disposeQueue, object);
    if (c.roots->count > 0) c.roots->Remove(object);
}

void GC_SetAutomatic(bool on)
{
    C().automatic = on;
}

bool GC_IsAutomatic()
{
    return C().automatic;
}

void GC_RequestCollection()
{
    Collector& c = C();
    c.forced = true;
    c.plannedDepth = kDeepestPolicyDepth;
}

void GC_SetMultithreaded(bool on)
{
    C().multithreadOption = on;
}

bool GC_IsMultithreaded()
{
    return C().multithreadOption;
}

void GC_SetTargetFrameTime(int64_t microseconds)
{
    C().budget = std::max<int64_t>(microseconds, 0);
}

int64_t GC_GetTargetFrameTime()
{
    return C().budget;
}

void GC_SetStressMode(bool on)
{
    C().stress = on;
}

bool GC_IsStressMode()
{
    return C().stress;
}

GCStats GC_GetStats()
{
    const Collector& c = C();
    GCStats stats{};
    stats.numGenerations = GC_GENERATION_COUNT;
    if (c.lastStepCompleted && c.lastDepth >= 0 && c.lastDepth < GC_GENERATION_COUNT) {
        const GCGeneration* record = GC_GetGeneration(c.lastDepth);
        stats.objectsTouched = record->touched;
        stats.objectsCollected = record->collected;
        stats.traversalTime = record->traversalTime;
    }
    stats.collectionTime = T().workTime.load(std::memory_order_relaxed);
    stats.gcFrame = c.gcFrame;
    stats.generationCollected = c.lastDepth;

    const ObjectTable* table = GC_GetObjectTable();
    int32_t found = 0;
    for (int32_t slot = 0; slot < table->capacity && found < table->liveCount; ++slot) {
        const QXObjectBase* object = table->entries[slot];
        if (!object) continue;
        ++found;
        ++stats.objectsInGeneration[std::clamp(object->gcGeneration, 0, kOldestGeneration)];
    }
    return stats;
}

#if defined(ENGINE_TESTING_HOOKS)
GCTestCounters GC_GetTestCounters()
{
    const CollectorThread& t = T();
    return GCTestCounters{t.requests.load(), t.done.load(), C().plannedDepth, GC_GetState().inProgress};
}
#endif
