#include "engine/core/with_iterator.h"

#include <algorithm>

#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

namespace {

constexpr int32_t kFirstInstanceId = 100000;

// The list is {null, t1 .. tn}; tn becomes self now and the cursor stops
// past t(n-1), so the passes run tn, t(n-1) .. t1 and the null ends them.
int32_t TakeList(WithIterator* iterator, WithTargetList* list, QXObjectBase** self, QXObjectBase** other)
{
    const int32_t targets = list->count - 1;
    if (targets <= 0) {
        MemoryManager::Free(list->items);
        return 0;
    }
    *self = list->items[targets];
    *other = iterator->savedSelf;
    iterator->list = list->items;
    iterator->cursor = list->items + targets;
    return targets;
}

int32_t Collect(WithIterator* iterator, int32_t target, QXObjectBase** self, QXObjectBase** other)
{
    WithTargetList list;
    WithTargetList_Add(&list, nullptr);
    g_EngineHooks.kernel.collectTargets(target, &list);
    return TakeList(iterator, &list, self, other);
}

} // namespace

void WithTargetList_Add(WithTargetList* list, QXObjectBase* target)
{
    if (list->count == list->capacity) {
        list->capacity = std::max(8, list->capacity * 2);
        list->items = static_cast<QXObjectBase**>(MemoryManager::ReAlloc(
            list->items, size_t(list->capacity) * sizeof(QXObjectBase*), __FILE__, __LINE__));
    }
    list->items[list->count++] = target;
}

int32_t With_Begin(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other, const RValue& target)
{
    *iterator = WithIterator{*self, *other, nullptr, nullptr};
    switch (target.Kind()) {
    case VALUE_OBJECT:
        if (!target.pObj) return 0;
        *other = iterator->savedSelf;
        *self = target.pObj;
        return 1;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        break;
    default:
        Error_Raise("invalid with reference");
        return 0;
    }
    int32_t number = 0;
    if (!RValue_TryToInt32(target, &number)) return 0;
    switch (number) {
    case WITH_SELF:
    case -6:
        *other = iterator->savedSelf;
        return 1;
    case WITH_OTHER:
        *self = iterator->savedOther;
        *other = iterator->savedSelf;
        return 1;
    case WITH_ALL:
        return Collect(iterator, number, self, other);
    case WITH_NOONE:
    case WITH_GLOBAL:
    case -7:
        return -1;
    default:
        break;
    }
    if (number < 0) return 0;
    if (number < kFirstInstanceId) return Collect(iterator, number, self, other);
    QXObjectBase* instance = g_EngineHooks.kernel.findInstance(number);
    if (!instance) return 0;
    *self = instance;
    *other = iterator->savedSelf;
    return 1;
}

bool With_Next(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other)
{
    if (!iterator->list || iterator->cursor == iterator->list) return false;
    --iterator->cursor;
    if (!*iterator->cursor) return false;
    *self = *iterator->cursor;
    return true;
}

void With_End(WithIterator* iterator, QXObjectBase** self, QXObjectBase** other)
{
    MemoryManager::Free(iterator->list);
    iterator->list = nullptr;
    iterator->cursor = nullptr;
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

WithScope::WithScope(QXObjectBase** self, QXObjectBase** other, const RValue& target) : self(self), other(other)
{
    count = With_Begin(&iterator, self, other, target);
}

WithScope::~WithScope() { With_End(&iterator, self, other); }

bool WithScope::Next()
{
    if (!started) {
        started = true;
        return count > 0;
    }
    return With_Next(&iterator, self, other);
}
