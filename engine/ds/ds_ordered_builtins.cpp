#include "engine/ds/ds_ordered_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_tables.h"

namespace {

#define ORDERED_BUILTIN(name) void F_##name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)

template <typename T>
DS_Table<T>& TableOf();
template <>
DS_Table<CDS_Stack>& TableOf<CDS_Stack>() { return g_DSStacks; }
template <>
DS_Table<CDS_Queue>& TableOf<CDS_Queue>() { return g_DSQueues; }
template <>
DS_Table<CDS_Priority>& TableOf<CDS_Priority>() { return g_DSPriorities; }

// The structure whose id is argument i; raises and answers null for a bad
// or free id.
template <typename T>
T* Arg(const RValue* args, int32_t i)
{
    T* structure = TableOf<T>().Get(QXGI32(args, i));
    if (!structure) Error_Raise("Data structure with index does not exist.");
    return structure;
}

// A counted copy of slot, kind word whole; undefined for none.
void CopyOut(RValue* result, const RValue* slot)
{
    RValue_Release(result);
    if (slot) RValue::CopyConstruct(result, slot);
}

// The members every family shares.
template <typename T>
struct Family {
    static void Create(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
    {
        DS_Table<T>& table = TableOf<T>();
        const int32_t id = DS_TakeSlot(&table);
        table.slots[id] = new T();
        RValue_SetReal(result, id);
    }
    static void Destroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
    {
        const int32_t id = QXGI32(args, 0);
        T* structure = TableOf<T>().Get(id);
        if (!structure) {
            Error_Raise("Data structure with index does not exist.");
            return;
        }
        TableOf<T>().slots[id] = nullptr;
        delete structure;
    }
    static void Clear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
    {
        if (T* structure = Arg<T>(args, 0)) structure->Clear();
    }
    static void Copy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
    {
        T* destination = Arg<T>(args, 0);
        if (!destination) return;
        if (T* source = Arg<T>(args, 1)) destination->Assign(source);
    }
    static void Size(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
    {
        if (T* structure = Arg<T>(args, 0)) RValue_SetReal(result, structure->Size());
    }
    static void Empty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
    {
        if (T* structure = Arg<T>(args, 0)) RValue_SetReal(result, structure->IsEmpty() ? 1.0 : 0.0);
    }
    static void Write(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
    {
        T* structure = Arg<T>(args, 0);
        if (!structure) return;
        char* text = structure->WriteText(nullptr);
        RValue_SetString(result, text);
        MemoryManager::Free(text);
    }
    // Stacks and queues read the legacy flag as an integer, priority queues
    // as a bool (so 0.7 is legacy only for them).
    template <bool FlagIsBool>
    static void Read(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
    {
        T* structure = Arg<T>(args, 0);
        if (!structure) return;
        const char* text = QXGS(args, 1);
        bool legacy = false;
        if (argc == 3) legacy = FlagIsBool ? QXGB(args, 2) : QXGI32(args, 2) > 0;
        structure->ReadText(text, legacy);
    }
};

using Stacks = Family<CDS_Stack>;
using Queues = Family<CDS_Queue>;
using Priorities = Family<CDS_Priority>;

ORDERED_BUILTIN(ds_stack_push)
{
    if (argc < 2) {
        Error_Raise("Data structure with index does not exist.");
        return;
    }
    if (CDS_Stack* stack = Arg<CDS_Stack>(args, 0)) {
        for (int32_t i = 1; i < argc; ++i) stack->Push(args[i]);
    }
}

ORDERED_BUILTIN(ds_stack_pop)
{
    CDS_Stack* stack = Arg<CDS_Stack>(args, 0);
    if (!stack || !stack->Pop(result)) RValue_Release(result);
}

ORDERED_BUILTIN(ds_stack_top)
{
    if (CDS_Stack* stack = Arg<CDS_Stack>(args, 0)) CopyOut(result, stack->Top());
}

ORDERED_BUILTIN(ds_queue_enqueue)
{
    CDS_Queue* queue = Arg<CDS_Queue>(args, 0);
    if (!queue) return;
    for (int32_t i = 1; i < argc; ++i) queue->Enqueue(args[i]);
}

ORDERED_BUILTIN(ds_queue_dequeue)
{
    if (CDS_Queue* queue = Arg<CDS_Queue>(args, 0)) CopyOut(result, queue->Dequeue());
}

ORDERED_BUILTIN(ds_queue_head)
{
    if (CDS_Queue* queue = Arg<CDS_Queue>(args, 0)) CopyOut(result, queue->Head());
}

ORDERED_BUILTIN(ds_queue_tail)
{
    if (CDS_Queue* queue = Arg<CDS_Queue>(args, 0)) CopyOut(result, queue->Tail());
}

ORDERED_BUILTIN(ds_priority_add)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) priority->Add(args[1], args[2]);
}

ORDERED_BUILTIN(ds_priority_change_priority)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) priority->ChangePriority(args[1], args[2]);
}

ORDERED_BUILTIN(ds_priority_find_priority)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) CopyOut(result, priority->FindPriority(args[1]));
}

