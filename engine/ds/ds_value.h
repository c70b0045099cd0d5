// Value slots of the data structures: the rules every container shares. A
// slot is one RValue stored inline; a store releases the old content and
// takes a counted copy, the whole kind word included, so the nested-map and
// nested-list marks above the 24 kind bits travel with every copy. Equality
// and ordering inside the containers is RValue_Compare with the data-structure
// precision (not the script epsilon) and no ordering errors. Sorting uses a
// stable merge sort over an index array: the tolerant comparison is not a
// strict weak order, and the index form leaves the values untouched when a
// comparison raises. Main thread, or under "DsMutex" (ds_tables.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rvalue.h"

// Structure kinds, as the script constants ds_type_* number them; the same
// numbers name the structure inside a DS_GCProxy.
enum DS_Type : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

// Marks in the kind word of a list entry or map value: the number is the id
// of a nested map (bit 31) or list (bit 30) that the structure owns.
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARK_LIST = 0x40000000u;

constexpr double DS_PRECISION_DEFAULT = 1e-08;
// Tolerance of every container comparison; always non-negative.
extern double g_DSPrecision;

// ds_set_precision: the precision becomes |x| (0 makes comparisons exact).
void DS_SetPrecision(double x);

// True for the kinds a collector proxy must see: array, struct or method,
// accessor. The kind word's marks are ignored.
bool DS_KindNeedsProxy(uint32_t kind);

// RValue_Compare (a, b) with the precision, no ordering: 0 equal, negative
// a before b, positive after (-2 unordered counts as before).
int32_t DS_Compare(const RValue& a, const RValue& b);
// The list sort's comparison: 0 when either side is null, else DS_Compare
// times direction (+1 ascending, -1 descending).
int32_t DS_CompareValues(const RValue* a, const RValue* b, int32_t direction);

// Releases slot and stores a counted copy of value into it (a value stored
// onto itself is left alone). The caller has pushed the container's proxy.
void DS_StoreValue(RValue* slot, const RValue& value);
// Fills a slot whose bits are dead (moved away or never used) with a counted
// copy; nothing is released.
void DS_FillSlot(RValue* slot, const RValue& value);

// Stable merge sort of order[0 .. count-1]: compare (i, j) is a three-way
// comparison of the items behind indices i and j. An item moves before an
// earlier one only when it compares strictly before it, so equal items keep
// their order, and no comparator result can make the sort leave the array.
template <class Compare>
void DS_MergeSortIndices(int32_t* order, int32_t count, Compare compare)
{
    if (count < 2) return;
    std::vector<int32_t> scratch(static_cast<size_t>(count));
    int32_t* from = order;
    int32_t* to = scratch.data();
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t lo = 0; lo < count; lo += 2 * width) {
            const int32_t mid = lo + width < count ? lo + width : count;
            const int32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            int32_t a = lo;
            int32_t b = mid;
            int32_t out = lo;
            while (a < mid && b < hi) to[out++] = compare(from[b], from[a]) < 0 ? from[b++] : from[a++];
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        int32_t* swap = from;
        from = to;
        to = swap;
    }
    if (from != order) {
        for (int32_t i = 0; i < count; ++i) order[i] = from[i];
    }
}

// Sorts count slots in place by DS_CompareValues with direction, stably. The
// values move as raw bits (no count changes); when a comparison raises, the
// slots are left as they were.
void DS_SortSlots(RValue* items, int32_t count, int32_t direction);
