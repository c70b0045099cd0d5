#include "engine/core/profiler.h"

#include "engine/core/not_built.h"

bool g_ProfilerActive = false;
CProfiler g_Profiler;

namespace {

constexpr const char* kModule = "the profiler";

} // namespace

void CProfiler::Init(const char* dumpFile, int32_t)
{
    // Without a dump file nothing enables profiling but the debugger.
    if (dumpFile) NotBuilt_Report(kModule, "CProfiler::Init");
}

void CProfiler::SetEnabled(bool enabled)
{
    if (enabled) NotBuilt_Report(kModule, "CProfiler::SetEnabled");
    g_ProfilerActive = false;
}

void CProfiler::SetPaused(bool paused)
{
    if (paused) g_ProfilerActive = false;
}

// Never enabled: every frame keeps the profiler inactive.
void CProfiler::BeginFrame()
{
    g_ProfilerActive = false;
}

void CProfiler::EndFrame() {}
void CProfiler::BeginStep() {}
void CProfiler::EndStep() {}
#if defined(ENGINE_TESTING_HOOKS)
ProfilerTestProbe g_ProfilerTestProbe;

void CProfiler::Push(int32_t kind, int32_t id)
{
    if (g_ProfilerTestProbe.push) g_ProfilerTestProbe.push(kind, id);
}

void CProfiler::Pop()
{
    if (g_ProfilerTestProbe.pop) g_ProfilerTestProbe.pop();
}
#else
void CProfiler::Push(int32_t, int32_t) {}
void CProfiler::Pop() {}
#endif

int64_t CProfiler::OwnTime() const
{
    return 0;
}

void CProfiler::DumpAtExit() {}
void CProfiler::Shutdown() {}
