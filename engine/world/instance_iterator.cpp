#include "engine/world/instance_iterator.h"

#include <algorithm>
#include <vector>

#include "engine/core/global_scope.h"
#include "engine/core/variable_access.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace {

bool IsOfObject(const CInstance* instance, int32_t target)
{
    return instance->objectIndex == target || Object_IsChildOf(instance->objectDef, target);
}

} // namespace

CInstance* InstanceIterator::CurrentInstance() const
{
    return m_current && m_current->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(m_current) : nullptr;
}

void InstanceIterator::Init(int32_t target, QXObjectBase* self, QXObjectBase* other, bool includeDeactivated)
{
    m_target = target;
    m_includeDeactivated = includeDeactivated;
    m_current = nullptr;
    m_next = nullptr;
    m_position = 0;
    QXObjectBase* single = nullptr;
    switch (target) {
    case TARGET_SELF: single = self; break;
    case TARGET_OTHER: single = other; break;
    case TARGET_GLOBAL:
        single = Global_GetObject();
        break;
    case TARGET_ALL: {
        CInstance* first = g_RunRoom ? g_RunRoom->activeInstances.head : nullptr;
        m_current = first;
        m_next = first ? first->roomNext : nullptr;
        m_state = first ? State::All : State::Done;
        return;
    }
    default:
        if (target >= TARGET_FIRST_INSTANCE_ID) {
            single = Instance_FindById(target);
            break;
        }
        m_state = Object_GetDef(target) ? State::Recursive : State::ObjectChanged;
        Settle();
        return;
    }
    m_current = single;
    m_state = single ? State::Single : State::Done;
}

void InstanceIterator::Settle()
{
    for (;;) {
        switch (m_state) {
        case State::Done:
        case State::Single:
        case State::All:
            return;
        case State::Recursive: {
            const CObjectDef* def = Object_GetDef(m_target);
            if (def && m_position < def->recursiveInstances.size()) {
                m_current = def->recursiveInstances[m_position];
                return;
            }
            m_state = State::ObjectChanged;
            m_position = 0;
            break;
        }
        case State::ObjectChanged:
        case State::ActivationChanged: {
            const std::vector<CInstance*>& list = m_state == State::ObjectChanged
                                                      ? g_InstanceRunLists.objectChanged
                                                      : g_InstanceRunLists.activationChanged;
            for (; m_position < list.size(); ++m_position) {
                if (list[m_position]->objectIndex == m_target) {
                    m_current = list[m_position];
                    return;
                }
            }
            m_position = 0;
            if (m_state == State::ObjectChanged) {
                m_state = State::ActivationChanged;
            } else if (m_includeDeactivated && g_RunRoom) {
                m_state = State::Deactivated;
                m_next = g_RunRoom->deactivatedInstances.head;
            } else {
                m_state = State::Done;
                m_current = nullptr;
            }
            break;
        }
        case State::Deactivated: {
            CInstance* candidate = m_next;
            while (candidate && !IsOfObject(candidate, m_target)) candidate = candidate->roomNext;
            m_current = candidate;
            m_next = candidate ? candidate->roomNext : nullptr;
            if (!candidate) m_state = State::Done;
            return;
        }
        }
    }
}

void InstanceIterator::StepPastCurrent()
{
    const std::vector<CInstance*>* list = nullptr;
    if (m_state == State::Recursive) {
        const CObjectDef* def = Object_GetDef(m_target);
        list = def ? &def->recursiveInstances : nullptr;
    } else {
        list = m_state == State::ObjectChanged ? &g_InstanceRunLists.objectChanged
                                               : &g_InstanceRunLists.activationChanged;
    }
    if (!list) return;
    if (m_position < list->size() && (*list)[m_position] == m_current) {
        ++m_position;
        return;
    }
    // The body changed the list: continue after the current instance, or at
    // the same position when it left the list.
    auto it = std::find(list->begin(), list->end(), m_current);
    if (it != list->end()) m_position = size_t(it - list->begin()) + 1;
    m_position = std::min(m_position, list->size());
}

void InstanceIterator::Next()
{
    switch (m_state) {
    case State::Done:
        m_current = nullptr;
        return;
    case State::Single:
        m_current = nullptr;
        m_state = State::Done;
        return;
    case State::All:
        m_current = m_next;
        m_next = m_next ? m_next->roomNext : nullptr;
        if (!m_current) m_state = State::Done;
        return;
    case State::Recursive:
    case State::ObjectChanged:
    case State::ActivationChanged:
        StepPastCurrent();
        Settle();
        return;
    case State::Deactivated:
        Settle();
        return;
    }
}
