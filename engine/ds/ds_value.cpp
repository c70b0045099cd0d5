#include "engine/ds/ds_value.h"

#include <cmath>
#include <cstring>

#include "engine/core/memory_manager.h"
#include "engine/core/operators.h"

double g_DSPrecision = DS_PRECISION_DEFAULT;

void DS_SetPrecision(double x)
{
    g_DSPrecision = std::fabs(x);
}

bool DS_KindNeedsProxy(uint32_t kind)
{
    const uint32_t k = kind & KIND_MASK;
    return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}

int32_t DS_Compare(const RValue& a, const RValue& b)
{
    return RValue_Compare(a, b, g_DSPrecision, false);
}

int32_t DS_CompareValues(const RValue* a, const RValue* b, int32_t direction)
{
    if (!a || !b) return 0;
    return DS_Compare(*a, *b) * direction;
}

void DS_StoreValue(RValue* slot, const RValue& value)
{
    if (slot == &value) return;
    RValue_Release(slot);
    RValue::CopyConstruct(slot, &value);
}

void DS_FillSlot(RValue* slot, const RValue& value)
{
    RValue::CopyConstruct(slot, &value);
}

void DS_SortSlots(RValue* items, int32_t count, int32_t direction)
{
    if (count < 2) return;
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) order[size_t(i)] = i;
    DS_MergeSortIndices(order.data(), count,
                        [&](int32_t a, int32_t b) { return DS_CompareValues(&items[a], &items[b], direction); });

    // Permute as raw bits: every value keeps its one reference.
    auto* sorted = static_cast<RValue*>(
        MemoryManager::Alloc(size_t(count) * sizeof(RValue), __FILE__, __LINE__, false));
    for (int32_t i = 0; i < count; ++i) std::memcpy(static_cast<void*>(&sorted[i]), &items[order[size_t(i)]], sizeof(RValue));
    std::memcpy(static_cast<void*>(items), sorted, size_t(count) * sizeof(RValue));
    MemoryManager::Free(sorted);
}
