// InstanceIterator, the walker behind every target argument: self (-1),
// other (-2) and global (-5) once; all (-3) the room's active list; 100000
// and up that instance once; else an object index: its recursive list, then
// the step's object-changed and activation-changed lists (exact index), then
// on request the room's deactivated instances of it or a descendant. Nothing
// is filtered (callers skip destroyed ones). Successors are found again
// after the body runs, so the body may add or remove instances. Owns
// nothing; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
class QXObjectBase;

class InstanceIterator {
public:
    void Init(int32_t target, QXObjectBase* self, QXObjectBase* other, bool includeDeactivated);
    // The current object, null once the walk has ended.
    QXObjectBase* Current() const { return m_current; }
    // Current() when it is an instance, else null.
    CInstance* CurrentInstance() const;
    void Next();

private:
    enum class State : uint8_t { Done, Single, All, Recursive, ObjectChanged, ActivationChanged, Deactivated };

    // From the current state and position, finds the first object to yield.
    void Settle();
    // The position after m_current in the vector-backed phase lists.
    void StepPastCurrent();

    int32_t m_target = 0;
    State m_state = State::Done;
    QXObjectBase* m_current = nullptr;
    CInstance* m_next = nullptr; // successor in the room's lists, taken early
    size_t m_position = 0;       // position in the current vector-backed list
    bool m_includeDeactivated = false;
};
