// The script-visible list, stack, queue and priority queue. Each holds
// RValues by value in one growing memory-manager block per array (new slots
// read as the real 0), owns the values in its slots and never knows its own
// id: the tables of ds_tables.h own the containers. Every store runs between
// push and pop of the container's DS_GCProxy, created just before the first
// value that needs one; clearing or destroying detaches it. Slot rules,
// precision and sorting are ds_value.h's. Fields are public for the text
// form and the debugger views; the methods keep the invariants stated at
// each field. Main thread; the list's clear takes "DsMutex" itself.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"
#include "engine/ds/ds_proxy.h"

class CDS_List {
public:
    CDS_List() = default;
    // Clear, free the items, detach the proxy.
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends a counted copy; when full, grows by max(16, capacity / 8).
    void Add(const RValue& value);
    // Nothing unless 0 <= position <= count; later entries move up one.
    void Insert(int32_t position, const RValue& value);
    // index < 0: raises "DS_LIST index is negative (%d)\n" and stores
    // nothing (false). An index at or past the count extends the list to
    // index + 1 (unused entries read as the real 0). previous, when given,
    // receives a counted copy of the old entry.
    bool Set(int32_t index, const RValue& value, RValue* previous);
    // Nothing unless 0 <= index < count.
    void Replace(int32_t index, const RValue& value);
    void Delete(int32_t index);
    // First entry equal to value (entry compared first), or -1.
    int32_t FindIndex(const RValue& value) const;
    // The entry, or null unless 0 <= index < count.
    RValue* GetItem(int32_t index);
    int32_t GetSize() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // Stable sort by DS_CompareValues.
    void Sort(bool ascending);
    // 8 * count exchanges of two entries drawn with Random_Mod (count).
    void Shuffle();
    // Takes the source's count and capacity and a counted copy of every slot
    // up to it (a proxy of its own when the source has one); null clears.
    void Assign(const CDS_List* source);
    // Holding "DsMutex": nested release of marked entries, entries released,
    // count 0, proxy detached; capacity and items kept.
    void Clear();

    // Grows the storage to at least n slots (capacity := n when larger).
    void Reserve(int32_t n);
    // The store of one slot of this list: proxy when the value needs one,
    // push, release, counted copy, pop. value must not lie in this list.
    void Store(RValue* slot, const RValue& value);
    // Text form (ds_text.cpp): a new memory-manager text, also put in *text.
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    static void VisitValues(const void* list, void (*visit)(const RValue& value));

    int32_t count = 0; // entries 0 .. count-1 are in use
    int32_t capacity = 0; // slots allocated; slots past count read as real 0 or undefined
    RValue* items = nullptr;
    int32_t destructionStamp = 0; // non-zero while being cleared or destroyed
    DS_GCProxy* proxy = nullptr;
};

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    // Stores a counted copy on top; grows by 16 slots when full.
    void Push(const RValue& value);
    // False when empty. Else the top entry moves into *result (its old
    // content released) and the slot becomes undefined.
    bool Pop(RValue* result);
    // The top entry, null when empty.
    RValue* Top();
    int32_t Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void Assign(const CDS_Stack* source);
    // Every slot released, items freed, count and capacity 0, proxy detached.
    void Clear();

    void Reserve(int32_t n);
    void Store(RValue* slot, const RValue& value);
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    static void VisitValues(const void* stack, void (*visit)(const RValue& value));

    int32_t count = 0; // the top is entry count-1
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    // Counted copy at slot tail; the items grow to tail + 16 first when full.
    void Enqueue(const RValue& value);
    // Null when empty; else the oldest entry, which the caller copies out
    // before the next store (compaction never overwrites it).
    RValue* Dequeue();
    RValue* Head();
    RValue* Tail();
    int32_t Size() const { return tail - head; }
    bool IsEmpty() const { return tail == head; }
    void Assign(const CDS_Queue* source);
    // Every slot up to the capacity released, items freed, all counters 0.
    void Clear();

    void Reserve(int32_t n);
    void Store(RValue* slot, const RValue& value);
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    static void VisitValues(const void* queue, void (*visit)(const RValue& value));

    // Live entries are head .. tail-1; 0 <= head <= tail <= capacity. Slots
    // outside them keep counted values (dequeued or compacted copies) until
    // overwritten or cleared.
    int32_t tail = 0;
    int32_t head = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;
};

// Entries are pairs (values[i], priorities[i]) in insertion order, never
// sorted; selection and removal are linear scans.
class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    // Appends the pair; both arrays grow to count + 16 when full.
    void Add(const RValue& value, const RValue& priority);
    // The first entry whose value equals value gets the new priority.
    void ChangePriority(const RValue& value, const RValue& priority);
    // Priority of the first entry whose value equals value, or null.
    RValue* FindPriority(const RValue& value);
    void DeleteValue(const RValue& value);
    // Value of the entry with the highest / lowest priority (the first added
    // among equals), null when empty.
    RValue* FindMax();
    RValue* FindMin();
    // *result := real 0, or the selected entry's value (counted copy) when
    // not empty, and the entry is removed.
    void DeleteMax(RValue* result);
    void DeleteMin(RValue* result);
    int32_t Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void Assign(const CDS_Priority* source);
    // Every slot of both arrays released, arrays freed, counters 0.
    void Clear();

    // Grows both arrays to at least n slots.
    void Reserve(int32_t n);
    void Store(RValue* slot, const RValue& value);
    char* WriteText(char** text) const;
    bool ReadText(const char* text, bool legacy);

    static void VisitValues(const void* priority, void (*visit)(const RValue& value));

    int32_t count = 0;
    int32_t valueCapacity = 0;
    RValue* values = nullptr;
    int32_t priorityCapacity = 0;
    RValue* priorities = nullptr;
    DS_GCProxy* proxy = nullptr;

private:
    // Index of the entry whose value equals value, or -1.
    int32_t FindValue(const RValue& value) const;
    // sign +1: highest priority, -1: lowest; -1 when empty.
    int32_t Select(int32_t sign) const;
    void RemoveAt(int32_t index);
};
