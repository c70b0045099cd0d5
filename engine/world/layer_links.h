// The intrusive lists of the layer code: a room's layers (RoomLayers) and a
// layer's elements (LayerElementList) keep first, last and count, and their
// nodes carry prev and next; the room's id maps are erased only while they
// still name the node being dropped. Internal to engine/world. Main thread
// only.
#pragma once

#include <cstdint>
#include <type_traits>

namespace layer_links {

template <typename List, typename Node = decltype(List::first)>
void LinkBefore(List& list, std::type_identity_t<Node> node, std::type_identity_t<Node> before)
{
    node->next = before;
    node->prev = before ? before->prev : list.last;
    if (node->prev) {
        node->prev->next = node;
    } else {
        list.first = node;
    }
    if (before) {
        before->prev = node;
    } else {
        list.last = node;
    }
    ++list.count;
}

template <typename List, typename Node = decltype(List::first)>
void Unlink(List& list, std::type_identity_t<Node> node)
{
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        list.first = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        list.last = node->prev;
    }
    node->next = node->prev = nullptr;
    --list.count;
}

// Erases key only while it maps to value (another node may own the key now).
template <typename Map> void EraseIf(Map& map, int32_t key, const void* value)
{
    auto it = map.find(key);
    if (it != map.end() && it->second == value) map.erase(it);
}

} // namespace layer_links
