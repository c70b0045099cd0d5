// The garbage collector: a generational, incremental mark-and-sweep over the
// object table. GC_Collect(-1) runs once at the end of every frame: it marks
// within a time budget (resuming in the next frame), then sweeps the slot
// range of the collected generations, promotes and compacts the survivors and
// hands unreachable objects to the "GC Thread", which frees them while the
// game goes on. Roots: the remembered set of the collected generation, the
// root container, the registered roots (the global object), the GC context
// stack, every instance of the id map and of the running room, the extra
// roots a service supplies, and structs whose "dispose" is still to run.
//
// Invariant: a collection runs only where no C++ local holds an unrooted
// reference, i.e. at the end of the frame (gc_collect only asks for one).
// Thread rules: the main thread marks, sweeps and owns the table, the gray
// list and every queue. The thread touches only the handed-over batch and the
// deferred list and pools that freeing fills, between a request and its done;
// requests and done are atomics (release on raise, acquire on read) and both
// sides wait on a condition variable, never spin. Instances, method values,
// sequence objects and anything that runs script are freed on the main thread.
#pragma once

#include <cstdint>

#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"

class QXObjectBase;

// One collection step. -1: the per-frame step (budgeted; depth chosen by the
// policy, or by gc_collect); 0..4: collect that depth now, without a budget.
void GC_Collect(int32_t depth);
// Collects every generation and waits for the thread; nothing while the
// collector is off or the program runs headless. Structs whose "dispose" ran
// in the pass are freed by a second pass.
void GC_CollectAll();
// The run's last collection: the same, also when headless, so a game run
// again in the process (a restart, a test, a fuzz input) starts from nothing.
void GC_CollectAllAtExit();

// The "GC Thread": started once (false when the thread cannot be made);
// stopping waits for the batch it owes. Without the thread the sweep frees on
// the main thread.
bool GC_StartThread();
void GC_StopThread();
bool GC_IsThreadRunning();
// Waits (sleeping) until the thread has finished every batch handed to it,
// then runs the main-thread queues its frees left.
void GC_WaitForThread();

// Shutdown: waits for the thread, runs the queues, stops the thread and
// resets the policy and every generation record.
void GC_Shutdown();
// Exit: waits for the thread, runs the queues, and forgets the registered
// roots and the root container, so that GC_CollectAllAtExit frees them.
void GC_Finish();

// Roots the engine holds outside the root container (the global object).
// Registering twice is harmless; the owner unregisters before freeing.
void GC_RegisterRoot(QXObjectBase* object);
void GC_UnregisterRoot(QXObjectBase* object);
// Modules above the collector that hold their own roots (the world's
// instances, the dummy instances of layer and callback scripts) register a
// routine that adds them to the list in each step; the routines run in
// registration order. Adding one already registered does nothing.
using GCExtraRootsRoutine = void (*)(GC_ObjectList* list);
void GC_AddExtraRoots(GCExtraRootsRoutine routine);
void GC_RemoveExtraRoots(GCExtraRootsRoutine routine);

// Takes the object out of every remembered set up to its generation, the
// gray list and the collector's queues: an object freed outside a sweep.
void GC_ForgetObject(QXObjectBase* object);

// Switches.
void GC_SetAutomatic(bool on); // gc_enable, -headless
bool GC_IsAutomatic();
// gc_collect: the next step collects generations 0..3 without the budget.
void GC_RequestCollection();
void GC_SetMultithreaded(bool on); // "MultithreadGCOn" / "MultithreadGCOff"
bool GC_IsMultithreaded();
void GC_SetTargetFrameTime(int64_t microseconds); // negative: 0
int64_t GC_GetTargetFrameTime();
// Debug mode: every per-frame step is a full collection of all generations.
// Also switched on by the environment variable ENGINE_GC_STRESS=1.
void GC_SetStressMode(bool on);
bool GC_IsStressMode();

struct GCStats {
    int32_t objectsTouched;   // last collected generation, when the last step completed
    int32_t objectsCollected;
    int64_t traversalTime;    // microseconds
    int64_t collectionTime;   // the thread's work time of its last batch
    int32_t gcFrame;
    int32_t generationCollected;
    int32_t numGenerations;   // 5
    int32_t objectsInGeneration[GC_GENERATION_COUNT];
};
GCStats GC_GetStats();


#if defined(ENGINE_TESTING_HOOKS)
// White-box figures: batches handed to the thread and the planned depth.
struct GCTestCounters {
    uint32_t requests;
    uint32_t done;
    int32_t plannedDepth;
    bool inProgress;
};
GCTestCounters GC_GetTestCounters();
#endif
