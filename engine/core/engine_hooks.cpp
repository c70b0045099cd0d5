#include "engine/core/engine_hooks.h"

#include <set>

#include "engine/core/console.h"

EngineHooks g_EngineHooks;

namespace {

// Every Hook has the same size, whatever its signature, so a section's size
// tells whether its visit below names every member.
template <typename Section, size_t Count>
constexpr bool CountsEveryHook()
{
    if constexpr (Count == 0) return std::is_empty_v<Section>;
    else return sizeof(Section) == Count * sizeof(Hook<void()>);
}

// Each section's members, in declaration order.
template <typename F>
void VisitKernel(const KernelHooks& h, F f)
{
    f(h.roomName);
    f(h.objectName);
    f(h.timeLineName);
    f(h.resetInput);
    f(h.postQuit);
    f(h.debuggerConnected);
    f(h.debuggerSendError);
    f(h.stringTableFind);
    f(h.extensionFindFunction);
    f(h.outsideGameData);
    f(h.collectTargets);
    f(h.findInstance);
    f(h.firstOfTarget);
    f(h.instanceId);
    f(h.instanceLeavesRoots);
    f(h.runningRoomSettings);
    f(h.jsonParse);
    f(h.jsonStringify);
    f(h.dsSetChecking);
}
static_assert(CountsEveryHook<KernelHooks, 19>(), "VisitKernel must name every kernel hook");

template <typename F>
void VisitDataStructures(const DataStructureHooks& h, F f)
{
    f(h.clearAsyncLoad);
}
static_assert(CountsEveryHook<DataStructureHooks, 1>(), "VisitDataStructures must name every ds hook");

template <typename F>
void VisitInput(const InputHooks& h, F f)
{
    f(h.windowToGui);
}
static_assert(CountsEveryHook<InputHooks, 1>(), "VisitInput must name every input hook");

template <typename F>
void VisitGraphics(const GraphicsHooks& h, F f)
{
    f(h.debugMessage);
    f(h.drawSpriteGlyph);
    f(h.drawSpriteGlyphGeneral);
}
static_assert(CountsEveryHook<GraphicsHooks, 3>(), "VisitGraphics must name every graphics hook");

template <typename F>
void VisitSequence(const SequenceHooks& h, F f)
{
    f(h.evaluateGraphicTrack);
    f(h.evaluateInstanceTrack);
    f(h.releaseTrackInstances);
}
static_assert(CountsEveryHook<SequenceHooks, 3>(), "VisitSequence must name every sequence hook");

template <typename F>
void VisitRuntime(const RuntimeHooks& h, F f)
{
    f(h.debuggerWaiting);
    f(h.debuggerPaused);
    f(h.debugQueueMessage);
}
static_assert(CountsEveryHook<RuntimeHooks, 3>(), "VisitRuntime must name every runtime hook");

template <typename F>
void VisitAll(const EngineHooks& hooks, F f)
{
    VisitKernel(hooks.kernel, f);
    VisitDataStructures(hooks.ds, f);
    VisitInput(hooks.input, f);
    VisitGraphics(hooks.graphics, f);
    VisitSequence(hooks.sequence, f);
    VisitRuntime(hooks.runtime, f);
}

} // namespace

void Hook_ReportUnset(const char* name, const char* owner)
{
    static std::set<const char*> reported;
    if (!reported.insert(name).second) return;
    g_ErrorConsole.Output("%s: not installed (%s)\n", name, owner);
}

std::vector<HookState> EngineHooks_Unset()
{
    std::vector<HookState> unset;
    VisitAll(g_EngineHooks, [&](const auto& hook) {
        if (!hook.IsSet()) unset.push_back({hook.Name(), hook.Owner()});
    });
    return unset;
}

std::vector<HookState> EngineHooks_All()
{
    std::vector<HookState> all;
    VisitAll(g_EngineHooks, [&](const auto& hook) { all.push_back({hook.Name(), hook.Owner()}); });
    return all;
}
