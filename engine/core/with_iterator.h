// with blocks: With_Begin turns a target into the objects the body runs for,
// making the first self and the old self other; With_Next steps on; With_End
// frees the list and restores self and other. Targets are gathered once,
// before the body, so the body may create or destroy instances freely (a
// destroyed target is still visited). WithScope pairs Begin with End, also
// when an exception leaves the body. Instance lists come from the world
// through g_EngineHooks.kernel (collectTargets, findInstance); the iterator
// owns its list.
// Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// Special targets.
constexpr int32_t WITH_SELF = -1;
constexpr int32_t WITH_OTHER = -2;
constexpr int32_t WITH_ALL = -3;
constexpr int32_t WITH_NOONE = -4;
constexpr int32_t WITH_GLOBAL = -5;

struct WithIterator {
    QXObjectBase* savedSelf;
    QXObjectBase* savedOther;
    QXObjectBase** list;   // memory-manager block {null, remaining targets}, or null
    QXObjectBase** cursor; // one past the next target to visit
};

// A growing list the world's collectTargets appends to (memory-manager block).
struct WithTargetList {
    QXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
void WithTargetList_Add(WithTargetList* list, QXObjectBase* target);

// Answers the number of passes: 1 for an object value, self (-1, -6), other
// (-2) and a found instance id; the number collected for all (-3) and an
// object index (visited last to first); -1 for noone, global and -7 (no
// pass); 0 for other negative numbers or nothing found. Targets that are no
// number, string or object raise "invalid with reference".
int32_t With_Begin(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other, const RValue& target);
// Makes the next target self; false when none is left.
bool With_Next(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other);
void With_End(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other);

//   for (WithScope with(&self, &other, target); with.Next();) { body }
class WithScope {
public:
    WithScope(QXObjectBase** self, QXObjectBase** other, const RValue& target);
    ~WithScope();
    WithScope(const WithScope&) = delete;
    WithScope& operator=(const WithScope&) = delete;

    // True before each pass of the body.
    bool Next();
    int32_t Count() const { return count; }

private:
    WithIterator iterator;
    QXObjectBase** self;
    QXObjectBase** other;
    int32_t count;
    bool started = false;
};
