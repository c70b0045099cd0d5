// The property-cell pool: every property of a property map lives in a
// 16-byte RValue cell, so the map can grow without moving values. Cells come
// from a recycled list threaded through the first word of free cells, else
// from an unregistered 16-byte CBucket whose pages live until the process
// ends; cells never go back to the pages. No lock: the main thread takes and
// recycles cells; the collector thread only builds private chains that the
// main thread splices in later.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

// A cell with payload 0, attribute word 0 and the given kind.
RValue* PropertyCell_Alloc(uint32_t kind);
// Takes an emptied cell (the caller released its content) back.
void PropertyCell_Recycle(RValue* cell);
// Clears a released cell (payload 0, attribute 0, kind undefined) and links
// it in front of next: the form of a recycled-list entry.
void PropertyCell_ClearAndLink(RValue* cell, RValue* next);
// Puts a chain built with PropertyCell_ClearAndLink (head to tail) in front
// of the recycled list.
void PropertyCell_SpliceChain(RValue* head, RValue* tail);
// 16 times the number of cells still free in the pool's pages.
uint64_t GC_GetSlotBytes();
