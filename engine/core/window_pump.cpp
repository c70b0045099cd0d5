#include "engine/core/window_pump.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<WinMessagePump> g_pump{nullptr};

// Dynamic initialisation runs on the thread that starts the process.
std::thread::id g_mainThread = std::this_thread::get_id();

} // namespace

WinMessagePump Win_SetMessagePump(WinMessagePump pump)
{
    return g_pump.exchange(pump);
}

void Win_SetMainThread()
{
    g_mainThread = std::this_thread::get_id();
}

void Win_ProcessMessages()
{
    if (std::this_thread::get_id() != g_mainThread) return;
    if (WinMessagePump pump = g_pump.load(std::memory_order_acquire)) pump();
}
