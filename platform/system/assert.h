// Programmer-mistake checks. ENGINE_ASSERT is on in debug and test builds and
// goes through one replaceable handler (tests install one that throws), so a
// broken invariant is reported in one place instead of corrupting state.
#pragma once

using AssertHandler = void (*)(const char* expr, const char* file, int line);

// Installs a handler and returns the previous one; null restores the default,
// which prints the failed check and aborts.
AssertHandler Assert_SetHandler(AssertHandler handler);
[[noreturn]] void Assert_Fail(const char* expr, const char* file, int line);

#if defined(ENGINE_DEBUG) || defined(ENGINE_TESTING_HOOKS)
#define ENGINE_ASSERT(cond) ((cond) ? (void)0 : Assert_Fail(#cond, __FILE__, __LINE__))
#else
#define ENGINE_ASSERT(cond) ((void)0)
#endif
