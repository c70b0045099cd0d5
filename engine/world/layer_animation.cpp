#include "engine/world/layer_animation.h"

#include "engine/core/not_built.h"

void Layer_UpdateAnimations() { NotBuilt_Report("layer animations", "Layer_UpdateAnimations"); }
