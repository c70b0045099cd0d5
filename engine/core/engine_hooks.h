// The engine's true upward calls. A module that must reach one above it in
// the layer order (README.md) calls through a hook declared here, in the
// section of its own layer; only the composition root
// (engine/run/engine_modules.cpp) installs hooks. Everything else calls
// down directly. All hooks live in g_EngineHooks, so a test saves and
// restores them in one assignment. An unset hook reached at run time
// reports once on the error console and answers its result type's default;
// after start-up every hook is set unless its owner is a module not built
// yet (EngineHooks_Unset lists them for that check). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class CInstance;
class QXObjectBase;
struct RoomSettings;
struct RValue;
struct SequenceTrackStep;
class CSequenceInstance;
struct WithTargetList;

// One report line per hook per process: "<hook>: not installed (<owner>)".
void Hook_ReportUnset(const char* name, const char* owner);

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> {
public:
    using Function = R (*)(Args...);

    constexpr Hook(const char* name, const char* owner) : m_name(name), m_owner(owner) {}
    Hook& operator=(Function function)
    {
        m_function = function;
        return *this;
    }
    bool IsSet() const { return m_function != nullptr; }
    const char* Name() const { return m_name; }
    const char* Owner() const { return m_owner; }

    R operator()(Args... args) const
    {
        if (m_function) return m_function(args...);
        Hook_ReportUnset(m_name, m_owner);
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    Function m_function = nullptr;
    const char* m_name;
    const char* m_owner; // the module whose routine the root installs
};

// Calls from the kernel (engine/core, engine/object) up.
struct KernelHooks {
    // Resource names for error reports; null: no such resource.
    Hook<const char*(int32_t index)> roomName{"roomName", "engine/world rooms"};
    Hook<const char*(int32_t index)> objectName{"objectName", "engine/world objects"};
    Hook<const char*(int32_t index)> timeLineName{"timeLineName", "timeline names"};
    // Clears the keyboard and mouse state (held, pressed, released, pointer).
    Hook<void()> resetInput{"resetInput", "engine/input"};
    // Posts the quit message to the game window.
    Hook<void()> postQuit{"postQuit", "engine/run game window"};
    // A connected debugger takes error reports instead of the dialog, and
    // serves the link until it answers.
    Hook<bool()> debuggerConnected{"debuggerConnected", "engine/debug debugger"};
    Hook<void(const char* text)> debuggerSendError{"debuggerSendError", "engine/debug debugger"};
    // While code runs: *id becomes 100000 + s for the first equal text s of
    // the data file's string table; false when none is equal.
    Hook<bool(const char* name, int32_t* id)> stringTableFind{"stringTableFind", "engine/data code binding"};
    // The extension function of that name: *index becomes its number.
    Hook<bool(const char* name, int32_t* index)> extensionFindFunction{"extensionFindFunction",
                                                                        "engine/extension"};
    // True when block is the memory manager's, not a part of the loaded data
    // image; unset, nothing is taken for the memory manager's (never freed).
    Hook<bool(const void* block)> outsideGameData{"outsideGameData",
                                                  "data image bounds"};

    // The instances a target number designates (-3 all, an object index with
    // its children, 100000+ an instance id); see engine/world/target_access.h.
    // Appends the qualifying instances of target (-3 or an object index) for
    // a with block.
    Hook<void(int32_t target, WithTargetList* list)> collectTargets{"collectTargets", "engine/world targets"};
    // The usable instance with that id, or null.
    Hook<QXObjectBase*(int32_t id)> findInstance{"findInstance", "engine/world targets"};
    // The first object target designates for this self and other, or null.
    Hook<QXObjectBase*(int32_t target, QXObjectBase* self, QXObjectBase* other)> firstOfTarget{
        "firstOfTarget", "engine/world targets"};
    // The id of an instance (an object of kind OBJECT_KIND_INSTANCE).
    Hook<int32_t(QXObjectBase* instance)> instanceId{"instanceId", "engine/world instances"};
    // An instance leaves the collector's roots: its physics body goes first.
    Hook<void(QXObjectBase* instance)> instanceLeavesRoots{"instanceLeavesRoots", "engine/world instances"};

    // Built-in variables
    // Room_GetSettings: the running room's settings (engine/world owns the
    // room); null while no room runs.
    Hook<RoomSettings*()> runningRoomSettings{"runningRoomSettings", "engine/world room"};

    // JSON.parse and JSON.stringify of the script object runtime: json-c
    // and the value conversions live in engine/ds. Built-in routine bodies
    // (result, argument count, arguments).
    Hook<void(RValue* result, int32_t argc, RValue* args)> jsonParse{"jsonParse", "engine/ds JSON"};
    Hook<void(RValue* result, int32_t argc, RValue* args)> jsonStringify{"jsonStringify", "engine/ds JSON"};
    // dkl_release_mode: the grid cell built-ins switch between their
    // checking (true) and non-checking forms (engine/ds DS_SetReleaseMode).
    Hook<void(bool checking)> dsSetChecking{"dsSetChecking", "engine/ds grids"};
};

// Calls from the data structures (engine/ds) up.
struct DataStructureHooks {
    // DS_FreeAll: the async_load map id (engine/runtime) becomes -1.
    Hook<void()> clearAsyncLoad{"clearAsyncLoad", "engine/runtime async_load"};
};

// Calls from the input layer (engine/input) up.
struct InputHooks {
    // A window client point in GUI coordinates (the window-to-GUI transform
    // of the GUI view, truncated); the virtual buttons' touch test.
    Hook<void(int32_t windowX, int32_t windowY, int32_t* guiX, int32_t* guiY)> windowToGui{
        "windowToGui", "engine/graphics GUI view"};
};

// Calls from the graphics layer (engine/graphics) up.
struct GraphicsHooks {
    // Debug_QueueMessage (engine/debug/debugger.h) for a connected debugger;
    // the root's routine honours the header's no-debug byte. The surface
    // built-ins call it for new-format data only.
    Hook<void(int32_t type, const char* text)> debugMessage{"debugMessage", "engine/debug debugger"};
    // A sprite font's glyph: CSprite::Draw of the frame (angle in degrees),
    // and CSprite::DrawGeneral of the whole frame with corner colours TL,
    // TR, BR, BL. Nothing for a sprite that no longer exists.
    Hook<void(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
              uint32_t colour, float alpha)>
        drawSpriteGlyph{"drawSpriteGlyph", "engine/assets sprites"};
    Hook<void(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t c1,
              uint32_t c2, uint32_t c3, uint32_t c4, float alpha)>
        drawSpriteGlyphGeneral{"drawSpriteGlyphGeneral", "engine/assets sprites"};
};

// Calls from the sequence data layer (engine/sequence) up: the effects of
// graphic and instance tracks, which act on sprites and game instances,
// run at their points of the track walk (engine/sequence/track_evaluation.h),
// and the release of the game instances a destroyed sequence instance drove.
struct SequenceHooks {
    Hook<void(const SequenceTrackStep& step)> evaluateGraphicTrack{"evaluateGraphicTrack", "sequence track effects"};
    Hook<void(const SequenceTrackStep& step)> evaluateInstanceTrack{"evaluateInstanceTrack",
                                                                    "sequence track effects"};
    Hook<void(CSequenceInstance* instance)> releaseTrackInstances{"releaseTrackInstances",
                                                                  "sequence track effects"};
};

// Calls from the runtime (engine/runtime) up: the debugger link.
struct RuntimeHooks {
    // True while the game waits for a debugger to connect (no room starts).
    Hook<bool()> debuggerWaiting{"debuggerWaiting", "engine/debug debugger"};
    // True while a connected debugger holds the game (game_end does nothing).
    Hook<bool()> debuggerPaused{"debuggerPaused", "engine/debug debugger"};
    // A text message of a type (2: game flow) queued for the debugger.
    Hook<void(int32_t type, const char* text)> debugQueueMessage{"debugQueueMessage", "engine/debug debugger"};
};

struct EngineHooks {
    KernelHooks kernel;
    DataStructureHooks ds;
    InputHooks input;
    GraphicsHooks graphics;
    SequenceHooks sequence;
    RuntimeHooks runtime;
};
extern EngineHooks g_EngineHooks;

struct HookState {
    std::string name;
    std::string owner;
};
// Every hook that is not set, in declaration order.
std::vector<HookState> EngineHooks_Unset();
// Every hook's name, in declaration order.
std::vector<HookState> EngineHooks_All();
