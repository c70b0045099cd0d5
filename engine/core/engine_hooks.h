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
struct RValue;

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
};

struct EngineHooks {
    KernelHooks kernel;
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