ORDERED_BUILTIN(ds_priority_delete_value)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) priority->DeleteValue(args[1]);
}

ORDERED_BUILTIN(ds_priority_delete_min)
{
    CDS_Priority* priority = Arg<CDS_Priority>(args, 0);
    if (priority && !priority->IsEmpty()) priority->DeleteMin(result);
}

ORDERED_BUILTIN(ds_priority_find_min)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) CopyOut(result, priority->FindMin());
}

ORDERED_BUILTIN(ds_priority_delete_max)
{
    CDS_Priority* priority = Arg<CDS_Priority>(args, 0);
    if (priority && !priority->IsEmpty()) priority->DeleteMax(result);
}

ORDERED_BUILTIN(ds_priority_find_max)
{
    if (CDS_Priority* priority = Arg<CDS_Priority>(args, 0)) CopyOut(result, priority->FindMax());
}

#undef ORDERED_BUILTIN

void F_ds_stack_create(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, DS_CreateStack());
}

constexpr BuiltinTableRow kStackRows[] = {
    {"ds_stack_create", F_ds_stack_create, 0},
    {"ds_stack_destroy", Stacks::Destroy, 1},
    {"ds_stack_clear", Stacks::Clear, 1},
    {"ds_stack_copy", Stacks::Copy, 2},
    {"ds_stack_size", Stacks::Size, 1},
    {"ds_stack_empty", Stacks::Empty, 1},
    {"ds_stack_push", F_ds_stack_push, -1},
    {"ds_stack_pop", F_ds_stack_pop, 1},
    {"ds_stack_top", F_ds_stack_top, 1},
    {"ds_stack_write", Stacks::Write, 1},
    {"ds_stack_read", Stacks::Read<false>, 2},
};
static_assert(sizeof(kStackRows) / sizeof(kStackRows[0]) == 11);

constexpr BuiltinTableRow kQueueRows[] = {
    {"ds_queue_create", Queues::Create, 0},
    {"ds_queue_destroy", Queues::Destroy, 1},
    {"ds_queue_clear", Queues::Clear, 1},
    {"ds_queue_copy", Queues::Copy, 2},
    {"ds_queue_size", Queues::Size, 1},
    {"ds_queue_empty", Queues::Empty, 1},
    {"ds_queue_enqueue", F_ds_queue_enqueue, -1},
    {"ds_queue_dequeue", F_ds_queue_dequeue, 1},
    {"ds_queue_head", F_ds_queue_head, 1},
    {"ds_queue_tail", F_ds_queue_tail, 1},
    {"ds_queue_write", Queues::Write, 1},
    {"ds_queue_read", Queues::Read<false>, 2},
};
static_assert(sizeof(kQueueRows) / sizeof(kQueueRows[0]) == 12);

constexpr BuiltinTableRow kPriorityRows[] = {
    {"ds_priority_create", Priorities::Create, 0},
    {"ds_priority_destroy", Priorities::Destroy, 1},
    {"ds_priority_clear", Priorities::Clear, 1},
    {"ds_priority_copy", Priorities::Copy, 2},
    {"ds_priority_size", Priorities::Size, 1},
    {"ds_priority_empty", Priorities::Empty, 1},
    {"ds_priority_add", F_ds_priority_add, 3},
    {"ds_priority_change_priority", F_ds_priority_change_priority, 3},
    {"ds_priority_find_priority", F_ds_priority_find_priority, 2},
    {"ds_priority_delete_value", F_ds_priority_delete_value, 2},
    {"ds_priority_delete_min", F_ds_priority_delete_min, 1},
    {"ds_priority_find_min", F_ds_priority_find_min, 1},
    {"ds_priority_delete_max", F_ds_priority_delete_max, 1},
    {"ds_priority_find_max", F_ds_priority_find_max, 1},
    {"ds_priority_write", Priorities::Write, 1},
    {"ds_priority_read", Priorities::Read<true>, 2},
};
static_assert(sizeof(kPriorityRows) / sizeof(kPriorityRows[0]) == 16);

} // namespace

std::span<const BuiltinTableRow> DS_StackRows()
{
    return kStackRows;
}

std::span<const BuiltinTableRow> DS_QueueRows()
{
    return kQueueRows;
}

std::span<const BuiltinTableRow> DS_PriorityRows()
{
    return kPriorityRows;
}
