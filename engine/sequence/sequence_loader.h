// Reading sequences from the game data: the SEQN chunk (one sequence record
// per entry of its offset list, into the sequence table), the record reader
// that sprite records with an embedded sequence share, the track records
// with their tags, owned curves, sub-tracks and keys, and the preparation
// that binds event functions and moment keys to script functions by name
// once every chunk is read. Every count, offset and text goes through the
// bounded reader; an unknown track or owned-resource type, or tracks nested
// more than 64 deep, fault the chunk, so the data file is refused. Main
// thread only.
#pragma once

#include <cstdint>

class ChunkReader;
class CSequenceBaseTrack;

constexpr int32_t SEQUENCE_MAX_TRACK_DEPTH = 64;

// The SEQN chunk: a sequence per offset (a zero offset leaves it empty),
// each marked as loaded from data.
void Sequence_LoadChunk(ChunkReader& chunk);
// One track record at the cursor, with its sub-tracks (depth 1 for a top
// level track); null after a fault. The cursor ends behind the record.
CSequenceBaseTrack* SequenceTrack_Create(ChunkReader& reader, int32_t depth);
// Binds every table sequence's event functions (its "event_*" properties)
// and the first key of each moment keyframe (its "event" property) to the
// script functions they name, as method values. Always true.
bool Sequence_Prepare();
// Empties the sequence and curve tables (a new load, shutdown).
void Sequence_FreeTables();
// Registers the SEQN and ACRV readers and the tables' reset with the
// loader (second pass).
void Sequence_Install();
