// The ds_stack_*, ds_queue_* and ds_priority_* built-ins: the script layer
// over CDS_Stack, CDS_Queue and CDS_Priority. Each converts the id, finds
// the structure in its table (a bad or free id, destroy included, raises
// "Data structure with index does not exist." and the built-in stops with an
// undefined result), calls one container operation and hands out counted
// copies with the kind word whole; an empty structure or a missing value
// gives undefined. No lock; main thread only.
#pragma once

#include <span>

struct BuiltinTableRow;

// The rows of each family in registration order: 11 stack, 12 queue and
// 16 priority built-ins.
std::span<const BuiltinTableRow> DS_StackRows();
std::span<const BuiltinTableRow> DS_QueueRows();
std::span<const BuiltinTableRow> DS_PriorityRows();
