// The collision-event phase of the step. HandleCollision examines only the instances on the
// moved list (Collision_PushMoved), finds their candidate partners in the
// collision tree, and raises each unordered pair's two Collision events at
// most once per step: an instance stamps itself with the pass number once
// examined, and later searches skip stamped partners. Solid pairs are put
// back to their previous positions around the events. All tree searches of
// a pass end before any event runs. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

struct CollisionEventPair {
    CInstance* a; // the examined instance
    CInstance* b; // its partner from the tree
};

// The collision-event phase (the step calls it only without a physics
// world).
void HandleCollision();
// Pass number of the next HandleCollision (0 at start).
int32_t Collision_GetPassNumber();
// The pairs found by the last HandleCollision, in order.
int32_t Collision_LastPairCount();

