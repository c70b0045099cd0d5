// The sequence and animation-curve built-ins (sequence_*, animcurve_*) and
// the sequence element built-ins (layer_sequence_*): scripts look into,
// change and build sequences, tracks, keyframes, keys and curves, and steer
// the sequence instances of room layers. Objects reach scripts as struct
// values; a sequence argument may be a struct, a name or an index. Main
// thread only.
#pragma once

struct RValue;
class CSequence;

// A struct of kind 8, a name, else an index; null when none.
CSequence* Sequence_FromValue(const RValue& value);

// The 33 sequence_* and animcurve_* rows (registered for header major
// version 2 and later) and the 27 layer_sequence_* rows.
void Sequence_RegisterFunctions();
void LayerSequence_RegisterFunctions();
