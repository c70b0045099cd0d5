// Layer animations: once per step, before the Begin Step events, every layer
// of the running room moves by its speeds and its animated elements
// advance: background and sprite elements by their image speed (per step,
// or per second at the game speed), wrapped once into their sprite's frame
// count; tilemaps by their tile set's frame time. The walk of a layer's
// elements stops at an instance element whose instance is deactivated
// (those follow all the others). Games whose header major version is below
// 2 have no layers to animate. A sprite whose frames come from a sequence
// is left to the sequence player, which is not built yet (reported once).
// Main thread only.
#pragma once

#include <cstdint>

// The running room's CRoom::UpdateLayerAnimations, in games with layers.
void Layer_UpdateAnimations();

// One advance of an element's image index: per step (speed type 1) or by
// speed / the game speed (type 0; nothing at game speed 0), then brought
// back into 0..frameCount once. No frames: the index stays.
float Layer_AdvanceImageIndex(float index, float speed, int32_t speedType, int32_t frameCount, double gameSpeed);
