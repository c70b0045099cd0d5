// The thread record through which the engine starts its worker threads (the
// "GC Thread" among them). The owner creates a Thread, starts it with
// Thread_Create and ends it by setting stopRequested, which the routine polls,
// then Thread::Join. stopRequested (written by the owner) and running
// (cleared by the thread when its routine returns) are atomics. No C++
// exception leaves the thread: Thread_Entry catches it, reports it on the
// error console and ends the thread as if the routine had returned -1.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/core/mutex.h"

struct Thread;
using ThreadRoutine = int (*)(Thread* thread);

struct Thread {
    std::thread handle;
    int32_t lastError = 0; // system error code when creating the thread failed
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    void* userData = nullptr;
    ThreadRoutine routine = nullptr;
    std::unique_ptr<Mutex> termMutex; // "TermMutex"; null when allocation failed

    Thread();
    // A thread still running is asked to stop and joined: the routine reads
    // this record, so it must not outlive it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits without time-out until the thread has ended; no-op when none runs.
    void Join();
};

// The engine's per-thread slot; Thread_Entry clears it on the new thread.
extern thread_local void* g_ThreadLocalSlot;

// Starts routine(thread) on a new thread. Priority 0 is below normal, 1
// normal, 2 time-critical, anything else the default; this platform runs every
// worker at the default. The name is only a label. On failure the record
// keeps the system's error code, running is false and the answer is false.
bool Thread_Create(Thread* thread, ThreadRoutine routine, void* userData, const char* name,
                   int priority);

// The start routine of every engine thread: clears the per-thread slot, runs
// the record's routine, clears running and returns the routine's result.
int Thread_Entry(Thread* thread);

// Sleeps the calling thread.
void Thread_Sleep(int milliseconds);
