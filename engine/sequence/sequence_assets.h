// Name look-ups of the sequence and animation-curve stores, for the asset
// look-up by name and the tag manager. The stores are not built yet: each
// routine reports once that it is not built and finds nothing. Main thread
// only.
#pragma once

#include <cstdint>

// The index of the sequence or curve of that name; -1 when none.
int32_t Sequence_FindByName(const char* name);
int32_t AnimCurve_Find(const char* name);
// The name of the sequence or curve at index; null when none.
const char* Sequence_GetName(int32_t index);
const char* AnimCurve_GetName(int32_t index);
