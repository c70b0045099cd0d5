// Layer animations: once per step, before Begin Step, every layer of the
// running room moves by its speeds and its elements advance: backgrounds and
// sprites by image speed (per step, or per second at the game speed),
// wrapped once into their frame count; tilemaps by their tile set's frame
// time. A layer's walk stops at the element of a deactivated instance. Only
// games with layers (header major 2) animate; sequence-driven sprites are the
// sequence player's (not built yet, reported once). Main thread only.
#pragma once

#include <cstdint>

// The running room's CRoom::UpdateLayerAnimations, in games with layers.
void Layer_UpdateAnimations();

// One advance of an element's image index: per step (speed type 1) or by
// speed / the game speed (type 0; nothing at game speed 0), then brought
// back into 0..frameCount once. No frames: the index stays.
float Layer_AdvanceImageIndex(float index, float speed, int32_t speedType, int32_t frameCount, double gameSpeed);
