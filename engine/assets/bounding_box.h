// BoundingBox: the pixel box of an instance or of a placed sprite frame, in
// room pixels with right and bottom inclusive (a one-pixel box has left ==
// right). Plain data: whoever holds one owns it; the sprite and skeleton
// collision tests read it, the instance keeps its own up to date. Any
// thread may use the type; the boxes it describes are main-thread data.
#pragma once

#include <cstdint>

struct BoundingBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
