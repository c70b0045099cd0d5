// The frame profiler: engine code brackets measured work with markers
// (kind, id) while g_ProfilerActive is set, and the profiler keeps a call
// tree of them per frame. Active is true only between BeginFrame and
// EndFrame of a frame that began while profiling was enabled and not
// paused, so a marker costs one byte test while profiling is off.
// Profiling is not built yet: it can never be enabled, Init and SetEnabled
// report that once, and the frame brackets keep it off. Main thread only.
#pragma once

#include <cstdint>

// Marker kinds: a built-in call (id: its index in the function table), a
// code entry (id: its code index), an engine phase (ids below).
constexpr int32_t PROFILE_KIND_BUILTIN = 0;
constexpr int32_t PROFILE_KIND_CODE = 1;
constexpr int32_t PROFILE_KIND_ENGINE = 6;

// Engine phase ids (kind 6).
enum ProfilePhase : int32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_SYSTEM_UPDATE_ALL = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_SOUND_TICK = 17,
    PROFILE_PROCESS_MESSAGES = 18,
    PROFILE_MAINLOOP_PROCESS = 19,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_ROUND_TRIP = 22,
    PROFILE_PROFILE_CODE = 23,
    PROFILE_TICK_DEBUGGER = 24,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
};

// Tested before every marker.
extern bool g_ProfilerActive;

class CProfiler {
public:
    // Run start: dumpFile (null for none; already mapped into the save
    // area) rewritten every intervalSeconds.
    void Init(const char* dumpFile, int32_t intervalSeconds);
    void SetEnabled(bool enabled);
    void SetPaused(bool paused);
    void BeginFrame();
    void EndFrame();
    void BeginStep();
    void EndStep();
    // Callers test g_ProfilerActive first and pair every Push with a Pop.
    void Push(int32_t kind, int32_t id);
    void Pop();
    // Microseconds the profiler itself used in the last frame.
    int64_t OwnTime() const;
    void DumpAtExit();
    void Shutdown();
};
extern CProfiler g_Profiler;

#if defined(ENGINE_TESTING_HOOKS)
// Test builds: Push and Pop also hand every marker to these while set, so a
// test that sets g_ProfilerActive itself sees the markers code brackets.
struct ProfilerTestProbe {
    void (*push)(int32_t kind, int32_t id) = nullptr;
    void (*pop)() = nullptr;
};
extern ProfilerTestProbe g_ProfilerTestProbe;
#endif

// The marker (kind, id) around a scope, closed on every exit; nothing while
// the profiler is not active when the scope opens.
class ProfilerScope {
public:
    ProfilerScope(int32_t kind, int32_t id) : m_on(g_ProfilerActive)
    {
        if (m_on) g_Profiler.Push(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_on) g_Profiler.Pop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_on;
};
