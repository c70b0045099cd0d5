// Gestures: taps, drags, flicks and pinches recognised from touches and the
// mouse, raised as gesture events. Gestures are not built yet: nothing is
// ever recognised, and the shutdown reports once that it is not built.
// Main thread only.
#pragma once

// Shutdown: the recognisers freed.
void Gesture_Shutdown();
