// The stable merge sort that array_sort and Array.prototype.sort share: a
// bottom-up merge of an index order, so comparators that run script code
// see the values where they are and an early stop leaves a permutation.
// Equal elements keep their order. Any thread (the callers are main-thread).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// takeRight(left, right): whether the right index moves first (its element
// sorts strictly before the left one's). stopped(): checked after every
// comparison; true ends the sort with order partly merged.
template <class Index, class TakeRight, class Stopped>
void MergeSortOrder(std::vector<Index>& order, TakeRight takeRight, Stopped stopped)
{
    const size_t n = order.size();
    std::vector<Index> scratch(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t middle = std::min(low + width, n);
            const size_t high = std::min(low + 2 * width, n);
            size_t left = low;
            size_t right = middle;
            size_t out = low;
            while (left < middle && right < high) {
                const bool moveRight = takeRight(order[left], order[right]);
                if (stopped()) return;
                scratch[out++] = moveRight ? order[right++] : order[left++];
            }
            while (left < middle) scratch[out++] = order[left++];
            while (right < high) scratch[out++] = order[right++];
        }
        order.swap(scratch);
    }
}
