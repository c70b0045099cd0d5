#include "engine/core/thread.h"

#include <chrono>
#include <exception>
#include <new>
#include <system_error>

#include "platform/system/assert.h"
#include "engine/core/console.h"

thread_local void* g_ThreadLocalSlot = nullptr;

Thread::Thread() : termMutex(new (std::nothrow) Mutex("TermMutex")) {}

Thread::~Thread()
{
    if (handle.joinable()) {
        stopRequested.store(true);
        handle.join();
    }
}

void Thread::Join()
{
    if (handle.joinable() && handle.get_id() != std::this_thread::get_id()) handle.join();
}

bool Thread_Create(Thread* thread, ThreadRoutine routine, void* userData, const char* name,
                   int priority)
{
    // A record is reused only after Join.
    ENGINE_ASSERT(!thread->handle.joinable());
    thread->routine = routine;
    thread->userData = userData;
    thread->running.store(true);
    try {
        thread->handle = std::thread(Thread_Entry, thread);
    } catch (const std::system_error& e) {
        thread->lastError = e.code().value();
        thread->running.store(false);
        return false;
    }
    // Priorities 0..2 have no counterpart for ordinary threads here.
    return true;
}

int Thread_Entry(Thread* thread)
{
    g_ThreadLocalSlot = nullptr;
    int result = -1;
    try {
        result = thread->routine(thread);
    } catch (const std::exception& e) {
        g_ErrorConsole.Output("Thread routine ended by an exception: %s\n", e.what());
    } catch (...) {
        g_ErrorConsole.Output("Thread routine ended by an exception\n");
    }
    thread->running.store(false);
    return result;
}

void Thread_Sleep(int milliseconds)
{
    // 0 gives up the rest of the time slice.
    if (milliseconds <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
